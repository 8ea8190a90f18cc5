/*
 * Builds, reads and shows the 23-character audit stamp. The session and server are reached only
 * through the functions in one shared ContextoAssinatura, which must be installed before a stamp
 * is made from the previous one alone or shown. The explicit GeraAssinatura and the reading
 * functions work without it.
 */
#include "core/util/assinatura.h"

#include "core/util/mensagens.h"
#include "platform/sys/error.h"

namespace {
ContextoAssinatura& contexto()
{
    // Created on first use, so it exists even if another static object installs the context during
    // start-up.
    static ContextoAssinatura c;
    return c;
}
} // namespace

void DefineContextoAssinatura(ContextoAssinatura c)
{
    contexto() = std::move(c);
}
const ContextoAssinatura& ContextoAssinaturaAtual()
{
    return contexto();
}

int ProximaRevisaoAssinatura(const QString& anterior)
{
    if (anterior.trimmed().isEmpty())
        return 0;
    bool ok = false;
    // Revision "004" gives 5. A text too short to reach this position fails the conversion and
    // gives 1.
    int revision = anterior.mid(19, 3).toInt(&ok);
    if (!ok)
        revision = 0;
    // The counter keeps its three digits: a longer stamp would not fit the
    // 23-character fields and the next revision would be read from the wrong place.
    return qBound(0, revision + 1, 999);
}

bool LeAssinatura(const QString& assinatura, int& usuario, int& revisao)
{
    // Set before any test, so a refused stamp cannot leave the caller's old values in place.
    usuario = -1;
    revisao = -1;
    if (assinatura.size() != 23 || assinatura.at(22) != QLatin1Char('1')
        || assinatura.mid(14, 2) != QLatin1String("00"))
        return false;
    for (int i = 0; i < 22; ++i)
        if (!assinatura.at(i).isDigit() || assinatura.at(i).unicode() > 127)
            return false;
    usuario = assinatura.mid(16, 3).toInt();
    revisao = assinatura.mid(19, 3).toInt();
    return true;
}

QString GeraAssinatura(const QString& anterior, const QDateTime& momentoServidor, int nucleo, int usuario)
{
    // Núcleo 3, user 42 and a blank earlier stamp give "03", "00", "042", "000" and "1" after the
    // twelve time digits.
    return momentoServidor.toString(QStringLiteral("yyyyMMddHHmm"))
        + QString::asprintf("%02d%02d%03d%03d", nucleo, 0, usuario, ProximaRevisaoAssinatura(anterior))
        + QLatin1Char('1');
}

QString GeraAssinatura(const QString& anterior)
{
    const ContextoAssinatura& c = contexto();
    if (!c.horaServidor)
        throw qv::sys::Error(QStringLiteral("Não foi possível obter a data e hora do Servidor de Aplicação."));
    const QDateTime moment = c.horaServidor();
    if (!moment.isValid())
        throw qv::sys::Error(QStringLiteral("Não foi possível obter a data e hora do Servidor de Aplicação."));
    // A missing núcleo or user function counts as 0; only the server's time is indispensable.
    return GeraAssinatura(anterior, moment, c.nucleo ? c.nucleo() : 0, c.usuario ? c.usuario() : 0);
}

void MostraAssinatura(const QString& assinatura)
{
    const ContextoAssinatura& c = contexto();
    if (!c.retornaAssina)
        throw qv::sys::Error(QStringLiteral("Não foi possível consultar a assinatura no Servidor de Aplicação."));
    QString answer = c.retornaAssina(assinatura);
    // Shows the answer only up to its first NUL character.
    const int nul = int(answer.indexOf(QChar(0)));
    if (nul >= 0)
        answer.truncate(nul);
    MsgInformacao(answer);
}
