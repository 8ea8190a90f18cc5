// The maintenance panel declared as a list of fields: labels, sizes and masks
// from the field definitions unless overridden, the controls bound to the data
// source, laid out in columns, in tab order.
#include "core/forms/padraocadastro.h"
#include "core/forms/padraomanut.h"
#include "core/forms/painelcampos.h"
#include "platform/data/dataset.h"
#include "platform/testing/testing.h"
#include "platform/ui/dbcontrols.h"
#include "platform/ui/pagecontrol.h"

#include <QApplication>
#include <QGridLayout>
#include <QLabel>
#include <QLayout>
#include <QPointer>
#include <QPushButton>
#include <gtest/gtest.h>

using namespace qv::ui;
using namespace qv::data;

namespace {

// Builds one field definition. The label is read as UTF-8 because labels carry accents; names and
// masks are plain ASCII. An empty label or mask means the definition gives none, and the panel
// must fall back.
TFieldDef def(const char* nome, FieldType tipo, int tamanho = 0, const char* rotulo = "", const char* mascara = "")
{
    TFieldDef d = fieldDef(QString::fromLatin1(nome), tipo, tamanho);
    d.displayLabel = QString::fromUtf8(rotulo);
    d.editMask = QString::fromLatin1(mascara);
    return d;
}

// EMPCEP is the one field without a label and EMPCNPJ the one with a mask, so the tests can tell a
// fallback, a definition's value and an override in the panel entry apart.
void defineCampos(TClientDataSet& cds)
{
    cds.FieldDefs().Add(def("EMPCODIGO", FieldType::Integer, 0, "Código"));
    cds.FieldDefs().Add(def("EMPRAZAOSOCIAL", FieldType::String, 60, "Razão Social"));
    cds.FieldDefs().Add(def("EMPCNPJ", FieldType::String, 14, "CNPJ", "99.999.999/9999-99;0;_"));
    cds.FieldDefs().Add(def("EMPCEP", FieldType::String, 8));
    cds.FieldDefs().Add(def("EMPINICIO", FieldType::Date, 0, "Início"));
    cds.FieldDefs().Add(def("EMPATIVO", FieldType::SmallInt, 0, "Ativa"));
    cds.FieldDefs().Add(def("EMPOBSERVACAO", FieldType::Memo, 0, "Observação"));
    cds.CreateDataSet();
}

// Returns the cell as (column, row), the reverse of the row-first order of getItemPosition. It
// takes the first grid found under the panel; for a widget that is not in that grid indexOf gives
// -1, and the result stays (-1, -1).
QPoint posicao(QWidget* painel, QWidget* w)
{
    auto* grade = painel->findChild<QGridLayout*>();
    int linha = -1, coluna = -1, ls = 0, cs = 0;
    grade->getItemPosition(grade->indexOf(w), &linha, &coluna, &ls, &cs);
    return {coluna, linha};
}

} // namespace

// Declares a three-column panel on a registry form, builds it, and compares each control with a
// table of expected class, label, cell and place in the tab order. A row appended afterwards then
// shows that the controls are bound.
TEST(PainelCampos, FieldsInColumnsBoundInTabOrderWithTheirLabelsAndMasks)
{
    TClientDataSet cds;
    defineCampos(cds);
    TfrmPadraoCadastro form;
    form.dsDados->SetDataSet(&cds);
    // Created before the fields, yet its place in the list decides its tab order.
    auto* botao = new QPushButton(QStringLiteral("Consultar CEP"), form.pnlManutencao);
    botao->setObjectName(QStringLiteral("btnCEP"));
    form.CamposManutencao(3)
        .Campo({QStringLiteral("EMPCODIGO")})
        .Campo({QStringLiteral("EMPRAZAOSOCIAL")}, 2)
        .Campo({QStringLiteral("EMPCNPJ")})
        .Campo({QStringLiteral("EMPCEP"), QStringLiteral("CEP"), 10, QStringLiteral("99999-999;0;_")})
        .Widget(QString(), botao)
        .Quebra()
        .Campo({QStringLiteral("EMPINICIO")})
        .Campo({QStringLiteral("EMPATIVO"), {}, 0, {}, TipoCampo::Marca, {QStringLiteral("1"), QStringLiteral("0")}})
        .Campo({QStringLiteral("EMPOBSERVACAO")}, 3);
    // Without a column count the call hands back the panel declared above, which is still only a
    // list until Monta creates the controls.
    TPainelCampos& p = form.CamposManutencao();
    p.Monta();

    struct Esperado {
        const char* campo;
        const char* rotulo; // the label above the control
        const char* classe;
        QPoint celula; // column, grid row of the control
    };
    // Each line of the panel takes two grid rows, label above control, so controls sit in rows 1,
    // 3, 5 and 7. EMPCODIGO (1 column) and EMPRAZAOSOCIAL (2) fill the first line of three. The
    // button fills the second, so the break after it adds no blank line. EMPOBSERVACAO needs 3
    // columns, does not fit beside EMPATIVO, and starts the fourth line at column 0.
    const Esperado esperados[] = {
        {"EMPCODIGO", "Código", "qv::ui::TDBEdit", {0, 1}},
        {"EMPRAZAOSOCIAL", "Razão Social", "qv::ui::TDBEdit", {1, 1}},
        {"EMPCNPJ", "CNPJ", "qv::ui::TDBEdit", {0, 3}},
        {"EMPCEP", "CEP", "qv::ui::TDBEdit", {1, 3}},
        {"btnCEP", "", "QPushButton", {2, 3}},
        {"EMPINICIO", "Início", "qv::ui::TDBDateEdit", {0, 5}},
        {"EMPATIVO", "", "qv::ui::TDBCheckBox", {1, 5}},
        {"EMPOBSERVACAO", "Observação", "qv::ui::TDBMemo", {0, 7}},
    };
    // Fatal on purpose: the loop below indexes Ordem() with the positions of this table.
    ASSERT_EQ(p.Ordem().size(), int(std::size(esperados)));
    for (int i = 0; i < int(std::size(esperados)); ++i) {
        const Esperado& e = esperados[i];
        SCOPED_TRACE(e.campo);
        QWidget* w = p.Controle(QString::fromLatin1(e.campo));
        ASSERT_NE(w, nullptr);
        EXPECT_EQ(p.Ordem().at(i), w);
        EXPECT_STREQ(w->metaObject()->className(), e.classe);
        EXPECT_EQ(w->parentWidget(), form.pnlManutencao);
        // A label object must exist for the button and the check box too; its text is just empty,
        // as the check box carries its caption itself.
        EXPECT_EQ(p.Rotulo(QString::fromLatin1(e.campo))->text(), QString::fromUtf8(e.rotulo));
        EXPECT_EQ(posicao(form.pnlManutencao, w), e.celula);
        if (i > 0) {
            // The next control of the list after the previous one in the focus chain.
            QWidget* seguinte = p.Ordem().at(i - 1)->nextInFocusChain();
            // The focus chain also holds widgets that are not in the list, so those are stepped
            // over. The chain is circular: at the latest the search ends at the previous control
            // again, and the comparison then fails instead of looping for ever.
            while (seguinte && !p.Ordem().contains(seguinte))
                seguinte = seguinte->nextInFocusChain();
            EXPECT_EQ(seguinte, w);
        }
    }
    EXPECT_EQ(p.Controle<TDBCheckBox>(QStringLiteral("EMPATIVO"))->text(), QStringLiteral("Ativa"));
    EXPECT_EQ(p.Controle<TDBCheckBox>(QStringLiteral("EMPATIVO"))->ValueChecked, QStringLiteral("1"));
    // An unknown name gives null, so a caller can ask for a control without knowing that the panel
    // has it.
    EXPECT_EQ(p.Controle(QStringLiteral("NAOEXISTE")), nullptr);

    // Bound: the controls show and write the current row; sizes and masks from
    // the definitions unless the entry gave its own.
    cds.AppendRecord({7, QStringLiteral("Metalúrgica Alfa Ltda"), QStringLiteral("12345678000190"),
        QStringLiteral("57020000"), QDate(2024, 5, 2), 1, QStringLiteral("Cliente antigo")});
    auto* razao = p.Controle<TDBEdit>(QStringLiteral("EMPRAZAOSOCIAL"));
    EXPECT_EQ(razao->text(), QStringLiteral("Metalúrgica Alfa Ltda"));
    // 60 is the size in the field definition; the panel entry gave none.
    EXPECT_EQ(razao->maxLength(), 60);
    EXPECT_FALSE(p.Controle<TDBEdit>(QStringLiteral("EMPCNPJ"))->inputMask().isEmpty());
    // The definition of EMPCEP has no mask, so this one comes from the panel entry, and it must
    // reach the dataset's field, not just the edit.
    EXPECT_EQ(cds.FieldByName(QStringLiteral("EMPCEP"))->EditMask(), QStringLiteral("99999-999;0;_"));
    EXPECT_TRUE(p.Controle<TDBCheckBox>(QStringLiteral("EMPATIVO"))->isChecked());
    EXPECT_EQ(p.Controle<TDBMemo>(QStringLiteral("EMPOBSERVACAO"))->toPlainText(), QStringLiteral("Cliente antigo"));

    form.resize(820, 420);
    form.show();
    QApplication::processEvents();
    form.pcDadosGerais->SetActivePage(form.tsManutencao);
    form.grab().save(qv::testing::outputDir(QStringLiteral("telas")) + QStringLiteral("/painel-campos.png"));
}

// The same list syntax on an edit dialog, here with one column and a data source passed in by the
// caller. Further calls of Campos must return the panel of the first call, or the entries would be
// lost before Monta.
TEST(PainelCampos, EditDialogDeclaresItsPanelTheSameWay)
{
    TClientDataSet cds;
    defineCampos(cds);
    TDataSource fonte(&cds);
    TfrmPadraoManut dlg;
    dlg.Campos(&fonte, 1)
        .Campo({QStringLiteral("EMPRAZAOSOCIAL"), QStringLiteral("Nome")})
        .Campo({QStringLiteral("EMPCEP")});
    dlg.Campos(&fonte).Monta();
    dlg.Campos(&fonte).Monta(); // once only
    ASSERT_EQ(dlg.Campos(&fonte).Ordem().size(), 2);
    // With no label in the entry or in the definition, the field name is shown.
    EXPECT_EQ(dlg.Campos(&fonte).Rotulo(QStringLiteral("EMPCEP"))->text(), QStringLiteral("EMPCEP"));
    // Second entry of a single column: one line above it takes rows 0 and 1, its label row 2 and
    // its control row 3.
    EXPECT_EQ(posicao(dlg.Panel2, dlg.Campos(&fonte).Controle(QStringLiteral("EMPCEP"))), QPoint(0, 3));
    // One label per field; a second build would have left four.
    EXPECT_EQ(dlg.Panel2->findChildren<QLabel*>().size(), 2);
}

// Covers both ways a panel can end: with its widget, or before it.
TEST(PainelCampos, APanelMadeWithNewGoesWithItsWidgetAndOneOnTheStackLeavesIt)
{
    TClientDataSet cds;
    defineCampos(cds);
    TDataSource fonte(&cds);
    // A screen opened and closed again and again keeps none of its panels.
    for (int i = 0; i < 3; ++i) {
        auto* janela = new QWidget;
        auto* p = new TPainelCampos(janela, &fonte, 2);
        p->Campo({QStringLiteral("EMPCODIGO")}).Campo({QStringLiteral("EMPRAZAOSOCIAL")});
        p->Monta();
        // A QPointer turns null when its object is destroyed, so it shows that deleting the window
        // took the panel along, with no delete of the panel here.
        const QPointer<QObject> guarda(p);
        ASSERT_NE(p->Controle(QStringLiteral("EMPRAZAOSOCIAL")), nullptr);
        delete janela;
        EXPECT_TRUE(guarda.isNull());
    }
    // Declared outside the block so that the panel is destroyed first and must take itself off the
    // widget's children; otherwise the widget would later delete an object on the stack.
    QWidget janela;
    {
        TPainelCampos p(&janela, &fonte, 1);
        p.Campo({QStringLiteral("EMPCODIGO")});
        p.Monta();
    }
    // The controls stay with the widget; the panel left it at the end of its scope.
    EXPECT_NE(janela.findChild<TDBEdit*>(), nullptr);
    // Only widgets and layouts may remain as children; any other object would be the panel or
    // something it left behind.
    for (QObject* o : janela.children())
        EXPECT_TRUE(o->isWidgetType() || qobject_cast<QLayout*>(o)) << o->metaObject()->className();
}
