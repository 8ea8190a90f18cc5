// Quilvane: the desktop client's entry point.
#include "app/subsistemas.h"
#include "core/analytics/googleanalytics.h"
#include "core/config/configuracao.h"
#include "core/login/loginacesso.h"
#include "core/login/servidor.h"
#include "core/main/inicio.h"
#include "core/main/principal.h"
#include "core/report/dmarqrelatoriofast.h"
#include "core/session/aplicacao.h"
#include "core/session/sessao.h"
#include "core/session/transporte.h"
#include "core/util/excecao.h"
#include "platform/catalog/builtin.h"
#include "platform/sys/environment.h"
#include "platform/sys/processes.h"
#include "platform/ui/idioma.h"
#include "platform/ui/style.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QTimer>

#include <cstdio>
#include <cstdlib>

namespace {

// Errors that leave an event handler end in the application's handler.
class QuilvaneApplication : public QApplication {
public:
    using QApplication::QApplication;
    bool notify(QObject* receiver, QEvent* event) override
    {
        try {
            return QApplication::notify(receiver, event);
        } catch (...) {
            qv::core::TrataExcecao(std::current_exception());
            return false;
        }
    }
};

// With QUILVANE_MEDE_INICIO=1 (or --mede-inicio) the client ends as soon as
// its login form has painted and the server connection is open, printing the
// time since the start of main and its resident memory.
class MedidorInicio : public QObject {
public:
    explicit MedidorInicio(QObject* parent) : QObject(parent) { relogio.start(); }
    bool eventFilter(QObject* o, QEvent* e) override
    {
        if (e->type() == QEvent::Paint && !pintado && o->isWidgetType()
            && qobject_cast<TfrmLoginAcesso*>(static_cast<QWidget*>(o)->window())) {
            pintado = true;
            auto* t = new QTimer(this);
            QObject::connect(t, &QTimer::timeout, this, [this] { verifica(); });
            t->start(1);
        }
        return false;
    }

private:
    void verifica()
    {
        if (!qv::core::Servidor().Conectado() && relogio.elapsed() < 30000)
            return;
        std::printf("inicio: %.3f s, residente: %.1f MB, conectado: %s, proporcional: %.1f MB\n",
            relogio.nsecsElapsed() / 1e9, double(qv::sys::residentBytes()) / 1048576.0,
            qv::core::Servidor().Conectado() ? "sim" : "nao", double(qv::sys::proportionalBytes()) / 1048576.0);
        std::fflush(stdout);
        std::_Exit(0); // measured to here; nothing of the exit is
    }
    QElapsedTimer relogio;
    bool pintado = false;
};

} // namespace

int main(int argc, char** argv)
{
    qv::sys::fixLocalZone();
    const bool medeInicio = qEnvironmentVariableIntValue("QUILVANE_MEDE_INICIO") > 0
        || (argc > 1 && qstrcmp(argv[1], "--mede-inicio") == 0);
    // The data modules' catalog is read while the application and the style
    // start; the program keeps its datasets' part only.
    qv::catalog::builtinForClientOnly();
    qv::catalog::preloadBuiltin();
    QuilvaneApplication app(argc, argv);
    if (medeInicio)
        app.installEventFilter(new MedidorInicio(&app));
    QApplication::setApplicationName(QStringLiteral("Quilvane"));
    QApplication::setApplicationVersion(QStringLiteral(QUILVANE_VERSION));
    QApplication::setQuitOnLastWindowClosed(false);
    // The same look on every machine, whatever the desktop's own style.
    qv::ui::InstallStyle();
    // Portuguese whatever the machine's LANG: dates, numbers and Qt's own dialogs.
    qv::ui::InstalaIdiomaPortugues();
    // Extra certificate authority of the installation for the HTTPS services.
    qv::core::CaBundleHttp() = qEnvironmentVariable("QUILVANE_CA_BUNDLE");

    // Unit initialisations: the analytics controller ("Quilvane", the version,
    // "Comercial", "ERP") with the installation's property and endpoint, and the
    // main window's hooks for the session start, the page views and the end.
    const ConfiguracaoAnalytics analytics
        = LeConfiguracaoAnalytics(QDir(qv::core::PastaExecutavel()).filePath(QStringLiteral("CONFIG.INI")));
    InicializaGoogleAnalytics(analytics.propertyId, analytics.endpoint);
    TfrmMain::AoIniciarAnalytics() = [] {
        if (TControllerGoogleAnalytics* c = TControllerGoogleAnalytics::Instance())
            c->StartSession();
    };
    TfrmMain::AoTrocarTela() = [](const QString& tela, const QString& titulo) {
        if (TControllerGoogleAnalytics* c = TControllerGoogleAnalytics::Instance())
            c->PageView(Sessao.NucNome, tela, titulo);
    };
    TfrmMain::AoEncerrarAnalytics() = [] {
        if (TControllerGoogleAnalytics* c = TControllerGoogleAnalytics::Instance())
            c->EndSession();
        TControllerGoogleAnalytics::Release();
    };

    if (qEnvironmentVariableIsSet("QUILVANE_SMOKE")) {
        // Start and end at once: every dialog that opens is cancelled.
        auto* fim = new QTimer(&app);
        QObject::connect(fim, &QTimer::timeout, [] { Aplicacao::Terminate(); });
        fim->start(200);
    }
    const QString captura = qEnvironmentVariable("QUILVANE_CAPTURA");
    if (!captura.isEmpty()) {
        // A picture of the window in front after a while (runs without a display).
        QTimer::singleShot(qEnvironmentVariableIntValue("QUILVANE_CAPTURA_MS") > 0
                ? qEnvironmentVariableIntValue("QUILVANE_CAPTURA_MS")
                : 3000,
            [captura] {
                if (QWidget* w = QApplication::activeModalWidget() ? QApplication::activeModalWidget()
                                                                   : QApplication::activeWindow())
                    w->grab().save(captura);
            });
    }

    // Every subsystem registers its screens, routines, data modules and report
    // datasets before anything is created.
    qv::app::RegistraSubsistemas();

    // "--designer <arquivo.fr3>": the report designer on a template file for a
    // support session, without login or server (docs/reports.md).
    const QStringList argumentos = QApplication::arguments();
    if (argumentos.size() > 2 && argumentos.at(1) == QLatin1String("--designer"))
        return DesenhaRelatorioAvulso(argumentos.at(2));

    const qv::core::ResultadoInicio inicio = qv::core::ExecutaInicio();
    if (inicio.encerrar)
        return 0; // "Sair", a cancelled configuration, an update or a blocked account
    inicio.principal->showMaximized();
    Aplicacao::MarcaLacoPrincipal(true);
    const int rc = QApplication::exec();
    Aplicacao::MarcaLacoPrincipal(false);
    return rc;
}
