/*
 * Support for the form tests: readable QString values in failed assertions, a scoped table of
 * access rows, and a way to show a widget and wait until its window is active, which key and focus
 * checks depend on.
 */
#pragma once
#include "core/forms/acesso.h"
#include "core/testing/nivelacesso.h"
#include "core/util/mensagens.h"

#include <QApplication>
#include <QTest>
#include <QWidget>

#include <ostream>

// Google Test finds PrintTo by argument-dependent lookup, so it has to sit in the namespace that
// holds QString.
QT_BEGIN_NAMESPACE
inline void PrintTo(const QString& s, std::ostream* os)
{
    *os << '"' << s.toStdString() << '"';
}
QT_END_NAMESPACE

namespace formstest {

// Installs a table of access rows for one test and removes it afterwards.
struct Acesso : TTabelaNivelAcesso {
    Acesso() { Instala(); }
    ~Acesso() { SetAcessoTelas({}); }
    void Linha(const QString& codigo, int inc, int alt, int exc, int vis, int imp, int ope)
    {
        Linhas[codigo] = TNivelAcesso{inc, alt, exc, vis, imp, ope};
    }
};

// Returns false when the window does not become active within Qt's default wait, so callers assert
// on it before they send keys.
inline bool showActive(QWidget* w)
{
    w->show();
    w->activateWindow();
    QApplication::setActiveWindow(w);
    return QTest::qWaitForWindowActive(w);
}

} // namespace formstest
