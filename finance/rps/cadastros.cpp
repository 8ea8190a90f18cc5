/*
 * Keeps two registers on top of TfrmPadraoCadastro: the ISS rate of each municipality, and the
 * service groups with their services. Each form points at sets owned by a data module, reopens
 * them for the session's núcleo when shown, and lets the base class do the general work of the
 * save, adding its own checks before it. A municipality enters the row through the IBGE search,
 * after which the rate is typed. Groups take a separate path, since nomeiaGrupo posts and applies
 * them at once, while services go through the maintenance page and the save button.
 */
#include "finance/rps/cadastros.h"

#include "core/catalog/ArqCadastroGeral.h"
#include "core/catalog/ArqConsulta.h"
#include "core/datamodules/ArqCadastroGeral.h"
#include "core/datamodules/ArqConsulta.h"
#include "core/forms/painelcampos.h"
#include "core/session/sessao.h"
#include "core/util/mensagens.h"
#include "finance/catalog/ArqFinanceiro.h"
#include "finance/comum/cadastros.h"
#include "finance/datamodules/ArqFinanceiro.h"
#include "finance/rps/pesquisas.h"
#include "platform/data/dataset.h"
#include "platform/data/datasethelpers.h"
#include "platform/ui/controls.h"
#include "platform/ui/dbcontrols.h"
#include "platform/ui/dbgrid.h"
#include "platform/ui/pagecontrol.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QSplitter>
#include <QVBoxLayout>

namespace nf = catalogo::ArqFinanceiro;
namespace nc = catalogo::ArqConsulta;
namespace ng = catalogo::ArqCadastroGeral;

namespace {

// Screen numbers, used as the tags of the forms and their buttons. The header writes them with a
// leading zero, which must not be copied here: C++ would read 07001002 as octal.
constexpr int kTelaCidadeISS = 7001002;
constexpr int kTelaServico = 1001019;
// Checked after trimming, and inclusive: 60 characters pass, 61 are refused.
constexpr int kTamanhoDescricaoGrupo = 60;

// What the IBGE list gave, shown as it is (tag 1: the tidying of names leaves it alone).
void somenteLeitura(qv::ui::TDBEdit* e)
{
    e->setReadOnly(true);
    e->setFocusPolicy(Qt::NoFocus);
    qv::ui::SetTag(e, 1);
}

// A field name that finds no TDBEdit is passed over silently, so a wrong name would leave the
// field open to typing.
void somenteLeitura(TPainelCampos& campos, const QString& campo)
{
    if (auto* e = campos.Controle<qv::ui::TDBEdit>(campo))
        somenteLeitura(e);
}

} // namespace

// --- TfrmCadCidadeISS ----------------------------------------------------------------

TfrmCadCidadeISS::TfrmCadCidadeISS(QWidget* parent) : TfrmPadraoCadastro(parent)
{
    using C = nf::cdsCidade::Campo;
    setObjectName(QStringLiteral("frmCadCidadeISS"));
    SetCaption(QStringLiteral("Cadastro - ISS de Cidades"));
    SetTag(kTelaCidadeISS);
    qv::finance::MarcaBotoesCadastro(this, kTelaCidadeISS);
    // The set belongs to the finance module; the form only borrows the pointer, so changes made
    // here are seen by others that use the same set.
    cdsCidade = dmArqFinanceiro->cdsCidade;
    dsDados->SetDataSet(cdsCidade);
    cbxTipoPesquisa->SetItems({QStringLiteral("Município")});
    cbxTipoPesquisa->SetItemIndex(0);
    cxGridDados->AddColumns(
        {{C::MUNIBGE, QStringLiteral("Código"), 90}, {C::MUNMUNICIPIO, QStringLiteral("Município"), 360},
            {C::MUNESTADO, QStringLiteral("Estado"), 80}, {C::ISS, QStringLiteral("ISS"), 90}});

    // The municipality's edit is linked by hand so that Lado can place the search button beside
    // it; the other fields are created by Campo. Code and municipality fill the three columns of
    // the first row (1 + 2).
    auto& campos = CamposManutencao(3);
    btnPesqCidade = BotaoPadrao(pnlManutencao, "btnPesqCidade", QString(), 1);
    btnPesqCidade->setIcon(imgPadrao16(1));
    btnPesqCidade->setToolTip(QStringLiteral("Pesquisar Cidade"));
    qv::ui::SetTag(btnPesqCidade, kTelaCidadeISS);
    auto* edtMunicipio = campos.Liga<qv::ui::TDBEdit>("edtMUNMUNICIPIO", C::MUNMUNICIPIO.data());
    campos.Campo({C::MUNIBGE, QStringLiteral("Cod. IBGE"), 9})
        .Widget(QStringLiteral("Municipio"), campos.Lado({edtMunicipio, btnPesqCidade}), 2)
        .Quebra()
        .Campo({C::MUNESTADO, QStringLiteral("Estado"), 20})
        .Campo({C::ISS, QStringLiteral("ISS %"), 10});
    campos.Monta();
    edtMunicipio->setMinimumWidth(320);
    // Code, name and state come from the search and are locked together, which keeps them from the
    // same municipality. The rate stays open to typing.
    somenteLeitura(edtMunicipio);
    somenteLeitura(campos, C::MUNIBGE);
    somenteLeitura(campos, C::MUNESTADO);
    edtISS = campos.Controle<qv::ui::TDBEdit>(C::ISS);
    LigaBotao(btnPesqCidade, this, &TfrmCadCidadeISS::btnPesqCidadeClick);
}

// Searches straight away with whatever the search box holds, after the base class has prepared the
// form.
void TfrmCadCidadeISS::FormShow(QObject* sender)
{
    TfrmPadraoCadastro::FormShow(sender);
    btnPesquisarClick(btnPesquisar);
}

void TfrmCadCidadeISS::btnPesquisarClick(QObject* sender)
{
    TfrmPadraoCadastro::btnPesquisarClick(sender);
    using P = nf::cdsCidade::Param;
    qv::finance::CursorPesquisa cursor(Qt::BusyCursor);
    qv::data::Reabre(cdsCidade, {{P::NUCCODIGO, Sessao.NucCodigo}, {P::MUNMUNICIPIO, edtPesquisa->text()}});
}

// The base class starts the new row, so the núcleo's code can be written only after it. Focus goes
// to the search button because the municipality cannot be typed.
void TfrmCadCidadeISS::btnIncluirClick(QObject* sender)
{
    TfrmPadraoCadastro::btnIncluirClick(sender);
    nf::cdsCidade(cdsCidade).NUCCODIGO()->SetAsInteger(Sessao.NucCodigo);
    btnPesqCidade->setFocus(Qt::OtherFocusReason);
}

void TfrmCadCidadeISS::btnPesqCidadeClick()
{
    TfrmPesqCidadeIBGE pesquisa(this);
    // Only a municipality chosen with OK is copied: a cancelled search leaves the row as it was.
    if (pesquisa.ShowModal() != qv::ui::mrOk || !qv::data::TemLinhas(pesquisa.cdsCidadeIBGE))
        return;
    const nc::cdsCidadeIBGE ibge(pesquisa.cdsCidadeIBGE);
    const nf::cdsCidade cidade(cdsCidade);
    // A row being added or edited stays in that state; Edit is called just for a row that is being
    // browsed.
    if (!qv::data::Editando(cidade.get()))
        cidade->Edit();
    cidade.MUNIBGE()->SetAsString(ibge.MUNIBGE()->AsString());
    cidade.MUNMUNICIPIO()->SetAsString(ibge.MUNMUNICIPIO()->AsString());
    cidade.MUNESTADO()->SetAsString(ibge.MUNESTADO()->AsString());
    edtISS->setFocus(Qt::OtherFocusReason);
}

// A pending edit is checked before the base class saves it. updateData first moves the text still
// sitting in the controls to the row, otherwise the check would read old values. The IBGE code is
// the one tested because it is filled by the search alone; blanks count as empty.
void TfrmCadCidadeISS::btnGravarClick(QObject* sender)
{
    if (qv::data::Editando(cdsCidade)) {
        NormalizaEdits();
        dsDados->updateData();
        if (nf::cdsCidade(cdsCidade).MUNIBGE()->AsString().trimmed().isEmpty()) {
            MsgInformacao(QStringLiteral("Selecione uma Cidade!"));
            btnPesqCidade->setFocus(Qt::OtherFocusReason);
            return;
        }
    }
    TfrmPadraoCadastro::btnGravarClick(sender);
}

// --- TfrmServicoCadastro -------------------------------------------------------------

TfrmServicoCadastro::TfrmServicoCadastro(QWidget* parent) : TfrmPadraoCadastro(parent)
{
    using G = ng::cdsGrupoServico::Campo;
    using C = ng::cdsServico::Campo;
    setObjectName(QStringLiteral("frmServicoCadastro"));
    SetCaption(QStringLiteral("Cadastro - Serviços"));
    resize(960, 600);
    SetTag(kTelaServico);
    qv::finance::MarcaBotoesCadastro(this, kTelaServico);
    cdsGrupoServico = ng::cdsGrupoServico::De(dmArqCadastroGeral).get();
    cdsServico = ng::cdsServico::De(dmArqCadastroGeral).get();
    dsGrupoServico = new qv::data::TDataSource(this);
    dsGrupoServico->setObjectName(QStringLiteral("dsGrupoServico"));
    dsGrupoServico->SetDataSet(cdsGrupoServico);
    dsDados->SetDataSet(cdsServico);
    // There is no search to make here: the groups are loaded whole in FormShow.
    pnlPesquisa->hide();

    // The list page: the groups with their buttons beside the services of the current group.
    pnlGrade->layout()->removeWidget(cxGridDados);
    // The base form's service grid is taken out of its layout and moved into the splitter, with
    // the groups beside it. The splitter then takes the grid's place in pnlGrade.
    auto* divisor = new QSplitter(Qt::Horizontal, pnlGrade);
    divisor->setObjectName(QStringLiteral("splGrupoServico"));
    auto* pnlGrupo = PainelPadrao(divisor, "pnlGrupo");
    auto* lg = new QVBoxLayout(pnlGrupo);
    lg->setContentsMargins(0, 0, 0, 0);
    grdGrupo = new qv::ui::TDBGrid(pnlGrupo);
    grdGrupo->setObjectName(QStringLiteral("grdGrupo"));
    grdGrupo->SetDataSource(dsGrupoServico);
    grdGrupo->AddColumns({{G::GRSDESCRICAO, QStringLiteral("Grupo"), 300}});
    lg->addWidget(grdGrupo, 1);
    auto* botoesGrupo = PainelPadrao(pnlGrupo, "pnlBotoesGrupo");
    auto* lb = new QHBoxLayout(botoesGrupo);
    lb->setContentsMargins(0, 4, 0, 0);
    btnExcGrupo = Botao(botoesGrupo, "btnExcGrupo", QStringLiteral("Excluir"), kTelaServico,
        &TfrmServicoCadastro::btnExcGrupoClick, CorBotaoExcluir());
    btnIncGrupo = Botao(botoesGrupo, "btnIncGrupo", QStringLiteral("Novo"), kTelaServico,
        &TfrmServicoCadastro::btnIncGrupoClick, CorBotaoNovo());
    btnAltGrupo = Botao(botoesGrupo, "btnAltGrupo", QStringLiteral("Editar"), kTelaServico,
        &TfrmServicoCadastro::btnAltGrupoClick, CorBotaoEditar());
    lb->addWidget(btnExcGrupo);
    lb->addWidget(btnIncGrupo);
    lb->addWidget(btnAltGrupo);
    lb->addStretch(1);
    lg->addWidget(botoesGrupo);
    cxGridDados->setParent(divisor);
    cxGridDados->AddColumns({{C::SERNOMEINTERNO, QStringLiteral("Serviço"), 420}});
    // The order of these two calls puts the groups on the left (index 0) and the services on the
    // right (index 1). The stretch factors below address them by these indexes and give the
    // services the larger share, 3 to 2.
    divisor->addWidget(pnlGrupo);
    divisor->addWidget(cxGridDados);
    divisor->setStretchFactor(0, 2);
    divisor->setStretchFactor(1, 3);
    pnlGrade->layout()->addWidget(divisor);

    auto& campos = CamposManutencao(4);
    // Labels and stored values pair up by position ("Sim" with S, "Não" with N; below, the two
    // service types with 1 and 2), so both lists must be changed together.
    auto* rgGeraCobranca = campos.Opcoes("rgSERFLGGERACOBRANCA", QStringLiteral("Gerar Cobrança"),
        {QStringLiteral("Sim"), QStringLiteral("Não")}, {QStringLiteral("S"), QStringLiteral("N")},
        C::SERFLGGERACOBRANCA.data());
    auto* rgTipo = campos.Opcoes("rgSERTIPOSERVICO", QStringLiteral("Tipo do serviço"),
        {QStringLiteral("Medicina do trabalho"), QStringLiteral("Segurança do trabalho")},
        {QStringLiteral("1"), QStringLiteral("2")}, C::SERTIPOSERVICO.data());
    campos.Campo({C::SERNOMEINTERNO, QStringLiteral("Nome Interno"), 60, {}, TipoCampo::Texto}, 3)
        .Campo({C::SERSIGLA, QStringLiteral("Sigla"), 5})
        .Quebra()
        .Campo({C::SERNOMECOMERCIAL, QStringLiteral("Nome Comercial"), 60, {}, TipoCampo::Texto}, 4)
        .Quebra()
        .Campo({C::SERVALOR, QStringLiteral("Valor"), 14})
        .Campo({C::SERFATORMULT, QStringLiteral("Fator Multiplicador"), 10})
        .Widget(QString(), rgGeraCobranca)
        .Widget(QString(), rgTipo)
        .Quebra()
        .Campo({C::SERDETALHE, QStringLiteral("Detalhes"), 0, {}, TipoCampo::Memo}, 4)
        .Quebra()
        .Campo({C::SERDETALHECONTRATO, QStringLiteral("Detalhes para Contrato"), 0, {}, TipoCampo::Memo}, 4);
    campos.Monta();
}

// Reopening the groups is enough: the services are nested in them and come with the group they
// belong to.
void TfrmServicoCadastro::FormShow(QObject* sender)
{
    TfrmPadraoCadastro::FormShow(sender);
    qv::data::Reabre(cdsGrupoServico, {{ng::cdsGrupoServico::Param::NUCCODIGO, Sessao.NucCodigo}});
}

// Expects the current group to be in insert or edit state already, and leaves that state on each
// path, by Cancel or by Post. The box starts with the present description, which is empty for a
// new group. The answer is trimmed before it is measured, so 58 characters with four blanks around
// them are accepted.
void TfrmServicoCadastro::nomeiaGrupo()
{
    const ng::cdsGrupoServico g(cdsGrupoServico);
    QString descricao = g.GRSDESCRICAO()->AsString();
    const bool respondeu
        = InputQuery(QStringLiteral("Manutenção - Grupo de Serviço"), QStringLiteral("Descrição"), descricao);
    descricao = descricao.trimmed();
    // The length message is kept for a real answer; a cancelled box or an empty name ends quietly
    // below.
    if (respondeu && descricao.size() > kTamanhoDescricaoGrupo)
        MsgInformacao(QStringLiteral("A descrição do grupo tem no máximo %1 caracteres.").arg(kTamanhoDescricaoGrupo));
    if (!respondeu || descricao.isEmpty() || descricao.size() > kTamanhoDescricaoGrupo) {
        // Nothing named, nothing kept: a new group goes, an edited one stays as it was.
        g->Cancel();
        return;
    }
    g.GRSDESCRICAO()->SetAsString(descricao);
    g->Post();
    // ApplyUpdates(0) tolerates no error and returns how many occurred. If the server refuses, the
    // pending change is dropped, so the grid does not go on showing a group that was never saved.
    if (g->ApplyUpdates(0) > 0)
        g->CancelUpdates();
}

// The núcleo and the provisional code are written before the box opens, since nomeiaGrupo posts
// the row as it finds it.
void TfrmServicoCadastro::btnIncGrupoClick()
{
    if (!cdsGrupoServico->Active())
        return;
    const ng::cdsGrupoServico g(cdsGrupoServico);
    g->Append();
    g.NUCCODIGO()->SetAsInteger(Sessao.NucCodigo);
    // The server gives the new group its code.
    g.GRSCODIGO()->SetAsInteger(0);
    nomeiaGrupo();
}

// Edit needs a current row, hence the test; nomeiaGrupo then finishes or cancels what is started
// here.
void TfrmServicoCadastro::btnAltGrupoClick()
{
    if (!qv::data::TemLinhas(cdsGrupoServico)) {
        MsgInformacao(QStringLiteral("Não existe registro para editar!"));
        return;
    }
    cdsGrupoServico->Edit();
    nomeiaGrupo();
}

void TfrmServicoCadastro::btnExcGrupoClick()
{
    const ng::cdsGrupoServico g(cdsGrupoServico);
    if (!qv::data::TemLinhas(g.get())) {
        MsgInformacao(QStringLiteral("Não existe registro para excluir !"));
        return;
    }
    if (!MsgConfirma(QStringLiteral("Deseja excluir o registro ?")))
        return;
    // The deletion goes to the server at once. When it is refused, CancelUpdates brings the group
    // back to the list.
    g->Delete();
    if (g->ApplyUpdates(0) > 0)
        g->CancelUpdates();
}

// Replaces the base class's handling without calling it, because a service needs a group to belong
// to: núcleo and group codes are copied from the current group. For that reason the maintenance
// page is opened and focused here as well.
void TfrmServicoCadastro::btnIncluirClick(QObject*)
{
    if (!qv::data::TemLinhas(cdsGrupoServico) || !cdsServico->Active()) {
        MsgInformacao(QStringLiteral("Selecione um Grupo de Serviço!"));
        return;
    }
    const ng::cdsGrupoServico g(cdsGrupoServico);
    const ng::cdsServico s(cdsServico);
    s->Append();
    s.NUCCODIGO()->SetAsInteger(g.NUCCODIGO()->AsInteger());
    s.GRSCODIGO()->SetAsInteger(g.GRSCODIGO()->AsInteger());
    // The server gives the new service its code.
    s.SERCODIGO()->SetAsInteger(0);
    // New services start with "Sim" chosen in "Gerar Cobrança".
    s.SERFLGGERACOBRANCA()->SetAsString(QStringLiteral("S"));
    pcDadosGerais->SetActivePage(tsManutencao);
    if (QWidget* w = CamposManutencao().Controle(ng::cdsServico::Campo::SERNOMEINTERNO))
        w->setFocus(Qt::OtherFocusReason);
}

// Follows the same order as the city form: the controls' text reaches the row first, then the
// internal name is tested, and a blank one keeps the row in edit with the focus on that field.
// With no edit pending, the base class is called directly.
void TfrmServicoCadastro::btnGravarClick(QObject* sender)
{
    if (qv::data::Editando(cdsServico)) {
        NormalizaEdits();
        dsDados->updateData();
        if (ng::cdsServico(cdsServico).SERNOMEINTERNO()->AsString().trimmed().isEmpty()) {
            MsgInformacao(QStringLiteral("Nome Interno inválido!"));
            qv::finance::Foca(CamposManutencao().Controle(ng::cdsServico::Campo::SERNOMEINTERNO));
            return;
        }
    }
    TfrmPadraoCadastro::btnGravarClick(sender);
}
