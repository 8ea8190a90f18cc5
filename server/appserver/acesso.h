#pragma once
// The access level each provider and server method needs: the session user's
// group must hold a level (any of its six permissions) on the module or screen
// declared for it in acesso.cpp. The screens hide what a group may not use; this
// holds the same line for a client that skips them.

#include "server/appserver/providers.h"

#include <QString>

#include <optional>
#include <span>

namespace qv::appserver {

class Database;

// What a call needs: any logged-in user of the customer (Livre), a level on a
// module (two-digit code, "05"), or a level on one screen (eight digits, "05002003").
struct NivelExigido {
    enum class Tipo { Livre, Modulo, Tela };
    Tipo tipo = Tipo::Livre;
    QString codigo;
    QString nome; // the module's or screen's name, as the refusal gives it
};

// The declared level of a provider (AS_* calls) or a server method; none when
// neither the item nor its server class declares one (such a call is refused).
std::optional<NivelExigido> nivelDeProvider(const QString& serverClass, const QString& provider);
std::optional<NivelExigido> nivelDeMetodo(const QString& serverClass, const QString& method);

// Refuses (MethodError) a call of a session bound to a customer whose user's
// group holds no level the item needs. Sessions not bound to a customer (the
// support login, the server itself) pass.
void exigeNivel(
    Database& db, const CustomerScope& scope, const QString& serverClass, const QString& name, bool provider);

// The level of a server class that the built-in table does not know (a test
// catalog's own class): "livre", a module or a screen code, as in acesso.cpp.
void declaraNivelDeClasse(const QString& serverClass, const QString& nivel);

// The modules, by the first two digits of their screens' codes, named as the
// refusals name them (the demo's MODULO rows carry the same names).
struct NomeNivel {
    const char* codigo;
    const char* nome;
};
std::span<const NomeNivel> modulosDeAcesso();

// Every declared provider and method entry, for the test that checks that each
// one names something that exists.
struct NivelDeclarado {
    QString serverClass;
    QString name;
    bool provider;
};
QList<NivelDeclarado> niveisDeclarados();

} // namespace qv::appserver
