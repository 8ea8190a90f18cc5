#pragma once
// Stand-in for the maker's installer web server, from which Atualizador fetches a
// new executable: GET <base><version with "_" for ".">/Quilvane.ex_ answers the
// executable, and <same>.sha256 its SHA-256 in the sha256sum form. For tests a
// version can be served missing (404), cut short (the full size announced, half
// the body sent, the connection dropped) or with a digest that does not match.
#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>
#include <QUrl>
#include <memory>

namespace qv::standin {

class InstallerStandin {
public:
    enum class Modo {
        Normal, // the executable and its digest
        SemResumo, // the executable, no digest published (404 for .sha256)
        Ausente, // 404 for both
        Truncado, // the body cut short
        ResumoErrado, // a digest of other bytes
        SemTamanho, // the executable in chunks, no size announced
    };

    struct Pedido {
        QString path;
        QList<QPair<QByteArray, QByteArray>> headers;
        QByteArray header(const QByteArray& name) const;
    };

    InstallerStandin();
    ~InstallerStandin();
    InstallerStandin(const InstallerStandin&) = delete;
    InstallerStandin& operator=(const InstallerStandin&) = delete;

    // Serves `executavel` for `versao` ("3.0.8.279") in the given way.
    void publica(const QString& versao, const QByteArray& executavel, Modo modo = Modo::Normal);

    // Listens on `host` (loopback by default); 0 picks a free port. With a
    // certificate and its key it serves HTTPS. Returns the port, or -1 when it
    // cannot be bound.
    int start(int port = 0, const QString& host = QStringLiteral("127.0.0.1"), const QString& certFile = {},
        const QString& keyFile = {});
    void stop();
    QUrl baseUrl() const; // "http://127.0.0.1:<port>/" or "https://..."

    QList<Pedido> pedidos() const;

private:
    void rotas();
    struct Impl;
    std::unique_ptr<Impl> d;
};

} // namespace qv::standin
