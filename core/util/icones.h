#pragma once
// The program's pictures: Breeze icons carried as resources (resources/icons),
// drawn at the small (16) and large (32) sizes, with their greyed form for
// disabled entries.
#include <QIcon>
#include <QString>

// The picture of a theme name ("document-save"); a null icon when it is not carried.
QIcon IconeTema(const QString& nome);
// The picture of a menu entry by its component name (a null icon when none).
QIcon IconeMenu(const QString& componente);
// The picture of a ribbon sub-menu by its caption ("Relatórios").
QIcon IconeSubMenu(const QString& legenda);
// The theme name a menu entry shows (empty when none).
QString NomeIconeMenu(const QString& componente);
