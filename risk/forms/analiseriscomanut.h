#pragma once
// "Manutenção - Análise de Risco": one risk analysis of a client company on the
// datasets of dmArqAnaliseRisco: its header (address, dates, work post, CNAE and
// degree of risk, contact), the structure sector -> GHE -> function with the
// details of each level, the schedule, equipment and professionals, the
// documents to produce, the status moves with their comments and notices, and
// the comment history. Opened only through AbreAnaliseRisco, in edit (1) or view
// (2) mode, with the session's núcleo and customer switched to the company's
// while it is open.
#include "core/forms/padrao.h"

#include <QDateTime>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

#include <memory>

class QCheckBox;
class TPainelCampos;
class QGroupBox;
class QLabel;
class QListWidget;

namespace qv::data {
class TDataSource;
class TClientDataSet;
} // namespace qv::data
namespace qv::ui {
class TcxButton;
class TComboBox;
class TDBCheckBox;
class TDBDateEdit;
class TDBEdit;
class TDBGrid;
class TDBLookupComboBox;
class TDBMemo;
class TMemo;
class TPageControl;
class TTabSheet;
} // namespace qv::ui
namespace qv::risco {
struct TGHECopiado;
}

class TfrmAnaliseRiscoManut : public TfrmPadrao {
    Q_OBJECT
    // Set by name by the screens that create the editor through the registry.
    Q_PROPERTY(int iTipoTela MEMBER iTipoTela)
public:
    // copiado: the holder of the copied GHE; when null, the analysis list's while
    // it is open.
    explicit TfrmAnaliseRiscoManut(QWidget* parent = nullptr, qv::risco::TGHECopiado* copiado = nullptr);
    ~TfrmAnaliseRiscoManut() override;

    // 1 edit mode, 2 view mode; set before showing.
    int iTipoTela = 1;
    // The companions of a sector copied by the sector dialog and pasted back.
    QString sRepresentante, sCargoRepresentante, sTipoDoctoRep, sDoctoRep, sRepresentante2, sCargoRepresentante2,
        sTipoDoctoRep2, sDoctoRep2;
    QDateTime dData;

    // Pages.
    qv::ui::TPageControl *pcAnaliseRisco, *pcDadosAnalise, *pcDadosSetor, *pcDadosGHE, *pcDadosCompGHE;
    qv::ui::TTabSheet *tsEmpresa, *tsSetor, *tsDocumento, *tsComentario;
    qv::ui::TTabSheet *tsDadosSetEmpresa, *tsAnaEquipamento, *tsAnaCronograma, *tsProfissional, *tsSetFoto;
    qv::ui::TTabSheet *tsGHE, *tsSetCaracteristica, *tsEPC, *tsSetCronograma, *tsSetMedidaConforto;
    qv::ui::TTabSheet *tsDadosCompGHE, *tsRicos;
    qv::ui::TTabSheet *tsFuncao, *tsEPI, *tsCronograma, *tsGHECaracterisca, *tsFotos;

    // Header.
    qv::ui::TDBEdit *edtRazaoSocial, *edtCNAE, *edtPosCodigo, *edtPosNome;
    qv::ui::TDBDateEdit *dteRealizacao, *dteEmissao, *dteValidade;
    QWidget* cbxEstado;
    qv::ui::TcxButton *btnPesqCNAE, *btnPesqPosto;

    // Lists.
    qv::ui::TDBGrid *grdSetor, *grdAnaEquipamento, *grdAnaCronograma, *grdProfissional, *grdGHE, *grdFuncao, *grdEPI,
        *grdGHECronograma, *grdGHECaracteristica, *grdGHEFoto, *grdRiscos, *grdSetCaracteristica, *grdSetEPC,
        *grdSetCronograma, *grdSetCondConforto;
    QListWidget *lstSetFoto, *lstComentarios;
    QLabel* imgGHEFoto;
    qv::ui::TComboBox* cbxSetor;
    qv::ui::TcxButton *btnCopiarGHE, *btnColarGHE, *btnSobeProfissional, *btnDesceProfissional, *btnIncSetFoto,
        *btnExcSetFoto;
    QList<qv::ui::TcxButton*> BotoesListas; // every list's "Novo", "Editar" and "Excluir"

    // Documents.
    qv::ui::TDBCheckBox *chkPPRA, *chkLaudo, *chkPericulosidade, *chkInsalubridade, *chkPCMSO;
    qv::ui::TDBLookupComboBox *lcbModeloPPRA, *lcbModeloLaudo, *lcbModeloPCMSO;
    QGroupBox* grpPCMSO;
    QCheckBox* chkLevantamento;
    qv::ui::TDBEdit *edtTitulo, *edtLevantamento;
    qv::ui::TcxButton* btnArquivarAnalise;

    // Comments.
    qv::ui::TMemo* mmIncComentario;
    qv::ui::TcxButton* btnIncComentario;

    // Bottom row.
    qv::ui::TcxButton *btnCancelar, *btnGravar, *btnSair, *btnOpeLiberarAnalise, *btnOpeConfTecnico,
        *btnOpeConcluiAnalise;

    void FormShow(QObject* sender) override;
    void FormKeyPress(QObject* sender, QChar& key) override;
    void DescartaAoSair() override;

    // The save rules: the first that fails tells why and focuses its field.
    bool ValidaAnaliseRisco();
    // The analysis has a sector / the current sector has a GHE (told when not).
    bool ValidaSetor();
    bool ValidaGHE();

    void btnGravarClick();
    void btnCancelarClick();
    void btnSairClick();
    void edtCNAEKeyPress(QChar key);
    void btnPesqCNAEClick();
    void btnPesqPostoClick();
    void dteRealizacaoExit();
    void chkLevantamentoClick();
    void AjustaDocumentos();
    void tsDocumentoShow();
    void tsSetorShow();
    void cbxSetorChange();
    void btnCopiarGHEClick();
    void btnColarGHEClick();
    void btnOpeLiberarAnaliseClick();
    void btnOpeConfTecnicoClick();
    void btnOpeConcluiAnaliseClick();
    void btnArquivarAnaliseClick();
    void tsComentarioShow();
    void btnIncComentarioClick();
    // The lists' "Novo", "Editar" and "Excluir", told apart by the button's name.
    void ListaClick(QObject* sender);
    // The professional selected in the list one order up (-1) or down (+1).
    void MoveProfissional(int passo);
    // The "saved" precondition of a new row: the save rules pass, and a new
    // analysis is applied first and its lists read again with its code.
    bool AnaliseGravada();
    // The sector photos of the current sector in their list.
    void MostraFotosSetor();

    // Builds and sends the notice of a move (comentario false) or of a free
    // comment (true) to the professionals of the analysis.
    void EnviaEmailAnalise(const QString& acao, const QString& texto, bool comentario);
    // Shows the status buttons the analysis's status offers.
    void DefineBotoesStatus();

    // Whether "Gravar" saved the analysis.
    bool Gravado() const { return gravado_; }

private:
    void montaCabecalho(QWidget* pagina);
    void montaListasAnalise();
    void montaSetor();
    void montaDocumentos();
    void montaComentarios();
    void aplicaModoVisualizacao();
    void mostraSetorEmFrente();
    void carregaSetores();
    void reabreGHE();
    // The operations of each list (analiseriscolistas.cpp).
    void novoSetor(), editaSetor(), excluiSetor();
    void novoEquipamento(), editaEquipamento(), excluiEquipamento();
    void novoAnaCronograma(), editaAnaCronograma(), excluiAnaCronograma();
    void novoProfissional(), editaProfissional(), excluiProfissional();
    void novaSetFoto(), excluiSetFoto();
    void novoGHE(), editaGHE(), excluiGHE();
    void novaFuncao(), editaFuncao(), excluiFuncao();
    void novoEPI(), editaEPI(), excluiEPI();
    void novoGHECronograma(), editaGHECronograma(), excluiGHECronograma();
    void novaGHECaracteristica(), editaGHECaracteristica(), excluiGHECaracteristica();
    void novaGHEFoto(), editaGHEFoto(), excluiGHEFoto();
    void novoRisco(), editaRisco(), excluiRisco();
    void novaSetCaracteristica(), editaSetCaracteristica(), excluiSetCaracteristica();
    void novoSetEPC(), editaSetEPC(), excluiSetEPC();
    void novoSetCronograma(), editaSetCronograma(), excluiSetCronograma();
    void novaSetCondConforto(), editaSetCondConforto(), excluiSetCondConforto();
    // The professional of the list's current row in cdsAnaProfissional (by code
    // and role); false when the list has none or it is the PCMSO's (told).
    bool localizaProfissional(const QString& recusa);
    void mostraFotoGHE();
    void mostraComentarios();
    qv::ui::TDBGrid* lista(QWidget* aba, const char* grade, qv::data::TClientDataSet* ds,
        const QList<QPair<QString, QString>>& colunas, const char* prefixo, int tag, const QString& dialogo,
        const QStringList& memos = {});
    // A move of the workflow: question, comment, status, save; the history row
    // and the notice once the save went through.
    void moveStatus(int alvo, int acao, const QString& texto, bool aviso);
    // "Gravar": save rules, module check, apply; true when the analysis was saved.
    bool grava();
    void descarta();
    qv::data::TClientDataSet* analise() const;
    void focaNaAnalise(QWidget* campo);

    qv::risco::TGHECopiado* copiado_;
    std::unique_ptr<TPainelCampos> campos_;
    qv::data::TDataSource* fonte(qv::data::TClientDataSet* ds);
    bool gravado_ = false;
    bool carregandoSetores_ = false;
};

extern TfrmAnaliseRiscoManut* frmAnaliseRiscoManut;
// The company's answers to the module check ("S"/"N") for medicine and safety.
extern QString ModuloEmpresaM;
extern QString ModuloEmpresaS;

// Opens the editor for the current analysis of dmArqAnaliseRisco (cdsEmpresa on
// its company): 1 asks for edit mode, 2 for view mode. The copied GHE goes to
// `copiado` (the list screen's holder; null when opened from elsewhere).
void AbreAnaliseRisco(int modo, qv::risco::TGHECopiado* copiado = nullptr);

namespace qv::risco {

// The notice of a move or a comment: its subject, body and recipients (the
// professionals' addresses in their order, each once; addresses that are not
// one are left out).
struct AvisoAnalise {
    QString assunto;
    QString corpo;
    QStringList destinatarios;
};
AvisoAnalise MontaAvisoAnalise(int anaCodigo, const QString& razaoSocial, const QString& usuario, const QString& acao,
    const QString& texto, bool comentario, const QStringList& enderecos);

} // namespace qv::risco
