/*
 * Looks up a postal code through one installed function and turns its JSON answer into a
 * TCEPRetorno. DefineConsultarCEP must have run first, since ConsultaCEP raises an error while no
 * function is installed. A refusal comes back as nullptr plus a message, whereas an answer that is
 * not a JSON object raises an error from FromJSON.
 */
#include "core/cep/consultacep.h"

#include "core/util/cursor.h"
#include "platform/sys/error.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>
#include <QVariant>

namespace {
ConsultarCEPFn& consultar()
{
    static ConsultarCEPFn fn;
    return fn;
}

// Lets a field arrive as text or as a number: 2704302 becomes "2704302", since 15 significant
// digits keep such codes out of exponent notation. Null, arrays and objects give an empty text.
QString asText(const QJsonValue& v)
{
    if (v.isString())
        return v.toString();
    if (v.isDouble())
        return QString::number(v.toDouble(), 'g', 15);
    if (v.isBool())
        return v.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    return {};
}
} // namespace

std::unique_ptr<TCEPRetorno> TCEPRetorno::FromJSON(const QString& json)
{
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(json.toUtf8(), &error);
    if (error.error != QJsonParseError::NoError || !doc.isObject())
        throw qv::sys::Error(QStringLiteral("A resposta da consulta do CEP não é válida."));
    auto r = std::make_unique<TCEPRetorno>();
    const QJsonObject o = doc.object();
    // Names are compared in lower case and unknown members are skipped. If two members differ only
    // in case, the one visited last wins.
    for (auto it = o.begin(); it != o.end(); ++it) {
        const QString key = it.key().toLower();
        const QJsonValue v = it.value();
        if (key == QLatin1String("cep"))
            r->SetCEP(asText(v));
        else if (key == QLatin1String("logradouro"))
            r->SetLogradouro(asText(v));
        else if (key == QLatin1String("complemento"))
            r->SetComplemento(asText(v));
        else if (key == QLatin1String("bairro"))
            r->SetBairro(asText(v));
        else if (key == QLatin1String("localidade"))
            r->SetLocalidade(asText(v));
        else if (key == QLatin1String("uf"))
            r->SetUF(asText(v));
        else if (key == QLatin1String("unidade"))
            r->SetUnidade(asText(v));
        else if (key == QLatin1String("ibge"))
            r->SetIBGE(asText(v));
        else if (key == QLatin1String("gia"))
            r->SetGIA(asText(v));
        else if (key == QLatin1String("erro"))
            r->SetErro(v.isBool() ? v.toBool() : asText(v).compare(QLatin1String("true"), Qt::CaseInsensitive) == 0);
    }
    return r;
}

// Passing an empty function uninstalls the lookup, and ConsultaCEP then raises its error again.
void DefineConsultarCEP(ConsultarCEPFn fn)
{
    consultar() = std::move(fn);
}

std::unique_ptr<TCEPRetorno> ConsultaCEP(const QString& cep, QString& mensagem)
{
    mensagem.clear();
    if (!consultar())
        throw qv::sys::Error(QStringLiteral("Consulta de CEP indisponível: sem conexão com o Servidor de Aplicação."));
    // The destructor restores the arrow on the refusal path and also when the lookup or FromJSON
    // throws.
    struct Restore {
        ~Restore() { CursorTela(Qt::ArrowCursor); }
    } restore;
    CursorTela(Qt::WaitCursor);
    QString answer;
    // The same text carries either the JSON or the user's message, and the returned flag tells
    // which.
    if (!consultar()(cep, answer)) {
        mensagem = answer;
        return nullptr;
    }
    return TCEPRetorno::FromJSON(answer);
}
