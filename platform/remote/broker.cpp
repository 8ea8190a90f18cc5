// Provider connection and broker: the provider calls of docs/protocol.md.
#include "platform/remote/connection.h"

#include "platform/remote/errors.h"
#include "platform/remote/servermethods.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>

namespace qv::remote {

// ---------------------------------------------------------------------------
namespace {

// Type names as they go into a request. Field types without a case of their own are sent as
// "unknown", the same as Unknown itself.
QString typeName(qv::data::FieldType t)
{
    using FT = qv::data::FieldType;
    switch (t) {
    case FT::Unknown:
        return QStringLiteral("unknown");
    case FT::Integer:
        return QStringLiteral("integer");
    case FT::SmallInt:
        return QStringLiteral("smallint");
    case FT::Float:
        return QStringLiteral("float");
    case FT::BCD:
        return QStringLiteral("bcd");
    case FT::Boolean:
        return QStringLiteral("boolean");
    case FT::String:
        return QStringLiteral("string");
    case FT::FixedChar:
        return QStringLiteral("fixedchar");
    case FT::Memo:
        return QStringLiteral("memo");
    case FT::Blob:
        return QStringLiteral("blob");
    case FT::Date:
        return QStringLiteral("date");
    case FT::Time:
        return QStringLiteral("time");
    case FT::DateTime:
        return QStringLiteral("datetime");
    default:
        return QStringLiteral("unknown");
    }
}

// Chooses the JSON form by the declared type first and falls back to the variant's own type when
// the declared one has no case. Null is settled before either, so a null Integer travels as null
// and not as 0.
QJsonValue paramValue(const qv::data::TParam& p)
{
    using FT = qv::data::FieldType;
    const QVariant& v = p.Value;
    if (!v.isValid() || v.isNull())
        return QJsonValue(QJsonValue::Null);
    switch (p.DataType) {
    case FT::Integer:
    case FT::SmallInt:
        // A double holds whole numbers exactly up to 2^53; beyond that, neighbours merge:
        // 9007199254740993 is sent as 9007199254740992.
        return double(v.toLongLong());
    case FT::Float:
        return v.toDouble();
    case FT::BCD: {
        // exact decimal text, as the value was given
        qv::data::Decimal d;
        // Sent as text because a double would round decimals such as 0.1. A value that does not
        // convert stops the call before any connection is opened, since parameters are built ahead
        // of callPacket.
        if (!qv::data::Decimal::fromVariant(v, d))
            throw qv::data::EDatabaseError(
                QStringLiteral("Parâmetro '%1': '%2' não é um valor numérico válido").arg(p.Name, v.toString()));
        return d.toString();
    }
    case FT::Boolean:
        return v.toBool();
    case FT::Blob:
        // JSON has no binary type, so bytes travel as base64: 01 02 03 becomes "AQID".
        return QString::fromLatin1(v.toByteArray().toBase64());
    case FT::Date:
        return v.toDate().toString(Qt::ISODate);
    case FT::Time:
        return v.toTime().toString(QStringLiteral("HH:mm:ss.zzz"));
    case FT::DateTime:
        // Milliseconds are written out, and no zone or offset goes with the value, only its date
        // and clock time.
        return v.toDateTime().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz"));
    case FT::String:
    case FT::FixedChar:
    case FT::Memo:
        return v.toString();
    default:
        break;
    }
    // Untyped: by the value's own kind.
    switch (v.metaType().id()) {
    case QMetaType::Bool:
        return v.toBool();
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::Short:
    case QMetaType::UInt:
        return double(v.toLongLong());
    case QMetaType::Double:
    case QMetaType::Float:
        return v.toDouble();
    case QMetaType::QDateTime:
        return v.toDateTime().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz"));
    case QMetaType::QDate:
        return v.toDate().toString(Qt::ISODate);
    case QMetaType::QTime:
        return v.toTime().toString(QStringLiteral("HH:mm:ss.zzz"));
    default:
        // Kinds not listed go as text, including unsigned 64-bit numbers (42 becomes "42") and
        // byte arrays; bytes reach the base64 form only when the parameter is declared Blob.
        return v.toString();
    }
}

// Both failures raise the same error with a different ending: broken text quotes the parser, while
// valid JSON of another shape, such as [1], gives "Delta inválido: não é um objeto".
QJsonObject parseObject(const QByteArray& text, const char* what)
{
    QJsonParseError pe;
    const QJsonDocument d = QJsonDocument::fromJson(text, &pe);
    if (pe.error != QJsonParseError::NoError || !d.isObject())
        throw qv::data::EDatabaseError(
            QStringLiteral("%1 inválido: %2")
                .arg(QString::fromLatin1(what),
                    pe.error != QJsonParseError::NoError ? pe.errorString() : QStringLiteral("não é um objeto")));
    return d.object();
}

} // namespace

// Keeps the order of the parameters; an empty list gives an empty array, so the argument's place
// in the request is still filled.
QJsonArray paramsToJson(const qv::data::TParams& params)
{
    QJsonArray a;
    for (int i = 0; i < params.Count(); ++i) {
        const qv::data::TParam& p = params[i];
        QJsonObject o;
        o.insert(QStringLiteral("name"), p.Name);
        o.insert(QStringLiteral("type"), typeName(p.DataType));
        o.insert(QStringLiteral("value"), paramValue(p));
        a.append(o);
    }
    return a;
}

// The common way out for the four AS_ methods: checks the links, opens the connection if needed,
// sends the call and refuses an answer that is not an object.
QByteArray TConnectionBroker::callPacket(const char* method, const QString& providerName, const QJsonArray& parameters)
{
    if (!Connection || !Connection->SQLConnection)
        throw qv::data::EDatabaseError(QString::fromLatin1(kSQLConnectionRequired));
    TSQLConnection* sql = Connection->SQLConnection;
    if (!sql->Connected())
        sql->Open();
    // The shared pointer keeps the TDBXConnection object alive during the call even if the
    // TSQLConnection lets go of it meanwhile.
    const std::shared_ptr<TDBXConnection> dbx = sql->SharedDBXConnection();
    // Reached when Open returns without connecting, as it does while another Open is under way: a
    // provider call made from a BeforeConnect handler ends here.
    if (!dbx)
        throw qv::data::EDatabaseError(QString::fromLatin1(kConnectionNil));
    const QString m = QString::fromLatin1(method);
    // The packet's text goes to the dataset's reader as it arrived.
    QByteArray packet = dbx->CallForObject(Connection->ServerClassName, m, parameters);
    // Empty is how CallForObject reports an answer that is not one object; here it becomes an
    // error naming class, method and provider.
    if (packet.isEmpty())
        throw EInvalidAnswer(QStringLiteral("Resposta inválida do servidor de aplicação (%1.%2 %3): esperado um objeto")
                                 .arg(Connection->ServerClassName, m, providerName));
    return packet;
}

namespace {
// The nested details' rows per packet as the request's last argument.
void appendDetailPackets(QJsonArray& args, const qv::data::DetailPackets& details)
{
    // Without details the argument is left out altogether, not sent as an empty object, so
    // AS_GetRecords sends three arguments or four.
    if (details.isEmpty())
        return;
    QJsonObject o;
    for (const auto& d : details)
        o.insert(d.first, d.second);
    args.append(o);
}
} // namespace

QByteArray TConnectionBroker::AS_GetRecords(const QString& providerName, const qv::data::TParams& params,
    int packetRecords, const qv::data::DetailPackets& details)
{
    QJsonArray args{providerName, paramsToJson(params), packetRecords};
    appendDetailPackets(args, details);
    return callPacket(kGetRecords, providerName, args);
}

QByteArray TConnectionBroker::AS_GetNextPacket(const QString& providerName, const qv::data::TParams& params,
    int packetRecords, const QByteArray& position, const qv::data::DetailPackets& details)
{
    // the position travels back as the value the server gave
    QJsonParseError pe;
    // The position may be a bare value, so it is wrapped in an array to be parsed: 42 becomes [42]
    // and element 0 is sent. The size check refuses an empty position ([]) and one holding several
    // values (1,2).
    const QJsonDocument d = QJsonDocument::fromJson("[" + position + "]", &pe);
    if (pe.error != QJsonParseError::NoError || d.array().size() != 1)
        throw qv::data::EDatabaseError(QStringLiteral("Posição de pacote inválida"));
    QJsonArray args{providerName, paramsToJson(params), packetRecords, d.array().at(0)};
    appendDetailPackets(args, details);
    return callPacket(kGetNextPacket, providerName, args);
}

QByteArray TConnectionBroker::AS_ApplyUpdates(
    const QString& providerName, const QByteArray& delta, int maxErrors, const qv::data::TParams& params)
{
    // The delta is parsed into an object so that it nests in the request instead of travelling as
    // quoted text. A malformed one throws before callPacket runs, leaving the connection
    // untouched.
    return callPacket(kApplyUpdates, providerName,
        QJsonArray{providerName, parseObject(delta, "Delta"), maxErrors, paramsToJson(params)});
}

QByteArray TConnectionBroker::AS_RowRequest(
    const QString& providerName, const QByteArray& keyPacket, const qv::data::TParams& params)
{
    // The key packet is nested and checked the same way as a delta.
    return callPacket(kRowRequest, providerName,
        QJsonArray{providerName, parseObject(keyPacket, "Pacote de chave"), paramsToJson(params)});
}

} // namespace qv::remote
