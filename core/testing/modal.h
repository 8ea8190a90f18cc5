#pragma once
// Driving a modal window from a test: act on it once it shows.
#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QTimer>
#include <QWidget>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace qvtest {

// Once the active modal window is the named one, runs fn on it (from that
// window's event loop); gives up after a few seconds, failing the test.
inline void QuandoModal(const QString& nome, std::function<void(QWidget*)> fn)
{
    auto relogio = std::make_shared<QElapsedTimer>();
    relogio->start();
    auto passo = std::make_shared<std::function<void()>>();
    *passo = [nome, fn, relogio, passo] {
        QWidget* w = QApplication::activeModalWidget();
        if (w && w->objectName() == nome && w->isVisible()) {
            fn(w);
            *passo = nullptr; // ends the cycle of the step holding itself
            return;
        }
        if (relogio->elapsed() > 10000) {
            ADD_FAILURE() << "window never shown: " << nome.toStdString();
            if (auto* d = qobject_cast<QDialog*>(w))
                d->reject();
            *passo = nullptr;
            return;
        }
        QTimer::singleShot(10, *passo);
    };
    QTimer::singleShot(0, *passo);
}

} // namespace qvtest
