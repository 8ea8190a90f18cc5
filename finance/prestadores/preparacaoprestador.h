#pragma once
// "Prévia de Faturamento de Prestadores": what the provider owes its outside
// service providers for a period. One row per provider with the total of its
// exams and additionals not paid yet (the server computes them); the user
// ticks providers and sends one provisional payable ("P") per ticked provider
// to finance, with or without attachments (the provider's report and PDF
// files). A row's report is the provider billing report, detailed.
#include "core/forms/padrao.h"
#include "finance/lancamento/faturamentoexporta.h"

#include <QDateTime>

#include <memory>

class QAction;
class QMenu;

namespace qv::data {
class TClientDataSet;
class TDataSource;
} // namespace qv::data
namespace qv::ui {
class TCheckBox;
class TDateEdit;
class TDBGrid;
class TEdit;
class TRadioGroup;
class TcxButton;
} // namespace qv::ui

class TfrmPrestadorPreparacaoFaturamento : public TfrmPadrao {
    Q_OBJECT
public:
    explicit TfrmPrestadorPreparacaoFaturamento(QWidget* parent = nullptr);
    ~TfrmPrestadorPreparacaoFaturamento() override;

    qv::ui::TDateEdit* dtpInicial = nullptr;
    qv::ui::TDateEdit* dtpFinal = nullptr;
    qv::ui::TEdit* bePrestador = nullptr; // tag: the provider code, -1 all
    qv::ui::TcxButton* btnPesqPrestador = nullptr;
    qv::ui::TcxButton* btnLimpaPrestador = nullptr;
    qv::ui::TCheckBox* chkTodos = nullptr;
    qv::ui::TCheckBox* chkAudiometriaSemGrafico = nullptr; // "Somente anamneses preenchidas"
    qv::ui::TCheckBox* chkExameAprovado = nullptr;
    qv::ui::TRadioGroup* rgTipoData = nullptr; // 0 "Cadastro", 1 "Realização"
    qv::ui::TcxButton* btnPesquisar = nullptr;
    qv::ui::TDBGrid* grdPrevia = nullptr;
    qv::ui::TcxButton* btnOpeGerarFaturamento = nullptr;
    QAction* actGerar = nullptr;
    QAction* actGerarAnexos = nullptr;
    qv::ui::TcxButton* btnSair = nullptr;

    void FormShow(QObject* sender) override;
    void FormClose(QObject* sender) override;

    void btnPesqPrestadorClick();
    void btnLimpaPrestadorClick();
    void btnPesquisarClick();
    void chkTodosClick();
    void actGerarClick() { GerarLancamentos(false); }
    void actGerarAnexosClick() { GerarLancamentos(true); }
    void btnSairClick() { close(); }

    // The current row's provider billing report, detailed, shown modally.
    void RelatorioLinha();
    // One payable per ticked provider with a total above 0, sent in one call;
    // with pAnexos the attachment dialog for each (cancelled: nothing sent).
    // The list is searched again after a run the server took.
    void GerarLancamentos(bool pAnexos);

    static qv::data::TClientDataSet* Previa();
    static qv::data::TClientDataSet* Geracao();
    // Opens Geracao(), the records to pay, for the search's choices.
    void abreGeracao();

private:
    int prestador() const;
    qv::data::TDataSource* dsPrevia_ = nullptr;
    QMenu* menuGerar_ = nullptr;
};

namespace qv::finance {
// The size that a run's attachments may reach together in one call (Base64).
constexpr qint64 kMaxAnexosEnvioBytes = 40ll * 1024 * 1024;
// Whether a run's attachments fit in one call; told (error box) when not.
bool AnexosCabemNoEnvio(const LancamentosProvisorios& lancamentos);
// A payable to a provider or partner as the billing screens fill it: category
// 2, the provider's cost centre, account and payment condition as they are,
// "PFAT" and the month, dated today, due `vencimento`, the billed period, the
// session's customer and núcleo, a new stamp; no items, no attachments.
std::unique_ptr<TFaturamentoExporta> PagamentoPrestador(int prestador, int centroCusto, int conta, int condicao,
    const qv::data::Decimal& valor, const QDateTime& vencimento, const QDate& inicio, const QDate& fim);
// One billed record of such a payable, with its own value.
std::unique_ptr<TFaturamentoItem> ItemPagamento(const QString& tabela, int chave, const qv::data::Decimal& valor);
// A PDF written into memory as an attachment named `nome`.
std::unique_ptr<TFaturaAnexo> AnexoRelatorio(const QString& nome, const QByteArray& pdf);
// Midnight of a day, as the payables' dates go.
inline QDateTime MeiaNoite(const QDate& d)
{
    return QDateTime(d, QTime(0, 0));
}
} // namespace qv::finance
