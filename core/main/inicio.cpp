#include "core/main/inicio.h"

#include "core/datamodules/ArqMain.h"
#include "core/forms/acesso.h"
#include "core/login/loginacesso.h"
#include "core/login/servidordatasnap.h"
#include "core/login/splash.h"
#include "core/main/principal.h"
#include "core/registro/modulos.h"
#include "core/remote/proxies/TsmPrincipalClient.h"
#include "core/report/vinculos.h"
#include "core/session/aplicacao.h"
#include "core/session/sessao.h"
#include "core/util/assinatura.h"
#include "platform/ui/dialogs.h"

#include <QApplication>
#include <QPointer>
#include <QStringList>

namespace qv::core {

namespace {

QStringList& status()
{
    static QStringList s;
    return s;
}

void passo(const QString& texto)
{
    status().append(texto);
    frmSplash->Status(texto);
}

// The screens' access rules read the main data module's access levels and the
// session, and tell the server when a screen opens and closes.
void instalaAcessoTelas(TdmArqMain* dm)
{
    TAcessoTelas a;
    a.Nivel = [dm](const QString& codigo) { return NivelDoDataSet(dm->cdsControleNivelAcesso, codigo); };
    a.Suporte = [] { return Sessao.Suporte; };
    a.UsuLogin = [] { return Sessao.UsuLogin; };
    a.AbreTela = [dm](const QString& u, const QString& m, const QString& t) {
        TsmPrincipalClient proxy(dm->sqlDataSnap.DBXConnection());
        proxy.AbreTela(u, m, t);
    };
    a.FechaTela = [dm](const QString& u, const QString& m, const QString& t) {
        TsmPrincipalClient proxy(dm->sqlDataSnap.DBXConnection());
        proxy.FechaTela(u, m, t);
    };
    SetAcessoTelas(a);
}

// The record stamp takes the server's clock and the session's núcleo and user;
// the stamp in words comes from the server.
void instalaAssinatura(TdmArqMain* dm)
{
    ContextoAssinatura c;
    c.horaServidor = [dm] {
        TsmPrincipalClient proxy(dm->sqlDataSnap.DBXConnection());
        return proxy.AcertaDataHora();
    };
    c.nucleo = [] { return Sessao.NucCodigo; };
    c.usuario = [] { return Sessao.UsuCodigo; };
    c.retornaAssina = [dm](const QString& assina) {
        TsmPrincipalClient proxy(dm->sqlDataSnap.DBXConnection());
        return proxy.RetornaAssina(assina);
    };
    DefineContextoAssinatura(c);
}

} // namespace

void InstalaContextosModuloPrincipal(TdmArqMain* dm)
{
    instalaAcessoTelas(dm);
    instalaAssinatura(dm);
}

const QStringList& StatusInicio()
{
    return status();
}

ResultadoInicio ExecutaInicio(ServidorAplicacao* servidor)
{
    status().clear();
    // 1. The splash.
    frmSplash = new TfrmSplash;
    frmSplash->show();
    frmSplash->repaint();
    // 2.
    Aplicacao::CursorEspera();
    QCoreApplication::processEvents();
    // 3. The main window (hidden until the message loop runs).
    passo(QStringLiteral("Criando Formulário Principal"));
    auto* principal = new TfrmMain;
    // Errors raised inside the controls' events reach the main window's handler.
    qv::ui::SetErrorReporter([janela = QPointer<TfrmMain>(principal)](const QString& mensagem) {
        if (janela)
            janela->ApplicationEvents1Exception(mensagem);
        else
            qv::ui::ShowError(QStringLiteral("Atenção"), mensagem);
    });
    // 4. The main data module with the server connection.
    passo(QStringLiteral("Criando Modulo de Aplicação"));
    TdmArqMain* corretorDepoisDoLogin = nullptr;
    if (!servidor) {
        // No owner: the module and its connection live to the end of the process.
        // Its spelling dictionary (some 20 MB written and read) is not needed
        // before the login, so that it does not compete with the login form.
        static ServidorDataSnap* dataSnap = [&corretorDepoisDoLogin] {
            TdmArqMain::CorretorAoCriar() = false;
            auto* criado = new ServidorDataSnap(new TdmArqMain);
            TdmArqMain::CorretorAoCriar() = true;
            corretorDepoisDoLogin = criado->dm;
            return criado;
        }();
        servidor = dataSnap;
        InstalaContextosModuloPrincipal(dataSnap->dm);
    }
    DefineServidor(servidor);
    // The main data module has waited for the catalog: the report datasets
    // that its data modules name are registered now, before the login.
    ConcluiRegistrosRelatorio();
    // 5. The login, modally; its result is not examined.
    frmSplash->hide();
    {
        TfrmLoginAcesso* login = new TfrmLoginAcesso;
        if (!Aplicacao::Terminated())
            login->exec();
        if (corretorDepoisDoLogin)
            corretorDepoisDoLogin->IniciaCorretorOrtografico();
        // 6.
        frmSplash->show();
        QCoreApplication::processEvents();
        delete login;
    }
    // 7.-13. The shared objects of every subsystem.
    const QStringList& etapas = EtapasModulos();
    for (int i = 0; i < etapas.size(); ++i) {
        if (i == etapas.size() - 1)
            frmSplash->hide(); // 14. the default forms are created with the splash hidden
        passo(etapas[i]);
        CriaModulos(etapas[i]);
    }
    // 15.
    frmSplash->hide();
    delete frmSplash;
    frmSplash = nullptr;
    Aplicacao::CursorPadrao();
    return {principal, Aplicacao::Terminated()};
}

} // namespace qv::core
