#include "finance/faturamento/ajustefatfixo.h"
#include "platform/sys/clock.h"

#include "core/forms/painelcampos.h"
#include "core/registro/telas.h"
#include "core/util/mensagens.h"
#include "platform/data/dataset.h"
#include "platform/data/decimal.h"
#include "platform/ui/controls.h"
#include "platform/ui/dbcontrols.h"
#include "registry/catalog/ArqAdmCadEmpresa.h"
#include "registry/cliente/faturamento.h"
#include "registry/empresa/ArqAdmCadEmpresa.h"

#include <QGridLayout>
#include <QLabel>

using qv::data::DataSetState;
using qv::data::Decimal;
using qv::data::RoundingMode;
using qv::data::TClientDataSet;

namespace {

bool editando(const TClientDataSet* ds)
{
    return ds->State() == DataSetState::Edit || ds->State() == DataSetState::Insert;
}

// Posts and applies; false when the server refused (the company module showed why).
bool aplica(TClientDataSet* ds)
{
    if (editando(ds))
        ds->Post();
    return ds->ApplyUpdates(0) == 0 && ds->ChangeCount() == 0;
}

void descarta(TClientDataSet* ds)
{
    if (!ds->Active())
        return;
    if (editando(ds))
        ds->Cancel();
    if (ds->ChangeCount() > 0)
        ds->CancelUpdates();
}

} // namespace

// --- TfrmGrupoFaturamentoManut ---------------------------------------------------------

TfrmGrupoFaturamentoManut::TfrmGrupoFaturamentoManut(QWidget* parent) : TfrmPadraoManut(parent)
{
    setObjectName(QStringLiteral("frmGrupoFaturamentoManut"));
    SetCaption(QStringLiteral("Grupo de Faturamento"));
    resize(460, 160);
    Campos(dmArqAdmCadEmpresa->dsGrupoFaturamento, 1)
        .Campo({catalogo::ArqAdmCadEmpresa::cdsGrupoFaturamento::Campo::GRFDESCRICAO, QStringLiteral("Descrição")});
    Campos(dmArqAdmCadEmpresa->dsGrupoFaturamento).Monta();
    edtDescricao
        = Campos(dmArqAdmCadEmpresa->dsGrupoFaturamento).Controle<qv::ui::TDBEdit>(QStringLiteral("GRFDESCRICAO"));
}

void TfrmGrupoFaturamentoManut::btnGravarClick(QObject*)
{
    NormalizaEdits();
    TClientDataSet* ds = dmArqAdmCadEmpresa->cdsGrupoFaturamento;
    if (edtDescricao->text().trimmed().isEmpty()) {
        MsgInformacao(QStringLiteral("Grupo de Faturamento inválido"));
        edtDescricao->setFocus(Qt::OtherFocusReason);
        return;
    }
    if (!aplica(ds))
        return;
    ds->Refresh();
    SetModalResult(qv::ui::mrOk);
    Close();
}

void TfrmGrupoFaturamentoManut::btnCancelarClick(QObject* sender)
{
    descarta(dmArqAdmCadEmpresa->cdsGrupoFaturamento);
    TfrmPadraoManut::btnCancelarClick(sender);
}

// --- TfrmAjusteFatFixo -----------------------------------------------------------------

Decimal TfrmAjusteFatFixo::Reajusta(const Decimal& valor, const Decimal& percentual)
{
    const Decimal fator = Decimal::fromInt(100) + percentual;
    return valor.multiply(fator, 6, RoundingMode::HalfAwayFromZero).divide(100, 2, RoundingMode::HalfAwayFromZero);
}

TfrmAjusteFatFixo::TfrmAjusteFatFixo(QWidget* parent) : TfrmPadraoManut(parent)
{
    setObjectName(QStringLiteral("frmAjusteFatFixo"));
    SetCaption(QStringLiteral("Ajuste de Faturamento Recorrente"));
    resize(460, 200);
    TClientDataSet* det = dmArqAdmCadEmpresa->cdsEmpFatFixoDet;
    auto* l = new QGridLayout(Panel2);
    auto* item = new QLabel(
        det->Active() && !det->IsEmpty() ? det->FieldByName(QStringLiteral("FATDESCRICAO"))->AsString() : QString(),
        Panel2);
    item->setObjectName(QStringLiteral("lblItem"));
    edtPercentual = new qv::ui::TCalcEdit(Panel2);
    edtPercentual->setObjectName(QStringLiteral("edtPercentual"));
    edtPercentual->setDecimals(4);
    edtPercentual->setRange(-99.9999, 999.9999);
    edtDataInicial = new qv::ui::TDateEdit(Panel2);
    edtDataInicial->setObjectName(QStringLiteral("edtDataInicial"));
    edtDataInicial->SetDate(
        qv::sys::Clock::today().addMonths(1).addDays(1 - qv::sys::Clock::today().addMonths(1).day()));
    l->addWidget(new QLabel(QStringLiteral("Faturamento recorrente"), Panel2), 0, 0, 1, 2);
    l->addWidget(item, 1, 0, 1, 2);
    l->addWidget(new QLabel(QStringLiteral("Percentual de reajuste (%)"), Panel2), 2, 0);
    l->addWidget(new QLabel(QStringLiteral("Início do novo valor"), Panel2), 2, 1);
    l->addWidget(edtPercentual, 3, 0);
    l->addWidget(edtDataInicial, 3, 1);
    l->setRowStretch(4, 1);
}

void TfrmAjusteFatFixo::btnGravarClick(QObject*)
{
    TClientDataSet* det = dmArqAdmCadEmpresa->cdsEmpFatFixoDet;
    TClientDataSet* fx = dmArqAdmCadEmpresa->cdsEmpFaturamentoFixo;
    if (!det->Active() || det->IsEmpty() || fx->State() != DataSetState::Insert)
        return;
    Decimal percentual;
    if (!Decimal::tryFromDouble(edtPercentual->value(), percentual) || percentual.isZero()) {
        MsgInformacao(QStringLiteral("Percentual inválido!"));
        edtPercentual->setFocus(Qt::OtherFocusReason);
        return;
    }
    const QDate inicio = edtDataInicial->Date();
    const QDate inicioAnterior = det->FieldByName(QStringLiteral("FATDATA"))->AsDateTime().date();
    const QVariant fimAnterior = det->FieldByName(QStringLiteral("FATDATAFINAL"))->Value();
    // The new value starts after the item began and while it still runs.
    if (!inicio.isValid() || (inicioAnterior.isValid() && inicio <= inicioAnterior)
        || (!fimAnterior.isNull() && inicio > fimAnterior.toDateTime().date())) {
        MsgInformacao(QStringLiteral("Data inválida!"));
        edtDataInicial->setFocus(Qt::OtherFocusReason);
        return;
    }
    auto de = [det](const char* c) { return det->FieldByName(QLatin1String(c)); };
    auto para = [fx](const char* c) { return fx->FieldByName(QLatin1String(c)); };
    for (const char* c : {"FATDESCRICAO", "EMPCODIGOINTEGRACAO", "FATQTDFUNCIONARIO", "GRFCODIGO", "FATDATAFINAL"})
        para(c)->SetValue(de(c)->Value());
    for (const char* c : {"FATVALOR", "FATVALORADICIONAL"})
        if (!de(c)->IsNull())
            para(c)->SetAsDecimal(Reajusta(de(c)->AsDecimal(), percentual));
    para("FATDATA")->SetValue(QDateTime(inicio, QTime(0, 0)));
    para("FATATIVO")
        ->SetValue(TAbasFaturamentoCliente::FaturamentoAtivo(para("FATDATAFINAL")->Value(), qv::sys::Clock::today()));
    det->Edit();
    const QDate fim = inicio.addDays(-1);
    de("FATDATAFINAL")->SetValue(QDateTime(fim, QTime(0, 0)));
    de("FATATIVO")
        ->SetValue(TAbasFaturamentoCliente::FaturamentoAtivo(de("FATDATAFINAL")->Value(), qv::sys::Clock::today()));
    det->Post();
    if (!aplica(fx)) {
        fx->Edit();
        return;
    }
    if (!aplica(det))
        return;
    fx->Refresh();
    SetModalResult(qv::ui::mrOk);
    Close();
}

void TfrmAjusteFatFixo::btnCancelarClick(QObject* sender)
{
    descarta(dmArqAdmCadEmpresa->cdsEmpFaturamentoFixo);
    descarta(dmArqAdmCadEmpresa->cdsEmpFatFixoDet);
    TfrmPadraoManut::btnCancelarClick(sender);
}

namespace qv::finance {

void RegistraDialogosFaturamentoEmpresa()
{
    qv::core::RegistraTela<TfrmGrupoFaturamentoManut>();
    qv::core::RegistraTela<TfrmAjusteFatFixo>();
}

} // namespace qv::finance

#include "moc_ajustefatfixo.cpp"
