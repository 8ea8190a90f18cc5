// The rules of a client company's child records that the generic providers
// cannot say: a work post and a job title have a name, a post's inscription and
// environment kinds are the known ones and its billing group is the company's
// own; a linked professional, a provider's exam price and an attendance post
// belong to the company's customer. The client registry checks the same; a
// client that skips it meets the same refusals here.
#include "server/appserver/providers.h"

namespace qv::appserver {

namespace {

// Each guard here judges one changed row and returns either an empty verdict, which lets the row
// through, or a refusal carrying the message. Deletions pass every guard at once; for the rest the
// tests run in order and the first that fails decides the message. Ownership is looked up from the
// row's own EMPCODIGO, through NUCLEO to the customer, and not from the session. The guards only
// read the database, and they take effect once registerEmpresaFilhosGuards has attached them to
// their providers.
const QString kFilhoInserido = QStringLiteral("inserted");
const QString kFilhoExcluido = QStringLiteral("deleted");

// Null, empty and blank text count alike. A number 0 is not empty, because its text is "0".
bool vazioFilho(const QVariant& v)
{
    return v.isNull() || v.toString().trimmed().isEmpty();
}

// Null is accepted, so the field stays optional, but an empty text that is not null fails the
// conversion and is refused.
bool umDe(const QVariant& v, std::initializer_list<int> valores)
{
    if (v.isNull())
        return true;
    bool ok = false;
    const int n = v.toString().toInt(&ok);
    if (!ok)
        return false;
    for (int x : valores)
        if (x == n)
            return true;
    return false;
}

// The customer of the company (null when there is no such company).
QVariant clienteDaEmpresa(const RowChange& c)
{
    // The inner join also yields null for a company whose NUCLEO row is missing.
    return c.db.scalar(QStringLiteral("SELECT n.CLICODIGO FROM EMPRESA e JOIN NUCLEO n ON n.NUCCODIGO = e.NUCCODIGO "
                                      "WHERE e.EMPCODIGO = ?"),
        {c.value(QStringLiteral("EMPCODIGO"))});
}

// An empty professional, an unknown company and a professional of another customer all give the
// same false, so callers show one message for the three.
bool profissionalDoCliente(const RowChange& c)
{
    const QVariant cliente = clienteDaEmpresa(c);
    if (cliente.isNull() || vazioFilho(c.value(QStringLiteral("PROCODIGO"))))
        return false;
    return c.db.scalar(QStringLiteral("SELECT COUNT(*) FROM PROFISSIONAL WHERE PROCODIGO = ? AND CLICODIGO = ?"),
                   {c.value(QStringLiteral("PROCODIGO")), cliente})
               .toLongLong()
        > 0;
}

RowVerdict postoTrabalho(const RowChange& c)
{
    // Leaving before the checks lets a row that breaks a rule still be removed.
    if (c.status == kFilhoExcluido)
        return {};
    if (vazioFilho(c.value(QStringLiteral("POSNOME"))))
        return RowVerdict::refuse(QStringLiteral("Nome do Posto de Trabalho Inválido!"));
    // Null passes and 2 is refused, since it is not in the list.
    if (!umDe(c.value(QStringLiteral("POSTPINSCRICAO")), {1, 3, 4, 5}))
        return RowVerdict::refuse(QStringLiteral("Tipo de Inscrição inválido: use CNPJ, CAEPF, CNO ou CEI."));
    if (!umDe(c.value(QStringLiteral("POSLOCALAMBIENTE")), {1, 2, 3}))
        return RowVerdict::refuse(QStringLiteral("Local do Ambiente inválido."));
    const QVariant grupo = c.value(QStringLiteral("GRFCODIGO"));
    // An empty group skips the query. Otherwise code and company must match together, so another
    // company's group counts 0.
    if (!vazioFilho(grupo)
        && c.db.scalar(QStringLiteral("SELECT COUNT(*) FROM GRUPOFATURAMENTO WHERE GRFCODIGO = ? AND EMPCODIGO = ?"),
                   {grupo, c.value(QStringLiteral("EMPCODIGO"))})
                .toLongLong()
            == 0)
        return RowVerdict::refuse(QStringLiteral("O Grupo de Faturamento não é desta empresa."));
    return {};
}

RowVerdict cargo(const RowChange& c)
{
    if (c.status != kFilhoExcluido && vazioFilho(c.value(QStringLiteral("CGONOME"))))
        return RowVerdict::refuse(QStringLiteral("Cargo Inválido"));
    return {};
}

RowVerdict profissional(const RowChange& c)
{
    if (c.status != kFilhoExcluido && !profissionalDoCliente(c))
        return RowVerdict::refuse(QStringLiteral("Profissional Inválido!"));
    return {};
}

RowVerdict proExame(const RowChange& c)
{
    if (c.status == kFilhoExcluido)
        return {};
    if (!profissionalDoCliente(c))
        return RowVerdict::refuse(QStringLiteral("Informe um Prestador"));
    if (vazioFilho(c.value(QStringLiteral("EXACODIGO"))))
        return RowVerdict::refuse(QStringLiteral("Informe um Exame"));
    // A price of 0 passes, as only a blank one is refused.
    if (vazioFilho(c.value(QStringLiteral("EXAVALOR"))))
        return RowVerdict::refuse(QStringLiteral("Informe um valor para o Exame"));
    return {};
}

RowVerdict pAtendimento(const RowChange& c)
{
    if (c.status == kFilhoExcluido)
        return {};
    // Past the deletion test, whatever is not an insertion is a change to an existing link.
    if (c.status != kFilhoInserido)
        return RowVerdict::refuse(
            QStringLiteral("O posto de atendimento da empresa não é alterado: exclua-o e inclua outro."));
    const QVariant cliente = clienteDaEmpresa(c);
    // The null test comes first, so the post is looked up only for a known customer; it reaches
    // its customer through its own NUCLEO.
    if (cliente.isNull()
        || c.db.scalar(QStringLiteral("SELECT COUNT(*) FROM PATENDIMENTO p JOIN NUCLEO n ON n.NUCCODIGO = p.NUCCODIGO "
                                      "WHERE p.PATCODIGO = ? AND n.CLICODIGO = ?"),
                   {c.value(QStringLiteral("PATCODIGO")), cliente})
                .toLongLong()
            == 0)
        return RowVerdict::refuse(QStringLiteral("Posto de Atendimento inválido."));
    return {};
}

} // namespace

void registerEmpresaFilhosGuards(ProviderEngine& engine)
{
    const QString empresa = QStringLiteral("TsmAdmCadEmpresa");
    engine.setGuard(empresa, QStringLiteral("dspPostoTrabalho"), postoTrabalho);
    engine.setGuard(empresa, QStringLiteral("dspCargo"), cargo);
    engine.setGuard(empresa, QStringLiteral("dspEmpProfissional"), profissional);
    engine.setGuard(empresa, QStringLiteral("dspEmpProExame"), proExame);
    engine.setGuard(empresa, QStringLiteral("dspEmpPAtendimento"), pAtendimento);
}

} // namespace qv::appserver
