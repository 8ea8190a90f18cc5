/*
 * Settles a widget's style and layout, then grabs it and saves the picture as a PNG.
 */
#include "platform/ui/screenshot.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QLayout>
#include <QPixmap>
#include <QWidget>

namespace qv::ui {

bool SaveScreenshot(QWidget* widget, const QString& pngPath)
{
    if (!widget)
        return false;
    widget->ensurePolished();
    if (widget->layout())
        widget->layout()->activate();
    // Handlers of pending events run here, before the picture is taken.
    QApplication::processEvents();
    const QPixmap pm = widget->grab();
    QDir().mkpath(QFileInfo(pngPath).absolutePath());
    return pm.save(pngPath, "PNG");
}

} // namespace qv::ui
