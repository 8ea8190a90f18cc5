// Quilvane: the desktop client's entry point.
#include <QApplication>
#include <QLabel>
#include <QTimer>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Quilvane"));
    QApplication::setApplicationVersion(QStringLiteral(QUILVANE_VERSION));
    QLabel label(QStringLiteral("Quilvane %1").arg(QApplication::applicationVersion()));
    label.resize(320, 80);
    label.show();
    if (qEnvironmentVariableIsSet("QUILVANE_SMOKE"))
        QTimer::singleShot(200, &app, &QApplication::quit);
    return app.exec();
}
