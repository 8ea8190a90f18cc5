#pragma once
// What the two exports to the external accounting system (Pellatra, by
// Dravenco) share: the screen's own datasets from its catalog entries, the
// apply of one row into an external table (a refusal raised with the server's
// text), and the fixed identifiers of that system's own registers.
#include "core/datamodules/modulodados.h"

#include <QString>

namespace qv::data {
class TClientDataSet;
}

namespace pellatra {

// The identifiers of the external system's own rows the exports point at.
constexpr int kEmpresa = 1; // the company of the external system
constexpr int kGrupoEmpresa = 1;
constexpr int kPais = 1; // Brasil
constexpr int kFormaPagamento = 2;
constexpr int kTipoEnderecoLocalizacao = 1;
constexpr int kTipoEnderecoCobranca = 3;

// The datasets of one export screen, from its catalog file (module `modulo`).
class TdmExportacao : public TModuloDados {
public:
    TdmExportacao(const QString& modulo, const QString& nome);
};

// Posts the pending row of ds and applies it alone; a refusal is raised as an
// error with the server's text (the row's change is dropped first).
void Aplica(qv::data::TClientDataSet* ds);

// The dataset reopened empty (its key parameter -1), ready for an insert.
void AbreVazio(qv::data::TClientDataSet* ds, const QString& parametro);

} // namespace pellatra
