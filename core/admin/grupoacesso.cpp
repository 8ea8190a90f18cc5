/*
 * Maintains the access groups and offers a dialog to pick one. The register and the search use
 * separate datasets, but both load through abreGrupos, which limits the rows to the session's
 * customer and filters by name. The register adds its own steps around the base form's button
 * handlers: defaults after an insert, and a name check before a save. PesquisaGrupoAcesso creates
 * the search dialog, fills it, shows it and destroys it; the choice outlives the dialog because it
 * is the current row of a data module's dataset.
 */
#include "core/admin/grupoacesso.h"

#include "core/catalog/ArqCadastroGeral.h"
#include "core/catalog/ArqConsulta.h"
#include "core/datamodules/ArqCadastroGeral.h"
#include "core/datamodules/ArqConsulta.h"
#include "core/forms/painelcampos.h"
#include "core/session/sessao.h"
#include "core/util/mensagens.h"
#include "platform/data/dataset.h"
#include "platform/ui/controls.h"
#include "platform/ui/dbcontrols.h"
#include "platform/ui/dbgrid.h"

#include <QKeyEvent>
#include <QLabel>

using namespace qv::ui;

// Set by PesquisaGrupoAcesso while its dialog exists and put back to null afterwards.
TfrmGrupoAcessoPesquisa* frmGrupoAcessoPesquisa = nullptr;

namespace {

constexpr int kTelaGrupos = 1001001;

namespace ncg = catalogo::ArqCadastroGeral;
using CGrupo = ncg::cdsGrupoAcesso::Campo;

namespace nc = catalogo::ArqConsulta;

// The customer's groups by name: the register's set and the search's take the
// same parameters, each checked against its own dataset.
template <typename Grupos> void abreGrupos(const Grupos& g, int porNome, const QString& nome)
{
    // The parameters are set while the dataset is closed, and Open then fetches with the new
    // values. The arrow reaches the dataset itself, the dot its typed parameters.
    g->Close();
    g.Params().CLICODIGO().SetValue(Sessao.CliCodigo);
    g.Params().TIPOPARAMETRO().SetValue(porNome);
    g.Params().GRUNOME().SetValue(nome);
    g->Open();
}

} // namespace

// --- TfrmGrupoAcessoCadastro ---------------------------------------------------

TfrmGrupoAcessoCadastro::TfrmGrupoAcessoCadastro(QWidget* parent) : TfrmPadraoCadastro(parent)
{
    setObjectName(QStringLiteral("frmGrupoAcessoCadastro"));
    SetCaption(QStringLiteral("Cadastro - Grupos de Acesso"));
    SetTag(kTelaGrupos);
    // The three editing buttons carry the same screen code as the form, so each can be matched to
    // the group's right on this screen.
    for (TcxButton* b : {btnIncluir, btnAlterar, btnExcluir})
        qv::ui::SetTag(b, kTelaGrupos);
    cbxTipoPesquisa->SetItems({QStringLiteral("Nome")});
    cbxTipoPesquisa->SetItemIndex(0);
    dsDados->SetDataSet(dmArqCadastroGeral->cdsGrupoAcesso);
    cxGridDados->AddColumn(CGrupo::GRUNOME, QStringLiteral("Grupo de Acesso"), 520);
    lblNota
        = new QLabel(QStringLiteral("Para fazer quebra de linha na descrição, pressione Ctrl + Enter."), pnlManutencao);
    lblNota->setObjectName(QStringLiteral("lblNota"));
    CamposManutencao(1)
        .Campo({CGrupo::GRUNOME, QStringLiteral("Grupo"), 60})
        .Campo({CGrupo::GRUDESCRICAO, QStringLiteral("Descrição"), 0, {}, TipoCampo::Memo})
        .Widget(QString(), lblNota);
    CamposManutencao().Monta();
    // Kept as members for btnGravarClick and for callers that need the two editors directly.
    edtGruNome = CamposManutencao().Controle<TDBEdit>(CGrupo::GRUNOME);
    mmGruDescricao = CamposManutencao().Controle<TDBMemo>(CGrupo::GRUDESCRICAO);
}

void TfrmGrupoAcessoCadastro::btnPesquisarClick(QObject* sender)
{
    // The base handler runs first; the rows are then loaded with the text typed in the search box.
    TfrmPadraoCadastro::btnPesquisarClick(sender);
    abreGrupos(ncg::cdsGrupoAcesso(dmArqCadastroGeral->cdsGrupoAcesso), ncg::dspGrupo::TIPOPARAMETRO::GRUNOME,
        edtPesquisa->text());
}

void TfrmGrupoAcessoCadastro::btnIncluirClick(QObject* sender)
{
    // The base handler has to run first: the values below go into the new record it starts.
    TfrmPadraoCadastro::btnIncluirClick(sender);
    const ncg::cdsGrupoAcesso ds(dmArqCadastroGeral->cdsGrupoAcesso);
    // A placeholder code; the server gives the group its real one when the record is saved.
    ds.GRUCODIGO()->SetValue(-1);
    ds.CLICODIGO()->SetValue(Sessao.CliCodigo);
}

void TfrmGrupoAcessoCadastro::btnGravarClick(QObject* sender)
{
    // The typed text may still be only in the control, so it is pushed into the field before the
    // field is checked.
    if (edtGruNome)
        edtGruNome->DataLink().UpdateRecord();
    const ncg::cdsGrupoAcesso ds(dmArqCadastroGeral->cdsGrupoAcesso);
    // Trimming makes a name of three blanks count as empty. Returning before the base handler
    // leaves the record unsaved and still being edited, with the focus back on the name.
    if (ds->Active() && ds.GRUNOME()->AsString().trimmed().isEmpty()) {
        MsgInformacao(QStringLiteral("Nome Inválido"));
        if (edtGruNome)
            edtGruNome->setFocus(Qt::OtherFocusReason);
        return;
    }
    TfrmPadraoCadastro::btnGravarClick(sender);
}

// --- TfrmGrupoAcessoPesquisa ---------------------------------------------------

TfrmGrupoAcessoPesquisa::TfrmGrupoAcessoPesquisa(QWidget* parent) : TfrmPadraoPesquisa(parent)
{
    setObjectName(QStringLiteral("frmGrupoAcessoPesquisa"));
    SetCaption(QStringLiteral("Pesquisa - Grupos de Acessos"));
    cbxPesquisa->hide();
    edtPesquisa->setPlaceholderText(QStringLiteral("Digie o Grupo de Acesso"));
    edtPesquisa->setToolTip(QStringLiteral("Digie o Grupo de Acesso"));
    dsDados->SetDataSet(nc::cdsGrupoAcesso::De(dmArqConsulta));
    grdDados->AddColumn(nc::cdsGrupoAcesso::Campo::GRUNOME, QStringLiteral("Grupo de Acesso"), 560);
    TfrmPadrao::LigaBotao(btnPesquisar, this, &TfrmGrupoAcessoPesquisa::Pesquisar);
}

void TfrmGrupoAcessoPesquisa::Pesquisar()
{
    abreGrupos(nc::cdsGrupoAcesso::De(dmArqConsulta), nc::dspGrupoAcesso::TIPOPARAMETRO::GRUNOME, edtPesquisa->text());
}

int PesquisaGrupoAcesso()
{
    // Declared before the form is created, so the form is deleted and the pointer cleared on every
    // way out, also when the search or the dialog throws.
    struct Libera {
        ~Libera()
        {
            delete frmGrupoAcessoPesquisa;
            frmGrupoAcessoPesquisa = nullptr;
        }
    } libera;
    frmGrupoAcessoPesquisa = new TfrmGrupoAcessoPesquisa(nullptr);
    // Loaded before ShowModal, so the dialog opens with its rows already in place.
    frmGrupoAcessoPesquisa->Pesquisar();
    // The result is taken before libera deletes the form.
    return frmGrupoAcessoPesquisa->ShowModal();
}

#include "moc_grupoacesso.cpp"
