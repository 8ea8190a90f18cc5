/*
 * Shows a period's billing preview of third parties' companies and prints it. The radio group
 * decides which of two datasets of the shared dmArqConsulta is in use: Previa() gives the dataset
 * and rgTipoFaturamentoClick() binds the grid to its source, and both test the same index, so the
 * two must stay in step. A search reopens that dataset with the period and the chosen third party.
 * Printing runs no query of its own and works on the rows already loaded, so a search has to come
 * first.
 */
#include "finance/terceiros/preparacaofaturamentoterceiro.h"

#include "core/catalog/ArqConsulta.h"
#include "core/datamodules/ArqConsulta.h"
#include "core/report/dmarqrelatoriofast.h"
#include "core/session/sessao.h"
#include "core/util/mensagens.h"
#include "documents/relatorios/dlgrelatorio.h"
#include "platform/data/dataset.h"
#include "platform/data/datasethelpers.h"
#include "platform/report/report.h"
#include "platform/sys/clock.h"
#include "platform/ui/controls.h"
#include "platform/ui/dbcontrols.h"
#include "platform/ui/dbgrid.h"
#include "registry/pesquisas/terceiropesquisa.h"

#include <QApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QScopeGuard>
#include <QVBoxLayout>

namespace nc = catalogo::ArqConsulta;

using qv::data::TClientDataSet;

namespace {

// The fields both preview lists share.
using CPreviaTer = nc::cdsPreviaFatAdm::Campo;

} // namespace

TfrmPreparacaoFaturamentoTerceiro::TfrmPreparacaoFaturamentoTerceiro(QWidget* parent) : TfrmPadrao(parent)
{
    setObjectName(QStringLiteral("frmPreparacaoFaturamentoTerceiro"));
    setWindowTitle(QStringLiteral("Prévia de Faturamento - Terceiros"));
    resize(1000, 600);
    auto* raiz = new QVBoxLayout(this);
    raiz->setContentsMargins(10, 10, 10, 10);
    auto* filtros = new QGridLayout;
    filtros->addWidget(new QLabel(QStringLiteral("Terceiro"), this), 0, 0);
    auto* linhaTerceiro = new QHBoxLayout;
    btnPesqTerceiro = TfrmDlgRelatorio::BotaoPesquisa(this, "btnPesqTerceiro", QStringLiteral("Pesquisar terceiro"));
    LigaBotao(ComoBotao(btnPesqTerceiro), this, &TfrmPreparacaoFaturamentoTerceiro::btnPesqTerceiroClick);
    edtTerceiro = TfrmDlgRelatorio::EditEscolha(this, "edtTerceiro");
    btnLimpaTerceiro
        = Botao(this, "btnLimpaTerceiro", QString(), 1, &TfrmPreparacaoFaturamentoTerceiro::btnLimpaTerceiroClick);
    btnLimpaTerceiro->setIcon(imgPadrao16(5));
    btnLimpaTerceiro->setToolTip(QStringLiteral("Todos os terceiros"));
    btnLimpaTerceiro->setFixedSize(28, 26);
    linhaTerceiro->addWidget(btnPesqTerceiro);
    linhaTerceiro->addWidget(edtTerceiro, 1);
    linhaTerceiro->addWidget(btnLimpaTerceiro);
    filtros->addLayout(linhaTerceiro, 0, 1, 1, 4);
    dtpInicial = new qv::ui::TDateEdit(this);
    dtpInicial->setObjectName(QStringLiteral("dtpInicial"));
    dtpFinal = new qv::ui::TDateEdit(this);
    dtpFinal->setObjectName(QStringLiteral("dtpFinal"));
    filtros->addWidget(new QLabel(QStringLiteral("Data Inicial"), this), 1, 0);
    filtros->addWidget(dtpInicial, 1, 1);
    filtros->addWidget(new QLabel(QStringLiteral("Data Final"), this), 1, 2);
    filtros->addWidget(dtpFinal, 1, 3);
    rgTipoFaturamento = new qv::ui::TRadioGroup(this);
    rgTipoFaturamento->setTitle(QStringLiteral("Tipo de Faturamento"));
    rgTipoFaturamento->setObjectName(QStringLiteral("rgTipoFaturamento"));
    rgTipoFaturamento->SetItems({QStringLiteral("Administrado"), QStringLiteral("Avulso")});
    rgTipoFaturamento->SetColumns(2);
    // Set before the connection below, because the handler uses grdPrevia, which is still null at
    // this point.
    rgTipoFaturamento->SetItemIndex(0);
    connect(rgTipoFaturamento, &qv::ui::TRadioGroup::OnClick, this,
        [this] { Protegido([this] { rgTipoFaturamentoClick(); }); });
    filtros->addWidget(rgTipoFaturamento, 0, 5, 2, 1);
    btnPesquisar = Botao(this, "btnPesquisar", QStringLiteral("Pesquisar"), 3001001,
        &TfrmPreparacaoFaturamentoTerceiro::btnPesquisarClick, QColor(0x00, 0x00, 0x80));
    btnPesquisar->setIcon(imgPadrao16(1));
    filtros->addWidget(btnPesquisar, 1, 6);
    // Spare width goes to column 4, which only the third party's line spans; the date fields keep
    // their size when the window grows.
    filtros->setColumnStretch(4, 1);
    raiz->addLayout(filtros);

    grdPrevia = new qv::ui::TDBGrid(this);
    grdPrevia->setObjectName(QStringLiteral("grdPrevia"));
    grdPrevia->AddColumns({{QString(CPreviaTer::EMPRAZAOSOCIAL), QStringLiteral("Razão Social"), 260},
        {QString(CPreviaTer::EMPFANTASIA), QStringLiteral("Fantasia"), 160},
        {QString(CPreviaTer::CCUDESCRICAO), QStringLiteral("Centro de Custo"), 130},
        {QString(CPreviaTer::CCODESCRICAO), QStringLiteral("Conta Corrente"), 150},
        {QString(CPreviaTer::CP_DESCRICAO), QStringLiteral("Condição de Pgto."), 110},
        {QString(CPreviaTer::TOTAL), QStringLiteral("Total"), 90}});
    // Added apart from the other columns because SetGroupColumn needs the index that AddColumn
    // returns. It stays hidden, as it serves only to group the rows.
    qv::ui::TGridColumn terceiro;
    terceiro.FieldName = QString(CPreviaTer::TERNOME);
    terceiro.Caption = QStringLiteral("Terceiro");
    terceiro.Visible = false;
    const int grupo = grdPrevia->AddColumn(terceiro);
    grdPrevia->SetGroupColumn(grupo);
    raiz->addWidget(grdPrevia, 1);

    auto* botoes = new QHBoxLayout;
    btnImprimir = Botao(this, "btnImprimir", QStringLiteral("Imprimir Prévia"), 3001001,
        &TfrmPreparacaoFaturamentoTerceiro::btnImprimirClick, QColor(0x00, 0x00, 0x80));
    btnSair = Botao(this, "btnSair", QStringLiteral("Sair"), 1, &TfrmPreparacaoFaturamentoTerceiro::btnSairClick,
        QColor(0x80, 0x00, 0x00));
    btnSair->setIcon(imgPadrao16(6));
    botoes->addStretch();
    botoes->addWidget(btnImprimir);
    botoes->addWidget(btnSair);
    raiz->addLayout(botoes);
}

// Reads the radio group at each call, so search and print follow its present position and not the
// kind last searched. An index other than 1, even with nothing chosen, gives the administered
// list.
TClientDataSet* TfrmPreparacaoFaturamentoTerceiro::Previa() const
{
    return dmArqConsulta->DataSet(
        rgTipoFaturamento->ItemIndex() == 1 ? nc::cdsPreviaFatAvulso::Nome : nc::cdsPreviaFatAdm::Nome);
}

// Starts with the last 30 days: opened on 31 March, the period runs from 1 March to 31 March.
void TfrmPreparacaoFaturamentoTerceiro::FormShow(QObject* sender)
{
    TfrmPadrao::FormShow(sender);
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const auto cursor = qScopeGuard([] { QApplication::restoreOverrideCursor(); });
    const QDate hoje = qv::sys::Clock::today();
    dtpInicial->SetDate(hoje.addDays(-30));
    dtpFinal->SetDate(hoje);
    // Both lists live in the shared module and may still hold rows opened earlier, so they are
    // closed to start the screen empty.
    dmArqConsulta->DataSet(nc::cdsPreviaFatAdm::Nome)->Close();
    dmArqConsulta->DataSet(nc::cdsPreviaFatAvulso::Nome)->Close();
    // Called directly because the constructor set the index before the handler was connected;
    // without this the grid would have no data source yet.
    rgTipoFaturamentoClick();
}

// Resets only the fields; the text in edtTerceiro is left to the callers, which must keep it in
// line with them.
void TfrmPreparacaoFaturamentoTerceiro::limpaEscolha()
{
    iTerCodigo = 0;
    iEmpCodigo = 0;
    iTipoFaturamento = 0;
    sTerNome.clear();
}

void TfrmPreparacaoFaturamentoTerceiro::btnPesqTerceiroClick()
{
    // Cleared before the dialog opens, so cancelling it drops the former choice as well, and the
    // next search covers all third parties.
    limpaEscolha();
    if (!TfrmTerceiroPesquisa::PesquisarTerceiro(iTerCodigo, sTerNome, iEmpCodigo, iTipoFaturamento)) {
        edtTerceiro->clear();
        return;
    }
    // The number shown is the third party's company code, while the search filters by iTerCodigo:
    // company 12 appears as "12 - name" whatever iTerCodigo holds.
    edtTerceiro->setText(QString::number(iEmpCodigo) + QStringLiteral(" - ") + sTerNome);
    // The third party's own billing type selects the list: 1 gives "Avulso", any other value
    // "Administrado". The explicit call after it binds the grid even if setting the index raises
    // no click.
    rgTipoFaturamento->SetItemIndex(iTipoFaturamento == 1 ? 1 : 0);
    rgTipoFaturamentoClick();
}

// The radio group and the rows on screen stay as they are; the cleared choice counts from the next
// search on.
void TfrmPreparacaoFaturamentoTerceiro::btnLimpaTerceiroClick()
{
    limpaEscolha();
    edtTerceiro->clear();
}

// Changes only the grid's source and queries nothing: the other list appears as it was last left,
// closed if it has not been searched since the form was shown.
void TfrmPreparacaoFaturamentoTerceiro::rgTipoFaturamentoClick()
{
    grdPrevia->SetDataSource(dmArqConsulta->DataSource(
        rgTipoFaturamento->ItemIndex() == 1 ? QStringLiteral("dsPreviaFatAvulso") : QStringLiteral("dsPreviaFatAdm")));
}

void TfrmPreparacaoFaturamentoTerceiro::btnPesquisarClick()
{
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const auto cursor = qScopeGuard([] { QApplication::restoreOverrideCursor(); });
    TClientDataSet* ds = Previa();
    using P = nc::cdsPreviaFatAdm::Param;
    // TP2 and TERCODIGO go together: with iTerCodigo 7 they are 1 and 7, with 0 they are 2 and a
    // null code. The parameter names come from the administered list's catalog entry but are used
    // for both lists, so both queries must keep the same names.
    qv::data::Reabre(ds,
        {{P::TP, 2}, {P::CLICODIGO, Sessao.CliCodigo}, {P::NUCCODIGO, Sessao.NucCodigo},
            {P::DATAINICIAL, dtpInicial->Date()}, {P::DATAFINAL, dtpFinal->Date()}, {P::TP2, iTerCodigo > 0 ? 1 : 2},
            {P::TERCODIGO, iTerCodigo > 0 ? QVariant(iTerCodigo) : QVariant()}, {P::TPEEMPRESA, 4}, {P::TP3, 2}});
    // Grouped by third party: the list ordered by it, then by company.
    ds->SetIndexFieldNames(QString(CPreviaTer::TERNOME) + QLatin1Char(';') + QString(CPreviaTer::EMPRAZAOSOCIAL));
    // Looked up by name and tested, so a list without this field is still shown, just without the
    // format.
    if (qv::data::TField* total = ds->FindField(QString(CPreviaTer::TOTAL)))
        total->SetDisplayFormat(QStringLiteral("###,###,##0.00"));
    ds->First();
}

void TfrmPreparacaoFaturamentoTerceiro::btnImprimirClick()
{
    TClientDataSet* ds = Previa();
    // Covers both a search that found nothing and a list not searched yet.
    if (!qv::data::TemLinhas(ds)) {
        MensagemErro(QStringLiteral("Não existe informações para imprimir!"), QStringLiteral("Atenção"));
        return;
    }
    // The order is set again so that the print does not depend on the index the dataset holds at
    // this moment.
    ds->SetIndexFieldNames(QString(CPreviaTer::TERNOME) + QLatin1Char(';') + QString(CPreviaTer::EMPRAZAOSOCIAL));
    ds->First();
    const TfrmDlgRelatorio::Modelo modelo{QStringLiteral("PreviaFaturamentoTerceiro.fr3"),
        {{QStringLiteral("TipoRelatorio"),
             rgTipoFaturamento->ItemIndex() == 1 ? QStringLiteral("Terceiros com cobrança Avulsos")
                                                 : QStringLiteral("Terceiros com cobrança Adminsitrados")},
            {QStringLiteral("Periodo"),
                TfrmDlgRelatorio::Data(dtpInicial->Date()) + QStringLiteral(" a ")
                    + TfrmDlgRelatorio::Data(dtpFinal->Date())},
            {QStringLiteral("Usuario"), Sessao.UsuNome}},
        {}};
    // The list of the chosen kind, whichever it is, is the report's dataset.
    TfrmDlgRelatorio::Visualiza(modelo, [ds](TdmArqRelatorioFast* m) {
        // Whichever list is chosen, it is registered under this one name, which lets a single
        // report layout serve both kinds. Renaming it here means changing the layout too.
        m->frxReport->registerDataSet(QStringLiteral("dsPreviaFatTerceiro"), ds);
        return true;
    });
}
