/*
 * Converts the user record to and from JSON. JsonParaUsuario finds out which of two key styles it
 * was given and reads the fields through converters that accept texts, numbers and missing values;
 * ToJson writes one of those styles, so its output can be read back. Date-times pass as day counts
 * or, when read, also as ISO text.
 */
#include "core/session/usuario.h"
#include "platform/sys/error.h"

#include <stdexcept>

#include <QJsonDocument>
#include <QJsonObject>
#include <cmath>

namespace {

const QDate kEpoch(1899, 12, 30);

// Text is trimmed and parsed, numbers are rounded: " 99 " gives 99 and 2.6 gives 3. Missing, null
// or unreadable values give 0.
int inteiro(const QJsonValue& v)
{
    if (v.isString())
        return v.toString().trimmed().toInt();
    return int(std::llround(v.toDouble()));
}

// Text counts as true when it is "true" in any letter case or "1", a number when it is not 0;
// missing or null is false.
bool logico(const QJsonValue& v)
{
    if (v.isString()) {
        const QString s = v.toString().trimmed().toLower();
        return s == QLatin1String("true") || s == QLatin1String("1");
    }
    if (v.isDouble())
        return v.toDouble() != 0;
    return v.toBool();
}

QString texto(const QJsonValue& v)
{
    if (v.isNull() || v.isUndefined())
        return QString();
    if (v.isDouble())
        return QString::number(v.toDouble());
    return v.toString();
}

} // namespace

QDateTime DataHoraDelphi(double dias)
{
    // For 44260.5 the whole part is 44260 days and the rest 0.5 * 86400000 = 43200000 ms, that is
    // 12:00. Rounding to whole milliseconds removes the error of the double.
    const double inteiros = std::floor(dias);
    const qint64 ms = qint64(std::llround((dias - inteiros) * 86400000.0));
    return QDateTime(kEpoch.addDays(qint64(inteiros)), QTime(0, 0)).addMSecs(ms);
}

double DataHoraParaDelphi(const QDateTime& momento)
{
    // An invalid moment is sent as 0, which DataHoraDelphi reads as 30 December 1899, 00:00.
    if (!momento.isValid())
        return 0;
    const double dias = double(kEpoch.daysTo(momento.date()));
    return dias + momento.time().msecsSinceStartOfDay() / 86400000.0;
}

QJsonValue TUsuario::ToJson() const
{
    QJsonObject f;
    f.insert(QStringLiteral("FCliCodigo"), FCliCodigo);
    f.insert(QStringLiteral("FNucCodigo"), FNucCodigo);
    f.insert(QStringLiteral("FAssinatura"), FAssinatura);
    f.insert(QStringLiteral("FEmail"), FEmail);
    f.insert(QStringLiteral("FCodigo"), FCodigo);
    f.insert(QStringLiteral("FUltimaAutenticacao"), DataHoraParaDelphi(FUltimaAutenticacao));
    f.insert(QStringLiteral("FPerfil"), FPerfil);
    f.insert(QStringLiteral("FBloqueado"), FBloqueado);
    f.insert(QStringLiteral("FDefinirSenha"), FDefinirSenha);
    f.insert(QStringLiteral("FNome"), FNome);
    f.insert(QStringLiteral("FUsuario"), FUsuario);
    f.insert(QStringLiteral("FGrupo"), FGrupo);
    f.insert(QStringLiteral("FProCodigo"), FProCodigo);
    QJsonObject o;
    o.insert(QStringLiteral("type"), QStringLiteral("Usuario.TUsuario"));
    o.insert(QStringLiteral("id"), 1);
    o.insert(QStringLiteral("fields"), f);
    return o;
}

std::unique_ptr<TUsuario> JsonParaUsuario(const QJsonValue& valor)
{
    QJsonValue v = valor;
    // Some transports hand the object over as its JSON text.
    if (v.isString()) {
        // One level of text is unwrapped; text that holds no JSON object stays a string and raises
        // below.
        const QJsonDocument doc = QJsonDocument::fromJson(v.toString().toUtf8());
        if (doc.isObject())
            v = doc.object();
    }
    if (!v.isObject())
        throw qv::sys::Error(
            QStringLiteral("Resposta de autenticação inválida do servidor!"), qv::sys::ErrorCategory::Server);
    // Two forms: the marshalled object {"type", "id", "fields": {"FCodigo", ...}}
    // and the plain object of the protocol {"codigo", ...} (docs/protocol.md).
    const QJsonObject raiz = v.toObject();
    const bool marshalled = raiz.value(QStringLiteral("fields")).isObject();
    const QJsonObject f = marshalled ? raiz.value(QStringLiteral("fields")).toObject() : raiz;
    // The plain form has no wrapper to recognise it by, so "codigo" is its one required key.
    if (!marshalled && !f.contains(QStringLiteral("codigo")))
        throw qv::sys::Error(
            QStringLiteral("Resposta de autenticação inválida do servidor!"), qv::sys::ErrorCategory::Server);
    auto campo = [&](const char* nome) {
        // "NucCodigo" becomes "FNucCodigo" in the marshalled form and "nucCodigo" in the plain
        // one, so the calls below serve both.
        const QString n = QString::fromLatin1(nome);
        return marshalled ? f.value(QLatin1Char('F') + n) : f.value(n.left(1).toLower() + n.mid(1));
    };
    auto u = std::make_unique<TUsuario>();
    u->SetCliCodigo(inteiro(campo("CliCodigo")));
    u->SetNucCodigo(inteiro(campo("NucCodigo")));
    u->SetAssinatura(texto(campo("Assinatura")));
    u->SetEmail(texto(campo("Email")));
    u->SetCodigo(inteiro(campo("Codigo")));
    // A number is taken as local time, ISO text ending in "Z" as UTC and converted to local; a
    // missing value leaves the date invalid.
    const QJsonValue ua = campo("UltimaAutenticacao");
    if (ua.isDouble())
        u->SetUltimaAutenticacao(DataHoraDelphi(ua.toDouble()));
    else if (ua.isString())
        u->SetUltimaAutenticacao(QDateTime::fromString(ua.toString(), Qt::ISODateWithMs).toLocalTime());
    u->SetPerfil(inteiro(campo("Perfil")));
    u->SetBloqueado(logico(campo("Bloqueado")));
    u->SetDefinirSenha(logico(campo("DefinirSenha")));
    u->SetNome(texto(campo("Nome")));
    u->SetUsuario(texto(campo("Usuario")));
    u->SetGrupo(inteiro(campo("Grupo")));
    u->SetProCodigo(inteiro(campo("ProCodigo")));
    return u;
}
