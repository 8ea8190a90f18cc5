// The billing preview of the administered companies ("Prévia de Faturamento")
// over --size=N generated companies (200 by default), each a copy of the demo's
// Construtora Miraflores (its employees, recurring fees, additionals, exams and
// prices), from the stand-in in this process over loopback HTTP: every row
// ticked and "Selecionados" > "Gerar PDF" writing one invoice per company into
// a folder of its own, timed per company (A), beside one company's invoice
// written from the same form (B, the mean of 5 in a row), in interleaved pairs
// in the same run (target: at most 1.5 times the baseline). A run that wrote a
// number of PDFs other than the ticked rows prints "FAILED" and exits 1.
// QUILVANE_BENCH_PAIRS sets the number of pairs.
#include "copiademo.h"
#include "core/datamodules/ArqCadastroGeral.h"
#include "core/datamodules/ArqConsulta.h"
#include "core/main/subsistema.h"
#include "finance/datamodules/ArqFinanceiro.h"
#include "finance/faturamento/preparacaofaturamento.h"
#include "finance/subsistema.h"
#include "pairs.h"
#include "platform/data/dataset.h"
#include "platform/sys/desktop/desktop.h"
#include "platform/ui/controls.h"
#include "registry/subsistema.h"
#include "servidordemo.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QTimer>

#include <cstdio>
#include <functional>
#include <memory>

namespace {

constexpr int kModelo = 23500; // the demo company copied
constexpr int kUma = 5; // the single invoice's repeats in one sample, for a steadier baseline

using qvbench::copia;
using qvbench::DesktopCalado;

// `total` administered companies, each a copy of the model company with its
// rows under keys of its own.
void preencheEmpresas(qv::appserver::Database& db, int total)
{
    db.exec(QStringLiteral("BEGIN"));
    for (int i = 0; i < total; ++i) {
        const int empresa = 40000 + i;
        const QString e = QString::number(empresa);
        // A child row's key: its offset from the model's first key, in a block of 100 per company.
        auto chave = [i](const char* coluna) {
            return QStringLiteral("%1 - %2 + %3").arg(QLatin1String(coluna)).arg(kModelo).arg(1000000 + i * 100);
        };
        const QString funcionarios
            = QStringLiteral("FUNCODIGO IN (SELECT FUNCODIGO FROM FUNCIONARIO WHERE EMPCODIGO = %1)").arg(kModelo);
        copia(db, QStringLiteral("EMPRESA"), QStringLiteral("EMPCODIGO = %1").arg(kModelo),
            {{QStringLiteral("EMPCODIGO"), e},
                {QStringLiteral("EMPRAZAOSOCIAL"), QStringLiteral("'Construtora Miraflores %1 Ltda'").arg(i)},
                {QStringLiteral("EMPFANTASIA"), QStringLiteral("'Miraflores %1'").arg(i)},
                {QStringLiteral("EMPCNPJ"),
                    QStringLiteral("'%1'").arg(20000000000000LL + i, 14, 10, QLatin1Char('0'))}});
        copia(db, QStringLiteral("FUNCIONARIO"), QStringLiteral("EMPCODIGO = %1").arg(kModelo),
            {{QStringLiteral("FUNCODIGO"), chave("FUNCODIGO")}, {QStringLiteral("EMPCODIGO"), e},
                {QStringLiteral("FUNCPF"),
                    QStringLiteral("printf('%09d', FUNCODIGO - %1 + %2) || '00'")
                        .arg(kModelo)
                        .arg(300000000 + i * 100)}});
        copia(db, QStringLiteral("EMPFATURAMENTOFIXO"), QStringLiteral("EMPCODIGO = %1").arg(kModelo),
            {{QStringLiteral("FATCODIGO"), chave("FATCODIGO")}, {QStringLiteral("EMPCODIGO"), e}});
        copia(db, QStringLiteral("EMPADICIONAL"), QStringLiteral("EMPCODIGO = %1").arg(kModelo),
            {{QStringLiteral("FATCODIGO"), chave("FATCODIGO")}, {QStringLiteral("EMPCODIGO"), e}});
        copia(db, QStringLiteral("EMPEXAME"), QStringLiteral("EMPCODIGO = %1").arg(kModelo),
            {{QStringLiteral("EMPCODIGO"), e}});
        for (const char* exames : {"FUNEXAMECLINICO", "FUNEXAMECOMPLEMENTAR"})
            copia(db, QLatin1String(exames), funcionarios,
                {{QStringLiteral("FEACODIGO"), chave("FEACODIGO")}, {QStringLiteral("FUNCODIGO"), chave("FUNCODIGO")}});
    }
    db.exec(QStringLiteral("COMMIT"));
}

// Answers the save dialog of "Gerar PDF" with a file in `pasta` once it shows.
void respondeSalvar(const QString& pasta)
{
    auto passo = std::make_shared<std::function<void()>>();
    *passo = [pasta, passo] {
        auto* d = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        if (d && d->objectName() == QLatin1String("dlgSave") && d->isVisible()) {
            d->selectFile(QDir(pasta).filePath(QStringLiteral("faturas.pdf")));
            static_cast<QDialog*>(d)->accept(); // QFileDialog::accept, which takes the name typed
            *passo = nullptr;
            return;
        }
        QTimer::singleShot(1, *passo);
    };
    QTimer::singleShot(0, *passo);
}

} // namespace

int main(int argc, char** argv)
{
    const long total = qvbench::sizeArg(argc, argv, "QUILVANE_BENCH_SIZE", 200);
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    qv::core::RegistraSubsistema();
    qv::registry::RegistraSubsistema();
    qv::finance::RegistraSubsistema();
    qvbench::EmpresasDemo demo(0);
    preencheEmpresas(demo.server.db(), int(total));
    DesktopCalado calado;
    qv::sys::ScopedDesktop desktop(calado);
    TdmArqCadastroGeral cadastro;
    dmArqCadastroGeral = &cadastro;
    TdmArqConsulta consulta;
    dmArqConsulta = &consulta;
    TdmArqFinanceiro financeiro;
    dmArqFinanceiro = &financeiro;

    TfrmPreparacaoFaturamento tela;
    tela.iTipoFaturamento = 1;
    tela.show();
    QApplication::processEvents();
    tela.dtpInicial->SetDate(QDate(2026, 12, 1));
    tela.dtpFinal->SetDate(QDate(2026, 12, 31));
    tela.btnPesquisarClick();
    qv::data::TClientDataSet* previa = tela.Previa();
    const int linhas = previa->RecordCount();
    tela.chkTodos->setChecked(true);
    tela.chkTodosClick();

    const QString raiz = demo.temp.filePath(QStringLiteral("pdf"));
    int rodada = 0;
    QString uma; // the company of the single invoice
    int errados = 0;
    auto conta = [](const QString& pasta) {
        return int(QDir(pasta).entryList({QStringLiteral("*.PDF")}, QDir::Files).size());
    };
    const qvbench::Ratios r = qvbench::interleaveMeasured(
        [&] {
            const QString pasta = QDir(raiz).filePath(QStringLiteral("todas%1").arg(++rodada));
            QDir().mkpath(pasta);
            respondeSalvar(pasta);
            const double t0 = qvbench::now();
            tela.actGerarPDFClick();
            const double t = qvbench::now() - t0;
            const int pdfs = conta(pasta);
            if (pdfs != linhas) {
                std::printf("FAILED: run %d wrote %d PDFs for %d ticked companies\n", rodada, pdfs, linhas);
                ++errados;
            }
            return t / std::max(1, linhas);
        },
        [&] {
            const QString pasta = QDir(raiz).filePath(QStringLiteral("uma%1").arg(++rodada));
            QDir().mkpath(pasta);
            previa->First();
            uma = previa->FieldByName(QStringLiteral("EMPRAZAOSOCIAL"))->AsString();
            const QString nome = tela.NomeFatura(uma);
            const double t0 = qvbench::now();
            for (int i = 0; i < kUma; ++i)
                tela.EmitirRelatoriosEmpresa(true, pasta, nome);
            const double t = (qvbench::now() - t0) / kUma;
            if (conta(pasta) != 1) {
                std::printf("FAILED: the single invoice was not written (%s)\n", qPrintable(nome));
                ++errados;
            }
            return t;
        },
        qvbench::pairCount(3));
    std::printf("companies generated: %ld, rows in the preview and ticked: %d, the single invoice's: %s\n", total,
        linhas, qPrintable(uma));
    const bool ok = qvbench::report("Gerar PDF per company (all ticked) / one invoice", r, 1.5);
    if (linhas < total) {
        std::printf("FAILED: the preview lists %d companies, fewer than the %ld generated\n", linhas, total);
        ++errados;
    }
    if (errados)
        std::printf("FAILED: %d checks of the PDFs written failed\n", errados);
    tela.close();
    dmArqFinanceiro = nullptr;
    dmArqConsulta = nullptr;
    dmArqCadastroGeral = nullptr;
    return ok && errados == 0 ? 0 : 1;
}
