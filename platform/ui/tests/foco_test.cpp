// A click moves the focus before the next key is taken: text typed at once
// after clicking a field lands in that field, never in the one the focus left,
// whatever the two fields are (the bound edits, a masked hour, a date, a memo, a
// list). On the X server (QT_QPA_PLATFORM=xcb under Xvfb) the clicks and keys
// are real X events sent through the XTEST extension, taken as they come; on
// other platforms they go through the window as the platform delivers them, the
// event loop running between one event and the next as it does between a
// user's events.
#include "platform/data/dataset.h"
#include "platform/ui/controls.h"
#include "platform/ui/dbcontrols.h"
#include "ui_test_support.h"

#include <QElapsedTimer>
#include <QGridLayout>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTest>
#include <QWindow>

#include <gtest/gtest.h>

#include <dlfcn.h>

using namespace qv::ui;
using namespace qv::data;
using qv::ui::test::DialogRecorder;
using qv::ui::test::showActive;

namespace {

// Real X input through XTEST (libXtst, opened when present).
class EntradaX {
public:
    EntradaX()
    {
        if (QGuiApplication::platformName() != QLatin1String("xcb"))
            return;
        x11_ = dlopen("libX11.so.6", RTLD_NOW | RTLD_LOCAL);
        xtst_ = dlopen("libXtst.so.6", RTLD_NOW | RTLD_LOCAL);
        if (!x11_ || !xtst_)
            return;
        open_ = reinterpret_cast<void* (*)(const char*)>(dlsym(x11_, "XOpenDisplay"));
        close_ = reinterpret_cast<int (*)(void*)>(dlsym(x11_, "XCloseDisplay"));
        flush_ = reinterpret_cast<int (*)(void*)>(dlsym(x11_, "XFlush"));
        keysym_ = reinterpret_cast<unsigned long (*)(const char*)>(dlsym(x11_, "XStringToKeysym"));
        keycode_ = reinterpret_cast<unsigned char (*)(void*, unsigned long)>(dlsym(x11_, "XKeysymToKeycode"));
        key_ = reinterpret_cast<int (*)(void*, unsigned, int, unsigned long)>(dlsym(xtst_, "XTestFakeKeyEvent"));
        button_ = reinterpret_cast<int (*)(void*, unsigned, int, unsigned long)>(dlsym(xtst_, "XTestFakeButtonEvent"));
        motion_ = reinterpret_cast<int (*)(void*, int, int, int, unsigned long)>(dlsym(xtst_, "XTestFakeMotionEvent"));
        if (open_ && close_ && flush_ && keysym_ && keycode_ && key_ && button_ && motion_)
            display_ = open_(nullptr);
    }
    ~EntradaX()
    {
        if (display_)
            close_(display_);
        if (xtst_)
            dlclose(xtst_);
        if (x11_)
            dlclose(x11_);
    }
    bool valida() const { return display_ != nullptr; }
    // A click at a screen point and digits typed at once, all sent in one go.
    void cliqueEDigita(const QPoint& global, const QString& digitos)
    {
        motion_(display_, -1, global.x(), global.y(), 0);
        button_(display_, 1, 1, 0);
        button_(display_, 1, 0, 0);
        for (const QChar c : digitos) {
            const QByteArray nome(1, char(c.unicode()));
            const unsigned k = keycode_(display_, keysym_(nome.constData()));
            key_(display_, k, 1, 0);
            key_(display_, k, 0, 0);
        }
        flush_(display_);
    }

private:
    void* x11_ = nullptr;
    void* xtst_ = nullptr;
    void* display_ = nullptr;
    void* (*open_)(const char*) = nullptr;
    int (*close_)(void*) = nullptr;
    int (*flush_)(void*) = nullptr;
    unsigned long (*keysym_)(const char*) = nullptr;
    unsigned char (*keycode_)(void*, unsigned long) = nullptr;
    int (*key_)(void*, unsigned, int, unsigned long) = nullptr;
    int (*button_)(void*, unsigned, int, unsigned long) = nullptr;
    int (*motion_)(void*, int, int, int, unsigned long) = nullptr;
};

// Counts the key releases the application takes, to know when typed keys are in.
class ContaTeclas : public QObject {
public:
    ContaTeclas() { qApp->installEventFilter(this); }
    ~ContaTeclas() override { qApp->removeEventFilter(this); }
    int soltas = 0;

protected:
    bool eventFilter(QObject* o, QEvent* e) override
    {
        if (e->type() == QEvent::KeyRelease && o->isWindowType())
            ++soltas;
        return false;
    }
};

// A form of bound controls as the sick note and the work accident have them.
struct TelaFoco {
    TClientDataSet cds;
    TDataSource ds{&cds};
    TForm form;
    TDBDateEdit* data = new TDBDateEdit;
    TDBEdit* hora = new TDBEdit;
    TDBEdit* dias = new TDBEdit;
    TDBEdit* cid = new TDBEdit;
    TDBMemo* descricao = new TDBMemo;
    TDBComboBox* uf = new TDBComboBox;

    TelaFoco()
    {
        for (const char* n : {"HORA", "DIAS", "CID", "UF"})
            cds.FieldDefs().Add(fieldDef(QLatin1String(n), FieldType::String, 20));
        cds.FieldDefs().Add(fieldDef(QStringLiteral("DATA"), FieldType::DateTime));
        cds.FieldDefs().Add(fieldDef(QStringLiteral("DESCRICAO"), FieldType::Memo));
        cds.CreateDataSet();
        cds.FieldByName(QStringLiteral("HORA"))->SetEditMask(QStringLiteral("!90:00;1; "));
        cds.Append();
        auto* g = new QGridLayout(&form);
        const std::pair<QWidget*, const char*> campos[]
            = {{data, "DATA"}, {hora, "HORA"}, {dias, "DIAS"}, {cid, "CID"}, {descricao, "DESCRICAO"}, {uf, "UF"}};
        int linha = 0;
        for (const auto& [w, campo] : campos) {
            if (auto* e = qobject_cast<TDBEdit*>(w)) {
                e->SetDataSource(&ds);
                e->SetDataField(QLatin1String(campo));
            } else if (auto* d = qobject_cast<TDBDateEdit*>(w)) {
                d->SetDataSource(&ds);
                d->SetDataField(QLatin1String(campo));
            } else if (auto* m = qobject_cast<TDBMemo*>(w)) {
                m->SetDataSource(&ds);
                m->SetDataField(QLatin1String(campo));
                m->setMaximumHeight(60);
            } else if (auto* c = qobject_cast<TDBComboBox*>(w)) {
                c->setEditable(true);
                c->SetItems({QStringLiteral("SP"), QStringLiteral("RJ")});
                c->SetDataSource(&ds);
                c->SetDataField(QLatin1String(campo));
            }
            w->setObjectName(QLatin1String(campo));
            g->addWidget(w, linha++, 0);
        }
        form.resize(420, 320);
    }
    std::vector<QWidget*> campos() const { return {data, hora, dias, cid, descricao, uf}; }
};

// What a control shows of the digits typed into it.
QString digitosDe(QWidget* w)
{
    QString t;
    if (auto* e = qobject_cast<QLineEdit*>(w))
        t = e->text();
    else if (auto* m = qobject_cast<QPlainTextEdit*>(w))
        t = m->toPlainText();
    else if (auto* c = qobject_cast<QComboBox*>(w))
        t = c->currentText();
    QString d;
    for (const QChar c : t)
        if (c.isDigit())
            d += c;
    return d;
}

// Where a click into a control lands: at its left edge, where the text starts
// (a masked box takes keys from the place clicked).
QPoint pontoDe(QWidget* w)
{
    return QPoint(3, w->height() / 2);
}

} // namespace

TEST(FocoAoClicar, KeysTypedRightAfterAClickGoToTheFieldClicked)
{
    DialogRecorder boxes;
    TelaFoco t;
    ASSERT_TRUE(showActive(&t.form));
    EntradaX x;
    const bool real = x.valida();
    RecordProperty("entrada", real ? "eventos X reais (XTEST)" : "eventos pela janela");
    ContaTeclas teclas;
    const std::vector<QWidget*> campos = t.campos();
    for (QWidget* de : campos)
        for (QWidget* para : campos) {
            if (de == para)
                continue;
            SCOPED_TRACE(de->objectName().toStdString() + " -> " + para->objectName().toStdString());
            // The field left holds what was typed in it; the one clicked is empty.
            for (QWidget* w : campos)
                if (auto* e = qobject_cast<QLineEdit*>(w))
                    e->clear();
                else if (auto* m = qobject_cast<QPlainTextEdit*>(w))
                    m->clear();
                else if (auto* c = qobject_cast<QComboBox*>(w))
                    c->setEditText(QString());
            de->setFocus(Qt::TabFocusReason);
            QCoreApplication::processEvents();
            ASSERT_TRUE(de->hasFocus() || de->isAncestorOf(QApplication::focusWidget()));
            const QString antes = digitosDe(de);
            const QString digitos = QStringLiteral("12");
            if (real) {
                const int esperadas = teclas.soltas + int(digitos.size());
                x.cliqueEDigita(para->mapToGlobal(pontoDe(para)), digitos);
                QElapsedTimer relogio;
                relogio.start();
                while (teclas.soltas < esperadas && relogio.elapsed() < 10000)
                    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
                ASSERT_EQ(teclas.soltas, esperadas) << "the X server did not deliver the keys";
            } else {
                QWindow* janela = t.form.windowHandle();
                const QPoint p = para->mapTo(&t.form, pontoDe(para));
                QTest::mousePress(janela, Qt::LeftButton, {}, p);
                QCoreApplication::processEvents();
                QTest::mouseRelease(janela, Qt::LeftButton, {}, p);
                QCoreApplication::processEvents();
                for (const QChar c : digitos) {
                    QTest::keyClick(janela, char(c.unicode()));
                    QCoreApplication::processEvents();
                }
            }
            QCoreApplication::processEvents();
            EXPECT_EQ(digitosDe(para), digitos);
            // Where they went: the first places of a masked box, one after the other.
            if (para == t.data) {
                EXPECT_EQ(t.data->text(), QStringLiteral("12//"));
            } else if (para == t.hora) {
                EXPECT_EQ(t.hora->text(), QStringLiteral("12:"));
            }
            EXPECT_EQ(digitosDe(de), antes);
            EXPECT_TRUE(para->hasFocus() || para->isAncestorOf(QApplication::focusWidget()));
        }
    EXPECT_TRUE(boxes.texts().isEmpty()) << boxes.texts().join('|').toStdString();
}
