// Quilvane: the desktop client's entry point.
#include "core/main/inicio.h"
#include "core/main/principal.h"
#include "core/session/aplicacao.h"
#include "core/session/excecao.h"
#include "core/session/transporte.h"

#include <QApplication>
#include <QTimer>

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

} // namespace

int main(int argc, char** argv)
{
    QuilvaneApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Quilvane"));
    QApplication::setApplicationVersion(QStringLiteral(QUILVANE_VERSION));
    QApplication::setQuitOnLastWindowClosed(false);
    // Extra certificate authority of the installation for the HTTPS services.
    qv::core::CaBundleHttp() = qEnvironmentVariable("QUILVANE_CA_BUNDLE");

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
                               ? qEnvironmentVariableIntValue("QUILVANE_CAPTURA_MS") : 3000,
                           [captura] {
                               if (QWidget* w = QApplication::activeModalWidget() ? QApplication::activeModalWidget()
                                                                                  : QApplication::activeWindow())
                                   w->grab().save(captura);
                           });
    }

    const qv::core::ResultadoInicio inicio = qv::core::ExecutaInicio();
    if (inicio.encerrar)
        return 0;   // "Sair", a cancelled configuration, an update or a blocked account
    inicio.principal->showMaximized();
    Aplicacao::MarcaLacoPrincipal(true);
    const int rc = QApplication::exec();
    Aplicacao::MarcaLacoPrincipal(false);
    return rc;
}
