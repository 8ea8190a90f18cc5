#pragma once
// The program's language, whatever the machine's: dates, numbers, month and
// day names in Brazilian Portuguese (the default locale of every widget made
// afterwards, calendars among them) and Qt's own texts (the file, print and
// colour dialogs, the edit menus, the standard buttons) from Qt's Brazilian
// translation, read from the Qt installation (Debian: qt6-translations-l10n).
#include <QString>

namespace qv::ui {

// Sets the default locale and installs Qt's translation in the application;
// once per process (later calls do nothing). False when Qt's translation was
// not found: the locale is set all the same and Qt's texts stay in English.
bool InstalaIdiomaPortugues();

// The folder Qt's translations are read from.
QString PastaTraducoesQt();

} // namespace qv::ui
