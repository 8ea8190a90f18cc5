#pragma once
// The function and GHE levels of an analysis: "Manutenção - Analise de Risco"
// over the current row of dmArqAnaliseRisco.cdsGHEFuncao (its caller inserted
// it or put it in edit), with its CBO occupation, job title, GHE and the
// clipboard of functions copied while the program runs; "Funções Temporarias",
// that clipboard; "Cadastro - GHE", a new GHE of the sector by name; and
// "Selecionar Modelo de GHE", a new GHE filled from a template on the server.
#include "core/forms/padraofilho.h"

#include <QString>

namespace qv::data {
class TClientDataSet;
}
namespace qv::ui {
class TcxButton;
class TDBEdit;
class TDBGrid;
class TDBLookupComboBox;
class TDBMemo;
} // namespace qv::ui

class TfrmAnaliseRiscoFuncao : public TfrmPadraoFilho {
    Q_OBJECT
public:
    explicit TfrmAnaliseRiscoFuncao(QWidget* parent = nullptr);

    // The sector whose GHE the lookup offers and the company of the analysis;
    // 0: taken from the current GHE and analysis.
    int iSetCodigo = 0;
    int iEmpCodigo = 0;

    qv::ui::TDBEdit *edtCBO, *edtFuncao, *edtCargo;
    qv::ui::TDBEdit *edtQtdHomemM18, *edtQtdHomem18a45, *edtQtdHomemM45, *edtQtdMulherM18, *edtQtdMulher18a45,
        *edtQtdMulherM45;
    qv::ui::TDBMemo* mmoDescricao;
    qv::ui::TDBLookupComboBox* lcbGHE;
    qv::ui::TcxButton *btnPesquisarCBO, *btnAtualizaCargo, *btnNovoGHE, *btnCopiar, *btnColar;

    void FormShow(QObject* sender) override;
    void FormKeyPress(QObject* sender, QChar& key) override;
    bool Valida() override;
    bool AntesDeAplicar() override;
    void DepoisDeAplicar(bool novo) override;
    void Descarta() override;

    void edtCBOKeyPress();
    void edtFuncaoKeyPress();
    void btnAtualizaCargoClick();
    void btnPesquisarCBOClick();
    void btnCopiarClick();
    void btnColarClick();
    void btnNovoGHEClick();

    int Empresa() const;
    int Setor() const;

private:
    int verificaCargo(const QString& nome) const;
};

class TfrmAnaliseRiscoFuncaoTemp : public TfrmPadrao {
    Q_OBJECT
public:
    explicit TfrmAnaliseRiscoFuncaoTemp(QWidget* parent = nullptr);
    qv::ui::TDBGrid* grdFuncaoTemp;
    qv::ui::TDBMemo* mmoDescricao;
    qv::ui::TcxButton *btnOK, *btnCancelar;
    void btnOKClick();
};

class TfrmCadastroSetorGHE : public TfrmPadraoFilho {
    Q_OBJECT
public:
    explicit TfrmCadastroSetorGHE(QWidget* parent = nullptr);
    qv::ui::TDBEdit *edtCodigo, *edtNome;
    void DepoisDeAplicar(bool novo) override;
};

class TfrmModeloGHEsel : public TfrmPadrao {
    Q_OBJECT
public:
    explicit TfrmModeloGHEsel(QWidget* parent = nullptr);
    qv::ui::TDBLookupComboBox* lcbModeloGHE;
    qv::ui::TcxButton *btnSelecionar, *btnCancelar;
    void btnSelecionarClick();
    void btnCancelarClick();

protected:
    void DoClose() override;
};

namespace qv::risk {
// After a new row was applied: when it came back without its key, the set is
// read again and the newest row of that name becomes current.
void LocalizaGravado(qv::data::TClientDataSet* ds, const QString& chave, const QString& campoNome, const QString& nome);
} // namespace qv::risk
