// Atualizador <main executable's file name> <version> <extra folders>
// Started by the main program beside its executable; see atualizador.h for its
// settings.
#include "updater/atualizador.h"

#include <QApplication>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Atualizador"));
    qv::updater::TfrmAtualizador janela;
    // Everything on the window is set before show(), because showing it starts the update.
    janela.Argumentos = QCoreApplication::arguments().mid(1);
    QString base = qEnvironmentVariable("QUILVANE_URL_INSTALADOR");
    if (base.isEmpty())
        base = QStringLiteral(QUILVANE_URL_INSTALADOR_PADRAO);
    janela.EnderecoBase = QUrl(base.trimmed());
    janela.ArquivoCA = qEnvironmentVariable("QUILVANE_CA_BUNDLE");
    bool ok = false;
    const qint64 limiteMb = qEnvironmentVariable("QUILVANE_INSTALADOR_LIMITE_MB").trimmed().toLongLong(&ok);
    // Text that is not a number, zero or a negative keeps the window's default. The cap of 65536
    // MiB (64 GiB) also keeps the multiplication to bytes within qint64.
    if (ok && limiteMb > 0)
        janela.TamanhoMaximo = qMin<qint64>(limiteMb, 64 * 1024) * 1024 * 1024;
    const QString exige = qEnvironmentVariable("QUILVANE_INSTALADOR_EXIGE_SHA256").trimmed().toLower();
    janela.ExigeResumo = exige == QLatin1String("1") || exige == QLatin1String("true") || exige == QLatin1String("sim");
    // Queued because quit() has no effect before exec() runs: a terminou emitted while show() is
    // still working waits in the event queue and ends the loop once it starts.
    QObject::connect(
        &janela, &qv::updater::TfrmAtualizador::terminou, &app, &QCoreApplication::quit, Qt::QueuedConnection);
    janela.show();
    return app.exec();
}
