/*
 * Signs a PDF by appending an update to it, and counts the signature fields it already has.
 * AssinaPdf writes the signature dictionary, with a placeholder in /Contents, and the visible
 * boxes to a temporary file beside the original. It then reads back the signed ranges, passes them
 * to AssinaturaCades and puts the resulting CMS over the placeholder. AssinaturaCades lets OpenSSL
 * build the structure but takes the signature value from the caller's function, so no private key
 * is handled here. The order is strict: space is reserved before writing, the byte range is fixed
 * before hashing, and the original is replaced last.
 */
#include "platform/pdf/assinatura.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QTimeZone>
#include <QUuid>

#include <openssl/cms.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/objects.h>
#include <openssl/sha.h>
#include <openssl/x509.h>

#include <podofo/podofo.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace qv::pdf {

namespace {

// Room for the CMS in /Contents: the signer's chain and the revocation lists
// travel inside it.
constexpr size_t kReservaMinima = 16 * 1024;
// /Contents is written in hexadecimal, two characters per byte, so a reservation at this limit
// adds about 8 MiB to the file.
constexpr size_t kReservaMaxima = 4 * 1024 * 1024;
// Adobe's revocation archive attribute (ISO 32000-1, 12.8.3.3.2).
constexpr const char* kOidRevocacaoAdobe = "1.2.840.113583.1.1.8";

// Deleter for unique_ptr with the freeing function as a template argument, so the OpenSSL objects
// are released on every exit, thrown errors included.
template <class T, void (*F)(T*)> struct Libera {
    void operator()(T* p) const { F(p); }
};
using CmsPtr = std::unique_ptr<CMS_ContentInfo, Libera<CMS_ContentInfo, CMS_ContentInfo_free>>;
using X509Ptr = std::unique_ptr<X509, Libera<X509, X509_free>>;

// Builds the message for a failed step and empties OpenSSL's error queue, so an error reported
// here cannot turn up again in a later message.
QString erroOpenSsl(const QString& passo)
{
    // The queue gives its oldest entry first, which is normally the cause; the entries behind it
    // come from the callers up the stack. Zero means an empty queue, and then only the step is
    // named.
    const unsigned long e = ERR_get_error();
    char texto[256] = {0};
    if (e)
        ERR_error_string_n(e, texto, sizeof texto);
    ERR_clear_error();
    return QStringLiteral("Não foi possível montar a assinatura digital (%1%2).")
        .arg(passo, e ? QStringLiteral(": ") + QString::fromLatin1(texto) : QString());
}

// DER length octets.
QByteArray comprimento(qsizetype n)
{
    // Short form: lengths up to 127 are a single octet.
    if (n < 0x80)
        return QByteArray(1, char(n));
    QByteArray b;
    // Long form, most significant octet first, after an octet with the high bit set and the count.
    // For 300 (0x012c) the loop prepends 2c, then 01, and the result is 82 01 2c.
    while (n > 0) {
        b.prepend(char(n & 0xff));
        n >>= 8;
    }
    return char(0x80 | b.size()) + b;
}

QByteArray tlv(unsigned char tag, const QByteArray& conteudo)
{
    return char(tag) + comprimento(conteudo.size()) + conteudo;
}

// The signed attributes as they are signed: the DER SET OF, its elements in
// the order of their encodings (X.690, 11.6), as OpenSSL writes them.
QByteArray atributosAssinados(CMS_SignerInfo* si)
{
    // Each attribute is encoded by itself, then sorted and joined. Sorting matters because a
    // verifier rebuilds the same DER set from the CMS, and a different order would give another
    // digest.
    std::vector<QByteArray> itens;
    for (int i = 0; i < CMS_signed_get_attr_count(si); ++i) {
        unsigned char* p = nullptr;
        const int n = i2d_X509_ATTRIBUTE(CMS_signed_get_attr(si, i), &p);
        if (n <= 0)
            throw PdfError(erroOpenSsl(QStringLiteral("atributos")));
        itens.emplace_back(reinterpret_cast<const char*>(p), n);
        OPENSSL_free(p);
    }
    std::sort(itens.begin(), itens.end());
    QByteArray todos;
    for (const QByteArray& i : itens)
        todos += i;
    // The signature covers the attributes under the universal SET tag 0x31, not under the implicit
    // [0] tag they carry inside the SignerInfo.
    return tlv(0x31, todos);
}

} // namespace

// Order matters here: the signer's entry comes first, then all the signed attributes, then the
// call to the signer's function, and last the encoding. An attribute added after that call would
// invalidate the signature.
QByteArray AssinaturaCades(const QByteArray& conteudo, const Assinante& a)
{
    if (!a.certificado || !a.assina)
        throw PdfError(QStringLiteral("Assinante sem certificado ou sem chave."));
    // Errors left by earlier OpenSSL calls on this thread would otherwise be reported as the cause
    // of a failure here.
    ERR_clear_error();
    // Detached keeps the content out of the CMS, binary prevents line-end conversion, and partial
    // leaves the structure open, so OpenSSL does not try to sign when the signer is added. The
    // last flag omits the S/MIME capabilities attribute.
    const unsigned int modo = CMS_DETACHED | CMS_BINARY | CMS_PARTIAL | CMS_NOSMIMECAP;
    CmsPtr cms(CMS_sign(nullptr, nullptr, nullptr, nullptr, modo));
    if (!cms)
        throw PdfError(erroOpenSsl(QStringLiteral("CMS")));
    // The public key stands for the private one: OpenSSL builds the signer's
    // entry (its algorithms, the signing-certificate-v2 attribute of CAdES) and
    // the signature is made by the signer's function over the attributes.
    EVP_PKEY* publica = X509_get0_pubkey(a.certificado);
    CMS_SignerInfo* si = CMS_add1_signer(cms.get(), a.certificado, publica, EVP_sha256(), modo | CMS_CADES);
    if (!si)
        throw PdfError(erroOpenSsl(QStringLiteral("assinante")));
    for (const QByteArray& d : a.cadeia) {
        const unsigned char* p = reinterpret_cast<const unsigned char*>(d.constData());
        X509Ptr x(d2i_X509(nullptr, &p, long(d.size())));
        // Entries that do not parse are skipped, and so is the signer's own certificate, which
        // CMS_add1_signer has already put in.
        if (!x || X509_cmp(x.get(), a.certificado) == 0)
            continue;
        if (CMS_add1_cert(cms.get(), x.get()) != 1)
            ERR_clear_error(); // the same certificate twice is kept once
    }
    // OpenSSL is not given the content and does not finalize the structure, so the digest and the
    // two mandatory attributes, content type and message digest, are added by hand.
    unsigned char resumo[SHA256_DIGEST_LENGTH];
    SHA256(reinterpret_cast<const unsigned char*>(conteudo.constData()), size_t(conteudo.size()), resumo);
    if (CMS_signed_add1_attr_by_NID(si, NID_pkcs9_contentType, V_ASN1_OBJECT, OBJ_nid2obj(NID_pkcs7_data), -1) != 1
        || CMS_signed_add1_attr_by_NID(si, NID_pkcs9_messageDigest, V_ASN1_OCTET_STRING, resumo, sizeof resumo) != 1)
        throw PdfError(erroOpenSsl(QStringLiteral("resumo")));
    if (!a.lcrs.isEmpty()) {
        // RevocationInfoArchival ::= SEQUENCE { crl [0] EXPLICIT SEQUENCE OF CRL }
        QByteArray lcrs;
        for (const QByteArray& l : a.lcrs)
            lcrs += l;
        // From the inside out: the list of CRLs, the explicit [0] tag, the outer sequence. With
        // 300 bytes of CRLs the three layers come to 304, 308 and 312 bytes, each header taking
        // four.
        const QByteArray arquivo = tlv(0x30, tlv(0xa0, tlv(0x30, lcrs)));
        ASN1_OBJECT* oid = OBJ_txt2obj(kOidRevocacaoAdobe, 1);
        // With V_ASN1_SEQUENCE the value is taken as ready DER, so the buffer has to include the
        // outer tag and length.
        const int ok = CMS_signed_add1_attr_by_OBJ(si, oid, V_ASN1_SEQUENCE, arquivo.constData(), int(arquivo.size()));
        ASN1_OBJECT_free(oid);
        if (ok != 1)
            throw PdfError(erroOpenSsl(QStringLiteral("revogação")));
    }
    // The function receives the encoded attributes, not their digest, and hashes them itself. The
    // document is bound to the signature through the message digest attribute among them.
    const QByteArray assinatura = a.assina(atributosAssinados(si));
    if (assinatura.isEmpty())
        throw PdfError(QStringLiteral("A chave do certificado não assinou o documento."));
    // This is the field inside the SignerInfo, not a copy, so setting it completes the CMS that is
    // encoded below.
    ASN1_OCTET_STRING* valor = CMS_SignerInfo_get0_signature(si);
    if (!valor || ASN1_STRING_set(valor, assinatura.constData(), int(assinatura.size())) != 1)
        throw PdfError(erroOpenSsl(QStringLiteral("valor")));
    unsigned char* p = nullptr;
    const int n = i2d_CMS_ContentInfo(cms.get(), &p);
    if (n <= 0)
        throw PdfError(erroOpenSsl(QStringLiteral("codificação")));
    QByteArray der(reinterpret_cast<const char*>(p), n);
    OPENSSL_free(p);
    return der;
}

namespace {

using namespace PoDoFo;

PdfString texto(const QString& s)
{
    const QByteArray u = s.toUtf8();
    return PdfString(reinterpret_cast<const pdf_utf8*>(u.constData()), pdf_long(u.size()));
}

// Returns the array under a key, following an indirect reference so that a shared array is edited
// in place. A missing key, or a value that is not an array, is replaced by an empty array.
PdfArray* arrayDe(PdfVecObjects& objetos, PdfObject* dono, const char* chave)
{
    PdfDictionary& d = dono->GetDictionary();
    PdfObject* o = d.GetKey(PdfName(chave));
    if (o && o->IsReference())
        o = objetos.GetObject(o->GetReference());
    if (o && o->IsArray())
        return &o->GetArray();
    d.AddKey(PdfName(chave), PdfArray());
    // Looked up again because AddKey stores its own copy; the caller must add to the stored array.
    return &d.GetKey(PdfName(chave))->GetArray();
}

// The box: caption, the signer's name and the signing time, in two sizes.
PdfXObject* aparenciaDe(PdfMemDocument& doc, const Aparencia& ap)
{
    auto* x = new PdfXObject(PdfRect(0, 0, ap.largura, ap.altura), &doc);
    PdfFont* normal = doc.CreateFont("Helvetica", false, false, false,
        PdfEncodingFactory::GlobalWinAnsiEncodingInstance(), PdfFontCache::eFontCreationFlags_AutoSelectBase14, false);
    PdfFont* negrito = doc.CreateFont("Helvetica", true, false, false,
        PdfEncodingFactory::GlobalWinAnsiEncodingInstance(), PdfFontCache::eFontCreationFlags_AutoSelectBase14, false);
    if (!normal || !negrito)
        throw PdfError(QStringLiteral("Fonte da assinatura indisponível."));
    PdfPainter p;
    p.SetPage(x);
    p.SetStrokeWidth(0.4);
    p.SetStrokingColor(0.25, 0.25, 0.25);
    // Inset by half the line width, so the 0.4 stroke stays within the box and is not clipped.
    p.Rectangle(0.2, 0.2, ap.largura - 0.4, ap.altura - 0.4);
    p.Stroke();
    p.SetColor(0, 0, 0);
    const double margem = 3;
    // Baselines go down from the top edge by font size plus 2. With the default sizes they fall at
    // 32.5, 26 and 20, and at 14 for the reason.
    double y = ap.altura - margem - ap.fonteTitulo;
    negrito->SetFontSize(float(ap.fonteTitulo));
    p.SetFont(negrito);
    p.DrawText(margem, y, texto(QStringLiteral("Assinado digitalmente")));
    y -= ap.fonteTitulo + 2;
    normal->SetFontSize(float(ap.fonteTexto));
    p.SetFont(normal);
    p.DrawText(margem, y, texto(ap.legenda + QStringLiteral(": ") + ap.autor));
    y -= ap.fonteTexto + 2;
    const QDateTime local = ap.momento.toLocalTime();
    p.DrawText(margem, y,
        texto(QStringLiteral("Data: ") + local.toString(QStringLiteral("dd/MM/yyyy HH:mm:ss"))
            + QStringLiteral(" (UTC ") + ap.momento.toUTC().toString(QStringLiteral("HH:mm:ss")) + QLatin1Char(')')));
    if (!ap.razao.isEmpty()) {
        y -= ap.fonteTexto + 2;
        p.DrawText(margem, y, texto(QStringLiteral("Razão: ") + ap.razao));
    }
    p.FinishPage();
    return x;
}

// PDF date in UTC, hence the fixed Z: 09:30:05 at UTC-3 ends in 123005Z.
QString dataPdf(const QDateTime& m)
{
    return QStringLiteral("D:") + m.toUTC().toString(QStringLiteral("yyyyMMddHHmmss")) + QStringLiteral("Z");
}

// Looks at /FT on the entry itself, after resolving a reference. Null, or anything but a
// dictionary, is not a signature.
bool ehAssinatura(PdfVecObjects& objetos, PdfObject* campo)
{
    if (campo && campo->IsReference())
        campo = objetos.GetObject(campo->GetReference());
    if (!campo || !campo->IsDictionary())
        return false;
    const PdfObject* ft = campo->GetDictionary().GetKey(PdfName("FT"));
    return ft && ft->IsName() && ft->GetName() == PdfName("Sig");
}

QByteArray lePdf(const QString& caminho)
{
    QFile f(caminho);
    if (!f.open(QIODevice::ReadOnly))
        throw PdfError(QStringLiteral("Não foi possível abrir o documento %1.").arg(QFileInfo(caminho).fileName()));
    // Checked before reading, since the whole file goes into memory.
    if (f.size() > kTamanhoMaximoPdf)
        throw PdfError(QStringLiteral("Documento grande demais para ser assinado (%1 MB).").arg(f.size() >> 20));
    QByteArray b = f.readAll();
    if (!b.startsWith("%PDF-"))
        throw PdfError(QStringLiteral("O arquivo %1 não é um PDF.").arg(QFileInfo(caminho).fileName()));
    return b;
}

} // namespace

int ContaAssinaturas(const QString& caminho)
{
    const QByteArray b = lePdf(caminho);
    try {
        PdfMemDocument doc;
        doc.LoadFromBuffer(b.constData(), long(b.size()));
        // False: a document without a form is not given one just to be counted.
        PdfAcroForm* form = doc.GetAcroForm(false);
        if (!form)
            return 0;
        PdfObject* campos = form->GetObject()->GetDictionary().GetKey(PdfName("Fields"));
        if (campos && campos->IsReference())
            campos = doc.GetObjects().GetObject(campos->GetReference());
        if (!campos || !campos->IsArray())
            return 0;
        int n = 0;
        // Goes through the top-level entries of /Fields; a signature field counts whether or not
        // it has a value.
        for (PdfObject& c : campos->GetArray())
            n += ehAssinatura(doc.GetObjects(), &c);
        return n;
    } catch (const PdfError&) {
        throw;
    } catch (const PoDoFo::PdfError& e) {
        // PoDoFo has a PdfError too. Unqualified, the name means the one of this namespace, so the
        // library's error has to be spelled out and converted for callers.
        throw qv::pdf::PdfError(QStringLiteral("Documento PDF inválido (%1).").arg(QString::fromUtf8(e.what())));
    }
}

void AssinaPdf(const QString& caminho, const Assinante& assinante, const Aparencia& ap)
{
    const QByteArray original = lePdf(caminho);
    const QString saida = caminho + QStringLiteral(".assinando");
    QFile::remove(saida);
    // Deletes the temporary file on any exit by exception; the name is cleared once the file has
    // taken the original's place.
    struct Remove {
        QString arquivo;
        ~Remove()
        {
            if (!arquivo.isEmpty())
                QFile::remove(arquivo);
        }
    } remove{saida};
    // The reservation is made before the CMS exists, so it is estimated: the base, each item plus
    // 64 bytes, and the signer's certificate. Three 2000-byte authorities, a 50000-byte CRL and a
    // 2000-byte certificate give 16384 + 6192 + 50064 + 2000 = 74640 bytes.
    size_t reserva = kReservaMinima;
    for (const QByteArray& c : assinante.cadeia)
        reserva += size_t(c.size()) + 64;
    for (const QByteArray& l : assinante.lcrs)
        reserva += size_t(l.size()) + 64;
    reserva += size_t(i2d_X509(assinante.certificado, nullptr));
    if (reserva > kReservaMaxima)
        throw PdfError(QStringLiteral("A cadeia e as listas de revogação do certificado são grandes demais para a "
                                      "assinatura."));
    try {
        PdfMemDocument doc;
        // Loaded for update, so that WriteUpdate can append to the original bytes, which earlier
        // signatures cover.
        doc.LoadFromBuffer(original.constData(), long(original.size()), true);
        if (doc.GetEncrypted())
            throw PdfError(QStringLiteral("O documento está protegido e não pode ser assinado."));
        const int paginas = doc.GetPageCount();
        if (paginas <= 0)
            throw PdfError(QStringLiteral("O documento não tem páginas."));
        PdfVecObjects& objetos = doc.GetObjects();
        PdfAcroForm* form = doc.GetAcroForm(true, ePdfAcroFormDefaultAppearance_None);
        PdfObject* formObj = form->GetObject();
        // Both flags: the document has signatures, and it should be changed only by appending.
        formObj->GetDictionary().AddKey(PdfName("SigFlags"), PdfObject(pdf_int64(3)));
        PdfArray* campos = arrayDe(objetos, formObj, "Fields");
        int existentes = 0;
        for (PdfObject& c : *campos)
            existentes += ehAssinatura(objetos, &c);

        PdfSignOutputDevice disp(QFile::encodeName(saida).constData());
        // Must come before GetSignatureBeacon, because the placeholder is built to this size.
        disp.SetSignatureSize(reserva);
        // The signature dictionary: /ByteRange right before /Contents, as the
        // signing device looks for them.
        PdfObject* sig = objetos.CreateObject("Sig");
        PdfDictionary& sd = sig->GetDictionary();
        sd.AddKey(PdfName("Filter"), PdfName(ap.filtro.toLatin1().constData()));
        sd.AddKey(PdfName("SubFilter"), PdfName("ETSI.CAdES.detached"));
        sd.AddKey(PdfName("Name"), texto(ap.autor));
        sd.AddKey(PdfName("M"), PdfString(dataPdf(ap.momento).toLatin1().constData()));
        if (!ap.razao.isEmpty())
            sd.AddKey(PdfName("Reason"), texto(ap.razao));
        // Wide dummy numbers hold the room: the real offsets are written over them later without
        // moving any byte.
        sd.AddKey(PdfName("ByteRange"), PdfVariant(PdfData("[ 0 1234567890 1234567890 1234567890]")));
        // Stored as raw data so that it reaches the file unchanged; the device finds the place of
        // the signature by recognizing this text in the output.
        const std::string beacon = "<" + disp.GetSignatureBeacon()->data() + ">";
        sd.AddKey(PdfName::KeyContents, PdfVariant(PdfData(beacon.c_str(), beacon.size())));

        // The field is its own widget on the first page (as every reader
        // expects a signature); the other pages show the same box as a locked
        // stamp, so that the signature is seen on each page and counted once.
        PdfXObject* aparencia = aparenciaDe(doc, ap);
        // Frees only the wrapper; the XObject itself belongs to the document. Declared after doc,
        // so it goes first.
        std::unique_ptr<PdfXObject> libera(aparencia);
        PdfObject* campo = nullptr;
        const int ate = ap.todasPaginas ? paginas : 1;
        for (int i = 0; i < ate; ++i) {
            PdfPage* pagina = doc.GetPage(i);
            const PdfRect caixa = pagina->GetMediaBox();
            PdfObject* w = objetos.CreateObject("Annot");
            PdfDictionary& wd = w->GetDictionary();
            wd.AddKey(PdfName("Subtype"), PdfName(i == 0 ? "Widget" : "Stamp"));
            double x = ap.x, y = ap.y;
            if (ap.posicao >= 0) {
                // Boxes per row, computed for each page since widths can differ; at least 1,
                // because it is a divisor below. With the defaults on a page 595 wide, 575 / 230
                // gives 2, so place 3 is column 1 of row 1, at x = 250 and y = 64.
                const int porLinha = std::max(1, int((caixa.GetWidth() - ap.x) / ap.largura));
                x = ap.x + (ap.posicao % porLinha) * ap.largura;
                y = ap.y + (ap.posicao / porLinha) * (ap.altura + ap.espacoLinhas);
            }
            PdfVariant rect;
            // The media box need not start at (0, 0), so the position is counted from its own
            // corner.
            PdfRect(caixa.GetLeft() + x, caixa.GetBottom() + y, ap.largura, ap.altura).ToVariant(rect);
            wd.AddKey(PdfName("Rect"), rect);
            wd.AddKey(PdfName("F"), PdfObject(pdf_int64(4 | 128))); // printed, locked
            wd.AddKey(PdfName("P"), pagina->GetObject()->Reference());
            PdfDictionary apd;
            apd.AddKey(PdfName("N"), aparencia->GetObject()->Reference());
            wd.AddKey(PdfName("AP"), apd);
            if (i == 0) {
                campo = w;
                wd.AddKey(PdfName("FT"), PdfName("Sig"));
                // Field names must differ within a form; the random suffix keeps them apart even
                // if the number is already in use.
                wd.AddKey(PdfName("T"),
                    texto(QStringLiteral("Assinatura%1_%2")
                              .arg(existentes + 1)
                              .arg(QUuid::createUuid().toString(QUuid::Id128).left(8))));
                wd.AddKey(PdfName("V"), sig->Reference());
                wd.AddKey(PdfName("Ff"), PdfObject(pdf_int64(1))); // read only
            } else {
                wd.AddKey(PdfName("Contents"), texto(ap.legenda + QStringLiteral(": ") + ap.autor));
                wd.AddKey(PdfName("Name"), PdfName("Assinatura"));
            }
            arrayDe(objetos, pagina->GetObject(), "Annots")->push_back(w->Reference());
        }
        // campo is set by now: the page count was checked above, so the loop ran for the first
        // page.
        campos->push_back(campo->Reference());

        doc.WriteUpdate(&disp, true);
        if (!disp.HasSignaturePosition())
            throw PdfError(QStringLiteral("Não foi possível reservar o lugar da assinatura no documento."));
        // Has to precede the reading below, since /ByteRange lies within the signed bytes.
        // ReadForSignature then returns everything except the /Contents placeholder.
        disp.AdjustByteRange();
        disp.Seek(0);
        std::string assinado;
        std::vector<char> bloco(64 * 1024);
        for (size_t n; (n = disp.ReadForSignature(bloco.data(), bloco.size())) > 0;)
            assinado.append(bloco.data(), n);
        const QByteArray cms = AssinaturaCades(QByteArray(assinado.data(), qsizetype(assinado.size())), assinante);
        // Both sizes are in bytes of DER, before the hexadecimal encoding.
        if (size_t(cms.size()) > reserva)
            throw PdfError(QStringLiteral("A assinatura ficou maior que o espaço reservado no documento."));
        disp.SetSignature(PdfData(cms.constData(), size_t(cms.size())));
        disp.Flush();
    } catch (const PoDoFo::PdfError& e) {
        throw qv::pdf::PdfError(QStringLiteral("Não foi possível assinar o documento PDF (%1).")
                                    .arg(QString::fromUtf8(PoDoFo::PdfError::ErrorMessage(e.GetError()))));
    }
    // The signed file takes the place of the original only now, whole.
    if (::rename(QFile::encodeName(saida).constData(), QFile::encodeName(caminho).constData()) != 0)
        throw PdfError(QStringLiteral("Não foi possível gravar o documento assinado."));
    remove.arquivo.clear();
}

} // namespace qv::pdf
