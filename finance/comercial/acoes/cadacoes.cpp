/*
 * Lists, searches and edits the sales-action types held in the commercial module's cdsCadAcoes,
 * the one dataset that the grid, the edit fields and the button handlers share. A search has the
 * data module build the query and then opens the dataset. Altering a type, or just turning to the
 * maintenance tab, puts the current row into edit, and saving checks the description and the
 * percentage before the base form's save runs. Going back to the list in the middle of an edit
 * asks first, then throws the pending changes away.
 */
#include "finance/comercial/acoes/cadacoes.h"

#include "core/forms/painelcampos.h"
#include "core/util/mensagens.h"
#include "finance/catalog/ArqComercial.h"
#include "finance/comum/cadastros.h"
#include "finance/datamodules/ArqComercial.h"
#include "platform/data/dataset.h"
#include "platform/data/datasethelpers.h"
#include "platform/ui/controls.h"
#include "platform/ui/dbcontrols.h"
#include "platform/ui/dbgrid.h"
#include "platform/ui/pagecontrol.h"

namespace ncm = catalogo::ArqComercial;
using CposAcao = ncm::cdsCadAcoes::Campo;
using qv::data::TClientDataSet;

// The dataset is the data module's and not the form's, so dmArqComercial must exist before this
// runs, and a query or edit made here is seen by whoever else uses cdsCadAcoes.
TfrmCadAcoes::TfrmCadAcoes(QWidget* parent) : TfrmPadraoCadastro(parent)
{
    setObjectName(QStringLiteral("frmCadAcoes"));
    SetCaption(QStringLiteral("Cadastro de Ações"));
    resize(820, 520);
    SetTag(1);
    cdsCadAcoes = dmArqComercial->cdsCadAcoes;
    dsDados->SetDataSet(cdsCadAcoes);
    qv::finance::MarcaBotoesCadastro(this, 0);
    cbxTipoPesquisa->SetItems({QStringLiteral("Código"), QStringLiteral("Descrição")});
    cbxTipoPesquisa->SetItemIndex(Descricao);
    cxGridDados->AddColumns({{CposAcao::CEACODIGO, QStringLiteral("Código"), 70},
        {CposAcao::CEADESCRICAO, QStringLiteral("Descrição"), 340},
        {CposAcao::CEAPCFECHAMENTO, QStringLiteral("% de Fechamento"), 120},
        {CposAcao::Finalizadora, QStringLiteral("Finalizadora"), 100},
        {CposAcao::Status, QStringLiteral("Status"), 80}});
    // Inactive types in red, the others in black.
    cxGridDados->OnCustomDrawCell = [](qv::ui::TDBGrid* g, int linha, int, QColor&, QColor& texto) {
        // Read from the row being drawn, not from the current record. A blank value converts to 0
        // and is drawn red as well.
        texto = g->Valor(linha, CposAcao::CEAATIVO).toInt() == 0 ? QColor(Qt::red) : QColor(Qt::black);
    };

    auto& campos = CamposManutencao(4);
    campos.Campo({CposAcao::CEACODIGO, QStringLiteral("Código"), 8, {}, TipoCampo::Texto})
        .Campo({CposAcao::CEADESCRICAO, QStringLiteral("Descrição"), 50, {}, TipoCampo::Texto}, 3)
        .Quebra()
        .Campo({CposAcao::CEAPCFECHAMENTO, QStringLiteral("% Fechamento"), 6, {}, TipoCampo::Texto})
        .Campo({CposAcao::CEAFINALIZA, QStringLiteral("Finalizadora"), 0, {}, TipoCampo::Marca,
            {QStringLiteral("1"), QStringLiteral("0")}})
        .Campo({CposAcao::CEAATIVO, QStringLiteral("Ativa"), 0, {}, TipoCampo::Marca,
            {QStringLiteral("1"), QStringLiteral("0")}});
    campos.Monta();
    if (auto* codigo = campos.Controle<qv::ui::TDBEdit>(CposAcao::CEACODIGO))
        codigo->setReadOnly(true);
    edtDescricao = campos.Controle<qv::ui::TDBEdit>(CposAcao::CEADESCRICAO);
    edtPcFechamento = campos.Controle<qv::ui::TDBEdit>(CposAcao::CEAPCFECHAMENTO);
    // Turning the page by its tab goes through no button, so the current row is put into edit from
    // here.
    connect(pcDadosGerais, &qv::ui::TPageControl::OnChange, this, [this] {
        if (pcDadosGerais->ActivePage() == tsManutencao)
            Protegido([this] { tsManutencaoShow(); });
    });
}

// Searches at once, so the list is filled when the form appears; the search kind starts as
// Descricao, set in the constructor.
void TfrmCadAcoes::FormShow(QObject* sender)
{
    TfrmPadraoCadastro::FormShow(sender);
    btnPesquisarClick(btnPesquisar);
}

void TfrmCadAcoes::btnPesquisarClick(QObject* sender)
{
    TfrmPadraoCadastro::btnPesquisarClick(sender);
    qv::finance::CursorPesquisa cursor(Qt::BusyCursor);
    const QString texto = edtPesquisa->text();
    // One criterion is used and the other is passed as empty: "12" by code gives (12, ""), while "
    // visita " by description gives (0, "visita").
    if (cbxTipoPesquisa->ItemIndex() == Codigo)
        dmArqComercial->MontaSQLCadAcoes(texto.trimmed().toInt(), QString()); // not a number: 0
    else
        dmArqComercial->MontaSQLCadAcoes(0, texto.trimmed());
    // Opened after the query is built, so that the rows match the criterion just given.
    cdsCadAcoes->Open();
}

void TfrmCadAcoes::btnIncluirClick(QObject*)
{
    // Insert needs an open dataset.
    if (!cdsCadAcoes->Active())
        cdsCadAcoes->Open();
    cdsCadAcoes->Insert(); // the module's defaults: code 0, not finalising, active
    pcDadosGerais->SetActivePage(tsManutencao);
    // The code box is read-only, so typing starts at the description.
    qv::finance::Foca(edtDescricao);
}

void TfrmCadAcoes::btnAlterarClick(QObject*)
{
    if (!qv::data::TemLinhas(cdsCadAcoes)) {
        MsgInformacao(QStringLiteral("Não existem registros para Editar!"));
        return;
    }
    // Already in edit when the tab changes, so tsManutencaoShow has nothing left to do.
    cdsCadAcoes->Edit();
    pcDadosGerais->SetActivePage(tsManutencao);
}

void TfrmCadAcoes::btnExcluirClick(QObject* sender)
{
    if (!qv::data::TemLinhas(cdsCadAcoes)) {
        MsgInformacao(QStringLiteral("Não existem registros para serem Excluídos!"));
        return;
    }
    TfrmPadraoCadastro::btnExcluirClick(sender);
    // Refused (the data module showed why): the type is listed again.
    if (cdsCadAcoes->ChangeCount() > 0)
        cdsCadAcoes->CancelUpdates();
}

void TfrmCadAcoes::btnGravarClick(QObject* sender)
{
    if (!cdsCadAcoes->Active())
        return;
    qv::finance::CursorPesquisa cursor(Qt::BusyCursor);
    // Both calls come before the checks: a value still being typed has to reach the dataset first,
    // or the checks below would read the old one.
    NormalizaEdits();
    dsDados->updateData();
    const ncm::cdsCadAcoes a(cdsCadAcoes);
    // A description of spaces alone counts as empty. The null test on the percentage is needed
    // because a null read as an integer would give 0, which lies in the accepted range; -1 and 100
    // pass, -2 and 101 do not.
    if (qv::data::Editando(cdsCadAcoes)) {
        if (a.CEADESCRICAO()->AsString().trimmed().isEmpty()) {
            MensagemErro(QStringLiteral("Descrição inválida!"), QStringLiteral("Atenção"));
            qv::finance::Foca(edtDescricao);
            return;
        }
        // A blank percentage is no percentage either.
        if (a.CEAPCFECHAMENTO()->IsNull() || !PercentualValido(a.CEAPCFECHAMENTO()->AsInteger())) {
            MensagemErro(
                QStringLiteral("É necessário informar uma % de Fechamento válida!"), QStringLiteral("Atenção"));
            qv::finance::Foca(edtPcFechamento);
            return;
        }
    }
    TfrmPadraoCadastro::btnGravarClick(sender);
}

// Runs before the page turns, and allowChange set to false keeps the user on the present one.
void TfrmCadAcoes::pcDadosGeraisPageChanging(QObject*, bool& allowChange)
{
    allowChange = true;
    if (pcDadosGerais->ChangingTo() == tsCadastro) {
        if (!qv::data::Editando(cdsCadAcoes))
            return;
        if (!MsgConfirma(QStringLiteral("Você está editando os dados e se trocar\rde guia irá perder todas as "
                                        "alterações, deseja trocar de guia?"))) {
            allowChange = false;
            return;
        }
        // Cancel ends the edit of the current row; CancelUpdates then drops changes already in the
        // client's log but not applied.
        cdsCadAcoes->Cancel();
        cdsCadAcoes->CancelUpdates();
    } else if (pcDadosGerais->ChangingTo() == tsManutencao) {
        // An empty list blocks the tab, except while a row is being edited.
        if (!qv::data::Editando(cdsCadAcoes) && !qv::data::TemLinhas(cdsCadAcoes)) {
            MsgInformacao(QStringLiteral("Não existem registros para Editar!"));
            allowChange = false;
        }
    }
}

// Leaves a row that is already in edit alone and does nothing on an empty list.
void TfrmCadAcoes::tsManutencaoShow()
{
    if (qv::data::TemLinhas(cdsCadAcoes) && !qv::data::Editando(cdsCadAcoes))
        cdsCadAcoes->Edit();
}

#include "moc_cadacoes.cpp"
