// The methods the employee imports ask: the company's job title of a name,
// created when the company has none (TsmPrincipal.VerificaCargo), and the
// exposure group of a name in a sector (TsmConsulta.RetornarGHECodigo). A
// session reaches only its customer's companies and sectors.
#include "server/appserver/appserver.h"
#include "server/appserver/sequence.h"
#include "server/appserver/sessaoempresa.h"
#include "server/appserver/stubs.h"

namespace qv::appserver {

namespace {

int VerificaCargo(MethodCall& c, const QString& Cargo, int EmpCodigo)
{
    const QString nome = Cargo.trimmed().left(60);
    if (nome.isEmpty() || !empresaDoClienteDaSessao(c, EmpCodigo))
        return 0;
    Database& d = c.server.db();
    const QVariant achado = d.scalar(QStringLiteral("SELECT CGOCODIGO FROM CARGO WHERE EMPCODIGO = ? AND CGONOME = ? "
                                                    "COLLATE QVNOME ORDER BY CGOCODIGO LIMIT 1"),
        {EmpCodigo, nome});
    if (!achado.isNull())
        return achado.toInt();
    const qint64 codigo = nextKey(d, QStringLiteral("CARGO"), QStringLiteral("CGOCODIGO"));
    d.exec(QStringLiteral("INSERT INTO CARGO (CGOCODIGO, CGONOME, EMPCODIGO) VALUES (?, ?, ?)"),
        {codigo, nome, EmpCodigo});
    return int(codigo);
}

int RetornarGHECodigo(MethodCall& c, int pSetCodigo, const QString& pGHENome)
{
    exigeSessaoAutenticada(c);
    Database& d = c.server.db();
    const QVariant empresa = d.scalar(QStringLiteral("SELECT EMPCODIGO FROM SETOR WHERE SETCODIGO = ?"), {pSetCodigo});
    if (empresa.isNull() || !empresaDoClienteDaSessao(c, empresa.toInt()))
        return 0;
    return d
        .scalar(QStringLiteral("SELECT GHECODIGO FROM GHE WHERE SETCODIGO = ? AND GHENOME = ? COLLATE QVNOME "
                               "ORDER BY GHECODIGO LIMIT 1"),
            {pSetCodigo, pGHENome.trimmed()})
        .toInt();
}

} // namespace

void registerImportacaoMethods(MethodRegistry& r)
{
    implement<metodos::TsmPrincipal::VerificaCargo>(r, VerificaCargo);
    implement<metodos::TsmConsulta::RetornarGHECodigo>(r, RetornarGHECodigo);
}

} // namespace qv::appserver
