#pragma once
// TfrmEmissaoNota ("Emissão de Nota Fiscal"): the núcleo's RPS of a period
// with their NFS-e status, coloured by it ("Cancelada", "Pendente", "Emitida",
// "Aguardando"); the marked ones sent to the municipal web service as NFS-e on
// a worker thread, consulted, cancelled with a reason (TfrmMotivoCancelamento)
// and printed (the DANFSe); an RPS without a note opened in the RPS editor.
//
// The send: the worker runs only the web-service calls (the NFS-e driver,
// finance/nfse/exporta.h); every step that reads or writes the application
// server's datasets (the list, the RPS, the núcleo's fiscal record) and every
// control or box runs on the main thread through a blocking queued call, so
// the one keep-alive connection is never used by two threads at once and the
// main window's timers may call the server meanwhile. From the start step to
// the finish step the grid is detached from the list and the screen's actions
// are off; the window cannot be closed.
#include "core/forms/padrao.h"
#include "finance/nfse/exporta.h"

#include <QStringList>

#include <atomic>
#include <functional>

class QAction;
class QLabel;
class QMenu;
class QProgressBar;
class QThread;

namespace qv::ui {
class TCheckBox;
class TDateEdit;
class TDBGrid;
class TEdit;
class TcxButton;
} // namespace qv::ui

class TfrmEmissaoNota : public TfrmPadrao {
    Q_OBJECT
public:
    explicit TfrmEmissaoNota(QWidget* parent = nullptr);
    ~TfrmEmissaoNota() override;

    // The row colours, in the order they are tested.
    static QColor CorCancelada() { return {255, 204, 188}; }
    static QColor CorPendente() { return {255, 249, 196}; }
    static QColor CorEmitida() { return {200, 230, 201}; }
    static QColor CorAguardando() { return {165, 194, 222}; }

    qv::ui::TDateEdit* dtpInicial = nullptr;
    qv::ui::TDateEdit* dtpFinal = nullptr;
    qv::ui::TcxButton* btnPesquisar = nullptr;
    qv::ui::TCheckBox* chkSelecionarTodos = nullptr;
    // The grid's own filtering: rows whose company does not hold the text are hidden.
    qv::ui::TEdit* edtFiltroEmpresa = nullptr;
    qv::ui::TDBGrid* grdNotas = nullptr;
    QLabel* lblStatus = nullptr;
    QProgressBar* dxActivityIndicator1 = nullptr;
    QLabel *pnlCancelada = nullptr, *pnlPendente = nullptr, *pnlEmitida = nullptr, *pnlAguardando = nullptr;
    qv::ui::TcxButton* btnAltRPS = nullptr;
    qv::ui::TcxButton* btnEmitirNota = nullptr;
    QAction *actEmitirNFSe = nullptr, *actCancelarNFSe = nullptr, *actConsultarNFSe = nullptr,
            *actImprimirNFSe = nullptr;
    qv::ui::TcxButton* btnSair = nullptr;

    // The progress procedure handed to the driver: on the main thread it shows
    // the text at once; from the worker it is handed to the main thread.
    qv::finance::nfse::TProcStatus procAtualizaTela;

    // Settings for the tests and the benchmark: the DANFSe written to this PDF
    // instead of the printer; the web services' time-out (0: the driver's).
    QString ArquivoPdfDanfse;
    int TempoLimiteMs = 0;

    void FormShow(QObject* sender) override;
    bool CanCloseByUser() override;
    // Esc closes the screen, but not while a send runs.
    void FormKeyPress(QObject* sender, QChar& key) override;

    void btnPesquisarClick();
    void chkSelecionarTodosClick();
    void btnAltRPSClick();
    void actEmitirNFSeClick() { EnviaRPS(true); }
    void actCancelarNFSeClick() { CancelarNota(); }
    void actConsultarNFSeClick() { ConsultarRPS(); }
    void actImprimirNFSeClick() { ImprimirNota(); }
    void btnSairClick() { close(); }

    // Sends the marked RPS of kind "NFSe" one by one on the worker thread
    // (pEnviar false: loads and builds them, sends nothing).
    void EnviaRPS(bool pEnviar);
    void ConsultarRPS();
    void CancelarNota();
    void ImprimirNota();
    // Fills a driver from the núcleo's fiscal record, read again for the
    // session núcleo and closed afterwards (the certificate's password stays
    // only in the driver, which forgets it after its operation).
    void ConfigurarExportacao(qv::finance::nfse::TExportaACBr& pExporta);

    // Whether a send is running (from its start step to its finish step).
    bool Enviando() const { return enviando_; }
    // The lines of the last send's summary (empty: every RPS went through).
    QStringList UltimoRelatorio() const { return relatorio_; }

private:
    struct Item;
    void pesquisa();
    // ConfigurarExportacao; the núcleo's fiscal values the notes are built with.
    qv::finance::nfse::TDadosNucleoFiscal configura(qv::finance::nfse::TExportaACBr& e);
    void aplicaFiltroGrade();
    void desligaGrade();
    void religaGrade();
    void bloqueia(bool sim);
    void mostraStatus(const QString& texto);
    // Runs `passo` on the main thread, waiting for it; its exception raised here.
    void sincroniza(const std::function<void()>& passo);
    void trabalho(const QList<Item>& itens, bool enviar);
    void passoFinal();

    QThread* envio_ = nullptr;
    std::atomic<bool> enviando_{false};
    QStringList relatorio_;
    QList<QPair<QWidget*, bool>> bloqueados_;
    QMenu* menuEmitir_ = nullptr;
};
