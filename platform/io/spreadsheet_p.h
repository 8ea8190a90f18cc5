#pragma once
// Internals shared by the XLSX and XLS readers.
#include "platform/io/spreadsheet.h"

namespace qv::io {

struct Workbook::Impl {
    virtual ~Impl() = default;
    Format format = Format::Xlsx;
    QString path;
    QString label; // file name, for messages
    QStringList names;
    int active = 0;
    virtual Sheet readSheet(int index) const = 0;
};

std::shared_ptr<Workbook::Impl> openXlsx(const QString& path);
std::shared_ptr<Workbook::Impl> openXls(const QString& path);

// Whether a number format shows a date or a time.
bool isDateFormatCode(const QString& code);
bool isBuiltinDateFormat(int id);

[[noreturn]] void failSpreadsheet(const QString& label, const QString& detail);

} // namespace qv::io
