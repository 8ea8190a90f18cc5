#pragma once
// The dialogs of a GHE (the current cdsGHE row and its nested lists): the GHE
// itself with its hazard and insalubrity conclusions and its hazard items, its
// characteristics, schedule items, photos and EPI; and the measuring equipment
// of the analysis. They are row dialogs that save by applying cdsGHE
// (cdsAnaEquipamento for the equipment).
#include "risk/detalhes/detalhe.h"
#include "risk/detalhes/setor.h"

class QGroupBox;
namespace qv::ui {
class TcxButton;
class TDBCheckBox;
class TDBEdit;
class TDBGrid;
class TDBImage;
class TDBLookupComboBox;
class TDBMemo;
class TDBRadioGroup;
class TPageControl;
class TTabSheet;
} // namespace qv::ui

// "Manutenção - Grupo Homogêneo de Exposição - GHE".
class TfrmAnaliseRiscoGHE : public TfrmPadraoFilho {
    Q_OBJECT
public:
    explicit TfrmAnaliseRiscoGHE(QWidget* parent = nullptr);

    static const QString& ConclusaoInsalubridadePadrao();
    static const QString& ConclusaoPericulosidadePadrao();

    qv::ui::TDBEdit *edtGHECodigo = nullptr, *edtGHENome = nullptr, *edtGHEJornada = nullptr, *edtGHERepouso = nullptr;
    qv::ui::TDBCheckBox* chkGHECarExcessao = nullptr;
    qv::ui::TDBRadioGroup *rgUtilizaEPC = nullptr, *rgEPCEficaz = nullptr, *rgInsalubridade = nullptr,
                          *rgGrau = nullptr;
    qv::ui::TPageControl* pcGHE = nullptr;
    qv::ui::TTabSheet *tsPericulosidade = nullptr, *tsInsalubridade = nullptr, *tsConclusaoPPRA = nullptr;
    QGroupBox* grpAtividades = nullptr;
    qv::ui::TDBGrid* grdPericulosidade = nullptr;
    qv::ui::TcxButton *btnIncPericulosidade = nullptr, *btnAltPericulosidade = nullptr, *btnExcPericulosidade = nullptr,
                      *btnPericulosidadePadrao = nullptr, *btnInsalubridadePadrao = nullptr;
    qv::ui::TDBMemo *mmoGHEPerObs = nullptr, *mmoConcPericulosidade = nullptr, *mmoConcInsalubridade = nullptr,
                    *mmoConcPPRA = nullptr;
    qv::ui::TDBCheckBox *chkInsFis = nullptr, *chkInsQui = nullptr, *chkInsBio = nullptr;

    // The tabs of the reports the analysis does not produce, disabled, and the
    // GHE's flag of each set to 0 (the editor's "Editar").
    void AbasDoLaudo(bool periculosidade, bool insalubridade);

    void FormShow(QObject* sender) override;
    void AjustaInsalubridade();
    void btnInsalubridadePadraoClick();
    void PericulosidadePadrao(int GHECodigo);
    void btnPericulosidadePadraoClick();
    void btnIncPericulosidadeClick();
    void btnAltPericulosidadeClick();
    void btnExcPericulosidadeClick();
    bool Valida() override;
    void Descarta() override;

private:
    void editaGHE();
};

// "Cadastro - Periculosidade": one hazard or insalubrity item of the GHE.
class TfrmAnaliseRiscoPericulosidade : public TfrmPadraoFilho {
    Q_OBJECT
public:
    explicit TfrmAnaliseRiscoPericulosidade(QWidget* parent = nullptr);
    qv::ui::TDBEdit *edtCatDescricao = nullptr, *edtTppCodESocial = nullptr;
    qv::ui::TDBMemo* mmoTpperDescricao = nullptr;
    qv::ui::TcxButton* btnPesqTipo = nullptr;
    void btnPesqTipoClick();
    // The item posted: it is saved with the GHE, by ManterPericulosidadeGHE.
    bool AntesDeAplicar() override;
};

// Adds (Acao 3) or edits (Acao 2) a hazard item of the current GHE; false with
// the reason in Erro.
bool ManterPericulosidadeGHE(int Acao, QString& Erro);

// "Manutenção - Caracteristica do GHE".
class TfrmAnaliseRiscoGHECaracteristica : public TfrmPadraoFilho {
    Q_OBJECT
public:
    explicit TfrmAnaliseRiscoGHECaracteristica(QWidget* parent = nullptr);
    qv::ui::TDBEdit *edtCarDescricao = nullptr, *edtCarValor = nullptr;
};

// "Manutenção - Cronograma" of a GHE.
class TfrmAnaliseRiscoCronograma : public TfrmCronogramaDetalhe {
    Q_OBJECT
public:
    explicit TfrmAnaliseRiscoCronograma(QWidget* parent = nullptr);
};

// "Manutenção - Fotos de GHE".
class TfrmAnaliseRiscoGHEFoto : public TfrmPadraoFilho {
    Q_OBJECT
public:
    explicit TfrmAnaliseRiscoGHEFoto(QWidget* parent = nullptr);
    qv::ui::TDBEdit *edtFotCodigo = nullptr, *edtFotComentario = nullptr;
    qv::ui::TcxButton* btnPesquisar = nullptr;
    qv::ui::TDBImage* imgFoto = nullptr;
    void btnPesquisarClick();
    bool Valida() override;
};

// "Manutenção - EPI": one EPI of the GHE for a risk type and an agent, with the
// eSocial questions.
class TfrmAnaliseRiscoEPI : public TfrmPadraoFilho {
    Q_OBJECT
public:
    explicit TfrmAnaliseRiscoEPI(QWidget* parent = nullptr);
    qv::ui::TDBRadioGroup* rgRisco = nullptr;
    qv::ui::TDBLookupComboBox* lcbAgente = nullptr;
    qv::ui::TDBEdit *edtEPICodigo = nullptr, *edtEPINome = nullptr, *edtEPICA = nullptr;
    qv::ui::TcxButton* btnPesqEPI = nullptr;
    qv::ui::TDBCheckBox *chkExistente = nullptr, *chkRecomendado = nullptr;
    QList<qv::ui::TDBCheckBox*> chkQuestoes; // the seven eSocial questions
    qv::data::TDataSource* dsAgtRiscos = nullptr;
    void FormShow(QObject* sender) override;
    void rgRiscoChange();
    void btnPesqEPIClick();
    void edtEPICodigoEnter();
    bool Valida() override;

private:
    void copiaEPI(qv::data::TClientDataSet* epi);
};

// "Manutenção - Analise de Risco": a measuring equipment used in the analysis.
class TfrmAnaliseRiscoEquipamento : public TfrmPadraoFilho {
    Q_OBJECT
public:
    explicit TfrmAnaliseRiscoEquipamento(QWidget* parent = nullptr);
    qv::ui::TDBEdit *edtEquCodigo = nullptr, *edtEquNome = nullptr;
    qv::ui::TcxButton* btnPesqEquipamento = nullptr;
    void btnPesqEquipamentoClick();
    void edtEquCodigoEnter();
};
