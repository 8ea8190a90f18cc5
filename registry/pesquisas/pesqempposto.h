#pragma once
// The company / work-post search "Pesquisa de Empresa/Posto de Trabalho":
// companies as in the company search (dmArqConsulta.cdsEmpresa, no type
// restriction) and the posts of the current one (cdsPesqPostoTrabalho); callers
// read POSCODIGO and POSNOME of the current post.
#include "core/forms/padraopesquisa.h"

class TfrmPesqEmpPostoTrabalho : public TfrmPadraoPesquisa {
    Q_OBJECT
public:
    explicit TfrmPesqEmpPostoTrabalho(QWidget* parent = nullptr);

    qv::ui::TDBGrid* grdPosto = nullptr;
    qv::data::TDataSource* dsPosto = nullptr;
    qv::data::TDataSource* dsEmpresa = nullptr; // the form's own: reopens the posts

    virtual void btnPesquisarClick(QObject* sender);
    void dsEmpresaDataChange();
};

extern TfrmPesqEmpPostoTrabalho* frmPesqEmpPostoTrabalho;
