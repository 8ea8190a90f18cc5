#pragma once
// The small registers around the exam catalogue, over the registry module's
// datasets of the session's customer: exam types ("Cadastro - Tipo de Exame"),
// size classes of the CBHPM table ("Cadastro - Porte de Exame") and
// disabilities ("Cadastro - Deficiência"). Each lists all the customer's rows
// when it shows.
#include "core/forms/padraocadastro.h"

namespace qv::ui {
class TDBEdit;
}

class TfrmTipoExameManut : public TfrmPadraoCadastro {
    Q_OBJECT
public:
    explicit TfrmTipoExameManut(QWidget* parent = nullptr);
    qv::ui::TDBEdit* edtTexDescricao = nullptr;
    void FormShow(QObject* sender) override;
    void btnIncluirClick(QObject* sender) override;
};

class TfrmPorteExameManut : public TfrmPadraoCadastro {
    Q_OBJECT
public:
    explicit TfrmPorteExameManut(QWidget* parent = nullptr);
    qv::ui::TDBEdit* edtPorDescricao = nullptr;
    QWidget* edtPorValor = nullptr;
    void FormShow(QObject* sender) override;
    void btnIncluirClick(QObject* sender) override;
    void btnGravarClick(QObject* sender) override;
};

class TfrmDeficienciaCadastro : public TfrmPadraoCadastro {
    Q_OBJECT
public:
    explicit TfrmDeficienciaCadastro(QWidget* parent = nullptr);
    qv::ui::TDBEdit* edtDefDescricao = nullptr;
    void FormShow(QObject* sender) override;
    void btnIncluirClick(QObject* sender) override;
};
