// XLSX (SpreadsheetML) reader: the workbook part, its relationships, shared
// strings, cell styles (to tell dates from numbers) and the sheets' cell data.
#include "platform/io/spreadsheet_p.h"
#include "platform/io/zip.h"

#include <QFileInfo>
#include <QHash>
#include <QXmlStreamReader>

#include <sched.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstring>
#include <exception>
#include <mutex>
#include <new>
#include <thread>
#include <utility>

namespace qv::io {

namespace {

// Inflated sizes of the parts read whole: sheets and shared strings may be
// big; relationships, the workbook part and the styles never are.
constexpr qint64 kMaxPartBytes = qint64(1) << 30;
constexpr qint64 kMaxSmallPartBytes = qint64(64) << 20;
constexpr qsizetype kMaxSharedStrings = qsizetype(16) << 20;

QString resolveTarget(const QString& sourceFolder, QString target)
{
    target.replace(QLatin1Char('\\'), QLatin1Char('/'));
    QString path = target.startsWith(QLatin1Char('/')) ? target.mid(1) : sourceFolder + target;
    QStringList out;
    for (const QString& part : path.split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
        if (part == QLatin1String("."))
            continue;
        if (part == QLatin1String("..")) {
            if (!out.isEmpty())
                out.removeLast();
            continue;
        }
        out << part;
    }
    return out.join(QLatin1Char('/'));
}

struct Relationship {
    QString type, target;
};

QHash<QString, Relationship> readRelationships(const QByteArray& xml, const QString& sourceFolder)
{
    QHash<QString, Relationship> rels;
    QXmlStreamReader x(xml);
    while (!x.atEnd()) {
        if (x.readNext() != QXmlStreamReader::StartElement || x.name() != u"Relationship")
            continue;
        const auto a = x.attributes();
        if (a.value(QLatin1String("TargetMode")) == u"External")
            continue;
        rels.insert(a.value(QLatin1String("Id")).toString(),
            {a.value(QLatin1String("Type")).toString(),
                resolveTarget(sourceFolder, a.value(QLatin1String("Target")).toString())});
    }
    return rels;
}

QString folderOf(const QString& part)
{
    const int slash = part.lastIndexOf(QLatin1Char('/'));
    return slash < 0 ? QString() : part.left(slash + 1);
}

QString relsPathOf(const QString& part)
{
    return folderOf(part) + QStringLiteral("_rels/") + part.mid(part.lastIndexOf(QLatin1Char('/')) + 1)
        + QStringLiteral(".rels");
}

} // namespace

bool isDateFormatCode(const QString& code)
{
    // Date/time tokens outside quoted text, escapes and bracketed sections.
    bool quoted = false;
    for (int i = 0; i < code.size(); ++i) {
        const QChar c = code.at(i);
        if (quoted) {
            if (c == QLatin1Char('"'))
                quoted = false;
            continue;
        }
        if (c == QLatin1Char('"')) {
            quoted = true;
            continue;
        }
        if (c == QLatin1Char('\\') || c == QLatin1Char('_') || c == QLatin1Char('*')) {
            ++i;
            continue;
        }
        if (c == QLatin1Char('[')) {
            const int end = code.indexOf(QLatin1Char(']'), i);
            if (end < 0)
                break;
            const QString inner = code.mid(i + 1, end - i - 1).toLower();
            if (inner == QLatin1String("h") || inner == QLatin1String("hh") || inner == QLatin1String("m")
                || inner == QLatin1String("mm") || inner == QLatin1String("s") || inner == QLatin1String("ss"))
                return true; // elapsed time
            i = end;
            continue;
        }
        switch (c.toLower().unicode()) {
        case 'd':
        case 'm':
        case 'y':
        case 'h':
        case 's':
            return true;
        default:
            break;
        }
    }
    return false;
}

bool isBuiltinDateFormat(int id)
{
    return (id >= 14 && id <= 22) || (id >= 27 && id <= 36) || (id >= 45 && id <= 47) || (id >= 50 && id <= 58);
}

namespace {

// Whether this process may run on more than one processor (its affinity mask,
// not the machine's count).
bool otherCpuAvailable()
{
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof set, &set) != 0)
        return std::thread::hardware_concurrency() > 1;
    return CPU_COUNT(&set) > 1;
}

// Sheet parts from this size on are scanned while another thread inflates them.
constexpr qint64 kOverlapFromBytes = qint64(1) << 20;

// The buffer a sheet part is inflated into on its own thread, bounded by the
// size the archive declares (the inflate refuses an entry larger than that).
class InflatingFeed final : public SheetFeed {
public:
    static constexpr size_t kWakeStep = size_t(1) << 20;

    // In whole 2 MB pages where the system has them: a part of 50 MB takes
    // 25 page faults instead of 13,000.
    explicit InflatingFeed(size_t capacity) : m_capacity(capacity) { m_block.grow(capacity, 0); }

    size_t expectedSize() const override { return m_capacity; }

    // The buffer never moves: what is kept stays where it is.
    Window more(const char* keep) override
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        // Woken for a good stretch of bytes, not for each chunk: a wake-up costs
        // far more than scanning a chunk on a busy machine.
        m_wanted = std::min(m_capacity, m_handed + kWakeStep);
        m_changed.wait(lock, [&] { return m_done || m_available >= m_wanted; });
        m_wanted = 0;
        if (m_error)
            std::rethrow_exception(std::exchange(m_error, nullptr));
        m_handed = m_available;
        return {keep ? keep : m_block.data(), m_block.data() + m_available, m_done};
    }

    // On the inflating thread: inflated straight into the buffer, never past it
    // whatever the archive says.
    void produce(const ZipReader& zip, const QString& name)
    {
        struct Cancelled { };
        try {
            zip.readInto(name, m_block.data(), qint64(m_capacity), [this](qint64 written) {
                if (m_cancel.load(std::memory_order_relaxed))
                    throw Cancelled{};
                bool wake;
                {
                    std::lock_guard<std::mutex> lock(m_mutex);
                    m_available = size_t(written);
                    wake = m_wanted != 0 && m_available >= m_wanted;
                }
                if (wake)
                    m_changed.notify_one();
            });
        } catch (const Cancelled&) {
        } catch (...) {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_error = std::current_exception();
        }
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_done = true;
        }
        m_changed.notify_one();
    }

    void cancel() { m_cancel.store(true, std::memory_order_relaxed); }

private:
    detail::Block m_block;
    const size_t m_capacity;
    std::mutex m_mutex;
    std::condition_variable m_changed;
    size_t m_available = 0;
    size_t m_handed = 0; // what the scanner was given
    size_t m_wanted = 0; // what the waiting scanner waits for (0: not waiting)
    bool m_done = false;
    std::exception_ptr m_error;
    std::atomic<bool> m_cancel{false};
};

// A sheet part inflated a stretch at a time into a window of its own, on the
// scanning thread: each stretch is scanned while it is still in the
// processor's cache, and no buffer of the part's size is made. The window
// holds the stretch and what the scanner kept of the one before (an item cut
// at its end, as a rule a few bytes), and grows only for an item larger than
// itself.
class StreamingFeed final : public SheetFeed {
public:
    static constexpr size_t kWindow = size_t(256) << 10;

    StreamingFeed(ZipReader::Stream stream, size_t expected)
        : m_stream(std::move(stream)), m_expected(expected), m_buffer(new char[kWindow]), m_capacity(kWindow)
    {
    }

    size_t expectedSize() const override { return m_expected; }

    Window more(const char* keep) override
    {
        const size_t kept = keep ? size_t(m_end - keep) : 0;
        if (m_capacity - kept < kWindow / 2) {
            // An item that fills the window: twice the room, so that reading it
            // again from its start stays linear in its size.
            const size_t capacity = std::max(m_capacity * 2, kept + kWindow);
            std::unique_ptr<char[]> grown(new char[capacity]);
            std::memcpy(grown.get(), keep, kept);
            m_buffer = std::move(grown);
            m_capacity = capacity;
        } else if (kept > 0 && keep != m_buffer.get()) {
            std::memmove(m_buffer.get(), keep, kept);
        }
        size_t have = kept;
        while (!m_final && have < m_capacity) {
            const qint64 n = m_stream.read(m_buffer.get() + have, qint64(m_capacity - have));
            if (n == 0)
                m_final = true;
            have += size_t(n);
        }
        m_end = m_buffer.get() + have;
        return {m_buffer.get(), m_end, m_final};
    }

private:
    ZipReader::Stream m_stream;
    const size_t m_expected;
    std::unique_ptr<char[]> m_buffer;
    size_t m_capacity;
    const char* m_end = nullptr;
    bool m_final = false;
};

struct XlsxBook final : Workbook::Impl {
    QStringList sheetParts;
    QVector<QString> sharedStrings;
    QVector<bool> dateStyles;
    bool date1904 = false;
    std::unique_ptr<ZipReader> zip;

    QByteArray part(const QString& name, qint64 maxBytes = kMaxPartBytes) const
    {
        const qint64 size = zip->size(name);
        if (size > maxBytes)
            failSpreadsheet(label, QStringLiteral("a parte \"%1\" é grande demais").arg(name));
        // The archive may lie about the size: the read stops at the cap as it inflates.
        return zip->read(name, maxBytes);
    }

    void load()
    {
        zip = std::make_unique<ZipReader>(path);
        // The workbook part, from the package relationships (xl/workbook.xml as a rule).
        QString workbookPart;
        if (zip->contains(QStringLiteral("_rels/.rels"))) {
            const auto rels = readRelationships(part(QStringLiteral("_rels/.rels"), kMaxSmallPartBytes), QString());
            for (const Relationship& r : rels) {
                if (r.type.endsWith(QLatin1String("/officeDocument")))
                    workbookPart = r.target;
            }
        }
        if (workbookPart.isEmpty() && zip->contains(QStringLiteral("xl/workbook.xml")))
            workbookPart = QStringLiteral("xl/workbook.xml");
        if (workbookPart.isEmpty() || !zip->contains(workbookPart))
            failSpreadsheet(label, QStringLiteral("o arquivo não é uma planilha XLSX"));

        QHash<QString, Relationship> rels;
        const QString relsPath = relsPathOf(workbookPart);
        if (zip->contains(relsPath))
            rels = readRelationships(part(relsPath, kMaxSmallPartBytes), folderOf(workbookPart));

        QXmlStreamReader x(part(workbookPart, kMaxSmallPartBytes));
        while (!x.atEnd()) {
            if (x.readNext() != QXmlStreamReader::StartElement)
                continue;
            const auto n = x.name();
            const auto a = x.attributes();
            if (n == u"workbookPr") {
                const auto v = a.value(QLatin1String("date1904"));
                date1904 = v == u"1" || v == u"true";
            } else if (n == u"workbookView") {
                if (active == 0 && a.hasAttribute(QLatin1String("activeTab")))
                    active = qMax(0, a.value(QLatin1String("activeTab")).toInt());
            } else if (n == u"sheet") {
                QString rid;
                for (const auto& attr : a) {
                    if (attr.name() == u"id" && !attr.namespaceUri().isEmpty())
                        rid = attr.value().toString();
                }
                if (rid.isEmpty())
                    rid = a.value(QLatin1String("r:id")).toString();
                const auto rel = rels.value(rid);
                names << a.value(QLatin1String("name")).toString();
                sheetParts << (rel.target.isEmpty() ? QStringLiteral("xl/worksheets/sheet%1.xml").arg(names.size())
                                                    : rel.target);
            }
        }
        if (x.hasError())
            failSpreadsheet(label, QStringLiteral("o índice das planilhas está danificado (%1)").arg(x.errorString()));
        if (names.isEmpty())
            failSpreadsheet(label, QStringLiteral("a pasta de trabalho não tem planilhas"));
        if (active >= names.size())
            active = 0;

        for (const Relationship& r : rels) {
            if (r.type.endsWith(QLatin1String("/sharedStrings")) && zip->contains(r.target))
                readSharedStrings(part(r.target));
            else if (r.type.endsWith(QLatin1String("/styles")) && zip->contains(r.target))
                readStyles(part(r.target, kMaxSmallPartBytes));
        }
    }

    void readSharedStrings(const QByteArray& xml)
    {
        QXmlStreamReader x(xml);
        QString current;
        int phonetic = 0;
        bool inItem = false;
        while (!x.atEnd()) {
            switch (x.readNext()) {
            case QXmlStreamReader::StartElement: {
                const auto n = x.name();
                if (n == u"si") {
                    inItem = true;
                    current.clear();
                } else if (n == u"rPh")
                    ++phonetic;
                else if (n == u"t" && inItem && phonetic == 0)
                    current += x.readElementText();
                else if (n == u"sst") {
                    const int count = x.attributes().value(QLatin1String("uniqueCount")).toInt();
                    if (count > 0 && count < 16 * 1024 * 1024)
                        sharedStrings.reserve(count);
                }
                break;
            }
            case QXmlStreamReader::EndElement: {
                const auto n = x.name();
                if (n == u"si") {
                    if (sharedStrings.size() >= kMaxSharedStrings)
                        failSpreadsheet(label, QStringLiteral("a tabela de textos tem itens demais"));
                    sharedStrings.append(decodeXString(current));
                    inItem = false;
                } else if (n == u"rPh")
                    --phonetic;
                break;
            }
            default:
                break;
            }
        }
        if (x.hasError())
            failSpreadsheet(label, QStringLiteral("a tabela de textos está danificada (%1)").arg(x.errorString()));
    }

    void readStyles(const QByteArray& xml)
    {
        QHash<int, bool> customDate;
        QXmlStreamReader x(xml);
        int depthCellXfs = 0;
        while (!x.atEnd()) {
            const auto token = x.readNext();
            if (token == QXmlStreamReader::EndElement && x.name() == u"cellXfs")
                depthCellXfs = 0;
            if (token != QXmlStreamReader::StartElement)
                continue;
            const auto n = x.name();
            const auto a = x.attributes();
            if (n == u"numFmt") {
                customDate.insert(a.value(QLatin1String("numFmtId")).toInt(),
                    isDateFormatCode(a.value(QLatin1String("formatCode")).toString()));
            } else if (n == u"cellXfs") {
                depthCellXfs = 1;
            } else if (n == u"xf" && depthCellXfs) {
                const int id = a.value(QLatin1String("numFmtId")).toInt();
                dateStyles.append(customDate.contains(id) ? customDate.value(id) : isBuiltinDateFormat(id));
            }
        }
        if (x.hasError())
            failSpreadsheet(label, QStringLiteral("os estilos estão danificados (%1)").arg(x.errorString()));
    }

    Sheet readSheet(int index) const override
    {
        const QString partName = sheetParts.at(index);
        if (!zip->contains(partName))
            failSpreadsheet(label, QStringLiteral("a aba \"%1\" não foi encontrada no arquivo").arg(names.at(index)));
        try {
            const qint64 declared = zip->size(partName);
            if (declared > kMaxPartBytes)
                failSpreadsheet(label, QStringLiteral("a parte \"%1\" é grande demais").arg(partName));
            const SheetXmlContext context{&sharedStrings, &dateStyles, date1904, label, names.at(index)};
            std::unique_ptr<InflatingFeed> feed;
            if (declared >= kOverlapFromBytes && otherCpuAvailable()) {
                try {
                    feed = std::make_unique<InflatingFeed>(size_t(declared));
                } catch (const std::bad_alloc&) {
                    // no room for what the archive declares: read a stretch at a time, below
                }
            }
            if (feed) {
                // Scanned on this thread while another inflates it: the two take
                // about as long.
                std::thread inflater([&] { feed->produce(*zip, partName); });
                struct Join {
                    InflatingFeed& feed;
                    std::thread& thread;
                    ~Join()
                    {
                        feed.cancel();
                        thread.join();
                    }
                } join{*feed, inflater};
                return parseSheetXml(*feed, context);
            }
            // With one processor to run on (a second thread would only take
            // turns with this one) or a part too small to be worth one: inflated
            // a stretch at a time and scanned as it comes. The archive may lie
            // about the size: the read stops at the cap as it inflates.
            StreamingFeed stream(zip->open(partName, kMaxPartBytes), size_t(qMax<qint64>(declared, 0)));
            return parseSheetXml(stream, context);
        } catch (const SpreadsheetError&) {
            throw;
        } catch (const IoError& e) {
            failSpreadsheet(label, QStringLiteral("o arquivo está danificado (%1)").arg(e.message()));
        }
    }
};

} // namespace

QString decodeXString(const QString& text)
{
    if (!text.contains(QLatin1String("_x")))
        return text;
    auto hex = [](QChar c) {
        const char16_t u = c.unicode();
        return (u >= u'0' && u <= u'9') ? int(u - u'0')
            : (u >= u'a' && u <= u'f')  ? int(u - u'a' + 10)
            : (u >= u'A' && u <= u'F')  ? int(u - u'A' + 10)
                                        : -1;
    };
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] == u'_' && i + 6 < text.size() && text[i + 1] == u'x' && text[i + 6] == u'_') {
            int code = 0;
            bool ok = true;
            for (qsizetype k = i + 2; k < i + 6 && ok; ++k) {
                const int d = hex(text[k]);
                ok = d >= 0;
                code = code * 16 + d;
            }
            if (ok) {
                out += QChar(char16_t(code));
                i += 6;
                continue;
            }
        }
        out += text[i];
    }
    return out;
}

std::shared_ptr<Workbook::Impl> openXlsx(const QString& path)
{
    auto book = std::make_shared<XlsxBook>();
    book->format = Workbook::Format::Xlsx;
    book->path = path;
    book->label = QFileInfo(path).fileName();
    try {
        book->load();
    } catch (const SpreadsheetError&) {
        throw;
    } catch (const IoError& e) {
        failSpreadsheet(book->label, QStringLiteral("o arquivo está danificado (%1)").arg(e.message()));
    }
    return book;
}

} // namespace qv::io
