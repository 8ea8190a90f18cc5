/*
 * Builds the ready-to-print texts for the documents' report variables out of plain values:
 * addresses, dates, flags and titles. The functions keep no state between calls and can be called
 * in any order; the larger ones are put together from the smaller, so an address line passes its
 * CEP through the digit mask and a validity passes its month count through the number in words.
 * Missing dates and blank complements change the text rather than raise an error. The last
 * function is the exception: it touches the disk, clearing the way for a file about to be written.
 */
#include "risk/documentos/variaveis.h"

#include "core/util/datas.h"
#include "core/util/extenso.h"
#include "core/util/texto.h"

#include <QFile>
#include <QFileInfo>
#include <QLocale>

namespace qv::risk::documentos {

namespace {

// The digits of a text that is a whole number; 0 otherwise.
qint64 numero(const QString& texto)
{
    bool ok = false;
    const qint64 n = texto.trimmed().toLongLong(&ok);
    // A minus sign also parses, so negatives are turned into 0 here and the mask only ever gets
    // digits.
    return ok && n >= 0 ? n : 0;
}

// Pads with zeros on the left to `digitos` and puts the hyphen after the first `corte` of them:
// 1310100 with 8 and 5 becomes "01310100", then "01310-100". A longer number keeps its last
// digits.
QString comMascara(qint64 n, int digitos, int corte)
{
    QString s = QString::number(n).rightJustified(digitos, QLatin1Char('0'));
    if (s.size() > digitos)
        s = s.right(digitos);
    return s.left(corte) + QLatin1Char('-') + s.mid(corte);
}

QString anoDe(const QDate& d)
{
    return d.isValid() ? QString::number(d.year()) : QString();
}

} // namespace

QString FormataCep(const QString& cep)
{
    return comMascara(numero(cep), 8, 5);
}

QString FormataTelefone(const QString& telefone)
{
    // The length is taken from the text as given, before numero() trims it: "987654321" gives
    // "98765-4321", "33334444" gives "3333-4444".
    if (telefone.size() == 9)
        return comMascara(numero(telefone), 9, 5);
    return comMascara(numero(telefone), 8, 4);
}

QString Extenso(int n)
{
    return ExtensoReais(double(n), false).toLower();
}

QString NumeroEExtenso(int n)
{
    return QString::number(n) + QStringLiteral(" (") + Extenso(n) + QLatin1Char(')');
}

QString EnderecoCompleto(Documento d, const Endereco& e)
{
    const QString cep = QStringLiteral(" - CEP:") + FormataCep(e.cep);
    const QString fim
        = QStringLiteral(" - ") + e.bairro + QStringLiteral(" - ") + e.cidade + QLatin1Char('/') + e.estado + cep;
    const QString inicio = e.tipo + QLatin1Char(' ') + e.logradouro + QStringLiteral(", ") + e.numero;
    // The PCMSO puts the complement after two spaces instead of a hyphen, and does so even when it
    // is blank: "Rua X, 10  Sala 2 - Centro - ...".
    if (d == Documento::PCMSO)
        return inicio + QStringLiteral("  ") + e.complemento + fim;
    // A filled complement brings its own " - " separator. A blank one leaves nothing in the Laudo
    // ("10 - Centro") but one extra space in the PPRA ("10 -  Centro").
    QString complemento;
    if (!e.complemento.trimmed().isEmpty())
        complemento = e.complemento + QStringLiteral(" - ");
    else if (d == Documento::PPRA)
        complemento = QStringLiteral(" ");
    return inicio + QStringLiteral(" - ") + complemento + e.bairro + QStringLiteral(" - ") + e.cidade + QLatin1Char('/')
        + e.estado + cep;
}

// Same layout as the PPRA line, extra space for a blank complement included, except that a space
// follows "CEP:".
QString EnderecoProtocolo(const Endereco& e)
{
    const QString complemento
        = e.complemento.trimmed().isEmpty() ? QStringLiteral(" ") : e.complemento + QStringLiteral(" - ");
    return e.tipo + QLatin1Char(' ') + e.logradouro + QStringLiteral(", ") + e.numero + QStringLiteral(" - ")
        + complemento + e.bairro + QStringLiteral(" - ") + e.cidade + QLatin1Char('/') + e.estado
        + QStringLiteral(" - CEP: ") + FormataCep(e.cep);
}

QString ValidadeLaudo(const QDate& realizacao, const QDate& validade)
{
    // The counters start at 0, so a missing date gives a text for 0 months. Leftover days are
    // dropped: 1 year, 2 months and 20 days count as 12 * 1 + 2 = 14.
    int anos = 0, meses = 0, dias = 0;
    if (realizacao.isValid() && validade.isValid())
        DiferencaDatas(realizacao, validade, anos, meses, dias);
    const int m = 12 * anos + meses;
    return NumeroEExtenso(m) + QStringLiteral(" meses");
}

QString NomeLaudo(Documento d, const QString& titulo, const QDate& realizacao, const QDate& validade)
{
    // Indexed by the value of Documento, so the order must follow the enum. Each name ends in the
    // space that separates it from the year.
    static const char* const nomes[] = {"LAUDO ", "PPRA ", "PCMSO "};
    const QString nome = QString::fromLatin1(nomes[int(d)]);
    QString s = titulo.trimmed().isEmpty() ? nome : titulo + QStringLiteral(" - ") + nome;
    s += anoDe(realizacao);
    // The second year appears only when it differs; a validity within the year of realisation
    // leaves just "PPRA 2026".
    if (validade.isValid() && realizacao.isValid() && validade.year() != realizacao.year())
        s += QStringLiteral(" / ") + anoDe(validade);
    return s;
}

QString DataLaudo(const QString& cidade, const QDate& hoje)
{
    const QLocale br(QLocale::Portuguese, QLocale::Brazil);
    return cidade + QStringLiteral(", ") + QStringLiteral("%1").arg(hoje.day(), 2, 10, QLatin1Char('0'))
        + QStringLiteral(" de ") + br.standaloneMonthName(hoje.month(), QLocale::LongFormat).toLower()
        + QStringLiteral(" de ") + QString::number(hoje.year()) + QStringLiteral(" .");
}

QString DataImpressao(const QDate& realizacao)
{
    if (!realizacao.isValid())
        return {};
    const QLocale br(QLocale::Portuguese, QLocale::Brazil);
    return NomeProprio(br.standaloneMonthName(realizacao.month(), QLocale::LongFormat).toLower() + QLatin1Char('/')
        + QString::number(realizacao.year()));
}

QString Mes(const QDate& emissao, int i)
{
    if (!emissao.isValid())
        return {};
    // addMonths() falls back to the last day of a shorter month, so 31 January plus 1 is still
    // "02" and no month is skipped.
    return QStringLiteral("%1").arg(emissao.addMonths(i).month(), 2, 10, QLatin1Char('0'));
}

QString Ano(const QDate& hoje)
{
    // In March 2026 the two dates fall in 2026 and 2027, giving "2026 / 2027". Only in December do
    // both fall in the next year, giving a single one.
    const int um = hoje.addMonths(1).year();
    const int doze = hoje.addMonths(12).year();
    QString s = QString::number(um);
    if (doze != um)
        s += QStringLiteral(" / ") + QString::number(doze);
    return s;
}

// The flags matter only for the Laudo: with both set, "Laudo - NR15 - NR16 - 2026/2027 - Posto".
// An empty `posto` leaves out its separator too.
QString DescricaoArquivo(Documento d, bool insalubridade, bool periculosidade, const QDate& realizacao,
    const QDate& validade, const QString& posto)
{
    QString anos = anoDe(realizacao);
    if (validade.isValid() && realizacao.isValid() && validade.year() != realizacao.year())
        anos += QLatin1Char('/') + anoDe(validade);
    const QString p = posto.isEmpty() ? QString() : QStringLiteral(" - ") + posto;
    switch (d) {
    case Documento::Laudo: {
        QString s = QStringLiteral("Laudo");
        if (insalubridade)
            s += QStringLiteral(" - NR15");
        if (periculosidade)
            s += QStringLiteral(" - NR16");
        return s + QStringLiteral(" - ") + anos + p;
    }
    case Documento::PPRA:
        return QStringLiteral("PPRA  - ") + anos + p;
    case Documento::PCMSO:
        break;
    }
    return QStringLiteral("PCMSO  - ") + anos + p;
}

void DescricaoLaudo(bool insalubridade, bool periculosidade, QString& descricao, QString& norma)
{
    const QString resto
        = QStringLiteral(" da Portaria 3.214/78 DO M.T.E. e LTCAT Decreto 3.048/99 Da Previdência Social)");
    if (periculosidade && !insalubridade) {
        descricao = QStringLiteral("Laudo Periculosidade");
        norma = QStringLiteral("(Conforme Norma Regulamentadora 16") + resto;
    } else if (insalubridade && !periculosidade) {
        descricao = QStringLiteral("Laudo Insalubridade");
        norma = QStringLiteral("(Conforme Norma Regulamentadora 15") + resto;
    } else if (insalubridade && periculosidade) {
        descricao = QStringLiteral("Laudo Insalubridade/Periculosidade");
        norma = QStringLiteral("(Conforme Norma Regulamentadora 15 e 16") + resto;
    } else {
        // Both outputs are cleared so that a text the caller's variables held before does not
        // stay.
        descricao.clear();
        norma.clear();
    }
}

bool LiberaArquivo(const QString& caminho, const std::function<bool()>& pergunta)
{
    // exists() follows links and is false for one whose target is gone, hence the separate link
    // test. The condition is checked again after each "yes", so a file that vanished meanwhile
    // also ends the loop with true; when nothing is there, `pergunta` is not called.
    while (QFileInfo::exists(caminho) || QFileInfo(caminho).isSymLink()) {
        if (QFile::remove(caminho))
            break;
        if (!pergunta())
            return false;
    }
    return true;
}

} // namespace qv::risk::documentos
