#pragma once
// The table of server methods (servermethods.def) as data and as C++ types.
//
// Header-only: the stand-in server includes it without linking platform_remote.
//
//   for (const qv::remote::MethodInfo& m : qv::remote::methodTable()) ...
//   const qv::remote::MethodInfo* m = qv::remote::findMethod("TsmPrincipal", "Ping");
//
// Generating code from the table: define QV_METHOD / QV_IN / QV_VAR and include
// "platform/remote/servermethods.def". QV_REMOTE_ARGS(PARAMS) turns a PARAMS
// sequence into a C++ parameter list (in: by value or const reference; var: by
// reference) when QV_IN/QV_VAR are defined as QV_REMOTE_ARG_IN/QV_REMOTE_ARG_VAR.

#include <QDateTime>
#include <QJsonValue>
#include <QString>

#include <QtCore/qglobal.h>

#include <cstring>
#include <vector>

QT_BEGIN_NAMESPACE
class QIODevice;
class QObject;
QT_END_NAMESPACE

namespace qv::remote {

// Declared types of parameters and results.
enum class WireType {
    Void, // results only: no result
    Integer, // 32-bit signed
    Text,
    DateTime,
    Double,
    Boolean,
    JSONValue,
    JSONObject,
    JSONArray,
    Stream, // parameters only: bytes
    Object // parameters only: an object of the program, marshalled
};

inline const char* wireTypeName(WireType t)
{
    switch (t) {
    case WireType::Void:
        return "Void";
    case WireType::Integer:
        return "Integer";
    case WireType::Text:
        return "Text";
    case WireType::DateTime:
        return "DateTime";
    case WireType::Double:
        return "Double";
    case WireType::Boolean:
        return "Boolean";
    case WireType::JSONValue:
        return "JSONValue";
    case WireType::JSONObject:
        return "JSONObject";
    case WireType::JSONArray:
        return "JSONArray";
    case WireType::Stream:
        return "Stream";
    case WireType::Object:
        return "Object";
    }
    return "?";
}

struct ParamInfo {
    const char* name;
    WireType type;
    bool isVar; // sent with its value and read back
};

struct MethodInfo {
    const char* serverClass; // "TsmPrincipal"
    const char* name; // "AutenticaUsuario"
    WireType result;
    std::vector<ParamInfo> params; // declared order

    int varCount() const
    {
        int n = 0;
        for (const ParamInfo& p : params)
            n += p.isVar ? 1 : 0;
        return n;
    }
    // Number of values in an answer: the var parameters, then the result if any.
    int answerCount() const { return varCount() + (result == WireType::Void ? 0 : 1); }
};

// Every method of servermethods.def, in file order.
inline const std::vector<MethodInfo>& methodTable()
{
    static const std::vector<MethodInfo> table = {
#define QV_IN(T, n) ParamInfo{#n, WireType::T, false},
#define QV_VAR(T, n) ParamInfo{#n, WireType::T, true},
#define QV_METHOD(S, M, R, P) MethodInfo{#S, #M, WireType::R, {P}},
#include "platform/remote/servermethods.def"
#undef QV_METHOD
#undef QV_VAR
#undef QV_IN
    };
    return table;
}

// The method of that class and name (names compared exactly), or nullptr.
inline const MethodInfo* findMethod(const char* serverClass, const char* name)
{
    for (const MethodInfo& m : methodTable())
        if (std::strcmp(m.serverClass, serverClass) == 0 && std::strcmp(m.name, name) == 0)
            return &m;
    return nullptr;
}

// The twelve server classes; the first eleven publish providers.
inline const std::vector<const char*>& serverClasses()
{
    static const std::vector<const char*> classes
        = {"TsmPrincipal", "TsmCadastro", "TsmAdmCadEmpresa", "TsmConsulta", "TsmClinico", "TsmTecCadastro",
            "TsmAnaliseRisco", "TsmPCMSO", "TsmFinanceiro", "TsmComercial", "TsmeSocial", "TsmRestBVAtendimento"};
    return classes;
}

// The provider calls every provider class answers (docs/protocol.md, "Providers").
inline constexpr const char* kGetRecords = "AS_GetRecords";
inline constexpr const char* kGetNextPacket = "AS_GetNextPacket";
inline constexpr const char* kApplyUpdates = "AS_ApplyUpdates";
inline constexpr const char* kRowRequest = "AS_RowRequest";

// ---------------------------------------------------------------------------
// C++ types of the declared types.

namespace wt {
struct Void;
struct Integer;
struct Text;
struct DateTime;
struct Double;
struct Boolean;
struct JSONValue;
struct JSONObject;
struct JSONArray;
struct Stream;
struct Object;
} // namespace wt

template <class T> struct CxxType;
template <> struct CxxType<wt::Integer> {
    using in = int;
    using var = int&;
    using result = int;
};
template <> struct CxxType<wt::Text> {
    using in = const QString&;
    using var = QString&;
    using result = QString;
};
template <> struct CxxType<wt::DateTime> {
    using in = const QDateTime&;
    using var = QDateTime&;
    using result = QDateTime;
};
template <> struct CxxType<wt::Double> {
    using in = double;
    using var = double&;
    using result = double;
};
template <> struct CxxType<wt::Boolean> {
    using in = bool;
    using var = bool&;
    using result = bool;
};
// JSON values are implicitly shared values in Qt: the proxy keeps the received
// value and hands out a reference to it (valid until the next call of the same
// method on that proxy, or its destruction).
template <> struct CxxType<wt::JSONValue> {
    using in = const QJsonValue&;
    using var = QJsonValue&;
    using result = const QJsonValue&;
};
template <> struct CxxType<wt::JSONObject> {
    using in = const QJsonValue&;
    using var = QJsonValue&;
    using result = const QJsonValue&;
};
template <> struct CxxType<wt::JSONArray> {
    using in = const QJsonValue&;
    using var = QJsonValue&;
    using result = const QJsonValue&;
};
// Streams: the proxy reads the device from its current position to its end; with
// the instance-owner flag set it takes the device over and deletes it.
template <> struct CxxType<wt::Stream> {
    using in = QIODevice*;
};
// Objects: marshalled from their Qt properties; with the instance-owner flag set
// the proxy deletes the object right after marshalling it. nullptr travels as null.
template <> struct CxxType<wt::Object> {
    using in = QObject*;
};
template <> struct CxxType<wt::Void> {
    using result = void;
};

template <class T> using InArg = typename CxxType<T>::in;
template <class T> using VarArg = typename CxxType<T>::var;
template <class T> using ResultOf = typename CxxType<T>::result;

} // namespace qv::remote

// PARAMS -> "int a, const QString& b, QString& c" (each item expands to ", type name";
// the first comma is dropped).
#define QV_REMOTE_ARG_IN(T, n) , ::qv::remote::InArg<::qv::remote::wt::T> n
#define QV_REMOTE_ARG_VAR(T, n) , ::qv::remote::VarArg<::qv::remote::wt::T> n
#define QV_REMOTE_DROP_FIRST_(x, ...) __VA_ARGS__
#define QV_REMOTE_DROP_FIRST(...) QV_REMOTE_DROP_FIRST_(__VA_ARGS__)
#define QV_REMOTE_ARGS(...) QV_REMOTE_DROP_FIRST(_ __VA_ARGS__)
#define QV_REMOTE_RESULT(R) ::qv::remote::ResultOf<::qv::remote::wt::R>
