#pragma once
// TfrmPesqPreCliente ("Pesquisa de Pré-Cliente"): the pre-clients of the núcleo
// over the commercial module's cdsCadCliente, searched as the register searches
// them; "Novo" registers one in the register's external mode and searches for
// it. The quote screens pick a pre-client with PesqCliente.
//
//   int codigo = 0;
//   QString razao;
//   if (TfrmPesqPreCliente::PesqCliente(codigo, razao, this)) ...
#include "core/forms/padraopesquisa.h"

#include <QString>

class TfrmPesqPreCliente : public TfrmPadraoPesquisa {
    Q_OBJECT
public:
    explicit TfrmPesqPreCliente(QWidget* parent = nullptr);

    // The chosen pre-client's code and razão social; false when cancelled.
    static bool PesqCliente(int& pCepCodigo, QString& pCepRazaoSocial, QWidget* parent = nullptr);

    qv::data::TClientDataSet* cdsCadCliente = nullptr; // the commercial module's

    void btnPesquisarClick();
    void btnOKClick();
    void btnIncluirClick();
};
