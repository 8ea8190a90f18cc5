// The company search of the risk-analysis list over 100,000 companies on the
// stand-in server (in this process, over loopback HTTP), the list fetching its
// companies in packets of 30: "Pesquisar" until the grid has painted the first
// rows, beside the stand-in's own query for that first packet (the provider
// called in-process), and "Pesquisar" followed by Ctrl+End until the grid has
// painted the last row, beside one fetch of the same rows in a single request,
// each pair in the same run, interleaved (targets: the first rows at most 1.5
// times the query, the end of the list at most 1.3 times the full fetch).
#include "core/datamodules/ArqConsulta.h"
#include "core/datamodules/ArqMain.h"
#include "core/session/sessao.h"
#include "core/testing/nivelacesso.h"
#include "pairs.h"
#include "platform/catalog/builtin.h"
#include "platform/data/dataset.h"
#include "platform/ui/controls.h"
#include "platform/ui/dbgrid.h"
#include "risk/datamodules/ArqAnaliseRisco.h"
#include "risk/lista/analiseriscocadastro.h"
#include "server/appserver/appserver.h"
#include "servidordemo.h"

#include <QApplication>
#include <QJsonArray>
#include <QJsonObject>
#include <QKeyEvent>

#include <cstdio>

int main(int argc, char** argv)
{
    const long total = qvbench::sizeArg(argc, argv, "QUILVANE_BENCH_EMPRESAS", 100000);
    QApplication app(argc, argv);
    qvbench::EmpresasDemo demo(total);
    qv::appserver::AppServer& server = demo.server;
    TdmArqAnaliseRisco risco;
    dmArqAnaliseRisco = &risco;
    // The list's company scroll lists the company's analyses, as in the program.
    TdmArqConsulta::TelaExiste = [](const QString& t) { return t == QLatin1String("TfrmAnaliseRiscoCadastro"); };

    TfrmAnaliseRiscoCadastro form;
    form.resize(1100, 720);
    form.show();
    QApplication::processEvents();
    const int packet = risco.cdsEmpresa->PacketRecords;

    // A second dataset over the same provider and parameters, every row at once.
    qv::data::TClientDataSet inteiro;
    inteiro.SetRemoteServer(risco.cdsEmpresa->RemoteServer());
    inteiro.SetProviderName(risco.cdsEmpresa->ProviderName());

    struct Busca {
        const char* nome;
        const char* texto;
    } buscas[] = {
        {"razão social, two words", "Laticínios Aurora"},
        {"razão social, common word", "Comércio"},
        {"razão social, every company", ""},
    };
    const int pairs = qvbench::pairCount(9);
    std::printf("companies: %ld, packet: %d rows, pairs: %d\n", total, packet, pairs);
    for (const Busca& b : buscas) {
        const QString texto = QString::fromUtf8(b.texto);
        auto pesquisa = [&] {
            form.cbxTipoPesquisa->setCurrentIndex(TfrmAnaliseRiscoCadastro::RazaoSocial);
            form.edtPesquisa->setText(texto);
            form.btnPesquisar->click();
            form.dbgEmpresas->viewport()->repaint();
        };
        int primeiras = 0, todas = 0, linhasServidor = 0, linhasInteiro = 0;
        auto primeirasLinhas = [&] {
            pesquisa();
            primeiras = form.dbgEmpresas->model()->rowCount();
        };
        const QJsonArray params{qvbench::parametro("NUCCODIGO", "integer", 1),
            qvbench::parametro("TIPOPARAMETRO", "integer", 1), qvbench::parametro("EMPRAZAOSOCIAL", "string", texto),
            qvbench::parametro("EMPFANTASIA", "string", QJsonValue()),
            qvbench::parametro("EMPCODIGO", "integer", QJsonValue()), qvbench::parametro("CLICODIGO", "integer", 1),
            qvbench::parametro("USUCODIGO", "integer", 1), qvbench::parametro("EMPCNPJ", "string", QJsonValue())};
        auto consulta = [&] {
            const QJsonObject p = server.providers().getRecords(QStringLiteral("TsmAnaliseRisco"),
                QStringLiteral("dspEmpresa"), params, packet, qv::appserver::CustomerScope::of(1));
            linhasServidor = p.value(QStringLiteral("rows")).toArray().size();
        };
        const qvbench::Ratios r1 = qvbench::interleave(primeirasLinhas, consulta, pairs);

        auto fimDaLista = [&] {
            const double t0 = qvbench::now();
            pesquisa();
            QKeyEvent fim(QEvent::KeyPress, Qt::Key_End, Qt::ControlModifier);
            QApplication::sendEvent(form.dbgEmpresas, &fim);
            form.dbgEmpresas->viewport()->repaint();
            const double t = qvbench::now() - t0;
            todas = form.dbgEmpresas->model()->rowCount();
            return t;
        };
        auto completa = [&] {
            const double t0 = qvbench::now();
            inteiro.Close();
            inteiro.Params() = risco.cdsEmpresa->Params();
            inteiro.Open();
            const double t = qvbench::now() - t0;
            linhasInteiro = inteiro.RecordCount();
            return t;
        };
        const qvbench::Ratios r2 = qvbench::interleaveMeasured(fimDaLista, completa, pairs);
        // What the stand-in itself does for the end of the list: the first
        // packet's query, then the rest read from where that packet ended (the
        // provider runs its query again from there), both in-process.
        int linhasDuas = 0;
        auto duasConsultas = [&] {
            const QJsonObject p = server.providers().getRecords(QStringLiteral("TsmAnaliseRisco"),
                QStringLiteral("dspEmpresa"), params, packet, qv::appserver::CustomerScope::of(1));
            linhasDuas = p.value(QStringLiteral("rows")).toArray().size();
            const QJsonValue seguinte = p.value(QStringLiteral("next"));
            if (!seguinte.isUndefined() && !seguinte.isNull()) {
                const QJsonObject resto = server.providers().getNextPacket(QStringLiteral("TsmAnaliseRisco"),
                    QStringLiteral("dspEmpresa"), params, -1, seguinte, qv::appserver::CustomerScope::of(1));
                linhasDuas += resto.value(QStringLiteral("rows")).toArray().size();
            }
        };
        const qvbench::Ratios r3 = qvbench::interleave(
            [&] {
                pesquisa();
                QKeyEvent fim(QEvent::KeyPress, Qt::Key_End, Qt::ControlModifier);
                QApplication::sendEvent(form.dbgEmpresas, &fim);
                form.dbgEmpresas->viewport()->repaint();
            },
            duasConsultas, pairs);
        // And the single fetch's own query on the stand-in, for the same rows.
        auto umaConsulta = [&] {
            server.providers().getRecords(QStringLiteral("TsmAnaliseRisco"), QStringLiteral("dspEmpresa"), params, -1,
                qv::appserver::CustomerScope::of(1));
        };
        const qvbench::Ratios r4 = qvbench::interleave(duasConsultas, umaConsulta, pairs);
        std::printf("%-30s first rows %3d/%3d  list %8.2f ms  stand-in query %8.2f ms  ratio %.2fx (min %.2f, max "
                    "%.2f; target <= 1.5x) %s\n",
            b.nome, primeiras, linhasServidor, r1.medianA * 1e3, r1.medianB * 1e3, r1.median, r1.min, r1.max,
            r1.median <= 1.5 ? "met" : "not met");
        std::printf("%-30s end of list %6d/%6d  list %8.2f ms  full fetch %8.2f ms  ratio %.2fx (min %.2f, max "
                    "%.2f; target <= 1.3x) %s\n",
            b.nome, todas, linhasInteiro, r2.medianA * 1e3, r2.medianB * 1e3, r2.median, r2.min, r2.max,
            r2.median <= 1.3 ? "met" : "not met");
        std::printf("%-30s end of list %6d/%6d  list %8.2f ms  the stand-in's two queries %8.2f ms  ratio %.2fx (min "
                    "%.2f, max %.2f; reference)\n",
            b.nome, todas, linhasDuas, r3.medianA * 1e3, r3.medianB * 1e3, r3.median, r3.min, r3.max);
        std::printf(
            "%-30s the stand-in's two queries / its one query for every row: %8.2f / %8.2f ms, %.2fx (min %.2f, "
            "max %.2f; reference)\n",
            b.nome, r4.medianA * 1e3, r4.medianB * 1e3, r4.median, r4.min, r4.max);
        std::fflush(stdout);
    }
    TdmArqConsulta::TelaExiste = nullptr;
    dmArqAnaliseRisco = nullptr;
    return 0;
}
