#pragma once
// The núcleo's PCMSO recommendations (a name, a proposed measure, a strategy
// and method of action, a legal reference):
// - TfrmRecomendacaoCadastro ("Cadastro -   Recomendações PCMSO"): the register;
//   CriarRecomendacao opens it for one new recommendation and gives its code.
// - TfrmRecomendacaoPesquisa ("Consulta - Recomendações PCMSO"): the pick dialog
//   of the schedule items.
#include "core/forms/padraocadastro.h"
#include "core/forms/padraopesquisa.h"

namespace qv::data {
class TClientDataSet;
}

class TfrmRecomendacaoCadastro : public TfrmPadraoCadastro {
    Q_OBJECT
public:
    explicit TfrmRecomendacaoCadastro(QWidget* parent = nullptr);

    // One new recommendation: true and its code when it was saved; false and -1 otherwise.
    static bool CriarRecomendacao(int& pRecCodigo);

    qv::data::TClientDataSet* cdsRecomendacao = nullptr;
    void btnPesquisarClick(QObject* sender) override;
    void btnIncluirClick(QObject* sender) override;
    void btnGravarClick(QObject* sender) override;
};

class TfrmRecomendacaoPesquisa : public TfrmPadraoPesquisa {
    Q_OBJECT
public:
    explicit TfrmRecomendacaoPesquisa(QWidget* parent = nullptr);

    // The search kinds, in the combo's order.
    enum TipoPesquisa { Codigo, Recomendacao };

    qv::data::TClientDataSet* cdsRecomendacao = nullptr;
    void Pesquisar();
    void btnIncluirClick();
};

namespace qv::risk {

// Reopens the núcleo's recommendations: by code (a text that is no number
// searches code 0) or by part of the name.
void AbreRecomendacoes(qv::data::TClientDataSet* ds, bool porCodigo, const QString& texto);

} // namespace qv::risk
