#pragma once
// Server methods: their signatures and implementations. A subsystem adds a method
// with one typed function and one registration (stubs.h; see principal.cpp):
//
//     QString Ping(MethodCall&) { return QStringLiteral("OK"); }
//     ...
//     implement<metodos::TsmPrincipal::Ping>(r, Ping);
//
// The signatures come from the shared method table; a call of a method that the
// table has and nobody implemented answers an error naming it.

#include <QDateTime>
#include <QHash>
#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QVector>

#include <functional>
#include <stdexcept>

namespace qv::appserver {

class AppServer;
class Database;
struct Session;

enum class ArgType { None, Integer, Text, DateTime, Double, Boolean, Json, Stream, Object };

struct MethodParam {
    QString name;
    ArgType type = ArgType::Text;
    bool isVar = false;
};

struct MethodSignature {
    QString serverClass;
    QString name;
    QVector<MethodParam> params;
    ArgType result = ArgType::None;
};

// A failure inside a method: answered as the call's error with this text.
class MethodError : public std::runtime_error {
public:
    explicit MethodError(const QString& message) : std::runtime_error(message.toStdString()), message_(message) { }
    const QString& message() const { return message_; }

private:
    QString message_;
};

// A stream argument: its bytes sent inside the document, or the file the
// transport spooled a streamed one to (a method may move that file away).
struct StreamArg {
    QByteArray bytes;
    QString file;
    qint64 fileSize = 0;
    bool isFile() const { return !file.isEmpty(); }
    qint64 size() const { return isFile() ? fileSize : bytes.size(); }
};

// One call: the arguments as sent (JSON values in declared order), the var
// parameters and the result as the method sets them.
class MethodCall {
public:
    MethodCall(AppServer& server, Session* session, const MethodSignature& sig, const QJsonArray& args,
        const QStringList& streamFiles = {});

    AppServer& server;
    Session* session;
    const MethodSignature& signature;

    int argInt(int i) const;
    // The declared name of parameter i (for messages).
    QString paramName(int i) const;
    QString argText(int i) const;
    double argDouble(int i) const;
    bool argBool(int i) const;
    QDateTime argDateTime(int i) const;
    QJsonValue arg(int i) const;
    // A stream argument, inline or spooled ({"_stream": k}); raises for a bad index.
    StreamArg argStream(int i) const;

    void setVar(int i, const QJsonValue& v);
    void setResult(const QJsonValue& v);

    // The answer's "result" array: var parameters in order, then the result.
    QJsonArray answer() const;

private:
    qint64 integerArg(int i, qint64 lowest, qint64 highest) const;

    QJsonArray args_;
    QStringList streamFiles_;
    QJsonValue result_;
};

using MethodImpl = std::function<void(MethodCall&)>;

// What an implementation does with the database. A method that only reads runs on
// a read-only connection beside other readers and the writer (a statement that
// would write fails there); every other one runs alone on the connection that
// writes, in one transaction. When in doubt, a method writes.
enum class DbAccess { Writes, ReadsOnly };

class MethodRegistry {
public:
    void declare(const MethodSignature& sig);
    void implement(
        const QString& serverClass, const QString& name, MethodImpl impl, DbAccess access = DbAccess::Writes);
    bool readsOnly(const QString& serverClass, const QString& name) const;
    // The group (grupos.h) the next implementations belong to.
    void beginGroup(const QString& group);
    // The group that implemented the method (empty: none).
    QString groupOf(const QString& serverClass, const QString& name) const;
    // A declared method of a subsystem this server does not serve yet: its call
    // answers that it is not available here, naming the subsystem.
    void markUnavailable(const QString& serverClass, const QString& name, const QString& subsystem);
    // The subsystem of such a method; empty for any other.
    QString unavailableSubsystem(const QString& serverClass, const QString& name) const;

    const MethodSignature* signature(const QString& serverClass, const QString& name) const;
    const MethodImpl* implementation(const QString& serverClass, const QString& name) const;
    QStringList declared() const;
    QStringList implementedButUndeclared() const;

private:
    static QString key(const QString& c, const QString& n) { return (c + QLatin1Char('.') + n).toUpper(); }
    QHash<QString, MethodSignature> sigs_;
    QHash<QString, MethodImpl> impls_;
    QHash<QString, QString> implNames_;
    QSet<QString> readOnly_;
    QHash<QString, QString> groups_;
    QHash<QString, QString> unavailable_;
    QString group_;
};

// Date-time texts of method arguments and answers: "YYYY-MM-DDTHH:MM:SS.zzz".
QString dateTimeText(const QDateTime& dt);

// The signatures of the methods this server knows (platform/remote/servermethods.def).
void declareMethodTable(MethodRegistry& r);

} // namespace qv::appserver
