#pragma once
// The work-post search "Pesquisa - Postos de Trabalho": the posts of one company
// (pEmpCodigo) by name, in dmArqConsulta.cdsPostoPesquisa; "Novo" creates a post
// through the work-post editor and leaves it current.
#include "core/forms/padraopesquisa.h"

class TfrmPostoPesquisa : public TfrmPadraoPesquisa {
    Q_OBJECT
    Q_PROPERTY(int pEmpCodigo MEMBER pEmpCodigo)
public:
    explicit TfrmPostoPesquisa(QWidget* parent = nullptr);

    int pEmpCodigo = 0; // the company whose posts are searched

    virtual void btnPesquisarClick(QObject* sender);
    virtual void btnIncluirClick(QObject* sender);
};

extern TfrmPostoPesquisa* frmPostoPesquisa;
