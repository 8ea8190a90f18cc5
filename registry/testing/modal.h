#pragma once
// Driving a screen's modal dialogs from a test: act on a dialog once it shows,
// and a widget taken as the control type a test expects.
#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QTimer>
#include <QWidget>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace registrotest {

// Once the active modal window is the named dialog, runs fn on it (on the event
// loop of that dialog). Gives up after a few seconds, failing the test.
inline void QuandoModal(const QString& nome, std::function<void(QWidget*)> fn)
{
    auto relogio = std::make_shared<QElapsedTimer>();
    relogio->start();
    auto passo = std::make_shared<std::function<void()>>();
    *passo = [nome, fn, relogio, passo] {
        QWidget* w = QApplication::activeModalWidget();
        if (w && w->objectName() == nome && w->isVisible()) {
            fn(w);
            return;
        }
        if (relogio->elapsed() > 8000) {
            ADD_FAILURE() << "dialog never shown: " << nome.toStdString();
            if (w)
                static_cast<QDialog*>(w)->reject();
            return;
        }
        QTimer::singleShot(10, *passo);
    };
    QTimer::singleShot(0, *passo);
}

template <class T> T* Como(QWidget* w)
{
    T* t = qobject_cast<T*>(w);
    EXPECT_NE(t, nullptr);
    return t;
}

} // namespace registrotest
