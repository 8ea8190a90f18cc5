// The employee register through its screens against the stand-in: the search
// and the status display, a new employee with his first job-history row, every
// check of the edit dialog, a refused save that keeps the dialog open and adds
// no history, the RG prompt taking an employee over, deleting with its rules,
// the job history, and the exams and occurrences lists with their rules.
#include "platform/sys/clock.h"
#include "registry/funcionario/funcionariocadastro.h"
#include "registry/funcionario/funcionarioexames.h"

#include "core/admin/usuariomaster.h"
#include "core/catalog/ArqCadastroGeral.h"
#include "core/registro/telas.h"
#include "core/testing/nivelacesso.h"
#include "core/util/assinatura.h"
#include "core/util/mensagens.h"
#include "medicine/catalog/ArqClinico.h"
#include "medicine/datamodules/ArqClinico.h"
#include "platform/data/dataset.h"
#include "platform/io/zip.h"
#include "platform/testing/testing.h"
#include "platform/ui/controls.h"
#include "platform/ui/dbcontrols.h"
#include "platform/ui/dbgrid.h"
#include "platform/ui/pagecontrol.h"
#include "platform/ui/screenshot.h"
#include "registry/funcionario/clinico.h"
#include "registry/funcionario/funcionariomanut.h"
#include "registry/pesquisas/funcionarioconsulta.h"
#include "registry/profissional/comum.h"
#include "registry/subsistema.h"
#include "registry/testing/servidor.h"

#include <QApplication>
#include <QDate>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QPointer>
#include <QTimer>

#include <functional>

namespace clinicoFunTeste = catalogo::ArqClinico;

using qv::data::DataSetState;
using qv::data::TClientDataSet;
using qv::registry::Reabre;

// GoogleTest looks for PrintTo by argument-dependent lookup, so the overload has to sit in the
// namespace of QString. The two macros put it there when Qt is built inside a namespace and expand
// to nothing otherwise. With it a failed comparison shows the quoted text.
QT_BEGIN_NAMESPACE
inline void PrintTo(const QString& s, std::ostream* os)
{
    *os << '"' << s.toStdString() << '"';
}
QT_END_NAMESPACE

namespace {

// A valid CPF from nine digits.
QString cpf(const QString& nove)
{
    // The two check digits are added one after the other, because the second is computed over ten
    // digits, the first check digit included. For 529982247 the first sum is 295 and 2950 % 11
    // gives 2. With that 2 appended the sum is 347 and 3470 % 11 gives 5, so the result is
    // 52998224725.
    QString s = nove;
    for (int n = 9; n <= 10; ++n) {
        int soma = 0;
        for (int i = 0; i < n; ++i)
            soma += s.at(i).digitValue() * (n + 1 - i);
        // The weight falls from n + 1 at the first digit to 2 at the last: 10 to 2 in the first
        // round, 11 to 2 in the second.
        const int r = (soma * 10) % 11;
        // A remainder of 10 is no single digit and counts as 0. For 123456789 the sum is 210 and
        // 2100 % 11 is 10, which makes the first check digit 0 and the whole number 12345678909,
        // the CPF that the duplicate checks below use.
        s += QString::number(r == 10 ? 0 : r);
    }
    return s;
}

QDateTime dia(int ano, int mes, int d)
{
    return QDateTime(QDate(ano, mes, d), QTime(0, 0));
}

// Runs `acao` once the modal window named `nome` is up (polling the event loop
// the window runs); gives up after a few seconds so a missing window fails the
// case instead of blocking it.
QList<QPointer<QTimer>>& esperas()
{
    // The list holds guarded pointers because a timer that has fired or given up deletes itself.
    // Its entry then turns null but stays in the list until descartaEsperas clears it.
    static QList<QPointer<QTimer>> t;
    return t;
}

// Drops the waits a case left (a window it expected never to open).
void descartaEsperas()
{
    // Deleting null does nothing, so waits that are already over need no special case. Deleting a
    // live timer also drops its connection; otherwise its action could run in a later case with
    // references to locals and a fixture that are gone.
    for (const QPointer<QTimer>& t : esperas())
        delete t.data();
    esperas().clear();
}

// Call this before the click that opens the window: the click does not return while a modal window
// runs, and the timer fires from that window's own event loop. Several waits can be pending
// together, since each one reacts to its own window name only. A window opened from inside another
// gets its wait from inside the first one's action.
void quandoAbrir(const QString& nome, std::function<void(QWidget*)> acao)
{
    auto* t = new QTimer;
    esperas().append(t);
    auto inicio = std::make_shared<QElapsedTimer>();
    // The time limit runs from the registration, not from the moment some earlier window closes. A
    // wait registered long before its window is due uses up its 8 seconds meanwhile.
    inicio->start();
    QObject::connect(t, &QTimer::timeout, [t, nome, acao, inicio] {
        QWidget* w = QApplication::activeModalWidget();
        if (w && w->objectName() == nome) {
            // The timer has to stop before the action runs. The action often clicks a button that
            // opens another modal window, and in that nested loop a timer still ticking every 10
            // ms would start the same action again.
            t->stop();
            // This code runs inside the timer's own signal, so the timer can't be deleted directly
            // here.
            t->deleteLater();
            acao(w);
        } else if (inicio->elapsed() > 8000) {
            t->stop();
            t->deleteLater();
            // ADD_FAILURE marks the case as failed without leaving the function, so the event loop
            // carries on and the remaining steps still run.
            ADD_FAILURE() << "window never opened: " << nome.toStdString();
        }
    });
    t->start(10);
}

// The text of the last box shown; empty when none was.
QString ultimo(const qv::ScopedMessageRecorder& m)
{
    return m.count() ? m.last().text : QString();
}

// Makes the exam of that code current the way a click does: the grid's row.
void seleciona(qv::ui::TDBGrid* g, TClientDataSet* ds, int codigo)
{
    // An ASSERT in a helper leaves only the helper. The calling case goes on after a failure here,
    // so what it reports next may only be a consequence.
    ASSERT_TRUE(ds->Locate("FEACODIGO", codigo));
    // RecNo counts from 1 while the grid model is asked with a record index counted from 0. The
    // model then translates the record into the row where it is displayed.
    const int r = g->GridModel()->rowOf(ds->RecNo() - 1);
    // Going through the selection model makes the grid tell the dataset about the new row, which
    // is the path of a real click. Locate alone would move the dataset without testing that link.
    g->selectionModel()->setCurrentIndex(
        g->model()->index(r, 0), QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    QApplication::processEvents();
    ASSERT_EQ(ds->FieldByName("FEACODIGO")->AsInteger(), codigo);
}

// Fixture for the employee register. Each case gets a fresh server from the base class, a fresh
// clinical data module and full access to the register's screens. Cases prepare rows directly in
// the server's database, call abre() and work the real buttons. They then look at the client
// through f(), h() and v(), and at what was stored through conta().
class Funcionarios : public registrotest::Servidor {
protected:
    void SetUp() override
    {
        // The base class comes first because the server must exist before anything opens data. The
        // data module and the access table follow, and the form waits for abre(), so a case can
        // still change rows or permissions before the register is built.
        registrotest::Servidor::SetUp();
        clinico = std::make_unique<TdmArqClinico>();
        // The dialogs and preencheNovo reach the data module through this global pointer, so it
        // must point to the fixture's module before any form is created.
        dmArqClinico = clinico.get();
        for (const char* c : {"05001001", "05001002", "05001003", "05001004", "05001005", "05001006", "05001009"})
            acesso.Linhas[QString::fromLatin1(c)] = TNivelAcesso{1, 1, 1, 1, 1, 1};
        // The table is installed after its lines are filled. A case that changes a line calls
        // Instala again, and does so before it builds the form.
        acesso.Instala();
        qv::registry::RegistraSubsistema();
    }
    void TearDown() override
    {
        // The order matters. Pending waits go first because their actions capture the fixture. The
        // form goes before the data module its controls are bound to, and the global pointer is
        // cleared before the module it names is destroyed. The access table and the server, which
        // the others rely on, go last.
        descartaEsperas();
        form.reset();
        dmArqClinico = nullptr;
        clinico.reset();
        SetAcessoTelas({});
        registrotest::Servidor::TearDown();
    }
    void abre()
    {
        // The register is shown without a modal loop, so control comes back to the case at once.
        // Processing the events lets the pending show and layout work finish before the case looks
        // at the controls.
        form = std::make_unique<TfrmFuncionarioCadastro>();
        form->show();
        QApplication::processEvents();
    }
    // Builds the typed view of the employee dataset on each call. The arrow operator reaches the
    // dataset itself, and named accessors such as FUNCODIGO() reach its fields.
    clinicoFunTeste::cdsFuncionario f() { return clinicoFunTeste::cdsFuncionario(clinico->cdsFuncionario); }
    clinicoFunTeste::cdsFunProfissiografia h()
    {
        return clinicoFunTeste::cdsFunProfissiografia(clinico->cdsFunProfissiografia);
    }
    // Reads the current row of the client's dataset, so the answer depends on the last search,
    // opening or insert. Use conta() to learn what the server stored.
    QVariant v(const char* c) { return f()->FieldByName(QLatin1String(c))->Value(); }
    // Writes straight into the field, so the dataset must be in insert or edit. No control is
    // left, so lookups tied to leaving a code field do not run. A case that needs them calls
    // SetorDigitado or FuncaoDigitada itself.
    static void define(TClientDataSet* ds, const char* c, const QVariant& x)
    {
        ds->FieldByName(QLatin1String(c))->SetValue(x);
    }
    qlonglong conta(const QString& sql, const QVariantList& valores = {})
    {
        // Queries the server's database directly and bypasses the client's datasets, so a row that
        // is only pending on the client is not counted.
        return server->db().scalar(sql, valores).toLongLong();
    }
    void foto(QWidget* w, const char* nome)
    {
        QApplication::processEvents();
        EXPECT_TRUE(qv::ui::SaveScreenshot(w, qv::testing::outputDir("registry") + "/" + nome)) << nome;
    }
    // The RG prompt answered with `rg` (and OK).
    void respondeRG(const QString& rg)
    {
        // Register this before clicking btnIncFuncionario, as the prompt is modal. The action uses
        // the prompt's global pointer and is meant to run only while the prompt is open.
        quandoAbrir(QStringLiteral("frmFuncionarioInputRG"), [rg](QWidget*) {
            frmFuncionarioInputRG->edtRG->setText(rg);
            frmFuncionarioInputRG->btnOK->click();
        });
    }
    // The edit dialog's fields of a valid new employee of company 3.
    static void preencheNovo(const QString& nome, const QString& umCpf)
    {
        // The global pointer lets this helper stay static, so actions can call it without
        // capturing the fixture.
        TClientDataSet* ds = dmArqClinico->cdsFuncionario;
        // Code and company name are both written because no lookup runs for a code set this way,
        // and the dialog refuses a blank company name. RG, sex and start date are left as the
        // register prepared them for the new row.
        define(ds, "EMPCODIGO", 3);
        define(ds, "EMPRAZAOSOCIAL", "Construtora Horizonte Ltda");
        define(ds, "FUNNOME", nome);
        define(ds, "FUNCPF", umCpf);
        define(ds, "FUNNASCIMENTO", dia(1990, 5, 4));
        // The program's clock is used instead of the machine's, because some cases shift it by
        // days or weeks.
        define(ds, "FUNADMISSAO", QDateTime(qv::sys::Clock::today(), QTime(0, 0)));
    }

    qv::ScopedMessageRecorder caixas; // a box no case expects never blocks the run
    TTabelaNivelAcesso acesso;
    std::unique_ptr<TdmArqClinico> clinico;
    // Members are destroyed in reverse order, so the form declared after the data module would go
    // before it even if TearDown had not reset both.
    std::unique_ptr<TfrmFuncionarioCadastro> form;
};

} // namespace

TEST_F(Funcionarios, SearchAndStatusDisplay)
{
    abre();
    EXPECT_EQ(form->windowTitle(), "Cadastro de Funcionários");
    EXPECT_TRUE(f()->Active());
    EXPECT_TRUE(f()->IsEmpty());
    { // empty screen: "Editar" says so, "Excluir" does nothing
        // Each block has a recorder of its own, so its counts start at zero and cover only the
        // clicks made inside the block.
        qv::ScopedMessageRecorder c;
        form->btnAltFuncionario->click();
        ASSERT_EQ(c.count(), 1);
        EXPECT_EQ(ultimo(c), "Selecione um Funcionário");
        EXPECT_EQ(c.last().caption, "Atenção");
        form->btnExcFuncionario->click();
        // The count is still 1, the box from "Editar", which shows that "Excluir" added none.
        EXPECT_EQ(c.count(), 1);
    }
    // The search dialog, as a user runs it.
    quandoAbrir(QStringLiteral("frmFuncionarioConsulta"), [](QWidget* w) {
        auto* c = qobject_cast<TfrmFuncionarioConsulta*>(w);
        // The search ends on employee 4, whose status below is dismissed, so the box for dismissed
        // employees is ticked before searching.
        c->chkDemitidos->setChecked(true);
        c->edtPesquisa->setText(QStringLiteral("Luciana"));
        c->btnPesquisar->click();
        c->btnOK->click();
    });
    // The phone parts are stored before the search runs, because the register loads the company's
    // data along with the employee. 'Comercial', '11' and '33334444' must come out as "Comercial
    // (11) 33334444".
    server->db().exec(QStringLiteral(
        "UPDATE EMPRESA SET EMPTIPOFONE = 'Comercial', EMPDDD = '11', EMPTELEFONE = '33334444' WHERE EMPCODIGO = 1"));
    form->btnConsultaFuncionario->click();
    EXPECT_EQ(v("FUNCODIGO").toInt(), 4);
    EXPECT_EQ(form->lblEmpresa->text(), "Metalúrgica Exemplo Ltda");
    // The company's phone line is put together on the client from its three parts.
    EXPECT_EQ(form->lblContato->text(), "Contato: Comercial (11) 33334444");
    EXPECT_EQ(form->lblStatus->text(), "Funcionário Demitido");
    EXPECT_EQ(form->pnlFundo->palette().color(QPalette::Window), QColor(0xF4, 0x42, 0x42));

    // One employee for each status, with the label text and the panel colour it must give.
    // MostraStatus(false) sets both, as it does when an employee is opened.
    struct {
        int codigo;
        const char* texto;
        QColor cor;
    } casos[] = {
        {1, "Funcionário Ativo", Qt::white}, {3, "Funcionário Inativo", QColor(0xFF, 0xFF, 0x80)},
        {6, "Funcionário Demitido", QColor(0xF4, 0x42, 0x42)}, // dismissed and on leave: dismissed wins
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.codigo);
        form->AbreFuncionario(c.codigo);
        form->MostraStatus(false);
        EXPECT_EQ(form->lblStatus->text(), c.texto);
        EXPECT_EQ(form->pnlFundo->palette().color(QPalette::Window), c.cor);
    }
    // After an edit only the panel changes, to the pure red of a dismissal.
    form->MostraStatus(true);
    // The current employee is still number 6 from the last round of the loop. The same dismissed
    // row gave F44242 with false and gives FF0000 with true.
    EXPECT_EQ(form->pnlFundo->palette().color(QPalette::Window), QColor(0xFF, 0, 0));
    // Back to an active employee, so that the screenshot doesn't keep the red panel.
    form->AbreFuncionario(1);
    form->MostraStatus(false);
    foto(form.get(), "funcionarios_cadastro.png");
    {
        qv::ScopedMessageRecorder c;
        MostraCadastroFuncionario(999);
        ASSERT_EQ(c.count(), 1);
        EXPECT_EQ(ultimo(c), "Funcionário não encontrado. Verifique !");
    }
}

TEST_F(Funcionarios, NewEmployeeGetsHisFirstJobHistoryRow)
{
    // The start dates are the program clock's today, here a week after the machine's.
    qv::sys::OffsetClock adiantado;
    adiantado.setOffsetMs(qint64(7) * 24 * 3600 * 1000);
    // Declared after the clock it installs, so it is destroyed first and the offset clock outlives
    // its use. It also has to come before abre(), so that the register never reads the unshifted
    // date.
    qv::sys::ScopedClock relogio(adiantado);
    abre();
    const QString umCpf = cpf("529982247");
    bool historico = false;
    respondeRG(QStringLiteral("55443322"));
    // The action is registered before the click and runs inside the edit dialog's loop. The wait
    // for the job-history dialog is registered within it, just before the save that leads there,
    // so its time limit starts only then.
    quandoAbrir(QStringLiteral("frmFuncionarioManut"), [this, umCpf, &historico](QWidget* w) {
        EXPECT_EQ(f()->State(), DataSetState::Insert);
        EXPECT_EQ(v("FUNRG").toString(), "55443322");
        EXPECT_EQ(v("FUNSEXO").toInt(), 1);
        EXPECT_EQ(v("FUNDTINICIAL").toDateTime().date(), qv::sys::Clock::today());
        preencheNovo(QStringLiteral("Rafael Teixeira Gomes"), umCpf);
        foto(w, "funcionarios_manut.png");
        quandoAbrir(QStringLiteral("frmManutProfissiografia"), [this, &historico](QWidget* d) {
            historico = true;
            EXPECT_EQ(h()->State(), DataSetState::Insert);
            // The cases use existing employees with codes up to 8. A higher code in the history
            // row means that the server had already stored and numbered the employee when this
            // dialog opened.
            EXPECT_GT(h().FUNCODIGO()->AsInteger(), 8);
            EXPECT_EQ(h().FUNDTINICIO()->AsDateTime().date(), qv::sys::Clock::today());
            // Codes typed: the sector and its function fill the names and the job title.
            define(h(), "SETCODIGO", 4);
            // Called by hand because define() leaves no edit field. Only the sector code was
            // written, so the function and the job title checked next both come from this call.
            frmManutProfissiografia->SetorDigitado();
            EXPECT_EQ(h().SETNOME()->AsString(), "Canteiro de Obras");
            EXPECT_EQ(h().FCONOME()->AsString(), "Pedreiro");
            EXPECT_EQ(h().CGONOME()->AsString(), "Pedreiro");
            foto(d, "funcionarios_profissiografia.png");
            frmManutProfissiografia->btnGravar->click();
        });
        frmFuncionarioManut->btnGravar->click();
    });
    form->btnIncFuncionario->click();
    // The checks in an action count only if the action ran. This flag proves that the history
    // dialog really opened.
    EXPECT_TRUE(historico);
    // This is the fixture's own recorder. A successful creation must ask and report nothing, and
    // the texts are printed if something did appear.
    EXPECT_EQ(caixas.count(), 0) << caixas.texts().join("|").toStdString();
    ASSERT_TRUE(qv::registry::TemLinha(f()));
    const int codigo = v("FUNCODIGO").toInt();
    EXPECT_GT(codigo, 8);
    EXPECT_EQ(v("FUNNOME").toString(), "Rafael Teixeira Gomes");
    EXPECT_EQ(v("NUCCODIGO").toInt(), 1);
    EXPECT_EQ(conta("SELECT COUNT(*) FROM FUNPROFISSIOGRAFIA WHERE FUNCODIGO = ? AND SETCODIGO = 4 AND FCOCODIGO = 5 "
                    "AND CGOCODIGO = 5 AND FUNATIVO = 1",
                  {codigo}),
        1);
    // No history row may be stored without a real employee code, which would happen if the row
    // were applied before the employee had his number.
    EXPECT_EQ(conta("SELECT COUNT(*) FROM FUNPROFISSIOGRAFIA WHERE FUNCODIGO <= 0"), 0);
}

TEST_F(Funcionarios, EveryCheckOfTheEditDialogInItsOrder)
{
    // The program's clock (the server's) is 40 days ahead of the machine's: the
    // age is counted to the program's today.
    qv::sys::OffsetClock adiantado;
    // The cast on the first factor makes the whole product 64 bits wide. Forty days are
    // 3,456,000,000 ms, more than the 2,147,483,647 a 32-bit int can hold.
    adiantado.setOffsetMs(qint64(40) * 24 * 3600 * 1000);
    qv::sys::ScopedClock relogio(adiantado);
    // All birth dates are built from this day, so a check using the machine's clock would show at
    // both ends of the range. Someone who turns 14 today would still be 13 on the machine's date
    // and be refused, and someone who turns 101 today would count as 100 and pass.
    const QDate hoje = qv::sys::Clock::today();
    server->db().exec(QStringLiteral("INSERT INTO EMPCONTFATURAMENTO (EMPCODIGO, FATDATAINICIAL, FATDATAFINAL) "
                                     "VALUES (1, '2025-11-01T00:00:00', '2025-11-30T00:00:00')"));
    abre();
    respondeRG(QStringLiteral("66554433"));
    bool visto = false;
    quandoAbrir(QStringLiteral("frmFuncionarioManut"), [this, &visto, hoje](QWidget*) {
        visto = true;
        preencheNovo(QStringLiteral("Teste de Checagens"), cpf("111444777"));
        // Each entry spoils one field of an otherwise valid employee and names the single message
        // it must produce. A blank text, a null value and a value out of range are separate
        // entries because they can fail in different checks.
        struct Caso {
            const char* campo;
            QVariant valor;
            const char* texto;
        } casos[] = {
            {"EMPRAZAOSOCIAL", "  ", "Selecione a Empresa!"},
            {"FUNNOME", " ", "Nome de Funcionario inválido!"},
            {"FUNSEXO", QVariant(), "Selecione o Sexo!!"},
            {"FUNRG", " ", "Rg do funcionário Inválido!"},
            {"FUNCPF", "11111111111", "CPF inválido!"},
            {"FUNCPF", "", "CPF inválido!"}, // a new employee needs one
            {"FUNADMISSAO", QVariant(), "Data de Admissão inválida!"},
            {"FUNDTINICIAL", QVariant(), "Data de Admissão inválida!"},
            {"FUNNASCIMENTO", QVariant(), "Data de Nascimento inválida!"},
            {"FUNNASCIMENTO", QDateTime(hoje.addYears(-13), QTime(0, 0)), "Data de nascimento Inválida!"},
            // 14 tomorrow: still 13 today
            {"FUNNASCIMENTO", QDateTime(hoje.addYears(-14).addDays(1), QTime(0, 0)), "Data de nascimento Inválida!"},
            {"FUNNASCIMENTO", QDateTime(hoje.addYears(-101), QTime(0, 0)), "Data de nascimento Inválida!"},
            // 101 yesterday
            {"FUNNASCIMENTO", QDateTime(hoje.addYears(-101).addDays(-1), QTime(0, 0)), "Data de nascimento Inválida!"},
        };
        for (const Caso& c : casos) {
            SCOPED_TRACE(c.texto);
            // The old value is kept and written back at the end of the round. Otherwise an earlier
            // fault would stop the next save before it reached its own check.
            const QVariant antes = v(c.campo);
            define(f(), c.campo, c.valor);
            qv::ScopedMessageRecorder m;
            frmFuncionarioManut->btnGravar->click();
            // Exactly one box shows that the save stops at the first check that fails and does not
            // collect messages.
            ASSERT_EQ(m.count(), 1);
            EXPECT_EQ(ultimo(m), c.texto);
            EXPECT_EQ(frmFuncionarioManut->pcDados->ActivePage(), frmFuncionarioManut->tsDadosGerais);
            EXPECT_TRUE(frmFuncionarioManut->isVisible());
            define(f(), c.campo, antes);
        }
        // 14 to 100 years pass the age check and stop at the next one: a start
        // date inside company 1's billed period, then a CPF of that company.
        define(f(), "EMPCODIGO", 1);
        define(f(), "EMPRAZAOSOCIAL", "Metalúrgica Exemplo Ltda");
        define(f(), "FUNDTINICIAL", dia(2025, 11, 15));
        // The accepted edges of the age range: exactly 14, 14 and a day, 57, exactly 100, and 100
        // on the last day before turning 101. The billing message proves that the age check
        // passed, because it comes later in the order.
        for (const QDate& nascimento : {hoje.addYears(-14), hoje.addYears(-14).addDays(-1), hoje.addYears(-57),
                 hoje.addYears(-100), hoje.addYears(-101).addDays(1)}) {
            SCOPED_TRACE(nascimento.toString(Qt::ISODate).toStdString());
            define(f(), "FUNNASCIMENTO", QDateTime(nascimento, QTime(0, 0)));
            qv::ScopedMessageRecorder m;
            frmFuncionarioManut->btnGravar->click();
            ASSERT_EQ(m.count(), 1);
            EXPECT_EQ(ultimo(m), "Data de Admissão incompatível com a data último faturamento!");
        }
        // The start date leaves the billed period, so the save gets past that check and reaches
        // the CPF check of the server.
        define(f(), "FUNDTINICIAL", QDateTime(qv::sys::Clock::today(), QTime(0, 0)));
        // The check digits are valid on purpose: a malformed number would stop at "CPF inválido!"
        // and never reach the search for duplicates.
        define(f(), "FUNCPF", "12345678909"); // employee 1's
        {
            qv::ScopedMessageRecorder m;
            frmFuncionarioManut->btnGravar->click();
            ASSERT_EQ(m.count(), 1);
            EXPECT_EQ(ultimo(m), "CPF do funcionário já cadastrado nessa empresa.");
            EXPECT_EQ(m.last().caption, "Atenção");
        }
        // Closing the dialog ends its modal loop, and only then does the click on
        // btnIncFuncionario below return.
        frmFuncionarioManut->btnCancelar->click();
    });
    form->btnIncFuncionario->click();
    EXPECT_TRUE(visto);
    EXPECT_EQ(conta("SELECT COUNT(*) FROM FUNCIONARIO WHERE FUNNOME = 'Teste de Checagens'"), 0);
    EXPECT_TRUE(f()->IsEmpty()); // a cancelled insert leaves the screen empty

    // The same CPF in another company is accepted; an existing employee with
    // an empty CPF saves.
    respondeRG(QStringLiteral("66554434"));
    quandoAbrir(QStringLiteral("frmFuncionarioManut"), [](QWidget*) {
        preencheNovo(QStringLiteral("Mesmo CPF Outra Empresa"), QStringLiteral("12345678909"));
        // The employee is saved before the history dialog appears, so cancelling that dialog must
        // leave the employee in place and merely add no history row.
        quandoAbrir(
            QStringLiteral("frmManutProfissiografia"), [](QWidget*) { frmManutProfissiografia->btnCancelar->click(); });
        frmFuncionarioManut->btnGravar->click();
    });
    form->btnIncFuncionario->click();
    EXPECT_EQ(conta("SELECT COUNT(*) FROM FUNCIONARIO WHERE FUNNOME = 'Mesmo CPF Outra Empresa' AND EMPCODIGO = 3"), 1);
    // The job-history dialog cancelled: the employee stays without job history.
    EXPECT_EQ(conta("SELECT COUNT(*) FROM FUNPROFISSIOGRAFIA WHERE FUNCODIGO = ?", {v("FUNCODIGO")}), 0);

    form->AbreFuncionario(2);
    quandoAbrir(QStringLiteral("frmFuncionarioManut"), [this](QWidget*) {
        EXPECT_FALSE(frmFuncionarioManut->edtEmpCodigo->isEnabled());
        EXPECT_FALSE(frmFuncionarioManut->btnPesqEmpresa->isEnabled());
        EXPECT_FALSE(frmFuncionarioManut->deInicio->isEnabled()); // locked: no billing check on it
        define(f(), "FUNCPF", "");
        define(f(), "FUNNASCIMENTO", dia(2015, 1, 1)); // no age check for an existing employee
        frmFuncionarioManut->btnGravar->click();
    });
    form->btnAltFuncionario->click();
    // COALESCE accepts an emptied CPF whether it was stored as null or as an empty text.
    EXPECT_EQ(conta("SELECT COUNT(*) FROM FUNCIONARIO WHERE FUNCODIGO = 2 AND COALESCE(FUNCPF, '') = ''"), 1);
}

TEST_F(Funcionarios, ARefusedSaveKeepsTheDialogOpenAndAddsNoHistory)
{
    // The triggers make the database itself refuse a row that passes all the checks of the dialog.
    // Their WHEN clause limits this to one name, so other writes go through, and inserts and
    // updates each need their own trigger.
    server->db().exec(QStringLiteral(
        "CREATE TRIGGER recusa_funcionario BEFORE INSERT ON FUNCIONARIO WHEN NEW.FUNNOME = 'Recusado Pelo Servidor' "
        "BEGIN SELECT RAISE(ABORT, 'Funcionário recusado pelo servidor'); END"));
    server->db().exec(QStringLiteral(
        "CREATE TRIGGER recusa_alteracao BEFORE UPDATE ON FUNCIONARIO WHEN NEW.FUNNOME = 'Recusado Pelo Servidor' "
        "BEGIN SELECT RAISE(ABORT, 'Funcionário recusado pelo servidor'); END"));
    abre();
    const qlonglong historicoAntes = conta("SELECT COUNT(*) FROM FUNPROFISSIOGRAFIA");
    bool historico = false;
    respondeRG(QStringLiteral("99887766"));
    quandoAbrir(QStringLiteral("frmFuncionarioManut"), [this, &historico](QWidget*) {
        preencheNovo(QStringLiteral("Recusado Pelo Servidor"), cpf("123123123"));
        // This wait is expected never to fire, and TearDown drops it. The case has to end within
        // the wait's 8 seconds, though, since a wait that runs out reports a failure of its own.
        quandoAbrir(QStringLiteral("frmManutProfissiografia"), [&historico](QWidget*) {
            historico = true;
            frmManutProfissiografia->btnCancelar->click();
        });
        qv::ScopedMessageRecorder m;
        frmFuncionarioManut->btnGravar->click();
        ASSERT_GE(m.count(), 1);
        EXPECT_EQ(m.last().caption, "Exceção do Servidor");
        EXPECT_TRUE(ultimo(m).contains("recusado pelo servidor")) << ultimo(m).toStdString();
        EXPECT_TRUE(frmFuncionarioManut->isVisible());
        // A modal result of 0 means that nothing has closed the dialog yet. Together with a
        // dataset that isn't back in browse, it shows that the user can correct the row and save
        // again.
        EXPECT_EQ(frmFuncionarioManut->ModalResult(), 0);
        EXPECT_NE(f()->State(), DataSetState::Browse);
        frmFuncionarioManut->btnCancelar->click();
    });
    form->btnIncFuncionario->click();
    EXPECT_FALSE(historico);
    EXPECT_EQ(conta("SELECT COUNT(*) FROM FUNPROFISSIOGRAFIA"), historicoAntes);
    EXPECT_EQ(conta("SELECT COUNT(*) FROM FUNCIONARIO WHERE FUNNOME = 'Recusado Pelo Servidor'"), 0);
    // Cancelling must also drop the refused row from the pending changes, or the next apply would
    // send it to the server again.
    EXPECT_EQ(f()->ChangeCount(), 0);

    // An edit refused likewise: the dialog stays, the stored name is unchanged.
    form->AbreFuncionario(2);
    quandoAbrir(QStringLiteral("frmFuncionarioManut"), [this](QWidget*) {
        define(f(), "FUNNOME", "Recusado Pelo Servidor");
        qv::ScopedMessageRecorder m;
        frmFuncionarioManut->btnGravar->click();
        EXPECT_EQ(m.last().caption, "Exceção do Servidor");
        EXPECT_TRUE(frmFuncionarioManut->isVisible());
        frmFuncionarioManut->btnCancelar->click();
    });
    form->btnAltFuncionario->click();
    EXPECT_EQ(v("FUNNOME").toString(), "Maria Aparecida Souza");
}

TEST_F(Funcionarios, TheRgPromptTakesAnExistingEmployeeOver)
{
    abre();
    // Taken before the three attempts below. None of them may create an employee, so the same
    // number is expected at the end.
    const qlonglong antes = conta("SELECT COUNT(*) FROM FUNCIONARIO");
    { // an empty RG keeps the prompt open
        quandoAbrir(QStringLiteral("frmFuncionarioInputRG"), [](QWidget*) {
            qv::ScopedMessageRecorder m;
            frmFuncionarioInputRG->edtRG->setText(QStringLiteral("  "));
            frmFuncionarioInputRG->btnOK->click();
            EXPECT_EQ(ultimo(m), "Informe um RG válido para realizar a busca!");
            // The prompt stays open after the message, so the action has to cancel it or the click
            // that opened it would not return.
            EXPECT_TRUE(frmFuncionarioInputRG->isVisible());
            frmFuncionarioInputRG->btnCancelar->click();
        });
        form->btnIncFuncionario->click();
        EXPECT_TRUE(f()->IsEmpty());
    }
    // Yes: the employee of that RG is shown, nothing is created, no dialog opens.
    respondeRG(QStringLiteral("283456781"));
    quandoAbrir(QStringLiteral("frmFuncionarioConsulta"),
        [](QWidget* w) { qobject_cast<TfrmFuncionarioConsulta*>(w)->btnOK->click(); });
    {
        qv::ScopedMessageRecorder m;
        // The answer is set before the click because the question is asked while the click is
        // still running. Two windows come before it: the RG prompt, then the search showing
        // employee 1, who has that RG.
        m.answer(qv::Yes);
        form->btnIncFuncionario->click();
        ASSERT_GE(m.count(), 1);
        EXPECT_EQ(ultimo(m), "O Funcionário selecionado é o que seria cadastrado?");
    }
    EXPECT_EQ(v("FUNCODIGO").toInt(), 1);
    EXPECT_EQ(form->lblStatus->text(), "Funcionário Ativo");
    // The dialog's global pointer is null while no edit dialog exists, so this also shows that
    // none was left behind.
    EXPECT_EQ(frmFuncionarioManut, nullptr);
    // No: the new employee keeps the typed RG and the dialog opens.
    respondeRG(QStringLiteral("283456781"));
    quandoAbrir(QStringLiteral("frmFuncionarioConsulta"),
        [](QWidget* w) { qobject_cast<TfrmFuncionarioConsulta*>(w)->btnOK->click(); });
    bool aberto = false;
    quandoAbrir(QStringLiteral("frmFuncionarioManut"), [this, &aberto](QWidget*) {
        aberto = true;
        EXPECT_EQ(f()->State(), DataSetState::Insert);
        // Although the search found employee 1, the row being inserted takes only the typed RG
        // from the prompt.
        EXPECT_EQ(v("FUNRG").toString(), "283456781");
        frmFuncionarioManut->btnCancelar->click();
    });
    {
        qv::ScopedMessageRecorder m;
        m.answer(qv::No);
        form->btnIncFuncionario->click();
    }
    EXPECT_TRUE(aberto);
    EXPECT_EQ(conta("SELECT COUNT(*) FROM FUNCIONARIO"), antes);
}

TEST_F(Funcionarios, DeleteRules)
{
    // Núcleo 77 is what makes employee 7 fall under the rule for employees created by integration.
    // The changes are made on the server before abre(), so the register reads them when it opens
    // each employee.
    server->db().exec(QStringLiteral("UPDATE FUNCIONARIO SET NUCCODIGO = 77 WHERE FUNCODIGO = 7"));
    server->db().exec(QStringLiteral("UPDATE FUNCIONARIO SET FUNDTINICIAL = NULL WHERE FUNCODIGO = 5"));
    // Employee 2 started in a month company 1 was billed for.
    server->db().exec(QStringLiteral("INSERT INTO EMPCONTFATURAMENTO (EMPCODIGO, FATDATAINICIAL, FATDATAFINAL) "
                                     "VALUES (1, '2021-02-01T00:00:00', '2021-02-28T00:00:00')"));
    abre();
    struct Caso {
        int codigo;
        const char* texto; // nullptr: confirmed and deleted
    } casos[] = {
        {7, "Não é possível excluir um Funcionário gerado por integração. Verifique."},
        {2, "Funcionário foi incluido no ultimo faturamento.\n Não é possível excluir o funcionário."},
        {5, nullptr}, // no start date: not checked against company 2's billing
        {8, nullptr}, // company 4 was never billed
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.codigo);
        form->AbreFuncionario(c.codigo);
        qv::ScopedMessageRecorder m;
        form->btnExcFuncionario->click();
        // One box in either case: a refusal gives its reason without asking first, and an allowed
        // deletion asks once and then reports nothing. The recorder's default reply confirms the
        // question.
        ASSERT_EQ(m.count(), 1);
        if (c.texto) {
            EXPECT_EQ(ultimo(m), c.texto);
            EXPECT_EQ(conta("SELECT COUNT(*) FROM FUNCIONARIO WHERE FUNCODIGO = ?", {c.codigo}), 1);
        } else {
            EXPECT_EQ(ultimo(m), "Confirma a Exclusão do Funcionário?");
            EXPECT_EQ(m.last().icon, qv::MessageIcon::Error);
            EXPECT_EQ(conta("SELECT COUNT(*) FROM FUNCIONARIO WHERE FUNCODIGO = ?", {c.codigo}), 0);
        }
    }
}

TEST_F(Funcionarios, JobHistoryKeptAcrossAChangeOfFunction)
{
    // A row of an older analysis of the company (not its active one).
    server->db().exec(QStringLiteral(
        "INSERT INTO FUNPROFISSIOGRAFIA (FUNCODIGO, EMPCODIGO, ANACODIGO, SETCODIGO, FCOCODIGO, CGOCODIGO, GHECODIGO, "
        "FUNATIVO, FUNDTINICIO, FUNDTFIM) VALUES (1, 1, 90, 1, 2, 2, 1, 0, '2018-01-08T00:00:00', "
        "'2019-06-02T00:00:00')"));
    abre();
    form->AbreFuncionario(1);
    form->pcFuncionario->SetActivePage(form->tsLocacao);
    QApplication::processEvents();
    ASSERT_TRUE(h()->Active());
    EXPECT_EQ(h()->RecordCount(), 2);
    foto(form.get(), "funcionarios_locacao.png");

    // A new row for another function of the same sector: the old rows stay.
    quandoAbrir(QStringLiteral("frmManutProfissiografia"), [this](QWidget*) {
        {
            // The refused save leaves the dialog open with the row still in insert, so the same
            // action goes on to fill it in.
            qv::ScopedMessageRecorder m;
            frmManutProfissiografia->btnGravar->click();
            EXPECT_EQ(ultimo(m), "Setor inválido");
        }
        define(h(), "SETCODIGO", 1);
        // The sector goes first because looking it up also fills in one of its functions. Function
        // 2 written before this call would be overwritten.
        frmManutProfissiografia->SetorDigitado();
        define(h(), "FCOCODIGO", 2);
        frmManutProfissiografia->FuncaoDigitada();
        EXPECT_EQ(h().FCONOME()->AsString(), "Operador de Torno");
        EXPECT_EQ(h().CGOCODIGO()->AsInteger(), 2);
        define(h(), "FUNDTINICIO", dia(2026, 1, 5));
        frmManutProfissiografia->btnGravar->click();
    });
    form->btnIncLocacao->click();
    EXPECT_EQ(conta("SELECT COUNT(*) FROM FUNPROFISSIOGRAFIA WHERE FUNCODIGO = 1"), 3);
    // Dates are stored as text with a time part, such as 2026-01-05T00:00:00, so only the first
    // ten characters are compared.
    EXPECT_EQ(conta("SELECT COUNT(*) FROM FUNPROFISSIOGRAFIA WHERE FUNCODIGO = 1 AND FCOCODIGO = 2 AND SETCODIGO = 1 "
                    "AND substr(FUNDTINICIO, 1, 10) = '2026-01-05'"),
        1);

    // A row of an older analysis: only its dates change.
    ASSERT_TRUE(h()->Locate("ANACODIGO", 90));
    quandoAbrir(QStringLiteral("frmManutProfissiografia"), [this](QWidget*) {
        EXPECT_FALSE(frmManutProfissiografia->pnlFuncao->isEnabled());
        EXPECT_FALSE(frmManutProfissiografia->chkFuncaoAtiva->isEnabled());
        EXPECT_TRUE(frmManutProfissiografia->deDataFim->isEnabled());
        define(h(), "FUNDTFIM", dia(2019, 6, 1));
        frmManutProfissiografia->btnGravar->click();
    });
    {
        qv::ScopedMessageRecorder m;
        form->btnAltLocacao->click();
        ASSERT_GE(m.count(), 1);
        // The first box is read, not the last, because the notice comes before the dialog opens
        // and later boxes are allowed.
        EXPECT_EQ(m.shown().first().text,
            "Essa função não faz parte da Análise de Risco Ativa. Permitido apenas alteração de datas!");
    }
    EXPECT_EQ(conta("SELECT COUNT(*) FROM FUNPROFISSIOGRAFIA WHERE FUNCODIGO = 1 AND ANACODIGO = 90 "
                    "AND substr(FUNDTFIM, 1, 10) = '2019-06-01'"),
        1);

    // A function without a job title: the job title named after it.
    server->db().exec(QStringLiteral("INSERT INTO GHEFUNCAO (FCOCODIGO, FCONOME, SETCODIGO, GHECODIGO) "
                                     "VALUES (9, 'Inspetor de Qualidade', 1, 1)"));
    quandoAbrir(QStringLiteral("frmManutProfissiografia"), [this](QWidget*) {
        define(h(), "SETCODIGO", 1);
        frmManutProfissiografia->SetorDigitado();
        define(h(), "FCOCODIGO", 9);
        frmManutProfissiografia->FuncaoDigitada();
        EXPECT_EQ(h().CGONOME()->AsString(), "Inspetor de Qualidade");
        // The other cases get job titles with codes up to 5, so a higher one means that a new
        // title was created for this function.
        EXPECT_GT(h().CGOCODIGO()->AsInteger(), 5);
        frmManutProfissiografia->btnCancelar->click();
    });
    form->btnIncLocacao->click();
    // The history dialog was cancelled, yet the job title stays. It is stored when the function
    // code is looked up, not when the history row is saved.
    EXPECT_EQ(conta("SELECT COUNT(*) FROM CARGO WHERE EMPCODIGO = 1 AND CGONOME = 'Inspetor de Qualidade'"), 1);

    // A company that takes none of the three services.
    server->db().exec(
        QStringLiteral("UPDATE EMPRESA SET EMPMEDICINA = 0, EMPSEGURANCA = 0, EMPADMINTERNA = 0 WHERE EMPCODIGO = 2"));
    form->AbreFuncionario(5);
    form->pcFuncionario->SetActivePage(form->tsLocacao);
    qv::ScopedMessageRecorder m;
    form->btnIncLocacao->click();
    ASSERT_EQ(m.count(), 1);
    EXPECT_EQ(ultimo(m), "Empresa sem acesso a esse tipo de serviço !");
    // The refusal comes before a row is inserted, so nothing has to be cancelled afterwards.
    EXPECT_EQ(h()->State(), DataSetState::Browse);
}

TEST_F(Funcionarios, ExamsAndOccurrencesWithTheirRules)
{
    // The month of employee 1's exams was billed for company 1.
    server->db().exec(QStringLiteral("INSERT INTO EMPCONTFATURAMENTO (EMPCODIGO, FATDATAINICIAL, FATDATAFINAL) "
                                     "VALUES (1, '2025-06-01T00:00:00', '2025-06-30T00:00:00')"));
    // A user without the delete permission of clinical exams (not support).
    acesso.Linhas[QStringLiteral("05001003")] = TNivelAcesso{1, 1, 0, 1, 1, 1};
    // The line is removed altogether, not just set to zero. Without it the sick-note tab must be
    // hidden, as the first check after opening the employee shows.
    acesso.Linhas.erase(QStringLiteral("05001009"));
    acesso.Instala();
    abre();
    form->AbreFuncionario(1);
    EXPECT_FALSE(form->abaExames->tsAtestado->TabVisible());
    EXPECT_FALSE(form->abaExames->bAcessoExclusaoCli);
    EXPECT_TRUE(form->abaExames->bAcessoExclusaoComp);
    // Both views are tied to datasets of the data module, not to the form, so they stay usable
    // however often the employee is opened again.
    const clinicoFunTeste::cdsExaClinico cli(clinico->cdsExaClinico);
    const clinicoFunTeste::cdsExaComplementar comp(clinico->cdsExaComplementar);
    ASSERT_EQ(cli->RecordCount(), 2);
    ASSERT_EQ(comp->RecordCount(), 3);
    EXPECT_EQ(cli.FEATPEXDESC()->AsString(), "Periódico"); // newest first
    form->pcExames->SetActivePage(form->abaExames->tsExaComplementar);
    foto(form.get(), "funcionarios_exames_complementares.png");
    form->pcExames->SetActivePage(form->abaExames->tsExaClinico);
    foto(form.get(), "funcionarios_exames_clinicos.png");

    // Who may delete a clinical exam: its creator while it is unchanged and validated.
    EXPECT_FALSE(form->abaExames->btnExcExaClinico->isEnabled());
    seleciona(form->abaExames->grdExaClinico, cli, 1); // user 1, revision 0, validated
    form->abaExames->RegraExclusao(true); // what a click on the row runs
    EXPECT_TRUE(form->abaExames->btnExcExaClinico->isEnabled());
    seleciona(form->abaExames->grdExaClinico, cli, 2); // changed since (revision 1)
    form->abaExames->RegraExclusao(true); // what a click on the row runs
    EXPECT_FALSE(form->abaExames->btnExcExaClinico->isEnabled());
    // The first entry is the one that may be deleted. The next three each change a single thing
    // against it: the revision, the validation or the user in the signature. The last two feed in
    // a signature that can't be read as usual and an empty one, and both must end in a refusal.
    struct {
        const char* assina;
        int validacao;
        int usuario;
        bool pode;
    } regras[] = {
        {"20190603090001000010001", 1, 1, true},
        {"20190603090001000010011", 1, 1, false}, // revision 1
        {"20190603090001000010001", 0, 1, false}, // not validated
        {"20190603090001000020001", 1, 1, false}, // another user's
        {"2019060309001230004500", 1, 45, false}, // núcleo 123: the field cut the stamp
        {"", 1, 0, false},
    };
    for (const auto& r : regras)
        EXPECT_EQ(TFuncionarioExames::PodeExcluirPelaAssinatura(r.assina, r.validacao, r.usuario), r.pode) << r.assina;

    // Deleting the audiometry takes its audiometric record along; first the billed period refuses.
    seleciona(form->abaExames->grdExaComplementar, comp, 1);
    {
        qv::ScopedMessageRecorder m;
        form->abaExames->btnExcExameComplementar->click();
        // The billed period is checked before the confirmation, so the refusal is the only box.
        ASSERT_EQ(m.count(), 1);
        EXPECT_EQ(ultimo(m), "Data do Exame Complementar incompatível com o último faturamento!");
    }
    // With the billed period gone, the same exam can be deleted further down, which shows that
    // only the period was in the way.
    server->db().exec(QStringLiteral("DELETE FROM EMPCONTFATURAMENTO WHERE EMPCODIGO = 1"));
    {
        seleciona(form->abaExames->grdExaComplementar, comp, 2);
        qv::ScopedMessageRecorder m;
        // A "No" to the confirmation is followed by one more box, and that is the one ultimo
        // returns. The exam has to stay, since the details check below still selects it.
        m.answer(qv::No);
        form->abaExames->btnExcExameComplementar->click();
        EXPECT_EQ(ultimo(m), "Selecione um Exame Complementar para ser Excluído.");
    }
    seleciona(form->abaExames->grdExaComplementar, comp, 1);
    {
        qv::ScopedMessageRecorder m;
        form->abaExames->btnExcExameComplementar->click();
        EXPECT_EQ(m.shown().first().text, "Confirma a exclusão do Exame?");
        EXPECT_EQ(m.count(), 1) << m.texts().join("|").toStdString();
    }
    EXPECT_EQ(conta("SELECT COUNT(*) FROM FUNEXAMECOMPLEMENTAR WHERE FEACODIGO = 1"), 0);
    EXPECT_EQ(conta("SELECT COUNT(*) FROM FUNEXAAUDIOMETRICO WHERE FUNCODIGO = 1"), 0);
    EXPECT_EQ(conta("SELECT COUNT(*) FROM FUNEXAACUVISUAL WHERE FUNCODIGO = 1"), 1); // another date's kind

    // Details: by kind, and only for a company with the medical module.
    struct {
        int feacodigo;
        QString texto;
    } detalhes[] = {
        {2, QStringLiteral("Não existe detalhes desse exame!")},
        {3, qv::core::RecursoIndisponivel(QStringLiteral("TfrmFunExaAcuidade"))},
    };
    for (const auto& d : detalhes) {
        seleciona(form->abaExames->grdExaComplementar, comp, d.feacodigo);
        qv::ScopedMessageRecorder m;
        form->abaExames->btnOpeVisuExame->click();
        ASSERT_EQ(m.count(), 1);
        EXPECT_EQ(ultimo(m), d.texto);
    }
    // The employee is not opened again after this change, so the refusal shows that the button
    // asks for the company's services at the time of the click.
    server->db().exec(QStringLiteral("UPDATE EMPRESA SET EMPMEDICINA = 0 WHERE EMPCODIGO = 1"));
    {
        qv::ScopedMessageRecorder m;
        form->abaExames->btnOpeVisuExame->click();
        EXPECT_EQ(ultimo(m), "Empresa sem acesso a esse tipo de serviço !");
        EXPECT_EQ(m.last().caption, "Atenção");
        EXPECT_EQ(m.last().icon, qv::MessageIcon::Information);
    }

    // A clinical exam deleted by its creator, without the delete permission.
    seleciona(form->abaExames->grdExaClinico, cli, 1);
    // Moving the selection from code is not a click, so the rule has to be run by hand before the
    // delete button is used.
    form->abaExames->RegraExclusao(true); // what a click on the row runs
    {
        qv::ScopedMessageRecorder m;
        form->abaExames->btnExcExaClinico->click();
        EXPECT_EQ(ultimo(m), "Confirma a exclusão do Exame Clínico?");
    }
    EXPECT_EQ(conta("SELECT COUNT(*) FROM FUNEXAMECLINICO WHERE FEACODIGO = 1"), 0);
    EXPECT_EQ(conta("SELECT COUNT(*) FROM FUNEXAMECLINICO WHERE FEACODIGO = 2"), 1);
    // The permission given for one exam must not carry over to the row that becomes current after
    // the deletion.
    EXPECT_FALSE(form->abaExames->btnExcExaClinico->isEnabled()); // back to the permission

    // The printing menu's checks.
    {
        seleciona(form->abaExames->grdExaClinico, cli, 2);
        qv::ScopedMessageRecorder m;
        form->abaExames->OpcaoClinico(QStringLiteral("Imprimir Receituário"));
        EXPECT_EQ(ultimo(m), qv::core::RecursoIndisponivel(QStringLiteral("PrepararImpressaoClinico")));
        server->db().exec(QStringLiteral("UPDATE FUNEXAMECLINICO SET FEARECEITAMED = 0 WHERE FEACODIGO = 2"));
        // Opening the employee again reloads the exams with the value just changed on the server.
        // Exam 1 is deleted by now, so exam 2 is the only clinical exam left and becomes the
        // current one.
        form->AbreFuncionario(1);
        form->abaExames->OpcaoClinico(QStringLiteral("Imprimir Receituário"));
        EXPECT_EQ(ultimo(m), "O Exame selecionado não tem receita prescrita");
        form->abaExames->OpcaoClinico(QStringLiteral("Imprimir Encaminhamento"));
        EXPECT_EQ(ultimo(m), qv::core::RecursoIndisponivel(QStringLiteral("PrepararImpressaoClinico")));
    }

    // CAT, absences and sick notes of employee 3.
    acesso.Linhas[QStringLiteral("05001009")] = TNivelAcesso{1, 1, 1, 1, 1, 1};
    acesso.Instala();
    // The form is built anew because the first one was created under the old permissions. It is
    // destroyed before abre() makes the next one, so two registers never share the data module.
    form.reset();
    abre();
    form->AbreFuncionario(3);
    EXPECT_TRUE(form->abaExames->tsAtestado->TabVisible());
    EXPECT_EQ(clinico->cdsFunCat->RecordCount(), 1);
    EXPECT_EQ(clinico->cdsFunAfastamento->RecordCount(), 2);
    EXPECT_EQ(clinicoFunTeste::cdsFunAfastamento(clinico->cdsFunAfastamento).MOADESCRICAO()->AsString(),
        "Doença não relacionada ao trabalho");
    EXPECT_EQ(clinico->cdsFunAtestado->RecordCount(), 1);
    // Each tab builds its buttons the first time it is shown.
    form->pcExames->SetActivePage(form->abaExames->tsCat);
    form->pcExames->SetActivePage(form->abaExames->tsAtestado);
    form->pcExames->SetActivePage(form->abaExames->tsAfastamento);
    foto(form.get(), "funcionarios_afastamentos.png");
    {
        qv::ScopedMessageRecorder m;
        form->abaExames->btnIncAfastamento->click();
        EXPECT_EQ(ultimo(m), qv::core::RecursoIndisponivel(QStringLiteral("ManterAfastamento")));
        form->abaExames->btnIncCat->click();
        EXPECT_EQ(ultimo(m), qv::core::RecursoIndisponivel(QStringLiteral("ManterCAT")));
        // The reply holds for the next question only. The first click asks and keeps the sick
        // note, and the second one gets the default reply, which confirms, and deletes it.
        m.answer(qv::No);
        form->abaExames->btnExcAtestado->click();
        EXPECT_EQ(ultimo(m), "Deseja Excluir o Atestado?");
        EXPECT_EQ(conta("SELECT COUNT(*) FROM FUNATESTADO WHERE FUNCODIGO = 3"), 1);
        form->abaExames->btnExcAtestado->click();
        form->abaExames->btnExcCat->click();
        EXPECT_EQ(ultimo(m), "Confirma exclusão da CAT?");
        form->abaExames->btnExcAfastamento->click();
        EXPECT_EQ(ultimo(m), "Confirma exclusão do Afastamento");
    }
    EXPECT_EQ(conta("SELECT COUNT(*) FROM FUNATESTADO WHERE FUNCODIGO = 3"), 0);
    EXPECT_EQ(conta("SELECT COUNT(*) FROM FUNCAT WHERE FUNCODIGO = 3"), 0);
    // Employee 3 had two absences and one click removes only the current one, while his single CAT
    // and single sick note are gone.
    EXPECT_EQ(conta("SELECT COUNT(*) FROM FUNAFASTAMENTO WHERE FUNCODIGO = 3"), 1);
    {
        qv::ScopedMessageRecorder m;
        form->abaExames->btnExcAtestado->click();
        EXPECT_EQ(ultimo(m), "Não Exite Atestado para Excluir!");
    }
}

TEST_F(Funcionarios, ThePartnerKitIsSavedUnderOneZipName)
{
    // The extension is added only when it is missing, and it is recognised in any case: "/tmp/kit"
    // becomes "/tmp/kit.zip", while "/tmp/Kit.ZIP" stays as typed.
    struct {
        const char* escolhido;
        const char* final;
    } nomes[] = {{"/tmp/kit", "/tmp/kit.zip"}, {"/tmp/kit.zip", "/tmp/kit.zip"}, {"/tmp/Kit.ZIP", "/tmp/Kit.ZIP"}};
    for (const auto& n : nomes)
        EXPECT_EQ(TFuncionarioExames::NomeKit(n.escolhido), n.final);

    // The ASO printing of occupational medicine, stood in by a routine that writes the PDF.
    qv::core::RegistraRotinaValores(QStringLiteral("ImprimirASOAgendamento"), [](QVariantMap& v) {
        QFile pdf(v.value(QStringLiteral("ARQUIVO")).toString());
        EXPECT_TRUE(pdf.open(QIODevice::WriteOnly));
        pdf.write("%PDF-1.4 ASO");
        return true;
    });
    abre();
    form->AbreFuncionario(1);
    const QString destino = temp.filePath(QStringLiteral("kit_parceiro"));
    // This hook takes the place of the file chooser, which would otherwise wait for a user. It
    // also checks that the suggested name is the employee's.
    form->abaExames->EscolheArquivoKit = [destino](const QString& sugerido) {
        EXPECT_EQ(sugerido, "João Carlos da Silva");
        return destino;
    };
    qv::ScopedMessageRecorder m;
    form->abaExames->OpcaoClinico(QStringLiteral("Gerar KIT para Atendimento em parceiro"));
    EXPECT_EQ(ultimo(m), "Deseja salvar o arquivo ZIP com ao KIT?");
    // The chosen name had no extension, so the file must be found with ".zip" added. The ASSERT
    // stops the case before the reader opens a file that isn't there.
    ASSERT_TRUE(QFile::exists(destino + ".zip"));
    qv::io::ZipReader z(destino + ".zip");
    EXPECT_EQ(z.entryNames(), QStringList{"João Carlos da Silva_ASO.pdf"});
}

TEST_F(Funcionarios, ALockedStartDateReopenedByAMasterUserWithTheMovementLog)
{
    abre();
    form->AbreFuncionario(2);
    bool reaberto = false;
    quandoAbrir(QStringLiteral("frmFuncionarioManut"), [this, &reaberto](QWidget*) {
        EXPECT_FALSE(frmFuncionarioManut->deInicio->isEnabled());
        EXPECT_TRUE(frmFuncionarioManut->deDemissao->isEnabled()); // no dismissal yet
        // Both waits are registered before the double click because one call to the handler opens
        // the login and then the window for the reason. Each wait finds its own window by name.
        quandoAbrir(QStringLiteral("frmAutenticaUsuMaster"), [](QWidget* w) {
            auto* m = qobject_cast<TfrmAutenticaUsuMaster*>(w);
            m->edtUsuario->setText(QStringLiteral("DEMO"));
            m->edtSenha->setText(QStringLiteral("demo123"));
            m->btnAutentica->click();
        });
        quandoAbrir(QStringLiteral("frmEmpMovMotivo"), [](QWidget* w) {
            // The reason is written into the movement row that the window is editing in the
            // general data module, and the window's own save button then stores it.
            catalogo::ArqCadastroGeral::cdsMovimentacao::De(dmArqCadastroGeral)
                .MOVMOTIVO()
                ->SetAsString("Data digitada errada");
            qobject_cast<TfrmEmpMovMotivo*>(w)->btnGravar->click();
        });
        // The handler is called directly and returns only after both windows have closed, so the
        // state of the date field can be read on the next line.
        frmFuncionarioManut->lblInicioDblClick(frmFuncionarioManut->lblInicio);
        reaberto = frmFuncionarioManut->deInicio->isEnabled();
        // The edit of the employee is cancelled, but the log row checked below must exist all the
        // same: it records that the date was reopened, not that it was changed.
        frmFuncionarioManut->btnCancelar->click();
    });
    form->btnAltFuncionario->click();
    EXPECT_TRUE(reaberto);
    const auto linhas = server->db().query(
        QStringLiteral("SELECT USUCODIGO, MOVTITULO, MOVDESCRICAO, MOVMOTIVO FROM MOVIMENTACAO WHERE EMPCODIGO = 1 "
                       "AND MOVTITULO = 'Alteração na Data de Admissão'"));
    // An ASSERT and not an EXPECT, because the lines below index the first row and would fail on
    // an empty result.
    ASSERT_EQ(linhas.size(), 1);
    EXPECT_EQ(linhas[0][0].toInt(), 1);
    EXPECT_EQ(linhas[0][2].toString(),
        "Alterada a data de Admissão do Funcionário, Maria Aparecida Souza, através da "
        "Senha Master pelo usuário Usuário Demonstração");
    EXPECT_EQ(linhas[0][3].toString(), "Data digitada errada");
}

// The stand-in checks again what the dialog checks, for a client that skips it.
TEST_F(Funcionarios, TheServerRefusesWhatTheDialogWouldHave)
{
    // Code 0 matches no employee, so the dataset opens empty but ready for Append, without any
    // screen taking part.
    Reabre(f(), {{"FUNCODIGO", 0}, {"FEADATA", dia(2026, 1, 1)}});
    struct {
        const char* campo;
        QVariant valor;
        const char* texto;
    } casos[] = {
        {"FUNCPF", "12345678909", "CPF do funcionário já cadastrado nessa empresa."}, // employee 1's, company 1
        {"FUNCPF", "1234567890A", "CPF inválido!"},
        {"FUNNOME", "  ", "Nome de Funcionario inválido!"},
        {"NUCCODIGO", 77, "Núcleo não encontrado."},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.texto);
        f()->Append();
        define(f(), "FUNCODIGO", 0);
        define(f(), "EMPCODIGO", 1);
        define(f(), "NUCCODIGO", 1);
        define(f(), "FUNNOME", "Sem Tela");
        // Every field gets a valid value first, and then the case overwrites one of them. The
        // server therefore has exactly one reason to refuse the row.
        define(f(), "FUNCPF", cpf("987654321"));
        define(f(), c.campo, c.valor);
        f()->Post();
        qv::ScopedMessageRecorder m;
        // With 0 errors allowed the apply stops at the first refused row and returns the number of
        // errors, here 1.
        EXPECT_EQ(f()->ApplyUpdates(0), 1);
        EXPECT_EQ(ultimo(m), c.texto);
        // The refused row stays among the pending changes until it is cancelled. Without this the
        // next round would send it again together with its own row.
        f()->CancelUpdates();
    }
    // Also looks for a blank name, because the case with the two spaces would not be found under
    // 'Sem Tela'.
    EXPECT_EQ(conta("SELECT COUNT(*) FROM FUNCIONARIO WHERE FUNNOME = 'Sem Tela' OR TRIM(FUNNOME) = ''"), 0);
}
