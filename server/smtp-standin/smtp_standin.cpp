#include "server/smtp-standin/smtp_standin.h"

#include <QDateTime>
#include <QDir>
#include <QFile>

#include <arpa/inet.h>
#include <netdb.h>
#include <netinet/in.h>
#include <openssl/err.h>
#include <openssl/ssl.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <list>
#include <mutex>
#include <thread>

namespace qv::standin {

namespace {

constexpr qsizetype kMaxLinha = 4096; // commands and text lines
constexpr int kMaxMensagensGuardadas = 1000;

// A socket, in clear or under TLS once STARTTLS has run.
struct Canal {
    int fd = -1;
    SSL* ssl = nullptr;
    int timeoutMs = 30000;
    const std::atomic<bool>* parar = nullptr;
    QByteArray buffer;

    ~Canal()
    {
        if (ssl) {
            SSL_shutdown(ssl);
            SSL_free(ssl);
        }
    }

    // Waits for bytes, in slices so that stop() is noticed; false on silence or stop.
    bool espera()
    {
        if (ssl && SSL_pending(ssl) > 0)
            return true;
        int restante = timeoutMs;
        while (restante > 0) {
            if (parar->load())
                return false;
            pollfd p{fd, POLLIN, 0};
            const int fatia = std::min(restante, 100);
            const int r = ::poll(&p, 1, fatia);
            if (r > 0)
                return true;
            if (r < 0 && errno != EINTR)
                return false;
            restante -= fatia;
        }
        return false;
    }

    bool recebe()
    {
        if (!espera())
            return false;
        char tmp[16384];
        int n;
        if (ssl) {
            n = SSL_read(ssl, tmp, int(sizeof tmp));
        } else {
            n = int(::recv(fd, tmp, sizeof tmp, 0));
        }
        if (n <= 0)
            return false;
        buffer.append(tmp, n);
        return true;
    }

    // One line without its CRLF (a bare LF is taken too). Returns false on a
    // closed or silent connection; sets `longa` when a line passes the limit.
    bool linha(QByteArray& out, bool& longa)
    {
        longa = false;
        for (;;) {
            const qsizetype lf = buffer.indexOf('\n');
            if (lf >= 0) {
                if (lf > kMaxLinha) {
                    longa = true;
                    return true;
                }
                out = buffer.left(lf);
                if (out.endsWith('\r'))
                    out.chop(1);
                buffer.remove(0, lf + 1);
                return true;
            }
            if (buffer.size() > kMaxLinha) {
                longa = true;
                return true;
            }
            if (!recebe())
                return false;
        }
    }

    bool envia(const QByteArray& bytes)
    {
        qsizetype enviado = 0;
        while (enviado < bytes.size()) {
            int n;
            if (ssl)
                n = SSL_write(ssl, bytes.constData() + enviado, int(bytes.size() - enviado));
            else
                n = int(::send(fd, bytes.constData() + enviado, size_t(bytes.size() - enviado), MSG_NOSIGNAL));
            if (n <= 0)
                return false;
            enviado += n;
        }
        return true;
    }

    bool responde(const char* texto) { return envia(QByteArray(texto) + "\r\n"); }
};

QByteArray argumento(const QByteArray& linha)
{
    const qsizetype sp = linha.indexOf(' ');
    return sp < 0 ? QByteArray() : linha.mid(sp + 1).trimmed();
}

// "<a@b> SIZE=10" after "FROM:" / "TO:"; the address without brackets, or a
// null array when the form is wrong.
QByteArray caminho(const QByteArray& linha, const QByteArray& prefixo)
{
    const QByteArray upper = linha.toUpper();
    const qsizetype at = upper.indexOf(prefixo);
    if (at < 0)
        return {};
    QByteArray resto = linha.mid(at + prefixo.size()).trimmed();
    if (!resto.startsWith('<'))
        return {};
    const qsizetype fim = resto.indexOf('>');
    if (fim < 0)
        return {};
    QByteArray endereco = resto.mid(1, fim - 1);
    for (const char c : endereco)
        if (static_cast<unsigned char>(c) <= 32 || c == '<' || c == '>')
            return {};
    if (endereco.isNull())
        endereco = QByteArray(""); // the null sender "<>" is allowed
    return endereco;
}

bool iguaisTempoConstante(const QByteArray& a, const QByteArray& b)
{
    unsigned diff = unsigned(a.size() ^ b.size());
    for (qsizetype i = 0; i < std::max(a.size(), b.size()); ++i) {
        const unsigned char x = i < a.size() ? static_cast<unsigned char>(a[i]) : 0;
        const unsigned char y = i < b.size() ? static_cast<unsigned char>(b[i]) : 0;
        diff |= unsigned(x ^ y);
    }
    return diff == 0;
}

} // namespace

struct SmtpStandin::Impl {
    Opcoes opcoes;
    SSL_CTX* ctx = nullptr;
    int listenFd = -1;
    int port = 0;
    std::atomic<bool> parar{false};
    std::thread aceitador;
    struct Conexao {
        std::thread thread;
        std::shared_ptr<std::atomic<bool>> terminou;
        int fd = -1; // closed (and terminou set) under the mutex
        std::shared_ptr<std::atomic<bool>> autenticado;
        bool expulsa = false;
    };
    std::list<Conexao> conexoes;
    std::atomic<int> ativas{0};
    mutable std::mutex mutex;
    mutable std::condition_variable mudou;
    QList<Mensagem> mensagens;
    int sequencia = 0;
    std::atomic<int> authEmClaro{0};
    std::atomic<int> falhasAutenticacao{0};

    void aceita();
    void atende(int fd, std::atomic<bool>& autenticado);
    bool autentica(Canal& canal, const QByteArray& linha, QString& usuario);
    void guarda(Mensagem m);
};

void SmtpStandin::Impl::guarda(Mensagem m)
{
    std::unique_lock lock(mutex);
    const int numero = ++sequencia;
    lock.unlock();
    if (!opcoes.pasta.isEmpty()) {
        QDir().mkpath(opcoes.pasta);
        const QString nome = QStringLiteral("%1-%2.eml")
                                 .arg(QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyyMMdd-HHmmss-zzz")))
                                 .arg(numero, 6, 10, QLatin1Char('0'));
        const QString destino = QDir(opcoes.pasta).filePath(nome);
        QFile f(destino + QStringLiteral(".tmp"));
        if (f.open(QIODevice::WriteOnly) && f.write(m.dados) == m.dados.size() && f.flush()) {
            f.close();
            if (QFile::rename(destino + QStringLiteral(".tmp"), destino))
                m.arquivo = destino;
        } else {
            f.remove();
        }
    }
    lock.lock();
    if (mensagens.size() < kMaxMensagensGuardadas)
        mensagens.append(std::move(m));
    mudou.notify_all();
}

bool SmtpStandin::Impl::autentica(Canal& canal, const QByteArray& linha, QString& usuario)
{
    const QList<QByteArray> partes = linha.simplified().split(' ');
    const QByteArray mecanismo = partes.value(1).toUpper();
    QByteArray login;
    QByteArray senha;
    QByteArray resposta;
    bool longa = false;
    auto pede = [&](const char* desafio, QByteArray& out) {
        if (!canal.responde(desafio) || !canal.linha(out, longa) || longa)
            return false;
        return out != "*";
    };
    if (mecanismo == "PLAIN") {
        QByteArray inicial = partes.value(2);
        if (inicial.isEmpty() && !pede("334 ", inicial))
            return canal.responde("501 5.7.0 Authentication cancelled"), false;
        const QByteArray plano = QByteArray::fromBase64(inicial);
        const QList<QByteArray> campos = plano.split('\0');
        if (campos.size() != 3)
            return canal.responde("501 5.5.2 Malformed PLAIN response"), false;
        login = campos[1];
        senha = campos[2];
    } else if (mecanismo == "LOGIN") {
        QByteArray l = partes.value(2);
        if (l.isEmpty() && !pede("334 VXNlcm5hbWU6", l))
            return canal.responde("501 5.7.0 Authentication cancelled"), false;
        QByteArray s;
        if (!pede("334 UGFzc3dvcmQ6", s))
            return canal.responde("501 5.7.0 Authentication cancelled"), false;
        login = QByteArray::fromBase64(l);
        senha = QByteArray::fromBase64(s);
    } else {
        return canal.responde("504 5.5.4 Unrecognized authentication type"), false;
    }
    const bool ok
        = iguaisTempoConstante(login, opcoes.usuario.toUtf8()) & iguaisTempoConstante(senha, opcoes.senha.toUtf8());
    senha.fill('\0');
    if (!ok) {
        ++falhasAutenticacao;
        canal.responde("535 5.7.8 Authentication credentials invalid");
        return false;
    }
    usuario = QString::fromUtf8(login);
    canal.responde("235 2.7.0 Authentication successful");
    return true;
}

void SmtpStandin::Impl::atende(int fd, std::atomic<bool>& autenticado)
{
    Canal canal;
    canal.fd = fd;
    canal.timeoutMs = opcoes.timeoutMs;
    canal.parar = &parar;
    const bool podeTls = ctx && opcoes.ofereceStartTls;
    const bool exigeAuth = !opcoes.usuario.isEmpty();

    bool saudou = false;
    bool tls = false;
    QString usuario;
    QString remetente;
    bool temRemetente = false;
    QStringList destinatarios;
    int falhas = 0;

    canal.responde("220 localhost ESMTP Quilvane stand-in");
    QByteArray linha;
    bool longa = false;
    while (canal.linha(linha, longa)) {
        if (longa) {
            canal.responde("500 5.5.2 Line too long");
            break;
        }
        const QByteArray verbo = linha.left(linha.indexOf(' ') < 0 ? linha.size() : linha.indexOf(' ')).toUpper();
        if (verbo == "EHLO" || verbo == "HELO") {
            if (argumento(linha).isEmpty()) {
                canal.responde("501 5.5.4 Syntax: EHLO hostname");
                continue;
            }
            saudou = true;
            temRemetente = false;
            destinatarios.clear();
            if (verbo == "HELO") {
                canal.responde("250 localhost");
                continue;
            }
            QByteArray r
                = "250-localhost\r\n250-SIZE " + QByteArray::number(opcoes.maxMensagemBytes) + "\r\n250-8BITMIME\r\n";
            if (podeTls && !tls)
                r += "250-STARTTLS\r\n";
            if (exigeAuth && (tls || !podeTls))
                r += "250-AUTH PLAIN LOGIN\r\n";
            r += "250 ENHANCEDSTATUSCODES\r\n";
            canal.envia(r);
        } else if (verbo == "STARTTLS") {
            if (!podeTls || tls) {
                canal.responde("502 5.5.1 STARTTLS not available");
                continue;
            }
            canal.responde("220 2.0.0 Ready to start TLS");
            // Whatever came in clear after the command is not to be trusted.
            canal.buffer.clear();
            canal.ssl = SSL_new(ctx);
            SSL_set_fd(canal.ssl, fd);
            if (SSL_accept(canal.ssl) <= 0)
                break;
            tls = true;
            saudou = false;
            usuario.clear();
            temRemetente = false;
            destinatarios.clear();
        } else if (verbo == "AUTH") {
            if (!tls)
                ++authEmClaro;
            if (!saudou) {
                canal.responde("503 5.5.1 EHLO first");
            } else if (!exigeAuth) {
                canal.responde("503 5.5.1 Authentication not enabled");
            } else if (podeTls && !tls) {
                canal.responde("530 5.7.0 Must issue a STARTTLS command first");
            } else if (!usuario.isEmpty()) {
                canal.responde("503 5.5.1 Already authenticated");
            } else if (autentica(canal, linha, usuario)) {
                autenticado.store(true);
            } else if (++falhas >= 3) {
                break;
            }
        } else if (verbo == "MAIL") {
            const QByteArray de = caminho(linha, "FROM:");
            if (!saudou)
                canal.responde("503 5.5.1 EHLO first");
            else if (podeTls && !tls)
                canal.responde("530 5.7.0 Must issue a STARTTLS command first");
            else if (exigeAuth && usuario.isEmpty())
                canal.responde("530 5.7.0 Authentication required");
            else if (temRemetente)
                canal.responde("503 5.5.1 Sender already given");
            else if (de.isNull())
                canal.responde("501 5.1.7 Bad sender address syntax");
            else {
                remetente = QString::fromUtf8(de);
                temRemetente = true;
                destinatarios.clear();
                canal.responde("250 2.1.0 Ok");
            }
        } else if (verbo == "RCPT") {
            const QByteArray para = caminho(linha, "TO:");
            if (!temRemetente)
                canal.responde("503 5.5.1 Need MAIL first");
            else if (para.isEmpty())
                canal.responde("501 5.1.3 Bad recipient address syntax");
            else if (destinatarios.size() >= opcoes.maxDestinatarios)
                canal.responde("452 4.5.3 Too many recipients");
            else if (opcoes.recusaDestinatarios.contains(QString::fromUtf8(para), Qt::CaseInsensitive))
                canal.responde("550 5.1.1 Recipient address rejected");
            else {
                destinatarios << QString::fromUtf8(para);
                canal.responde("250 2.1.5 Ok");
            }
        } else if (verbo == "DATA") {
            if (!temRemetente || destinatarios.isEmpty()) {
                canal.responde("503 5.5.1 Need RCPT first");
                continue;
            }
            canal.responde("354 End data with <CR><LF>.<CR><LF>");
            QByteArray dados;
            bool grande = false;
            bool fim = false;
            QByteArray l;
            while (canal.linha(l, longa)) {
                if (longa) {
                    // An over-long text line: keep the connection sane by cutting it.
                    canal.buffer.clear();
                    canal.responde("500 5.5.2 Line too long");
                    return;
                }
                if (l == ".") {
                    fim = true;
                    break;
                }
                if (l.startsWith('.'))
                    l.remove(0, 1);
                if (!grande && dados.size() + l.size() + 2 > opcoes.maxMensagemBytes) {
                    grande = true;
                    dados.clear();
                }
                if (!grande) {
                    dados += l;
                    dados += "\r\n";
                }
            }
            if (!fim)
                break;
            if (grande) {
                canal.responde("552 5.3.4 Message size exceeds fixed limit");
            } else {
                Mensagem m;
                m.remetente = remetente;
                m.destinatarios = destinatarios;
                m.dados = std::move(dados);
                m.tls = tls;
                m.usuario = usuario;
                guarda(std::move(m));
                canal.responde("250 2.0.0 Ok: queued");
            }
            temRemetente = false;
            destinatarios.clear();
        } else if (verbo == "RSET") {
            temRemetente = false;
            destinatarios.clear();
            canal.responde("250 2.0.0 Ok");
        } else if (verbo == "NOOP") {
            canal.responde("250 2.0.0 Ok");
        } else if (verbo == "QUIT") {
            canal.responde("221 2.0.0 Bye");
            break;
        } else {
            canal.responde("502 5.5.2 Command not recognized");
            if (++falhas >= 20)
                break;
        }
    }
}

void SmtpStandin::Impl::aceita()
{
    while (!parar.load()) {
        pollfd p{listenFd, POLLIN, 0};
        const int r = ::poll(&p, 1, 100);
        if (r <= 0)
            continue;
        const int fd = ::accept(listenFd, nullptr, nullptr);
        if (fd < 0) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
            continue;
        }
        std::lock_guard lock(mutex);
        if (ativas.load() >= opcoes.maxConexoes) {
            // The oldest connection that has not authenticated makes room: silent or
            // slow clients never keep an account's mail out.
            auto vaga = std::find_if(conexoes.begin(), conexoes.end(),
                [](const Conexao& c) { return !c.terminou->load() && !c.autenticado->load() && !c.expulsa; });
            if (vaga == conexoes.end()) {
                static const char ocupado[] = "421 4.3.2 Too many connections\r\n";
                (void)::send(fd, ocupado, sizeof ocupado - 1, MSG_NOSIGNAL);
                ::close(fd);
                continue;
            }
            vaga->expulsa = true;
            ::shutdown(vaga->fd, SHUT_RDWR);
            --ativas; // it ends within a poll slice
        }
        ++ativas;
        // Threads of connections already closed are joined here, so the list stays short.
        for (auto it = conexoes.begin(); it != conexoes.end();) {
            if (it->terminou->load()) {
                it->thread.join();
                it = conexoes.erase(it);
            } else {
                ++it;
            }
        }
        auto terminou = std::make_shared<std::atomic<bool>>(false);
        auto autenticado = std::make_shared<std::atomic<bool>>(false);
        Conexao& c = conexoes.emplace_back();
        c.terminou = terminou;
        c.autenticado = autenticado;
        c.fd = fd;
        c.thread = std::thread([this, fd, terminou, autenticado, &c] {
            atende(fd, *autenticado);
            std::lock_guard fim(mutex);
            ::close(fd);
            if (!c.expulsa)
                --ativas;
            terminou->store(true);
        });
    }
}

SmtpStandin::SmtpStandin(Opcoes opcoes) : d(std::make_unique<Impl>())
{
    d->opcoes = std::move(opcoes);
}

SmtpStandin::~SmtpStandin()
{
    stop();
}

int SmtpStandin::start(int port, const QString& host)
{
    stop();
    d->parar = false;
    if (!d->opcoes.certFile.isEmpty()) {
        d->ctx = SSL_CTX_new(TLS_server_method());
        if (!d->ctx
            || SSL_CTX_use_certificate_chain_file(d->ctx, QFile::encodeName(d->opcoes.certFile).constData()) != 1
            || SSL_CTX_use_PrivateKey_file(d->ctx, QFile::encodeName(d->opcoes.keyFile).constData(), SSL_FILETYPE_PEM)
                != 1) {
            if (d->ctx)
                SSL_CTX_free(d->ctx);
            d->ctx = nullptr;
            return -1;
        }
        SSL_CTX_set_min_proto_version(d->ctx, TLS1_2_VERSION);
    }
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_flags = AI_NUMERICSERV;
    addrinfo* res = nullptr;
    const QByteArray h = host.toUtf8();
    const QByteArray p = QByteArray::number(port);
    if (::getaddrinfo(h.constData(), p.constData(), &hints, &res) != 0 || !res)
        return -1;
    int fd = ::socket(res->ai_family, res->ai_socktype, res->ai_protocol);
    const int sim = 1;
    if (fd >= 0)
        ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &sim, sizeof sim);
    if (fd < 0 || ::bind(fd, res->ai_addr, res->ai_addrlen) != 0 || ::listen(fd, 128) != 0) {
        if (fd >= 0)
            ::close(fd);
        ::freeaddrinfo(res);
        return -1;
    }
    ::freeaddrinfo(res);
    sockaddr_storage addr{};
    socklen_t len = sizeof addr;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len);
    d->port = addr.ss_family == AF_INET6 ? ntohs(reinterpret_cast<sockaddr_in6*>(&addr)->sin6_port)
                                         : ntohs(reinterpret_cast<sockaddr_in*>(&addr)->sin_port);
    d->listenFd = fd;
    d->aceitador = std::thread([this] { d->aceita(); });
    return d->port;
}

void SmtpStandin::stop()
{
    if (d->listenFd < 0)
        return;
    d->parar = true;
    if (d->aceitador.joinable())
        d->aceitador.join();
    std::list<Impl::Conexao> threads;
    {
        std::lock_guard lock(d->mutex);
        threads.swap(d->conexoes);
    }
    for (auto& c : threads)
        c.thread.join();
    ::close(d->listenFd);
    d->listenFd = -1;
    if (d->ctx)
        SSL_CTX_free(d->ctx);
    d->ctx = nullptr;
}

int SmtpStandin::port() const
{
    return d->port;
}

QList<SmtpStandin::Mensagem> SmtpStandin::mensagens() const
{
    std::lock_guard lock(d->mutex);
    return d->mensagens;
}

bool SmtpStandin::esperaMensagens(int count, int timeoutMs) const
{
    std::unique_lock lock(d->mutex);
    return d->mudou.wait_for(lock, std::chrono::milliseconds(timeoutMs), [&] { return d->mensagens.size() >= count; });
}

int SmtpStandin::authEmClaro() const
{
    return d->authEmClaro.load();
}
int SmtpStandin::falhasAutenticacao() const
{
    return d->falhasAutenticacao.load();
}

} // namespace qv::standin
