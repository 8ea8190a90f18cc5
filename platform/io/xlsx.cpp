// XLSX (SpreadsheetML) reader: the workbook part, its relationships, shared
// strings, cell styles (to tell dates from numbers) and the sheets' cell data.
#include "platform/io/spreadsheet_p.h"
#include "platform/io/zip.h"

#include <QFileInfo>
#include <QHash>
#include <QXmlStreamReader>

namespace qv::io {

namespace {

constexpr int kMaxRows = 1048576;
constexpr int kMaxColumns = 16384;
constexpr qint64 kMaxPartBytes = qint64(1) << 30;
constexpr qint64 kMaxCells = qint64(64) * 1024 * 1024;

QString resolveTarget(const QString& sourceFolder, QString target)
{
    target.replace(QLatin1Char('\\'), QLatin1Char('/'));
    QString path = target.startsWith(QLatin1Char('/')) ? target.mid(1) : sourceFolder + target;
    QStringList out;
    for (const QString& part : path.split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
        if (part == QLatin1String(".")) continue;
        if (part == QLatin1String("..")) { if (!out.isEmpty()) out.removeLast(); continue; }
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
                    {a.value(QLatin1String("Type")).toString(), resolveTarget(sourceFolder, a.value(QLatin1String("Target")).toString())});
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
        if (quoted) { if (c == QLatin1Char('"')) quoted = false; continue; }
        if (c == QLatin1Char('"')) { quoted = true; continue; }
        if (c == QLatin1Char('\\') || c == QLatin1Char('_') || c == QLatin1Char('*')) { ++i; continue; }
        if (c == QLatin1Char('[')) {
            const int end = code.indexOf(QLatin1Char(']'), i);
            if (end < 0) break;
            const QString inner = code.mid(i + 1, end - i - 1).toLower();
            if (inner == QLatin1String("h") || inner == QLatin1String("hh") || inner == QLatin1String("m")
                || inner == QLatin1String("mm") || inner == QLatin1String("s") || inner == QLatin1String("ss"))
                return true; // elapsed time
            i = end;
            continue;
        }
        switch (c.toLower().unicode()) {
        case 'd': case 'm': case 'y': case 'h': case 's': return true;
        default: break;
        }
    }
    return false;
}

bool isBuiltinDateFormat(int id)
{
    return (id >= 14 && id <= 22) || (id >= 27 && id <= 36) || (id >= 45 && id <= 47) || (id >= 50 && id <= 58);
}

namespace {

// Parses "AB12" into a 0-based row and column; false when it is not a reference.
bool parseReference(QStringView ref, int& row, int& column)
{
    int i = 0, col = 0, r = 0;
    while (i < ref.size()) {
        const char16_t ch = ref[i].unicode();
        int v;
        if (ch >= 'A' && ch <= 'Z') v = ch - 'A' + 1;
        else if (ch >= 'a' && ch <= 'z') v = ch - 'a' + 1;
        else break;
        col = col * 26 + v;
        if (col > kMaxColumns) return false;
        ++i;
    }
    if (i == 0 || i == ref.size()) return false;
    for (; i < ref.size(); ++i) {
        const char16_t ch = ref[i].unicode();
        if (ch < '0' || ch > '9') return false;
        r = r * 10 + (ch - '0');
        if (r > kMaxRows) return false;
    }
    if (r < 1) return false;
    row = r - 1;
    column = col - 1;
    return true;
}

struct XlsxBook final : Workbook::Impl {
    QStringList sheetParts;
    QVector<QString> sharedStrings;
    QVector<bool> dateStyles;
    bool date1904 = false;
    std::unique_ptr<ZipReader> zip;

    QByteArray part(const QString& name) const
    {
        const qint64 size = zip->size(name);
        if (size > kMaxPartBytes)
            failSpreadsheet(label, QStringLiteral("a parte \"%1\" é grande demais").arg(name));
        return zip->read(name);
    }

    void load()
    {
        zip = std::make_unique<ZipReader>(path);
        // The workbook part, from the package relationships (xl/workbook.xml as a rule).
        QString workbookPart;
        if (zip->contains(QStringLiteral("_rels/.rels"))) {
            const auto rels = readRelationships(zip->read(QStringLiteral("_rels/.rels")), QString());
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
            rels = readRelationships(zip->read(relsPath), folderOf(workbookPart));

        QXmlStreamReader x(part(workbookPart));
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
                readStyles(part(r.target));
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
                if (n == u"si") { inItem = true; current.clear(); }
                else if (n == u"rPh") ++phonetic;
                else if (n == u"t" && inItem && phonetic == 0) current += x.readElementText();
                else if (n == u"sst") {
                    const int count = x.attributes().value(QLatin1String("uniqueCount")).toInt();
                    if (count > 0 && count < 16 * 1024 * 1024) sharedStrings.reserve(count);
                }
                break;
            }
            case QXmlStreamReader::EndElement: {
                const auto n = x.name();
                if (n == u"si") { sharedStrings.append(current); inItem = false; }
                else if (n == u"rPh") --phonetic;
                break;
            }
            default: break;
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
            if (token == QXmlStreamReader::EndElement && x.name() == u"cellXfs") depthCellXfs = 0;
            if (token != QXmlStreamReader::StartElement) continue;
            const auto n = x.name();
            const auto a = x.attributes();
            if (n == u"numFmt") {
                customDate.insert(a.value(QLatin1String("numFmtId")).toInt(), isDateFormatCode(a.value(QLatin1String("formatCode")).toString()));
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
            return parseSheet(part(partName), names.at(index));
        } catch (const SpreadsheetError&) {
            throw;
        } catch (const IoError& e) {
            failSpreadsheet(label, QStringLiteral("o arquivo está danificado (%1)").arg(e.message()));
        }
    }

    Sheet parseSheet(const QByteArray& xml, const QString& name) const
    {
        Sheet sheet(name);
        QXmlStreamReader x(xml);
        int row = -1, column = -1;
        auto damaged = [&](const QString& why) {
            failSpreadsheet(label, QStringLiteral("a aba \"%1\" está danificada (%2)").arg(name, why));
        };
        while (!x.atEnd()) {
            if (x.readNext() != QXmlStreamReader::StartElement)
                continue;
            const auto n = x.name();
            if (n == u"row") {
                const auto r = x.attributes().value(QLatin1String("r"));
                if (!r.isEmpty()) {
                    bool ok = false;
                    const int v = r.toInt(&ok);
                    if (!ok || v < 1 || v > kMaxRows) damaged(QStringLiteral("linha inválida"));
                    row = v - 1;
                } else {
                    ++row;
                }
                column = -1;
                continue;
            }
            if (n != u"c")
                continue;
            if (row < 0) row = 0;
            enum class Kind { Number, Shared, Inline, String, Boolean, Error, Date } kind = Kind::Number;
            int style = -1;
            {
                const auto attrs = x.attributes();
                const auto ref = attrs.value(QLatin1String("r"));
                if (!ref.isEmpty()) {
                    int r, c;
                    if (!parseReference(ref, r, c)) damaged(QStringLiteral("referência \"%1\"").arg(ref));
                    row = r;
                    column = c;
                } else {
                    ++column;
                    if (column >= kMaxColumns) damaged(QStringLiteral("colunas demais"));
                }
                const auto t = attrs.value(QLatin1String("t"));
                if (t == u"s") kind = Kind::Shared;
                else if (t == u"inlineStr") kind = Kind::Inline;
                else if (t == u"str") kind = Kind::String;
                else if (t == u"b") kind = Kind::Boolean;
                else if (t == u"e") kind = Kind::Error;
                else if (t == u"d") kind = Kind::Date;
                const auto st = attrs.value(QLatin1String("s"));
                if (!st.isEmpty()) style = st.toInt();
            }
            QString v;
            QString inlineText;
            bool hasValue = false, hasInline = false;
            while (!x.atEnd()) {
                const auto t = x.readNext();
                if (t == QXmlStreamReader::EndElement && x.name() == u"c")
                    break;
                if (t != QXmlStreamReader::StartElement)
                    continue;
                const auto cn = x.name();
                if (cn == u"v") { v = x.readElementText(); hasValue = true; }
                else if (cn == u"is") {
                    hasInline = true;
                    int phonetic = 0;
                    while (!x.atEnd()) {
                        const auto it = x.readNext();
                        if (it == QXmlStreamReader::EndElement && x.name() == u"is") break;
                        if (it == QXmlStreamReader::EndElement && x.name() == u"rPh") --phonetic;
                        if (it != QXmlStreamReader::StartElement) continue;
                        if (x.name() == u"rPh") ++phonetic;
                        else if (x.name() == u"t" && phonetic == 0) inlineText += x.readElementText();
                    }
                } else {
                    x.skipCurrentElement();
                }
            }
            if (x.hasError()) break;

            Cell cell;
            if (kind == Kind::Shared) {
                if (hasValue) {
                    bool ok = false;
                    const int i = v.toInt(&ok);
                    if (!ok || i < 0 || i >= sharedStrings.size()) damaged(QStringLiteral("texto compartilhado %1").arg(v));
                    cell = Cell::makeText(sharedStrings.at(i));
                }
            } else if (kind == Kind::Inline) {
                if (hasInline) cell = Cell::makeText(inlineText);
                else if (hasValue) cell = Cell::makeText(v);
            } else if (kind == Kind::String) {
                if (hasValue) cell = Cell::makeText(v);
            } else if (kind == Kind::Boolean) {
                if (hasValue) cell = Cell::makeBoolean(v.trimmed() == QLatin1String("1") || v.trimmed() == QLatin1String("true"));
            } else if (kind == Kind::Error) {
                if (hasValue) cell = Cell::makeError(v);
            } else if (kind == Kind::Date) {
                if (hasValue) {
                    QDateTime dt = QDateTime::fromString(v, Qt::ISODateWithMs);
                    if (!dt.isValid()) dt = QDateTime(QDate::fromString(v, Qt::ISODate), QTime(0, 0));
                    cell = dt.isValid() ? Cell::makeDate(Cell::dateTimeToSerial(dt)) : Cell::makeText(v);
                }
            } else if (hasValue && !v.isEmpty()) {
                bool ok = false;
                double number = QStringView(v).trimmed().toDouble(&ok);
                if (!ok) {
                    cell = Cell::makeText(v);
                } else if (style >= 0 && style < dateStyles.size() && dateStyles.at(style)) {
                    if (date1904) number += 1462;
                    cell = Cell::makeDate(number);
                } else {
                    cell = Cell::makeNumber(number);
                }
            }
            sheet.setCell(row, column, std::move(cell));
            if (sheet.storedCells() > kMaxCells) damaged(QStringLiteral("células demais"));
        }
        if (x.hasError())
            damaged(x.errorString());
        return sheet;
    }
};

} // namespace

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
