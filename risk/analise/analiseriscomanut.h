#pragma once
// "Manutenção - Análise de Risco": one risk analysis of a client company on the
// datasets of dmArqAnaliseRisco: its header (address, dates, work post, CNAE and
// degree of risk, contact), the structure sector -> GHE -> function with the
// details of each level, the schedule, equipment and professionals, the
// documents to produce, the status moves with their comments and notices, and
// the comment history. Opened only through AbreAnaliseRisco, in edit (1) or view
// (2) mode, with the session's núcleo and customer switched to the company's
// while it is open.
//
// Each tab is a class of its own (cabecalho.h, dadosanalise.h, setor.h, ghe.h,
// documentos.h, comentarios.h) on the narrow TContextoAnalise (contexto.h). The
// editor makes the pages and builds the header and the sector list with itself
// (the save rules focus the header's boxes; the sector list is what it opens
// on); every other tab is built the first time it comes to the front (the
// sector tab with the GHE's tabs under its list), and its pointer here stays
// null until then.
#include "core/forms/padrao.h"
#include "risk/analise/acompanhantes.h"
#include "risk/analise/aviso.h"
#include "risk/analise/contexto.h"

#include <QString>

#include <functional>

class TAnaliseCabecalho;
class TAnaliseComentarios;
class TAnaliseCronograma;
class TAnaliseDocumentos;
class TAnaliseEquipamentos;
class TAnaliseFotosSetor;
class TAnaliseProfissionais;
class TAnaliseSetor;
class TAnaliseSetores;
class TGHECaracteristicas;
class TGHECronograma;
class TGHEEPI;
class TGHEFotos;
class TGHEFuncoes;
class TGHERiscos;
class TSetorCaracteristicas;
class TSetorConforto;
class TSetorCronograma;
class TSetorEPC;

namespace qv::ui {
class TcxButton;
class TPageControl;
class TTabSheet;
} // namespace qv::ui
namespace qv::risk {
struct TGHECopiado;
}

class TfrmAnaliseRiscoManut : public TfrmPadrao, public TContextoAnalise {
    Q_OBJECT
    // Set by name by the screens that create the editor through the registry.
    Q_PROPERTY(int iTipoTela MEMBER iTipoTela)
public:
    // copiado: the holder of the copied GHE; when null, the analysis list's while
    // it is open.
    explicit TfrmAnaliseRiscoManut(QWidget* parent = nullptr, qv::risk::TGHECopiado* copiado = nullptr);
    ~TfrmAnaliseRiscoManut() override;

    // 1 edit mode, 2 view mode; set before showing.
    int iTipoTela = 1;
    // The companions of a sector copied by the sector dialog and pasted back.
    qv::risk::TAcompanhantesCopiados Acompanhantes;

    // Pages.
    qv::ui::TPageControl *pcAnaliseRisco, *pcDadosAnalise, *pcDadosSetor, *pcDadosGHE, *pcDadosCompGHE;
    qv::ui::TTabSheet *tsEmpresa, *tsSetor, *tsDocumento, *tsComentario;
    qv::ui::TTabSheet *tsDadosSetEmpresa, *tsAnaEquipamento, *tsAnaCronograma, *tsProfissional, *tsSetFoto;
    qv::ui::TTabSheet *tsGHE, *tsSetCaracteristica, *tsEPC, *tsSetCronograma, *tsSetMedidaConforto;
    qv::ui::TTabSheet *tsDadosCompGHE, *tsRicos;
    qv::ui::TTabSheet *tsFuncao, *tsEPI, *tsCronograma, *tsGHECaracterisca, *tsFotos;

    // The tabs; null until first shown, but for the header and the sectors.
    TAnaliseCabecalho* abaCabecalho = nullptr;
    TAnaliseSetores* abaSetores = nullptr;
    TAnaliseEquipamentos* abaEquipamentos = nullptr;
    TAnaliseCronograma* abaCronograma = nullptr;
    TAnaliseProfissionais* abaProfissionais = nullptr;
    TAnaliseFotosSetor* abaFotosSetor = nullptr;
    TAnaliseSetor* abaSetor = nullptr;
    TSetorCaracteristicas* abaSetCaracteristicas = nullptr;
    TSetorEPC* abaSetEPC = nullptr;
    TSetorCronograma* abaSetCronograma = nullptr;
    TSetorConforto* abaSetConforto = nullptr;
    TGHEFuncoes* abaFuncoes = nullptr;
    TGHEEPI* abaEPI = nullptr;
    TGHECronograma* abaGHECronograma = nullptr;
    TGHECaracteristicas* abaGHECaracteristicas = nullptr;
    TGHEFotos* abaGHEFotos = nullptr;
    TGHERiscos* abaRiscos = nullptr;
    TAnaliseDocumentos* abaDocumentos = nullptr;
    TAnaliseComentarios* abaComentarios = nullptr;

    // Bottom row.
    qv::ui::TcxButton *btnCancelar, *btnGravar, *btnSair, *btnOpeLiberarAnalise, *btnOpeConfTecnico,
        *btnOpeConcluiAnalise;

    void FormShow(QObject* sender) override;
    void FormKeyPress(QObject* sender, QChar& key) override;
    void DescartaAoSair() override;

    void btnGravarClick();
    void btnCancelarClick();
    void btnSairClick();
    void btnOpeLiberarAnaliseClick();
    void btnOpeConfTecnicoClick();
    void btnOpeConcluiAnaliseClick();
    // Shows the status buttons the analysis's status offers.
    void DefineBotoesStatus();

    // Whether "Gravar" saved the analysis.
    bool Salvo() const { return gravado_; }

    // TContextoAbas / TContextoAnalise.
    int Codigo() const override;
    // The "saved" precondition of a new row: the save rules pass, and a new
    // analysis is applied first and its lists read again with its code.
    bool Gravado() override;
    bool Ativo(bool comoErro = false) override;
    void Edita() override;
    QWidget* Dono() override { return this; }
    qv::data::TClientDataSet* Analise() const override;
    bool Visualizacao() const override { return iTipoTela == 2; }
    bool ValidaAnaliseRisco() override;
    bool ValidaSetor() override;
    bool ValidaGHE() override;
    void CarregaSetores() override;
    void MostraCabecalho() override;
    void ArquivaAnalise() override;

private:
    void montaPaginas();
    // Builds a tab the first time it comes to the front (view mode applied to it
    // after the access rules).
    void montaAba(qv::ui::TTabSheet* aba, std::function<void()> monta);
    void montaSetor();
    // The GHE's tabs, once.
    void montaGHE();
    // The bottom row back after what a tab built later made, in the Tab order,
    // as it is after the tabs built with the form.
    void rodapeAoFim();
    // Every button that writes off, every box read only, in `raiz` (the form, or
    // a tab built after the form was shown).
    void aplicaModoVisualizacao(QWidget* raiz);
    // A move of the workflow: question, comment, status, save; the history row
    // and the notice once the save went through.
    void moveStatus(int alvo, int acao, const QString& texto, bool aviso);
    // "Gravar": save rules, module check, apply; true when the analysis was saved.
    bool grava();
    void descarta();
    void focaNaAnalise(QWidget* campo);

    qv::risk::TGHECopiado* copiado_;
    bool gravado_ = false;
};

extern TfrmAnaliseRiscoManut* frmAnaliseRiscoManut;
// The company's answers to the module check ("S"/"N") for medicine and safety.
extern QString ModuloEmpresaM;
extern QString ModuloEmpresaS;

// Opens the editor for the current analysis of dmArqAnaliseRisco (cdsEmpresa on
// its company): 1 asks for edit mode, 2 for view mode. The copied GHE goes to
// `copiado` (the list screen's holder; null when opened from elsewhere).
void AbreAnaliseRisco(int modo, qv::risk::TGHECopiado* copiado = nullptr);
