/*
 * Maintains the measuring equipment of a núcleo, with the calibrations and the risks of each item,
 * and offers a search for picking one. All the forms work on the same three datasets of the
 * general registration module, so the current row is their shared state. The pattern is the same
 * throughout: the calling button puts a row into insert or edit and fills its key, then a child
 * dialog edits that row and validates it. Calibrations and risks are handed over together with the
 * equipment dataset, through which they are applied. The search can also create an equipment and
 * then reload itself on the new code.
 */
#include "risk/cadastros/equipamento.h"

#include "core/catalog/ArqCadastroGeral.h"
#include "core/catalog/ArqConsulta.h"
#include "core/datamodules/ArqCadastroGeral.h"
#include "core/datamodules/ArqConsulta.h"
#include "core/forms/abalista.h"
#include "core/forms/painelcampos.h"
#include "core/registro/telas.h"
#include "core/session/sessao.h"
#include "core/util/cursor.h"
#include "core/util/mensagens.h"
#include "platform/data/dataset.h"
#include "platform/data/datasethelpers.h"
#include "platform/ui/controls.h"
#include "platform/ui/dbcontrols.h"
#include "platform/ui/dbgrid.h"
#include "platform/ui/pagecontrol.h"
#include "risk/comum/comum.h"
#include "risk/pesquisas/agenteriscopesquisa.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QScopeGuard>
#include <QVBoxLayout>

#include <memory>

using qv::data::TClientDataSet;
namespace ncg = catalogo::ArqCadastroGeral;
namespace ncs = catalogo::ArqConsulta;

namespace {

// Each group of buttons carries the number of its own section; the Incluir button of the search
// carries the equipment one as well.
constexpr int kTelaEquipamento = 4002001;
constexpr int kTelaCalibracao = 4002002;
constexpr int kTelaRisco = 4002003;

// Returns the module's dataset itself, so the list, the dialogs and the search all see and move
// the same current row.
TClientDataSet* equipamentos()
{
    return ncg::cdsEquipamento::De(dmArqCadastroGeral).get();
}
TClientDataSet* calibracoes()
{
    return ncg::cdsEquCalibracao::De(dmArqCadastroGeral).get();
}
TClientDataSet* riscosDoEquipamento()
{
    return ncg::cdsEquRisco::De(dmArqCadastroGeral).get();
}

// The núcleo's equipment by name (part of it) or by code.
void abreEquipamentos(int nucleo, int tipo, const QVariant& valor)
{
    const auto equ = ncg::cdsEquipamento::De(dmArqCadastroGeral);
    using K = ncg::dspEquipamento::TIPOPARAMETRO;
    // Closing first makes the new parameters count; any rows loaded before are dropped.
    equ->Close();
    equ.Params().NUCCODIGO().SetValue(nucleo);
    equ.Params().TIPOPARAMETRO().SetValue(tipo);
    // Only the parameter that matches tipo is written. A code also goes as text: 41 is sent as
    // "41".
    if (tipo == K::EQUCODIGO)
        equ.Params().EQUCODIGO().SetValue(valor.toString());
    else
        equ.Params().EQUNOME().SetValue(valor.toString());
    equ->Open();
}

// The detail row takes its equipment's key.
void chaveDoEquipamento(TClientDataSet* detalhe)
{
    // The detail must already be in insert, since the values go straight into its current row, and
    // the equipment must have a current row to copy from. For equipment 41 of núcleo 3, the new
    // row receives 3 and 41.
    const auto equ = ncg::cdsEquipamento::De(dmArqCadastroGeral);
    // The calibrations and the risks of an equipment name its key alike.
    using C = ncg::cdsEquRisco::Campo;
    detalhe->FieldByName(C::NUCCODIGO)->SetValue(equ.NUCCODIGO()->Value());
    detalhe->FieldByName(C::EQUCODIGO)->SetValue(equ.EQUCODIGO()->Value());
}

// The question captioned "Atenção", then the row deleted and the equipment
// applied (a refusal puts it back).
void excluiComPergunta(TClientDataSet* ds, const QString& pergunta)
{
    // The tests run in this order, so an empty list asks nothing.
    if (!qv::data::TemLinhas(ds) || !MsgConfirma(pergunta, QStringLiteral("Atenção")))
        return;
    // The equipment dataset is passed as the one to apply, for a calibration or a risk as much as
    // for an equipment; in the last case both arguments are the same dataset.
    TAbaLista::AplicaExclusao(ds, equipamentos());
}

} // namespace

// --- TfrmEquipamentoCadastro ------------------------------------------------------------

TfrmEquipamentoCadastro::TfrmEquipamentoCadastro(QWidget* parent) : TfrmPadrao(parent)
{
    using E = ncg::cdsEquipamento::Campo;
    setObjectName(QStringLiteral("frmEquipamentoCadastro"));
    SetCaption(QStringLiteral("Cadastro - Equipamentos"));
    resize(820, 600);
    auto* lay = new QVBoxLayout(this);
    pcEquipamento = new qv::ui::TPageControl(this);
    pcEquipamento->setObjectName(QStringLiteral("pcEquipamento"));
    tsEquipamento = new qv::ui::TTabSheet(pcEquipamento, QStringLiteral("Equipamentos"));
    tsEquipamento->setObjectName(QStringLiteral("tsEquipamento"));
    lay->addWidget(pcEquipamento, 1);
    auto* le = new QVBoxLayout(tsEquipamento);
    auto* pnlLista = PainelPadrao(tsEquipamento, "pnlEquipamentos");
    // TAbaLista is a local helper that builds the grid and the buttons into the panel. The members
    // keep pointers to what it made, and the helper itself ends with the constructor.
    TAbaLista lista(pnlLista, dmArqCadastroGeral->DataSource(QStringLiteral("dsEquipamento")), "grdEquipamento",
        {.somenteLeitura = true});
    grdEquipamento = lista.grade;
    grdEquipamento->AddColumn(E::EQUCODIGO, QStringLiteral("Código"), 70);
    grdEquipamento->AddColumn(E::EQUNOME, QStringLiteral("Equipamento"), 340);
    grdEquipamento->AddColumn(E::EQUFABRICANTE, QStringLiteral("Fabricante"), 280);
    grdEquipamento->setSelectionBehavior(QAbstractItemView::SelectRows);
    grdEquipamento->TitleClickOrders = true;
    btnIncEquipamento = lista.Botao("btnIncEquipamento", QStringLiteral("Novo"), kTelaEquipamento, this,
        &TfrmEquipamentoCadastro::btnIncEquipamentoClick, CorBotaoNovo(), 0);
    btnAltEquipamento = lista.Botao("btnAltEquipamento", QStringLiteral("Editar"), kTelaEquipamento, this,
        &TfrmEquipamentoCadastro::btnAltEquipamentoClick, CorBotaoEditar(), 2);
    btnExcEquipamento = lista.Botao("btnExcEquipamento", QStringLiteral("Excluir"), kTelaEquipamento, this,
        &TfrmEquipamentoCadastro::btnExcEquipamentoClick, CorBotaoExcluir(), 3);
    // The stretch factors 3 and 2 share the height: out of 500 free pixels, about 300 go to the
    // equipment list and 200 to the details.
    le->addWidget(pnlLista, 3);

    // The details sit inside the equipment tab, below the list, so the selected equipment stays in
    // view while its calibrations or risks are worked on.
    pcDetalhes = new qv::ui::TPageControl(tsEquipamento);
    pcDetalhes->setObjectName(QStringLiteral("pcDetalhes"));
    tsCalibracao = new qv::ui::TTabSheet(pcDetalhes, QStringLiteral("Calibrações"));
    tsCalibracao->setObjectName(QStringLiteral("tsCalibracao"));
    tsRisco = new qv::ui::TTabSheet(pcDetalhes, QStringLiteral("Riscos "));
    tsRisco->setObjectName(QStringLiteral("tsRisco"));
    le->addWidget(pcDetalhes, 2);
    // Nothing in this form opens the calibration or the risk dataset; both grids show whatever the
    // module's data sources hold.
    TAbaLista cal(tsCalibracao, dmArqCadastroGeral->DataSource(QStringLiteral("dsEquCalibracao")), "grdCalibracao",
        {.somenteLeitura = true});
    grdCalibracao = cal.grade;
    grdCalibracao->AddColumn(
        ncg::cdsEquCalibracao::Campo::CALDATACALIBRACAO, QStringLiteral("Data de Calibração"), 140);
    grdCalibracao->AddColumn(ncg::cdsEquCalibracao::Campo::CALVALIDADE, QStringLiteral("Validade"), 140);
    grdCalibracao->AddColumn(ncg::cdsEquCalibracao::Campo::CALEMPCALIBRADOR, QStringLiteral("Calibrador"), 360);
    btnIncCalibracao = cal.Botao("btnIncCalibracao", QStringLiteral("Novo"), kTelaCalibracao, this,
        &TfrmEquipamentoCadastro::btnIncCalibracaoClick, CorBotaoNovo(), 0);
    btnAltCalibracao = cal.Botao("btnAltCalibracao", QStringLiteral("Editar"), kTelaCalibracao, this,
        &TfrmEquipamentoCadastro::btnAltCalibracaoClick, CorBotaoEditar(), 2);
    btnExcCalibracao = cal.Botao("btnExcCalibracao", QStringLiteral("Excluir"), kTelaCalibracao, this,
        &TfrmEquipamentoCadastro::btnExcCalibracaoClick, CorBotaoExcluir(), 3);
    // The two columns are the descriptions stored in the risk row by TfrmEquRiscoCadastro, not its
    // codes.
    TAbaLista ris(
        tsRisco, dmArqCadastroGeral->DataSource(QStringLiteral("dsEquRisco")), "grdRisco", {.somenteLeitura = true});
    grdRisco = ris.grade;
    grdRisco->AddColumn(ncg::cdsEquRisco::Campo::RISDESCRICAO, QStringLiteral("Risco"), 200);
    grdRisco->AddColumn(ncg::cdsEquRisco::Campo::AGTDESCRICAO, QStringLiteral("Agente"), 440);
    grdRisco->TitleClickOrders = true;
    btnIncRisco = ris.Botao("btnIncRisco", QStringLiteral("Novo"), kTelaRisco, this,
        &TfrmEquipamentoCadastro::btnIncRiscoClick, CorBotaoNovo(), 0);
    btnAltRisco = ris.Botao("btnAltRisco", QStringLiteral("Editar"), kTelaRisco, this,
        &TfrmEquipamentoCadastro::btnAltRiscoClick, CorBotaoEditar(), 2);
    btnExcRisco = ris.Botao("btnExcRisco", QStringLiteral("Excluir"), kTelaRisco, this,
        &TfrmEquipamentoCadastro::btnExcRiscoClick, CorBotaoExcluir(), 3);

    auto* rodape = PainelPadrao(this, "pnlRodape");
    auto* lr = new QHBoxLayout(rodape);
    lr->setContentsMargins(0, 4, 0, 0);
    lr->addStretch(1);
    btnFechar = Botao(rodape, "btnFechar", QStringLiteral("Sair"), 1, &TfrmEquipamentoCadastro::btnFecharClick);
    btnFechar->setIcon(imgPadrao16(6));
    lr->addWidget(btnFechar);
    lay->addWidget(rodape);
}

// Returns to the first tabs and reloads the list from the session's núcleo at every showing, which
// also discards a narrower result left by a search on the same dataset.
void TfrmEquipamentoCadastro::FormShow(QObject* sender)
{
    TfrmPadrao::FormShow(sender);
    pcEquipamento->SetActivePage(tsEquipamento);
    pcDetalhes->SetActivePage(tsCalibracao);
    abreEquipamentos(Sessao.NucCodigo, ncg::dspEquipamento::TIPOPARAMETRO::EQUNOME, QString());
}

void TfrmEquipamentoCadastro::btnIncEquipamentoClick()
{
    const auto equ = ncg::cdsEquipamento::De(dmArqCadastroGeral);
    // Insert needs an open dataset, so a closed list is loaded first.
    if (!equ->Active())
        abreEquipamentos(Sessao.NucCodigo, ncg::dspEquipamento::TIPOPARAMETRO::EQUNOME, QString());
    equ->Insert();
    // The key is filled here because the dialog cannot do it: its code field is read-only and the
    // núcleo is not among its fields.
    equ.NUCCODIGO()->SetAsInteger(Sessao.NucCodigo);
    equ.EQUCODIGO()->SetAsInteger(0);
    // The dialog is a temporary, destroyed as soon as Executa() returns; the row itself stays in
    // the shared dataset.
    TfrmEquipamentoManut(this).Executa();
}

void TfrmEquipamentoCadastro::btnAltEquipamentoClick()
{
    if (!qv::data::TemLinhas(equipamentos()))
        return;
    // The row goes into edit before the dialog is built, because the dialog works on the current
    // row and does not choose one.
    equipamentos()->Edit();
    TfrmEquipamentoManut(this).Executa();
}

void TfrmEquipamentoCadastro::btnExcEquipamentoClick()
{
    excluiComPergunta(equipamentos(), QStringLiteral("Confirma a exclusão do Equipamento?"));
}

void TfrmEquipamentoCadastro::btnIncCalibracaoClick()
{
    // A calibration cannot exist without its equipment, so with no equipment in the list the
    // button does nothing.
    if (!qv::data::TemLinhas(equipamentos()))
        return;
    // Insert comes before the key: in the reverse order the key would be written to the
    // calibration that was current, not to the new one.
    calibracoes()->Insert();
    chaveDoEquipamento(calibracoes());
    TfrmEquCalibracaoCadastro(this).Executa();
}

void TfrmEquipamentoCadastro::btnAltCalibracaoClick()
{
    // Only the calibration is tested here, since the row being edited already has its equipment's
    // key.
    if (!qv::data::TemLinhas(calibracoes()))
        return;
    calibracoes()->Edit();
    TfrmEquCalibracaoCadastro(this).Executa();
}

void TfrmEquipamentoCadastro::btnExcCalibracaoClick()
{
    excluiComPergunta(calibracoes(), QStringLiteral("Confirma a Exclusão da Calibração?"));
}

void TfrmEquipamentoCadastro::btnIncRiscoClick()
{
    if (!qv::data::TemLinhas(equipamentos()))
        return;
    // As with a calibration, the new row must exist before it takes the key of the current
    // equipment.
    riscosDoEquipamento()->Insert();
    chaveDoEquipamento(riscosDoEquipamento());
    TfrmEquRiscoCadastro(this).Executa();
}

void TfrmEquipamentoCadastro::btnAltRiscoClick()
{
    if (!qv::data::TemLinhas(riscosDoEquipamento()))
        return;
    riscosDoEquipamento()->Edit();
    TfrmEquRiscoCadastro(this).Executa();
}

void TfrmEquipamentoCadastro::btnExcRiscoClick()
{
    excluiComPergunta(riscosDoEquipamento(), QStringLiteral("Confirma a Exclusão do Risco?"));
}

void TfrmEquipamentoCadastro::btnFecharClick()
{
    Close();
}

// --- TfrmEquipamentoManut ---------------------------------------------------------------

TfrmEquipamentoManut::TfrmEquipamentoManut(QWidget* parent) : TfrmPadraoFilho(parent, equipamentos())
{
    using E = ncg::cdsEquipamento::Campo;
    setObjectName(QStringLiteral("frmEquipamentoManut"));
    SetCaption(QStringLiteral("Manutenção - Equipamentos"));
    // Without a close button in the title bar, the dialog is normally ended through its own
    // buttons, which settle the pending row.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    resize(560, 320);
    // The layout has two columns and Quebra() starts a new line; a trailing 2 makes a field take
    // both columns, so the code stands alone and the others use the full width.
    Campos(2)
        .Campo({E::EQUCODIGO, QStringLiteral("Código"), 9})
        .Quebra()
        .Campo({E::EQUNOME, QStringLiteral("Equipamento"), 60}, 2)
        .Quebra()
        .Campo({E::EQUFABRICANTE, QStringLiteral("Fabricante"), 60}, 2)
        .Quebra()
        .Campo({E::EQUDESCRICAO, QStringLiteral("Descrição"), 0, {}, TipoCampo::Memo}, 2);
    Campos().Monta();
    // The code is shown but never typed: read-only blocks changes and NoFocus keeps the Tab key
    // from stopping on it.
    if (auto* codigo = Campos().Controle<qv::ui::TDBEdit>(E::EQUCODIGO)) {
        codigo->setReadOnly(true);
        codigo->setFocusPolicy(Qt::NoFocus);
    }
    edtEquNome = Campos().Controle<qv::ui::TDBEdit>(E::EQUNOME);
    // The control must already have been looked up, as it goes into the rule together with the
    // message. The name is the only field required here.
    Exige({{E::EQUNOME, QStringLiteral("Equipamento inválidos"), edtEquNome}});
}

// Creates an equipment from outside the registration form and returns its code. pEquCodigo is
// written only when the result is true, so a caller must not use it after a false.
bool TfrmEquipamentoManut::IncluirEquipamento(int& pEquCodigo)
{
    const auto equ = ncg::cdsEquipamento::De(dmArqCadastroGeral);
    // The dataset may never have been opened when the call comes from a search, and Insert needs
    // it open. The lookup goes by code, with -1, instead of loading the list by name.
    if (!equ->Active())
        abreEquipamentos(Sessao.NucCodigo, ncg::dspEquipamento::TIPOPARAMETRO::EQUCODIGO, -1);
    equ->Insert();
    equ.NUCCODIGO()->SetAsInteger(Sessao.NucCodigo);
    equ.EQUCODIGO()->SetAsInteger(0);
    // There is no form to serve as parent, since the function runs without an instance.
    TfrmEquipamentoManut dlg(nullptr);
    if (dlg.Executa() != qv::ui::mrOk || equ->IsEmpty())
        return false;
    // Read after the dialog has ended, because the row went in with code 0 and the value wanted is
    // the one it holds after saving.
    pEquCodigo = equ.EQUCODIGO()->AsInteger();
    return true;
}

// --- TfrmEquCalibracaoCadastro ----------------------------------------------------------

TfrmEquCalibracaoCadastro::TfrmEquCalibracaoCadastro(QWidget* parent)
    : TfrmPadraoFilho(parent, calibracoes(), equipamentos())
{
    // The base receives the calibration as the row to edit and the equipment as its second
    // dataset, the same pair that excluiComPergunta uses for a deletion.
    setObjectName(QStringLiteral("frmEquCalibracaoCadastro"));
    SetCaption(QStringLiteral("Cadastro - Calibrações"));
    resize(460, 170);
    Campos(2)
        .Campo({ncg::cdsEquCalibracao::Campo::CALDATACALIBRACAO, QStringLiteral("Calibração"), 0, {}, TipoCampo::Data})
        .Campo({ncg::cdsEquCalibracao::Campo::CALVALIDADE, QStringLiteral("Validade"), 0, {}, TipoCampo::Data})
        .Quebra()
        .Campo({ncg::cdsEquCalibracao::Campo::CALEMPCALIBRADOR, QStringLiteral("Calibrador"), 60}, 2);
    Campos().Monta();
}

// Refuses the row when either date is missing; the calibrator may stay empty. The focus has to
// move before the fields are read, otherwise a date just typed would still be only in the control
// and would count as null.
bool TfrmEquCalibracaoCadastro::Valida()
{
    // The date being typed is stored once the focus leaves it.
    btnGravar->setFocus(Qt::OtherFocusReason);
    Campos().Controle(ncg::cdsEquCalibracao::Campo::CALDATACALIBRACAO)->clearFocus();
    const auto cal = ncg::cdsEquCalibracao(Linha());
    // Each entry holds the condition that refuses the row, its message and the control concerned.
    return Confere({{cal.CALDATACALIBRACAO()->IsNull(), QStringLiteral("Data de Calibração inválida!"),
                        Campos().Controle(ncg::cdsEquCalibracao::Campo::CALDATACALIBRACAO)},
        {cal.CALVALIDADE()->IsNull(), QStringLiteral("Data de Validade inválida!"),
            Campos().Controle(ncg::cdsEquCalibracao::Campo::CALVALIDADE)}});
}

// --- TfrmEquRiscoCadastro ---------------------------------------------------------------

QStringList TfrmEquRiscoCadastro::TiposRisco()
{
    // The order matters: the constructor pairs each name by position with the values "1" to "5",
    // so "Químico", the second, is stored as 2. The same text is saved in RISDESCRICAO and given
    // to the agent search, so reordering or renaming an entry affects saved rows and the search.
    return {QStringLiteral("Físico"), QStringLiteral("Químico"), QStringLiteral("Biológico"),
        QStringLiteral("Ergonômico"), QStringLiteral("Acidente")};
}

TfrmEquRiscoCadastro::TfrmEquRiscoCadastro(QWidget* parent)
    : TfrmPadraoFilho(parent, riscosDoEquipamento(), equipamentos())
{
    setObjectName(QStringLiteral("frmEquRiscoCadastro"));
    SetCaption(QStringLiteral("Cadastro - Riscos"));
    resize(560, 230);
    rgRisco = new qv::ui::TDBRadioGroup(QStringLiteral("Risco "), Panel2);
    rgRisco->setObjectName(QStringLiteral("rgRisco"));
    rgRisco->SetItems(TiposRisco());
    rgRisco->SetColumns(5);
    // One value for each caption of TiposRisco(), in the same order; the two lists must keep the
    // same length.
    rgRisco->SetValues(
        {QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3"), QStringLiteral("4"), QStringLiteral("5")});
    rgRisco->SetDataSource(dsLinha);
    rgRisco->SetDataField(ncg::cdsEquRisco::Campo::RISCODIGO);
    // The data binding covers only RISCODIGO; this handler adds the type's name to the row.
    connect(rgRisco, &qv::ui::TRadioGroup::OnClick, this, [this] { Protegido([this] { rgRiscoClick(); }); });
    edtAgtCodigo = new qv::ui::TDBEdit(Panel2);
    edtAgtCodigo->setObjectName(QStringLiteral("edtAgtCodigo"));
    edtAgtCodigo->SetDataSource(dsLinha);
    edtAgtCodigo->SetDataField(ncg::cdsEquRisco::Campo::AGTCODIGO);
    // The code can come only from the agent search, which fills the code and the description
    // together. A read-only edit still receives keys, so the Enter handled by eventFilter() works.
    edtAgtCodigo->setReadOnly(true);
    edtAgtCodigo->setMaximumWidth(90);
    edtAgtCodigo->installEventFilter(this);
    btnPesquisarAgente
        = qv::risk::BotaoPesquisa(Panel2, "btnPesquisarAgente", QStringLiteral("Pesquisar Agente de Risco"));
    LigaBotao(btnPesquisarAgente, this, &TfrmEquRiscoCadastro::btnPesquisarAgenteClick);
    edtAgtDescricao
        = qv::risk::CampoMostrado(Panel2, "edtAgtDescricao", dsLinha, ncg::cdsEquRisco::Campo::AGTDESCRICAO);
    // The code and its search button share one widget so that they take a single cell of the
    // layout.
    auto* codigo = new QWidget(Panel2);
    auto* lc = new QHBoxLayout(codigo);
    lc->setContentsMargins(0, 0, 0, 0);
    lc->addWidget(edtAgtCodigo);
    lc->addWidget(btnPesquisarAgente);
    // Three columns: the risk types fill the first line, and on the second the code takes one and
    // the description two.
    Campos(3)
        .Widget(QString(), rgRisco, 3)
        .Quebra()
        .Widget(QStringLiteral("Código"), codigo)
        .Widget(QStringLiteral("Agente"), edtAgtDescricao, 2);
    Campos().Monta();
}

// Keeps the stored name in step with the chosen type: clicking the third option leaves RISCODIGO
// at 3 and RISDESCRICAO at "Biológico", the text shown in the equipment's risk grid.
void TfrmEquRiscoCadastro::rgRiscoClick()
{
    const QString tipo = rgRisco->SelectedCaption();
    // With no option marked there is no name to store, and the row is not put into edit for
    // nothing.
    if (tipo.isEmpty())
        return;
    const ncg::cdsEquRisco r(Linha());
    // A new row is already in insert, so Edit is called only when the row is merely being browsed.
    if (!qv::data::Editando(r))
        r->Edit();
    r.RISDESCRICAO()->SetAsString(tipo);
}

// Needs a risk type first, because the search is restricted by its name. A cancelled search, or
// one that ends without a row, leaves the current agent untouched.
void TfrmEquRiscoCadastro::btnPesquisarAgenteClick()
{
    const QString tipo = rgRisco->SelectedCaption();
    if (tipo.isEmpty()) {
        MensagemErro(QStringLiteral("Selecione um Risco!"), QStringLiteral("Atenção"));
        rgRisco->setFocus(Qt::OtherFocusReason);
        return;
    }
    // The agent search of the risk analysis: the risk type's name and no units
    // of measure.
    TfrmAgenteRiscoPesquisa pesquisa(this, tipo, false);
    if (pesquisa.exec() != QDialog::Accepted)
        return;
    // The search dialog leaves the chosen agent as the current row of the query module's dataset,
    // and it is read from there.
    const auto agente = ncs::cdsAgenteRisco::De(dmArqConsulta);
    if (!agente->Active() || agente->IsEmpty())
        return;
    const ncg::cdsEquRisco r(Linha());
    if (!qv::data::Editando(r))
        r->Edit();
    // Code and description are copied together, since Valida() requires both and the grid shows
    // the description.
    r.AGTCODIGO()->SetValue(agente.AGTCODIGO()->Value());
    r.AGTDESCRICAO()->SetValue(agente.AGTDESCRICAO()->Value());
}

// Enter on an empty code opens the agent search and is consumed. With a code already present the
// key goes on to the base class and keeps its usual effect.
bool TfrmEquRiscoCadastro::eventFilter(QObject* o, QEvent* e)
{
    if (o == edtAgtCodigo && e->type() == QEvent::KeyPress) {
        const int k = static_cast<QKeyEvent*>(e)->key();
        if ((k == Qt::Key_Return || k == Qt::Key_Enter) && edtAgtCodigo->text().trimmed().isEmpty()) {
            Protegido([this] { btnPesquisarAgenteClick(); });
            return true;
        }
    }
    return TfrmPadraoFilho::eventFilter(o, e);
}

// A type must be marked and both agent fields filled; a text made only of spaces counts as empty.
// The type is tested first, as the agent search depends on it.
bool TfrmEquRiscoCadastro::Valida()
{
    const ncg::cdsEquRisco r(Linha());
    return Confere({{rgRisco->ItemIndex() < 0, QStringLiteral("Selecione um Risco!"), rgRisco},
        {r.AGTCODIGO()->AsString().trimmed().isEmpty() || r.AGTDESCRICAO()->AsString().trimmed().isEmpty(),
            QStringLiteral("Agente inválido"), edtAgtCodigo}});
}

// --- TfrmEquipamentoPesquisa ------------------------------------------------------------

TfrmEquipamentoPesquisa::TfrmEquipamentoPesquisa(QWidget* parent, int NucCodigo)
    : TfrmPadraoPesquisa(parent), iNucCodigo(NucCodigo > 0 ? NucCodigo : Sessao.NucCodigo)
{
    // A núcleo code of zero or less stands for the session's own: 7 searches núcleo 7, and 0
    // searches Sessao.NucCodigo.
    setObjectName(QStringLiteral("frmEquipamentoPesquisa"));
    SetCaption(QStringLiteral("Pesquisa - Equipamentos"));
    // This is the same dataset the registration form lists, so a search here also replaces the
    // rows shown there.
    cdsEquipamento = equipamentos();
    dsDados->SetDataSet(cdsEquipamento);
    // The choice of search field is hidden because btnPesquisarClick always searches by name.
    cbxPesquisa->hide();
    grdDados->AddColumn(ncg::cdsEquipamento::Campo::EQUNOME, QStringLiteral("Equipamento"), 560);
    qv::ui::SetTag(btnIncluir, kTelaEquipamento);
    btnIncluir->show();
    TfrmPadrao::LigaBotao(btnPesquisar, this, &TfrmEquipamentoPesquisa::btnPesquisarClick);
    TfrmPadrao::LigaBotao(btnIncluir, this, &TfrmEquipamentoPesquisa::btnIncluirClick);
}

void TfrmEquipamentoPesquisa::btnPesquisarClick()
{
    abreEquipamentos(iNucCodigo, ncg::dspEquipamento::TIPOPARAMETRO::EQUNOME, edtPesquisa->text());
}

// Creates an equipment and then reloads the list by its code, so that the new item is what the
// search offers. When the inclusion is cancelled, the function returns before any reload.
void TfrmEquipamentoPesquisa::btnIncluirClick()
{
    int codigo = 0;
    if (!TfrmEquipamentoManut::IncluirEquipamento(codigo))
        return;
    // The wait cursor starts only after the inclusion dialog has closed, so it covers just the
    // reload; the guard restores the arrow even if that fails.
    CursorTela(Qt::WaitCursor);
    const auto seta = qScopeGuard([] { CursorTela(Qt::ArrowCursor); });
    abreEquipamentos(iNucCodigo, ncg::dspEquipamento::TIPOPARAMETRO::EQUCODIGO, codigo);
}

#include "moc_equipamento.cpp"
