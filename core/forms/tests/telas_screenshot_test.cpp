/*
 * Renders the base forms to PNG files for viewing and checks that the files are written. One test
 * shows the three forms without data; the other gives a registry form two records, follows it from
 * the list into editing and back through Cancel, and compares the text copied from its grid. Both
 * need the access table in place before the forms are created.
 */
#include "core/forms/padraocadastro.h"
#include "core/forms/padraomanut.h"
#include "core/forms/padraopesquisa.h"
#include "forms_test_support.h"
#include "platform/testing/testing.h"
#include "platform/ui/controls.h"
#include "platform/ui/screenshot.h"

#include <QFileInfo>
#include <gtest/gtest.h>

// Shows each base form empty, with nothing but a caption and, on the registry form, its search
// choices.
TEST(Telas, BaseFormsScreenshots)
{
    formstest::Acesso acesso;
    const QString dir = qv::testing::outputDir(QStringLiteral("forms"));
    TfrmPadraoCadastro cad;
    cad.SetCaption(QStringLiteral("Cadastro Padrão"));
    cad.cbxTipoPesquisa->SetItems({QStringLiteral("Nome"), QStringLiteral("Código")});
    cad.show();
    EXPECT_TRUE(qv::ui::SaveScreenshot(&cad, dir + QStringLiteral("/padrao_cadastro.png")));
    TfrmPadraoPesquisa pes;
    pes.SetCaption(QStringLiteral("Pesquisa Padrão"));
    pes.show();
    EXPECT_TRUE(qv::ui::SaveScreenshot(&pes, dir + QStringLiteral("/padrao_pesquisa.png")));
    TfrmPadraoManut man;
    man.SetCaption(QStringLiteral("Manutenção Padrão"));
    man.show();
    EXPECT_TRUE(qv::ui::SaveScreenshot(&man, dir + QStringLiteral("/padrao_manut.png")));
    // A saved file could still be empty, so the size of one of them is checked as well.
    EXPECT_GT(QFileInfo(dir + QStringLiteral("/padrao_cadastro.png")).size(), 0);
}

#include "core/util/texto.h"
#include "platform/data/dataset.h"
#include "platform/ui/dbcontrols.h"
#include "platform/ui/dbgrid.h"
#include "platform/ui/pagecontrol.h"

#include <QFormLayout>

// Takes a registry form through the path a user follows: list, Alterar, Cancelar, and copying the
// grid, with a picture of the first two steps.
TEST(Telas, RegistryWithDataScreenshotAndCopy)
{
    formstest::Acesso acesso;
    acesso.Suporte = true;
    using namespace qv::data;
    TClientDataSet cds;
    cds.FieldDefs().Add(fieldDef(QStringLiteral("EMPCODIGO"), FieldType::Integer));
    cds.FieldDefs().Add(fieldDef(QStringLiteral("EMPRAZAOSOCIAL"), FieldType::String, 60));
    cds.FieldDefs().Add(fieldDef(QStringLiteral("EMPCNPJ"), FieldType::String, 18));
    cds.CreateDataSet();
    cds.AppendRecord({10, QStringLiteral("Metalúrgica Exemplo Ltda"), QStringLiteral("12.345.678/0001-95")});
    cds.AppendRecord({11, QStringLiteral("Comércio de Alimentos Boa Mesa"), QStringLiteral("98.765.432/0001-10")});
    cds.MergeChangeLog(); // as if they came from the server
    // Appending leaves the cursor on the last row. Going back to the first makes code 10 the
    // record that Alterar opens below.
    cds.First();
    TfrmPadraoCadastro cad;
    cad.SetCaption(QStringLiteral("Clientes"));
    cad.dsDados->SetDataSet(&cds);
    // Fatal, because the grid pointer is dereferenced in the next lines.
    ASSERT_NE(cad.cxGridDados, nullptr);
    cad.cxGridDados->AddColumn(QStringLiteral("EMPCODIGO"), QStringLiteral("Código"), 70);
    cad.cxGridDados->AddColumn(QStringLiteral("EMPRAZAOSOCIAL"), QStringLiteral("Razão Social"), 380);
    cad.cxGridDados->AddColumn(QStringLiteral("EMPCNPJ"), QStringLiteral("CNPJ"), 150);
    cad.cbxTipoPesquisa->SetItems({QStringLiteral("Razão Social"), QStringLiteral("Código")});
    cad.cbxTipoPesquisa->SetItemIndex(0);
    // This is the layout of the maintenance panel; the window itself is cad. The two edits share
    // the form's data source with the grid, so they follow the row selected there.
    auto* form = new QFormLayout(cad.pnlManutencao);
    auto* codigo = new qv::ui::TDBEdit(cad.pnlManutencao);
    codigo->SetDataSource(cad.dsDados);
    codigo->SetDataField(QStringLiteral("EMPCODIGO"));
    auto* razao = new qv::ui::TDBEdit(cad.pnlManutencao);
    razao->SetDataSource(cad.dsDados);
    razao->SetDataField(QStringLiteral("EMPRAZAOSOCIAL"));
    form->addRow(QStringLiteral("Código:"), codigo);
    form->addRow(QStringLiteral("Razão Social:"), razao);
    cad.show();
    const QString dir = qv::testing::outputDir(QStringLiteral("forms"));
    EXPECT_TRUE(qv::ui::SaveScreenshot(&cad, dir + QStringLiteral("/clientes_lista.png")));
    cad.btnAlterar->click();
    // The edit shows the company of record 10, which proves that Alterar opened the current row.
    EXPECT_EQ(razao->text(), QStringLiteral("Metalúrgica Exemplo Ltda"));
    EXPECT_TRUE(qv::ui::SaveScreenshot(&cad, dir + QStringLiteral("/clientes_manutencao.png")));
    cad.btnCancelar->click();
    // With the argument 1 the first column, Código, is missing from the text. The other two are
    // joined by a tab, the headings come first, and each line ends in CR LF, the last one
    // included.
    EXPECT_EQ(TextoGrade(*cad.cxGridDados->GridModel(), 1),
        QStringLiteral("Razão Social\tCNPJ\r\nMetalúrgica Exemplo Ltda\t12.345.678/0001-95\r\n"
                       "Comércio de Alimentos Boa Mesa\t98.765.432/0001-10\r\n"));
}
