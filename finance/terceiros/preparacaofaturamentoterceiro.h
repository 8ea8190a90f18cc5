#pragma once
// "Prévia de Faturamento - Terceiros": the company billing preview lists
// restricted to third parties' companies (of one third party, or of all),
// administered or walk-in, grouped by third party, with its preview report
// "PreviaFaturamentoTerceiro.fr3".
#include "core/forms/padrao.h"

#include <QString>

namespace qv::data {
class TClientDataSet;
} // namespace qv::data
namespace qv::ui {
class TDateEdit;
class TDBGrid;
class TEdit;
class TRadioGroup;
class TcxButton;
} // namespace qv::ui

class TfrmPreparacaoFaturamentoTerceiro : public TfrmPadrao {
    Q_OBJECT
public:
    explicit TfrmPreparacaoFaturamentoTerceiro(QWidget* parent = nullptr);

    // The chosen third party; all 0 or empty: every third party.
    int iTerCodigo = 0;
    int iEmpCodigo = 0;
    int iTipoFaturamento = 0;
    QString sTerNome;

    qv::ui::TEdit* edtTerceiro = nullptr;
    qv::ui::TcxButton* btnPesqTerceiro = nullptr;
    qv::ui::TcxButton* btnLimpaTerceiro = nullptr;
    qv::ui::TDateEdit* dtpInicial = nullptr;
    qv::ui::TDateEdit* dtpFinal = nullptr;
    qv::ui::TRadioGroup* rgTipoFaturamento = nullptr; // "Administrado" 0, "Avulso" 1
    qv::ui::TcxButton* btnPesquisar = nullptr;
    qv::ui::TDBGrid* grdPrevia = nullptr;
    qv::ui::TcxButton* btnImprimir = nullptr; // "Imprimir Prévia"
    qv::ui::TcxButton* btnSair = nullptr;

    void FormShow(QObject* sender) override;
    void btnPesqTerceiroClick();
    void btnLimpaTerceiroClick();
    void rgTipoFaturamentoClick();
    void btnPesquisarClick();
    void btnImprimirClick();
    void btnSairClick() { close(); }

    // The preview list of the chosen kind.
    qv::data::TClientDataSet* Previa() const;

private:
    void limpaEscolha();
};
