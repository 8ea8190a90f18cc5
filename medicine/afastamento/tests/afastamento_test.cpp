// Sick notes, absences and work-accident reports through their forms against
// the stand-in: the eSocial table pickers, the sick-note form's checks and
// save, the absence wizard (from the employee register and from the main
// window) with its linked sick note, and the CAT wizard with the place of the
// accident, the body parts and the causing agents.
#include "core/datamodules/ArqConsulta.h"
#include "core/registro/modulos.h"
#include "core/registro/telas.h"
#include "core/session/sessao.h"
#include "core/testing/nivelacesso.h"
#include "core/testing/textos.h"
#include "core/util/mensagens.h"
#include "esocial/datamodules/ArqeSocial.h"
#include "esocial/subsistema.h"
#include "medicine/afastamento/afastamento.h"
#include "medicine/afastamento/atestado.h"
#include "medicine/afastamento/cat.h"
#include "medicine/datamodules/ArqClinico.h"
#include "medicine/subsistema.h"
#include "medicine/tabelasesocial/moduloesocial.h"
#include "medicine/tabelasesocial/pesquisas.h"
#include "medicine/testing/clinico.h"
#include "platform/data/dataset.h"
#include "platform/sys/clock.h"
#include "platform/testing/testing.h"
#include "platform/ui/controls.h"
#include "platform/ui/dbcontrols.h"
#include "platform/ui/dbgrid.h"
#include "platform/ui/pagecontrol.h"
#include "platform/ui/screenshot.h"
#include "platform/ui/validador.h"
#include "registry/funcionario/funcionariocadastro.h"
#include "registry/funcionario/funcionarioexames.h"
#include "registry/pesquisas/funcionarioconsulta.h"
#include "registry/subsistema.h"
#include "registry/testing/modal.h"
#include "registry/testing/servidor.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QTest>
#include <QTimer>

#include <functional>
#include <memory>

using qv::data::DataSetState;
using qv::data::TClientDataSet;
using registrotest::QuandoModal;

namespace {

// The day the fixture passes to its base, together with 09:00. Notes, accidents and absences below
// are typed as literal dates close to it (11 to 20 December 2026), so moving this day means
// looking at those literals too.
const QDate kHojeAfa(2026, 12, 16);

// Ties the forms to what they need: the base supplies the server, the clinical module and the
// postal code service, and this class adds the eSocial module, access levels, a message-box
// recorder and helpers acting as the user would. Tests drive a form, then compare the client's
// dataset with the server's database through banco(). Modal forms block their opener, so a
// callback is queued with QuandoModal before the click that opens one.
class Afastamentos : public medicinetest::Clinico {
protected:
    Afastamentos() : Clinico(QDateTime(kHojeAfa, QTime(9, 0))) { }
    void SetUp() override
    {
        medicinetest::Clinico::SetUp();
        // A fatal failure inside the base's SetUp returns only from that function, so it is tested
        // here before anything is built on a server or module that may not be there.
        if (HasFatalFailure())
            return;
        // The fixture owns the module and the registration holds only its address, which is how
        // the pickers and wizards reach it through ModuloESocial().
        esocial = std::make_unique<TdmArqeSocial>();
        qv::medicine::DefineModuloESocial(esocial.get());
        // Gives each of these access codes a row with all six levels at 1, filled in before the
        // table is installed. A form that asks for a code not listed here needs it added to this
        // list.
        for (const char* c : {"03001002", "05001001", "05001002", "05001003", "05001004", "05001009"})
            acesso.Linhas[QString::fromLatin1(c)] = TNivelAcesso{1, 1, 1, 1, 1, 1};
        acesso.Instala();
    }
    void TearDown() override
    {
        // Order matters: the register form goes while the module it may use is still registered,
        // the registration is cleared before the module is deleted so that it never points to
        // freed memory, and the base comes down last.
        form.reset();
        qv::medicine::DefineModuloESocial(nullptr);
        esocial.reset();
        medicinetest::Clinico::TearDown();
    }
    // Reads one value straight from the server's database, past the client datasets. An edit still
    // waiting on the client does not show here, which is what lets the tests tell sent from
    // unsent.
    QVariant banco(const QString& sql, const QVariantList& v = {}) { return server->db().scalar(sql, v); }
    void foto(QWidget* w, const char* nome)
    {
        // Lets pending layout and painting finish, so the picture shows the state the test has
        // just reached.
        QApplication::processEvents();
        EXPECT_TRUE(qv::ui::SaveScreenshot(w, qv::testing::outputDir("medicine") + "/" + nome)) << nome;
    }
    // Clicks with the mouse rather than calling click(), so the widget's own hit test and focus
    // change take part.
    static void clica(QAbstractButton* b)
    {
        // A disabled button would swallow the click without a sign. The failure returns only from
        // this helper; the calling test goes on.
        ASSERT_TRUE(b->isEnabled()) << b->objectName().toStdString();
        // Eight pixels from the left edge falls on the mark of a check box or radio button. The
        // default point, the centre, may lie beyond the label of a wide one, where Qt ignores the
        // click.
        QTest::mouseClick(b, Qt::LeftButton, {}, QPoint(8, b->height() / 2));
        QApplication::processEvents();
    }
    // A list entry chosen as the user does it.
    static void escolheLista(QComboBox* c, int i)
    {
        c->setCurrentIndex(i);
        // setCurrentIndex does not emit activated, which Qt keeps for a choice made by the user,
        // so it is emitted by hand for handlers that listen to it.
        emit c->activated(i);
        QApplication::processEvents();
    }
    static void digita(QLineEdit* e, const QString& texto)
    {
        // Empties the box, then puts the cursor at the start so that a masked box fills from its
        // first position: "0745" typed this way ends up as 07:45.
        e->setFocus(Qt::OtherFocusReason);
        e->selectAll();
        QTest::keyClick(e, Qt::Key_Delete);
        e->setCursorPosition(0);
        QTest::keyClicks(e, texto);
        QApplication::processEvents();
    }
    // Inside a picker that just showed: searches the text by the kind (0 code,
    // 1 description) and closes with OK on the row (or on none).
    static void escolheNaPesquisa(QWidget* w, const QString& texto, int tipo, int linha = 0)
    {
        auto* p = registrotest::Como<TfrmPadraoPesquisa>(w);
        p->cbxPesquisa->SetItemIndex(tipo);
        p->edtPesquisa->setText(texto);
        p->btnPesquisar->click();
        TClientDataSet* ds = p->dsDados->DataSet();
        // Moves only if the wanted row exists: linha 0 needs at least one record, linha 1 at least
        // two. With an empty result no row is chosen and OK is still pressed, which is how the
        // tests try OK on nothing.
        if (ds->Active() && ds->RecordCount() > linha) {
            ds->First();
            for (int i = 0; i < linha; ++i)
                ds->Next();
        }
        p->btnOK->click();
    }
    void escolheFuncionario(int codigo)
    {
        // Only queues the answer to the employee search, so it must be called before the code that
        // opens that search. The code is captured by value because the callback runs after this
        // function has returned.
        QuandoModal(QStringLiteral("frmFuncionarioConsulta"), [codigo](QWidget* w) {
            auto* p = registrotest::Como<TfrmFuncionarioConsulta>(w);
            p->cbxPesquisa->SetItemIndex(TfrmFuncionarioConsulta::Codigo);
            p->edtPesquisa->setText(QString::number(codigo));
            p->btnPesquisarClick(p->btnPesquisar);
            p->btnOK->click();
        });
    }
    void abreRegistro(int funcionario)
    {
        // Kept in the fixture so that it stays alive until TearDown while the test presses the
        // buttons of its pages.
        form = std::make_unique<TfrmFuncionarioCadastro>();
        form->show();
        QApplication::processEvents();
        form->AbreFuncionario(funcionario);
    }
    // The query module's search left on another employee, as the main window
    // may find it.
    void consultaEmOutroFuncionario(int codigo)
    {
        TClientDataSet* c = dmArqConsulta->DataSet(QStringLiteral("cdsConsFuncionario"));
        // Closed first so that Open runs the query again with the parameters set here.
        c->Close();
        c->Params().ParamByName(QStringLiteral("TIPOPARAMETRO")).SetValue(1);
        c->Params().ParamByName(QStringLiteral("FUNCODIGO")).SetValue(codigo);
        c->Open();
        // The tests rely on this employee really being the current one; with no row, a wizard that
        // wrongly took the search's employee would go unnoticed.
        ASSERT_EQ(c->RecordCount(), 1);
    }
    QString campo(TClientDataSet* ds, const char* nome) { return ds->FieldByName(QLatin1String(nome))->AsString(); }

    std::unique_ptr<TdmArqeSocial> esocial;
    std::unique_ptr<TfrmFuncionarioCadastro> form;
    // A member rather than a local of SetUp, so the table exists for as long as the test's forms
    // may ask for a level.
    TTabelaNivelAcesso acesso;
    // Records the message boxes and gives the answer set beforehand with answer(). Tests clear it
    // just before an action when they count the boxes of that action alone.
    qv::ScopedMessageRecorder caixas;
};

// ---------------------------------------------------------------- pickers

TEST_F(Afastamentos, PickersSendTheTextToBothParametersWithTheTpOfTheKind)
{
    // One row per picker, all run through the same loop; a new picker needs only a new row here.
    struct Caso {
        // A factory rather than an object, so each picker is created inside the loop; the caller
        // takes ownership of the pointer.
        std::function<TfrmTabelaESocialPesquisa*()> cria;
        const char* titulo;
        // The code parameter is called CODIGO in some queries and CODTABELA in others, while
        // DESCRICAO has the same name in all of them.
        const char* parametroCodigo;
        // Whether the query also takes CLICODIGO, which must then be 1. Only the absence reason's
        // picker goes without it.
        bool cliente;
        // The TP sent for a search by code and by description. The numbers are not the same
        // everywhere: injury nature, accident type and generating situation send 2 and 1, the
        // other three pickers send 1 and 2. Swapping them would search the wrong column.
        int tpCodigo, tpDescricao;
        QString codigo; // a code prefix and what the first row shows
        QString descricao;
        const char* colunaCodigo;
    };
    const Caso casos[] = {
        {[] { return new TfrmNaturezaLesaoPesquisa; }, "Pesquisa - Natureza da Lesão - Tabela 17 eSocial", "CODIGO",
            true, 2, 1, "70201", "corte", "DNLCODTABELA"},
        {[] { return new TfrmMotivoAfastamentoConsulta; }, "Consulta Motivo do Afastamento - Tabela 18 eSocial",
            "CODTABELA", false, 1, 2, "17", "maternidade", "MOACODTABELA"},
        {[] { return new TfrmTipoAcidenteTrabalhoPesquisa; }, "Pesquisa - Tipo de Acidente de Trabalho", "CODIGO", true,
            2, 1, "2.0", "percurso", "CATCODTABELA"},
        {[] { return new TfrmSituacaoGeradoraAcidentePesquisa; }, "Pesquisa - Situação Geradora do Acidente", "CODIGO",
            true, 2, 1, "2000083", "queda", "SGACODTABELA"},
        {[] { return new TfrmParteAtingidaPesquisa; }, "Pesquisa - Parte do Corpo Atingida", "CODTABELA", true, 1, 2,
            "7530", "olho", "PCACODTABELA"},
        {[] { return new TfrmAgenteCausadorPesquisa; }, "Pesquisa - Agente Causador do Acidente", "CODTABELA", true, 1,
            2, "02.01", "prensa", "CODTABELA"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.titulo);
        std::unique_ptr<TfrmTabelaESocialPesquisa> p(c.cria());
        EXPECT_EQ(p->Caption(), QString::fromUtf8(c.titulo));
        EXPECT_EQ(p->cbxPesquisa->Items(), (QStringList{"Código", "Descrição"}));
        EXPECT_EQ(p->cbxPesquisa->ItemIndex(), 1) << "Descrição preselected";
        TClientDataSet* ds = p->DataSet();
        const QString coluna = QString::fromLatin1(c.colunaCodigo);
        // 0 searches by code and 1 by description, the same numbers as the entries of the search
        // box.
        for (int tipo : {0, 1}) {
            const QString texto = tipo == 0 ? c.codigo : c.descricao;
            p->cbxPesquisa->SetItemIndex(tipo);
            p->edtPesquisa->setText(texto);
            p->btnPesquisar->click();
            // Both parameters carry the same text, so TP alone tells the query which one counts.
            // For injury nature, "70201" goes out twice with TP 2, then "corte" twice with TP 1.
            EXPECT_EQ(ds->Params().ParamByName("TP").Value.toInt(), tipo == 0 ? c.tpCodigo : c.tpDescricao);
            EXPECT_EQ(ds->Params().ParamByName(QLatin1String(c.parametroCodigo)).Value.toString(), texto);
            EXPECT_EQ(ds->Params().ParamByName("DESCRICAO").Value.toString(), texto);
            if (c.cliente) {
                EXPECT_EQ(ds->Params().ParamByName("CLICODIGO").Value.toInt(), 1);
            }
            ASSERT_TRUE(ds->Active());
            ASSERT_GT(ds->RecordCount(), 0) << texto.toStdString();
            // The kind is tested in the loop condition, so a search by description only goes to
            // the first row and checks none; its text need not begin the code.
            for (ds->First(); tipo == 0 && !ds->Eof(); ds->Next()) {
                EXPECT_TRUE(ds->FieldByName(coluna)->AsString().startsWith(texto))
                    << ds->FieldByName(coluna)->AsString().toStdString();
            }
        }
        // An empty text lists the whole table.
        p->edtPesquisa->clear();
        // The kind is still the description here, left so by the last pass of the loop.
        p->btnPesquisar->click();
        EXPECT_GE(ds->RecordCount(), 3);
        // A text nothing matches finds nothing.
        p->edtPesquisa->setText(QStringLiteral("zzz-nada"));
        p->btnPesquisar->click();
        EXPECT_EQ(ds->RecordCount(), 0);
    }
    // Both agent tables in one list, each row saying its table.
    TfrmAgenteCausadorPesquisa agentes;
    agentes.edtPesquisa->clear();
    agentes.btnPesquisar->click();
    QStringList tabelas = registrotest::Servidor::coluna(agentes.DataSet(), "TABELA");
    // Keeps the first occurrence of each value in order, so the comparison also requires the rows
    // of table 14 to begin before those of table 15.
    tabelas.removeDuplicates();
    EXPECT_EQ(tabelas, (QStringList{"14", "15"}));
}

// Works on the registration itself, so it removes and restores it several times; the fixture's
// module has to be the registered one again at the end.
TEST_F(Afastamentos, ModuleReachedByNameAndRegisteredOnceUnderItsStep)
{
    // With no module registered, asking for it raises a database error instead of returning null,
    // so callers need no null test.
    qv::medicine::DefineModuloESocial(nullptr);
    EXPECT_THROW(qv::medicine::ModuloESocial(), qv::data::EDatabaseError);
    qv::medicine::DefineModuloESocial(esocial.get());
    EXPECT_EQ(qv::medicine::ModuloESocial(), esocial.get());
    // Pins the number of datasets in the module; adding or dropping one means changing it here.
    EXPECT_EQ(esocial->DataSets().size(), 30);
    // These lists open without a parameter being set, and each must bring at least three rows.
    for (TClientDataSet* ds : {esocial->cdsConsTpAcidTrans, esocial->cdsConsTpCat, esocial->cdsConsIniciatCat,
             esocial->cdsConsTpLocalAcid, esocial->cdsConsLateralidade, esocial->cdsConsTab20}) {
        ds->Open();
        EXPECT_GE(ds->RecordCount(), 3) << ds->objectName().toStdString();
    }
    // The eSocial entry point registers it under its step, and a logoff keeps it.
    qv::esocial::RegistraSubsistema();
    // Cleared so that the next line has to do the registering; otherwise the fixture's module
    // would still answer.
    qv::medicine::DefineModuloESocial(nullptr);
    // The text is the name of the step under which the module was registered, so it must match
    // that registration letter for letter.
    qv::core::CriaModulos(QStringLiteral("Criando Modulo do eSocial"));
    ASSERT_NE(dmArqeSocial, nullptr);
    EXPECT_EQ(qv::medicine::ModuloESocial(), dmArqeSocial);
    qv::core::LiberaModulos();
    EXPECT_EQ(qv::medicine::ModuloESocial(), dmArqeSocial);
    // Releasing the modules left this one alive, so the test deletes it and clears the global
    // pointer, keeping later tests from finding a freed object.
    delete dmArqeSocial;
    dmArqeSocial = nullptr;
    // Puts the fixture's own module back, as the rest of the test and TearDown expect.
    qv::medicine::DefineModuloESocial(esocial.get());
    // The five names the main window and the employee register call.
    EXPECT_TRUE(qv::core::TelaRegistrada(QStringLiteral("TfrmFunAtestadoManut")));
    // The two wizard routines must be found by both lookups, the plain one here and the one for
    // routines with values below. ExecutaRotina uses the names alone in the wizard tests further
    // down.
    EXPECT_TRUE(qv::core::RotinaRegistrada(QStringLiteral("ManterAfastamento")));
    EXPECT_TRUE(qv::core::RotinaRegistrada(QStringLiteral("ManterCAT")));
    EXPECT_TRUE(qv::core::RotinaValoresRegistrada(QStringLiteral("ManterAfastamento")));
    EXPECT_TRUE(qv::core::RotinaValoresRegistrada(QStringLiteral("ManterCAT")));
}

// ---------------------------------------------------------------- sick note

TEST(AtestadoHora, ValidTimesOfDay)
{
    // The edges: 24:00 is the last valid value, so 24:30 fails although its minutes are in range.
    // A blank before a single-digit hour (" 8:30") is accepted, while an empty mask ("  :  ") or a
    // lone "8" is not.
    const std::pair<const char*, bool> casos[]
        = {{"08:30", true}, {"00:00", true}, {"23:59", true}, {"24:00", true}, {"24:30", false}, {"25:00", false},
            {"08:75", false}, {" 8:30", true}, {"  :  ", false}, {"", false}, {"8", false}};
    for (auto [texto, valida] : casos)
        EXPECT_EQ(qv::medicine::HoraAtestadoValida(QString::fromLatin1(texto)), valida) << texto;
}

// Walks the form from empty to complete. Each step mends only what the last refusal named, so the
// order of the messages is the order of the form's checks.
TEST_F(Afastamentos, SickNoteChecksInOrderThenSavesForTheEmployee)
{
    ASSERT_TRUE(AbreFuncionarioClinico(1));
    TClientDataSet* ats = clinico->cdsFunAtestado;
    ats->Append();
    // A new note carries code 0; the server gives it the real one on saving, which is why it is
    // looked up by MAX further down.
    ats->FieldByName("ATSCODIGO")->SetAsInteger(0);
    // 0 stores an absence counted in days and 1 one counted in hours.
    ats->FieldByName("ATSTIPOAFASTAMENTO")->SetAsInteger(0);
    TfrmFunAtestadoManut f;
    f.show();
    // Called directly, as the form is shown without a modal loop and the test goes on driving it
    // from here.
    f.FormShow(&f);
    QApplication::processEvents();
    // "Dias": only the days box.
    EXPECT_TRUE(f.edtDiasAfastado->isEnabled());
    EXPECT_FALSE(f.edtHorasAfastado->isEnabled());
    foto(&f, "atestado_novo.png");

    // A step is the change to make, the message the next save must give and the box that must then
    // have the focus.
    struct Passo {
        std::function<void()> faz;
        QString mensagem;
        QWidget* foco;
    };
    // Writes to the dataset's field instead of typing, so values such as 08:75 reach the form's
    // checks whatever the box itself would accept.
    auto define = [ats](const char* c, const QVariant& v) { ats->FieldByName(QLatin1String(c))->SetValue(v); };
    // The steps build on each other and cannot be reordered. With type 0 the form asks for days;
    // the click on the hours button changes the type, so the next refusal is about hours. There
    // 25:00 and 24:30 are refused, and 24:00 passes and lets the issuer's name be the next
    // complaint.
    const Passo passos[] = {
        {[] {}, "Data do Atestado Inválida", f.deData},
        {[&] { define("ATSDATA", QDateTime(kHojeAfa, QTime())); }, "Hora do Atendimento Inválida", f.edtHora},
        {[&] { define("ATSHORA", "08:75"); }, "Hora do Atendimento Inválida", f.edtHora},
        {[&] { define("ATSHORA", "08:30"); }, "Dias de Afastamento do Atestado Inválida", f.edtDiasAfastado},
        {[&] { clica(static_cast<QAbstractButton*>(f.rgTipoAfastamento->Button(0))); },
            "Horas de Afastamento do Atestado Inválida", f.edtHorasAfastado},
        {[&] { define("ATSHORASAFASTADO", "25:00"); }, "Horas de Afastamento do Atestado Inválida", f.edtHorasAfastado},
        {[&] { define("ATSHORASAFASTADO", "24:30"); }, "Horas de Afastamento do Atestado Inválida", f.edtHorasAfastado},
        {[&] { define("ATSHORASAFASTADO", "24:00"); }, "Nome do Emitente Inválido!", f.edtMedico},
        {[&] { define("ATSMEDICO", "Ana Lúcia Prado"); }, "Número de Inscrição do Emitente Inválido!", f.edtCRM},
        {[&] { define("ATSCRM", "12345"); }, "Unidade Ferativa de Inscrição do Emitente Inválido!", f.edtCRM},
    };
    for (const Passo& p : passos) {
        p.faz();
        caixas.clear();
        clica(f.btnGravar);
        // Exactly one box: the save stops at its first failed check instead of listing them all.
        // Fatal, because the lines below read the last box.
        ASSERT_EQ(caixas.count(), 1) << p.mensagem.toStdString();
        EXPECT_EQ(caixas.last().text, p.mensagem);
        EXPECT_EQ(QApplication::focusWidget(), p.foco) << p.mensagem.toStdString();
        EXPECT_TRUE(f.isVisible());
    }
    // A type of "Horas" saves without days; the picker's nature, the state
    // chosen in the box and the typed CID go with it.
    QuandoModal(QStringLiteral("frmNaturezaLesaoPesquisa"),
        [](QWidget* w) { escolheNaPesquisa(w, QStringLiteral("corte"), 1); });
    // This click returns only when the picker has closed, so the callback above has to be queued
    // first.
    clica(f.btnPesqNatureza);
    EXPECT_EQ(f.edtNatureza->text(), "Corte, laceração, ferida contusa, punctura (ferida aberta)");
    f.cbxUFCRM->setFocus();
    // Typing in the list box selects the state, as a user at the keyboard would do it.
    QTest::keyClicks(f.cbxUFCRM, QStringLiteral("SP"));
    digita(f.edtCID, QStringLiteral("S61.0"));
    const int antes = banco("SELECT COUNT(*) FROM FUNATESTADO WHERE FUNCODIGO = 1").toInt();
    caixas.clear();
    clica(f.btnGravar);
    EXPECT_EQ(caixas.count(), 0) << caixas.texts().join("|").toStdString();
    EXPECT_EQ(f.ModalResult(), qv::ui::mrOk);
    EXPECT_EQ(banco("SELECT COUNT(*) FROM FUNATESTADO WHERE FUNCODIGO = 1").toInt(), antes + 1);
    const int novo = banco("SELECT MAX(ATSCODIGO) FROM FUNATESTADO WHERE FUNCODIGO = 1").toInt();
    // One string compares four columns at once. In SQL a null operand makes the whole || result
    // null, so a column that was not saved fails the test as well. The inner query turns the
    // stored key of the nature into its table code.
    EXPECT_EQ(banco("SELECT ATSHORASAFASTADO || '|' || ATSUFCRM || '|' || ATSCID || '|' || "
                    "(SELECT DNLCODTABELA FROM ESOCIALNATUREZALESAO n WHERE n.DNLCODIGO = t.DNLCODIGO) "
                    "FROM FUNATESTADO t WHERE ATSCODIGO = ?",
                  {novo})
                  .toString(),
        "24:00|SP|S61.0|702010000");
}

// Shows that the type decides which box is open and that Cancel undoes the edit both on the client
// and on the server.
TEST_F(Afastamentos, SickNoteTypeSwitchesTheBoxesAndCancelDiscards)
{
    ASSERT_TRUE(AbreFuncionarioClinico(3));
    TClientDataSet* ats = clinico->cdsFunAtestado;
    ASSERT_TRUE(ats->Locate("ATSCODIGO", 1));
    ats->Edit();
    // Cleared to reach the state of a note with no type at all.
    ats->FieldByName("ATSTIPOAFASTAMENTO")->Clear();
    TfrmFunAtestadoManut f;
    f.show();
    f.FormShow(&f);
    QApplication::processEvents();
    EXPECT_FALSE(f.edtDiasAfastado->isEnabled()) << "no type: neither box";
    EXPECT_FALSE(f.edtHorasAfastado->isEnabled());
    // The buttons run opposite to the stored values: button 0 is hours and stores 1, button 1 is
    // days and stores 0.
    clica(static_cast<QAbstractButton*>(f.rgTipoAfastamento->Button(0)));
    EXPECT_TRUE(f.edtHorasAfastado->isEnabled());
    EXPECT_FALSE(f.edtDiasAfastado->isEnabled());
    EXPECT_EQ(campo(ats, "ATSTIPOAFASTAMENTO"), "1");
    clica(static_cast<QAbstractButton*>(f.rgTipoAfastamento->Button(1)));
    EXPECT_TRUE(f.edtDiasAfastado->isEnabled());
    EXPECT_FALSE(f.edtHorasAfastado->isEnabled());
    EXPECT_EQ(campo(ats, "ATSTIPOAFASTAMENTO"), "0");
    // OK on an empty search leaves the nature as it was.
    const QString natureza = campo(ats, "DNLCODIGO");
    QuandoModal(QStringLiteral("frmNaturezaLesaoPesquisa"),
        [](QWidget* w) { escolheNaPesquisa(w, QStringLiteral("zzz-nada"), 1); });
    clica(f.btnPesqNatureza);
    EXPECT_EQ(campo(ats, "DNLCODIGO"), natureza);
    digita(f.edtMedico, QStringLiteral("Outro Nome"));
    clica(f.btnCancelar);
    EXPECT_EQ(f.ModalResult(), qv::ui::mrCancel);
    // The note's pending edits are counted on the employee's dataset, so that is where nothing may
    // remain after Cancel.
    EXPECT_EQ(clinico->cdsFuncionario->ChangeCount(), 0);
    EXPECT_EQ(campo(ats, "ATSMEDICO"), "Carlos Eduardo Lima");
    EXPECT_EQ(banco("SELECT ATSMEDICO FROM FUNATESTADO WHERE ATSCODIGO = 1").toString(), "Carlos Eduardo Lima");
}

// The form's own checks must pass here, so that the refusal can come only from the server.
TEST_F(Afastamentos, RefusedSickNoteKeepsTheFormOpen)
{
    ASSERT_TRUE(AbreFuncionarioClinico(3));
    TClientDataSet* ats = clinico->cdsFunAtestado;
    ASSERT_TRUE(ats->Locate("ATSCODIGO", 1));
    ats->Edit();
    // Fills in the hour, the days and the state, which the form would otherwise be able to
    // complain about before sending anything.
    for (auto [c, v] : {std::pair{"ATSHORA", "10:00"}, std::pair{"ATSDIAAFASTDO", "3"}, std::pair{"ATSUFCRM", "PR"}})
        ats->FieldByName(QLatin1String(c))->SetAsString(QLatin1String(v));
    TfrmFunAtestadoManut f;
    f.show();
    f.FormShow(&f);
    // The note was removed on the server meanwhile: the save is refused.
    server->db().exec(QStringLiteral("DELETE FROM FUNATESTADO WHERE ATSCODIGO = 1"));
    caixas.clear();
    clica(f.btnGravar);
    // Only the presence of a message is required, since its wording comes with the refused save.
    ASSERT_GE(caixas.count(), 1);
    EXPECT_TRUE(f.isVisible());
    EXPECT_NE(f.ModalResult(), qv::ui::mrOk);
    EXPECT_GT(clinico->cdsFuncionario->ChangeCount(), 0) << "the change is still there to be sent";
}

// The register shows employee 1 while the query module stands on employee 3, so a button that took
// the wrong source would write to the wrong person.
TEST_F(Afastamentos, RegisterButtonsOpenTheSickNoteAndANewCatOfItsEmployee)
{
    abreRegistro(1);
    consultaEmOutroFuncionario(3);
    const int notas = banco("SELECT COUNT(*) FROM FUNATESTADO WHERE FUNCODIGO = 1").toInt();
    // Set inside the callback and tested afterwards; without it a form that never opened would
    // leave the checks inside unrun and the test green.
    bool nota = false;
    QuandoModal(QStringLiteral("frmFunAtestadoManut"), [&](QWidget* w) {
        nota = true;
        auto* f = registrotest::Como<TfrmFunAtestadoManut>(w);
        EXPECT_EQ(f->Caption(), "Manutenção - Atestado Médico");
        // Fills in what the form's checks ask for on a note counted in days, so the save goes
        // through at the first attempt.
        f->deData->SetDate(QDate(2026, 12, 15));
        digita(f->edtHora, QStringLiteral("0745"));
        digita(f->edtDiasAfastado, QStringLiteral("2"));
        digita(f->edtMedico, QStringLiteral("Ana Lucia Prado"));
        digita(f->edtCRM, QStringLiteral("98765"));
        f->cbxUFCRM->setFocus();
        QTest::keyClicks(f->cbxUFCRM, QStringLiteral("MG"));
        clica(f->btnGravar);
    });
    // Blocks until the callback above has closed the form, so the locals it captured by reference
    // are still alive.
    form->abaExames->btnIncAtestadoClick(nullptr);
    EXPECT_TRUE(nota);
    EXPECT_EQ(banco("SELECT COUNT(*) FROM FUNATESTADO WHERE FUNCODIGO = 1").toInt(), notas + 1);
    EXPECT_EQ(banco("SELECT ATSHORA || '|' || ATSDIAAFASTDO || '|' || ATSUFCRM FROM FUNATESTADO WHERE FUNCODIGO = 1 "
                    "ORDER BY ATSCODIGO DESC LIMIT 1")
                  .toString(),
        "07:45|2|MG");

    const int cats = banco("SELECT COUNT(*) FROM FUNCAT WHERE FUNCODIGO = 1").toInt();
    bool cat = false;
    QuandoModal(QStringLiteral("frmFunCatWizard"), [&](QWidget* w) {
        cat = true;
        auto* z = registrotest::Como<TfrmFunCatWizard>(w);
        EXPECT_EQ(clinico->cdsFunCat->State(), DataSetState::Insert) << "a new report, not the current one";
        EXPECT_EQ(campo(clinico->cdsFunCat, "FUNNOME"), "João Carlos da Silva");
        foto(w, "cat_nova_registro.png");
        z->deDataAcidente->SetDate(QDate(2026, 12, 11));
        // Leaving the first page saves the report, so the cancel that follows no longer prevents
        // one more row in FUNCAT.
        clica(z->tsComunicacao->btnProximo());
        // Cancelled after the first page: that page was sent.
        clica(z->tsLocal->btnFechar());
    });
    form->abaExames->btnIncCatClick(nullptr);
    EXPECT_TRUE(cat);
    EXPECT_EQ(banco("SELECT COUNT(*) FROM FUNCAT WHERE FUNCODIGO = 1").toInt(), cats + 1);
    EXPECT_EQ(banco("SELECT COUNT(*) FROM FUNCAT WHERE FUNCODIGO = 3").toInt(), 1) << "the search's employee untouched";
}

// ---------------------------------------------------------------- absence

TEST_F(Afastamentos, AbsenceFromTheRegisterPagesReasonBurdensAndLink)
{
    abreRegistro(1);
    // Counted before the wizard opens, so the tests below can tell a declined save (same count)
    // from an accepted one (one more).
    const int antes = banco("SELECT COUNT(*) FROM FUNAFASTAMENTO WHERE FUNCODIGO = 1").toInt();
    consultaEmOutroFuncionario(3);
    // Employee 1 has no sick note yet: one to link.
    server->db().exec(
        QStringLiteral("INSERT INTO FUNATESTADO (ATSCODIGO, FUNCODIGO, ATSCID, ATSDATA, "
                       "ATSDIAAFASTDO, ATSTIPOAFASTAMENTO) VALUES (50, 1, 'J11', '2026-12-10T00:00:00', 5, 0)"));
    server->db().exec(
        QStringLiteral("INSERT INTO FUNATESTADO (ATSCODIGO, FUNCODIGO, ATSCID, ATSDATA, "
                       "ATSDIAAFASTDO, ATSTIPOAFASTAMENTO) VALUES (51, 1, 'M54.5', '2026-12-12T00:00:00', 2, 0)"));
    bool chamado = false;
    QuandoModal(QStringLiteral("frmFunAfastamentoWizard"), [&](QWidget* w) {
        chamado = true;
        auto* z = registrotest::Como<TfrmFunAfastamentoWizard>(w);
        EXPECT_EQ(z->pcAtestado->ActivePage(), z->tsIdentificacao);
        EXPECT_EQ(z->edtFunNome->text(), "João Carlos da Silva") << "the register's employee, not the search's";
        EXPECT_EQ(z->edtFunMatricula->text(), "00001");
        // On the first page neither going back nor finishing is possible, and the employee cannot
        // be changed because the register has already given him.
        EXPECT_FALSE(z->tsIdentificacao->btnAnterior()->isEnabled());
        EXPECT_FALSE(z->tsIdentificacao->btnFinalizar()->isEnabled());
        EXPECT_FALSE(z->btnConsFuncionario->isEnabled());
        foto(w, "afastamento_identificacao.png");
        clica(z->tsIdentificacao->btnProximo());
        ASSERT_EQ(z->pcAtestado->ActivePage(), z->tsAfastamento);
        // The reason is required.
        std::vector<QStringList> mostrados;
        // Catches the list of missing fields instead of letting the validator's window open. The
        // function returns the previous presenter, which is put back below because this one refers
        // to a local variable.
        auto anterior = qv::ui::SetValidadorPresenter(
            [&](qv::ui::TfrmValidador*, const QStringList& m) { mostrados.push_back(m); });
        clica(z->tsAfastamento->btnProximo());
        EXPECT_EQ(z->pcAtestado->ActivePage(), z->tsAfastamento);
        ASSERT_EQ(mostrados.size(), 1u);
        EXPECT_EQ(mostrados[0], QStringList{"Campo \"Motivo do Afastamento\" não pode estar vazio"});
        qv::ui::SetValidadorPresenter(anterior);
        QuandoModal(QStringLiteral("frmMotivoAfastamentoConsulta"),
            [](QWidget* p) { escolheNaPesquisa(p, QStringLiteral("01"), 0); });
        clica(z->btnPesqMotivo);
        EXPECT_EQ(z->edtMotivo->text(), "Acidente de trabalho");
        z->deDataIni->SetDate(QDate(2026, 12, 10));
        // The traffic-accident list is read when the page shows.
        EXPECT_EQ(z->cbxTipoAcidente->count(), 3);
        // The second entry stores key 2: the list's positions count from 0, its keys here from 1.
        escolheLista(z->cbxTipoAcidente, 1);
        EXPECT_EQ(campo(clinico->cdsFunAfastamento, "TATCODIGO"), "2");
        foto(w, "afastamento_afastamento.png");
        clica(z->tsAfastamento->btnProximo());
        ASSERT_EQ(z->pcAtestado->ActivePage(), z->tsAtestados);

        // Linking asks to save the new absence first; "No" links nothing.
        caixas.answer(qv::No);
        clica(z->btnAdicionar);
        EXPECT_EQ(
            caixas.last().text, "Para relacioar um Atestado, é necessário gravar o afastamento. Confirma a gravação?");
        // An absence not yet saved has code 0, so a link written too early would turn up under
        // that code.
        EXPECT_EQ(banco("SELECT COUNT(*) FROM FUNAFASTAMENTOATESTADO WHERE AFACODIGO = 0").toInt(), 0);
        EXPECT_EQ(banco("SELECT COUNT(*) FROM FUNAFASTAMENTO WHERE FUNCODIGO = 1").toInt(), antes);
        // "Yes" saves it and links the chosen note, keyed by the server.
        caixas.answer(qv::Yes);
        // Queued only now: after "No" the picker must not open, after "Yes" it follows the save.
        QuandoModal(QStringLiteral("frmFunAtestadoPesquisa"), [](QWidget* p) {
            auto* s = registrotest::Como<TfrmFunAtestadoPesquisa>(p);
            EXPECT_FALSE(s->pnlTop->isVisible());
            // Note 50 is the one inserted above with 5 days, the value the linked list must show
            // afterwards.
            s->dsDados->DataSet()->Locate("ATSCODIGO", 50);
            s->btnOK->click();
        });
        clica(z->btnAdicionar);
        const int afa = banco("SELECT MAX(AFACODIGO) FROM FUNAFASTAMENTO WHERE FUNCODIGO = 1").toInt();
        EXPECT_EQ(banco("SELECT COUNT(*) FROM FUNAFASTAMENTO WHERE FUNCODIGO = 1").toInt(), antes + 1);
        // The reason chosen by code "01" is stored by its key, 2, not by its code; the second 2 is
        // the traffic-accident entry picked above.
        EXPECT_EQ(
            banco("SELECT MOACODIGO || '|' || TATCODIGO FROM FUNAFASTAMENTO WHERE AFACODIGO = ?", {afa}).toString(),
            "2|2");
        EXPECT_EQ(
            banco("SELECT COUNT(*) || '|' || MAX(ATSCODIGO) FROM FUNAFASTAMENTOATESTADO WHERE AFACODIGO = ?", {afa})
                .toString(),
            "1|50");
        // Remembered to show below that replacing the note keeps the same link row.
        const int faa = banco("SELECT FAACODIGO FROM FUNAFASTAMENTOATESTADO WHERE AFACODIGO = ?", {afa}).toInt();
        EXPECT_GT(faa, 1) << "a new key, not the note's position in the list";
        EXPECT_EQ(
            registrotest::Servidor::coluna(clinico->cdsFunAfastamentoAtestado, "ATSDIAAFASTDO"), QStringList{"5"});
        // A second note replaces the link in place.
        caixas.clear();
        QuandoModal(QStringLiteral("frmFunAtestadoPesquisa"), [](QWidget* p) {
            auto* s = registrotest::Como<TfrmFunAtestadoPesquisa>(p);
            s->dsDados->DataSet()->Locate("ATSCODIGO", 51);
            s->btnOK->click();
        });
        clica(z->btnAdicionar);
        EXPECT_EQ(caixas.last().text,
            "Já existe um atestado relacionado, o atestado atual será substituido pelo o "
            "novo que for selecionado.");
        // Still one link with the same key, now to note 51: the row was updated, not removed and
        // added again.
        EXPECT_EQ(banco("SELECT COUNT(*) || '|' || MAX(ATSCODIGO) || '|' || MAX(FAACODIGO) FROM "
                        "FUNAFASTAMENTOATESTADO WHERE AFACODIGO = ?",
                      {afa})
                      .toString(),
            QStringLiteral("1|51|%1").arg(faa));
        foto(w, "afastamento_atestados.png");
        // "Remover" removes it.
        clica(z->btnRemover);
        EXPECT_EQ(banco("SELECT COUNT(*) FROM FUNAFASTAMENTOATESTADO WHERE AFACODIGO = ?", {afa}).toInt(), 0);
        clica(z->tsAtestados->btnProximo());
        ASSERT_EQ(z->pcAtestado->ActivePage(), z->tsComplementar);
        EXPECT_FALSE(z->tsComplementar->btnProximo()->isEnabled());
        // A new absence has no burden chosen, so the list starts on no entry.
        EXPECT_EQ(z->cbxOnusCessao->ItemIndex(), -1);
        EXPECT_EQ(z->cbxOnusRemuneracao->count(), 3);
        EXPECT_EQ(z->cbxOnusRemuneracao->itemText(2),
            "3 - Parte do Empregador, sendo a diferença e/ou complementação salarial paga pelo Sindicato");
        // The stored burden is the position plus one: positions 1 and 2 are saved as 2 and 3, and
        // must come back as the same positions when the absence is edited again.
        z->cbxOnusCessao->SetItemIndex(1);
        z->cbxOnusRemuneracao->SetItemIndex(2);
        foto(w, "afastamento_complementar.png");
        clica(z->tsComplementar->btnFinalizar());
        EXPECT_EQ(
            banco("SELECT AFAONUSCESSAO || '|' || AFAONUSREMUNERACAO FROM FUNAFASTAMENTO WHERE AFACODIGO = ?", {afa})
                .toString(),
            "2|3");
    });
    form->abaExames->btnIncAfastamentoClick(nullptr);
    EXPECT_TRUE(chamado);

    // Edited again, the stored burdens are shown.
    const int afa = banco("SELECT MAX(AFACODIGO) FROM FUNAFASTAMENTO WHERE FUNCODIGO = 1").toInt();
    ASSERT_TRUE(clinico->cdsFunAfastamento->Locate("AFACODIGO", afa));
    QuandoModal(QStringLiteral("frmFunAfastamentoWizard"), [&](QWidget* w) {
        auto* z = registrotest::Como<TfrmFunAfastamentoWizard>(w);
        // Goes straight to the last page without "Próximo", so no page is saved on the way and the
        // end date set below stays unsent.
        z->pcAtestado->SetActivePage(z->tsComplementar);
        EXPECT_EQ(z->cbxOnusCessao->ItemIndex(), 1);
        EXPECT_EQ(z->cbxOnusRemuneracao->ItemIndex(), 2);
        z->deDataFim->SetDate(QDate(2026, 12, 20));
        clica(z->tsComplementar->btnFechar());
    });
    form->abaExames->btnAltAfastamentoClick(nullptr);
    EXPECT_TRUE(banco("SELECT AFADATAFIM FROM FUNAFASTAMENTO WHERE AFACODIGO = ?", {afa}).isNull())
        << "Cancelar sends nothing";
}

TEST_F(Afastamentos, AbsenceFromTheMainWindowAsksForTheEmployee)
{
    consultaEmOutroFuncionario(1);
    // With the employee's record closed and the search left on employee 1, the wizard has to take
    // the employee from the search it opens itself.
    clinico->cdsFuncionario->Close();
    const int antes = banco("SELECT COUNT(*) FROM FUNAFASTAMENTO WHERE FUNCODIGO = 2").toInt();
    // Two callbacks wait at once, this one for the employee search and the next for the wizard;
    // each is matched by the name of its form.
    escolheFuncionario(2);
    bool chamado = false;
    QuandoModal(QStringLiteral("frmFunAfastamentoWizard"), [&](QWidget* w) {
        chamado = true;
        auto* z = registrotest::Como<TfrmFunAfastamentoWizard>(w);
        EXPECT_EQ(z->edtFunNome->text(), "Maria Aparecida Souza");
        clica(z->tsIdentificacao->btnProximo());
        QuandoModal(QStringLiteral("frmMotivoAfastamentoConsulta"),
            [](QWidget* p) { escolheNaPesquisa(p, QStringLiteral("03"), 0); });
        clica(z->btnPesqMotivo);
        clica(z->tsAfastamento->btnProximo());
        // An employee without notes: told so, nothing linked (the absence was saved).
        caixas.answer(qv::Yes);
        clica(z->btnAdicionar);
        EXPECT_EQ(caixas.last().text, "Não foram encontrados Atestados para este funcionário, verifique.");
        // No link row may be left behind on the client when there was no note to choose.
        EXPECT_EQ(z->grdAtestado->GridModel()->rowCount(), 0);
        clica(z->tsAtestados->btnProximo());
        clica(z->tsComplementar->btnFinalizar());
    });
    EXPECT_TRUE(qv::core::ExecutaRotina(QStringLiteral("ManterAfastamento")));
    EXPECT_TRUE(chamado);
    EXPECT_EQ(banco("SELECT COUNT(*) FROM FUNAFASTAMENTO WHERE FUNCODIGO = 2").toInt(), antes + 1);
    // Employee 1, on whom the search had been left, must not have received an empty absence.
    EXPECT_EQ(banco("SELECT COUNT(*) FROM FUNAFASTAMENTO WHERE FUNCODIGO = 1 AND MOACODIGO = 1 "
                    "AND AFADATAINI IS NULL")
                  .toInt(),
        0);
    // Declining the search opens nothing.
    QuandoModal(QStringLiteral("frmFuncionarioConsulta"),
        [](QWidget* w) { registrotest::Como<TfrmPadraoPesquisa>(w)->btnCancelar->click(); });
    // Here -1 as the employee means none was given, so the search opens; cancelling it ends the
    // routine with false before any wizard is shown.
    EXPECT_FALSE(ManterAfastamento(-1, true, -1));
}

// ---------------------------------------------------------------- CAT

TEST_F(Afastamentos, NewCatForTheChosenEmployeeSavedPageByPage)
{
    // The search starts on employee 3 and employee 1 is chosen in it, so the new report must
    // follow the choice and not the earlier position.
    consultaEmOutroFuncionario(3);
    escolheFuncionario(1);
    // Counts the reports of all employees, so one saved under the wrong person would show as well.
    const int antes = banco("SELECT COUNT(*) FROM FUNCAT").toInt();
    bool chamado = false;
    QuandoModal(QStringLiteral("frmFunCatWizard"), [&](QWidget* w) {
        chamado = true;
        auto* z = registrotest::Como<TfrmFunCatWizard>(w);
        EXPECT_EQ(z->pcCat->ActivePage(), z->tsComunicacao);
        EXPECT_EQ(campo(clinico->cdsFunCat, "FUNCODIGO"), "1");
        // Code 0 marks a report the server does not have yet; it changes to the real key once the
        // first page is saved.
        EXPECT_EQ(campo(clinico->cdsFunCat, "CATCODIGO"), "0");
        EXPECT_FALSE(z->deDataObito->isEnabled());
        // The date is required.
        std::vector<QStringList> mostrados;
        auto anterior = qv::ui::SetValidadorPresenter(
            [&](qv::ui::TfrmValidador*, const QStringList& m) { mostrados.push_back(m); });
        clica(z->tsComunicacao->btnProximo());
        EXPECT_EQ(z->pcCat->ActivePage(), z->tsComunicacao);
        ASSERT_EQ(mostrados.size(), 1u);
        EXPECT_EQ(mostrados[0], QStringList{"Campo \"Data do Acidente\" não pode estar vazio"});
        qv::ui::SetValidadorPresenter(anterior);
        z->deDataAcidente->SetDate(QDate(2026, 12, 14));
        digita(z->edtHora, QStringLiteral("1430"));
        QuandoModal(QStringLiteral("frmTipoAcidenteTrabalhoPesquisa"),
            [](QWidget* p) { escolheNaPesquisa(p, QStringLiteral("doença do"), 1); });
        clica(z->btnPesqTipoAcidente);
        EXPECT_EQ(z->edtTipoAcidente->text(), "Doença do trabalho");
        QuandoModal(QStringLiteral("frmSituacaoGeradoraAcidentePesquisa"),
            [](QWidget* p) { escolheNaPesquisa(p, QStringLiteral("200004300"), 0); });
        clica(z->btnPesqSituacao);
        EXPECT_EQ(z->edtSituacao->text(), "Impacto de pessoa contra objeto parado");
        // Death date follows "Houve Óbito?", keeping its value.
        clica(z->chkObito);
        EXPECT_TRUE(z->deDataObito->isEnabled());
        z->deDataObito->SetDate(QDate(2026, 12, 15));
        // Ticking another box must not close the date of death again.
        clica(z->chkComunPolicia);
        EXPECT_TRUE(z->deDataObito->isEnabled());
        // Unticking closes the date but does not empty it, so the saved report below has the death
        // flag at 0 and still the date 2026-12-15.
        clica(z->chkObito);
        EXPECT_FALSE(z->deDataObito->isEnabled());
        EXPECT_EQ(z->deDataObito->Date(), QDate(2026, 12, 15));
        EXPECT_EQ(z->cbxTipoCat->count(), 3);
        escolheLista(z->cbxTipoCat, 0);
        foto(w, "cat_comunicacao.png");
        clica(z->tsComunicacao->btnProximo());
        ASSERT_EQ(z->pcCat->ActivePage(), z->tsLocal);
        const int cat = banco("SELECT MAX(CATCODIGO) FROM FUNCAT WHERE FUNCODIGO = 1").toInt();
        EXPECT_EQ(banco("SELECT COUNT(*) FROM FUNCAT").toInt(), antes + 1);
        // In the expected text 4 is the work-disease type, 1 the generating situation, 0 the death
        // flag, 1 the police flag and 1 the first entry of the report type. The first ten
        // characters of the date drop its time part.
        EXPECT_EQ(banco("SELECT CATHORA || '|' || CATTPACID || '|' || SGACODIGO || '|' || CATOBITO || '|' || "
                        "CATCOMUNPOLICIA || '|' || TPCCODIGO || '|' || substr(CATDATAOBITO, 1, 10) FROM FUNCAT WHERE "
                        "CATCODIGO = ?",
                      {cat})
                      .toString(),
            "14:30|4|1|0|1|1|2026-12-15");
        // The server's key must reach the client's row, because the later pages and the parts and
        // agents are saved under it.
        EXPECT_EQ(campo(clinico->cdsFunCat, "CATCODIGO"), QString::number(cat));

        // Postal code: empty, found, unknown.
        clica(z->btnCEP);
        EXPECT_EQ(caixas.last().text, "CEP inválido!");
        EXPECT_EQ(caixas.last().caption, "Atenção");
        digita(z->edtCEP, QStringLiteral("01001000"));
        caixas.clear();
        clica(z->btnCEP);
        EXPECT_EQ(caixas.count(), 0) << caixas.texts().join("|").toStdString();
        EXPECT_EQ(z->edtEndereco->text(), "Praça da Sé");
        EXPECT_EQ(z->edtIBGE->text(), "3550308");
        EXPECT_EQ(z->edtCidade->text(), "São Paulo");
        digita(z->edtNumero, QStringLiteral("100"));
        digita(z->edtCEP, QStringLiteral("99999999"));
        clica(z->btnCEP);
        EXPECT_EQ(caixas.last().text, "CEP não encontrado!");
        EXPECT_EQ(caixas.last().caption, "Atenção");
        EXPECT_EQ(z->edtEndereco->text(), "Praça da Sé") << "an unknown code leaves the address";
        // A code the server refuses: its text.
        digita(z->edtCEP, QStringLiteral("1234"));
        clica(z->btnCEP);
        EXPECT_EQ(caixas.last().text, "CEP inválido!");
        EXPECT_EQ(z->edtEndereco->text(), "Praça da Sé");
        // The service down: the server's text.
        cep.stop();
        // The same code that was found earlier, so a failure now can come only from the stopped
        // service and not from the code typed before.
        digita(z->edtCEP, QStringLiteral("01001000"));
        caixas.clear();
        clica(z->btnCEP);
        ASSERT_EQ(caixas.count(), 1);
        EXPECT_EQ(caixas.last().caption, "Atenção");
        EXPECT_FALSE(caixas.last().text.isEmpty());
        EXPECT_EQ(z->edtEndereco->text(), "Praça da Sé");
        // The fourth entry is stored as 4, the last value in the check below.
        escolheLista(z->cbxTipoLocal, 3);
        foto(w, "cat_local.png");
        clica(z->tsLocal->btnProximo());
        ASSERT_EQ(z->pcCat->ActivePage(), z->tsPartes);
        EXPECT_EQ(banco("SELECT CATDESCLOGRAD || '|' || CATMUNIBGE || '|' || CATCIDADEACIDENTE || '|' || "
                        "CATNRLOGRAD || '|' || TLACODIGO FROM FUNCAT WHERE CATCODIGO = ?",
                      {cat})
                      .toString(),
            "Praça da Sé|3550308|São Paulo|100|4");

        // Body parts: once each, with their side.
        EXPECT_FALSE(z->btnAdicionarParte->isEnabled());
        QuandoModal(QStringLiteral("frmParteAtingidaPesquisa"),
            [](QWidget* p) { escolheNaPesquisa(p, QStringLiteral("753070100"), 0); });
        clica(z->btnPesqParte);
        EXPECT_EQ(z->edtParte->text(), "Olho (inclusive nervo óptico e visão)");
        // The third side, whose key is 3 and whose description is "Direita" in the checks below.
        z->cbxLateralidade->setCurrentIndex(2);
        clica(z->btnAdicionarParte);
        EXPECT_TRUE(z->edtParte->text().isEmpty());
        QuandoModal(QStringLiteral("frmParteAtingidaPesquisa"),
            [](QWidget* p) { escolheNaPesquisa(p, QStringLiteral("753070100"), 0); });
        clica(z->btnPesqParte);
        // The same part a second time: the row count must stay at 1, with the side first chosen.
        clica(z->btnAdicionarParte);
        EXPECT_EQ(banco("SELECT COUNT(*) || '|' || MAX(LATCODIGO) FROM FUNCATPARTEATINGIDA WHERE CATCODIGO = ?", {cat})
                      .toString(),
            "1|3");
        EXPECT_EQ(
            registrotest::Servidor::coluna(clinico->cdsFunCatParteAtingida, "LATDESCRICAO"), QStringList{"Direita"});
        QuandoModal(QStringLiteral("frmParteAtingidaPesquisa"),
            [](QWidget* p) { escolheNaPesquisa(p, QStringLiteral("dedo"), 1); });
        clica(z->btnPesqParte);
        // With no side chosen the part is still accepted and its side is stored as 0, hence the
        // minimum of 0 below.
        z->cbxLateralidade->setCurrentIndex(-1);
        clica(z->btnAdicionarParte);
        EXPECT_EQ(banco("SELECT COUNT(*) || '|' || MIN(LATCODIGO) FROM FUNCATPARTEATINGIDA WHERE CATCODIGO = ?", {cat})
                      .toString(),
            "2|0");
        foto(w, "cat_partes.png");
        clica(z->btnRemoverParte);
        EXPECT_EQ(banco("SELECT COUNT(*) FROM FUNCATPARTEATINGIDA WHERE CATCODIGO = ?", {cat}).toInt(), 1);
        clica(z->tsPartes->btnProximo());
        ASSERT_EQ(z->pcCat->ActivePage(), z->tsAgentes);

        // Agents: the same one twice makes two rows; a cancelled search
        // disables the agents' "Adicionar" only.
        for (int i = 0; i < 2; ++i) {
            QuandoModal(QStringLiteral("frmAgenteCausadorPesquisa"),
                [](QWidget* p) { escolheNaPesquisa(p, QStringLiteral("prensa"), 1); });
            clica(z->btnPesqAgente);
            clica(z->btnAdicionarAgente);
            // Adding uses up the chosen agent, so the button stays closed until another search
            // brings one. The next pass of the loop has to search again even for the same agent.
            EXPECT_FALSE(z->btnAdicionarAgente->isEnabled());
        }
        QuandoModal(QStringLiteral("frmAgenteCausadorPesquisa"),
            [](QWidget* p) { escolheNaPesquisa(p, QStringLiteral("ruido"), 1); });
        // This agent is chosen but never added. The cancelled search that follows drops it, so the
        // count below stays at the two presses.
        clica(z->btnPesqAgente);
        QuandoModal(QStringLiteral("frmAgenteCausadorPesquisa"),
            [](QWidget* p) { registrotest::Como<TfrmPadraoPesquisa>(p)->btnCancelar->click(); });
        clica(z->btnPesqAgente);
        EXPECT_FALSE(z->btnAdicionarAgente->isEnabled());
        EXPECT_EQ(banco("SELECT COUNT(*) || '|' || MIN(ACATABELA) FROM FUNCATAGENTECAUSADOR WHERE CATCODIGO = ?", {cat})
                      .toString(),
            "2|14");
        EXPECT_EQ(registrotest::Servidor::coluna(clinico->cdsFunCatAgenteCausador, "CODTABELA"),
            (QStringList{"302010600", "302010600"}));
        foto(w, "cat_agentes.png");
        clica(z->btnRemoverAgente);
        EXPECT_EQ(banco("SELECT COUNT(*) FROM FUNCATAGENTECAUSADOR WHERE CATCODIGO = ?", {cat}).toInt(), 1);
        clica(z->tsAgentes->btnFinalizar());
    });
    EXPECT_TRUE(qv::core::ExecutaRotina(QStringLiteral("ManterCAT")));
    EXPECT_TRUE(chamado);
}

// The opposite pair to the earlier register test, employee 3 in the register and 1 in the search,
// this time with an existing report put in edit.
TEST_F(Afastamentos, EditedCatFromTheRegisterAndCancelKeepsWhatWasSent)
{
    abreRegistro(3);
    consultaEmOutroFuncionario(1);
    bool chamado = false;
    QuandoModal(QStringLiteral("frmFunCatWizard"), [&](QWidget* w) {
        chamado = true;
        auto* z = registrotest::Como<TfrmFunCatWizard>(w);
        EXPECT_EQ(clinico->cdsFunCat->State(), DataSetState::Edit);
        EXPECT_EQ(campo(clinico->cdsFunCat, "CATCODIGO"), "1");
        // The demo report's part and agent, with their descriptions.
        EXPECT_EQ(registrotest::Servidor::coluna(clinico->cdsFunCatParteAtingida, "PCADESCRICAO"),
            QStringList{"Mão (exceto punho ou dedos)"});
        EXPECT_EQ(
            registrotest::Servidor::coluna(clinico->cdsFunCatParteAtingida, "LATDESCRICAO"), QStringList{"Esquerda"});
        EXPECT_EQ(
            registrotest::Servidor::coluna(clinico->cdsFunCatAgenteCausador, "CODTABELA"), QStringList{"302010200"});
        digita(z->edtHora, QStringLiteral("0915"));
        clica(z->tsComunicacao->btnProximo());
        EXPECT_EQ(banco("SELECT CATHORA FROM FUNCAT WHERE CATCODIGO = 1").toString(), "09:15");
        // Typed on the second page, which is then left without "Próximo". It stays in the client's
        // row only, and adding an agent must not send it along.
        digita(z->edtNumero, QStringLiteral("77"));
        z->pcCat->SetActivePage(z->tsAgentes);
        QuandoModal(QStringLiteral("frmAgenteCausadorPesquisa"),
            [](QWidget* p) { escolheNaPesquisa(p, QStringLiteral("02.01.001"), 0); });
        clica(z->btnPesqAgente);
        clica(z->btnAdicionarAgente);
        clica(z->tsAgentes->btnFechar());
    });
    form->pcExames->SetActivePage(form->abaExames->tsExaClinico);
    // The edit button works on the current report, so the dataset is placed on it first.
    ASSERT_TRUE(clinico->cdsFunCat->Locate("CATCODIGO", 1));
    form->abaExames->btnAltCatClick(nullptr);
    EXPECT_TRUE(chamado);
    // The page saved on "Próximo >" and the agent stay; the unsent number goes.
    EXPECT_EQ(banco("SELECT CATHORA FROM FUNCAT WHERE CATCODIGO = 1").toString(), "09:15");
    EXPECT_TRUE(banco("SELECT CATNRLOGRAD FROM FUNCAT WHERE CATCODIGO = 1").isNull());
    // The agent found by code 02.01.001 belongs to table 15, unlike the press added in the test
    // above, which came from table 14.
    EXPECT_EQ(banco("SELECT COUNT(*) FROM FUNCATAGENTECAUSADOR WHERE CATCODIGO = 1 AND ACATABELA = '15'").toInt(), 1);
    EXPECT_EQ(clinico->cdsFuncionario->ChangeCount(), 0);
}

} // namespace

// Keys typed right after a click go to the box clicked, not to the one the
// focus left.
TEST_F(Afastamentos, KeysRightAfterAClickGoToTheBoxClicked)
{
    ASSERT_TRUE(AbreFuncionarioClinico(1));
    TClientDataSet* ats = clinico->cdsFunAtestado;
    ats->Append();
    ats->FieldByName("ATSCODIGO")->SetAsInteger(0);
    ats->FieldByName("ATSTIPOAFASTAMENTO")->SetAsInteger(0);
    TfrmFunAtestadoManut f;
    f.show();
    f.FormShow(&f);
    f.activateWindow();
    // QApplication::focusWidget() returns null while none of the application's windows is active,
    // and the keys below are sent to whatever it returns.
    QApplication::setActiveWindow(&f);
    QApplication::processEvents();
    // From one box to the next, with the text typed after the click. The pairs cover single-line
    // boxes, the memo in both directions and the date box as a starting point.
    const struct {
        QWidget* de;
        QWidget* para;
        const char* texto;
    } casos[] = {{f.edtCID, f.edtMedico, "Ana"}, {f.edtMedico, f.mmoDescricao, "corte"},
        {f.mmoDescricao, f.edtCRM, "123"}, {f.edtCRM, f.edtDiagnostico, "leve"}, {f.deData, f.edtCID, "S61"}};
    for (const auto& c : casos) {
        SCOPED_TRACE(c.texto);
        c.de->setFocus(Qt::TabFocusReason);
        QApplication::processEvents();
        QWidget* alvo = c.para;
        // In a scroll area the mouse events arrive at the viewport, while the focus belongs to the
        // area itself. So the click goes to the viewport, and the focus is compared with the box
        // further down.
        if (auto* p = qobject_cast<QAbstractScrollArea*>(alvo))
            alvo = p->viewport();
        // The click, then at once the keys, each at whatever has the focus when it
        // comes: no event is let run in between.
        QTest::mouseClick(alvo, Qt::LeftButton, {}, QPoint(8, alvo->height() / 2));
        // The focus is looked up anew for each character, so a late change of focus would send the
        // first letters to the old box and the text check would fail.
        for (const QChar ch : QString::fromLatin1(c.texto))
            QTest::keyClick(QApplication::focusWidget(), ch.toLatin1());
        // Several passes, since handling one posted event may post another, and a delayed focus
        // change must have had its chance before the checks.
        for (int i = 0; i < 5; ++i)
            QApplication::processEvents();
        EXPECT_EQ(QApplication::focusWidget(), c.para);
        // Reads the text of the two kinds of box used as targets; a target of another kind would
        // need its own branch, as both casts would give null.
        const QString recebido = qobject_cast<QLineEdit*>(c.para)
            ? qobject_cast<QLineEdit*>(c.para)->text()
            : qobject_cast<QPlainTextEdit*>(c.para)->toPlainText();
        // Looks for the text anywhere and in either case, so text already in the box or a change
        // to capitals does not matter, but a missing letter does.
        EXPECT_TRUE(recebido.contains(QLatin1String(c.texto), Qt::CaseInsensitive)) << recebido.toStdString();
    }
    f.Close();
}
