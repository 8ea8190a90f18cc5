// The núcleo registry, its child records and its parameters through the real
// screens, logged in as the demo administrator against the stand-in server.
#include "app/subsistemas.h"
#include "core/config/configuracao.h"
#include "core/datamodules/ArqCadastroGeral.h"
#include "core/datamodules/ArqMain.h"
#include "core/login/loginacesso.h"
#include "core/login/servidordatasnap.h"
#include "core/main/principal.h"
#include "core/registro/modulos.h"
#include "core/registro/telas.h"
#include "core/remote/proxies.h"
#include "core/session/aplicacao.h"
#include "core/session/sessao.h"
#include "core/testing/servidordemo.h"
#include "core/util/arquivos.h"
#include "core/util/assinatura.h"
#include "core/util/excecao.h"
#include "core/util/mensagens.h"
#include "platform/catalog/builtin.h"
#include "platform/data/dataset.h"
#include "platform/report/report.h"
#include "platform/testing/testing.h"
#include "platform/ui/controls.h"
#include "platform/ui/dbcontrols.h"
#include "platform/ui/dbgrid.h"
#include "platform/ui/pagecontrol.h"
#include "platform/ui/screenshot.h"
#include "registry/nucleo/nucleo.h"
#include "registry/nucleo/nucleocadastro.h"
#include "registry/nucleo/nucleofilhos.h"
#include "registry/nucleo/nucleoparametro.h"
#include "registry/nucleo/parametronucleo.h"
#include "server/appserver/appserver.h"
#include "server/appserver/database.h"

#include <QApplication>
#include <QBuffer>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QLineEdit>
#include <QPainter>
#include <QProcess>
#include <QTemporaryDir>
#include <QTextCursor>
#include <QTimer>
#include <QToolButton>

#include <gtest/gtest.h>

#include <functional>

using namespace qv::core;
using qv::data::TClientDataSet;

namespace {

// Joins the file name to the output folder for "registry", so every screenshot and PDF these tests
// make lands in one place.
QString arquivoSaida(const QString& nome)
{
    return qv::testing::outputDir(QStringLiteral("registry")) + QLatin1Char('/') + nome;
}

// Runs `acao` on the first visible dialog of type D once the event loop shows it.
template <class D> void noDialogo(std::function<void(D*)> acao, bool* visto = nullptr)
{
    // The function sits on the heap because noDialogo returns before the first try runs. Its body
    // also has to name itself to schedule the next try, and each pending timer keeps it alive
    // through its own copy of the pointer.
    auto tenta = std::make_shared<std::function<void(int)>>();
    *tenta = [acao, visto, tenta](int vezes) {
        D* dlg = nullptr;
        // The loop does not stop at the first match, so with two visible dialogs of type D the
        // later one in Qt's list is used. Hidden dialogs are passed over, since a form may exist
        // before it is shown.
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* d = qobject_cast<D*>(w); d && d->isVisible())
                dlg = d;
        // Each miss uses up one try and waits 10 ms. Starting from 200 that gives roughly two
        // seconds, after which the search ends quietly: `acao` is not run and `visto` keeps the
        // value the caller gave it.
        if (!dlg) {
            if (vezes > 0)
                QTimer::singleShot(10, [tenta, vezes] { (*tenta)(vezes - 1); });
            return;
        }
        // Set before the action runs, so true means the dialog appeared, whatever the action then
        // finds in it.
        if (visto)
            *visto = true;
        acao(dlg);
    };
    // A zero timer fires from the event loop, not from here. Call noDialogo before the click that
    // opens the dialog: that click does not come back until the dialog is closed, so nothing
    // placed after it could drive the dialog.
    QTimer::singleShot(0, [tenta] { (*tenta)(200); });
}

// Fixture for the tests that need the demo program: SetUp logs in, creates the data modules and
// replaces the file picker, so a test drives the real screens without a native file dialog. Tests
// act through the screen's buttons and datasets and then check the result twice, in the client's
// datasets and, through sql(), in the server's database.
class NucleoTest : public qvtest::ProgramaDemo {
public:
    void SetUp() override
    {
        qvtest::ProgramaDemo::SetUp();
        // A failed ASSERT in the base SetUp leaves only that function, so it has to be asked for
        // here. Without this return the login would be tried on a half-built environment.
        if (HasFatalFailure())
            return;
        qv::app::RegistraSubsistemas();
        entra();
        criaModulos();
        // The record stamp with the server's clock, as start-up installs it.
        DefineContextoAssinatura(qvtest::AssinaturaDoServidor(modulo.get()));
        // The lambda reads `escolhido` when the picker is called, not when it is installed, so a
        // test sets the path just before each click. It captures this fixture, which is why
        // TearDown has to replace it.
        TfrmNucleoCadastro::EscolheArquivo() = [this](QWidget*, const QString&, const QString&) { return escolhido; };
    }
    void TearDown() override
    {
        // The picker hook is static and outlives the test. Leaving the SetUp lambda in place would
        // keep a pointer to a destroyed fixture, so one that captures nothing and answers with an
        // empty path takes over.
        TfrmNucleoCadastro::EscolheArquivo() = [](QWidget*, const QString&, const QString&) { return QString(); };
        qvtest::ProgramaDemo::TearDown();
    }
    // Kept as a void method because gtest's ASSERT macros return without a value. SetUp uses it
    // for the first login and the logo test calls it again for a second one.
    void entra()
    {
        ASSERT_TRUE(entraComo(QStringLiteral("demo"), QStringLiteral("demo123"))) << falhas().toStdString();
    }
    // Asks the server's database directly and gets one value back. It goes past the client
    // datasets, so an expectation built on it proves that the data was stored and not merely typed
    // into the form.
    QVariant sql(const QString& consulta, const QVariantList& valores = {})
    {
        return app->db().scalar(consulta, valores);
    }
    // The screen shown, with the demo núcleo current.
    std::unique_ptr<TfrmNucleoCadastro> abre()
    {
        // The caller owns the screen, which closes when the pointer goes away. A test that needs
        // it gone earlier resets the pointer, as the logo test does before its second login.
        auto t = std::make_unique<TfrmNucleoCadastro>();
        t->show();
        t->FormShow(t.get());
        return t;
    }
    // A value put straight into the row: the control with the focus lets go of
    // it first, as when the user moves on.
    static void campo(TClientDataSet* ds, const char* nome, const QVariant& valor)
    {
        // Without this, a control that still holds an edit could write its old text over the new
        // value when it loses the focus later.
        if (QWidget* f = QApplication::focusWidget())
            f->clearFocus();
        ds->FieldByName(QString::fromLatin1(nome))->SetValue(valor);
    }
    static QString texto(TClientDataSet* ds, const char* nome)
    {
        return ds->FieldByName(QString::fromLatin1(nome))->AsString();
    }
    // Draws a small JPEG in the given colour and returns its path. The colour names the file:
    // QColor(0x1F, 0x4E, 0x79) has the name "#1f4e79", mid(1) drops the "#", and the result is
    // logo-1f4e79.jpg. The same colour therefore overwrites the same file, and a test can rebuild
    // the path from the colour.
    QString jpeg(const QColor& cor)
    {
        QImage img(120, 60, QImage::Format_RGB32);
        img.fill(cor);
        QPainter p(&img);
        p.setPen(Qt::white);
        p.drawText(img.rect(), Qt::AlignCenter, QStringLiteral("LOGO"));
        // The painter has to let go of the image before it is saved, hence the explicit end()
        // rather than waiting for the destructor.
        p.end();
        const QString caminho = dir.filePath(QStringLiteral("logo-%1.jpg").arg(cor.name().mid(1)));
        img.save(caminho, "JPEG");
        return caminho;
    }

    // Path that the replaced file picker hands back; it is empty until a test sets it, and it
    // stays in force for later picks until it is set again.
    QString escolhido;
};

} // namespace

// Needs no server or login, so it is a plain TEST outside the fixture. It covers the list's
// ownership and bounds, then the JSON form of a single núcleo.
TEST(ListaNucleo, OwnsItsEntriesAndIgnoresPositionsOutsideTheList)
{
    TListaNucleo lista;
    // Neither `a` nor `b` is deleted in the test: Add hands them to the list, which frees them.
    auto* a = new TNucleo;
    a->SetNucCodigo(1);
    auto* b = new TNucleo;
    b->SetNucCodigo(2);
    lista.Add(a);
    lista.Add(b);
    EXPECT_EQ(lista.Count(), 2);
    EXPECT_EQ(lista.Nucleos(1), b);
    EXPECT_EQ(lista.Nucleos(2), nullptr); // at Count: nothing
    EXPECT_EQ(lista.Nucleos(-1), nullptr);
    auto* c = new TNucleo;
    // Valid positions are 0 and 1 here, so 2 is refused even though it is the next free place.
    // SetNucleos does not append, and as the list did not take `c`, the test still owns it and
    // deletes it.
    lista.SetNucleos(2, c); // outside: ignored
    EXPECT_EQ(lista.Count(), 2);
    delete c;
    TNucleo n;
    n.SetNucCodigo(7);
    n.SetCliCodigo(3);
    n.SetNucCertificadoDigital(QStringLiteral("C:\\cert\\a.pfx"));
    n.SetNucSenhaCertificado(QStringLiteral("s"));
    n.SetNucCNPJ(QStringLiteral("11222333000181"));
    const QJsonObject o = n.ToJson();
    // QJsonObject returns its keys sorted, so this list is in alphabetical order and not in the
    // order of the setters. A new JSON field has to be added at its sorted place.
    EXPECT_EQ(
        o.keys(), (QStringList{"cliCodigo", "nucCNPJ", "nucCertificadoDigital", "nucCodigo", "nucSenhaCertificado"}));
    // Reading the object back must give the same values; the path with backslashes checks that
    // nothing is lost to escaping.
    const TNucleo m = TNucleo::FromJson(o);
    EXPECT_EQ(m.NucCodigo(), 7);
    EXPECT_EQ(m.CliCodigo(), 3);
    EXPECT_EQ(m.NucCertificadoDigital(), QStringLiteral("C:\\cert\\a.pfx"));
    EXPECT_EQ(m.NucCNPJ(), QStringLiteral("11222333000181"));
}

// Opens the screen and looks at its first state, before any edit: which rows are loaded, which
// fields are held back and which controls can be used.
TEST_F(NucleoTest, MenuEntryOpensTheRegistryWithTheCustomersNucleos)
{
    ASSERT_TRUE(TelaRegistrada(QStringLiteral("TfrmNucleoCadastro")));
    auto t = abre();
    EXPECT_EQ(t->windowTitle(), QStringLiteral("Cadastro - Núcleo de Serviços"));
    ASSERT_TRUE(t->cdsNucleo->Active());
    // The counts here and below rest on the demo data: one núcleo with two registrations and one
    // post. Changing those demo rows means changing these numbers and the ones in the child record
    // tests.
    EXPECT_EQ(t->cdsNucleo->RecordCount(), 1);
    EXPECT_EQ(texto(t->cdsNucleo, "NUCRAZAOSOCIAL"), QStringLiteral("Núcleo Centro - Demonstração"));
    // The passwords never come from the server.
    EXPECT_TRUE(t->cdsNucleo->FieldByName(QStringLiteral("NUCSENHAMASTER"))->IsNull());
    EXPECT_TRUE(t->cdsNucleo->FieldByName(QStringLiteral("NUCSENHACERTIFICADO"))->IsNull());
    EXPECT_FALSE(t->pnlPesquisa->isVisible());
    EXPECT_TRUE(t->btnParametros->isEnabled());
    EXPECT_EQ(t->cdsNucRegistro->RecordCount(), 2);
    EXPECT_EQ(t->cdsPAtendimento->RecordCount(), 1);
    EXPECT_TRUE(falhas().isEmpty()) << falhas().toStdString();
    // A fixed size keeps the screenshot's layout the same from run to run.
    t->resize(1000, 640);
    qv::ui::SaveScreenshot(t.get(), arquivoSaida(QStringLiteral("nucleo-lista.png")));
}

// Follows one edit all the way: fields on every tab, a single save, the stored columns, the header
// printed in a report, a second save that leaves the passwords alone, and last the logo as the
// main window writes it after a new login. The steps build on each other, so their order matters.
TEST_F(NucleoTest, NucleoEditedOnEveryTabIsSavedAndItsLogoReachesTheMainWindowAfterANewLogin)
{
    auto t = abre();
    t->btnAlterarClick(t->btnAlterar);
    // An ASSERT because every field write below needs the dataset in Edit; going on without it
    // would only bury the cause under later failures.
    ASSERT_EQ(t->cdsNucleo->State(), qv::data::DataSetState::Edit);
    TClientDataSet* n = t->cdsNucleo;
    // Registry data.
    campo(n, "NUCFANTASIA", QStringLiteral("Centro Editado"));
    campo(n, "NUCCNES", QStringLiteral("1234567"));
    campo(n, "NUCINSCESTADUAL", QStringLiteral("110042490114")); // valid for SP
    campo(n, "NUCSITE", QStringLiteral("https://demo.example"));
    t->edtSenhaMaster->setFocus();
    t->edtSenhaMaster->setText(QStringLiteral("MESTRE1"));
    // Text set from code is not typing, so the data link is told by hand that the control has
    // changed. The same three steps, focus, text and Modified, serve for the certificate password
    // further down.
    t->edtSenhaMaster->DataLink().Modified();
    // System settings: the logo, the header with its toolbar, the ASO phrases.
    escolhido = jpeg(QColor(0x1F, 0x4E, 0x79));
    t->btnPesquisarLogoClick();
    EXPECT_TRUE(t->imgLogo->HasPicture());
    t->pcNucleo->SetActivePage(t->tsConfiguracoes);
    t->rchCabecalho->setFocus();
    t->rchCabecalho->setPlainText(QStringLiteral("Clínica Demonstração - Cabeçalho"));
    // textCursor() returns a copy, so selecting in it changes nothing on screen until
    // setTextCursor puts it back. The whole text is selected so that bold, centring and size apply
    // to all of it and not just to what is typed next.
    QTextCursor cur = t->rchCabecalho->textCursor();
    cur.select(QTextCursor::Document);
    t->rchCabecalho->setTextCursor(cur);
    t->btnNegrito->click();
    t->btnCentro->click();
    t->edtTamanhoFonte->setValue(14);
    // Brings the toolbar in line with the selected text before its state is read. Centred and
    // left-aligned exclude each other, so one must be on and the other off.
    t->AtualizaBarraCabecalho();
    EXPECT_TRUE(t->btnNegrito->isChecked());
    EXPECT_TRUE(t->btnCentro->isChecked());
    EXPECT_FALSE(t->btnEsquerda->isChecked());
    EXPECT_EQ(t->edtTamanhoFonte->value(), 14);
    campo(n, "NUCASOOBS", QStringLiteral("Apto;Inapto"));
    campo(n, "NUCFUNSAVEEXAMPORTAL", 1);
    // Finance: certificate, folders, invoice settings.
    escolhido = dir.filePath(QStringLiteral("cert.pfx"));
    t->btnCertificadoClick();
    t->edtSenhaCertificado->setFocus();
    t->edtSenhaCertificado->setText(QStringLiteral("senha-do-pfx"));
    t->edtSenhaCertificado->DataLink().Modified();
    // The picker answers with a file, but the setting is a folder: picking xml/a.xml must store
    // the xml folder with a separator at its end.
    escolhido = dir.filePath(QStringLiteral("xml/a.xml"));
    t->btnDirXML->click();
    campo(n, "NUCAMBIENTENOTA", QStringLiteral("H"));
    campo(n, "NUCSIMPLESNACIONAL", 1);
    campo(n, "NUCREGIMETRIBUTACAO", QStringLiteral("M"));
    campo(n, "NUCFINRESPONSAVEL", QStringLiteral("Maria Financeiro"));
    // Each tab is made active just before its picture is taken, while the record is still being
    // edited and shows the new values.
    t->pcNucleo->SetActivePage(t->tsDadosCadastrais);
    t->resize(1000, 700);
    qv::ui::SaveScreenshot(t.get(), arquivoSaida(QStringLiteral("nucleo-dados.png")));
    t->pcNucleo->SetActivePage(t->tsConfiguracoes);
    qv::ui::SaveScreenshot(t.get(), arquivoSaida(QStringLiteral("nucleo-configuracoes.png")));
    t->pcNucleo->SetActivePage(t->tsFinanceiro);
    qv::ui::SaveScreenshot(t.get(), arquivoSaida(QStringLiteral("nucleo-financeiro.png")));

    t->btnGravarClick(t->btnGravar);
    ASSERT_TRUE(falhas().isEmpty()) << falhas().toStdString();
    // No change left pending means that the whole edit went to the server in this one save.
    EXPECT_EQ(n->ChangeCount(), 0);
    EXPECT_EQ(t->pcDadosGerais->ActivePage(), t->tsCadastro);
    EXPECT_EQ(sql("SELECT NUCFANTASIA FROM NUCLEO WHERE NUCCODIGO = 1").toString(), QStringLiteral("Centro Editado"));
    EXPECT_EQ(sql("SELECT NUCSENHAMASTER FROM NUCLEO WHERE NUCCODIGO = 1").toString(), QStringLiteral("MESTRE1"));
    EXPECT_EQ(
        sql("SELECT NUCSENHACERTIFICADO FROM NUCLEO WHERE NUCCODIGO = 1").toString(), QStringLiteral("senha-do-pfx"));
    // This column holds the certificate's path, whatever its name suggests. The path is stored
    // with the platform's own separators, so the expected value is converted the same way.
    EXPECT_EQ(sql("SELECT NUCNUMSERIECERTIFICADO FROM NUCLEO WHERE NUCCODIGO = 1").toString(),
        QDir::toNativeSeparators(dir.filePath(QStringLiteral("cert.pfx"))));
    EXPECT_EQ(sql("SELECT NUCDIRXML FROM NUCLEO WHERE NUCCODIGO = 1").toString(),
        QDir::toNativeSeparators(dir.filePath(QStringLiteral("xml"))) + QDir::separator());
    // Joins three columns to check them with one query: H for the environment, 1 for the flag and
    // M for the tax regime give "H1M".
    EXPECT_EQ(sql("SELECT NUCAMBIENTENOTA || NUCSIMPLESNACIONAL || NUCREGIMETRIBUTACAO FROM NUCLEO WHERE NUCCODIGO = 1")
                  .toString(),
        QStringLiteral("H1M"));
    const QString rtf = sql("SELECT NUCCABECALHORELATORIO FROM NUCLEO WHERE NUCCODIGO = 1").toString();
    // The header is stored as RTF, in which \b marks bold and \qc a centred paragraph. These are
    // the two toolbar buttons clicked above.
    EXPECT_TRUE(rtf.startsWith(QStringLiteral("{\\rtf"))) << rtf.toStdString();
    EXPECT_TRUE(rtf.contains(QStringLiteral("\\b"))) << rtf.toStdString();
    EXPECT_TRUE(rtf.contains(QStringLiteral("\\qc"))) << rtf.toStdString();
    {
        // The saved header prints in a report: a rich view over the núcleo's field.
        qv::report::Report rep;
        rep.loadFromData("<TfrxReport><TfrxReportPage Name='Page1' PaperWidth='210' PaperHeight='297'>"
                         "<TfrxMasterData Name='D' Top='0' Height='60' DataSetName='dsNucleo'>"
                         "<TfrxRichView Name='Cabecalho' Width='700' Height='40' StretchMode='smActualHeight' "
                         "DataSetName='dsNucleo' DataField='NUCCABECALHORELATORIO'/></TfrxMasterData>"
                         "</TfrxReportPage></TfrxReport>");
        // The registered name has to match DataSetName in the template, or the band and the rich
        // view would find no data. The dataset is the screen's own, still open on the núcleo just
        // saved.
        rep.registerDataSet(QStringLiteral("dsNucleo"), n);
        rep.prepare();
        const QString pdf = arquivoSaida(QStringLiteral("nucleo-cabecalho.pdf"));
        rep.exportPdf(pdf);
        QProcess p;
        // Uses the pdftotext command, which must be on the machine's path; the final "-" sends the
        // text to standard output. If the program cannot be started, waitForFinished returns false
        // and the test stops there.
        p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
        ASSERT_TRUE(p.waitForFinished(30000));
        // The -layout option pads the text with spaces and line breaks; simplified() folds them
        // into single spaces so that the phrase can be compared. The local name hides the
        // fixture's texto() within this block.
        const QString texto = QString::fromUtf8(p.readAllStandardOutput()).simplified();
        EXPECT_TRUE(texto.contains(QStringLiteral("Clínica Demonstração - Cabeçalho"))) << texto.toStdString();
        // Finding "rtf1" in the page would mean that the markup was printed as plain text instead
        // of being rendered.
        EXPECT_FALSE(texto.contains(QStringLiteral("rtf1"))) << texto.toStdString();
    }
    // Once saved, the client holds the passwords no more.
    EXPECT_TRUE(n->FieldByName(QStringLiteral("NUCSENHAMASTER"))->IsNull());
    EXPECT_TRUE(n->FieldByName(QStringLiteral("NUCSENHACERTIFICADO"))->IsNull());

    // Edited again without touching the passwords: they stay on the server.
    t->btnAlterarClick(t->btnAlterar);
    campo(n, "NUCFANTASIA", QStringLiteral("Centro"));
    t->btnGravarClick(t->btnGravar);
    EXPECT_EQ(sql("SELECT NUCSENHAMASTER FROM NUCLEO WHERE NUCCODIGO = 1").toString(), QStringLiteral("MESTRE1"));

    // A new login: the main window writes the new logo to LogoQV.jpg.
    QFile original(escolhido);
    // The first session's screen is closed before the new login, so none of its datasets is in use
    // when the session changes.
    t.reset();
    entra();
    TfrmMain m;
    // FormShow is called by hand, without showing the window, and by the time it returns the logo
    // must be on disk at Sessao.LogoArquivo.
    m.FormShow();
    QFile logo(Sessao.LogoArquivo);
    ASSERT_TRUE(logo.open(QIODevice::ReadOnly));
    // `escolhido` has moved on to the later picks, so the logo's path is spelled out from the
    // naming rule in jpeg().
    QFile enviado(dir.filePath(QStringLiteral("logo-1f4e79.jpg")));
    ASSERT_TRUE(enviado.open(QIODevice::ReadOnly));
    // Compared byte by byte: the JPEG must travel through the database unchanged, so decoding and
    // saving it again on the way would fail here.
    EXPECT_EQ(logo.readAll(), enviado.readAll());
}

// Runs a table of new records through the save button. Each refused row must show one message, and
// the checks run in a fixed order: name, CNPJ, state, state registration.
TEST_F(NucleoTest, SaveChecksStopAtTheFirstFailure)
{
    struct Caso {
        const char* razao;
        const char* cnpj;
        const char* estado;
        const char* ie;
        const char* mensagem; // nullptr: saved
    };
    // The first row's name is two spaces, so blanks count as empty. The second row's CNPJ ends in
    // 00, where the check digits for 11222333/0001 are 81. The third row has a registration number
    // but no state, and the missing state is what gets reported. The row that saves comes last,
    // since it ends the insert that the others share.
    const Caso casos[] = {
        {"  ", "", "SP", "", "Razão Social Inválida"}, {"Núcleo Norte", "11222333000100", "SP", "", "CNPJ Inválido"},
        {"Núcleo Norte", "", "", "110042490114", "Estado inválido"}, // no state: check 3 before check 4
        {"Núcleo Norte", "", "SP", "123", "Inscrição Estadual inválida"},
        {"Núcleo Norte", "", "SP", "", nullptr}, // empty CNPJ and state registration pass
    };
    auto t = abre();
    for (const Caso& c : casos) {
        // Puts the expected message into any failure output, so that the failing row of the table
        // can be told apart.
        SCOPED_TRACE(c.mensagem ? c.mensagem : "gravado");
        caixas.clear();
        // A refused save leaves the dataset in Insert, so the next case goes on with the same new
        // record. That is why all four fields are written every time, empty ones included:
        // otherwise a value from the case before would remain.
        if (t->cdsNucleo->State() != qv::data::DataSetState::Insert)
            t->btnIncluirClick(t->btnIncluir);
        campo(t->cdsNucleo, "NUCRAZAOSOCIAL", QString::fromUtf8(c.razao));
        campo(t->cdsNucleo, "NUCCNPJ", QString::fromLatin1(c.cnpj));
        campo(t->cdsNucleo, "NUCESTADO", QString::fromLatin1(c.estado));
        campo(t->cdsNucleo, "NUCINSCESTADUAL", QString::fromLatin1(c.ie));
        t->btnGravarClick(t->btnGravar);
        if (c.mensagem) {
            // The boxes were cleared at the top of the loop, so a count of one shows that the save
            // stopped at the first failed check instead of reporting several.
            ASSERT_EQ(caixas.count(), 1);
            EXPECT_EQ(caixas.last().caption, QStringLiteral("Atenção"));
            EXPECT_EQ(caixas.last().text, QString::fromUtf8(c.mensagem));
            EXPECT_EQ(t->cdsNucleo->State(), qv::data::DataSetState::Insert);
        } else {
            EXPECT_TRUE(falhas().isEmpty()) << falhas().toStdString();
        }
    }
    // A new núcleo starts inactive.
    EXPECT_EQ(sql("SELECT NUCATIVO FROM NUCLEO WHERE NUCRAZAOSOCIAL = 'Núcleo Norte'").toInt(), 0);
    // The test never sets the customer, so the 1 found here was filled in for the new record along
    // the way.
    EXPECT_EQ(sql("SELECT CLICODIGO FROM NUCLEO WHERE NUCRAZAOSOCIAL = 'Núcleo Norte'").toInt(), 1);
}

// A refused picture must leave the logo field as it was, and a JPEG must still be accepted right
// afterwards. Nothing is saved; only the record being edited is looked at.
TEST_F(NucleoTest, LogoMustBeAJpegFile)
{
    auto t = abre();
    t->btnAlterarClick(t->btnAlterar);
    const QString png = dir.filePath(QStringLiteral("logo.png"));
    QImage img(20, 20, QImage::Format_RGB32);
    img.fill(Qt::red);
    img.save(png, "PNG");
    // Taken before the attempt, so the comparison also holds if the demo núcleo already has a
    // logo.
    const QByteArray antes = t->cdsNucleo->FieldByName(QStringLiteral("NUCLOGO"))->AsBytes();
    EXPECT_FALSE(t->CarregaLogo(png));
    EXPECT_EQ(caixas.last().text, QStringLiteral("As imagens deverão obrigatoriamente estar na extensão JPEG."));
    EXPECT_EQ(t->cdsNucleo->FieldByName(QStringLiteral("NUCLOGO"))->AsBytes(), antes);
    EXPECT_TRUE(t->CarregaLogo(jpeg(Qt::darkGreen)));
}

// Takes each kind of child record through its dialog: refused while a required field is blank,
// saved once filled, and for several kinds deleted again. In each part noDialogo is set up first,
// then the button handler opens the dialog, and only when that handler returns is the database
// read. Later parts use rows made by earlier ones, such as the post "Posto Zona Sul".
TEST_F(NucleoTest, ChildRecordsAreAddedEditedAndDeletedWithTheirChecks)
{
    auto t = abre();
    t->btnAlterarClick(t->btnAlterar); // maintenance tab on the demo núcleo
    t->btnCancelarClick(t->btnCancelar);
    t->pcDadosGerais->SetActivePage(t->tsManutencao);

    // Registration: each blank field refused in order, the dialog stays open; then saved.
    bool visto = false;
    noDialogo<TfrmNucRegistroCadastro>(
        [&](TfrmNucRegistroCadastro* d) {
            // The dialog edits the screen's own dataset, so filling one field through `t` and
            // clicking Save again moves the refusal on to the next check.
            d->btnGravar->click();
            EXPECT_EQ(caixas.last().text, QStringLiteral("Orgão inválido!"));
            campo(t->cdsNucRegistro, "REGORGAO", QStringLiteral("CRP"));
            d->btnGravar->click();
            EXPECT_EQ(caixas.last().text, QStringLiteral("Número de Registro inválido!"));
            campo(t->cdsNucRegistro, "REGNUMERO", QStringLiteral("06/1234"));
            d->btnGravar->click();
            EXPECT_EQ(caixas.last().text, QStringLiteral("Estado de Registo inválido!"));
            EXPECT_EQ(caixas.last().caption, QStringLiteral("Atenção"));
            EXPECT_TRUE(d->isVisible());
            campo(t->cdsNucRegistro, "REGESTADO", QStringLiteral("SP"));
            qv::ui::SaveScreenshot(d, arquivoSaida(QStringLiteral("nucleo-registro.png")));
            d->btnGravar->click();
        },
        &visto);
    t->btnNovoRegistroClick();
    // The expectations in the action run only if the dialog was found. This flag turns a dialog
    // that never opened into a failure.
    EXPECT_TRUE(visto);
    // REGPPRA is not filled in by the test, so the 0 also checks the value a new registration
    // starts with.
    EXPECT_EQ(
        sql("SELECT COUNT(*) FROM NUCREGISTRO WHERE NUCCODIGO = 1 AND REGORGAO = 'CRP' AND REGPPRA = 0").toInt(), 1);
    // Child rows count as changes of the núcleo's dataset, so zero means that the registration was
    // sent to the server when its dialog was saved, without a save of the núcleo itself.
    EXPECT_EQ(t->cdsNucleo->ChangeCount(), 0);

    // Cancelling a new audiometer adds nothing; a partly typed date is refused only when empty.
    noDialogo<TfrmNucAudiometroCadastro>([&](TfrmNucAudiometroCadastro* d) {
        campo(t->cdsNucAudiometro, "AUDNOME", QStringLiteral("Audiômetro Cabine 2"));
        d->btnGravar->click();
        EXPECT_EQ(caixas.last().text, QStringLiteral("Data da Aferição inválida!"));
        d->btnCancelar->click();
    });
    t->btnNovoAudiometroClick();
    // The one row is the demo audiometer: the refused save and the cancel have left nothing
    // behind, neither on the server nor in the list checked next.
    EXPECT_EQ(sql("SELECT COUNT(*) FROM NUCAUDIOMETRO").toInt(), 1);
    EXPECT_EQ(t->cdsNucAudiometro->RecordCount(), 1);
    noDialogo<TfrmNucAudiometroCadastro>([&](TfrmNucAudiometroCadastro* d) {
        campo(t->cdsNucAudiometro, "AUDNOME", QStringLiteral("Audiômetro Cabine 2"));
        campo(t->cdsNucAudiometro, "AUDAFERICAO", QDateTime(QDate(2026, 11, 5), QTime(0, 0)));
        d->btnGravar->click();
    });
    t->btnNovoAudiometroClick();
    EXPECT_EQ(sql("SELECT COUNT(*) FROM NUCAUDIOMETRO WHERE NUCCODIGO = 1").toInt(), 2);

    // Third party of the núcleo: name and billing type required.
    noDialogo<TfrmNucTerceiro>([&](TfrmNucTerceiro* d) {
        d->btnGravar->click();
        EXPECT_EQ(caixas.last().text, QStringLiteral("Digite a Razão Social da Empresa"));
        campo(t->cdsNucTerceiro, "TERNOME", QStringLiteral("Laboratório Parceiro"));
        d->btnGravar->click();
        EXPECT_EQ(caixas.last().text, QStringLiteral("Selecione o Tipo de Faturamento!"));
        campo(t->cdsNucTerceiro, "TERTIPOFATURAMENTO", 1);
        qv::ui::SaveScreenshot(d, arquivoSaida(QStringLiteral("nucleo-terceiro.png")));
        d->btnGravar->click();
    });
    t->btnNovoTerceiroClick();
    EXPECT_EQ(sql("SELECT TERTIPOFATURAMENTO FROM NUCTERCEIRO WHERE TERNOME = 'Laboratório Parceiro'").toInt(), 1);

    // Post: name required; a new post starts with the arrival schedule.
    noDialogo<TfrmPAtendimentoManut>([&](TfrmPAtendimentoManut* d) {
        // Read before anything is filled in or saved, so the 2 is the new post's starting value;
        // the query after the dialog checks that it is also what gets stored.
        EXPECT_EQ(t->cdsPAtendimento->FieldByName(QStringLiteral("PATTIPOAGENDA"))->AsInteger(), 2);
        d->btnGravar->click();
        EXPECT_EQ(caixas.last().text, QStringLiteral("Posto de Atendimento inválido!"));
        campo(t->cdsPAtendimento, "PATNOME", QStringLiteral("Posto Zona Sul"));
        campo(t->cdsPAtendimento, "PATATIVO", 1);
        qv::ui::SaveScreenshot(d, arquivoSaida(QStringLiteral("nucleo-posto.png")));
        d->btnGravar->click();
    });
    t->btnNovoPostoClick();
    EXPECT_EQ(sql("SELECT PATTIPOAGENDA FROM PATENDIMENTO WHERE PATNOME = 'Posto Zona Sul'").toInt(), 2);

    // Department: appended at the end; deleted after its question (No is the default button).
    noDialogo<TfrmNucDepartamentoManut>([&](TfrmNucDepartamentoManut* d) {
        d->btnGravar->click();
        EXPECT_EQ(caixas.last().text, QStringLiteral("Nome do Departamento inválido!"));
        EXPECT_EQ(t->cdsNucDepartamento->RecNo(), 3); // appended after the two demo departments
        campo(t->cdsNucDepartamento, "DEPNOME", QStringLiteral("Audiometria"));
        d->btnGravar->click();
    });
    t->btnNovoDepartamentoClick();
    EXPECT_EQ(sql("SELECT COUNT(*) FROM NUCDEPARTAMENTO WHERE DEPNOME = 'Audiometria'").toInt(), 1);
    // Delete works on the current row, so the new department is made current first. An ASSERT
    // guards it, because a failed Locate would let the click delete some other department.
    ASSERT_TRUE(t->cdsNucDepartamento->Locate(QStringLiteral("DEPNOME"), QStringLiteral("Audiometria")));
    // Cleared so that last() below can only be a box shown by the delete.
    caixas.clear();
    t->btnExcluirDepartamentoClick();
    EXPECT_EQ(caixas.last().defaultButton, qv::No);
    EXPECT_EQ(sql("SELECT COUNT(*) FROM NUCDEPARTAMENTO WHERE DEPNOME = 'Audiometria'").toInt(), 0);

    // A professional of the post, picked with a service; a cancelled pick adds
    // nothing: every post's exams stay as they were (the demo post has its own).
    const auto examesDosPostos = [&] {
        return sql("SELECT group_concat(r, ',') FROM (SELECT NUCCODIGO || '/' || PATCODIGO || '/' || PROCODIGO || '/' "
                   "|| EXACODIGO AS r FROM NUCEXAME ORDER BY r)")
            .toString();
    };
    const QString antes = examesDosPostos();
    ASSERT_TRUE(t->cdsPAtendimento->Locate(QStringLiteral("PATNOME"), QStringLiteral("Posto Zona Sul")));
    noDialogo<TfrmPesqPrestadorNucleo>([](TfrmPesqPrestadorNucleo* d) { d->btnCancelar->click(); });
    t->btnNovoProfissionalClick();
    EXPECT_EQ(examesDosPostos(), antes);
    // The post is located again before each action, so the test does not depend on which row is
    // current after the one before. The professional is added to the current post.
    ASSERT_TRUE(t->cdsPAtendimento->Locate(QStringLiteral("PATNOME"), QStringLiteral("Posto Zona Sul")));
    const int postoSul = t->cdsPAtendimento->FieldByName(QStringLiteral("PATCODIGO"))->AsInteger();
    // OK is clicked without touching the choices, so what the dialog starts with has to be enough
    // to give the new post exactly one exam.
    noDialogo<TfrmPesqPrestadorNucleo>([](TfrmPesqPrestadorNucleo* d) { d->btnOK->click(); });
    t->btnNovoProfissionalClick();
    EXPECT_EQ(sql(QStringLiteral("SELECT COUNT(*) FROM NUCEXAME WHERE NUCCODIGO = 1 AND PATCODIGO = %1").arg(postoSul))
                  .toInt(),
        1);
    EXPECT_EQ(t->cdsNucleo->ChangeCount(), 0);
    ASSERT_TRUE(t->cdsPAtendimento->Locate(QStringLiteral("PATNOME"), QStringLiteral("Posto Zona Sul")));
    // A day off of the post, then deleted.
    noDialogo<TfrmPAIndisponibilidade>([&](TfrmPAIndisponibilidade* d) {
        campo(t->cdsPADisponibilidade, "DISDATA", QDateTime(QDate(2026, 12, 31), QTime(0, 0)));
        campo(t->cdsPADisponibilidade, "DISHORAINI", QStringLiteral("08:00"));
        d->btnGravar->click();
    });
    ASSERT_TRUE(t->cdsPAtendimento->Locate(QStringLiteral("PATNOME"), QStringLiteral("Posto Zona Sul")));
    t->btnNovaIndisponibilidadeClick();
    EXPECT_EQ(sql("SELECT COUNT(*) FROM PADISPONIBILIDADE WHERE DISHORAINI = '08:00'").toInt(), 1);
    ASSERT_TRUE(t->cdsPAtendimento->Locate(QStringLiteral("PATNOME"), QStringLiteral("Posto Zona Sul")));
    // The post is made current first and the day off after it, since the delete acts on the row
    // that is current in the day-off list.
    ASSERT_TRUE(t->cdsPADisponibilidade->Locate(QStringLiteral("DISHORAINI"), QStringLiteral("08:00")));
    t->btnExcluirIndisponibilidadeClick();
    EXPECT_EQ(sql("SELECT COUNT(*) FROM PADISPONIBILIDADE WHERE DISHORAINI = '08:00'").toInt(), 0);
    EXPECT_EQ(sql("SELECT COUNT(*) FROM PADISPONIBILIDADE WHERE DISHORAINI = '12:00'").toInt(), 1); // the other post's

    // RPS series: with the núcleo's code, its checks, then deleted.
    t->pcNucleo->SetActivePage(t->tsFinanceiro);
    noDialogo<TfrmCadSerieRPS>([&](TfrmCadSerieRPS* d) {
        // The code is already in the new row when the dialog opens; the user is never asked for
        // it.
        EXPECT_EQ(t->cdsNucRPSSerie->FieldByName(QStringLiteral("NUCCODIGO"))->AsInteger(), 1);
        d->btnGravar->click();
        EXPECT_EQ(caixas.last().text, QStringLiteral("Número inválido!"));
        campo(t->cdsNucRPSSerie, "RPSNUMERO", 10);
        d->btnGravar->click();
        EXPECT_EQ(caixas.last().text, QStringLiteral("Série de RPS inválido!"));
        campo(t->cdsNucRPSSerie, "RPSSERIE", QStringLiteral("B2"));
        d->btnGravar->click();
        EXPECT_EQ(caixas.last().text, QStringLiteral("Tipo de Documento inválido!"));
        campo(t->cdsNucRPSSerie, "SERTIPODOC", QStringLiteral("Carta"));
        d->btnGravar->click();
        // If the last save were refused, nothing else would close the dialog and the handler that
        // opened it could not return. Cancel ends it, and the query after the click then reports
        // the missing series.
        if (d->isVisible())
            d->btnCancelar->click();
    });
    t->btnNovaSerieClick();
    EXPECT_EQ(sql("SELECT RPSNUMERO FROM NUCRPSSERIE WHERE NUCCODIGO = 1 AND RPSSERIE = 'B2'").toInt(), 10);
    ASSERT_TRUE(t->cdsNucRPSSerie->Locate(QStringLiteral("RPSSERIE"), QStringLiteral("B2")));
    t->btnExcluirSerieClick();
    EXPECT_EQ(sql("SELECT COUNT(*) FROM NUCRPSSERIE WHERE RPSSERIE = 'B2'").toInt(), 0);

    // Registration deleted after its question.
    ASSERT_TRUE(t->cdsNucRegistro->Locate(QStringLiteral("REGORGAO"), QStringLiteral("CRP")));
    caixas.clear();
    t->btnExcluirRegistroClick();
    EXPECT_EQ(caixas.last().text, QStringLiteral("Confirma a exclusão do Registro"));
    EXPECT_EQ(sql("SELECT COUNT(*) FROM NUCREGISTRO WHERE REGORGAO = 'CRP'").toInt(), 0);
    // Looks back over the whole sequence: none of the steps above may have raised an error, even
    // one whose own result looked right.
    EXPECT_TRUE(erros.isEmpty()) << erros.join(QLatin1Char('\n')).toStdString();
}

// Covers the failure that only the server can detect: all fields are filled, so the dialog's own
// checks pass and the refusal comes from the save itself.
TEST_F(NucleoTest, ARefusedChildSaveKeepsTheDialogOpenWithItsChanges)
{
    auto t = abre();
    t->pcDadosGerais->SetActivePage(t->tsManutencao);
    // A registration whose key the server already holds is refused ("KEY VIOLATION").
    noDialogo<TfrmNucRegistroCadastro>([&](TfrmNucRegistroCadastro* d) {
        // Overwrites the new row's key with one already in use, which makes the server refuse the
        // insert.
        campo(t->cdsNucRegistro, "REGCODIGO", 1); // the demo registration's key
        campo(t->cdsNucRegistro, "REGORGAO", QStringLiteral("CRM"));
        campo(t->cdsNucRegistro, "REGNUMERO", QStringLiteral("1"));
        campo(t->cdsNucRegistro, "REGESTADO", QStringLiteral("RJ"));
        d->btnGravar->click();
        EXPECT_TRUE(d->isVisible());
        // The refused row must still be pending, so that the user can correct it and save again.
        // Cancel is what discards it, as the counts after the click confirm: no changes, the two
        // demo registrations and no row for RJ.
        EXPECT_GT(t->cdsNucleo->ChangeCount(), 0);
        d->btnCancelar->click();
    });
    t->btnNovoRegistroClick();
    EXPECT_EQ(t->cdsNucleo->ChangeCount(), 0);
    EXPECT_EQ(t->cdsNucRegistro->RecordCount(), 2);
    EXPECT_EQ(sql("SELECT COUNT(*) FROM NUCREGISTRO WHERE REGESTADO = 'RJ'").toInt(), 0);
}

// Changes parameters in the dialog and follows them through three readers: the raw table rows, the
// ParametroNucleo functions and a second dialog. Every parameter has one column per type, and the
// value entered settles which of them is filled.
TEST_F(NucleoTest, ParametersOfEachTypeAreSavedAndReadBackThroughTheAccessor)
{
    TfrmNucleoParametroCadastro dlg;
    dlg.CarregaListas();
    dlg.CarregaParametros();
    // The demo rows: a text, a check box stored under a lower-case name, an integer.
    app->db().exec(QStringLiteral("UPDATE NUCPARAMETRO SET PARNOME = 'triagem_auto' WHERE PARNOME = 'TRIAGEM_AUTO'"));
    dlg.CarregaParametros();
    EXPECT_EQ(qobject_cast<QLineEdit*>(dlg.Controle(QStringLiteral("ASO_PAG_IMP")))->text(), QStringLiteral("1,2"));
    EXPECT_TRUE(qobject_cast<QCheckBox*>(dlg.Controle(QStringLiteral("TRIAGEM_AUTO")))->isChecked());
    EXPECT_FALSE(qobject_cast<QCheckBox*>(dlg.Controle(QStringLiteral("ASO_IMP_FICHA")))->isChecked());
    EXPECT_EQ(qobject_cast<QLineEdit*>(dlg.Controle(QStringLiteral("ALIQ_IRRF")))->text(), QString()); // missing

    // Finds a parameter's control by name and treats it as a line edit. The cast gives null for a
    // check box or a combo, so use it for text parameters only.
    auto edt = [&](const char* n) { return qobject_cast<QLineEdit*>(dlg.Controle(QString::fromLatin1(n))); };
    // Three line edits that end in three columns: "1,2,3" is no number and stays text, "11" goes
    // to the integer column, and "1,5" becomes the decimal 1.5.
    edt("ASO_PAG_IMP")->setText(QStringLiteral("1,2,3"));
    edt("ALIQ_INSS")->setText(QStringLiteral("11"));
    edt("ALIQ_IRRF")->setText(QStringLiteral("1,5"));
    edt("RPSDESCRICAOPADRAO")->setText(QStringLiteral("Serviços de medicina do trabalho"));
    qobject_cast<QCheckBox*>(dlg.Controle(QStringLiteral("ASO_IMP_FICHA")))->setChecked(true);
    auto* serie = qobject_cast<QComboBox*>(dlg.Controle(QStringLiteral("RPSSERIEPADRAO")));
    qv::ui::SaveScreenshot(&dlg, arquivoSaida(QStringLiteral("nucleo-parametros.png")));
    dlg.btnGravar->click();
    ASSERT_TRUE(falhas().isEmpty()) << falhas().toStdString();
    (void)serie;

    // Returns a parameter's row with the columns in the order of the SELECT: 0 name, 1 text, 2
    // logical, 3 integer, 4 decimal, 5 stamp. A missing row gives an empty list, on which value(i)
    // yields an empty QVariant instead of failing.
    auto linha = [&](const char* nome) {
        const auto r = app->db().query(QStringLiteral("SELECT PARNOME, PARVARCHAR, PARLOGICO, PARINT, PARFLOAT, ASSINA "
                                                      "FROM NUCPARAMETRO WHERE NUCCODIGO = 1 AND PARNOME = ?"),
            {QString::fromLatin1(nome)});
        return r.isEmpty() ? QVariantList() : r.first();
    };
    EXPECT_EQ(linha("ASO_PAG_IMP").value(1).toString(), QStringLiteral("1,2,3")); // "1,2,3" is text
    EXPECT_EQ(linha("ALIQ_INSS").value(3).toInt(), 11); // integer
    EXPECT_DOUBLE_EQ(linha("ALIQ_IRRF").value(4).toDouble(), 1.5); // decimal with a comma
    EXPECT_EQ(linha("ASO_IMP_FICHA").value(2).toInt(), 1); // check box
    EXPECT_EQ(linha("RETEM_PIS").value(2).toInt(), 0); // an unticked box is saved as 0, stamped
    // A missing row would also read as 0 above, so the stamp is what proves that the unticked box
    // was really written.
    EXPECT_FALSE(linha("RETEM_PIS").value(5).toString().isEmpty());
    // A list left empty: a row with no value and no stamp.
    const QVariantList vazia = linha("CCOPADRAO");
    // Must come before the indexing below: unlike value(), operator[] may not be used on an empty
    // list.
    ASSERT_FALSE(vazia.isEmpty());
    EXPECT_TRUE(vazia[1].isNull() && vazia[2].isNull() && vazia[3].isNull() && vazia[4].isNull());
    // The lower-case row was rewritten with the control's spelling.
    EXPECT_EQ(linha("TRIAGEM_AUTO").value(0).toString(), QStringLiteral("TRIAGEM_AUTO"));

    // The accessor reads each type.
    EXPECT_EQ(ParametroNucleo::PaginasASO(), QStringLiteral("1,2,3"));
    EXPECT_TRUE(ParametroNucleo::Ligado(QString::fromLatin1(ParametroNucleo::ASO_IMP_FICHA)));
    EXPECT_TRUE(ParametroNucleo::Ligado(QString::fromLatin1(ParametroNucleo::TRIAGEM_AUTO)));
    EXPECT_DOUBLE_EQ(ParametroNucleo::Numero(QStringLiteral("ALIQ_IRRF")), 1.5);
    EXPECT_EQ(ParametroNucleo::Codigo(QStringLiteral("ALIQ_INSS")), 11);
    // CCOPADRAO has a row without a value and reads as 0, while NAO_EXISTE has no row at all and
    // reads as an empty string. Callers get a plain default in both cases, not an error.
    EXPECT_EQ(ParametroNucleo::Codigo(QString::fromLatin1(ParametroNucleo::CCOPADRAO)), 0);
    EXPECT_EQ(ParametroNucleo::Texto(QStringLiteral("NAO_EXISTE")), QString());

    // Loaded again, the dialog shows what was saved.
    TfrmNucleoParametroCadastro outro;
    outro.CarregaListas();
    outro.CarregaParametros();
    EXPECT_EQ(qobject_cast<QLineEdit*>(outro.Controle(QStringLiteral("ALIQ_IRRF")))->text(), QStringLiteral("1,5"));
    EXPECT_TRUE(qobject_cast<QCheckBox*>(outro.Controle(QStringLiteral("ASO_IMP_FICHA")))->isChecked());
}
