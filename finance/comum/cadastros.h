#pragma once
// What the finance registers and dialogs share: the screen code on a register's
// list buttons, the cursor of a search, the focus put on the field a check
// names, and money typed into a box read as an exact decimal.
#include "platform/data/decimal.h"

#include <Qt>

class QWidget;
class TfrmPadraoCadastro;

namespace qv::ui {
class TCalcEdit;
}

namespace qv::finance {

// "Novo", "Editar" and "Excluir" under the screen code (its access levels
// enable them); 0 for a register without one: the three always enabled.
void MarcaBotoesCadastro(TfrmPadraoCadastro* form, int tela);

// The cursor of a search while it reads its rows: the hourglass or the
// database-wait cursor; the default one again however the search ends.
class CursorPesquisa {
public:
    explicit CursorPesquisa(Qt::CursorShape forma);
    ~CursorPesquisa();
    CursorPesquisa(const CursorPesquisa&) = delete;
    CursorPesquisa& operator=(const CursorPesquisa&) = delete;
};

// The focus on the control a failed check names (none: nothing).
void Foca(QWidget* controle);

// The value of a money box as the exact decimal it shows, at two places.
qv::data::Decimal ValorDe(const qv::ui::TCalcEdit* caixa);

} // namespace qv::finance
