/*
 * Turns rows of QVariant values into spreadsheet files on disk, so a test can state a sheet as
 * plain values. The three writers walk rows and columns from 0, leave out null values and choose
 * the cell kind by the exact type held, writing what is neither text nor date as a number. Error
 * cells need escreveXlsxComErros, the writer that checks for Erro; in the others an Erro would
 * fall through to the number branch as 0. The raw XLSX and the XLS writer share serial() for
 * dates, while libxlsxwriter converts its own.
 */
#pragma once
// Sheets for the import tests: XLSX written with libxlsxwriter, XLS through the
// platform's BIFF8 fixture writer, and an XLSX with error cells (which
// libxlsxwriter cannot write) through the platform's XLSX fixture writer.
// A row is a list of values: QString text, int/double number, QDate a date cell,
// a null QVariant no cell, Erro{"#N/A"} an error cell.
#include "platform/io/tests/sheet_fixtures.h"

#include <xlsxwriter.h>

#include <QDate>
#include <QString>
#include <QVariant>
#include <QVector>

namespace importacaotest {

struct Erro {
    QString codigo;
};

} // namespace importacaotest
// The macro specialises a Qt template at global scope, so the namespace is closed before it and
// reopened after.
Q_DECLARE_METATYPE(importacaotest::Erro)

namespace importacaotest {

using Linha = QVector<QVariant>;

inline QVariant erro(const char* codigo)
{
    return QVariant::fromValue(Erro{QString::fromLatin1(codigo)});
}

// Days since 30 December 1899, which agrees with Excel's numbering from 1 March 1900 (61) on; 1
// January 2024 gives 45292.
inline double serial(const QDate& d)
{
    return double(QDate(1899, 12, 30).daysTo(d));
}

inline void escreveXlsx(const QString& caminho, const QVector<Linha>& linhas)
{
    lxw_workbook* wb = workbook_new(caminho.toLocal8Bit().constData());
    lxw_worksheet* ws = workbook_add_worksheet(wb, nullptr);
    lxw_format* data = workbook_add_format(wb);
    // A date cell is only a number with a date format; without this one it would read back as a
    // plain number.
    format_set_num_format(data, "dd/mm/yyyy");
    for (int i = 0; i < linhas.size(); ++i) {
        for (int j = 0; j < linhas[i].size(); ++j) {
            const QVariant& v = linhas[i][j];
            if (v.isNull())
                continue;
            if (v.metaType().id() == QMetaType::QDate) {
                const QDate d = v.toDate();
                lxw_datetime dt = {d.year(), d.month(), d.day(), 0, 0, 0};
                worksheet_write_datetime(ws, lxw_row_t(i), lxw_col_t(j), &dt, data);
            } else if (v.metaType().id() == QMetaType::QString) {
                worksheet_write_string(ws, lxw_row_t(i), lxw_col_t(j), v.toString().toUtf8().constData(), nullptr);
            } else {
                worksheet_write_number(ws, lxw_row_t(i), lxw_col_t(j), v.toDouble(), nullptr);
            }
        }
    }
    // Closing is what writes the file and frees wb together with its sheet and format, so none of
    // them may be used afterwards.
    workbook_close(wb);
}

// Column letters from a 0-based index. There is no zero digit, hence the j - 1 in each step: 25
// gives Z, and 26 becomes 27, yields A, leaves 1, yields A again, so AA.
inline QString coluna(int j)
{
    QString s;
    for (++j; j > 0; j = (j - 1) / 26)
        s.prepend(QChar(u'A' + (j - 1) % 26));
    return s;
}

// An XLSX through the raw writer: texts inline, so that error cells can be had.
inline void escreveXlsxComErros(const QString& caminho, const QVector<Linha>& linhas)
{
    using namespace qv::io::fixtures;
    QByteArray dados;
    for (int i = 0; i < linhas.size(); ++i) {
        dados += "<row r=\"" + QByteArray::number(i + 1) + "\">";
        for (int j = 0; j < linhas[i].size(); ++j) {
            const QVariant& v = linhas[i][j];
            if (v.isNull())
                continue;
            // Cell references count rows from 1, the loops from 0. Plain numbers below get 15
            // significant digits because a 14-digit CNPJ such as 71000099000100 would come out as
            // 7.10001e+13 with the default six.
            const QByteArray ref = (coluna(j) + QString::number(i + 1)).toLatin1();
            if (v.canConvert<Erro>() && v.metaType().id() == qMetaTypeId<Erro>())
                dados += "<c r=\"" + ref + "\" t=\"e\"><v>" + v.value<Erro>().codigo.toLatin1() + "</v></c>";
            else if (v.metaType().id() == QMetaType::QString)
                dados += "<c r=\"" + ref + "\" t=\"inlineStr\"><is><t>" + xmlEscape(v.toString()).toUtf8()
                    + "</t></is></c>";
            else if (v.metaType().id() == QMetaType::QDate)
                dados += "<c r=\"" + ref + "\" s=\"1\"><v>" + QByteArray::number(serial(v.toDate())) + "</v></c>";
            else
                dados += "<c r=\"" + ref + "\"><v>" + QByteArray::number(v.toDouble(), 'g', 15) + "</v></c>";
        }
        dados += "</row>";
    }
    XlsxSpec spec;
    spec.sheets = {{QStringLiteral("Planilha1"), dados}};
    writeXlsx(caminho, spec);
}

inline void escreveXls(const QString& caminho, const QVector<Linha>& linhas)
{
    using namespace qv::io::fixtures;
    XlsSheet folha{QStringLiteral("Planilha1"), {}};
    for (int i = 0; i < linhas.size(); ++i) {
        for (int j = 0; j < linhas[i].size(); ++j) {
            const QVariant& v = linhas[i][j];
            if (v.isNull())
                continue;
            XlsCell c{XlsCell::Number, i, j, 0, {}};
            if (v.metaType().id() == QMetaType::QString) {
                c.kind = XlsCell::Text;
                c.text = v.toString();
            } else if (v.metaType().id() == QMetaType::QDate) {
                c.kind = XlsCell::Date;
                c.number = serial(v.toDate());
            } else {
                c.number = v.toDouble();
            }
            folha.cells << c;
        }
    }
    writeXls(caminho, {folha});
}

} // namespace importacaotest

// gtest prints QString values as text.
#include <QString>
#include <ostream>
// gtest finds PrintTo by argument-dependent lookup, so it must stand in the namespace of QString,
// which these macros open when Qt is built with one.
QT_BEGIN_NAMESPACE
inline void PrintTo(const QString& s, std::ostream* os)
{
    *os << '"' << s.toStdString() << '"';
}
QT_END_NAMESPACE
