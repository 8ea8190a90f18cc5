#pragma once
// The search of third parties "Consulta - Terceiros": active third parties of
// the núcleo in dmArqConsulta.cdsTerceiro, by code or razão social.
#include "core/forms/padraopesquisa.h"

#include <QString>

class TfrmTerceiroPesquisa : public TfrmPadraoPesquisa {
    Q_OBJECT
public:
    explicit TfrmTerceiroPesquisa(QWidget* parent = nullptr);

    enum Tipo { Codigo = 0, RazaoSocial = 1 };

    void FormShow(QObject* sender) override;
    virtual void btnPesquisarClick(QObject* sender);

    // Shows the dialog over the overlay; on OK with a current row gives the third
    // party's code, name, linked company and billing kind and true, otherwise
    // false leaving the four unchanged.
    static bool PesquisarTerceiro(int& pTerCodigo, QString& pTerNome, int& pEmpCodigo, int& pTipoFaturamento);
};

extern TfrmTerceiroPesquisa* frmTerceiroPesquisa;
