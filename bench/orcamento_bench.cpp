// The quote screen ("Orçamento") against the stand-in in this process over
// loopback HTTP: a quote with --size=N service lines (200 by default), half as
// many instalments and one and a half times as many exam lines opened on its
// maintenance tab as the user opens it ("Editar", then "Produtos" with "Serviço"
// and "Exame": the pre-client's contacts, the sellers, the lines, the
// instalments and the totals) (A), against the same datasets opened directly
// through the commercial module (B), in interleaved pairs (target: at most 1.5
// times the baseline). A run whose screen did not show every line prints
// "FAILED" and exits 1. QUILVANE_BENCH_PAIRS sets the number of pairs.
#include "copiademo.h"
#include "core/main/subsistema.h"
#include "core/session/sessao.h"
#include "core/util/mensagens.h"
#include "finance/comercial/orcamento/cadorcamento.h"
#include "finance/comercial/orcamento/examesorcamento.h"
#include "finance/comercial/orcamento/servicosorcamento.h"
#include "finance/datamodules/ArqComercial.h"
#include "finance/subsistema.h"
#include "pairs.h"
#include "platform/data/dataset.h"
#include "platform/ui/controls.h"
#include "platform/ui/dbgrid.h"
#include "platform/ui/pagecontrol.h"
#include "registry/subsistema.h"
#include "servidordemo.h"

#include <QApplication>

#include <cstdio>

namespace {

constexpr int kOrcamento = 1000000; // the bench's quote
constexpr int kPrimeiro = 1000000; // its services, exams and instalments from this code on
constexpr int kPreCliente = 24001; // a demo pre-client with contacts

// The quote with n service lines (one-off), n/2 instalments and 3n/2 exam lines.
void preencheOrcamento(qv::appserver::Database& db, int n)
{
    db.exec(QStringLiteral("BEGIN"));
    for (int i = 0; i < n; ++i)
        qvbench::copia(db, QStringLiteral("SERVICO"),
            QStringLiteral("NUCCODIGO = 1 AND GRSCODIGO = 1 AND SERCODIGO = 1"),
            {{QStringLiteral("SERCODIGO"), QString::number(kPrimeiro + i)},
                {QStringLiteral("SERNOMEINTERNO"), QStringLiteral("'Serviço %1'").arg(i)}});
    for (int i = 0; i < n * 3 / 2; ++i)
        qvbench::copia(db, QStringLiteral("EXAME"), QStringLiteral("EXACODIGO = 506"),
            {{QStringLiteral("EXACODIGO"), QString::number(kPrimeiro + i)},
                {QStringLiteral("EXANOMECOMERCIAL"), QStringLiteral("'Exame %1'").arg(i)}});
    db.exec(QStringLiteral("INSERT INTO COMORCAMENTO (CDONUMERO, CDOANO, CDOREVISAO, NUCCODIGO, CEPCODIGO, USUCODIGO, "
                           "CDOPCFECHAMENTO, CDODESCRICAO, CDOTPEEMPRESA, CDODATAINCLUSAO) VALUES (?, '26', 0, 1, ?, "
                           "1, 10, 'Orçamento do bench', 1, '2026-12-01T00:00:00')"),
        {kOrcamento, kPreCliente});
    db.exec(QStringLiteral("INSERT INTO COMVENDORCAMENTO (NUCCODIGO, CVOATIVO, USUVENDCODIGO, CDONUMERO, CDOANO) "
                           "VALUES (1, 1, 24001, ?, '26')"),
        {kOrcamento});
    for (int i = 0; i < n; ++i)
        db.exec(QStringLiteral("INSERT INTO COMORCAMENTOSERVICO (CDONUMERO, CDOANO, CDOREVISAO, NUCCODIGO, GRSCODIGO, "
                               "SERCODIGO, COSQUANTIDADE, COSVALOR, COSDESCONTO, COSFATTIPO, COSDESCCOBRANCA, "
                               "NUCCODIGODESTINO) VALUES (?, '26', 0, 1, 1, ?, 2, 15000, 0, 3, 'Única', 1)"),
            {kOrcamento, kPrimeiro + i});
    for (int i = 0; i < n / 2; ++i)
        db.exec(QStringLiteral("INSERT INTO COMORCAMENTOPAGAMENTO (OCPCODIGO, CDONUMERO, CDOANO, CDOREVISAO, "
                               "NUCCODIGO, COSTIPOCOBRANCA, OCPPARCELA, OCPVALOR, OCPFORMAPAGAMENTO) VALUES (?, ?, "
                               "'26', 0, 1, 'Única', ?, 10000, ?)"),
            {kPrimeiro + i, kOrcamento, i + 1, QDate(2027, 1, 1).addDays(i).toString(Qt::ISODate) + "T00:00:00"});
    for (int i = 0; i < n * 3 / 2; ++i)
        db.exec(QStringLiteral("INSERT INTO COMORCAMENTOEXAME (CDONUMERO, CDOANO, CDOREVISAO, NUCCODIGO, EXACODIGO, "
                               "COEVALOR, COEQUANTIDADE, COEDESCONTO, COETIPOCOBRANCA, NUCCODIGODESTINO) VALUES (?, "
                               "'26', 0, 1, ?, 5000, 1, 0, 'Unidade', 1)"),
            {kOrcamento, kPrimeiro + i});
    db.exec(QStringLiteral("COMMIT"));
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
    qv::ScopedMessageRecorder caixas; // every question answered Yes, every box recorded
    TdmArqComercial comercial;
    dmArqComercial = &comercial;
    preencheOrcamento(demo.server.db(), int(total));

    TfrmCadOrcamento tela;
    tela.show();
    QApplication::processEvents();
    tela.cbxTipoPesquisa->SetItemIndex(TfrmCadOrcamento::PorCodigo);
    tela.edtPesquisa->setText(QString::number(kOrcamento));
    tela.btnPesquisarClick(nullptr);
    int errados = 0;
    const int servicos = int(total), parcelas = int(total) / 2, exames = int(total) * 3 / 2;
    const auto confere = [&](const char* lado) {
        const int s = comercial.cdsOrcamentoServico->RecordCount();
        const int p = comercial.cdsParcelaOrcamentoServico->RecordCount();
        const int e = comercial.cdsOrcamentoExame->RecordCount();
        if (s != servicos || p != parcelas || e != exames) {
            std::printf("FAILED (%s): %d service lines, %d instalments, %d exam lines (%s)\n", lado, s, p, e,
                qPrintable(caixas.texts().join(u'|')));
            ++errados;
        }
    };
    // A: the maintenance tab as the user opens it (its steps, the widgets
    // updated), then its first paint on its own, then back to the list.
    std::vector<double> pinturas;
    const auto naTela = [&] {
        const double t0 = qvbench::now();
        tela.btnAlterarClick(nullptr);
        tela.pcOrcamento->SetActivePage(tela.tsProdutos);
        tela.pcProdutos->SetActivePage(tela.tsExame);
        const double t = qvbench::now() - t0;
        QApplication::processEvents();
        pinturas.push_back(qvbench::now() - t0);
        confere("tela");
        if (tela.abaServicos && tela.abaServicos->edtValorRestante->text() != QStringLiteral("R$ 50.000,00")
            && total == 200) {
            std::printf("FAILED: remaining value %s\n", qPrintable(tela.abaServicos->edtValorRestante->text()));
            ++errados;
        }
        tela.pcProdutos->SetActivePage(tela.tsServico);
        tela.btnCancelarClick(nullptr);
        QApplication::processEvents();
        return t;
    };
    // B: the same datasets opened directly.
    const auto direto = [&] {
        const double t0 = qvbench::now();
        comercial.cdsOrcamento->RefreshRecord();
        comercial.MontaSQLCadClienteContato(kPreCliente);
        comercial.cdsCadClienteContato->Open();
        comercial.cdsPesqVendedor->Close();
        comercial.cdsPesqVendedor->Open();
        comercial.MontaSQLVendOrcamento(kOrcamento, 1, 26);
        comercial.cdsVendOrcamento->Open();
        comercial.MontaSQLOrcamentoServico(kOrcamento, 26, 0, 1);
        comercial.cdsOrcamentoServico->Open();
        comercial.MontaSQLParcelaOrcamentoServico(kOrcamento, 26, 0, 1);
        comercial.cdsParcelaOrcamentoServico->Open();
        comercial.MontaSQLOrcamentoExame(kOrcamento, 26, 0, 1);
        comercial.cdsOrcamentoExame->Open();
        const double t = qvbench::now() - t0;
        confere("direto");
        return t;
    };
    std::vector<double> a, b;
    const qvbench::Ratios r = qvbench::interleaveMeasured(
        [&] {
            a.push_back(naTela());
            return a.back();
        },
        [&] {
            b.push_back(direto());
            return b.back();
        },
        qvbench::pairCount(21));
    std::printf("%d service lines, %d instalments, %d exam lines\n", servicos, parcelas, exames);
    const bool ok = qvbench::report("Maintenance tab on the screen / the datasets opened directly", r, 1.5);
    qvbench::note("The same with the tab's first paint / directly", qvbench::summarise(pinturas, b));
    if (errados)
        std::printf("FAILED: %d samples did not show every line\n", errados);
    tela.close();
    dmArqComercial = nullptr;
    return ok && errados == 0 ? 0 : 1;
}
