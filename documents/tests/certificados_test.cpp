// The certificate templates and the training certificates as their users meet
// them: logged in through the login form, each screen opened from its menu
// entry, driven with key and mouse events; what the stand-in stored is read
// back from its database, every print is written as PDF and read with
// pdftotext, and "Gerar PDF" is followed into the stored files and their
// signing rows.
#include "core/main/subsistema.h"
#include "core/report/dmarqrelatoriofast.h"
#include "core/session/sessao.h"
#include "core/testing/passeio.h"
#include "core/testing/previas.h"
#include "documents/certificados/certificadoimpressao.h"
#include "documents/subsistema.h"
#include "platform/data/dataset.h"
#include "platform/report/preview.h"
#include "platform/report/report.h"
#include "platform/testing/testing.h"
#include "platform/text/rtf.h"
#include "platform/ui/controls.h"
#include "platform/ui/dbcontrols.h"
#include "platform/ui/dbgrid.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/pagecontrol.h"
#include "registry/subsistema.h"
#include "risk/subsistema.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTextCursor>

#include <gtest/gtest.h>

using namespace qvtest;

namespace {

// Fixture for the screen tests. The walk-through base brings the program up, and the preview
// capture turns prints into PDFs whose pages, variables and path the tests then compare. Most
// helpers take the screen or dialog they work in and find widgets by name inside it, so they can
// be used from within nested modal handlers.
class Certificados : public PasseioPrograma, public CapturaPrevias {
public:
    void Registra() override
    {
        // The flag is static because googletest builds a new fixture object for each test, while
        // the registration has to happen once in the process. The second and later tests find it
        // true and skip the four calls.
        static bool feito = false;
        if (!feito) {
            qv::core::RegistraSubsistema();
            qv::registry::RegistraSubsistema();
            qv::risk::RegistraSubsistema();
            qv::documents::RegistraSubsistema();
        }
        feito = true;
    }
    void Configura(qv::appserver::Config& c) override
    {
        PasseioPrograma::Configura(c);
        // Set after the base configuration so that this value is the one that stands. The tests
        // open the stored files under this same folder name, so a change here has to be repeated
        // where they build the path.
        c.fileStoreDir = dir.filePath(QStringLiteral("armazenamento"));
    }
    void SetUp() override
    {
        PasseioPrograma::SetUp();
        // A failed ASSERT in the base only returns from the base's SetUp, so without this check
        // the code below would go on with a program that did not start.
        if (HasFatalFailure())
            return;
        // Every preview goes to a PDF, with the variables and pages it had.
        CapturaDoModulo([](int n) {
            // The preview's number goes into the file name, so preview 3 becomes certificado-3.pdf
            // and does not overwrite preview 2.
            return qv::testing::outputFile(QStringLiteral("documents"), QStringLiteral("certificado-%1.pdf").arg(n));
        });
        // The rich-text editor's save question: Yes.
        anterior_ = qv::ui::SetChoiceHandler([](const qv::ui::DialogRequest&) { return qv::ui::Choice::Yes; });
    }
    void TearDown() override
    {
        // The handler is set for the whole process and not for this fixture, so it is put back
        // before the base takes the program down.
        qv::ui::SetChoiceHandler(anterior_);
        LiberaPrevias();
        PasseioPrograma::TearDown();
    }

    static void foto(QWidget* w, const QString& nome)
    {
        // The picture is there to be looked at: the result of the save is not checked, so no test
        // depends on it.
        w->grab().save(
            qv::testing::outputDir(QStringLiteral("documents")) + QLatin1Char('/') + nome + QStringLiteral(".png"));
    }
    // Every page of a PDF as PNG beside it, to be looked at.
    static void paginasPng(const QString& pdf, const QString& nome)
    {
        QProcess p;
        // The tool adds the page number and extension to the prefix given last. Fifty dots per
        // inch keep the pictures small, and the wait ends after one minute at most.
        p.start(QStringLiteral("pdftoppm"),
            {QStringLiteral("-png"), QStringLiteral("-r"), QStringLiteral("50"), pdf,
                qv::testing::outputDir(QStringLiteral("documents")) + QLatin1Char('/') + nome});
        p.waitForFinished(60000);
    }
    // Joining the messages with a bar lets one comparison check their texts, their number and
    // their order. Messages pile up until caixas is cleared, so a caller clears it before the step
    // it wants to judge.
    QString textos() const { return caixas.texts().join(QLatin1Char('|')); }
    // The value is converted with toInt, so a null result also reads as 0.
    int conta(const QString& sql, const QVariantList& v = {}) { return banco(sql, v).toInt(); }

    // A page of a page control chosen by its tab, as a click does.
    static bool pagina(QWidget* tela, const char* controle, const QString& titulo)
    {
        // The result is true when the page is already active or the change is accepted, and false
        // when the screen refuses it. Tests use the false result to check the rules that guard a
        // page.
        auto* pc = acha<qv::ui::TPageControl>(tela, controle);
        // Captions are compared exactly, spaces included, which is why callers pass "Modelo " with
        // its trailing space.
        for (int i = 0; i < pc->PageCount(); ++i)
            if (pc->Pages(i)->Caption() == titulo)
                return pc->ActivePage() == pc->Pages(i) || pc->SelectPageByUser(pc->Pages(i));
        // A caption that does not exist is recorded as a failure besides returning false.
        // Otherwise a mistyped title would satisfy a test that expects the page change to be
        // refused.
        ADD_FAILURE() << "no page " << titulo.toStdString();
        return false;
    }
    static QString paginaAtiva(QWidget* tela, const char* controle)
    {
        return acha<qv::ui::TPageControl>(tela, controle)->ActivePage()->Caption();
    }
    // The row of a grid's dataset where `campo` holds `valor`, made current by a click on it.
    static void linha(qv::ui::TDBGrid* g, const QString& campo, const QVariant& valor)
    {
        // ASSERT needs a function returning void and leaves only this helper, so the caller
        // carries on after a failure here.
        ASSERT_NE(g, nullptr);
        qv::data::TClientDataSet* ds = g->DataSource()->DataSet();
        // The row is made current by Locate on the dataset behind the grid, and no mouse event is
        // sent. What the screen does on a change of row therefore has to follow from the dataset.
        ASSERT_TRUE(ds->Locate(campo, valor)) << campo.toStdString();
    }
    // The company search of the certificate screen.
    static void pesquisaEmpresa(QWidget* tela, int tipo, const QString& texto)
    {
        auto* cbx = acha<QComboBox>(tela, "cbxTipoPesquisa");
        // The index picks the kind of search before the text is typed. The tests use 0 with a
        // company code, 1 with part of the company name or with nothing to list them freely, and 2
        // with another name.
        cbx->setCurrentIndex(tipo);
        digita(acha<QLineEdit>(tela, "edtPesquisa"), texto);
        clica(acha<QAbstractButton>(tela, "btnPesquisar"));
    }
    // The employee search of the attendee dialog: the name typed, Enter, a row picked, OK.
    void pegaFuncionario(QWidget* vinculo, const QString& nome, std::function<void(QWidget*)> antes = {})
    {
        // The handler is registered before the click because the click does not return until the
        // dialog closes. Its checks would pass unnoticed if the dialog never opened, so the flag
        // proves that it ran. The locals captured by reference are still alive, since the click
        // happens inside this call.
        bool abriu = false;
        QuandoModal(QStringLiteral("frmFuncionarioConsultaTemp"), [&, antes](QWidget* p) {
            abriu = true;
            // Runs before the name is typed, so an employee registered by the callback is already
            // there when the search below looks for him. Whatever the callback leaves in the
            // search box is replaced.
            if (antes)
                antes(p);
            digita(acha<QLineEdit>(p, "edtPesquisa"), nome);
            tecla(Qt::Key_Return);
            auto* g = acha<qv::ui::TDBGrid>(p, "grdDados");
            // No row is chosen before OK, so the name passed has to be specific enough for the
            // search to leave the wanted employee current.
            EXPECT_GT(g->DataSource()->DataSet()->RecordCount(), 0) << nome.toStdString();
            clica(acha<QAbstractButton>(p, "btnOK"));
        });
        clica(acha<QAbstractButton>(vinculo, "btnPesqFuncionario"));
        EXPECT_TRUE(abriu);
    }
    // "Novo" on the attendee page, the employee picked, "Gravar".
    void novoParticipante(QWidget* form, const QString& nome, std::function<void(QWidget*)> antes = {})
    {
        bool abriu = false;
        // Here the dialogs nest: the attendee dialog opens the employee search, and the callback
        // may open a third one from there. Each level registers its own handler just before the
        // click that needs it.
        QuandoModal(QStringLiteral("frmFunCertificadoCadastro"), [&, antes](QWidget* v) {
            abriu = true;
            pegaFuncionario(v, nome, antes);
            clica(acha<QAbstractButton>(v, "btnGravar"));
        });
        clica(acha<QAbstractButton>(form, "btnNovoFun"));
        EXPECT_TRUE(abriu);
    }
    // A menu item of "Visualizar": whether a preview was shown.
    bool imprime(QWidget* tela, const QString& item)
    {
        // Success is measured by the preview counter, so a print refused with a message returns
        // false. The messages are cleared first, and after the call textos() holds only what this
        // print said.
        const int antes = previas;
        caixas.clear();
        clicaMenu(acha<qv::ui::TcxButton>(tela, "btnVisualizar"), item);
        return previas > antes;
    }

private:
    qv::ui::ChoiceHandler anterior_;
};

TEST(CertificadoTexto, NumeroDeParticipantesPorExtenso)
{
    // The figure comes first and the words follow in parentheses without a space. The value 21
    // covers a compound number, where the joining "e" stays in lower case between capitalised
    // words.
    EXPECT_EQ(qv::documents::NumeroPorExtenso(12), QStringLiteral("12(Doze)"));
    EXPECT_EQ(qv::documents::NumeroPorExtenso(3), QStringLiteral("3(Três)"));
    EXPECT_EQ(qv::documents::NumeroPorExtenso(21), QStringLiteral("21(Vinte e Um)"));
}

// Templates: created through the name dialog (a blank name refused), each model
// edited in the editor, merge fields inserted at the caret over a selection
// (a browsing template put into edit, "Cancelar" dropping it), deleted.
TEST_F(Certificados, ModelosCriadosEditadosEExcluidos)
{
    const QString nome = QStringLiteral("NR-33 Espaços Confinados");
    abreTela("dxbtnModeloCertificado", "frmCertificadoCadastro", [&](QWidget* tela) {
        auto* grade = acha<qv::ui::TDBGrid>(tela, "cxGridDados");
        // The count before the test is the yardstick: it must be unchanged after a cancelled
        // creation and reached again after the deletion.
        const int antes = grade->DataSource()->DataSet()->RecordCount();
        EXPECT_GE(antes, 2);

        // A new template, its name dialog left once, then named.
        QuandoModal(
            QStringLiteral("frmCertificadoManut"), [&](QWidget* d) { clica(acha<QAbstractButton>(d, "btnCancelar")); });
        clica(acha<QAbstractButton>(tela, "btnIncluir"));
        // Leaving the name dialog must not leave a half-made row behind in the grid.
        EXPECT_EQ(grade->DataSource()->DataSet()->RecordCount(), antes);
        QuandoModal(QStringLiteral("frmCertificadoManut"), [&](QWidget* d) {
            caixas.clear();
            // The refusal keeps the dialog open, so the name is typed in the same dialog and saved
            // with a second click.
            clica(acha<QAbstractButton>(d, "btnGravar"));
            EXPECT_EQ(textos(), QStringLiteral("Digite um certificado válido"));
            digita(acha<QLineEdit>(d, "edtCERNOME"), nome);
            clica(acha<QAbstractButton>(d, "btnGravar"));
        });
        clica(acha<QAbstractButton>(tela, "btnIncluir"));
        // The code is read from the database, which proves that the template was stored and not
        // merely shown. A missing row converts to 0 and stops the test at the next check.
        const int codigo
            = banco(QStringLiteral("SELECT CERCODIGO FROM CERTIFICADO WHERE CERNOME = ? AND NUCCODIGO = 1"), {nome})
                  .toInt();
        ASSERT_GT(codigo, 0);

        // Each model through the editor.
        const auto editaModelo = [&](const QString& pagina, const QString& texto) {
            // The class name is needed because the lambda's own parameter is also called pagina
            // and hides the helper.
            ASSERT_TRUE(Certificados::pagina(tela, "pcModelos", pagina));
            QuandoModal(QStringLiteral("frmRibbonRichEditMain"), [&](QWidget* e) {
                auto* rich = e->findChild<qv::ui::TRichEdit*>();
                ASSERT_NE(rich, nullptr);
                foca(rich);
                // The caret goes to the end of the document first, so the typed text follows
                // whatever the model already holds.
                QTest::keyClick(rich, Qt::Key_End, Qt::ControlModifier);
                // Each character is sent as a key event that carries its text and no key code, so
                // accented letters arrive the same way as plain ones.
                for (const QChar c : texto)
                    QTest::sendKeyEvent(QTest::Click, rich, Qt::Key_unknown, QString(c), Qt::NoModifier);
                // Closing the editor raises its save question, which the handler installed in
                // SetUp answers with Yes. That answer is what carries the text back to the
                // template.
                e->close();
            });
            clica(acha<QAbstractButton>(tela, "btnEditarModelo"));
        };
        editaModelo(QStringLiteral("Modelo da Empresa"), QStringLiteral("Certificamos a empresa "));
        editaModelo(QStringLiteral("Modelo do Funcionário"), QStringLiteral("Certificamos o funcionário "));
        editaModelo(QStringLiteral("Conteúdo Programático"), QStringLiteral("Riscos em espaços confinados"));
        // The employee model's menu offers the employee's fields, the syllabus none.
        EXPECT_FALSE(acha<QAbstractButton>(tela, "btnInserirCampo")->isEnabled());
        // The last edit left the syllabus page active, where the field button is disabled, so the
        // employee page has to be chosen before the menu can be used.
        ASSERT_TRUE(pagina(tela, "pcModelos", QStringLiteral("Modelo do Funcionário")));
        clicaMenu(acha<qv::ui::TcxButton>(tela, "btnInserirCampo"), QStringLiteral("Funcionário"));
        EXPECT_TRUE(
            acha<qv::ui::TRichEdit>(tela, "rchCerFunDados")->toPlainText().contains(QStringLiteral("[<FUNNOME>]")));
        clica(acha<QAbstractButton>(tela, "btnGravar"));
        // The columns hold RTF, so the value is turned into plain text before comparing. Reading
        // from the database rather than from the controls shows what was really stored.
        const auto texto = [&](const char* campo) {
            return qv::text::rtfToPlainText(banco(
                QStringLiteral("SELECT %1 FROM CERTIFICADO WHERE CERCODIGO = ?").arg(QLatin1String(campo)), {codigo})
                                                .toString()
                                                .toLatin1());
        };
        EXPECT_TRUE(texto("CERDADOS").contains(QStringLiteral("Certificamos a empresa")));
        // The typed text ends in a space and the field was inserted right after it, so both must
        // appear as one run in this order.
        EXPECT_TRUE(texto("CERFUNDADOS").contains(QStringLiteral("Certificamos o funcionário [<FUNNOME>]")));
        EXPECT_TRUE(texto("CERCONTEUDOPROGRAMATICO").contains(QStringLiteral("Riscos em espaços confinados")));

        // Browsing: a field over a selection puts the template into edit; "Cancelar" drops it.
        linha(grade, QStringLiteral("CERCODIGO"), codigo);
        // First the plain path: the screen's own cancel button has to bring the dataset back from
        // editing to browsing.
        clica(acha<QAbstractButton>(tela, "btnAlterar"));
        clica(acha<QAbstractButton>(tela, "btnCancelar"));
        qv::data::TClientDataSet* ds = grade->DataSource()->DataSet();
        EXPECT_EQ(ds->State(), qv::data::DataSetState::Browse);
        // This time the dataset is cancelled directly, without the button. The screen stays on the
        // maintenance page while no edit is open, which is the state that the field insertion
        // below has to cope with.
        clica(acha<QAbstractButton>(tela, "btnAlterar"));
        ds->Cancel(); // on the maintenance page, browsing
        EXPECT_EQ(ds->State(), qv::data::DataSetState::Browse);
        ASSERT_TRUE(pagina(tela, "pcModelos", QStringLiteral("Modelo da Empresa")));
        auto* rich = acha<qv::ui::TRichEdit>(tela, "rchCerDados");
        // The search returns a cursor with the word selected. Inserting a field replaces that
        // selection, so "Certificamos a empresa" becomes "Certificamos a [<HORAS>]".
        QTextCursor c = rich->document()->find(QStringLiteral("empresa"));
        ASSERT_FALSE(c.isNull());
        rich->setTextCursor(c);
        clicaMenu(acha<qv::ui::TcxButton>(tela, "btnInserirCampo"), QStringLiteral("Carga Horária"));
        // The insertion has to open the edit by itself, otherwise there would be nothing for the
        // cancel button to drop.
        EXPECT_EQ(ds->State(), qv::data::DataSetState::Edit);
        EXPECT_TRUE(rich->toPlainText().contains(QStringLiteral("Certificamos a [<HORAS>]")));
        // The field text is also left on the clipboard, and this check holds the program to that.
        EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("[<HORAS>]"));
        foto(tela, QStringLiteral("modelo-certificado"));
        clica(acha<QAbstractButton>(tela, "btnCancelar"));
        // The database is asked again after the cancel, so this fails if the inserted field had
        // been stored on the way.
        EXPECT_FALSE(texto("CERDADOS").contains(QStringLiteral("[<HORAS>]")));

        // Deleted after its one question.
        linha(grade, QStringLiteral("CERCODIGO"), codigo);
        caixas.clear();
        // The answer is queued before the click, because the question comes up while the click is
        // still being handled.
        caixas.answer(qv::Yes);
        clica(acha<QAbstractButton>(tela, "btnExcluir"));
        EXPECT_EQ(textos(), QStringLiteral("Confirma a exclusão do certificado ?"));
        EXPECT_EQ(conta(QStringLiteral("SELECT COUNT(*) FROM CERTIFICADO WHERE CERCODIGO = ?"), {codigo}), 0);
        EXPECT_EQ(grade->DataSource()->DataSet()->RecordCount(), antes);
        clica(acha<QAbstractButton>(tela, "btnFechar"));
    });
}

// Training certificates end to end: the company searches, a restricted company
// refused, a certificate made through the page checks with its professionals,
// attendees registered and temporary (a temporary one registered through the
// search with its checks), the seven prints, "Gerar PDF", the deletions.
TEST_F(Certificados, CertificadoDoTreinamentoAoPDF)
{
    abreTela("dxbtnCertificado", "frmEmpCertificado", [&](QWidget* tela) {
        // The grids' datasets are fetched once and read after many searches, so the test relies on
        // the screen refilling these same datasets instead of replacing them.
        auto* empresas = acha<qv::ui::TDBGrid>(tela, "grdEmpresa");
        auto* certificados = acha<qv::ui::TDBGrid>(tela, "grdCertificado");
        qv::data::TClientDataSet* emp = empresas->DataSource()->DataSet();
        qv::data::TClientDataSet* cer = certificados->DataSource()->DataSet();

        // The three kinds of search.
        pesquisaEmpresa(tela, 0, QStringLiteral("4"));
        // An ASSERT, since the next line reads a field of the current row and needs one to be
        // there.
        ASSERT_EQ(emp->RecordCount(), 1);
        EXPECT_EQ(emp->FieldByName(QStringLiteral("EMPCODIGO"))->AsInteger(), 4);
        pesquisaEmpresa(tela, 2, QStringLiteral("Pão Dourado"));
        ASSERT_EQ(emp->RecordCount(), 1);
        EXPECT_EQ(emp->FieldByName(QStringLiteral("EMPCODIGO"))->AsInteger(), 4);
        // A restricted company takes no certificate.
        caixas.clear();
        // Company 4 is still current from the search above. No handler is registered for the
        // certificate dialog, because the refusal must come before it opens.
        clica(acha<QAbstractButton>(tela, "btnNovo"));
        EXPECT_EQ(textos(), QStringLiteral("Empresa com Restrição no cadastro!"));
        pesquisaEmpresa(tela, 1, QString());
        EXPECT_GE(emp->RecordCount(), 5);
        foto(tela, QStringLiteral("certificados-empresas"));
        pesquisaEmpresa(tela, 1, QStringLiteral("Horizonte"));
        ASSERT_EQ(emp->RecordCount(), 1);
        // The company starts without certificates, so the single one counted later can only be the
        // one made here.
        EXPECT_EQ(cer->RecordCount(), 0);

        // A new certificate: the page checks in their order, then filled in.
        QuandoModal(QStringLiteral("frmEmpCertificadoCadastro"), [&](QWidget* f) {
            // The page change is tried three times, each time with one more thing filled in: first
            // the template is missing, then the start date, then the hours. Only the first missing
            // item is reported, so each attempt gives exactly one message.
            caixas.clear();
            EXPECT_FALSE(pagina(f, "pcCertificado", QStringLiteral("Modelo ")));
            EXPECT_EQ(textos(), QStringLiteral("Selecione um certificado antes de Trocar de Guia"));
            EXPECT_EQ(paginaAtiva(f, "pcCertificado"), QStringLiteral("Certificado"));
            QuandoModal(QStringLiteral("frmEmpCertificadoPesquisa"), [&](QWidget* p) {
                linha(acha<qv::ui::TDBGrid>(p, "grdDados"), QStringLiteral("CERCODIGO"), 21000);
                clica(acha<QAbstractButton>(p, "btnOK"));
            });
            clica(acha<QAbstractButton>(f, "btnPesqCertificado"));
            EXPECT_TRUE(acha<QLineEdit>(f, "edtCERNOME")->text().startsWith(QStringLiteral("NR-10")));
            caixas.clear();
            EXPECT_FALSE(pagina(f, "pcCertificado", QStringLiteral("Modelo ")));
            EXPECT_EQ(textos(), QStringLiteral("Data Inicial não informada. Verifique!"));
            // Dates and times are typed as bare digits and the fields supply the separators:
            // 10112026 stands for 10/11/2026 and 0800 for 08:00, as the prints show later. Tab
            // leaves the field after each entry, as a user would.
            digita(acha<QLineEdit>(f, "dteCERDATA"), QStringLiteral("10112026"));
            tab();
            digita(acha<QLineEdit>(f, "dteCERDATAFIM"), QStringLiteral("12112026"));
            tab();
            caixas.clear();
            EXPECT_FALSE(pagina(f, "pcCertificado", QStringLiteral("Modelo ")));
            EXPECT_EQ(textos(), QStringLiteral("Quantidade de Horas não informada. Verifique!"));
            digita(acha<QLineEdit>(f, "edtCERHORAS"), QStringLiteral("16"));
            tab();
            digita(acha<QLineEdit>(f, "edtCERHORAINICIO"), QStringLiteral("0800"));
            tab();
            digita(acha<QLineEdit>(f, "edtCERHORAFINAL"), QStringLiteral("1700"));
            tab();
            // Typing the code and leaving the field must look the professional up and fill in his
            // name and registration body.
            digita(acha<QLineEdit>(f, "edtPROCODIGO"), QStringLiteral("3"));
            tab();
            EXPECT_EQ(acha<QLineEdit>(f, "edtPRONOME")->text(), QStringLiteral("Carlos Eduardo Lima"));
            EXPECT_EQ(acha<QLineEdit>(f, "edtPRRORGAO")->text(), QStringLiteral("MTE"));
            // The second professional is chosen by search instead of by code. His code, 2, shows
            // up in the stored certificate as PROCODIGOASS and later in the signing row.
            QuandoModal(QStringLiteral("frmTecnicoPesquisa"), [&](QWidget* p) {
                digita(acha<QLineEdit>(p, "edtPesquisa"), QStringLiteral("Ana Paula"));
                tecla(Qt::Key_Return);
                clica(acha<QAbstractButton>(p, "btnOK"));
            });
            clica(acha<QAbstractButton>(f, "btnPesqProfissionalAss"));
            EXPECT_EQ(acha<QLineEdit>(f, "edtPRONOMEASS")->text(), QStringLiteral("Ana Paula Ribeiro"));
            // Cleared so that the check below can require silence: with everything filled in, the
            // page change must pass without a message.
            caixas.clear();
            ASSERT_TRUE(pagina(f, "pcCertificado", QStringLiteral("Modelo ")));
            EXPECT_TRUE(caixas.texts().isEmpty()) << textos().toStdString();
            // The model still shows the raw merge field here. It is replaced only when printing,
            // where the same place reads 3(Três).
            EXPECT_TRUE(
                acha<qv::ui::TRichEdit>(f, "rchCerEmpDados")->toPlainText().contains(QStringLiteral("[<NUMEROFUN>]")));
            foto(f, QStringLiteral("certificado-modelo"));

            // Attendees: "Novo" stores the certificate first.
            ASSERT_TRUE(pagina(f, "pcCertificado", QStringLiteral("Certificar Funcionário")));
            novoParticipante(f, QStringLiteral("Francisco"));
            // The certificate is already in the database although this form has not been saved
            // yet. The attendee rows refer to it, so it has to be stored before the first of them.
            EXPECT_EQ(conta(QStringLiteral("SELECT COUNT(*) FROM EMPCERTIFICADO WHERE EMPCODIGO = 3 AND CERCODIGO = "
                                           "21000 AND CERHORAS = 16 AND PROCODIGO = 3 AND PROCODIGOASS = 2")),
                1);
            novoParticipante(f, QStringLiteral("Sebastião"));
            // A temporary employee registered from the search, with its checks.
            novoParticipante(f, QStringLiteral("Rosa Temporária"), [&](QWidget* pesquisa) {
                QuandoModal(QStringLiteral("frmCadTempFuncionario"), [&](QWidget* t) {
                    // Cleared once for three refused attempts, so the messages collect and are
                    // compared together. First the name is empty, then the CPF has wrong check
                    // digits (123456789 would need 09, not 00), then a valid CPF already belongs
                    // to someone in the company.
                    caixas.clear();
                    clica(acha<QAbstractButton>(t, "btnGravar"));
                    digita(acha<QLineEdit>(t, "edtFUNNOME"), QStringLiteral("Rosa Temporária da Silva"));
                    digita(acha<QLineEdit>(t, "edtFUNCPF"), QStringLiteral("12345678900"));
                    tab();
                    clica(acha<QAbstractButton>(t, "btnGravar"));
                    digita(acha<QLineEdit>(t, "edtFUNCPF"), QStringLiteral("39053344705"));
                    tab();
                    clica(acha<QAbstractButton>(t, "btnGravar"));
                    EXPECT_EQ(textos(),
                        QStringLiteral("Nome Inválido. Verifique!|CPF Inválido. Verifique!|Funcionário "
                                       "já cadastrado nessa empresa. Verifique!"));
                    // This CPF has correct check digits and is new to the company, so the dialog
                    // accepts it and closes.
                    digita(acha<QLineEdit>(t, "edtFUNCPF"), QStringLiteral("52998224725"));
                    tab();
                    clica(acha<QAbstractButton>(t, "btnGravar"));
                });
                clica(acha<QAbstractButton>(pesquisa, "btnIncluir"));
                EXPECT_EQ(conta(QStringLiteral("SELECT COUNT(*) FROM TEMPFUNCIONARIO WHERE EMPCODIGO = 3 AND FUNCPF "
                                               "= '52998224725'")),
                    1);
                // Sebastião renamed, his CPF kept: saved without asking the server
                // (which would find his own CPF in the company).
                digita(acha<QLineEdit>(pesquisa, "edtPesquisa"), QStringLiteral("Sebastião"));
                tecla(Qt::Key_Return);
                QuandoModal(QStringLiteral("frmCadTempFuncionario"), [&](QWidget* t) {
                    digita(acha<QLineEdit>(t, "edtFUNNOME"), QStringLiteral("Sebastião Pereira Lopes"));
                    clica(acha<QAbstractButton>(t, "btnGravar"));
                });
                caixas.clear();
                clica(acha<QAbstractButton>(pesquisa, "btnEditar"));
                EXPECT_TRUE(caixas.texts().isEmpty()) << textos().toStdString();
                // The renamed employee is read back by code to show that the change went into his
                // existing row.
                EXPECT_EQ(
                    banco(QStringLiteral("SELECT FUNNOME FROM TEMPFUNCIONARIO WHERE FUNCODIGO = 21000")).toString(),
                    QStringLiteral("Sebastião Pereira Lopes"));
                // A registered employee is edited in the employee register.
                digita(acha<QLineEdit>(pesquisa, "edtPesquisa"), QStringLiteral("Francisco"));
                tecla(Qt::Key_Return);
                caixas.clear();
                // No handler is registered for an edit dialog here, because the program must
                // answer with a message instead of opening one.
                clica(acha<QAbstractButton>(pesquisa, "btnEditar"));
                EXPECT_EQ(textos(),
                    QStringLiteral("Para editar esse funcionário é necessário ir no módulo Clínico/Funcionários."));
                foto(pesquisa, QStringLiteral("certificado-funcionarios"));
            });
            EXPECT_EQ(acha<qv::ui::TDBGrid>(f, "grdFuncionario")->DataSource()->DataSet()->RecordCount(), 3);
            clica(acha<QAbstractButton>(f, "btnGravar"));
        });
        // The whole handler above runs during this click, so the checks that follow see the state
        // after the form was saved and closed. Failures inside the handler leave only the handler.
        clica(acha<QAbstractButton>(tela, "btnNovo"));
        ASSERT_EQ(cer->RecordCount(), 1);
        EXPECT_EQ(
            conta(QStringLiteral("SELECT COUNT(*) FROM EMPCERFUNCIONARIO WHERE EMPCODIGO = 3 AND CERCODIGO = 21000")),
            3);
        // FUNORIGEM tells where an attendee comes from: T marks the two temporary ones, which
        // leaves one registered attendee out of three.
        EXPECT_EQ(
            conta(QStringLiteral("SELECT COUNT(*) FROM EMPCERFUNCIONARIO WHERE EMPCODIGO = 3 AND FUNORIGEM = 'T'")), 2);

        // The prints.
        struct Impressao {
            // The caption is UTF-8 and is converted with fromUtf8 before use, which the accented
            // menu items need.
            const char* item;
            QStringList paginas;
            QMap<QString, QString> variaveis;
            QStringList textos;
        };
        // Both employee prints use the same report page, and only the variable Funcionario, S or
        // N, separates them. The syllabus and the attendance list both have a page called Page1,
        // so their texts are what tells them apart.
        const QList<Impressao> impressoes = {
            {"Frente", {QStringLiteral("TecEmpCertificado")},
                {{QStringLiteral("NUMEROFUN"), QStringLiteral("3(Três)")},
                    {QStringLiteral("DATAFIMTREINAMENTO"), QStringLiteral("12  de  novembro  de  2026")},
                    {QStringLiteral("HORAINICIAL"), QStringLiteral("08:00")},
                    {QStringLiteral("HORAFINAL"), QStringLiteral("17:00")},
                    {QStringLiteral("EMPCIDADE"), QStringLiteral("São Paulo")},
                    {QStringLiteral("Usuario"), Sessao.UsuNome}},
                {QStringLiteral("Construtora Horizonte Ltda"), QStringLiteral("10/11/2026"),
                    QStringLiteral("12/11/2026"), QStringLiteral("16"), QStringLiteral("3(Três)"),
                    QStringLiteral("Carlos Eduardo Lima")}},
            {"Verso", {QStringLiteral("TecEmpCertificadoVerso")},
                {{QStringLiteral("EMPCERTIFICADO"),
                    QStringLiteral("Participantes do treinamento sobre \"NR-10 Segurança em Instalações e Serviços em "
                                   "Eletricidade\"")}},
                {QStringLiteral("Francisco das Chagas Lima"), QStringLiteral("Rosa Temporária da Silva"),
                    QStringLiteral("Sebastião Pereira Lopes")}},
            {"Funcionário com Assinatura", {QStringLiteral("TecFunCertificado")},
                {{QStringLiteral("Funcionario"), QStringLiteral("S")}},
                {QStringLiteral("Francisco das Chagas Lima"), QStringLiteral("789.123.456-64"),
                    QStringLiteral("Ana Paula Ribeiro"), QStringLiteral("Construtora Horizonte Ltda")}},
            {"Funcionario sem Assinatura", {QStringLiteral("TecFunCertificado")},
                {{QStringLiteral("Funcionario"), QStringLiteral("N")}}, {QStringLiteral("Rosa Temporária da Silva")}},
            {"Certificado", {QStringLiteral("EmpCer")},
                {{QStringLiteral("DATA"), QStringLiteral("Novembro de 2026.")},
                    {QStringLiteral("MEDICONOME"), QStringLiteral("Dra. Helena Prado")}},
                {QStringLiteral("Dra. Helena Prado"), QStringLiteral("CRM 99887 SP"), QStringLiteral("3(Três)")}},
            {"Conteúdo Programático", {QStringLiteral("Page1")}, {}, {QStringLiteral("Primeiros socorros")}},
            {"Lista de Presença", {QStringLiteral("Page1")}, {},
                {QStringLiteral("LISTA DE PRESENÇA"), QStringLiteral("Francisco das Chagas Lima"),
                    QStringLiteral("Total de participantes: 3")}},
        };
        // The physician's name and registration on the "Certificado" print come from these
        // variables, so they are set before the loop. They belong to the process and are removed
        // after it, so that later tests do not inherit them.
        qputenv("QUILVANE_CERTIFICADO_MEDICO", "Dra. Helena Prado");
        qputenv("QUILVANE_CERTIFICADO_CRM_MEDICO", "CRM 99887 SP");
        for (const Impressao& i : impressoes) {
            SCOPED_TRACE(i.item);
            // Stops the test when nothing was printed, since ultimoPdf would otherwise still point
            // to the previous print and the checks below would read the wrong document.
            ASSERT_TRUE(imprime(tela, QString::fromUtf8(i.item))) << textos().toStdString();
            EXPECT_EQ(paginas, i.paginas);
            // Only the variables listed for the print are compared, so a report may receive others
            // without failing here.
            for (auto it = i.variaveis.begin(); it != i.variaveis.end(); ++it)
                EXPECT_EQ(variaveis.value(it.key()), it.value()) << it.key().toStdString();
            // White space is collapsed because pdftotext breaks lines and pads columns by the
            // layout, which would split the expected phrases.
            const QString texto = pdfTexto(ultimoPdf).simplified();
            for (const QString& t : i.textos)
                EXPECT_TRUE(texto.contains(t)) << t.toStdString() << "\n" << texto.toStdString();
            // An opening mark left in the text means that a merge field was not replaced.
            EXPECT_FALSE(texto.contains(QStringLiteral("[<"))) << texto.toStdString();
            paginasPng(ultimoPdf, QStringLiteral("certificado-%1").arg(previas));
        }
        qunsetenv("QUILVANE_CERTIFICADO_MEDICO");
        qunsetenv("QUILVANE_CERTIFICADO_CRM_MEDICO");

        // "Gerar PDF": one file for the registered attendee, filed under him with
        // its signing row, while another session files a document in between.
        {
            // The database is used directly, so its mutex is held, but only within this block: it
            // is free again before the program starts generating.
            std::lock_guard<std::recursive_mutex> trava(app->dbMutex());
            // The trigger adds a second file row with a higher code right after the certificate's
            // row. A program that took the highest code as its own would tie the signing row to
            // the wrong document. The condition on the description keeps the trigger from firing
            // for the row it inserts itself.
            app->db().exec(QStringLiteral(
                "CREATE TRIGGER outra_sessao AFTER INSERT ON NUCARQUIVO WHEN NEW.ARQDESCRICAO LIKE 'Treinamento%' "
                "BEGIN INSERT INTO NUCARQUIVO (ARQCODIGO, CLICODIGO, NUCCODIGO, ARQTABELA, ARQCHAVE1, ARQCHAVE2, "
                "ARQGUID, ARQDESCRICAO, ARQNOME, ARQWEB) VALUES (NEW.ARQCODIGO + 1000, 1, 1, 'ADMFUNCIONARIO', 1, 0, "
                "NEW.ARQGUID, 'Outro documento', 'outro.pdf', 1); END"));
        }
        caixas.clear();
        clicaMenu(acha<qv::ui::TcxButton>(tela, "btnVisualizar"), QStringLiteral("Gerar PDF"));
        // The temporary attendees get no file and are named together in one message. The success
        // message comes second, so the skipped attendees do not stop the registered one.
        EXPECT_EQ(textos(),
            QStringLiteral("Não foram gerados PDFs para os funcionários temporários abaixo:\r\nRosa Temporária da "
                           "Silva\r\nSebastião Pereira Lopes\r\n|Certificados gerados com sucesso, verifique a aba "
                           "Arquivos do cadastro de funcionários."));
        // ARQCHAVE1 holds the employee's code, 7 for the registered attendee. The description is
        // built from the template's name and the start date of the training.
        const int arquivo = banco(QStringLiteral("SELECT ARQCODIGO FROM NUCARQUIVO WHERE ARQTABELA = 'ADMFUNCIONARIO' "
                                                 "AND ARQCHAVE1 = 7 AND ARQDESCRICAO = ?"),
            {QStringLiteral("Treinamento - NR-10 Segurança em Instalações e Serviços em Eletricidade - 10/11/2026")})
                                .toInt();
        ASSERT_GT(arquivo, 0);
        EXPECT_EQ(
            conta(QStringLiteral(
                      "SELECT COUNT(*) FROM ARQASSINATURA WHERE ARQCODIGO = ? AND PROCODIGO = 2 AND ASSASSINADO = 0"),
                {arquivo}),
            1);
        // The row added by the trigger must have no signing row, which would be there if the
        // program had mixed up the two codes.
        EXPECT_EQ(conta(QStringLiteral("SELECT COUNT(*) FROM ARQASSINATURA a JOIN NUCARQUIVO n ON n.ARQCODIGO = "
                                       "a.ARQCODIGO WHERE n.ARQDESCRICAO = 'Outro documento'")),
            0);
        // The stored file is named by the GUID without braces and in lower case, so the database
        // value is brought to that form to build the path.
        const QString guid = banco(QStringLiteral("SELECT ARQGUID FROM NUCARQUIVO WHERE ARQCODIGO = ?"), {arquivo})
                                 .toString()
                                 .remove(QLatin1Char('{'))
                                 .remove(QLatin1Char('}'))
                                 .toLower();
        const QString guardado = dir.filePath(QStringLiteral("armazenamento/") + guid);
        QFile pdf(guardado);
        ASSERT_TRUE(pdf.open(QIODevice::ReadOnly));
        const QByteArray bytes = pdf.readAll();
        EXPECT_TRUE(bytes.startsWith("%PDF"));
        // pdfaid is the prefix of the PDF/A identification in the XMP metadata, so finding it
        // shows that the file declares itself as PDF/A.
        EXPECT_TRUE(bytes.contains("pdfaid"));
        const QString textoPdf = pdfTexto(guardado).simplified();
        EXPECT_TRUE(textoPdf.contains(QStringLiteral("Francisco das Chagas Lima")));
        EXPECT_FALSE(textoPdf.contains(QStringLiteral("Sebastião")));
        EXPECT_TRUE(textoPdf.contains(QStringLiteral("Primeiros socorros")));
        // The file name carries the end date as bare digits, 12112026, whereas the description
        // above carries the start date, 10/11/2026.
        EXPECT_EQ(banco(QStringLiteral("SELECT ARQNOME FROM NUCARQUIVO WHERE ARQCODIGO = ?"), {arquivo}).toString(),
            QStringLiteral("NR-10 Segurança em Instalações e Serviços em Eletricidade_12112026_Francisco das Chagas "
                           "Lima.PDF"));
        paginasPng(guardado, QStringLiteral("certificado-pdf"));

        // Moving in the company list reads that company's certificates.
        pesquisaEmpresa(tela, 1, QString());
        linha(empresas, QStringLiteral("EMPCODIGO"), 4);
        // The expected number is counted in the database instead of being written here, so it does
        // not depend on how many certificates company 4 has.
        EXPECT_EQ(cer->RecordCount(), conta(QStringLiteral("SELECT COUNT(*) FROM EMPCERTIFICADO WHERE EMPCODIGO = 4")));
        // Going back to company 3 also makes its certificate current again, which the deletions
        // below act on.
        linha(empresas, QStringLiteral("EMPCODIGO"), 3);
        EXPECT_EQ(cer->RecordCount(), 1);

        // A deletion the server refuses leaves the certificate with its attendees.
        {
            std::lock_guard<std::recursive_mutex> trava(app->dbMutex());
            // The trigger refuses the certificate row itself and not its attendees. If the program
            // deleted the attendees first and kept that step, the count of three below would fail.
            app->db().exec(QStringLiteral("CREATE TRIGGER recusa BEFORE DELETE ON EMPCERTIFICADO BEGIN SELECT "
                                          "RAISE(ABORT, 'Certificado em uso'); END"));
        }
        caixas.clear();
        caixas.answer(qv::Yes);
        clica(acha<QAbstractButton>(tela, "btnExcluir"));
        EXPECT_EQ(conta(QStringLiteral("SELECT COUNT(*) FROM EMPCERTIFICADO WHERE EMPCODIGO = 3")), 1);
        EXPECT_EQ(conta(QStringLiteral("SELECT COUNT(*) FROM EMPCERFUNCIONARIO WHERE EMPCODIGO = 3")), 3);
        // The list on the screen must still hold the certificate too, so that it agrees with the
        // database after the refusal.
        EXPECT_EQ(cer->RecordCount(), 1);
        {
            std::lock_guard<std::recursive_mutex> trava(app->dbMutex());
            // With the trigger still in place the next deletion would be refused as well.
            app->db().exec(QStringLiteral("DROP TRIGGER recusa"));
        }
        // Taken: the attendees go with it.
        caixas.clear();
        caixas.answer(qv::Yes);
        clica(acha<QAbstractButton>(tela, "btnExcluir"));
        EXPECT_EQ(conta(QStringLiteral("SELECT COUNT(*) FROM EMPCERTIFICADO WHERE EMPCODIGO = 3")), 0);
        EXPECT_EQ(conta(QStringLiteral("SELECT COUNT(*) FROM EMPCERFUNCIONARIO WHERE EMPCODIGO = 3")), 0);

        // A certificate without attendees is deleted directly; the print of none is refused.
        {
            std::lock_guard<std::recursive_mutex> trava(app->dbMutex());
            // The row is inserted behind the screen's back, because the normal path always goes
            // through the form. The search that follows makes the screen read it.
            app->db().exec(QStringLiteral("INSERT INTO EMPCERTIFICADO (CERCODIGO, EMPCODIGO, EMPRAZAOSOCIAL, CERDATA, "
                                          "CERHORAS) VALUES (21001, 3, 'Construtora Horizonte Ltda', "
                                          "'2026-12-01T00:00:00', 4)"));
        }
        pesquisaEmpresa(tela, 1, QStringLiteral("Horizonte"));
        ASSERT_EQ(cer->RecordCount(), 1);
        // The print has to stop with its message before a preview appears, so the counter stays
        // the same and the helper returns false.
        EXPECT_FALSE(imprime(tela, QStringLiteral("Verso")));
        EXPECT_EQ(textos(), QStringLiteral("Não existe funcionário cadastrado no Certificado !"));
        caixas.clear();
        caixas.answer(qv::Yes);
        clica(acha<QAbstractButton>(tela, "btnExcluir"));
        EXPECT_EQ(conta(QStringLiteral("SELECT COUNT(*) FROM EMPCERTIFICADO WHERE EMPCODIGO = 3")), 0);
        clica(acha<QAbstractButton>(tela, "btnSair"));
    });

    // The certificate filed by "Gerar PDF" waits in its professional's signing list,
    // under the attendee's company; the document filed beside it without a signing
    // row is not listed.
    const int arquivo = banco(QStringLiteral("SELECT ARQCODIGO FROM NUCARQUIVO WHERE ARQTABELA = 'ADMFUNCIONARIO' AND "
                                             "ARQCHAVE1 = 7 AND ARQDESCRICAO LIKE 'Treinamento%'"))
                            .toInt();
    // The certificate was deleted above, yet its filed document must still be there, since the
    // signing list below depends on it.
    ASSERT_GT(arquivo, 0);
    {
        std::lock_guard<std::recursive_mutex> trava(app->dbMutex());
        // Prepares the signing screen: the professional who signs the certificate gets a
        // certificate type, and the logged-in user is linked to him so that the list is his.
        app->db().exec(QStringLiteral("UPDATE PROFISSIONAL SET PROTIPOCERTIFICADO = 'A1' WHERE PROCODIGO = 2"));
        app->db().exec(QStringLiteral("UPDATE USUARIO SET PROCODIGO = 2 WHERE USUCODIGO = ?"), {Sessao.UsuCodigo});
    }
    // The company name is read through the employee's own record, so the comparison does not
    // repeat a fixed text.
    const QString empresa = banco(QStringLiteral("SELECT e.EMPRAZAOSOCIAL FROM FUNCIONARIO f JOIN EMPRESA e ON "
                                                 "e.EMPCODIGO = f.EMPCODIGO WHERE f.FUNCODIGO = 7"))
                                .toString();
    caixas.clear();
    abreTela("dxbtnAssinaDocumento", "frmAssinarDocumento", [&](QWidget* tela) {
        clica(acha<QAbstractButton>(tela, "btnPesquisar"));
        auto* grade = acha<qv::ui::TDBGrid>(tela, "grdDocumento");
        // The matching rows are counted rather than merely found, so a document listed twice fails
        // as well.
        int achados = 0;
        for (int r = 0; r < grade->model()->rowCount(); ++r) {
            const QString descricao = grade->Texto(r, QStringLiteral("ARQDESCRICAO"));
            if (descricao.startsWith(QStringLiteral("Treinamento - NR-10"))) {
                ++achados;
                EXPECT_EQ(grade->Texto(r, QStringLiteral("EMPRAZAOSOCIAL")), empresa);
            }
            EXPECT_NE(descricao, QStringLiteral("Outro documento"));
        }
        EXPECT_EQ(achados, 1) << textos().toStdString();
        // Escape may already close the screen, so it is closed explicitly only if it is still
        // showing.
        QTest::keyClick(tela, Qt::Key_Escape);
        if (tela->isVisible())
            tela->close();
    });
}

// "Gerar PDF" for three registered attendees: the certificates are drawn as one
// document and cut, so each stored file must hold its own attendee's two pages
// (the certificate and the syllabus), none of the others' names, and stay PDF/A
// (the XMP identification, the output intent, every font embedded). A file row
// the server refuses for the second attendee leaves him without one, and the
// third is filed all the same.
TEST_F(Certificados, GerarPDFUmArquivoPdfAPorParticipante)
{
    // An attendee inserted straight into the tables. The code is the key for the file row, and the
    // name is searched for in the PDFs.
    struct Participante {
        int codigo;
        QString nome;
    };
    const QList<Participante> participantes = {
        {100001, QStringLiteral("João Batista Araújo")},
        {100002, QStringLiteral("Márcia Conceição Prado")},
        {100003, QStringLiteral("Otávio Luís Brandão")},
    };
    {
        std::lock_guard<std::recursive_mutex> trava(app->dbMutex());
        qv::appserver::Database& db = app->db();
        // The texts are copied from template 21000, which gives a finished certificate without
        // driving the form. If the template did not exist the SELECT would insert nothing, and the
        // count checked after the search would stop the test.
        db.exec(QStringLiteral(
            "INSERT INTO EMPCERTIFICADO (CERCODIGO, EMPCODIGO, EMPRAZAOSOCIAL, EMPCNPJ, CERDATA, CERDATAFIM, CERHORAS, "
            "CERHORAINICIO, CERHORAFINAL, CEREMPDADOS, CERFUNDADOS, CERCONTEUDOPROGRAMATICO, PROCODIGO, TPPCODIGO, "
            "PROCODIGOASS, PRONOMEASS) SELECT c.CERCODIGO, 3, 'Construtora Horizonte Ltda', '45678912000134', "
            "'2026-11-10T00:00:00', '2026-11-12T00:00:00', 16, '08:00', '17:00', c.CERDADOS, c.CERFUNDADOS, "
            "c.CERCONTEUDOPROGRAMATICO, 3, 3, 2, 'Ana Paula Ribeiro' FROM CERTIFICADO c WHERE c.CERCODIGO = 21000"));
        for (const Participante& p : participantes) {
            // The document numbers are derived from the code so that they differ between
            // attendees: code 100001 gives the RG 300100001 and the CPF 10000100001, which is
            // exactly eleven digits long.
            db.exec(QStringLiteral("INSERT INTO FUNCIONARIO (FUNCODIGO, EMPCODIGO, NUCCODIGO, FUNNOME, FUNRG, FUNCPF) "
                                   "VALUES (?, 3, 1, ?, ?, ?)"),
                {p.codigo, p.nome, QString::number(300000000 + p.codigo),
                    QStringLiteral("%1").arg(10000000000LL + p.codigo, 11, 10, QLatin1Char('0'))});
            db.exec(QStringLiteral("INSERT INTO EMPCERFUNCIONARIO (EMPCODIGO, CERCODIGO, FUNCODIGO, CERDATA, "
                                   "FUNORIGEM) VALUES (3, 21000, ?, '2026-11-10T00:00:00', 'F')"),
                {p.codigo});
        }
        // Only the second attendee's file row is refused. With one before him and one after, the
        // test shows both that earlier work stays and that the loop goes on.
        db.exec(QStringLiteral("CREATE TRIGGER recusa_arquivo BEFORE INSERT ON NUCARQUIVO WHEN NEW.ARQCHAVE1 = "
                               "100002 BEGIN SELECT RAISE(ABORT, 'Arquivo recusado pelo servidor'); END"));
    }
    // Runs a command-line tool and returns what it printed. A tool that is missing or fails gives
    // an empty text, which the checks on its output then report.
    const auto roda = [](const QString& programa, const QStringList& args) {
        QProcess p;
        p.start(programa, args);
        p.waitForFinished(30000);
        return QString::fromUtf8(p.readAllStandardOutput());
    };
    abreTela("dxbtnCertificado", "frmEmpCertificado", [&](QWidget* tela) {
        pesquisaEmpresa(tela, 1, QStringLiteral("Horizonte"));
        // One certificate means the prepared row was inserted and is the current one for the menu
        // below.
        ASSERT_EQ(acha<qv::ui::TDBGrid>(tela, "grdCertificado")->DataSource()->DataSet()->RecordCount(), 1);
        caixas.clear();
        clicaMenu(acha<qv::ui::TcxButton>(tela, "btnVisualizar"), QStringLiteral("Gerar PDF"));
        // Only the last message is compared, because the refused file may bring up messages before
        // it. With no message at all, value() gives an empty text and the check fails without
        // reading out of range.
        EXPECT_EQ(caixas.texts().value(caixas.texts().size() - 1),
            QStringLiteral("Certificados gerados com sucesso, verifique a aba Arquivos do cadastro de funcionários."));
        clica(acha<QAbstractButton>(tela, "btnSair"));
    });
    for (const Participante& p : participantes) {
        SCOPED_TRACE(p.nome.toStdString());
        const QVariant arquivo = banco(QStringLiteral("SELECT ARQCODIGO FROM NUCARQUIVO WHERE ARQTABELA = "
                                                      "'ADMFUNCIONARIO' AND ARQCHAVE1 = ? AND ARQNOME = ?"),
            {p.codigo,
                QStringLiteral("NR-10 Segurança em Instalações e Serviços em Eletricidade_12112026_%1.PDF")
                    .arg(p.nome)});
        if (p.codigo == 100002) {
            // The first query also asks for the file name, so the second one looks by employee
            // code alone to rule out a row stored under a different name.
            EXPECT_TRUE(arquivo.isNull());
            EXPECT_EQ(conta(QStringLiteral("SELECT COUNT(*) FROM NUCARQUIVO WHERE ARQCHAVE1 = 100002")), 0);
            continue;
        }
        ASSERT_FALSE(arquivo.isNull());
        EXPECT_EQ(conta(QStringLiteral("SELECT COUNT(*) FROM ARQASSINATURA WHERE ARQCODIGO = ? AND PROCODIGO = 2"),
                      {arquivo}),
            1);
        // The stored object is named by the GUID without braces, in lower case.
        const QString guardado = dir.filePath(QStringLiteral("armazenamento/")
            + banco(QStringLiteral("SELECT LOWER(REPLACE(REPLACE(ARQGUID, '{', ''), '}', '')) FROM NUCARQUIVO "
                                   "WHERE ARQCODIGO = ?"),
                {arquivo})
                  .toString());
        ASSERT_TRUE(QFile::exists(guardado));
        const QString texto = pdfTexto(guardado).simplified();
        // One comparison covers both sides: the attendee's own name must be in the file, and the
        // names of the other two must not. This is what shows that the joint document was cut at
        // the right pages.
        for (const Participante& outro : participantes)
            EXPECT_EQ(texto.contains(outro.nome), outro.codigo == p.codigo) << outro.nome.toStdString();
        EXPECT_TRUE(texto.contains(QStringLiteral("Primeiros socorros"))) << texto.toStdString();
        const QString info = roda(QStringLiteral("pdfinfo"), {guardado});
        // The line break at the end of the pattern matters, since without it a count of 20 pages
        // would also match.
        EXPECT_TRUE(info.contains(QRegularExpression(QStringLiteral("Pages:\\s+2\\n")))) << info.toStdString();
        const QString xmp = roda(QStringLiteral("pdfinfo"), {QStringLiteral("-meta"), guardado});
        // The patterns skip whatever stands between the property and its value, so they accept the
        // XMP written either as an element or as an attribute. Together they ask for part 1,
        // conformance level B.
        EXPECT_TRUE(xmp.contains(QRegularExpression(QStringLiteral("pdfaid:part[^0-9]*1")))) << xmp.toStdString();
        EXPECT_TRUE(xmp.contains(QRegularExpression(QStringLiteral("pdfaid:conformance[^A-Z]*B"))))
            << xmp.toStdString();
        QFile f(guardado);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        const QByteArray bytes = f.readAll();
        EXPECT_TRUE(bytes.contains("/OutputIntents")) << "no output intent";
        EXPECT_TRUE(bytes.contains("GTS_PDFA1")) << "no PDF/A output intent";
        // pdffonts prints two heading lines before the fonts, and mid(2) drops them.
        const QStringList fontes
            = roda(QStringLiteral("pdffonts"), {guardado}).split(QLatin1Char('\n'), Qt::SkipEmptyParts).mid(2);
        // Without this check an empty font list would pass, because the loop below would have
        // nothing to look at.
        EXPECT_FALSE(fontes.isEmpty());
        for (const QString& l : fontes)
            EXPECT_TRUE(l.contains(QStringLiteral(" yes "))) << "not embedded: " << l.toStdString();
        // The pages are only for looking at, and one attendee is enough because the files share
        // the same layout.
        if (p.codigo == 100001)
            paginasPng(guardado, QStringLiteral("certificado-participante"));
    }
}

} // namespace
