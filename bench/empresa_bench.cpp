// The company search over 100,000 companies on the stand-in server (in this
// process, over loopback HTTP): "Pesquisar" in the company search dialog until
// its grid has painted the first rows, beside the stand-in's own work for the
// same request (the provider's query and packet, called in-process) in the same
// run, interleaved in pairs (target: the client at most 1.5 times the stand-in).
// Prints the medians per search kind.
#include "core/datamodules/ArqConsulta.h"
#include "core/datamodules/ArqMain.h"
#include "core/session/sessao.h"
#include "core/testing/nivelacesso.h"
#include "pairs.h"
#include "platform/catalog/builtin.h"
#include "platform/data/dataset.h"
#include "platform/remote/connection.h"
#include "platform/ui/controls.h"
#include "platform/ui/dbgrid.h"
#include "registry/pesquisas/empresapesquisa.h"
#include "server/appserver/appserver.h"
#include "servidordemo.h"

#include <QApplication>
#include <QJsonArray>
#include <QJsonObject>

#include <cstdio>

int main(int argc, char** argv)
{
    const long total = qvbench::sizeArg(argc, argv, "QUILVANE_BENCH_EMPRESAS", 100000);
    QApplication app(argc, argv);
    qvbench::EmpresasDemo demo(total);
    qv::appserver::AppServer& server = demo.server;
    TdmArqConsulta consulta;
    dmArqConsulta = &consulta;

    TfrmEmpresaPesquisa form;
    form.resize(900, 600);
    form.show();
    QApplication::processEvents();

    struct Busca {
        const char* nome;
        int tipo; // the dialog's kind
        const char* texto;
        int tipoServidor; // TIPOPARAMETRO of the query module's provider
        const char* parametro;
    } buscas[] = {
        {"razão social, one word (rare)", TfrmEmpresaPesquisa::RazaoSocial, "4242", 1, "EMPRAZAOSOCIAL"},
        {"razão social, two words", TfrmEmpresaPesquisa::RazaoSocial, "Laticínios Aurora", 1, "EMPRAZAOSOCIAL"},
        {"razão social, common word", TfrmEmpresaPesquisa::RazaoSocial, "Comércio", 1, "EMPRAZAOSOCIAL"},
        {"trade name", TfrmEmpresaPesquisa::Fantasia, "Serrana 99", 3, "EMPFANTASIA"},
        {"code", TfrmEmpresaPesquisa::Codigo, "51234", 2, "EMPCODIGO"},
    };
    const int pairs = qvbench::pairCount(15);
    std::printf("companies: %ld, pairs: %d\n", total, pairs);
    for (const Busca& b : buscas) {
        int linhas = 0;
        auto cliente = [&] {
            form.cbxPesquisa->setCurrentIndex(b.tipo);
            form.edtPesquisa->setText(QString::fromUtf8(b.texto));
            form.btnPesquisar->click();
            form.grdDados->viewport()->repaint(); // the first rows painted
            linhas = form.grdDados->model()->rowCount();
        };
        const QJsonValue valor = b.tipoServidor == 2 ? QJsonValue(QString::fromUtf8(b.texto).toInt())
                                                     : QJsonValue(QString::fromUtf8(b.texto));
        const QJsonArray params{qvbench::parametro("NUCCODIGO", "integer", 1),
            qvbench::parametro("TIPOPARAMETRO2", "integer", 2),
            qvbench::parametro("TIPOPARAMETRO", "integer", b.tipoServidor),
            qvbench::parametro("EMPRAZAOSOCIAL", "string", b.tipoServidor == 1 ? valor : QJsonValue()),
            qvbench::parametro("EMPCODIGO", "integer", b.tipoServidor == 2 ? valor : QJsonValue()),
            qvbench::parametro("EMPFANTASIA", "string", b.tipoServidor == 3 ? valor : QJsonValue()),
            qvbench::parametro("EMPCNPJ", "string", QJsonValue()), qvbench::parametro("USUCODIGO", "integer", 1),
            qvbench::parametro("TPEMPRESA", "integer", -1), qvbench::parametro("CLICODIGO", "integer", 1)};
        int linhasServidor = 0;
        auto servidor = [&] {
            const QJsonObject packet = server.providers().getRecords(QStringLiteral("TsmConsulta"),
                QStringLiteral("dspEmpresa"), params, -1, qv::appserver::CustomerScope::of(1));
            linhasServidor = packet.value(QStringLiteral("rows")).toArray().size();
        };
        const qvbench::Ratios r = qvbench::interleave(cliente, servidor, pairs);
        // The dialog's own dataset reopened with the parameters its search left
        // (the request, its round trip over loopback HTTP and the packet's
        // read, without the dialog and its grid), beside the dialog and beside
        // the stand-in's work.
        cliente();
        qv::data::TClientDataSet* ds = form.grdDados->DataSet();
        auto reabre = [&] {
            ds->Close();
            ds->Open();
        };
        const qvbench::Ratios rd = qvbench::interleave(cliente, reabre, pairs);
        const qvbench::Ratios rs = qvbench::interleave(reabre, servidor, pairs);
        std::printf("%-32s rows %5d/%5d  dialog %8.2f ms  stand-in %8.2f ms  ratio %.2fx (min %.2f, max %.2f; target "
                    "<= 1.5x) %s\n",
            b.nome, linhas, linhasServidor, r.medianA * 1e3, r.medianB * 1e3, r.median, r.min, r.max,
            r.median <= 1.5 ? "met" : "not met");
        std::printf("%-32s dialog / its dataset reopened %.2fx (%.2f..%.2f; %.3f / %.3f ms), reopened / stand-in "
                    "%.2fx (%.2f..%.2f; %.3f / %.3f ms)\n",
            "", rd.median, rd.min, rd.max, rd.medianA * 1e3, rd.medianB * 1e3, rs.median, rs.min, rs.max,
            rs.medianA * 1e3, rs.medianB * 1e3);
    }
    dmArqConsulta = nullptr;
    return 0;
}
