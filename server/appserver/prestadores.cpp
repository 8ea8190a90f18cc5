// TsmPrincipal: the methods of the professional and service-provider registers
// (the duplicate check of the quick entry, the integration lookup by CNPJ and the
// rebuilding of an attendance post's physician list).
#include "server/appserver/appserver.h"
#include "server/appserver/sessaoempresa.h"
#include "server/appserver/stubs.h"

namespace qv::appserver {

namespace {

// pProCodigo is set only when the answer is true; on false it keeps the caller's value, so the
// result must be tested first.
bool ExisteProfissionalCadastrado(MethodCall& c, const QString& pProCNPJ, int pNucCodigo, int& pProCodigo)
{
    exigeNucleoDaSessao(c, pNucCodigo);
    const QString numero = soDigitos(pProCNPJ);
    // Any length from 1 to 14 digits is searched, and check digits are not verified. Anything else
    // is answered as not registered, without a query.
    if (numero.isEmpty() || numero.size() > 14)
        return false;
    // The professional must be linked to the núcleo and also belong to the customer that owns it.
    // If several share the document, the order makes the lowest code the answer.
    const auto rows = c.server.db().query(
        QStringLiteral("SELECT p.PROCODIGO FROM PROFISSIONAL p JOIN PRONUCLEO pn ON pn.PROCODIGO = p.PROCODIGO "
                       "JOIN NUCLEO n ON n.NUCCODIGO = pn.NUCCODIGO "
                       "WHERE pn.NUCCODIGO = ? AND p.CLICODIGO = n.CLICODIGO AND p.PROCNPJ = ? ORDER BY p.PROCODIGO"),
        {pNucCodigo, numero});
    if (rows.isEmpty())
        return false;
    pProCodigo = rows.first().at(0).toInt();
    return true;
}

// Needs an authenticated session but no particular núcleo. As above, the output is set only on
// true.
bool getClienteQuilvane(MethodCall& c, const QString& pCnpj, int& pCodigo)
{
    exigeSessaoAutenticada(c);
    const QString numero = soDigitos(pCnpj);
    if (numero.size() != 14 && numero.size() != 11)
        return false;
    // A null CLIATIVO counts as active. The lowest code wins when several customers share the
    // document.
    const auto rows = c.server.db().query(
        QStringLiteral(
            "SELECT CLICODIGO FROM CLIENTE WHERE CLICNPJ = ? AND COALESCE(CLIATIVO, 1) = 1 ORDER BY CLICODIGO"),
        {numero});
    if (rows.isEmpty())
        return false;
    pCodigo = rows.first().at(0).toInt();
    return true;
}

// Brings the post's list into line with the núcleo's physicians by merging instead of clearing and
// refilling, because a refill would lose the PROPADRAO and ASSINA of the rows that stay. With 5
// and 8 listed and 8 and 9 linked, 8 gets its name refreshed, 9 is inserted and 5 is deleted.
bool GerarMedicosTemp(MethodCall& c, int NucCodigo, int PatCodigo, const QString& Assina, QString& pRetorno)
{
    exigeNucleoDaSessao(c, NucCodigo);
    Database& db = c.server.db();
    if (db.scalar(QStringLiteral("SELECT COUNT(*) FROM PATENDIMENTO WHERE PATCODIGO = ? AND NUCCODIGO = ?"),
              {PatCodigo, NucCodigo})
            .toLongLong()
        == 0) {
        pRetorno = QStringLiteral("Posto de Atendimento %1 não encontrado no Núcleo de Serviços.").arg(PatCodigo);
        return false;
    }
    // The physicians of the núcleo: active professionals linked to it with a
    // registration of a physician's type.
    const auto medicos
        = db.query(QStringLiteral("SELECT DISTINCT p.PROCODIGO, p.PRONOME FROM PROFISSIONAL p "
                                  "JOIN PRONUCLEO pn ON pn.PROCODIGO = p.PROCODIGO AND pn.NUCCODIGO = ? "
                                  "JOIN PROREGISTRO r ON r.PROCODIGO = p.PROCODIGO "
                                  "JOIN TIPOPROFISSIONAL tp ON tp.TPPCODIGO = r.TPPCODIGO "
                                  "WHERE COALESCE(p.PROATIVO, 1) = 1 AND tp.TPPFLMEDICO = 'S' ORDER BY p.PRONOME"),
            {NucCodigo});
    // Returning here, before the transaction, leaves the present list as it was; going on with no
    // physicians would empty it.
    if (medicos.isEmpty()) {
        pRetorno = QStringLiteral("Nenhum médico vinculado ao Núcleo de Serviços foi encontrado.");
        return false;
    }
    Transaction tx(db);
    // Collects the codes of this run; the last loop deletes what is not among them.
    QVariantList codigos;
    for (const QVariantList& m : medicos) {
        codigos << m.at(0);
        const qint64 existe = db.scalar(QStringLiteral("SELECT COUNT(*) FROM TEMPFILACLINICO WHERE NUCCODIGO = ? AND "
                                                       "PATCODIGO = ? AND PROCODIGO = ?"),
                                    {NucCodigo, PatCodigo, m.at(0)})
                                  .toLongLong();
        // An existing row changes only its name. A new one starts with PROPADRAO 'N' and the
        // caller's stamp, cut to 23 characters.
        if (existe)
            db.exec(QStringLiteral("UPDATE TEMPFILACLINICO SET PRONOME = ? WHERE NUCCODIGO = ? AND PATCODIGO = ? AND "
                                   "PROCODIGO = ?"),
                {m.at(1), NucCodigo, PatCodigo, m.at(0)});
        else
            db.exec(QStringLiteral("INSERT INTO TEMPFILACLINICO (NUCCODIGO, PROCODIGO, PATCODIGO, PRONOME, PROPADRAO, "
                                   "ASSINA) VALUES (?, ?, ?, ?, 'N', ?)"),
                {NucCodigo, m.at(0), PatCodigo, m.at(1), Assina.left(23)});
    }
    // Physicians no longer linked leave the list; the others keep their mark.
    const auto atuais
        = db.query(QStringLiteral("SELECT PROCODIGO FROM TEMPFILACLINICO WHERE NUCCODIGO = ? AND PATCODIGO = ?"),
            {NucCodigo, PatCodigo});
    for (const QVariantList& a : atuais)
        if (!codigos.contains(a.at(0)))
            db.exec(
                QStringLiteral("DELETE FROM TEMPFILACLINICO WHERE NUCCODIGO = ? AND PATCODIGO = ? AND PROCODIGO = ?"),
                {NucCodigo, PatCodigo, a.at(0)});
    tx.commit();
    pRetorno = QStringLiteral("Lista dos Médicos atualizada com sucesso. %1 médico(s) no Posto de Atendimento.")
                   .arg(medicos.size());
    return true;
}

} // namespace

// The two lookups only query and are registered as such; GerarMedicosTemp writes and must not be.
void registerPrestadorMethods(MethodRegistry& r)
{
    namespace S = metodos::TsmPrincipal;
    implement<S::ExisteProfissionalCadastrado>(r, ExisteProfissionalCadastrado, DbAccess::ReadsOnly);
    implement<S::getClienteQuilvane>(r, getClienteQuilvane, DbAccess::ReadsOnly);
    implement<S::GerarMedicosTemp>(r, GerarMedicosTemp);
}

} // namespace qv::appserver
