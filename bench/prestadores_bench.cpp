// The provider billing preview ("Prévia de Faturamento de Prestadores") over
// --size=N generated providers (300 by default), each a copy of the demo's
// Audiomed provider (its exams of October 2026, prices and additionals), from
// the stand-in in this process over loopback HTTP: every row ticked and
// "Gerar Faturamento" > "Gerar" sending one payable per provider (A), beside
// the same payables with the same items built from rows read beforehand and
// sent through GerarLancamentoProvisorio directly (B), in interleaved pairs in
// the same run (target: at most 1.3 times the baseline). Between samples the
// stored payables are taken away again, untimed. A run that stored another
// number of payables, or payables whose items do not add up to them, prints
// "FAILED" and exits 1. QUILVANE_BENCH_PAIRS sets the number of pairs.
#include "copiademo.h"
#include "core/datamodules/ArqCadastroGeral.h"
#include "core/datamodules/ArqConsulta.h"
#include "core/main/subsistema.h"
#include "core/testing/servidordemo.h"
#include "core/util/assinatura.h"
#include "core/util/mensagens.h"
#include "finance/datamodules/ArqFinanceiro.h"
#include "finance/lancamento/faturamentoexporta.h"
#include "finance/prestadores/preparacaoprestador.h"
#include "finance/subsistema.h"
#include "pairs.h"
#include "platform/data/dataset.h"
#include "platform/sys/clock.h"
#include "platform/sys/desktop/desktop.h"
#include "platform/ui/controls.h"
#include "registry/subsistema.h"
#include "servidordemo.h"

#include <QApplication>

#include <cstdio>
#include <mutex>

namespace {

using qv::data::Decimal;

constexpr int kModelo = 30000; // the demo provider copied
constexpr int kPrimeiro = 50000; // the first generated provider

using qvbench::copia;
using qvbench::DesktopCalado;

// `total` providers, each a copy of the model with its rows under keys of its
// own.
void preenchePrestadores(qv::appserver::Database& db, int total)
{
    db.exec(QStringLiteral("BEGIN"));
    const QString doModelo = QStringLiteral("PROCODIGO = %1").arg(kModelo);
    for (int i = 0; i < total; ++i) {
        const QString p = QString::number(kPrimeiro + i);
        auto chave = [i](const char* coluna) {
            return QStringLiteral("%1 - %2 + %3").arg(QLatin1String(coluna)).arg(kModelo).arg(1000000 + i * 100);
        };
        copia(db, QStringLiteral("PROFISSIONAL"), doModelo,
            {{QStringLiteral("PROCODIGO"), p},
                {QStringLiteral("PRONOME"), QStringLiteral("'Clínica Audiomed %1 Ltda'").arg(i)},
                {QStringLiteral("PROCNPJ"),
                    QStringLiteral("'%1'").arg(30000000000000LL + i, 14, 10, QLatin1Char('0'))}});
        copia(db, QStringLiteral("PRONUCLEO"), doModelo, {{QStringLiteral("PROCODIGO"), p}});
        copia(db, QStringLiteral("PROSERVICO"), doModelo, {{QStringLiteral("PROCODIGO"), p}});
        copia(db, QStringLiteral("EMPPROEXAME"), doModelo,
            {{QStringLiteral("EPECODIGO"), chave("EPECODIGO")}, {QStringLiteral("PROCODIGO"), p}});
        copia(db, QStringLiteral("PROFATADICIONALNUC"), doModelo,
            {{QStringLiteral("FATCODIGO"), chave("FATCODIGO")}, {QStringLiteral("PROCODIGO"), p}});
        copia(db, QStringLiteral("FUNEXAMECOMPLEMENTAR"), doModelo,
            {{QStringLiteral("FEACODIGO"), chave("FEACODIGO")}, {QStringLiteral("PROCODIGO"), p}});
    }
    db.exec(QStringLiteral("COMMIT"));
}

// One payable as read before the timing: the provider's row and its records.
struct Item {
    QString tabela;
    int chave;
    Decimal valor;
};
struct Pagamento {
    int prestador, centroCusto, conta, condicao;
    Decimal valor;
    std::vector<Item> itens;
};

// The run's entries built as the screen builds them, from the rows read.
qv::finance::LancamentosProvisorios lancamentos(const std::vector<Pagamento>& ps, const QDate& inicio, const QDate& fim)
{
    const QDateTime vencimento = qv::finance::MeiaNoite(qv::sys::Clock::today().addDays(15));
    qv::finance::LancamentosProvisorios run;
    run.reserve(ps.size());
    for (const Pagamento& p : ps) {
        auto l = qv::finance::PagamentoPrestador(
            p.prestador, p.centroCusto, p.conta, p.condicao, p.valor, vencimento, inicio, fim);
        qv::finance::TFaturamentoExporta::Itens itens;
        for (const Item& i : p.itens)
            itens.push_back(qv::finance::ItemPagamento(i.tabela, i.chave, i.valor));
        l->SetItens(std::move(itens));
        run.push_back(std::move(l));
    }
    return run;
}

} // namespace

int main(int argc, char** argv)
{
    const long total = qvbench::sizeArg(argc, argv, "QUILVANE_BENCH_SIZE", 300);
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    qv::core::RegistraSubsistema();
    qv::registry::RegistraSubsistema();
    qv::finance::RegistraSubsistema();
    qvbench::EmpresasDemo demo(0);
    DefineContextoAssinatura(qvtest::AssinaturaDoServidor(&demo.main));
    qv::appserver::AppServer& servidor = demo.server;
    auto banco = [&](const QString& sql, const QVariantList& v = {}) {
        std::lock_guard<std::recursive_mutex> trava(servidor.dbMutex());
        return servidor.db().scalar(sql, v);
    };
    {
        std::lock_guard<std::recursive_mutex> trava(servidor.dbMutex());
        preenchePrestadores(servidor.db(), int(total));
    }
    DesktopCalado calado;
    qv::sys::ScopedDesktop desktop(calado);
    qv::ScopedMessageRecorder caixas;
    TdmArqCadastroGeral cadastro;
    dmArqCadastroGeral = &cadastro;
    TdmArqConsulta consulta;
    dmArqConsulta = &consulta;
    TdmArqFinanceiro financeiro;
    dmArqFinanceiro = &financeiro;

    const QDate inicio(2026, 10, 1), fim(2026, 10, 31);
    TfrmPrestadorPreparacaoFaturamento tela;
    tela.show();
    QApplication::processEvents();
    tela.dtpInicial->SetDate(inicio);
    tela.dtpFinal->SetDate(fim);
    tela.rgTipoData->SetItemIndex(1);
    // The generated providers ticked (the demo's own left out).
    auto pesquisaEMarca = [&] {
        tela.btnPesquisarClick();
        qv::data::TClientDataSet* ds = tela.Previa();
        int marcados = 0;
        for (ds->First(); !ds->Eof(); ds->Next())
            if (ds->FieldByName(QStringLiteral("PROCODIGO"))->AsInteger() >= kPrimeiro) {
                ds->Edit();
                ds->FieldByName(QStringLiteral("SELECIONADO"))->SetAsString(QStringLiteral("S"));
                ds->Post();
                ++marcados;
            }
        return marcados;
    };
    const qint64 antes = banco(QStringLiteral("SELECT COALESCE(MAX(FATCODIGO), 0) FROM FATFINANCEIRO")).toLongLong();
    auto desfaz = [&] {
        std::lock_guard<std::recursive_mutex> trava(servidor.dbMutex());
        servidor.db().exec(QStringLiteral("DELETE FROM FATFINANCEIROITEM WHERE FATCODIGO > ?"), {antes});
        servidor.db().exec(QStringLiteral("DELETE FROM FATFINANCEIRO WHERE FATCODIGO > ?"), {antes});
    };
    int errados = 0;
    auto confere = [&](const char* quem, int esperados) {
        const qint64 n
            = banco(QStringLiteral("SELECT COUNT(*) FROM FATFINANCEIRO WHERE FATCODIGO > ?"), {antes}).toLongLong();
        const qint64 desiguais = banco(
            QStringLiteral(
                "SELECT COUNT(*) FROM FATFINANCEIRO f WHERE f.FATCODIGO > ? AND f.FATLIQUIDO <> "
                "(SELECT COALESCE(SUM(i.FAIVALOR), 0) FROM FATFINANCEIROITEM i WHERE i.FATCODIGO = f.FATCODIGO)"),
            {antes})
                                     .toLongLong();
        if (n != esperados || desiguais != 0) {
            std::printf("FAILED: %s stored %lld payables for %d providers, %lld not the sum of their items (%s)\n",
                quem, n, esperados, desiguais, qPrintable(caixas.texts().join(QLatin1Char('|'))));
            ++errados;
        }
    };

    // The payables as the screen would send them, read once, untimed.
    const int marcados = pesquisaEMarca();
    std::vector<Pagamento> pagamentos;
    {
        qv::data::TClientDataSet* ds = tela.Previa();
        qv::data::TClientDataSet* itens = tela.Geracao();
        tela.abreGeracao();
        for (ds->First(); !ds->Eof(); ds->Next()) {
            const int p = ds->FieldByName(QStringLiteral("PROCODIGO"))->AsInteger();
            if (p < kPrimeiro)
                continue;
            Pagamento pg{p, ds->FieldByName(QStringLiteral("CCUCODIGO"))->AsInteger(),
                ds->FieldByName(QStringLiteral("CCOCODIGO"))->AsInteger(),
                ds->FieldByName(QStringLiteral("CP_CODIGO"))->AsInteger(),
                ds->FieldByName(QStringLiteral("TOTALEXAME"))->AsDecimal().rescaled(2), {}};
            for (itens->First(); !itens->Eof(); itens->Next())
                if (itens->FieldByName(QStringLiteral("PROCODIGO"))->AsInteger() == p)
                    pg.itens.push_back({itens->FieldByName(QStringLiteral("TABELA"))->AsString(),
                        itens->FieldByName(QStringLiteral("CHAVE1"))->AsInteger(),
                        itens->FieldByName(QStringLiteral("TOTALEXAME"))->AsDecimal().rescaled(2)});
            pagamentos.push_back(std::move(pg));
        }
    }

    const qvbench::Ratios r = qvbench::interleaveMeasured(
        [&] {
            desfaz();
            const int n = pesquisaEMarca();
            caixas.clear();
            const double t0 = qvbench::now();
            tela.actGerarClick();
            const double t = qvbench::now() - t0;
            confere("Gerar", n);
            return t;
        },
        [&] {
            desfaz();
            caixas.clear();
            const double t0 = qvbench::now();
            const auto run = lancamentos(pagamentos, inicio, fim);
            const bool ok = qv::finance::GeraLancamentosProvisorios(run);
            const double t = qvbench::now() - t0;
            if (!ok)
                ++errados;
            confere("GerarLancamentoProvisorio", int(pagamentos.size()));
            return t;
        },
        qvbench::pairCount(5));
    std::printf("providers generated: %ld, ticked: %d, payables read for the direct call: %zu\n", total, marcados,
        pagamentos.size());
    // A's own steps apart, for reference: the records to pay read (the
    // generation query) and the list searched again after the run, its
    // providers billed.
    {
        std::vector<double> geracao, pesquisa;
        for (int i = 0; i < 5; ++i) {
            desfaz();
            pesquisaEMarca();
            double t0 = qvbench::now();
            tela.abreGeracao();
            geracao.push_back(qvbench::now() - t0);
            tela.actGerarClick();
            t0 = qvbench::now();
            tela.btnPesquisarClick();
            pesquisa.push_back(qvbench::now() - t0);
        }
        std::printf("A's steps: the records to pay read %.3f ms, the list searched again %.3f ms (medians of 5)\n",
            qvbench::median(geracao) * 1e3, qvbench::median(pesquisa) * 1e3);
    }
    const bool ok = qvbench::report("Gerar (all ticked) / the same entries sent directly", r, 1.3);
    if (marcados < total) {
        std::printf(
            "FAILED: the preview lists %d generated providers, fewer than the %ld generated\n", marcados, total);
        ++errados;
    }
    desfaz();
    tela.close();
    DefineContextoAssinatura({});
    dmArqFinanceiro = nullptr;
    dmArqConsulta = nullptr;
    dmArqCadastroGeral = nullptr;
    return ok && errados == 0 ? 0 : 1;
}
