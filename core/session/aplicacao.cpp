/*
 * Keeps three flags for the running program: end requested, main loop running, and wait cursor
 * shown. Terminate sets the first, cancels the visible modal dialogs and leaves the loop if it is
 * marked as running; otherwise the flag is what start-up can test.
 */
#include "core/session/aplicacao.h"

#include <QApplication>
#include <QDialog>
#include <QPointer>
#include <QWidget>

namespace Aplicacao {

namespace {
bool g_terminated = false;
bool g_laco = false;
int g_cursor = 0;
} // namespace

void Terminate()
{
    g_terminated = true;
    // Modal dialogs end as cancelled, as the modal loops do on an end request.
    QList<QPointer<QDialog>> dialogos;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* d = qobject_cast<QDialog*>(w); d && d->isVisible() && d->isModal())
            dialogos.append(d);
    // Rejecting one dialog may run code that deletes another, so each guarded pointer is tested
    // again.
    for (const QPointer<QDialog>& d : dialogos)
        if (d)
            d->reject();
    if (g_laco)
        QCoreApplication::exit(0);
}

bool Terminated()
{
    return g_terminated;
}

void MarcaLacoPrincipal(bool rodando)
{
    g_laco = rodando;
}

void ReiniciaTerminate()
{
    g_terminated = false;
}

void CursorEspera()
{
    // Qt stacks override cursors; showing at most one lets a single CursorPadrao undo repeated
    // calls.
    if (qobject_cast<QApplication*>(QCoreApplication::instance()) && g_cursor == 0) {
        QApplication::setOverrideCursor(Qt::WaitCursor);
        g_cursor = 1;
    }
}

void CursorPadrao()
{
    if (g_cursor) {
        QApplication::restoreOverrideCursor();
        g_cursor = 0;
    }
}

void ProcessMessages()
{
    QCoreApplication::processEvents();
}

} // namespace Aplicacao
