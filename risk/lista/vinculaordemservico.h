#pragma once
// TfrmVinculaOrdemServico ("Cadastro - Vincular Ordem de Serviço"): the service
// orders of the analysis's company in the núcleo, with the documents each asks
// for; "Gravar" links the chosen order to the analysis on the server.
#include "core/forms/padrao.h"

namespace qv::data {
class TDataSource;
}
namespace qv::ui {
class TcxButton;
class TDBCheckBox;
class TDBGrid;
} // namespace qv::ui
class QGroupBox;

class TfrmVinculaOrdemServico : public TfrmPadrao {
    Q_OBJECT
public:
    TfrmVinculaOrdemServico(QWidget* parent, int anaCodigo);

    // Opens the orders of the company, shows the dialog modally and frees it.
    static void Executa(QWidget* dono, int empCodigo, int anaCodigo);

    qv::data::TDataSource* dsOrdemServico = nullptr;
    qv::ui::TDBGrid* dbgOrdemServico = nullptr;
    QGroupBox* gbDocumentos = nullptr;
    qv::ui::TDBCheckBox *chkPCMSO = nullptr, *chkPPRA = nullptr, *chkLaudoInsalubridade = nullptr,
                        *chkLaudoPericulosidade = nullptr;
    qv::ui::TcxButton* btnGravar = nullptr;
    qv::ui::TcxButton* btnCancelar = nullptr;

    void btnGravarClick();
    void btnCancelarClick();

private:
    int anaCodigo_;
};
