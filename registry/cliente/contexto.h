#pragma once
// What the tabs of the client registry may ask of their form: the company's
// code, whether it is saved and active, putting it into edit, the showing of a
// tab (contextoabas.h), and the company's own checks and data source. The tabs
// depend on this, not on the form's header; only the form includes its tabs.
#include "core/forms/contextoabas.h"

#include <QStringList>

namespace qv::data {
class TDataSource;
} // namespace qv::data

class TContextoCliente : public TContextoPaginas {
public:
    // The shared checks of the child operations (the user told when they fail).
    bool EmpresaGravada() { return Gravado(); }
    bool EmpresaAtiva(bool comoErro = false) { return Ativo(comoErro); }
    // Whether the company may have a service of one of these modules ("M", "S",
    // "A"); when none, the user is told so.
    virtual bool ValidaServico(const QStringList& modulos) = 0;
    // The company's row (dmArqAdmCadEmpresa.dsEmpresa, as the form shows it).
    virtual qv::data::TDataSource* Dados() = 0;
    // Whether the form shows one company (its maintenance page), not the list.
    virtual bool EmManutencao() const = 0;

    // Set by the movement dialog when the user confirmed a deletion.
    bool ConfirmaExc = false;
};
