#pragma once
// The audiometric report of a client company ("Cadastro - Laudo Audiométrico"):
// the company's reports over a period, optionally of one work post, each with a
// copy of the company's data made when it was created, its audiometer, its
// responsible professional and its model; the charts of the period's
// audiometries; and the preview of "RelLaudoAudiometrico.fr3" with the period's
// statistics. And the report models of the núcleo ("Cadastro -  Relatório
// Audiométrico"), eight rich-text sections each, edited in the rich-text editor.
#include "core/forms/padraocadastro.h"

#include <QImage>
#include <QSize>
#include <QString>

#include <memory>

namespace qv::chart {
class Grafico;
}
namespace qv::data {
class TClientDataSet;
class TDataSource;
} // namespace qv::data
namespace qv::ui {
class TDBGrid;
class TDBEdit;
class TDBRichView;
class TPageControl;
class TTabSheet;
} // namespace qv::ui

// What the preview prints besides the datasets: the period's figures as the
// template's variables read them.
struct TEstatisticaLaudo {
    int Normais = 0; // N
    int Alteradas = 0; // A
    int Total() const { return Normais + Alteradas; }
    double PorcentagemNormal() const; // N / T × 100, 0 without audiometries
    double PorcentagemAlterados() const; // A / T × 100, 0 without audiometries
    QString Sugestivo = QStringLiteral("0");
    QString NaoSugestivo = QStringLiteral("0");
    QString Normal = QStringLiteral("0"), Leve = QStringLiteral("0"), Moderado = QStringLiteral("0"),
            Severo = QStringLiteral("0"), Profundo = QStringLiteral("0");
    QString Perda; // the count of the last loss class found
};

// "YYYY", or "YYYY á YYYY" when the period ends in another year.
QString PeriodoLaudo(const QDate& inicial, const QDate& final);

class TfrmLaudoAudiometricoCadastro : public TfrmPadraoCadastro {
    Q_OBJECT
public:
    explicit TfrmLaudoAudiometricoCadastro(QWidget* parent = nullptr);
    ~TfrmLaudoAudiometricoCadastro() override;

    qv::data::TDataSource* dsEmpresa = nullptr;
    qv::ui::TDBGrid* grdEmpresa = nullptr; // the companies found ("Razão Social", "Fantasia")
    qv::ui::TcxButton* btnVisualizar = nullptr;
    qv::ui::TcxButton* btnPesquisarProfissional = nullptr;
    qv::ui::TcxButton* btnPesquisarPosto = nullptr;
    qv::ui::TcxTabSheet* tsGrafico = nullptr;
    // The charts' views (platform/chart Vista; GraficoDe gives each one's chart).
    QWidget* chtAudiometria = nullptr; // normal and altered
    QWidget* chtPainpse = nullptr; // suggestive of noise-induced loss or not
    QWidget* chtClassificacoes = nullptr; // per loss class

    void FormShow(QObject* sender) override;
    void FormClose(QObject* sender) override;
    void btnPesquisarClick(QObject* sender) override;
    void btnIncluirClick(QObject* sender) override;
    void btnAlterarClick(QObject* sender) override;
    void btnGravarClick(QObject* sender) override;
    void btnVisualizarClick();
    void btnPesquisarProfissionalClick();
    void btnPesquisarPostoClick();

    // The figures of the last preview (for its callers and tests).
    const TEstatisticaLaudo& Estatistica() const { return estatistica_; }

private:
    void montaManutencao();
    void montaGraficos();
    // The charts over the three count datasets as they stand.
    void atualizaGraficos();
    qv::data::TClientDataSet* empresas() const;
    qv::data::TClientDataSet* laudos() const;

    TEstatisticaLaudo estatistica_;
    std::unique_ptr<qv::chart::Grafico> audiometria_, painpse_, classificacoes_;
};

class TfrmModeloRelAudiometrico : public TfrmPadrao {
    Q_OBJECT
public:
    explicit TfrmModeloRelAudiometrico(QWidget* parent = nullptr);

    qv::data::TDataSource* dsModelo = nullptr;
    qv::ui::TDBEdit* edtModelo = nullptr;
    qv::ui::TPageControl* pcSecoes = nullptr;
    qv::ui::TcxButton* btnIncluir = nullptr; // "Novo Modelo"
    qv::ui::TcxButton* btnAnterior = nullptr;
    qv::ui::TcxButton* btnProximo = nullptr;
    qv::ui::TcxButton* btnAltModelo = nullptr; // "Editar"
    qv::ui::TcxButton* btnGravar = nullptr;
    qv::ui::TcxButton* btnCancelar = nullptr;
    qv::ui::TcxButton* btnSair = nullptr;

    // The section fields, one per tab, in tab order.
    static const QStringList& CamposSecoes();
    // The rich view of a section's tab.
    qv::ui::TDBRichView* Secao(int indice) const;

    void FormShow(QObject* sender) override;
    void FormClose(QObject* sender) override;
    bool TemAlteracoes() const override { return false; } // the close step asks its own question
    void btnIncluirClick();
    void btnAnteriorClick();
    void btnProximoClick();
    void btnAltModeloClick();
    void btnGravarClick();
    void btnCancelarClick();

private:
    qv::data::TClientDataSet* modelos() const;
    // Browse mode: "Novo Modelo", "Anterior", "Próximo", "Sair" shown, "Editar" at
    // 293; or edit mode: those hidden, "Editar" at 376, "Gravar" and "Cancelar" shown.
    void modoEdicao(bool edicao);
    QVector<qv::ui::TDBRichView*> secoes_;
};
