#pragma once
// The contacts of a client company: the tab "Contatos" of the client registry
// (the contacts travel nested in the company's row and are saved with it) and
// the contact dialog "Contatos - Cadastro", which also edits the contacts of a
// pre-client of the commercial module (CadastraContato with its flag set).
#include "core/forms/padraofilho.h"

#include <QObject>

class QLabel;
class TContextoCliente;

namespace qv::data {
class TClientDataSet;
class TDataSource;
} // namespace qv::data
namespace qv::ui {
class TTabSheet;
class TcxButton;
class TDBEdit;
class TDBMemo;
class TDBGrid;
class TDBLookupComboBox;
} // namespace qv::ui

class TfrmClienteContatoCadastro : public TfrmPadraoFilho {
    Q_OBJECT
public:
    // Over the company's contacts, or the pre-client's of the commercial module
    // (which must exist: CadastraContato checks it).
    explicit TfrmClienteContatoCadastro(QWidget* parent = nullptr, bool preCliente = false);
    ~TfrmClienteContatoCadastro() override;

    bool FPreCliente = false; // bound to the pre-client's contacts
    bool bAutorizado = false; // "Gravar" or "Cancelar" decided: the dialog may close

    // The dataset the controls edit.
    qv::data::TClientDataSet* Contatos() const { return Linha(); }
    // The data source of the contacts of that kind; null for the pre-client's
    // when the commercial module is not in this version.
    static qv::data::TDataSource* FonteContatos(bool preCliente);

    qv::ui::TDBEdit *edtConNome = nullptr, *edtConCargo = nullptr, *edtConDepartamento = nullptr, *edtConDDD = nullptr,
                    *edtTelefone = nullptr, *edtConEmail = nullptr;
    qv::ui::TDBLookupComboBox* cbxConTipoTel = nullptr;
    qv::ui::TDBMemo* mmObsContato = nullptr;

    void FormShow(QObject* sender) override;
    // A new pre-client contact may not take a name the pre-client has already.
    bool Valida() override;
    bool AntesDeAplicar() override;
    void btnCancelarClick(QObject* sender) override;

protected:
    // The close query: only once "Gravar" or "Cancelar" has decided.
    void done(int r) override;

private:
    void vincula(bool preCliente);
    qv::data::TDataSource* dsTipoTelefone_ = nullptr;
};

// Shows the contact dialog for the current row of the bound contacts, which the
// caller has put into insert or edit mode; on OK the row is posted (not applied:
// the company's contacts go with the company's "Gravar").
void CadastraContato(bool preCliente);

// The tab "Contatos" of the client registry.
class TClienteContatos : public QObject {
    Q_OBJECT
public:
    TClienteContatos(TContextoCliente* form, qv::ui::TTabSheet* tsContatos);

    qv::ui::TDBGrid* grdContatos = nullptr;
    qv::ui::TcxButton *btnIncContato = nullptr, *btnAltContato = nullptr, *btnExcContato = nullptr;

    void btnIncContatoClick(QObject* sender);
    void btnAltContatoClick(QObject* sender);
    void btnExcContatoClick(QObject* sender);

private:
    TContextoCliente* form_;
};
