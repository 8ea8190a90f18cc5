#pragma once
// The shared objects that start-up creates under its status lines (data
// modules of every subsystem, the three default forms): each subsystem
// registers how to create its object under the status text of its step and,
// when the logoff rebuilds it, how to free it.
#include <QString>
#include <QStringList>
#include <functional>

namespace qv::core {

// Start-up status lines, in order, after the login.
const QStringList& EtapasModulos();
// The logoff's steps (the objects it rebuilds), in order, with their gauge steps.
const QList<QPair<QString, int>>& EtapasLogoff();

// `libera`: how the logoff frees the object it rebuilds (null: the logoff keeps
// it); `encerra`: how the program's end frees it (null: as `libera` does, or not
// at all when that is null too).
void RegistraModulo(const QString& etapa, const QString& nome, std::function<void()> cria,
    std::function<void()> libera = nullptr, std::function<void()> encerra = nullptr);
// Creates the objects of one step, in registration order; with soRecriaveis
// only those that the logoff rebuilds.
void CriaModulos(const QString& etapa, bool soRecriaveis = false);
// Frees the objects the logoff rebuilds (LiberaModulos), in reverse order.
void LiberaModulos();
// The program's end: frees every object the steps created, those the logoff
// keeps too, in reverse order, so that the next program started in the same
// process (the tests' walks) meets none of this one's.
void EncerraModulos();
// Names created so far (tests and the log of a start-up).
QStringList ModulosCriados();

} // namespace qv::core
