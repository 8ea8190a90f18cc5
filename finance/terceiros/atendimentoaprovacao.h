#pragma once
// "Atendimento - Aprovação": a provider's attendances of a period, the files the
// provider attached to each, and their approval or rejection, whole (the ticked
// attendances) or in part (the exams chosen in "Aprovação Parcial"), through
// TsmRestBVAtendimento.AprovaAtendimento.
#include "core/forms/padrao.h"

#include <QJsonObject>
#include <QString>

#include <memory>

class TModuloDados;

namespace qv::data {
class TClientDataSet;
class TDataSource;
} // namespace qv::data
namespace qv::ui {
class TDateEdit;
class TDBGrid;
class TEdit;
class TRadioGroup;
class TcxButton;
} // namespace qv::ui

// One attendance (or the chosen exams of one) to approve or reject, sent as
// JSON: {"ateCodigo": n, "proCodigo": n, "feaCodigo": "12,15"}.
class TAprovaAtendimento {
public:
    int AteCodigo() const { return FAteCodigo; }
    void SetAteCodigo(int v) { FAteCodigo = v; }
    int ProCodigo() const { return FProCodigo; }
    void SetProCodigo(int v) { FProCodigo = v; }
    const QString& FeaCodigo() const { return FFeaCodigo; }
    void SetFeaCodigo(const QString& v) { FFeaCodigo = v; }
    QJsonObject ToJSON() const;

private:
    int FAteCodigo = 0;
    int FProCodigo = 0;
    QString FFeaCodigo;
};

// "Aprovação Parcial": the exams of one attendance, ticked to be approved.
class TfrmAtendimentoAprovacaoExame : public TfrmPadrao {
    Q_OBJECT
public:
    explicit TfrmAtendimentoAprovacaoExame(QWidget* parent = nullptr);
    ~TfrmAtendimentoAprovacaoExame() override;

    qv::data::TClientDataSet* cdsExame = nullptr;
    qv::ui::TDBGrid* grdExame = nullptr;
    qv::ui::TcxButton* btnGravar = nullptr;
    qv::ui::TcxButton* btnCancelar = nullptr;

    void btnGravarClick();
    void btnCancelarClick();

    // The dialog over the attendance's exams; on OK true with the codes of the
    // ticked exams, comma-separated in list order ("12,15"); otherwise false.
    static bool SelecionarExame(int AAteCodigo, QString& AFeaCodigo);

private:
    std::unique_ptr<TModuloDados> modulo_;
    qv::data::TDataSource* dsExame_ = nullptr;
};

class TfrmAtendimentoAprovacao : public TfrmPadrao {
    Q_OBJECT
public:
    explicit TfrmAtendimentoAprovacao(QWidget* parent = nullptr);

    qv::ui::TDateEdit* deInicial = nullptr;
    qv::ui::TDateEdit* deFinal = nullptr;
    qv::ui::TEdit* edtProfissional = nullptr; // the provider's name, its code in the tag
    qv::ui::TcxButton* btnSelProfissional = nullptr;
    qv::ui::TRadioGroup* rgStatus = nullptr; // "Todos", "Aprovados", "Não Aprovados"
    qv::ui::TcxButton* btnPesquisar = nullptr;
    qv::ui::TDBGrid* grdAtendimento = nullptr;
    qv::ui::TDBGrid* grdArquivo = nullptr;
    qv::ui::TcxButton* cxButton1 = nullptr; // "Visualizar Arquivo"
    qv::ui::TcxButton* btnAprovar = nullptr;
    qv::ui::TcxButton* btnReprovar = nullptr;
    qv::ui::TcxButton* btnAprovarParcialmente = nullptr;
    qv::ui::TcxButton* btnCancelar = nullptr; // "Sair"

    void FormShow(QObject* sender) override;
    void btnSelProfissionalClick();
    void btnPesquisarClick();
    void btnAprovarClick() { AprovarAtendimentos(true); }
    void btnReprovarClick() { AprovarAtendimentos(false); }
    void btnAprovarParcialmenteClick();
    void cxButton1Click();
    void btnCancelarClick() { close(); }

    // Sends the ticked attendances, approved or rejected; none is sent when one
    // of them awaits payment.
    void AprovarAtendimentos(bool aprovar);

    // The background of a ticked row.
    static QColor CorSelecionado() { return QColor(204, 230, 247); }
    // The folder a provider's file is downloaded into, and its cleaned name
    // (no folder part, no characters a file name cannot hold; the stored file's
    // type kept).
    static QString NomeArquivoAtendimento(const QString& descricao, const QString& nomeArmazenado);

private:
    // Sends the array; true: searched again and told; false: the refusal shown as an error.
    void envia(const QJsonArray& atendimentos, bool aprovar);
};
