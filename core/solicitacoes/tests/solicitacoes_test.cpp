// The web portal's requests against the stand-in server: client requests
// answered and e-mailed (with the sending's failures; through a test double, and
// end to end through the SMTP client and the SMTP stand-in program), and service requests
// with their items, totals and boleto.
#include "core/datamodules/ArqCadastroGeral.h"
#include "core/datamodules/ArqConsulta.h"
#include "core/datamodules/ArqMain.h"
#include "core/remote/proxies.h"
#include "core/session/sessao.h"
#include "core/solicitacoes/ateservico.h"
#include "core/solicitacoes/email.h"
#include "core/solicitacoes/solicitacaocliente.h"
#include "core/testing/ambiente.h"
#include "core/testing/nivelacesso.h"
#include "core/testing/passeio.h"
#include "core/testing/servidordemo.h"
#include "core/util/assinatura.h"
#include "core/util/mensagens.h"
#include "platform/catalog/builtin.h"
#include "platform/data/dataset.h"
#include "platform/data/decimal.h"
#include "platform/sys/clock.h"
#include "platform/sys/desktop/desktop.h"
#include "platform/sys/error.h"
#include "platform/testing/testing.h"
#include "platform/ui/dbcontrols.h"
#include "platform/ui/dbgrid.h"
#include "platform/ui/pagecontrol.h"
#include "platform/ui/screenshot.h"
#include "server/appserver/appserver.h"
#include "server/smtp-standin/processo.h"

#include <QApplication>
#include <QComboBox>
#include <QDate>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPointer>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

using qv::data::TClientDataSet;

namespace {

// Stands in for the system's desktop: a document to open is noted in `opened` and reported as
// opened, so nothing is launched. The boleto test reads the address back from there.
struct FakeDesktop : qv::sys::Desktop {
    QStringList opened;
    bool openDocument(const QString& p) override
    {
        opened << p;
        return true;
    }
    bool startProgram(const QString&, const QStringList&, const QString&) override { return false; }
    QString defaultPrinterName() override { return {}; }
    QString pickFolder(const QString&, QWidget*) override { return {}; }
};

// A logged-in session of the demo user on núcleo 1, with the core's data modules.
class Solicitacoes : public qvtest::ConexaoDemo {
protected:
    // The server's database is a file in the test's own folder, so the rows the tests update and
    // delete are not shared through a fixed path.
    void Configura(qv::appserver::Config& c) override { c.dbPath = temp.filePath("demo.db"); }
    void SetUp() override
    {
        qvtest::ConexaoDemo::SetUp();
        // A fatal assertion leaves just the function it is in, so a base set-up that failed still
        // returns here. Going on would use a server and a connection that may not exist.
        if (HasFatalFailure())
            return;
        Sessao.UsuNome = "Usuário Demonstração";
        Sessao.NucCNPJ = "11222333000181";
        cad = std::make_unique<TdmArqCadastroGeral>();
        cons = std::make_unique<TdmArqConsulta>();
        // The forms find their datasets through these globals, while the fixture owns the modules.
        // TearDown therefore clears the globals before it resets the owners.
        dmArqCadastroGeral = cad.get();
        dmArqConsulta = cons.get();
        acesso.Instala();
        // The clock of this context asks the server through the fixture's connection. The lambda
        // holds `this` and uses `main`, so the context has to be cleared before `main` is reset.
        DefineContextoAssinatura({[this] {
                                      TsmPrincipalClient p(main->sqlDataSnap.DBXConnection());
                                      return p.AcertaDataHora();
                                  },
            [] { return 1; }, [] { return 1; }, {}});
        // The sending's double. It throws before it records, so a failed sending leaves `enviados`
        // as it was and a test can count the e-mails that really went.
        DefineEnvioEmail([this](const EmailResposta& e) {
            if (!falhaEnvio.isEmpty())
                throw qv::sys::Error(falhaEnvio);
            enviados << e;
        });
        // Notes the account it was asked for and fills the password even when it answers
        // "cancelled". The form has to go by the returned bool, not by an empty password.
        TfrmSolicitacaoClienteManut::PedeSenha() = [this](const QString& conta, QString& senha) {
            contasPedidas << conta;
            senha = QStringLiteral("senha-da-conta");
            return !cancelaSenha;
        };
    }
    void TearDown() override
    {
        // The sending, the context and the password question are hooks shared by the whole
        // program, and their lambdas hold this fixture. They are put back first, while its members
        // still exist.
        DefineEnvioEmail({});
        DefineContextoAssinatura({});
        TfrmSolicitacaoClienteManut::PedeSenha()
            = [](const QString& c, QString& s) { return TfrmConfirmaSenhaEmail::Pede(c, s); };
        // The answer form outlives the list that opened it, so it is deleted by hand while the
        // data modules it works on are still there. The null pointer makes the next test create
        // its own.
        delete frmSolicitacaoClienteManut;
        frmSolicitacaoClienteManut = nullptr;
        SetAcessoTelas({});
        dmArqCadastroGeral = nullptr;
        dmArqConsulta = nullptr;
        // Taken down from the user to the used: the two data modules, then the connection they
        // work through, and the server last.
        cons.reset();
        cad.reset();
        main.reset();
        server->stop();
    }

    // Reads one value straight from the server's database, past the client's datasets. A check
    // made with it proves that a change was stored, not just shown on the screen.
    QVariant servidor(const QString& sql, const QVariantList& v = {}) { return server->db().scalar(sql, v); }

    // The answer form on the request with this code, from the open list.
    TfrmSolicitacaoClienteManut& abreResposta(TfrmSolicitacaoCliente& lista, int solCodigo)
    {
        // The double click works on the dataset's current record, so the record is placed first.
        // The list must already have been shown, as that is what fills this dataset. The reference
        // returned is the shared form, which the caller must not delete.
        TClientDataSet* ds = cad->DataSet(QStringLiteral("cdsSolicitacaoCliente"));
        EXPECT_TRUE(ds->Locate(QStringLiteral("SOLCODIGO"), solCodigo));
        lista.grdSolicitacaoDblClick();
        return *frmSolicitacaoClienteManut;
    }

    std::unique_ptr<TdmArqCadastroGeral> cad;
    std::unique_ptr<TdmArqConsulta> cons;
    TTabelaNivelAcesso acesso;
    // Takes the message boxes in place of the screen. With no answer set, the confirmations in
    // these tests go through as a yes; `answer` changes that for a question to come.
    qv::ScopedMessageRecorder msgs;
    QList<EmailResposta> enviados;
    QStringList contasPedidas;
    // When not empty, the sending's double throws an error with this text.
    QString falhaEnvio;
    // When true, the password question answers as a cancelled dialog.
    bool cancelaSenha = false;
};

// Follows two answers from the list to the server: each mail has its own requester and number,
// status 1 becomes 2, and the list shrinks from 3 to 2 to 1 without being opened again.
TEST_F(Solicitacoes, TheOpenRequestsOfTheNucleoAreListedAndAnAnswerIsMailedAndRecorded)
{
    TfrmSolicitacaoCliente lista;
    lista.show();
    TClientDataSet* ds = cad->DataSet(QStringLiteral("cdsSolicitacaoCliente"));
    ASSERT_EQ(ds->RecordCount(), 3); // the answered one is not listed
    EXPECT_EQ(lista.grdSolicitacao->Texto(0, "EMPRAZAOSOCIAL"), "Metalúrgica Exemplo Ltda");

    // Two requests answered one after the other: each requester gets only their own.
    TfrmSolicitacaoClienteManut& f = abreResposta(lista, 1);
    EXPECT_TRUE(f.isVisible());
    EXPECT_EQ(f.mmSolicitacao->toPlainText(), ds->FieldByName("SOLSOLICITACAO")->AsString());
    f.mmResolucao->setPlainText("A segunda via foi enviada pelo portal.");
    f.btnGravarClick();
    ASSERT_EQ(enviados.size(), 1) << msgs.texts().join('|').toStdString();
    EXPECT_EQ(enviados[0].destinatario, "carla.mendes@metalurgica.example");
    EXPECT_EQ(enviados[0].assunto, "Solicitação do Sistema da Web Atendida");
    // The request's number is put in the fixed sentence, and a CRLF parts it from the answer as
    // typed.
    EXPECT_EQ(enviados[0].corpo,
        "Sua solicitação número 1 já foi atendida. Segue a resolução.\r\n"
        "A segunda via foi enviada pelo portal.");
    EXPECT_EQ(enviados[0].senha, "senha-da-conta"); // the stored one never reaches the client: asked
    // The question is still the last message, so a sending that went well adds no box of its own
    // after it.
    EXPECT_EQ(msgs.last().text, "Confirma a Resolução da Solicitação");
    EXPECT_EQ(msgs.last().caption, "Confirmação");
    EXPECT_FALSE(f.isVisible());
    EXPECT_EQ(servidor("SELECT SOLSTATUS FROM SOLICITACAOCLIENTE WHERE SOLCODIGO = 1").toInt(), 2);
    // The user who answered is stored with the request; the demo session is user 1.
    EXPECT_EQ(servidor("SELECT USUCODIGO FROM SOLICITACAOCLIENTE WHERE SOLCODIGO = 1").toInt(), 1);
    EXPECT_FALSE(servidor("SELECT SOLDATAHORARESOLUCAO FROM SOLICITACAOCLIENTE WHERE SOLCODIGO = 1").isNull());
    EXPECT_EQ(servidor("SELECT SOLRESOLUCAO FROM SOLICITACAOCLIENTE WHERE SOLCODIGO = 1").toString(),
        "A segunda via foi enviada pelo portal.");
    EXPECT_EQ(ds->RecordCount(), 2); // it left the list

    TfrmSolicitacaoClienteManut& g = abreResposta(lista, 2);
    // The form is reused, not built again, so `f` is still valid after the first answer closed it.
    // It also means that what one request left in the form must not show up in the next.
    EXPECT_EQ(&g, &f); // one form for every request
    g.mmResolucao->setPlainText("Agenda aberta para 06/01.");
    g.btnGravarClick();
    ASSERT_EQ(enviados.size(), 2);
    EXPECT_EQ(enviados[1].destinatario, "rafael.souza@transportesmodelo.example");
    EXPECT_TRUE(enviados[1].corpo.startsWith("Sua solicitação número 2 já foi atendida."));
    EXPECT_TRUE(enviados[1].corpo.endsWith("Agenda aberta para 06/01."));
    EXPECT_EQ(ds->RecordCount(), 1);
}

// Two ways of stopping before the sending: an answer with no text, and a "No" to the confirmation.
// Both keep the form open and the stored request untouched.
TEST_F(Solicitacoes, TheChecksAndTheNoToTheQuestionSaveNothing)
{
    TfrmSolicitacaoCliente lista;
    lista.show();
    TfrmSolicitacaoClienteManut& f = abreResposta(lista, 1);
    // Spaces alone count as no answer, so the check has to look at the trimmed text.
    f.mmResolucao->setPlainText("   ");
    f.btnGravarClick();
    EXPECT_EQ(msgs.last().text, "Resolução Inválida!");
    EXPECT_EQ(msgs.last().caption, "Atenção");
    EXPECT_TRUE(f.isVisible());

    f.mmResolucao->setPlainText("Resposta que fica sem gravar.");
    // Set before the click, because the question is asked and answered inside that call.
    msgs.answer(qv::No);
    f.btnGravarClick();
    EXPECT_TRUE(enviados.isEmpty());
    EXPECT_TRUE(f.isVisible());
    // Status 1 is the open request; an answered one has 2.
    EXPECT_EQ(servidor("SELECT SOLSTATUS FROM SOLICITACAOCLIENTE WHERE SOLCODIGO = 1").toInt(), 1);
    EXPECT_TRUE(servidor("SELECT SOLRESOLUCAO FROM SOLICITACAOCLIENTE WHERE SOLCODIGO = 1").toString().isEmpty());
}

// A sending that fails says why, leaves the request open and keeps the typed
// answer for another attempt; a cancelled password sends and records nothing.
TEST_F(Solicitacoes, AFailedOrCancelledSendingLeavesTheRequestOpenAndKeepsTheAnswer)
{
    TfrmSolicitacaoCliente lista;
    lista.show();
    TfrmSolicitacaoClienteManut& f = abreResposta(lista, 2);
    f.mmResolucao->setPlainText("Agenda aberta para 06/01.");
    // The double throws this text. The box must carry it after its own opening words, so that the
    // user learns the reason and not just that the sending failed.
    falhaEnvio = "o servidor 'smtp.exemplo' não oferece STARTTLS";
    f.btnGravarClick();
    EXPECT_TRUE(msgs.last().text.startsWith("Não foi possível enviar o email")) << msgs.last().text.toStdString();
    EXPECT_TRUE(msgs.last().text.contains("não oferece STARTTLS"));
    EXPECT_EQ(msgs.last().caption, "Atenção");
    EXPECT_EQ(servidor("SELECT SOLSTATUS FROM SOLICITACAOCLIENTE WHERE SOLCODIGO = 2").toInt(), 1);
    EXPECT_TRUE(f.isVisible());
    // The typed text has to survive the failure: the last attempt below sends it without typing it
    // again.
    EXPECT_EQ(f.mmResolucao->toPlainText(), "Agenda aberta para 06/01.");

    // The failure is removed before the password is cancelled, so the cancelling alone explains
    // why nothing goes this time.
    falhaEnvio.clear();
    cancelaSenha = true;
    f.btnGravarClick();
    // Empty after both attempts, the one that failed and the one that was cancelled.
    EXPECT_TRUE(enviados.isEmpty());
    EXPECT_EQ(servidor("SELECT SOLSTATUS FROM SOLICITACAOCLIENTE WHERE SOLCODIGO = 2").toInt(), 1);
    EXPECT_EQ(f.mmResolucao->toPlainText(), "Agenda aberta para 06/01.");

    // Sent again: now it goes and the request is answered.
    cancelaSenha = false;
    f.btnGravarClick();
    ASSERT_EQ(enviados.size(), 1);
    EXPECT_TRUE(enviados[0].corpo.endsWith("Agenda aberta para 06/01."));
    EXPECT_EQ(servidor("SELECT SOLSTATUS FROM SOLICITACAOCLIENTE WHERE SOLCODIGO = 2").toInt(), 2);
}

// With no address there is nothing to send, so the account's password is not asked either. The
// answer is still recorded and the request goes to status 2.
TEST_F(Solicitacoes, ARequesterWithoutAddressIsAnsweredWithoutMail)
{
    TfrmSolicitacaoCliente lista;
    lista.show();
    TfrmSolicitacaoClienteManut& f = abreResposta(lista, 3);
    f.mmResolucao->setPlainText("Visita marcada para 18/12.");
    f.btnGravarClick();
    EXPECT_TRUE(enviados.isEmpty());
    EXPECT_TRUE(contasPedidas.isEmpty());
    EXPECT_EQ(servidor("SELECT SOLSTATUS FROM SOLICITACAOCLIENTE WHERE SOLCODIGO = 3").toInt(), 2);
}

// ---------------------------------------------------------------------------

TEST_F(Solicitacoes, TheSearchSendsItsFiltersAndEditingSearchesAgain)
{
    // The default dates are the program clock's (the server's), not the machine's.
    qv::sys::OffsetClock adiantado;
    // 20 days in milliseconds. A form that took its dates from the machine would be 20 days off
    // and fail the two checks below.
    adiantado.setOffsetMs(qint64(20) * 24 * 3600 * 1000);
    // In place before the form is built, since the default dates are already there once it is
    // shown.
    qv::sys::ScopedClock relogio(adiantado);
    TfrmAteServicoCadastro f;
    f.show();
    EXPECT_EQ(f.edtDataInicial->Date(), qv::sys::Clock::today().addDays(-7));
    EXPECT_EQ(f.edtDataFinal->Date(), qv::sys::Clock::today());
    EXPECT_EQ(f.cbEstado->itemText(0), "<Todos>");
    EXPECT_EQ(f.cbEstado->count(), 28);
    EXPECT_EQ(f.cbStatus->count(), 5); // none chosen, and the four of the server
    EXPECT_FALSE(f.btnCancelarServico->isEnabled());
    TClientDataSet* l = cons->DataSet("cdsAteServico");
    EXPECT_FALSE(l->Active()); // nothing is searched on show

    f.edtDataInicial->SetDate(QDate(2026, 12, 1));
    f.edtDataFinal->SetDate(QDate(2026, 12, 31));
    f.btnPesquisarClick();
    EXPECT_EQ(l->Params().ParamByName("ESTADO").AsString(), "");
    EXPECT_EQ(l->Params().ParamByName("STATUS").AsInteger(), -1);
    EXPECT_EQ(l->RecordCount(), 3);
    f.cbEstado->setCurrentText("RJ");
    f.btnPesquisarClick();
    EXPECT_EQ(l->RecordCount(), 0);
    f.cbEstado->setCurrentIndex(0);
    f.cbStatus->setCurrentIndex(f.cbStatus->findText("Atendido"));
    f.btnPesquisarClick();
    // What is sent is the status's code, 3 for "Atendido", whatever its place in the box.
    EXPECT_EQ(l->Params().ParamByName("STATUS").AsInteger(), 3);
    ASSERT_EQ(l->RecordCount(), 1);
    EXPECT_EQ(l->FieldByName("ATECODIGO")->AsInteger(), 3);
    // Same status, but the period now ends on 8 December: request 3 drops out, so the dates and
    // the status are applied together.
    f.edtDataFinal->SetDate(QDate(2026, 12, 8));
    f.btnPesquisarClick();
    EXPECT_EQ(l->RecordCount(), 0);

    // "Editar" opens the request in edit mode; OK searches again.
    f.edtDataFinal->SetDate(QDate(2026, 12, 31));
    f.cbStatus->setCurrentIndex(0);
    f.btnPesquisarClick();
    ASSERT_TRUE(l->Locate("ATECODIGO", 2));
    // Counts the runs of the replaced dialog. Without it, a button that opened nothing would skip
    // the checks inside the lambda and they would never fail.
    int vistos = 0;
    // Replaces the modal run, which would block the test. The form is shown without waiting,
    // worked on and saved, and its modal result goes back to the search as `ShowModal` would have
    // returned it.
    TfrmAteServicoCadastro::MostraEdicao() = [&](TfrmAteServicoManut& m) {
        ++vistos;
        m.show();
        // The search must have opened the record and put it in edit mode before it shows the
        // dialog.
        EXPECT_EQ(cad->cdsAteServico->FieldByName("ATECODIGO")->AsInteger(), 2);
        EXPECT_EQ(cad->cdsAteServico->State(), qv::data::DataSetState::Edit);
        m.lcbStatus->setCurrentIndex(m.lcbStatus->findText("Atendido"));
        // The field is written directly as well, so the stored 3 does not depend on the box
        // passing its choice on to the dataset.
        cad->cdsAteServico->FieldByName("ATESTATUS")->SetAsInteger(3);
        m.btnGravarClick(nullptr);
        return m.ModalResult();
    };
    f.btnEditarClick();
    // The hook is shared by the program and the lambda refers to locals of this test, so the modal
    // run is put back before they go away.
    TfrmAteServicoCadastro::MostraEdicao() = [](TfrmAteServicoManut& m) { return m.ShowModal(); };
    EXPECT_EQ(vistos, 1);
    EXPECT_EQ(servidor("SELECT ATESTATUS FROM ATESERVICO WHERE ATECODIGO = 2").toInt(), 3);
}

// Opens the edit dialog on a request as the search does.
struct Edicao {
    // The members are built before this body runs, so the form exists before its record is opened.
    // `show` comes last, when the dataset is already open on the request and in edit mode.
    explicit Edicao(TdmArqCadastroGeral& cad, int ateCodigo) : cad(cad)
    {
        TClientDataSet* s = cad.cdsAteServico;
        // Closed first, so that `Open` fetches with the new parameters and does not keep the
        // request of an earlier dialog.
        s->Close();
        s->Params().ParamByName("ATECODIGO").SetAsInteger(ateCodigo);
        s->Params().ParamByName("NUCCODIGO").SetAsInteger(1);
        s->Open();
        s->Edit();
        f.show();
    }
    TdmArqCadastroGeral& cad;
    TfrmAteServicoManut f;
};

TEST_F(Solicitacoes, ARequestWithoutItemsGetsItsPlanAndTheTotalFollowsTheItems)
{
    // The starting point: request 1 has no items, so the one found below was created by opening
    // the dialog.
    EXPECT_EQ(servidor("SELECT COUNT(*) FROM ATESERVICODETALHE WHERE ATECODIGO = 1").toInt(), 0);
    Edicao e(*cad, 1);
    TfrmAteServicoManut& f = e.f;
    TClientDataSet* itens = cad->cdsAteServicoDetalhe;
    ASSERT_EQ(itens->RecordCount(), 1);
    EXPECT_EQ(servidor("SELECT COUNT(*) FROM ATESERVICODETALHE WHERE ATECODIGO = 1").toInt(), 1); // saved at once
    EXPECT_EQ(itens->FieldByName("SERNOMECOMERCIAL")->AsString(), "PGR - Programa de Gerenciamento de Riscos");
    EXPECT_EQ(itens->FieldByName("SDEQUANTIDADE")->AsInteger(), 1);
    EXPECT_EQ(itens->FieldByName("SDEVALOR")->AsDecimal().toString(), "1500.00");
    // There is no boleto yet, so there is nothing to view.
    EXPECT_TRUE(f.lblVisualizarBoleto->isHidden());

    // A new item: each check in its order, then saved with the service's name.
    f.btnNovoItemClick();
    EXPECT_EQ(f.pcPagamento->ActivePage(), f.tsManutencao);
    // One attempt at saving the item. -1 or an empty text leaves that field as the step before
    // left it, so the rows build on each other.
    struct Passo {
        int grupo, servico;
        const char* quantidade;
        const char* valor;
        const char* mensagem;
    };
    // Each row supplies what the row before was refused for. Group 1 brings up the missing
    // service; service 2 with quantity 0 brings up the quantity; quantity 3 with value 0 brings up
    // the value. After the last row just the value is still wrong.
    const Passo passos[] = {
        {-1, -1, "", "", "Grupo inválido"},
        {1, -1, "", "", "Serviço inválido"},
        {1, 2, "0", "", "Quantidade inválida!"},
        {1, 2, "3", "0", "Valor inválido!"},
    };
    for (const Passo& p : passos) {
        SCOPED_TRACE(p.mensagem);
        if (p.grupo > 0) {
            // Looked up by code, not by position, since the boxes begin with a blank entry.
            f.cbGrupo->setCurrentIndex(f.cbGrupo->findData(p.grupo));
            // Changing the group renews the list of services, so it has to run before a service is
            // looked up below.
            f.cbGrupoChange();
        }
        if (p.servico > 0)
            f.cbServico->setCurrentIndex(f.cbServico->findData(p.servico));
        if (*p.quantidade)
            itens->FieldByName("SDEQUANTIDADE")->SetAsString(QString::fromLatin1(p.quantidade));
        if (*p.valor)
            itens->FieldByName("SDEVALOR")->SetAsString(QString::fromLatin1(p.valor));
        f.btnGravarItemClick();
        EXPECT_EQ(msgs.last().text, QString::fromUtf8(p.mensagem));
        EXPECT_EQ(msgs.last().caption, "Atenção");
        // A refused item stays on its edit page, with what was entered so far.
        EXPECT_EQ(f.pcPagamento->ActivePage(), f.tsManutencao);
    }
    // Group 1, service 2 and quantity 3 are still there from the steps above, so this value
    // completes the item.
    itens->FieldByName("SDEVALOR")->SetAsString("410.10");
    f.btnGravarItemClick();
    EXPECT_EQ(f.pcPagamento->ActivePage(), f.tsCadastro);
    EXPECT_EQ(itens->RecordCount(), 2);
    EXPECT_EQ(
        servidor("SELECT SERNOMECOMERCIAL FROM ATESERVICODETALHE WHERE ATECODIGO = 1 AND SERCODIGO = 2").toString(),
        "LTCAT");
    // 1500.00 + 3 × 410.10, exact.
    EXPECT_EQ(cad->cdsAteServico->FieldByName("SERVALOR")->AsDecimal().toString(), "2730.30");
    // The server keeps the money as whole cents: 2730.30 is stored as 273030.
    EXPECT_EQ(servidor("SELECT SERVALOR FROM ATESERVICO WHERE ATECODIGO = 1").toLongLong(), 273030);

    // Deleting every item brings the total to 0.
    for (int i = 0; i < 2; ++i) {
        // Back to the first record each time: after one deletion the item left is the first.
        itens->First();
        f.btnExcluirItemClick();
        EXPECT_EQ(msgs.last().text, "Deseja excluir o registro?");
    }
    EXPECT_EQ(itens->RecordCount(), 0);
    EXPECT_TRUE(cad->cdsAteServico->FieldByName("SERVALOR")->AsDecimal().isZero());
    // The total is saved along with the deletion, without "Gravar" on the request.
    EXPECT_EQ(servidor("SELECT SERVALOR FROM ATESERVICO WHERE ATECODIGO = 1").toLongLong(), 0);
}

// An item as the receptionist adds it: "Novo", the group and then the service
// chosen with the keyboard (the services follow the group), quantity and value
// typed key by key, "Gravar"; the stand-in keeps the service chosen.
TEST_F(Solicitacoes, AnItemIsAddedChoosingItsGroupAndServiceWithTheKeyboard)
{
    Edicao e(*cad, 1);
    TfrmAteServicoManut& f = e.f;
    f.pcDados->SetActivePage(f.tsPagamento); // the "Pagamento" page, with its items
    // Lets the change of page take effect before the mouse is used on it.
    QApplication::processEvents();
    qvtest::clica(f.btnNovoItem);
    ASSERT_EQ(f.pcPagamento->ActivePage(), f.tsManutencao);
    // Home goes to the top and each Down moves one entry, until the text matches: "LTCAT", at
    // index 2, takes Home, Down, Down. The limit of Home plus `count` Downs ends the loop when the
    // text is not in the box, and the check after it then fails. A box already on the text gets no
    // key.
    auto escolhe = [](QComboBox* c, const QString& texto) {
        qvtest::foca(c);
        for (int i = 0; i <= c->count() && c->currentText() != texto; ++i)
            QTest::keyClick(c, i == 0 ? Qt::Key_Home : Qt::Key_Down);
        EXPECT_EQ(c->currentText(), texto);
    };
    QStringList grupos;
    for (int i = 0; i < f.cbGrupo->count(); ++i)
        grupos << f.cbGrupo->itemText(i);
    // The blank entry comes first, so a new item has no group until one is chosen.
    EXPECT_EQ(grupos, QStringList({"", "Segurança do Trabalho", "Medicina do Trabalho"}));
    escolhe(f.cbGrupo, QStringLiteral("Medicina do Trabalho"));
    QStringList servicos;
    for (int i = 0; i < f.cbServico->count(); ++i)
        servicos << f.cbServico->itemText(i);
    // The services of the group chosen above and no others, after a blank entry.
    EXPECT_EQ(servicos, QStringList({"", "PCMSO", "Exame clínico ocupacional"}));
    escolhe(f.cbGrupo, QStringLiteral("Segurança do Trabalho"));
    // Going back to the other group has to replace the list, not add to it: index 2 held the
    // clinical examination a moment ago.
    EXPECT_EQ(f.cbServico->itemText(2), QStringLiteral("LTCAT"));
    escolhe(f.cbServico, QStringLiteral("LTCAT"));
    qvtest::digita(f.edtQuantidade, QStringLiteral("2"));
    // Typed with the decimal comma, as the user does; it must reach the server as 125050 cents.
    qvtest::digita(f.edtValor, QStringLiteral("1250,50"));
    qvtest::tab();
    qvtest::clica(f.btnGravarItem);
    EXPECT_EQ(f.pcPagamento->ActivePage(), f.tsCadastro) << msgs.last().text.toStdString();
    // The whole item in one text: group 1, service 2, its name, quantity 2 and the value. The
    // value kept is that of one unit, not 2 × 1250.50.
    EXPECT_EQ(servidor("SELECT GRSCODIGO || '/' || SERCODIGO || '/' || SERNOMECOMERCIAL || '/' || SDEQUANTIDADE || "
                       "'/' || SDEVALOR FROM ATESERVICODETALHE WHERE ATECODIGO = 1 AND SERCODIGO = 2")
                  .toString(),
        QStringLiteral("1/2/LTCAT/2/125050"));
}

// Tries both sides of the limit, one day and then two days ahead, and then checks what a generated
// boleto locks.
TEST_F(Solicitacoes, TheBoletoNeedsTwoDaysAndThenFreezesTheItems)
{
    FakeDesktop desktop;
    qv::sys::ScopedDesktop usa(desktop);
    DefineEnderecoFaturas("https://faturas.exemplo/");
    Edicao e(*cad, 2);
    TfrmAteServicoManut& f = e.f;
    TClientDataSet* s = cad->cdsAteServico;
    // The server's day is five days after the machine's: two days from the
    // server's today, not the machine's.
    qv::sys::OffsetClock adiantado;
    // 5 days in milliseconds. Had the form counted from the machine's date, tomorrow by this clock
    // would be 6 days away and would be accepted.
    adiantado.setOffsetMs(qint64(5) * 24 * 3600 * 1000);
    qv::sys::ScopedClock relogio(adiantado);
    s->FieldByName("ATEVENCIMENTOBOLETO")->SetAsDateTime(qv::sys::Clock::today().addDays(1).startOfDay());
    f.btnGerarBoletoClick();
    EXPECT_EQ(msgs.last().text, "A data mínima de vencimento do boleto deve ser 2 dias a mais da data atual.");
    // The refusal comes before anything is generated or marked on the server.
    EXPECT_EQ(servidor("SELECT ATEBOLETOGERADO FROM ATESERVICO WHERE ATECODIGO = 2").toInt(), 0);

    // Exactly two days ahead is the first date accepted.
    s->FieldByName("ATEVENCIMENTOBOLETO")->SetAsDateTime(qv::sys::Clock::today().addDays(2).startOfDay());
    // Success shows no message at all, so the count must not move; had there been one, the check
    // prints the texts.
    const int antes = msgs.count();
    f.btnGerarBoletoClick();
    EXPECT_EQ(msgs.count(), antes) << msgs.texts().join('|').toStdString();
    EXPECT_EQ(servidor("SELECT ATEBOLETOGERADO FROM ATESERVICO WHERE ATECODIGO = 2").toInt(), 1);
    EXPECT_EQ(s->FieldByName("CalcBoletoGerado")->AsString(), "Sim");
    EXPECT_FALSE(f.lblVisualizarBoleto->isHidden());
    // The due date is part of the boleto and can no longer be changed once it is generated.
    EXPECT_TRUE(f.edtVencimento->isReadOnly());

    // Frozen: every item action and a second boleto show the lock, the tabs stay.
    for (auto acao : {&TfrmAteServicoManut::btnNovoItemClick, &TfrmAteServicoManut::btnEditarItemClick,
             &TfrmAteServicoManut::btnExcluirItemClick, &TfrmAteServicoManut::btnGerarBoletoClick}) {
        // Cleared for each action, so that exactly one box is counted. The lock has to come first:
        // a deletion that asked its question before it would show two.
        msgs.clear();
        (f.*acao)();
        ASSERT_EQ(msgs.count(), 1);
        EXPECT_EQ(msgs.last().text, "Boleto já foi gerado. Não é possível continuar a ação.");
    }
    // The tab is a second way to the item's edit page and has to be refused like the buttons.
    EXPECT_FALSE(f.pcPagamento->SelectPageByUser(f.tsManutencao));
    EXPECT_EQ(f.pcPagamento->ActivePage(), f.tsCadastro);

    // "Visualizar Boleto": the browser at the invoice service's address.
    f.lblVisualizarBoletoClick();
    ASSERT_EQ(desktop.opened.size(), 1);
    // The invoice's own identifier ends the address, not the request's code. The base was given
    // with its closing slash, and the result must not double it.
    EXPECT_EQ(desktop.opened[0],
        "https://faturas.exemplo/api/invoice/render/"
            + servidor("SELECT ATEBOLETOID FROM ATESERVICO WHERE ATECODIGO = 2").toString());
    // The address is shared by the program, so it is cleared for the tests that follow.
    DefineEnderecoFaturas({});
}

// The request's dialog is a row dialog: leaving it any other way than "Gravar"
// drops the edit, and a change the server refuses stays in it.
TEST_F(Solicitacoes, ARefusedRequestStaysInItsDialogAndLeavingItDiscards)
{
    TClientDataSet* s = cad->cdsAteServico;
    {
        // The close box (or Esc) leaves without saving what was changed.
        Edicao e(*cad, 1);
        // The request is stored with status 1, so a 4 that survived the closing would be seen in
        // the checks below.
        s->FieldByName("ATESTATUS")->SetAsInteger(4);
        e.f.close();
        EXPECT_NE(s->State(), qv::data::DataSetState::Edit);
        // Leaving edit mode is not enough: a change posted to the dataset but not sent would still
        // count here and could go out with a later save.
        EXPECT_EQ(s->ChangeCount(), 0);
        EXPECT_EQ(s->FieldByName("ATESTATUS")->AsInteger(), 1);
        EXPECT_EQ(servidor("SELECT ATESTATUS FROM ATESERVICO WHERE ATECODIGO = 1").toInt(), 1);
    }
    Edicao e(*cad, 2);
    TfrmAteServicoManut& f = e.f;
    s->FieldByName("ATESTATUS")->SetAsInteger(3);
    // Meanwhile the request was removed on the server.
    server->db().exec(QStringLiteral("DELETE FROM ATESERVICODETALHE WHERE ATECODIGO = ?"), {2});
    // The items go before their request, so that no item is left pointing to a request that is
    // gone.
    server->db().exec(QStringLiteral("DELETE FROM ATESERVICO WHERE ATECODIGO = ?"), {2});
    const int antes = msgs.count();
    // The update finds no record on the server, so it is refused. The dialog must not close as if
    // it had saved.
    f.btnGravarClick(nullptr);
    EXPECT_NE(f.ModalResult(), qv::ui::mrOk);
    EXPECT_TRUE(f.isVisible());
    EXPECT_GT(msgs.count(), antes); // the server's reason was shown
    EXPECT_EQ(s->FieldByName("ATESTATUS")->AsInteger(), 3); // kept in the dialog
    EXPECT_GT(s->ChangeCount(), 0);
    // Cancelling also drops the change that the refused save left pending, not just the edit in
    // course.
    f.btnCancelarClick(nullptr);
    EXPECT_EQ(s->ChangeCount(), 0);
    EXPECT_NE(s->State(), qv::data::DataSetState::Edit);
}

// Saves a picture of each screen to the output folder. It checks that the pictures were written,
// not what they show.
TEST_F(Solicitacoes, Screenshots)
{
    const QString dir = qv::testing::outputDir(QStringLiteral("solicitacoes"));
    TfrmSolicitacaoCliente lista;
    lista.show();
    EXPECT_TRUE(qv::ui::SaveScreenshot(&lista, dir + "/solicitacao_cliente.png"));
    TfrmSolicitacaoClienteManut& f = abreResposta(lista, 1);
    f.mmResolucao->setPlainText("A segunda via foi enviada pelo portal.");
    EXPECT_TRUE(qv::ui::SaveScreenshot(&f, dir + "/solicitacao_cliente_manut.png"));
    TfrmConfirmaSenhaEmail senha;
    // The dialog is shown by itself here, not through `Pede`, so its account is filled in by hand.
    senha.lblConta->setText("atendimento@demonstracao.example");
    senha.show();
    EXPECT_TRUE(qv::ui::SaveScreenshot(&senha, dir + "/confirma_senha_email.png"));

    TfrmAteServicoCadastro busca;
    busca.show();
    busca.edtDataInicial->SetDate(QDate(2026, 12, 1));
    busca.edtDataFinal->SetDate(QDate(2026, 12, 31));
    busca.btnPesquisarClick();
    EXPECT_TRUE(qv::ui::SaveScreenshot(&busca, dir + "/ateservico_cadastro.png"));
    Edicao e(*cad, 2);
    EXPECT_TRUE(qv::ui::SaveScreenshot(&e.f, dir + "/ateservico_manut_informacoes.png"));
    // The payment page is a tab of the same dialog, so it takes a second picture.
    e.f.pcDados->SetActivePage(e.f.tsPagamento);
    EXPECT_TRUE(qv::ui::SaveScreenshot(&e.f, dir + "/ateservico_manut_pagamento.png"));
}

// ---------------------------------------------------------------------------
// The answer's e-mail through the whole path: the user register's SMTP server
// and account, the installation's port and CA bundle, the SMTP client, and the
// stand-in program writing what it received to its folder.

using qvtest::Ambiente;

// Runs `passo` on the password dialog once it shows modally; a dialog the step
// left open is closed so that a failure never hangs the test.
void quandoPedirSenha(std::function<void(TfrmConfirmaSenhaEmail&)> passo, bool* apareceu)
{
    // Shared, because the function is copied into each timer and the copies must count together.
    auto tentativas = std::make_shared<int>(0);
    auto tenta = std::make_shared<std::function<void()>>();
    *tenta = [passo, tentativas, tenta, apareceu] {
        // The dialog runs its own event loop, and the timer fires inside it. That is how the step
        // reaches a dialog while the call that opened it is still waiting.
        if (auto* d = qobject_cast<TfrmConfirmaSenhaEmail*>(QApplication::activeModalWidget())) {
            *apareceu = true;
            // Becomes null if the step's closing deletes the dialog, so the check below never
            // touches a deleted object.
            QPointer<TfrmConfirmaSenhaEmail> vivo(d);
            passo(*d);
            if (vivo && vivo->isVisible()) {
                ADD_FAILURE() << "o diálogo de senha ficou aberto";
                static_cast<QDialog*>(vivo.data())->done(QDialog::Rejected);
            }
            return;
        }
        // Looks up to 500 times, 10 ms apart, about five seconds in all. After that it gives up
        // and `*apareceu` stays as the caller set it.
        if (++*tentativas < 500)
            QTimer::singleShot(10, *tenta);
    };
    // Nothing runs yet: the first look waits for an event loop. The caller can therefore arm this
    // first and then make the call that blocks.
    QTimer::singleShot(0, *tenta);
}

const QString kConta = QStringLiteral("atendimento@demonstracao.example");
const QString kSenhaConta = QStringLiteral("s3nha-da-c0nta");

// Same data and forms as the base fixture, but with its two doubles taken out: the password goes
// through the real dialog and the mail through the SMTP client to a separate program.
class SolicitacoesSmtp : public Solicitacoes {
protected:
    void SetUp() override
    {
        // Runs first because it installs the doubles that the next lines replace; in the other
        // order they would stay in force.
        Solicitacoes::SetUp();
        DefineEnvioEmail({}); // the SMTP client itself
        // The password comes from the real dialog.
        TfrmSolicitacaoClienteManut::PedeSenha()
            = [](const QString& c, QString& s) { return TfrmConfirmaSenhaEmail::Pede(c, s); };
        // The machine running the tests may have its own SMTP settings. They are removed, so the
        // host comes from the user register and the port from what the test starts.
        for (const char* v : {"QUILVANE_SMTP_HOST", "QUILVANE_SMTP_PORTA", "QUILVANE_SMTP_USUARIO",
                 "QUILVANE_SMTP_SENHA", "QUILVANE_SMTP_REMETENTE", "QUILVANE_SMTP_NOME_REMETENTE"})
            ambiente.limpa(v);
        ambiente.define("QUILVANE_CA_BUNDLE", testca("ca.pem"));
        // The answering user's account in the user register; the server's name
        // matches the test certificate.
        server->db().exec(
            QStringLiteral("UPDATE USUARIO SET USUSERVERSMTP = ?, USUUSUARIOEMAIL = ?, USUPEDIRSENHAEMAIL = 1 "
                           "WHERE USUCODIGO = 1"),
            {QStringLiteral("localhost"), kConta});
    }

    static QString testca(const char* arquivo)
    {
        return qv::testing::sourceDir() + QStringLiteral("/server/testca/") + QLatin1String(arquivo);
    }

    // The stand-in program on a free port, which the installation's port setting then names.
    std::unique_ptr<qv::standin::SmtpStandinProcesso> iniciaSmtp(bool startTls)
    {
        qv::standin::SmtpStandinProcesso::Opcoes o;
        o.programa = qv::testing::binaryDir() + QStringLiteral("/bin/quilvane-smtp-standin");
        o.certFile = testca("server.pem");
        o.keyFile = testca("server.key");
        // When false, the server does not announce STARTTLS, which the refusal test needs.
        o.ofereceStartTls = startTls;
        o.usuario = kConta;
        o.senha = kSenhaConta;
        auto p = std::make_unique<qv::standin::SmtpStandinProcesso>(o);
        // A program that did not start is reported here and returned as null; the tests check the
        // pointer before they go on.
        if (!p->inicia()) {
            ADD_FAILURE() << p->erro().toStdString();
            return nullptr;
        }
        // The port is known only once the program is running. Each start overwrites the setting,
        // so sendings go to the server started last.
        ambiente.define("QUILVANE_SMTP_PORTA", QString::number(p->porta()));
        return p;
    }

    // "Gravar" with the password typed in the dialog and confirmed with Enter
    // (or the dialog closed without it when `cancela`).
    void grava(TfrmSolicitacaoClienteManut& f, bool cancela = false)
    {
        bool apareceu = false;
        // Armed before the click: "Gravar" does not return while the password dialog is open.
        quandoPedirSenha(
            [cancela](TfrmConfirmaSenhaEmail& d) {
                EXPECT_EQ(d.lblConta->text(), QStringLiteral("Conta: ") + kConta);
                if (cancela) {
                    // The password is filled in before the closing, so a form that looked at the
                    // text and not at the dialog's result would send and be caught.
                    d.edtSenha->setText(kSenhaConta); // typed, then the window closed
                    d.close();
                    return;
                }
                d.edtSenha->setFocus();
                QTest::keyClicks(d.edtSenha, kSenhaConta);
                QTest::keyClick(d.edtSenha, Qt::Key_Return);
            },
            &apareceu);
        f.btnGravarClick();
        // Without this check, a form that never asked would go unnoticed, since the checks on the
        // dialog would simply not run.
        EXPECT_TRUE(apareceu) << "the password was not asked";
    }

    // The status stored on the server: 1 while the request is open, 2 once it is answered.
    int status(int solCodigo)
    {
        return servidor(QStringLiteral("SELECT SOLSTATUS FROM SOLICITACAOCLIENTE WHERE SOLCODIGO = ?"), {solCodigo})
            .toInt();
    }

    Ambiente ambiente;
};

TEST_F(SolicitacoesSmtp, TheAnswersReachTheServerOverStartTlsWithSenderRecipientSubjectAndBody)
{
    auto smtp = iniciaSmtp(true);
    ASSERT_TRUE(smtp);
    TfrmSolicitacaoCliente lista;
    lista.show();
    TfrmSolicitacaoClienteManut& f = abreResposta(lista, 1);
    // Two lines, to see that a line break inside the answer survives the sending.
    f.mmResolucao->setPlainText("A segunda via foi enviada pelo portal.\nConfira a área de documentos.");
    grava(f);
    ASSERT_EQ(status(1), 2) << msgs.texts().join('|').toStdString();
    abreResposta(lista, 2).mmResolucao->setPlainText("Agenda aberta para 06/01.");
    grava(f);
    ASSERT_EQ(status(2), 2) << msgs.texts().join('|').toStdString();

    ASSERT_TRUE(smtp->esperaMensagens(2));
    const QList<qv::standin::Eml> emails = smtp->mensagens();
    ASSERT_EQ(emails.size(), 2);
    struct Esperado {
        const char* para;
        const char* corpo;
    };
    const Esperado esperados[] = {
        {"carla.mendes@metalurgica.example",
            "Sua solicitação número 1 já foi atendida. Segue a resolução.\n"
            "A segunda via foi enviada pelo portal.\nConfira a área de documentos."},
        {"rafael.souza@transportesmodelo.example",
            "Sua solicitação número 2 já foi atendida. Segue a resolução.\nAgenda aberta para 06/01."},
    };
    // The messages are compared by position, so they must come in the order in which they were
    // sent.
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(emails[i].arquivo.toStdString());
        const qv::standin::Eml& e = emails[i];
        EXPECT_EQ(e.enderecos("From"), QStringList{kConta});
        EXPECT_EQ(e.enderecos("To"), QStringList{QString::fromUtf8(esperados[i].para)}); // only their own
        EXPECT_TRUE(e.enderecos("Cc").isEmpty());
        EXPECT_EQ(e.cabecalho("Subject"), "Solicitação do Sistema da Web Atendida");
        // Compared with plain line feeds, while the double in the first test saw the CRLF the form
        // puts after its sentence.
        EXPECT_EQ(e.texto, QString::fromUtf8(esperados[i].corpo));
        EXPECT_TRUE(e.anexos.isEmpty());
    }
}

// No host in the user register nor in the installation's settings: nothing has a
// built-in value, so the sending says so; a server that does not offer STARTTLS
// is refused before the account is sent. Either way the request stays open with
// the typed answer, which then goes once a proper server is there.
TEST_F(SolicitacoesSmtp, AServerWithoutStartTlsOrWithoutHostIsRefusedAndTheAnswerIsKept)
{
    // Started before both cases, so the port setting names it in each. It must still have no
    // message at the end.
    auto semTls = iniciaSmtp(false);
    ASSERT_TRUE(semTls);
    TfrmSolicitacaoCliente lista;
    lista.show();
    TfrmSolicitacaoClienteManut& f = abreResposta(lista, 2);
    const QString resposta = QStringLiteral("Agenda aberta para 06/01.");
    f.mmResolucao->setPlainText(resposta);

    struct Caso {
        const char* nome;
        const char* host; // the user register's SMTP server
        const char* motivo; // in the error box
    };
    // The order matters: the second case leaves "localhost" in the user register, and the sending
    // after the loop needs that host.
    const Caso casos[] = {
        {"no host anywhere", "", "O servidor de e-mail (SMTP) não foi informado nas configurações."},
        {"no STARTTLS", "localhost", "não oferece conexão segura (STARTTLS)"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        // Changed while the form is open, so the account has to be read again at each sending and
        // not kept from when the form was opened.
        server->db().exec(
            QStringLiteral("UPDATE USUARIO SET USUSERVERSMTP = ? WHERE USUCODIGO = 1"), {QString::fromUtf8(c.host)});
        // Cleared, so that the last message belongs to this case and not to the one before.
        msgs.clear();
        // `grava` also requires the password dialog, so it is asked even when there is no host and
        // the sending is bound to fail.
        grava(f);
        ASSERT_FALSE(msgs.texts().isEmpty());
        EXPECT_TRUE(msgs.last().text.startsWith("Não foi possível enviar o email")) << msgs.last().text.toStdString();
        EXPECT_TRUE(msgs.last().text.contains(QString::fromUtf8(c.motivo))) << msgs.last().text.toStdString();
        // The error text comes from the sending, which knows the password; it must not end up on
        // the screen.
        EXPECT_FALSE(msgs.last().text.contains(kSenhaConta));
        EXPECT_EQ(msgs.last().caption, "Atenção");
        EXPECT_EQ(status(2), 1);
        // The time of the answer stays empty too, so no part of it was recorded before the sending
        // failed.
        EXPECT_TRUE(servidor("SELECT SOLDATAHORARESOLUCAO FROM SOLICITACAOCLIENTE WHERE SOLCODIGO = 2").isNull());
        EXPECT_TRUE(f.isVisible());
        EXPECT_EQ(f.mmResolucao->toPlainText(), resposta);
    }
    EXPECT_TRUE(semTls->mensagens().isEmpty());

    // A server with STARTTLS: the kept answer goes, and only now is it answered.
    auto smtp = iniciaSmtp(true);
    ASSERT_TRUE(smtp);
    // Starting the second server moved the port setting to it, and nothing is typed again: what
    // goes is the answer the two failures left in the form.
    grava(f);
    ASSERT_TRUE(smtp->esperaMensagens(1)) << msgs.texts().join('|').toStdString();
    EXPECT_TRUE(smtp->mensagens().value(0).texto.endsWith(resposta));
    EXPECT_EQ(status(2), 2);
    EXPECT_TRUE(semTls->mensagens().isEmpty());
}

TEST_F(SolicitacoesSmtp, ACancelledPasswordDialogSendsAndRecordsNothing)
{
    // This server would accept the message, so only the cancelling can explain that nothing
    // arrives.
    auto smtp = iniciaSmtp(true);
    ASSERT_TRUE(smtp);
    TfrmSolicitacaoCliente lista;
    lista.show();
    TfrmSolicitacaoClienteManut& f = abreResposta(lista, 1);
    f.mmResolucao->setPlainText("A segunda via foi enviada pelo portal.");
    // Leaves just the messages of this attempt for the loop below.
    msgs.clear();
    grava(f, true);
    EXPECT_EQ(status(1), 1);
    EXPECT_TRUE(servidor("SELECT SOLRESOLUCAO FROM SOLICITACAOCLIENTE WHERE SOLCODIGO = 1").toString().isEmpty());
    EXPECT_TRUE(f.isVisible());
    EXPECT_EQ(f.mmResolucao->toPlainText(), "A segunda via foi enviada pelo portal.");
    // Cancelling is the user's own choice and must not be reported as a failed sending.
    for (const QString& t : msgs.texts())
        EXPECT_FALSE(t.startsWith("Não foi possível enviar o email")) << t.toStdString();
    // The sending is synchronous: had anything gone, it would be in the folder by now.
    EXPECT_FALSE(smtp->esperaMensagens(1, 300));
}

} // namespace
