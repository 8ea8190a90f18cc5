#pragma once
// Base of the server-method proxies (TsmPrincipalClient, ...): the connection,
// the instance-owner flag and one command per method, created at its first call
// and kept until the proxy is destroyed.
//
// Ownership with the instance-owner flag set (the normal case):
// - a stream passed in belongs to the proxy from the call on; the proxy deletes
//   it when that parameter gets a new value (the next call of the same method)
//   or when the proxy is destroyed, also when the call failed;
// - an object passed in is deleted right after it was marshalled, before the call;
// - a JSON value returned stays valid until the same method is called again on
//   that proxy or the proxy is destroyed (the reference points into the command).
// JSON values passed in are Qt values (implicitly shared copies): handing one
// over is the same as copying it; the caller's own value is never touched.
// With the flag clear the caller keeps its streams and objects.

#include "platform/remote/servermethods.h"

#include <QByteArray>
#include <QIODevice>
#include <QJsonArray>
#include <QJsonValue>

#include <functional>
#include <map>
#include <memory>
#include <vector>

QT_BEGIN_NAMESPACE
class QObject;
QT_END_NAMESPACE

namespace qv::remote {

class TDBXConnection;

// While one lives, the streamed calls made on its thread report their progress
// to it; its function returning false cancels the call (ETransferCancelled).
// Scopes nest: every live one is told, innermost first, and any of them cancels.
class TTransferProgressScope {
public:
    using Function = std::function<bool(qint64 sent, qint64 total)>;
    explicit TTransferProgressScope(Function f);
    ~TTransferProgressScope();
    TTransferProgressScope(const TTransferProgressScope&) = delete;
    TTransferProgressScope& operator=(const TTransferProgressScope&) = delete;
    static bool Active();
    // Tells every live scope; false when one of them cancels.
    static bool Report(qint64 sent, qint64 total);

private:
    Function f_;
    TTransferProgressScope* outer_;
};

// Stream parameters up to this many bytes travel inside the call's document (a
// byte array); larger ones follow it as raw bytes. Tests lower it.
qint64 StreamInlineLimit();
void SetStreamInlineLimit(qint64 bytes);

class TServerMethodCommand {
public:
    explicit TServerMethodCommand(const MethodInfo& method) : method_(method) { }
    ~TServerMethodCommand();
    const MethodInfo& Method() const { return method_; }
    QString CommandText() const; // "TsmPrincipal.Ping"
    const QJsonValue& Result() const { return result_; }

private:
    friend class TMethodCall;
    const MethodInfo& method_;
    std::map<int, std::unique_ptr<QIODevice>> ownedStreams_; // by ordinal
    QJsonValue result_;
};

class TDSAdminClient {
public:
    // Raises EInvalidOperation "Connection cannot be nil.  Make sure the
    // connection has been opened." when connection is nullptr.
    explicit TDSAdminClient(TDBXConnection* connection, bool instanceOwner = true);
    virtual ~TDSAdminClient();
    TDSAdminClient(const TDSAdminClient&) = delete;
    TDSAdminClient& operator=(const TDSAdminClient&) = delete;

    TDBXConnection* Connection() const { return connection_.get(); }
    bool InstanceOwner() const { return instanceOwner_; }
    // Commands created so far (one per method called).
    int CommandCount() const { return int(commands_.size()); }

protected:
    TServerMethodCommand& Command(const char* serverClass, const char* method);

private:
    friend class TMethodCall;
    std::shared_ptr<TDBXConnection> connection_;
    bool instanceOwner_;
    std::map<const MethodInfo*, std::unique_ptr<TServerMethodCommand>> commands_;
};

// One call of a command: parameters are written in declared order (in() and
// var()), then finish() sends them and, when the whole answer is valid, writes
// the var parameters back and returns the result. On any failure nothing is
// written back.
class TMethodCall {
public:
    TMethodCall(TDSAdminClient& proxy, TServerMethodCommand& command);

    void in(wt::Integer*, int v);
    void in(wt::Text*, const QString& v);
    void in(wt::DateTime*, const QDateTime& v);
    void in(wt::Double*, double v);
    void in(wt::Boolean*, bool v);
    void in(wt::JSONValue*, const QJsonValue& v);
    void in(wt::JSONObject*, const QJsonValue& v);
    void in(wt::JSONArray*, const QJsonValue& v);
    void in(wt::Stream*, QIODevice* v);
    void in(wt::Object*, QObject* v);

    void var(wt::Integer*, int& v);
    void var(wt::Text*, QString& v);
    void var(wt::DateTime*, QDateTime& v);
    void var(wt::Double*, double& v);
    void var(wt::Boolean*, bool& v);
    void var(wt::JSONValue*, QJsonValue& v);
    void var(wt::JSONObject*, QJsonValue& v);
    void var(wt::JSONArray*, QJsonValue& v);

    void finish(wt::Void*);
    int finish(wt::Integer*);
    QString finish(wt::Text*);
    QDateTime finish(wt::DateTime*);
    double finish(wt::Double*);
    bool finish(wt::Boolean*);
    const QJsonValue& finish(wt::JSONValue*);
    const QJsonValue& finish(wt::JSONObject*);
    const QJsonValue& finish(wt::JSONArray*);

private:
    const ParamInfo& next(WireType type, bool isVar);
    QJsonValue execute(); // the result value (undefined for Void)
    [[noreturn]] void invalid(const QString& why) const;

    TDSAdminClient& proxy_;
    TServerMethodCommand& cmd_;
    QJsonArray params_;
    struct Reader {
        WireType type;
        std::function<bool(const QJsonValue&)> check; // validates
        std::function<void(const QJsonValue&)> store; // writes back
    };
    std::vector<Reader> readers_;
    std::vector<QIODevice*> streams_; // the streamed parameters, by their "_stream" index
    int ordinal_ = 0;
};

} // namespace qv::remote

// Iterating a PARAMS sequence more than once in one expansion: with QV_IN and
// QV_VAR defined as QV_REMOTE_TUPLE_IN / QV_REMOTE_TUPLE_VAR, PARAMS becomes a
// sequence of tuples (T, n, kind) that QV_REMOTE_SEQ_ARGS (the parameter list)
// and QV_REMOTE_SEQ_CALL (the body's statements) each walk.
#define QV_REMOTE_TUPLE_IN(T, n) (T, n, QVin)
#define QV_REMOTE_TUPLE_VAR(T, n) (T, n, QVvar)
#define QV_REMOTE_PP_CAT(a, b) QV_REMOTE_PP_CAT_I(a, b)
#define QV_REMOTE_PP_CAT_I(a, b) a##b

#define QV_REMOTE_SEQ_ARGS(seq) QV_REMOTE_DROP_FIRST(_ QV_REMOTE_SA_A seq(_, _, END))
#define QV_REMOTE_SA_A(T, n, k) QV_REMOTE_SA_##k(T, n) QV_REMOTE_SA_NEXT_B_##k
#define QV_REMOTE_SA_B(T, n, k) QV_REMOTE_SA_##k(T, n) QV_REMOTE_SA_NEXT_A_##k
#define QV_REMOTE_SA_NEXT_A_QVin QV_REMOTE_SA_A
#define QV_REMOTE_SA_NEXT_A_QVvar QV_REMOTE_SA_A
#define QV_REMOTE_SA_NEXT_B_QVin QV_REMOTE_SA_B
#define QV_REMOTE_SA_NEXT_B_QVvar QV_REMOTE_SA_B
#define QV_REMOTE_SA_NEXT_A_END
#define QV_REMOTE_SA_NEXT_B_END
#define QV_REMOTE_SA_END(T, n)
#define QV_REMOTE_SA_QVin(T, n) , ::qv::remote::InArg<::qv::remote::wt::T> n
#define QV_REMOTE_SA_QVvar(T, n) , ::qv::remote::VarArg<::qv::remote::wt::T> n

#define QV_REMOTE_SEQ_CALL(seq) QV_REMOTE_PP_CAT(QV_REMOTE_SC_A seq, _END)
#define QV_REMOTE_SC_A(T, n, k) QV_REMOTE_SC_##k(T, n) QV_REMOTE_SC_B
#define QV_REMOTE_SC_B(T, n, k) QV_REMOTE_SC_##k(T, n) QV_REMOTE_SC_A
#define QV_REMOTE_SC_A_END
#define QV_REMOTE_SC_B_END
#define QV_REMOTE_SC_QVin(T, n) _call.in(static_cast<::qv::remote::wt::T*>(nullptr), n);
#define QV_REMOTE_SC_QVvar(T, n) _call.var(static_cast<::qv::remote::wt::T*>(nullptr), n);
