#pragma once
// "Empresa - Movimentação": the description and reason of a logged movement of a
// client company (the deletion of a billing-control period), over the pending
// row of the general registry module's cdsMovimentacao that the client registry
// inserted. "Gravar" checks the three texts, dates the row on the server's
// clock, announces the movement and applies the row; only once the server took
// it does the registry's ConfirmaExc go up. "Cancelar" drops the row.
#include "core/forms/padrao.h"

class QLabel;

namespace qv::data {
class TDataSource;
}
namespace qv::ui {
class TDBEdit;
class TDBMemo;
class TcxButton;
} // namespace qv::ui

class TfrmEmpMovimentacao : public TfrmPadrao {
    Q_OBJECT
public:
    explicit TfrmEmpMovimentacao(QWidget* parent = nullptr);
    ~TfrmEmpMovimentacao() override;

    qv::data::TDataSource* dsMovimentacao = nullptr;
    qv::ui::TDBEdit *edtEmpCodigo = nullptr, *edtEmpRazaoSocial = nullptr;
    qv::ui::TDBMemo *mmoDescricao = nullptr, *mmoMotivo = nullptr;
    qv::ui::TcxButton *btnGravar = nullptr, *btnCancelar = nullptr;

    void btnGravarClick(QObject* sender);
    void btnCancelarClick(QObject* sender);
};

extern TfrmEmpMovimentacao* frmEmpMovimentacao;
