/*
 * Fills the seller list whenever the form is shown and, on print, checks the period, opens the
 * actions query with it and previews the template. The combo's item data carries the seller's code
 * from FormShow to Imprimir, where 0 means no restriction.
 */
#include "documents/relatorios/relacoesvendedor.h"

#include "core/util/mensagens.h"
#include "finance/catalog/ArqComercial.h"
#include "platform/data/dataset.h"
#include "platform/sys/clock.h"
#include "platform/ui/controls.h"

namespace ncm = catalogo::ArqComercial;

TfrmRelAcoesVendedor::TfrmRelAcoesVendedor(QWidget* parent)
    : TfrmDlgRelatorio(parent, "frmRelAcoesVendedor", QStringLiteral("Ações por vendedor"), 1)
{
    Periodo(0, 0, false);
    cbxVendedor = new qv::ui::TComboBox(this);
    cbxVendedor->setObjectName(QStringLiteral("cbxVendedor"));
    cbxVendedor->SetStyleList(true);
    Linha(QStringLiteral("Vendedor:"), cbxVendedor);
    Monta();
}

void TfrmRelAcoesVendedor::FormShow(QObject* sender)
{
    TfrmDlgRelatorio::FormShow(sender);
    const QDate hoje = qv::sys::Clock::today();
    // Set after the base FormShow so that the current month wins over dates left there: in
    // February 2024 the period becomes 01 to 29.
    edtDataInicial->SetDate(QDate(hoje.year(), hoje.month(), 1));
    edtDataFinal->SetDate(QDate(hoje.year(), hoje.month(), hoje.daysInMonth()));
    // The module's own before-open gives the núcleo.
    const ncm::cdsPesqVendedor v(DataSetRelatorio(QStringLiteral("dmArqComercial"), ncm::cdsPesqVendedor::Nome));
    Abre(v, [] {});
    // Showing the form again would otherwise append the sellers a second time.
    cbxVendedor->clear();
    cbxVendedor->addItem(QString(), 0);
    for (v->First(); !v->Eof(); v->Next())
        cbxVendedor->addItem(v.USUNOME()->AsString(), v.USUCODIGO()->AsInteger());
    cbxVendedor->setCurrentIndex(0);
}

QDateTime TfrmRelAcoesVendedor::FimDoDia(const QDate& d)
{
    // Stepping back from the next midnight works across month ends: 31/01 gives 01/02 00:00:00,
    // then 31/01 23:59:59.
    return QDateTime(d.addDays(1), QTime(0, 0)).addSecs(-1);
}

void TfrmRelAcoesVendedor::Imprimir()
{
    const QDate inicio = edtDataInicial->Date(), fim = edtDataFinal->Date();
    // Equal dates pass, so a single day can be printed.
    if (fim < inicio) {
        MsgInformacao(QStringLiteral("A data inicial não pode ser maior que a final!"));
        edtDataFinal->setFocus(Qt::OtherFocusReason);
        return;
    }
    if (inicio > qv::sys::Clock::today()) {
        MsgInformacao(QStringLiteral("A data inicial não pode ser maior que hoje!"));
        edtDataInicial->setFocus(Qt::OtherFocusReason);
        return;
    }
    // An index of -1, with nothing selected, counts as the blank item; the 0 then reaches the
    // query as a null parameter, not as a code.
    const int vendedor = cbxVendedor->currentIndex() < 0 ? 0 : cbxVendedor->currentData().toInt();
    const ncm::cdsRelatorioAcoes ds(DataSetRelatorio(QStringLiteral("dmArqComercial"), ncm::cdsRelatorioAcoes::Nome));
    // As the module's MontaSQLRelatorioAcoes sets them: the seller only when one is chosen.
    Abre(ds, [&] {
        ds.Params().DATAINICIAL().SetAsDateTime(QDateTime(inicio, QTime(0, 0)));
        ds.Params().DATAFINAL().SetAsDateTime(FimDoDia(fim));
        if (vendedor > 0)
            ds.Params().USUCODIGO().SetAsInteger(vendedor);
        else
            ds.Params().USUCODIGO().Clear();
    });
    Visualiza({QStringLiteral("AcoesVendedor.fr3"),
        {{QStringLiteral("RelDtInicial"), Data(inicio)}, {QStringLiteral("RelDtTermino"), Data(fim)}}, {}});
}
