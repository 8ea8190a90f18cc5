#include "platform/io/spreadsheet.h"

#include "platform/io/spreadsheet_p.h"

#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <cmath>

namespace qv::io {

namespace {
const QDate kEpoch(1899, 12, 30);
constexpr qint64 kMsPerDay = 86400000;
} // namespace

void failSpreadsheet(const QString& label, const QString& detail)
{
    throw SpreadsheetError(QStringLiteral("Não foi possível ler a planilha \"%1\": %2.").arg(label, detail));
}

QDateTime Cell::serialToDateTime(double serial)
{
    if (!std::isfinite(serial) || serial < 0 || serial > 2958466.0) // up to 9999-12-31
        return {};
    qint64 ms = qint64(std::llround(serial * double(kMsPerDay)));
    qint64 days = ms / kMsPerDay;
    const qint64 rest = ms % kMsPerDay;
    // Before 1900-03-01 the serials count the phantom 1900-02-29.
    if (days < 61 && days > 0)
        days += 1;
    return QDateTime(kEpoch.addDays(days), QTime::fromMSecsSinceStartOfDay(int(rest)));
}

double Cell::dateTimeToSerial(const QDateTime& moment)
{
    qint64 days = kEpoch.daysTo(moment.date());
    if (days < 61 && days > 0)
        days -= 1;
    return double(days) + double(moment.time().msecsSinceStartOfDay()) / double(kMsPerDay);
}

QVariant Cell::value() const
{
    switch (type) {
    case Type::Empty:
        return {};
    case Type::Number:
        return number;
    case Type::Text:
    case Type::Error:
        return string;
    case Type::Boolean:
        return number != 0;
    case Type::Date:
        return dateTime();
    }
    return {};
}

QString Cell::text() const
{
    switch (type) {
    case Type::Empty:
        return {};
    case Type::Number:
        return QString::number(number, 'g', 15);
    case Type::Text:
    case Type::Error:
        return string;
    case Type::Boolean:
        return number != 0 ? QStringLiteral("TRUE") : QStringLiteral("FALSE");
    case Type::Date: {
        const QDateTime dt = dateTime();
        if (!dt.isValid())
            return QString::number(number, 'g', 15);
        if (dt.time().msecsSinceStartOfDay() == 0)
            return dt.date().toString(Qt::ISODate);
        return dt.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss"));
    }
    }
    return {};
}

Cell Sheet::toCell(const Entry& e) const
{
    Cell c;
    c.type = e.type;
    if (e.source == kShared)
        c.string = m_shared.at(qsizetype(e.text));
    else if (e.source == kOwn)
        c.string = m_own.at(qsizetype(e.text));
    else
        c.number = e.number;
    return c;
}

Cell Sheet::cell(int row, int column) const
{
    if (row < 0 || row >= m_rows.size())
        return {};
    const QVector<Entry>& r = m_rows.at(row);
    const auto it = std::lower_bound(r.cbegin(), r.cend(), column, [](const Entry& e, int c) { return e.column < c; });
    return it != r.cend() && it->column == column ? toCell(*it) : Cell();
}

void Sheet::reserveRows(int rows)
{
    if (rows > m_rows.capacity())
        m_rows.reserve(rows);
}

// The entry for row, column, made when missing; null for a negative position.
Sheet::Entry* Sheet::slotFor(int row, int column)
{
    if (row < 0 || column < 0)
        return nullptr;
    // The rule: the next cell to the right on the last row.
    if (Entry* e = endOfLastRow(row, column))
        return e;
    if (row >= m_rows.size()) {
        if (row >= m_rows.capacity())
            m_rows.reserve(qMax<qsizetype>(row + 1, m_rows.capacity() * 2));
        const qsizetype width = m_rows.isEmpty() ? 0 : m_rows.last().size();
        m_rows.resize(row + 1);
        m_rows[row].reserve(width); // rows tend to hold as many cells as the one before
    }
    if (m_range.isEmpty()) {
        m_range = {row, column, row, column};
    } else {
        m_range.firstRow = qMin(m_range.firstRow, row);
        m_range.firstColumn = qMin(m_range.firstColumn, column);
        m_range.lastRow = qMax(m_range.lastRow, row);
        m_range.lastColumn = qMax(m_range.lastColumn, column);
    }
    QVector<Entry>& r = m_rows[row];
    // Files list a row's cells left to right: appending is the rule.
    Entry e;
    e.column = column;
    e.type = Cell::Type::Empty;
    e.source = kNone;
    e.number = 0;
    if (r.isEmpty() || r.last().column < column) {
        r.append(e);
        ++m_stored;
        return &r.last();
    }
    const auto it = std::lower_bound(r.begin(), r.end(), column, [](const Entry& x, int c) { return x.column < c; });
    if (it != r.end() && it->column == column)
        return &*it;
    ++m_stored;
    return &*r.insert(it, e);
}

void Sheet::setCell(int row, int column, Cell cell)
{
    Entry* e = slotFor(row, column);
    if (!e)
        return;
    e->type = cell.type;
    if (cell.type == Cell::Type::Text || cell.type == Cell::Type::Error) {
        if (e->source == kOwn) { // a cell listed again takes the place of its old text
            m_own[qsizetype(e->text)] = std::move(cell.string);
        } else {
            e->source = kOwn;
            e->text = quint32(m_own.size());
            m_own.append(std::move(cell.string));
        }
    } else {
        e->source = kNone;
        e->number = cell.number;
    }
}

void Sheet::setSharedText(int row, int column, int index)
{
    Entry* e = slotFor(row, column);
    if (!e)
        return;
    e->type = Cell::Type::Text;
    e->source = kShared;
    e->text = quint32(index);
}

void Sheet::setValue(int row, int column, Cell::Type type, double number)
{
    Entry* e = slotFor(row, column);
    if (!e)
        return;
    e->type = type;
    e->source = kNone;
    e->number = number;
}

Workbook Workbook::open(const QString& path)
{
    const QString label = QFileInfo(path).fileName();
    QFile file(path);
    if (!QFileInfo(path).isFile())
        throw SpreadsheetError(QStringLiteral("Arquivo não localizado: \"%1\".").arg(path));
    if (!file.open(QIODevice::ReadOnly))
        failSpreadsheet(label, file.errorString());
    const QByteArray head = file.read(8);
    file.close();
    if (head.startsWith("PK\x03\x04"))
        return Workbook(openXlsx(path));
    if (head == QByteArray("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8))
        return Workbook(openXls(path));
    failSpreadsheet(label, QStringLiteral("o arquivo não é uma planilha XLS ou XLSX"));
}

Workbook::Format Workbook::format() const
{
    return d->format;
}
int Workbook::sheetCount() const
{
    return int(d->names.size());
}
QStringList Workbook::sheetNames() const
{
    return d->names;
}
int Workbook::activeSheetIndex() const
{
    return d->active;
}

Sheet Workbook::sheet(int index) const
{
    if (index < 0 || index >= d->names.size())
        failSpreadsheet(d->label, QStringLiteral("a planilha não tem a aba %1").arg(index + 1));
    return d->readSheet(index);
}

} // namespace qv::io
