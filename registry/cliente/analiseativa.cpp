/*
 * Lists the risk analyses linked to a client company and lets the user add, change, delete, view
 * or generate them. The tab and the edit dialog work on the one dataset cdsEmpAnaliseAtiva, so its
 * current row and edit state pass between them without parameters. A new or changed row goes from
 * a click through mostraDialogo to the dialog, where the search window picks an analysis whose
 * fields are copied into the row. Viewing and generating are handed on through
 * qv::contratos::Chama.
 */
#include "registry/cliente/analiseativa.h"

#include "core/catalog/ArqConsulta.h"
#include "core/contratos/risco.h"
#include "core/datamodules/ArqConsulta.h"
#include "core/registro/telas.h"
#include "core/session/sessao.h"
#include "core/util/assinatura.h"
#include "core/util/mensagens.h"
#include "platform/data/dataset.h"
#include "platform/ui/controls.h"
#include "platform/ui/dbcontrols.h"
#include "platform/ui/dbgrid.h"
#include "platform/ui/pagecontrol.h"
#include "registry/catalog/ArqAdmCadEmpresa.h"
#include "registry/cliente/abaslista.h"
#include "registry/empresa/ArqAdmCadEmpresa.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include <memory>

using qv::data::TClientDataSet;
using namespace qv::registry::cliente;
namespace nomesConsulta = catalogo::ArqConsulta;
namespace nomesEmpresa = catalogo::ArqAdmCadEmpresa;

// These point to the latest dialog of their type to be constructed and go back to null when that
// one is destroyed. They do not own the dialogs, which the code here holds in a unique_ptr.
TfrmEmpAnaliseManut* frmEmpAnaliseManut = nullptr;
TfrmAnaliseEmpresaPesquisa* frmAnaliseEmpresaPesquisa = nullptr;

namespace {

// Screen codes: the company's analyses on the registry, the risk-analysis editor.
constexpr int kTelaAnalises = 3001004;
constexpr int kTelaAnaliseRisco = 4001001;

// Wraps the data module's dataset anew at each call. The wrappers share that dataset, so a row
// moved or edited through one is seen through the next.
nomesEmpresa::cdsEmpAnaliseAtiva ativas()
{
    return nomesEmpresa::cdsEmpAnaliseAtiva(dmArqAdmCadEmpresa->cdsEmpAnaliseAtiva);
}

bool temLinhaAnalise()
{
    return ativas()->Active() && !ativas()->IsEmpty();
}

qv::ui::TDBEdit* somenteLeitura(QWidget* dono, qv::data::TDataSource* fonte, const char* nome, QLatin1String campo)
{
    auto* e = new qv::ui::TDBEdit(dono);
    e->setObjectName(QLatin1String(nome));
    e->SetDataSource(fonte);
    e->SetDataField(campo);
    e->setReadOnly(true);
    qv::ui::SetTag(e, 1);
    return e;
}

} // namespace

// The tab object is a child of the form's owner, which deletes it. form_ is a borrowed pointer
// that the click handlers use, so the context must outlive this object.
TAbaAnaliseAtiva::TAbaAnaliseAtiva(TContextoCliente* form, qv::ui::TTabSheet* tsAnaliseAtiva)
    : QObject(form->Dono()), form_(form)
{
    using E = nomesEmpresa::cdsEmpresa::Campo;
    using C = nomesEmpresa::cdsEmpAnaliseAtiva::Campo;
    setObjectName(QStringLiteral("abaAnaliseAtiva"));
    qv::ui::TTabSheet* tab = tsAnaliseAtiva;
    auto* lay = new QVBoxLayout(tab);
    edtRazaoSocialAna = somenteLeitura(tab, form->Dados(), "edtRazaoSocialAna", E::EMPRAZAOSOCIAL);
    lay->addWidget(edtRazaoSocialAna);
    auto* lista = new QWidget(tab);
    auto* ll = new QHBoxLayout(lista);
    ll->setContentsMargins(0, 0, 0, 0);
    cxGridDBTableView3 = new qv::ui::TDBGrid(lista);
    cxGridDBTableView3->setObjectName(QStringLiteral("cxGridDBTableView3"));
    cxGridDBTableView3->SetDataSource(dmArqAdmCadEmpresa->dsEmpAnaliseAtiva);
    cxGridDBTableView3->AddColumn(C::ANACODIGO, QStringLiteral("Código"), 70);
    cxGridDBTableView3->AddColumn(C::ANADATAREALIZACAO, QStringLiteral("Data Levantamento"), 130);
    cxGridDBTableView3->AddColumn(C::ANADATAVALIDADE, QStringLiteral("Data Validade"), 130);
    cxGridDBTableView3->AddColumn(C::POSNOME, QStringLiteral("Posto de Trabalho"), 380);
    ll->addWidget(cxGridDBTableView3, 1);
    auto* lb = new QVBoxLayout;
    btnOpeAnaliseRisco = Botao(lista, "btnOpeAnaliseRisco", QStringLiteral("Gerar cadastro completo"), kTelaAnalises,
        [this] { btnOpeAnaliseRiscoClick(); });
    btnExcAnaliseRisco = Botao(
        lista, "btnExcAnaliseRisco", QStringLiteral("Excluir"), kTelaAnalises, [this] { btnExcAnaliseRiscoClick(); },
        3);
    btnAltAnaliseRisco = Botao(
        lista, "btnAltAnaliseRisco", QStringLiteral("Editar"), kTelaAnalises, [this] { btnAltAnaliseRiscoClick(); }, 2);
    btnIncAnaliseRisco = Botao(
        lista, "btnIncAnaliseRisco", QStringLiteral("Novo"), kTelaAnalises, [this] { btnIncAnaliseRiscoClick(); }, 0);
    btnLerAssinaAnalise
        = Botao(lista, "btnLerAssinaAnalise", QStringLiteral("Assinatura"), 1, [this] { btnLerAssinaAnaliseClick(); });
    btnAltTecAnalise = Botao(
        lista, "btnAltTecAnalise", QStringLiteral("Visualizar"), kTelaAnaliseRisco, [this] { btnAltTecAnaliseClick(); },
        1);
    // The order of this list is the order of the buttons from top to bottom; the stretch added
    // after it takes the spare height.
    for (QWidget* b : {static_cast<QWidget*>(btnOpeAnaliseRisco), static_cast<QWidget*>(btnExcAnaliseRisco),
             static_cast<QWidget*>(btnAltAnaliseRisco), static_cast<QWidget*>(btnIncAnaliseRisco),
             static_cast<QWidget*>(btnLerAssinaAnalise), static_cast<QWidget*>(btnAltTecAnalise)})
        lb->addWidget(b);
    lb->addStretch(1);
    ll->addLayout(lb);
    lay->addWidget(lista, 1);
    connect(cxGridDBTableView3, &qv::ui::TDBGrid::OnDblClick, this,
        [this] { TfrmPadrao::Protegido([this] { cxGridDBTableView3DblClick(); }); });
    // No TAbaLista is passed because the company's name is shown here by a bound edit, not by a
    // label that needs refreshing.
    AoMostrar(form, tab, nullptr, [this] { tsAnaliseAtivaShow(); });
}

void TAbaAnaliseAtiva::tsAnaliseAtivaShow()
{
    AbreDaEmpresa(ativas());
}

void TAbaAnaliseAtiva::mostraDialogo()
{
    // The dialog edits the dataset's current row, so the caller must have put it in insert or edit
    // mode first. A row still in that mode once LightBox has returned was not saved, and is
    // discarded so that no half-filled row stays in the list.
    std::unique_ptr<TfrmEmpAnaliseManut> frm(new TfrmEmpAnaliseManut(form_->Dono()));
    frm->LightBox();
    if (Editando(ativas()))
        TAbaLista::Descarta(ativas());
}

void TAbaAnaliseAtiva::btnIncAnaliseRiscoClick()
{
    if (!form_->EmpresaGravada())
        return;
    if (!form_->ValidaServico({QStringLiteral("M"), QStringLiteral("S")}))
        return;
    if (!form_->EmpresaAtiva())
        return;
    const auto ds = ativas();
    if (!ds->Active())
        AbreDaEmpresa(ds);
    ds->Append();
    // The link to the company is set here because the dialog's search copies only the analysis and
    // workstation fields.
    ds.EMPCODIGO()->SetValue(CodigoEmpresa());
    mostraDialogo();
}

void TAbaAnaliseAtiva::btnAltAnaliseRiscoClick()
{
    if (!form_->EmpresaAtiva())
        return;
    // Editing an empty list would add a link past the checks of "Novo".
    if (!temLinhaAnalise()) {
        MsgInformacao(QStringLiteral("Sem registro para Editar"));
        return;
    }
    ativas()->Edit();
    mostraDialogo();
}

void TAbaAnaliseAtiva::btnExcAnaliseRiscoClick()
{
    if (!form_->EmpresaAtiva())
        return;
    if (!temLinhaAnalise())
        return;
    if (!MsgConfirma(
            QStringLiteral("Ao Excluir uma analise Ativa na Empresa, poderá ocorrer problemas na visualização dos "
                           "funcionários no módulo Clínico, Confirma a Exclusão?")))
        return;
    // The employees linked to this analysis are read afresh: Close drops the result of an earlier
    // question, and the new code takes effect at Open. A single row is enough to stop the
    // deletion.
    const auto funcionarios = nomesConsulta::cdsFunAnaliseAtiva::De(dmArqConsulta);
    funcionarios->Close();
    funcionarios.Params().ANACODIGO().SetValue(ativas().ANACODIGO()->AsInteger());
    funcionarios->Open();
    if (!funcionarios->IsEmpty()) {
        MsgInformacao(QStringLiteral(
            "Não será possível excluir esta Analise de Risco, pois existem funcionários vinculados à mesma!"));
        return;
    }
    TAbaLista::AplicaExclusao(ativas());
}

void TAbaAnaliseAtiva::btnAltTecAnaliseClick()
{
    btnAltTecAnaliseRiscoClick();
}

void TAbaAnaliseAtiva::btnAltTecAnaliseRiscoClick()
{
    if (!temLinhaAnalise())
        return;
    // The risk-analysis editor opens the analysis on the company for the session's
    // user, in its editing mode (1).
    qv::contratos::risco::AbreAnaliseRisco analise;
    analise.TIPOPARAMETRO = 3;
    analise.EMPCODIGO = CodigoEmpresa();
    analise.USUCODIGO = Sessao.UsuCodigo;
    analise.ANACODIGO = ativas().ANACODIGO()->AsInteger();
    analise.TP1 = 1;
    analise.MODO = 1;
    qv::contratos::Chama(analise);
}

void TAbaAnaliseAtiva::cxGridDBTableView3DblClick()
{
    // Double-clicking follows the button's state, so a user for whom "Visualizar" is disabled does
    // not reach the editor this way either.
    if (btnAltTecAnalise->isEnabled())
        btnAltTecAnaliseRiscoClick();
}

void TAbaAnaliseAtiva::btnLerAssinaAnaliseClick()
{
    if (temLinhaAnalise())
        MostraAssinatura(ativas().ASSINA()->AsString());
}

void TAbaAnaliseAtiva::btnOpeAnaliseRiscoClick()
{
    if (!form_->EmpresaGravada())
        return;
    if (!form_->ValidaServico({QStringLiteral("M"), QStringLiteral("S")}))
        return;
    // A null EMPATIVA passes as active: null and 1 go on, 0 stops here.
    if (!CamposEmpresa().EMPATIVA()->IsNull() && CamposEmpresa().EMPATIVA()->AsInteger() == 0) {
        MsgInformacao(QStringLiteral("Empresa Inativa. Verifique !"));
        return;
    }
    if (!MsgConfirma(QStringLiteral("Confirma a geração completa da Análise de Risco ?")))
        return;
    // The emptiness test below needs an open list, so it is opened for this company if it is not
    // open yet.
    if (!ativas()->Active())
        AbreDaEmpresa(ativas());
    // A company that already has an active analysis is left as it is.
    if (!ativas()->IsEmpty())
        return;
    using qv::contratos::risco::ConfEmpresa;
    ConfEmpresa geracao;
    geracao.pEmpCodigo = CodigoEmpresa();
    geracao.pNovaAnalise = false;
    geracao.pGerarSetor = true;
    geracao.pPostoLocalAmbiente = 1;
    geracao.pAssina = GeraAssinatura(QString());
    // Asked first so that an absent service is not reported as a failed generation: going on to
    // the call below would also show MensagemErro.
    if (!qv::contratos::Disponivel<ConfEmpresa>()) {
        qv::contratos::Chama(geracao); // tells the user the service is not in this version
        return;
    }
    // pRetorno is not filled above; on failure its text is read back from the same object that was
    // passed to the call.
    if (qv::contratos::Chama(geracao))
        MsgInformacao(QStringLiteral("Cadastro Gerado com sucesso!"));
    else
        MensagemErro(geracao.pRetorno, QStringLiteral("Atenção"));
}

// --- TfrmEmpAnaliseManut --------------------------------------------------------------

TfrmEmpAnaliseManut::TfrmEmpAnaliseManut(QWidget* parent)
    : TfrmPadraoFilho(parent, dmArqAdmCadEmpresa->dsEmpAnaliseAtiva)
{
    using C = nomesEmpresa::cdsEmpAnaliseAtiva::Campo;
    setObjectName(QStringLiteral("frmEmpAnaliseManut"));
    frmEmpAnaliseManut = this;
    setWindowTitle(QStringLiteral("Manutenção - Analise de Risco"));
    resize(560, 220);
    ReeditaNaRecusa(true);
    qv::data::TDataSource* fonte = dsLinha;
    QWidget* pnl = Panel2;
    auto* g = new QGridLayout(pnl);
    // The four fields are read-only, so the search button is what fills the row.
    edtDataRealizacao = somenteLeitura(pnl, fonte, "edtDataRealizacao", C::ANADATAREALIZACAO);
    edtDataValidade = somenteLeitura(pnl, fonte, "edtDataValidade", C::ANADATAVALIDADE);
    edtPosCodigo = somenteLeitura(pnl, fonte, "edtPosCodigo", C::POSCODIGO);
    edtPosNome = somenteLeitura(pnl, fonte, "edtPosNome", C::POSNOME);
    // Created with an empty action; LigaBotao gives it its click further down.
    btnPesqAnaliseRisco = BotaoPadrao(pnl, "btnPesqAnaliseRisco", QString(), 1, {}, false);
    btnPesqAnaliseRisco->setIcon(imgPadrao16(1));
    btnPesqAnaliseRisco->setToolTip(QStringLiteral("Pesquisar Analise de Risco"));
    btnPesqAnaliseRisco->setMinimumWidth(0);
    btnPesqAnaliseRisco->setFixedSize(30, 24);
    g->addWidget(new QLabel(QStringLiteral("Data Levantamento"), pnl), 0, 0);
    g->addWidget(new QLabel(QStringLiteral("Data Validade"), pnl), 0, 1);
    g->addWidget(edtDataRealizacao, 1, 0);
    g->addWidget(edtDataValidade, 1, 1);
    g->addWidget(btnPesqAnaliseRisco, 1, 2);
    g->addWidget(new QLabel(QStringLiteral("Posto de Trabalho"), pnl), 2, 0);
    g->addWidget(edtPosCodigo, 3, 0);
    g->addWidget(edtPosNome, 3, 1, 1, 2);
    g->setColumnStretch(1, 1);
    g->setRowStretch(4, 1);
    LigaBotao(btnPesqAnaliseRisco, this, &TfrmEmpAnaliseManut::btnPesqAnaliseRiscoClick);
    // The same analysis twice is the server's to refuse ("Exceção do Servidor");
    // the dialog then stays open on the row.
    Exige({{C::POSNOME, QStringLiteral("Analise de Risco inválida!")}});
}

TfrmEmpAnaliseManut::~TfrmEmpAnaliseManut()
{
    // If a second dialog was constructed meanwhile, the global points to that one and must be left
    // alone.
    if (frmEmpAnaliseManut == this)
        frmEmpAnaliseManut = nullptr;
}

void TfrmEmpAnaliseManut::btnPesqAnaliseRiscoClick()
{
    // The list is opened for the current company before the search window exists, because that
    // window only attaches to it.
    const auto lista = nomesConsulta::cdsAnaliseEmpresa::De(dmArqConsulta);
    lista->Close();
    lista.Params().EMPCODIGO().SetValue(CodigoEmpresa());
    lista->Open();
    int resultado = qv::ui::mrCancel;
    {
        // The window is destroyed at the end of this block, but the list stays open in the data
        // module on its current row, which is the one copied below.
        std::unique_ptr<TfrmAnaliseEmpresaPesquisa> frm(new TfrmAnaliseEmpresaPesquisa(this));
        resultado = frm->ShowModal();
    }
    // Confirming an empty list leaves nothing to copy, so it counts as cancelling.
    if (resultado != qv::ui::mrOk || lista->IsEmpty())
        return;
    const auto ds = ativas();
    // A new row is already in insert mode from btnIncAnaliseRiscoClick and is left so; otherwise
    // the row goes into edit before its fields are set.
    if (!Editando(ds))
        ds->Edit();
    // Each pair is target first, source second. The five go together so that code, dates and
    // workstation in the row describe the same analysis.
    const std::pair<qv::data::TField*, qv::data::TField*> copias[] = {{ds.ANACODIGO(), lista.ANACODIGO()},
        {ds.ANADATAREALIZACAO(), lista.ANADATAREALIZACAO()}, {ds.ANADATAVALIDADE(), lista.ANADATAVALIDADE()},
        {ds.POSCODIGO(), lista.POSCODIGO()}, {ds.POSNOME(), lista.POSNOME()}};
    for (const auto& [campo, escolhido] : copias)
        campo->SetValue(escolhido->Value());
}

// --- TfrmAnaliseEmpresaPesquisa --------------------------------------------------------

TfrmAnaliseEmpresaPesquisa::TfrmAnaliseEmpresaPesquisa(QWidget* parent) : TfrmPadraoPesquisa(parent)
{
    using C = nomesConsulta::cdsAnaliseEmpresa::Campo;
    setObjectName(QStringLiteral("frmAnaliseEmpresaPesquisa"));
    frmAnaliseEmpresaPesquisa = this;
    setWindowTitle(QStringLiteral("Pesquisa de Analise de Risco"));
    resize(760, 420);
    pnlTop->hide();
    // Attaches the dataset without opening it or setting its company; btnPesqAnaliseRiscoClick
    // does both before constructing the window.
    dsDados->SetDataSet(nomesConsulta::cdsAnaliseEmpresa::De(dmArqConsulta));
    grdDados->AddColumn(C::ANARAZAOSOCIAL, QStringLiteral("Razão Social"), 240);
    grdDados->AddColumn(C::POSNOME, QStringLiteral("Posto de Trabalho"), 240);
    grdDados->AddColumn(C::ANADATAREALIZACAO, QStringLiteral("Realização"), 110);
    grdDados->AddColumn(C::ANADATAVALIDADE, QStringLiteral("Validade"), 110);
}

TfrmAnaliseEmpresaPesquisa::~TfrmAnaliseEmpresaPesquisa()
{
    if (frmAnaliseEmpresaPesquisa == this)
        frmAnaliseEmpresaPesquisa = nullptr;
}

#include "moc_analiseativa.cpp"
