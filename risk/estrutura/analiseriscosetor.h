#pragma once
// The sector level of an analysis: "Manutenção - Setor" over the current row of
// dmArqAnaliseRisco.cdsSetor (its caller inserted or put it in edit), with the
// companions that "Copiar" keeps in the open editor and "Colar" repeats in
// another sector; "Novo Setor - Posto de Trabalho", the choice of the company's
// active analysis a new sector goes into; and "Pesquisa - Setor", the company's
// sectors with their functions (dmArqConsulta.cdsSetor as its caller opened it)
// with the shortcuts "Novo Setor" and "Nova Função".
#include "core/forms/padraofilho.h"
#include "core/forms/padraopesquisa.h"

class QLabel;
namespace qv::ui {
class TcxButton;
class TDBDateEdit;
class TDBEdit;
class TDBGrid;
class TDBLookupComboBox;
class TDBRadioGroup;
} // namespace qv::ui

class TfrmAnaliseRiscoSetor : public TfrmPadraoFilho {
    Q_OBJECT
public:
    explicit TfrmAnaliseRiscoSetor(QWidget* parent = nullptr);

    qv::ui::TDBEdit *edtSetCodigo, *edtSetNome, *edtNomeAcompanhante, *edtCargoAcompanhante, *edtTipoDocAcompanhante,
        *edtDocAcompanhante, *edtNomeAcompanhante2, *edtCargoAcompanhante2, *edtTipoDocAcompanhante2,
        *edtDocAcompanhante2, *edtCodAmbESocial;
    qv::ui::TDBDateEdit* dteDataLevantamento;
    qv::ui::TDBRadioGroup* rgAcaoESocial;
    qv::ui::TcxButton *btnCopiar, *btnColar;

    void FormShow(QObject* sender) override;
    void FormKeyPress(QObject* sender, QChar& key) override;
    bool Valida() override;
    void DepoisDeAplicar(bool novo) override;
    void btnCopiarClick();
    void btnColarClick();
};

class TfrmSetPosto : public TfrmPadrao {
    Q_OBJECT
public:
    explicit TfrmSetPosto(QWidget* parent = nullptr);
    qv::ui::TDBLookupComboBox* lcbPosto;
    qv::ui::TcxButton *btnOK, *btnCancelar;
    // The active analysis chosen (0 when none).
    int AnaCodigo() const;
    void btnOKClick();
};

class TfrmSetorPesquisa : public TfrmPadraoPesquisa {
    Q_OBJECT
public:
    explicit TfrmSetorPesquisa(QWidget* parent = nullptr);

    qv::ui::TDBGrid* grdFuncao = nullptr;
    qv::ui::TcxButton *btnNovoSetor = nullptr, *btnNovaFuncao = nullptr;

    void btnNovoSetorClick();
    void btnNovaFuncaoClick();

private:
    // The company the list is of: its current sector's, else the one the caller asked for.
    int empresa() const;
    void reabre(int empresa, const QVariant& setor);
};
