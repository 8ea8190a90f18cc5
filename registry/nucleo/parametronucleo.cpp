/*
 * Reads núcleo parameters from the server, one proxy call per read. Every read resolves the núcleo
 * and the connection first; Codigo builds on Numero, while Ligado and PaginasASO interpret the
 * string from Texto. Nothing is cached here.
 */
#include "registry/nucleo/parametronucleo.h"

#include "core/datamodules/ArqMain.h"
#include "core/remote/proxies.h"
#include "core/session/sessao.h"

#include <QCursor>
#include <QGuiApplication>

#include <cmath>

namespace {

qv::remote::TDBXConnection* g_conexao = nullptr;

qv::remote::TDBXConnection* conexao()
{
    return g_conexao ? g_conexao : dmArqMain->sqlDataSnap.DBXConnection();
}

int nucleoDe(int nucleo)
{
    // Any negative number, not just -1, means the login's núcleo; 0 is passed on as given.
    return nucleo < 0 ? Sessao.NucCodigo : nucleo;
}

} // namespace

void ParametroNucleo::DefineConexao(qv::remote::TDBXConnection* c)
{
    g_conexao = c;
}

QString ParametroNucleo::Texto(const QString& nome, int nucleo)
{
    TsmPrincipalClient proxy(conexao());
    return proxy.GetParametro(nucleoDe(nucleo), nome);
}

double ParametroNucleo::Numero(const QString& nome, int nucleo)
{
    TsmPrincipalClient proxy(conexao());
    return proxy.GetParametroFloat(nucleoDe(nucleo), nome);
}

int ParametroNucleo::Codigo(const QString& nome, int nucleo)
{
    const double v = Numero(nome, nucleo);
    // Converting an out-of-range double to int is undefined in C++, so such values give 0. The
    // lower bound lets -2147483648.5 through, because it truncates to the smallest int.
    if (!std::isfinite(v) || v >= 2147483648.0 || v <= -2147483649.0)
        return 0;
    return int(std::trunc(v));
}

bool ParametroNucleo::Ligado(const QString& nome, int nucleo)
{
    bool ok = false;
    const int v = Texto(nome, nucleo).trimmed().toInt(&ok);
    return ok && v == 1;
}

QString ParametroNucleo::PaginasASO(int nucleo)
{
    const QString t = Texto(QString::fromLatin1(ASO_PAG_IMP), nucleo).trimmed();
    return t.isEmpty() ? QStringLiteral("1,2") : t;
}
