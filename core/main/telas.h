#pragma once
// The registry of screen classes and routines by name: each subsystem registers
// the forms it offers (at static initialisation or start-up), and the main
// window's menu creates a screen by the class name of its entry. An entry whose
// class or routine is not registered stays disabled.
#include <QDialog>
#include <QString>
#include <functional>
#include <memory>

namespace qv::core {

using FabricaTela = std::function<QDialog*(QWidget* dono)>;
using Rotina = std::function<void()>;

void RegistraTela(const QString& classe, FabricaTela fabrica);
bool TelaRegistrada(const QString& classe);
// A new form of the class (the caller owns it); nullptr when unknown.
std::unique_ptr<QDialog> CriaTela(const QString& classe, QWidget* dono = nullptr);

void RegistraRotina(const QString& nome, Rotina rotina);
bool RotinaRegistrada(const QString& nome);
// Runs it; false when unknown.
bool ExecutaRotina(const QString& nome);

// Registers a form class with a default constructor (QWidget* parent).
template <typename T>
struct RegistroTela {
    explicit RegistroTela(const char* classe)
    {
        RegistraTela(QString::fromLatin1(classe), [](QWidget* dono) -> QDialog* { return new T(dono); });
    }
};

} // namespace qv::core
