#pragma once
// TfrmAnaliseRiscoAtivacao ("Ativação de nova Análise de Risco"): the analysis
// selected in the list (the new one) made active in place of one of the
// company's active analyses (the old one). The user loads the old analysis's
// functions beside the new one's, maps each old function that has employees
// onto a new function, and sends the mapping, as an XML data packet of
// cdsSincFuncao, to TsmPrincipal.AtivarAnaliseRisco, which moves the employees'
// job history and switches the active analysis.
#include "core/forms/padrao.h"

#include <QDateTime>

#include <memory>

namespace qv::data {
class TClientDataSet;
class TDataSource;
} // namespace qv::data
namespace qv::ui {
class TActivityIndicator;
class TcxButton;
class TDBGrid;
class TDBLookupComboBox;
class TPageControl;
class TTabSheet;
} // namespace qv::ui

class TModuloDados;

class TfrmAnaliseRiscoAtivacao : public TfrmPadrao {
    Q_OBJECT
public:
    explicit TfrmAnaliseRiscoAtivacao(QWidget* parent = nullptr);
    ~TfrmAnaliseRiscoAtivacao() override;

    // The mapping: one row per old function, in the dialog's own module.
    qv::data::TClientDataSet* cdsSincFuncao = nullptr;
    qv::data::TDataSource* dsSincFuncao = nullptr;

    qv::ui::TDBLookupComboBox* comboAnaliseAtiva = nullptr;
    qv::ui::TcxButton* btnPesqAnalise = nullptr;
    qv::ui::TPageControl* pcAtivacao = nullptr;
    qv::ui::TTabSheet *tsDadosAnalise = nullptr, *tsFuncoesSetores = nullptr;
    qv::ui::TDBGrid *grdSetorAntigo = nullptr, *grdFuncaoAntiga = nullptr, *grdRiscoAntigo = nullptr,
                    *grdExameAntigo = nullptr;
    qv::ui::TDBGrid *grdSetorNovo = nullptr, *grdFuncaoNova = nullptr, *grdRiscoNovo = nullptr, *grdExameNovo = nullptr;
    qv::ui::TcxButton* btnOpeSincroniza = nullptr;
    qv::ui::TcxButton* btnPesqSimilar = nullptr;
    qv::ui::TcxButton* btnPesqSimilarTodaempresa = nullptr;
    qv::ui::TcxButton* btnOpeApagaFuncaoSetor = nullptr;
    qv::ui::TDBGrid* grdSincFuncao = nullptr;
    qv::ui::TcxButton* btnOpeAplicaAR = nullptr;
    qv::ui::TActivityIndicator* aiAtivacao = nullptr;

    void FormShow(QObject* sender) override;
    void btnPesqAnaliseClick();
    void btnOpeSincronizaClick();
    void btnPesqSimilarClick();
    void btnPesqSimilarTodaempresaClick();
    void btnOpeApagaFuncaoSetorClick();
    void btnOpeAplicaARClick();

    // The old analysis whose functions are loaded (0: none yet); the mapping is
    // of this analysis and the activation sends this code.
    int AnaliseCarregada() const { return anaCarregada_; }
    // The mapping row of an old function, when there is one (located).
    bool FuncaoMapeada(int setor, int ghe, int funcao) const;
    // The mapping packet as sent to the server.
    QString XMLDePara() const;

private:
    // Maps the current old function onto the current new function (the two
    // messages when refused); true when a row was added.
    bool sincroniza();
    // The first function of the current new sector whose name begins with
    // `nome`, ignoring case, made current; false when there is none.
    bool localizaSimilar(const QString& nome);
    void congelaAntigos(bool congela);

    // The dialog's own datasets (the mapping), from its catalog entry.
    std::unique_ptr<TModuloDados> modulo_;
    int empresa_ = 0;
    int anaNova_ = 0;
    QDateTime dataNova_;
    int anaCarregada_ = 0;
};
