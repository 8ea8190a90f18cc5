// The client registry's child tabs through the screen against the stand-ins:
// the medical settings and release rules, the web portal and its users, the
// company documents (stored files) and the active risk analyses. Each adds,
// edits and deletes rows, shows the checks' messages and one edge case that
// matters; a screenshot of each tab.
#include "registry/cliente/analiseativa.h"
#include "registry/cliente/clientecadastro.h"
#include "registry/cliente/dadosmedicos.h"
#include "registry/cliente/documentos.h"
#include "registry/cliente/portalweb.h"
#include "registry/cliente/tests/cadastro.h"

#include "core/arquivos/armazenamento.h"
#include "core/registro/telas.h"
#include "core/testing/nivelacesso.h"
#include "core/util/arquivos.h"
#include "core/util/mensagens.h"
#include "platform/data/dataset.h"
#include "platform/sys/desktop/desktop.h"
#include "platform/testing/testing.h"
#include "platform/ui/controls.h"
#include "platform/ui/dbcontrols.h"
#include "platform/ui/dbgrid.h"
#include "platform/ui/pagecontrol.h"
#include "platform/ui/screenshot.h"
#include "registry/profissional/pesquisas.h"
#include "registry/subsistema.h"
#include "registry/testing/servidor.h"
#include "server/storage-standin/storage_standin.h"

#include <QApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QRadioButton>
#include <QRegularExpression>
#include <QTest>
#include <QTimer>

#include <functional>

using qv::data::TClientDataSet;

namespace {

// The visible top-level form of a class (the dialog a click opened).
template <typename T> T* aberto()
{
    // Only a visible widget counts, so a dialog that was closed but not yet destroyed is passed
    // over. The result is nullptr when no such form is up.
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* t = qobject_cast<T*>(w); t && t->isVisible())
            return t;
    return nullptr;
}

// Types a text over what a box holds, as a user would (bound edits take typed text only).
void digita(QLineEdit* e, const QString& texto)
{
    // Selecting all first makes the first key replace the old text, so typing "Laudo" over "Abc"
    // gives "Laudo" and not "AbcLaudo".
    e->setFocus();
    e->selectAll();
    bool ascii = true;
    for (QChar c : texto)
        ascii = ascii && c.unicode() < 128;
    // An empty text also passes the ASCII loop, so it is tested first: typing nothing would leave
    // the old text in place, while Delete removes the selection.
    if (texto.isEmpty()) {
        QTest::keyClick(e, Qt::Key_Delete);
    } else if (ascii) {
        QTest::keyClicks(e, texto);
    } else { // the key simulation knows ASCII only
        // QLineEdit::setText does not emit textEdited, the signal Qt keeps for edits by the user,
        // so it is emitted by hand for whatever listens to typing.
        e->setText(texto);
        emit e->textEdited(texto);
    }
}

// Runs `passo` once the next modal dialog is up.
void quandoAbrir(std::function<void()> passo)
{
    // A zero timer fires when an event loop next runs, here normally the one of the modal dialog.
    // The step must therefore be queued before the click that opens the dialog, because that click
    // returns only after the dialog closes. If no dialog opens, the step stays queued and runs at
    // the next event processing. Whatever `passo` captures by reference must still be alive then.
    QTimer::singleShot(0, [passo] { passo(); });
}

// Takes the place of the system desktop during a test: documents to be opened are only noted, and
// the other requests answer with failure or an empty result.
class Desktop : public qv::sys::Desktop {
public:
    // The paths handed to openDocument, in order, so a test can count the openings and read the
    // files.
    QStringList abertos;
    bool openDocument(const QString& p) override
    {
        abertos << p;
        return true;
    }
    bool startProgram(const QString&, const QStringList&, const QString&) override { return false; }
    QString defaultPrinterName() override { return {}; }
    QString pickFolder(const QString&, QWidget*) override { return {}; }
};

// Adds two readers to the registry fixture, one for each side: `sql` asks the server's database
// and `valores` reads the client's dataset. Comparing both tells a saved change from one still
// pending on the client.
class Abas : public registrotest::CadastroCliente {
protected:
    // Reads one value straight from the server's database, past the client datasets, so a match
    // proves that the change was really stored.
    QVariant sql(const QString& consulta, const QVariantList& valores = {})
    {
        return server->db().scalar(consulta, valores);
    }
    // Lists one field of the rows the dataset currently shows, so an active filter shortens the
    // result. It moves the cursor to the end; a test that needs a given row afterwards has to
    // Locate it.
    static QStringList valores(TClientDataSet* ds, const char* campo)
    {
        QStringList r;
        for (ds->First(); !ds->Eof(); ds->Next())
            r << ds->FieldByName(QLatin1String(campo))->AsString();
        return r;
    }
};

// A portal password as the server keeps it: "<salt>:<SHA-1 of password + salt>".
bool guardadaDe(const QString& guardada, const QString& digitada)
{
    // A position of -1 means no colon and 0 an empty salt; neither counts as a hashed password, so
    // a password stored in plain text without a colon fails here.
    const qsizetype dois = guardada.indexOf(QLatin1Char(':'));
    if (dois <= 0)
        return false;
    // With "ab:<hex>" the salt is "ab", and for the password "JOANA2026" the digest is taken of
    // "JOANA2026ab". The comparison is exact, so the letter case of the password matters, and
    // toHex gives lower-case digits.
    const QString sal = guardada.left(dois);
    return guardada.mid(dois + 1)
        == QString::fromLatin1(QCryptographicHash::hash((digitada + sal).toLatin1(), QCryptographicHash::Sha1).toHex());
}

} // namespace

// --- "Dados Adm. e Médicos" -----------------------------------------------------------

TEST_F(Abas, ReleaseRulesAddedCheckedAndDeleted)
{
    abre(4, form->tsDadosAdmMedicos);
    TClientDataSet* regras = emp->cdsLibValidacao;
    ASSERT_TRUE(regras->Active());
    EXPECT_EQ(valores(regras, "VALDESCRICAO"),
        QStringList({"Exames complementares entregues", "Pagamento confirmado no caixa"}));
    EXPECT_EQ(form->rgValLiberacao->Value(), "2");
    EXPECT_EQ(form->rgValLiberacao->parentWidget()->objectName(), "gbLiberacao");

    // Message boxes are recorded and answered here instead of waiting for a user, which lets the
    // steps run on without anyone at the screen.
    qv::ScopedMessageRecorder caixas;
    // Set inside the dialog step and checked after the click. It stays false if the step never
    // ran, so the later check also proves that the dialog opened.
    bool recusada = false;
    quandoAbrir([&] {
        TfrmEmpRegraLiberacao* d = frmEmpRegraLiberacao;
        ASSERT_NE(d, nullptr);
        EXPECT_EQ(d->windowTitle(), "Regra para Liberação");
        // Three blanks rather than an empty text: a description made only of spaces must be
        // refused too.
        digita(d->edtDescricao, "   ");
        d->btnGravar->click();
        recusada
            = caixas.count() == 1 && caixas.last().text == "Descrição inválida!" && caixas.last().caption == "Atenção";
        EXPECT_TRUE(d->isVisible());
        EXPECT_EQ(d->focusWidget(), d->edtDescricao);
        // The dialog is still open after the refusal, so the same step corrects the description
        // and saves a second time.
        digita(d->edtDescricao, "Audiometria conferida");
        d->edtParametro->setFocus();
        // Typed in lower case on purpose; the row is expected in the database as "AUDIO".
        QTest::keyClicks(d->edtParametro, "audio");
        d->btnGravar->click();
    });
    form->abaDadosMedicos->btnIncValidacao->click();
    EXPECT_TRUE(recusada) << caixas.texts().join("|").toStdString();
    // The global pointer is null again once the click returns, so later steps must not use the
    // dialog after it closes.
    EXPECT_EQ(frmEmpRegraLiberacao, nullptr);
    // No pending change is left: the dialog's own save already reached the server, without the
    // company form's btnGravar.
    EXPECT_EQ(regras->ChangeCount(), 0);
    // The description is compared through UPPER because the letter case it is stored in is not
    // what this check is about.
    EXPECT_EQ(sql("SELECT VALPARAMETRO FROM EMPLIBVALIDACAO WHERE EMPCODIGO = 4 AND UPPER(VALDESCRICAO) = ?",
                  {"AUDIOMETRIA CONFERIDA"})
                  .toString(),
        "AUDIO");
    EXPECT_EQ(regras->RecordCount(), 3);

    // Cancelled: nothing is kept.
    quandoAbrir([&] {
        digita(frmEmpRegraLiberacao->edtDescricao, "Descartada");
        frmEmpRegraLiberacao->btnCancelar->click();
    });
    form->abaDadosMedicos->btnIncValidacao->click();
    EXPECT_EQ(regras->RecordCount(), 3);
    EXPECT_EQ(regras->ChangeCount(), 0);

    // Deleted after the question.
    ASSERT_TRUE(regras->Locate("VALPARAMETRO", "AUDIO"));
    caixas.clear();
    // The answer is given before the click, since the question is asked and answered while the
    // click is still running.
    caixas.answer(qv::Yes);
    form->abaDadosMedicos->btnExcValidacao->click();
    ASSERT_EQ(caixas.count(), 1);
    EXPECT_EQ(caixas.last().text, "Confirma a Exclusão da Regra?");
    // Two rules at the start, one added and one deleted leave 2; the cancelled one never counted.
    EXPECT_EQ(sql("SELECT COUNT(*) FROM EMPLIBVALIDACAO WHERE EMPCODIGO = 4").toInt(), 2);
    foto(form->tsDadosAdmMedicos, "clientes_dados_medicos.png");
    form->btnCancelar->click();
}

TEST_F(Abas, RuleOfACompanyNotSavedYetIsRefused)
{
    abre(4, form->tsDadosAdmMedicos);
    // Ends the work on company 4 first, so that the row appended next is the only one being
    // edited.
    form->btnCancelar->click();
    e()->Append(); // a company being typed, not saved yet
    // Code 0 marks the company as not yet stored; a rule would have no company to belong to.
    define("EMPCODIGO", 0);
    qv::ScopedMessageRecorder caixas;
    // The handler is called directly, so the refusal is tested whatever the state of the button.
    form->abaDadosMedicos->btnIncValidacaoClick();
    ASSERT_EQ(caixas.count(), 1);
    EXPECT_EQ(caixas.last().text, "É necessário gravar o cliente antes de continuar o cadastro");
    EXPECT_EQ(emp->cdsLibValidacao->ChangeCount(), 0);
    e()->Cancel();
}

TEST_F(Abas, CoordinatingPhysicianOnlyForTheOwnKindAndAskedWithoutCrm)
{
    abre(3, form->tsDadosAdmMedicos);
    qv::ScopedMessageRecorder caixas;
    for (int tipo : {1, 3}) { // "Núcleo" and "Terceiro": no search opens
        define("EMPMEDICO", tipo);
        caixas.clear();
        // Should a search open by mistake, this step runs inside it and fails the test; otherwise
        // it waits in the queue.
        quandoAbrir([] { EXPECT_EQ(aberto<TfrmPrestadorPesquisa>(), nullptr); });
        form->abaDadosMedicos->btnPesqMedCoordenador->click();
        ASSERT_EQ(caixas.count(), 1);
        EXPECT_EQ(caixas.last().text, "Para escolher um Médico Coordenador, é necessário esconlher o tipo Próprio.");
        EXPECT_EQ(caixas.last().caption, "Atenção");
        // Drains the queued step. Left pending, it would run inside the search that is opened on
        // purpose further down and fail there.
        QApplication::processEvents();
    }
    // Type 2 is the own kind, the one for which the search is allowed to open.
    define("EMPMEDICO", 2);
    // Picks a professional by name: the step is queued first, then the click opens the search,
    // where the step searches and confirms. The dialog is found by its class among the visible
    // forms, and the name is copied into the step.
    auto escolhe = [this](const QString& nome) {
        quandoAbrir([nome] {
            auto* p = aberto<TfrmPrestadorPesquisa>();
            ASSERT_NE(p, nullptr);
            p->edtPesquisa->setText(nome);
            p->btnPesquisar->click();
            p->btnOK->click();
        });
        form->abaDadosMedicos->btnPesqMedCoordenador->click();
    };
    // Carlos is registered with the MTE: asked; "No" keeps the previous physician.
    const QString pergunta
        = "Prestador selecionado não tem CRM configurado. Isso vai impedir que seja gerado o eSocial "
          "dessa empresa.\nDeseja continuar?";
    caixas.clear();
    // Declined: the field was empty before and has to be empty still, which shows that the choice
    // is written only after the answer.
    caixas.answer(qv::No);
    escolhe("Carlos");
    ASSERT_EQ(caixas.count(), 1);
    EXPECT_EQ(caixas.last().text, pergunta);
    EXPECT_TRUE(v("PROCODIGOMEDCOORDENADOR").isNull());
    caixas.answer(qv::Yes);
    escolhe("Carlos");
    EXPECT_EQ(v("PROCODIGOMEDCOORDENADOR").toInt(), 3);
    EXPECT_EQ(v("PRONOME").toString(), "Carlos Eduardo Lima");
    // A professional body written "crm" counts as CRM: taken without the question.
    server->db().exec("UPDATE PROREGISTRO SET PRRORGAO = 'crm' WHERE PROCODIGO = 2", {});
    caixas.clear();
    escolhe("Ana Paula");
    EXPECT_EQ(caixas.count(), 0) << caixas.texts().join("|").toStdString();
    EXPECT_EQ(v("PROCODIGOMEDCOORDENADOR").toInt(), 2);
    EXPECT_EQ(form->abaDadosMedicos->edtMedCoordenador->text(), "Ana Paula Ribeiro");
    // Letter case and surrounding blanks are ignored, but the whole name must match: " crm "
    // counts, while "CRMV" does not although it begins with the same letters.
    for (const auto& [orgao, crm] : {std::pair{"CRM", true}, {" crm ", true}, {"CRMV", false}, {"", false}})
        EXPECT_EQ(TAbaDadosMedicos::TemCRM(orgao), crm) << orgao;

    // Saved with the company, with the ASO settings.
    define("EMPASORISINEXISTENTE", 1);
    // The button at index 2 is what the third part of the saved text below checks, EMPTIPOASOOBS =
    // 2.
    form->abaDadosMedicos->rgTipoAsoObs->Button(2)->click();
    define("EMPASOOBS", "Apto;Uso de EPI");
    form->btnGravar->click();
    EXPECT_EQ(caixas.count(), 0) << caixas.texts().join("|").toStdString();
    // Four columns are compared in one text: physician 2, the name kept beside the code, ASO type
    // 2 and flag 1. In standard SQL a NULL in any of them makes the whole text NULL, so a missing
    // value fails the check too.
    EXPECT_EQ(
        sql("SELECT PROCODIGOMEDCOORDENADOR || '/' || PRONOME || '/' || EMPTIPOASOOBS || '/' || EMPASORISINEXISTENTE "
            "FROM EMPRESA WHERE EMPCODIGO = 3")
            .toString(),
        "2/Ana Paula Ribeiro/2/1");
}

TEST_F(Abas, PhysicianChecksOfGravarPointAtTheMedicalTab)
{
    // Opened on another tab on purpose, so that the medical tab can be active at the end only
    // because the refused save switched to it.
    abre(3, form->tsDadosGerais);
    // Type 3 asks for a third party, but its code is 0: this contradiction is what the save must
    // refuse.
    define("EMPMEDICO", 3);
    define("TERCODIGO", 0);
    qv::ScopedMessageRecorder caixas;
    form->btnGravar->click();
    ASSERT_EQ(caixas.count(), 1);
    EXPECT_EQ(caixas.last().text, "Existe(m) incompatibilidade(s) entre o Médico Coordenador e o Código do Terceiro!");
    EXPECT_EQ(form->pcCliente->ActivePage(), form->tsDadosAdmMedicos);
    form->btnCancelar->click();
}

// --- "Portal WEB" ------------------------------------------------------------------------

TEST_F(Abas, PortalUsersAddedInactiveEditedAndDeletedWithPasswordsKeptHashed)
{
    abre(1, form->tsPortalWeb);
    TClientDataSet* u = emp->cdsEmpUsuario;
    ASSERT_TRUE(u->Active());
    EXPECT_EQ(valores(u, "USULOGIN"), QStringList({"PORTAL.CARLA", "PORTAL.PORTARIA"}));
    for (u->First(); !u->Eof(); u->Next())
        EXPECT_TRUE(u->FieldByName("USUSENHA")->IsNull()); // never sent back
    qv::ui::TDBGrid* grade = form->abaPortalWeb->cxGridDBTableView7;
    // Calls the grid's paint handler for the first cell of a row and returns the colours it chose.
    // Both start as invalid QColors, so an invalid background means the handler left the row with
    // its normal look.
    auto corDaLinha = [grade](int linha) {
        QColor fundo, texto;
        grade->OnCustomDrawCell(grade, linha, 0, fundo, texto);
        return std::pair{fundo, texto};
    };
    EXPECT_EQ(corDaLinha(1), std::pair(QColor(244, 66, 66), QColor(Qt::white))); // the inactive porter
    EXPECT_FALSE(corDaLinha(0).first.isValid());

    qv::ScopedMessageRecorder caixas;
    // Filled while the dialog is still open, to separate the messages of the refused save from
    // those that may follow.
    QStringList vistas;
    quandoAbrir([&] {
        TfrmEmpUsuario* d = frmEmpUsuario;
        ASSERT_NE(d, nullptr);
        EXPECT_EQ(d->windowTitle(), "Usuários da Empresa");
        EXPECT_FALSE(d->chkAtivo->isChecked()); // a new user starts inactive
        EXPECT_EQ(d->edtSenha->echoMode(), QLineEdit::Password);
        digita(d->edtNome, "joana prado");
        digita(d->edtLogin, "JOANA.PRADO");
        // Saved without a password first: the dialog must stay open and put the focus on the
        // password box.
        d->btnGravar->click();
        vistas << caixas.texts();
        EXPECT_TRUE(d->isVisible());
        EXPECT_EQ(d->focusWidget(), d->edtSenha);
        d->edtSenha->setFocus();
        // Typed in lower case, held in upper case and displayed as nine "#", one for each
        // character of "JOANA2026".
        QTest::keyClicks(d->edtSenha, "joana2026");
        EXPECT_EQ(d->edtSenha->text(), "JOANA2026");
        EXPECT_EQ(d->edtSenha->displayText(), QString(9, QLatin1Char('#')));
        d->btnGravar->click();
    });
    form->abaPortalWeb->btnIncUsuario->click();
    EXPECT_EQ(vistas, QStringList({"Senha inválida"}));
    // Still one message in all, so the second save, with the password filled in, went through
    // without another complaint.
    EXPECT_EQ(caixas.count(), 1) << caixas.texts().join("|").toStdString();
    // Sent as typed; the server keeps only its salted hash.
    const QVariantList salva = {sql("SELECT USUSENHA FROM EMPUSUARIO WHERE USULOGIN = 'JOANA.PRADO'"),
        sql("SELECT USUATIVO FROM EMPUSUARIO WHERE USULOGIN = 'JOANA.PRADO'"),
        sql("SELECT USUNOME FROM EMPUSUARIO WHERE USULOGIN = 'JOANA.PRADO'")};
    EXPECT_TRUE(guardadaDe(salva[0].toString(), "JOANA2026")) << salva[0].toString().toStdString();
    EXPECT_EQ(salva[1].toInt(), 0);
    EXPECT_EQ(salva[2].toString(), "Joana Prado");
    ASSERT_TRUE(u->Locate("USULOGIN", "JOANA.PRADO"));
    EXPECT_TRUE(u->FieldByName("USUSENHA")->IsNull()); // nor kept on the client after saving
    // RecNo counts from 1 and the grid's rows from 0, hence the subtraction: record 1 is row 0.
    EXPECT_EQ(corDaLinha(u->RecNo() - 1).first, QColor(244, 66, 66));

    // Activated through "Editar"; the password left blank stays as it was.
    quandoAbrir([&] {
        TfrmEmpUsuario* d = frmEmpUsuario;
        ASSERT_NE(d, nullptr);
        // The box opens empty because the password never comes back from the server; an empty box
        // on saving therefore means "unchanged" and not "no password".
        EXPECT_TRUE(d->edtSenha->text().isEmpty());
        d->chkAtivo->click();
        d->btnGravar->click();
    });
    form->abaPortalWeb->btnAltUsuario->click();
    EXPECT_EQ(sql("SELECT USUATIVO FROM EMPUSUARIO WHERE USULOGIN = 'JOANA.PRADO'").toInt(), 1);
    // The salt is compared along with the hash, so even storing the same password again under
    // another salt would show here.
    EXPECT_EQ(sql("SELECT USUSENHA FROM EMPUSUARIO WHERE USULOGIN = 'JOANA.PRADO'"), salva[0]);
    ASSERT_TRUE(u->Locate("USULOGIN", "JOANA.PRADO"));
    EXPECT_FALSE(corDaLinha(u->RecNo() - 1).first.isValid());

    // A login another user has: the server refuses it, the dialog stays open on the row.
    caixas.clear();
    quandoAbrir([&] {
        TfrmEmpUsuario* d = frmEmpUsuario;
        digita(d->edtNome, "Outra Carla");
        // Typed in lower case, it must still clash with the stored PORTAL.CARLA.
        digita(d->edtLogin, "portal.carla");
        d->edtSenha->setText("X1234567");
        d->btnGravar->click();
        EXPECT_TRUE(d->isVisible());
        // Read before cancelling, so the list holds just what the failed save reported.
        vistas = caixas.texts();
        // The refused save leaves the dialog open, and the click that opened it returns only when
        // it closes.
        d->btnCancelar->click();
    });
    form->abaPortalWeb->btnIncUsuario->click();
    ASSERT_EQ(vistas.size(), 1);
    EXPECT_TRUE(vistas[0].contains("KEY VIOLATION")) << vistas[0].toStdString();
    EXPECT_EQ(caixas.last().caption, "Exceção do Servidor");
    // The refused row is gone from the client as well; left pending, it would be sent again with
    // the next save.
    EXPECT_EQ(u->ChangeCount(), 0);
    // The two users of the start plus JOANA.PRADO, who is deleted only further down.
    EXPECT_EQ(u->RecordCount(), 3);

    // Deleted after the question.
    ASSERT_TRUE(u->Locate("USULOGIN", "JOANA.PRADO"));
    caixas.clear();
    caixas.answer(qv::Yes);
    form->abaPortalWeb->btnExcUsuario->click();
    EXPECT_EQ(caixas.last().text, "Confirma a exclusão do registro?");
    EXPECT_EQ(sql("SELECT COUNT(*) FROM EMPUSUARIO WHERE USULOGIN = 'JOANA.PRADO'").toInt(), 0);
    foto(form->tsPortalWeb, "clientes_portal_web.png");
    form->btnCancelar->click();
}

TEST_F(Abas, CompanyPortalPasswordIsSentAsTypedKeptHashedAndNeverShown)
{
    abre(3, form->tsPortalWeb);
    TAbaPortalWeb* aba = form->abaPortalWeb;
    EXPECT_EQ(aba->edtSenhaWeb->echoMode(), QLineEdit::Password);
    // The schedule limit accepts -1, which is set and saved below, so the lowest value must not be
    // 0.
    EXPECT_EQ(aba->edtLimAgenda->minimum(), -1);
    EXPECT_TRUE(aba->edtSenhaWeb->text().isEmpty());
    aba->chkAcessoWeb->click();
    aba->edtSenhaWeb->setFocus();
    QTest::keyClicks(aba->edtSenhaWeb, "web2026x");
    EXPECT_EQ(aba->edtSenhaWeb->text(), "WEB2026X");
    // The field takes the text while it is being typed, before the box loses the focus.
    EXPECT_EQ(v("EMPSENHA").toString(), "WEB2026X");
    // Emitted by hand to play leaving the box. The box is emptied, but the field must keep the
    // password, since the save below still has to send it.
    emit aba->edtSenhaWeb->editingFinished();
    EXPECT_TRUE(aba->edtSenhaWeb->text().isEmpty()); // nothing typed stays in the box
    aba->edtLimAgenda->setValue(-1);
    foto(form->tsPortalWeb, "clientes_portal_senha.png");
    qv::ScopedMessageRecorder caixas;
    form->btnGravar->click();
    EXPECT_EQ(caixas.count(), 0) << caixas.texts().join("|").toStdString();
    const QString guardada = sql("SELECT EMPSENHA FROM EMPRESA WHERE EMPCODIGO = 3").toString();
    EXPECT_TRUE(guardadaDe(guardada, "WEB2026X")) << guardada.toStdString();
    // Web access switched on and the limit of -1 stored as it is.
    EXPECT_EQ(sql("SELECT EMPACESSOWEB || '/' || EMPLIMAGENDA FROM EMPRESA WHERE EMPCODIGO = 3").toString(), "1/-1");
    abre(3, form->tsPortalWeb);
    EXPECT_TRUE(v("EMPSENHA").isNull());
    // The password itself comes back as null, so this flag is how the client knows that one
    // exists.
    EXPECT_EQ(v("EMPTEMSENHA").toInt(), 1);
    EXPECT_TRUE(aba->edtSenhaWeb->text().isEmpty());

    // The same password typed again is kept under a fresh salt; erasing what was
    // typed leaves the stored one alone.
    QTest::keyClicks(aba->edtSenhaWeb, "web2026x");
    form->btnGravar->click();
    // Two different texts that both match the same password: only the salt, and with it the hash,
    // has changed.
    const QString outra = sql("SELECT EMPSENHA FROM EMPRESA WHERE EMPCODIGO = 3").toString();
    EXPECT_TRUE(guardadaDe(outra, "WEB2026X"));
    EXPECT_NE(outra, guardada);
    abre(3, form->tsPortalWeb);
    aba->edtSenhaWeb->setFocus();
    QTest::keyClicks(aba->edtSenhaWeb, "x");
    QTest::keyClick(aba->edtSenhaWeb, Qt::Key_Backspace);
    // After "x" and Backspace the field must be null again and not an empty text, so the save
    // counts it as nothing typed and the stored hash stays the same.
    EXPECT_TRUE(e()->FieldByName("EMPSENHA")->IsNull());
    form->btnGravar->click();
    EXPECT_EQ(sql("SELECT EMPSENHA FROM EMPRESA WHERE EMPCODIGO = 3").toString(), outra);
    EXPECT_EQ(caixas.count(), 0) << caixas.texts().join("|").toStdString();
}

// --- "Documentos" ------------------------------------------------------------------------

TEST_F(Abas, DocumentsFilteredAddedViewedEditedAndDeleted)
{
    // Works on the same folder as the application server's configuration, so the test can later
    // look for the stored files there.
    qv::standin::StorageStandin storage(cfg.fileStoreDir, temp.filePath("empresas"));
    ASSERT_GT(storage.start(), 0);
    // The addresses are read after the start and given to the client before the tab opens.
    DefineEnderecosArmazenamento({storage.mainUrl(), storage.companyUrl()});
    Desktop desktop;
    // In place for the length of this test. The object it points to is declared before it and so
    // is destroyed after it.
    qv::sys::ScopedDesktop usaDesktop(desktop);
    const QString original = temp.filePath("origem/relatorio.pdf");
    QDir().mkpath(temp.filePath("origem"));
    {
        // The inner block closes the file and flushes it to disk before anything else reads it.
        QFile f(original);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("%PDF-1.4\n% relatório de visita técnica\n");
    }
    // A zip left behind by an earlier attempt.
    const QString zip = QDir(TAbaDocumentos::PastaTemp()).filePath("Adm.zip");
    {
        // Not a valid zip, and at the very path the upload uses: adding to it instead of replacing
        // it would spoil the new file.
        QFile f(zip);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("restos de um envio que falhou");
    }
    // Takes the place of the file selection, so no system dialog opens. The path is captured by
    // value because this static hook can outlive the local variable.
    TAbaDocumentos::EscolheArquivo = [original](QWidget*) { return original; };

    abre(1, form->tsDocumentos);
    TAbaDocumentos* aba = form->abaDocumentos;
    TClientDataSet* docs = emp->cdsEmpArquivo;
    EXPECT_EQ(valores(docs, "ARQCODIGO"), QStringList({"1", "2", "3"}));
    // The button at index 3 shows the documents of type 4, as the check after changing tabs
    // confirms.
    aba->rgTipoDocumento->Button(3)->click(); // PCMSO
    EXPECT_EQ(valores(docs, "ARQDESCRICAO"), QStringList({"PCMSO 2026"}));
    // Leaves the tab and comes back, because showing a tab again could reload the rows without the
    // chosen filter.
    form->pcCliente->SetActivePage(form->tsDadosGerais);
    form->pcCliente->SetActivePage(form->tsDocumentos);
    EXPECT_EQ(valores(docs, "ARQTIPODOCUMENTO"), QStringList({"4"})); // the filter stays
    aba->rgTipoDocumento->Button(0)->click();

    qv::ScopedMessageRecorder caixas;
    QStringList vistas;
    quandoAbrir([&] {
        TfrmEmpArquivo* d = frmEmpArquivo;
        ASSERT_NE(d, nullptr);
        EXPECT_EQ(d->windowTitle(), "Cadastro - Documentos de Empresa");
        EXPECT_TRUE(d->chkWeb->isChecked());
        EXPECT_EQ(d->rgTipoDocumento->Value(), "1");
        // The GUID is already there before the first save, so the stored file and its row can
        // share it from the start.
        EXPECT_TRUE(GuidValido(docs->FieldByName("ARQGUID")->AsString()));
        EXPECT_TRUE(d->btnPesqArquivo->isEnabled());
        // The first save lacks the description and the second lacks the file, which fixes the
        // order of the two checks; only the third is complete.
        d->btnGravar->click();
        digita(d->edtDescricao, "relatório de visita técnica");
        d->btnGravar->click();
        vistas = caixas.texts();
        d->btnPesqArquivo->click();
        EXPECT_EQ(d->edtCaminho->text(), QDir::toNativeSeparators(original));
        const QString extraido = temp.filePath("conferencia/");
        // The zip is built as soon as the file is chosen. Unpacking it into a separate folder
        // proves that it holds relatorio.pdf before anything is sent.
        DescompactaArquivo(zip, extraido);
        QFile f(extraido + "relatorio.pdf");
        EXPECT_TRUE(f.open(QIODevice::ReadOnly)); // the new file, not the leftover
        fotoDialogo(d, "clientes_documento_novo.png");
        // Answers the question that follows a successful save; Yes makes the tab fetch the
        // document and open it.
        caixas.answer(qv::Yes);
        d->btnGravar->click();
    });
    aba->btnIncArquivo->click();
    EXPECT_EQ(vistas, QStringList({"Descrição do Documento inválida!", "Selecione um Arquivo."}));
    EXPECT_EQ(caixas.last().text, "Deseja visualizar o documento inserido?");
    // The temporary zip must be gone after the upload, so that nothing of it is left for the next
    // document.
    EXPECT_FALSE(QFile::exists(zip));
    const QString guid = sql("SELECT ARQGUID FROM EMPARQUIVO WHERE ARQNOME = 'relatorio.pdf'").toString();
    ASSERT_TRUE(GuidValido(guid));
    // Type 1, web 1 and company 1 follow the description. All is compared in lower case, so the
    // capitals given to the description do not matter here.
    EXPECT_EQ(sql("SELECT ARQDESCRICAO || '/' || ARQTIPODOCUMENTO || '/' || ARQWEB || '/' || EMPCODIGO FROM EMPARQUIVO "
                  "WHERE ARQGUID = ?",
                  {guid})
                  .toString()
                  .toLower(),
        "relatório de visita técnica/1/1/1");
    // One opening, and the opened file begins like the original: the content went to the storage
    // and came back readable through zip and unzip.
    ASSERT_EQ(desktop.abertos.size(), 1);
    QFile visto(desktop.abertos[0]);
    ASSERT_TRUE(visto.open(QIODevice::ReadOnly));
    EXPECT_TRUE(visto.readAll().startsWith("%PDF-1.4"));

    // Edited: the stored file cannot be replaced.
    ASSERT_TRUE(docs->Locate("ARQGUID", guid));
    caixas.clear();
    quandoAbrir([&] {
        TfrmEmpArquivo* d = frmEmpArquivo;
        EXPECT_EQ(d->edtCaminho->text(), "<ARQUIVO CARREGADO ANTERIORMENTE>");
        EXPECT_FALSE(d->edtCaminho->isEnabled());
        EXPECT_FALSE(d->btnPesqArquivo->isEnabled());
        digita(d->edtDescricao, "Relatório de Visita - Dezembro");
        d->chkWeb->click();
        // No is given to the question after the edit, yet the new description and the web flag are
        // saved: the answer decides only what happens next, not the saving.
        caixas.answer(qv::No);
        d->btnGravar->click();
    });
    aba->btnAltArquivo->click();
    EXPECT_EQ(caixas.last().text, "Deseja confirmar o documento que foi inserido no cadastro?");
    EXPECT_EQ(sql("SELECT ARQDESCRICAO || '/' || ARQWEB FROM EMPARQUIVO WHERE ARQGUID = ?", {guid}).toString(),
        "Relatório de Visita - Dezembro/0");
    // Still the one opening from the insertion, so the edited document was not opened.
    EXPECT_EQ(desktop.abertos.size(), 1);

    // Signatures: PDFs only, whatever the case of the extension.
    aba->rgTipoDocumento->Button(4)->click();
    ASSERT_TRUE(docs->Locate("ARQCODIGO", 2)); // laudo_insalubridade.docx
    caixas.clear();
    aba->btnOpeGerenciaAssinatura->click();
    EXPECT_EQ(caixas.last().text, "Atenção, só é possível gerenciar assinaturar de arquivos PDFs");
    EXPECT_EQ(caixas.last().caption, "Atenção");
    aba->rgTipoDocumento->Button(0)->click();
    ASSERT_TRUE(docs->Locate("ARQGUID", guid));
    aba->btnOpeGerenciaAssinatura->click();
    // A PDF passes the extension check and gets as far as the signature routine, which is not
    // registered in this test, hence the message for an unavailable resource.
    EXPECT_EQ(caixas.last().text, qv::core::RecursoIndisponivel("RelacionarProfissionalAssinatura"));
    // What counts is the last extension, in any letter case: "x.Pdf" passes, "a.pdf.docx" ends in
    // another one and "pdf" has no dot at all.
    for (const auto& [nome, pdf] : {std::pair{"a.pdf", true}, {"LAUDO.PDF", true}, {"x.Pdf", true},
             {"a.pdf.docx", false}, {"pdf", false}, {"", false}})
        EXPECT_EQ(TAbaDocumentos::ArquivoPDF(nome), pdf) << nome;
    QColor fundo, texto;
    TAbaDocumentos::CorDocumento(1, fundo, texto);
    EXPECT_EQ(std::pair(fundo, texto), std::pair(QColor(0, 0, 232), QColor(Qt::white)));
    foto(form->tsDocumentos, "clientes_documentos.png");

    // Deleted with its stored file; a document whose file is not in the storage stays.
    caixas.clear();
    caixas.answer(qv::Yes);
    aba->btnExcArquivo->click();
    EXPECT_EQ(caixas.last().text, "Confirma a exclusão do Documento?");
    EXPECT_EQ(sql("SELECT COUNT(*) FROM EMPARQUIVO WHERE ARQGUID = ?", {guid}).toInt(), 0);
    // The stored file's name carries the start of the GUID. mid(1, 8) skips the opening brace, so
    // "{1A2B3C4D-..." gives "1a2b3c4d", and no file with it may remain.
    EXPECT_TRUE(QDir(cfg.fileStoreDir).entryList(QDir::Files).filter(guid.mid(1, 8).toLower()).isEmpty());
    aba->rgTipoDocumento->Button(3)->click();
    // Document 1 has a row but no file in the storage. The deletion stops at the missing file and
    // keeps the row.
    ASSERT_TRUE(docs->Locate("ARQCODIGO", 1));
    caixas.clear();
    caixas.answer(qv::Yes);
    aba->btnExcArquivo->click();
    EXPECT_EQ(caixas.last().text, "Arquivo não encontrado no repositório!");
    EXPECT_EQ(sql("SELECT COUNT(*) FROM EMPARQUIVO WHERE ARQCODIGO = 1").toInt(), 1);
    form->btnCancelar->click();
    // Clears the addresses, because the storage stops with this test and later tests must not call
    // it.
    DefineEnderecosArmazenamento({});
}

TEST_F(Abas, RefusedUploadKeepsTheNewDocumentUnsaved)
{
    cfg.fileStoreDir.clear(); // a server without file storage refuses every upload
    // The old server is gone before the new one is built from the changed configuration, so the
    // two never run side by side.
    server.reset();
    server = std::make_unique<qv::appserver::AppServer>(cfg, qv::catalog::builtin());
    server->start();
    // The connection is closed before its port changes and then opened again. The new server knows
    // nothing of the earlier session, so the login is repeated before any screen asks for data.
    main->sqlDataSnap.Close();
    main->sqlDataSnap.Port = QString::number(server->httpPort());
    main->sqlDataSnap.Open();
    ASSERT_TRUE(qv::appserver::testing::logIn(main->sqlDataSnap.DBXConnection()));
    const QString original = temp.filePath("laudo.pdf");
    {
        QFile f(original);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("%PDF-1.4\n");
    }
    TAbaDocumentos::EscolheArquivo = [original](QWidget*) { return original; };
    abre(3, form->tsDocumentos);
    // Counted beforehand, so the check holds whatever number of documents the database starts
    // with.
    const int antes = sql("SELECT COUNT(*) FROM EMPARQUIVO").toInt();
    qv::ScopedMessageRecorder caixas;
    // Hides the function template of the same name in this test. It records whether the dialog was
    // still open after the refused upload.
    bool aberto = false;
    quandoAbrir([&] {
        TfrmEmpArquivo* d = frmEmpArquivo;
        digita(d->edtDescricao, "Laudo");
        d->btnPesqArquivo->click();
        d->btnGravar->click();
        aberto = d->isVisible();
        d->btnCancelar->click();
    });
    form->abaDocumentos->btnIncArquivo->click();
    EXPECT_TRUE(aberto);
    // Searches among all messages rather than at a fixed place, since only the presence of this
    // one matters.
    EXPECT_TRUE(caixas.texts().contains("O armazenamento de arquivos não está configurado no Servidor de Aplicação."))
        << caixas.texts().join("|").toStdString();
    // The file goes first: when it is refused, no row may be left that points to a missing
    // document.
    EXPECT_EQ(sql("SELECT COUNT(*) FROM EMPARQUIVO").toInt(), antes);
    EXPECT_EQ(emp->cdsEmpArquivo->ChangeCount(), 0);
    form->btnCancelar->click();
}

// --- "Análise de Risco Ativa" --------------------------------------------------------------

TEST_F(Abas, ActiveAnalysesLinkedRefusedTwiceAndDeletedUnlessEmployeesAreBound)
{
    abre(3, form->tsAnaliseAtiva);
    TAbaAnaliseAtiva* aba = form->abaAnaliseAtiva;
    TClientDataSet* ativas = emp->cdsEmpAnaliseAtiva;
    EXPECT_EQ(valores(ativas, "ANACODIGO"), QStringList({"3"}));
    EXPECT_EQ(ativas->FieldByName("POSNOME")->AsString(), "Obra Residencial Jardins");

    // Employee 7 is bound to analysis 3.
    qv::ScopedMessageRecorder caixas;
    // The question is confirmed, so only the check for bound employees can stop the deletion; that
    // is why two messages follow.
    caixas.answer(qv::Yes);
    aba->btnExcAnaliseRisco->click();
    ASSERT_EQ(caixas.count(), 2);
    EXPECT_EQ(caixas.shown()[0].text,
        "Ao Excluir uma analise Ativa na Empresa, poderá ocorrer problemas na visualização dos "
        "funcionários no módulo Clínico, Confirma a Exclusão?");
    EXPECT_EQ(caixas.last().text,
        "Não será possível excluir esta Analise de Risco, pois existem funcionários vinculados à mesma!");
    EXPECT_EQ(sql("SELECT COUNT(*) FROM EMPANALISEATIVA WHERE EMPCODIGO = 3").toInt(), 1);

    // Links an analysis through two nested dialogs and hands back the messages in `vistas`. It
    // first saves with nothing chosen, then picks the analysis in the search and saves again.
    // `cancela` is for a save that will be refused, where the dialog would otherwise stay open and
    // the click never return.
    auto vincula = [&](int analise, QStringList& vistas, bool cancela) {
        quandoAbrir([&, analise, cancela] {
            TfrmEmpAnaliseManut* d = frmEmpAnaliseManut;
            ASSERT_NE(d, nullptr);
            EXPECT_EQ(d->windowTitle(), "Manutenção - Analise de Risco");
            // Cleared inside the dialog, so `vistas` begins with the message of the empty save
            // just below.
            caixas.clear();
            d->btnGravar->click();
            // Queued from inside the first dialog and before the search button is clicked, so it
            // runs in the event loop of the second dialog.
            quandoAbrir([analise] {
                TfrmAnaliseEmpresaPesquisa* p = frmAnaliseEmpresaPesquisa;
                ASSERT_NE(p, nullptr);
                EXPECT_FALSE(p->pnlTop->isVisible());
                TClientDataSet* lista = p->dsDados->DataSet();
                EXPECT_EQ(valores(lista, "ANACODIGO"), QStringList({"3", "4"})); // the company's, newest first
                ASSERT_TRUE(lista->Locate("ANACODIGO", analise));
                p->btnOK->click();
            });
            d->btnPesqAnaliseRisco->click();
            EXPECT_EQ(d->edtPosNome->text(), "Obra Residencial Jardins");
            fotoDialogo(d, "clientes_analise_vinculo.png");
            d->btnGravar->click();
            vistas = caixas.texts();
            if (cancela)
                d->btnCancelar->click();
        });
        aba->btnIncAnaliseRisco->click();
    };
    QStringList vistas;
    vincula(4, vistas, false);
    EXPECT_EQ(vistas, QStringList({"Analise de Risco inválida!"}));
    EXPECT_EQ(sql("SELECT COUNT(*) FROM EMPANALISEATIVA WHERE EMPCODIGO = 3 AND ANACODIGO = 4").toInt(), 1);
    EXPECT_EQ(valores(ativas, "ANACODIGO"), QStringList({"3", "4"}));

    // The same analysis twice: refused by the server, nothing kept.
    vincula(4, vistas, true);
    // The first message is the empty save of every run; the second comes from the server, which
    // refuses the repeated pair of company 3 and analysis 4.
    ASSERT_EQ(vistas.size(), 2);
    EXPECT_TRUE(vistas[1].contains("KEY VIOLATION")) << vistas[1].toStdString();
    EXPECT_EQ(ativas->ChangeCount(), 0);
    EXPECT_EQ(ativas->RecordCount(), 2);
    foto(form->tsAnaliseAtiva, "clientes_analise_ativa.png");

    // Without employees it goes.
    ASSERT_TRUE(ativas->Locate("ANACODIGO", 4));
    caixas.clear();
    caixas.answer(qv::Yes);
    aba->btnExcAnaliseRisco->click();
    // Only the question this time, against two messages for analysis 3, to which an employee is
    // bound.
    EXPECT_EQ(caixas.count(), 1);
    EXPECT_EQ(sql("SELECT COUNT(*) FROM EMPANALISEATIVA WHERE EMPCODIGO = 3 AND ANACODIGO = 4").toInt(), 0);

    // An analysis of another company is not linked, whatever the client sends.
    ativas->Append();
    ativas->FieldByName("EMPCODIGO")->SetValue(3);
    ativas->FieldByName("ANACODIGO")->SetValue(5);
    ativas->Post();
    caixas.clear();
    // The argument 0 tolerates no errors, and the result is the number of errors, so anything
    // above 0 means that the row was refused.
    EXPECT_GT(ativas->ApplyUpdates(0), 0);
    EXPECT_EQ(caixas.last().text, "Analise de Risco inválida!");
    // The refused row is still pending on the client and has to be dropped before another company
    // is opened.
    ativas->CancelUpdates();

    // Editing an empty list adds nothing.
    abre(5, form->tsAnaliseAtiva);
    caixas.clear();
    aba->btnAltAnaliseRisco->click();
    EXPECT_EQ(caixas.texts(), QStringList({"Sem registro para Editar"}));
    EXPECT_EQ(ativas->RecordCount(), 0);
    form->btnCancelar->click();
}

TEST_F(Abas, CompleteRiskRegistryGeneratedOnlyForACompanyWithoutActiveAnalyses)
{
    abre(3, form->tsAnaliseAtiva);
    TAbaAnaliseAtiva* aba = form->abaAnaliseAtiva;
    qv::ScopedMessageRecorder caixas;
    caixas.answer(qv::Yes);
    // Company 3 already has an active analysis: even after Yes the question stays the only
    // message, and nothing is generated.
    aba->btnOpeAnaliseRisco->click(); // it has an active analysis: asked, then nothing
    EXPECT_EQ(caixas.texts(), QStringList({"Confirma a geração completa da Análise de Risco ?"}));

    abre(4, form->tsAnaliseAtiva);
    caixas.clear();
    caixas.answer(qv::Yes);
    aba->btnOpeAnaliseRisco->click();
    // For company 4 the generation is really attempted, and the second message says that nobody
    // has registered the routine yet.
    EXPECT_EQ(caixas.texts(),
        QStringList(
            {"Confirma a geração completa da Análise de Risco ?", qv::core::RecursoIndisponivel("ConfEmpresa")}));
    // Once the risk-analysis subsystem offers the service.
    QVariantMap recebidos;
    bool gera = true;
    // Plays the routine of the other subsystem: it copies the values it receives, and `gera`
    // decides its result. On false it puts the reason in pRetorno, which the screen shows instead
    // of its success message.
    qv::core::RegistraRotinaValores("ConfEmpresa", [&](QVariantMap& v) {
        recebidos = v;
        if (!gera)
            v.insert("pRetorno", "Empresa sem postos de trabalho cadastrados.");
        return gera;
    });
    caixas.clear();
    caixas.answer(qv::Yes);
    aba->btnOpeAnaliseRisco->click();
    EXPECT_EQ(caixas.last().text, "Cadastro Gerado com sucesso!");
    EXPECT_EQ(recebidos.value("pEmpCodigo").toInt(), 4);
    // For company 4 the request asks for sectors, for no new analysis and for value 1 in
    // pPostoLocalAmbiente; pAssina only has to be filled in.
    EXPECT_FALSE(recebidos.value("pNovaAnalise").toBool());
    EXPECT_TRUE(recebidos.value("pGerarSetor").toBool());
    EXPECT_EQ(recebidos.value("pPostoLocalAmbiente").toInt(), 1);
    EXPECT_FALSE(recebidos.value("pAssina").toString().isEmpty());
    gera = false;
    caixas.clear();
    caixas.answer(qv::Yes);
    aba->btnOpeAnaliseRisco->click();
    EXPECT_EQ(caixas.last().text, "Empresa sem postos de trabalho cadastrados.");
    EXPECT_EQ(caixas.last().caption, "Atenção");
    // An empty routine replaces the registered one, which holds references to this test's local
    // variables and must not be called after they are gone.
    qv::core::RegistraRotinaValores("ConfEmpresa", {});

    // Neither medicine nor safety: refused before any question.
    server->db().exec("UPDATE EMPRESA SET EMPMEDICINA = 0, EMPSEGURANCA = 0 WHERE EMPCODIGO = 4", {});
    caixas.clear();
    aba->btnOpeAnaliseRisco->click();
    EXPECT_EQ(caixas.texts(), QStringList({"Empresa sem acesso a esse tipo de Serviço!"}));
    form->btnCancelar->click();
}

TEST_F(Abas, ViewingAnAnalysisNeedsTheEditRightOfTheRiskEditor)
{
    abre(3, form->tsAnaliseAtiva);
    qv::ScopedMessageRecorder caixas;
    // The grid's handler is called directly. With the rights in force here the call goes through
    // and ends at the routine that is not registered.
    form->abaAnaliseAtiva->cxGridDBTableView3DblClick();
    EXPECT_EQ(caixas.texts(), QStringList({qv::core::RecursoIndisponivel("AbreAnaliseRisco")}));
    form->btnCancelar->click();
    // The form is destroyed before the rights change, and a new one is built after them, so that
    // its buttons and tabs follow the new table.
    form.reset();

    SetAcessoTelas({});
    TTabelaNivelAcesso restrito;
    // The first two screens get all six flags, while 04001001 gets only the fourth. That one row
    // makes the difference between the disabled btnAltTecAnalise and the enabled
    // btnIncAnaliseRisco.
    restrito.Linhas["03001001"] = TNivelAcesso{1, 1, 1, 1, 1, 1};
    restrito.Linhas["03001004"] = TNivelAcesso{1, 1, 1, 1, 1, 1};
    restrito.Linhas["04001001"] = TNivelAcesso{0, 0, 0, 1, 0, 0};
    restrito.Instala();
    form = std::make_unique<TfrmClienteCadastro>();
    form->show();
    abre(3, form->tsAnaliseAtiva);
    EXPECT_FALSE(form->abaAnaliseAtiva->btnAltTecAnalise->isEnabled());
    EXPECT_TRUE(form->abaAnaliseAtiva->btnIncAnaliseRisco->isEnabled());
    form->pcCliente->SetActivePage(form->tsPortalWeb); // the tab builds its buttons when first shown
    EXPECT_FALSE(form->abaPortalWeb->btnIncUsuario->isEnabled()); // no row for 3001012
    EXPECT_FALSE(form->tsDocumentos->TabVisible()); // nor for 3001011
    caixas.clear();
    form->abaAnaliseAtiva->cxGridDBTableView3DblClick();
    // Without the right the double click ends silently: neither a refusal nor the message about
    // the missing routine seen at the start of the test.
    EXPECT_EQ(caixas.count(), 0) << caixas.texts().join("|").toStdString();
    form->btnCancelar->click();
}
