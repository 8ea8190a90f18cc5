// The provisional finance entries of one billing run (1,000 entries of ten items
// each by default, --size=N entries): the entries built from the run's rows and
// turned into the text of one GerarLancamentoProvisorio request, beside writing
// the same array of the same rows with QJsonDocument directly in the same run.
// Target: within 2x. Interleaved pairs (pairs.h), medians and verdicts.
#include "finance/lancamento/faturamentoexporta.h"
#include "platform/remote/wire.h"

#include "pairs.h"

#include <QCoreApplication>
#include <QJsonDocument>

#include <cstdio>

namespace {

using qv::data::Decimal;
using namespace qv::finance;

// One billing item in plain values, held apart from the entry classes so that both writers start
// from the same source.
struct ItemLinha {
    int chave;
    QString origem;
    // Money stays in whole cents, so the item values add up exactly; each side turns it into a
    // decimal number only when it writes.
    qint64 centavos;
};

struct Linha {
    QString observacao, numero;
    qint64 centavos;
    int empresa;
    QDateTime lancamento, vencimento;
    std::vector<ItemLinha> itens;
};

// Builds the same rows for the same n, without clock or random values, which is what lets main
// compare the two texts byte for byte.
std::vector<Linha> linhas(long n)
{
    std::vector<Linha> out;
    out.reserve(size_t(n));
    for (long i = 0; i < n; ++i) {
        Linha l;
        l.observacao = QStringLiteral("Faturamento de março, empresa %1").arg(i);
        l.numero = QStringLiteral("FAT-%1").arg(i);
        // Companies cycle through 1 to 50: row 49 gets 50 and row 50 starts again at 1.
        l.empresa = int(i % 50) + 1;
        l.lancamento = QDateTime(QDate(2026, 3, 10), QTime(14, 5));
        l.vencimento = QDateTime(QDate(2026, 4, 10), QTime(0, 0));
        // Item keys do not repeat across the run: row 3 holds keys 30 to 39. The values run from
        // 12345 to 12354 cents.
        for (int k = 0; k < 10; ++k)
            l.itens.push_back({int(i * 10 + k), QStringLiteral("ATENDIMENTO"), 12345 + k});
        // The total is summed from the items, so the two always agree: ten items give 10 * 12345 +
        // 45 = 123495 cents.
        l.centavos = 0;
        for (const ItemLinha& it : l.itens)
            l.centavos += it.centavos;
        out.push_back(std::move(l));
    }
    return out;
}

// The measured side: one heap object per entry and per item, filled through the setters, then
// turned into JSON by LancamentosJSON. The whole tree is freed on return, so its destruction
// counts in the time too.
QByteArray pelasEntradas(const std::vector<Linha>& ls)
{
    LancamentosProvisorios run;
    run.reserve(ls.size());
    for (const Linha& l : ls) {
        auto e = std::make_unique<TFaturamentoExporta>();
        e->SetObservacao(l.observacao);
        // The second argument is the number of decimal places: 123495 cents become 1234.95, the
        // number direto gets by dividing by 100.
        e->SetValor(Decimal(l.centavos, 2));
        // This literal, the one for the items and the other constants here must stay equal to
        // those in direto, or main stops at the comparison.
        e->SetAssina(QStringLiteral("17122026140500010000011"));
        e->SetDataVencimento(l.vencimento);
        e->SetLanTipo(QStringLiteral("R"));
        e->SetEmpCodigo(l.empresa);
        e->SetCliCodigo(1);
        e->SetDataLancamento(l.lancamento);
        e->SetLanOrigem(2);
        e->SetLanNumero(l.numero);
        TFaturamentoExporta::Itens itens;
        itens.reserve(l.itens.size());
        for (const ItemLinha& il : l.itens) {
            auto it = std::make_unique<TFaturamentoItem>();
            it->SetLaiChave1(il.chave);
            it->SetLaiOrigem(il.origem);
            it->SetLaiValor(Decimal(il.centavos, 2));
            it->SetAssina(QStringLiteral("17122026140500010000021"));
            itens.push_back(std::move(it));
        }
        // The entry takes over the items, and run then takes over the entry; nothing is copied or
        // left to free by hand.
        e->SetItens(std::move(itens));
        run.push_back(std::move(e));
    }
    return QJsonDocument(LancamentosJSON(run)).toJson(QJsonDocument::Compact);
}

// The baseline: the same array put together from Qt's JSON classes alone. It must also write the
// fields pelasEntradas never sets, with the values an untouched entry gives.
QByteArray direto(const std::vector<Linha>& ls)
{
    // An invalid date becomes the 1899-12-30 text. A valid one gets its Z appended without any
    // time zone conversion, so 14:05 on 10 March 2026 is written as 2026-03-10T14:05:00.000Z.
    const auto data = [](const QDateTime& d) {
        return d.isValid() ? d.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz")) + QLatin1Char('Z')
                           : QStringLiteral("1899-12-30T00:00:00.000Z");
    };
    QJsonArray a;
    for (const Linha& l : ls) {
        QJsonArray itens;
        for (const ItemLinha& il : l.itens)
            itens.append(QJsonObject{{QStringLiteral("laiChave1"), il.chave},
                {QStringLiteral("assina"), QStringLiteral("17122026140500010000021")},
                {QStringLiteral("laiOrigem"), il.origem}, {QStringLiteral("laiValor"), double(il.centavos) / 100},
                {QStringLiteral("laiCodigo"), 0}, {QStringLiteral("lanCodigo"), 0}});
        // QJsonObject keeps its keys sorted, so the order in which the fields are listed here does
        // not affect the comparison. The three dates without a source in the row go through data
        // as invalid ones.
        a.append(QJsonObject{{QStringLiteral("observacao"), l.observacao},
            {QStringLiteral("valor"), double(l.centavos) / 100},
            {QStringLiteral("assina"), QStringLiteral("17122026140500010000011")},
            {QStringLiteral("dataLiquidacao"), data(QDateTime())},
            {QStringLiteral("dataVencimento"), data(l.vencimento)}, {QStringLiteral("lanTipo"), QStringLiteral("R")},
            {QStringLiteral("empCodigo"), l.empresa}, {QStringLiteral("ccuCodigo"), 0},
            {QStringLiteral("cliCodigo"), 1}, {QStringLiteral("dataLancamento"), data(l.lancamento)},
            {QStringLiteral("catCodigo"), 0}, {QStringLiteral("ccoCodigo"), 0}, {QStringLiteral("cpCodigo"), 0},
            {QStringLiteral("lanOrigem"), 2}, {QStringLiteral("lanNumero"), l.numero}, {QStringLiteral("itens"), itens},
            {QStringLiteral("dataFimFat"), data(QDateTime())}, {QStringLiteral("dataInicioFat"), data(QDateTime())},
            {QStringLiteral("nucCodigo"), 0}, {QStringLiteral("qtdParcela"), 0}, {QStringLiteral("numParcela"), 0},
            {QStringLiteral("anexos"), QJsonValue(QJsonValue::Null)}});
    }
    return QJsonDocument(a).toJson(QJsonDocument::Compact);
}

} // namespace

int main(int argc, char** argv)
{
    const long n = qvbench::sizeArg(argc, argv, "QUILVANE_BENCH_LANCAMENTOS", 1000);
    QCoreApplication app(argc, argv);
    // The rows are built once, outside both timed functions, and are only read from here on.
    const std::vector<Linha> ls = linhas(n);
    // Both sides write the same text.
    if (pelasEntradas(ls) != direto(ls)) {
        // A ratio between different texts would mean nothing, so the run ends with 2 before any
        // timing; 1 is kept for a missed target.
        std::fprintf(stderr, "the two sides wrote different texts\n");
        return 2;
    }
    std::printf("%ld entries of ten items, %lld bytes of request\n", n, qlonglong(direto(ls).size()));
    const int pairs = qvbench::pairCount(9);
    const bool ok = qvbench::report("Entries to request text / QJsonDocument direct",
        qvbench::interleave([&] { (void)pelasEntradas(ls); }, [&] { (void)direto(ls); }, pairs), 2.0);
    return ok ? 0 : 1;
}
