#pragma once
// Typed contracts of the routines one subsystem offers by name to others that do
// not link it (core/registro/telas.h: RegistraRotinaValores, ChamaRotina). A
// contract is a struct with the routine's name, one member per value and the keys
// of the values that go in and come out:
//
//   struct PesquisaExame {
//       static QString Rotina() { return QStringLiteral("PesquisaExame"); }
//       int EXACODIGO = 0;
//       QString EXANOMECOMERCIAL;
//       static constexpr auto Entradas() { return std::tuple{}; }
//       static constexpr auto Saidas()
//       {
//           return std::tuple{Chave("EXACODIGO", &PesquisaExame::EXACODIGO),
//               Chave("EXANOMECOMERCIAL", &PesquisaExame::EXANOMECOMERCIAL)};
//       }
//   };
//
// The caller fills the members that go in and calls Chama(contrato), which gives
// the routine's result and the values that came out (Saidas() when it gives true,
// Recusa(), when the contract has it, always); a routine
// not registered tells the user it is not available and gives false. The offering
// subsystem registers its routine with Registra<PesquisaExame>(...) when it lands.
// Each contract header of core/contratos/ holds the contracts of one offering
// subsystem; both sides include it, so a key is written once.
#include "core/registro/telas.h"

#include <QString>
#include <QVariant>
#include <QVariantMap>

#include <functional>
#include <optional>
#include <tuple>
#include <utility>

namespace qv::contratos {

// One value of a contract: its key in the routine's map and the member holding it.
template <typename C, typename T> struct Chave {
    const char* nome;
    T C::*membro;
    constexpr Chave(const char* n, T C::*m) : nome(n), membro(m) { }
};

// A member of type std::optional<T> is a key sent only when it holds a value, and
// read back only when the map has it (else it is emptied). Any other member
// whose value did not come is left as it was.
template <typename T> struct Opcional : std::false_type {
};
template <typename T> struct Opcional<std::optional<T>> : std::true_type {
};

template <typename T> void EscreveValor(QVariantMap& valores, const char* nome, const T& valor)
{
    if constexpr (Opcional<T>::value) {
        if (valor)
            valores.insert(QLatin1String(nome), QVariant::fromValue(*valor));
    } else {
        valores.insert(QLatin1String(nome), QVariant::fromValue(valor));
    }
}

template <typename T> void LeValor(const QVariantMap& valores, const char* nome, T& valor)
{
    if constexpr (Opcional<T>::value) {
        const auto v = valores.constFind(QLatin1String(nome));
        if (v == valores.constEnd())
            valor.reset();
        else
            valor = v->template value<typename T::value_type>();
    } else {
        const auto v = valores.constFind(QLatin1String(nome));
        if (v != valores.constEnd())
            valor = v->template value<T>();
    }
}

template <typename C, typename Lista> void EscreveValores(const C& c, const Lista& lista, QVariantMap& valores)
{
    std::apply([&](const auto&... chave) { (EscreveValor(valores, chave.nome, c.*(chave.membro)), ...); }, lista);
}

// A value that did not come leaves its member as it was.
template <typename C, typename Lista> void LeValores(C& c, const Lista& lista, const QVariantMap& valores)
{
    std::apply([&](const auto&... chave) { (LeValor(valores, chave.nome, c.*(chave.membro)), ...); }, lista);
}

// Runs the routine of the contract with the values that go in and reads back those
// that came out (members keep their defaults when nothing came). False when it is
// not registered (the user was told).
template <typename C> bool Chama(C& contrato)
{
    QVariantMap valores;
    EscreveValores(contrato, C::Entradas(), valores);
    const bool ok = qv::core::ChamaRotina(C::Rotina(), valores);
    LeValores(contrato, C::Saidas(), valores);
    if constexpr (requires { C::Recusa(); })
        LeValores(contrato, C::Recusa(), valores);
    return ok;
}

// Whether the offering subsystem registered the contract's routine.
template <typename C> bool Disponivel()
{
    return qv::core::RotinaValoresRegistrada(C::Rotina());
}

// The offering side: the routine receives the values that went in; what it left in
// the members that come out goes back to the caller when it gives true, and the
// members of Recusa() (a contract's explanation of a refusal) always.
template <typename C> void Registra(std::function<bool(C&)> rotina)
{
    qv::core::RegistraRotinaValores(C::Rotina(), [rotina = std::move(rotina)](QVariantMap& valores) {
        C contrato;
        LeValores(contrato, C::Entradas(), valores);
        const bool ok = rotina(contrato);
        if (ok)
            EscreveValores(contrato, C::Saidas(), valores);
        if constexpr (requires { C::Recusa(); })
            EscreveValores(contrato, C::Recusa(), valores);
        return ok;
    });
}

} // namespace qv::contratos
