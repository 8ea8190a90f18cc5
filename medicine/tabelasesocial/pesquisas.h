#pragma once
// The eSocial table pickers: one code table of the eSocial data module in a grid
// ("Código", "Descrição"), searched by code or by description (preselected).
// The callers read the picker's dataset's current row after an OK, and only
// when it has one.
#include "core/forms/padraopesquisa.h"

#include <QLatin1String>
#include <QString>

namespace qv::data {
class TClientDataSet;
}

// What sets one table's search apart: its dataset, the two columns shown, the
// TP of each search kind and how the typed text reaches the parameters.
struct TabelaESocial {
    QLatin1String dataSet;
    QLatin1String colunaCodigo;
    QLatin1String colunaDescricao;
    int tpCodigo;
    int tpDescricao;
    // The names of the parameters the text goes to, and whether the customer
    // code is sent.
    QLatin1String parametroCodigo;
    bool cliente;
    bool ampulheta;
};

class TfrmTabelaESocialPesquisa : public TfrmPadraoPesquisa {
    Q_OBJECT
public:
    TfrmTabelaESocialPesquisa(QWidget* AOwner, const QString& titulo, const TabelaESocial& tabela);

    // The picker's dataset (in the eSocial data module).
    qv::data::TClientDataSet* DataSet() const { return dados_; }
    // TP for the search kind chosen in the combo (0 "Código", 1 "Descrição").
    int TipoPesquisa() const;
    void FormShow(QObject* sender) override;
    void btnPesquisarClick();

private:
    TabelaESocial tabela_;
    qv::data::TClientDataSet* dados_ = nullptr;
};

// Table 17: nature of the injury.
class TfrmNaturezaLesaoPesquisa : public TfrmTabelaESocialPesquisa {
    Q_OBJECT
public:
    explicit TfrmNaturezaLesaoPesquisa(QWidget* AOwner = nullptr);
};

// Table 18: reason of absence.
class TfrmMotivoAfastamentoConsulta : public TfrmTabelaESocialPesquisa {
    Q_OBJECT
public:
    explicit TfrmMotivoAfastamentoConsulta(QWidget* AOwner = nullptr);
};

// Table 24: type of work accident.
class TfrmTipoAcidenteTrabalhoPesquisa : public TfrmTabelaESocialPesquisa {
    Q_OBJECT
public:
    explicit TfrmTipoAcidenteTrabalhoPesquisa(QWidget* AOwner = nullptr);
};

// Table 16: situation that caused the accident.
class TfrmSituacaoGeradoraAcidentePesquisa : public TfrmTabelaESocialPesquisa {
    Q_OBJECT
public:
    explicit TfrmSituacaoGeradoraAcidentePesquisa(QWidget* AOwner = nullptr);
};

// Table 13: part of the body hit.
class TfrmParteAtingidaPesquisa : public TfrmTabelaESocialPesquisa {
    Q_OBJECT
public:
    explicit TfrmParteAtingidaPesquisa(QWidget* AOwner = nullptr);
};

// Tables 14 and 15: causing agent (the row's TABELA says which).
class TfrmAgenteCausadorPesquisa : public TfrmTabelaESocialPesquisa {
    Q_OBJECT
public:
    explicit TfrmAgenteCausadorPesquisa(QWidget* AOwner = nullptr);
};
