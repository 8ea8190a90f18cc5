#pragma once
// Environment variables a test sets (or clears) and puts back as they were when
// it ends: the installation's settings read from the environment (SMTP, CA
// bundle, service addresses).
#include <QByteArray>
#include <QMap>
#include <QString>

namespace qvtest {

class Ambiente {
public:
    Ambiente() = default;
    Ambiente(const Ambiente&) = delete;
    Ambiente& operator=(const Ambiente&) = delete;
    void define(const char* nome, const QString& valor)
    {
        guarda(nome);
        qputenv(nome, valor.toUtf8());
    }
    void limpa(const char* nome)
    {
        guarda(nome);
        qunsetenv(nome);
    }
    ~Ambiente()
    {
        for (auto it = antes_.cbegin(); it != antes_.cend(); ++it) {
            if (it.value().isNull())
                qunsetenv(it.key().constData());
            else
                qputenv(it.key().constData(), it.value());
        }
    }

private:
    void guarda(const char* nome)
    {
        if (!antes_.contains(nome))
            antes_.insert(nome, qEnvironmentVariableIsSet(nome) ? qgetenv(nome) : QByteArray());
    }
    QMap<QByteArray, QByteArray> antes_;
};

} // namespace qvtest
