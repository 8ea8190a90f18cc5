/*
 * Keeps the cursor a single setting on top of Qt's override stack: a new shape replaces the
 * current one, and the arrow empties the stack.
 */
#include "core/util/cursor.h"

#include <QCursor>
#include <QGuiApplication>

void CursorTela(Qt::CursorShape forma)
{
    // Does nothing without a GUI application.
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        return;
    if (forma == Qt::ArrowCursor) {
        while (QGuiApplication::overrideCursor())
            QGuiApplication::restoreOverrideCursor();
        return;
    }
    if (QGuiApplication::overrideCursor())
        QGuiApplication::changeOverrideCursor(QCursor(forma));
    else
        QGuiApplication::setOverrideCursor(QCursor(forma));
}
