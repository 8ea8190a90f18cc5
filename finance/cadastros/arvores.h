#pragma once
// The two tree registers of the finance module, each row under a parent row of
// the same register chosen in a tree of the register's list:
// - TfrmCadFinCategoria ("Financeiro - Categorias", 07001004) over cdsCategoria,
//   searched by the description's beginning (the text and "%");
// - TfrmCadFinCentroCusto ("Cadastro - Centro de Custo", 07001003) over
//   cdsCentroCusto with its "Observação", searched by the text as typed.
// Opening searches at once; "Gravar" checks the description, then that the
// parent is neither the row itself nor one below it, saves, and reads the list
// and the register again.
#include "core/forms/padraocadastro.h"

#include <QLatin1String>

class TArvoreLookup;

// What the two registers share: the search, the parent's tree and the save.
class TfrmCadFinArvore : public TfrmPadraoCadastro {
    Q_OBJECT
public:
    struct Registro {
        int tela; // the screen code
        qv::data::TClientDataSet* registro; // the register's dataset
        qv::data::TClientDataSet* lista; // its list, with the paths
        QLatin1String chave, pai, descricao, caminho; // of the list and the register alike
        const char* nomePai; // the tree box's name part ("CategoriaPai")
        QString rotuloPai; // "Categoria Pai"
        QString semDescricao; // the blank description's message
        QString ciclo; // the message of a parent under the row
    };

    void FormShow(QObject* sender) override;
    void btnPesquisarClick(QObject* sender) override;
    void btnGravarClick(QObject* sender) override;

    TArvoreLookup* lcbPai = nullptr;

protected:
    TfrmCadFinArvore(QWidget* parent, const Registro& r);
    // The register read again for the search text (each register's parameter).
    virtual void reabreRegistro(const QString& texto) = 0;
    void reabreLista();
    Registro r_;
};

class TfrmCadFinCategoria : public TfrmCadFinArvore {
    Q_OBJECT
public:
    explicit TfrmCadFinCategoria(QWidget* parent = nullptr);
    qv::data::TClientDataSet* cdsCategoria = nullptr;

protected:
    void reabreRegistro(const QString& texto) override;
};

class TfrmCadFinCentroCusto : public TfrmCadFinArvore {
    Q_OBJECT
public:
    explicit TfrmCadFinCentroCusto(QWidget* parent = nullptr);
    qv::data::TClientDataSet* cdsCentroCusto = nullptr;

protected:
    void reabreRegistro(const QString& texto) override;
};
