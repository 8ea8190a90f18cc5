#pragma once
// INI files as the Windows profile functions read and write them: sections and
// keys matched ignoring case, values trimmed (one pair of enclosing quotes
// removed), no escaping of any kind, comments and unknown lines kept on save.
// Encoding: UTF-8 (with or without BOM) or, when the bytes are not UTF-8, the
// Windows ANSI code page; a file is written back in the encoding it was read in,
// and the lines no call changed are written back byte for byte, line ends included.
#include <QString>
#include <QStringList>
#include <QVector>

namespace qv::io {

class IniFile {
public:
    explicit IniFile(const QString& path);

    const QString& path() const { return m_path; }
    bool existed() const { return m_existed; }
    bool hasSection(const QString& section) const;
    bool contains(const QString& section, const QString& key) const;
    QString value(const QString& section, const QString& key, const QString& fallback = {}) const;
    QStringList sections() const;
    QStringList keys(const QString& section) const;

    void setValue(const QString& section, const QString& key, const QString& value);
    void remove(const QString& section, const QString& key);
    // Writes the file (atomically), creating its folder when needed; raises IoError.
    void save() const;

private:
    struct Line {
        enum Kind { Other, Section, Entry } kind = Other;
        QString raw; // as read, for Other lines
        QByteArray bytes; // as read, without its line end: written back when unchanged
        QByteArray eol; // its line end as read ("" for a last line without one, or a new line)
        QString name; // section name or key, as spelled
        QString value; // entry value (trimmed, unquoted)
        bool changed = false; // written anew on save, else `raw` is kept
    };
    int findSection(const QString& section) const;
    int findEntry(int sectionLine, const QString& key) const;
    int sectionEnd(int sectionLine) const;

    QString m_path;
    bool m_existed = false;
    enum class Encoding { Utf8, Utf8Bom, Ansi } m_encoding = Encoding::Utf8;
    QString m_eol = QStringLiteral("\r\n");
    QVector<Line> m_lines;
};

} // namespace qv::io
