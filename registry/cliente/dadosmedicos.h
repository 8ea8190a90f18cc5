#pragma once
// The tab "Dados Adm. e Médicos" of the client registry: the start of the
// contract, the release rules of an attended employee (the system's, the
// company's own or all of them, and the company's own rules in
// cdsLibValidacao), and the settings of the company's ASO: the kind of
// coordinating physician and the company's own one, whether a non-existent
// risk is printed and the standard phrases. The dialog TfrmEmpRegraLiberacao
// edits one rule. The server delivers the steps of each release; the client
// only keeps these settings.
#include "core/forms/padraofilho.h"

#include <QObject>

class QLabel;
class TContextoCliente;

namespace qv::ui {
class TTabSheet;
class TDBEdit;
class TDBGrid;
class TDBMemo;
class TDBCheckBox;
class TDBDateEdit;
class TDBRadioGroup;
class TcxButton;
} // namespace qv::ui

class TAbaDadosMedicos : public QObject {
    Q_OBJECT
public:
    TAbaDadosMedicos(TContextoCliente* form, qv::ui::TTabSheet* tsDadosAdmMedicos);

    qv::ui::TDBDateEdit* edtDataInicio = nullptr;
    qv::ui::TDBRadioGroup *rgValLiberacao = nullptr, *rgMedico = nullptr, *rgTipoAsoObs = nullptr;
    qv::ui::TDBGrid* grdLibValidacao = nullptr;
    qv::ui::TcxButton *btnIncValidacao = nullptr, *btnExcValidacao = nullptr, *btnPesqMedCoordenador = nullptr;
    qv::ui::TDBEdit* edtMedCoordenador = nullptr;
    qv::ui::TDBCheckBox* chkAsoRiscoInexistente = nullptr;
    qv::ui::TDBMemo* mmoAsoObs = nullptr;

    void tsDadosMedicosShow();
    void btnPesqMedCoordenadorClick();
    void btnIncValidacaoClick();
    void btnExcValidacaoClick();

    // The professional body that lets a provider coordinate the ASO without asking.
    static bool TemCRM(const QString& orgao);

private:
    TContextoCliente* form_;
};

// "Regra para Liberação": the description and parameter of one release rule,
// saved to the server on "Gravar".
class TfrmEmpRegraLiberacao : public TfrmPadraoFilho {
    Q_OBJECT
public:
    explicit TfrmEmpRegraLiberacao(QWidget* parent = nullptr);
    ~TfrmEmpRegraLiberacao() override;

    qv::ui::TDBEdit *edtDescricao = nullptr, *edtParametro = nullptr;

    void DepoisDeAplicar(bool novo) override;
};

extern TfrmEmpRegraLiberacao* frmEmpRegraLiberacao;
