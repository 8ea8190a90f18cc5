#pragma once
// A client company's work posts and job titles: the tabs "Postos de Trabalho"
// and "Cargo" of the client registry and their edit dialogs. The work-post
// dialog also creates a post for any company from the work-post search
// (CriarPostoTrabalho, registered by name).
#include "core/forms/padraofilho.h"

#include <QObject>

class TContextoCliente;
class QLabel;

namespace qv::data {
class TClientDataSet;
class TDataSource;
} // namespace qv::data
namespace qv::ui {
class TTabSheet;
class TcxButton;
class TDBEdit;
class TDBGrid;
class TDBComboBox;
class TDBLookupComboBox;
class TDBRadioGroup;
} // namespace qv::ui

// "Manutenção - Posto de Trabalho", over the current row of cdsPostoTrabalho.
class TfrmPostoTrabalhoManut : public TfrmPadraoFilho {
    Q_OBJECT
public:
    explicit TfrmPostoTrabalhoManut(QWidget* parent = nullptr);
    ~TfrmPostoTrabalhoManut() override;

    // Creates a work post of the company through the dialog: true with the new
    // post's code, false and -1 when it was cancelled. cdsPostoTrabalho is left
    // open on that company's posts.
    static bool CriarPostoTrabalho(int pEmpCodigo, int& pPostCodigo);

    qv::ui::TDBEdit *edtPosNome = nullptr, *edtPosCodLotacao = nullptr, *edtPosCNPJ = nullptr;
    qv::ui::TDBLookupComboBox *cbxPosEndTipo = nullptr, *cbxGrupoFaturamento = nullptr;
    qv::ui::TDBComboBox* cbxPosEstado = nullptr;
    qv::ui::TDBRadioGroup *rgTipoInscricao = nullptr, *rgLocalAmbiente = nullptr;

    void FormShow(QObject* sender) override;
    void rgLocalAmbientePropertiesChange(QObject* sender);

private:
    qv::data::TDataSource *dsTipoEndereco_ = nullptr, *dsGrupo_ = nullptr;
};

// "Manutenção - Cargo", over the current row of cdsCargo.
class TfrmEmpCargoManut : public TfrmPadraoFilho {
    Q_OBJECT
public:
    explicit TfrmEmpCargoManut(QWidget* parent = nullptr);
    qv::ui::TDBEdit* edtCgoNome = nullptr;
};

// The tabs "Postos de Trabalho" and "Cargo".
class TClientePostos : public QObject {
    Q_OBJECT
public:
    TClientePostos(TContextoCliente* form, qv::ui::TTabSheet* tsPostoTrabalho, qv::ui::TTabSheet* tsCargo);

    qv::ui::TDBGrid *grdPostoTrabalho = nullptr, *grdCargo = nullptr;
    qv::ui::TcxButton *btnIncPostoTrabalho = nullptr, *btnAltPostoTrabalho = nullptr, *btnExcPostoTrabalho = nullptr,
                      *btnLerAssinaPostoTrabalho = nullptr;
    qv::ui::TcxButton *btnIncCargo = nullptr, *btnAltCargo = nullptr, *btnExcCargo = nullptr,
                      *btnLerAssinaCargos = nullptr;

    void tsPostoTrabalhoShow();
    void btnIncPostoTrabalhoClick(QObject* sender);
    void btnAltPostoTrabalhoClick(QObject* sender);
    void btnExcPostoTrabalhoClick(QObject* sender);
    void tsCargoShow();
    void btnIncCargoClick(QObject* sender);
    void btnAltCargoClick(QObject* sender);
    void btnExcCargoClick(QObject* sender);

private:
    TContextoCliente* form_;
};
