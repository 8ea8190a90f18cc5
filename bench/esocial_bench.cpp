// A run of S-2240 events (2,000 by default, --size=N): each with one
// environment, three risk factors of two EPIs each and one responsible. Side
// A is the component: TEventos::GerarXMLs (generation, signing, schema check)
// and SaveToFiles; side B signs the same finished documents with libxmlsec1
// (the same enveloped RSA-SHA256 signature) and checks each signed tree
// against the same schema, compiled once, with libxml2 directly. Interleaved
// pairs in the same run; target: A at most 1.5 times B.
#include "esocial/componente/eventos.h"
#include "pairs.h"
#include "platform/sys/clock.h"
#include "platform/xml/documento.h"
#include "platform/xml/testing/a1emmemoria.h"
#include "platform/xml/xmlinterno.h"
#include "resources/esocial/esquemas.h"

#include <QCoreApplication>
#include <QDir>
#include <QTemporaryDir>

#include <libxml/parser.h>
#include <libxml/tree.h>
#include <libxml/valid.h>
#include <libxml/xmlschemas.h>
#include <xmlsec/crypto.h>
#include <xmlsec/keys.h>
#include <xmlsec/templates.h>
#include <xmlsec/transforms.h>
#include <xmlsec/xmldsig.h>
#include <xmlsec/xmlsec.h>

#include <cstdio>
#include <vector>

namespace {

using namespace qv::esocial;

// Protects the certificate made in memory by main; the component and side B both open that same
// PKCS#12 with it.
const char kSenha[] = "bench";

// Fills event i with values derived from i, so a refill gives the same run again. For i = 7 the
// CPF is 10000000007, the registration MAT-7, the environment AMB-7 and the line number 0.
void preencheRisco(TEvtExpRisco& e, int i)
{
    e.Sequencial = i + 1;
    e.IdeEvento.VerProc = QStringLiteral("Quilvane 1.0");
    e.IdeEmpregador.NrInsc = QStringLiteral("12345678000190");
    e.IdeVinculo.cpfTrab = QStringLiteral("%1").arg(10000000000LL + i, 11, 10, QLatin1Char('0'));
    e.IdeVinculo.nisTrab = QStringLiteral("%1").arg(20000000000LL + i, 11, 10, QLatin1Char('0'));
    e.IdeVinculo.matricula = QStringLiteral("MAT-%1").arg(i);
    e.IdeVinculo.codCateg = 101;
    TinfoExpRisco& info = e.infoExpRisco;
    info.dtIniCondicao = QDate(2021, 1, 4);
    info.InfoAmb.New().codAmb = QStringLiteral("AMB-%1").arg(i % 40);
    info.infoAtiv.dscAtivDes = QStringLiteral("Operação de prensa hidráulica e manutenção da linha %1").arg(i % 7);
    const char* fatores[] = {"02.01.001", "01.01.014", "03.01.005"};
    for (int f = 0; f < 3; ++f) {
        TFatRiscoCollectionItem& fat = info.fatRisco.New();
        fat.codFatRis = QLatin1String(fatores[f]);
        fat.dscFatRisc = QStringLiteral("Exposição ao agente %1 na operação").arg(f + 1);
        // The three concentrations are 80, 82.5 and 85, the last equal to the tolerance limit set
        // next.
        fat.intConc = 80 + f * 2.5;
        fat.limTol = 85;
        fat.unMed = 1;
        fat.tecMedicao = QStringLiteral("NHO 01");
        fat.insalubridade = tpSim;
        fat.periculosidade = tpNao;
        fat.aposentEsp = tpNao;
        fat.epcEpi.utilizEPC = uEPCImplementa;
        fat.epcEpi.eficEpc = tpSim;
        fat.epcEpi.utilizEPI = uEPIUtilizado;
        for (int p = 0; p < 2; ++p) {
            TEpiCollectionItem& epi = fat.epcEpi.epi().New();
            // Gives each of the six EPIs of an event its own number: the second EPI of the third
            // factor gets 12000 + 20 + 1 = 12021.
            epi.caEPI = QString::number(12000 + f * 10 + p);
            epi.dscEPI = QStringLiteral("Protetor auricular tipo concha %1").arg(p + 1);
            epi.usoInint = tpNao;
        }
    }
    TRespRegCollectionItem& r = info.respReg.New();
    r.cpfResp = QStringLiteral("98765432100");
    r.nisResp = QStringLiteral("10987654321");
    r.nmResp = QStringLiteral("Ana Técnica de Segurança");
    r.ideOC = idCREA;
    r.nrOC = QStringLiteral("5060123");
    r.ufOC = ufSP;
    info.obs.metErg = QStringLiteral("Método RULA");
}

void preencheRun(TACBreSocial& componente, int n)
{
    TEventos& ev = componente.Eventos();
    // Without the Clear, each refill would add to the events of the run before: 2,000, then 4,000,
    // and so on.
    ev.Clear();
    for (int i = 0; i < n; ++i)
        preencheRisco(ev.NaoPeriodicos.S2240.New().EvtExpRisco, i);
}

// Side B: libxmlsec1 and libxml2 directly, the schema compiled once.
struct Direto {
    // The object owns both pointers and frees them in its destructor. Either stays null if its
    // load failed; main checks them once before any signing, and assinaEValida relies on that.
    xmlSecKeyPtr chave = nullptr;
    xmlSchemaPtr esquema = nullptr;
    // Counts failed steps over all runs, not documents: one that neither signs nor validates adds
    // 2.
    long falhas = 0;

    Direto(const QByteArray& pfx, const QString& pastaEsquemas)
    {
        // The PKCS#12 brings the private key together with its certificate, which the signature
        // later carries. The libraries must be initialised by now; main calls IniciaBibliotecas
        // just before building this object.
        chave = xmlSecCryptoAppKeyLoadMemory(reinterpret_cast<const xmlSecByte*>(pfx.constData()),
            static_cast<xmlSecSize>(pfx.size()), xmlSecKeyDataFormatPkcs12, kSenha, nullptr, nullptr);
        const QByteArray caminho = QFile::encodeName(QDir(pastaEsquemas).filePath("evtExpRisco-v02_05_00.xsd"));
        // The process's entity loader lets the schema import its neighbour only.
        qv::xml::interno::PastaPermitida permitida(pastaEsquemas);
        xmlSchemaParserCtxtPtr leitor = xmlSchemaNewParserCtxt(caminho.constData());
        // Yields null if the schema does not compile. The parser context is needed only for this
        // step, while the schema lives on and serves each document.
        esquema = xmlSchemaParse(leitor);
        xmlSchemaFreeParserCtxt(leitor);
    }
    ~Direto()
    {
        if (esquema)
            xmlSchemaFree(esquema);
        if (chave)
            xmlSecKeyDestroy(chave);
    }

    // Searches depth first: a node, then its children, then its next sibling. It compares the
    // local name only, without the namespace, and returns null if nothing matches.
    static xmlNodePtr elemento(xmlNodePtr no, const char* nome)
    {
        for (xmlNodePtr n = no; n; n = n->next) {
            if (n->type != XML_ELEMENT_NODE)
                continue;
            if (xmlStrEqual(n->name, BAD_CAST nome))
                return n;
            if (xmlNodePtr achado = elemento(n->children, nome))
                return achado;
        }
        return nullptr;
    }

    // Signs one document and checks the signed tree; the signed text's size.
    int assinaEValida(const QByteArray& xml)
    {
        // Side B starts from text, so parsing is part of its measured time. XML_PARSE_NONET keeps
        // the parser off the network.
        xmlDocPtr doc = xmlReadMemory(xml.constData(), int(xml.size()), nullptr, "UTF-8", XML_PARSE_NONET);
        xmlNodePtr raiz = xmlDocGetRootElement(doc);
        xmlNodePtr alvo = elemento(raiz, "evtExpRisco");
        xmlAttrPtr atributo = xmlHasProp(alvo, BAD_CAST "Id");
        xmlChar* id = xmlNodeListGetString(doc, atributo->children, 1);
        // No DTD declares "Id" as an ID attribute, so it is registered by hand. Without this the
        // "#..." reference below could not be resolved and signing would fail.
        xmlAddID(nullptr, doc, id, atributo);
        xmlNodePtr assinatura
            = xmlSecTmplSignatureCreate(doc, xmlSecTransformInclC14NId, xmlSecTransformRsaSha256Id, nullptr);
        // The signature goes in as the last child of the root, after the event element it refers
        // to.
        xmlAddChild(raiz, assinatura);
        // The URI takes its own copy of the text, so the libxml2 string can be freed right after.
        const QByteArray uri = "#" + QByteArray(reinterpret_cast<const char*>(id));
        xmlFree(id);
        xmlNodePtr ref = xmlSecTmplSignatureAddReference(
            assinatura, xmlSecTransformSha256Id, nullptr, BAD_CAST uri.constData(), nullptr);
        // Transforms run in the order added: first the signature is taken out of the signed
        // content, then the rest is canonicalised and digested.
        xmlSecTmplReferenceAddTransform(ref, xmlSecTransformEnvelopedId);
        xmlSecTmplReferenceAddTransform(ref, xmlSecTransformInclC14NId);
        // Leaves an empty certificate node in the template, which xmlsec fills from the key when
        // it signs.
        xmlSecTmplX509DataAddCertificate(
            xmlSecTmplKeyInfoAddX509Data(xmlSecTmplSignatureEnsureKeyInfo(assinatura, nullptr)));
        xmlSecDSigCtxPtr ctx = xmlSecDSigCtxCreate(nullptr);
        // The one key lent to each signature, not copied.
        ctx->signKey = chave;
        // xmlSecDSigCtxSign returns a negative value on error, so the comparison adds 1 for a
        // failure and 0 otherwise.
        falhas += xmlSecDSigCtxSign(ctx, assinatura) < 0;
        // Destroying the context would also destroy the key it holds. Detaching it first keeps the
        // key for the next document and for the destructor.
        ctx->signKey = nullptr;
        xmlSecDSigCtxDestroy(ctx);
        xmlChar* texto = nullptr;
        int tamanho = 0;
        // The text is made so that B also pays for writing out the signed tree; only its size is
        // kept.
        xmlDocDumpMemory(doc, &texto, &tamanho);
        xmlFree(texto);
        xmlSchemaValidCtxtPtr validador = xmlSchemaNewValidCtxt(esquema);
        // Zero means valid. Both a positive result (schema errors) and a negative one (internal
        // error) count as a failure.
        falhas += xmlSchemaValidateDoc(validador, doc) != 0;
        xmlSchemaFreeValidCtxt(validador);
        xmlFreeDoc(doc);
        return tamanho;
    }
};

} // namespace

int main(int argc, char** argv)
{
    const long n = qvbench::sizeArg(argc, argv, "QUILVANE_BENCH_EVENTOS", 2000);
    QCoreApplication app(argc, argv);
    QTemporaryDir temp;
    const QByteArray pfx = qv::xml::teste::a1EmMemoria("EMPRESA BENCH:12345678000190", kSenha);
    TACBreSocial componente;
    auto& cfg = componente.Configuracoes;
    cfg.Geral.VersaoDF = ve02_05_00;
    cfg.Geral.SSLCryptLib = cryOpenSSL;
    cfg.Geral.SSLXmlSignLib = xsLibXml2;
    cfg.Arquivos.PathSchemas = temp.filePath(QStringLiteral("Schemas")) + QLatin1Char('/');
    cfg.Arquivos.PathSalvar = temp.filePath(QStringLiteral("eSocial"));
    // The schemas are written out before either side loads them from this folder.
    qv::resources::gravaEsquemasESocial(cfg.Arquivos.PathSchemas);
    componente.SSL.CarregarCertificado(pfx, kSenha);
    // A fixed time gives each run the same clock reading. The clock is declared before the object
    // that installs it, so it outlives that use.
    qv::sys::FixedClock relogio{QDateTime(QDate(2021, 3, 10), QTime(14, 5, 9))};
    qv::sys::ScopedClock usaRelogio{relogio};

    // The finished (unsigned) documents side B signs: the same run, generated.
    preencheRun(componente, int(n));
    // Only generates, so XML() below gives the documents still unsigned. Generation is therefore
    // work that A does in its measured time and B does not.
    componente.Eventos().Gerar();
    std::vector<QByteArray> documentos;
    qsizetype bytesDocumentos = 0;
    for (int i = 0; i < componente.Eventos().NaoPeriodicos.S2240.Count(); ++i) {
        documentos.push_back(componente.Eventos().NaoPeriodicos.S2240.Items(i).EvtExpRisco.XML().toUtf8());
        bytesDocumentos += documentos.back().size();
    }
    qv::xml::IniciaBibliotecas();
    Direto direto(pfx, cfg.Arquivos.PathSchemas);
    if (!direto.chave || !direto.esquema) {
        // With the key loaded the missing part must be the schema; if both are missing, the key is
        // the one named.
        std::printf("FAILED: the baseline's %s could not be loaded\n", direto.chave ? "schema" : "key");
        return 1;
    }

    long falhasA = 0;
    qsizetype bytesAssinados = 0;
    // Refilling the events and emptying the output folder come before t0 and stay out of the
    // measured time.
    const auto ladoA = [&] {
        preencheRun(componente, int(n));
        QDir(cfg.Arquivos.PathSalvar).removeRecursively();
        const double t0 = qvbench::now();
        try {
            componente.Eventos().GerarXMLs();
            componente.Eventos().SaveToFiles();
        } catch (const qv::sys::Error& e) {
            // A failed run still returns its time, and the count makes the whole benchmark exit
            // with 1.
            ++falhasA;
            std::printf("A failed: %s\n", qPrintable(e.message()));
        }
        return qvbench::now() - t0;
    };
    const auto ladoB = [&] {
        const double t0 = qvbench::now();
        // Reset on each run, so the total printed at the end covers one run and can be divided by
        // n.
        bytesAssinados = 0;
        for (const QByteArray& d : documentos)
            bytesAssinados += direto.assinaEValida(d);
        return qvbench::now() - t0;
    };
    const qvbench::Ratios r = qvbench::interleaveMeasured(ladoA, ladoB, qvbench::pairCount(5));
    // Where A's time goes, in one more run.
    preencheRun(componente, int(n));
    // The folder starts empty, so the file count taken below belongs to this last run alone.
    QDir(cfg.Arquivos.PathSalvar).removeRecursively();
    double passos[4];
    double t = qvbench::now();
    // The steps of GerarXMLs are called one at a time, in order: each works on what the one before
    // left in the events.
    componente.Eventos().Gerar();
    passos[0] = qvbench::now() - t;
    t = qvbench::now();
    componente.Eventos().Assinar();
    passos[1] = qvbench::now() - t;
    t = qvbench::now();
    componente.Eventos().Validar();
    passos[2] = qvbench::now() - t;
    t = qvbench::now();
    componente.Eventos().SaveToFiles();
    passos[3] = qvbench::now() - t;
    // Seconds for the run become milliseconds per event: 4 s over 2,000 events prints as 2.000.
    std::printf("A by step, ms per event: Gerar %.3f, Assinar %.3f, Validar %.3f, SaveToFiles %.3f\n",
        passos[0] * 1e3 / double(n), passos[1] * 1e3 / double(n), passos[2] * 1e3 / double(n),
        passos[3] * 1e3 / double(n));
    const int arquivos = int(QDir(cfg.Arquivos.PathSalvar).entryList(QDir::Files).size());
    std::printf("events: %ld, documents %.1f KiB each unsigned, %.1f KiB signed; files written: %d; failures: A %ld, "
                "B %ld\n",
        n, bytesDocumentos / 1024.0 / double(n), bytesAssinados / 1024.0 / double(n), arquivos, falhasA, direto.falhas);
    std::printf("per event: A %.3f ms, B %.3f ms\n", r.medianA * 1e3 / double(n), r.medianB * 1e3 / double(n));
    const bool ok = qvbench::report("GerarXMLs + SaveToFiles / libxmlsec1 + libxml2", r, 1.5, true, "s", 1.0);
    // Besides the ratio, success needs no failure on either side and exactly one file per event.
    return ok && falhasA == 0 && direto.falhas == 0 && arquivos == n ? 0 : 1;
}
