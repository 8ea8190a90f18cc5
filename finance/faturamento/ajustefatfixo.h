#pragma once
// Dialogs of the billing subsystem that the client registry opens over a row of
// the company data module it prepared:
//
// - TfrmGrupoFaturamentoManut ("Grupo de Faturamento"): the current row of
//   cdsGrupoFaturamento; an empty description is refused; "Gravar" applies and
//   refreshes the groups.
// - TfrmAjusteFatFixo ("Ajuste de Faturamento Recorrente"): a recurring item
//   raised by a percentage from a start date. The registry has opened
//   cdsEmpFatFixoDet on the item and inserted the new row into
//   cdsEmpFaturamentoFixo; "Gravar" fills the new row from the item with its
//   value raised (the increment rounded to the cent, half to even; the excess of
//   kind 5 too), ends the item the day before the new start, and sends both in
//   one apply: the server stores both or neither.
//
// The dialogs of the exam prices, billing additionals, recurring items and
// sellers are in empexamemanut.h and empfaturamentomanut.h.
#include "core/forms/padraofilho.h"

#include <QDate>

namespace qv::data {
class Decimal;
} // namespace qv::data
namespace qv::ui {
class TCalcEdit;
class TDateEdit;
class TDBEdit;
class TEdit;
} // namespace qv::ui
class QLabel;

class TfrmGrupoFaturamentoManut : public TfrmPadraoFilho {
    Q_OBJECT
public:
    explicit TfrmGrupoFaturamentoManut(QWidget* parent = nullptr);
    qv::ui::TDBEdit* edtDescricao = nullptr;

protected:
    void DepoisDeAplicar(bool novo) override;
};

class TfrmAjusteFatFixo : public TfrmPadraoFilho {
    Q_OBJECT
public:
    explicit TfrmAjusteFatFixo(QWidget* parent = nullptr);
    QLabel* lblItem = nullptr;
    qv::ui::TCalcEdit* edtPercentual = nullptr;
    qv::ui::TEdit* edtValor = nullptr; // the raised value, read-only
    qv::ui::TDateEdit* edtDataInicial = nullptr;
    void btnGravarClick(QObject* sender) override;

    // An amount raised by a percentage: the increment valor x p / 100 rounded to
    // the cent (half to even), added.
    static qv::data::Decimal Reajusta(const qv::data::Decimal& valor, const qv::data::Decimal& percentual);
    // The percentage as the box holds it (four places).
    qv::data::Decimal Percentual() const;
    // "Valor" follows the percentage.
    void edtPercentualChange();

protected:
    bool Valida() override;
    bool AntesDeAplicar() override;
    void DepoisDeAplicar(bool novo) override;

private:
    // After a refusal: both changes dropped and the new row inserted again.
    void restaura();
    bool preparado_ = false;
};

namespace qv::finance {
// Registers the dialogs above, those of empexamemanut.h and
// empfaturamentomanut.h by class name, and the seller routine.
void RegistraDialogosFaturamentoEmpresa();
} // namespace qv::finance
