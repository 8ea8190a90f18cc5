#pragma once
// What the finance walks share (finance/tests and the tests folders of rps/,
// nfse/emissao/ and titulos/): the program with the subsystems the finance
// screens meet, entered through the login form (qvtest::PasseioPrograma), the
// stand-in's database written and read, the boxes shown without the main
// window's notice of no default printer, screenshots, grid columns read and
// rows clicked, combo items chosen with the keyboard, options and ticks clicked
// with the mouse, and a desktop that records the documents it is asked to open.
//
//   class Walk : public financetest::Passeio { ... };
//   TEST_F(Walk, Titulos) {
//       abreTela("btnTitulos", "frmCadFinLancamento", [&](QWidget* tela) { ... });
//   }
#include "core/main/subsistema.h"
#include "core/testing/passeio.h"
#include "finance/subsistema.h"
#include "platform/sys/desktop/desktop.h"
#include "platform/testing/testing.h"
#include "platform/ui/controls.h"
#include "platform/ui/dbgrid.h"
#include "registry/subsistema.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QRadioButton>
#include <QStringList>
#include <QTest>

#include <gtest/gtest.h>

#include <initializer_list>
#include <mutex>

QT_BEGIN_NAMESPACE
inline void PrintTo(const QString& s, std::ostream* os)
{
    *os << '"' << s.toStdString() << '"';
}
QT_END_NAMESPACE

namespace financetest {

// The subsystems of a finance walk's program, once per test program: the core,
// the registry, those given (in their order), then finance.
inline void RegistraSubsistemas(std::initializer_list<void (*)()> outros = {})
{
    static bool feito = false;
    if (feito)
        return;
    feito = true;
    qv::core::RegistraSubsistema();
    qv::registry::RegistraSubsistema();
    for (void (*registra)() : outros)
        registra();
    qv::finance::RegistraSubsistema();
}

// A screenshot into the tests' output folder `pasta` (e.g. "finance/passeio").
inline void foto(QWidget* w, const QString& pasta, const QString& nome)
{
    QApplication::processEvents();
    w->grab().save(qv::testing::outputDir(pasta) + QLatin1Char('/') + nome);
}

// The texts a grid column shows, row by row.
inline QStringList coluna(qv::ui::TDBGrid* g, const QString& campo)
{
    QStringList v;
    for (int r = 0; r < g->model()->rowCount(); ++r)
        v << g->Texto(r, campo);
    return v;
}

// The values of a grid column as text, row by row.
inline QStringList valores(qv::ui::TDBGrid* g, const QString& campo)
{
    QStringList v;
    for (int r = 0; r < g->model()->rowCount(); ++r)
        v << g->Valor(r, campo).toString();
    return v;
}

// The first grid row whose column shows that text, clicked with the mouse.
inline void escolheLinha(qv::ui::TDBGrid* g, const QString& campo, const QString& valor)
{
    for (int r = 0; r < g->model()->rowCount(); ++r) {
        if (g->Texto(r, campo) != valor)
            continue;
        const QModelIndex i = g->model()->index(r, 0);
        g->scrollTo(i);
        QTest::mouseClick(g->viewport(), Qt::LeftButton, {}, g->visualRect(i).center());
        return;
    }
    ADD_FAILURE() << "no row " << valor.toStdString();
}

// The item of that text chosen with the keyboard: the box focused, Home, then
// Down until it shows.
inline void escolhe(QComboBox* c, const QString& texto)
{
    qvtest::foca(c);
    for (int i = 0; i <= c->count() && c->currentText() != texto; ++i)
        QTest::keyClick(c, i == 0 ? Qt::Key_Home : Qt::Key_Down);
    EXPECT_EQ(c->currentText(), texto);
}

// The company of that code in the client registry's list, found by its code
// (Enter in the search kind) and put in edit with "Editar".
inline void editaEmpresa(QWidget* tela, int codigo)
{
    using namespace qvtest;
    auto* tipo = acha<QComboBox>(tela, "cbxTipoPesquisa");
    tipo->setCurrentIndex(0);
    digita(acha<QLineEdit>(tela, "edtPesquisa"), QString::number(codigo));
    foca(tipo);
    tecla(Qt::Key_Return);
    clica(acha<QAbstractButton>(tela, "btnAlterar"));
}

// A check box or radio button clicked on its mark.
inline void marca(QAbstractButton* b)
{
    QTest::mouseClick(b, Qt::LeftButton, {}, QPoint(6, b->height() / 2));
}

// The option of that index of a radio group clicked on its mark.
inline void escolhe(qv::ui::TRadioGroup* r, int i)
{
    marca(r->Button(i));
    EXPECT_EQ(r->ItemIndex(), i);
}

// The desktop of a walk: the documents it was asked to open, nothing started,
// no default printer, no folder picked.
class DesktopDoPasseio : public qv::sys::Desktop {
public:
    QStringList abertos;
    bool openDocument(const QString& p) override
    {
        abertos << p;
        return true;
    }
    bool startProgram(const QString&, const QStringList&, const QString&) override { return false; }
    QString defaultPrinterName() override { return {}; }
    QString pickFolder(const QString&, QWidget*) override { return {}; }
};

// A finance walk: the core, registry and finance subsystems (a walk that meets
// more registers them itself with RegistraSubsistemas), the stand-in's database
// and the boxes shown.
class Passeio : public qvtest::PasseioPrograma {
public:
    void Registra() override { RegistraSubsistemas(); }

    void executa(const QString& sql, const QVariantList& v = {})
    {
        std::lock_guard<std::recursive_mutex> trava(app->dbMutex());
        app->db().exec(sql, v);
    }
    QString texto(const QString& sql, const QVariantList& v = {}) { return banco(sql, v).toString(); }
    // The boxes shown, but the main window's notice of no default printer (the
    // test machine has none), which its show step may give at any time.
    QStringList mostradas() const
    {
        QStringList t = caixas.texts();
        t.removeIf([](const QString& x) { return x.contains(QStringLiteral("impressora padrão")); });
        return t;
    }
    QString textos() const { return mostradas().join(QLatin1Char('|')); }
};

} // namespace financetest
