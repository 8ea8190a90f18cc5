// The referral guides of N employees of the transport company's terminal
// (default 500; every exam of their GHE due), written by TfrmImpEncaminhamento
// in mode "PDF" as one file per employee (A), against the same rows printed
// into one PDF by the same screen in mode "Impressão", the preview exported
// (B). Target: A at most 4 times B. The two run in interleaved pairs
// (bench/pairs.h); QUILVANE_BENCH_PAIRS sets their number, --size=N (or
// QUILVANE_BENCH_ENCAMINHAMENTOS) the employees.
#include "core/datamodules/ArqCadastroGeral.h"
#include "core/datamodules/ArqConsulta.h"
#include "core/main/subsistema.h"
#include "core/report/dmarqrelatoriofast.h"
#include "core/session/sessao.h"
#include "core/testing/nivelacesso.h"
#include "documents/relatorios/impencaminhamento.h"
#include "documents/subsistema.h"
#include "medicine/subsistema.h"
#include "platform/data/dataset.h"
#include "platform/report/preview.h"
#include "platform/report/report.h"
#include "registry/subsistema.h"
#include "risk/subsistema.h"

#include "pairs.h"
#include "servidordemo.h"

#include <QApplication>
#include <QDir>
#include <QSet>
#include <QTemporaryDir>

#include <cstdio>
#include <mutex>

namespace {

// `total` employees at the terminal (sector 7, GHE 7) who never did an exam.
void preencheFuncionarios(qv::appserver::AppServer& server, int total)
{
    // main has already started the server when this runs, so the mutex is held from BEGIN to
    // COMMIT; no other holder of it can work on the database halfway through the fill.
    std::lock_guard<std::recursive_mutex> trava(server.dbMutex());
    qv::appserver::Database& db = server.db();
    // One transaction takes all 2 x total inserts (1,000 for 500 employees) instead of one commit
    // per row.
    db.exec(QStringLiteral("BEGIN"));
    for (int i = 0; i < total; ++i) {
        // The code ties the two rows of an employee together. For i = 7 it is 100007, the name is
        // "Conferente 0007 de Teste" and FUNSEXO is 1 + 7 % 2 = 2.
        const int codigo = 100000 + i;
        db.exec(QStringLiteral("INSERT INTO FUNCIONARIO (FUNCODIGO, EMPCODIGO, NUCCODIGO, FUNNOME, FUNNASCIMENTO, "
                               "FUNSEXO, FUNADMISSAO, FUNSTATUS) VALUES (?, 2, 1, ?, '1990-03-01T00:00:00', ?, "
                               "'2025-02-01T00:00:00', 1)"),
            {codigo, QStringLiteral("Conferente %1 de Teste").arg(i, 4, 10, QLatin1Char('0')), 1 + i % 2});
        // Places the employee in company 2, sector 7 and GHE 7, the company being the one the
        // screen and the pending query ask for below. No exam row is inserted, which is what
        // leaves the exams pending.
        db.exec(QStringLiteral("INSERT INTO FUNPROFISSIOGRAFIA (FUNCODIGO, EMPCODIGO, ANACODIGO, SETCODIGO, "
                               "FCOCODIGO, GHECODIGO, FUNATIVO, FUNDTINICIO) VALUES (?, 2, 8, 7, 10, 7, 1, "
                               "'2025-02-01T00:00:00')"),
            {codigo});
    }
    db.exec(QStringLiteral("COMMIT"));
}

} // namespace

int main(int argc, char** argv)
{
    const long total = qvbench::sizeArg(argc, argv, "QUILVANE_BENCH_ENCAMINHAMENTOS", 500);
    const int pares = qvbench::pairCount(3);
    // Has to be set before QApplication is built, because Qt picks its platform plugin in that
    // constructor. A platform chosen by the caller is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTemporaryDir temp;
    qputenv("TEMP", temp.path().toLocal8Bit());
    qv::appserver::Config cfg = qvbench::configDemo("bench", "bench-only");
    cfg.fileStoreDir = temp.filePath(QStringLiteral("armazenamento"));
    qv::appserver::AppServer server(cfg, qv::catalog::builtin());
    server.start();
    preencheFuncionarios(server, int(total));
    TdmArqMain main;
    qvbench::conectaDemo(main, server.httpPort(), "bench", "bench-only");
    Sessao.UsuCodigo = 1;
    TTabelaNivelAcesso acesso;
    acesso.Suporte = true;
    acesso.Instala();
    qv::core::RegistraSubsistema();
    qv::registry::RegistraSubsistema();
    qv::risk::RegistraSubsistema();
    qv::medicine::RegistraSubsistema();
    qv::documents::RegistraSubsistema();
    // The global pointers refer to objects on this stack. Both modules are declared before the
    // screen, so they are destroyed after it.
    TdmArqCadastroGeral cadastro;
    dmArqCadastroGeral = &cadastro;
    TdmArqConsulta consulta;
    dmArqConsulta = &consulta;

    // The pending rows of the terminal as the pending screen leaves them.
    qv::data::TClientDataSet* pend = consulta.DataSet(QStringLiteral("cdsRelExaPendente"));
    pend->Params().ParamByName(QStringLiteral("EMPCODIGO")).SetValue(2);
    pend->Params().ParamByName(QStringLiteral("POSCODIGO")).SetValue(7);
    // The parameters must be in place before Open, which runs the query with them.
    pend->Params().ParamByName(QStringLiteral("DATAVENCIMENTO")).SetValue(QDateTime(QDate(2027, 1, 20), QTime()));
    pend->Params().ParamByName(QStringLiteral("TP1")).SetValue(2);
    pend->Params().ParamByName(QStringLiteral("TP2")).SetValue(1);
    pend->Open();

    TfrmImpEncaminhamento tela;
    tela.iEmpCodigo = 2;
    tela.sEmpresa = QStringLiteral("Transportes Modelo S.A.");
    tela.sCNPJ = QStringLiteral("12345678000195");
    tela.show();
    QApplication::processEvents();
    // Setting the index or the check box from code is followed by a direct call of the click
    // handler, so the screen reacts as it would to the user.
    tela.rgModo->SetItemIndex(TfrmImpEncaminhamento::Guia);
    tela.rgModoClick();
    tela.ckTodos->setChecked(true);
    tela.ckTodosClick();
    const QString pasta = temp.filePath(QStringLiteral("guias"));
    QDir().mkpath(pasta);
    tela.edtDiretorio->setText(pasta);

    qsizetype bytesBase = 0;
    int paginasBase = 0;
    // Takes the user's place at the preview: it exports the prepared report, notes size and pages,
    // and closes the window. The export happens inside Imprimir, so its cost belongs to side B,
    // which then also ends in a PDF.
    qv::report::setPreviewHook([&](qv::report::PreviewWindow& w) {
        if (!dmArqRelatorioFast || !dmArqRelatorioFast->frxReport->isPrepared())
            return;
        bytesBase = dmArqRelatorioFast->frxReport->exportPdfData().size();
        paginasBase = dmArqRelatorioFast->frxReport->pageCount();
        w.accept();
    });
    // One file per employee with a pending row: the generated ones and the
    // company's own demo employees.
    QSet<int> comPendencia;
    // A set, because the query gives a row per pending exam while the screen writes a file per
    // employee: someone with three pending exams counts once.
    for (pend->First(); !pend->Eof(); pend->Next())
        comPendencia.insert(pend->FieldByName(QStringLiteral("FUNCODIGO"))->AsInteger());
    // The loop leaves the cursor at the end; it goes back to the first row before the screen
    // prints.
    pend->First();
    const int esperados = int(comPendencia.size());
    int falhas = 0;
    int arquivos = 0;
    const auto porFuncionario = [&] {
        tela.rgTipoImpressao->SetItemIndex(TfrmImpEncaminhamento::Pdf);
        tela.Imprimir();
        arquivos = int(QDir(pasta).entryList({QStringLiteral("*.pdf")}, QDir::Files).size());
        if (arquivos != esperados)
            ++falhas;
        // The folder is emptied after each run, or files left by an earlier run would hide missing
        // ones in the next count. The folder itself goes too, hence the mkpath.
        QDir(pasta).removeRecursively();
        QDir().mkpath(pasta);
    };
    const auto umPdf = [&] {
        tela.rgTipoImpressao->SetItemIndex(TfrmImpEncaminhamento::Impressao);
        tela.Imprimir();
    };
    const qvbench::Ratios r = qvbench::interleave(porFuncionario, umPdf, pares);
    // The hook holds references to locals of main, so it is removed before they go out of scope.
    qv::report::setPreviewHook(nullptr);
    std::printf("employees: %ld (%d with pending exams); pending rows: %d; ours: %d PDF files; baseline: %d pages, "
                "%.1f KiB\n",
        total, esperados, pend->RecordCount(), arquivos, paginasBase, bytesBase / 1024.0);
    if (falhas)
        std::printf("FAILED: %d runs wrote another number of files\n", falhas);
    // Exits with 0 only if the ratio keeps within 4.0 and each run wrote exactly one file per
    // employee with a pending exam.
    return qvbench::report("Referral guides, a PDF each / one PDF of all", r, 4.0) && !falhas ? 0 : 1;
}
