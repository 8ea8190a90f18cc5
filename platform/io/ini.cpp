/*
 * Loads an INI file into a list of lines, answers lookups by scanning that list, and writes it
 * back. The constructor notes encoding and line end and classifies each line as section, entry or
 * other, keeping its original bytes beside the decoded text. Lookups find a section line first,
 * then search up to the next section. Edits touch only the list, marking the lines to be rebuilt,
 * and reach the disk when save is called.
 */
#include "platform/io/ini.h"

#include "platform/io/ioerror.h"
#include "platform/sys/codepage.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace qv::io {

// A file that is missing or cannot be opened raises nothing: the list stays empty, existed() is
// false, and a later save uses UTF-8 without BOM and "\r\n".
IniFile::IniFile(const QString& path) : m_path(path)
{
    QFile file(path);
    if (!QFileInfo(path).isFile() || !file.open(QIODevice::ReadOnly))
        return;
    m_existed = true;
    QByteArray bytes = file.readAll();
    // The BOM is cut off so that it does not become part of the first line, where it would hide a
    // "[" from the test below; save puts it back.
    if (bytes.startsWith("\xEF\xBB\xBF")) {
        m_encoding = Encoding::Utf8Bom;
        bytes = bytes.mid(3);
    } else if (!qv::sys::isValidUtf8(bytes)) {
        m_encoding = Encoding::Ansi;
    }
    // This line end serves new lines. One "\r\n" anywhere is enough to keep the default, as is a
    // file with no line end at all.
    if (!bytes.contains("\r\n") && bytes.contains('\n'))
        m_eol = QStringLiteral("\n");
    // Lines end at "\n" (with the "\r" before it, when there is one); each keeps
    // its bytes and line end for the save.
    struct RawLine {
        QByteArray bytes, eol;
    };
    QVector<RawLine> rawLines;
    for (qsizetype at = 0; at < bytes.size();) {
        const qsizetype nl = bytes.indexOf('\n', at);
        RawLine r;
        if (nl < 0) {
            r.bytes = bytes.mid(at);
            at = bytes.size();
        } else {
            // The test nl > at keeps an empty line from looking at the previous line's bytes. For
            // "a=1\r\n", at is 0 and nl is 4: three bytes are kept, the line end is "\r\n" and the
            // next line starts at 5.
            const bool cr = nl > at && bytes.at(nl - 1) == '\r';
            r.bytes = bytes.mid(at, nl - at - (cr ? 1 : 0));
            r.eol = cr ? QByteArray("\r\n") : QByteArray("\n");
            at = nl + 1;
        }
        rawLines.append(r);
    }
    for (const RawLine& rl : rawLines) {
        const QString row
            = m_encoding == Encoding::Ansi ? qv::sys::fromWindows1252(rl.bytes) : QString::fromUtf8(rl.bytes);
        Line line;
        line.raw = row;
        line.bytes = rl.bytes;
        line.eol = rl.eol;
        const QString t = row.trimmed();
        // The name ends at the first "]" and what follows is ignored: "[A] x" is section A.
        if (t.startsWith(QLatin1Char('[')) && t.contains(QLatin1Char(']'))) {
            line.kind = Line::Section;
            line.name = t.mid(1, t.indexOf(QLatin1Char(']')) - 1).trimmed();
        } else if (!t.startsWith(QLatin1Char(';')) && t.contains(QLatin1Char('='))) {
            // Splits at the first "=", so "a=b=c" is key a with value b=c. Quotes go only as a
            // matching pair, and blanks inside them survive because the value is not trimmed
            // again.
            const int eq = t.indexOf(QLatin1Char('='));
            line.kind = Line::Entry;
            line.name = t.left(eq).trimmed();
            QString v = t.mid(eq + 1).trimmed();
            if (v.size() >= 2
                && ((v.startsWith(QLatin1Char('"')) && v.endsWith(QLatin1Char('"')))
                    || (v.startsWith(QLatin1Char('\'')) && v.endsWith(QLatin1Char('\'')))))
                v = v.mid(1, v.size() - 2);
            line.value = v;
            // A line such as "=x" has no key to find it by, so it is only kept for the save.
            if (line.name.isEmpty())
                line.kind = Line::Other;
        }
        m_lines.append(line);
    }
}

// The first section of that name wins; entries under a later duplicate are not found. The index
// holds only until a line is inserted or removed.
int IniFile::findSection(const QString& section) const
{
    const QString wanted = section.trimmed();
    for (int i = 0; i < m_lines.size(); ++i) {
        if (m_lines[i].kind == Line::Section && m_lines[i].name.compare(wanted, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

// Index just past the section's last line, which is the list's size for the last section.
int IniFile::sectionEnd(int sectionLine) const
{
    int i = sectionLine + 1;
    while (i < m_lines.size() && m_lines[i].kind != Line::Section)
        ++i;
    return i;
}

// Accepts the -1 of findSection, so callers chain the two without a check. Of duplicate keys the
// first is used.
int IniFile::findEntry(int sectionLine, const QString& key) const
{
    if (sectionLine < 0)
        return -1;
    const QString wanted = key.trimmed();
    const int end = sectionEnd(sectionLine);
    for (int i = sectionLine + 1; i < end; ++i) {
        if (m_lines[i].kind == Line::Entry && m_lines[i].name.compare(wanted, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

bool IniFile::hasSection(const QString& section) const
{
    return findSection(section) >= 0;
}

bool IniFile::contains(const QString& section, const QString& key) const
{
    return findEntry(findSection(section), key) >= 0;
}

// The fallback is for a missing key only; an entry with nothing after "=" gives an empty string.
QString IniFile::value(const QString& section, const QString& key, const QString& fallback) const
{
    const int i = findEntry(findSection(section), key);
    return i < 0 ? fallback : m_lines[i].value;
}

QStringList IniFile::sections() const
{
    QStringList out;
    for (const Line& l : m_lines) {
        if (l.kind == Line::Section)
            out << l.name;
    }
    return out;
}

QStringList IniFile::keys(const QString& section) const
{
    QStringList out;
    const int s = findSection(section);
    if (s < 0)
        return out;
    const int end = sectionEnd(s);
    for (int i = s + 1; i < end; ++i) {
        if (m_lines[i].kind == Line::Entry)
            out << m_lines[i].name;
    }
    return out;
}

void IniFile::setValue(const QString& section, const QString& key, const QString& value)
{
    QString v = value;
    // A line break inside a value would start a new line in the file, so each character of it
    // becomes a blank ("\r\n" gives two).
    v.replace(QLatin1Char('\r'), QLatin1Char(' ')).replace(QLatin1Char('\n'), QLatin1Char(' '));
    int s = findSection(section);
    if (s < 0) {
        // Sets a new section apart with an empty line, unless the file is empty or already ends in
        // a blank one.
        if (!m_lines.isEmpty() && (m_lines.last().kind != Line::Other || !m_lines.last().raw.trimmed().isEmpty()))
            m_lines.append(Line{});
        Line head;
        head.kind = Line::Section;
        head.name = section.trimmed();
        head.changed = true;
        m_lines.append(head);
        s = m_lines.size() - 1;
    }
    const int e = findEntry(s, key);
    if (e >= 0) {
        // The key keeps its spelling from the file, but save rebuilds the line as name=value,
        // without the former quotes or spacing.
        m_lines[e].value = v;
        m_lines[e].changed = true;
        return;
    }
    // After the last entry of the section, before any blank or comment lines that close it.
    int at = sectionEnd(s);
    // Steps back over blank lines only: after "[A]", "x=1", ";note" and an empty line, the entry
    // lands between ";note" and the empty line. It stops at the header when the section has
    // nothing else.
    while (at - 1 > s && m_lines[at - 1].kind == Line::Other && m_lines[at - 1].raw.trimmed().isEmpty())
        --at;
    Line entry;
    entry.kind = Line::Entry;
    entry.name = key.trimmed();
    entry.value = v;
    entry.changed = true;
    m_lines.insert(at, entry);
}

// Removes the first match and leaves the section header, even if the section is now empty; an
// unknown key is ignored.
void IniFile::remove(const QString& section, const QString& key)
{
    const int e = findEntry(findSection(section), key);
    if (e >= 0)
        m_lines.removeAt(e);
}

void IniFile::save() const
{
    auto encode = [this](const QString& text) {
        return m_encoding == Encoding::Ansi ? qv::sys::toWindows1252(text) : text.toUtf8();
    };
    const QByteArray eol = m_eol.toLatin1();
    QByteArray bytes;
    if (m_encoding == Encoding::Utf8Bom)
        bytes = QByteArray("\xEF\xBB\xBF");
    for (int i = 0; i < m_lines.size(); ++i) {
        const Line& l = m_lines[i];
        // Untouched lines leave as the bytes read, not as re-encoded text, so their spacing and
        // quotes come back exactly.
        if (!l.changed) {
            bytes += l.bytes;
        } else if (l.kind == Line::Section) {
            bytes += encode(QLatin1Char('[') + l.name + QLatin1Char(']'));
        } else if (l.kind == Line::Entry) {
            bytes += encode(l.name + QLatin1Char('=') + l.value);
        } else {
            bytes += encode(l.raw);
        }
        // A last line read without a line end keeps going without one.
        if (!l.eol.isEmpty())
            bytes += l.eol;
        else if (l.changed || i + 1 < m_lines.size())
            bytes += eol;
    }
    const QString folder = QFileInfo(m_path).absolutePath();
    if (!QDir().mkpath(folder))
        throw IoError(QStringLiteral("Não foi possível criar a pasta \"%1\".").arg(folder));
    // QSaveFile writes to a temporary file and replaces the target on commit, so a failure in any
    // of these steps leaves the previous file in place.
    QSaveFile file(m_path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
        throw IoError(QStringLiteral("Não foi possível gravar o arquivo \"%1\": %2.").arg(m_path, file.errorString()));
}

} // namespace qv::io
