#pragma once
// TfrmNucleosModal ("Núcleos"): the núcleos of the session user (the main
// module's cdsUsuNucleo, read again when shown) with a tick column, for the
// commercial screens that act on several núcleos at once (the promotion of a
// pre-client, the filing of a quote). "Confirmar" needs at least one ticked.
//
//   QString nucleos;
//   if (TfrmNucleosModal::EscolherNucleosModal(nucleos, this)) ... // "1,3"
#include "core/forms/padrao.h"

#include <QString>

namespace qv::ui {
class TcxButton;
class TDBGrid;
} // namespace qv::ui

class TfrmNucleosModal : public TfrmPadrao {
    Q_OBJECT
public:
    explicit TfrmNucleosModal(QWidget* parent = nullptr);

    // The chosen núcleo codes, comma-separated in the list's order; false when
    // cancelled or none was ticked. The user's núcleo list is left unfiltered,
    // its controls enabled and the session's núcleo current.
    static bool EscolherNucleosModal(QString& pNucleos, QWidget* parent = nullptr);

    qv::ui::TDBGrid* grdNucleos = nullptr;
    qv::ui::TcxButton* btnConfirmar = nullptr;
    qv::ui::TcxButton* btnCancelar = nullptr;

    void FormShow(QObject* sender) override;
    void btnConfirmarClick();
    void btnCancelarClick();

    // The filter of the ticked rows.
    static QString FiltroSelecionados();
};
