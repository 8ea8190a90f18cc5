/*
 * Receives a streamed body in pieces of any size and spools its streams to temporary files. feed()
 * moves through three phases, kept in members between calls: the length prefix, the JSON document,
 * then the stream bytes. startWithDocument() ends the document phase for both ways in, fixing the
 * list of sizes before openNext() creates the first file. A refusal is final: the first reason
 * stays in error_ and later feed() calls return false. complete() must be checked at the end,
 * since a body cut short raises no error here.
 */
#include "server/appserver/streams.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonParseError>
#include <QTemporaryFile>

namespace qv::appserver {

StreamedBody::StreamedBody(const QString& spoolDir, qint64 maxDocument, qint64 maxStream)
    : spoolDir_(spoolDir), maxDocument_(maxDocument), maxStream_(maxStream)
{
}

// Defined here because the header only forward-declares QTemporaryFile, and destroying the
// unique_ptrs needs the complete type.
StreamedBody::~StreamedBody() = default;

bool StreamedBody::refuse(const QString& why)
{
    // A later refusal does not overwrite the reason that stopped the body.
    if (error_.isEmpty())
        error_ = why;
    files_.clear(); // what was spooled goes
    return false;
}

bool StreamedBody::startWithDocument(const QJsonObject& document)
{
    document_ = document;
    haveDocument_ = true;
    const QJsonValue s = document.value(QLatin1String("_streams"));
    if (!s.isArray())
        return refuse(QStringLiteral("a lista de fluxos (_streams) não foi informada"));
    const QJsonArray a = s.toArray();
    if (a.isEmpty() || a.size() > kMaxStreams)
        return refuse(QStringLiteral("número de fluxos inválido (%1; até %2)").arg(a.size()).arg(kMaxStreams));
    for (const QJsonValue& v : a) {
        // Text or null reads as -1 and is refused, and so is a fraction: 10.5 becomes 10 as an
        // integer and no longer compares equal.
        const double d = v.toDouble(-1);
        if (!v.isDouble() || d < 0 || d != double(qint64(d)))
            return refuse(QStringLiteral("tamanho de fluxo inválido"));
        if (qint64(d) > maxStream_)
            return refuse(QStringLiteral("arquivo de %1 bytes maior que o aceito pelo servidor (%2 bytes)")
                              .arg(qint64(d))
                              .arg(maxStream_));
        sizes_.push_back(qint64(d));
    }
    if (!QDir().mkpath(spoolDir_))
        return refuse(QStringLiteral("não foi possível criar a pasta de recebimento"));
    current_ = 0;
    return openNext();
}

// The file of the stream current_; streams of size 0 get theirs at once.
bool StreamedBody::openNext()
{
    // Sizes {0, 5} create an empty file, step to index 1, create the second file and wait for 5
    // bytes. Files thus match the announced streams by position, and files_.back() is the one
    // being written.
    while (current_ < sizes_.size()) {
        auto f = std::make_unique<QTemporaryFile>(QDir(spoolDir_).filePath(QStringLiteral("fluxo-XXXXXX")));
        if (!f->open())
            return refuse(QStringLiteral("não foi possível criar o arquivo de recebimento"));
        files_.push_back(std::move(f));
        leftInCurrent_ = sizes_[current_];
        if (leftInCurrent_ > 0)
            return true;
        ++current_;
    }
    return true;
}

bool StreamedBody::feed(const char* data, qint64 n)
{
    if (!error_.isEmpty())
        return false;
    while (n > 0) {
        if (!haveDocument_) {
            if (documentLength_ < 0) {
                const qint64 take = qMin<qint64>(n, 4 - head_.size());
                head_.append(data, qsizetype(take));
                data += take;
                n -= take;
                if (head_.size() == 4) {
                    // Most significant byte first: 00 00 01 2C gives 300. The uchar casts keep
                    // bytes above 7F from turning negative.
                    documentLength_ = (qint64(uchar(head_[0])) << 24) | (qint64(uchar(head_[1])) << 16)
                        | (qint64(uchar(head_[2])) << 8) | qint64(uchar(head_[3]));
                    if (documentLength_ > maxDocument_)
                        return refuse(QStringLiteral("documento de %1 bytes maior que o aceito pelo servidor")
                                          .arg(documentLength_));
                }
                continue;
            }
            const qint64 take = qMin<qint64>(n, documentLength_ - documentBytes_.size());
            documentBytes_.append(data, qsizetype(take));
            data += take;
            n -= take;
            if (documentBytes_.size() == documentLength_) {
                QJsonParseError pe;
                const QJsonDocument doc = QJsonDocument::fromJson(documentBytes_, &pe);
                documentBytes_.clear();
                if (pe.error != QJsonParseError::NoError || !doc.isObject())
                    return refuse(QStringLiteral("documento inválido: %1").arg(pe.errorString()));
                if (!startWithDocument(doc.object()))
                    return false;
            }
            continue;
        }
        if (current_ >= sizes_.size())
            return refuse(QStringLiteral("bytes além dos fluxos anunciados"));
        // A piece may end one stream and begin the next, so only the current stream's share is
        // taken. It is at least one byte, because openNext() never stops on an empty stream.
        const qint64 take = qMin(n, leftInCurrent_);
        if (files_.back()->write(data, take) != take)
            return refuse(QStringLiteral("não foi possível gravar o arquivo recebido"));
        data += take;
        n -= take;
        leftInCurrent_ -= take;
        if (leftInCurrent_ == 0) {
            ++current_;
            if (!openNext())
                return false;
        }
    }
    return true;
}

bool StreamedBody::complete() const
{
    return error_.isEmpty() && haveDocument_ && current_ >= sizes_.size();
}

qint64 StreamedBody::remaining() const
{
    if (!haveDocument_)
        return -1;
    // With sizes {10, 20} and 4 bytes received, this gives 6 + 20 = 26.
    qint64 r = current_ < sizes_.size() ? leftInCurrent_ : 0;
    for (size_t i = current_ + 1; i < sizes_.size(); ++i)
        r += sizes_[i];
    return r;
}

QStringList StreamedBody::files() const
{
    QStringList out;
    for (const auto& f : files_) {
        // Pushes buffered writes to disk, so that a reader opening the file by name finds all the
        // bytes.
        f->flush();
        out << f->fileName();
    }
    return out;
}

} // namespace qv::appserver
