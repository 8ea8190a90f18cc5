/*
 * Turns the connection parameters into JSON text and back, in memory or through a file. Writing
 * builds the object by hand in a fixed key order; reading looks keys up by name, so their order
 * does not matter there. Unreadable files, text that is not a JSON object and failed saves raise
 * qv::sys::Error.
 */
#include "core/session/parametroconexao.h"
#include "platform/sys/error.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>
#include <stdexcept>

namespace {

// JSON text of a string value (quotes and escapes as QJsonDocument writes them).
QByteArray jsonTexto(const QString& s)
{
    // A JSON document takes an array or object at its top, so the string is wrapped in an array
    // and the two brackets are cut off: ["a"] becomes "a", quotes kept.
    const QByteArray arr = QJsonDocument(QJsonArray{s}).toJson(QJsonDocument::Compact);
    return arr.mid(1, arr.size() - 2);
}

// Accepts a number or its text: 211 and " 211 " both give 211. Other text, or an absent key, gives
// 0.
int inteiroParametro(const QJsonValue& v)
{
    if (v.isString())
        return v.toString().trimmed().toInt();
    return v.toInt();
}

} // namespace

QByteArray TParametroConexao::ToJson() const
{
    // QJsonObject sorts its keys; the order of the form is kept by hand.
    QByteArray out = "{";
    out += "\"serHost\":" + jsonTexto(FSerHost);
    out += ",\"cliCodigo\":" + QByteArray::number(FCliCodigo);
    out += ",\"serPorta\":" + QByteArray::number(FSerPorta);
    out += ",\"msgErro\":" + jsonTexto(FMsgErro);
    out += ",\"status\":" + QByteArray(FStatus ? "true" : "false");
    out += ",\"cNPJ\":" + jsonTexto(FCNPJ);
    out += ",\"serProtocolo\":" + jsonTexto(FSerProtocolo);
    out += ",\"serPortaHTTP\":" + QByteArray::number(FSerPortaHTTP);
    out += "}";
    return out;
}

std::unique_ptr<TParametroConexao> TParametroConexao::FromJson(const QByteArray& json)
{
    QJsonParseError erro{};
    const QJsonDocument doc = QJsonDocument::fromJson(json.trimmed(), &erro);
    // A parse error leaves a null document, so this one test refuses both broken text and valid
    // JSON whose top is an array.
    if (!doc.isObject())
        throw qv::sys::Error(QStringLiteral("Parâmetros de conexão inválidos!"));
    const QJsonObject o = doc.object();
    auto p = std::make_unique<TParametroConexao>();
    p->FSerHost = o.value(QStringLiteral("serHost")).toString();
    p->FCliCodigo = inteiroParametro(o.value(QStringLiteral("cliCodigo")));
    p->FSerPorta = inteiroParametro(o.value(QStringLiteral("serPorta")));
    p->FMsgErro = o.value(QStringLiteral("msgErro")).toString();
    // Needs a real JSON boolean: the text "true" reads as false, as does an absent key.
    p->FStatus = o.value(QStringLiteral("status")).toBool();
    p->FCNPJ = o.value(QStringLiteral("cNPJ")).toString();
    p->FSerProtocolo = o.value(QStringLiteral("serProtocolo")).toString();
    p->FSerPortaHTTP = inteiroParametro(o.value(QStringLiteral("serPortaHTTP")));
    return p;
}

std::unique_ptr<TParametroConexao> TParametroConexao::LoadFromFile(const QString& pArquivo)
{
    QFile f(pArquivo);
    if (!f.open(QIODevice::ReadOnly))
        throw qv::sys::Error(QStringLiteral("Não foi possível ler o arquivo %1!").arg(pArquivo));
    return FromJson(f.readAll());
}

void TParametroConexao::SaveToFile(const QString& pArquivo) const
{
    // QSaveFile writes to a temporary file and replaces the target at commit(), so a failed save
    // leaves the former file as it was. The writes below are not tested one by one because
    // commit() also reports their errors.
    QSaveFile f(pArquivo);
    if (!f.open(QIODevice::WriteOnly))
        throw qv::sys::Error(QStringLiteral("Não foi possível gravar o arquivo %1!").arg(pArquivo));
    f.write(ToJson());
    f.write("\r\n");
    if (!f.commit())
        throw qv::sys::Error(QStringLiteral("Não foi possível gravar o arquivo %1!").arg(pArquivo));
}
