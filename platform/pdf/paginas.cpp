#include "platform/pdf/paginas.h"

#include <podofo/podofo.h>

#include <QUuid>

#include <map>
#include <string>

namespace qv::pdf {

namespace {

using namespace PoDoFo;

// Copies objects of one document into another, each once, references rewired.
// The page tree's parent links are not followed: the destination has its own.
class Copiador {
public:
    Copiador(const PdfVecObjects& origem, PdfVecObjects& destino) : origem_(origem), destino_(destino) { }

    PdfObject valor(const PdfObject& o)
    {
        if (o.IsReference())
            return PdfObject(referencia(o.GetReference()));
        if (o.IsDictionary()) {
            PdfDictionary d;
            for (const auto& [chave, v] : o.GetDictionary().GetKeys()) {
                if (chave == PdfName("Parent"))
                    continue;
                d.AddKey(chave, valor(*v));
            }
            return PdfObject(d);
        }
        if (o.IsArray()) {
            PdfArray a;
            for (const PdfObject& v : o.GetArray())
                a.push_back(valor(v));
            return PdfObject(a);
        }
        return PdfObject(static_cast<const PdfVariant&>(o));
    }

    PdfReference referencia(const PdfReference& ref)
    {
        const auto achado = mapa_.find(ref);
        if (achado != mapa_.end())
            return achado->second;
        PdfObject* fonte = origem_.GetObject(ref);
        if (!fonte)
            return PdfReference(); // a dangling reference reads as null
        PdfObject* novo = destino_.CreateObject();
        mapa_.emplace(ref, novo->Reference());
        const PdfObject copia = valor(*fonte);
        static_cast<PdfVariant&>(*novo) = static_cast<const PdfVariant&>(copia);
        if (fonte->HasStream()) {
            char* bytes = nullptr;
            pdf_long tamanho = 0;
            fonte->GetStream()->GetCopy(&bytes, &tamanho);
            PdfMemoryInputStream entrada(bytes, tamanho);
            // The bytes as stored: the filters named in the dictionary still apply.
            novo->GetStream()->SetRawData(&entrada, tamanho);
            podofo_free(bytes);
        }
        return novo->Reference();
    }

private:
    const PdfVecObjects& origem_;
    PdfVecObjects& destino_;
    std::map<PdfReference, PdfReference> mapa_;
};

// A page's attribute that may be inherited from the page tree.
const PdfObject* herdado(PdfObject* pagina, const PdfName& chave, const PdfVecObjects& objetos)
{
    for (PdfObject* no = pagina; no && no->IsDictionary();) {
        if (const PdfObject* v = no->GetDictionary().GetKey(chave))
            return v;
        const PdfObject* pai = no->GetDictionary().GetKey(PdfName("Parent"));
        no = pai && pai->IsReference() ? objetos.GetObject(pai->GetReference()) : nullptr;
    }
    return nullptr;
}

QString texto(const PoDoFo::PdfError& e)
{
    return QString::fromUtf8(PoDoFo::PdfError::ErrorMessage(e.GetError()));
}

} // namespace

void SeparaPaginas(const QByteArray& pdf, const std::vector<FaixaPaginas>& faixas,
    const std::function<void(int faixa, const QByteArray& documento)>& entrega)
{
    // PoDoFo's debugging output (a read trailer printed) stays off the program's.
    PoDoFo::PdfError::EnableDebug(false);
    PdfMemDocument origem;
    try {
        origem.LoadFromBuffer(pdf.constData(), pdf.size());
    } catch (const PoDoFo::PdfError& e) {
        throw qv::pdf::PdfError(QStringLiteral("Não foi possível ler o PDF: %1").arg(texto(e)));
    }
    const int paginas = origem.GetPageCount();
    for (const FaixaPaginas& f : faixas)
        if (f.primeira < 0 || f.quantidade < 1 || f.primeira > paginas - f.quantidade)
            throw qv::pdf::PdfError(QStringLiteral("Páginas %1 a %2 fora do documento de %3 páginas")
                                        .arg(f.primeira + 1)
                                        .arg(f.primeira + f.quantidade)
                                        .arg(paginas));
    const PdfVecObjects& objetos = origem.GetObjects();
    const PdfInfo* info = origem.GetInfo();
    const PdfObject* catalogo = origem.GetCatalog();
    for (size_t i = 0; i < faixas.size(); ++i) {
        try {
            PdfMemDocument destino;
            Copiador copiador(objetos, destino.GetObjects());
            std::vector<PdfObject*> novas;
            for (int p = faixas[i].primeira; p < faixas[i].primeira + faixas[i].quantidade; ++p) {
                PdfObject* pagina = origem.GetPage(p)->GetObject();
                PdfObject* nova = destino.GetObjects().CreateObject();
                static_cast<PdfVariant&>(*nova) = static_cast<const PdfVariant&>(copiador.valor(*pagina));
                for (const char* chave : {"Resources", "MediaBox", "CropBox", "Rotate"})
                    if (!nova->GetDictionary().HasKey(PdfName(chave)))
                        if (const PdfObject* v = herdado(pagina, PdfName(chave), objetos))
                            nova->GetDictionary().AddKey(PdfName(chave), copiador.valor(*v));
                novas.push_back(nova);
            }
            destino.GetPagesTree()->InsertPages(ePdfPageInsertionPoint_InsertBeforeFirstPage, novas);
            // The document's identification as the source has it: every entry of
            // its information (dates among them, which a PDF/A's XMP repeats),
            // and an archived document's XMP metadata and output intent.
            if (info) {
                PdfDictionary& alvo = destino.GetInfo()->GetObject()->GetDictionary();
                for (const auto& [chave, v] : info->GetObject()->GetDictionary().GetKeys())
                    alvo.AddKey(chave, copiador.valor(*v));
            }
            if (catalogo) {
                for (const char* chave : {"Metadata", "OutputIntents"})
                    if (const PdfObject* v = catalogo->GetDictionary().GetKey(PdfName(chave)))
                        destino.GetCatalog()->GetDictionary().AddKey(PdfName(chave), copiador.valor(*v));
            }
            destino.SetPdfVersion(origem.GetPdfVersion());
            PdfRefCountedBuffer buffer;
            PdfOutputDevice saida(&buffer);
            destino.Write(&saida);
            QByteArray documento(buffer.GetBuffer(), qsizetype(saida.GetLength()));
            // A permanent identifier of its own: PoDoFo derives it from the
            // information and the second it writes in, the same for every part of
            // one source. The trailer follows the cross-reference table, so the 32
            // digits are replaced in place.
            const qsizetype id = documento.lastIndexOf("/ID[<");
            if (id >= 0 && id + 5 + 32 < documento.size() && documento.at(id + 5 + 32) == '>')
                documento.replace(id + 5, 32, QUuid::createUuid().toRfc4122().toHex().toUpper());
            entrega(int(i), documento);
        } catch (const PoDoFo::PdfError& e) {
            throw qv::pdf::PdfError(QStringLiteral("Não foi possível separar as páginas %1 a %2: %3")
                                        .arg(faixas[i].primeira + 1)
                                        .arg(faixas[i].primeira + faixas[i].quantidade)
                                        .arg(texto(e)));
        }
    }
}

} // namespace qv::pdf
