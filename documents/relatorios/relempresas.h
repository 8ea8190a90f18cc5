#pragma once
// "Relatório de Empresas": the núcleo's active or inactive companies of one kind,
// or those of one third party.
#include "documents/relatorios/dlgrelatorio.h"

namespace qv::ui {
class TRadioGroup;
class TcxButton;
} // namespace qv::ui

class TfrmRelEmpresas : public TfrmDlgRelatorio {
    Q_OBJECT
public:
    explicit TfrmRelEmpresas(QWidget* parent = nullptr);
    qv::ui::TRadioGroup* rdgSelecao = nullptr;
    qv::ui::TRadioGroup* rdgTipoEmpresa = nullptr;
    qv::ui::TcxButton* btnSelecionarTerceiro = nullptr;
    qv::ui::TEdit* edtTerceiro = nullptr; // the third party chosen (its tag is the code)
    // Positions of "Tipo de Empresa".
    enum Tipo { Todas = 0, Administradas = 1, Avulsas = 2, Balcao = 3, Terceirizadas = 4 };
    void rdgTipoEmpresaClick();
    void FormShow(QObject* sender) override;
    void btnSelecionarTerceiroClick();
    void Imprimir() override;
};
