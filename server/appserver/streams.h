#pragma once
// The body of a streamed call (docs/protocol.md, "Streamed calls") as it arrives:
// four bytes with the document's length, the document (whose "_streams" lists the
// sizes of the streams), then the streams' bytes, each written to a file in the
// spool folder as it comes. Nothing is allocated ahead of what arrived; the
// document, the number of streams and each stream's size are bounded.
#include <QJsonObject>
#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

class QTemporaryFile;

namespace qv::appserver {

class StreamedBody {
public:
    StreamedBody(const QString& spoolDir, qint64 maxDocument, qint64 maxStream);
    ~StreamedBody();
    StreamedBody(const StreamedBody&) = delete;
    StreamedBody& operator=(const StreamedBody&) = delete;

    // The document already read (the TCP frame): only the streams follow. False
    // with error() when its "_streams" is refused.
    bool startWithDocument(const QJsonObject& document);
    // The next bytes of the body; false with error() when they are refused.
    bool feed(const char* data, qint64 n);
    // The document and every stream arrived, and nothing more.
    bool complete() const;
    // Bytes still expected (after the document); -1 before the document is known.
    qint64 remaining() const;
    QString error() const { return error_; }
    const QJsonObject& document() const { return document_; }
    // The spooled streams, in order. The files are removed with this object
    // unless a method moved them away.
    QStringList files() const;

    static constexpr int kMaxStreams = 8;

private:
    bool refuse(const QString& why);
    bool openNext();

    QString spoolDir_;
    qint64 maxDocument_;
    qint64 maxStream_;
    QByteArray head_;
    qint64 documentLength_ = -1;
    QByteArray documentBytes_;
    bool haveDocument_ = false;
    QJsonObject document_;
    std::vector<qint64> sizes_;
    std::vector<std::unique_ptr<QTemporaryFile>> files_;
    size_t current_ = 0;
    qint64 leftInCurrent_ = 0;
    QString error_;
};

} // namespace qv::appserver
