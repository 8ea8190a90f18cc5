// The users register, its núcleo dialog and search, "Minhas Configurações" and
// the access history, through the screens against the stand-in server; and the
// server's own refusals of a client that skips the screens.
#include "admin_test_support.h"

#include "core/admin/grupoacesso.h"
#include "core/admin/historicoacesso.h"
#include "core/admin/usuariocadastro.h"
#include "core/admin/usuariomanut.h"
#include "core/admin/usuarionucleo.h"
#include "core/datamodules/ArqCadastroGeral.h"
#include "core/datamodules/ArqConsulta.h"
#include "core/registro/telas.h"
#include "platform/data/dataset.h"
#include "platform/ui/controls.h"
#include "platform/ui/dbcontrols.h"
#include "platform/ui/dbgrid.h"
#include "platform/ui/pagecontrol.h"
#include "platform/ui/screenshot.h"

#include <QComboBox>
#include <QLabel>
#include <QTest>

using admintest::AdminTest;
using qv::data::TClientDataSet;

namespace {

// Only a QLineEdit is emptied first, so a second call replaces the text: "mari" then "maria" gives
// "maria", not "marimaria". In another kind of widget the cast yields null and the keys add to
// what is there.
void digita(QWidget* w, const QString& texto)
{
    w->setFocus();
    if (auto* e = qobject_cast<QLineEdit*>(w))
        e->clear();
    QTest::keyClicks(w, texto);
}

// Leaves a box as the user does (its exit check runs).
void sai(QWidget* w)
{
    // The event is built by hand because a button's click() does not move the focus, so pressing
    // "Gravar" from a test would not make the box lose it. sendEvent delivers at once, so messages
    // raised by the exit check can be read as soon as this returns.
    QFocusEvent fora(QEvent::FocusOut, Qt::TabFocusReason);
    QApplication::sendEvent(w, &fora);
}

QString saida()
{
    return qv::testing::outputDir(QStringLiteral("admin"));
}

} // namespace

// Fixture with the users register open for a logged user. The extra rows are inserted before the
// login and the form is created after it, so both already find the second núcleo and Ana.
class UsuariosTest : public AdminTest {
public:
    void SetUp() override
    {
        // Has to run first: the inserts below already go through app->db().
        AdminTest::SetUp();
        // A second núcleo of the customer with two posts.
        app->db().exec(
            QStringLiteral("INSERT INTO NUCLEO (NUCCODIGO, CLICODIGO, NUCRAZAOSOCIAL, NUCFANTASIA, NUCATIVO) "
                           "VALUES (2, 1, 'Núcleo Norte - Demonstração', 'Demonstração Norte', 1)"));
        // Both posts belong to núcleo 2. The núcleo test activates 22 and leaves 21 alone, to tell
        // the chosen post from the other.
        app->db().exec(QStringLiteral("INSERT INTO PATENDIMENTO (PATCODIGO, NUCCODIGO, PATNOME, PATATIVO) VALUES "
                                      "(21, 2, 'Recepção Norte', 1), (22, 2, 'Coleta Norte', 1)"));
        // Ana is the "other user" of the duplicate checks: her login, her CPF and her name in the
        // messages come from this row.
        app->db().exec(
            QStringLiteral("INSERT INTO USUARIO (USUCODIGO, CLICODIGO, GRUCODIGO, TRACODIGO, USUNOME, USULOGIN, "
                           "USUATIVO, USUCPF) VALUES (30, 1, 1, 1, 'Ana Gerente', 'gerente', 1, '52998224725')"));
        // A failed login ends SetUp here and the test body is not run. TearDown still is, with f
        // null, which reset() accepts.
        ASSERT_TRUE(entra());
        f = std::make_unique<TfrmUsuarioCadastro>();
        f->show();
        QApplication::processEvents();
    }
    void TearDown() override
    {
        // Without this the form would be destroyed with the fixture object, after the base
        // TearDown had already run.
        f.reset();
        AdminTest::TearDown();
    }
    // Picks a group in the group search.
    void escolheGrupo(const QString& nome)
    {
        // The handler is set before the click because the search opens from within it. EXPECT,
        // unlike ASSERT, goes on after a failure, so OK is pressed and the search is not left
        // waiting.
        quandoAbrir<TfrmGrupoAcessoPesquisa>([nome](TfrmGrupoAcessoPesquisa* p) {
            EXPECT_TRUE(p->dsDados->DataSet()->Locate(QStringLiteral("GRUNOME"), nome));
            p->btnOK->click();
        });
        f->btnGrupoAcesso->click();
    }
    // A new user with the given login, all else valid.
    void preencheNovo(const QString& login)
    {
        // Leaves the form in insertion with nothing saved; the caller presses "Gravar". The exit
        // from the password box is part of the filling, since that is when the password is hashed.
        f->btnIncluir->click();
        digita(f->edtNome, QStringLiteral("Maria Souza"));
        digita(f->edtLogin, login);
        digita(f->edtSenha, QStringLiteral("Senha2024"));
        sai(f->edtSenha);
        escolheGrupo(QStringLiteral("Administradores"));
    }
    // Created in SetUp after the login and released in TearDown, so a test body can use it without
    // a null check.
    std::unique_ptr<TfrmUsuarioCadastro> f;
};

// "Gravar" stops at the first rule broken, so the fields are filled one at a time and each press
// meets the next rule: name, login, password, group. The row saved then serves as the reference
// for the two edits at the end.
TEST_F(UsuariosTest, NewUserIsValidatedAndSavedInactiveWithItsNucleoAndHashedPassword)
{
    f->btnIncluir->click();
    EXPECT_EQ(f->pcUsuario->ActivePage(), f->tsDadosCadastrais);
    // A new user starts with one núcleo already counted, before anything is saved; it is the
    // USUNUCLEO row for núcleo 1 checked after the save.
    EXPECT_EQ(f->lblNucleos->text(), QStringLiteral("Usuário em (1) Núcleo(s)."));
    caixas.clear();
    f->btnGravar->click();
    EXPECT_EQ(caixas.last().text, QStringLiteral("Nome do Usuário Inválido!"));
    digita(f->edtNome, QStringLiteral("Maria Souza"));
    // Four characters are refused, five pass.
    digita(f->edtLogin, QStringLiteral("mari"));
    f->btnGravar->click();
    EXPECT_EQ(caixas.last().text, QStringLiteral("Login inválido, deve possuir no mínimo 5 caracteres!"));
    digita(f->edtLogin, QStringLiteral("maria"));
    // The login of another user: the server's text on leaving the box, and
    // "Gravar" stops there.
    digita(f->edtLogin, QStringLiteral("GERENTE"));
    caixas.clear();
    // "GERENTE" differs from the stored "gerente" only in case and must still be found as a
    // duplicate.
    sai(f->edtLogin);
    ASSERT_EQ(caixas.count(), 1);
    EXPECT_EQ(caixas.last().text, QStringLiteral("Login já cadastrado para o usuário Ana Gerente. Verifique!"));
    f->btnGravar->click();
    EXPECT_EQ(caixas.last().text, QStringLiteral("Login já cadastrado para o usuário Ana Gerente. Verifique!"));
    digita(f->edtLogin, QStringLiteral("maria"));
    // A CPF of another user: the server's text on leaving the box.
    digita(f->edtCPF, QStringLiteral("52998224725"));
    caixas.clear();
    sai(f->edtCPF);
    ASSERT_EQ(caixas.count(), 1);
    EXPECT_EQ(caixas.last().text, QStringLiteral("CPF já cadastrado para o usuário Ana Gerente. Verifique!"));
    // Both CPFs have correct check digits, so only the duplicate can explain the message above.
    // For this one the weighted sums are 162 and 204, and 1620 mod 11 = 3 and 2040 mod 11 = 5 give
    // the final 35.
    digita(f->edtCPF, QStringLiteral("11144477735"));
    // The password rule, then the group.
    caixas.clear();
    // Password and group are both missing here. Exactly one box, mentioning the 8, shows that the
    // password is checked first and that the group is not reached.
    f->btnGravar->click();
    ASSERT_EQ(caixas.count(), 1);
    EXPECT_TRUE(caixas.last().text.contains(QStringLiteral("8")));
    digita(f->edtSenha, QStringLiteral("Senha2024"));
    sai(f->edtSenha);
    EXPECT_TRUE(f->edtSenha->text().isEmpty()); // hashed on entry: the text is not kept
    f->btnGravar->click();
    EXPECT_EQ(caixas.last().text, QStringLiteral("Grupo de Acesso inválido!"));
    escolheGrupo(QStringLiteral("Administradores"));
    // A discount limit above 100 becomes 0 with its message.
    f->chkVendedor->setChecked(true);
    EXPECT_TRUE(f->edtLimiteDesconto->isEnabled());
    digita(f->edtLimiteDesconto, QStringLiteral("150"));
    sai(f->edtLimiteDesconto);
    EXPECT_EQ(caixas.last().text, QStringLiteral("Não é possível informar um limite de desconto maior que 100%"));
    // The refused 150 is not cut down to 100: the field itself goes to 0, not just the text in the
    // box.
    EXPECT_EQ(dmArqCadastroGeral->cdsUsuario->FieldByName(QStringLiteral("USUVENDLIMITEDESCONTO"))->AsFloat(), 0.0);
    // No exit is sent by hand this time; the 15.0 read from USUARIO below shows that the value
    // still reaches the row.
    digita(f->edtLimiteDesconto, QStringLiteral("15"));
    EXPECT_TRUE(qv::ui::SaveScreenshot(f.get(), saida() + QStringLiteral("/usuario_manutencao.png")));
    f->pcUsuario->SetActivePage(f->tsConfiguracoes);
    digita(f->edtSenhaEmail, QStringLiteral("segredo-smtp"));
    EXPECT_TRUE(qv::ui::SaveScreenshot(f.get(), saida() + QStringLiteral("/usuario_configuracoes.png")));
    caixas.clear();
    f->btnGravar->click();
    // Going back to the list tab is the sign that the save went through. If it did not, the texts
    // of the boxes are printed to tell which rule stopped it.
    EXPECT_EQ(f->pcDadosGerais->ActivePage(), f->tsCadastro) << textos().join(QLatin1Char('\n')).toStdString();

    const QVariantList u = app->db()
                               .query(QStringLiteral("SELECT USUCODIGO, USUATIVO, USUSENHA, USUSALT, GRUCODIGO, "
                                                     "USUVENDLIMITEDESCONTO, USUMASTER, USUSENHAEMAIL FROM USUARIO "
                                                     "WHERE USULOGIN = 'maria'"))
                               .value(0);
    // value(0) gives an empty list when no row has the login, so this stops the test before the
    // indexes below, which follow the column order of the SELECT.
    ASSERT_EQ(u.size(), 8);
    const qint64 codigo = u[0].toLongLong();
    EXPECT_GT(codigo, 1);
    EXPECT_EQ(u[1].toInt(), 0); // stored inactive
    // The salt is not known beforehand, so the expected hash is computed again from the typed
    // password and the salt stored in the same row.
    EXPECT_EQ(u[2].toString(), qv::appserver::hashPassword(QStringLiteral("Senha2024"), u[3].toString()));
    EXPECT_EQ(u[4].toInt(), 1);
    EXPECT_EQ(u[5].toDouble(), 15.0);
    EXPECT_EQ(u[6].toInt(), 0);
    EXPECT_EQ(u[7].toString(), QStringLiteral("segredo-smtp"));
    EXPECT_EQ(
        valor(QStringLiteral("SELECT COUNT(*) FROM USUNUCLEO WHERE USUCODIGO = ? AND NUCCODIGO = 1"), {codigo}).toInt(),
        1);
    // Nothing secret stays on the client.
    TClientDataSet* cds = dmArqCadastroGeral->cdsUsuario;
    // Also leaves the cursor on Maria, which the "Alterar" below depends on. It is an ASSERT
    // because the null checks would otherwise look at another user's row.
    ASSERT_TRUE(cds->Locate(QStringLiteral("USULOGIN"), QStringLiteral("maria")));
    EXPECT_TRUE(cds->FieldByName(QStringLiteral("USUSENHA"))->IsNull());
    EXPECT_TRUE(cds->FieldByName(QStringLiteral("USUSALT"))->IsNull());
    EXPECT_TRUE(cds->FieldByName(QStringLiteral("USUSENHAEMAIL"))->IsNull());
    EXPECT_TRUE(qv::ui::SaveScreenshot(f.get(), saida() + QStringLiteral("/usuario_lista.png")));

    // Editing without touching the password keeps hash and salt; a new one
    // stores its hash with a new salt.
    f->btnAlterar->click();
    digita(f->edtNome, QStringLiteral("Maria Souza Lima"));
    f->btnGravar->click();
    EXPECT_EQ(valor(QStringLiteral("SELECT USUNOME FROM USUARIO WHERE USUCODIGO = ?"), {codigo}).toString(),
        QStringLiteral("Maria Souza Lima"));
    // The client's copy has password, salt and e-mail password null, as checked above. Saving only
    // a new name must not carry those nulls over the stored values.
    EXPECT_EQ(valor(QStringLiteral("SELECT USUSENHA FROM USUARIO WHERE USUCODIGO = ?"), {codigo}).toString(),
        u[2].toString());
    EXPECT_EQ(
        valor(QStringLiteral("SELECT USUSALT FROM USUARIO WHERE USUCODIGO = ?"), {codigo}).toString(), u[3].toString());
    EXPECT_EQ(valor(QStringLiteral("SELECT USUSENHAEMAIL FROM USUARIO WHERE USUCODIGO = ?"), {codigo}).toString(),
        QStringLiteral("segredo-smtp"));
    f->btnAlterar->click();
    digita(f->edtSenha, QStringLiteral("Outra2025"));
    sai(f->edtSenha);
    f->btnGravar->click();
    // Read again after the save: the old salt in u[3] would no longer reproduce the stored hash.
    const QString salt = valor(QStringLiteral("SELECT USUSALT FROM USUARIO WHERE USUCODIGO = ?"), {codigo}).toString();
    EXPECT_NE(salt, u[3].toString());
    EXPECT_EQ(valor(QStringLiteral("SELECT USUSENHA FROM USUARIO WHERE USUCODIGO = ?"), {codigo}).toString(),
        qv::appserver::hashPassword(QStringLiteral("Outra2025"), salt));
    EXPECT_TRUE(erros.isEmpty()) << erros.join(QLatin1Char('\n')).toStdString();
}

// Núcleos and companies are written as soon as their own buttons are used, without "Gravar" on the
// main form, so the database is queried right after each click.
TEST_F(UsuariosTest, NucleosPostsAndCompaniesOfAUser)
{
    preencheNovo(QStringLiteral("joao.silva"));
    f->btnGravar->click();
    const qint64 codigo
        = valor(QStringLiteral("SELECT USUCODIGO FROM USUARIO WHERE USULOGIN = 'joao.silva'")).toLongLong();
    ASSERT_GT(codigo, 1);
    // "Alterar" opens the current row, so the cursor is put on the new user first.
    ASSERT_TRUE(dmArqCadastroGeral->cdsUsuario->Locate(QStringLiteral("USUCODIGO"), codigo));
    f->btnAlterar->click();

    // A second núcleo, chosen in the núcleo search, with one of its posts.
    f->pcUsuario->SetActivePage(f->tsNucleos);
    // Two handlers are nested: this one runs inside the núcleo dialog and sets the one for the
    // search just before the button that opens it. The first "Gravar", with no núcleo chosen, must
    // leave the dialog open for the rest.
    quandoAbrir<TfrmUsuarioNucleoManut>([this](TfrmUsuarioNucleoManut* d) {
        EXPECT_TRUE(d->btnPesquisaNucleo->isEnabled());
        d->btnGravar->click();
        EXPECT_EQ(caixas.last().text, QStringLiteral("Informe o Núcleo de Serviços"));
        quandoAbrir<TfrmNucleoPesquisaGeral>([](TfrmNucleoPesquisaGeral* p) {
            EXPECT_TRUE(p->dsDados->DataSet()->Locate(QStringLiteral("NUCCODIGO"), 2));
            p->btnOK->click();
        });
        d->btnPesquisaNucleo->click();
        TClientDataSet* postos = dmArqCadastroGeral->DataSet(QStringLiteral("cdsUsuPAtendimento"));
        // Choosing núcleo 2 lists its two posts, 21 and 22, though the user has no link to either
        // yet.
        EXPECT_EQ(postos->RecordCount(), 2);
        ASSERT_TRUE(postos->Locate(QStringLiteral("PATCODIGO"), 22));
        // Marks post 22 straight in the dataset instead of through the grid. Post only ends the
        // edit on the client; the dialog's "Gravar" is what sends it.
        postos->Edit();
        postos->FieldByName(QStringLiteral("USUPATIVO"))->SetValue(1);
        postos->Post();
        EXPECT_TRUE(qv::ui::SaveScreenshot(d, saida() + QStringLiteral("/usuario_nucleo.png")));
        d->btnGravar->click();
    });
    f->btnIncNucleo->click();
    // Two rows: núcleo 1, given when the user was created, and núcleo 2, just added.
    EXPECT_EQ(valor(QStringLiteral("SELECT COUNT(*) FROM USUNUCLEO WHERE USUCODIGO = ?"), {codigo}).toInt(), 2);
    EXPECT_EQ(
        valor(QStringLiteral("SELECT USUPATIVO FROM USUPATENDIMENTO WHERE USUCODIGO = ? AND PATCODIGO = 22"), {codigo})
            .toInt(),
        1);
    // Counts only active rows, so it holds whether post 21 was stored as inactive or not stored at
    // all.
    EXPECT_EQ(
        valor(QStringLiteral(
                  "SELECT COUNT(*) FROM USUPATENDIMENTO WHERE USUCODIGO = ? AND PATCODIGO = 21 AND USUPATIVO = 1"),
            {codigo})
            .toInt(),
        0);
    EXPECT_EQ(dmArqCadastroGeral->DataSet(QStringLiteral("cdsUsuNucleo"))->RecordCount(), 2);
    // Leaving the maintenance tab and coming back refreshes the label, which must now count two.
    f->pcDadosGerais->SetActivePage(f->tsCadastro);
    f->pcDadosGerais->SetActivePage(f->tsManutencao);
    EXPECT_EQ(f->lblNucleos->text(), QStringLiteral("Usuário em (2) Núcleo(s)."));

    // Removing both núcleos: "Gravar" asks for one and shows the núcleos tab.
    TClientDataSet* nucleos = dmArqCadastroGeral->DataSet(QStringLiteral("cdsUsuNucleo"));
    // The exclusions below ask for confirmation, and this answers yes to them until the default is
    // put back at the end of the test.
    caixas.setDefaultAnswer(qv::Yes);
    f->pcUsuario->SetActivePage(f->tsNucleos);
    // Each click has to remove one row for the loop to end, which depends on the yes set above: 2,
    // 1, 0.
    while (!nucleos->IsEmpty())
        f->btnExcNucleo->click();
    EXPECT_EQ(valor(QStringLiteral("SELECT COUNT(*) FROM USUNUCLEO WHERE USUCODIGO = ?"), {codigo}).toInt(), 0);
    // The post links go together with their núcleos; nothing here removes them separately.
    EXPECT_EQ(valor(QStringLiteral("SELECT COUNT(*) FROM USUPATENDIMENTO WHERE USUCODIGO = ?"), {codigo}).toInt(), 0);
    f->btnExcNucleo->click();
    EXPECT_EQ(caixas.last().text, QStringLiteral("Nenhum Núcleo de Serviços selecionado. Verifique!"));
    f->btnGravar->click();
    EXPECT_EQ(caixas.last().text, QStringLiteral("Informe o Núcleo de Serviços do usuário !"));
    EXPECT_EQ(f->pcUsuario->ActivePage(), f->tsNucleos);

    // Companies: the search of the registry, one row per company.
    qv::core::RegistraRotinaValores(QStringLiteral("PesquisaEmpresa"), [](QVariantMap& e) {
        // Plays the part of the company search: fills in the chosen company and returns true as if
        // the user had confirmed. It gives company 1 on each call, so the second inclusion below
        // is a duplicate.
        e.insert(QStringLiteral("EMPCODIGO"), 1);
        e.insert(QStringLiteral("EMPRAZAOSOCIAL"), QStringLiteral("Metalúrgica Exemplo Ltda"));
        return true;
    });
    f->pcUsuario->SetActivePage(f->tsEmpresas);
    f->btnIncEmpresa->click();
    // The link is already stored although the last "Gravar" of the main form was refused.
    EXPECT_EQ(valor(QStringLiteral("SELECT COUNT(*) FROM USUEMPRESA WHERE USUCODIGO = ? AND EMPCODIGO = 1"), {codigo})
                  .toInt(),
        1);
    EXPECT_EQ(f->grdEmpresas->Texto(0, QStringLiteral("EMPRAZAOSOCIAL")), QStringLiteral("Metalúrgica Exemplo Ltda"));
    f->btnIncEmpresa->click();
    EXPECT_EQ(caixas.last().text, QStringLiteral("Empresa já informada. Verifique!"));
    f->btnExcEmpresa->click();
    EXPECT_EQ(caixas.last().text, QStringLiteral("Confirma a exclusão do relacionamento entre Empresa e Usuário ?"));
    EXPECT_EQ(valor(QStringLiteral("SELECT COUNT(*) FROM USUEMPRESA WHERE USUCODIGO = ?"), {codigo}).toInt(), 0);
    caixas.setDefaultAnswer(qv::NoButton);
    EXPECT_TRUE(erros.isEmpty()) << erros.join(QLatin1Char('\n')).toStdString();
}

TEST_F(UsuariosTest, SearchFiltersByGroupAndMyConfigurationsAndHistoryShowTheLoggedUser)
{
    app->db().exec(QStringLiteral("INSERT INTO GRUPOACESSO (GRUCODIGO, CLICODIGO, GRUNOME) VALUES (5, 1, 'Vendas')"));
    // Ana was created in group 1, "Administradores". Moving her to 5 takes her out of the filtered
    // search, which would otherwise find three users instead of two.
    app->db().exec(QStringLiteral("UPDATE USUARIO SET GRUCODIGO = 5 WHERE USUCODIGO = 30"));
    f->btnPesquisar->click();
    // The demo administrator, the demo reception user, the two demo sellers and Ana.
    EXPECT_EQ(dmArqCadastroGeral->cdsUsuario->RecordCount(), 5);
    EXPECT_EQ(f->cxGridDados->Texto(0, QStringLiteral("GRUNOME")), QStringLiteral("Administradores"));
    // findText gives -1 when the group is not in the list. That would leave nothing selected, and
    // the count of two below would show it.
    f->cbxGrupoAcesso->setCurrentIndex(f->cbxGrupoAcesso->findText(QStringLiteral("Administradores")));
    f->btnPesquisar->click();
    EXPECT_EQ(dmArqCadastroGeral->cdsUsuario->RecordCount(), 2);
    EXPECT_FALSE(f->btnExcluir->isVisible());
    f->Close();

    {
        TfrmUsuarioManut m;
        // Set before ShowModal, which does not return until the dialog closes; the final "Gravar"
        // in the handler is what closes it.
        quandoAbrir<TfrmUsuarioManut>([this](TfrmUsuarioManut* d) {
            // No user is passed to the dialog: it must find the logged one by itself, with login
            // and password locked.
            EXPECT_EQ(d->edtLogin->text(), QStringLiteral("demo"));
            EXPECT_FALSE(d->edtLogin->isEnabled());
            EXPECT_FALSE(d->edtSenha->isEnabled());
            d->edtNome->setFocus();
            d->edtNome->selectAll();
            QTest::keyClick(d->edtNome, Qt::Key_Delete);
            d->btnGravar->click();
            EXPECT_EQ(caixas.last().text, QStringLiteral("Nome do Usuário Inválido!"));
            EXPECT_TRUE(d->isVisible());
            digita(d->edtNome, QStringLiteral("Administrador Demo"));
            d->edtAssinatura->setFocus();
            QTest::keyClicks(d->edtAssinatura, QStringLiteral("Dr. Demo - CRM 12345"));
            EXPECT_TRUE(qv::ui::SaveScreenshot(d, saida() + QStringLiteral("/minhas_configuracoes.png")));
            d->btnGravar->click();
        });
        m.ShowModal();
    }
    EXPECT_EQ(valor(QStringLiteral("SELECT USUNOME FROM USUARIO WHERE USUCODIGO = 1")).toString(),
        QStringLiteral("Administrador Demo"));
    // Looks for a part of the text only, because the keys were added to whatever the signature box
    // already held.
    EXPECT_TRUE(valor(QStringLiteral("SELECT USUASSINATURA FROM USUARIO WHERE USUCODIGO = 1"))
                    .toString()
                    .contains(QStringLiteral("CRM 12345")));

    TfrmHistoricoAcesso h;
    h.show();
    QApplication::processEvents();
    // The login made in SetUp is enough for one entry. The total is not fixed, so only a minimum
    // is required.
    EXPECT_GE(modulo->cdsAutUsuHistorico->RecordCount(), 1);
    EXPECT_EQ(h.grdHistorico->Texto(0, QStringLiteral("AUTHISTORICO")), QStringLiteral("Acesso autorizado"));
    EXPECT_TRUE(qv::ui::SaveScreenshot(&h, saida() + QStringLiteral("/historico_acesso.png")));
    EXPECT_TRUE(erros.isEmpty()) << erros.join(QLatin1Char('\n')).toStdString();
}

// Edits the dataset directly and sends it with ApplyUpdates, so no check of the form runs and each
// refusal has to come from the server.
TEST_F(UsuariosTest, ServerRefusesUserRowsThatSkipTheScreen)
{
    TClientDataSet* u = dmArqCadastroGeral->cdsUsuario;
    // The dataset is closed so that Open fetches the rows again with the customer set in the
    // parameter.
    u->Close();
    u->Params().ParamByName(QStringLiteral("CLICODIGO")).SetValue(1);
    u->Open();
    // One column changed to one value, with a piece of the expected refusal. It is searched for
    // within the messages, so it need not be the whole text.
    struct Caso {
        const char* campo;
        QVariant valor;
        const char* recusa;
    };
    // The own record of the logged user (the demo administrator).
    const Caso casos[] = {
        {"USULOGIN", QStringLiteral("abcd"), "Login inválido, deve possuir no mínimo 5 caracteres!"},
        {"USUVENDLIMITEDESCONTO", 150.0, "Não é possível informar um limite de desconto maior que 100%"},
        {"USUVENDLIMITEDESCONTO", 50.0, "Não é permitido aumentar o próprio limite de desconto."},
        {"GRUCODIGO", 2, "Não é permitido alterar o próprio Grupo de Acesso."},
        {"USUSENHA", QStringLiteral("senha-em-claro"), "A senha do usuário deve chegar ao servidor criptografada"},
        {"USUNOME", QStringLiteral("  "), "Nome do Usuário Inválido!"},
        {"USUMASTER", 0, "O indicador de usuário master não é alterado por este cadastro."},
    };
    // The two discount cases meet different rules: 150 is above the 100% ceiling, while 50 is
    // within it and is refused only because the user is raising his own limit.
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.campo);
        // Looked up again on each pass, since the rules on the own group and limit apply only to
        // the logged user's row.
        ASSERT_TRUE(u->Locate(QStringLiteral("USUCODIGO"), 1));
        u->Edit();
        u->FieldByName(QLatin1String(c.campo))->SetValue(c.valor);
        u->Post();
        caixas.clear();
        // The argument is the number of errors tolerated and the result is the number found: 1
        // means that the single changed row was refused.
        EXPECT_EQ(u->ApplyUpdates(0), 1);
        EXPECT_TRUE(textos().join(QLatin1Char('\n')).contains(QString::fromUtf8(c.recusa)))
            << textos().join(QLatin1Char('\n')).toStdString();
        // Drops the refused change. Otherwise it would stay pending and go up with the next case,
        // and "abcd" could be refused again in place of the rule under test.
        u->CancelUpdates();
    }
    EXPECT_EQ(
        valor(QStringLiteral("SELECT USULOGIN FROM USUARIO WHERE USUCODIGO = 1")).toString(), QStringLiteral("demo"));
    // Users are never deleted.
    ASSERT_TRUE(u->Locate(QStringLiteral("USUCODIGO"), 1));
    // Removes the row only from the client's copy; the server sees the deletion in ApplyUpdates
    // and refuses it. CancelUpdates then brings the row back, and the count is taken from the
    // database.
    u->Delete();
    caixas.clear();
    EXPECT_EQ(u->ApplyUpdates(0), 1);
    u->CancelUpdates();
    EXPECT_EQ(valor(QStringLiteral("SELECT COUNT(*) FROM USUARIO WHERE USUCODIGO = 1")).toInt(), 1);
}
