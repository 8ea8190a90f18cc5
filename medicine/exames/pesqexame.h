#pragma once
// "Pesquisa  de Exames": the customer's exams of the session's núcleo in
// dmArqConsulta.cdsExame, searched by code or commercial name. In multi-select
// mode the exams ticked in any of the searches made while it is open are
// collected and listed below the grid; PesquisarExame hands them over.
#include "core/contratos/medicina.h"
#include "core/forms/padraopesquisa.h"

#include <QList>
#include <QMap>

class QLabel;

class TfrmPesqExame : public TfrmPadraoPesquisa {
    Q_OBJECT
public:
    using TExame = qv::contratos::medicina::TExame;

    explicit TfrmPesqExame(QWidget* parent = nullptr, bool pSelecionarVarios = false);
    ~TfrmPesqExame() override;

    // Shows the search; true when exams were chosen, appended to objExame.
    static bool PesquisarExame(QList<TExame>& objExame, bool pSelecionarVarios);

    QLabel* lblSelecionados = nullptr;

    void FormShow(QObject* sender) override;
    void btnPesquisarClick();
    // The ticked exams by code, in the order they were ticked.
    const QMap<int, TExame>& Selecionados() const { return dicExame; }

private:
    void SelecionadoAlterado();
    void mostraSelecionados();

    bool FSelecionarVarios = false;
    QMap<int, TExame> dicExame;
    QList<int> ordem;
    QList<int> somenteLeitura; // fields this form made read-only, given back on close
};

namespace qv::medicine {
// Registers the search by name (TfrmPesqExame.PesquisarExame).
void RegistraPesquisaExame();
} // namespace qv::medicine
