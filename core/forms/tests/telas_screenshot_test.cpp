#include "core/forms/padraocadastro.h"
#include "core/forms/padraomanut.h"
#include "core/forms/padraopesquisa.h"
#include "forms_test_support.h"
#include "platform/testing/testing.h"
#include "platform/ui/screenshot.h"
#include "platform/ui/controls.h"

#include <QFileInfo>
#include <gtest/gtest.h>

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
    EXPECT_GT(QFileInfo(dir + QStringLiteral("/padrao_cadastro.png")).size(), 0);
}
