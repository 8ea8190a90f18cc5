/*
 * Provides two dialogs on the company data module: one edits a billing group, the other adjusts a
 * recurring billing item by a percentage. The adjustment does not overwrite the value; it splits
 * the item in two, a new one from the start date and the old one ending the day before. Valida
 * checks the dates, AntesDeAplicar leaves both changes in the same dataset so that they are
 * applied together, and DepoisDeAplicar reloads the data. The preparado_ flag spans these steps
 * and tells btnGravarClick whether a failed save must be undone. The last function registers the
 * billing dialogs.
 */
#include "finance/faturamento/ajustefatfixo.h"
#include "platform/sys/clock.h"

#include "core/contratos/financeiro.h"
#include "core/forms/painelcampos.h"
#include "core/registro/telas.h"
#include "core/util/mensagens.h"
#include "finance/faturamento/empexamemanut.h"
#include "finance/faturamento/empfaturamentomanut.h"
#include "platform/data/dataset.h"
#include "platform/data/datasethelpers.h"
#include "platform/data/decimal.h"
#include "platform/ui/controls.h"
#include "platform/ui/dbcontrols.h"
#include "registry/catalog/ArqAdmCadEmpresa.h"
#include "registry/cliente/faturamento.h"
#include "registry/empresa/ArqAdmCadEmpresa.h"

#include <QLabel>
#include <QScopeGuard>

using qv::data::DataSetState;
using qv::data::Decimal;
using qv::data::RoundingMode;
using qv::data::TClientDataSet;
namespace nomesEmpresa = catalogo::ArqAdmCadEmpresa;

namespace {

// Pins the date to midnight, so the stored start and end carry no time of day.
QDateTime diaDoAjuste(const QDate& d)
{
    return QDateTime(d, QTime(0, 0));
}

} // namespace

// --- TfrmGrupoFaturamentoManut ---------------------------------------------------------

TfrmGrupoFaturamentoManut::TfrmGrupoFaturamentoManut(QWidget* parent)
    : TfrmPadraoFilho(parent, dmArqAdmCadEmpresa->dsGrupoFaturamento, nullptr, Aviso::Erro)
{
    using G = nomesEmpresa::cdsGrupoFaturamento::Campo;
    setObjectName(QStringLiteral("frmGrupoFaturamentoManut"));
    SetCaption(QStringLiteral("Grupo de Faturamento"));
    resize(460, 160);
    ReeditaNaRecusa(true);
    ReabreAoInserir(G::GRFCODIGO);
    Campos(1).Campo({G::GRFDESCRICAO, QStringLiteral("Descrição")});
    Campos().Monta();
    edtDescricao = Campos().Controle<qv::ui::TDBEdit>(G::GRFDESCRICAO);
    Exige({{G::GRFDESCRICAO, QStringLiteral("Grupo de Faturamento inválido"), edtDescricao}});
    EnterGrava(edtDescricao);
}

void TfrmGrupoFaturamentoManut::DepoisDeAplicar(bool novo)
{
    // An edited group only needs its dataset refreshed; the base class's handling is kept for a
    // newly inserted one.
    if (novo)
        TfrmPadraoFilho::DepoisDeAplicar(novo);
    else
        Aplica()->Refresh();
}

// --- TfrmAjusteFatFixo -----------------------------------------------------------------

Decimal TfrmAjusteFatFixo::Reajusta(const Decimal& valor, const Decimal& percentual)
{
    // With a value in cents and a percentage of 4 decimals, the product fits in 6 decimals and the
    // division by 100 in 8, so the only real rounding is the one to cents. Example: 1234.56 at
    // 5.25% gives 64.8144, then 64.81, and the result is 1299.37. Ties go to the even cent: 10.00
    // at 1.25% gives 0.125, rounded to 0.12, hence 10.12.
    const Decimal incremento = valor.multiply(percentual, 6, RoundingMode::HalfEven)
                                   .divide(100, 8, RoundingMode::HalfEven)
                                   .rescaled(2, RoundingMode::HalfEven);
    return (valor + incremento).rescaled(2, RoundingMode::HalfEven);
}

TfrmAjusteFatFixo::TfrmAjusteFatFixo(QWidget* parent)
    : TfrmPadraoFilho(parent, dmArqAdmCadEmpresa->dsEmpFaturamentoFixo, nullptr, Aviso::Informacao)
{
    setObjectName(QStringLiteral("frmAjusteFatFixo"));
    SetCaption(QStringLiteral("Ajuste de Faturamento Recorrente"));
    resize(460, 250);
    const nomesEmpresa::cdsEmpFatFixoDet det(dmArqAdmCadEmpresa->cdsEmpFatFixoDet);
    lblItem = new QLabel(qv::data::TemLinhas(det) ? det.FATDESCRICAO()->AsString() : QString(), Panel2);
    lblItem->setObjectName(QStringLiteral("lblItem"));
    QFont negrito = lblItem->font();
    negrito.setBold(true);
    lblItem->setFont(negrito);
    edtDataInicial = new qv::ui::TDateEdit(Panel2);
    edtDataInicial->setObjectName(QStringLiteral("edtDataInicial"));
    const QDate proximoMes = qv::sys::Clock::today().addMonths(1);
    // The first day of next month: on 17 May, addMonths gives 17 June and adding 1 - 17 days gives
    // 1 June. It also holds at month ends, since addMonths clamps 31 January to the last day of
    // February.
    edtDataInicial->SetDate(proximoMes.addDays(1 - proximoMes.day()));
    // The percentage is read by the box (its own decimal comma), never through
    // the program's decimal separator.
    edtPercentual = new qv::ui::TCalcEdit(Panel2);
    edtPercentual->setObjectName(QStringLiteral("edtPercentual"));
    edtPercentual->setDecimals(4);
    // Negative percentages are reductions. The lower limit stops short of -100, so a positive
    // value cannot be turned negative.
    edtPercentual->setRange(-99.9999, 999.9999);
    edtValor = new qv::ui::TEdit(Panel2);
    edtValor->setObjectName(QStringLiteral("edtValor"));
    edtValor->setReadOnly(true);
    edtValor->setFocusPolicy(Qt::NoFocus);
    Campos()
        .Linha(QStringLiteral("Faturamento recorrente"), lblItem)
        .Linha(QStringLiteral("Iniciar cobrança em"), edtDataInicial)
        .Linha(QStringLiteral("Percentual (%)"), Campos().Lado({edtPercentual}))
        .Linha(QStringLiteral("Valor"), edtValor);
    connect(edtPercentual, &QDoubleSpinBox::valueChanged, this, [this] { edtPercentualChange(); });
    // Called directly because valueChanged has not fired yet; otherwise the value box would stay
    // blank until the percentage was first changed.
    edtPercentualChange();
    EnterGrava(edtPercentual);
}

Decimal TfrmAjusteFatFixo::Percentual() const
{
    Decimal p;
    // A number that cannot be converted counts as 0%, which leaves the value unchanged. The 4
    // decimals match those the box accepts.
    if (!Decimal::tryFromDouble(edtPercentual->value(), p))
        return Decimal(0, 4);
    return p.rescaled(4, RoundingMode::HalfEven);
}

void TfrmAjusteFatFixo::edtPercentualChange()
{
    const nomesEmpresa::cdsEmpFatFixoDet det(dmArqAdmCadEmpresa->cdsEmpFatFixoDet);
    if (!qv::data::TemLinhas(det)) {
        edtValor->clear();
        return;
    }
    // Uses the same Reajusta and Percentual as AntesDeAplicar, so the amount shown is the amount
    // that will be saved. Keep the two in step.
    const Decimal novo = Reajusta(det.FATVALOR()->AsDecimal(), Percentual());
    edtValor->setText(QStringLiteral("R$ ") + novo.toText(QLatin1Char(','), QLatin1Char('.'), false, true));
}

bool TfrmAjusteFatFixo::Valida()
{
    const nomesEmpresa::cdsEmpFatFixoDet det(dmArqAdmCadEmpresa->cdsEmpFatFixoDet);
    // Needs an item to adjust and a row in insert state to receive its copy; restaura rebuilds
    // that state after a failed save.
    if (!qv::data::TemLinhas(det) || Linha()->State() != DataSetState::Insert)
        return false;
    const QDate inicio = edtDataInicial->Date();
    // A null date becomes an invalid QDate, which below means no limit on that side. For an item
    // running from 1 March to 30 June, 2 March to 30 June are accepted, while 1 March and 1 July
    // are refused.
    const QDate inicioItem = det.FATDATA()->IsNull() ? QDate() : det.FATDATA()->AsDateTime().date();
    const QDate fimItem = det.FATDATAFINAL()->IsNull() ? QDate() : det.FATDATAFINAL()->AsDateTime().date();
    // The new value starts after the item began and while it still runs (an item
    // ended before it began would be left otherwise).
    return Confere({{!inicio.isValid() || (inicioItem.isValid() && inicio <= inicioItem)
            || (fimItem.isValid() && inicio > fimItem),
        QStringLiteral("Data inválida!"), edtDataInicial}});
}

bool TfrmAjusteFatFixo::AntesDeAplicar()
{
    const nomesEmpresa::cdsEmpFatFixoDet det(dmArqAdmCadEmpresa->cdsEmpFatFixoDet);
    const nomesEmpresa::cdsEmpFaturamentoFixo fx(Linha());
    const Decimal p = Percentual();
    const QDate inicio = edtDataInicial->Date();
    const QDate hoje = qv::sys::Clock::today();
    // The old item's key, kept to find its row again once the new one is posted.
    const int item = det.FATCODIGO()->AsInteger();

    // The new item: the old one's data, its value raised, from the start date.
    fx.FATDESCRICAO()->SetValue(det.FATDESCRICAO()->Value());
    fx.EMPCODIGOINTEGRACAO()->SetValue(det.EMPCODIGOINTEGRACAO()->Value());
    fx.EMPRAZAOSOCIALINTEGRACAO()->SetValue(det.EMPRAZAOSOCIALINTEGRACAO()->Value());
    fx.FATQTDFUNCIONARIO()->SetValue(det.FATQTDFUNCIONARIO()->Value());
    fx.GRFCODIGO()->SetValue(det.GRFCODIGO()->Value());
    fx.FATVALOR()->SetAsDecimal(Reajusta(det.FATVALOR()->AsDecimal(), p));
    fx.FATVALORADICIONAL()->SetValue(det.FATVALORADICIONAL()->Value());
    // Only type 5 has its additional amount adjusted as well; for other types the plain copy above
    // stands, and a null stays null.
    if (det.FATTIPO()->AsInteger() == 5 && !det.FATVALORADICIONAL()->IsNull())
        fx.FATVALORADICIONAL()->SetAsDecimal(Reajusta(det.FATVALORADICIONAL()->AsDecimal(), p));
    // The contract's end, when the item had one, stays the new item's end.
    fx.FATDATAFINAL()->SetValue(det.FATDATAFINAL()->Value());
    fx.FATDATA()->SetValue(diaDoAjuste(inicio));
    // Derived from the end date, so it has to follow the assignment of FATDATAFINAL.
    fx.FATATIVO()->SetValue(TAbasFaturamentoCliente::FaturamentoAtivo(fx.FATDATAFINAL()->Value(), hoje));
    fx->Post();
    // From here on the dataset holds a posted change that a plain Cancel would no longer remove.
    // Set before the Locate, so that a failure there is undone too.
    preparado_ = true;

    // The old item ends the day before, in the same apply.
    if (!fx->Locate(nomesEmpresa::cdsEmpFaturamentoFixo::Campo::FATCODIGO, item))
        return Falha(QStringLiteral("Faturamento recorrente não encontrado. Verifique!"));
    // The cursor is now on the old item. With a start of 1 June it ends on 31 May, leaving neither
    // a gap nor an overlap, and its active flag is recomputed from the shortened end.
    fx->Edit();
    fx.FATDATAFINAL()->SetValue(diaDoAjuste(inicio.addDays(-1)));
    fx.FATATIVO()->SetValue(TAbasFaturamentoCliente::FaturamentoAtivo(fx.FATDATAFINAL()->Value(), hoje));
    return true;
}

void TfrmAjusteFatFixo::DepoisDeAplicar(bool)
{
    // Cleared first: the guard in btnGravarClick still runs after a successful save and must find
    // nothing to undo.
    preparado_ = false;
    ReabreConjunto(Aplica(), nomesEmpresa::cdsEmpFaturamentoFixo::Campo::FATCODIGO);
    dmArqAdmCadEmpresa->cdsEmpFatFixoDet->Refresh();
}

void TfrmAjusteFatFixo::restaura()
{
    preparado_ = false;
    TClientDataSet* fx = Linha();
    const nomesEmpresa::cdsEmpFatFixoDet det(dmArqAdmCadEmpresa->cdsEmpFatFixoDet);
    // The order matters: the open edit or insert is cancelled first, then CancelUpdates drops the
    // rows already posted. Both the new item and the shortened end of the old one disappear.
    if (qv::data::Editando(fx))
        fx->Cancel();
    if (fx->ChangeCount() > 0)
        fx->CancelUpdates();
    fx->Locate(nomesEmpresa::cdsEmpFaturamentoFixo::Campo::FATCODIGO, det.FATCODIGO()->Value());
    const nomesEmpresa::cdsEmpFaturamentoFixo novo(fx);
    // A fresh insert row, which Valida requires before the user can try again. Company, key and
    // type are filled here because AntesDeAplicar does not write them; it copies the remaining
    // fields from the old item.
    fx->Append();
    novo.EMPCODIGO()->SetValue(det.EMPCODIGO()->Value());
    novo.FATCODIGO()->SetValue(0);
    novo.FATTIPO()->SetValue(det.FATTIPO()->Value());
}

void TfrmAjusteFatFixo::btnGravarClick(QObject* sender)
{
    // Refused (the company module showed the server's reason): neither change
    // stays pending, the dialog stays open to be corrected.
    const auto refeito = qScopeGuard([this] {
        // Runs when the click handler ends, even by an exception. The flag is still true only if
        // the changes were prepared and DepoisDeAplicar was not reached; when Valida refuses,
        // nothing was prepared and the row is left alone.
        if (preparado_)
            restaura();
    });
    TfrmPadraoFilho::btnGravarClick(sender);
}

namespace qv::finance {

void RegistraDialogosFaturamentoEmpresa()
{
    qv::core::RegistraTela<TfrmEmpExameManut>();
    qv::core::RegistraTela<TfrmEmpFaturamento>();
    qv::core::RegistraTela<TfrmEmpFaturamentoFixo>();
    qv::core::RegistraTela<TfrmGrupoFaturamentoManut>();
    qv::core::RegistraTela<TfrmAjusteFatFixo>();
    using qv::contratos::financeiro::ModalVendedorCliente;
    // Lets other modules open this modal through the contract type, without depending on the
    // form's class; the handler forwards the request's fields and returns the modal's own result.
    qv::contratos::Registra<ModalVendedorCliente>([](ModalVendedorCliente& m) {
        return TfrmVendedorClienteModal::ModalVendedorCliente(m.pEmpCodigo, m.pNucCodigo, m.pRetorno);
    });
}

} // namespace qv::finance

#include "moc_ajustefatfixo.cpp"
