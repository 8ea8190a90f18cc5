#pragma once
// The searches that feed a function: "Pesquisa - Ocupações" (the customer's CBO
// occupations with their description, by CBO or title) and "Pesquisa - Cargo"
// (the job titles of the company of the clinical module's current employee, by
// code or name). The caller reads the current row of the query module's
// dataset after OK.
#include "core/forms/padraopesquisa.h"

namespace qv::ui {
class TDBMemo;
}

class TfrmOcupacaoPesquisa : public TfrmPadraoPesquisa {
    Q_OBJECT
public:
    explicit TfrmOcupacaoPesquisa(QWidget* parent = nullptr);
    // The search shown modally: true when the user chose an occupation (the
    // current row of dmArqConsulta.cdsPerfilOcupacional).
    static bool Escolhe(QWidget* parent);
    qv::ui::TDBMemo* mmoDescricao = nullptr;
    void btnPesquisarClick();
};

class TfrmCargoPesquisa : public TfrmPadraoPesquisa {
    Q_OBJECT
public:
    explicit TfrmCargoPesquisa(QWidget* parent = nullptr);
    void btnPesquisarClick();
};
