#pragma once
// The registry tests' stand-in server with a temporary folder as the working
// folder, where the imports write their logs.
#include "registry/testing/servidor.h"

#include <QDir>
#include <QString>
#include <QTemporaryDir>

namespace importacaotest {

class ServidorComPasta : public registrotest::Servidor {
protected:
    void SetUp() override
    {
        registrotest::Servidor::SetUp();
        anterior = QDir::currentPath();
        QDir::setCurrent(pasta.path());
    }
    void TearDown() override
    {
        QDir::setCurrent(anterior);
        registrotest::Servidor::TearDown();
    }
    QString arquivo(const char* nome) const { return pasta.filePath(QLatin1String(nome)); }

    QTemporaryDir pasta;
    QString anterior;
};

} // namespace importacaotest
