// The ASOs of a period for N employees of one company (default 300), written by
// the screen TfrmImpressaoASOPeriodo as one PDF each (A: the run's time divided
// by N), against one ImprimirASO PDF made on its own in the same run, with its
// own report module and the employee record reopened as the screen does it
// (B). Target: A at most 1.5 times B. The two run in interleaved pairs
// (bench/pairs.h); QUILVANE_BENCH_PAIRS sets their number, --size=N (or
// QUILVANE_BENCH_ASOS) the employees.
#include "core/datamodules/ArqCadastroGeral.h"
#include "core/datamodules/ArqConsulta.h"
#include "core/main/subsistema.h"
#include "core/report/dmarqrelatoriofast.h"
#include "core/session/sessao.h"
#include "core/testing/nivelacesso.h"
#include "medicine/datamodules/ArqClinico.h"
#include "medicine/impressao/ImpressaoASO.h"
#include "medicine/lote/asoperiodo.h"
#include "medicine/subsistema.h"
#include "platform/data/dataset.h"
#include "platform/ui/controls.h"
#include "platform/ui/cxcontrols.h"
#include "registry/empresa/ArqAdmCadEmpresa.h"
#include "registry/subsistema.h"

#include "pairs.h"
#include "servidordemo.h"

#include <QApplication>
#include <QDir>
#include <QFile>

#include <cstdio>
#include <memory>

namespace {

// The day must match the date literals in preencheFuncionarios, because the screen's period and
// the single certificate both look for the exams by it.
const QDate kDia(2021, 3, 5);

// `total` employees of the metalworks (company 1), each with a clinical exam on kDia.
void preencheFuncionarios(qv::appserver::Database& db, int total)
{
    db.exec(QStringLiteral("BEGIN"));
    for (int i = 0; i < total; ++i) {
        // Employee and exam codes run in step: employee 1007 has exam 10007. umASO relies on this
        // to work out the exam from the employee.
        const int codigo = 1000 + i;
        // The number is padded to four digits, as in 0007, and FUNSEXO alternates between 1 and 2.
        db.exec(QStringLiteral("INSERT INTO FUNCIONARIO (FUNCODIGO, EMPCODIGO, NUCCODIGO, FUNNOME, FUNSEXO) "
                               "VALUES (?, 1, 1, ?, ?)"),
            {codigo, QStringLiteral("Funcionário de Teste %1").arg(i, 4, 10, QLatin1Char('0')), 1 + i % 2});
        db.exec(QStringLiteral("INSERT INTO FUNEXAMECLINICO (FEACODIGO, FUNCODIGO, PROCODIGO, FEADATA, "
                               "FEADATAREALIZADO, FEATIPOEXAME, FEARESULTADO) VALUES (?, ?, 2, ?, ?, 2, 1)"),
            {10000 + i, codigo, QStringLiteral("2021-03-05T00:00:00"), QStringLiteral("2021-03-05T00:00:00")});
    }
    db.exec(QStringLiteral("COMMIT"));
}

} // namespace

int main(int argc, char** argv)
{
    const long total = qvbench::sizeArg(argc, argv, "QUILVANE_BENCH_ASOS", 300);
    const int pares = qvbench::pairCount(3);
    QApplication app(argc, argv);
    // Declared ahead of the server, the modules and the screen, so the folder is deleted only
    // after they are destroyed.
    QTemporaryDir temp;
    // Set before the server and the screen exist, so whatever reads TEMP from here on lands in the
    // folder that is removed at the end.
    qputenv("TEMP", temp.path().toLocal8Bit());
    qv::appserver::Config cfg = qvbench::configDemo("bench", "bench-only");
    cfg.fileStoreDir = temp.filePath(QStringLiteral("armazenamento"));
    qv::appserver::AppServer server(cfg, qv::catalog::builtin());
    // The server has to be running before the main module connects, since the port is asked of it
    // below.
    server.start();
    preencheFuncionarios(server.db(), int(total));
    TdmArqMain main;
    qvbench::conectaDemo(main, server.httpPort(), "bench", "bench-only");
    Sessao.UsuCodigo = 1;
    Sessao.PatCodigo = 1;
    TTabelaNivelAcesso acesso;
    acesso.Suporte = true;
    acesso.Instala();
    qv::core::RegistraSubsistema();
    qv::registry::RegistraSubsistema();
    qv::medicine::RegistraSubsistema();
    // The modules are declared before the screen and so outlive it.
    TdmArqCadastroGeral cadastro;
    dmArqCadastroGeral = &cadastro;
    TdmArqConsulta consulta;
    dmArqConsulta = &consulta;
    TdmArqAdmCadEmpresa empresa;
    dmArqAdmCadEmpresa = &empresa;
    TdmArqClinico clinico;
    dmArqClinico = &clinico;

    // The screen with the company and the period searched and every row chosen.
    TfrmImpressaoASOPeriodo tela;
    tela.show();
    QApplication::processEvents();
    tela.edtEmpCodigo->setText(QStringLiteral("1"));
    qv::ui::SetTag(tela.edtEmpCodigo, 1);
    tela.edtEmpRazaoSocial->setText(QStringLiteral("Metalúrgica Exemplo Ltda"));
    // A period of one day is enough, since all the exams are on kDia.
    tela.edtDataInicial->SetDate(kDia);
    tela.edtDataFinal->SetDate(kDia);
    const QString pastaLote = temp.filePath(QStringLiteral("lote"));
    QDir().mkpath(pastaLote);
    tela.edtCaminho->setText(pastaLote + QLatin1Char('/'));

    int falhas = 0;
    // One batch run. Searching, selecting and clearing the log come before the clock starts, and
    // counting and cleaning up come after it stops; only btnGerarClick is measured.
    const auto lote = [&] {
        tela.btnPesquisarClick();
        tela.chkSelecionarTodos->setChecked(true);
        tela.chkSelecionarTodosClick();
        // The log is emptied so that its line count below belongs to this run alone.
        tela.mmoLog->clear();
        const double t0 = qvbench::now();
        tela.btnGerarClick();
        const double t = qvbench::now() - t0;
        const int linhas = int(tela.mmoLog->Lines().size());
        const int pdfs = int(QDir(pastaLote).entryList({QStringLiteral("*.pdf")}, QDir::Files).size());
        // A complete run leaves one log line and one PDF per employee. A run that misses either
        // counts once in falhas, however many certificates are lacking.
        if (linhas != total || pdfs != total)
            ++falhas;
        // Without emptying the folder, PDFs of an earlier run would hide ones missing from the
        // next. It is made again because the screen's path still points to it.
        QDir(pastaLote).removeRecursively();
        QDir().mkpath(pastaLote);
        // The share of one certificate: 300 PDFs in 45 seconds give 0.15, comparable with the
        // single time of umASO.
        return t / double(total);
    };
    const QString avulso = temp.filePath(QStringLiteral("avulso.pdf"));
    int n = 0;
    const auto umASO = [&] {
        // Goes on to the next employee with each run and wraps around: with 300 employees, 1000 to
        // 1299 and then 1000 again.
        const int funcionario = 1000 + (n++ % int(total));
        const double t0 = qvbench::now();
        // The clock is already running, so building the report module counts. The pointer is
        // cleared before the module is destroyed at the end of the lambda, which falls outside the
        // measured time.
        TdmArqRelatorioFast relatorio;
        dmArqRelatorioFast = &relatorio;
        clinico.cdsFuncionario->Close();
        clinico.cdsFuncionario->Params().ParamByName(QStringLiteral("FUNCODIGO")).SetValue(funcionario);
        // A null time with a valid date means midnight in QDateTime, which is how FEADATA was
        // stored.
        clinico.cdsFuncionario->Params().ParamByName(QStringLiteral("FEADATA")).SetValue(QDateTime(kDia, QTime()));
        clinico.cdsFuncionario->Open();
        clinico.cdsExaClinico->Locate(QStringLiteral("FEACODIGO"), 10000 + funcionario - 1000);
        ImprimirASO(true, false, true, false, true, true, QStringLiteral("P"), avulso, QString());
        dmArqRelatorioFast = nullptr;
        const double t = qvbench::now() - t0;
        // QFile reports size 0 for a missing file as well, so this catches both no PDF and an
        // empty one.
        if (QFile(avulso).size() == 0)
            ++falhas;
        // Removed so that the size check of the next run cannot be met by this run's file.
        QFile::remove(avulso);
        return t;
    };
    // The two lambdas return their own times, which keeps their preparation and checks out of the
    // ratio.
    const qvbench::Ratios r = qvbench::interleaveMeasured(lote, umASO, pares);
    char rotulo[80];
    std::snprintf(rotulo, sizeof rotulo, "ASO per period, %ld PDFs, per certificate", total);
    const bool ok = qvbench::report(rotulo, r, 1.5);
    if (falhas)
        std::printf("%d runs did not write every certificate\n", falhas);
    SetAcessoTelas({});
    // Missing certificates fail the bench even when the ratio is within the target, because an
    // incomplete batch would look faster than it is.
    return ok && !falhas ? 0 : 1;
}
