/*
 * Copies the active sheet of a workbook into an item model as text. ImportaPlanilhaGrid opens the
 * file, resizes the model to the sheet and walks it row by row; TextoCelulaGrade turns each cell
 * into a string by its type and falls back on generalNumber for plain numbers.
 */
#include "core/util/planilha.h"

#include "platform/io/spreadsheet.h"

#include <QAbstractItemModel>
#include <QLocale>

namespace {

// General number format with 15 significant digits, as the platform renders a
// floating-point value: "1234,5", "12345678000195", "1E15", "1,5E-5".
QString generalNumber(double v)
{
    QString s = QString::number(v, 'g', 15);
    const int e = int(s.indexOf(QLatin1Char('e')));
    QString mantissa = e >= 0 ? s.left(e) : s;
    QString exponent;
    if (e >= 0) {
        // The exponent loses its plus sign and leading zeros: "1e+20" becomes "1E20" and "1.5e-05"
        // becomes "1,5E-5" under a decimal comma.
        const QString exp = s.mid(e + 1);
        const bool negative = exp.startsWith(QLatin1Char('-'));
        QString digits = exp.mid(exp.startsWith(QLatin1Char('+')) || negative ? 1 : 0);
        while (digits.size() > 1 && digits.startsWith(QLatin1Char('0')))
            digits.remove(0, 1);
        exponent = QStringLiteral("E") + (negative ? QStringLiteral("-") : QString()) + digits;
    }
    mantissa.replace(QLatin1Char('.'), QLocale().decimalPoint());
    return mantissa + exponent;
}

} // namespace

QString TextoCelulaGrade(const qv::io::Sheet& planilha, int linha, int coluna)
{
    using qv::io::Cell;
    const Cell& c = planilha.cell(linha, coluna);
    switch (c.type) {
    case Cell::Type::Empty:
        return {};
    case Cell::Type::Text:
    case Cell::Type::Error:
        return c.string;
    case Cell::Type::Number:
        return generalNumber(c.number);
    case Cell::Type::Boolean:
        return c.number != 0 ? QStringLiteral("True") : QStringLiteral("False");
    case Cell::Type::Date: {
        const QDateTime dt = c.dateTime();
        // A date-typed number that converts to no valid date is still shown, as a plain number.
        if (!dt.isValid())
            return generalNumber(c.number);
        const bool hasTime = dt.time().msecsSinceStartOfDay() != 0;
        // Below 1 there is no day part, only a fraction of a day, so 0.5 gives "12:00:00" without
        // a date.
        if (c.number < 1 && c.number >= 0)
            return dt.time().toString(QStringLiteral("HH:mm:ss"));
        return hasTime ? dt.toString(QStringLiteral("dd/MM/yyyy HH:mm:ss"))
                       : dt.date().toString(QStringLiteral("dd/MM/yyyy"));
    }
    }
    return {};
}

bool ImportaPlanilhaGrid(QAbstractItemModel& grade, const QString& arquivo)
{
    // Opening and measuring come before any change to the model, so an error raised here leaves
    // its old contents in place.
    const qv::io::Workbook book = qv::io::Workbook::open(arquivo);
    const qv::io::Sheet sheet = book.activeSheet();
    const int rows = sheet.rowCount();
    const int columns = sheet.columnCount();
    // Old cells must go first, because the loop below skips empty texts and would otherwise leave
    // stale values under blank cells.
    if (grade.rowCount() > 0)
        grade.removeRows(0, grade.rowCount());
    if (grade.columnCount() > 0)
        grade.removeColumns(0, grade.columnCount());
    if (columns > 0)
        grade.insertColumns(0, columns);
    if (rows > 0)
        grade.insertRows(0, rows);
    for (int i = 0; i < rows; ++i) {
        for (int j = 0; j < columns; ++j) {
            const QString text = TextoCelulaGrade(sheet, i, j);
            if (!text.isEmpty())
                grade.setData(grade.index(i, j), text, Qt::EditRole);
        }
    }
    return true;
}
