// "Gerar PDF" for a training certificate of 300 attendees against the stand-in
// server (in this process, over loopback HTTP): for each registered attendee
// the employee's row read, the certificate prepared and exported as PDF/A,
// uploaded to the file store, its stored-file row applied and its signing row
// recorded; beside it, in interleaved pairs of the same run, the same 300
// employee certificates printed into one PDF/A (target: at most 4 times).
// QUILVANE_BENCH_PAIRS sets the number of pairs; --size=N the attendees.
// The spelling dictionary the main data module loads in the background is
// waited for before the pairs: the program loads it right after the login,
// long before a user reaches a certificate, and its load (a quarter of the
// processor at small sizes) would otherwise run beside the first pairs.
#include "core/datamodules/ArqCadastroGeral.h"
#include "core/datamodules/ArqMain.h"
#include "core/main/subsistema.h"
#include "core/report/dmarqrelatoriofast.h"
#include "core/session/sessao.h"
#include "core/util/mensagens.h"
#include "documents/certificados/certificadoimpressao.h"
#include "documents/subsistema.h"
#include "pairs.h"
#include "platform/data/dataset.h"
#include "platform/report/preview.h"
#include "platform/report/report.h"
#include "registry/subsistema.h"
#include "risk/datamodules/ArqAnaliseRisco.h"
#include "risk/subsistema.h"
#include "servidordemo.h"

#include <QApplication>
#include <QTemporaryDir>

#include <cstdio>
#include <mutex>

namespace {

const char* kUser = "bench";
const char* kPassword = "bench-only";

// `n` employees of company 3 and the certificate of template 21000 they attended.
void geraCertificado(qv::appserver::AppServer& server, int n)
{
    std::lock_guard<std::recursive_mutex> trava(server.dbMutex());
    qv::appserver::Database& db = server.db();
    db.exec(QStringLiteral("BEGIN"));
    db.exec(
        QStringLiteral("INSERT INTO EMPCERTIFICADO (CERCODIGO, EMPCODIGO, EMPRAZAOSOCIAL, EMPCNPJ, CERDATA, "
                       "CERDATAFIM, CERHORAS, CERHORAINICIO, CERHORAFINAL, CEREMPDADOS, CERFUNDADOS, "
                       "CERCONTEUDOPROGRAMATICO, PROCODIGO, TPPCODIGO, PROCODIGOASS, PRONOMEASS) SELECT c.CERCODIGO, "
                       "3, 'Construtora Horizonte Ltda', '45678912000134', '2026-11-10T00:00:00', "
                       "'2026-11-12T00:00:00', 16, '08:00', '17:00', c.CERDADOS, c.CERFUNDADOS, "
                       "c.CERCONTEUDOPROGRAMATICO, 3, 3, 2, 'Ana Paula Ribeiro' FROM CERTIFICADO c WHERE "
                       "c.CERCODIGO = 21000"));
    for (int i = 0; i < n; ++i) {
        const int codigo = 100000 + i;
        const QString nome = QStringLiteral("Participante %1 da Silva").arg(i + 1);
        db.exec(QStringLiteral("INSERT INTO FUNCIONARIO (FUNCODIGO, EMPCODIGO, NUCCODIGO, FUNNOME, FUNRG, FUNCPF) "
                               "VALUES (?, 3, 1, ?, ?, ?)"),
            {codigo, nome, QString::number(300000000 + i),
                QStringLiteral("%1").arg(10000000000LL + i, 11, 10, QLatin1Char('0'))});
        db.exec(QStringLiteral("INSERT INTO EMPCERFUNCIONARIO (EMPCODIGO, CERCODIGO, FUNCODIGO, CERDATA, FUNORIGEM) "
                               "VALUES (3, 21000, ?, '2026-11-10T00:00:00', 'F')"),
            {codigo});
    }
    db.exec(QStringLiteral("COMMIT"));
}

} // namespace

int main(int argc, char** argv)
{
    const long participantes = qvbench::sizeArg(argc, argv, "QUILVANE_BENCH_PARTICIPANTES", 300);
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTemporaryDir temp;
    qputenv("TEMP", temp.path().toLocal8Bit());
    qv::core::RegistraSubsistema();
    qv::registry::RegistraSubsistema();
    qv::risk::RegistraSubsistema();
    qv::documents::RegistraSubsistema();
    qv::appserver::Config cfg = qvbench::configDemo(kUser, kPassword);
    cfg.fileStoreDir = temp.filePath(QStringLiteral("armazenamento"));
    qv::appserver::AppServer server(cfg, qv::catalog::builtin());
    server.start();
    geraCertificado(server, int(participantes));
    TdmArqMain main;
    qvbench::conectaDemo(main, server.httpPort(), kUser, kPassword);
    main.dxSpellChecker1.WaitForDictionaries();
    Sessao.UsuCodigo = 1;
    Sessao.NucRazaoSocial = QStringLiteral("CLÍNICA SAÚDE OCUPACIONAL LTDA");
    TdmArqCadastroGeral cadastro;
    dmArqCadastroGeral = &cadastro;
    TdmArqAnaliseRisco risco;
    dmArqAnaliseRisco = &risco;
    qv::ScopedMessageRecorder caixas;

    // The company and its certificate with the attendees, as the screen has them.
    risco.cdsEmpresa->Params().ParamByName(QStringLiteral("TIPOPARAMETRO")).SetAsInteger(3);
    risco.cdsEmpresa->Params().ParamByName(QStringLiteral("EMPCODIGO")).SetAsInteger(3);
    risco.cdsEmpresa->Open();
    cadastro.cdsEmpCertificado->Params().ParamByName(QStringLiteral("EMPCODIGO")).SetAsInteger(3);
    cadastro.cdsEmpCertificado->Open();

    qv::report::PdfOptions pdfA;
    pdfA.pdfA = true;
    qsizetype bytesBase = 0;
    int paginasBase = 0;
    // The baseline's preview: the prepared report exported as one PDF/A.
    qv::report::setPreviewHook([&](qv::report::PreviewWindow& w) {
        if (!dmArqRelatorioFast || !dmArqRelatorioFast->frxReport->isPrepared())
            return;
        qv::report::Report* r = dmArqRelatorioFast->frxReport;
        bytesBase = r->exportPdfData(pdfA).size();
        paginasBase = r->pageCount();
        w.accept();
    });
    int gerados = 0;
    auto nossoLado = [&] { gerados = qv::documents::GeraPDFCertificado().gerados; };
    auto baseLado
        = [&] { qv::documents::ImprimeCertificado(qv::documents::ImpressaoCertificado::FuncionarioComAssinatura); };
    const qvbench::Ratios r = qvbench::interleave(nossoLado, baseLado, qvbench::pairCount(3));
    qv::report::setPreviewHook(nullptr);
    std::printf("attendees: %ld; ours: %d PDF/A files filed; baseline: %d pages, %.1f KiB PDF/A\n", participantes,
        gerados, paginasBase, bytesBase / 1024.0);
    return qvbench::report("Gerar PDF, a file each / one PDF of all", r, 4.0) ? 0 : 1;
}
