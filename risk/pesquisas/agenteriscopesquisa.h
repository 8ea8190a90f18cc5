#pragma once
// "Pesquisa - Agente de Risco": the customer's agents of one risk type in
// dmArqConsulta.cdsAgenteRisco, searched by description; below the list the
// agent's details and, when asked for, its units of measure with their limits.
// On OK the chosen agent (and its unit) is current in the query module.
#include "core/forms/padraopesquisa.h"

class QLabel;
namespace qv::ui {
class TDBGrid;
class TDBMemo;
} // namespace qv::ui

class TfrmAgenteRiscoPesquisa : public TfrmPadraoPesquisa {
    Q_OBJECT
public:
    // Risco: the type's name as its button shows it ("Químico"); MostraUnidade
    // false hides the units.
    explicit TfrmAgenteRiscoPesquisa(
        QWidget* AOwner = nullptr, const QString& Risco = QString(), bool MostraUnidade = true);

    // The search shown modally: true when the user chose an agent (the current
    // row of dmArqConsulta.cdsAgenteRisco, its unit that of cdsUnidadeMedida).
    static bool Escolhe(QWidget* parent, const QString& risco, bool mostraUnidade);

    // The risk code of the type (-1 when the customer has no such risk).
    int iRisCodigo = -1;
    QString sRisco;

    QWidget* pnlInferior = nullptr;
    qv::ui::TDBMemo* mmoDetalhe = nullptr;
    QLabel* lblUnidades = nullptr;
    qv::ui::TDBGrid* grdUnidades = nullptr;

    void FormShow(QObject* sender) override;
    void btnPesquisarClick();
};
