#pragma once
// Pages of one PDF written as several documents, one per range of pages.
//
// A report of many parts (a form per employee, say) is drawn once and then cut:
// the fonts are embedded once in the whole document and each part copies the
// objects its pages use, with no new font subset per file.
#include "platform/pdf/assinatura.h" // PdfError

#include <QByteArray>
#include <QString>

#include <functional>
#include <vector>

namespace qv::pdf {

struct FaixaPaginas {
    int primeira = 0; // 0-based
    int quantidade = 0;
};

// The pages of `pdf` in each range, as a document of its own, handed to
// `entrega` (range index, bytes) in order. Each document keeps the source's
// information (title, author, subject, creator, producer, dates), its PDF
// version and, for a PDF/A, its XMP metadata and output intent, with a file
// identifier of its own. Throws PdfError for a document that cannot be read and
// for a range outside its pages (checked before anything is written).
void SeparaPaginas(const QByteArray& pdf, const std::vector<FaixaPaginas>& faixas,
    const std::function<void(int faixa, const QByteArray& documento)>& entrega);

} // namespace qv::pdf
