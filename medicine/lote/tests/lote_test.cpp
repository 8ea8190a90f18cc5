// The batch documents of a company against the stand-in with its demo data:
// the ASOs of a period through the real screen, each PDF read back with
// pdftotext, the printer jobs through the printing seams.
#include "core/main/subsistema.h"
#include "core/registro/telas.h"
#include "core/report/dmarqrelatoriofast.h"
#include "core/session/sessao.h"
#include "core/util/mensagens.h"
#include "medicine/datamodules/ArqClinico.h"
#include "medicine/lote/asoperiodo.h"
#include "medicine/subsistema.h"
#include "medicine/testing/clinico.h"
#include "platform/data/dataset.h"
#include "platform/report/report.h"
#include "platform/sys/clock.h"
#include "platform/sys/desktop/desktop.h"
#include "platform/ui/controls.h"
#include "platform/ui/cxcontrols.h"
#include "platform/ui/dbgrid.h"
#include "platform/ui/pagecontrol.h"
#include "registry/pesquisas/empresapesquisa.h"
#include "registry/subsistema.h"
#include "registry/testing/modal.h"
#include "registry/testing/servidor.h"

#include <QDir>
#include <QFile>
#include <QPrinter>
#include <QProcess>
#include <QRadioButton>
#include <QTest>

#include <memory>

using qv::data::TClientDataSet;

namespace {

// The fixture's clock stands on this day and both date fields open on it. It lies years after
// March 2021, so a search finds the demo exams only once the period has been set.
const QDate kDia(2026, 12, 16);

// The "-" argument sends the text to standard output, and simplified() turns every run of spaces
// and line breaks into one space, so a phrase can be looked for whatever the page layout. If the
// tool does not start, the result is empty: a check that a text is absent needs a check beside it
// that another is present.
QString textoPdf(const QString& arquivo)
{
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), arquivo, QStringLiteral("-")});
    p.waitForFinished(30000);
    return QString::fromUtf8(p.readAllStandardOutput()).simplified();
}

// Answers the folder picker with whatever the test put in folder and keeps each title asked for.
// The other calls return fixed answers, so no document or program is opened on the machine.
struct Pasta : qv::sys::Desktop {
    QString folder;
    bool openDocument(const QString&) override { return true; }
    bool startProgram(const QString&, const QStringList&, const QString&) override { return true; }
    QString defaultPrinterName() override { return QStringLiteral("Laser"); }
    QString pickFolder(const QString& titulo, QWidget*) override
    {
        titulos << titulo;
        return folder;
    }
    QStringList titulos;
};

class Lote : public medicinetest::Clinico {
protected:
    Lote() : Clinico(QDateTime(kDia, QTime(10, 0))) { }
    void SetUp() override
    {
        medicinetest::Clinico::SetUp();
        // A fatal assertion in the base SetUp only leaves that function. Without this check the
        // inserts below would run on a half-built fixture.
        if (HasFatalFailure())
            return;
        // March 2021 at the metalworks: Pedro and Luciana, and Antônio of the
        // builder's, whose exam is not the metalworks' to list.
        exame(30, 3, "2021-03-05T00:00:00");
        exame(31, 4, "2021-03-10T00:00:00");
        exame(32, 5, "2021-03-12T00:00:00");
        // A folder below temp, not temp itself, so that a file escaping through ".." would land in
        // temp and be seen there.
        saida = std::make_unique<QDir>(temp.filePath(QStringLiteral("asos")));
        QDir().mkpath(saida->path());
    }
    void TearDown() override
    {
        // The printing test's hooks hold references to its local variables, which are gone by the
        // time TearDown runs. They must not stay set for the next test.
        qv::report::setPrintDialogHook(nullptr);
        qv::report::setPrinterSetupHook(nullptr);
        medicinetest::Clinico::TearDown();
    }
    // Writes straight to the server's database. A screen that has already searched keeps its old
    // rows until it searches again.
    void sql(const char* texto, const QVariantList& v = {}) { server->db().exec(QString::fromUtf8(texto), v); }
    // One date fills both date columns; only the key, the employee and the date differ from one
    // exam to another.
    void exame(int codigo, int funcionario, const char* data)
    {
        sql("INSERT INTO FUNEXAMECLINICO (FEACODIGO, FUNCODIGO, PROCODIGO, FEADATA, FEADATAREALIZADO, FEATIPOEXAME, "
            "FEARESULTADO) VALUES (?, ?, 2, ?, ?, 2, 1)",
            {codigo, funcionario, QString::fromLatin1(data), QString::fromLatin1(data)});
    }

    // The screen as the menu opens it, the metalworks picked through the company
    // search and the period of March 2021 searched.
    std::unique_ptr<TfrmImpressaoASOPeriodo> abre(bool pesquisa = true)
    {
        auto tela = qv::core::CriaTela(QStringLiteral("TfrmImpressaoASOPeriodo"));
        auto* f = qobject_cast<TfrmImpressaoASOPeriodo*>(tela.get());
        EXPECT_NE(f, nullptr);
        // Ownership passes from the general pointer to one of the screen's own type. The release
        // comes first so that a single owner deletes the screen.
        tela.release();
        std::unique_ptr<TfrmImpressaoASOPeriodo> out(f);
        f->show();
        if (!pesquisa)
            return out;
        // Set before the click that opens the company search: a modal dialog holds that click
        // until it closes, so the answer has to be waiting.
        registrotest::QuandoModal(QStringLiteral("frmEmpresaPesquisa"), [](QWidget* w) {
            auto* d = registrotest::Como<TfrmEmpresaPesquisa>(w);
            d->cbxPesquisa->setCurrentIndex(TfrmEmpresaPesquisa::RazaoSocial);
            d->edtPesquisa->setText(QStringLiteral("Metalúrgica Exemplo"));
            d->btnPesquisar->click();
            d->btnOK->click();
        });
        f->btnPesqEmpresa->click();
        f->edtDataInicial->SetDate(QDate(2021, 3, 1));
        f->edtDataFinal->SetDate(QDate(2021, 3, 31));
        f->btnPesquisar->click();
        return out;
    }
    // A click on a cell of the grid's row.
    static void clica(TfrmImpressaoASOPeriodo* f, int linha, int coluna)
    {
        // visualRect gives viewport coordinates, which is why the click goes to the viewport and
        // not to the grid itself.
        const QRect r = f->grdFuncionarios->visualRect(f->grdFuncionarios->model()->index(linha, coluna));
        QTest::mouseClick(f->grdFuncionarios->viewport(), Qt::LeftButton, {}, r.center());
    }
    QStringList log(TfrmImpressaoASOPeriodo* f) { return f->mmoLog->Lines(); }
    // Counts files only, sorted by name. A folder whose name ends in .pdf is not listed, which the
    // failure test relies on.
    QStringList arquivos() const { return saida->entryList(QDir::Files, QDir::Name); }
    // Joins title and text, as in "Atenção: Selecione uma empresa", so one comparison checks both
    // and also that no other box appeared.
    QStringList erros() const
    {
        QStringList t;
        for (const qv::MessageRequest& r : caixas.shown())
            t << r.caption + QStringLiteral(": ") + r.text;
        return t;
    }

    std::unique_ptr<QDir> saida;
    // Collects boxes for the whole test. Clear it between steps, or an earlier message counts
    // against a later check.
    qv::ScopedMessageRecorder caixas;
};

} // namespace

TEST_F(Lote, TheMenuOpensTheScreenThatNeedsACompanyAndTicksRows)
{
    auto f = abre(false);
    EXPECT_EQ(f->windowTitle(), "Impressão de ASOs por periodo");
    EXPECT_EQ(f->edtDataInicial->Date(), kDia);
    EXPECT_EQ(f->edtDataFinal->Date(), kDia);
    EXPECT_EQ(f->rdgTipo->SelectedCaption(), "PDF");

    // No company: the message, nothing searched.
    f->btnPesquisar->click();
    EXPECT_EQ(erros(), QStringList{"Atenção: Selecione uma empresa"});
    EXPECT_FALSE(f->cdsImpAso->Active());
    // Closed by hand first: assigning directly would build the second screen while the first was
    // still open.
    f.reset();

    caixas.clear();
    f = abre();
    EXPECT_TRUE(erros().isEmpty()) << erros().join('\n').toStdString();
    EXPECT_EQ(f->edtEmpRazaoSocial->text(), "Metalúrgica Exemplo Ltda");
    // Sorted by name, not by exam key: Luciana has exam 31 and Pedro exam 30. Row 0 is Luciana and
    // row 1 Pedro in the clicks below.
    EXPECT_EQ(coluna(f->cdsImpAso, "FUNNOME"), (QStringList{"Luciana Ferreira Costa", "Pedro Henrique Oliveira"}));
    EXPECT_EQ(coluna(f->cdsImpAso, "SELECIONADO"), (QStringList{"N", "N"}));

    // "Gerar" with nothing chosen writes nothing and logs nothing.
    f->edtCaminho->setText(saida->path());
    f->btnGerar->click();
    EXPECT_TRUE(log(f.get()).join("").isEmpty());
    EXPECT_TRUE(arquivos().isEmpty());
    // "Gerar" leaves the grid filtered to the chosen rows, here none, so the filter has to go
    // before there are rows to click.
    f->cdsImpAso->SetFiltered(false);

    // A click on any cell of a row toggles it; "Selecionar Todos" sets every row.
    clica(f.get(), 1, 2);
    EXPECT_EQ(coluna(f->cdsImpAso, "SELECIONADO"), (QStringList{"N", "S"}));
    clica(f.get(), 1, 0);
    EXPECT_EQ(coluna(f->cdsImpAso, "SELECIONADO"), (QStringList{"N", "N"}));
    clica(f.get(), 0, 0);
    EXPECT_EQ(coluna(f->cdsImpAso, "SELECIONADO"), (QStringList{"S", "N"}));
    f->chkSelecionarTodos->click();
    EXPECT_EQ(coluna(f->cdsImpAso, "SELECIONADO"), (QStringList{"S", "S"}));
    f->chkSelecionarTodos->click();
    EXPECT_EQ(coluna(f->cdsImpAso, "SELECIONADO"), (QStringList{"N", "N"}));
    f->grab().save(QStringLiteral("/tmp/h66-asoperiodo.png"));
}

TEST_F(Lote, OnePdfPerChosenEmployeeInsideTheChosenFolder)
{
    // A name typed with separators stays a file of the folder.
    sql("UPDATE FUNCIONARIO SET FUNNOME = 'Pedro/../../Oliveira' WHERE FUNCODIGO = 3");
    // An employee of the company without an exam, on the next free key.
    const int semExame = server->db()
                             .query(QStringLiteral("SELECT COALESCE(MAX(FUNCODIGO), 0) + 1 FROM FUNCIONARIO"))
                             .value(0)
                             .value(0)
                             .toInt();
    sql("INSERT INTO FUNCIONARIO (FUNCODIGO, EMPCODIGO, NUCCODIGO, FUNNOME) VALUES (?, 1, 1, 'Zé Sem Exame')",
        {semExame});
    auto f = abre();
    ASSERT_EQ(coluna(f->cdsImpAso, "FUNNOME"), (QStringList{"Luciana Ferreira Costa", "Pedro/../../Oliveira"}));

    // A blank or missing folder is refused before anything is written.
    Pasta pasta;
    // Declared after pasta so that it is destroyed first and the desktop never refers to an object
    // already gone.
    qv::sys::ScopedDesktop desktop(pasta);
    f->chkSelecionarTodos->click();
    for (const QString& caminho : {QString(), saida->filePath(QStringLiteral("nao-existe"))}) {
        caixas.clear();
        f->edtCaminho->setText(caminho);
        f->btnGerar->click();
        EXPECT_EQ(erros(), QStringList{"Atenção: Caminho inválido"}) << caminho.toStdString();
        EXPECT_TRUE(log(f.get()).join("").isEmpty());
    }
    // With a blank folder, a bare file name would end up in the working directory, so that is
    // where a stray PDF is looked for.
    EXPECT_TRUE(QDir::current().entryList({QStringLiteral("*.pdf")}, QDir::Files).isEmpty());

    // The folder button asks with its title and writes the folder with its separator.
    pasta.folder = saida->path();
    f->edtCaminho->Button->trigger();
    EXPECT_EQ(pasta.titulos, QStringList{"Selecione uma pasta"});
    EXPECT_EQ(f->edtCaminho->text(), QDir::toNativeSeparators(saida->path()) + QDir::separator());

    caixas.clear();
    f->btnGerar->click();
    EXPECT_TRUE(erros().isEmpty()) << erros().join('\n').toStdString();
    // Removing the slashes from "Pedro/../../Oliveira" leaves its two pairs of dots side by side,
    // hence four. The date is the exam's, not the clock's.
    EXPECT_EQ(
        arquivos(), (QStringList{"Luciana Ferreira Costa - 10-03-2021.pdf", "Pedro....Oliveira - 05-03-2021.pdf"}));
    EXPECT_TRUE(QDir(temp.path()).entryList({QStringLiteral("*.pdf")}, QDir::Files).isEmpty());
    const QString luciana = textoPdf(saida->filePath(QStringLiteral("Luciana Ferreira Costa - 10-03-2021.pdf")));
    EXPECT_TRUE(luciana.contains("Luciana Ferreira Costa")) << luciana.toStdString();
    EXPECT_FALSE(luciana.contains("Pedro")) << luciana.toStdString();
    EXPECT_TRUE(luciana.contains("Data do exame: 10/03/2021")) << luciana.toStdString();
    // Only the file name is cleaned; the certificate prints the name as registered.
    EXPECT_TRUE(textoPdf(saida->filePath(QStringLiteral("Pedro....Oliveira - 05-03-2021.pdf")))
                    .contains("Pedro/../../Oliveira"));
    EXPECT_EQ(log(f.get()),
        (QStringList{"ASO Luciana Ferreira Costa gerado com sucesso", "ASO Pedro/../../Oliveira gerado com sucesso"}));
    EXPECT_EQ(dmArqRelatorioFast, nullptr);
}

TEST_F(Lote, PrintingAsksForThePrinterOnceAndAGoneExamIsLogged)
{
    auto f = abre();
    // Three chosen rows; Luciana's exam is deleted after the search.
    exame(33, 1, "2021-03-20T00:00:00");
    // João's exam was added after the first search, so the list has to be read again before the
    // rows are ticked.
    f->btnPesquisar->click();
    ASSERT_EQ(coluna(f->cdsImpAso, "FUNNOME"),
        (QStringList{"João Carlos da Silva", "Luciana Ferreira Costa", "Pedro Henrique Oliveira"}));
    f->chkSelecionarTodos->click();
    // The row stays ticked in the screen's list while its exam is gone from the server, so the
    // miss shows only when that certificate is made.
    sql("DELETE FROM FUNEXAMECLINICO WHERE FEACODIGO = 31");

    int dialogos = 0, trabalhos = 0;
    QStringList impressos;
    qv::report::setPrintDialogHook([&](QPrinter&, QWidget*) {
        ++dialogos;
        return true;
    });
    // Turns each job into a numbered PDF that can be read back. Luciana's row starts no job, so
    // file 1 is João's and file 2 Pedro's.
    qv::report::setPrinterSetupHook([&](QPrinter& p) {
        p.setOutputFormat(QPrinter::PdfFormat);
        p.setOutputFileName(temp.filePath(QStringLiteral("impresso-%1.pdf").arg(++trabalhos)));
    });
    f->rdgTipo->Button(TfrmImpressaoASOPeriodo::Impressao)->click();
    f->edtCaminho->clear(); // no folder is needed for the printer
    f->btnGerar->click();
    EXPECT_TRUE(erros().isEmpty()) << erros().join('\n').toStdString();
    // One question serves all three chosen rows.
    EXPECT_EQ(dialogos, 1);
    for (int i = 1; i <= trabalhos; ++i)
        impressos << textoPdf(temp.filePath(QStringLiteral("impresso-%1.pdf").arg(i)));
    ASSERT_EQ(impressos.size(), 2);
    EXPECT_TRUE(impressos[0].contains("João Carlos da Silva"));
    EXPECT_TRUE(impressos[1].contains("Pedro Henrique Oliveira"));
    // A missing exam is logged in its place and the run goes on to Pedro, unlike a file that
    // cannot be written, which ends the run.
    EXPECT_EQ(log(f.get()),
        (QStringList{"ASO João Carlos da Silva gerado com sucesso",
            "Problemas em Gerar o ASO: Luciana Ferreira Costa - 10/03/2021",
            "ASO Pedro Henrique Oliveira gerado com sucesso"}));

    // The filter stays on: only the chosen rows until the next search. Untick
    // one and the next run leaves it out.
    EXPECT_TRUE(f->cdsImpAso->Filtered());
    // Unticking João under the filter takes his row out of view at once, leaving two.
    clica(f.get(), 0, 1);
    EXPECT_EQ(coluna(f->cdsImpAso, "FUNNOME"), (QStringList{"Luciana Ferreira Costa", "Pedro Henrique Oliveira"}));
    f->btnPesquisar->click();
    EXPECT_FALSE(f->cdsImpAso->Filtered());
    // The new search reads the server again: João returns unticked by any filter, and Luciana,
    // whose exam was deleted, is no longer listed.
    EXPECT_EQ(coluna(f->cdsImpAso, "FUNNOME"), (QStringList{"João Carlos da Silva", "Pedro Henrique Oliveira"}));
}

TEST(LoteArquivo, TheFileNameIsCleanedAndStaysInTheFolder)
{
    // The folder need not exist, since only the composed path is compared and nothing is written.
    const QString pasta = QDir::tempPath() + QStringLiteral("/lote");
    const QDate dia(2021, 3, 5);
    // In the last case "../../etc/passwd" loses its three slashes and becomes "....etcpasswd", a
    // plain name that can no longer climb out of the folder.
    struct Caso {
        const char* nome;
        const char* arquivo;
    } casos[] = {
        {"Ana Souza", "Ana Souza - 05-03-2021.pdf"},
        {"A/B\\C:D*E?F\"G<H>I|J", "ABCDEF\"GHIJ - 05-03-2021.pdf"},
        {"../../etc/passwd", "....etcpasswd - 05-03-2021.pdf"},
    };
    for (const Caso& c : casos) {
        const QString a = TfrmImpressaoASOPeriodo::ArquivoASO(pasta + "/", QString::fromUtf8(c.nome), dia);
        EXPECT_EQ(QDir::fromNativeSeparators(a), pasta + "/" + QString::fromUtf8(c.arquivo)) << c.nome;
    }
    // A folder without its separator still holds the file.
    EXPECT_EQ(QDir::fromNativeSeparators(TfrmImpressaoASOPeriodo::ArquivoASO(pasta, "Ana", dia)),
        pasta + "/Ana - 05-03-2021.pdf");
}

TEST_F(Lote, ACertificateThatFailsEndsTheRunAndTheReportModuleIsFreed)
{
    auto f = abre();
    f->chkSelecionarTodos->click();
    // Luciana's file cannot be written: a folder holds its name.
    QDir().mkpath(saida->filePath(QStringLiteral("Luciana Ferreira Costa - 10-03-2021.pdf")));
    f->edtCaminho->setText(saida->path());
    f->btnGerar->click();
    // Fatal, because the next line reads the first message.
    ASSERT_EQ(erros().size(), 1);
    EXPECT_TRUE(erros()[0].contains("Luciana Ferreira Costa - 10-03-2021.pdf")) << erros()[0].toStdString();
    EXPECT_EQ(dmArqRelatorioFast, nullptr);
    // Nothing after the failure: Pedro's certificate is not made, no success is logged.
    EXPECT_EQ(arquivos(), QStringList{});
    EXPECT_TRUE(log(f.get()).join("").isEmpty()) << log(f.get()).join('\n').toStdString();
}
