// The audiometric report of a company with --size=N audiometries (5,000 by
// default) over two years: the preview of "Visualizar" (the report row's model,
// the period's list, its three counts and charts, the template prepared to its
// last page), beside the same list reopened from the stand-in and a plain list
// template of its rows prepared, in interleaved pairs in the same run (target:
// at most 2 times the baseline). QUILVANE_BENCH_PAIRS sets the number of pairs.
#include "core/datamodules/ArqCadastroGeral.h"
#include "core/datamodules/ArqConsulta.h"
#include "core/main/subsistema.h"
#include "core/testing/servidordemo.h"
#include "core/util/assinatura.h"
#include "medicine/laudoaudiometrico/laudoaudiometrico.h"
#include "medicine/subsistema.h"
#include "pairs.h"
#include "platform/report/preview.h"
#include "platform/report/report.h"
#include "registry/subsistema.h"
#include "servidordemo.h"

#include <QApplication>
#include <QFile>

#include <cstdio>

namespace {

// The audiometries of company 1's four demo employees, a day apart from 2025 on,
// through every loss class.
void preencheAudiometrias(qv::appserver::Database& db, int total)
{
    // Eight suffixes for each of two ears give sixteen AUDVA columns, from AUDVAOD250H to
    // AUDVAOE8K. The value loop below counts to 16 and has to follow this table if it changes.
    static const char* const freqs[] = {"250H", "500H", "1K", "2K", "3K", "4K", "6K", "8K"};
    QString colunas = QStringLiteral("FEACODIGO, FUNCODIGO, PROCODIGO, FEADATA, AUDCODIGO, AUDTIPO, AUDMONITORAMENTO");
    // Seven entries for the seven fixed columns, but only five are bound: PROCODIGO and AUDCODIGO
    // are the literals 4 and 1. With the sixteen thresholds each row binds 21 values.
    QString marcas = QStringLiteral("?, ?, 4, ?, 1, ?, ?");
    for (const char* ouvido : {"OD", "OE"})
        for (const char* f : freqs) {
            colunas += QStringLiteral(", AUDVA%1%2").arg(QLatin1String(ouvido), QLatin1String(f));
            marcas += QStringLiteral(", ?");
        }
    const QString sql = QStringLiteral("INSERT INTO FUNEXAAUDIOMETRICO (%1) VALUES (%2)").arg(colunas, marcas);
    // One transaction around all the inserts, so that filling thousands of rows does not pay for a
    // commit per row.
    db.exec(QStringLiteral("BEGIN"));
    for (int i = 0; i < total; ++i) {
        // The dates repeat after 720 days: row 719 falls on 21 December 2026 and row 720 is back
        // on 1 January 2025. Every row therefore lies inside the period that the report and the
        // baseline ask for.
        QVariantList v{10000 + i, 1 + i % 4, QDate(2025, 1, 1).addDays(i % 720).startOfDay().toString(Qt::ISODate),
            i % 3, 1 + i % 3};
        for (int k = 0; k < 16; ++k)
            v << (10 + (i * 7 + k * 5) % 100) / 5 * 5;
        db.exec(sql, v);
    }
    db.exec(QStringLiteral("COMMIT"));
}

// The plain list: a single master band repeated per row, with eight memos side by side that fill a
// width of 718. The dataset name in the band and the memos must be the one the baseline registers.
const char* kLista = R"(<?xml version="1.0" encoding="utf-8"?>
<TfrxReport ReportOptions.Name="Lista">
  <TfrxReportPage Name="Page1" PaperSize="9">
    <TfrxMasterData Name="MasterData1" Top="0" Height="20" DataSetName="dsHistoricoAudiometria">
      <TfrxMemoView Name="M1" Left="0" Top="0" Width="190" Height="20" Font.Size="7" Frame.Typ="15" StretchMode="smActualHeight" WordWrap="True" Text="[dsHistoricoAudiometria.&quot;FUNNOME&quot;]"/>
      <TfrxMemoView Name="M2" Left="190" Top="0" Width="62" Height="20" Font.Size="7" Frame.Typ="15" Text="[dsHistoricoAudiometria.&quot;DATA&quot;]"/>
      <TfrxMemoView Name="M3" Left="252" Top="0" Width="36" Height="20" Font.Size="7" Frame.Typ="15" Text="[dsHistoricoAudiometria.&quot;IDADE&quot;]"/>
      <TfrxMemoView Name="M4" Left="288" Top="0" Width="100" Height="20" Font.Size="7" Frame.Typ="15" Text="[dsHistoricoAudiometria.&quot;SETNOME&quot;]"/>
      <TfrxMemoView Name="M5" Left="388" Top="0" Width="70" Height="20" Font.Size="7" Frame.Typ="15" Text="[dsHistoricoAudiometria.&quot;TIPOEXAME&quot;]"/>
      <TfrxMemoView Name="M6" Left="458" Top="0" Width="100" Height="20" Font.Size="7" Frame.Typ="15" StretchMode="smActualHeight" WordWrap="True" Text="[dsHistoricoAudiometria.&quot;CLASSIFICACAOOD&quot;]"/>
      <TfrxMemoView Name="M7" Left="558" Top="0" Width="100" Height="20" Font.Size="7" Frame.Typ="15" StretchMode="smActualHeight" WordWrap="True" Text="[dsHistoricoAudiometria.&quot;CLASSIFICACAOOE&quot;]"/>
      <TfrxMemoView Name="M8" Left="658" Top="0" Width="60" Height="20" Font.Size="7" Frame.Typ="15" StretchMode="smActualHeight" WordWrap="True" Text="[dsHistoricoAudiometria.&quot;TIPO&quot;]"/>
    </TfrxMasterData>
  </TfrxReportPage>
</TfrxReport>
)";

} // namespace

int main(int argc, char** argv)
{
    const long total = qvbench::sizeArg(argc, argv, "QUILVANE_BENCH_SIZE", 5000);
    QApplication app(argc, argv);
    qvbench::EmpresasDemo demo(0);
    preencheAudiometrias(demo.server.db(), int(total));
    // The model comes first because the report row below refers to it by MODCODIGO 1. The quotes
    // in the RTF escapes are doubled for SQL; what is stored is \'e7 and \'e3, the two accented
    // letters.
    demo.server.db().exec(QStringLiteral(
        "INSERT INTO RELAUDIOMETRICOMODELO (MODCODIGO, NUCCODIGO, MODNOME, MODINTRODUCAO) VALUES (1, 1, 'Padrão', "
        "'{\\rtf1\\ansi Introdu\\''e7\\''e3o.}')"));
    // The period here is the same as the baseline's DATAINICIAL and DATAFINAL, so both sides list
    // the same audiometries. Change them together.
    demo.server.db().exec(QStringLiteral(
        "INSERT INTO LAUDOAUDIOMETRICO (LAUDOCODIGO, NUCCODIGO, EMPCODIGO, AUDRAZAOSOCIAL, AUDENDCIDADE, AUDCODIGO, "
        "AUDDATAINICIAL, AUDDATAFINAL, MODCODIGO) VALUES (1, 1, 1, 'Metalúrgica Exemplo Ltda', 'São Paulo', 1, "
        "'2025-01-01T00:00:00', '2026-12-31T00:00:00', 1)"));
    DefineContextoAssinatura(qvtest::AssinaturaDoServidor(&demo.main));
    // The global pointers refer to modules on main's stack; they are set back to null at the end,
    // before these objects go away.
    TdmArqCadastroGeral cadastro;
    dmArqCadastroGeral = &cadastro;
    TdmArqConsulta consulta;
    dmArqConsulta = &consulta;
    qv::core::RegistraSubsistema();
    qv::registry::RegistraSubsistema();
    qv::medicine::RegistraSubsistema();

    // The search is done once, outside the timing; each timed run then starts from the report row
    // already found.
    TfrmLaudoAudiometricoCadastro tela;
    tela.show();
    tela.cbxTipoPesquisa->setCurrentIndex(0);
    tela.edtPesquisa->setText(QStringLiteral("1"));
    tela.btnPesquisar->click();
    int paginas = 0;
    // Stands in for the user at the preview. While pages are still being prepared it leaves the
    // window alone; afterwards it notes the page count and accepts, which lets the click handler
    // return. Accepting earlier would cut the last pages out of the measured time.
    qv::report::setPreviewHook([&](qv::report::PreviewWindow& w) {
        if (w.preparing())
            return;
        paginas = w.pageCount();
        w.accept();
    });

    QTemporaryDir pasta;
    const QString lista = pasta.filePath(QStringLiteral("lista.fr3"));
    {
        // The inner scope closes the file, and so flushes it, before the baseline loads it from
        // disk.
        QFile f(lista);
        f.open(QIODevice::WriteOnly);
        f.write(kLista);
    }
    int paginasLista = 0;
    // The dataset is closed before its parameters are set, so that Open fetches the list again on
    // each run instead of reusing the rows the previous run left. The report is also new each
    // time, so loading the template is part of the baseline's time.
    auto baseline = [&] {
        qv::data::TClientDataSet* h = dmArqConsulta->DataSet(QStringLiteral("cdsHistoricoAudiometrico"));
        h->Close();
        h->Params().ParamByName(QStringLiteral("EMPCODIGO")).SetValue(1);
        h->Params().ParamByName(QStringLiteral("POSCODIGO")).SetValue(0);
        h->Params().ParamByName(QStringLiteral("DATAINICIAL")).SetValue(QDate(2025, 1, 1));
        h->Params().ParamByName(QStringLiteral("DATAFINAL")).SetValue(QDate(2026, 12, 31));
        h->Open();
        qv::report::Report r;
        r.loadFromFile(lista);
        r.registerDataSet(QStringLiteral("dsHistoricoAudiometria"), h);
        r.prepare();
        paginasLista = r.pageCount();
    };
    const int pairs = qvbench::pairCount(5);
    const auto ratios = qvbench::interleave([&] { tela.btnVisualizarClick(); }, baseline, pairs);
    // Both page counts are those of the last run, since each run overwrites them.
    std::printf(
        "%ld audiometries: report %d pages, plain list %d pages, %d pairs\n", total, paginas, paginasLista, pairs);
    const bool ok = qvbench::report("Visualizar (audiometric report) / plain list template", ratios, 2.0, true);
    // The hook holds a reference to paginas, a local of main, so it is removed before main
    // returns.
    qv::report::setPreviewHook(nullptr);
    tela.close();
    dmArqConsulta = nullptr;
    dmArqCadastroGeral = nullptr;
    DefineContextoAssinatura({});
    (void)ok;
    // The verdict is printed only; a missed target does not change the exit code.
    return 0;
}
