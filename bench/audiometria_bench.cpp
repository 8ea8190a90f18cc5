// The audiometry printing dialog over 200 audiometries of the demo's employees
// (the stand-in in this process, over loopback HTTP), "Gerar PDF" for every row,
// timed per PDF, beside one ImprimirAudiometriaGrafico PDF of one of those rows,
// in interleaved pairs in the same run (target: at most 1.3 times the baseline).
// QUILVANE_BENCH_PAIRS sets the number of pairs.
#include "core/datamodules/ArqCadastroGeral.h"
#include "core/datamodules/ArqConsulta.h"
#include "core/main/subsistema.h"
#include "medicine/datamodules/ArqClinico.h"
#include "medicine/impressao/ImpressaoAudiometria.h"
#include "medicine/subsistema.h"
#include "pairs.h"
#include "platform/data/dataset.h"
#include "platform/ui/controls.h"
#include "platform/ui/dbgrid.h"
#include "registry/subsistema.h"
#include "servidordemo.h"

#include <QApplication>
#include <QDir>
#include <QItemSelectionModel>
#include <QRadioButton>
#include <QTemporaryDir>

#include <cstdio>

namespace {

// The in-process server is configured with this pair and the client connects with it, so both must
// use the same constants.
const char* kUser = "bench";
const char* kPassword = "bench-only";
constexpr int kLinhas = 200;

// A sheet with the two audiograms and a few of the variables.
const char* kModelo = R"(<?xml version="1.0" encoding="utf-8" standalone="no"?>
<TfrxReport Version="5.0" ReportOptions.Name="Audiometria">
  <Datasets><item DataSetName="dsGrafAudiometria"/><item DataSetName="dsFuncionarioAudio"/></Datasets>
  <Variables><item Name="AudNome" Value="''"/><item Name="FeaData" Value="''"/><item Name="AudODGrau" Value="''"/><item Name="AudOEGrau" Value="''"/></Variables>
  <TfrxReportPage Name="Page1" PaperWidth="210" PaperHeight="297" PaperSize="9" LeftMargin="10" RightMargin="10" TopMargin="10" BottomMargin="10">
    <TfrxReportTitle Name="Cabecalho" Top="16" Width="718" Height="560">
      <TfrxMemoView Name="Funcionario" Left="0" Top="0" Width="718" Height="18" Font.Name="Arial" Font.Height="-12" Text="[dsFuncionarioAudio.&quot;FUNNOME&quot;] [FeaData] [AudNome]"/>
      <TfrxMemoView Name="Grau" Left="0" Top="20" Width="718" Height="18" Font.Name="Arial" Font.Height="-12" Text="OD: [AudODGrau] OE: [AudOEGrau]"/>
      <TfrxPictureView Name="GrafOD" Left="0" Top="50" Width="324" Height="308" DataSetName="dsGrafAudiometria" DataField="GRAFOD"/>
      <TfrxPictureView Name="GrafOE" Left="360" Top="50" Width="324" Height="308" DataSetName="dsGrafAudiometria" DataField="GRAFOE"/>
    </TfrxReportTitle>
  </TfrxReportPage>
</TfrxReport>)";

} // namespace

// Seeds the server's database directly, opens the data modules and the dialog against it, then
// times the dialog and the single print in turns. The order matters: the report and the rows must
// be in the database before the list is opened.
int main(int argc, char** argv)
{
    // Must come before QApplication, which chooses its platform when built. A value set by the
    // caller is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    qv::core::RegistraSubsistema();
    qv::registry::RegistraSubsistema();
    qv::medicine::RegistraSubsistema();
    QTemporaryDir temp;
    // Points TEMP into a directory that is removed, with its contents, when temp is destroyed.
    qputenv("TEMP", temp.path().toLocal8Bit());
    qv::appserver::AppServer server(qvbench::configDemo(kUser, kPassword), qv::catalog::builtin());
    server.start();
    auto& db = server.db();
    // Removing the report first leaves exactly one record of that name, holding the sheet above.
    // Its code is the highest one plus 1, or 1 in an empty table.
    db.exec(QStringLiteral("DELETE FROM RELATORIO WHERE RELNOME = 'AudioGraf.fr3'"));
    db.exec(QStringLiteral("INSERT INTO RELATORIO (RELCODIGO, NUCCODIGO, RELNOME, RELDESCRICAO, RELRELATORIO) VALUES "
                           "((SELECT COALESCE(MAX(RELCODIGO), 0) + 1 FROM RELATORIO), NULL, 'AudioGraf.fr3', 'x', ?)"),
        {QByteArray(kModelo)});
    // One transaction around the inserts, so the database commits once and not 200 times.
    db.exec(QStringLiteral("BEGIN"));
    // Row i gets code 1000 + i, one of the employees 1 to 4 in turn and a day of its own: i = 5 is
    // code 1005, employee 2, 2025-01-06. The last row falls on 2025-07-19, well within the dates
    // asked for below.
    for (int i = 0; i < kLinhas; ++i)
        db.exec(QStringLiteral("INSERT INTO FUNEXAAUDIOMETRICO (FEACODIGO, FUNCODIGO, PROCODIGO, FEADATA, AUDVAOD1K, "
                               "AUDVAOD4K, AUDVAOE2K, AUDVOOD1K) VALUES (?, ?, 4, ?, 30, 55, 80, 20)"),
            {1000 + i, 1 + i % 4,
                QDate(2025, 1, 1).addDays(i).startOfDay().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss"))});
    db.exec(QStringLiteral("COMMIT"));

    TdmArqMain main;
    qvbench::conectaDemo(main, server.httpPort(), kUser, kPassword);
    Sessao.PatCodigo = 1;
    // The global pointers refer to objects on this stack, so they are set before the list and the
    // dialog are used and cleared at the end of main.
    TdmArqCadastroGeral cadastro;
    dmArqCadastroGeral = &cadastro;
    TdmArqConsulta consulta;
    dmArqConsulta = &consulta;
    TdmArqClinico clinico;
    dmArqClinico = &clinico;

    qv::data::TClientDataSet* lista = consulta.DataSet(QStringLiteral("cdsAudioGrafico"));
    lista->Params().ParamByName(QStringLiteral("NUCCODIGO")).SetAsInteger(1);
    lista->Params().ParamByName(QStringLiteral("DATAINICIAL")).SetAsDateTime(QDate(2024, 1, 1).startOfDay());
    lista->Params().ParamByName(QStringLiteral("DATAFINAL")).SetAsDateTime(QDate(2027, 1, 1).startOfDay());
    lista->Params().ParamByName(QStringLiteral("TIPOPARAMETRO1")).SetAsInteger(1);
    lista->Params().ParamByName(QStringLiteral("TIPOPARAMETRO2")).SetAsInteger(1);
    lista->Open();
    // The number of rows really listed, not kLinhas: it divides the dialog's time and is the
    // number of PDFs expected.
    const int linhas = lista->RecordCount();

    TfrmDlgImpAudiometriaGrafico dlg;
    // Showing the dialog and handling its pending events here keeps that work out of the first
    // timed pass.
    dlg.show();
    QApplication::processEvents();
    dlg.rbGerarPDF->setChecked(true);
    // A folder for the dialog's PDFs alone, since its files are counted at the end. The baseline's
    // um.pdf stays outside it.
    const QString pasta = temp.filePath(QStringLiteral("pdf"));
    QDir().mkpath(pasta);
    dlg.edtCaminho->SetText(pasta);
    const QDate dia(2025, 1, 1);
    const QString um = temp.filePath(QStringLiteral("um.pdf"));

    const qvbench::Ratios r = qvbench::interleaveMeasured(
        [&] {
            // Runs before the clock starts, so only the generation is timed. The result is the
            // time per PDF; max keeps an empty list from dividing by zero.
            dlg.btnTodosClick();
            const double t0 = qvbench::now();
            dlg.btnGerarAudiometriaClick();
            return (qvbench::now() - t0) / std::max(1, linhas);
        },
        [&] {
            // The baseline prints the row of i = 0: employee 1 on 2025-01-01.
            const double t0 = qvbench::now();
            ImprimirAudiometriaGrafico(1, QStringLiteral("P"), um, dia);
            return qvbench::now() - t0;
        },
        qvbench::pairCount(3));
    // All passes write to the same folder, so with several pairs the count equals linhas only if a
    // later pass reuses the file names of the one before.
    const int pdfs = int(QDir(pasta).entryList(QDir::Files).size());
    std::printf("rows: %d, PDFs written: %d\n", linhas, pdfs);
    // A dialog time of 26 ms per PDF against 20 ms for the single print is a ratio of 1.3, right
    // at the limit.
    const bool ok = qvbench::report("dialog per PDF (200 rows) / one ImprimirAudiometriaGrafico", r, 1.3);
    dmArqClinico = nullptr;
    dmArqConsulta = nullptr;
    dmArqCadastroGeral = nullptr;
    // Here a missed target fails the run, and so does a number of PDFs other than the number of
    // rows.
    return ok && pdfs == linhas ? 0 : 1;
}
