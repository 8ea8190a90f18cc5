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

// An XLSX text with the format's escapes of characters XML cannot carry
// ("_x000D_" for a carriage return: "_x" and four hex digits and "_") turned
// back into those characters; "_x005F_" is the underscore that keeps a text
// like "_x0041_" as it is written.
QString decodeXString(const QString& text);

// Whether a number format shows a date or a time.
bool isDateFormatCode(const QString& code);
bool isBuiltinDateFormat(int id);

// The cell data of one XLSX sheet part.
struct SheetXmlContext {
    const QVector<QString>* sharedStrings;
    const QVector<bool>* dateStyles;
    bool date1904;
    QString label; // file name, for messages
    QString name; // sheet name
};
Sheet parseSheetXml(const QByteArray& xml, const SheetXmlContext& context);

// The bytes of a sheet part as they come, through a window that may move on:
// the scanner asks for more keeping what it has not read whole yet.
class SheetFeed {
public:
    virtual ~SheetFeed() = default;
    // The size the archive declares (an upper bound: more fails the read).
    virtual size_t expectedSize() const = 0;
    struct Window {
        const char* kept; // where the kept bytes are now (the window's first)
        const char* end;
        bool final; // the part ends at `end`
    };
    // Keeps the bytes from `keep` to the end of the last window (none at the
    // first call, with keep null), adds more after them, waiting for them if
    // it must, and returns the window; raises the inflate's error, if any.
    virtual Window more(const char* keep) = 0;
};
// The cell data of a sheet part read as it is inflated.
Sheet parseSheetXml(SheetFeed& feed, const SheetXmlContext& context);

[[noreturn]] void failSpreadsheet(const QString& label, const QString& detail);

} // namespace qv::io
