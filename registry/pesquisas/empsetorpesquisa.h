#pragma once
// The company / sector search "Pesquisa - Empresa / Setor": companies by razão
// social in dmArqConsulta.cdsEmpresa and, below, the sectors of the current one
// in cdsSetor (the query module reloads them while frmEmpSetorPesquisa is set).
#include "core/forms/padraopesquisa.h"

class QLabel;

class TfrmEmpSetorPesquisa : public TfrmPadraoPesquisa {
    Q_OBJECT
public:
    // The form is frmEmpSetorPesquisa while it exists (also when created by
    // class name, where the caller cannot set the variable).
    explicit TfrmEmpSetorPesquisa(QWidget* parent = nullptr);
    ~TfrmEmpSetorPesquisa() override;

    QLabel* lblEmpresa = nullptr;
    QLabel* lblSetor = nullptr;
    qv::ui::TDBGrid* grdSetor = nullptr;
    qv::data::TDataSource* dsSetor = nullptr;

    virtual void btnPesquisarClick(QObject* sender);
};

extern TfrmEmpSetorPesquisa* frmEmpSetorPesquisa;
