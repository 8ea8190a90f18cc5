/*
 * Declares a register form that replaces the base form's show, search, insert and save handlers,
 * and a pick dialog that needs nothing beyond its constructor.
 */
#pragma once
// The register of professional types (the specialities that classify a
// professional's registrations) and its pick dialog.
#include "core/forms/padraocadastro.h"
#include "core/forms/padraopesquisa.h"

namespace qv::data {
class TDataSource;
}
namespace qv::ui {
class TDBEdit;
class TDBLookupComboBox;
class TDBCheckBox;
} // namespace qv::ui

class TfrmTipoProfissionalCadastro : public TfrmPadraoCadastro {
    Q_OBJECT
public:
    explicit TfrmTipoProfissionalCadastro(QWidget* parent = nullptr);

    // Set by the constructor from the field panel; btnGravarClick reads its text and returns the
    // focus to it.
    qv::ui::TDBEdit* edtTppDescricao = nullptr;
    qv::ui::TDBLookupComboBox* lcbCaracteristica = nullptr;
    qv::ui::TDBCheckBox* chkTppFlMedico = nullptr;
    // Source of the lookup's rows, owned by the form.
    qv::data::TDataSource* dsCaracteristica = nullptr;

    void FormShow(QObject* sender) override;
    void btnPesquisarClick(QObject* sender) override;
    void btnIncluirClick(QObject* sender) override;
    void btnGravarClick(QObject* sender) override;
};

class TfrmTipoProfissionalPesquisa : public TfrmPadraoPesquisa {
    Q_OBJECT
public:
    explicit TfrmTipoProfissionalPesquisa(QWidget* parent = nullptr);
};
