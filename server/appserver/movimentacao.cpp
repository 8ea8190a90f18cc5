// TsmPrincipal: the movement log of a client company (Movimentacao, which adds
// an entry to it). A session reaches only its customer's companies and users.
#include "server/appserver/appserver.h"
#include "server/appserver/sequence.h"
#include "server/appserver/sessaoempresa.h"
#include "server/appserver/stubs.h"

namespace qv::appserver {

namespace {

// An entry in the movement log of a company of the session's customer: what was
// done, by whom, the reason given, at the server's time and with a fresh stamp
// (the server's date and time, the company's núcleo, the user, revision 0). The
// stamp the client passes is not taken.
void Movimentacao(
    MethodCall& c, int EMPCODIGO, int USUCODIGO, const QString& MOVDESCRICAO, const QString& MOVMOTIVO, const QString&)
{
    if (!empresaDoClienteDaSessao(c, EMPCODIGO))
        throw MethodError(QStringLiteral("Empresa não encontrada."));
    Database& d = c.server.db();
    if (!c.session->support
        && d.scalar(QStringLiteral("SELECT COUNT(*) FROM USUARIO WHERE USUCODIGO = ? AND CLICODIGO = ?"),
                {USUCODIGO, c.session->customer})
                .toLongLong()
            == 0)
        throw MethodError(QStringLiteral("Usuário não encontrado."));
    const auto empresa
        = d.query(QStringLiteral("SELECT EMPRAZAOSOCIAL, NUCCODIGO FROM EMPRESA WHERE EMPCODIGO = ?"), {EMPCODIGO});
    const QDateTime agora = c.server.now();
    const int nucleo = empresa.isEmpty() ? 0 : empresa[0][1].toInt();
    const QString assina = agora.toString(QStringLiteral("yyyyMMddHHmm"))
        + QString::asprintf("%02d00%03d0001", qBound(0, nucleo, 99), qBound(0, USUCODIGO, 999));
    Transaction tx(d);
    const qint64 codigo = nextKey(d, QStringLiteral("MOVIMENTACAO"), QStringLiteral("MOVCODIGO"));
    d.exec(QStringLiteral("INSERT INTO MOVIMENTACAO (MOVCODIGO, EMPCODIGO, EMPRAZAOSOCIAL, USUCODIGO, MOVDATE, "
                          "MOVDESCRICAO, MOVMOTIVO, ASSINA) VALUES (?, ?, ?, ?, ?, ?, ?, ?)"),
        {codigo, EMPCODIGO, empresa.isEmpty() ? QVariant() : empresa[0][0], USUCODIGO, dateTimeText(agora),
            MOVDESCRICAO, MOVMOTIVO.isEmpty() ? QVariant() : QVariant(MOVMOTIVO), assina});
    tx.commit();
}

} // namespace

void registerMovimentacaoMethods(MethodRegistry& r)
{
    implement<metodos::TsmPrincipal::Movimentacao>(r, Movimentacao);
}

} // namespace qv::appserver
