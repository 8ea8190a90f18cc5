// Every screen of the provider and professional registers and of the
// integrations, laid out with demo data as the user sees it: a screenshot of
// each (build/test-output/registry/), and the faults a look at them would
// catch: a label or button whose text does not fit, tabs out of sight, a list
// without columns.
#include "core/catalog/ArqCadastroGeral.h"
#include "core/catalog/ArqConsulta.h"
#include "registry/tests/fixture.h"

#include "core/datamodules/ArqCadastroGeral.h"
#include "core/datamodules/ArqConsulta.h"
#include "platform/data/dataset.h"
#include "platform/testing/testing.h"
#include "platform/ui/controls.h"
#include "platform/ui/dbcontrols.h"
#include "platform/ui/dbgrid.h"
#include "platform/ui/pagecontrol.h"
#include "platform/ui/screenshot.h"
#include "registry/prestador/filhos.h"
#include "registry/prestador/integracao.h"
#include "registry/prestador/prestadorcadastro.h"
#include "registry/profissional/gerenciarmedicos.h"
#include "registry/profissional/pesquisas.h"
#include "registry/profissional/profissionalmanut.h"
#include "registry/profissional/tipoprofissional.h"

#include <QAbstractButton>
#include <QLabel>
#include <QTabBar>

using namespace registrytest;
using qv::data::TClientDataSet;
namespace consultaTelasTeste = catalogo::ArqConsulta;
namespace cadastroTelasTeste = catalogo::ArqCadastroGeral;

namespace {

// Each test brings a screen into a state with data and passes it to confere, which saves a picture
// and measures the controls. Child dialogs go through filho, which first gives them a row to edit
// and afterwards discards it.
class Telas : public ServidorDemo {
protected:
    TClientDataSet* cadastro(const char* n) { return dmArqCadastroGeral->DataSet(QString::fromLatin1(n)); }

    // Shows the screen, saves its picture and lists what does not fit.
    void confere(QWidget* tela, const QString& nome)
    {
        // The screen must be shown and its events processed before anything is measured, since
        // widths are settled by the layout only then.
        tela->show();
        QApplication::processEvents();
        const QString arquivo = ArquivoSaida(nome + ".png");
        EXPECT_TRUE(qv::ui::SaveScreenshot(tela, arquivo)) << nome.toStdString();
        // Faults are gathered and reported together at the end, so one run names every control
        // that does not fit.
        QStringList faltas;
        for (QLabel* l : tela->findChildren<QLabel*>()) {
            // Visibility is asked relative to the screen, which leaves out labels on tabs that are
            // not active. Wrapped and rich texts are skipped because their preferred width does
            // not tell whether they are cut, and TDBImage because it is a label that shows a
            // picture.
            if (!l->isVisibleTo(tela) || l->wordWrap() || l->text().trimmed().isEmpty()
                || qobject_cast<qv::ui::TDBImage*>(l) || l->textFormat() == Qt::RichText)
                continue;
            // One pixel of slack for rounding: with a preferred width of 100, a label 99 wide
            // passes and one 98 wide is reported.
            if (l->width() + 1 < l->sizeHint().width())
                faltas << QStringLiteral("rótulo cortado %1 \"%2\" (%3 < %4)")
                              .arg(l->objectName(), l->text())
                              .arg(l->width())
                              .arg(l->sizeHint().width());
        }
        for (QAbstractButton* b : tela->findChildren<QAbstractButton*>()) {
            if (!b->isVisibleTo(tela) || b->text().trimmed().isEmpty() || b->text() == QLatin1String("..."))
                continue;
            // Compares the bare text width, without frame or padding, so a button is reported only
            // when the text is wider than the whole button.
            if (b->width() + 1 < b->fontMetrics().horizontalAdvance(b->text()))
                faltas << QStringLiteral("botão cortado %1 \"%2\"").arg(b->objectName(), b->text());
        }
        for (QTabBar* b : tela->findChildren<QTabBar*>()) {
            // Tabs are laid out in order, so if the last one lies inside the bar the ones before
            // it do as well.
            if (b->isVisibleTo(tela) && b->count() > 0 && !b->rect().contains(b->tabRect(b->count() - 1)))
                faltas << QStringLiteral("abas fora da vista %1").arg(b->parentWidget()->objectName());
        }
        for (qv::ui::TDBGrid* g : tela->findChildren<qv::ui::TDBGrid*>()) {
            if (!g->isVisibleTo(tela))
                continue;
            // A grid with no columns and one whose columns are all hidden both end at 0 and are
            // reported alike.
            int visiveis = 0;
            for (int i = 0; i < g->ColumnCount(); ++i)
                visiveis += g->Column(i).Visible ? 1 : 0;
            if (visiveis == 0)
                faltas << QStringLiteral("lista sem colunas %1").arg(g->objectName());
        }
        EXPECT_TRUE(faltas.isEmpty()) << nome.toStdString() << ": " << faltas.join("; ").toStdString();
    }
    // A child dialog on the current row of its dataset (put into edit mode).
    template <class D> void filho(const char* conjunto, const QString& nome)
    {
        TClientDataSet* ds = cadastro(conjunto);
        // An open dataset is left as it is, because it holds the rows of the provider being
        // edited; reopening could lose them.
        if (!ds->Active())
            ds->Open();
        // With no row there is nothing to edit, so an empty one is appended and the dialog is seen
        // with blank fields.
        if (ds->IsEmpty())
            ds->Append();
        else
            ds->Edit();
        {
            // The inner block destroys the dialog before the Cancel below, so none of its controls
            // is still attached to the row when it is discarded.
            D d;
            confere(&d, nome);
        }
        // Drops the appended row or the edit, so the next dialog and the provider form find the
        // data unchanged.
        ds->Cancel();
    }
};

} // namespace

// Goes from the list to each tab of one provider and then to the child dialogs. These run while
// that provider is still being edited, since they take their rows from its datasets.
TEST_F(Telas, ProviderRegistryTabsAndChildDialogs)
{
    TfrmProfissionalCadastro f;
    // A fixed size keeps the measurements repeatable; what fits depends on it.
    f.resize(1100, 720);
    f.show();
    QApplication::processEvents();
    f.edtPesquisa->setText(QString());
    f.btnPesquisarClick(nullptr);
    ASSERT_GT(f.cdsProfissional()->RecordCount(), 0);
    confere(&f, QStringLiteral("prestador-lista"));

    // The physician with a registration, a service and a post of the demo data.
    ASSERT_TRUE(f.cdsProfissional()->Locate("PROCODIGO", 2));
    // Acts on the current row, so the Locate has to come first.
    f.btnAlterarClick(nullptr);
    // Pairs each tab with the name of its picture. A new tab has to be added here to be checked,
    // as the list is written by hand.
    const std::pair<qv::ui::TcxTabSheet*, const char*> abas[] = {
        {f.tsDadosProfissional, "prestador-dados"},
        {f.tsFatura, "prestador-fatura"},
        {f.tsRegistros, "prestador-registros"},
        {f.tsServicos, "prestador-servicos"},
        {f.tsNucleo, "prestador-nucleos"},
        {f.tsCredenciados, "prestador-credenciados"},
        {f.tsAdicionais, "prestador-adicionais"},
        {f.tsPostoAtendimento, "prestador-postos"},
        {f.tsAssinatura, "prestador-assinatura"},
        {f.tsDisponibilidade, "prestador-disponibilidade"},
    };
    for (const auto& [aba, nome] : abas) {
        // Only the active page counts as visible to confere, so each tab must be brought forward
        // before it is measured.
        f.pcProfissional->SetActivePage(aba);
        confere(&f, QString::fromLatin1(nome));
    }

    filho<TfrmProfissionalRegCadastro>("cdsProRegistro", QStringLiteral("prestador-registro"));
    filho<TfrmProfissionalServicoCadastro>("cdsProServico", QStringLiteral("prestador-servico"));
    filho<TfrmProfAdicionalManut>("cdsProFatAdicionalNuc", QStringLiteral("prestador-adicional"));
    filho<TfrmProfissionalPostoAtendimentoManut>("cdsProPostoAtendimentoNuc", QStringLiteral("prestador-posto"));
    filho<TfrmProfissionalCredenciadoManut>("cdsProCredenciadosNuc", QStringLiteral("prestador-credenciado"));
    filho<TfrmProfissionalDisponibilidadeManut>(
        "cdsProDisponibilidade", QStringLiteral("prestador-disponibilidade-dlg"));
    {
        TfrmNucleoPesquisa n;
        confere(&n, QStringLiteral("prestador-nucleo-pesquisa"));
    }
    // Leaves edit mode only after the last dialog, without saving anything.
    f.btnCancelarClick(nullptr);
    EXPECT_TRUE(erros.isEmpty()) << erros.join('|').toStdString();
}

TEST_F(Telas, IntegrationScreens)
{
    TfrmIntegracaoGerenciar g;
    // The destination is set before the search, so the picture shows the screen with both its
    // heading data and its list.
    g.DefineDestino(QStringLiteral("Clínica Saúde Ocupacional Ltda"), 101);
    g.btnPesquisarClick(nullptr);
    confere(&g, QStringLiteral("integracao-gerenciar"));
    TfrmIntegracaoManut m;
    confere(&m, QStringLiteral("integracao-manut"));
    EXPECT_TRUE(erros.isEmpty()) << erros.join('|').toStdString();
}

TEST_F(Telas, ProfessionalScreensAndSearches)
{
    {
        TfrmTipoProfissionalCadastro t;
        t.edtPesquisa->setText(QString());
        t.btnPesquisar->click();
        confere(&t, QStringLiteral("tipo-profissional-lista"));
        // The same form switches from list to maintenance, which is why it is pictured twice under
        // different names.
        t.btnAlterar->click();
        confere(&t, QStringLiteral("tipo-profissional-manutencao"));
        t.btnCancelar->click();
    }
    {
        TfrmTipoProfissionalPesquisa t;
        confere(&t, QStringLiteral("tipo-profissional-pesquisa"));
    }
    {
        // The quick entry on a fresh row, as CriarProfissional opens it.
        const auto p = cadastroTelasTeste::cdsProfissional::De(dmArqCadastroGeral);
        p->Close();
        p.Params().NUCCODIGO().SetValue(Sessao.NucCodigo);
        p.Params().CLICODIGO().SetValue(Sessao.CliCodigo);
        p.Params().TIPOPARAMETRO().SetValue(1);
        // No stored professional is expected under -1, so the dataset opens without rows and the
        // appended one is all the form shows.
        p.Params().PROCODIGO().SetValue(-1);
        p->Open();
        p->Append();
        TfrmProfissionalManut m;
        confere(&m, QStringLiteral("profissional-manut"));
        // Discards the fresh row, so no half-filled professional stays in the shared dataset.
        p->Cancel();
    }
    {
        TfrmGerenciarMedicos g;
        confere(&g, QStringLiteral("gerenciar-medicos"));
    }
    // Runs an empty search to fill the list before the picture. The search button may be absent or
    // hidden in a dialog, so both are tested before the click, the pointer first.
    auto pesquisa = [&](TfrmPadraoPesquisa& d, const QString& nome) {
        d.edtPesquisa->setText(QString());
        if (d.btnPesquisar && d.btnPesquisar->isVisibleTo(&d))
            d.btnPesquisar->click();
        confere(&d, nome);
    };
    {
        TfrmProfPesquisa d;
        // Switched on before the picture so that the selection controls are measured too.
        d.MostraSelecao(true);
        pesquisa(d, QStringLiteral("profissional-pesquisa"));
    }
    {
        TfrmPrestadorPesquisa d;
        pesquisa(d, QStringLiteral("prestador-pesquisa"));
    }
    {
        TfrmTecnicoPesquisa d;
        pesquisa(d, QStringLiteral("tecnico-pesquisa"));
    }
    {
        const auto e = consultaTelasTeste::cdsEmpProfissional::De(dmArqConsulta);
        // This dialog is not searched from the screen: its rows must be loaded beforehand, by
        // closing the dataset, setting the parameter and opening it again.
        e->Close();
        e.Params().EMPCODIGO().SetValue(1);
        e->Open();
        TfrmPesqEmpMedico d;
        confere(&d, QStringLiteral("empresa-medicos-pesquisa"));
    }
    {
        const auto p = consultaTelasTeste::cdsPesqProPAtendimento::De(dmArqConsulta);
        // Same order as above: the parameters count only from the next opening, so an open dataset
        // would keep its old rows.
        p->Close();
        p.Params().PROCODIGO().SetValue(2);
        p.Params().TP().SetValue(2);
        p->Open();
        TfrmProfPostoAtendimentoPesquisa d;
        confere(&d, QStringLiteral("profissional-postos-pesquisa"));
    }
    // Fails if any of the screens above logged an error while loading or searching, even when its
    // layout was fine.
    EXPECT_TRUE(erros.isEmpty()) << erros.join('|').toStdString();
}
