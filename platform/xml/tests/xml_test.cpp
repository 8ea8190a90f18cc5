// The safe reader, the enveloped signature (checked by the xmlsec1 tool against
// a throw-away authority) and the schema check confined to its folder.
#include "platform/cert/certificados.h"
#include "platform/xml/assinatura.h"
#include "platform/xml/documento.h"
#include "platform/xml/esquema.h"
#include "platform/xml/testing/autoridadeteste.h"

#include <QDir>
#include <QFile>
#include <QHostAddress>
#include <QTcpServer>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <libxml/tree.h>

using qv::xml::AssinaXml;
using qv::xml::Documento;
using qv::xml::Limites;
using qv::xml::ValidaEsquema;
using qv::xml::XmlError;
using qv::xml::teste::AutoridadeTeste;

namespace {

// Gives the reader's message, or an empty text when the document was accepted, so a test expecting
// a refusal fails on acceptance too. Exceptions of another type pass through to the test.
QString motivoDaRecusa(const QByteArray& texto, const Limites& limites = {})
{
    try {
        Documento::Le(texto, limites);
    } catch (const XmlError& e) {
        return e.message();
    }
    return {};
}

// ASSERT_TRUE needs a function returning void, and a failure leaves this function alone: the
// calling test goes on. Truncate lets a test write the same file again with other contents.
void gravaArquivoXml(const QString& caminho, const QByteArray& dados)
{
    QFile f(caminho);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(dados);
}

// Shared by the signature tests, because each authority costs several openssl runs and RSA keys.
// It is built on first use, so a run of the reading or schema tests alone does not pay for it.
AutoridadeTeste& autoridadeXml()
{
    static AutoridadeTeste a;
    return a;
}

} // namespace

TEST(LeituraXmlSegura, DocumentosBonsSaoLidosComSeuTexto)
{
    // Covers three kinds of text that come back differently: "&amp;" stays escaped, "&#233;"
    // returns as the character itself (C3 A9 in UTF-8), and the CDATA section stays a section,
    // since Le does not ask libxml2 to merge it into plain text.
    const Documento d = Documento::Le("<?xml version=\"1.0\"?><a x=\"1\"><b>&amp;&#233;<![CDATA[<c>]]></b></a>");
    ASSERT_NE(d.raiz(), nullptr);
    EXPECT_STREQ(reinterpret_cast<const char*>(d.raiz()->name), "a");
    EXPECT_TRUE(d.Texto().contains("<b>&amp;\xC3\xA9<![CDATA[<c>]]></b>"));
}

TEST(LeituraXmlSegura, RecusaOQueNaoEhXmlBemFormadoOuPassaDosLimites)
{
    QByteArray fundo;
    // One level past the default of 128, so the 129th opening tag is what triggers the refusal.
    for (int i = 0; i < 129; ++i)
        fundo += "<e>";
    for (int i = 0; i < 129; ++i)
        fundo += "</e>";
    QByteArray muitos = "<a>";
    // With the root this makes 21 elements. Under a limit of 10 the parse stops at the eleventh,
    // the tenth <b/>.
    for (int i = 0; i < 20; ++i)
        muitos += "<b/>";
    muitos += "</a>";
    Limites pequenos;
    pequenos.bytes = 40;
    pequenos.elementos = 10;
    // `motivo` is a fragment of the expected message. "linha 1:" marks an error reported by
    // libxml2, while the other fragments come from checks made by the reader itself.
    struct Caso {
        const char* nome;
        QByteArray texto;
        Limites limites;
        const char* motivo;
    };
    // The size case has 3 + 60 + 4 = 67 bytes against a limit of 40. The elements case takes 87
    // bytes, so it carries its own limit of 1024; with `pequenos` it would be refused for its size
    // before any element was counted.
    const Caso casos[] = {
        {"vazio", "", {}, "o documento está vazio"},
        {"mal formado", "<a><b></a>", {}, "linha 1:"},
        {"entidade não declarada", "<a>&x;</a>", {}, "linha 1:"},
        {"aninhamento", fundo, {}, "elementos aninhados a mais de 128 níveis"},
        {"tamanho", "<a>" + QByteArray(60, 'x') + "</a>", pequenos, "o documento passa de 40 bytes"},
        {"elementos", muitos, Limites{1024, 128, 10}, "mais de 10 elementos"},
        {"DTD interna", "<!DOCTYPE a [<!ENTITY x \"y\">]><a>&x;</a>", {}, "declarações de tipo (DTD)"},
        {"DTD sem subconjunto", "<!DOCTYPE a><a/>", {}, "declarações de tipo (DTD)"},
    };
    for (const Caso& c : casos) {
        const QString motivo = motivoDaRecusa(c.texto, c.limites);
        // The prefix proves the refusal came through Le's own exception, the fragment below that
        // it came for the expected reason. An accepted document gives an empty text and fails
        // both.
        EXPECT_TRUE(motivo.startsWith(QStringLiteral("Documento XML inválido: ")))
            << c.nome << ": " << motivo.toStdString();
        EXPECT_TRUE(motivo.contains(QString::fromUtf8(c.motivo))) << c.nome << ": " << motivo.toStdString();
    }
}

TEST(LeituraXmlSegura, EntidadesExternasNaoAbremArquivoNemRede)
{
    QTemporaryDir dir;
    const QString segredo = dir.filePath(QStringLiteral("segredo.txt"));
    // The file exists and can be read, so a refusal cannot be put down to a missing target, and
    // its text would be recognisable in a message.
    gravaArquivoXml(segredo, "SEGREDO-DO-DISCO");
    QTcpServer servidor;
    // No port is given, so the system picks a free one, which the URL below then uses.
    ASSERT_TRUE(servidor.listen(QHostAddress::LocalHost));
    const QByteArray url = "http://127.0.0.1:" + QByteArray::number(servidor.serverPort()) + "/x";
    const QByteArray arquivo = QUrl::fromLocalFile(segredo).toEncoded();
    // Covers a general entity and an external subset, each by file and by network, then a
    // parameter entity, which would be fetched while the DTD itself is read, and a subset named by
    // a PUBLIC identifier. The last one also places the DOCTYPE after an XML declaration.
    const QByteArray ataques[] = {
        "<!DOCTYPE a [<!ENTITY x SYSTEM \"" + arquivo + "\">]><a>&x;</a>",
        "<!DOCTYPE a SYSTEM \"" + arquivo + "\"><a/>",
        "<!DOCTYPE a [<!ENTITY x SYSTEM \"" + url + "\">]><a>&x;</a>",
        "<!DOCTYPE a SYSTEM \"" + url + "\"><a/>",
        "<!DOCTYPE a [<!ENTITY % p SYSTEM \"" + url + "\"> %p;]><a/>",
        "<?xml version=\"1.0\"?>\n<!DOCTYPE a PUBLIC \"-//X//Y\" \"" + url + "\"><a>&x;</a>",
    };
    // The counter belongs to the process and other tests raise it, so the difference is compared
    // and not the value.
    const int pedidosAntes = qv::xml::PedidosDeCarga();
    for (const QByteArray& ataque : ataques) {
        const QString motivo = motivoDaRecusa(ataque);
        EXPECT_TRUE(motivo.contains(QStringLiteral("declarações de tipo (DTD)"))) << ataque.constData();
        EXPECT_FALSE(motivo.contains(QStringLiteral("SEGREDO")));
    }
    // Stricter than seeing nothing opened: the loader counts a request before deciding on it, so
    // an equal count means libxml2 did not even ask.
    EXPECT_EQ(qv::xml::PedidosDeCarga(), pedidosAntes) << "an outside resource was asked for";
    // A connection libxml2 had opened would be waiting in the listen queue.
    EXPECT_FALSE(servidor.waitForNewConnection(0));
}

TEST(AssinaturaXml, AssinaturaConfereNoXmlsec1EAlteracaoAQuebra)
{
    AutoridadeTeste& ac = autoridadeXml();
    if (!ac.pronta())
        GTEST_SKIP() << "openssl not available";
    const qv::cert::CredencialA1 cred
        = qv::cert::AbrePkcs12(ac.pfx(QStringLiteral("valido")), AutoridadeTeste::senha());
    EXPECT_EQ(cred.certificado().emissor, QStringLiteral("AC Teste Quilvane"));
    // fazA1 packs two certificates into the file, the signer's and the authority's; the chain
    // counts one of them.
    EXPECT_EQ(cred.cadeia().size(), 1);
    // The accented letters and the escaped ampersand make the digest depend on encoding and
    // escaping being handled the same way by the signer and by xmlsec1.
    const QByteArray xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?><doc xmlns=\"urn:q\"><item Id=\"ID1\">Ol\xC3\xA1 "
                           "&amp; cia</item><outro>n\xC3\xA3o assinado</outro></doc>";
    const QByteArray assinado = AssinaXml(xml, QStringLiteral("item"), cred);
    // The input has no standalone attribute and the output does, with the root following the
    // declaration directly, without a line break.
    EXPECT_TRUE(
        assinado.startsWith("<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"no\"?><doc xmlns=\"urn:q\">"));
    for (const char* parte : {"<SignatureMethod Algorithm=\"http://www.w3.org/2001/04/xmldsig-more#rsa-sha256\"/>",
             "<DigestMethod Algorithm=\"http://www.w3.org/2001/04/xmlenc#sha256\"/>", "<Reference URI=\"#ID1\">",
             "<Transform Algorithm=\"http://www.w3.org/2000/09/xmldsig#enveloped-signature\"/>",
             "<CanonicalizationMethod Algorithm=\"http://www.w3.org/TR/2001/REC-xml-c14n-20010315\"/>",
             "<X509Certificate>"})
        EXPECT_TRUE(assinado.contains(parte)) << parte;
    EXPECT_EQ(assinado.count("<X509Certificate>"), 1) << "only the signer's certificate";
    // The signature is placed in the parent of the signed element, here after <outro>, and not
    // inside <item>.
    EXPECT_TRUE(assinado.endsWith("</Signature></doc>"));

    QString saida;
    EXPECT_TRUE(ac.verificaComXmlsec1(assinado, QStringLiteral("item"), &saida)) << saida.toStdString();
    QByteArray alterado = assinado;
    // Changes the case of one letter within <item>, enough for its digest to differ from the
    // signed one.
    alterado.replace("&amp; cia", "&amp; Cia");
    EXPECT_FALSE(ac.verificaComXmlsec1(alterado, QStringLiteral("item")));
    // The reference covers the element named by its Id only: a sibling outside it may change.
    QByteArray fora = assinado;
    fora.replace("n\xC3\xA3o assinado", "mudado");
    EXPECT_TRUE(ac.verificaComXmlsec1(fora, QStringLiteral("item")));
}

TEST(AssinaturaXml, CertificadoVencidoOuDeOutraAutoridadeNaoConfere)
{
    AutoridadeTeste& ac = autoridadeXml();
    if (!ac.pronta())
        GTEST_SKIP() << "openssl not available";
    const QByteArray xml = "<doc><item Id=\"X9\">a</item></doc>";
    // Both certificates sign without an error, so the refusal has to come from xmlsec1: one is
    // past its dates, the other descends from an authority that is not passed as trusted.
    for (const char* qual : {"vencido", "outra"}) {
        const auto cred = qv::cert::AbrePkcs12(ac.pfx(QString::fromLatin1(qual)), AutoridadeTeste::senha());
        const QByteArray assinado = AssinaXml(xml, QStringLiteral("item"), cred);
        QString saida;
        EXPECT_FALSE(ac.verificaComXmlsec1(assinado, QStringLiteral("item"), &saida)) << qual;
    }
    // The file is the good one, so the wrong password alone explains the exception.
    EXPECT_THROW(qv::cert::AbrePkcs12(ac.pfx(QStringLiteral("valido")), "errada"), qv::cert::CertificadoError);
}

TEST(AssinaturaXml, AssinaturasIrmasDeUmLoteConferemUmaAUma)
{
    AutoridadeTeste& ac = autoridadeXml();
    if (!ac.pronta())
        GTEST_SKIP() << "openssl not available";
    const auto cred = qv::cert::AbrePkcs12(ac.pfx(QStringLiteral("valido")), AutoridadeTeste::senha());
    // Each part signed on its own, then the batch around them signed again: each
    // Signature follows the element it signs.
    QByteArray partes;
    for (const char* id : {"p1", "p2"}) {
        QByteArray parte
            = AssinaXml(QByteArray("<parte xmlns=\"urn:q\"><inf Id=\"") + id + "\">valor " + id + "</inf></parte>",
                QStringLiteral("inf"), cred);
        // Drops the XML declaration that AssinaXml writes, since one is allowed only at the very
        // start of a document; the 2 skips the "?>" itself.
        partes += parte.mid(parte.indexOf("?>") + 2);
    }
    // The signed parts go in byte for byte. <envio> declares the same default namespace that
    // <parte> already has, so the canonical form of <inf>, which takes in the namespaces of its
    // ancestors, stays as it was when signed. A further namespace declared on <envio> would break
    // the inner signatures.
    const QByteArray lote
        = AssinaXml("<envio xmlns=\"urn:q\"><lote Id=\"L1\"><lista>" + partes + "</lista></lote></envio>",
            QStringLiteral("lote"), cred);
    X509* certificado = cred.x509();
    int quantas = 0;
    // An empty text means that all the signatures hold, as with the schema check.
    EXPECT_EQ(qv::xml::VerificaAssinaturasIrmasXml(lote, certificado, &quantas), QString());
    // Two parts plus the batch around them.
    EXPECT_EQ(quantas, 3);
    // A changed part breaks its own signature and the batch's.
    QByteArray alterado = lote;
    // The text "valor p2" occurs once; the Id and the reference to it keep "p2", so the reference
    // still resolves and it is the digest that fails.
    alterado.replace("valor p2", "valor p3");
    EXPECT_FALSE(qv::xml::VerificaAssinaturasIrmasXml(alterado, certificado).isEmpty());
    // Another key: nothing holds.
    const auto outra = qv::cert::AbrePkcs12(ac.pfx(QStringLiteral("outra")), AutoridadeTeste::senha());
    // The document is untouched here, so what fails is the match with the certificate given.
    EXPECT_FALSE(qv::xml::VerificaAssinaturasIrmasXml(lote, outra.x509()).isEmpty());
    // An unsigned document says so.
    EXPECT_EQ(qv::xml::VerificaAssinaturasIrmasXml("<a><b Id=\"x\"/></a>", certificado),
        QStringLiteral("o documento não está assinado"));
}

TEST(AssinaturaXml, FalhasDizemOQueFaltou)
{
    AutoridadeTeste& ac = autoridadeXml();
    if (!ac.pronta())
        GTEST_SKIP() << "openssl not available";
    const auto cred = qv::cert::AbrePkcs12(ac.pfx(QStringLiteral("valido")), AutoridadeTeste::senha());
    // Returns the message of the failure, or an empty text when signing works, which then differs
    // from the expected message and fails the comparison.
    const auto mensagem = [&](const QByteArray& xml, const QString& elemento, const qv::cert::CredencialA1& c) {
        try {
            AssinaXml(xml, elemento, c);
        } catch (const XmlError& e) {
            return e.message();
        }
        return QString();
    };
    // The element is looked up by the name given; the Id on another element does not help.
    EXPECT_EQ(mensagem("<doc><item Id=\"A\"/></doc>", QStringLiteral("evt"), cred),
        QStringLiteral("Falha ao assinar o XML: elemento evt não encontrado no documento"));
    EXPECT_EQ(mensagem("<doc><item/></doc>", QStringLiteral("item"), cred),
        QStringLiteral("Falha ao assinar o XML: o elemento item não tem o atributo Id"));
    // A default-constructed credential holds no certificate. The document and the element are
    // good, so this is the one thing left to complain about.
    EXPECT_EQ(mensagem("<doc><item Id=\"A\"/></doc>", QStringLiteral("item"), qv::cert::CredencialA1()),
        QStringLiteral("Falha ao assinar o XML: nenhum certificado carregado"));
    // A document that cannot be read keeps the reader's own prefix instead of the one used for
    // signing failures.
    EXPECT_TRUE(mensagem("<doc>", QStringLiteral("item"), cred).startsWith(QStringLiteral("Documento XML inválido")));
}

TEST(EsquemaXml, ValidaContraAPastaEMaisNada)
{
    QTemporaryDir raiz;
    const QString pasta = raiz.filePath(QStringLiteral("Schemas"));
    ASSERT_TRUE(QDir().mkpath(pasta));
    // Limits the code to 3 characters. It sits in a file of its own so that validating with
    // doc.xsd works only if the include is loaded from the folder.
    gravaArquivoXml(pasta + QStringLiteral("/tipos.xsd"),
        "<xs:schema xmlns:xs=\"http://www.w3.org/2001/XMLSchema\" targetNamespace=\"urn:q\" xmlns=\"urn:q\" "
        "elementFormDefault=\"qualified\"><xs:simpleType name=\"TCod\"><xs:restriction base=\"xs:string\">"
        "<xs:maxLength value=\"3\"/></xs:restriction></xs:simpleType></xs:schema>");
    gravaArquivoXml(pasta + QStringLiteral("/doc.xsd"),
        "<xs:schema xmlns:xs=\"http://www.w3.org/2001/XMLSchema\" targetNamespace=\"urn:q\" xmlns=\"urn:q\" "
        "elementFormDefault=\"qualified\"><xs:include schemaLocation=\"tipos.xsd\"/><xs:element name=\"doc\">"
        "<xs:complexType><xs:sequence><xs:element name=\"cod\" type=\"TCod\"/></xs:sequence></xs:complexType>"
        "</xs:element></xs:schema>");
    // A valid schema placed beside the permitted folder, so its location alone is the reason to
    // refuse it.
    gravaArquivoXml(raiz.filePath(QStringLiteral("fora.xsd")),
        "<xs:schema xmlns:xs=\"http://www.w3.org/2001/XMLSchema\" targetNamespace=\"urn:q\"/>");
    gravaArquivoXml(pasta + QStringLiteral("/escapa.xsd"),
        "<xs:schema xmlns:xs=\"http://www.w3.org/2001/XMLSchema\" targetNamespace=\"urn:q\">"
        "<xs:include schemaLocation=\"../fora.xsd\"/></xs:schema>");

    // "abc" has exactly the 3 characters allowed; "abcd" below has one too many.
    EXPECT_EQ(ValidaEsquema(QByteArray("<doc xmlns=\"urn:q\"><cod>abc</cod></doc>"), pasta, QStringLiteral("doc.xsd")),
        QString());
    const QString erro
        = ValidaEsquema(QByteArray("<doc xmlns=\"urn:q\"><cod>abcd</cod></doc>"), pasta, QStringLiteral("doc.xsd"));
    EXPECT_TRUE(erro.startsWith(QStringLiteral("linha 1: "))) << erro.toStdString();
    EXPECT_TRUE(erro.contains(QStringLiteral("cod"))) << erro.toStdString();

    // The three refusals arise at different points. escapa.xsd is found and fails while compiling,
    // when the loader rejects the included file; nenhum.xsd fails the check that the file exists;
    // "../fora.xsd" does exist, but a name containing a slash is turned down before any compiling.
    EXPECT_THROW(ValidaEsquema(QByteArray("<doc xmlns=\"urn:q\"/>"), pasta, QStringLiteral("escapa.xsd")), XmlError);
    EXPECT_THROW(ValidaEsquema(QByteArray("<doc/>"), pasta, QStringLiteral("nenhum.xsd")), XmlError);
    EXPECT_THROW(ValidaEsquema(QByteArray("<doc/>"), pasta, QStringLiteral("../fora.xsd")), XmlError);
}

TEST(EsquemaXml, EsquemaGuardadoEhLidoDeNovoQuandoUmArquivoDaPastaMuda)
{
    QTemporaryDir raiz;
    const QString pasta = raiz.filePath(QStringLiteral("Schemas"));
    ASSERT_TRUE(QDir().mkpath(pasta));
    // Rewrites the included file alone; doc.xsd stays the same, so the test shows that a change in
    // any schema of the folder matters, not just in the one named.
    const auto tipos = [&](int maximo) {
        gravaArquivoXml(pasta + QStringLiteral("/tipos.xsd"),
            "<xs:schema xmlns:xs=\"http://www.w3.org/2001/XMLSchema\" targetNamespace=\"urn:q\" xmlns=\"urn:q\" "
            "elementFormDefault=\"qualified\"><xs:simpleType name=\"TCod\"><xs:restriction base=\"xs:string\">"
            "<xs:maxLength value=\""
                + QByteArray::number(maximo) + "\"/></xs:restriction></xs:simpleType></xs:schema>");
    };
    tipos(3);
    gravaArquivoXml(pasta + QStringLiteral("/doc.xsd"),
        "<xs:schema xmlns:xs=\"http://www.w3.org/2001/XMLSchema\" targetNamespace=\"urn:q\" xmlns=\"urn:q\" "
        "elementFormDefault=\"qualified\"><xs:include schemaLocation=\"tipos.xsd\"/><xs:element name=\"doc\">"
        "<xs:complexType><xs:sequence><xs:element name=\"cod\" type=\"TCod\"/></xs:sequence></xs:complexType>"
        "</xs:element></xs:schema>");
    // Four characters: invalid while the limit is 3, valid once it is 40.
    const QByteArray quatro("<doc xmlns=\"urn:q\"><cod>abcd</cod></doc>");
    EXPECT_NE(ValidaEsquema(quatro, pasta, QStringLiteral("doc.xsd")), QString());
    // Kept: the same folder checks again without reading its files.
    const int pedidos = qv::xml::PedidosDeCarga();
    EXPECT_NE(ValidaEsquema(quatro, pasta, QStringLiteral("doc.xsd")), QString());
    // Compiling passes through the counting loader, so an unchanged count shows that the stored
    // schema was used.
    EXPECT_EQ(qv::xml::PedidosDeCarga(), pedidos);
    // The included file changes (its size): the schema is read again.
    tipos(40);
    EXPECT_EQ(ValidaEsquema(quatro, pasta, QStringLiteral("doc.xsd")), QString());
    EXPECT_GT(qv::xml::PedidosDeCarga(), pedidos);
}
