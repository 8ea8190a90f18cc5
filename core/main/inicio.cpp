#include "core/main/inicio.h"

#include "core/datamodules/ArqMain.h"
#include "core/login/loginacesso.h"
#include "core/login/servidordatasnap.h"
#include "core/login/splash.h"
#include "core/main/modulos.h"
#include "core/main/principal.h"
#include "core/session/aplicacao.h"

#include <QApplication>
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

} // namespace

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
    // 4. The main data module with the server connection.
    passo(QStringLiteral("Criando Modulo de Aplicação"));
    if (!servidor) {
        // No owner: the module and its connection live to the end of the process.
        static ServidorDataSnap* dataSnap = new ServidorDataSnap(new TdmArqMain);
        servidor = dataSnap;
    }
    DefineServidor(servidor);
    // 5. The login, modally; its result is not examined.
    frmSplash->hide();
    {
        TfrmLoginAcesso* login = new TfrmLoginAcesso;
        if (!Aplicacao::Terminated())
            login->exec();
        // 6.
        frmSplash->show();
        QCoreApplication::processEvents();
        delete login;
    }
    // 7.-13. The shared objects of every subsystem.
    const QStringList& etapas = EtapasModulos();
    for (int i = 0; i < etapas.size(); ++i) {
        if (i == etapas.size() - 1)
            frmSplash->hide();   // 14. the default forms are created with the splash hidden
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
