#include "core/session/usuario.h"

#include <stdexcept>

#include <QJsonDocument>
#include <QJsonObject>
#include <cmath>

namespace {

const QDate kEpoch(1899, 12, 30);

int inteiro(const QJsonValue& v)
{
    if (v.isString())
        return v.toString().trimmed().toInt();
    return int(std::llround(v.toDouble()));
}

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
    const double inteiros = std::floor(dias);
    const qint64 ms = qint64(std::llround((dias - inteiros) * 86400000.0));
    return QDateTime(kEpoch.addDays(qint64(inteiros)), QTime(0, 0)).addMSecs(ms);
}

double DataHoraParaDelphi(const QDateTime& momento)
{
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
        const QJsonDocument doc = QJsonDocument::fromJson(v.toString().toUtf8());
        if (doc.isObject())
            v = doc.object();
    }
    if (!v.isObject() || !v.toObject().value(QStringLiteral("fields")).isObject())
        throw std::runtime_error("Resposta de autenticação inválida do servidor!");
    const QJsonObject f = v.toObject().value(QStringLiteral("fields")).toObject();
    auto u = std::make_unique<TUsuario>();
    u->SetCliCodigo(inteiro(f.value(QStringLiteral("FCliCodigo"))));
    u->SetNucCodigo(inteiro(f.value(QStringLiteral("FNucCodigo"))));
    u->SetAssinatura(texto(f.value(QStringLiteral("FAssinatura"))));
    u->SetEmail(texto(f.value(QStringLiteral("FEmail"))));
    u->SetCodigo(inteiro(f.value(QStringLiteral("FCodigo"))));
    const QJsonValue ua = f.value(QStringLiteral("FUltimaAutenticacao"));
    if (ua.isDouble())
        u->SetUltimaAutenticacao(DataHoraDelphi(ua.toDouble()));
    else if (ua.isString())
        u->SetUltimaAutenticacao(QDateTime::fromString(ua.toString(), Qt::ISODateWithMs));
    u->SetPerfil(inteiro(f.value(QStringLiteral("FPerfil"))));
    u->SetBloqueado(logico(f.value(QStringLiteral("FBloqueado"))));
    u->SetDefinirSenha(logico(f.value(QStringLiteral("FDefinirSenha"))));
    u->SetNome(texto(f.value(QStringLiteral("FNome"))));
    u->SetUsuario(texto(f.value(QStringLiteral("FUsuario"))));
    u->SetGrupo(inteiro(f.value(QStringLiteral("FGrupo"))));
    u->SetProCodigo(inteiro(f.value(QStringLiteral("FProCodigo"))));
    return u;
}
