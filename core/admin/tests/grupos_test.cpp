// Access groups and access levels through their screens, then a user of the new
// group logging in: the menu, the buttons and the tab sheets follow its rows.
// The server refuses what the screens refuse, also to a client that skips them.
#include "admin_test_support.h"

#include "core/admin/grupoacesso.h"
#include "core/admin/nivelacesso.h"
#include "core/datamodules/ArqCadastroGeral.h"
#include "core/forms/padraocadastro.h"
#include "core/main/principal.h"
#include "core/util/texto.h"
#include "platform/data/dataset.h"
#include "platform/ui/controls.h"
#include "platform/ui/dbcontrols.h"
#include "platform/ui/dbgrid.h"
#include "platform/ui/pagecontrol.h"
#include "platform/ui/screenshot.h"

#include <QTest>

using admintest::AdminTest;
using qv::data::TClientDataSet;

namespace {

// A user of a group, stored as the users register stores one.
void criaUsuario(qv::appserver::Database& db, int codigo, int grupo, const QString& login, const QString& senha)
{
    const QString salt = qv::appserver::newSalt();
    db.exec(QStringLiteral(
                "INSERT INTO USUARIO (USUCODIGO, CLICODIGO, GRUCODIGO, TRACODIGO, USUNOME, USULOGIN, USUSENHA, "
                "USUSALT, USUATIVO, USUREDEFINESENHA, FLUSUBLOQUEADO) VALUES (?, 1, ?, 1, ?, ?, ?, ?, 1, 0, 'N')"),
        {codigo, grupo, QStringLiteral("Usuária ") + login, login, qv::appserver::hashPassword(senha, salt), salt});
    db.exec(QStringLiteral("INSERT INTO USUNUCLEO (USUCODIGO, NUCCODIGO, USNMASTER) VALUES (?, 1, 0)"), {codigo});
    db.exec(
        QStringLiteral("INSERT INTO USUPATENDIMENTO (USUCODIGO, PATCODIGO, NUCCODIGO, USUPATIVO) VALUES (?, 1, 1, 1)"),
        {codigo});
}

// Ticks one box of the editor's rows, as a click on it does.
void marca(TClientDataSet* niveis, const QString& srt, const char* campo)
{
    ASSERT_TRUE(niveis->Locate(QStringLiteral("SRTCODIGO"), srt));
    niveis->Edit();
    niveis->FieldByName(QLatin1String(campo))->SetValue(1);
    niveis->Post();
}

// Makes a routine current in the editor (as a click in the list does).
void escolheRotina(const QString& mod, const QString& rot)
{
    ASSERT_TRUE(dmArqCadastroGeral->cdsModulo->Locate(QStringLiteral("MODCODIGO"), mod));
    ASSERT_TRUE(dmArqCadastroGeral->cdsRotina->Locate(QStringLiteral("ROTCODIGO"), rot));
}

} // namespace

TEST_F(AdminTest, GroupWithAccessRowsGatesTheMenuButtonsAndTabsOfItsUsers)
{
    ASSERT_TRUE(entra());
    const QString dir = qv::testing::outputDir(QStringLiteral("admin"));
    // The register: a name of blanks only is refused; the new group gets its code
    // from the server.
    {
        TfrmGrupoAcessoCadastro f;
        f.show();
        QApplication::processEvents();
        f.btnPesquisar->click();
        // The demo's "Administradores" and the sellers' "Comercial".
        EXPECT_EQ(dmArqCadastroGeral->cdsGrupoAcesso->RecordCount(), 2);
        f.btnIncluir->click();
        f.edtGruNome->setFocus();
        QTest::keyClicks(f.edtGruNome, QStringLiteral("   "));
        f.btnGravar->click();
        EXPECT_EQ(caixas.last().text, QStringLiteral("Nome Inválido"));
        EXPECT_EQ(f.pcDadosGerais->ActivePage(), f.tsManutencao);
        f.edtGruNome->clear();
        QTest::keyClicks(f.edtGruNome, QStringLiteral("Recepcao"));
        f.mmGruDescricao->setFocus();
        QTest::keyClicks(f.mmGruDescricao, QStringLiteral("Atendentes da recepcao"));
        EXPECT_TRUE(qv::ui::SaveScreenshot(&f, dir + QStringLiteral("/grupo_manutencao.png")));
        f.btnGravar->click();
        EXPECT_EQ(f.pcDadosGerais->ActivePage(), f.tsCadastro);
        EXPECT_TRUE(qv::ui::SaveScreenshot(&f, dir + QStringLiteral("/grupo_lista.png")));
        f.Close();
    }
    const qint64 grupo
        = valor(QStringLiteral("SELECT GRUCODIGO FROM GRUPOACESSO WHERE GRUNOME = 'Recepcao'")).toLongLong();
    ASSERT_GT(grupo, 1);
    EXPECT_EQ(valor(QStringLiteral("SELECT CLICODIGO FROM GRUPOACESSO WHERE GRUCODIGO = ?"), {grupo}).toLongLong(), 1);

    // The editor: the new group's rows start refused; ticks go to the server on
    // "Gravar" answered Yes.
    {
        TfrmNivelAcesso f;
        f.show();
        QApplication::processEvents();
        ASSERT_TRUE(dmArqCadastroGeral->cdsGrupoAcesso->Locate(QStringLiteral("GRUCODIGO"), grupo));
        escolheRotina(QStringLiteral("03"), QStringLiteral("001"));
        TClientDataSet* niveis = dmArqCadastroGeral->cdsNivelAcesso;
        ASSERT_TRUE(niveis->Active());
        EXPECT_GE(niveis->RecordCount(), 2);
        EXPECT_EQ(niveis->FieldByName(QStringLiteral("GRUCODIGO"))->AsInteger(), grupo);
        EXPECT_EQ(niveis->FieldByName(QStringLiteral("NIVVISUALIZA"))->AsInteger(), 0);
        marca(niveis, QStringLiteral("001"), "NIVVISUALIZA"); // Clientes
        // Leaving the routine with unsaved ticks asks; Yes stores them.
        caixas.answer(qv::Yes);
        escolheRotina(QStringLiteral("01"), QStringLiteral("001"));
        EXPECT_TRUE(caixas.last().text.startsWith(QStringLiteral("Antes de realizar esta operação")));
        marca(niveis, QStringLiteral("001"), "NIVVISUALIZA"); // the groups register
        // "Inc" grants the column on every row; the others stay as they were.
        f.btnInc->click();
        niveis->First();
        for (; !niveis->Eof(); niveis->Next())
            EXPECT_EQ(niveis->FieldByName(QStringLiteral("NIVINCLUI"))->AsInteger(), 1);
        EXPECT_TRUE(qv::ui::SaveScreenshot(&f, dir + QStringLiteral("/niveis_acesso.png")));
        // "Gravar" answered No keeps the editor open and the ticks pending.
        caixas.answer(qv::No);
        f.btnGravar->click();
        EXPECT_TRUE(f.isVisible());
        EXPECT_GT(niveis->ChangeCount(), 0);
        caixas.answer(qv::Yes);
        f.btnGravar->click();
        EXPECT_FALSE(f.isVisible());
        EXPECT_EQ(niveis->ChangeCount(), 0);
    }
    auto nivel = [&](const char* campo, const char* codigo) {
        const QString c = QLatin1String(codigo);
        return valor(
            QStringLiteral("SELECT %1 FROM NIVELACESSO WHERE GRUCODIGO = ? AND MODCODIGO = ? AND ROTCODIGO = ? "
                           "AND SRTCODIGO = ?")
                .arg(QLatin1String(campo)),
            {grupo, c.left(2), c.mid(2, 3), c.mid(5, 3)})
            .toInt();
    };
    EXPECT_EQ(nivel("NIVVISUALIZA", "03001001"), 1);
    EXPECT_EQ(nivel("NIVVISUALIZA", "03001010"), 0);
    EXPECT_EQ(nivel("NIVINCLUI", "01001001"), 1);
    EXPECT_EQ(nivel("NIVALTERA", "01001001"), 0);
    EXPECT_EQ(nivel("NIVINCLUI", "01001009"), 1);
    EXPECT_EQ(nivel("NIVVISUALIZA", "01001009"), 0);

    // A user of that group logs in.
    criaUsuario(app->db(), 20, int(grupo), QStringLiteral("recepcao"), QStringLiteral("Recep2024"));
    ASSERT_TRUE(entra(QStringLiteral("recepcao"), QStringLiteral("Recep2024")))
        << textos().join(QLatin1Char('\n')).toStdString();
    ASSERT_EQ(Sessao.UsuCodigo, 20);
    {
        TfrmMain m;
        m.GeraMenu();
        EXPECT_TRUE(m.Entrada(QStringLiteral("btnGrupoAcesso"))->isEnabled());
        EXPECT_FALSE(m.Entrada(QStringLiteral("btnNivelAcesso"))->isEnabled());
    }
    {
        TfrmGrupoAcessoCadastro f;
        f.show();
        QApplication::processEvents();
        EXPECT_TRUE(f.btnIncluir->isEnabled());
        EXPECT_FALSE(f.btnAlterar->isEnabled());
        EXPECT_FALSE(f.btnExcluir->isEnabled());
        f.Close();
    }
    {
        // A tab sheet tagged with a screen code shows only with that code's view.
        TfrmPadraoCadastro f;
        auto* visivel = new qv::ui::TcxTabSheet(f.pcDadosGerais, QStringLiteral("Clientes"));
        visivel->SetTag(3001001);
        auto* oculta = new qv::ui::TcxTabSheet(f.pcDadosGerais, QStringLiteral("Terceiros"));
        oculta->SetTag(3001010);
        f.show();
        QApplication::processEvents();
        EXPECT_TRUE(visivel->TabVisible());
        EXPECT_FALSE(oculta->TabVisible());
        f.Close();
    }
    EXPECT_TRUE(erros.isEmpty()) << erros.join(QLatin1Char('\n')).toStdString();
}

TEST_F(AdminTest, AccessLevelEditorLeftWithPendingTicksAsksAndKeepsOnlyWhatItWasToldToSave)
{
    ASSERT_TRUE(entra());
    const qint64 comercial
        = valor(QStringLiteral("SELECT GRUCODIGO FROM GRUPOACESSO WHERE GRUNOME = 'Comercial'")).toLongLong();
    ASSERT_GT(comercial, 1);
    auto imprime = [&](const char* srt) {
        return valor(QStringLiteral("SELECT NIVIMPRIME FROM NIVELACESSO WHERE GRUCODIGO = ? AND MODCODIGO = '01' "
                                    "AND ROTCODIGO = '001' AND SRTCODIGO = ?"),
            {comercial, QLatin1String(srt)})
            .toInt();
    };
    TClientDataSet* niveis = dmArqCadastroGeral->cdsNivelAcesso;
    // Esc with a tick not saved: the editor asks; "Não" drops the tick, "Sim" stores it.
    const struct {
        qv::MessageButton resposta;
        const char* srt;
        bool grava;
    } casos[] = {{qv::No, "002", false}, {qv::Yes, "009", true}};
    for (const auto& c : casos) {
        SCOPED_TRACE(c.srt);
        const int antes = imprime(c.srt);
        ASSERT_EQ(antes, 0);
        TfrmNivelAcesso f;
        f.show();
        QApplication::processEvents();
        ASSERT_TRUE(dmArqCadastroGeral->cdsGrupoAcesso->Locate(QStringLiteral("GRUCODIGO"), comercial));
        escolheRotina(QStringLiteral("01"), QStringLiteral("001"));
        marca(niveis, QLatin1String(c.srt), "NIVIMPRIME");
        caixas.answer(c.resposta);
        f.grdNiveis->setFocus();
        QTest::keyClick(f.grdNiveis, Qt::Key_Escape);
        EXPECT_FALSE(f.isVisible());
        EXPECT_TRUE(caixas.last().text.startsWith(QStringLiteral("Antes de realizar esta operação")));
        EXPECT_EQ(niveis->ChangeCount(), 0);
        EXPECT_EQ(imprime(c.srt), c.grava ? 1 : 0);
    }
    EXPECT_TRUE(erros.isEmpty()) << erros.join(QLatin1Char('\n')).toStdString();
}

TEST_F(AdminTest, ServerRefusesWhatTheScreensRefuseAlsoWithoutThem)
{
    criaUsuario(app->db(), 21, 1, QStringLiteral("gerente"), QStringLiteral("Gerente2024"));
    ASSERT_TRUE(entra(QStringLiteral("gerente"), QStringLiteral("Gerente2024")));
    TClientDataSet* niveis = dmArqCadastroGeral->cdsNivelAcesso;
    auto abreNiveis = [&](int grupo, const char* mod, const char* rot) {
        niveis->Close();
        niveis->Params().ParamByName(QStringLiteral("GRUCODIGO")).SetValue(grupo);
        niveis->Params().ParamByName(QStringLiteral("MODCODIGO")).SetValue(QLatin1String(mod));
        niveis->Params().ParamByName(QStringLiteral("ROTCODIGO")).SetValue(QLatin1String(rot));
        niveis->Open();
    };
    // Lowering the own group's rights passes; raising them again does not.
    abreNiveis(1, "01", "001");
    ASSERT_TRUE(niveis->Locate(QStringLiteral("SRTCODIGO"), QStringLiteral("002")));
    niveis->Edit();
    niveis->FieldByName(QStringLiteral("NIVOPERA"))->SetValue(0);
    niveis->Post();
    EXPECT_EQ(niveis->ApplyUpdates(0), 0);
    niveis->Edit();
    niveis->FieldByName(QStringLiteral("NIVOPERA"))->SetValue(1);
    niveis->Post();
    EXPECT_EQ(niveis->ApplyUpdates(0), 1);
    EXPECT_TRUE(
        textos()
            .join(QLatin1Char('\n'))
            .contains(QStringLiteral("Não é permitido ampliar os níveis de acesso do próprio Grupo de Acesso.")));
    niveis->CancelUpdates();
    EXPECT_EQ(valor(QStringLiteral("SELECT NIVOPERA FROM NIVELACESSO WHERE GRUCODIGO = 1 AND MODCODIGO = '01' AND "
                                   "ROTCODIGO = '001' AND SRTCODIGO = '002'"))
                  .toInt(),
        0);

    // A group name of blanks, sent without the screen, is refused by the server.
    TClientDataSet* grupos = dmArqCadastroGeral->cdsGrupoAcesso;
    grupos->Close();
    grupos->Params().ParamByName(QStringLiteral("CLICODIGO")).SetValue(1);
    grupos->Open();
    grupos->Append();
    grupos->FieldByName(QStringLiteral("GRUCODIGO"))->SetValue(-1);
    grupos->FieldByName(QStringLiteral("CLICODIGO"))->SetValue(1);
    grupos->FieldByName(QStringLiteral("GRUNOME"))->SetValue(QStringLiteral("  "));
    grupos->Post();
    caixas.clear();
    EXPECT_EQ(grupos->ApplyUpdates(0), 1);
    EXPECT_TRUE(textos().join(QLatin1Char('\n')).contains(QStringLiteral("Nome Inválido")));
    grupos->CancelUpdates();
    // The group of users cannot be deleted.
    ASSERT_TRUE(grupos->Locate(QStringLiteral("GRUCODIGO"), 1));
    grupos->Delete();
    caixas.clear();
    EXPECT_EQ(grupos->ApplyUpdates(0), 1);
    EXPECT_TRUE(textos()
                    .join(QLatin1Char('\n'))
                    .contains(QStringLiteral("Existem usuários neste Grupo de Acesso. Verifique!")));
    grupos->CancelUpdates();

    // Without rights on the access-level screen nothing of it is taken.
    app->db().exec(QStringLiteral("UPDATE NIVELACESSO SET NIVALTERA = 0 WHERE GRUCODIGO = 1 AND MODCODIGO = '01' AND "
                                  "ROTCODIGO = '001' AND SRTCODIGO = '009'"));
    abreNiveis(1, "01", "001");
    niveis->Edit();
    niveis->FieldByName(QStringLiteral("NIVOPERA"))->SetValue(0);
    niveis->Post();
    caixas.clear();
    EXPECT_EQ(niveis->ApplyUpdates(0), 1);
    EXPECT_TRUE(
        textos().join(QLatin1Char('\n')).contains(QStringLiteral("Seu Grupo de Acesso não permite esta operação.")));
    niveis->CancelUpdates();
}
