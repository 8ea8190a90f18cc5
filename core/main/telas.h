#pragma once
// The registry of screen classes and routines by name: each subsystem's entry
// point registers the forms and routines it offers at start-up (never during
// static initialisation: the subsystems are static libraries, and an object file
// nothing references is not linked), and the main window's menu creates a screen
// by the class name of its entry. An entry whose class or routine is not
// registered stays disabled.
#include <QDialog>
#include <QString>
#include <QVariantMap>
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

// Pick routines of other subsystems by name (the company search, the
// professional search): true when a row was chosen, its fields by name in
// escolha. One not registered yet tells the user that it is not available and
// answers false.
using RotinaPesquisa = std::function<bool(QVariantMap& escolha)>;
void RegistraPesquisa(const QString& nome, RotinaPesquisa rotina);
bool PesquisaRegistrada(const QString& nome);
bool ExecutaPesquisa(const QString& nome, QVariantMap& escolha);

// Registers a form class constructed from its owner: RegistraTela<TfrmX>("TfrmX").
template <typename T>
void RegistraTela(const char* classe)
{
    RegistraTela(QString::fromLatin1(classe), [](QWidget* dono) -> QDialog* { return new T(dono); });
}

} // namespace qv::core
