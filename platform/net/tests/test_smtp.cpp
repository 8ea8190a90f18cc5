#include "platform/net/smtp.h"
#include "platform/testing/testing.h"
#include "server/smtp-standin/smtp_standin.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QRegularExpression>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QSslSocket>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <memory>
#include <vector>

using namespace qv::net;
using qv::standin::SmtpStandin;

namespace {

// Used by both sides, and also searched for in error texts and in the stored mail, so it has to be
// a string that would not turn up there by chance.
const char kSenha[] = "s3nh@-Secreta!";

QString testca(const char* file)
{
    return qv::testing::sourceDir() + QStringLiteral("/server/testca/") + QLatin1String(file);
}

// The server's half of the account: user and password must stay equal to those in settings(), or
// every send would fail at authentication.
SmtpStandin::Opcoes opcoes(const QString& pasta = {})
{
    SmtpStandin::Opcoes o;
    o.certFile = testca("server.pem");
    o.keyFile = testca("server.key");
    o.usuario = QStringLiteral("relatorios@quilvane.test");
    o.senha = QString::fromUtf8(kSenha);
    o.pasta = pasta;
    return o;
}

SmtpSettings settings(int port)
{
    SmtpSettings s;
    s.host = QStringLiteral("localhost");
    s.port = port;
    s.user = QStringLiteral("relatorios@quilvane.test");
    s.password = QString::fromUtf8(kSenha);
    s.sender = QStringLiteral("relatorios@quilvane.test");
    s.senderName = QStringLiteral("Clínica São José");
    s.caBundle = testca("ca.pem");
    s.timeoutMs = 20000;
    return s;
}

// Turns "=C3=A7" into the two bytes of ç and drops soft line breaks. An "=" with fewer than two
// bytes after it is copied as it stands.
QByteArray decodeQuotedPrintable(const QByteArray& in)
{
    QByteArray out;
    for (qsizetype i = 0; i < in.size(); ++i) {
        // The soft break has to be tested before the hex case: "\r\n" is not a hex number, toInt
        // would give 0 and a null byte would land in the text.
        if (in[i] == '=' && i + 2 < in.size() && in[i + 1] == '\r' && in[i + 2] == '\n') {
            i += 2;
        } else if (in[i] == '=' && i + 2 < in.size()) {
            out += char(in.mid(i + 1, 2).toInt(nullptr, 16));
            i += 2;
        } else {
            out += in[i];
        }
    }
    return out;
}

// The value of one header, its folded lines joined.
QByteArray header(const QByteArray& mail, const QByteArray& name)
{
    const QByteArray head = mail.left(mail.indexOf("\r\n\r\n"));
    const QList<QByteArray> lines = head.split('\n');
    QByteArray value;
    bool in = false;
    for (QByteArray l : lines) {
        // Splitting at "\n" leaves the "\r" at the end of each line.
        l.chop(l.endsWith('\r') ? 1 : 0);
        // A line starting with a space or tab continues the header above it. It is added with that
        // space, so "a" followed by " b" reads "a b".
        if (in && (l.startsWith(' ') || l.startsWith('\t'))) {
            value += l;
            continue;
        }
        in = l.startsWith(name + ": ");
        if (in)
            value = l.mid(name.size() + 2);
    }
    return value;
}

// Joins the bytes of all base64 encoded words before decoding UTF-8, so a character split between
// two words still comes out whole. Text outside the words is dropped, such as the address after a
// sender's name; a value with no encoded word is returned unchanged.
QString decodeWords(const QByteArray& value)
{
    static const QRegularExpression word(QStringLiteral("=\\?UTF-8\\?B\\?([^?]*)\\?="));
    QByteArray out;
    auto it = word.globalMatch(QString::fromLatin1(value));
    if (!it.hasNext())
        return QString::fromUtf8(value);
    while (it.hasNext())
        out += QByteArray::fromBase64(it.next().captured(1).toLatin1());
    return QString::fromUtf8(out);
}

} // namespace

TEST(Smtp, SendsOverStartTlsWithAuthAndTheStandInRecordsTheMessage)
{
    QTemporaryDir pasta;
    SmtpStandin standin(opcoes(pasta.path()));
    const int port = standin.start();
    ASSERT_GT(port, 0);

    // As 7 and 256 share no factor, the sequence 0, 7, 14 and so on passes through all 256 byte
    // values, including null, CR and LF, which a text-minded encoder would damage.
    QByteArray anexo;
    for (int i = 0; i < 70000; ++i)
        anexo += char(i * 7 % 256);
    MailMessage m;
    // One recipient with a display name and one bare address: the envelope must hold only the
    // address part of the first.
    m.to << QStringLiteral("Ana Conceição <ana@cliente.test>") << QStringLiteral("rh@cliente.test");
    m.cc << QStringLiteral("copia@cliente.test");
    m.bcc << QStringLiteral("oculto@quilvane.test");
    // Accented and too long for one header line, so it has to be split over folded encoded words.
    m.subject = QStringLiteral("Solicitação do Sistema da Web Atendida — relatório nº 12 com um assunto bem comprido");
    // A line holding a single dot ends the message in SMTP. The dot must be doubled on the way and
    // restored on arrival, or the text would stop there.
    m.body = QStringLiteral("Prezada Ana,\n\nSegue a resolução da solicitação.\n.\nAtenção: ação concluída.\n");
    m.attachments << MailAttachment{QStringLiteral("Relatório Técnico.pdf"), anexo, {}};

    SmtpClient(settings(port)).send(m);
    // Waits for the record to appear instead of assuming it is there as soon as send() returns.
    ASSERT_TRUE(standin.esperaMensagens(1));
    const auto recebidas = standin.mensagens();
    ASSERT_EQ(recebidas.size(), 1);
    const SmtpStandin::Mensagem& r = recebidas[0];
    EXPECT_TRUE(r.tls);
    EXPECT_EQ(r.usuario, QStringLiteral("relatorios@quilvane.test"));
    EXPECT_EQ(r.remetente, QStringLiteral("relatorios@quilvane.test"));
    // To, Cc and Bcc all become envelope recipients, in that order.
    EXPECT_EQ(r.destinatarios,
        (QStringList{"ana@cliente.test", "rh@cliente.test", "copia@cliente.test", "oculto@quilvane.test"}));
    // Counts AUTH attempts made before TLS; the account must not have been sent in clear.
    EXPECT_EQ(standin.authEmClaro(), 0);

    // The .eml on disk is the message as received.
    ASSERT_FALSE(r.arquivo.isEmpty());
    EXPECT_TRUE(r.arquivo.endsWith(QLatin1String(".eml")));
    QFile f(r.arquivo);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray eml = f.readAll();
    EXPECT_EQ(eml, r.dados);
    EXPECT_EQ(QDir(pasta.path()).entryList({"*.eml"}, QDir::Files).size(), 1);

    EXPECT_EQ(decodeWords(header(eml, "Subject")), m.subject);
    EXPECT_TRUE(decodeWords(header(eml, "From")).startsWith(QStringLiteral("Clínica São José")));
    EXPECT_TRUE(header(eml, "To").contains("<ana@cliente.test>"));
    EXPECT_TRUE(header(eml, "Cc").contains("copia@cliente.test"));
    EXPECT_FALSE(eml.contains("oculto@quilvane.test")) << "Bcc goes in the envelope only";
    EXPECT_FALSE(eml.contains(kSenha));

    // Body: quoted-printable UTF-8, the lone dot line intact after the transfer.
    const QByteArray boundary = "--" + header(eml, "Content-Type").split('"').value(1);
    // The first blank line after the first delimiter ends the part's own headers, and 4 skips its
    // two CRLFs.
    const qsizetype textStart = eml.indexOf("\r\n\r\n", eml.indexOf(boundary)) + 4;
    // The CRLF before a delimiter belongs to the delimiter, not to the text, so it is left out of
    // the part.
    const qsizetype textEnd = eml.indexOf("\r\n" + boundary, textStart);
    QString body = QString::fromUtf8(decodeQuotedPrintable(eml.mid(textStart, textEnd - textStart)));
    body.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    EXPECT_EQ(body, m.body);

    // Attachment: base64, its name kept in UTF-8.
    const qsizetype att = eml.indexOf("Content-Disposition: attachment");
    ASSERT_GT(att, 0);
    // The extended parameter form percent-encodes the UTF-8 bytes: ó is C3 B3, é is C3 A9 and the
    // space is 20.
    EXPECT_TRUE(eml.mid(att, 300).contains("filename*=UTF-8''Relat%C3%B3rio%20T%C3%A9cnico.pdf"));
    const qsizetype dataStart = eml.indexOf("\r\n\r\n", att) + 4;
    // The last part ends at the closing delimiter, which has "--" on both sides. The line breaks
    // inside the base64 need no removal, since fromBase64 skips them.
    const qsizetype dataEnd = eml.indexOf("\r\n" + boundary + "--", dataStart);
    EXPECT_EQ(QByteArray::fromBase64(eml.mid(dataStart, dataEnd - dataStart)), anexo);
}

TEST(Smtp, RefusesServersWithoutStartTlsBeforeSendingTheAccount)
{
    SmtpStandin::Opcoes o = opcoes();
    // The client must stop here: going on in clear would expose the password and the message.
    o.ofereceStartTls = false;
    SmtpStandin standin(o);
    const int port = standin.start();
    ASSERT_GT(port, 0);
    MailMessage m;
    m.to << QStringLiteral("ana@cliente.test");
    m.subject = QStringLiteral("Teste");
    try {
        SmtpClient(settings(port)).send(m);
        FAIL() << "sent over a clear-text session";
    } catch (const SmtpError& e) {
        // A missing STARTTLS counts as a security failure, not as a connection failure, although
        // the server was reached.
        EXPECT_EQ(e.kind(), SmtpError::Kind::Security);
        EXPECT_TRUE(e.message().contains(QString::fromUtf8("não oferece conexão segura (STARTTLS)")))
            << e.message().toStdString();
        EXPECT_FALSE(e.message().contains(QString::fromUtf8(kSenha)));
    }
    EXPECT_EQ(standin.authEmClaro(), 0);
    EXPECT_TRUE(standin.mensagens().isEmpty());
}

TEST(Smtp, FailuresAreClearAndNeverShowThePassword)
{
    SmtpStandin::Opcoes o = opcoes();
    o.recusaDestinatarios << QStringLiteral("inexistente@cliente.test");
    SmtpStandin standin(o);
    const int port = standin.start();
    ASSERT_GT(port, 0);
    MailMessage ok;
    ok.to << QStringLiteral("ana@cliente.test");
    ok.subject = QStringLiteral("Teste");

    // `change` alters a fresh copy of working settings and message, so one case cannot affect the
    // next. `text` is a fragment of the expected message, not all of it.
    struct Case {
        const char* name;
        std::function<void(SmtpSettings&, MailMessage&)> change;
        SmtpError::Kind kind;
        const char* text;
    };
    const Case cases[] = {
        {"wrong password", [](SmtpSettings& s, MailMessage&) { s.password = QStringLiteral("errada"); },
            SmtpError::Kind::Authentication, "recusou o usuário ou a senha"},
        {"certificate not trusted", [](SmtpSettings& s, MailMessage&) { s.caBundle.clear(); },
            SmtpError::Kind::Security, "certificado"},
        {"recipient refused", [](SmtpSettings&, MailMessage& m) { m.to = QStringList{"inexistente@cliente.test"}; },
            SmtpError::Kind::Refused, "recusou a mensagem"},
        {"nobody listening",
            [](SmtpSettings& s, MailMessage&) {
                s.host = QStringLiteral("127.0.0.1");
                // Nothing is expected to listen on port 1 of the loopback, so the connection is
                // refused.
                s.port = 1;
            },
            SmtpError::Kind::Connection, "Não foi possível conectar"},
        {"no host", [](SmtpSettings& s, MailMessage&) { s.host.clear(); }, SmtpError::Kind::Settings,
            "não foi informado"},
        {"host with a path", [](SmtpSettings& s, MailMessage&) { s.host = QStringLiteral("a/b"); },
            SmtpError::Kind::Settings, "não é um endereço válido"},
        {"bad sender", [](SmtpSettings& s, MailMessage&) { s.sender = QStringLiteral("sem-arroba"); },
            SmtpError::Kind::Settings, "remetente"},
        {"no recipient", [](SmtpSettings&, MailMessage& m) { m.to.clear(); }, SmtpError::Kind::Message,
            "ao menos um destinatário"},
        {"bad recipient", [](SmtpSettings&, MailMessage& m) { m.to = QStringList{"ana@cliente.test, b@c.test"}; },
            SmtpError::Kind::Message, "não é um endereço de e-mail válido"},
        {"header injection in the subject",
            [](SmtpSettings&, MailMessage& m) { m.subject = QStringLiteral("Oi\r\nBcc: vitima@x.test"); },
            SmtpError::Kind::Message, "quebras de linha"},
        {"header injection in a recipient",
            [](SmtpSettings&, MailMessage& m) { m.to = QStringList{"a@b.test\r\nBcc: vitima@x.test"}; },
            SmtpError::Kind::Message, "não é um endereço"},
    };
    for (const Case& c : cases) {
        SmtpSettings s = settings(port);
        MailMessage m = ok;
        c.change(s, m);
        try {
            SmtpClient(s).send(m);
            ADD_FAILURE() << c.name << ": sent";
        } catch (const SmtpError& e) {
            // Compared as integers so that a mismatch prints as plain numbers.
            EXPECT_EQ(int(e.kind()), int(c.kind)) << c.name << ": " << e.message().toStdString();
            EXPECT_TRUE(e.message().contains(QString::fromUtf8(c.text))) << c.name << ": " << e.message().toStdString();
            EXPECT_FALSE(e.message().contains(QString::fromUtf8(kSenha))) << c.name;
        }
    }
    EXPECT_TRUE(standin.mensagens().isEmpty());
    // Only the wrong password reaches a failed login. The refused recipient comes after a good
    // one, and the other cases end before any AUTH.
    EXPECT_EQ(standin.falhasAutenticacao(), 1);
}

TEST(Smtp, StandInRefusesMailAndAuthInClearAndDropsBytesSentAheadOfTls)
{
    SmtpStandin standin(opcoes());
    const int port = standin.start();
    ASSERT_GT(port, 0);
    QSslSocket sock;
    // For "250-a\r\n250 b\r\n" the split gives an empty last piece, so the last full line is the
    // one before it; a space at index 3 marks the end of the reply.
    auto reply = [&] {
        // Until the last line of a (multi-line) reply: "250 ..." rather than "250-...".
        QByteArray all;
        for (;;) {
            const QList<QByteArray> lines = all.split('\n');
            const QByteArray last = lines.size() >= 2 ? lines[lines.size() - 2] : QByteArray();
            if (all.endsWith('\n') && last.size() >= 4 && last[3] == ' ')
                return all;
            // After 5 seconds of silence it returns what has arrived, so the check that follows
            // fails instead of the test hanging.
            if (!sock.waitForReadyRead(5000))
                return all;
            all += sock.readAll();
        }
    };
    sock.connectToHost(QStringLiteral("127.0.0.1"), quint16(port));
    ASSERT_TRUE(sock.waitForConnected(5000));
    EXPECT_TRUE(reply().startsWith("220 "));
    sock.write("EHLO teste\r\n");
    const QByteArray ehlo = reply();
    EXPECT_TRUE(ehlo.contains("STARTTLS"));
    EXPECT_FALSE(ehlo.contains("AUTH")) << "no AUTH offered in clear";
    sock.write("AUTH PLAIN AHJlbGF0b3Jpb3NAcXVpbHZhbmUudGVzdABzM25oQC1TZWNyZXRhIQ==\r\n");
    EXPECT_TRUE(reply().startsWith("530 "));
    sock.write("MAIL FROM:<a@b.test>\r\n");
    EXPECT_TRUE(reply().startsWith("530 "));
    // The refused attempt is still counted, which is what gives the zero checks in the other tests
    // their meaning.
    EXPECT_EQ(standin.authEmClaro(), 1);
    // The checks in clear have already run at this point; only the TLS half is skipped.
    if (!QSslSocket::supportsSsl())
        GTEST_SKIP() << "no TLS in Qt here";

    // A command sent in clear behind STARTTLS must not run once TLS is up.
    sock.write("STARTTLS\r\nMAIL FROM:<injetado@x.test>\r\n");
    EXPECT_TRUE(reply().startsWith("220 "));
    QSslConfiguration tls = sock.sslConfiguration();
    tls.setCaCertificates(QSslCertificate::fromPath(testca("ca.pem")));
    sock.setSslConfiguration(tls);
    // The socket was connected by IP address, so the name to check in the certificate has to be
    // given by hand before the handshake.
    sock.setPeerVerifyName(QStringLiteral("localhost"));
    sock.startClientEncryption();
    ASSERT_TRUE(sock.waitForEncrypted(5000)) << sock.errorString().toStdString();
    // The session starts afresh after the handshake, so the client greets again; only now is AUTH
    // offered, and STARTTLS no longer is.
    sock.write("EHLO teste\r\n");
    const QByteArray again = reply();
    EXPECT_TRUE(again.startsWith("250-localhost")) << again.toStdString();
    EXPECT_TRUE(again.contains("AUTH PLAIN LOGIN"));
    EXPECT_FALSE(again.contains("STARTTLS"));
    // RCPT needs a MAIL FROM before it. The 503, a wrong order of commands, shows that the one
    // sent in clear left no trace in the session.
    sock.write("RCPT TO:<a@b.test>\r\n");
    EXPECT_TRUE(reply().startsWith("503 ")) << "the injected MAIL FROM was dropped";
    // An overlong command line must get an error reply, with the connection still able to answer.
    sock.write(QByteArray(5000, 'x') + "\r\n");
    EXPECT_TRUE(reply().startsWith("500 "));
}

TEST(Smtp, ComposedMessagesEncodeHeadersAndBreakLongLines)
{
    SmtpSettings s;
    s.sender = QStringLiteral("a@b.test");
    MailMessage m;
    // The comma sits inside quotes, so this is one address and not two; the accent forces the name
    // into an encoded word.
    m.to << QStringLiteral("\"Silva, João\" <joao@c.test>");
    m.subject = QStringLiteral("Plain subject");
    // 200 letters without a space can only be broken by soft line breaks, and the literal "=" must
    // itself be encoded as =3D to survive decoding.
    m.body = QString(200, QLatin1Char('a')) + QStringLiteral(" ç=\n");
    // A fixed date and seed make the output repeatable: the seed and the sender's domain form the
    // Message-ID checked below.
    const QByteArray mail = composeMail(s, m, QDateTime(QDate(2026, 1, 2), QTime(3, 4, 5), Qt::UTC), "seed");
    EXPECT_TRUE(mail.contains("Subject: Plain subject\r\n"));
    EXPECT_TRUE(mail.contains("Message-ID: <seed@b.test>\r\n"));
    EXPECT_TRUE(mail.contains("To: =?UTF-8?B?"));
    // Each piece still ends in "\r", so 78 here allows 77 visible characters.
    for (const QByteArray& line : mail.split('\n'))
        EXPECT_LE(line.size(), 78);
    // With no attachment there are no parts, so the text starts right after the first blank line.
    const QByteArray body = mail.mid(mail.indexOf("\r\n\r\n") + 4);
    // The composed text ends with one more line break than the body given.
    EXPECT_EQ(QString::fromUtf8(decodeQuotedPrintable(body)).replace(QLatin1String("\r\n"), QLatin1String("\n")),
        m.body + "\n");
}

// Connections that open and say nothing (or only EHLO) fill the stand-in's slots;
// the oldest of those that never authenticated makes room, so a real client's mail
// still goes through at once instead of meeting "421 Too many connections".
TEST(Smtp, SilentConnectionsNeverKeepAnAccountsMailOut)
{
    SmtpStandin::Opcoes o = opcoes();
    // With 4 slots and 12 silent connections the limit is passed three times over before the real
    // client arrives.
    o.maxConexoes = 4;
    SmtpStandin standin(o);
    const int port = standin.start();
    ASSERT_GT(port, 0);
    std::vector<std::unique_ptr<QTcpSocket>> silentes;
    for (int i = 0; i < 12; ++i) {
        auto s = std::make_unique<QTcpSocket>();
        s->connectToHost(QStringLiteral("127.0.0.1"), quint16(port));
        ASSERT_TRUE(s->waitForConnected(5000));
        // Every second connection says EHLO, so both kinds of unauthenticated session compete for
        // the slots.
        if (i % 2)
            s->write("EHLO atacante\r\n");
        s->waitForReadyRead(500);
        // The sockets are kept until the end of the test; destroying one would close it and free
        // its slot.
        silentes.push_back(std::move(s));
    }
    QElapsedTimer t;
    t.start();
    MailMessage m;
    m.to << QStringLiteral("ana@cliente.test");
    m.subject = QStringLiteral("Entregue");
    m.body = QStringLiteral("Corpo\n");
    SmtpClient(settings(port)).send(m);
    // Far below the 20-second session limit in settings(), so a client left waiting for a slot
    // would show up here.
    EXPECT_LT(t.elapsed(), 3000);
    ASSERT_TRUE(standin.esperaMensagens(1));
    EXPECT_EQ(standin.mensagens().size(), 1);
}
