#include "core/admin/grupoacesso.h"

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

TfrmGrupoAcessoPesquisa* frmGrupoAcessoPesquisa = nullptr;

namespace {

constexpr int kTelaGrupos = 1001001;

void abreGrupos(qv::data::TClientDataSet* ds, const QString& nome)
{
    ds->Close();
    ds->Params().ParamByName(QStringLiteral("CLICODIGO")).SetValue(Sessao.CliCodigo);
    ds->Params().ParamByName(QStringLiteral("TIPOPARAMETRO")).SetValue(2);
    ds->Params().ParamByName(QStringLiteral("GRUNOME")).SetValue(nome);
    ds->Open();
}

} // namespace

// --- TfrmGrupoAcessoCadastro ---------------------------------------------------

TfrmGrupoAcessoCadastro::TfrmGrupoAcessoCadastro(QWidget* parent) : TfrmPadraoCadastro(parent)
{
    setObjectName(QStringLiteral("frmGrupoAcessoCadastro"));
    SetCaption(QStringLiteral("Cadastro - Grupos de Acesso"));
    SetTag(kTelaGrupos);
    for (TcxButton* b : {btnIncluir, btnAlterar, btnExcluir})
        qv::ui::SetTag(b, kTelaGrupos);
    cbxTipoPesquisa->SetItems({QStringLiteral("Nome")});
    cbxTipoPesquisa->SetItemIndex(0);
    dsDados->SetDataSet(dmArqCadastroGeral->cdsGrupoAcesso);
    cxGridDados->AddColumn(QStringLiteral("GRUNOME"), QStringLiteral("Grupo de Acesso"), 520);
    lblNota
        = new QLabel(QStringLiteral("Para fazer quebra de linha na descrição, pressione Ctrl + Enter."), pnlManutencao);
    lblNota->setObjectName(QStringLiteral("lblNota"));
    CamposManutencao(1)
        .Campo({QStringLiteral("GRUNOME"), QStringLiteral("Grupo"), 60})
        .Campo({QStringLiteral("GRUDESCRICAO"), QStringLiteral("Descrição"), 0, {}, TipoCampo::Memo})
        .Widget(QString(), lblNota);
    CamposManutencao().Monta();
    edtGruNome = CamposManutencao().Controle<TDBEdit>(QStringLiteral("GRUNOME"));
    mmGruDescricao = CamposManutencao().Controle<TDBMemo>(QStringLiteral("GRUDESCRICAO"));
}

void TfrmGrupoAcessoCadastro::btnPesquisarClick(QObject* sender)
{
    TfrmPadraoCadastro::btnPesquisarClick(sender);
    abreGrupos(dmArqCadastroGeral->cdsGrupoAcesso, edtPesquisa->text());
}

void TfrmGrupoAcessoCadastro::btnIncluirClick(QObject* sender)
{
    TfrmPadraoCadastro::btnIncluirClick(sender);
    qv::data::TClientDataSet* ds = dmArqCadastroGeral->cdsGrupoAcesso;
    ds->FieldByName(QStringLiteral("GRUCODIGO"))->SetValue(-1);
    ds->FieldByName(QStringLiteral("CLICODIGO"))->SetValue(Sessao.CliCodigo);
}

void TfrmGrupoAcessoCadastro::btnGravarClick(QObject* sender)
{
    if (edtGruNome)
        edtGruNome->DataLink().UpdateRecord();
    qv::data::TClientDataSet* ds = dmArqCadastroGeral->cdsGrupoAcesso;
    if (ds->Active() && ds->FieldByName(QStringLiteral("GRUNOME"))->AsString().trimmed().isEmpty()) {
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
    dsDados->SetDataSet(dmArqConsulta->DataSet(QStringLiteral("cdsGrupoAcesso")));
    grdDados->AddColumn(QStringLiteral("GRUNOME"), QStringLiteral("Grupo de Acesso"), 560);
    TfrmPadrao::LigaBotao(btnPesquisar, this, &TfrmGrupoAcessoPesquisa::Pesquisar);
}

void TfrmGrupoAcessoPesquisa::Pesquisar()
{
    abreGrupos(dmArqConsulta->DataSet(QStringLiteral("cdsGrupoAcesso")), edtPesquisa->text());
}

int PesquisaGrupoAcesso()
{
    struct Libera {
        ~Libera()
        {
            delete frmGrupoAcessoPesquisa;
            frmGrupoAcessoPesquisa = nullptr;
        }
    } libera;
    frmGrupoAcessoPesquisa = new TfrmGrupoAcessoPesquisa(nullptr);
    frmGrupoAcessoPesquisa->Pesquisar();
    return frmGrupoAcessoPesquisa->ShowModal();
}

#include "moc_grupoacesso.cpp"
