#pragma once
// The registry of screen classes and routines by name: each subsystem's entry
// point registers the forms and routines it offers at start-up (never during
// static initialisation: the subsystems are static libraries, and an object file
// nothing references is not linked), and the main window's menu creates a screen
// by the class name of its entry. An entry whose class or routine is not
// registered stays disabled.
#include <QDialog>
#include <QString>
#include <QStringList>
#include <QVariantMap>
#include <functional>
#include <memory>

namespace qv::core {

using FabricaTela = std::function<QDialog*(QWidget* dono)>;
using Rotina = std::function<void()>;

void RegistraTela(const QString& classe, FabricaTela fabrica);
bool TelaRegistrada(const QString& classe);
// The class names registered, sorted.
QStringList TelasRegistradas();
// A new form of the class (the caller owns it); nullptr when unknown.
std::unique_ptr<QDialog> CriaTela(const QString& classe, QWidget* dono = nullptr);

void RegistraRotina(const QString& nome, Rotina rotina);
bool RotinaRegistrada(const QString& nome);
// Runs it; false when unknown.
bool ExecutaRotina(const QString& nome);

// Routines that take and give values, called by name from subsystems that do
// not link the one offering them (PesquisaEmpresa fills EMPCODIGO and
// EMPRAZAOSOCIAL); the result is the routine's own (false: nothing chosen).
using RotinaValores = std::function<bool(QVariantMap& valores)>;
void RegistraRotinaValores(const QString& nome, RotinaValores rotina);
bool RotinaValoresRegistrada(const QString& nome);
// Runs it and gives its result; one not registered (its subsystem not in this
// version yet) tells the user so and gives false.
bool ChamaRotina(const QString& nome, QVariantMap& valores);
// The text of that notice: the feature in words, never its class or routine name.
QString RecursoIndisponivel(const QString& nome);
// The feature a screen class or routine name stands for, in the user's words;
// empty when it has none.
QString NomeRecurso(const QString& nome);
// Forgets the screen class and the routines registered under that name (tests
// that check what a caller does while a subsystem is not in the program).
void EsqueceRegistro(const QString& nome);

// Registers a form class constructed from its owner under its own class name
// (the name its menu row gives): RegistraTela<TfrmX>().
template <typename T> void RegistraTela()
{
    static_assert(
        QtPrivate::HasQ_OBJECT_Macro<T>::Value, "a registered screen declares Q_OBJECT: its class name is its key");
    RegistraTela(
        QString::fromLatin1(T::staticMetaObject.className()), [](QWidget* dono) -> QDialog* { return new T(dono); });
}

} // namespace qv::core
