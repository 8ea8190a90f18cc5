/*
 * Turns typed method calls into JSON parameters, sends them over the connection and checks the
 * answer before handing values back. A proxy finds or creates the command for a method; a
 * TMethodCall then takes the parameters in declared order through in() and var(), and one finish()
 * runs execute(). The command outlives the call and holds what must survive it: the JSON result
 * and the streams taken over. Progress of streamed calls goes through a per-thread chain of
 * scopes, so it needs no argument in the calls.
 */
#include "platform/remote/proxybase.h"

#include "platform/remote/connection.h"
#include "platform/remote/errors.h"
#include "platform/remote/wire.h"

#include <QIODevice>
#include <QJsonDocument>
#include <QObject>

#include <QJsonObject>

#include <atomic>
#include <cmath>

namespace qv::remote {

namespace {
// Innermost live scope of this thread; the others follow through outer_.
thread_local TTransferProgressScope* t_progress = nullptr;
// 262144 bytes at start. Shared by all threads, hence atomic.
std::atomic<qint64> g_inlineLimit{256 * 1024};
} // namespace

// outer_ takes the current head of the chain before the body replaces it with this scope.
TTransferProgressScope::TTransferProgressScope(Function f) : f_(std::move(f)), outer_(t_progress)
{
    t_progress = this;
}

// Puts the enclosing scope back. Scopes therefore have to end in reverse order of creation, on the
// thread that created them, as local variables do.
TTransferProgressScope::~TTransferProgressScope()
{
    t_progress = outer_;
}

bool TTransferProgressScope::Active()
{
    return t_progress != nullptr;
}

// Goes on after a refusal so that the outer scopes still hear of the progress. A scope with an
// empty function counts as agreeing.
bool TTransferProgressScope::Report(qint64 sent, qint64 total)
{
    bool goOn = true;
    for (TTransferProgressScope* s = t_progress; s; s = s->outer_) {
        if (s->f_ && !s->f_(sent, total))
            goOn = false;
    }
    return goOn;
}

qint64 StreamInlineLimit()
{
    return g_inlineLimit.load();
}
// Negative values become 0; with 0, any seekable stream that has bytes left is sent separately.
void SetStreamInlineLimit(qint64 bytes)
{
    g_inlineLimit = qMax<qint64>(0, bytes);
}

TServerMethodCommand::~TServerMethodCommand() = default;

QString TServerMethodCommand::CommandText() const
{
    return QString::fromLatin1(method_.serverClass) + QLatin1Char('.') + QString::fromLatin1(method_.name);
}

// shared_from_this needs a connection already held by a shared_ptr. The proxy then shares
// ownership, so the connection lives at least as long as the proxy.
TDSAdminClient::TDSAdminClient(TDBXConnection* connection, bool instanceOwner) : instanceOwner_(instanceOwner)
{
    if (!connection)
        throw EInvalidOperation(QString::fromLatin1(kConnectionNil));
    connection_ = connection->shared_from_this();
}

TDSAdminClient::~TDSAdminClient() = default;

// Looks the method up in the table and returns its command, created on first use. The table
// entry's address is the key, and the map holds pointers, so the returned reference stays valid
// while other commands are added.
TServerMethodCommand& TDSAdminClient::Command(const char* serverClass, const char* method)
{
    const MethodInfo* m = findMethod(serverClass, method);
    if (!m)
        throw qv::data::EDatabaseError(QStringLiteral("Método do servidor desconhecido: %1.%2")
                                           .arg(QString::fromLatin1(serverClass), QString::fromLatin1(method)));
    auto& slot = commands_[m];
    if (!slot)
        slot = std::make_unique<TServerMethodCommand>(*m);
    return *slot;
}

// ---------------------------------------------------------------------------
TMethodCall::TMethodCall(TDSAdminClient& proxy, TServerMethodCommand& command) : proxy_(proxy), cmd_(command)
{
    // A new call: the previous result is no longer valid.
    cmd_.result_ = QJsonValue();
}

// Compares the parameter being written with the method table and moves on when type and direction
// agree. If the table has Integer and then a var Text, in(Integer) passes at ordinal 0, while
// in(Text) at ordinal 1 raises because the direction differs.
const ParamInfo& TMethodCall::next(WireType type, bool isVar)
{
    const auto& ps = cmd_.method_.params;
    if (ordinal_ >= int(ps.size()) || ps[size_t(ordinal_)].type != type || ps[size_t(ordinal_)].isVar != isVar)
        throw qv::data::EDatabaseError(QStringLiteral("%1: parâmetro %2 não confere com a tabela de métodos")
                                           .arg(cmd_.CommandText())
                                           .arg(ordinal_));
    return ps[size_t(ordinal_++)];
}

void TMethodCall::invalid(const QString& why) const
{
    throw EInvalidAnswer(
        QStringLiteral("Resposta inválida do servidor de aplicação (%1): %2").arg(cmd_.CommandText(), why));
}

// The tag pointer is null and serves to select the overload. As in the other overloads, next()
// comes before the append, so a mismatch leaves params_ unchanged and positions there equal
// ordinals.
void TMethodCall::in(wt::Integer*, int v)
{
    next(WireType::Integer, false);
    params_.append(v);
}
void TMethodCall::in(wt::Text*, const QString& v)
{
    next(WireType::Text, false);
    params_.append(v);
}
void TMethodCall::in(wt::DateTime*, const QDateTime& v)
{
    next(WireType::DateTime, false);
    params_.append(wire::fromDateTime(v));
}
void TMethodCall::in(wt::Double*, double v)
{
    const ParamInfo& p = next(WireType::Double, false);
    // JSON has no form for infinity or NaN, so the call is refused before anything is sent.
    if (!std::isfinite(v))
        throw qv::data::EDatabaseError(QStringLiteral("%1: o valor de %2 não é um número finito")
                                           .arg(cmd_.CommandText(), QString::fromLatin1(p.name)));
    params_.append(v);
}
void TMethodCall::in(wt::Boolean*, bool v)
{
    next(WireType::Boolean, false);
    params_.append(v);
}
void TMethodCall::in(wt::JSONValue*, const QJsonValue& v)
{
    next(WireType::JSONValue, false);
    params_.append(v);
}
void TMethodCall::in(wt::JSONObject*, const QJsonValue& v)
{
    next(WireType::JSONObject, false);
    params_.append(v);
}
void TMethodCall::in(wt::JSONArray*, const QJsonValue& v)
{
    next(WireType::JSONArray, false);
    params_.append(v);
}

// Chooses between three forms: null, bytes inside the document, or a reference to a stream sent
// after it. The choice depends on what is left from the device's current position, so bytes
// already read are not sent.
void TMethodCall::in(wt::Stream*, QIODevice* v)
{
    // Read before next() advances it; ownedStreams_ is keyed by the parameter's own position.
    const int ordinal = ordinal_;
    next(WireType::Stream, false);
    if (proxy_.instanceOwner_) {
        // Taken over now; the stream given at the previous call of this method goes.
        cmd_.ownedStreams_[ordinal].reset(v);
    }
    // Comes after the takeover above, so passing null also releases the stream held from the
    // previous call.
    if (!v) {
        params_.append(QJsonValue(QJsonValue::Null));
        return;
    }
    if (!v->isOpen() && !v->open(QIODevice::ReadOnly))
        throw qv::data::EDatabaseError(QStringLiteral("%1: o arquivo não pôde ser lido").arg(cmd_.CommandText()));
    // A large file is read while it is sent, never whole; a sequential device
    // (no known size) and a small stream go inside the document.
    if (!v->isSequential() && v->size() - v->pos() > StreamInlineLimit()) {
        // Reached when more than the limit is left: at 262144, exactly that many bytes stay inline
        // and 262145 go separately. The placeholder carries the index the device is about to get
        // in streams_, 0 for the first.
        params_.append(QJsonObject{{QStringLiteral("_stream"), int(streams_.size())}});
        streams_.push_back(v);
        return;
    }
    params_.append(wire::fromBytes(v->readAll()));
}

void TMethodCall::in(wt::Object*, QObject* v)
{
    next(WireType::Object, false);
    params_.append(wire::marshalObject(v));
    if (v && proxy_.instanceOwner_)
        delete v;
}

// Sends the current value and registers two functions for the answer: one validates, the other
// writes back. The second holds a reference to v, so the variable must live until finish()
// returns. It dereferences the optional without a test because execute() runs the validation
// first.
void TMethodCall::var(wt::Integer*, int& v)
{
    next(WireType::Integer, true);
    params_.append(v);
    readers_.push_back({WireType::Integer, [](const QJsonValue& j) { return wire::toInt32(j).has_value(); },
        [&v](const QJsonValue& j) { v = *wire::toInt32(j); }});
}
// The server may answer null, which is written back as an empty string.
void TMethodCall::var(wt::Text*, QString& v)
{
    next(WireType::Text, true);
    params_.append(v);
    readers_.push_back({WireType::Text, [](const QJsonValue& j) { return j.isString() || j.isNull(); },
        [&v](const QJsonValue& j) { v = j.toString(); }});
}
void TMethodCall::var(wt::DateTime*, QDateTime& v)
{
    next(WireType::DateTime, true);
    params_.append(wire::fromDateTime(v));
    readers_.push_back({WireType::DateTime, [](const QJsonValue& j) { return wire::toDateTime(j).has_value(); },
        [&v](const QJsonValue& j) { v = *wire::toDateTime(j); }});
}
void TMethodCall::var(wt::Double*, double& v)
{
    next(WireType::Double, true);
    // Where in() refuses a value that is not finite, a var parameter sends 0.0 in its place; the
    // caller's variable is not changed by this.
    params_.append(std::isfinite(v) ? QJsonValue(v) : QJsonValue(0.0));
    readers_.push_back({WireType::Double, [](const QJsonValue& j) { return j.isDouble(); },
        [&v](const QJsonValue& j) { v = j.toDouble(); }});
}
void TMethodCall::var(wt::Boolean*, bool& v)
{
    next(WireType::Boolean, true);
    params_.append(v);
    readers_.push_back({WireType::Boolean, [](const QJsonValue& j) { return j.isBool(); },
        [&v](const QJsonValue& j) { v = j.toBool(); }});
}
// Any JSON value is acceptable here, so the check passes for all answers.
void TMethodCall::var(wt::JSONValue*, QJsonValue& v)
{
    next(WireType::JSONValue, true);
    params_.append(v);
    readers_.push_back(
        {WireType::JSONValue, [](const QJsonValue&) { return true; }, [&v](const QJsonValue& j) { v = j; }});
}
// Null is accepted beside an object and is stored as null, so callers must expect it.
void TMethodCall::var(wt::JSONObject*, QJsonValue& v)
{
    next(WireType::JSONObject, true);
    params_.append(v);
    readers_.push_back({WireType::JSONObject, [](const QJsonValue& j) { return j.isObject() || j.isNull(); },
        [&v](const QJsonValue& j) { v = j; }});
}
void TMethodCall::var(wt::JSONArray*, QJsonValue& v)
{
    next(WireType::JSONArray, true);
    params_.append(v);
    readers_.push_back({WireType::JSONArray, [](const QJsonValue& j) { return j.isArray() || j.isNull(); },
        [&v](const QJsonValue& j) { v = j; }});
}

// Sends the call and validates the whole answer before the first write-back, so a bad value at the
// end cannot leave some variables changed. The answer lists the var values in declared order, then
// the result: with two var parameters and an Integer result, [7,"ok",3] gives 7 and "ok" to the
// readers and 3 as the result.
QJsonValue TMethodCall::execute()
{
    const MethodInfo& m = cmd_.method_;
    // next() catches wrong or surplus parameters; this catches missing ones, before anything is
    // sent.
    if (ordinal_ != int(m.params.size()))
        throw qv::data::EDatabaseError(QStringLiteral("%1: %2 parâmetros escritos, %3 declarados")
                                           .arg(cmd_.CommandText())
                                           .arg(ordinal_)
                                           .arg(m.params.size()));
    QJsonArray answer;
    if (streams_.empty()) {
        answer = proxy_.connection_->Call(QString::fromLatin1(m.serverClass), QString::fromLatin1(m.name), params_);
    } else {
        // Keeps the order of streams_, since the "_stream" indexes in the document refer to it.
        // The length is what remains from the current position.
        std::vector<OutgoingStream> out;
        for (QIODevice* d : streams_)
            out.push_back({d, d->size() - d->pos()});
        TransferProgress progress;
        // Without a live scope the function stays empty, and the transport then skips reporting.
        if (TTransferProgressScope::Active())
            progress = [](qint64 sent, qint64 total) { return TTransferProgressScope::Report(sent, total); };
        answer = proxy_.connection_->CallStreaming(
            QString::fromLatin1(m.serverClass), QString::fromLatin1(m.name), params_, out, progress);
    }
    // The count is checked first, because the readers below take their values by position.
    const int expected = m.answerCount();
    if (answer.size() != expected)
        invalid(QStringLiteral("%1 valores recebidos, %2 esperados").arg(answer.size()).arg(expected));
    for (size_t i = 0; i < readers_.size(); ++i) {
        // The faulty value is quoted in the error. QJsonDocument holds only arrays or objects, so
        // the value is wrapped in an array, the two brackets are cut off again and the text is
        // limited to 60 characters.
        if (!readers_[i].check(answer.at(qsizetype(i))))
            invalid(QStringLiteral("o valor %1 (%2) não é %3")
                        .arg(i)
                        .arg(QString::fromUtf8(
                                 QJsonDocument(QJsonArray{answer.at(qsizetype(i))}).toJson(QJsonDocument::Compact))
                                 .mid(1)
                                 .chopped(1)
                                 .left(60),
                            QString::fromLatin1(wireTypeName(readers_[i].type))));
    }
    // For a method with a result, the last element is that result and has no reader.
    QJsonValue result = m.result == WireType::Void ? QJsonValue(QJsonValue::Undefined) : answer.last();
    // Check the result before anything is written back.
    const auto badResult
        = [&](const char* kind) { invalid(QStringLiteral("o resultado não é %1").arg(QString::fromLatin1(kind))); };
    switch (m.result) {
    case WireType::Integer:
        if (!wire::toInt32(result))
            badResult("Integer");
        break;
    case WireType::Text:
        if (!result.isString() && !result.isNull())
            badResult("Text");
        break;
    case WireType::DateTime:
        if (!wire::toDateTime(result))
            badResult("DateTime");
        break;
    case WireType::Double:
        if (!result.isDouble())
            badResult("Double");
        break;
    case WireType::Boolean:
        if (!result.isBool())
            badResult("Boolean");
        break;
    case WireType::JSONObject:
        if (!result.isObject() && !result.isNull())
            badResult("JSONObject");
        break;
    case WireType::JSONArray:
        if (!result.isArray() && !result.isNull())
            badResult("JSONArray");
        break;
    // Types without a rule above, such as JSONValue, take whatever arrived.
    default:
        break;
    }
    // All checks have passed by now; from here the caller's variables change.
    for (size_t i = 0; i < readers_.size(); ++i)
        readers_[i].store(answer.at(qsizetype(i)));
    return result;
}

void TMethodCall::finish(wt::Void*)
{
    execute();
}
int TMethodCall::finish(wt::Integer*)
{
    // execute() has already verified that the value converts, provided the method table declares
    // Integer as the result; the DateTime variant relies on the same check.
    return *wire::toInt32(execute());
}
QString TMethodCall::finish(wt::Text*)
{
    // A null result passes the check and becomes an empty string.
    return execute().toString();
}
QDateTime TMethodCall::finish(wt::DateTime*)
{
    return *wire::toDateTime(execute());
}
double TMethodCall::finish(wt::Double*)
{
    return execute().toDouble();
}
bool TMethodCall::finish(wt::Boolean*)
{
    return execute().toBool();
}
// Stores the result in the command so the reference outlives this short-lived object. If execute()
// raises, the command keeps the null set when the call began, not the result of an earlier call.
const QJsonValue& TMethodCall::finish(wt::JSONValue*)
{
    cmd_.result_ = execute();
    return cmd_.result_;
}
const QJsonValue& TMethodCall::finish(wt::JSONObject*)
{
    cmd_.result_ = execute();
    return cmd_.result_;
}
const QJsonValue& TMethodCall::finish(wt::JSONArray*)
{
    cmd_.result_ = execute();
    return cmd_.result_;
}

} // namespace qv::remote
