// The bank's return read by "Financeiro - Processar Arquivo de Retorno" over
// --size=N titles (5,000 by default), each a copy of a demo boleto of the Banco
// do Brasil account under keys of its own, liquidated in one CNAB 240 return of
// the bank stand-in: the account and the type chosen, "Processar" times the
// file read, every record matched to its title (FaturaExiste, whose answer
// carries the title's packet, the one GetDadosTitulo gives) and the table
// listed in the grid (A), beside the same N GetDadosTitulo calls made directly
// on the same connection, each answer decoded by the packet reader (B), in
// interleaved pairs in the same run (target: at most 1.3 times the baseline).
// Nothing is written: "Processar" only reads. A run whose table lists other
// than N matched titles, each ticked for settlement, prints "FAILED" and exits
// 1. QUILVANE_BENCH_PAIRS sets the number of pairs.
#include "core/datamodules/ArqCadastroGeral.h"
#include "core/datamodules/ArqConsulta.h"
#include "core/main/subsistema.h"
#include "core/remote/proxies.h"
#include "core/testing/servidordemo.h"
#include "core/util/assinatura.h"
#include "core/util/mensagens.h"
#include "finance/cnab/arquivoretorno.h"
#include "finance/datamodules/ArqFinanceiro.h"
#include "finance/subsistema.h"
#include "pairs.h"
#include "platform/data/dataset.h"
#include "platform/data/xmlpacket.h"
#include "platform/sys/environment.h"
#include "platform/ui/controls.h"
#include "platform/ui/dbgrid.h"
#include "registry/subsistema.h"
#include "server/bank-standin/banco.h"
#include "servidordemo.h"

#include <QApplication>
#include <QComboBox>
#include <QFile>

#include <cstdio>
#include <mutex>

namespace {

namespace bs = qv::standin::banco;

constexpr int kModelo = 29010; // the demo boleto copied (its nosso número is its code)
constexpr int kPrimeiro = 600000; // the first generated title
constexpr int kPrimeiroBoleto = 40000; // its nosso número (five digits, as the model's)

// `total` titles, each a copy of the model (account, payer, value, due date)
// with a code and a nosso número of its own, and the model's cost centres.
void preencheTitulos(qv::appserver::Database& db, int total)
{
    auto copiaDoModelo = [&db, total](const QString& tabela, const QMap<QString, QString>& troca) {
        QStringList colunas, valores;
        for (const QVariantList& c : db.query(QStringLiteral("PRAGMA table_info(%1)").arg(tabela))) {
            colunas << c.value(1).toString();
            valores << troca.value(colunas.last().toUpper(), QStringLiteral("m.") + colunas.last());
        }
        db.exec(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < %1) "
                               "INSERT INTO %2 (%3) SELECT %4 FROM n, %2 m WHERE m.LANCODIGO = %5")
                    .arg(total - 1)
                    .arg(tabela, colunas.join(QLatin1Char(',')), valores.join(QLatin1Char(',')))
                    .arg(kModelo));
    };
    db.exec(QStringLiteral("BEGIN"));
    copiaDoModelo(QStringLiteral("FINLANCAMENTO"),
        {{QStringLiteral("LANCODIGO"), QStringLiteral("%1 + i").arg(kPrimeiro)},
            {QStringLiteral("LANNUMEROBOLETO"), QStringLiteral("%1 + i").arg(kPrimeiroBoleto)},
            {QStringLiteral("LANNUMERO"), QStringLiteral("'NF ' || (%1 + i)").arg(kPrimeiro)}});
    copiaDoModelo(QStringLiteral("FINLANCAMENTOCENTROCUSTO"),
        {{QStringLiteral("LCCCODIGO"), QStringLiteral("%1 + i").arg(kPrimeiro)},
            {QStringLiteral("LANCODIGO"), QStringLiteral("%1 + i").arg(kPrimeiro)}});
    db.exec(QStringLiteral("COMMIT"));
}

} // namespace

int main(int argc, char** argv)
{
    qv::sys::fixLocalZone(); // as the program starts
    const long total = qvbench::sizeArg(argc, argv, "QUILVANE_BENCH_SIZE", 5000);
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    qv::core::RegistraSubsistema();
    qv::registry::RegistraSubsistema();
    qv::finance::RegistraSubsistema();
    qvbench::EmpresasDemo demo(0);
    DefineContextoAssinatura(qvtest::AssinaturaDoServidor(&demo.main));
    qv::appserver::AppServer& servidor = demo.server;
    {
        std::lock_guard<std::recursive_mutex> trava(servidor.dbMutex());
        preencheTitulos(servidor.db(), int(total));
        // The beneficiary, as the login keeps it: the demo núcleo.
        const auto nucleo = servidor.db().query(
            QStringLiteral("SELECT NUCRAZAOSOCIAL, NUCCNPJ FROM NUCLEO WHERE NUCCODIGO = ?"), {Sessao.NucCodigo});
        Sessao.NucRazaoSocial = nucleo.value(0).value(0).toString();
        Sessao.NucCNPJ = nucleo.value(0).value(1).toString();
    }
    qv::ScopedMessageRecorder caixas;
    TdmArqCadastroGeral cadastro;
    dmArqCadastroGeral = &cadastro;
    TdmArqConsulta consulta;
    dmArqConsulta = &consulta;
    TdmArqFinanceiro financeiro;
    dmArqFinanceiro = &financeiro;
    int errados = 0;

    // The bank's return: the model's remittance read by the bank stand-in,
    // its record repeated for every generated title, all liquidated.
    const QString arquivo = demo.temp.filePath(QStringLiteral("retorno.ret"));
    {
        QString erro;
        if (!financeiro.GerarCobrancaBancaria({kModelo}, false, true, demo.temp.path(), false, erro)) {
            std::printf("FAILED: the model's remittance: %s\n", qPrintable(erro));
            return 1;
        }
        QFile lida(financeiro.ArquivoRemessaBoletos);
        lida.open(QIODevice::ReadOnly);
        bs::Remessa r = bs::LeRemessa(lida.readAll());
        const bs::TituloRemessa modelo = r.titulos.value(0);
        const QString nossoModelo = QString::number(kModelo);
        if (r.titulos.size() != 1 || !modelo.nossoNumero.endsWith(nossoModelo)) {
            std::printf("FAILED: the model's remittance holds %lld titles, nosso número %s\n",
                qlonglong(r.titulos.size()), qPrintable(modelo.nossoNumero));
            return 1;
        }
        r.titulos.clear();
        for (int i = 0; i < total; ++i) {
            bs::TituloRemessa t = modelo;
            t.seuNumero = QString::number(kPrimeiro + i);
            t.nossoNumero = modelo.nossoNumero.left(modelo.nossoNumero.size() - nossoModelo.size())
                + QString::number(kPrimeiroBoleto + i);
            r.titulos << t;
        }
        QFile f(arquivo);
        f.open(QIODevice::WriteOnly);
        f.write(bs::GeraRetorno(
            r,
            [](const bs::TituloRemessa&, int) {
                bs::Desfecho d;
                d.credito = QDate(2026, 12, 22);
                return d;
            },
            QDate(2026, 12, 21)));
    }

    TfrmFinArquivoRetorno tela;
    tela.show();
    QApplication::processEvents();
    tela.lcbContaCorrente->setCurrentIndex(
        tela.lcbContaCorrente->findText(QStringLiteral("Banco do Brasil - Cobrança")));
    tela.lcbTipoMovimento->setCurrentIndex(tela.lcbTipoMovimento->findText(QStringLiteral("Baixa")));
    tela.edtCaminhoArquivo->setText(arquivo);
    auto confere = [&] {
        qv::data::TClientDataSet* t = tela.Tabela();
        int achados = 0;
        t->DisableControls(); // the grid is not scrolled to each row read back
        for (t->First(); !t->Eof(); t->Next())
            if (t->FieldByName(CamposRetorno::PKReferencia)->AsInteger() >= kPrimeiro
                && t->FieldByName(QStringLiteral("SELECIONADO"))->AsString() == QLatin1String("S"))
                ++achados;
        t->First();
        t->EnableControls();
        if (achados != total || t->RecordCount() != total || !caixas.texts().isEmpty()) {
            std::printf("FAILED: the return listed %d rows, %d of them matched and ticked, for %ld titles (%s)\n",
                t->RecordCount(), achados, total, qPrintable(caixas.texts().join(QLatin1Char('|'))));
            ++errados;
        }
    };

    TsmFinanceiroClient proxy(demo.main.sqlDataSnap.DBXConnection());
    // B: the title's packet of every record, as GetDadosTitulo gives it, decoded
    // (the screen needs the title's values: its code, amounts, due and
    // settlement dates) by the platform's packet reader into typed values, the
    // plainest decoding there is of that packet: no dataset, no grid, no file.
    auto dadosTitulos = [&](bool decodifica) {
        int achados = 0;
        const double t0 = qvbench::now();
        for (int i = 0; i < total; ++i) {
            QString texto;
            if (!proxy.GetDadosTitulo(Sessao.CliCodigo, kPrimeiro + i, texto))
                continue;
            if (!decodifica) {
                ++achados;
                continue;
            }
            const qv::data::DataPacket p = qv::data::parseXmlPacket(texto);
            if (p.rows.size() == 1 && p.rows[0].values.value(0).toInt() == kPrimeiro + i)
                ++achados;
        }
        const double t = qvbench::now() - t0;
        if (achados != total) {
            std::printf("FAILED: GetDadosTitulo found %d of %ld titles\n", achados, total);
            ++errados;
        }
        return t;
    };
    auto decodificados = [&] { return dadosTitulos(true); };
    auto processar = [&] {
        caixas.clear();
        const double t0 = qvbench::now();
        tela.btnProcessarClick();
        QApplication::processEvents();
        const double t = qvbench::now() - t0;
        confere();
        return t;
    };
    const qvbench::Ratios r = qvbench::interleaveMeasured(processar, decodificados, qvbench::pairCount(5));
    std::printf("titles generated: %ld, return records: %d\n", total, tela.Tabela()->RecordCount());
    const bool ok = qvbench::report("Processar (read, matched, listed) / GetDadosTitulo decoded", r, 1.3);
    // For reference, what the screen's path cannot do without: the one call of
    // every record (the match with the packet) made directly, beside B.
    const qvbench::Ratios chamadas = qvbench::interleaveMeasured(
        [&] {
            int achados = 0;
            const double t0 = qvbench::now();
            for (int i = 0; i < total; ++i) {
                int categoria = 0, conta = 0, centro = 0;
                QString texto;
                if (proxy.FaturaExiste(Sessao.NucCodigo, QString::number(kPrimeiro + i),
                        QString::number(kPrimeiroBoleto + i), categoria, conta, centro, texto)
                    && !texto.isEmpty())
                    ++achados;
            }
            const double t = qvbench::now() - t0;
            if (achados != total) {
                std::printf("FAILED: FaturaExiste found %d of %ld titles with their packets\n", achados, total);
                ++errados;
            }
            return t;
        },
        decodificados, qvbench::pairCount(5));
    qvbench::note("FaturaExiste (with the packet) / GetDadosTitulo decoded", chamadas);
    // For reference too: the screen against the calls alone, their answers not
    // decoded (the baseline before it decoded them).
    const qvbench::Ratios semDecodificar = qvbench::interleaveMeasured(
        processar, [&] { return dadosTitulos(false); }, qvbench::pairCount(5));
    qvbench::note("Processar / GetDadosTitulo not decoded", semDecodificar);
    tela.close();
    DefineContextoAssinatura({});
    dmArqFinanceiro = nullptr;
    dmArqConsulta = nullptr;
    dmArqCadastroGeral = nullptr;
    return ok && errados == 0 ? 0 : 1;
}
