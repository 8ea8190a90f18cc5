// What the ASO printing asks of the server: whether a company's ASO may state
// that there is no occupational risk (TsmPrincipal.RisAsoInexistente), and the
// demo third party's logo that the certificate shows in place of the núcleo's.
#include "server/appserver/appserver.h"
#include "server/appserver/sessaoempresa.h"
#include "server/appserver/stubs.h"

#include "resources/imagens/imagens.h"

namespace qv::appserver {

namespace {

// The company's flag "ASO sem riscos" (EMPASORISINEXISTENTE); false for a
// company the session does not reach, as for one without the flag.
bool RisAsoInexistente(MethodCall& c, int EmpCodigo)
{
    exigeSessaoAutenticada(c);
    QString sql = QStringLiteral("SELECT COALESCE(e.EMPASORISINEXISTENTE, 0) FROM EMPRESA e "
                                 "JOIN NUCLEO n ON n.NUCCODIGO = e.NUCCODIGO WHERE e.EMPCODIGO = ?");
    const auto rows = linhasDaSessao(c, sql, {EmpCodigo});
    return !rows.isEmpty() && rows[0][0].toInt() == 1;
}

} // namespace

void registerImpressaoAsoMethods(MethodRegistry& r)
{
    implement<metodos::TsmPrincipal::RisAsoInexistente>(r, RisAsoInexistente, DbAccess::ReadsOnly);
}

void seedDemoImpressaoAso(Database& db)
{
    // The partner clinic of the hospital (a company of type 4) prints its own
    // logo and address on the hospital's ASO.
    db.exec(QStringLiteral("UPDATE TERCEIRO SET TERLOGO = ?, TERTIPOENDERECO = 'Avenida', TERENDERECO = 'Paulista', "
                           "TERENDERECONUM = '1500', TERBAIRRO = 'Bela Vista' WHERE TERCODIGO = 1 AND TERLOGO IS NULL"),
        {qv::resources::logoParceira()});
}

} // namespace qv::appserver
