#pragma once
// Rich text in RTF, the form in which document models, signatures and report
// headers are stored, to and from QTextDocument.
//
// Reading keeps what a document shows: character formats (font, size, bold,
// italic, underline, strike-through, colours, highlight, super/subscript),
// paragraphs (alignment, indents, spacing, tab stops, lists, page breaks), tables, pictures
// (PNG, JPEG, device-independent bitmaps) and the headers and footers, which
// become child documents of the one read (see headerFooters) and are written
// back. Text marked as deleted by revision tracking is left out. Nothing a file
// names is ever run or fetched: embedded objects show only their stored result,
// fields only their last result, links are plain text. A control word the reader
// does not know is skipped and the text around it kept.
//
// Outside input is bounded: the whole text (maxRtfBytes), group nesting
// (maxRtfDepth) and every picture (maxRtfPictureBytes); beyond them reading
// fails with RtfError and a message for the user.
#include "platform/sys/error.h"

#include <QByteArray>
#include <QList>
#include <QString>

class QTextDocument;

namespace qv::text {

class RtfError : public qv::sys::Error {
public:
    using qv::sys::Error::Error;
};

inline constexpr int maxRtfDepth = 200;
inline constexpr qint64 maxRtfBytes = 256LL * 1024 * 1024;
inline constexpr qint64 maxRtfPictureBytes = 32LL * 1024 * 1024;

// True when the bytes start as an RTF document ("{\rtf", blanks allowed before).
bool isRtf(const QByteArray& data);

// Replaces doc's content by the RTF in data. Data that is not RTF is read as
// plain text (UTF-8 when valid, Windows-1252 otherwise). Raises RtfError.
void readRtf(const QByteArray& data, QTextDocument* doc);
// The same from a field's text (a memo field holding RTF as characters).
void readRtf(const QString& text, QTextDocument* doc);

// The document as RTF (7-bit text: other characters escaped).
QByteArray writeRtf(const QTextDocument* doc);

// The plain text an RTF (or plain) text shows; on an RTF that cannot be read,
// the input is returned as it is.
QString rtfToPlainText(const QByteArray& data);

// Page setup read from, and written to, the document, in twips (1/1440 inch).
// Zero: not given (the writer then uses A4 with 2.5/3 cm margins).
struct RtfPageSetup {
    int paperWidth = 0, paperHeight = 0;
    int marginLeft = 0, marginRight = 0, marginTop = 0, marginBottom = 0;
    bool landscape = false;
};
RtfPageSetup pageSetup(const QTextDocument* doc);
void setPageSetup(QTextDocument* doc, const RtfPageSetup& setup);

// Headers and footers of a read document: child QTextDocuments of doc whose
// objectName is the RTF destination ("header", "footer", "headerf", "footerl",
// ...). Created by readRtf; written by writeRtf; an editor may add its own with
// headerFooter(doc, kind, true).
QList<QTextDocument*> headerFooters(const QTextDocument* doc);
QTextDocument* headerFooter(QTextDocument* doc, const QString& kind, bool create = false);

} // namespace qv::text
