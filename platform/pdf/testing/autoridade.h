#pragma once
// A throw-away certificate authority for the signing tests, made with the
// openssl tool in a folder of its own: a root, signers issued by it (good,
// expired, not yet valid, revoked), a signer of an authority nobody trusts,
// the root's revocation list, an NSS database that trusts the root (for
// poppler's pdfsig) and a SoftHSM2 token with a signer's key (an A3 card).
#include <QByteArray>
#include <QString>
#include <QStringList>

#include <QList>

namespace qvtest {

// The signature boxes of each page of a PDF, as [x0, y0, x1, y1]: the
// signature widgets on the first page, their stamps on the others.
QList<QList<QList<double>>> CaixasAssinatura(const QString& pdf);
// A plain PDF of `paginas` A4 pages with a title on each.
void FazPdf(const QString& caminho, int paginas, const char* titulo);
// poppler's pdfsig report of the PDF, trusting the NSS database.
QString RelatorioPdfsig(const QString& nss, const QString& pdf);

struct Signatario {
    QString nome;
    QString serie; // upper-case hexadecimal
    QString pem; // the certificate file
    QString chave; // the key file (PEM, PKCS#8)
    QByteArray pfx; // PKCS#12 with the key and the root
    QString senha;
};

class AutoridadeTeste {
public:
    // Everything in `pasta` (created). Raises std::runtime_error on a tool failure.
    explicit AutoridadeTeste(const QString& pasta);
    QString pasta() const { return pasta_; }
    QString raiz() const; // the root certificate (PEM)
    QString lcr() const; // the root's revocation list (PEM)
    // A signer of the root: valid from 2020 to 2040 unless `inicio`/`fim` (YYYYMMDDhhmmssZ) say otherwise.
    Signatario emite(const QString& nome, const QString& senha, const QString& inicio = {}, const QString& fim = {});
    // A signer of another root, not trusted.
    Signatario emiteAlheio(const QString& nome, const QString& senha);
    void revoga(const Signatario& s); // and writes the list again
    // The NSS database (folder) trusting the root; created once.
    QString nss();
    // A SoftHSM2 token (label "Token Teste", user PIN `pin`) holding the signer's
    // key: the configuration file to set as SOFTHSM2_CONF. Empty when SoftHSM2 is not installed.
    QString tokenSoftHsm(const Signatario& s, const QString& pin);
    static QString moduloSoftHsm(); // the SoftHSM2 PKCS#11 module, empty when missing

private:
    void executa(const QString& programa, const QStringList& args, const QByteArray& entrada = {});
    void geraLcr();
    QString pasta_;
    QString nss_;
    int serie_ = 0x5A01;
};

} // namespace qvtest
