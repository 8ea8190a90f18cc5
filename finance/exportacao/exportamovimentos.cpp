/*
 * Searches the receipts or invoices of a period and writes the ticked ones to the external
 * accounting system, either as service notes or as receivables alone. Both menu actions go through
 * exportaSelecionados, which filters the ticked rows, asks for confirmation, opens the target
 * datasets and hands each bill with its partner to the action's own export. A bill is marked and
 * saved as soon as its export reports success, so a run that stops midway keeps what it did. The
 * target datasets are shared by the steps and emptied before each bill, because keys and the undo
 * are read from their current row.
 */
#include "finance/exportacao/exportamovimentos.h"

#include "core/util/mensagens.h"
#include "finance/catalog/ExportaMovimentos.h"
#include "finance/catalog/ExportaPessoas.h"
#include "finance/comum/periodo.h"
#include "finance/exportacao/pellatra.h"
#include "platform/data/dataset.h"
#include "platform/data/datasethelpers.h"
#include "platform/sys/clock.h"
#include "platform/sys/error.h"
#include "platform/ui/controls.h"
#include "platform/ui/dbgrid.h"
#include "platform/ui/pagecontrol.h"

#include <QAction>
#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QScopeGuard>
#include <QVBoxLayout>

using qv::data::Decimal;
using qv::data::RoundingMode;

namespace nem = catalogo::frmExportaMovimentos;
namespace nep = catalogo::frmExportaPessoas;

namespace {

const QString kServico = QStringLiteral("Serviços Prestados em Medicina Ocupacional");
// The external system's identifiers of the rows an export writes.
constexpr int kModuloFinanceiro = 4;
constexpr int kTipoDocumentoReceber = 1;
constexpr int kTipoDocumentoNotaFiscal = 100;
constexpr int kInformacaoCobranca = 2;
constexpr int kContaBancaria = 6;
constexpr int kServicoId = 3;
constexpr int kServicoItemId = 4;
constexpr int kUnidadeMedida = 1;
constexpr int kMunicipioPrestador = 3518800;

// Fills a tab that has no export with a notice, so the tab still opens and says why it is empty.
void semExportacao(qv::ui::TTabSheet* aba)
{
    auto* v = new QVBoxLayout(aba);
    v->addWidget(new QLabel(QStringLiteral("A exportação deste movimento não está disponível nesta versão."), aba));
    v->addStretch();
}

} // namespace

// Builds the whole screen in code. modulo_ is created in the initialiser list because the body
// already asks ds() for the receipts dataset.
TfrmExportaMovimentos::TfrmExportaMovimentos(QWidget* parent)
    : TfrmPadrao(parent),
      modulo_(std::make_unique<pellatra::TdmExportacao>(
          QStringLiteral("TfrmExportaMovimentos"), QStringLiteral("frmExportaMovimentos")))
{
    using C = nem::cdsExportaRecibo::Campo;
    setObjectName(QStringLiteral("frmExportaMovimentos"));
    SetCaption(QStringLiteral("Exportação de Movimentos"));
    resize(900, 600);
    dsExportaRecibo = new qv::data::TDataSource(ds(nem::cdsExportaRecibo::Nome), this);
    dsExportaRecibo->setObjectName(QStringLiteral("dsExportaRecibo"));

    auto* raiz = new QVBoxLayout(this);
    raiz->setContentsMargins(8, 8, 8, 8);
    pgcMovimentos = new qv::ui::TPageControl(this);
    pgcMovimentos->setObjectName(QStringLiteral("pgcMovimentos"));
    tsRecibos = new qv::ui::TTabSheet(pgcMovimentos, QStringLiteral(" Recibos de Clientes "));
    tsRecibos->setObjectName(QStringLiteral("tsRecibos"));
    auto* v = new QVBoxLayout(tsRecibos);
    auto* filtro = new QHBoxLayout;
    edtDataInicial = qv::finance::DataRotulada(this, filtro, "edtDataInicial", QStringLiteral("Data Inicial"));
    edtDataFinal = qv::finance::DataRotulada(this, filtro, "edtDataFinal", QStringLiteral("Data Final"));
    rgTipoDocumento = new qv::ui::TRadioGroup(QStringLiteral("Tipo de Documento"), tsRecibos);
    rgTipoDocumento->setObjectName(QStringLiteral("rgTipoDocumento"));
    // The item order matters: btnPesquisarClick compares the index with Fatura to choose the
    // FATTIPO parameter.
    rgTipoDocumento->SetItems({QStringLiteral("Recibo"), QStringLiteral("Fatura")});
    rgTipoDocumento->SetColumns(2);
    rgTipoDocumento->SetItemIndex(Recibo);
    filtro->addWidget(rgTipoDocumento);
    rgStatus = new qv::ui::TRadioGroup(QStringLiteral(" Status do Recibo "), tsRecibos);
    rgStatus->setObjectName(QStringLiteral("rgStatus"));
    // The item order is data here: the index goes unchanged into the FATFATURADO parameter, so
    // "Exportados" must stay at 1, the value marcaExportado writes.
    rgStatus->SetItems({QStringLiteral("Não Exportados"), QStringLiteral("Exportados"), QStringLiteral("Todos")});
    rgStatus->SetColumns(3);
    rgStatus->SetItemIndex(NaoExportados);
    filtro->addWidget(rgStatus);
    btnPesquisar = Botao(
        tsRecibos, "btnPesquisar", QStringLiteral("Pesquisar"), 7002001, &TfrmExportaMovimentos::btnPesquisarClick);
    btnPesquisar->setIcon(imgPadrao16(1));
    filtro->addWidget(btnPesquisar, 0, Qt::AlignBottom);
    btnExportar = BotaoPadrao(tsRecibos, "btnExportar", QStringLiteral("Exportar"), 7002001);
    mnuExportar = new QMenu(btnExportar);
    mnuExportar->setObjectName(QStringLiteral("mnuExportar"));
    actNotaFiscal = mnuExportar->addAction(QStringLiteral("Como Nota Fiscal de Serviço"));
    actNotaFiscal->setObjectName(QStringLiteral("actNotaFiscal"));
    actContasReceber = mnuExportar->addAction(QStringLiteral("Como Contas a Receber"));
    actContasReceber->setObjectName(QStringLiteral("actContasReceber"));
    LigaAcao(actNotaFiscal, this, &TfrmExportaMovimentos::actNotaFiscalClick);
    LigaAcao(actContasReceber, this, &TfrmExportaMovimentos::actContasReceberClick);
    btnExportar->SetDropDownMenu(mnuExportar);
    filtro->addWidget(btnExportar, 0, Qt::AlignBottom);
    filtro->addStretch();
    v->addLayout(filtro);
    grdRecibos = new qv::ui::TDBGrid(tsRecibos);
    grdRecibos->setObjectName(QStringLiteral("grdRecibos"));
    grdRecibos->SetDataSource(dsExportaRecibo);
    // This column edits FATURAR, the field selecionados filters by, so a tick here is what selects
    // the bill for the next export.
    grdRecibos->AddCheckColumn(C::FATURAR, QStringLiteral("Exportado"));
    grdRecibos->AddColumns(
        {{C::EMPRAZAOSOCIAL, QStringLiteral("Empresa"), 300}, {C::FATDATA, QStringLiteral("Data"), 90},
            {C::FATDOCUMENTO, QStringLiteral("Documento"), 120}, {C::FATBRUTO, QStringLiteral("Valor"), 100}});
    v->addWidget(grdRecibos, 1);
    tsFaturamento = new qv::ui::TTabSheet(pgcMovimentos, QStringLiteral(" Faturamento de Clientes "));
    tsFaturamento->setObjectName(QStringLiteral("tsFaturamento"));
    semExportacao(tsFaturamento);
    tsPagamento = new qv::ui::TTabSheet(pgcMovimentos, QStringLiteral(" Pagamento de Prestadores "));
    tsPagamento->setObjectName(QStringLiteral("tsPagamento"));
    semExportacao(tsPagamento);
    pgcMovimentos->SetActivePage(tsRecibos);
    raiz->addWidget(pgcMovimentos, 1);
}

// modulo_ is destroyed before the child widgets and the data source, which Qt deletes later with
// the form. The grid and the source are therefore detached first, or they would still refer to
// datasets that are gone.
TfrmExportaMovimentos::~TfrmExportaMovimentos()
{
    grdRecibos->SetDataSource(nullptr);
    dsExportaRecibo->SetDataSet(nullptr);
}

qv::data::TClientDataSet* TfrmExportaMovimentos::ds(QLatin1String nome) const
{
    return modulo_->DataSet(nome);
}

void TfrmExportaMovimentos::FormShow(QObject* sender)
{
    TfrmPadrao::FormShow(sender);
    // Each time the form is shown the period goes back to yesterday and today.
    const QDate hoje = qv::sys::Clock::today();
    edtDataInicial->SetDate(hoje.addDays(-1));
    edtDataFinal->SetDate(hoje);
}

// Reads the bills of the period again with the chosen document type and status. The dataset is
// closed before its parameters change, so that Open runs the query with the new ones.
void TfrmExportaMovimentos::btnPesquisarClick()
{
    const nem::cdsExportaRecibo r(ds(nem::cdsExportaRecibo::Nome));
    // A filter still set from an export would hide the rows about to be read.
    r->SetFiltered(false);
    r->Close();
    r.Params().TP1().SetValue(nem::dspExportaRecibo::TP1::PERIODO);
    r.Params().DATAINICIAL().SetValue(edtDataInicial->Date());
    r.Params().DATAFINAL().SetValue(edtDataFinal->Date());
    r.Params().FATTIPO().SetValue(rgTipoDocumento->ItemIndex() == Fatura ? nem::dspExportaRecibo::FATTIPO::FATURA
                                                                         : nem::dspExportaRecibo::FATTIPO::RECIBO);
    r.Params().FATFATURADO().SetValue(rgStatus->ItemIndex());
    r.Params().TP2().SetValue(
        rgStatus->ItemIndex() == Todos ? nem::dspExportaRecibo::TP2::TODOS : nem::dspExportaRecibo::TP2::FATFATURADO);
    r->Open();
}

// Finds the partner in the external system by the company's code. id and nome are written only
// when a row is found; on false they keep what the caller put there.
bool TfrmExportaMovimentos::LocalizarParceiro(int empresa, int& id, QString& nome)
{
    const nem::cdsParceiro p(ds(nem::cdsParceiro::Nome));
    p->Close();
    p.Params().TP1().SetValue(nep::dspParceiro::TP1::TODOS);
    p.Params().CNPJ().SetValue(QString());
    p.Params().TP2().SetValue(nep::dspParceiro::TP2::CODIGO);
    p.Params().CODIGO().SetValue(empresa);
    p->Open();
    if (p->IsEmpty())
        return false;
    id = p.ID()->AsInteger();
    nome = p.NOME()->AsString();
    return true;
}

// Each tax is rounded to the cent by itself, half a cent away from zero. The rates are fractions:
// 0.0065, 0.03 and 0.02, so 1000,00 gives 6,50, 30,00 and 20,00, and 10,00 gives a PIS of 0,07
// from 0,065. exportaNotaFiscal writes the same rates as percentages, so a change of rate has to
// be made in both places.
TfrmExportaMovimentos::Impostos TfrmExportaMovimentos::CalculaImpostos(const Decimal& bruto)
{
    const auto taxa = [&](qint64 mantissa, int escala) {
        return bruto.multiply(Decimal(mantissa, escala), 2, RoundingMode::HalfAwayFromZero);
    };
    return {taxa(65, 4), taxa(3, 2), taxa(2, 2)};
}

// Prepares one run: the five targets are opened without looking for existing rows, and the
// partners remembered from the run before are dropped, so one registered in the meantime is found.
// esvaziaAlvos and the exports count on these datasets being open.
void TfrmExportaMovimentos::abreAlvos()
{
    pellatra::AbreVazio(ds(nem::cdsNFs::Nome), nem::cdsNFs::Param::ID);
    pellatra::AbreVazio(ds(nem::cdsNFsItem::Nome), nem::cdsNFsItem::Param::ID);
    pellatra::AbreVazio(ds(nem::cdsContaReceber::Nome), nem::cdsContaReceber::Param::ID);
    pellatra::AbreVazio(ds(nem::cdsParcelaCR::Nome), nem::cdsParcelaCR::Param::IDCR);
    pellatra::AbreVazio(ds(nem::cdsNFsRetencao::Nome), nem::cdsNFsRetencao::Param::ID);
    parceiros_.clear();
}

void TfrmExportaMovimentos::esvaziaAlvos()
{
    // The rows of the bill before, applied already, are forgotten here only.
    for (QLatin1String nome : {nem::cdsNFs::Nome, nem::cdsNFsItem::Nome, nem::cdsContaReceber::Nome,
             nem::cdsParcelaCR::Nome, nem::cdsNFsRetencao::Nome})
        ds(nome)->EmptyDataSet();
}

// Answers from parceiros_ when the company was already looked up in this run. A company without a
// partner is remembered with id 0, so its further bills cost no query either.
bool TfrmExportaMovimentos::parceiroDaExecucao(int empresa, int& id, QString& nome)
{
    // One look-up per company in a run.
    const auto it = parceiros_.constFind(empresa);
    if (it != parceiros_.cend()) {
        id = it->first;
        nome = it->second;
        return id > 0;
    }
    const bool achou = LocalizarParceiro(empresa, id, nome);
    parceiros_.insert(empresa, achou ? qMakePair(id, nome) : qMakePair(0, QString()));
    return achou;
}

// Narrows the receipts to the ticked ones and asks for confirmation. It returns false without a
// message when no search was made yet, and with one when nothing is ticked. The filter is left on
// whatever the answer, since the run walks through it; encerra takes it off.
bool TfrmExportaMovimentos::selecionados(const QString& pergunta)
{
    qv::data::TClientDataSet* r = ds(nem::cdsExportaRecibo::Nome);
    if (!r->Active())
        return false;
    // A tick still being edited has to be posted before the filter is set, or the filter would
    // judge the row by its old value.
    if (qv::data::Editando(r))
        r->Post();
    r->SetFilter(nem::cdsExportaRecibo::Campo::FATURAR + QStringLiteral("='S'"));
    r->SetFiltered(true);
    if (r->IsEmpty()) {
        MensagemErro(QStringLiteral("Sem dados para Exportar"), QStringLiteral("Atenção"));
        return false;
    }
    return MsgConfirmaNao(pergunta);
}

// Closes a run however it ended: completed, declined or broken off by an exception. Changes still
// pending are posted and applied, then the filter is removed so the grid shows the whole search
// again.
void TfrmExportaMovimentos::encerra()
{
    qv::data::TClientDataSet* r = ds(nem::cdsExportaRecibo::Nome);
    if (!r->Active())
        return;
    if (qv::data::Editando(r))
        r->Post();
    if (r->ChangeCount() > 0)
        pellatra::Aplica(r);
    r->SetFiltered(false);
}

// Works on the current row of the receipts, so it has to be called before the run moves on. The
// filter tests FATURAR and this changes FATFATURADO, so the row stays in the filtered set and Next
// goes on from it.
void TfrmExportaMovimentos::marcaExportado()
{
    const nem::cdsExportaRecibo r(ds(nem::cdsExportaRecibo::Nome));
    r->Edit();
    r.FATFATURADO()->SetAsInteger(1);
    // Marked at once: a failure later in the run leaves no exported row unmarked.
    pellatra::Aplica(r.get());
}

// Writes a receivable for the current bill and its single instalment over the full amount. The
// result is the instalment's key, which the retention row needs, or 0 when no key came back for
// the receivable. The caller must have emptied the targets, and notaFiscal 0 means a receivable
// without a note.
int TfrmExportaMovimentos::contaReceber(int parceiro, int notaFiscal)
{
    const nem::cdsExportaRecibo r(ds(nem::cdsExportaRecibo::Nome));
    const Decimal bruto = r.FATBRUTO()->AsDecimal();
    const nem::cdsContaReceber cr(ds(nem::cdsContaReceber::Nome));
    cr->Append();
    // A placeholder key; the real one is read from this same field after the row is applied.
    cr.ID()->SetAsInteger(-1);
    cr.EMPRESA_ID()->SetAsInteger(pellatra::kEmpresa);
    cr.DATA_LANCAMENTO()->SetValue(r.FATDATA()->Value());
    cr.MODULO()->SetAsInteger(kModuloFinanceiro);
    cr.NUMERO_DOCUMENTO_ORIGEM()->SetAsString(r.FATDOCUMENTO()->AsString());
    cr.PARCEIRO_ID()->SetAsInteger(parceiro);
    cr.TIPO_DOCUMENTO_ID()->SetAsInteger(kTipoDocumentoReceber);
    cr.CONDICAO_PAGAMENTO_ID()->SetAsInteger(1);
    cr.VALOR_TOTAL()->SetAsDecimal(bruto);
    if (notaFiscal > 0)
        cr.NOTA_FISCAL_SERVICO_ID()->SetAsInteger(notaFiscal);
    pellatra::Aplica(cr.get());
    // The receivable just inserted, by the key the server returned for it.
    const int conta = cr.ID()->AsInteger();
    // Without the receivable's key an instalment could not be tied to it, so none is written.
    if (conta <= 0)
        return 0;
    const nem::cdsParcelaCR pc(ds(nem::cdsParcelaCR::Nome));
    pc->Append();
    pc.ID()->SetAsInteger(-1);
    pc.EMPRESA_ID()->SetAsInteger(pellatra::kEmpresa);
    pc.INFORMACAO_COBRANCA_ID()->SetAsInteger(kInformacaoCobranca);
    pc.CODIGO()->SetAsInteger(conta);
    pc.CONTA_RECEBER_ID()->SetAsInteger(conta);
    pc.PARCELA()->SetAsInteger(1);
    // The instalment falls due on the day of the export, not on the bill's date. Qt turns the null
    // QTime beside a valid date into midnight.
    pc.DATA_VENCIMENTO()->SetValue(QDateTime(qv::sys::Clock::today(), QTime()));
    pc.VALOR()->SetAsDecimal(bruto);
    pc.SITUACAO()->SetAsInteger(1);
    pc.CONTA_BANCARIA_ID()->SetAsInteger(kContaBancaria);
    pc.FORMA_PAGAMENTO_ID()->SetAsInteger(pellatra::kFormaPagamento);
    pc.FLAG_DUPLICATA()->SetAsInteger(0);
    pellatra::Aplica(pc.get());
    return pc.ID()->AsInteger();
}

// The run over the bills selected: the question, the targets opened once,
// per bill its partner found and the caption told, then the bill's own export;
// the bill is marked exported when that export says so.
void TfrmExportaMovimentos::exportaSelecionados(
    const QString& pergunta, const std::function<bool(int, const QString&)>& exporta)
{
    captionBase_ = windowTitle();
    // Set before selecionados, which turns the filter on, so that declining the question also goes
    // through encerra.
    const auto fim = qScopeGuard([this] { encerra(); });
    if (!selecionados(pergunta))
        return;
    const nem::cdsExportaRecibo r(ds(nem::cdsExportaRecibo::Nome));
    abreAlvos();
    r->DisableControls();
    // Runs before the guard above, being declared after it: the controls are back on when encerra
    // applies and removes the filter. It also covers an exception thrown in the loop.
    const auto controles = qScopeGuard([&] { r->EnableControls(); });
    for (r->First(); !r->Eof(); r->Next()) {
        QApplication::processEvents();
        int parceiro = 0;
        QString nome;
        // A bill whose company has no partner is reported and passed over; it stays unmarked and
        // can be exported in a later run.
        if (!parceiroDaExecucao(r.EMPCODIGO()->AsInteger(), parceiro, nome)) {
            MsgInformacao(QStringLiteral("Cliente ") + r.EMPRAZAOSOCIAL()->AsString()
                + QStringLiteral(" não foi localizado para gerar o recibo"));
            continue;
        }
        SetCaption(captionBase_ + QStringLiteral(" - Exportando Recibo ") + r.FATDOCUMENTO()->AsString());
        // False leaves the bill unmarked and the run goes on with the next one, while an exception
        // leaves the loop and ends the run.
        if (exporta(parceiro, nome))
            marcaExportado();
    }
}

void TfrmExportaMovimentos::actContasReceberClick()
{
    exportaSelecionados(QStringLiteral("Desejar gerar CONTAS a RECEBER no Pellatra dos registros selecionados?"),
        [this](int parceiro, const QString&) {
            // A refusal ends the run (the rows exported before it stay marked).
            esvaziaAlvos();
            // The 0 leaves the receivable without a link to a note; this action writes no note,
            // item or retention.
            contaReceber(parceiro, 0);
            return true;
        });
}

// Writes one bill as a service note in a fixed order: note, item, receivable with its instalment,
// retention. The item, the receivable and the retention carry the note's key, and the retention
// the instalment's too, so none can go before the row it points to. Each row is applied by a call
// of its own, so a failure halfway is undone by deleting what was already written, and the error
// then goes to the caller.
void TfrmExportaMovimentos::exportaNotaFiscal(int parceiro, const QString& nomeParceiro)
{
    const nem::cdsExportaRecibo r(ds(nem::cdsExportaRecibo::Nome));
    // Brought to two decimals first, so the note, its tax bases and the item carry the same
    // amount.
    const Decimal bruto = r.FATBRUTO()->AsDecimal().rescaled(2);
    const Impostos imp = CalculaImpostos(bruto);
    const nem::cdsNFs nf(ds(nem::cdsNFs::Nome));
    const nem::cdsNFsItem item(ds(nem::cdsNFsItem::Nome));
    const nem::cdsContaReceber cr(ds(nem::cdsContaReceber::Nome));
    const nem::cdsParcelaCR pc(ds(nem::cdsParcelaCR::Nome));
    const nem::cdsNFsRetencao ret(ds(nem::cdsNFsRetencao::Nome));
    // Each target holds only what this row inserts: on a refusal exactly
    // those rows are deleted again, whatever earlier rows wrote.
    esvaziaAlvos();
    try {
        nf->Append();
        nf.ID()->SetAsInteger(-1);
        nf.DATA_EMISSAO()->SetValue(qv::sys::Clock::now());
        nf.EMPRESA_ID()->SetAsInteger(pellatra::kEmpresa);
        nf.PARCEIRO_ID()->SetAsInteger(parceiro);
        nf.PARCEIRO()->SetAsString(nomeParceiro);
        nf.SERVICO_ID()->SetAsInteger(kServicoId);
        nf.SERVICO()->SetAsString(kServico);
        nf.TIPO_DOCUMENTO_ID()->SetAsInteger(kTipoDocumentoNotaFiscal);
        nf.FORMA_PAGAMENTO_ID()->SetAsInteger(pellatra::kFormaPagamento);
        nf.CONDICAO_PAGAMENTO_ID()->SetAsInteger(2);
        nf.SITUACAO()->SetAsInteger(0);
        nf.VALOR_TOTAL_ITEM()->SetAsDecimal(bruto);
        // The net value equals the gross one and the note's tax total is zero: the taxes are told
        // in their own fields below and not deducted.
        nf.VALOR_LIQUIDO()->SetAsDecimal(bruto);
        nf.VALOR_IMPOSTO()->SetAsDecimal(Decimal(0, 2));
        nf.RESP_ISS_PRESTADOR()->SetAsInteger(1);
        nf.RESP_ISS_TOMADOR()->SetAsInteger(0);
        nf.NOTA_FISCAL_RPS()->SetAsInteger(2);
        nf.VALOR_BASE_CALCULO_PIS()->SetAsDecimal(bruto);
        nf.VALOR_BASE_CALCULO_COFINS()->SetAsDecimal(bruto);
        nf.VALOR_BASE_CALCULO_CSLL()->SetAsDecimal(bruto);
        nf.SIT_TRIB_PIS_ID()->SetAsInteger(1);
        nf.PIS_BASE_DEVIDO()->SetAsDecimal(bruto);
        // The rates on the note are percentages: 0.65 here, then 3.00 and 2.00, matching the
        // fractions used by CalculaImpostos.
        nf.PIS_ALIQUOTA_DEVIDO()->SetAsDecimal(Decimal(65, 2));
        nf.PIS_VALOR_DEVIDO()->SetAsDecimal(imp.pis);
        nf.COFINS_BASE_DEVIDO()->SetAsDecimal(bruto);
        nf.COFINS_ALIQUOTA_DEVIDO()->SetAsDecimal(Decimal(300, 2));
        nf.COFINS_VALOR()->SetAsDecimal(imp.cofins);
        nf.ISS_BASE_DEVIDO()->SetAsDecimal(bruto);
        nf.ISS_ALIQUOTA_DEVIDO()->SetAsDecimal(Decimal(200, 2));
        nf.ISS_VALOR_DEVIDO()->SetAsDecimal(imp.iss);
        nf.MUNICIPIO_PRESTADOR_SERVICO()->SetAsInteger(kMunicipioPrestador);
        pellatra::Aplica(nf.get());
        const int nota = nf.ID()->AsInteger();
        // The rows that follow need this key. Throwing inside the try sends this case through the
        // same undo as a refusal by the server.
        if (nota < 1)
            throw qv::sys::Error(QStringLiteral("O sistema contábil não informou o número da nota fiscal."),
                qv::sys::ErrorCategory::Server);

        item->Append();
        item.ID()->SetAsInteger(-1);
        item.NOTA_FISCAL_ID()->SetAsInteger(nota);
        item.SERVICO_ITEM_ID()->SetAsInteger(kServicoItemId);
        item.SERVICO_ITEM()->SetAsString(kServico);
        item.UNIDADE_MEDIDA_ID()->SetAsInteger(kUnidadeMedida);
        item.UNIDADE_MEDIDA()->SetAsString(QStringLiteral("UN"));
        // One unit, so the unit price and the total are both the bill's gross value.
        item.QUANTIDADE()->SetAsInteger(1);
        item.VALOR_UNITARIO()->SetAsDecimal(bruto);
        item.VALOR_TOTAL()->SetAsDecimal(bruto);
        pellatra::Aplica(item.get());

        // Fills the same two datasets that cr and pc refer to here, which is how the undo reaches
        // the receivable and the instalment.
        const int parcela = contaReceber(parceiro, nota);

        ret->Append();
        ret.ID()->SetAsInteger(-1);
        ret.NOTA_FISCAL_SERVICO_ID()->SetAsInteger(nota);
        // With no instalment key the retention is tied to the note alone.
        if (parcela > 0)
            ret.CONTA_RECEBER_PARCELA_ID()->SetAsInteger(parcela);
        ret.PARCELA()->SetAsInteger(1);
        ret.VALOR()->SetAsDecimal(bruto);
        ret.ENUM_TIPO_EMISSAO()->SetAsInteger(1);
        pellatra::Aplica(ret.get());
    } catch (const qv::sys::Error& e) {
        // An abort is passed on as it is, without the deletions below.
        if (e.isAbort())
            throw;
        // Undo what this row inserted, the last first.
        for (qv::data::TClientDataSet* d : {ret.get(), pc.get(), cr.get(), item.get(), nf.get()}) {
            // Drops what was not applied, such as the row that was just refused; a row still there
            // afterwards is one that had been applied. Targets the export had not reached are
            // empty and are skipped.
            d->CancelUpdates();
            if (d->Active() && !d->IsEmpty()) {
                // One row is enough, since each target received at most one for this bill.
                d->First();
                d->Delete();
                d->ApplyUpdates(-1);
            }
        }
        // Thrown again so that the caller reports the failure and the bill is not marked as
        // exported.
        throw;
    }
}

// Unlike the receivables action, a refused note does not end the run: the error is shown, false
// leaves that bill unmarked, and the next one is tried.
void TfrmExportaMovimentos::actNotaFiscalClick()
{
    exportaSelecionados(QStringLiteral("Desejar gerar NOTAS FISCAIS no Pellatra dos registros selecionados?"),
        [this](int parceiro, const QString& nome) {
            try {
                exportaNotaFiscal(parceiro, nome);
            } catch (const qv::sys::Error& e) {
                // An abort shows no message and ends the run, since exportaSelecionados does not
                // catch it.
                if (e.isAbort())
                    throw;
                MensagemErro(QStringLiteral("Erro na exportação da Fatura ") + QLatin1Char('\r') + e.message(),
                    QStringLiteral("Atenção"));
                return false;
            }
            return true;
        });
}

#include "moc_exportamovimentos.cpp"
