#pragma once
// The CNAE search "Pesquisa - CNAE": codes of the customer in
// dmArqConsulta.cdsCNAE, the description of the current one beside the list;
// "Novo" registers a code through the CNAE register and leaves it current.
#include "core/forms/padraopesquisa.h"

namespace qv::ui {
class TDBMemo;
}

class TfrmCNAEPesquisa : public TfrmPadraoPesquisa {
    Q_OBJECT
public:
    explicit TfrmCNAEPesquisa(QWidget* parent = nullptr);

    qv::ui::TDBMemo* mmoDescricao = nullptr;

    virtual void btnPesquisarClick(QObject* sender);
    virtual void btnIncluirClick(QObject* sender);
};

extern TfrmCNAEPesquisa* frmCNAEPesquisa;
