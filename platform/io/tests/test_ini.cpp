/*
 * Checks IniFile against real files in temporary directories. Most tests seed a file with exact
 * bytes, open it, read or set values, save, and compare the raw bytes on disk with what is
 * expected. Comparing bytes rather than only values is what catches a changed line end, encoding
 * or comment. Several tests then open the file again, since a value must survive both the save and
 * a fresh parse.
 */
#include "platform/io/ini.h"
#include "platform/sys/codepage.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using qv::io::IniFile;

namespace {
// A file that cannot be opened gives an empty array, the same as an empty file.
QByteArray readAll(const QString& p)
{
    QFile f(p);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}
// Opening for writing truncates, so a second call replaces the content. Without the Text flag the
// line ends reach the disk as given, and the QFile closes on return, before an IniFile opens the
// path.
void writeAll(const QString& p, const QByteArray& b)
{
    QFile f(p);
    f.open(QIODevice::WriteOnly);
    f.write(b);
}
} // namespace

TEST(Ini, SectionsAndKeysMatchIgnoringCaseAndValuesAreTakenAsWritten)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("CONFIG.INI");
    writeAll(path,
        "; configuração\r\n[Servidor]\r\nHost = 10.0.0.1 \r\nPORTA=211\r\nURLAPI=\"http://a, b\"\r\n"
        "LISTA=a,b,c\r\nVAZIO=\r\n\r\n[CLIENTE]\r\ncodigo=7\r\n");
    IniFile ini(path);
    EXPECT_TRUE(ini.existed());
    EXPECT_EQ(ini.value("SERVIDOR", "HOST"), "10.0.0.1");
    EXPECT_EQ(ini.value("servidor", "porta"), "211");
    EXPECT_EQ(ini.value("SERVIDOR", "URLAPI"), "http://a, b");
    EXPECT_EQ(ini.value("SERVIDOR", "LISTA"), "a,b,c"); // no list splitting
    EXPECT_TRUE(ini.contains("SERVIDOR", "VAZIO"));
    // The default stands in for a missing key or section only: VAZIO exists with nothing after its
    // "=", so "x" is not used.
    EXPECT_EQ(ini.value("SERVIDOR", "VAZIO", "x"), "");
    EXPECT_EQ(ini.value("CLIENTE", "CODIGO"), "7");
    EXPECT_FALSE(ini.contains("CLIENTE", "HOST"));
    EXPECT_EQ(ini.value("NADA", "HOST", "padrão"), "padrão");
    EXPECT_EQ(ini.sections(), (QStringList{"Servidor", "CLIENTE"}));
}

TEST(Ini, WritingKeepsCommentsSpellingAndOtherLinesAndRoundTrips)
{
    QTemporaryDir dir;
    // The two folders do not exist in the fresh directory, so the save has to create them.
    const QString path = dir.filePath("sub/pasta/Quilvane.INI");
    {
        IniFile ini(path);
        EXPECT_FALSE(ini.existed());
        ini.setValue("LOGIN", "USUARIO", "joão.silva");
        ini.save();
    }
    EXPECT_EQ(readAll(path), QByteArray("[LOGIN]\r\nUSUARIO=joão.silva\r\n"));
    writeAll(path, "; topo\n[LOGIN]\nUsuario = antigo\n; fim do login\n\n[OUTRA]\nA=1\n");
    {
        IniFile ini(path);
        // The key keeps the spelling found in the file, while the spaces around "=" go: "Usuario =
        // antigo" becomes "Usuario=novo".
        ini.setValue("login", "USUARIO", "novo");
        // A new key goes after the last non-blank line of its section, here the comment, so the
        // blank line before [OUTRA] still separates the two.
        ini.setValue("LOGIN", "DATA", "2021-03-10");
        ini.setValue("OUTRA", "B", "x=y");
        // A raw line break would end the entry and leave "linha2" as a line of its own, so it is
        // written as a space.
        ini.setValue("NOVA", "C", "linha1\nlinha2");
        ini.save();
    }
    EXPECT_EQ(readAll(path).toStdString(),
        std::string("; topo\n[LOGIN]\nUsuario=novo\n; fim do "
                    "login\nDATA=2021-03-10\n\n[OUTRA]\nA=1\nB=x=y\n\n[NOVA]\nC=linha1 linha2\n"));
    IniFile again(path);
    EXPECT_EQ(again.value("OUTRA", "B"), "x=y");
    EXPECT_EQ(again.value("NOVA", "C"), "linha1 linha2");
}

TEST(Ini, AnsiFilesAreReadAndWrittenBackInTheAnsiCodePage)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("ansi.ini");
    writeAll(path, qv::sys::toWindows1252(QStringLiteral("[NÚCLEO]\r\nNOME=Clínica São José – €\r\n")));
    IniFile ini(path);
    EXPECT_EQ(ini.value("NÚCLEO", "NOME"), QStringLiteral("Clínica São José – €"));
    ini.setValue("NÚCLEO", "CIDADE", QStringLiteral("Maceió"));
    ini.save();
    const QByteArray bytes = readAll(path);
    // Had the save switched to UTF-8, these bytes would be valid UTF-8.
    EXPECT_FALSE(qv::sys::isValidUtf8(bytes));
    EXPECT_EQ(
        qv::sys::fromWindows1252(bytes), QStringLiteral("[NÚCLEO]\r\nNOME=Clínica São José – €\r\nCIDADE=Maceió\r\n"));
    // UTF-8 with a byte-order mark stays so.
    writeAll(path, "\xEF\xBB\xBF[A]\nK=ação\n");
    IniFile utf(path);
    EXPECT_EQ(utf.value("A", "K"), QStringLiteral("ação"));
    utf.save();
    EXPECT_EQ(readAll(path), QByteArray("\xEF\xBB\xBF[A]\nK=ação\n"));
}

// Saving rewrites only what was changed: every other line keeps its bytes,
// the five bytes Windows-1252 leaves undefined included, and its line end.
TEST(Ini, UntouchedLinesAreWrittenBackByteForByte)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("CONFIG.INI");
    // The literal is split because a hex escape takes every hex digit that follows: "\x90cd" would
    // be one escape.
    const QByteArray password = QByteArray("ab\x90"
                                           "cd\x81\x8D\x8F\x9D"
                                           "\xE9",
        10);
    // Line ends are mixed on purpose: USUARIO ends in a bare LF among CRLF lines, and the last
    // line has none.
    const QByteArray original = "; coment\xe1rio\r\n[BANCO]\r\nSENHA=" + password
        + "\r\nUSUARIO = sa \n\r\n"
          "[OUTRA]\r\nLIVRE=\x80\x9F\r\nULTIMA=1";
    writeAll(path, original);
    {
        IniFile ini(path);
        EXPECT_EQ(qv::sys::toWindows1252(ini.value("BANCO", "SENHA")), password);
        ini.save();
        EXPECT_EQ(readAll(path), original);
    }
    {
        IniFile ini(path);
        ini.setValue("BANCO", "USUARIO", "admin");
        ini.setValue("NOVA", "CHAVE", "v");
        ini.save();
        // The changed line keeps its bare LF, while ULTIMA=1 gains a CRLF because a section now
        // follows it.
        EXPECT_EQ(readAll(path),
            "; coment\xe1rio\r\n[BANCO]\r\nSENHA=" + password
                + "\r\nUSUARIO=admin\n\r\n"
                  "[OUTRA]\r\nLIVRE=\x80\x9F\r\nULTIMA=1\r\n\r\n[NOVA]\r\nCHAVE=v\r\n");
    }
    {
        // A changed value with those bytes is written with them too.
        IniFile ini(path);
        ini.setValue("OUTRA", "LIVRE", ini.value("BANCO", "SENHA"));
        ini.save();
        EXPECT_TRUE(readAll(path).contains("LIVRE=" + password + "\r\n"));
    }
    // Files of odd shapes (the first from fuzzing: one byte, no line end) come
    // back unchanged when nothing was set.
    const QByteArray shapes[]
        = {"\x08", "", "\r", "\n\n", "a\rb\r\n", "\xEF\xBB\xBF", "[A]\r\nK=\xff\xfe\n\r\n", "=x\n;[B]"};
    for (const QByteArray& shape : shapes) {
        writeAll(path, shape);
        IniFile(path).save();
        EXPECT_EQ(readAll(path), shape) << shape.toHex().constData();
    }
    // A byte can only come back if no two bytes decode to the same character.
    for (int b = 0; b < 256; ++b) {
        const QByteArray one(1, char(b));
        EXPECT_EQ(qv::sys::toWindows1252(qv::sys::fromWindows1252(one)), one) << b;
    }
}

// The encoding is one decision for the whole file, whatever its last bytes are: a
// value ending in a byte that only begins a UTF-8 sequence reads the same with and
// without a final line end, and a save (which ends the last line) keeps every
// untouched key reading as before.
TEST(Ini, TheEncodingIsDecidedOnceWithOrWithoutAFinalLineEnd)
{
    QTemporaryDir dir;
    // 0xEA needs two continuation bytes and 0xC3 one. Here a line end or the end of the file
    // follows instead, so the file is read as Windows-1252, giving "ê" and "Ã". In "S\xC3\xA3o"
    // the pair is complete and gives "ã".
    const struct {
        QByteArray bytes;
        QString value;
    } cases[] = {
        {"[A]\r\nK=ab\xEA", QStringLiteral("abê")},
        {"[A]\r\nK=ab\xEA\r\n", QStringLiteral("abê")},
        {"[A]\nK=ab\xC3", QStringLiteral("abÃ")},
        {"[A]\r\nK=S\xC3\xA3o", QStringLiteral("São")}, // whole UTF-8 stays UTF-8
        {"[A]\r\nK=S\xC3\xA3o\r\n", QStringLiteral("São")},
        {"\xEF\xBB\xBF[A]\r\nK=\xC3\xA9", QStringLiteral("é")},
    };
    int n = 0;
    for (const auto& k : cases) {
        const QString path = dir.filePath(QStringLiteral("c%1.ini").arg(++n));
        writeAll(path, k.bytes);
        {
            IniFile ini(path);
            EXPECT_EQ(ini.value("A", "K"), k.value) << k.bytes.toHex().toStdString();
            ini.setValue("B", "NOVO", QStringLiteral("ção"));
            ini.save();
        }
        IniFile again(path);
        EXPECT_EQ(again.value("A", "K"), k.value) << k.bytes.toHex().toStdString();
        EXPECT_EQ(again.value("B", "NOVO"), QStringLiteral("ção"));
        // A prefix check suits both forms: the new section is appended, and a missing final line
        // end is added after the original bytes.
        EXPECT_TRUE(readAll(path).startsWith(k.bytes)) << k.bytes.toHex().toStdString();
    }
}
