#pragma once
// The quick professional entry: a professional with one registration, created
// from inside a search and linked to the current núcleo. A CPF or CNPJ already
// registered for the núcleo hands back the stored professional instead.
#include "core/forms/padraofilho.h"

namespace qv::data {
class TClientDataSet;
class TDataSource;
} // namespace qv::data
namespace qv::ui {
class TDBEdit;
class TEdit;
class TComboBox;
class TcxButton;
} // namespace qv::ui

class TfrmProfissionalManut : public TfrmPadraoFilho {
    Q_OBJECT
public:
    explicit TfrmProfissionalManut(QWidget* parent = nullptr);

    // Creates a professional; true and its code with OK, otherwise false and -1.
    static bool CriarProfissional(int& pProCodigo);

    qv::data::TDataSource* dsProfissional = nullptr;
    qv::ui::TDBEdit* edtProNome = nullptr;
    qv::ui::TDBEdit* edtProFantasia = nullptr;
    qv::ui::TDBEdit* edtProNis = nullptr;
    qv::ui::TDBEdit* edtProEmail = nullptr;
    qv::ui::TDBEdit* edtProCNPJ = nullptr;
    qv::ui::TEdit* edtTppDescricao = nullptr;
    qv::ui::TcxButton* btnPesqTipo = nullptr;
    qv::ui::TEdit* edtOrgao = nullptr;
    qv::ui::TEdit* edtNumero = nullptr;
    qv::ui::TComboBox* cbxEstado = nullptr;
    int TppCodigo = 0; // the chosen professional type; 0: none

    bool Valida() override;
    void DepoisDeAplicar(bool novo) override;
    void btnPesqTipoClick(QObject* sender);
    void edtProCNPJExit(QObject* sender);

protected:
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    // The duplicate check; true when it closed the dialog with the stored professional.
    bool verificaDuplicado();
    qv::data::TClientDataSet* profissional() const;
};
