// The rules of the client registry's child records that the generic providers
// cannot say: the web-portal passwords of a company and of its portal users
// arrive only as salted hashes (never as typed), and an active risk analysis is
// one of the company's own analyses. A client that skips the screens meets the
// same refusals here.
#include "server/appserver/providers.h"

#include <QRegularExpression>

namespace qv::appserver {

namespace {

bool vazioPortal(const QVariant& v)
{
    return v.isNull() || v.toString().trimmed().isEmpty();
}

// A password column changed (or given on insert) must hold a 40-digit hex hash
// and come with its salt; clearing both is allowed (no portal password).
QString senhaRecusada(const RowChange& c, const char* senha, const char* salt, const QString& texto)
{
    const QString s = QLatin1String(senha), sal = QLatin1String(salt);
    const bool novo = c.status == QLatin1String("inserted");
    if (c.status == QLatin1String("deleted") || !(c.changes(s) || c.changes(sal) || (novo && !vazioPortal(c.value(s)))))
        return {};
    const QVariant v = c.value(s);
    if (vazioPortal(v) && vazioPortal(c.value(sal)))
        return {};
    static const QRegularExpression hash(QStringLiteral("^[0-9a-fA-F]{40}$"));
    if (!hash.match(v.toString()).hasMatch() || vazioPortal(c.value(sal)))
        return texto;
    return {};
}

RowVerdict empresa(const RowChange& c)
{
    const QString r = senhaRecusada(c, "EMPSENHA", "EMPSALT",
        QStringLiteral("A senha do Portal WEB deve chegar ao servidor criptografada, com o seu salt."));
    return r.isEmpty() ? RowVerdict{} : RowVerdict::refuse(r);
}

RowVerdict usuarioPortal(const RowChange& c)
{
    if (c.status == QLatin1String("inserted") && vazioPortal(c.value(QStringLiteral("USUSENHA"))))
        return RowVerdict::refuse(QStringLiteral("Senha inválida"));
    const QString r = senhaRecusada(c, "USUSENHA", "USUSALT",
        QStringLiteral("A senha do usuário deve chegar ao servidor criptografada, com o seu salt."));
    return r.isEmpty() ? RowVerdict{} : RowVerdict::refuse(r);
}

RowVerdict analiseAtiva(const RowChange& c)
{
    if (c.status == QLatin1String("deleted"))
        return {};
    if (!c.db.tableExists(QStringLiteral("ANALISERISCO")))
        return {};
    if (c.db.scalar(QStringLiteral("SELECT COUNT(*) FROM ANALISERISCO WHERE ANACODIGO = ? AND EMPCODIGO = ?"),
                {c.value(QStringLiteral("ANACODIGO")), c.value(QStringLiteral("EMPCODIGO"))})
            .toLongLong()
        == 0)
        return RowVerdict::refuse(QStringLiteral("Analise de Risco inválida!"));
    return {};
}

} // namespace

void registerEmpresaGuards(ProviderEngine& engine)
{
    const QString empresas = QStringLiteral("TsmAdmCadEmpresa");
    engine.setGuard(empresas, QStringLiteral("dspEmpresa"), empresa);
    engine.setGuard(empresas, QStringLiteral("dspEmpUsuario"), usuarioPortal);
    engine.setGuard(empresas, QStringLiteral("dspAnaliseAtiva"), analiseAtiva);
}

} // namespace qv::appserver
