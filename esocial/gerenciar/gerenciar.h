#pragma once
// "Gerenciar - eSocial": a client company, the SST events to work on, a period
// and a transmission status chosen on the filter page; the rows the server
// prepared for each event on its own tab, ticked and exported as event files in
// the program's "eSocial" folder, or, for S-1060, sent to the government. Each
// time it is shown it makes sure the schema files the component needs exist
// beside the executable.
#include "core/forms/padrao.h"

#include <QString>

#include <functional>

class QLabel;
namespace qv::data {
class TClientDataSet;
class TDataSource;
} // namespace qv::data
namespace qv::ui {
class TActivePageControl;
class TActiveTabSheet;
class TCheckBox;
class TcxButton;
class TDateEdit;
class TDBGrid;
class TEdit;
class TPageControl;
class TRadioGroup;
class TTabSheet;
enum class TbBotao;
} // namespace qv::ui

class TfrmControleeSocialGerenciar : public TfrmPadrao {
    Q_OBJECT
public:
    explicit TfrmControleeSocialGerenciar(QWidget* parent = nullptr);
    ~TfrmControleeSocialGerenciar() override;

    qv::ui::TActivePageControl* pcMonitoreSocial = nullptr;
    qv::ui::TActiveTabSheet *tsResumo = nullptr, *tsDetalhado = nullptr;
    qv::ui::TCheckBox *chk1060 = nullptr, *chk2210 = nullptr, *chk2220 = nullptr, *chk2230 = nullptr,
                      *chk2240 = nullptr, *chk2245 = nullptr;
    qv::ui::TDateEdit *edtDataInicial = nullptr, *edtDataFinal = nullptr;
    qv::ui::TEdit* edtEmpresa = nullptr;
    qv::ui::TcxButton* btnPesqEmpresa = nullptr;
    qv::ui::TRadioGroup* rgStatus = nullptr;
    QLabel* lblEmpresa = nullptr;
    qv::ui::TPageControl* pcEvento = nullptr;
    qv::ui::TTabSheet *ts1060 = nullptr, *ts2210 = nullptr, *ts2220 = nullptr, *ts2230 = nullptr, *ts2240 = nullptr;
    qv::ui::TCheckBox *chkSelecionaTodos1060 = nullptr, *chkSelecionaTodos2210 = nullptr,
                      *chkSelecionaTodos2220 = nullptr, *chkSelecionaTodos2230 = nullptr,
                      *chkSelecionaTodos2240 = nullptr;
    qv::ui::TDBGrid *grd1060 = nullptr, *grd2210 = nullptr, *grd2220 = nullptr, *grd2230 = nullptr, *grd2240 = nullptr;
    qv::ui::TcxButton *btnExportar1060 = nullptr, *btnEnviar1060Governo = nullptr, *btnExportar2210 = nullptr,
                      *btnExportar2220 = nullptr, *btnExportarS2230 = nullptr, *btnExportar2240 = nullptr;

    void FormShow(QObject* sender) override;
    void btnPesqEmpresaClick();
    void tsResumoClickBotao(QObject* sender, qv::ui::TbBotao botao);
    void AbrirEventos();
    void chkSelecionaTodos1060Click();
    void chkSelecionaTodos2210Click();
    void chkSelecionaTodos2220Click();
    void chkSelecionaTodos2230Click();
    void chkSelecionaTodos2240Click();
    void btnExportar1060Click();
    void btnExportar2210Click();
    void btnExportar2220Click();
    void btnExportarS2230Click();
    void btnExportar2240Click();
    void btnEnviar1060GovernoClick();
    void ExportarXML(bool p1060, bool p2210, bool p2220, bool p2230, bool p2240);
    void EnviarGoverno(bool p1060, bool p2210, bool p2220, bool p2230, bool p2240, const QString& pCNPJEmpresa);
    void SetCNPJEmpresa(const QString& cnpj) { FCNPJEmpresa = cnpj; }
    QString CNPJEmpresa() const { return FCNPJEmpresa; }
    // The schema files written beside the executable (qv::core::PastaExecutavel).
    void ExtrairArquivos();

private:
    // Every row of the dataset ticked or unticked.
    void selecionaTodos(qv::data::TClientDataSet* ds, bool marcado);
    // Runs the generator for the flagged types; send or files.
    void gera(bool enviar, bool p1060, bool p2210, bool p2220, bool p2230, bool p2240, const QString& cnpjEmpresa);
    QString FCNPJEmpresa;
};
