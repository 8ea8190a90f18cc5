/*
 * Turns the datasets of an invoice into one billing header with its items in the general registry
 * module. linhasDaFatura first reads the source rows into plain lines with amounts in cents.
 * btnOpeFinanceiroClick then applies the header, appends one numbered item per line and applies
 * those too, adding up the billed value. Only when both steps are accepted does registraControle
 * run, since it writes that value to the billing control. ExportarContrato fills in the company,
 * period and origin that all of this reads, so they must be set before the import starts.
 */
#include "finance/faturamento/fatfinanceiro.h"

#include "core/catalog/ArqCadastroGeral.h"
#include "core/catalog/ArqConsulta.h"
#include "core/contratos/financeiro.h"
#include "core/datamodules/ArqCadastroGeral.h"
#include "core/datamodules/ArqConsulta.h"
#include "core/datamodules/ArqMain.h"
#include "core/remote/proxies.h"
#include "core/util/assinatura.h"
#include "platform/data/applyguard.h"
#include "platform/data/dataset.h"
#include "platform/data/datasethelpers.h"
#include "registry/catalog/ArqAdmCadEmpresa.h"
#include "registry/empresa/ArqAdmCadEmpresa.h"

#include <QDateTime>
#include <QTime>

#include <algorithm>
#include <cmath>
#include <memory>

namespace nc = catalogo::ArqConsulta;
namespace ncg = catalogo::ArqCadastroGeral;
namespace nce = catalogo::ArqAdmCadEmpresa;

using qv::data::Decimal;
using qv::data::RoundingMode;
using qv::data::TClientDataSet;

namespace {

// Longer descriptions are cut rather than refused: of 75 characters the first 60 are kept.
constexpr int kTamanhoDescricaoItem = 60; // ITEDESCRICAO

// One line of the invoice as the import writes it.
struct LinhaImportada {
    // Chooses the number series in TSeriesItens; only linhaRecorrente sets it.
    bool serie300 = false;
    qint64 quantidade = 0;
    QString descricao;
    Decimal unitario;
    // Total of the line. It is not written to the item, only added to the billed value, and for
    // kind 5 it is not quantity times unit value.
    Decimal valor;
};

// A recurring line: kind 5 is the fee plus each employee above the included
// quantity at the excess price; any other kind its quantity times its value.
LinhaImportada linhaRecorrente(const nc::cdsEmpFatFixoAssessoria& r)
{
    LinhaImportada l;
    const int tipo = r.FATTIPO()->AsInteger();
    l.serie300 = tipo == 3;
    l.quantidade = r.FATQUANTIDADE()->AsInteger();
    l.descricao = r.FATDESCRICAO()->AsString();
    l.unitario = ValorEmCentavos(r.FATVALOR()->AsFloat());
    if (tipo == 5) {
        // With 25 employees and 20 included, 5 are in excess: a fee of 100.00 and 3.50 each give
        // 117.50. With 15 employees the maximum holds the excess at 0, so the fee is never
        // reduced.
        const qint64 excedente = std::max<qint64>(0, l.quantidade - r.FATQTDFUNCIONARIO()->AsInteger());
        l.valor = l.unitario + ValorEmCentavos(r.FATVALORADICIONAL()->AsFloat()) * excedente;
    } else {
        l.valor = l.unitario * l.quantidade;
    }
    return l;
}

// Shared by additionals and exams; serie300 stays false, so these lines are numbered from 100.
LinhaImportada linhaSimples(qint64 quantidade, const QString& descricao, double unitario)
{
    LinhaImportada l;
    l.quantidade = quantidade;
    l.descricao = descricao;
    // The unit value is brought to cents before multiplying, so the total agrees with the unit
    // value stored in the item: 1.254 times 10 counts as 12.50, not 12.54.
    l.unitario = ValorEmCentavos(unitario);
    l.valor = l.unitario * quantidade;
    return l;
}

// The invoice's lines in the import's order: recurring lines, additionals (each
// once, discounts included), exams.
QList<LinhaImportada> linhasDaFatura(TfrmFatFinanceiro::Origem origem)
{
    QList<LinhaImportada> linhas;
    if (origem == TfrmFatFinanceiro::Origem::Mensal) {
        const nc::cdsEmpFatFixoAssessoria rec = nc::cdsEmpFatFixoAssessoria::De(dmArqConsulta);
        // A closed dataset adds no lines and does not stop the import.
        if (rec->Active())
            for (rec->First(); !rec->Eof(); rec->Next())
                linhas << linhaRecorrente(rec);
    }
    const nc::cdsEmpFatAdicional adic = nc::cdsEmpFatAdicional::De(dmArqConsulta);
    // A filter still on here would keep rows out of both the items and the billed value.
    adic->SetFiltered(false);
    // The quantity is a float field and is rounded to a whole number, halves away from zero: 1.5
    // becomes 2.
    if (adic->Active())
        for (adic->First(); !adic->Eof(); adic->Next())
            linhas << linhaSimples(std::llround(adic.FATQUANTIDADE()->AsFloat()), adic.FATDESCRICAO()->AsString(),
                adic.FATVALOR()->AsFloat());
    // One exam dataset is read per import, chosen by origin.
    if (origem == TfrmFatFinanceiro::Origem::Mensal) {
        const nc::cdsEmpFatExame ex = nc::cdsEmpFatExame::De(dmArqConsulta);
        if (ex->Active())
            for (ex->First(); !ex->Eof(); ex->Next())
                linhas << linhaSimples(ex.FEAQUANTIDADE()->AsInteger(), ex.EXANOMECOMERCIAL()->AsString(),
                    ex.EXAVALORCLIENTE()->AsFloat());
    } else {
        const nc::cdsEmpFatExameAvulso ex = nc::cdsEmpFatExameAvulso::De(dmArqConsulta);
        if (ex->Active())
            for (ex->First(); !ex->Eof(); ex->Next())
                linhas << linhaSimples(ex.FEAQUANTIDADE()->AsInteger(), ex.EXANOMECOMERCIAL()->AsString(),
                    ex.EXAVALORCLIENTE()->AsFloat());
    }
    return linhas;
}

} // namespace

Decimal ValorEmCentavos(double v)
{
    Decimal d;
    if (!Decimal::tryFromDouble(v, d))
        return {};
    return d.rescaled(2);
}

// After 200 ordinary lines (100 to 299) the next candidate is 300. If kind 3 lines already took
// 300 and 301, the loop moves on to 302, and the next kind 3 line then gets 303.
int TSeriesItens::Proximo(bool serie300)
{
    // A reference, so that the steps below advance the member itself and the series goes on at the
    // next call.
    int& proximo = serie300 ? proximo300_ : proximo100_;
    while (usados_.contains(proximo))
        ++proximo;
    usados_.insert(proximo);
    return proximo++;
}

TfrmFatFinanceiro::TfrmFatFinanceiro(QWidget* parent) : TfrmPadrao(parent)
{
    setObjectName(QStringLiteral("frmFatFinanceiro"));
    setWindowTitle(QStringLiteral("Faturamento - Importação para Financeiro"));
}

bool TfrmFatFinanceiro::btnOpeFinanceiroClick()
{
    // Cleared first and set again only after the items are accepted, so a refused import leaves 0
    // here.
    valor_ = Decimal();
    const ncg::cdsFatFinanceiro fat = ncg::cdsFatFinanceiro::De(dmArqCadastroGeral);
    const ncg::cdsDetFatFinanceiro det = ncg::cdsDetFatFinanceiro::De(dmArqCadastroGeral);
    // A dataset that is already open is used as it stands, and the new billing is appended to it.
    if (!fat->Active())
        qv::data::Reabre(
            fat, {{ncg::cdsFatFinanceiro::Param::EMPCODIGO, EMPCODIGO}, {ncg::cdsFatFinanceiro::Param::FATTIPO, 1}});
    const QList<LinhaImportada> linhas = linhasDaFatura(origem);

    // The header, applied at once: the items go under its key.
    {
        qv::data::ApplyGuard gravacao(fat);
        fat->Append();
        fat.FATCODIGO()->SetAsInteger(0);
        fat.EMPCODIGO()->SetAsInteger(EMPCODIGO);
        // The billing carries the last day of the period, not the day of the import.
        fat.FATDATA()->SetAsDateTime(QDateTime(DataFinal, QTime(0, 0)));
        fat.FATFATURADO()->SetAsInteger(0);
        fat.FATTIPO()->SetAsInteger(1);
        fat.FATBRUTO()->SetAsDecimal(Decimal());
        fat.ASSINA()->SetAsString(GeraAssinatura(QString()));
        if (!gravacao.apply(fat))
            return false;
    }

    // The items, in the invoice's order, each with a number of its own.
    {
        // The items are appended to det but applied through the header's dataset, in a single
        // apply after the loop.
        qv::data::ApplyGuard gravacao(fat);
        // Local to the import, so every billing starts again at 100 and 300.
        TSeriesItens series;
        Decimal soma;
        for (const LinhaImportada& l : linhas) {
            const int numero = series.Proximo(l.serie300);
            det->Append();
            det.ITECODIGO()->SetAsInteger(numero);
            det.ITENUMERO()->SetAsInteger(numero);
            det.ITEQUANTIDADE()->SetAsInteger(static_cast<int>(l.quantidade));
            det.ITEDESCRICAO()->SetAsString(l.descricao.left(kTamanhoDescricaoItem));
            det.ITEVALORUNITARIO()->SetAsDecimal(l.unitario);
            det.ITEDESCONTO()->SetAsDecimal(Decimal());
            det.ASSINA()->SetAsString(GeraAssinatura(QString()));
            det->Post();
            soma += l.valor;
        }
        if (!gravacao.apply())
            return false;
        valor_ = soma;
    }

    // Comes last because it needs valor_. Its outcome does not change the result: the billing is
    // already stored by then.
    registraControle();
    return true;
}

void TfrmFatFinanceiro::registraControle()
{
    TsmPrincipalClient proxy(dmArqMain->sqlDataSnap.DBXConnection());
    // Any answer other than "S" ends here without a control row.
    if (proxy.Faturamento(EMPCODIGO, QDateTime(DataFinal, QTime(0, 0))) != QLatin1String("S"))
        return;
    const nce::cdsEmpContFaturamento ctl = nce::cdsEmpContFaturamento::De(dmArqAdmCadEmpresa);
    // Opened for company -1 just to have an open dataset to append to; the company's earlier
    // control rows are not needed.
    qv::data::Reabre(ctl, {{nce::cdsEmpContFaturamento::Param::EMPCODIGO, -1}});
    qv::data::ApplyGuard gravacao(ctl);
    ctl->Append();
    ctl.EMPCODIGO()->SetAsInteger(EMPCODIGO);
    ctl.FATDATAINICIAL()->SetAsDateTime(QDateTime(DataInicial, QTime(0, 0)));
    ctl.FATDATAFINAL()->SetAsDateTime(QDateTime(DataFinal, QTime(0, 0)));
    ctl.FATVALOR()->SetAsDecimal(valor_);
    gravacao.apply(ctl); // a refusal leaves nothing pending
}

bool TfrmFatFinanceiro::ExportarContrato(qv::contratos::financeiro::ExportarParaFinanceiro& c)
{
    auto form = std::make_unique<TfrmFatFinanceiro>();
    form->EMPCODIGO = c.EMPCODIGO;
    form->DataInicial = c.DATAINICIAL;
    form->DataFinal = c.DATAFINAL;
    // Only 1 means monthly; any other value is taken as a one-off invoice.
    form->origem = c.pOrigem == 1 ? Origem::Mensal : Origem::Avulso;
    return form->btnOpeFinanceiroClick();
}
