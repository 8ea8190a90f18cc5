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
    janela.Argumentos = QCoreApplication::arguments().mid(1);
    QString base = qEnvironmentVariable("QUILVANE_URL_INSTALADOR");
    if (base.isEmpty())
        base = QStringLiteral(QUILVANE_URL_INSTALADOR_PADRAO);
    janela.EnderecoBase = QUrl(base.trimmed());
    janela.ArquivoCA = qEnvironmentVariable("QUILVANE_CA_BUNDLE");
    QObject::connect(
        &janela, &qv::updater::TfrmAtualizador::terminou, &app, &QCoreApplication::quit, Qt::QueuedConnection);
    janela.show();
    return app.exec();
}
