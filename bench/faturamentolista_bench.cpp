// The billing list ("Faturamento e Emissão de RPS") against the stand-in in this
// process over loopback HTTP: --size=N billings (500 by default) of one day,
// every row marked with "Selecionar Todos", then "Emitir RPS" and, searched and
// marked again, "Gerar Título", each timed per billing (A), beside the same two
// actions over a day with one billing (B), in interleaved pairs, fresh billings
// for every sample (target: at most 1.5 times the baseline for each action). A
// run whose billings did not all get their RPS and title prints "FAILED" and
// exits 1. QUILVANE_BENCH_PAIRS sets the number of pairs.
#include "core/main/subsistema.h"
#include "core/remote/proxies.h"
#include "core/util/assinatura.h"
#include "core/util/mensagens.h"
#include "finance/datamodules/ArqFinanceiro.h"
#include "finance/faturamento/finfaturamento.h"
#include "finance/subsistema.h"
#include "pairs.h"
#include "platform/ui/controls.h"
#include "registry/subsistema.h"
#include "servidordemo.h"

#include <QApplication>

#include <cstdio>

namespace {

constexpr int kEmpresa = 32200; // the demo company with its address and finance defaults
constexpr int kPrimeira = 1000000; // the bench's billings from this code on

int proxima = kPrimeira;

// `n` open receivables of the demo company dated `dia`.
void preencheFaturas(qv::appserver::Database& db, int n, const QDate& dia)
{
    const QString data = dia.toString(Qt::ISODate) + QStringLiteral("T00:00:00");
    db.exec(QStringLiteral("BEGIN"));
    for (int i = 0; i < n; ++i, ++proxima)
        db.exec(QStringLiteral("INSERT INTO FATFINANCEIRO (FATCODIGO, FATTIPO, FATORIGEM, EMPCODIGO, NUCCODIGO, "
                               "CLICODIGO, FATDATA, FATDATALANCAMENTO, FATDATAVENCIMENTO, FATBRUTO, FATLIQUIDO, "
                               "FATVALORDESCONTO, FATFATURADO, FATFINANCEIRO, FATNOTAFISCAL, FATBOLETO, FATDOCUMENTO, "
                               "CCOCODIGO, CATCODIGO, CCUCODIGO, CP_CODIGO) VALUES (?, 2, 'R', ?, 1, 1, ?, ?, "
                               "'2027-01-10T00:00:00', ?, ?, 0, 0, 0, 0, 0, ?, 27000, 22501, 22501, 22501)"),
            {proxima, kEmpresa, data, data, 10000 + i, 10000 + i, QStringLiteral("BENCH %1").arg(proxima)});
    db.exec(QStringLiteral("COMMIT"));
}

struct Tempos {
    double rps = 0, titulo = 0;
};

} // namespace

int main(int argc, char** argv)
{
    const long total = qvbench::sizeArg(argc, argv, "QUILVANE_BENCH_SIZE", 500);
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    qv::core::RegistraSubsistema();
    qv::registry::RegistraSubsistema();
    qv::finance::RegistraSubsistema();
    qvbench::EmpresasDemo demo(0);
    // The record stamp as the program makes it: the server's clock asked at each title.
    ContextoAssinatura assinatura;
    assinatura.horaServidor = [&demo] {
        TsmPrincipalClient proxy(demo.main.sqlDataSnap.DBXConnection());
        return proxy.AcertaDataHora();
    };
    assinatura.nucleo = [] { return Sessao.NucCodigo; };
    assinatura.usuario = [] { return Sessao.UsuCodigo; };
    DefineContextoAssinatura(assinatura);
    qv::ScopedMessageRecorder caixas; // every question answered Yes, every box recorded
    TdmArqFinanceiro financeiro;
    dmArqFinanceiro = &financeiro;
    qv::appserver::Database& db = demo.server.db();

    TfrmFinFaturamento tela;
    tela.show();
    QApplication::processEvents();
    int errados = 0;
    QDate dia(2020, 1, 1);
    const auto conta = [&](const char* sql, const QDate& d) {
        return db.scalar(QString::fromLatin1(sql), {d.toString(Qt::ISODate) + QStringLiteral("T00:00:00")}).toInt();
    };
    // One sample: n fresh billings of a day of their own through both actions.
    const auto amostra = [&](int n) {
        dia = dia.addDays(1);
        preencheFaturas(db, n, dia);
        tela.edtDataInicial->SetDate(dia);
        tela.edtDataFinal->SetDate(dia);
        const auto marcaTodas = [&] {
            tela.btnPesquisarClick();
            tela.chkSelecionarTodos->setChecked(true);
            tela.chkSelecionarTodosClick();
        };
        Tempos t;
        marcaTodas();
        caixas.clear();
        double t0 = qvbench::now();
        tela.btnGerarNFsClick();
        t.rps = (qvbench::now() - t0) / n;
        marcaTodas();
        t0 = qvbench::now();
        tela.btnGerarTituloClick();
        t.titulo = (qvbench::now() - t0) / n;
        const int rps = conta("SELECT COUNT(*) FROM RPS r JOIN FATFINANCEIRO f ON f.FATCODIGO = r.FATCODIGO "
                              "WHERE f.FATDATA = ?",
            dia);
        const int titulos = conta("SELECT COUNT(*) FROM FINLANCAMENTO t JOIN FATFINANCEIRO f ON f.FATCODIGO = "
                                  "t.FATCODIGO WHERE f.FATDATA = ?",
            dia);
        if (rps != n || titulos != n) {
            std::printf("FAILED: %d billings of %s got %d RPS and %d titles (%s)\n", n,
                qPrintable(dia.toString(Qt::ISODate)), rps, titulos, qPrintable(caixas.texts().join(u'|')));
            ++errados;
        }
        return t;
    };
    std::vector<double> rpsA, rpsB, titA, titB;
    const qvbench::Ratios geral = qvbench::interleaveMeasured(
        [&] {
            const Tempos t = amostra(int(total));
            rpsA.push_back(t.rps);
            titA.push_back(t.titulo);
            return t.rps + t.titulo;
        },
        [&] {
            const Tempos t = amostra(1);
            rpsB.push_back(t.rps);
            titB.push_back(t.titulo);
            return t.rps + t.titulo;
        },
        qvbench::pairCount(3));
    // The warm-up samples are the first of each list.
    const auto semAquecimento = [](std::vector<double> v) {
        v.erase(v.begin());
        return v;
    };
    std::printf("%ld billings marked against one, per billing\n", total);
    const bool rps = qvbench::report("Emitir RPS per billing of the batch / one",
        qvbench::summarise(semAquecimento(rpsA), semAquecimento(rpsB)), 1.5);
    const bool titulo = qvbench::report("Gerar Título per billing of the batch / one",
        qvbench::summarise(semAquecimento(titA), semAquecimento(titB)), 1.5);
    qvbench::note("Both actions per billing", geral);
    if (errados)
        std::printf("FAILED: %d samples left billings without RPS or title\n", errados);
    tela.close();
    dmArqFinanceiro = nullptr;
    DefineContextoAssinatura({});
    return rps && titulo && errados == 0 ? 0 : 1;
}
