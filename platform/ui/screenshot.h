#pragma once
// Saves what a widget (or a whole form) shows as a PNG file.

#include <QString>

class QWidget;

namespace qv::ui {

// Lays the widget out, renders it with its children and writes the PNG; the
// folder is created when missing. False when the file could not be written.
bool SaveScreenshot(QWidget* widget, const QString& pngPath);

} // namespace qv::ui
