#pragma once
// The access-level editor: for one access group and one routine of one module,
// the six permissions of each sub-routine.
#include "core/forms/padraofilho.h"

class QLabel;
namespace qv::ui {
class TDBGrid;
class TSpeedButton;
} // namespace qv::ui

class TfrmNivelAcesso : public TfrmPadraoFilho {
    Q_OBJECT
public:
    explicit TfrmNivelAcesso(QWidget* parent = nullptr);
    ~TfrmNivelAcesso() override;

    qv::ui::TDBGrid* lstGrupoAcesso = nullptr; // "Grupo de Acesso"
    qv::ui::TDBGrid* lstModulo = nullptr; // "Módulo do Sistema"
    qv::ui::TDBGrid* lstRotina = nullptr; // "Rotinas"
    qv::ui::TDBGrid* grdNiveis = nullptr; // the sub-routines' rows, ten in view
    qv::ui::TSpeedButton *btnInc = nullptr, *btnAlt = nullptr, *btnExc = nullptr, *btnVis = nullptr, *btnOpe = nullptr,
                         *btnImp = nullptr;

    void FormShow(QObject* sender) override;
    // The rows of the current group, module and routine.
    void CarregaNiveis();
    // Grants one permission on every row of the routine.
    void MarcaColuna(QLatin1String campo);
    // "Gravar" asks first.
    bool Valida() override;
    // "Cancelar" asks first.
    void btnCancelarClick(QObject* sender) override;

protected:
    // Closed with ticks not saved: asks whether to save them first.
    void DoClose() override;
};

// The editor over the dimmed overlay; kept in frmNivelAcesso while open.
void MostraNivelAcesso();
extern TfrmNivelAcesso* frmNivelAcesso;
