/*
 * Reads and edits an INI file as a list of text lines, so comments, blank lines and unknown
 * entries survive a save. The constructor loads the lines, Le and Grava find their place through
 * secao and chave, and Grava changes memory only until Salva writes the file. Section and key
 * names match without regard to case, and the first match wins when there are duplicates.
 */
#include "core/config/arquivoini.h"

#include <QFile>
#include <QSaveFile>
#include <QStringDecoder>
#include <stdexcept>

namespace qv::core {

namespace {

// Text after the closing bracket is tolerated and the name is trimmed: "[ Geral ] x" gives
// "Geral".
bool ehSecao(const QString& linha, QString* nome = nullptr)
{
    const QString t = linha.trimmed();
    if (t.startsWith(QLatin1Char('[')) && t.contains(QLatin1Char(']'))) {
        if (nome)
            *nome = t.mid(1, t.indexOf(QLatin1Char(']')) - 1).trimmed();
        return true;
    }
    return false;
}

} // namespace

ArquivoIni::ArquivoIni(const QString& caminho) : m_caminho(caminho)
{
    QFile f(caminho);
    // A file that cannot be opened is no error: the list stays empty, m_existe is not set, and Le
    // returns its defaults.
    if (!f.open(QIODevice::ReadOnly))
        return;
    m_existe = true;
    QByteArray bytes = f.readAll();
    if (bytes.startsWith("\xEF\xBB\xBF"))
        bytes.remove(0, 3);
    QStringDecoder utf8(QStringDecoder::Utf8);
    QString texto = utf8.decode(bytes);
    // Bytes that are not valid UTF-8 are read again as Latin-1, which accepts any byte. Salva
    // writes UTF-8 without the mark, whatever was read.
    if (utf8.hasError())
        texto = QString::fromLatin1(bytes);
    texto.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    m_linhas = texto.split(QLatin1Char('\n'));
    // A final line break leaves one empty item after the split ("a\nb\n" gives "a", "b" and "").
    // It is dropped because Salva ends the file with a line break itself.
    if (!m_linhas.isEmpty() && m_linhas.last().isEmpty())
        m_linhas.removeLast();
}

int ArquivoIni::secao(const QString& nome) const
{
    for (int i = 0; i < m_linhas.size(); ++i) {
        QString s;
        if (ehSecao(m_linhas[i], &s) && s.compare(nome, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

// Searches only up to the next section header. A line with nothing before the equals sign, or
// starting with a semicolon, is not a key.
int ArquivoIni::chave(int linhaSecao, const QString& nome) const
{
    for (int i = linhaSecao + 1; i < m_linhas.size() && !ehSecao(m_linhas[i]); ++i) {
        const QString& l = m_linhas[i];
        const int igual = l.indexOf(QLatin1Char('='));
        if (igual > 0 && !l.trimmed().startsWith(QLatin1Char(';'))
            && l.left(igual).trimmed().compare(nome, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

QString ArquivoIni::Le(const QString& secaoNome, const QString& chaveNome, const QString& padrao) const
{
    const int s = secao(secaoNome);
    if (s < 0)
        return padrao;
    const int k = chave(s, chaveNome);
    if (k < 0)
        return padrao;
    // Cuts at the first equals sign, so "url=a=b" gives "a=b". A key with nothing after the sign
    // returns an empty text, not the default.
    QString v = m_linhas[k].mid(m_linhas[k].indexOf(QLatin1Char('=')) + 1).trimmed();
    // One matching pair of quotes is removed, which keeps spaces inside them; the length test
    // stops a lone quote from counting as both ends.
    if (v.size() >= 2 && ((v.startsWith(QLatin1Char('"')) && v.endsWith(QLatin1Char('"')))
                          || (v.startsWith(QLatin1Char('\'')) && v.endsWith(QLatin1Char('\'')))))
        v = v.mid(1, v.size() - 2);
    return v;
}

void ArquivoIni::Grava(const QString& secaoNome, const QString& chaveNome, const QString& valor)
{
    const QString linha = chaveNome + QLatin1Char('=') + valor;
    int s = secao(secaoNome);
    if (s < 0) {
        if (!m_linhas.isEmpty() && !m_linhas.last().trimmed().isEmpty())
            m_linhas.append(QString());
        m_linhas.append(QLatin1Char('[') + secaoNome + QLatin1Char(']'));
        m_linhas.append(linha);
        return;
    }
    const int k = chave(s, chaveNome);
    if (k >= 0) {
        m_linhas[k] = linha;
        return;
    }
    // Finds the end of the section, then steps back over its trailing blank lines. With "[A]",
    // "x=1", "" and "[B]", fim goes to 3 and back to 2, so the new key lands right after "x=1" and
    // the blank line still separates the sections.
    int fim = s + 1;
    while (fim < m_linhas.size() && !ehSecao(m_linhas[fim]))
        ++fim;
    while (fim > s + 1 && m_linhas[fim - 1].trimmed().isEmpty())
        --fim;
    m_linhas.insert(fim, linha);
}

void ArquivoIni::Salva() const
{
    // QSaveFile writes to a temporary file and replaces the real one only on commit, so a failed
    // save leaves the old contents. Write errors also surface at commit.
    QSaveFile f(m_caminho);
    if (!f.open(QIODevice::WriteOnly))
        throw std::runtime_error(QStringLiteral("Não foi possível gravar o arquivo %1!").arg(m_caminho).toStdString());
    f.write(m_linhas.join(QLatin1String("\r\n")).toUtf8() + "\r\n");
    if (!f.commit())
        throw std::runtime_error(QStringLiteral("Não foi possível gravar o arquivo %1!").arg(m_caminho).toStdString());
}

} // namespace qv::core
