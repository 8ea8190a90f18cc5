// Tabs built the first time they are shown (TContextoPaginas::MontaNaPrimeiraVez).
#include "core/forms/contextoabas.h"
#include "core/forms/padraocadastro.h"
#include "platform/ui/pagecontrol.h"

#include <QLayout>
#include <QPushButton>
#include <gtest/gtest.h>

namespace {

class FormaComAbas : public TfrmPadraoCadastro, public TContextoPaginas {
public:
    int Codigo() const override { return 0; }
    bool Gravado() override { return false; }
    bool Ativo(bool) override { return true; }
    void Edita() override { }
    QWidget* Dono() override { return this; }
};

} // namespace

TEST(ContextoPaginas, ATabBuiltWhenFirstShownShowsItsWidgetsAtOnceAndIsBuiltOnce)
{
    FormaComAbas form;
    QPushButton* botao = nullptr;
    int montagens = 0;
    QString abaEmFrente;
    form.MontaNaPrimeiraVez({form.tsManutencao}, [&] {
        ++montagens;
        botao = new QPushButton(QStringLiteral("Novo"), form.tsManutencao);
        form.tsManutencao->layout()->addWidget(botao);
    });
    // A step registered after the build runs once it is done, with the tab's widgets there.
    form.AoMostrar(form.tsManutencao, [&] { abaEmFrente = botao ? botao->text() : QString(); });
    form.show();
    EXPECT_EQ(montagens, 0);
    EXPECT_EQ(botao, nullptr);

    form.pcDadosGerais->SetActivePage(form.tsManutencao);
    ASSERT_NE(botao, nullptr);
    // In view at once, as a widget of a tab built with the form, before the
    // event loop comes round: a click from code reaches it.
    EXPECT_TRUE(botao->isVisible());
    EXPECT_TRUE(form.tsManutencao->isVisible());
    EXPECT_EQ(abaEmFrente, QStringLiteral("Novo"));

    form.pcDadosGerais->SetActivePage(form.tsCadastro);
    form.pcDadosGerais->SetActivePage(form.tsManutencao);
    EXPECT_EQ(montagens, 1);
    EXPECT_TRUE(botao->isVisible());
}
