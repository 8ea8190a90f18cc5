/*
 * Builds a disposable certificate authority by running command-line tools on files in one folder,
 * and makes and inspects PDFs for the signing tests. The constructor lays out openssl's database,
 * the root and a first revocation list; issuing, revoking and the token set-up then work on those
 * files. A signer comes back as a record of file paths, serial, password and PKCS#12 bytes, which
 * later calls take to revoke it or to import its key. The class runs its tools through one method
 * that throws on failure, so each step can count on the files of the one before.
 */
#include "platform/pdf/testing/autoridade.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

#include <podofo/podofo.h>

#include <stdexcept>

namespace qvtest {

namespace {

// The destructor of f flushes and closes the file on return, so a tool started next finds the
// content on disk.
void grava(const QString& arquivo, const QByteArray& dados)
{
    QFile f(arquivo);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(dados) != dados.size())
        throw std::runtime_error(("cannot write " + arquivo).toStdString());
}

// An unreadable file and an empty one both give an empty array; nothing is thrown here, unlike in
// grava.
QByteArray le(const QString& arquivo)
{
    QFile f(arquivo);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// %1 becomes the authority's folder, while $dir is expanded by openssl itself. unique_subject = no
// lets two signers share a name, and copy_extensions = none means that a certificate's extensions
// come from [ signatario ], not from the request.
const char* kConfig = R"([ ca ]
default_ca = raiz
[ raiz ]
dir = %1
database = $dir/index.txt
new_certs_dir = $dir/emitidos
certificate = $dir/raiz.pem
private_key = $dir/raiz.key
serial = $dir/serial
crlnumber = $dir/crlnumber
default_md = sha256
policy = livre
unique_subject = no
copy_extensions = none
x509_extensions = signatario
crl_extensions = lcr
[ livre ]
commonName = supplied
organizationName = optional
countryName = optional
[ signatario ]
basicConstraints = critical, CA:FALSE
keyUsage = critical, digitalSignature, nonRepudiation
extendedKeyUsage = emailProtection, clientAuth
subjectKeyIdentifier = hash
authorityKeyIdentifier = keyid
[ lcr ]
authorityKeyIdentifier = keyid
[ req ]
distinguished_name = nome
[ nome ]
[ v3_raiz ]
basicConstraints = critical, CA:TRUE
keyUsage = critical, keyCertSign, cRLSign
subjectKeyIdentifier = hash
)";

} // namespace

// The path is made absolute because it is written into ca.cnf and handed to other programs. The
// order below matters: the configuration and database files come before the root, and the root
// before the list, which is signed with its key.
AutoridadeTeste::AutoridadeTeste(const QString& pasta) : pasta_(QDir(pasta).absolutePath())
{
    // Creates the missing parents as well, so this one call also makes pasta_ itself.
    QDir().mkpath(pasta_ + QStringLiteral("/emitidos"));
    grava(pasta_ + QStringLiteral("/ca.cnf"), QString::fromLatin1(kConfig).arg(pasta_).toUtf8());
    // openssl ca needs its database file to exist, even with no entries.
    grava(pasta_ + QStringLiteral("/index.txt"), {});
    // emite rewrites this file before each certificate, starting at 5A01, so no signer gets 5A00.
    grava(pasta_ + QStringLiteral("/serial"), "5A00\n");
    // Each -gencrl takes the list's number from this file and advances it.
    grava(pasta_ + QStringLiteral("/crlnumber"), "01\n");
    // -nodes leaves the root's key unencrypted, so the later openssl ca calls need no passphrase.
    executa(QStringLiteral("openssl"),
        {QStringLiteral("req"), QStringLiteral("-x509"), QStringLiteral("-newkey"), QStringLiteral("rsa:2048"),
            QStringLiteral("-nodes"), QStringLiteral("-keyout"), pasta_ + QStringLiteral("/raiz.key"),
            QStringLiteral("-out"), raiz(), QStringLiteral("-days"), QStringLiteral("7300"), QStringLiteral("-subj"),
            QStringLiteral("/CN=AC Teste Quilvane/O=Quilvane Testes/C=BR"), QStringLiteral("-config"),
            pasta_ + QStringLiteral("/ca.cnf"), QStringLiteral("-extensions"), QStringLiteral("v3_raiz"),
            QStringLiteral("-sha256")});
    // With a list made at once, lcr() names an existing file even when nobody has been revoked.
    geraLcr();
}

QString AutoridadeTeste::raiz() const
{
    return pasta_ + QStringLiteral("/raiz.pem");
}

QString AutoridadeTeste::lcr() const
{
    return pasta_ + QStringLiteral("/lcr/raiz.crl");
}

void AutoridadeTeste::executa(const QString& programa, const QStringList& args, const QByteArray& entrada)
{
    QProcess p;
    // Error output is merged in so that the exception below carries the tool's own message.
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(programa, args);
    if (!entrada.isEmpty())
        p.write(entrada);
    // End of input: a tool that asks a question ends instead of waiting for the time limit.
    p.closeWriteChannel();
    // waitForFinished also returns false when the program could not be started, so a missing tool
    // throws just as a non-zero exit code or a run over 60 seconds does.
    if (!p.waitForFinished(60000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
        throw std::runtime_error((programa + QLatin1Char(' ') + args.join(QLatin1Char(' ')) + QStringLiteral(": ")
            + QString::fromLocal8Bit(p.readAll()))
                                     .toStdString());
}

// Rebuilds the list from the revoked entries in index.txt, over the same path, so a path already
// obtained from lcr() leads to the current list. The fixed dates keep it in force from 2020 to
// 2040.
void AutoridadeTeste::geraLcr()
{
    QDir().mkpath(pasta_ + QStringLiteral("/lcr"));
    executa(QStringLiteral("openssl"),
        {QStringLiteral("ca"), QStringLiteral("-config"), pasta_ + QStringLiteral("/ca.cnf"), QStringLiteral("-gencrl"),
            QStringLiteral("-crl_lastupdate"), QStringLiteral("20200101000000Z"), QStringLiteral("-crl_nextupdate"),
            QStringLiteral("20400101000000Z"), QStringLiteral("-out"), lcr(), QStringLiteral("-batch")});
}

// Makes a key and a request, has the root sign it and packs the result as PKCS#12. On the first
// call serie_ is 0x5A01, so the files are s5a01.key, .csr, .pem and .pfx and the serial reads
// "5A01". A slash in nome would start another field of the subject.
Signatario AutoridadeTeste::emite(const QString& nome, const QString& senha, const QString& inicio, const QString& fim)
{
    Signatario s;
    s.nome = nome;
    s.senha = senha;
    const QString base = pasta_ + QStringLiteral("/s%1").arg(serie_, 4, 16, QLatin1Char('0'));
    s.chave = base + QStringLiteral(".key");
    s.pem = base + QStringLiteral(".pem");
    s.serie = QStringLiteral("%1").arg(serie_, 4, 16, QLatin1Char('0')).toUpper();
    // Must come before openssl ca, which takes the serial from this file; that keeps s.serie equal
    // to the certificate's.
    grava(pasta_ + QStringLiteral("/serial"), s.serie.toLatin1() + '\n');
    // Advanced before the tools run, so a failed issue does not have its number used again.
    ++serie_;
    // -utf8 has openssl read the subject as UTF-8, which accented names need.
    executa(QStringLiteral("openssl"),
        {QStringLiteral("req"), QStringLiteral("-new"), QStringLiteral("-newkey"), QStringLiteral("rsa:2048"),
            QStringLiteral("-nodes"), QStringLiteral("-keyout"), s.chave, QStringLiteral("-out"),
            base + QStringLiteral(".csr"), QStringLiteral("-subj"), QStringLiteral("/CN=") + nome,
            QStringLiteral("-utf8"), QStringLiteral("-config"), pasta_ + QStringLiteral("/ca.cnf")});
    // -batch answers the confirmation questions. An empty inicio or fim falls back on its own, so
    // a caller may set just one of them.
    executa(QStringLiteral("openssl"),
        {QStringLiteral("ca"), QStringLiteral("-config"), pasta_ + QStringLiteral("/ca.cnf"), QStringLiteral("-batch"),
            QStringLiteral("-notext"), QStringLiteral("-in"), base + QStringLiteral(".csr"), QStringLiteral("-out"),
            s.pem, QStringLiteral("-startdate"), inicio.isEmpty() ? QStringLiteral("20200101000000Z") : inicio,
            QStringLiteral("-enddate"), fim.isEmpty() ? QStringLiteral("20400101000000Z") : fim,
            QStringLiteral("-utf8")});
    executa(QStringLiteral("openssl"),
        {QStringLiteral("pkcs12"), QStringLiteral("-export"), QStringLiteral("-inkey"), s.chave, QStringLiteral("-in"),
            s.pem, QStringLiteral("-certfile"), raiz(), QStringLiteral("-out"), base + QStringLiteral(".pfx"),
            QStringLiteral("-passout"), QStringLiteral("pass:") + senha});
    s.pfx = le(base + QStringLiteral(".pfx"));
    return s;
}

// The certificate signs itself, so no chain leads from it to raiz(), and it gets no entry in
// index.txt. The file names are fixed: a second call overwrites the files of the first.
Signatario AutoridadeTeste::emiteAlheio(const QString& nome, const QString& senha)
{
    Signatario s;
    s.nome = nome;
    s.senha = senha;
    const QString base = pasta_ + QStringLiteral("/alheio");
    s.chave = base + QStringLiteral(".key");
    s.pem = base + QStringLiteral(".pem");
    executa(QStringLiteral("openssl"),
        {QStringLiteral("req"), QStringLiteral("-x509"), QStringLiteral("-newkey"), QStringLiteral("rsa:2048"),
            QStringLiteral("-nodes"), QStringLiteral("-keyout"), s.chave, QStringLiteral("-out"), s.pem,
            QStringLiteral("-days"), QStringLiteral("3650"), QStringLiteral("-subj"), QStringLiteral("/CN=") + nome,
            QStringLiteral("-config"), pasta_ + QStringLiteral("/ca.cnf"), QStringLiteral("-set_serial"),
            QStringLiteral("0x7A01")});
    s.serie = QStringLiteral("7A01");
    // No -certfile here: the package holds just the key and its own certificate.
    executa(QStringLiteral("openssl"),
        {QStringLiteral("pkcs12"), QStringLiteral("-export"), QStringLiteral("-inkey"), s.chave, QStringLiteral("-in"),
            s.pem, QStringLiteral("-out"), base + QStringLiteral(".pfx"), QStringLiteral("-passout"),
            QStringLiteral("pass:") + senha});
    s.pfx = le(base + QStringLiteral(".pfx"));
    return s;
}

// -revoke only marks the entry in index.txt; verifiers see the change once the list is written
// again.
void AutoridadeTeste::revoga(const Signatario& s)
{
    executa(QStringLiteral("openssl"),
        {QStringLiteral("ca"), QStringLiteral("-config"), pasta_ + QStringLiteral("/ca.cnf"), QStringLiteral("-revoke"),
            s.pem, QStringLiteral("-batch")});
    geraLcr();
}

QString AutoridadeTeste::nss()
{
    if (!nss_.isEmpty())
        return nss_;
    const QString dir = pasta_ + QStringLiteral("/nss");
    QDir().mkpath(dir);
    executa(QStringLiteral("certutil"),
        {QStringLiteral("-N"), QStringLiteral("-d"), QStringLiteral("sql:") + dir, QStringLiteral("--empty-password")});
    // CT,C,C trusts the root for SSL, e-mail and code signing, in that order.
    executa(QStringLiteral("certutil"),
        {QStringLiteral("-A"), QStringLiteral("-d"), QStringLiteral("sql:") + dir, QStringLiteral("-n"),
            QStringLiteral("AC Teste Quilvane"), QStringLiteral("-t"), QStringLiteral("CT,C,C"), QStringLiteral("-i"),
            raiz()});
    // Set only after both runs succeed, so a failure is not remembered as a ready database.
    nss_ = dir;
    return nss_;
}

QString AutoridadeTeste::moduloSoftHsm()
{
    for (const char* p : {"/usr/lib/softhsm/libsofthsm2.so", "/usr/lib/x86_64-linux-gnu/softhsm/libsofthsm2.so"})
        if (QFileInfo::exists(QString::fromLatin1(p)))
            return QString::fromLatin1(p);
    return {};
}

QString AutoridadeTeste::tokenSoftHsm(const Signatario& s, const QString& pin)
{
    // Both the library and the tool are needed; with either missing, the empty result tells the
    // test to do without a token.
    if (moduloSoftHsm().isEmpty() || QStandardPaths::findExecutable(QStringLiteral("softhsm2-util")).isEmpty())
        return {};
    const QString dir = pasta_ + QStringLiteral("/softhsm");
    QDir().mkpath(dir + QStringLiteral("/tokens"));
    const QString conf = dir + QStringLiteral("/softhsm2.conf");
    grava(
        conf, ("directories.tokendir = " + dir + "/tokens\nobjectstore.backend = file\nlog.level = ERROR\n").toUtf8());
    // Set for the whole process and left set: the two tool runs below inherit it, and so does a
    // module loaded later in the test.
    qputenv("SOFTHSM2_CONF", conf.toLocal8Bit());
    // --free picks a slot without a token, so no slot number has to be known; the import then
    // finds the token by its label.
    executa(QStringLiteral("softhsm2-util"),
        {QStringLiteral("--init-token"), QStringLiteral("--free"), QStringLiteral("--label"),
            QStringLiteral("Token Teste"), QStringLiteral("--so-pin"), QStringLiteral("123456789"),
            QStringLiteral("--pin"), pin});
    // softhsm2-util takes PKCS#8 keys; openssl req writes them so.
    executa(QStringLiteral("softhsm2-util"),
        {QStringLiteral("--import"), s.chave, QStringLiteral("--token"), QStringLiteral("Token Teste"),
            QStringLiteral("--label"), s.nome, QStringLiteral("--id"), s.serie, QStringLiteral("--pin"), pin});
    return conf;
}

QList<QList<QList<double>>> CaixasAssinatura(const QString& pdf)
{
    PoDoFo::PdfMemDocument doc(QFile::encodeName(pdf).constData());
    QList<QList<QList<double>>> r;
    for (int i = 0; i < doc.GetPageCount(); ++i) {
        QList<QList<double>> pagina;
        PoDoFo::PdfPage* p = doc.GetPage(i);
        for (int k = 0; k < p->GetNumAnnots(); ++k) {
            PoDoFo::PdfAnnotation* a = p->GetAnnotation(k);
            if (a->GetType() != (i == 0 ? PoDoFo::ePdfAnnotation_Widget : PoDoFo::ePdfAnnotation_Stamp))
                continue;
            const PoDoFo::PdfRect rc = a->GetRect();
            // A corner and a size become two corners: left 250, bottom 20, width 230 and height 40
            // give 250, 20, 480, 60.
            pagina.append(
                {rc.GetLeft(), rc.GetBottom(), rc.GetLeft() + rc.GetWidth(), rc.GetBottom() + rc.GetHeight()});
        }
        // Added even when empty, so that an index in r is the page's index.
        r << pagina;
    }
    return r;
}

void FazPdf(const QString& caminho, int paginas, const char* titulo)
{
    PoDoFo::PdfMemDocument doc;
    // The font belongs to doc, so it is not deleted here, and one serves all the pages.
    PoDoFo::PdfFont* fonte = doc.CreateFont("Helvetica");
    for (int i = 0; i < paginas; ++i) {
        PoDoFo::PdfPage* p = doc.CreatePage(PoDoFo::PdfPage::CreateStandardPageSize(PoDoFo::ePdfPageSize_A4));
        PoDoFo::PdfPainter pintor;
        pintor.SetPage(p);
        fonte->SetFontSize(14);
        pintor.SetFont(fonte);
        // The origin is the lower left corner; on an A4 page, about 842 points high, 760 lies near
        // the top.
        pintor.DrawText(72, 760, PoDoFo::PdfString(titulo));
        pintor.FinishPage();
    }
    doc.Write(QFile::encodeName(caminho).constData());
}

// Unlike executa, this throws nothing and ignores the exit code: a failed run shows as a report
// without the lines the caller looks for.
QString RelatorioPdfsig(const QString& nss, const QString& pdf)
{
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(QStringLiteral("pdfsig"), {QStringLiteral("-nssdir"), QStringLiteral("sql:") + nss, pdf});
    p.waitForFinished(60000);
    return QString::fromUtf8(p.readAll());
}

} // namespace qvtest
