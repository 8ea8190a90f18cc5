#pragma once
// The dialogs of a sector's lists (the nested rows of the current cdsSetor row):
// its building characteristics (one row, or the nine inputs of a first entry),
// its comfort conditions (one row, or the grid of the eleven conditions), its
// EPC, its schedule items and its photos. Each is a row dialog of the row's
// dataset that saves by applying cdsSetor.
#include "risk/detalhes/detalhe.h"

#include <QList>
#include <QPair>

class QWidget;
namespace qv::ui {
class TcxButton;
class TComboBox;
class TDBComboBox;
class TDBEdit;
class TDBGrid;
class TDBImage;
class TDBMemo;
class TEdit;
} // namespace qv::ui

// "Manutenção - Característica do Setor": one characteristic, its name from the
// fixed list.
class TfrmAnaliseRiscoCaracteristica : public TfrmPadraoFilho {
    Q_OBJECT
public:
    explicit TfrmAnaliseRiscoCaracteristica(QWidget* parent = nullptr);
    static const QStringList& Nomes();
    qv::ui::TDBComboBox* cbxCarDescricao = nullptr;
    qv::ui::TDBEdit* edtCarValor = nullptr;
    void FormShow(QObject* sender) override;
};

// "Inclusão de Características": the nine inputs, each for one characteristic.
class TfrmAnaliseRiscoCaracteristicaInc : public TfrmPadraoFilho {
    Q_OBJECT
public:
    explicit TfrmAnaliseRiscoCaracteristicaInc(QWidget* parent = nullptr);
    qv::ui::TEdit *edtAreaConstruida = nullptr, *EdtPeDireito = nullptr, *edtDadoscomplementares = nullptr;
    qv::ui::TComboBox *cbxConstrucao = nullptr, *cbxEstrutura = nullptr, *cbxCobertura = nullptr, *cbxPiso = nullptr,
                      *cbxIluminacao = nullptr, *cbxVentilacao = nullptr;
    // The inputs with their characteristic names, in the order they are saved.
    QList<QPair<QWidget*, QString>> Entradas() const;
    // Fills each input from the sector's row of its name (the editor's "Editar").
    void PreencheDoSetor();
    // Each filled input written to the row of its name (a new one when the
    // sector has none).
    bool AntesDeAplicar() override;

private:
    static QString texto(QWidget* w);
};

// "Manutenção - Condições de Conforto": one condition.
class TfrmAnaliseRiscoMedConforto : public TfrmPadraoFilho {
    Q_OBJECT
public:
    explicit TfrmAnaliseRiscoMedConforto(QWidget* parent = nullptr);
    qv::ui::TDBEdit* edtConDescricao = nullptr;
    qv::ui::TDBEdit* edtConValor = nullptr;
    void FormShow(QObject* sender) override;
};

// "Medidas de Conforto": the eleven conditions to tick; those never clicked are
// not kept.
class TfrmAnaliseRiscoMedidaConfortoInc : public TfrmPadraoFilho {
    Q_OBJECT
public:
    explicit TfrmAnaliseRiscoMedidaConfortoInc(QWidget* parent = nullptr);
    static const QStringList& Condicoes();
    qv::ui::TDBGrid* grdCondConforto = nullptr;
    void FormShow(QObject* sender) override;
    // The conditions left blank dropped.
    bool AntesDeAplicar() override;
};

// "Manutenção - EPC": one EPC by its code, or several picked in the EPC search.
class TfrmAnaliseRiscoEPC : public TfrmPadraoFilho {
    Q_OBJECT
public:
    explicit TfrmAnaliseRiscoEPC(QWidget* parent = nullptr);
    qv::ui::TDBEdit* edtEPCCodigo = nullptr;
    qv::ui::TEdit* edtEPCDescricao = nullptr;
    qv::ui::TcxButton* btnPesqEPC = nullptr;
    void FormShow(QObject* sender) override;
    void edtEPCCodigoEnter();
    void btnPesqEPCClick();
    bool Valida() override;
    void DepoisDeAplicar(bool novo) override;
    void Descarta() override;

private:
    void descartaMarcas();
};

// The schedule item of a sector or a GHE: priority, proposed measures,
// strategy and legal reference, the texts taken from a recommendation.
class TfrmCronogramaDetalhe : public TfrmPadraoFilho {
    Q_OBJECT
public:
    TfrmCronogramaDetalhe(QWidget* parent, qv::data::TClientDataSet* linha, qv::data::TClientDataSet* pai,
        const QString& mensagemPrioridade);
    qv::ui::TDBEdit* edtCroPrioridade = nullptr;
    qv::ui::TDBMemo* mmoCroRecomendacao = nullptr;
    qv::ui::TDBMemo* mmoCroEstrategia = nullptr;
    qv::ui::TDBMemo* mmoCroReferencia = nullptr;
    qv::ui::TcxButton* btnPesquisar = nullptr;
    void btnPesquisarClick();
    bool Valida() override;

private:
    QString mensagemPrioridade_;
};

// "Manutenção - Cronograma" of a sector.
class TfrmAnaliseRiscoSetCronograma : public TfrmCronogramaDetalhe {
    Q_OBJECT
public:
    explicit TfrmAnaliseRiscoSetCronograma(QWidget* parent = nullptr);
};

// "Manutenção - Fotos do Setor": a picture and its comment; read only when shown
// from the photo list by double-click.
class TfrmAnaliseRiscoSetFoto : public TfrmPadraoFilho {
    Q_OBJECT
public:
    explicit TfrmAnaliseRiscoSetFoto(QWidget* parent = nullptr);
    QWidget* pnlPesquisa = nullptr;
    qv::ui::TcxButton* btnPesquisar = nullptr;
    qv::ui::TDBImage* imgFoto = nullptr;
    qv::ui::TDBEdit* edtFotComentario = nullptr;
    void SomenteLeitura(bool sim);
    void btnPesquisarClick();
    bool Valida() override;
};

// Shows the sector photo dialog over the overlay for the current photo row:
// editable, or read only.
void MostrarFotoSetor(bool SomenteLeitura);
