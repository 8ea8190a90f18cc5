#pragma once
// "Faturamento - Parceiros": what the provider owes a partner for a period.
// For one partner (a contracted one, integrated with another customer of the
// system, or a contracting one, with accredited providers of its own), one
// row per client company attended with its total not paid yet; the current
// row becomes one provisional payable ("P") of the partner, with or without
// attachments; "Visualizar Resumo" is the partner's report
// ("ParceiroFaturamento.fr3").
#include "core/forms/padrao.h"
#include "documents/relatorios/dlgrelatorio.h"

class QAction;
class QIODevice;
class QMenu;

namespace qv::data {
class TClientDataSet;
}
namespace qv::ui {
class TCheckBox;
class TDateEdit;
class TDBGrid;
class TDBLookupComboBox;
class TRadioGroup;
class TcxButton;
} // namespace qv::ui

class TfrmParceiroFaturamento : public TfrmPadrao {
    Q_OBJECT
public:
    explicit TfrmParceiroFaturamento(QWidget* parent = nullptr);
    ~TfrmParceiroFaturamento() override;

    qv::ui::TDateEdit* dtpInicial = nullptr;
    qv::ui::TDateEdit* dtpFinal = nullptr;
    qv::ui::TRadioGroup* rgTipoContrato = nullptr; // 0 "Contratada", 1 "Contratante"
    qv::ui::TDBLookupComboBox* cbxParceiro = nullptr; // keyed by the partner's code
    qv::ui::TCheckBox* chkAprovado = nullptr;
    qv::ui::TcxButton* btnPesquisar = nullptr;
    qv::ui::TDBGrid* grdParceiro = nullptr;
    qv::ui::TcxButton* btnVisResumo = nullptr;
    qv::ui::TcxButton* btnOpeGerarFaturamento = nullptr;
    QAction* actGerar = nullptr;
    QAction* actGerarAnexos = nullptr;
    qv::ui::TcxButton* btnSair = nullptr;

    void FormShow(QObject* sender) override;

    void rgTipoContratoClick();
    void cbxParceiroChange();
    void btnPesquisarClick();
    void btnVisResumoClick();
    void actGerarClick() { GerarLancamentos(false); }
    void actGerarAnexosClick() { GerarLancamentos(true); }
    void btnSairClick() { close(); }

    // The partner's report datasets opened for the partner of the current row
    // (else the chosen partner), and the template with its variables.
    TfrmDlgRelatorio::Modelo PrepararRelatorio();
    // The same report as PDF into pStream (the caller's); a failure raises.
    bool GerarRelatorio(QIODevice* pStream, QString& pRetorno);
    // One payable of the partner for the current row's company.
    void GerarLancamentos(bool pAnexos);

    static qv::data::TClientDataSet* Lista();
    // The partner list of the chosen kind.
    qv::data::TClientDataSet* Parceiros() const;

private:
    int parceiroEscolhido() const;
    int parceiroDoResumo() const;
    QString nomeDoResumo() const;
    int status() const { return chkAprovadoMarcado() ? 2 : 1; }
    bool chkAprovadoMarcado() const;
    // The list searched again for the partner of the last search, on the row
    // of that company when it is still there.
    void atualizaLista(int empresa);
    int parceiroPesquisado_ = 0;
    QMenu* menuGerar_ = nullptr;
};
