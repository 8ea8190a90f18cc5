/*
 * Builds an event's XML text by appending to one buffer. The wCampo overloads turn a value into
 * text according to its C++ type and decide whether it counts as missing; escreve then writes the
 * element and notes alerts. Strings pass through TrataTexto there, while numbers and dates arrive
 * ready. Group tags are appended as given, so the caller must open and close them in matching
 * order.
 */
#include "esocial/componente/gerador.h"

#include "platform/sys/codepage.h"

namespace qv::esocial {

namespace {

// Base letters of the Windows-1252 letters from 0xC0 to 0xFF.
constexpr char kLetraBase[64 + 1] = "AAAAAAACEEEEIIIIDNOOOOOx0UUUUYbBaaaaaaaceeeeiiiionooooo/0uuuuyby";

// The table is indexed by the distance from 0xC0: Ç (0xC7) is entry 7, "C".
QChar letraBaseGerador(QChar c)
{
    const ushort u = c.unicode();
    if (u >= 0xC0 && u <= 0xFF) {
        // ð (0xF0) is "o", ø (0xF8) "0", as the table gives them.
        return QLatin1Char(kLetraBase[u - 0xC0]);
    }
    return c;
}

} // namespace

QString TGeradorXml::TrataTexto(const QString& valor)
{
    // Into the code page (what it cannot hold becomes "?"), then base letters
    // and blanks for what is outside printable ASCII.
    const QString noCodigo = qv::sys::fromWindows1252(qv::sys::toWindows1252(valor));
    QString s;
    s.reserve(noCodigo.size());
    for (QChar c : noCodigo) {
        c = letraBaseGerador(c);
        const ushort u = c.unicode();
        if ((u < 32 || u > 126) && u != '\n' && u != '\r' && u != '\b')
            c = QLatin1Char(' ');
        s += c;
    }
    // Entities come after the clean-up and in a single pass, so the "&" of an entity just written
    // is not escaped again.
    QString e;
    e.reserve(s.size() + 16);
    for (QChar c : s) {
        switch (c.unicode()) {
        case '&':
            e += QLatin1String("&amp;");
            break;
        case '<':
            e += QLatin1String("&lt;");
            break;
        case '>':
            e += QLatin1String("&gt;");
            break;
        case '"':
            e += QLatin1String("&quot;");
            break;
        case '\'':
            e += QLatin1String("&#39;");
            break;
        default:
            e += c;
        }
    }
    // One replace pass only halves a run: four blanks become two, then one, hence the loop.
    while (e.contains(QLatin1String("  ")))
        e.replace(QLatin1String("  "), QLatin1String(" "));
    e.remove(QLatin1Char('\r'));
    e.remove(QLatin1Char('\n'));
    return e.trimmed();
}

void TGeradorXml::wGrupo(const QString& tag)
{
    m_buffer += QLatin1Char('<') + tag + QLatin1Char('>');
}

void TGeradorXml::escreve(
    const QString& nome, int minimo, int maximo, int ocorrencia, const QString& texto, bool vazio, bool jaTratado)
{
    // A missing optional value leaves no trace; a missing required one leaves an empty element and
    // an alert, and the document goes on.
    if (vazio) {
        if (ocorrencia > 0) {
            m_alertas << nome + QStringLiteral(": nenhum valor informado");
            m_buffer += QLatin1Char('<') + nome + QStringLiteral("/>");
        }
        return;
    }
    const QString final = jaTratado ? texto : TrataTexto(texto);
    // The length is taken after escaping: "A & B" counts as 9 characters, not 5.
    if (final.size() < minimo || final.size() > maximo)
        m_alertas << nome
                + QStringLiteral(": tamanho %1 fora do limite de %2 a %3").arg(final.size()).arg(minimo).arg(maximo);
    m_buffer += QLatin1Char('<') + nome + QLatin1Char('>') + final + QStringLiteral("</") + nome + QLatin1Char('>');
}

void TGeradorXml::wCampo(
    TTipoCampo tipo, const QString& nome, int minimo, int maximo, int ocorrencia, const QString& valor)
{
    Q_UNUSED(tipo)
    const QString t = valor.trimmed();
    escreve(nome, minimo, maximo, ocorrencia, t, t.isEmpty(), false);
}

void TGeradorXml::wCampo(TTipoCampo tipo, const QString& nome, int minimo, int maximo, int ocorrencia, qint64 valor)
{
    if (tipo == tcDe4)
        return wCampo(tipo, nome, minimo, maximo, ocorrencia, double(valor));
    // Zero-padded to minimo: 5 with minimo 3 gives "005". Zero counts as missing only when the
    // field is optional.
    const QString t = QString::number(valor).rightJustified(minimo, QLatin1Char('0'));
    escreve(nome, minimo, maximo, ocorrencia, t, valor == 0 && ocorrencia == 0, true);
}

void TGeradorXml::wCampo(TTipoCampo tipo, const QString& nome, int minimo, int maximo, int ocorrencia, double valor)
{
    // The fraction is cut off (2.9 gives 2). The integer overload passes on only tcDe4 and this
    // one only tcInt, so the two cannot call each other in circles.
    if (tipo == tcInt)
        return wCampo(tipo, nome, minimo, maximo, ocorrencia, qint64(valor));
    // The width minimo + 1 includes the point: 2.5 with minimo 7 gives "002.5000".
    const QString t = QString::number(valor, 'f', 4).rightJustified(minimo + 1, QLatin1Char('0'));
    escreve(nome, minimo, maximo, ocorrencia, t, valor == 0 && ocorrencia == 0, true);
}

void TGeradorXml::wCampo(
    TTipoCampo tipo, const QString& nome, int minimo, int maximo, int ocorrencia, const QDate& valor)
{
    // Day zero, 1899-12-30, counts as not set, like an invalid date.
    Q_UNUSED(tipo)
    const bool vazio = !valor.isValid() || valor == QDate(1899, 12, 30);
    escreve(nome, minimo, maximo, ocorrencia, vazio ? QString() : valor.toString(QStringLiteral("yyyy-MM-dd")), vazio,
        true);
}

} // namespace qv::esocial
