// Master-user consent and the reason of a guarded change, through the dialogs
// against the stand-in server.
#include "admin_test_support.h"
#include "platform/sys/clock.h"

#include "core/admin/administracao.h"
#include "core/admin/usuariomaster.h"
#include "core/contratos/administracao.h"
#include "core/datamodules/ArqCadastroGeral.h"
#include "platform/data/dataset.h"
#include "platform/ui/controls.h"
#include "platform/ui/dbcontrols.h"
#include "platform/ui/screenshot.h"

#include <QTest>

using admintest::AdminTest;

namespace {

void teclaEnter(QWidget* w)
{
    QTest::keyClick(w, Qt::Key_Return);
}

} // namespace

TEST_F(AdminTest, MasterUserConsentIsAskedEachTimeAndTheServerDecides)
{
    ASSERT_TRUE(entra());
    ASSERT_EQ(Sessao.NucCodigo, 1);
    // Accepted: the login typed in lower case goes up as upper case; Enter in an
    // empty password shows "Login Inválido!" and asks nothing.
    quandoAbrir<TfrmAutenticaUsuMaster>([this](TfrmAutenticaUsuMaster* f) {
        f->edtUsuario->setFocus();
        QTest::keyClicks(f->edtUsuario, QStringLiteral("demo"));
        EXPECT_EQ(f->edtUsuario->text(), QStringLiteral("DEMO"));
        teclaEnter(f->edtUsuario);
        EXPECT_EQ(f->focusWidget(), f->edtSenha);
        teclaEnter(f->edtSenha);
        EXPECT_EQ(caixas.last().text, QStringLiteral("Login Inválido!"));
        EXPECT_EQ(caixas.last().caption, QStringLiteral("Atenção"));
        EXPECT_TRUE(f->isVisible());
        qv::ui::SaveScreenshot(
            f, qv::testing::outputDir(QStringLiteral("admin")) + QStringLiteral("/autentica_master.png"));
        QTest::keyClicks(f->edtSenha, QStringLiteral("demo123"));
        teclaEnter(f->edtSenha);
    });
    EXPECT_TRUE(AutenticaUsuarioMaster());
    EXPECT_EQ(Sessao.MestreCodigo, QStringLiteral("1"));
    EXPECT_EQ(Sessao.MestreNome, QStringLiteral("Usuário Demonstração"));
    EXPECT_FALSE(Sessao.MestreAutenticado);
    EXPECT_EQ(frmAutenticaUsuMaster, nullptr);

    // The next guarded change asks again; a wrong password gets the server's text
    // and one attempt only. The master named by the last consent stays named.
    caixas.clear();
    quandoAbrir<TfrmAutenticaUsuMaster>([](TfrmAutenticaUsuMaster* f) {
        f->edtUsuario->setText(QStringLiteral("DEMO"));
        f->edtSenha->setText(QStringLiteral("errada1"));
        f->btnAutentica->click();
    });
    EXPECT_FALSE(AutenticaUsuarioMaster());
    ASSERT_EQ(caixas.count(), 1);
    EXPECT_EQ(caixas.last().text, QStringLiteral("Login ou senha do usuário master inválidos!"));
    EXPECT_EQ(Sessao.MestreCodigo, QStringLiteral("1"));

    // A user who is not master of the núcleo is refused by the server.
    app->db().exec(QStringLiteral("UPDATE USUNUCLEO SET USNMASTER = 0 WHERE USUCODIGO = 1"));
    caixas.clear();
    quandoAbrir<TfrmAutenticaUsuMaster>([](TfrmAutenticaUsuMaster* f) {
        f->edtUsuario->setText(QStringLiteral("DEMO"));
        f->edtSenha->setText(QStringLiteral("demo123"));
        f->btnAutentica->click();
    });
    EXPECT_FALSE(AutenticaUsuarioMaster());
    EXPECT_EQ(caixas.last().text, QStringLiteral("Usuário não é master deste Núcleo de Serviços!"));
    // "Cancelar" asks nothing.
    caixas.clear();
    quandoAbrir<TfrmAutenticaUsuMaster>([](TfrmAutenticaUsuMaster* f) { f->btnCancelar->click(); });
    EXPECT_FALSE(AutenticaUsuarioMaster());
    EXPECT_EQ(caixas.count(), 0);
    EXPECT_TRUE(erros.isEmpty()) << erros.join(QLatin1Char('\n')).toStdString();
}

TEST_F(AdminTest, ReasonIsRecordedWithTheMovementOnlyWhenTheServerTakesIt)
{
    ASSERT_TRUE(entra());
    qv::data::TClientDataSet* mov = dmArqCadastroGeral->DataSet(QStringLiteral("cdsMovimentacao"));
    auto novaMovimentacao = [&](int empresa) {
        mov->Close();
        mov->Params().ParamByName(QStringLiteral("EMPCODIGO")).SetValue(empresa);
        mov->Open();
        mov->Append();
        mov->FieldByName(QStringLiteral("MOVCODIGO"))->SetValue(0);
        mov->FieldByName(QStringLiteral("EMPCODIGO"))->SetValue(empresa);
        mov->FieldByName(QStringLiteral("USUCODIGO"))->SetValue(Sessao.UsuCodigo);
        mov->FieldByName(QStringLiteral("MOVDATE"))->SetValue(qv::sys::Clock::now());
        mov->FieldByName(QStringLiteral("MOVTITULO"))->SetValue(QStringLiteral("Ativação da empresa"));
        mov->FieldByName(QStringLiteral("MOVDESCRICAO"))
            ->SetValue(QStringLiteral("Empresa ativada com o usuário master"));
    };

    // An empty reason is refused in the dialog; a typed one goes with the row.
    novaMovimentacao(1);
    {
        TfrmEmpMovMotivo f;
        quandoAbrir<TfrmEmpMovMotivo>([this](TfrmEmpMovMotivo* d) {
            d->btnGravar->click();
            EXPECT_EQ(caixas.last().text, QStringLiteral("Motivo inválido!"));
            EXPECT_TRUE(d->isVisible());
            d->mmMotivo->setFocus();
            QTest::keyClicks(d->mmMotivo, QStringLiteral("Liberada pela diretoria"));
            d->btnGravar->click();
        });
        f.ShowModal();
        EXPECT_TRUE(f.bMotivo) << textos().join(QLatin1Char('\n')).toStdString()
                               << erros.join(QLatin1Char('\n')).toStdString();
    }
    EXPECT_EQ(valor(QStringLiteral("SELECT MOVMOTIVO FROM MOVIMENTACAO WHERE EMPCODIGO = 1")).toString(),
        QStringLiteral("Liberada pela diretoria"));
    EXPECT_GT(valor(QStringLiteral("SELECT MOVCODIGO FROM MOVIMENTACAO WHERE EMPCODIGO = 1")).toLongLong(), 0);

    // A row the server refuses (a company of no núcleo of this customer) is not
    // reported as recorded: the dialog stays open and "Cancelar" leaves it false.
    novaMovimentacao(999);
    {
        TfrmEmpMovMotivo f;
        quandoAbrir<TfrmEmpMovMotivo>([](TfrmEmpMovMotivo* d) {
            d->mmMotivo->setFocus();
            QTest::keyClicks(d->mmMotivo, QStringLiteral("Sem empresa"));
            d->btnGravar->click();
            EXPECT_FALSE(d->bMotivo);
            EXPECT_TRUE(d->isVisible());
            d->btnCancelar->click();
        });
        f.ShowModal();
        EXPECT_FALSE(f.bMotivo);
    }
    EXPECT_EQ(mov->ChangeCount(), 0);
    EXPECT_EQ(valor(QStringLiteral("SELECT COUNT(*) FROM MOVIMENTACAO WHERE EMPCODIGO = 999")).toLongLong(), 0);
}

TEST_F(AdminTest, EmailPasswordPromptReturnsWhatWasTyped)
{
    ASSERT_TRUE(entra());
    TfrmConfirmaSenhaEmail f;
    quandoAbrir<TfrmConfirmaSenhaEmail>([](TfrmConfirmaSenhaEmail* d) {
        d->edtSenha->setFocus();
        teclaEnter(d->edtSenha);
    });
    EXPECT_EQ(f.ShowModal(), qv::ui::mrOk);
    EXPECT_EQ(f.edtSenha->text(), QString());
    EXPECT_EQ(f.edtSenha->echoMode(), QLineEdit::Password);
}

// The subsystems' screens ask for the consent by name: the administration
// offers it through its contract, with the same dialog.
TEST_F(AdminTest, TheConsentAndTheReasonAreOfferedByName)
{
    ASSERT_TRUE(entra());
    qv::core::RegistraAdministracao();
    ASSERT_TRUE(qv::contratos::Disponivel<qv::contratos::administracao::EmpMovMotivo>());
    quandoAbrir<TfrmAutenticaUsuMaster>([](TfrmAutenticaUsuMaster* f) {
        f->edtUsuario->setFocus();
        QTest::keyClicks(f->edtUsuario, QStringLiteral("demo"));
        teclaEnter(f->edtUsuario);
        QTest::keyClicks(f->edtSenha, QStringLiteral("demo123"));
        teclaEnter(f->edtSenha);
    });
    qv::contratos::administracao::AutenticaUsuarioMaster mestre;
    EXPECT_TRUE(qv::contratos::Chama(mestre));
    EXPECT_EQ(Sessao.MestreNome, QStringLiteral("Usuário Demonstração"));
    qv::core::EsqueceRegistro(qv::contratos::administracao::AutenticaUsuarioMaster::Rotina());
    qv::core::EsqueceRegistro(qv::contratos::administracao::EmpMovMotivo::Rotina());
}
