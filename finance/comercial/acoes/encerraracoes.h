#pragma once
// TfrmEncerrarAcoes ("Incluir/Encerrar Ações"): the launch of a sales action on a
// quote. The first action of a quote only schedules (its realisation date is
// disabled); any other realises the pending action (its realisation date, not
// after today; empty: the server's now) and schedules the next one, or with a
// finalising type ends the quote: at 100 % with success, at any other
// percentage without. Only active types are offered. A finalising type at 100 %
// needs the one-off services fully in instalments and the pre-client's company
// type (administered, when the quote has monthly services), which the server
// tells (RetornaDadosValidacaoAcao); while that answer is missing, because the
// call failed, a finalising type at 100 % is refused with the server's text.
#include "core/forms/padrao.h"

#include <QString>

class QLabel;

namespace qv::ui {
class TcxButton;
class TComboBox;
class TDateEdit;
class TEdit;
class TMemo;
} // namespace qv::ui

class TfrmEncerrarAcoes : public TfrmPadrao {
    Q_OBJECT
public:
    explicit TfrmEncerrarAcoes(QWidget* parent = nullptr);
    ~TfrmEncerrarAcoes() override;

    // The dialog on a quote: a first action goes to InserirAcao, any other to
    // EncerrarAcao (closing the pending history row pCodigoHistorico). True when
    // the server took the action, with the núcleos the closed quote is filed in
    // (empty unless it closed with success), and true when the user cancelled
    // (pGravada false then); false with the server's text in pRetorno.
    static bool IncluirEncerrarAcoes(int pCodigoHistorico, int pCodigoOrcamento, int pAno, int pNucCodigo,
        int pCepCodigo, bool pPrimeiraAcao, const QString& pRzSocialCliente, double pValorRestante, QString& pNucleos,
        QString& pRetorno, bool* pGravada = nullptr, QWidget* parent = nullptr);

    // The state the checks read.
    bool FPrimeiraAcao = false;
    double FValorRestante = 0;
    QString FTipoEmpresa;
    bool FMensalOuMensalPerCapta = false;
    // The validation call failed: its text (empty when it answered).
    QString FFalhaValidacao;

    qv::ui::TEdit* edtCliente = nullptr;
    qv::ui::TComboBox* cbxProximaAcao = nullptr;
    qv::ui::TEdit* edtPcFechamento = nullptr;
    qv::ui::TDateEdit* dteAgendamento = nullptr;
    qv::ui::TDateEdit* dteRealizacao = nullptr;
    qv::ui::TMemo* mmoObservacoes = nullptr;
    qv::ui::TcxButton* btnConfirmar = nullptr;
    qv::ui::TcxButton* btnCancelar = nullptr;

    void FormShow(QObject* sender) override;
    void FormClose(QObject* sender) override;
    void cbxProximaAcaoExit();
    void dteAgendamentoExit();
    void dteRealizacaoExit();
    void btnConfirmarClick();
    void btnCancelarClick();

    // The chosen type (0: none), its percentage and whether it finalises.
    int TipoEscolhido() const;
    int PercentualEscolhido() const;
    bool FinalizaEscolhido() const;

private:
    // The checks of a finalising type; false when refused (told, choice cleared).
    bool confereFinalizadora();
    void limpaEscolha();
    void mostraPercentual();
    void validaNoServidor(int pCepCodigo, int pCodigoOrcamento, int pNucCodigo, int pAno);
    struct Tipo {
        int codigo;
        int percentual;
        bool finaliza;
    };
    QList<Tipo> tipos_;
};
