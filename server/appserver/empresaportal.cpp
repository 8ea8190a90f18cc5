// The rules of the client registry's child records that the generic providers
// cannot say: the web-portal passwords of a company and of its portal users
// arrive as typed (the portal checks them) and are kept only as a salted hash,
// never read back; an active risk analysis is one of the company's own analyses.
// A client that skips the screens meets the same refusals here.
#include "server/appserver/appserver.h"
#include "server/appserver/providers.h"

namespace qv::appserver {

namespace {

bool vazioPortal(const QVariant& v)
{
    return v.isNull() || v.toString().trimmed().isEmpty();
}

// How a portal password is kept: "<salt>:<salted SHA-1 in hex>".
QString senhaGuardada(const QString& digitada)
{
    const QString sal = newSalt();
    return sal + QLatin1Char(':') + hashPassword(digitada, sal);
}

// A password given (on insert, or changed) is written as its salted hash; an
// empty one clears it (no portal password).
RowVerdict guardaSenha(const RowChange& c, const char* campo)
{
    const QString nome = QLatin1String(campo);
    RowVerdict v;
    if (c.status == QLatin1String("deleted") || !c.changes(nome))
        return v;
    const QVariant digitada = c.value(nome);
    v.written.insert(nome, vazioPortal(digitada) ? QVariant() : QVariant(senhaGuardada(digitada.toString())));
    return v;
}

RowVerdict empresa(const RowChange& c)
{
    return guardaSenha(c, "EMPSENHA");
}

RowVerdict usuarioPortal(const RowChange& c)
{
    if (c.status == QLatin1String("inserted") && vazioPortal(c.value(QStringLiteral("USUSENHA"))))
        return RowVerdict::refuse(QStringLiteral("Senha inválida"));
    return guardaSenha(c, "USUSENHA");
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
