#pragma once
// The walk of a screen as a user makes it: the program against the in-process
// stand-ins (ProgramaDemo), the login through the login form's own boxes with
// key events, the main window's menu entry that opens the screen, keys typed
// into its controls, mouse clicks on its buttons and drop-down menus, and what
// the stand-in then holds read back from its database. Header-only, like
// servidordemo.h; the walks themselves live in each subsystem's tests folder.
//
//   class Walk : public qvtest::PasseioPrograma { ... };
//   TEST_F(Walk, Clientes) {
//       abreTela("dxbtnClientes", "frmClienteCadastro", [&](QWidget* tela) {
//           clica(acha<QPushButton>(tela, "btnIncluir"));
//           digita(acha<QLineEdit>(tela, "edtEMPRAZAOSOCIAL"), "Padaria Ltda");
//           ...
//       });
//       EXPECT_EQ(banco("SELECT COUNT(*) FROM EMPRESA WHERE ...").toInt(), 1);
//   }
#include "core/login/loginacesso.h"
#include "core/login/servidor.h"
#include "core/main/inicio.h"
#include "core/main/principal.h"
#include "core/testing/modal.h"
#include "core/testing/servidordemo.h"
#include "platform/ui/controls.h"
#include "platform/ui/pagecontrol.h"
#include "server/cep-standin/cep_standin.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QList>
#include <QMenu>
#include <QPair>
#include <QPointer>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <mutex>

namespace qvtest {

// The widget of that object name under root, of type T; fails the test when none.
template <class T> T* acha(QObject* root, const QString& nome)
{
    T* w = root ? root->findChild<T*>(nome) : nullptr;
    EXPECT_NE(w, nullptr) << "no " << nome.toStdString();
    return w;
}
template <class T> T* acha(QObject* root, const char* nome)
{
    return acha<T>(root, QString::fromUtf8(nome));
}

// Waits, letting events run, until cond holds (at most ms); whether it holds.
template <class F> bool espera(F cond, int ms = 5000)
{
    QElapsedTimer t;
    t.start();
    while (!cond() && t.elapsed() < ms)
        QTest::qWait(10);
    return cond();
}

// Gives the focus to a control as Tab does and makes its window the active one.
inline void foca(QWidget* w)
{
    QWidget* janela = w->window();
    if (QApplication::activeWindow() != janela) {
        janela->activateWindow();
        QApplication::setActiveWindow(janela);
    }
    w->setFocus(Qt::TabFocusReason);
}

// Types a text into a control key by key, over what it held (Ctrl+A first).
inline void digita(QWidget* w, const QString& texto)
{
    ASSERT_NE(w, nullptr);
    foca(w);
    QTest::keyClick(w, Qt::Key_A, Qt::ControlModifier);
    if (texto.isEmpty())
        QTest::keyClick(w, Qt::Key_Delete);
    for (const QChar c : texto) {
        // Accented letters come as the text of a key, as a keyboard layout gives them.
        if (c.unicode() < 128)
            QTest::keyClick(w, char(c.unicode()));
        else
            QTest::sendKeyEvent(QTest::Click, w, Qt::Key_unknown, QString(c), Qt::NoModifier);
    }
}

// Leaves the focused control as Tab does.
inline void tab()
{
    if (QWidget* w = QApplication::focusWidget())
        QTest::keyClick(w, Qt::Key_Tab);
}

// A key on the focused control (Enter, Esc, F2...).
inline void tecla(Qt::Key k, Qt::KeyboardModifiers m = Qt::NoModifier)
{
    QWidget* w = QApplication::focusWidget();
    if (!w)
        w = QApplication::activeModalWidget();
    if (!w)
        w = QApplication::activeWindow();
    ASSERT_NE(w, nullptr);
    // The window's own focused control, as the keyboard reaches it.
    if (QWidget* f = w->focusWidget())
        w = f;
    QTest::keyClick(w, k, m);
}

// A mouse click on a button (on its button part when it has a drop-down arrow);
// returns once what the click opened modally has closed.
inline void clica(QAbstractButton* b)
{
    ASSERT_NE(b, nullptr);
    ASSERT_TRUE(b->isVisible() && b->isEnabled()) << b->objectName().toStdString();
    QTest::mouseClick(b, Qt::LeftButton, {}, QPoint(std::min(8, b->width() / 2), b->height() / 2));
}

// Opens a drop-down button's menu from its arrow and clicks the item of that
// caption; false, failing the test, when the menu did not open or lacks it.
inline bool clicaMenu(qv::ui::TcxButton* b, const QString& item)
{
    EXPECT_NE(b, nullptr);
    if (!b || !b->DropDownMenu())
        return false;
    QMenu* menu = b->DropDownMenu();
    QTest::mouseClick(b, Qt::LeftButton, {}, b->DropDownArrowRect().center());
    QElapsedTimer t;
    t.start();
    while (!menu->isVisible() && t.elapsed() < 2000)
        QTest::qWait(5);
    EXPECT_TRUE(menu->isVisible()) << "menu of " << b->objectName().toStdString() << " never opened";
    if (!menu->isVisible())
        return false;
    for (QAction* a : menu->actions()) {
        if (a->text() == item) {
            QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(a).center());
            return true;
        }
    }
    ADD_FAILURE() << "no item " << item.toStdString();
    menu->hide();
    return false;
}

// The program with its subsystems registered by the test (before SetUp's end),
// entered through the login form, the data modules of start-up created and the
// main window shown.
class PasseioPrograma : public ProgramaDemo {
public:
    void SetUp() override
    {
        ProgramaDemo::SetUp();
        if (HasFatalFailure())
            return;
        Registra();
        // The screens' access rules and record stamp, as start-up installs them.
        qv::core::InstalaContextosModuloPrincipal(modulo.get());
        ASSERT_TRUE(entraPeloLogin(QStringLiteral("demo"), QStringLiteral("demo123"))) << falhas().toStdString();
        criaModulos();
        principal = std::make_unique<TfrmMain>();
        principal->resize(1280, 800);
        principal->FormShow();
        principal->show();
        caixas.clear();
        erros.clear();
    }
    void TearDown() override
    {
        principal.reset();
        ProgramaDemo::TearDown();
    }
    // The subsystems' registrations (the program's entry points).
    virtual void Registra() = 0;
    // The postal-code service the stand-in asks, as scripts/run.sh sets it.
    void Configura(qv::appserver::Config& c) override
    {
        c.cepServiceUrl = QStringLiteral("http://127.0.0.1:%1/").arg(cep.start());
    }
    qv::standin::CepStandin cep;

    // The login form shown as start-up shows it; the login and the password
    // typed key by key, Tab out of the password (which authenticates) and a
    // click on "Entrar". True when the form was accepted.
    bool entraPeloLogin(const QString& login, const QString& senha)
    {
        TfrmLoginAcesso f;
        QTimer::singleShot(0, &f, [&] {
            QElapsedTimer t;
            t.start();
            while (!qv::core::Servidor().Conectado() && t.elapsed() < 5000)
                QTest::qWait(10);
            digita(f.edtLogin, login);
            digita(f.edtSenha, senha);
            QTest::keyClick(f.edtSenha, Qt::Key_Tab);
            if (f.btnEntrar->isEnabled() && f.isVisible())
                QTest::mouseClick(f.btnEntrar, Qt::LeftButton);
            if (f.isVisible())
                f.reject();
        });
        f.exec();
        return f.result() == QDialog::Accepted;
    }

    // The main window's menu entry of that component, clicked: the screen it
    // opens (modally) is walked by fn once it shows; returns when it closed.
    // fn must close the screen (the walk fails when it is left open).
    void abreTela(const char* componente, const char* tela, std::function<void(QWidget*)> fn)
    {
        QAction* a = principal->Entrada(QString::fromLatin1(componente));
        ASSERT_NE(a, nullptr) << componente;
        ASSERT_TRUE(a->isEnabled()) << componente;
        bool andou = false;
        QuandoModal(QString::fromLatin1(tela), [&, fn](QWidget* w) {
            andou = true;
            fn(w);
            if (w->isVisible()) {
                ADD_FAILURE() << "the walk left " << tela << " open";
                if (auto* d = qobject_cast<QDialog*>(w))
                    d->done(QDialog::Rejected);
            }
        });
        a->trigger();
        EXPECT_TRUE(andou) << tela;
    }

    // The page of that name brought to the front by a click on its tab (and the pages
    // that hold it, outermost first).
    static void abreAba(QWidget* tela, const char* pagina)
    {
        auto* aba = acha<QWidget>(tela, pagina);
        ASSERT_NE(aba, nullptr);
        paraFrente(aba);
    }
    // A page of a page control brought to the front by a click on its tab.
    static void abreAba(qv::ui::TPageControl* pc, QWidget* pagina)
    {
        pc->SetActivePage(qobject_cast<qv::ui::TTabSheet*>(pagina));
        QApplication::processEvents();
    }
    // Every page that holds the widget brought to the front, outermost first, as
    // clicks on their tabs do.
    static void paraFrente(QWidget* w)
    {
        QList<QPair<qv::ui::TPageControl*, qv::ui::TTabSheet*>> paginas;
        for (QWidget* p = w; p; p = p->parentWidget())
            if (auto* aba = qobject_cast<qv::ui::TTabSheet*>(p))
                for (QWidget* q = aba->parentWidget(); q; q = q->parentWidget())
                    if (auto* pc = qobject_cast<qv::ui::TPageControl*>(q)) {
                        paginas.prepend({pc, aba});
                        break;
                    }
        for (const auto& [pc, aba] : paginas)
            pc->SetActivePage(aba);
        QApplication::processEvents();
    }

    // One value of the stand-in's database.
    QVariant banco(const QString& sql, const QVariantList& valores = {})
    {
        std::lock_guard<std::recursive_mutex> trava(app->dbMutex());
        return app->db().scalar(sql, valores);
    }

    std::unique_ptr<TfrmMain> principal;
};

} // namespace qvtest
