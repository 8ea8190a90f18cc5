/*
 * Runs the openssl tool in a temporary folder to create two authorities and three A1 files, then
 * hands those files to tests and asks xmlsec1 about signed documents. The constructor does all the
 * generation: fazAutoridade leaves the key and certificate that fazA1 signs with, so the
 * authorities come first. A missing tool or a failed step leaves pronta() false, which a test must
 * check before using a certificate. The folder goes with the object.
 */
#pragma once
// A throw-away certificate authority made at test time with the openssl tool:
// A1 files (PKCS#12 with a password) of a valid, an expired and another
// authority's certificate, and the xmlsec1 tool's verdict on a signed document.
// Nothing here is kept after the object goes.
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QStringList>
#include <QTemporaryDir>

namespace qv::xml::teste {

class AutoridadeTeste {
public:
    // `titular`: the common name of the A1 certificates ("NAME:CNPJ", as
    // ICP-Brasil names them).
    explicit AutoridadeTeste(const QString& titular = QStringLiteral("EMPRESA TESTE LTDA:12345678000190"))
        : m_titular(titular)
    {
        m_openssl = QStandardPaths::findExecutable(QStringLiteral("openssl"));
        if (m_openssl.isEmpty() || !m_dir.isValid())
            return;
        // Stops at the first failure. "-1" day puts the end of validity in the past; "outra" is
        // within its dates but signed by ac2, which caPem() does not offer as trusted.
        m_ok = fazAutoridade(QStringLiteral("ac1"), QStringLiteral("AC Teste Quilvane"))
            && fazAutoridade(QStringLiteral("ac2"), QStringLiteral("AC Estranha"))
            && fazA1(QStringLiteral("valido"), QStringLiteral("ac1"), QStringLiteral("30"))
            && fazA1(QStringLiteral("vencido"), QStringLiteral("ac1"), QStringLiteral("-1"))
            && fazA1(QStringLiteral("outra"), QStringLiteral("ac2"), QStringLiteral("30"));
    }

    bool pronta() const { return m_ok; }
    static QByteArray senha() { return QByteArrayLiteral("Senha-A1 teste"); }
    // "valido", "vencido" or "outra".
    QByteArray pfx(const QString& qual) const { return le(qual + QStringLiteral(".pfx")); }
    QString caPem() const { return m_dir.filePath(QStringLiteral("ac1.pem")); }
    QString pasta() const { return m_dir.path(); }

    // xmlsec1 --verify against the authority ac1; `elemento` is "uri:name" or a plain name.
    bool verificaComXmlsec1(const QByteArray& xml, const QString& elemento, QString* saida = nullptr) const
    {
        const QString xmlsec1 = QStandardPaths::findExecutable(QStringLiteral("xmlsec1"));
        if (xmlsec1.isEmpty()) {
            if (saida)
                *saida = QStringLiteral("xmlsec1 não instalado");
            return false;
        }
        // The same file is rewritten on each call, so one object must not verify from two threads
        // at once.
        const QString arq = m_dir.filePath(QStringLiteral("verifica.xml"));
        QFile f(arq);
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return false;
        f.write(xml);
        // Closed before the tool starts, so that the buffered bytes are in the file it reads.
        f.close();
        QProcess p;
        p.setProcessChannelMode(QProcess::MergedChannels);
        // With no DTD nothing marks Id as an identifier, so --id-attr names it for `elemento`;
        // otherwise a reference such as "#ID1" would not resolve.
        p.start(xmlsec1,
            {QStringLiteral("--verify"), QStringLiteral("--trusted-pem"), caPem(), QStringLiteral("--id-attr:Id"),
                elemento, arq});
        const bool terminou = p.waitForFinished(60000);
        if (saida)
            *saida = QString::fromUtf8(p.readAll());
        // waitForFinished is also false when the tool does not start or takes over 60 seconds, and
        // a crashed process has no meaningful exit code.
        return terminou && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
    }

private:
    bool roda(const QStringList& args) const
    {
        QProcess p;
        // Lets the arguments below use bare file names.
        p.setWorkingDirectory(m_dir.path());
        p.start(m_openssl, args);
        return p.waitForFinished(60000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
    }
    bool fazAutoridade(const QString& nome, const QString& cn)
    {
        return roda({"req", "-x509", "-newkey", "rsa:2048", "-nodes", "-keyout", nome + ".key", "-out", nome + ".pem",
            "-days", "30", "-subj", "/CN=" + cn});
    }
    bool fazA1(const QString& nome, const QString& ac, const QString& dias)
    {
        // Three steps: key and request, certificate signed by `ac`, then a PKCS#12 with the key,
        // the certificate and the authority's own. The serial derives from the name, so openssl
        // needs no serial file.
        return roda({"req", "-newkey", "rsa:2048", "-nodes", "-keyout", nome + ".key", "-out", nome + ".csr", "-subj",
                   "/CN=" + m_titular})
            && roda({"x509", "-req", "-in", nome + ".csr", "-CA", ac + ".pem", "-CAkey", ac + ".key", "-set_serial",
                "0x" + QString::number(qHash(nome), 16), "-out", nome + ".pem", "-days", dias})
            && roda({"pkcs12", "-export", "-inkey", nome + ".key", "-in", nome + ".pem", "-certfile", ac + ".pem",
                "-out", nome + ".pfx", "-passout", "pass:" + QString::fromLatin1(senha())});
    }
    QByteArray le(const QString& nome) const
    {
        QFile f(m_dir.filePath(nome));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    QString m_titular;
    QTemporaryDir m_dir;
    QString m_openssl;
    bool m_ok = false;
};

} // namespace qv::xml::teste
