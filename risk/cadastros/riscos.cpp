#include "risk/cadastros/riscos.h"

#include "core/catalog/ArqCadastroGeral.h"
#include "core/catalog/ArqConsulta.h"
#include "core/datamodules/ArqCadastroGeral.h"
#include "core/datamodules/ArqConsulta.h"
#include "core/forms/abalista.h"
#include "core/forms/painelcampos.h"
#include "core/session/sessao.h"
#include "core/util/mensagens.h"
#include "platform/data/dataset.h"
#include "platform/data/datasethelpers.h"
#include "platform/ui/controls.h"
#include "platform/ui/dbcontrols.h"
#include "platform/ui/dbgrid.h"
#include "platform/ui/pagecontrol.h"
#include "risk/comum/comum.h"

#include <QApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

using qv::data::TClientDataSet;
namespace ncg = catalogo::ArqCadastroGeral;
namespace ncs = catalogo::ArqConsulta;

namespace {

constexpr int kTelaRiscos = 1001011;

TClientDataSet* riscos()
{
    return dmArqCadastroGeral->cdsRisco;
}
TClientDataSet* agentes()
{
    return dmArqCadastroGeral->cdsAgenteRisco;
}
TClientDataSet* unidades()
{
    return dmArqCadastroGeral->cdsUnidadeRisco;
}
TClientDataSet* examesRisco()
{
    return dmArqCadastroGeral->cdsExameRisco;
}
TClientDataSet* quantificacoes()
{
    return dmArqCadastroGeral->cdsUnidadeRiscoLT;
}
TClientDataSet* unidadesMedida()
{
    return ncg::cdsUnidadeMedida::De(dmArqCadastroGeral).get();
}

// A risk saved on the server is current (not one being typed in).
bool riscoAtual()
{
    TClientDataSet* r = riscos();
    return qv::data::TemLinhas(r) && r->State() != qv::data::DataSetState::Insert
        && !r->FieldByName(ncg::cdsRisco::Campo::RISCODIGO)->IsNull();
}

bool agenteAtual()
{
    TClientDataSet* a = agentes();
    return qv::data::TemLinhas(a) && a->State() != qv::data::DataSetState::Insert
        && !a->FieldByName(ncg::cdsAgenteRisco::Campo::AGTCODIGO)->IsNull();
}

QString descricaoRisco()
{
    return qv::data::TemLinhas(riscos()) ? riscos()->FieldByName(ncg::cdsRisco::Campo::RISDESCRICAO)->AsString()
                                         : QString();
}

// Deletes the current row and sends the deletion at once (a refusal puts it back).
void excluiJa(TClientDataSet* ds)
{
    TAbaLista::AplicaExclusao(ds);
}

// Posts the row and sends it at once.
void gravaJa(TClientDataSet* ds)
{
    TAbaLista::Aplica(ds);
}

} // namespace

// --- TfrmRiscosCadastro -----------------------------------------------------------------

TfrmRiscosCadastro::TfrmRiscosCadastro(QWidget* parent) : TfrmPadraoCadastro(parent)
{
    setObjectName(QStringLiteral("frmRiscosCadastro"));
    SetCaption(QStringLiteral("Cadastro - Riscos"));
    resize(860, 620);
    qv::ui::SetTag(btnIncluir, kTelaRiscos);
    qv::risk::MarcaTela({btnAlterar, btnExcluir}, 1);
    dsDados->SetDataSet(riscos());
    pnlPesquisa->hide();
    pnlPesquisa->setEnabled(false);
    cxGridDados->AddColumn(ncg::cdsRisco::Campo::RISDESCRICAO, QStringLiteral("Risco"), 560);

    auto* pnlAgentes = PainelPadrao(pnlManutencao, "pnlAgentes");
    TAbaLista ag(pnlAgentes, dmArqCadastroGeral->dsAgenteRisco, "grdAgente", {.somenteLeitura = true});
    grdAgente = ag.grade;
    grdAgente->AddColumn(ncg::cdsAgenteRisco::Campo::AGTDESCRICAO, QStringLiteral("Agente"), 520);
    grdAgente->AddColumn(ncg::cdsAgenteRisco::Campo::AGTCODFATRIS, QStringLiteral("Código eSocial"), 120);
    btnIncAgente = ag.Botao(
        "btnIncAgente", QStringLiteral("Novo"), 1, this, &TfrmRiscosCadastro::btnIncAgenteClick, CorBotaoNovo(), 0);
    btnAltAgente = ag.Botao(
        "btnAltAgente", QStringLiteral("Editar"), 1, this, &TfrmRiscosCadastro::btnAltAgenteClick, CorBotaoEditar(), 2);
    btnExcAgente = ag.Botao("btnExcAgente", QStringLiteral("Excluir"), 1, this, &TfrmRiscosCadastro::btnExcAgenteClick,
        CorBotaoExcluir(), 3);
    auto* pnlUnidades = PainelPadrao(pnlManutencao, "pnlUnidades");
    TAbaLista un(pnlUnidades, dmArqCadastroGeral->dsUnidadeRisco, "grdUnidade", {.somenteLeitura = true});
    grdUnidade = un.grade;
    grdUnidade->AddColumn(ncg::cdsUnidadeRisco::Campo::UNIDESCRICAO, QStringLiteral("Unidade de Medida"), 300);
    grdUnidade->AddColumn(ncg::cdsUnidadeRisco::Campo::RIUTIPOLT, QStringLiteral("T. L. T"), 70);
    grdUnidade->AddColumn(
        ncg::cdsUnidadeRisco::Campo::RIULIMITETOLERANCIA, QStringLiteral("Limite de Tolerância"), 160);
    btnIncUnidade = un.Botao(
        "btnIncUnidade", QStringLiteral("Novo"), 1, this, &TfrmRiscosCadastro::btnIncUnidadeClick, CorBotaoNovo(), 0);
    btnAltUnidade = un.Botao("btnAltUnidade", QStringLiteral("Editar"), 1, this,
        &TfrmRiscosCadastro::btnAltUnidadeClick, CorBotaoEditar(), 2);
    btnExcUnidade = un.Botao("btnExcUnidade", QStringLiteral("Excluir"), 1, this,
        &TfrmRiscosCadastro::btnExcUnidadeClick, CorBotaoExcluir(), 3);
    CamposManutencao(1)
        .Campo({ncg::cdsRisco::Campo::RISDESCRICAO, QStringLiteral("Risco"), 60})
        .Widget(QStringLiteral("Agentes de Risco"), pnlAgentes)
        .Widget(QStringLiteral("Unidades de Medida"), pnlUnidades);
    CamposManutencao().Monta();
}

void TfrmRiscosCadastro::FormShow(QObject* sender)
{
    TfrmPadraoCadastro::FormShow(sender);
    qv::data::Reabre(riscos(), {{ncg::cdsRisco::Param::CLICODIGO, Sessao.CliCodigo}});
}

void TfrmRiscosCadastro::btnIncluirClick(QObject* sender)
{
    TfrmPadraoCadastro::btnIncluirClick(sender);
    riscos()->FieldByName(ncg::cdsRisco::Campo::CLICODIGO)->SetAsInteger(Sessao.CliCodigo);
}

void TfrmRiscosCadastro::btnIncAgenteClick()
{
    if (!agentes()->Active() || !riscoAtual()) {
        MsgInformacao(QStringLiteral("Finalize a inclusão do Risco para incluir os Agentes. Verifique !"));
        return;
    }
    agentes()->Append();
    const auto a = ncg::cdsAgenteRisco(agentes());
    a.AGTCODIGO()->SetAsInteger(-1);
    a.CLICODIGO()->SetValue(riscos()->FieldByName(ncg::cdsRisco::Campo::CLICODIGO)->Value());
    a.RISCODIGO()->SetValue(riscos()->FieldByName(ncg::cdsRisco::Campo::RISCODIGO)->Value());
    TfrmAgenteRiscoManut::Abre(this);
}

void TfrmRiscosCadastro::btnAltAgenteClick()
{
    if (!agentes()->Active() || !riscoAtual() || !qv::data::TemLinhas(agentes())) {
        MsgInformacao(QStringLiteral("Finalize a edição do Risco para alterar os Agentes. Verifique !"));
        return;
    }
    agentes()->Edit();
    TfrmAgenteRiscoManut::Abre(this);
}

void TfrmRiscosCadastro::btnExcAgenteClick()
{
    if (!agenteAtual() || !riscoAtual()) {
        MsgInformacao(QStringLiteral("Selecione um registro antes de Excluir!"));
        return;
    }
    excluiJa(agentes());
}

void TfrmRiscosCadastro::btnIncUnidadeClick()
{
    if (!unidades()->Active() || !agenteAtual() || !riscoAtual()) {
        MsgInformacao(
            QStringLiteral("Finalize a inclusão do Agente de Risco para incluir as Unidades de Medidas. Verifique !"));
        return;
    }
    unidades()->Append();
    const auto u = ncg::cdsUnidadeRisco(unidades());
    u.RISCODIGO()->SetValue(agentes()->FieldByName(ncg::cdsAgenteRisco::Campo::RISCODIGO)->Value());
    u.AGTCODIGO()->SetValue(agentes()->FieldByName(ncg::cdsAgenteRisco::Campo::AGTCODIGO)->Value());
    TfrmAgenteRiscoUnidadeMedida::Abre(this);
}

void TfrmRiscosCadastro::btnAltUnidadeClick()
{
    if (!unidades()->Active() || !agenteAtual() || !riscoAtual() || !qv::data::TemLinhas(unidades())) {
        MsgInformacao(
            QStringLiteral("Finalize a edição do Agente de Risco para alterar as Unidades de Medidas. Verifique !"));
        return;
    }
    unidades()->Edit();
    TfrmAgenteRiscoUnidadeMedida::Abre(this);
}

void TfrmRiscosCadastro::btnExcUnidadeClick()
{
    if (!qv::data::TemLinhas(unidades()) || !agenteAtual()) {
        MsgInformacao(QStringLiteral("Selecione um registro antes de Excluir!"));
        return;
    }
    excluiJa(unidades());
}

// --- TfrmAgenteRiscoManut ---------------------------------------------------------------

TfrmAgenteRiscoManut::TfrmAgenteRiscoManut(QWidget* parent)
    : TfrmPadraoFilho(parent, dmArqCadastroGeral->dsAgenteRisco, nullptr, Aviso::Informacao)
{
    setObjectName(QStringLiteral("frmAgenteRiscoManut"));
    SetCaption(QStringLiteral("Manutenção - Agente de Risco"));
    resize(720, 600);
    lblRisco = new QLabel(Panel2);
    lblRisco->setObjectName(QStringLiteral("lblRisco"));
    QFont negrito = lblRisco->font();
    negrito.setBold(true);
    lblRisco->setFont(negrito);
    rgGrauInsalubridade = new qv::ui::TDBRadioGroup(QStringLiteral(" Grau de Insalubridade "), Panel2);
    rgGrauInsalubridade->setObjectName(QStringLiteral("rgGrauInsalubridade"));
    rgGrauInsalubridade->SetItems({QStringLiteral("Mínimo"), QStringLiteral("Médio"), QStringLiteral("Máximo")});
    rgGrauInsalubridade->SetValues({QStringLiteral("0"), QStringLiteral("1"), QStringLiteral("2")});
    rgGrauInsalubridade->SetColumns(3);
    rgGrauInsalubridade->SetDataSource(dsLinha);
    rgGrauInsalubridade->SetDataField(ncg::cdsAgenteRisco::Campo::AGTGRAUISALUBRIDADE);
    rgCategoria = new qv::ui::TDBRadioGroup(QStringLiteral(" NR 15 - Anexo "), Panel2);
    rgCategoria->setObjectName(QStringLiteral("rgCategoria"));
    rgCategoria->SetItems({QStringLiteral("Não Aplicável"), QStringLiteral("11 - Vapores"),
        QStringLiteral("12 - Poeiras"), QStringLiteral("13 - Avaliação Qualitativa"), QStringLiteral("13A - Benzeno")});
    rgCategoria->SetValues(
        {QStringLiteral("0"), QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3"), QStringLiteral("4")});
    rgCategoria->SetColumns(3);
    rgCategoria->SetDataSource(dsLinha);
    rgCategoria->SetDataField(ncg::cdsAgenteRisco::Campo::AGTCATEGORIA);
    Campos(2)
        .Widget(QStringLiteral("Risco:"), lblRisco, 2)
        .Quebra()
        .Campo({ncg::cdsAgenteRisco::Campo::AGTDESCRICAO, QStringLiteral("Descrição"), 0, {}, TipoCampo::Memo}, 2)
        .Quebra()
        .Campo({ncg::cdsAgenteRisco::Campo::AGTDANOSAUDE, QStringLiteral("Possíveis danos à Saúde"), 0, {},
            TipoCampo::Memo})
        .Campo({ncg::cdsAgenteRisco::Campo::AGTDETALHE, QStringLiteral("Detalhes do Agente de Risco"), 0, {},
            TipoCampo::Memo})
        .Quebra()
        .Widget(QString(), rgGrauInsalubridade)
        .Campo({ncg::cdsAgenteRisco::Campo::AGTCODFATRIS, QStringLiteral("Código eSocial"), 10})
        .Quebra()
        .Campo({ncg::cdsAgenteRisco::Campo::AGTUNIDETALHADA, QStringLiteral("Detalhes de Medições"), 0, {},
            TipoCampo::Marca, {QStringLiteral("1"), QStringLiteral("0")}})
        .Campo({ncg::cdsAgenteRisco::Campo::AGTGHEPADRAO, QStringLiteral("Exibir no GHE Padrão"), 0, {},
            TipoCampo::Marca, {QStringLiteral("1"), QStringLiteral("0")}})
        .Quebra()
        .Widget(QString(), rgCategoria, 2);
    Campos().Monta();
    Exige({{ncg::cdsAgenteRisco::Campo::AGTDESCRICAO, QStringLiteral("Descrição do Agente inválida. Verifique!")}});
    ReeditaNaRecusa(true);
}

int TfrmAgenteRiscoManut::Abre(QWidget* dono)
{
    TfrmAgenteRiscoManut dlg(dono);
    const QString risco = descricaoRisco();
    dlg.lblRisco->setText(risco);
    dlg.rgCategoria->setVisible(risco == QStringLiteral("Químico"));
    return dlg.Executa(true);
}

// --- TfrmAgenteRiscoUnidadeMedida -------------------------------------------------------

TfrmAgenteRiscoUnidadeMedida::TfrmAgenteRiscoUnidadeMedida(QWidget* parent)
    : TfrmPadraoFilho(parent, dmArqCadastroGeral->dsUnidadeRisco, nullptr, Aviso::Informacao)
{
    setObjectName(QStringLiteral("frmAgenteRiscoUnidadeMedida"));
    SetCaption(QStringLiteral("Manutenção - Unidade Medida"));
    resize(720, 520);
    SemNormalizar();
    cbxUnidade = new qv::ui::TDBLookupComboBox(Panel2);
    cbxUnidade->setObjectName(QStringLiteral("cbxUnidade"));
    cbxUnidade->SetListSource(dmArqCadastroGeral->DataSource(QStringLiteral("dsUnidadeMedida")));
    cbxUnidade->SetKeyField(ncg::cdsUnidadeMedida::Campo::UNICODIGO);
    cbxUnidade->SetListField(ncg::cdsUnidadeMedida::Campo::UNIDESCRICAO);
    cbxUnidade->SetDataSource(dsLinha);
    cbxUnidade->SetDataField(ncg::cdsUnidadeRisco::Campo::UNICODIGO);
    connect(
        cbxUnidade, &qv::ui::TDBLookupComboBox::OnChange, this, [this] { Protegido([this] { cbxUnidadeChange(); }); });
    connect(cbxUnidade, &qv::ui::TDBLookupComboBox::OnExit, this, [this] { Protegido([this] { cbxUnidadeExit(); }); });

    pcUnidade = new qv::ui::TPageControl(Panel2);
    pcUnidade->setObjectName(QStringLiteral("pcUnidade"));
    tsExames = new qv::ui::TTabSheet(pcUnidade, QStringLiteral("Exames"));
    tsExames->setObjectName(QStringLiteral("tsExames"));
    tsQuantificacoes = new qv::ui::TTabSheet(pcUnidade, QStringLiteral("Quantificações"));
    tsQuantificacoes->setObjectName(QStringLiteral("tsQuantificacoes"));
    TAbaLista ex(tsExames, dmArqCadastroGeral->DataSource(QStringLiteral("dsExameRisco")), "grdExames",
        {.somenteLeitura = true});
    grdExames = ex.grade;
    grdExames->AddColumn(ncg::cdsExameRisco::Campo::EXACODIGO, QStringLiteral("Código"), 80);
    grdExames->AddColumn(ncg::cdsExameRisco::Campo::EXANOMECOMERCIAL, QStringLiteral("Exame"), 480);
    btnIncExame = ex.Botao("btnIncExame", QStringLiteral("Novo"), 1, this,
        &TfrmAgenteRiscoUnidadeMedida::btnIncExameClick, CorBotaoNovo(), 0);
    btnAltExame = ex.Botao("btnAltExame", QStringLiteral("Editar"), 1, this,
        &TfrmAgenteRiscoUnidadeMedida::btnAltExameClick, CorBotaoEditar(), 2);
    btnExcExame = ex.Botao("btnExcExame", QStringLiteral("Excluir"), 1, this,
        &TfrmAgenteRiscoUnidadeMedida::btnExcExameClick, CorBotaoExcluir(), 3);

    auto* lq = new QVBoxLayout(tsQuantificacoes);
    pnlFisico = PainelPadrao(tsQuantificacoes, "pnlFisico");
    TAbaLista qt(pnlFisico, dmArqCadastroGeral->DataSource(QStringLiteral("dsUnidadeRiscoLT")), "grdQuantificacoes",
        {.somenteLeitura = true});
    grdQuantificacoes = qt.grade;
    grdQuantificacoes->AddColumn(ncg::cdsUnidadeRiscoLT::Campo::RAUDESCRICAO, QStringLiteral("Descrição"), 300);
    grdQuantificacoes->AddColumn(ncg::cdsUnidadeRiscoLT::Campo::RAULIMITE, QStringLiteral("Limite"), 100);
    grdQuantificacoes->AddColumn(
        ncg::cdsUnidadeRiscoLT::Campo::RAUTEMPOEXPO, QStringLiteral("Tempo de Exposição"), 140);
    grdQuantificacoes->AddColumn(ncg::cdsUnidadeRiscoLT::Campo::RAULTTIPO, QStringLiteral("Tipo"), 60);
    btnIncQuantificacao = qt.Botao("btnIncQuantificacao", QStringLiteral("Novo"), 1, this,
        &TfrmAgenteRiscoUnidadeMedida::btnIncQuantificacaoClick, CorBotaoNovo(), 0);
    btnAltQuantificacao = qt.Botao("btnAltQuantificacao", QStringLiteral("Editar"), 1, this,
        &TfrmAgenteRiscoUnidadeMedida::btnAltQuantificacaoClick, CorBotaoEditar(), 2);
    btnExcQuantificacao = qt.Botao("btnExcQuantificacao", QStringLiteral("Excluir"), 1, this,
        &TfrmAgenteRiscoUnidadeMedida::btnExcQuantificacaoClick, CorBotaoExcluir(), 3);
    lq->addWidget(pnlFisico, 1);
    pnlLimite = PainelPadrao(tsQuantificacoes, "pnlLimite");
    edtTipoLimite = new qv::ui::TEdit(pnlLimite);
    edtTipoLimite->setObjectName(QStringLiteral("edtTipoLimite"));
    edtTipoLimite->setMaxLength(5);
    edtTipoLimite->setMaximumWidth(60);
    edtLimiteTolerancia = new qv::ui::TDBEdit(pnlLimite);
    edtLimiteTolerancia->setObjectName(QStringLiteral("edtLimiteTolerancia"));
    edtLimiteTolerancia->SetDataSource(dsLinha);
    edtLimiteTolerancia->SetDataField(ncg::cdsUnidadeRisco::Campo::RIULIMITETOLERANCIA);
    edtLimiteTolerancia->setMaximumWidth(140);
    auto* dica = new QLabel(QStringLiteral("Informe apenas o sinal: \">\" ou \"<\" (ou deixe em branco)."), pnlLimite);
    auto* ll = new QGridLayout(pnlLimite);
    ll->addWidget(new QLabel(QStringLiteral("Tipo do Limite"), pnlLimite), 0, 0);
    ll->addWidget(new QLabel(QStringLiteral("Limite de Tolerânica"), pnlLimite), 0, 1);
    ll->addWidget(edtTipoLimite, 1, 0);
    ll->addWidget(edtLimiteTolerancia, 1, 1);
    ll->addWidget(dica, 2, 0, 1, 3);
    ll->setColumnStretch(2, 1);
    ll->setRowStretch(3, 1);
    lq->addWidget(pnlLimite, 1);
    Campos(1).Widget(QStringLiteral("Unidade Medida"), cbxUnidade).Widget(QString(), pcUnidade);
    Campos().Monta();
}

int TfrmAgenteRiscoUnidadeMedida::Abre(QWidget* dono)
{
    return TfrmAgenteRiscoUnidadeMedida(dono).Executa(true);
}

void TfrmAgenteRiscoUnidadeMedida::FormShow(QObject* sender)
{
    TfrmPadraoFilho::FormShow(sender);
    TClientDataSet* lista = unidadesMedida();
    lista->Close();
    lista->Open();
    cbxUnidade->RefreshList();
    if (qv::data::TemLinhas(agentes())) {
        const bool fisico = descricaoRisco() == QStringLiteral("Físico");
        pnlFisico->setVisible(fisico);
        pnlLimite->setVisible(!fisico);
    }
    edtTipoLimite->setText(Linha()->FieldByName(ncg::cdsUnidadeRisco::Campo::RIUTIPOLT)->AsString());
    pcUnidade->SetActivePage(tsExames);
    cbxUnidade->setFocus(Qt::OtherFocusReason);
}

bool TfrmAgenteRiscoUnidadeMedida::temUnidade() const
{
    return !Linha()->FieldByName(ncg::cdsUnidadeRisco::Campo::UNICODIGO)->AsString().trimmed().isEmpty();
}

void TfrmAgenteRiscoUnidadeMedida::cbxUnidadeChange()
{
    TClientDataSet* lista = unidadesMedida();
    const QVariant codigo = cbxUnidade->KeyValue();
    if (!codigo.isValid() || codigo.isNull() || !lista->Locate(ncg::cdsUnidadeMedida::Campo::UNICODIGO, codigo))
        return;
    TClientDataSet* u = Linha();
    if (!qv::data::Editando(u))
        u->Edit();
    u->FieldByName(ncg::cdsUnidadeRisco::Campo::UNIDESCRICAO)
        ->SetValue(lista->FieldByName(ncg::cdsUnidadeMedida::Campo::UNIDESCRICAO)->Value());
}

void TfrmAgenteRiscoUnidadeMedida::cbxUnidadeExit()
{
    // Leaving for "Cancelar" (or out of the dialog) is no choice to check.
    QWidget* foco = QApplication::focusWidget();
    if (!foco || foco == btnCancelar || !isAncestorOf(foco))
        return;
    if (cbxUnidade->Text().trimmed().isEmpty()) {
        MsgInformacao(QStringLiteral("Selecione uma Unidade de Medida!"));
        cbxUnidade->setFocus(Qt::OtherFocusReason);
    }
}

bool TfrmAgenteRiscoUnidadeMedida::escolheExame()
{
    auto pesquisa = std::make_unique<TfrmExamePesquisa>(this);
    return pesquisa->LightBox() == qv::ui::mrOk && qv::data::TemLinhas(pesquisa->cdsExame);
}

void TfrmAgenteRiscoUnidadeMedida::btnIncExameClick()
{
    if (!temUnidade()) {
        MsgInformacao(QStringLiteral("Selecione a Unidade de Medida!"));
        cbxUnidade->setFocus(Qt::OtherFocusReason);
        return;
    }
    if (!escolheExame())
        return;
    const auto exame = ncs::cdsExame::De(dmArqConsulta);
    const auto u = ncg::cdsUnidadeRisco(Linha());
    TClientDataSet* links = examesRisco();
    if (!links->Active())
        links->Open();
    links->Append();
    const auto l = ncg::cdsExameRisco(links);
    l.RISCODIGO()->SetValue(agentes()->FieldByName(ncg::cdsAgenteRisco::Campo::RISCODIGO)->Value());
    l.AGTCODIGO()->SetValue(agentes()->FieldByName(ncg::cdsAgenteRisco::Campo::AGTCODIGO)->Value());
    l.UNICODIGO()->SetValue(u.UNICODIGO()->Value());
    l.EXACODIGO()->SetValue(exame.EXACODIGO()->Value());
    l.EXANOMECOMERCIAL()->SetValue(exame.EXANOMECOMERCIAL()->Value());
    gravaJa(links);
}

void TfrmAgenteRiscoUnidadeMedida::btnAltExameClick()
{
    if (cbxUnidade->Text().trimmed().isEmpty()) {
        MsgInformacao(QStringLiteral("Unidade de Medida Inválida. Verifique!"));
        cbxUnidade->setFocus(Qt::OtherFocusReason);
        return;
    }
    TClientDataSet* links = examesRisco();
    if (!qv::data::TemLinhas(links) || !escolheExame())
        return;
    const auto exame = ncs::cdsExame::De(dmArqConsulta);
    links->Edit();
    const auto l = ncg::cdsExameRisco(links);
    l.EXACODIGO()->SetValue(exame.EXACODIGO()->Value());
    l.EXANOMECOMERCIAL()->SetValue(exame.EXANOMECOMERCIAL()->Value());
    gravaJa(links);
}

void TfrmAgenteRiscoUnidadeMedida::btnExcExameClick()
{
    if (!qv::data::TemLinhas(examesRisco())) {
        MsgInformacao(QStringLiteral("Não existe registro para exclusão. Verifique!"));
        return;
    }
    excluiJa(examesRisco());
}

void TfrmAgenteRiscoUnidadeMedida::btnIncQuantificacaoClick()
{
    if (!temUnidade()) {
        MsgInformacao(QStringLiteral("Selecione a Unidade de Medida!"));
        cbxUnidade->setFocus(Qt::OtherFocusReason);
        return;
    }
    const auto u = ncg::cdsUnidadeRisco(Linha());
    TClientDataSet* lt = quantificacoes();
    if (!lt->Active())
        lt->Open();
    lt->Append();
    const auto q = ncg::cdsUnidadeRiscoLT(lt);
    q.RAUCODIGO()->SetAsInteger(-1);
    q.AGTCODIGO()->SetValue(u.AGTCODIGO()->Value());
    q.RISCODIGO()->SetValue(u.RISCODIGO()->Value());
    q.UNICODIGO()->SetValue(u.UNICODIGO()->Value());
    TfrmLimiteToleranciaManut::Abre(this);
}

void TfrmAgenteRiscoUnidadeMedida::btnAltQuantificacaoClick()
{
    if (!temUnidade()) {
        MsgInformacao(QStringLiteral("Selecione a Unidade de Medida!"));
        cbxUnidade->setFocus(Qt::OtherFocusReason);
        return;
    }
    if (!qv::data::TemLinhas(quantificacoes()))
        return;
    quantificacoes()->Edit();
    TfrmLimiteToleranciaManut::Abre(this);
}

void TfrmAgenteRiscoUnidadeMedida::btnExcQuantificacaoClick()
{
    if (!qv::data::TemLinhas(quantificacoes())) {
        MsgInformacao(QStringLiteral("Não existe registro para exclusão. Verifique!"));
        return;
    }
    excluiJa(quantificacoes());
}

bool TfrmAgenteRiscoUnidadeMedida::Valida()
{
    const QString tipo = edtTipoLimite->text().trimmed();
    return Confere({{cbxUnidade->Text().trimmed().isEmpty() || !temUnidade(),
                        QStringLiteral("Unidade de Medida Inválida. Verifique!"), cbxUnidade},
        {!(tipo.isEmpty() || tipo == QLatin1String(">") || tipo == QLatin1String("<")),
            QStringLiteral("Tipo de Limite inválido!"), edtTipoLimite}});
}

bool TfrmAgenteRiscoUnidadeMedida::AntesDeAplicar()
{
    TClientDataSet* u = Linha();
    if (!qv::data::Editando(u))
        u->Edit();
    edtLimiteTolerancia->Normaliza();
    const QString tipo = edtTipoLimite->text().trimmed();
    if (tipo.isEmpty())
        u->FieldByName(ncg::cdsUnidadeRisco::Campo::RIUTIPOLT)->Clear();
    else
        u->FieldByName(ncg::cdsUnidadeRisco::Campo::RIUTIPOLT)->SetAsString(tipo);
    TClientDataSet* lista = unidadesMedida();
    if (lista->Locate(
            ncg::cdsUnidadeMedida::Campo::UNICODIGO, u->FieldByName(ncg::cdsUnidadeRisco::Campo::UNICODIGO)->Value()))
        u->FieldByName(ncg::cdsUnidadeRisco::Campo::UNIDESCRICAO)
            ->SetValue(lista->FieldByName(ncg::cdsUnidadeMedida::Campo::UNIDESCRICAO)->Value());
    return true;
}

// --- TfrmLimiteToleranciaManut ----------------------------------------------------------

TfrmLimiteToleranciaManut::TfrmLimiteToleranciaManut(QWidget* parent)
    : TfrmPadraoFilho(
        parent, dmArqCadastroGeral->DataSource(QStringLiteral("dsUnidadeRiscoLT")), nullptr, Aviso::Informacao)
{
    setObjectName(QStringLiteral("frmLimiteToleranciaManut"));
    SetCaption(QStringLiteral("Manutenção - Limites de Tolerância"));
    resize(520, 220);
    auto* minutos = new QLabel(QStringLiteral("minutos"), Panel2);
    Campos(3)
        .Campo({ncg::cdsUnidadeRiscoLT::Campo::RAULIMITE, QStringLiteral("Limite"), 12})
        .Campo({ncg::cdsUnidadeRiscoLT::Campo::RAUTEMPOEXPO, QStringLiteral("Temp de Exposição"), 9})
        .Widget(QStringLiteral(" "), minutos)
        .Quebra()
        .Campo({ncg::cdsUnidadeRiscoLT::Campo::RAUDESCRICAO, QStringLiteral("Descrição"), 100}, 3)
        .Quebra()
        .Campo({ncg::cdsUnidadeRiscoLT::Campo::RAULTTIPO, QStringLiteral("Ultrapassa quando é maior ?"), 0, {},
                   TipoCampo::Marca, {QStringLiteral("1"), QStringLiteral("0")}},
            3);
    Campos().Monta();
}

int TfrmLimiteToleranciaManut::Abre(QWidget* dono)
{
    return TfrmLimiteToleranciaManut(dono).Executa(true);
}

// --- TfrmExamePesquisa ------------------------------------------------------------------

TfrmExamePesquisa::TfrmExamePesquisa(QWidget* parent) : TfrmPadraoPesquisa(parent)
{
    setObjectName(QStringLiteral("frmExamePesquisa"));
    SetCaption(QStringLiteral("Pesquisa de Exame"));
    resize(700, 460);
    cdsExame = ncs::cdsExame::De(dmArqConsulta).get();
    dsDados->SetDataSet(cdsExame);
    cbxPesquisa->SetItems({QStringLiteral("CBHPM"), QStringLiteral("Código"), QStringLiteral("Nome Comercial"),
        QStringLiteral("Nome Técnico")});
    cbxPesquisa->SetItemIndex(NomeComercial);
    grdDados->AddColumn(ncs::cdsExame::Campo::EXACBHPM, QStringLiteral("CBHPM"), 100);
    grdDados->AddColumn(ncs::cdsExame::Campo::EXANOMECOMERCIAL, QStringLiteral("Nome Comercial"), 420);
    grdDados->AddColumn(ncs::cdsExame::Campo::EXAVALOR, QStringLiteral("Valor"), 100);
    TfrmPadrao::LigaBotao(btnPesquisar, this, &TfrmExamePesquisa::btnPesquisarClick);
}

void TfrmExamePesquisa::btnPesquisarClick()
{
    const auto exa = ncs::cdsExame(cdsExame);
    using K = ncg::dspExame::TIPOPARAMETRO;
    const QString texto = edtPesquisa->text();
    exa->Close();
    exa.Params().CLICODIGO().SetValue(Sessao.CliCodigo);
    exa.Params().NUCCODIGO().SetValue(Sessao.NucCodigo);
    switch (cbxPesquisa->ItemIndex()) {
    case CBHPM:
        exa.Params().EXACBHPM().SetValue(texto);
        exa.Params().TIPOPARAMETRO().SetValue(K::EXACBHPM);
        break;
    case Codigo: {
        bool ok = false;
        const int codigo = texto.trimmed().toInt(&ok);
        exa.Params().EXACODIGO().SetValue(ok ? codigo : 0);
        exa.Params().TIPOPARAMETRO().SetValue(K::EXACODIGO);
        break;
    }
    case NomeTecnico:
        exa.Params().EXANOMETECNICO().SetValue(texto);
        exa.Params().TIPOPARAMETRO().SetValue(K::EXANOMETECNICO);
        break;
    default:
        exa.Params().EXANOMECOMERCIAL().SetValue(texto);
        exa.Params().TIPOPARAMETRO().SetValue(K::EXANOMECOMERCIAL);
    }
    exa->Open();
}

bool PesquisaExame(int& ExaCodigo, QString& ExaNomeComercial)
{
    auto pesquisa = std::make_unique<TfrmExamePesquisa>(nullptr);
    if (pesquisa->ShowModal() != qv::ui::mrOk || !qv::data::TemLinhas(pesquisa->cdsExame))
        return false;
    const auto exa = ncs::cdsExame(pesquisa->cdsExame);
    ExaCodigo = exa.EXACODIGO()->AsInteger();
    ExaNomeComercial = exa.EXANOMECOMERCIAL()->AsString();
    return true;
}

#include "moc_riscos.cpp"
