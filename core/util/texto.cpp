/*
 * Filters, recases, validates and formats short texts, and turns a table model into text for the
 * clipboard. The routines keep no state between calls beyond constant tables and return new
 * strings, so their order does not matter. A few reach outside their arguments: the two-argument
 * StatusTitulo reads the program's clock, GeraCodigoAleatorio draws from the system generator, and
 * CopiaGridAreaTransferencia writes to the clipboard and then shows a box. CriptografaSenha hands
 * its work to TCrypt and fills the caller's strings.
 */
#include "core/util/texto.h"

#include "core/session/crypt.h"
#include "core/util/mensagens.h"
#include "platform/sys/clock.h"
#include "platform/sys/error.h"

#include <QAbstractItemModel>
#include <QClipboard>
#include <QGuiApplication>
#include <QRandomGenerator>

QStringList UnidadesFederacao()
{
    return {QStringLiteral("AC"), QStringLiteral("AL"), QStringLiteral("AM"), QStringLiteral("AP"),
        QStringLiteral("BA"), QStringLiteral("CE"), QStringLiteral("DF"), QStringLiteral("ES"), QStringLiteral("GO"),
        QStringLiteral("MA"), QStringLiteral("MG"), QStringLiteral("MS"), QStringLiteral("MT"), QStringLiteral("PA"),
        QStringLiteral("PB"), QStringLiteral("PE"), QStringLiteral("PI"), QStringLiteral("PR"), QStringLiteral("RJ"),
        QStringLiteral("RN"), QStringLiteral("RO"), QStringLiteral("RR"), QStringLiteral("RS"), QStringLiteral("SC"),
        QStringLiteral("SE"), QStringLiteral("SP"), QStringLiteral("TO")};
}

int TextoComoCodigo(const QString& texto)
{
    bool ok = false;
    // Blanks around the number are accepted: " 42 " gives 42. Empty text, "4a" and a number too
    // large for int all give 0, so a caller cannot tell them from a typed 0.
    const int v = texto.trimmed().toInt(&ok);
    return ok ? v : 0;
}

QString SomenteNumeros(const QString& texto)
{
    QString out;
    out.reserve(texto.size());
    for (const QChar c : texto) {
        // Compared against the plain range because QChar::isDigit also accepts the digits of other
        // scripts.
        if (c >= QLatin1Char('0') && c <= QLatin1Char('9'))
            out.append(c);
    }
    return out;
}

namespace {
// Copies the text without the characters listed in chars, keeping the order of the rest.
QString without(const QString& texto, QLatin1String chars)
{
    QString out;
    out.reserve(texto.size());
    for (const QChar c : texto) {
        if (!chars.contains(c))
            out.append(c);
    }
    return out;
}
} // namespace

// The hyphen is dropped wherever it stands, so "-5" becomes "5"; meant for masked codes, not for
// signed numbers.
QString RemoveMascara(const QString& texto)
{
    return without(texto, QLatin1String(" (),-./"));
}

// Dots and blanks stay, which keeps the extension: "a/b.pdf" gives "ab.pdf".
QString LimpaNomeArquivo(const QString& texto)
{
    return without(texto, QLatin1String("*,/:<>?\\|"));
}

namespace {

// The word with its first character in upper case and the rest in lower case.
// The capital of one character may be several ("ß" gives "SS", the ligature
// "ﬁ" gives "FI"): the first of them stays a capital and the others follow in
// lower case, so no letter is lost.
QString capitalisedWord(const QString& word)
{
    if (word.isEmpty())
        return word;
    // A letter outside the basic plane takes two QChars, a surrogate pair; cutting after one would
    // split it.
    const int first = (word.size() > 1 && word.at(0).isHighSurrogate() && word.at(1).isLowSurrogate()) ? 2 : 1;
    const QString capital = word.left(first).toUpper();
    // Measured again on the capital, whose length may differ from the original's: "ßa " gives
    // "SS", lead is 1, and the result is "S" + "s" + "a ".
    const int lead = (capital.size() > 1 && capital.at(0).isHighSurrogate() && capital.at(1).isLowSurrogate()) ? 2 : 1;
    return capital.left(lead) + capital.mid(lead).toLower() + word.mid(first).toLower();
}

} // namespace

QString NomeProprio(const QString& texto)
{
    // Searched as one string with the word's trailing blank included, so a word also matches as
    // the tail of an entry: "E " is found in "DE ", "O " in "DO " and "S " in "DAS ".
    static const QString particles = QStringLiteral(" DA - DAS - DE - DO - DOS - EM - NA - NO ");
    QString work = texto;
    int end = int(work.size());
    while (end > 0 && work.at(end - 1) <= QLatin1Char(' '))
        --end;
    work.truncate(end);
    // Ends the last word with a blank like the others, so the loop needs no special case for it;
    // the trim after the loop takes it off again.
    work += QLatin1Char(' ');
    QString result;
    result.reserve(work.size());
    int pos = 0;
    while (pos < work.size()) {
        const int blank = work.indexOf(QLatin1Char(' '), pos);
        if (blank < 0)
            break;
        // Includes the blank. Of two blanks in a row the second forms a word of its own, equals
        // its upper case and is copied, which preserves the spacing.
        const QString word = work.mid(pos, blank - pos + 1);
        const QString upper = word.toUpper();
        // Equal means no letter to raise: words in capitals and numbers such as "12 " pass through
        // as typed.
        if (word != upper) {
            if (particles.contains(upper))
                result += word.toLower();
            else
                result += capitalisedWord(word);
        } else {
            result += word;
        }
        pos = blank + 1;
    }
    end = int(result.size());
    while (end > 0 && result.at(end - 1) == QLatin1Char(' '))
        --end;
    result.truncate(end);
    return result;
}

QString RemoveAcentos(const QString& texto)
{
    // Pairs applied in order; "%" comes after "_", so the "_" it leaves stays.
    // The question mark is left alone: it is not an accent.
    static const QString from = QStringLiteral("ÁÀÂÃÄäáàãâËÉÈÊëéèêÏÍÌÎïíìîÖÓÒÔÕöóòôõÚÙÛÜúùûüÇç€Æ¢µ¡-_'´&`%");
    // Matches the string above position by position and must keep the same length; a sign added to
    // one needs its partner at the same index in the other.
    static const QString to = QStringLiteral("AAAAAaaaaaEEEEeeeeIIIIiiiiOOOOOoooooUUUUuuuuCcCAOAI    E _");
    QString out = texto;
    for (int i = 0; i < from.size(); ++i)
        out.replace(from.at(i), to.at(i));
    return out;
}

bool ValidaEmail(const QString& texto)
{
    // The first "@" splits the address. A second one falls into the domain, where allowed()
    // refuses it.
    const int at = texto.indexOf(QLatin1Char('@'));
    if (at < 0)
        return false;
    const QString local = texto.left(at);
    const QString domain = texto.mid(at + 1);
    if (local.isEmpty() || domain.size() < 5)
        return false;
    // Counts from the first dot: "abcde.f" leaves 1 character after it and fails, "b.com" leaves 3
    // and passes.
    const int dot = domain.indexOf(QLatin1Char('.'));
    if (dot < 0 || domain.size() - dot - 1 < 2)
        return false;
    auto allowed = [](const QString& part) {
        for (const QChar c : part) {
            const char16_t u = c.unicode();
            const bool ok = (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || (u >= '0' && u <= '9') || u == '-'
                || u == '.' || u == '_';
            if (!ok)
                return false;
        }
        return true;
    };
    return allowed(local) && allowed(domain);
}

QString GeraCodigoAleatorio(int tamanho)
{
    // The 36 in the draw below is the length of this string. bounded(36) gives 0 to 35, so the
    // closing null character is not reached; change both together.
    static const char alphabet[] = "1234567890ABCDEFGHIJKLMNOPQRSTUVWXYZ";
    QString out;
    if (tamanho <= 0)
        return out;
    out.reserve(tamanho);
    // Qt's shared generator backed by the operating system: it needs no seed and is not ours to
    // delete.
    QRandomGenerator* rng = QRandomGenerator::system();
    for (int i = 0; i < tamanho; ++i)
        out.append(QLatin1Char(alphabet[rng->bounded(36)]));
    return out;
}

QString DescricaoCertificado(const QString& sujeito, const QString& emissor, const QString& serie)
{
    return sujeito + QStringLiteral(", ") + emissor + QStringLiteral(" - ") + serie;
}

QString StatusTitulo(double valorAberto, const QDate& vencimento)
{
    return StatusTitulo(valorAberto, vencimento, qv::sys::Clock::today());
}

QString StatusTitulo(double valorAberto, const QDate& vencimento, const QDate& hoje)
{
    // Tested before the date, so a settled title is not reported late however old it is.
    if (valorAberto == 0)
        return QStringLiteral("Liquidado");
    return hoje >= vencimento ? QStringLiteral("Atrasado") : QStringLiteral("Aberto");
}

QString StatusAtendimento(int codigo)
{
    switch (codigo) {
    case 1:
        return QStringLiteral("Liberado para Atendimento");
    case 2:
        return QStringLiteral("Aguardando Pagamento");
    case 4:
        return QStringLiteral("Atendido");
    case 8:
        return QStringLiteral("Atendido parcialmente");
    case 9:
        return QStringLiteral("Cancelado");
    default:
        return {};
    }
}

QString TextoGrade(const QAbstractItemModel& grade, int primeiraColuna)
{
    // A negative start counts as 0. A start past the last column leaves each line empty but still
    // writes its line end.
    const int first = qMax(0, primeiraColuna);
    QStringList lines;
    QStringList cells;
    for (int c = first; c < grade.columnCount(); ++c)
        cells << grade.headerData(c, Qt::Horizontal, Qt::DisplayRole).toString();
    lines << cells.join(QLatin1Char('\t'));
    for (int r = 0; r < grade.rowCount(); ++r) {
        cells.clear();
        // Rows are read with EditRole, the value behind the cell, while the titles use
        // DisplayRole. A cell without data becomes an empty string and keeps its place between the
        // tabs.
        for (int c = first; c < grade.columnCount(); ++c)
            cells << grade.data(grade.index(r, c), Qt::EditRole).toString();
        lines << cells.join(QLatin1Char('\t'));
    }
    QString text;
    for (const QString& line : lines)
        text += line + QStringLiteral("\r\n");
    return text;
}

void CopiaGridAreaTransferencia(const QAbstractItemModel& grade, int primeiraColuna)
{
    // Built first and put on the clipboard in one step; the box reports a copy
    // that took place (a failure goes to the caller without it).
    const QString text = TextoGrade(grade, primeiraColuna);
    QClipboard* clipboard = QGuiApplication::clipboard();
    // Thrown before the box, so the user is not told of a copy that did not happen.
    if (!clipboard)
        throw qv::sys::Error(QStringLiteral("Área de Transferência indisponível."));
    clipboard->setText(text);
    MsgInformacao(
        QStringLiteral("Conteúdo da Listagem copiado para a Área de Transferência.\r\nUtilize o Ctrl+v para Colar."));
}

QString CriptografaSenha(
    const QString& sSenha, const QString& sSaltEntrada, bool bSalt, QString& pHash, QString& pHashSenha, QString& pSalt)
{
    // EncryptString takes the salt before the bare hash, the reverse of this signature. Both are
    // QString references, so a swap would compile unnoticed.
    pHash = TCrypt::EncryptString(sSenha, sSaltEntrada, bSalt, pSalt, pHashSenha);
    return pHash;
}
