// The NFS-e issuing screen ("Emissão de Nota Fiscal") against the stand-ins in
// this process (the application server over loopback HTTP, the municipal NFS-e
// service over HTTPS with the núcleo's A1 certificate made here): --size=N
// marked RPS (100 by default) sent by "Emitir NFSe" on the screen's worker (A,
// timed per RPS), beside the same screen sending one marked RPS (B), in
// interleaved pairs in the same run (target: A at most 2 times B). Each sample
// sends RPS of a series of its own, inserted untimed, so that the service
// issues every note afresh. A run that leaves an RPS without its note, or a
// note issued twice, prints "FAILED" and exits 1. QUILVANE_BENCH_PAIRS sets the
// number of pairs.
#include "core/datamodules/ArqConsulta.h"
#include "core/main/subsistema.h"
#include "core/testing/servidordemo.h"
#include "core/util/assinatura.h"
#include "core/util/mensagens.h"
#include "finance/catalog/ArqFinanceiro.h"
#include "finance/datamodules/ArqFinanceiro.h"
#include "finance/nfse/emissao/emissaonota.h"
#include "finance/subsistema.h"
#include "pairs.h"
#include "platform/data/dataset.h"
#include "platform/sys/clock.h"
#include "platform/xml/testing/autoridadeteste.h"
#include "registry/subsistema.h"
#include "resources/nfse/nfse.h"
#include "server/nfse-standin/nfsestandin.h"
#include "servidordemo.h"

#include <QApplication>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>

#include <cstdio>
#include <mutex>

namespace {

namespace nf = catalogo::ArqFinanceiro;

const QString kCnpjDemo = QStringLiteral("11222333000181");
constexpr int kPrimeiroRps = 32100; // the bench's RPS numbers, one series per sample

} // namespace

int main(int argc, char** argv)
{
    const long total = qvbench::sizeArg(argc, argv, "QUILVANE_BENCH_SIZE", 100);
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    const QString testca = QStringLiteral(QUILVANE_TESTCA_DIR "/");
    qputenv("QUILVANE_CA_BUNDLE", (testca + QStringLiteral("ca.pem")).toLocal8Bit());
    QApplication app(argc, argv);
    qv::xml::teste::AutoridadeTeste autoridade(QStringLiteral("NUCLEO DEMONSTRACAO:") + kCnpjDemo);
    if (!autoridade.pronta()) {
        std::printf("FAILED: openssl not available for the test certificate\n");
        return 1;
    }
    qv::core::RegistraSubsistema();
    qv::registry::RegistraSubsistema();
    qv::finance::RegistraSubsistema();
    qvbench::EmpresasDemo demo(0);
    DefineContextoAssinatura(qvtest::AssinaturaDoServidor(&demo.main));
    qv::appserver::AppServer& servidor = demo.server;
    auto executa = [&](const QString& sql, const QVariantList& v = {}) {
        std::lock_guard<std::recursive_mutex> trava(servidor.dbMutex());
        servidor.db().exec(sql, v);
    };
    auto banco = [&](const QString& sql, const QVariantList& v = {}) {
        std::lock_guard<std::recursive_mutex> trava(servidor.dbMutex());
        return servidor.db().scalar(sql, v);
    };

    QTemporaryDir dir;
    const QString pfx = dir.filePath(QStringLiteral("nucleo.pfx"));
    {
        QFile f(pfx);
        if (!f.open(QIODevice::WriteOnly))
            return 1;
        f.write(autoridade.pfx(QStringLiteral("valido")));
    }
    qv::standin::NFSeStandin servico;
    servico.setConsultasEmProcesso(0);
    if (servico.start(testca + QStringLiteral("server.pem"), testca + QStringLiteral("server.key"), autoridade.caPem())
        <= 0) {
        std::printf("FAILED: the NFS-e stand-in did not start\n");
        return 1;
    }
    const QString esquemas = dir.filePath(QStringLiteral("Schemas"));
    if (!qv::resources::gravaEsquemasNFSe(esquemas) || !servico.gravaIni(esquemas + QStringLiteral("/ArqINI")))
        return 1;
    executa(QStringLiteral("UPDATE NUCLEO SET NUCNUMSERIECERTIFICADO = ?, NUCSENHACERTIFICADO = ?, NUCDIRXML = ?, "
                           "NUCDIRXMLSCHEMA = ?, NUCDIRXMLNOTA = ?, NUCDIRXMLRPS = ?, NUCAMBIENTENOTA = 'H', "
                           "NUCINSCMUNICIPAL = '998877', NUCCIDADE = 'Guarulhos', NUCESTADO = 'SP' "
                           "WHERE NUCCODIGO = 1"),
        {pfx, QString::fromLatin1(qv::xml::teste::AutoridadeTeste::senha()),
            dir.filePath(QStringLiteral("Salvar")) + '/', esquemas, dir.filePath(QStringLiteral("NFSe")) + '/',
            dir.filePath(QStringLiteral("RPS")) + '/'});

    qv::ScopedMessageRecorder caixas;
    TdmArqPesquisa pesquisa;
    dmArqPesquisa = &pesquisa;
    TdmArqFinanceiro financeiro;
    dmArqFinanceiro = &financeiro;

    // A series of its own for each sample, with `quantos` RPS dated today.
    int amostra = 0;
    auto preparaSerie = [&](int quantos) {
        const QString serie = QStringLiteral("B%1").arg(++amostra, 3, 10, QLatin1Char('0'));
        std::lock_guard<std::recursive_mutex> trava(servidor.dbMutex());
        auto& db = servidor.db();
        db.exec(QStringLiteral("BEGIN"));
        db.exec(QStringLiteral("INSERT INTO NUCRPSSERIE (NUCCODIGO, RPSSERIE, RPSNUMERO, SERTIPODOC) "
                               "VALUES (1, ?, ?, 'NFSe')"),
            {serie, kPrimeiroRps + quantos});
        QStringList colunas, valores;
        for (const QVariantList& c : db.query(QStringLiteral("PRAGMA table_info(RPS)"))) {
            const QString nome = c.value(1).toString();
            colunas << nome;
            if (nome.compare(QLatin1String("RPSNUMERO"), Qt::CaseInsensitive) == 0)
                valores << QStringLiteral("?");
            else if (nome.compare(QLatin1String("RPSSERIE"), Qt::CaseInsensitive) == 0)
                valores << QStringLiteral("'%1'").arg(serie);
            else if (nome.compare(QLatin1String("RPSEMISSAO"), Qt::CaseInsensitive) == 0)
                valores << QStringLiteral("?");
            else
                valores << nome;
        }
        const QString insere = QStringLiteral("INSERT INTO RPS (%1) SELECT %2 FROM RPS WHERE NUCCODIGO = 1 AND "
                                              "RPSNUMERO = 32101 AND RPSSERIE = 'NF28'")
                                   .arg(colunas.join(QLatin1Char(',')), valores.join(QLatin1Char(',')));
        const QDateTime hoje(qv::sys::Clock::today(), QTime(9, 0));
        for (int i = 0; i < quantos; ++i) {
            QVariantList v;
            for (const QString& c : colunas) {
                if (c.compare(QLatin1String("RPSNUMERO"), Qt::CaseInsensitive) == 0)
                    v << kPrimeiroRps + i;
                else if (c.compare(QLatin1String("RPSEMISSAO"), Qt::CaseInsensitive) == 0)
                    v << hoje.toString(Qt::ISODate);
            }
            db.exec(insere, v);
        }
        db.exec(QStringLiteral("COMMIT"));
        return serie;
    };

    TfrmEmissaoNota tela;
    tela.show();
    QApplication::processEvents();
    int errados = 0;
    // The screen's own send of every RPS of a new series, marked in the list;
    // the seconds from "Emitir NFSe" to the finish step.
    auto envia = [&](int quantos) {
        const QString serie = preparaSerie(quantos);
        tela.btnPesquisarClick();
        const nf::cdsEmissaoNota l(dmArqFinanceiro->cdsEmissaoNota);
        int marcadas = 0;
        for (l->First(); !l->Eof(); l->Next())
            if (l.RPSSERIE()->AsString() == serie) {
                l->Edit();
                l.SELECIONADO()->SetAsString(QStringLiteral("S"));
                l->Post();
                ++marcadas;
            }
        caixas.clear();
        const double t0 = qvbench::now();
        tela.actEmitirNFSeClick();
        while (tela.Enviando()) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
            QThread::usleep(200);
        }
        const double t = qvbench::now() - t0;
        const qint64 semNota = banco(QStringLiteral("SELECT COUNT(*) FROM RPS WHERE NUCCODIGO = 1 AND RPSSERIE = ? "
                                                    "AND RPSNOTA IS NULL"),
            {serie})
                                   .toLongLong();
        int notas = 0;
        for (const auto& n : servico.notas())
            notas += n.rpsSerie == serie;
        if (marcadas != quantos || semNota != 0 || notas != quantos || !tela.UltimoRelatorio().isEmpty()) {
            std::printf("FAILED: series %s: %d marked of %d, %lld without a note, %d notes issued (%s)\n",
                qPrintable(serie), marcadas, quantos, semNota, notas,
                qPrintable(tela.UltimoRelatorio().join(QLatin1Char('|'))));
            ++errados;
        }
        return t;
    };
    const int n = int(total);
    const qvbench::Ratios r
        = qvbench::interleaveMeasured([&] { return envia(n) / n; }, [&] { return envia(1); }, qvbench::pairCount(3));
    std::printf("RPS per send: %d (A) and 1 (B)\n", n);
    const bool ok = qvbench::report("Emitir NFSe per RPS, 100 marked / one marked", r, 2.0);
    tela.close();
    DefineContextoAssinatura({});
    dmArqFinanceiro = nullptr;
    dmArqPesquisa = nullptr;
    servico.stop();
    return ok && errados == 0 ? 0 : 1;
}
