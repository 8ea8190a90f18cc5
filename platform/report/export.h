#pragma once
// Exports of a prepared report besides PDF: a spreadsheet (XLSX, through
// libxlsxwriter) and a word-processor document (RTF, through platform/text).
// Both lay the texts of each page on a grid: columns where texts start at the
// same distance from the left, rows where they start at the same height, one
// page after the other (with a page break between pages). Report::exportXlsx and
// Report::exportRtf are the calls most callers want.
#include "platform/report/prepared.h"

#include <QByteArray>
#include <QString>

namespace qv::report {

// The whole report as an .xlsx workbook with one sheet. Texts that are numbers in
// the Brazilian form ("1.250,50", "R$ 10,00", "-3") become numbers with a
// matching format; everything else stays text. Throws ReportError.
QByteArray exportXlsxBytes(const PreparedReport& report, const QString& sheetName = QString());

// The whole report as RTF: a borderless table per page, the texts with their
// fonts, and rich texts with their own formats.
QByteArray exportRtfBytes(const PreparedReport& report);

} // namespace qv::report
