/*
 * Computes date differences, ages and exam prices, and sets the program clock. TempoDecorrido
 * words the result of DiferencaDatas, and CalculaValorExameFilme adds to CalculaValorExame; no
 * state is kept here.
 */
#include "core/util/datas.h"

#include "platform/sys/clock.h"

void DiferencaDatas(const QDate& inicio, const QDate& fim, int& anos, int& meses, int& dias)
{
    anos = meses = dias = 0;
    if (!inicio.isValid() || !fim.isValid() || fim <= inicio)
        return;
    // Calendar-month steps keep the day, clamped to the month's length; a
    // clamped cursor stays clamped.
    QDate cursor = fim;
    // Each loop walks back from fim until it passes inicio, so it counts one step too many and the
    // cursor goes one step forward again. From 10 January to 15 March of the next year: 1 year, 2
    // months, and 5 days left over.
    int steps = 0;
    do {
        cursor = cursor.addMonths(-12);
        ++steps;
    } while (cursor >= inicio);
    cursor = cursor.addMonths(12);
    anos = steps - 1;
    steps = 0;
    do {
        cursor = cursor.addMonths(-1);
        ++steps;
    } while (cursor >= inicio);
    cursor = cursor.addMonths(1);
    meses = steps - 1;
    dias = int(inicio.daysTo(cursor));
}

QString TempoDecorrido(const QDate& inicio, const QDate& fim)
{
    int anos, meses, dias;
    // Starting on day 1 counts the first month whole: 20 January to 5 March gives 2 months, not 1.
    DiferencaDatas(QDate(inicio.year(), inicio.month(), 1), fim, anos, meses, dias);
    if (anos > 0) {
        QString out = QString::number(anos) + QStringLiteral(" anos");
        if (meses > 0)
            out += QStringLiteral(" e ") + QString::number(meses) + QStringLiteral(" meses");
        return out;
    }
    if (meses > 0)
        return QString::number(meses) + QStringLiteral(" meses");
    return {};
}

QString CalculaIdade(const QDate& nascimento, const QDate& referencia)
{
    int idade = referencia.year() - nascimento.year();
    // Someone born on 29 February turns a year older on 1 March in common years.
    if (referencia.month() < nascimento.month()
        || (referencia.month() == nascimento.month() && referencia.day() < nascimento.day()))
        --idade;
    return QString::number(idade);
}

bool DataVazia(const QString& texto)
{
    // Trimming reduces an empty date mask to "/  /".
    const QString t = texto.trimmed();
    return t.isEmpty() || t == QLatin1String("/  /");
}

void AcertaRelogio(const QDate& data, const QTime& hora)
{
    if (!data.isValid() || !hora.isValid())
        return;
    qv::sys::Clock::setLocalTime(QDateTime(data, hora));
}

double CalculaValorExame(double qtdCustoOperacional, double qtdPorte, double valorPorte)
{
    return valorPorte * qtdPorte + qtdCustoOperacional * 15.15;
}

double CalculaValorExameFilme(
    bool filme, double qtdFilme, double qtdCustoOperacional, double qtdPorte, double valorPorte)
{
    // With porte 2 at 10, operating cost 2 and film 1: 20 + 30.3 + 21.7 = 72.
    double valor = CalculaValorExame(qtdCustoOperacional, qtdPorte, valorPorte);
    if (filme)
        valor += qtdFilme * 21.7;
    return valor;
}
