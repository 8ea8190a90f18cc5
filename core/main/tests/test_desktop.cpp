// The program as a user meets it: the login and the main window driven by the
// keyboard alone, the ribbon and the status bar at common screen sizes, and a
// dialog over the dimmed main window. Pictures go to build/test-output/desktop.
#include "core/login/loginacesso.h"
#include "core/main/inicio.h"
#include "core/main/principal.h"
#include "core/main/tests/fakeservidor.h"
#include "core/registro/modulos.h"
#include "core/registro/telas.h"
#include "core/session/aplicacao.h"
#include "core/session/sessao.h"
#include "core/util/icones.h"
#include "core/util/mensagens.h"
#include "platform/testing/testing.h"
#include "platform/ui/lightbox.h"
#include "platform/ui/ribbon.h"
#include "platform/ui/style.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <gtest/gtest.h>

using namespace qv::core;
using namespace qv::core::testing;

namespace {

class DesktopTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        qv::ui::InstallStyle();
        Sessao.Reinicia();
        Sessao.CliCodigo = 7;
        Aplicacao::ReiniciaTerminate();
        qputenv("TEMP", temp.path().toLocal8Bit());
        fake.usuarios = {{QStringLiteral("Ana"), QStringLiteral("Senha123"), 5, 3, QStringLiteral("Ana Souza")}};
        fake.nucleos
            = {nucleo(1, QStringLiteral("Núcleo Centro - Demonstração"), {{1, QStringLiteral("Recepção Principal")}})};
        fake.conectado = true;
        DefineServidor(&fake);
    }
    void TearDown() override { DefineServidor(nullptr); }

    // The main window as the show step leaves it, at a given size.
    void mostra(TfrmMain& m, QSize tamanho)
    {
        Sessao.UsuNome = QStringLiteral("Ana Souza");
        Sessao.NucCodigo = 1;
        Sessao.PatCodigo = 1;
        Sessao.UltimaAutenticacao = QDateTime(QDate(2021, 3, 5), QTime(8, 30, 0));
        m.resize(tamanho);
        m.show();
        QApplication::processEvents();
        m.FormShow();
        QApplication::processEvents();
    }

    QString pasta() const { return qv::testing::outputDir(QStringLiteral("desktop")); }

    QTemporaryDir temp;
    FakeServidor fake;
    qv::ScopedMessageRecorder caixas;
};

bool mostraAtiva(QWidget* w)
{
    w->show();
    w->activateWindow();
    QApplication::setActiveWindow(w);
    return QTest::qWaitForWindowActive(w);
}

QString nomeFoco()
{
    QWidget* w = QApplication::focusWidget();
    return w ? w->objectName() : QStringLiteral("(nenhum)");
}

} // namespace

// Start-up to the main window with the keyboard only: type the login, Enter,
// type the password, Enter (the single núcleo and post fill themselves in and the
// focus lands on "Entrar"), Enter.
TEST_F(DesktopTest, KeyboardAloneLogsInToTheMainWindow)
{
    for (const QString& etapa : EtapasModulos())
        RegistraModulo(etapa, etapa, [] {});
    Sessao.Reinicia();
    fake.conectado = false;
    QStringList focos;
    int passo = 0;
    QTimer teclado;
    QObject::connect(&teclado, &QTimer::timeout, [&] {
        TfrmLoginAcesso* f = frmLoginAcesso;
        if (!f || !f->isVisible() || !f->isActiveWindow())
            return;
        QWidget* foco = QApplication::focusWidget();
        if (!foco)
            return;
        if (passo == 0 && (foco == f->edtLogin || foco == f->edtSenha)) {
            f->edtLogin->setFocus();
            f->edtLogin->clear();
            QTest::keyClicks(f->edtLogin, QStringLiteral("ana"));
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
            focos << nomeFoco();
            passo = 1;
        } else if (passo == 1) {
            QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("Senha123"));
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
            focos << nomeFoco();
            passo = 2;
        } else if (passo == 2) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
            passo = 3;
        }
    });
    teclado.start(30);
    const ResultadoInicio r = ExecutaInicio(&fake);
    teclado.stop();
    ASSERT_NE(r.principal, nullptr);
    std::unique_ptr<TfrmMain> principal(r.principal);
    EXPECT_FALSE(r.encerrar) << caixas.texts().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(focos, (QStringList{QStringLiteral("edtSenha"), QStringLiteral("btnEntrar")}));
    EXPECT_EQ(Sessao.UsuLogin, QStringLiteral("Ana"));
    EXPECT_EQ(Sessao.NucCodigo, 1);
    EXPECT_EQ(Sessao.PatCodigo, 1);
    EXPECT_EQ(fake.conta(QStringLiteral("SessaoUsuarioIni")), 1);
    EXPECT_TRUE(caixas.texts().isEmpty()) << caixas.texts().join(QLatin1Char('|')).toStdString();

    principal->show();
    QTRY_COMPARE(principal->windowTitle(), QStringLiteral("Quilvane - Núcleo Centro"));
}

// The login as it first shows: "Entrar" has the focus mark once the user is
// authenticated; a picture for a person to look at.
TEST_F(DesktopTest, LoginScreenshotWithTheFocusOnEntrar)
{
    TfrmLoginAcesso login;
    ASSERT_TRUE(mostraAtiva(&login));
    login.edtLogin->setText(QStringLiteral("Ana"));
    login.edtSenha->setText(QStringLiteral("Senha123"));
    login.ValidarLogin(false);
    login.btnEntrar->setFocus();
    QApplication::processEvents();
    EXPECT_TRUE(login.grab().save(pasta() + QStringLiteral("/login.png")));
    const QImage focado = login.btnEntrar->grab().toImage();
    login.btnSair->setFocus();
    QApplication::processEvents();
    const QImage semFoco = login.btnEntrar->grab().toImage();
    EXPECT_NE(focado, semFoco) << "the focused button is marked";
}

// At 1280 × 800 and 1920 × 1080 no ribbon caption is cut: every button is as wide
// as its caption, inside its tab, and a caption breaks only between words; groups
// that do not fit fold into a drop-down instead.
TEST_F(DesktopTest, RibbonFitsCommonScreens)
{
    for (const QSize tamanho : {QSize(1280, 800), QSize(1366, 768), QSize(1920, 1080)}) {
        TfrmMain m;
        mostra(m, tamanho);
        for (int t = 0; t < m.dxRibbon1->TabCount(); ++t) {
            qv::ui::TdxRibbonTab* aba = m.dxRibbon1->Tab(t);
            m.dxRibbon1->SetActiveTab(aba);
            QApplication::processEvents();
            for (qv::ui::TdxBar* g : aba->Groups()) {
                QList<QToolButton*> botoes = g->Buttons();
                if (g->CollapsedButton())
                    botoes << g->CollapsedButton();
                for (QToolButton* b : botoes) {
                    if (!b->isVisibleTo(aba))
                        continue;
                    const QString onde = QStringLiteral("%1x%2 %3 > %4")
                                             .arg(tamanho.width())
                                             .arg(tamanho.height())
                                             .arg(aba->Caption(), b->defaultAction()->text());
                    EXPECT_GE(b->width(), b->sizeHint().width()) << onde.toStdString();
                    EXPECT_LE(b->mapTo(aba, QPoint(b->width(), 0)).x(), aba->width()) << onde.toStdString();
                    EXPECT_EQ(b->text().split(QLatin1Char('\n')).join(QLatin1Char(' ')), b->defaultAction()->text())
                        << onde.toStdString();
                }
            }
            if (tamanho.width() == 1920) {
                for (qv::ui::TdxBar* g : aba->Groups())
                    EXPECT_FALSE(g->Collapsed()) << aba->Caption().toStdString() << " fits unfolded at 1920";
            }
        }
        m.dxRibbon1->SetActiveTab(m.dxRibbon1->Tab(0));
        QApplication::processEvents();
        EXPECT_TRUE(
            m.grab().save(pasta() + QStringLiteral("/main-%1x%2.png").arg(tamanho.width()).arg(tamanho.height())));
        m.dxRibbon1->SetActiveTab(m.dxRibbon1->Tab(5)); // Cadastros, the widest
        QApplication::processEvents();
        EXPECT_TRUE(m.grab().save(
            pasta() + QStringLiteral("/main-cadastros-%1x%2.png").arg(tamanho.width()).arg(tamanho.height())));
    }
}

// Every menu entry shows a picture of the carried set, at both sizes.
TEST_F(DesktopTest, EveryEntryHasItsPicture)
{
    TfrmMain m;
    for (const EntradaMenu& e : EntradasMenu()) {
        const QString nome = QString::fromUtf8(e.componente);
        EXPECT_FALSE(NomeIconeMenu(nome).isEmpty()) << e.componente;
        const QIcon icone = IconeMenu(nome);
        EXPECT_FALSE(icone.pixmap(16, 16).isNull()) << e.componente;
        EXPECT_FALSE(icone.pixmap(32, 32).isNull()) << e.componente;
        if (QAction* a = m.Entrada(nome)) {
            EXPECT_EQ(a->icon().cacheKey(), icone.cacheKey()) << e.componente;
        }
    }
}

// Disabled entries say why: a screen not built yet, or no access for the group.
TEST_F(DesktopTest, DisabledEntriesSayWhy)
{
    RegistraTela(QStringLiteral("TfrmClienteCadastro"), [](QWidget* dono) -> QDialog* { return new QDialog(dono); });
    fake.niveis.insert(QStringLiteral("03001001"), [] {
        NivelAcesso n;
        n.Visualiza = 0;
        return n;
    }());
    TfrmMain m;
    mostra(m, QSize(1280, 800));
    QAction* clientes = m.Entrada(QStringLiteral("dxbtnClientes"));
    QAction* terceiros = m.Entrada(QStringLiteral("dxbtnTerceiros"));
    ASSERT_TRUE(clientes && terceiros);
    EXPECT_FALSE(clientes->isEnabled());
    EXPECT_EQ(clientes->toolTip(), QStringLiteral("Clientes\nSem acesso para o grupo de usuários."));
    EXPECT_FALSE(terceiros->isEnabled());
    EXPECT_EQ(terceiros->toolTip(), QStringLiteral("Terceiros\nTela ainda não disponível nesta versão."));
}

// Restored from maximised, the window has a sensible size on the screen and the
// status bar's panels show their whole texts.
TEST_F(DesktopTest, RestoredWindowAndStatusPanels)
{
    TfrmMain m;
    const QRect area = m.screen()->availableGeometry();
    EXPECT_GE(m.width(), qMin(1024, area.width()));
    EXPECT_GE(m.height(), qMin(640, area.height()));
    EXPECT_TRUE(area.contains(m.geometry())) << "placed on the screen";

    mostra(m, QSize(1088, 680)); // what a 1280 × 800 screen gives it
    int direita = 0;
    for (QLabel* painel : m.rbStatusBar) {
        const int texto = painel->fontMetrics().horizontalAdvance(painel->text());
        EXPECT_GE(painel->contentsRect().width(), texto) << painel->text().toStdString();
        direita = qMax(direita, painel->mapTo(m.statusBar(), QPoint(painel->width(), 0)).x());
    }
    EXPECT_LE(direita, m.statusBar()->width());
    EXPECT_TRUE(m.grab().save(pasta() + QStringLiteral("/main-restaurada.png")));
}

// A dialog over the overlay: the overlay is a child of the main window covering
// exactly it, the login stays modal on top; the picture puts both together.
TEST_F(DesktopTest, DialogOverTheDimmedMainWindow)
{
    TfrmMain m;
    mostra(m, QSize(1280, 800));
    bool visto = false;
    QTimer sair;
    QObject::connect(&sair, &QTimer::timeout, [&] {
        TfrmLoginAcesso* login = frmLoginAcesso;
        if (!login || !login->isVisible() || visto)
            return;
        visto = true;
        const auto overlays = m.findChildren<qv::ui::TfrmLigthBox*>();
        EXPECT_EQ(overlays.size(), 1);
        if (!overlays.isEmpty()) {
            EXPECT_EQ(overlays.front()->geometry(), m.rect());
            EXPECT_FALSE(overlays.front()->isWindow());
        }
        EXPECT_EQ(QApplication::activeModalWidget(), login);
        EXPECT_EQ(login->windowHandle()->transientParent(), m.windowHandle());
        QImage quadro = m.grab().toImage();
        QPainter p(&quadro);
        p.drawPixmap(m.mapFromGlobal(login->geometry().topLeft()), login->grab());
        p.end();
        EXPECT_TRUE(quadro.save(pasta() + QStringLiteral("/dialogo-sobre-overlay.png")));
        // What the display itself shows (under X, the server's own picture of
        // the screen: no compositor is needed for the dimming).
        QApplication::processEvents();
        const QPixmap tela = m.screen()->grabWindow(0);
        if (!tela.isNull())
            tela.save(
                pasta() + QStringLiteral("/tela-dialogo-sobre-overlay-%1.png").arg(QGuiApplication::platformName()));
        login->btnSairClick();
    });
    sair.start(30);
    m.dxbtnLogoffClick();
    sair.stop();
    EXPECT_TRUE(visto);
    EXPECT_TRUE(m.findChildren<qv::ui::TfrmLigthBox*>().isEmpty());
    Aplicacao::ReiniciaTerminate();
}
