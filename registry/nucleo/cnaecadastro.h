#pragma once
// TfrmCnaeCadastro ("Cadastro - Classificação Nacional de Atividades
// Econômicas"): the customer's CNAE codes with their risk grade; CriarCNAE
// opens it for one new code (from the CNAE search).
// TfrmOcupacaoCadastro ("Cadastro - Ocupações"): occupations by CBO code, each
// with its occupational profile (the description of its activities).
#include "core/forms/padraocadastro.h"

#include <memory>

namespace qv::data {
class TClientDataSet;
class TDataSource;
} // namespace qv::data

class TfrmCnaeCadastro : public TfrmPadraoCadastro {
    Q_OBJECT
public:
    explicit TfrmCnaeCadastro(QWidget* parent = nullptr);

    // One new code: true and the saved code in pCnae when it was saved;
    // false and an empty pCnae otherwise.
    static bool CriarCNAE(QString& pCnae);

    qv::data::TClientDataSet* cdsCNAE = nullptr;

    void btnPesquisarClick(QObject* sender) override;
    void btnIncluirClick(QObject* sender) override;
    void btnGravarClick(QObject* sender) override;
};

class TfrmOcupacaoCadastro : public TfrmPadraoCadastro {
    Q_OBJECT
public:
    explicit TfrmOcupacaoCadastro(QWidget* parent = nullptr);
    ~TfrmOcupacaoCadastro() override;

    qv::data::TClientDataSet* cdsOcupacao = nullptr;
    qv::data::TClientDataSet* cdsPerfilOcupacional = nullptr;

    void FormShow(QObject* sender) override;
    void btnPesquisarClick(QObject* sender) override;
    void btnIncluirClick(QObject* sender) override;
    void btnAlterarClick(QObject* sender) override;
    void btnCancelarClick(QObject* sender) override;
    void btnGravarClick(QObject* sender) override;
    void btnExcluirClick(QObject* sender) override;

private:
    qv::data::TDataSource* dsPerfil_ = nullptr;
    std::unique_ptr<TPainelCampos> perfil_;
};
