/*
 * Lists the exams of a period and turns the rows selected in the grid into a receipt. A search
 * fills the query module's set, which the grid shows through dsEmissaoRecibo; emiteRecibo then
 * gathers the selected rows, checks them and hands them to a modal TfrmReciboCadastro, which does
 * the recording. Since the set belongs to the data module and not to the form, it may already be
 * open when the screen appears, and the destructor closes it. The printed list of issued receipts
 * uses a second set, cdsImpRecibo, filled with the same núcleo and dates.
 */
#include "finance/recibos/reciboemissao.h"

#include "core/catalog/ArqConsulta.h"
#include "core/datamodules/ArqConsulta.h"
#include "core/session/sessao.h"
#include "core/util/mensagens.h"
#include "documents/relatorios/dlgrelatorio.h"
#include "finance/comum/periodo.h"
#include "finance/recibos/recibocadastro.h"
#include "platform/data/dataset.h"
#include "platform/data/formatting.h"
#include "platform/sys/clock.h"
#include "platform/ui/controls.h"
#include "platform/ui/dbgrid.h"
#include "platform/ui/lightbox.h"

#include <QAction>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QSet>
#include <QVBoxLayout>

using qv::data::Decimal;

namespace nc = catalogo::ArqConsulta;

// A QPointer turns null by itself when the form is destroyed, so code that reaches the screen
// through it can test it first.
QPointer<TfrmReciboEmissao> frmReciboEmissao;

namespace {

const QString kFormatoValor = QStringLiteral("R$###,###,##0.00");

// The set is shared with whoever else opens it in the query module, so a search here replaces the
// rows that others left in it. dmArqConsulta must exist when this is called.
qv::data::TClientDataSet* emissao()
{
    return dmArqConsulta->DataSet(nc::cdsEmissaoRecibo::Nome);
}

// The client's price of a grid row, exact to the cent.
Decimal precoDe(const QVariant& v)
{
    Decimal d;
    // A blank or unreadable price counts as 0.00: the exam still travels with the selection but
    // adds nothing to the receipt's sum.
    if (v.isNull() || !Decimal::fromVariant(v, d))
        return Decimal(0, 2);
    return d.rescaled(2);
}

} // namespace

QColor TfrmReciboEmissao::CorEmitido()
{
    // The header's $00006C10 is written blue, green, red (00, 6C, 10), while QColor takes red,
    // green, blue; hence 10, 6C, 00 here.
    return QColor(0x10, 0x6C, 0x00);
}

TfrmReciboEmissao::TfrmReciboEmissao(QWidget* parent) : TfrmPadrao(parent)
{
    using C = nc::cdsEmissaoRecibo::Campo;
    setObjectName(QStringLiteral("frmReciboEmissao"));
    SetCaption(QStringLiteral("Emissão de Recibo"));
    resize(980, 600);
    frmReciboEmissao = this;
    dsEmissaoRecibo = new qv::data::TDataSource(emissao(), this);
    dsEmissaoRecibo->setObjectName(QStringLiteral("dsEmissaoRecibo"));

    auto* raiz = new QVBoxLayout(this);
    raiz->setContentsMargins(8, 8, 8, 8);
    auto* filtro = new QHBoxLayout;
    rgRecibo = new qv::ui::TRadioGroup(QStringLiteral(" Recibo "), this);
    rgRecibo->setObjectName(QStringLiteral("rgRecibo"));
    rgRecibo->SetItems({QStringLiteral("Não Emitidos"), QStringLiteral("Todos")});
    rgRecibo->SetColumns(2);
    // Set before the form is shown because the first search, run from FormShow, reads this choice.
    rgRecibo->SetItemIndex(NaoEmitidos);
    filtro->addWidget(rgRecibo);
    edtDataInicial = qv::finance::DataRotulada(this, filtro, "edtDataInicial", QStringLiteral("Data Inicial"));
    edtDataFinal = qv::finance::DataRotulada(this, filtro, "edtDataFinal", QStringLiteral("Data Final"));
    btnPesquisar = Botao(this, "btnPesquisar", QStringLiteral("Pesquisar"), 1, &TfrmReciboEmissao::btnPesquisarClick);
    btnPesquisar->setIcon(imgPadrao16(1));
    filtro->addWidget(btnPesquisar, 0, Qt::AlignBottom);
    filtro->addStretch();
    // Bound to emiteRecibo itself; btnEmiteReciboClick runs the same work inside Protegido for
    // callers that come by name and not through the button.
    btnEmiteRecibo = Botao(this, "btnEmiteRecibo", QStringLiteral("Emitir Recibo"), 1, &TfrmReciboEmissao::emiteRecibo,
        QColor(0x00, 0x60, 0x00));
    filtro->addWidget(btnEmiteRecibo, 0, Qt::AlignBottom);
    btnRelatorio = BotaoPadrao(this, "btnRelatorio", QStringLiteral("Relatório"), 1);
    mnuRelatorio = new QMenu(btnRelatorio);
    mnuRelatorio->setObjectName(QStringLiteral("mnuRelatorio"));
    actOrdenaNumero = mnuRelatorio->addAction(QStringLiteral("Ordenar por numeração de recibo"));
    actOrdenaNumero->setObjectName(QStringLiteral("actOrdenaNumero"));
    actOrdenaEmpresa = mnuRelatorio->addAction(QStringLiteral("Ordenar por nome da empresa"));
    actOrdenaEmpresa->setObjectName(QStringLiteral("actOrdenaEmpresa"));
    LigaAcao(actOrdenaNumero, this, &TfrmReciboEmissao::actOrdenaNumeroClick);
    LigaAcao(actOrdenaEmpresa, this, &TfrmReciboEmissao::actOrdenaEmpresaClick);
    btnRelatorio->SetDropDownMenu(mnuRelatorio);
    filtro->addWidget(btnRelatorio, 0, Qt::AlignBottom);
    raiz->addLayout(filtro);

    grdRecibo = new qv::ui::TDBGrid(this);
    grdRecibo->setObjectName(QStringLiteral("grdRecibo"));
    grdRecibo->SetDataSource(dsEmissaoRecibo);
    grdRecibo->AddColumns({{C::FEARECIBO, QStringLiteral("Recibo"), 70}, {C::FEADATA, QStringLiteral("Data"), 90},
        {C::EMPRAZAOSOCIAL, QStringLiteral("Empresa"), 220}, {C::FUNNOME, QStringLiteral("Funcionário"), 190},
        {C::TIPOEXAMEDESC, QStringLiteral("Tipo"), 110}, {C::EXANOMECOMERCIAL, QStringLiteral("Exame"), 160},
        {C::EXAVALORCLIENTE, QStringLiteral("Valor"), 80}});
    grdRecibo->SetMultiSelect(true);
    grdRecibo->setSelectionBehavior(QAbstractItemView::SelectRows);
    grdRecibo->TitleClickOrders = true;
    // Runs for each cell drawn and looks at the row's receipt number, whatever the column, so that
    // a receipted row is coloured over its whole width. A blank number converts to 0 and leaves
    // the normal colours.
    grdRecibo->OnCustomDrawCell = [](qv::ui::TDBGrid* g, int linha, int, QColor& fundo, QColor& texto) {
        if (g->Valor(linha, QLatin1String(C::FEARECIBO)).toLongLong() != 0) {
            fundo = CorEmitido();
            texto = Qt::white;
        }
    };
    connect(grdRecibo, &qv::ui::TDBGrid::OnDblClick, this, [this] { Protegido([this] { grdReciboDblClick(); }); });
    raiz->addWidget(grdRecibo, 1);
}

TfrmReciboEmissao::~TfrmReciboEmissao()
{
    // The grid and the data source let go of the set first, so closing it below no longer reaches
    // controls that are being destroyed.
    grdRecibo->SetDataSource(nullptr);
    dsEmissaoRecibo->SetDataSet(nullptr);
    // The next opening searches its own period: the set of this screen (or of
    // the release desk that drove it) is not shown again.
    if (dmArqConsulta)
        emissao()->Close();
}

// The dates are filled before the search because btnPesquisarClick reads them. A set that is
// already open keeps its rows, which is how the release desk's list survives the showing of the
// form; the date boxes then show today whatever period those rows came from.
void TfrmReciboEmissao::FormShow(QObject* sender)
{
    TfrmPadrao::FormShow(sender);
    const QDate hoje = qv::sys::Clock::today();
    edtDataInicial->SetDate(hoje);
    edtDataFinal->SetDate(hoje);
    if (!emissao()->Active())
        btnPesquisarClick();
}

void TfrmReciboEmissao::btnPesquisarClick()
{
    qv::ui::TBusyCursor espera(Qt::BusyCursor);
    const nc::cdsEmissaoRecibo ds(emissao());
    // The set is closed before its parameters change, and Open then fetches with the new ones.
    ds->Close();
    ds.Params().NUCCODIGO().SetValue(Sessao.NucCodigo);
    ds.Params().DATAINICIAL().SetValue(edtDataInicial->Date());
    ds.Params().DATAFINAL().SetValue(edtDataFinal->Date());
    ds.Params().TIPOPARAMETRO().SetValue(rgRecibo->ItemIndex() + 1);
    ds->Open();
}

void TfrmReciboEmissao::btnEmiteReciboClick()
{
    // Called by name too, outside a button's guard.
    Protegido([this] { emiteRecibo(); });
}

// Receipted rows may be part of the selection: they go to the dialog with their number but stay
// out of the sum. With 50.00 and 20.00 open and 30.00 already in receipt 12, the dialog gets three
// exams and a value of 70.00.
void TfrmReciboEmissao::emiteRecibo()
{
    using C = nc::cdsEmissaoRecibo::Campo;
    qv::data::TClientDataSet* ds = emissao();
    if (!ds->Active() || ds->IsEmpty())
        return;
    QVector<ExameRecibo> exames;
    QSet<int> empresas;
    Decimal soma(0, 2);
    int primeiroAberto = -1;
    for (const int linha : grdRecibo->SelectedRows()) {
        ExameRecibo e;
        e.feaCodigo = grdRecibo->Valor(linha, QLatin1String(C::FEACODIGO)).toInt();
        e.exaCodigo = grdRecibo->Valor(linha, QLatin1String(C::EXACODIGO)).toInt();
        e.valor = precoDe(grdRecibo->Valor(linha, QLatin1String(C::EXAVALORCLIENTE)));
        e.recibo = grdRecibo->Valor(linha, QLatin1String(C::FEARECIBO)).toInt();
        empresas.insert(grdRecibo->Valor(linha, QLatin1String(C::EMPCODIGO)).toInt());
        if (e.recibo == 0) {
            soma += e.valor;
            if (primeiroAberto < 0)
                primeiroAberto = linha;
        }
        exames << e;
    }
    // Receipted rows count here too, so one row of another company is enough to refuse the
    // selection.
    if (empresas.size() > 1) {
        MensagemErro(QStringLiteral("Não é possível emitir recibo de empresas diferentes!"), QStringLiteral("Atenção"));
        return;
    }
    // This also stops an empty selection, whose sum is still 0.00. Past this point at least one
    // open row exists, so primeiroAberto is a real row and empresas holds exactly one code; the
    // lines below rely on both.
    if (soma.isZero()) {
        MensagemErro(QStringLiteral("Não existe valor suficiente para emitir o recibo!"), QStringLiteral("Atenção"));
        return;
    }
    TfrmReciboCadastro dialogo(this);
    dialogo.iEmpresa = *empresas.cbegin();
    dialogo.Exames = exames;
    dialogo.edtEmpresa->setText(grdRecibo->Valor(primeiroAberto, QLatin1String(C::EMPRAZAOSOCIAL)).toString());
    dialogo.edtValor->setText(qv::data::FormatDecimal(kFormatoValor, soma));
    dialogo.edtReferente->setText(
        QStringLiteral("Exame ") + grdRecibo->Valor(primeiroAberto, QLatin1String(C::TIPOEXAMEDESC)).toString());
    dialogo.ShowModal();
}

// Works on the set's current record, not on the grid's selection; a row without a receipt number
// does nothing.
void TfrmReciboEmissao::grdReciboDblClick()
{
    const nc::cdsEmissaoRecibo ds(emissao());
    if (!ds->Active() || ds->IsEmpty())
        return;
    const int numero = ds.FEARECIBO()->AsInteger();
    if (numero > 0)
        ImprimirRecibo(numero, true);
}

void TfrmReciboEmissao::actOrdenaNumeroClick()
{
    ImprimirRecibosEmitidos(nc::cdsImpRecibo::Campo::FEARECIBO);
}

void TfrmReciboEmissao::actOrdenaEmpresaClick()
{
    // Index fields are separated by a semicolon: company name first, then receipt number, so the
    // receipts of one company follow each other in number order.
    ImprimirRecibosEmitidos(
        nc::cdsImpRecibo::Campo::EMPRAZAOSOCIAL + QLatin1Char(';') + nc::cdsImpRecibo::Campo::FEARECIBO);
}

// Repeats the screen's search first, so the grid shows the same dates as the printed list. The
// index is set once the set is open, and the núcleo's heading is opened just before the preview,
// after an empty period has been turned away.
void TfrmReciboEmissao::ImprimirRecibosEmitidos(const QString& indice)
{
    btnPesquisarClick();
    const nc::cdsImpRecibo imp(dmArqConsulta->DataSet(nc::cdsImpRecibo::Nome));
    imp->Close();
    imp.Params().NUCCODIGO().SetValue(Sessao.NucCodigo);
    imp.Params().TIPOPARAMETRO().SetValue(2);
    imp.Params().DATAINICIAL().SetValue(edtDataInicial->Date());
    imp.Params().DATAFINAL().SetValue(edtDataFinal->Date());
    imp->Open();
    imp->SetIndexFieldNames(indice);
    if (imp->IsEmpty()) {
        MensagemErro(QStringLiteral("Ocorreu um erro na geração do relatório"), QStringLiteral("Atenção"));
        return;
    }
    AbreNucleoRecibo();
    TfrmDlgRelatorio::Visualiza({QStringLiteral("Recibos.fr3"),
        {{QStringLiteral("Periodo"),
             QStringLiteral("Período de ") + qv::data::DateToStr(edtDataInicial->Date()) + QStringLiteral(" á ")
                 + qv::data::DateToStr(edtDataFinal->Date())},
            {QStringLiteral("Usuario"), Sessao.UsuNome}},
        {QStringLiteral("Recibo")}});
}

#include "moc_reciboemissao.cpp"
