#pragma once
// The child tabs of the provider registry: "Novo", "Editar" and "Excluir" of the
// registrations, services, núcleos, accredited providers, billing additionals,
// attendance posts and availability. The provider's pending changes are saved
// before a child is added; each child is edited in its dialog (filhos.h). The
// tabs know their form through TContextoAbas only: the provider's code and the
// owner of the dialogs.
#include <QObject>

class TContextoAbas;

class TAbasFilhosPrestador : public QObject {
    Q_OBJECT
public:
    explicit TAbasFilhosPrestador(TContextoAbas* form);

    void btnNovoRegistroClick();
    void btnEditarRegistroClick();
    void btnExcluirRegistroClick();
    void btnNovoServicoClick();
    void btnEditarServicoClick();
    void btnExcluirServicoClick();
    void btnNovoNucleoClick();
    void btnExcluirNucleoClick();
    void btnNovoCredenciadoClick();
    void btnExcluirCredenciadoClick();
    void btnNovoAdicionalClick();
    void btnEditarAdicionalClick();
    void btnExcluirAdicionalClick();
    void btnNovoPostoClick();
    void btnEditarPostoClick();
    void btnExcluirPostoClick();
    void btnNovaDisponibilidadeClick();
    void btnEditarDisponibilidadeClick();
    void btnExcluirDisponibilidadeClick();

    // The availability list read again for the provider.
    void tsDisponibilidadeShow();

    // The provider's pending changes posted and applied (before a child is added,
    // or another tab is shown).
    void gravaSeAlterado();

private:
    TContextoAbas* form_;
};
