// The programme documents as a user prints them from the analysis list: the
// refusals (designation, model, the server's inconsistencies), the Laudo, the
// PPRA and the PCMSO of the demo analysis previewed, exported as PDF/A and
// filed among the company's documents (read back with pdftotext, qpdf and
// pdffonts), the question for an analysis not concluded, the annexes and their
// checks, the covers, the delivery protocol, the PCMSO certificate and the
// exposed-employee report.
#include "core/datamodules/ArqCadastroGeral.h"
#include "core/datamodules/ArqConsulta.h"
#include "core/main/subsistema.h"
#include "core/testing/passeio.h"
#include "core/testing/previas.h"
#include "core/testing/textos.h"
#include "platform/data/dataset.h"
#include "platform/report/preview.h"
#include "platform/sys/desktop/desktop.h"
#include "platform/testing/testing.h"
#include "platform/ui/dbgrid.h"
#include "registry/subsistema.h"
#include "risk/datamodules/ArqAnaliseRisco.h"
#include "risk/documentos/variaveis.h"
#include "risk/lista/analiseriscocadastro.h"
#include "risk/lista/analiseriscovalidacao.h"
#include "risk/tests/subsistema.h"

#include <QClipboard>
#include <QDirIterator>
#include <QLabel>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace qvtest;
using qv::data::TClientDataSet;
namespace doc = qv::risk::documentos;

namespace {

// A desktop that opens nothing (the filing opens the filed document).
class DesktopMudo : public qv::sys::Desktop {
public:
    // The path is recorded and success reported, so the code that files a document carries on as
    // if a viewer had opened it, while no outside program starts during the tests.
    bool openDocument(const QString& caminho) override
    {
        abertos << caminho;
        return true;
    }
    bool startProgram(const QString&, const QStringList&, const QString&) override { return true; }
    QString defaultPrinterName() override { return {}; }
    QString pickFolder(const QString&, QWidget*) override { return {}; }
    QStringList abertos;
};

// Runs an outside tool to its end, waiting up to 30 seconds, and returns what it printed as UTF-8
// text. The exit code is handed back through `codigo` when the caller passes a pointer; calls that
// need just the text leave it null.
QString executa(const QString& programa, const QStringList& args, int* codigo = nullptr)
{
    QProcess p;
    // With standard error merged into standard output, a tool's complaints are part of the
    // returned text and so reach the failure message of the expectation that prints it.
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(programa, args);
    p.waitForFinished(30000);
    if (codigo)
        *codigo = p.exitCode();
    return QString::fromUtf8(p.readAll());
}

// Blanks collapsed, so that a layout's spacing does not matter.
QString simples(QString t)
{
    // Besides collapsing inner runs of blanks and line breaks to one space, this trims both ends.
    // An expected text with double blanks must therefore go through it as well before it is
    // searched in a simplified one.
    return t.simplified();
}

// Fixture for the tests that drive the whole program. It prepares a file store of its own, a mute
// desktop and an empty table of filed documents, and captures the previews. A test changes rows
// with `sql`, opens the list with `naLista`, triggers a menu item with `opcao`, and then compares
// the preview text, the message boxes, the PDFs left on disk and the filed rows.
class DocumentosRisco : public PasseioPrograma, public CapturaPrevias {
public:
    void Registra() override
    {
        // GoogleTest builds a new fixture object for each test, so the flag is static: the core
        // and registry subsystems are registered once per process however many tests run.
        static bool feito = false;
        if (!feito) {
            qv::core::RegistraSubsistema();
            qv::registry::RegistraSubsistema();
        }
        feito = true;
        risktest::RegistraSubsistemaUmaVez();
    }
    void Configura(qv::appserver::Config& c) override
    {
        // The base settings come first, so that the store folder set below is the one that stays.
        PasseioPrograma::Configura(c);
        c.fileStoreDir = armazenamento.path();
    }
    void SetUp() override
    {
        // A fatal assertion leaves `SetUp` at once, so without a usable store folder the base
        // set-up is not begun.
        ASSERT_TRUE(armazenamento.isValid());
        PasseioPrograma::SetUp();
        // Put in place before a test can print, since filing a document opens it. `TearDown` takes
        // it away again before the base class closes down.
        desktop = std::make_unique<qv::sys::ScopedDesktop>(mudo);
        // The company documents these prints file, and no others.
        sql(QStringLiteral("DELETE FROM EMPARQUIVO"));
        // The first function names the PDF of preview n, so the third becomes previa3.pdf in the
        // test's folder; the second receives the preview window while it is still there to be
        // photographed.
        CapturaDaJanela([this](int n) { return dir.filePath(QStringLiteral("previa%1.pdf").arg(n)); },
            [this](qv::report::PreviewWindow& w, const QString&) {
                // A picture is taken just for the preview whose test set `nomeFoto` beforehand.
                // The window gets a fixed size first, so the picture does not depend on the
                // screen, and the name is cleared afterwards so that the next preview does not
                // overwrite the file.
                if (!nomeFoto.isEmpty()) {
                    w.resize(900, 1000);
                    w.grab().save(qv::testing::outputDir(QStringLiteral("risco")) + QLatin1Char('/') + nomeFoto);
                    nomeFoto.clear();
                }
            });
    }
    void TearDown() override
    {
        // Undone in the reverse order of `SetUp`: the captures, then the desktop, then the program
        // itself.
        LiberaPrevias();
        desktop.reset();
        PasseioPrograma::TearDown();
    }
    void sql(const QString& comando, const QVariantList& valores = {})
    {
        // The tests share this connection with the application server, so the command runs under
        // the server's own database lock. The values are bound to the question marks of the
        // command in order.
        std::lock_guard<std::recursive_mutex> trava(app->dbMutex());
        app->db().exec(comando, valores);
    }
    QString textos() const { return caixas.texts().join(QLatin1Char('|')); }
    static TClientDataSet* empresas() { return dmArqAnaliseRisco->cdsEmpresa; }
    static TClientDataSet* analises() { return dmArqAnaliseRisco->cdsAnaliseRisco; }

    // The list opened from its menu entry with the company and analysis made current.
    void naLista(int empresa, int analise, const std::function<void(TfrmAnaliseRiscoCadastro*)>& fn)
    {
        // The steps are those of a user: open the screen, search the company by code, click the
        // analysis, act, leave. An assertion that fails in here leaves this function alone and not
        // the test, so the code after `naLista` still runs.
        abreTela("dxbtnAnaliseRisco", "frmAnaliseRiscoCadastro", [&](QWidget* w) {
            auto* t = qobject_cast<TfrmAnaliseRiscoCadastro*>(w);
            ASSERT_NE(t, nullptr);
            // The number is typed before the search kind is switched to code, and Return in the
            // combo box starts the search. The expectation below stops a wrong company from
            // passing unnoticed into the rest of the test.
            digita(t->edtPesquisa, QString::number(empresa));
            t->cbxTipoPesquisa->setCurrentIndex(TfrmAnaliseRiscoCadastro::Codigo);
            foca(t->cbxTipoPesquisa);
            QTest::keyClick(t->cbxTipoPesquisa, Qt::Key_Return);
            EXPECT_EQ(empresas()->FieldByName(QStringLiteral("EMPCODIGO"))->AsInteger(), empresa);
            // Passing 0 as the analysis leaves the list's own current row in place.
            if (analise > 0) {
                auto* g = t->dbgAnaliseRisco;
                // The row is found by the value of ANACODIGO and not by position, so the order of
                // the list does not matter. The click goes to the viewport because `visualRect`
                // gives its coordinates relative to it and an item view takes its mouse events
                // there.
                for (int r = 0; r < g->model()->rowCount(); ++r)
                    if (g->Valor(r, QStringLiteral("ANACODIGO")).toInt() == analise)
                        QTest::mouseClick(
                            g->viewport(), Qt::LeftButton, {}, g->visualRect(g->model()->index(r, 1)).center());
                // The click must have moved the data set as well as the grid, since the prints
                // work from the current record.
                EXPECT_EQ(analises()->FieldByName(QStringLiteral("ANACODIGO"))->AsInteger(), analise);
            }
            // Boxes raised while searching and selecting are forgotten here, so that `textos()`
            // inside `fn` holds what the tested action itself caused.
            caixas.clear();
            fn(t);
            qv::ui::TcxButton* sair = t->btnSair;
            clica(sair);
        });
    }
    // The menu item of "Opções" (through its sub-menu), as clicked.
    static void opcao(QAction* item)
    {
        // Triggering the action runs its handler without opening the menu. A print that shows a
        // modal window returns from here after that window is closed; the events still pending are
        // then handled before the test looks at the result.
        item->trigger();
        QApplication::processEvents();
    }
    // The PDF files a print left under the temporary folder with that ending.
    QStringList pdfs(const QString& fim) const
    {
        // The search goes through the sub-folders and ignores case. Callers start the ending with
        // a slash to match a whole file name: "/1_PPRA.PDF" finds 1_PPRA.PDF but not 11_PPRA.PDF.
        QStringList achados;
        QDirIterator it(dir.path(), QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString f = it.next();
            if (f.endsWith(fim, Qt::CaseInsensitive))
                achados << f;
        }
        return achados;
    }
    // Reads one column of the filed rows of a kind: 3 is the PPRA, 4 the PCMSO and its
    // certificate, 5 the Laudo. Several rows come back joined by a bar, so an equality with a
    // single value also proves that there is just one row; no row gives an empty text.
    QString documento(const char* coluna, int tipo)
    {
        // A column name cannot be bound as a parameter, so it is written into the command; the
        // kind is bound.
        return banco(QStringLiteral("SELECT GROUP_CONCAT(%1, '|') FROM EMPARQUIVO WHERE ARQTIPODOCUMENTO = ?")
                         .arg(QLatin1String(coluna)),
            {tipo})
            .toString();
    }

    // Created with the fixture, so its path is known when `Configura` asks for it, and deleted
    // with the fixture together with the files stored in it.
    QTemporaryDir armazenamento;
    DesktopMudo mudo;
    // Held by pointer so that it can be installed and removed at chosen moments. It is declared
    // after `mudo`, which it refers to, and is therefore destroyed before it.
    std::unique_ptr<qv::sys::ScopedDesktop> desktop;
    // File name for the picture of the next preview; empty means no picture.
    QString nomeFoto;
};

} // namespace

// The computed texts by themselves: the three address forms, numbers in
// words, validity, years, months, the filed descriptions.
TEST(VariaveisDocumento, TextosCalculados)
{
    using doc::Documento;
    // The postal code has lost its leading zero, as a number would: 1310100 has seven digits, is
    // filled up to 01310100 and prints as 01310-100.
    const doc::Endereco e{QStringLiteral("Avenida"), QStringLiteral("Industrial"), QStringLiteral("1500"),
        QStringLiteral("Galpão 2"), QStringLiteral("Distrito"), QStringLiteral("São Paulo"), QStringLiteral("SP"),
        QStringLiteral("1310100")};
    // The second address covers the unusable values: a complement of blanks counts as none, and a
    // postal code without digits prints as 00000-000.
    doc::Endereco semComplemento = e;
    semComplemento.complemento = QStringLiteral("  ");
    semComplemento.cep = QStringLiteral("abc");
    // The three documents differ in how they join the complement. The Laudo sets it between dashes
    // and drops it with its dash when blank; the PPRA leaves two blanks behind when it is missing;
    // the PCMSO puts two blanks, not a dash, before it. These blanks are part of the expected
    // texts and are compared exactly.
    const struct {
        Documento d;
        doc::Endereco e;
        const char* esperado;
    } enderecos[] = {
        {Documento::Laudo, e, "Avenida Industrial, 1500 - Galpão 2 - Distrito - São Paulo/SP - CEP:01310-100"},
        {Documento::Laudo, semComplemento, "Avenida Industrial, 1500 - Distrito - São Paulo/SP - CEP:00000-000"},
        {Documento::PPRA, semComplemento, "Avenida Industrial, 1500 -  Distrito - São Paulo/SP - CEP:00000-000"},
        {Documento::PCMSO, e, "Avenida Industrial, 1500  Galpão 2 - Distrito - São Paulo/SP - CEP:01310-100"},
    };
    for (const auto& c : enderecos)
        EXPECT_EQ(doc::EnderecoCompleto(c.d, c.e), QString::fromUtf8(c.esperado));
    // The protocol treats a missing complement as the PPRA does, but has a blank after "CEP:".
    EXPECT_EQ(doc::EnderecoProtocolo(semComplemento),
        QStringLiteral("Avenida Industrial, 1500 -  Distrito - São Paulo/SP - CEP: 00000-000"));
    // The numbers in words of the documents, accents and all.
    const std::pair<int, const char*> extensos[] = {{3, "3 (três)"}, {16, "16 (dezesseis)"}, {23, "23 (vinte e três)"},
        {103, "103 (cento e três)"}, {1000, "1000 (um mil)"}};
    for (const auto& [n, texto] : extensos)
        EXPECT_EQ(doc::NumeroEExtenso(n), QString::fromUtf8(texto)) << n;
    // Whole months are counted. From 10 March 2026 to 10 March 2027 there are 12; to 9 September
    // 2027 there are 17, because the eighteenth would be complete on the 10th.
    EXPECT_EQ(doc::ValidadeLaudo(QDate(2026, 3, 10), QDate(2027, 3, 10)), QStringLiteral("12 (doze) meses"));
    EXPECT_EQ(doc::ValidadeLaudo(QDate(2026, 3, 10), QDate(2027, 9, 9)), QStringLiteral("17 (dezessete) meses"));
    // When both dates fall in the same year the year is written once, otherwise both are joined by
    // a slash. A title of blanks is left out together with its dash, as the next case shows.
    EXPECT_EQ(doc::NomeLaudo(Documento::PPRA, QStringLiteral("Matriz"), QDate(2026, 1, 2), QDate(2026, 12, 31)),
        QStringLiteral("Matriz - PPRA 2026"));
    EXPECT_EQ(doc::NomeLaudo(Documento::Laudo, QStringLiteral(" "), QDate(2026, 1, 2), QDate(2027, 1, 2)),
        QStringLiteral("LAUDO 2026 / 2027"));
    // The day is filled to two digits, and the blank before the full stop belongs to the text.
    EXPECT_EQ(doc::DataLaudo(QStringLiteral("Campinas"), QDate(2026, 3, 5)),
        QStringLiteral("Campinas, 05 de março de 2026 ."));
    EXPECT_EQ(doc::DataImpressao(QDate(2026, 3, 10)), QStringLiteral("Março/2026"));
    // The second argument is the number of months to go forward. November plus 1 gives 12;
    // November plus 3 passes the end of the year and gives 02, with its leading zero.
    EXPECT_EQ(doc::Mes(QDate(2026, 11, 20), 1), QStringLiteral("12"));
    EXPECT_EQ(doc::Mes(QDate(2026, 11, 20), 3), QStringLiteral("02"));
    // The results fit twelve months that start in the month after the date. From January 2026 they
    // run from February 2026 to January 2027 and touch two years; from December 2026 they run from
    // January to December 2027, so one year is written.
    EXPECT_EQ(doc::Ano(QDate(2026, 1, 15)), QStringLiteral("2026 / 2027"));
    EXPECT_EQ(doc::Ano(QDate(2026, 12, 15)), QStringLiteral("2027"));
    // The last four digits follow the dash. Nine digits split as 5 and 4; seven are first filled
    // to eight with a zero, so 3322110 becomes 0332-2110.
    EXPECT_EQ(doc::FormataTelefone(QStringLiteral("987654321")), QStringLiteral("98765-4321"));
    EXPECT_EQ(doc::FormataTelefone(QStringLiteral("3322110")), QStringLiteral("0332-2110"));
    // The filed description is built from the kind, the standards flagged, the year or years and
    // the name of the place, with empty parts left out. Years are joined here by a bare slash,
    // unlike in the printed title.
    EXPECT_EQ(doc::DescricaoArquivo(Documento::Laudo, false, false, QDate(2026, 3, 1), QDate(2026, 9, 1), QString()),
        QStringLiteral("Laudo - 2026"));
    EXPECT_EQ(doc::DescricaoArquivo(
                  Documento::Laudo, true, true, QDate(2026, 3, 1), QDate(2027, 3, 1), QStringLiteral("Matriz")),
        QStringLiteral("Laudo - NR15 - NR16 - 2026/2027 - Matriz"));
    // The two blanks after PPRA are expected. Filed descriptions are compared with each other to
    // find duplicates, so a change in spacing would alter which documents count as the same.
    EXPECT_EQ(doc::DescricaoArquivo(Documento::PPRA, false, false, QDate(2026, 3, 1), QDate(2027, 3, 1), QString()),
        QStringLiteral("PPRA  - 2026/2027"));
    // Both texts are returned through the arguments: the title of the Laudo and the standard it
    // follows. With neither flag both stay empty; with the second flag alone they speak of
    // Periculosidade and standard 16.
    QString d, n;
    doc::DescricaoLaudo(false, false, d, n);
    EXPECT_TRUE(d.isEmpty() && n.isEmpty());
    doc::DescricaoLaudo(false, true, d, n);
    EXPECT_EQ(d, QStringLiteral("Laudo Periculosidade"));
    EXPECT_TRUE(n.startsWith(QStringLiteral("(Conforme Norma Regulamentadora 16 da Portaria")));
}

// A PDF that cannot be replaced (here a folder of its name) is asked about
// until the user gives up; a plain file is replaced at once.
TEST(VariaveisDocumento, PdfPresoPerguntaAteOUsuarioDesistir)
{
    QTemporaryDir t;
    const QString preso = t.filePath(QStringLiteral("1_PPRA.PDF"));
    // The folder holds another folder, so it can be removed neither as a file nor as an empty
    // directory, and each new try fails again.
    ASSERT_TRUE(QDir().mkpath(preso + QStringLiteral("/aberto")));
    int perguntas = 0;
    // The function asks to try again: it answers yes to questions 1 and 2 and no to question 3,
    // which gives three questions and a result of false.
    EXPECT_FALSE(doc::LiberaArquivo(preso, [&] { return ++perguntas < 3; }));
    EXPECT_EQ(perguntas, 3);
    const QString livre = t.filePath(QStringLiteral("2_PPRA.PDF"));
    QFile f(livre);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.close();
    perguntas = 0;
    // Here the answer would be yes to any question, so the counter staying at 0 shows that the
    // file was removed without asking.
    EXPECT_TRUE(doc::LiberaArquivo(livre, [&] { return ++perguntas > 0; }));
    EXPECT_EQ(perguntas, 0);
    EXPECT_FALSE(QFile::exists(livre));
}

// Each refusal ends the print before anything is shown: the PPRA not
// designated (its template fetched first), the Laudo without a model, the
// PCMSO of an analysis the server finds inconsistent (its list shown, ITEM
// before NOME, copied to the clipboard).
TEST_F(DocumentosRisco, RecusasAntesDaImpressao)
{
    // Changed before the list is opened, so that the screen reads the analysis in this state.
    sql(QStringLiteral("UPDATE ANALISERISCO SET ANAPPRA = 0 WHERE ANACODIGO = 1"));
    sql(QStringLiteral("UPDATE ANALISERISCO SET MODCODIGOLAUDO = NULL WHERE ANACODIGO = 1"));
    naLista(1, 1, [&](TfrmAnaliseRiscoCadastro* t) {
        opcao(t->PPRA1);
        EXPECT_EQ(textos(), QStringLiteral("Essa Analise de Risco não foi designada para gerar um PPRA!"));
        EXPECT_TRUE(QFile::exists(dir.filePath(QStringLiteral("PPRA.fr3"))));
        // The boxes add up within one visit to the list, so they are cleared for the Laudo's
        // message to be compared by itself.
        caixas.clear();
        opcao(t->Laudo1);
        EXPECT_EQ(textos(),
            QStringLiteral("Está Analise de Risco não tem nenhum modelo de Laudo selecionado\r\nPor "
                           "favor vá na tela de manutenção de Analise de Risco, na Guia Documentos e "
                           "selecione um modelo de Laudo!"));
    });
    EXPECT_EQ(previas, 0);

    // Analysis 2 has no professionals and its GHE no exams: both lists.
    sql(QStringLiteral("UPDATE ANALISERISCO SET MODCODIGOPCMSO = 1, MODCODIGOPPRA = 1 WHERE ANACODIGO = 2"));
    naLista(2, 2, [&](TfrmAnaliseRiscoCadastro* t) {
        QStringList titulos, cabecalho;
        QString copiado;
        // The handler is set before the print is asked for, because the validation window is modal
        // and `opcao` does not return until it closes. What the window shows is copied into local
        // variables and checked afterwards.
        QuandoModal(QStringLiteral("frmAnaliseRiscoValidacao"), [&](QWidget* w) {
            auto* v = static_cast<TfrmAnaliseRiscoValidacao*>(w);
            cabecalho << v->Label1->text();
            for (int c = 0; c < v->dbgValidacao->model()->columnCount(); ++c)
                titulos << v->dbgValidacao->model()->headerData(c, Qt::Horizontal).toString();
            v->grab().save(qv::testing::outputDir(QStringLiteral("risco")) + QStringLiteral("/validacao_pcmso.png"));
            // The clipboard is read before OK closes the window. Its text has the column titles on
            // the first line and tabs between the columns.
            clica(v->btnCopiar);
            copiado = QApplication::clipboard()->text();
            clica(v->btnOK);
        });
        opcao(t->PCMSO2);
        EXPECT_EQ(cabecalho, QStringList{QStringLiteral("Ocorreram inconsistências no cadastro do PCMSO")});
        EXPECT_EQ(titulos, QStringList({QStringLiteral("ITEM"), QStringLiteral("NOME")}));
        EXPECT_TRUE(copiado.startsWith(QStringLiteral("ITEM\tNOME"))) << copiado.toStdString();
        EXPECT_TRUE(copiado.contains(QStringLiteral("Sem médico do PCMSO\tAnálise de Risco"))) << copiado.toStdString();

        // The titles are emptied for the second window, but `cabecalho` keeps growing, which is
        // why the PPRA's heading is read at index 1 below.
        titulos.clear();
        QuandoModal(QStringLiteral("frmAnaliseRiscoValidacao"), [&](QWidget* w) {
            auto* v = static_cast<TfrmAnaliseRiscoValidacao*>(w);
            cabecalho << v->Label1->text();
            for (int c = 0; c < v->dbgValidacao->model()->columnCount(); ++c)
                titulos << v->dbgValidacao->model()->headerData(c, Qt::Horizontal).toString();
            v->close(); // the window's close box: the same as OK
        });
        // The same window serves the PPRA with another heading and with the columns in the other
        // order, NOME before ITEM.
        opcao(t->PPRA1);
        EXPECT_EQ(cabecalho.value(1), QStringLiteral("Ocorreram inconsistências no cadastro da Analise de Risco"));
        EXPECT_EQ(titulos, QStringList({QStringLiteral("NOME"), QStringLiteral("ITEM")}));
    });
    EXPECT_EQ(previas, 0);
    EXPECT_EQ(banco(QStringLiteral("SELECT COUNT(*) FROM EMPARQUIVO")).toInt(), 0);
}

// The demo analysis's PPRA: previewed, exported as PDF/A, filed with its kind,
// description and key; the computed variables, the absent-risk rows where the
// model asks for them, the annex page with the stored picture.
TEST_F(DocumentosRisco, PPRADaAnaliseDemonstracaoArquivadoComoPdfA)
{
    naLista(1, 1, [&](TfrmAnaliseRiscoCadastro* t) {
        nomeFoto = QStringLiteral("previa_ppra.png");
        opcao(t->PPRA1);
        EXPECT_EQ(previas, 1);
        EXPECT_EQ(textos(), QStringLiteral("Deseja inserir o documento na empresa?"));
        // Absent-risk rows only in the empty lists whose flag is set.
        TClientDataSet* setores = dmArqAnaliseRisco->cdsPPRASetor;
        TClientDataSet* ghes = dmArqAnaliseRisco->cdsPPRAGHE;
        int ausentes = 0;
        // The data sets still hold what was printed. For every sector and every GHE under it, the
        // five risk lists are walked, looking for the row with code 09.01.001, which stands for
        // the absence of risk.
        for (setores->First(); !setores->Eof(); setores->Next())
            for (ghes->First(); !ghes->Eof(); ghes->Next())
                for (const char* n : {"cdsPPRAGHERisFis", "cdsPPRAGHERisQui", "cdsPPRAGHERisBio", "cdsPPRAGHERisErg",
                         "cdsPPRAGHERisAci"}) {
                    TClientDataSet* r = dmArqAnaliseRisco->DataSet(QLatin1String(n));
                    for (r->First(); !r->Eof(); r->Next()) {
                        if (r->FieldByName(QStringLiteral("AGTCODFATRIS"))->AsString() != QLatin1String("09.01.001"))
                            continue;
                        // The count proves that at least one such row was met; without it the
                        // expectations in this loop could pass without having been evaluated.
                        ++ausentes;
                        const QString lista = QLatin1String(n);
                        EXPECT_TRUE(lista.endsWith(QLatin1String("Fis")) || lista.endsWith(QLatin1String("Qui"))
                            || lista.endsWith(QLatin1String("Bio")))
                            << n;
                        // An absent-risk row next to a real risk would contradict it, so it must
                        // be alone in its list.
                        EXPECT_EQ(r->RecordCount(), 1) << n;
                    }
                }
        EXPECT_GT(ausentes, 0);
    });
    const QStringList arquivos = pdfs(QStringLiteral("/1_PPRA.PDF"));
    ASSERT_EQ(arquivos.size(), 1);
    const QString texto = simples(pdfTexto(arquivos.first()));
    // Taken from the program's clock, so that the expected dates are worked out from the same day
    // as the printed ones.
    const QDate hoje = qv::sys::Clock::today();
    // The months line starts one month after the printing date: printed in March it runs from 04
    // to 12 and then from 01 to 03. Every part is simplified like the text it is searched in.
    for (const QString& parte : {QStringLiteral("Programa de Prevenção de Riscos Ambientais"),
             QStringLiteral("(Conforme Norma Regulamentadora 9 da Portaria 3214/78)"),
             QStringLiteral("Análise de Risco 2026 - Matriz - PPRA 2026 / 2027"),
             QStringLiteral("Avenida Industrial, 1500 - Galpão 2 - Distrito Industrial - São Paulo/SP - CEP:01310-100"),
             QStringLiteral("3 (três)"), QStringLiteral("12 (doze) meses"),
             QStringLiteral("Clínica Demonstração Saúde Ocupacional Ltda"),
             QStringLiteral("Meses 04 05 06 07 08 09 10 11 12 01 02 03"), doc::Ano(hoje),
             doc::DataLaudo(QStringLiteral("São Paulo"), hoje), QStringLiteral("Ausência de Fator de Risco"),
             QStringLiteral("ANEXOS"), QStringLiteral("Anexo 1: Mapa de Riscos")})
        EXPECT_TRUE(texto.contains(simples(parte))) << parte.toStdString() << "\n" << texto.toStdString();
    EXPECT_TRUE(
        texto.contains(QStringLiteral("Data da Análise:")) || texto.contains(QStringLiteral("Período da Análise:")));
    // The filed row, the uploaded file and the PDF/A.
    EXPECT_EQ(documento("ARQDESCRICAO", 3), QStringLiteral("PPRA  - 2026/2027 - Matriz - Fábrica"));
    EXPECT_EQ(documento("ARQNOME", 3), QStringLiteral("1_PPRA.PDF"));
    EXPECT_EQ(documento("ARQCHAVEREFERENCIA", 3), QStringLiteral("1"));
    int codigo = -1;
    // qpdf reads the structure of the file and ends with 0 when it finds neither errors nor
    // warnings; its report becomes the failure message.
    const QString qpdf = executa(QStringLiteral("qpdf"), {QStringLiteral("--check"), arquivos.first()}, &codigo);
    EXPECT_EQ(codigo, 0) << qpdf.toStdString();
    const QString fontes = executa(QStringLiteral("pdffonts"), {arquivos.first()});
    // pdffonts prints a title line and a line of dashes before the fonts. More than two lines
    // therefore means at least one font, and the loop starts at index 2.
    const QStringList linhas = fontes.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    ASSERT_GT(linhas.size(), 2) << fontes.toStdString();
    for (int i = 2; i < linhas.size(); ++i)
        EXPECT_TRUE(linhas[i].contains(QStringLiteral(" yes "))) << linhas[i].toStdString(); // embedded
    // PDF/A declares its conformance in the XMP metadata under the pdfaid prefix, and `-meta`
    // prints that block.
    const QString meta = executa(QStringLiteral("pdfinfo"), {QStringLiteral("-meta"), arquivos.first()});
    EXPECT_TRUE(meta.contains(QStringLiteral("pdfaid"))) << meta.toStdString();
    // Draws the pages as pictures for a person to look at; no expectation depends on them.
    QProcess::execute(QStringLiteral("pdftoppm"),
        {QStringLiteral("-png"), QStringLiteral("-r"), QStringLiteral("60"), arquivos.first(),
            qv::testing::outputDir(QStringLiteral("risco")) + QStringLiteral("/ppra")});
}

// The Laudo: its designation flags give DESCDOC, NRDOC and the filed
// description; without the post's address the page-break variable; with it,
// the post's lines.
TEST_F(DocumentosRisco, LaudoPelasMarcasEEnderecoDoPosto)
{
    naLista(1, 1, [&](TfrmAnaliseRiscoCadastro* t) {
        nomeFoto = QStringLiteral("previa_laudo.png");
        opcao(t->Laudo1);
    });
    QStringList arquivos = pdfs(QStringLiteral("/1_Laudo.PDF"));
    ASSERT_EQ(arquivos.size(), 1);
    QString texto = simples(pdfTexto(arquivos.first()));
    for (const char* parte : {"Laudo Insalubridade", "(Conforme Norma Regulamentadora 15 da Portaria 3.214/78",
             "Análise de Risco 2026 - Matriz - LAUDO 2026 / 2027",
             "Avenida Industrial, 1500 - Galpão 2 - Distrito Industrial - São Paulo/SP - CEP:01310-100", "Soldador",
             "Núcleo Centro"})
        EXPECT_TRUE(texto.contains(QString::fromUtf8(parte))) << parte << "\n" << texto.toStdString();
    // This heading belongs to the post's own address, which the analysis does not ask for yet; the
    // second print below expects it.
    EXPECT_FALSE(texto.contains(QStringLiteral("Local de atividade")));
    EXPECT_EQ(documento("ARQDESCRICAO", 5), QStringLiteral("Laudo - NR15 - 2026/2027 - Matriz - Fábrica"));

    // Neither flag, the post's own address: no DESCDOC, the post printed.
    sql(QStringLiteral("UPDATE ANALISERISCO SET ANALAUDOINS = 0, ANALAUDOPER = 0, POSENDERECO = 1, "
                       "ANADATAVALIDADE = '2026-12-10T00:00:00' WHERE ANACODIGO = 1"));
    // The number is stored as bare digits and printed with its punctuation, as 11.222.333/0001-81.
    sql(QStringLiteral("UPDATE POSTOTRABALHO SET POSCNPJ = '11222333000181' WHERE POSCODIGO = 1"));
    naLista(1, 1, [&](TfrmAnaliseRiscoCadastro* t) { opcao(t->Laudo1); });
    arquivos = pdfs(QStringLiteral("/1_Laudo.PDF"));
    // The first PDF is still there, and the second print has left one of the same name in another
    // folder.
    ASSERT_EQ(arquivos.size(), 2);
    texto.clear();
    for (const QString& a : arquivos)
        if (QFileInfo(a).lastModified() >= QFileInfo(arquivos.value(0)).lastModified())
            texto = simples(pdfTexto(a));
    // Both files have the same name, so the second print is checked through the captured text of
    // the latest preview.
    texto = simples(textoPrevia);
    EXPECT_FALSE(texto.contains(QStringLiteral("Laudo Insalubridade")));
    EXPECT_TRUE(texto.contains(QStringLiteral("LAUDO 2026 ")) || texto.contains(QStringLiteral("LAUDO 2026")))
        << texto.toStdString();
    // The validity now ends in December 2026, in the year it began, so the year must appear once.
    EXPECT_FALSE(texto.contains(QStringLiteral("2026 / 2026")));
    EXPECT_TRUE(texto.contains(QStringLiteral("Local de atividade"))) << texto.toStdString();
    EXPECT_TRUE(texto.contains(QStringLiteral("Rua Direita, 250 - Centro - São Paulo / SP - CEP: 01002-000")))
        << texto.toStdString();
    EXPECT_TRUE(texto.contains(QStringLiteral("11.222.333/0001-81 - Matriz - Fábrica"))) << texto.toStdString();
    // Two Laudos are filed by now and their descriptions come joined, so the new one is searched
    // for within the text. Without a flag the standard is missing from it, which makes it differ
    // from the first.
    EXPECT_TRUE(documento("ARQDESCRICAO", 5).contains(QStringLiteral("Laudo - 2026 - Matriz - Fábrica")))
        << documento("ARQDESCRICAO", 5).toStdString();
}

// The PCMSO: the physician, the printing month, the optional pages as the
// model and the exams say, the annex; filed with the analysis as its key. A
// template without the annex page says so and prints without it.
TEST_F(DocumentosRisco, PCMSOPaginasOpcionaisAnexoEChaveDaAnalise)
{
    naLista(1, 1, [&](TfrmAnaliseRiscoCadastro* t) {
        nomeFoto = QStringLiteral("previa_pcmso.png");
        opcao(t->PCMSO2);
        EXPECT_EQ(textos(), QStringLiteral("Deseja inserir o documento na empresa?"));
    });
    const QStringList arquivos = pdfs(QStringLiteral("/1_PCMSO.PDF"));
    ASSERT_EQ(arquivos.size(), 1);
    const QString texto = simples(pdfTexto(arquivos.first()));
    // The name is read from the database, so the expectation follows the demo data.
    const QString medico = banco(QStringLiteral("SELECT PRONOME FROM PROFISSIONAL WHERE PROCODIGO = 2")).toString();
    // Counts the exams of the analysis by way of its sectors and their GHEs. The page about exams
    // must be printed exactly when there is at least one.
    const bool exames = banco(QStringLiteral("SELECT COUNT(*) FROM GHEEXAME e JOIN GHE g ON g.GHECODIGO = e.GHECODIGO "
                                             "JOIN SETOR s ON s.SETCODIGO = g.SETCODIGO WHERE s.ANACODIGO = 1"))
                            .toInt()
        > 0;
    for (const QString& parte : {QStringLiteral("Programa de Controle Médico de Saúde Ocupacional"),
             QStringLiteral("Análise de Risco 2026 - Matriz - PCMSO 2026 / 2027"), QStringLiteral("Março/2026"),
             QStringLiteral("Avenida Industrial, 1500 Galpão 2 - Distrito Industrial"), medico,
             QStringLiteral("PROGRAMA DE CONSERVAÇÃO AUDITIVA"), QStringLiteral("Anexo 1: Mapa de Riscos")})
        EXPECT_TRUE(texto.contains(simples(parte))) << parte.toStdString() << "\n" << texto.toStdString();
    // The model as loaded prints the hearing programme and leaves out first aid. The second print
    // turns both flags round, so each page is seen present and absent.
    EXPECT_FALSE(texto.contains(QStringLiteral("PRIMEIROS SOCORROS")));
    EXPECT_EQ(texto.contains(QStringLiteral("SOBRE OS EXAMES")), exames);
    EXPECT_EQ(documento("ARQCHAVEREFERENCIA", 4), QStringLiteral("1"));
    EXPECT_EQ(documento("ARQDESCRICAO", 4), QStringLiteral("PCMSO  - 2026/2027 - Matriz - Fábrica"));

    // A model template without "pgAnexos".
    QByteArray modelo
        = banco(QStringLiteral("SELECT MODFORMULARIO FROM MODELOPCMSO WHERE MODCODIGO = 1")).toByteArray();
    // A missing page gives -1, and the assertion then ends the test before the template is cut in
    // the wrong place.
    const int ini = int(modelo.indexOf("<TfrxReportPage Name=\"pgAnexos\""));
    ASSERT_GT(ini, 0);
    // The closing tag has 17 characters, so the cut runs from the start of the page's opening tag
    // to just past its end and leaves the rest of the template well formed.
    modelo.remove(ini, modelo.indexOf("</TfrxReportPage>", ini) + 17 - ini);
    sql(QStringLiteral("UPDATE MODELOPCMSO SET MODFORMULARIO = ?, MODANEXORUIDO = 0, MODANEXOPRISOC = 1 WHERE "
                       "MODCODIGO = 1"),
        {modelo});
    naLista(1, 1, [&](TfrmAnaliseRiscoCadastro* t) {
        // The same description is filed already: the duplicate dialog, both kept.
        bool duplicado = false;
        QuandoModal(QStringLiteral("frmGerenciamentoArquivo"), [&](QWidget* w) {
            // Noted so that the test can tell that the dialog really appeared; a handler that is
            // never called would fail nothing by itself.
            duplicado = true;
            clica(acha<QPushButton>(w, "btnManter"));
        });
        opcao(t->PCMSO2);
        EXPECT_TRUE(duplicado);
        EXPECT_TRUE(textos().contains(
            QStringLiteral("Não foi possível gerar as páginas de anexo. Verifique se o relatório está atualizado")))
            << textos().toStdString();
    });
    const QString segunda = simples(textoPrevia);
    EXPECT_FALSE(segunda.contains(QStringLiteral("Anexo 1: Mapa de Riscos")));
    EXPECT_FALSE(segunda.contains(QStringLiteral("PROGRAMA DE CONSERVAÇÃO AUDITIVA")));
    EXPECT_TRUE(segunda.contains(QStringLiteral("PRIMEIROS SOCORROS")));
    // Choosing to keep both leaves the row of the first print and adds one for the second.
    EXPECT_EQ(banco(QStringLiteral("SELECT COUNT(*) FROM EMPARQUIVO WHERE ARQTIPODOCUMENTO = 4")).toInt(), 2)
        << documento("ARQDESCRICAO", 4).toStdString();
}

// An analysis not concluded asks before filing: No writes no PDF and files
// nothing; Yes files it. An annex whose stored name would leave its folder is
// skipped with a message and the print goes on.
TEST_F(DocumentosRisco, AnaliseNaoConcluidaPerguntaEAnexoForaDaPastaIgnorado)
{
    // Joined to the folder of the annexes, this name would point to a file x one level above it.
    sql(QStringLiteral("UPDATE NUCARQUIVO SET ARQNOME = '../x' WHERE ARQCODIGO = 9001"));
    naLista(1, 6, [&](TfrmAnaliseRiscoCadastro* t) {
        // The answers are used up in the order the boxes appear: first the message about the
        // annex, then the question about filing. Swapping them would give the No to the wrong box.
        caixas.answer(qv::Ok); // the annex left out
        caixas.answer(qv::No); // not filed
        opcao(t->PPRA1);
        EXPECT_EQ(previas, 1);
        EXPECT_TRUE(textos().contains(QStringLiteral("O anexo \"Mapa de Riscos\" não tem um arquivo válido")))
            << textos().toStdString();
        EXPECT_TRUE(textos().contains(QStringLiteral("A Análise de Risco não foi Concluída.\rDeseja salvá-la no "
                                                     "cadastro da empresa?")));
    });
    EXPECT_TRUE(pdfs(QStringLiteral("_PPRA.PDF")).isEmpty());
    EXPECT_FALSE(QFile::exists(QDir(dir.path()).filePath(QStringLiteral("x"))));
    EXPECT_EQ(banco(QStringLiteral("SELECT COUNT(*) FROM EMPARQUIVO")).toInt(), 0);
    EXPECT_FALSE(simples(textoPrevia).contains(QStringLiteral("Anexo 1: Mapa de Riscos")));

    // No answer is prepared this time, and the box's default lets the Laudo be filed, which the
    // PDF and the row below confirm.
    naLista(1, 6, [&](TfrmAnaliseRiscoCadastro* t) { opcao(t->Laudo1); });
    EXPECT_EQ(pdfs(QStringLiteral("/6_Laudo.PDF")).size(), 1);
    EXPECT_EQ(documento("ARQDESCRICAO", 5), QStringLiteral("Laudo - NR15 - 2026/2027 - Matriz - Fábrica"));
}

// The covers, the delivery protocol (a title with a quote and a bracket prints
// as typed; an analysis designated for nothing has no lines), the PCMSO
// certificate filed with this year and the next, and the exposed employees
// with and without exposed employees.
TEST_F(DocumentosRisco, CapasProtocoloCertificadoEFuncionariosExpostos)
{
    // The doubled quotes are SQL's way of writing one quote, so the stored title is Análise
    // 'Norte' [2026]. Square brackets enclose an expression in a FastReport text, so the title
    // must reach the page as data and not as part of the template.
    sql(QStringLiteral("UPDATE ANALISERISCO SET ANATITULO = 'Análise ''Norte'' [2026]' WHERE ANACODIGO = 1"));
    sql(QStringLiteral("UPDATE NUCLEO SET NUCDDD1 = '11' WHERE NUCCODIGO = 1"));
    // The núcleo's row as the main window read it is read again with the new phone.
    dmArqCadastroGeral->DataSet(QStringLiteral("cdsConsNucleo"))->Close();
    naLista(1, 1, [&](TfrmAnaliseRiscoCadastro* t) {
        const struct {
            QAction* item;
            const char* partes[3];
        } capas[] = {
            {t->mnuCapaPPRA, {"PPRA", "Programa de Prevenção de Riscos Ambientais", "Norma Regulamentadora 9"}},
            {t->mnuCapaPcmso, {"PCMSO", "Programa de Controle Médico de Saúde Ocupacional", "Norma Regulamentadora 7"}},
            {t->mnuCapaLaudo, {"LAUDO", "Laudo Insalubridade/Periculosidade", "Norma Regulamentadora 15 e 16"}},
        };
        for (const auto& c : capas) {
            // Emptied before every cover, so that one which shows no preview cannot pass on the
            // text of the cover before it.
            textoPrevia.clear();
            // One cover is photographed; for the others the name stays empty and no picture is
            // taken.
            nomeFoto = c.item == t->mnuCapaPPRA ? QStringLiteral("previa_capa.png") : QString();
            opcao(c.item);
            for (const char* p : c.partes)
                EXPECT_TRUE(simples(textoPrevia).contains(QString::fromUtf8(p))) << p;
            EXPECT_TRUE(textoPrevia.contains(QStringLiteral("Metalúrgica Exemplo Ltda")));
        }

        nomeFoto = QStringLiteral("previa_protocolo.png");
        opcao(t->ImprimirProcotolo1);
        const QString protocolo = simples(textoPrevia);
        // The PPRA line carries a single date, the Laudo line the start and end of its validity.
        for (const char* p : {"PROTOCOLO DE ENTREGA DE DOCUMENTAÇÃO", "Análise 'Norte' [2026] - PPRA 10/03/2026",
                 "Análise 'Norte' [2026] - PCMSO", "LAUDO INSALUBRIDADE/PERICULOSIDADE 10/03/2026 - 10/03/2027"})
            EXPECT_TRUE(protocolo.contains(QString::fromUtf8(p))) << p << "\n" << protocolo.toStdString();
        // The phone comes from the data set reopened above, so the expected text combines the area
        // code set by this test with the stored number in its printed form.
        const QString fone = dmArqCadastroGeral->DataSet(QStringLiteral("cdsConsNucleo"))
                                 ->FieldByName(QStringLiteral("NUCTELEFONE1"))
                                 ->AsString();
        EXPECT_TRUE(protocolo.contains(QStringLiteral("Telefone: (11) ") + doc::FormataTelefone(fone)))
            << protocolo.toStdString();

        caixas.clear();
        opcao(t->CertificadodePCMSO1);
        EXPECT_TRUE(textos().contains(QStringLiteral("Deseja inserir o documento na empresa?")))
            << textos().toStdString();
        EXPECT_TRUE(simples(textoPrevia).contains(QStringLiteral("CERTIFICADO")));

        nomeFoto = QStringLiteral("previa_expostos.png");
        textoPrevia.clear();
        caixas.clear();
        opcao(t->Funcionrios1);
        // This report is just shown: it raises neither a refusal nor the question about filing.
        EXPECT_EQ(caixas.count(), 0) << textos().toStdString();
        for (const char* p : {"João Carlos da Silva", "Pedro Henrique Oliveira", "Grau Médio", "Produção"})
            EXPECT_TRUE(textoPrevia.contains(QString::fromUtf8(p))) << p << "\n" << textoPrevia.toStdString();
        // An employee without exposure must not be listed, even though the others of the company
        // are.
        EXPECT_FALSE(textoPrevia.contains(QStringLiteral("Maria Aparecida Souza")));
    });
    const int ano = qv::sys::Clock::today().year();
    // The certificate shares kind 4 with the PCMSO. The table was emptied in `SetUp` and no PCMSO
    // is printed in this test, so the equality also shows that the covers, the protocol and the
    // employee report filed nothing of this kind.
    EXPECT_EQ(documento("ARQDESCRICAO", 4), QStringLiteral("PCMSO - %1/%2 - Certificado").arg(ano).arg(ano + 1));
    EXPECT_EQ(documento("ARQNOME", 4), QStringLiteral("Certificado.PDF"));
    EXPECT_EQ(documento("ARQCHAVEREFERENCIA", 4), QStringLiteral("1"));

    // Company 2 has no exposed employee; an analysis for nothing prints an empty list.
    sql(QStringLiteral("UPDATE ANALISERISCO SET ANAPPRA = 0, ANAPCMSO = 0, ANALAUDO = 0 WHERE ANACODIGO = 2"));
    naLista(2, 2, [&](TfrmAnaliseRiscoCadastro* t) {
        // Previews are counted over the whole test, so the refusal is checked against the number
        // reached so far and not against zero.
        const int antes = previas;
        opcao(t->Funcionrios1);
        EXPECT_EQ(textos(),
            QStringLiteral("Essa Analise de Risco não foi designada para gerar um Laudo de "
                           "Periculosidade ou Insalubridade!"));
        EXPECT_EQ(previas, antes);
        opcao(t->ImprimirProcotolo1);
        EXPECT_FALSE(textoPrevia.contains(QStringLiteral(" - PPRA ")));
        // The company's name shows that the protocol was really previewed, so the missing PPRA
        // line above is not owed to an empty or older text.
        EXPECT_TRUE(textoPrevia.contains(QStringLiteral("Transportes Modelo")));
    });
}
