#pragma once
// Typed stubs of the server methods, expanded from platform/remote/servermethods.def.
// A method is implemented as a plain C++ function with the method's parameters in
// their declared order and types (a var parameter by reference, holding the value
// the client sent), returning the method's result:
//
//     bool VersaoServico(MethodCall& c, QString& pVersao) { pVersao = ...; return true; }
//     ...
//     implement<metodos::TsmPrincipal::VersaoServico>(r, VersaoServico);
//
// A function whose parameters or result do not match the method's declaration does
// not compile. The call object stays the first parameter (server, session).
//
// Types: Integer int, Text QString, DateTime QDateTime, Double double, Boolean bool,
// JSONValue/JSONObject/JSONArray/Object QJsonValue, Stream StreamArg; Void results
// are void.
#include "platform/remote/servermethods.h"
#include "server/appserver/methods.h"

#include <QByteArray>
#include <QDateTime>
#include <QJsonArray>
#include <QJsonValue>
#include <QString>

#include <tuple>
#include <type_traits>
#include <utility>

namespace qv::appserver {

namespace stub {

namespace wt = ::qv::remote::wt;

// The stand-in's C++ type of a declared type, how an argument is read and how a
// value is answered.
template <class T> struct Tipo;
template <> struct Tipo<wt::Integer> {
    using valor = int;
    static int le(const MethodCall& c, int i) { return c.argInt(i); }
    static QJsonValue json(int v) { return v; }
};
template <> struct Tipo<wt::Text> {
    using valor = QString;
    static QString le(const MethodCall& c, int i) { return c.argText(i); }
    static QJsonValue json(const QString& v) { return v; }
};
template <> struct Tipo<wt::DateTime> {
    using valor = QDateTime;
    static QDateTime le(const MethodCall& c, int i) { return c.argDateTime(i); }
    static QJsonValue json(const QDateTime& v)
    {
        return v.isValid() ? QJsonValue(dateTimeText(v)) : QJsonValue(QJsonValue::Null);
    }
};
template <> struct Tipo<wt::Double> {
    using valor = double;
    static double le(const MethodCall& c, int i) { return c.argDouble(i); }
    static QJsonValue json(double v) { return v; }
};
template <> struct Tipo<wt::Boolean> {
    using valor = bool;
    static bool le(const MethodCall& c, int i) { return c.argBool(i); }
    static QJsonValue json(bool v) { return v; }
};
struct TipoJson {
    using valor = QJsonValue;
    static QJsonValue le(const MethodCall& c, int i) { return c.arg(i); }
    static QJsonValue json(const QJsonValue& v) { return v; }
};
template <> struct Tipo<wt::JSONValue> : TipoJson {
};
template <> struct Tipo<wt::JSONObject> : TipoJson {
};
template <> struct Tipo<wt::JSONArray> : TipoJson {
};
template <> struct Tipo<wt::Object> : TipoJson {
};
template <> struct Tipo<wt::Stream> {
    // An array of byte values (null, no stream, reads as empty) or a spooled stream.
    using valor = StreamArg;
    static StreamArg le(const MethodCall& c, int i) { return c.argStream(i); }
    static QJsonValue json(const StreamArg& v)
    {
        QJsonArray a;
        for (const char b : v.bytes)
            a.append(int(quint8(b)));
        return a;
    }
};

// A parameter that is only sent.
template <class T> struct In {
    using guardado = typename Tipo<T>::valor;
    // Numbers and flags by value, the others by const reference.
    using argumento = std::conditional_t<std::is_scalar_v<guardado>, guardado, const guardado&>;
    static guardado le(const MethodCall& c, int i) { return Tipo<T>::le(c, i); }
    static void devolve(MethodCall&, int, const guardado&) { }
};
// A parameter sent with its value and read back.
template <class T> struct Var {
    using guardado = typename Tipo<T>::valor;
    using argumento = guardado&;
    static guardado le(const MethodCall& c, int i) { return Tipo<T>::le(c, i); }
    static void devolve(MethodCall& c, int i, const guardado& v) { c.setVar(i, Tipo<T>::json(v)); }
};

template <class R> struct Resultado {
    using tipo = typename Tipo<R>::valor;
};
template <> struct Resultado<wt::Void> {
    using tipo = void;
};

template <class R, class... P> struct Metodo {
    using Funcao = typename Resultado<R>::tipo(MethodCall&, typename P::argumento...);

    static MethodImpl envolve(Funcao* f)
    {
        return [f](MethodCall& c) { chama(c, f, std::index_sequence_for<P...>{}); };
    }

private:
    template <std::size_t... I> static void chama(MethodCall& c, Funcao* f, std::index_sequence<I...>)
    {
        // Braced: the arguments are read in declared order.
        std::tuple<typename P::guardado...> a{P::le(c, int(I))...};
        if constexpr (std::is_void_v<typename Resultado<R>::tipo>) {
            f(c, std::get<I>(a)...);
        } else {
            c.setResult(Tipo<R>::json(f(c, std::get<I>(a)...)));
        }
        (P::devolve(c, int(I), std::get<I>(a)), ...);
    }
};

} // namespace stub

// One type per declared method: metodos::<server class>::<method>, with its
// server class and name, the function type of an implementation (Funcao) and
// the adapter to the dispatcher's call object (envolve).
namespace metodos {
#define QV_IN(T, n) , ::qv::appserver::stub::In<::qv::remote::wt::T>
#define QV_VAR(T, n) , ::qv::appserver::stub::Var<::qv::remote::wt::T>
#define QV_METHOD(S, M, R, P)                                                                                          \
    namespace S {                                                                                                      \
    struct M : ::qv::appserver::stub::Metodo<::qv::remote::wt::R P> {                                                  \
        static constexpr const char* classe = #S;                                                                      \
        static constexpr const char* nome = #M;                                                                        \
    };                                                                                                                 \
    }
#include "platform/remote/servermethods.def"
#undef QV_METHOD
#undef QV_VAR
#undef QV_IN
} // namespace metodos

// Implements the method M with f; f must have exactly the method's signature.
// DbAccess::ReadsOnly only for a method that writes nothing (methods.h).
template <class M> void implement(MethodRegistry& r, typename M::Funcao* f, DbAccess access = DbAccess::Writes)
{
    r.implement(QString::fromLatin1(M::classe), QString::fromLatin1(M::nome), M::envolve(f), access);
}

} // namespace qv::appserver
