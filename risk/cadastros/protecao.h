#pragma once
// The customer's protective equipment and hazard types, which the analyses'
// sector and GHE dialogs pick from:
// - TfrmEpcCadastro ("Cadastro - Equipamento de Proteção Coletiva") and its
//   search TfrmEPCPesquisa ("Pesquisa - EPC": ticks in cdsEPC for the caller);
//   CriarEPC opens the register for one new EPC and gives its code.
// - TfrmEPICadastro ("Cadastro - Equipamento de Proteção Individual") and its
//   search TfrmEPIPesquisa ("Pesquisa - EPI", the EPI with their commercial
//   names, over the query module's cdsPesqEPI).
// - TfrmPericulosidadeCadastro ("Cadastro - Tipo de Periculosidade") and the
//   search TfrmTipoPericulosidadePesquisa (the types grouped by category, over a
//   dataset of its own); PesquisarTipoPericulosidade runs it once.
#include "core/forms/padraocadastro.h"
#include "core/forms/padraopesquisa.h"

#include <memory>

class TModuloDados;

namespace qv::data {
class TClientDataSet;
}
namespace qv::ui {
class TDBMemo;
}

class TfrmEpcCadastro : public TfrmPadraoCadastro {
    Q_OBJECT
public:
    explicit TfrmEpcCadastro(QWidget* parent = nullptr);

    // One new EPC: true and its code when it was saved; false and -1 otherwise.
    static bool CriarEPC(int& pEpcCodigo);

    qv::data::TClientDataSet* cdsEPC = nullptr;
    void btnPesquisarClick(QObject* sender) override;
    void btnIncluirClick(QObject* sender) override;
    void btnGravarClick(QObject* sender) override;
    // Opened for one new EPC, leaving drops that EPC only: the search's ticks
    // in the same cdsEPC stay for its caller.
    void btnCancelarClick(QObject* sender) override;
    void DescartaAoSair() override;

private:
    void descartaNovo();
    bool recusado_ = false; // the new EPC was posted and the server refused it
};

class TfrmEPCPesquisa : public TfrmPadraoPesquisa {
    Q_OBJECT
public:
    explicit TfrmEPCPesquisa(QWidget* parent = nullptr);

    // The search kinds, in the combo's order.
    enum TipoPesquisa { Codigo, Descricao };

    qv::data::TClientDataSet* cdsEPC = nullptr; // the registry module's
    void btnPesquisarClick();
    void btnIncluirClick();
};

class TfrmEPICadastro : public TfrmPadraoCadastro {
    Q_OBJECT
public:
    explicit TfrmEPICadastro(QWidget* parent = nullptr);

    qv::data::TClientDataSet* cdsEPI = nullptr;
    void btnPesquisarClick(QObject* sender) override;
    void btnIncluirClick(QObject* sender) override;
    void btnGravarClick(QObject* sender) override;
};

class TfrmEPIPesquisa : public TfrmPadraoPesquisa {
    Q_OBJECT
public:
    explicit TfrmEPIPesquisa(QWidget* parent = nullptr);

    enum TipoPesquisa { CodigoNR, Nome };

    qv::data::TClientDataSet* cdsPesqEPI = nullptr; // the query module's
    qv::ui::TDBMemo* mmoDescricao = nullptr;
    void btnPesquisarClick();
};

class TfrmPericulosidadeCadastro : public TfrmPadraoCadastro {
    Q_OBJECT
public:
    explicit TfrmPericulosidadeCadastro(QWidget* parent = nullptr);

    qv::data::TClientDataSet* cdsTipoPericulosidade = nullptr;
    void FormShow(QObject* sender) override;
    void btnIncluirClick(QObject* sender) override;
    void btnGravarClick(QObject* sender) override;

private:
    void reabre();
};

class TfrmTipoPericulosidadePesquisa : public TfrmPadraoPesquisa {
    Q_OBJECT
public:
    explicit TfrmTipoPericulosidadePesquisa(QWidget* parent = nullptr);
    ~TfrmTipoPericulosidadePesquisa() override;

    qv::data::TClientDataSet* cdsTipoPericulosidade = nullptr; // the search's own
    void btnPesquisarClick();

private:
    std::unique_ptr<TModuloDados> modulo_;
};

// The hazard-type search shown once: with OK and a current row, that row's
// values in the out arguments (otherwise they are left as they were); true.
// Any error gives false with its message in Erro.
bool PesquisarTipoPericulosidade(int& CatCodigo, QString& CatDescricao, int& TpperCodigo, QString& TpperDescricao,
    QString& TppCodESocial, QString& Erro);
