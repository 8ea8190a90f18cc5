// Signs a two-page PDF three times, as three professionals do in turn, and has
// poppler's pdfsig check every signature against the throw-away authority;
// the boxes stand side by side on every page; the chain checks refuse what
// must not sign.
#include "platform/cert/cadeia.h"
#include "platform/cert/certificados.h"
#include "platform/cert/pkcs11.h"
#include "platform/pdf/assinatura.h"
#include "platform/pdf/testing/autoridade.h"
#include "platform/sys/clock.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>
#include <podofo/podofo.h>

namespace {

using namespace qv;

// The caller owns the result and frees it with X509_free; it is null when no certificate can be
// read. The BIO reads b in place, without a copy, so b must outlive it.
X509* x509De(const QString& pem)
{
    QFile f(pem);
    f.open(QIODevice::ReadOnly);
    const QByteArray b = f.readAll();
    BIO* bio = BIO_new_mem_buf(b.constData(), int(b.size()));
    X509* x = PEM_read_bio_X509(bio, nullptr, nullptr, nullptr);
    BIO_free(bio);
    return x;
}

// Each test gets a folder and an authority of its own; the folder goes with the fixture, so paths
// taken from ac hold only within one test.
struct Fixture : ::testing::Test {
    QTemporaryDir dir;
    std::unique_ptr<qvtest::AutoridadeTeste> ac;
    void SetUp() override
    {
        // A skip in SetUp also keeps the test's body from running, so no test meets a null ac.
        if (QStandardPaths::findExecutable(QStringLiteral("pdfsig")).isEmpty()
            || QStandardPaths::findExecutable(QStringLiteral("certutil")).isEmpty())
            GTEST_SKIP() << "pdfsig or certutil missing";
        ac = std::make_unique<qvtest::AutoridadeTeste>(dir.filePath(QStringLiteral("ac")));
    }
    cert::Confianca confianca() const { return {ac->raiz(), ac->lcr()}; }
    // The returned signer depends on guarda, which its signing function captures by reference: the
    // caller must keep guarda alive until the signing is done. A refused chain throws before any
    // signer is built.
    pdf::Assinante a1(const qvtest::Signatario& s, cert::CredencialA1& guarda)
    {
        guarda = cert::AbrePkcs12(s.pfx, s.senha.toUtf8());
        const cert::CadeiaVerificada v
            = cert::VerificaCadeia(guarda.x509(), guarda.cadeia(), qv::sys::Clock::now().toUTC(), confianca());
        pdf::Assinante a;
        a.certificado = guarda.x509();
        a.cadeia = v.certificados;
        a.lcrs = v.lcrs;
        a.assina = [&guarda](const QByteArray& dados) { return guarda.assina(dados); };
        return a;
    }
};

TEST_F(Fixture, ThreeSignersInTurnEachValidWithSha256AndBoxesSideBySideOnEveryPage)
{
    const QString doc = dir.filePath(QStringLiteral("PCMSO.pdf"));
    qvtest::FazPdf(doc, 2, "Programa de Controle Medico");
    const qvtest::Signatario s1 = ac->emite(QStringLiteral("Dra. Ana Lúcia Peçanha"), QStringLiteral("senha1"));
    const qvtest::Signatario s2 = ac->emite(QStringLiteral("Eng. João Barbosa"), QStringLiteral("senha2"));
    const qvtest::Signatario s3 = ac->emite(QStringLiteral("Téc. Márcia Souza"), QStringLiteral("senha3"));

    // The second signs with his key on a SoftHSM2 token, when one is installed.
    const QString pin = QStringLiteral("4321");
    const QString conf = ac->tokenSoftHsm(s2, pin);
    int n = 0;
    for (const qvtest::Signatario* s : {&s1, &s2, &s3}) {
        // n is the number of signatures made so far: 0, 1 and 2 at the top of the three rounds, so
        // each signing must add one and keep the earlier ones.
        ASSERT_EQ(pdf::ContaAssinaturas(doc), n);
        pdf::Aparencia ap;
        ap.autor = s->nome;
        // The moments are 0, 60 and 120 seconds ahead of the clock, one for each signer.
        ap.momento = qv::sys::Clock::now().toUTC().addSecs(60 * n);
        ap.x = 20;
        ap.posicao = n;
        // Declared outside the branches because the signing function in a refers to one of them;
        // both must live until AssinaPdf returns.
        cert::CredencialA1 guarda;
        cert::ChaveToken token;
        pdf::Assinante a;
        X509* x = nullptr;
        // Without a token the second signer uses the PKCS#12 key like the others, so the counts of
        // 3 below hold either way.
        if (s == &s2 && !conf.isEmpty()) {
            x = x509De(s2.pem);
            QString pedido;
            token = cert::AbreChaveToken(
                x,
                [&](const QString& t) {
                    // Keeps the name the PIN was asked for, to check that the request names the
                    // right token.
                    pedido = t;
                    return pin;
                },
                qvtest::AutoridadeTeste::moduloSoftHsm());
            EXPECT_EQ(pedido, QStringLiteral("Token Teste"));
            // No further certificates are given: the root issues the signer directly, and it comes
            // from confianca().
            const cert::CadeiaVerificada v = cert::VerificaCadeia(x, {}, ap.momento, confianca());
            a.certificado = x;
            a.cadeia = v.certificados;
            a.lcrs = v.lcrs;
            a.assina = [&token](const QByteArray& d) { return token.assina(d); };
        } else {
            a = a1(*s, guarda);
        }
        pdf::AssinaPdf(doc, a, ap);
        // Only now, since a.certificado pointed to it during the signing.
        if (x)
            X509_free(x);
        ++n;
    }
    EXPECT_EQ(pdf::ContaAssinaturas(doc), 3);
    const QString saida = qvtest::RelatorioPdfsig(ac->nss(), doc);
    // Each phrase must occur once per signature; on a mismatch the whole report is printed.
    EXPECT_EQ(saida.count(QStringLiteral("Signature Validation: Signature is Valid.")), 3) << saida.toStdString();
    EXPECT_EQ(saida.count(QStringLiteral("Signing Hash Algorithm: SHA-256")), 3) << saida.toStdString();
    EXPECT_EQ(saida.count(QStringLiteral("Signature Type: ETSI.CAdES.detached")), 3) << saida.toStdString();
    EXPECT_EQ(saida.count(QStringLiteral("Certificate Validation: Certificate is Trusted.")), 3) << saida.toStdString();
    EXPECT_TRUE(saida.contains(QStringLiteral("Signer Certificate Common Name: Dra. Ana Lúcia Peçanha")));
    // Earlier signatures cover their own revision: only the last covers the whole file.
    EXPECT_EQ(saida.count(QStringLiteral("Total document signed")), 1) << saida.toStdString();
    const auto c = qvtest::CaixasAssinatura(doc);
    ASSERT_EQ(c.size(), 2);
    for (const auto& pagina : c) {
        ASSERT_EQ(pagina.size(), 3);
        // Two boxes fit across an A4 page: the third signer's starts a row above.
        EXPECT_EQ(pagina[0], (QList<double>{20, 20, 250, 60}));
        EXPECT_EQ(pagina[1], (QList<double>{250, 20, 480, 60}));
        // A third box in the row would end at 480 + 230 = 710, beyond A4's 595 points. It returns
        // to x 20, and its bottom is the first row's top, 60, plus a gap of 4.
        EXPECT_EQ(pagina[2], (QList<double>{20, 64, 250, 104}));
    }
}

TEST_F(Fixture, ChainRefusalsNameTheReason)
{
    // The limits chosen here come back in the expected messages: an end of 20210101000000Z reads
    // 01/01/2021, and the next signer's start reads 01/01/2039.
    const qvtest::Signatario vencido = ac->emite(QStringLiteral("Vencido"), QStringLiteral("x"),
        QStringLiteral("20200101000000Z"), QStringLiteral("20210101000000Z"));
    const qvtest::Signatario futuro = ac->emite(QStringLiteral("Futuro"), QStringLiteral("x"),
        QStringLiteral("20390101000000Z"), QStringLiteral("20400101000000Z"));
    const qvtest::Signatario revogado = ac->emite(QStringLiteral("Revogado"), QStringLiteral("x"));
    const qvtest::Signatario bom = ac->emite(QStringLiteral("Bom"), QStringLiteral("x"));
    const qvtest::Signatario alheio = ac->emiteAlheio(QStringLiteral("Alheio"), QStringLiteral("x"));
    // Rewrites the list at the path that confianca() hands out, so all the cases below see the
    // revocation; the others must not be refused for it.
    ac->revoga(revogado);
    const QDateTime momento = qv::sys::Clock::now().toUTC().addSecs(60);
    struct Caso {
        const qvtest::Signatario* s;
        cert::Confianca confianca;
        const char* texto; // empty: accepted
    };
    // The last two cases take the good signer with the root or the list left out, so the refusal
    // can only come from the missing setting.
    const Caso casos[] = {
        {&bom, confianca(), ""},
        {&vencido, confianca(), "está vencido desde 01/01/2021"},
        {&futuro, confianca(), "só é válido a partir de 01/01/2039"},
        {&revogado, confianca(), "foi revogado"},
        {&alheio, confianca(), "não foi emitido por uma autoridade certificadora confiável"},
        {&bom, {QString(), ac->lcr()}, "não estão configuradas"},
        {&bom, {ac->raiz(), QString()}, "Não há lista de revogação"},
    };
    for (const Caso& c : casos) {
        const cert::CredencialA1 k = cert::AbrePkcs12(c.s->pfx, "x");
        QString erro;
        try {
            const cert::CadeiaVerificada v = cert::VerificaCadeia(k.x509(), k.cadeia(), momento, c.confianca);
            // The signer and the root that issued it.
            EXPECT_EQ(v.certificados.size(), 2);
        } catch (const cert::CertificadoError& e) {
            erro = e.message();
        }
        // An accepted chain leaves erro empty, so a case that should be refused but passes fails
        // the contains check as well.
        if (QByteArray(c.texto).isEmpty())
            EXPECT_TRUE(erro.isEmpty()) << erro.toStdString();
        else
            EXPECT_TRUE(erro.contains(QString::fromUtf8(c.texto)))
                << c.s->nome.toStdString() << ": " << erro.toStdString();
    }
}

TEST_F(Fixture, ANonPdfAndAWrongPinAreRefusedAndTheFileIsLeftAsItWas)
{
    const QString txt = dir.filePath(QStringLiteral("nota.pdf"));
    QFile f(txt);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("não é PDF");
    f.close();
    const qvtest::Signatario s = ac->emite(QStringLiteral("Bom"), QStringLiteral("x"));
    cert::CredencialA1 guarda;
    const pdf::Assinante a = a1(s, guarda);
    EXPECT_THROW(pdf::AssinaPdf(txt, a, {}), pdf::PdfError);
    QFile g(txt);
    ASSERT_TRUE(g.open(QIODevice::ReadOnly));
    EXPECT_EQ(g.readAll(), QByteArray("não é PDF"));
    // A refusal must leave no file of this name beside the document.
    EXPECT_FALSE(QFile::exists(txt + QStringLiteral(".assinando")));

    const QString conf = ac->tokenSoftHsm(s, QStringLiteral("1111"));
    // Placed after the PDF checks, so those run even without SoftHSM2.
    if (conf.isEmpty())
        GTEST_SKIP() << "SoftHSM2 missing";
    X509* x = x509De(s.pem);
    QString erro;
    try {
        // The token was set up with PIN 1111 and the callback answers 9999. If the key opened all
        // the same, erro would stay empty and the comparison below would fail.
        cert::AbreChaveToken(
            x, [](const QString&) { return QStringLiteral("9999"); }, qvtest::AutoridadeTeste::moduloSoftHsm());
    } catch (const cert::CertificadoError& e) {
        erro = e.message();
    }
    EXPECT_EQ(erro, QStringLiteral("PIN do certificado A3 incorreto."));
    X509_free(x);
}

} // namespace
