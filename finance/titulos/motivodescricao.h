#pragma once
// TfrmMotivoDescricao ("Motivo"): the reason asked before a step that must say
// why (undoing a settlement). Motivo clears the text, shows the dialog and gives
// true with the reason typed on "Gravar"; a blank reason keeps the dialog open
// with "Motivo inválido!"; "Cancelar" and Esc give false.
#include "core/forms/padrao.h"

namespace qv::ui {
class TcxButton;
class TMemo;
} // namespace qv::ui

class TfrmMotivoDescricao : public TfrmPadrao {
    Q_OBJECT
public:
    explicit TfrmMotivoDescricao(QWidget* parent = nullptr);

    static bool Motivo(QString& pMotivo);

    qv::ui::TMemo* mmoMotivo = nullptr;
    qv::ui::TcxButton* btnGravar = nullptr;
    qv::ui::TcxButton* btnCancelar = nullptr;

    void btnGravarClick();
    void btnCancelarClick();
};
