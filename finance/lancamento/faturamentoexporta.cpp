/*
 * Turns a billing run's provisional entries into JSON and sends them to the finance server in a
 * single call. Each entry serialises itself together with its items and attachments,
 * LancamentosJSON gathers the entries into one array, and EnviaLancamentosProvisorios posts it
 * over the main module's connection. GeraLancamentosProvisorios adds the message boxes, so code
 * that wants no dialog calls the sending function instead. An empty run counts as success in both
 * and does not touch the connection.
 */
#include "finance/lancamento/faturamentoexporta.h"

#include "core/datamodules/ArqMain.h"
#include "core/remote/proxies.h"
#include "core/util/mensagens.h"
#include "platform/remote/wire.h"

namespace qv::finance {

namespace {

using qv::data::Decimal;
using qv::data::RoundingMode;

// An amount rounded to the cent, as a JSON number.
QJsonValue valor(const Decimal& v)
{
    // Rounds while still decimal, halves away from zero: 1.005 gives 1.01 and -1.005 gives -1.01.
    // Converted to double first, 1.005 would fall just below the half and give 1.00.
    return v.rescaled(2, RoundingMode::HalfAwayFromZero).toDouble();
}

QJsonValue data(const QDateTime& v)
{
    return qv::remote::wire::wallClockZ(v);
}

// A JSON array of the objects, or null without elements.
template <typename T> QJsonValue lista(const std::vector<std::unique_ptr<T>>& elementos)
{
    if (elementos.empty())
        return QJsonValue(QJsonValue::Null);
    QJsonArray a;
    // Elements are dereferenced without a test, so the vector must hold no null pointers.
    for (const auto& e : elementos)
        a.append(e->ToJSON());
    return a;
}

} // namespace

QJsonObject TFaturamentoItem::ToJSON() const
{
    QJsonObject o;
    o.insert(QLatin1String("laiChave1"), FLaiChave1);
    o.insert(QLatin1String("assina"), FAssina);
    o.insert(QLatin1String("laiOrigem"), FLaiOrigem);
    o.insert(QLatin1String("laiValor"), valor(FLaiValor));
    o.insert(QLatin1String("laiCodigo"), FLaiCodigo);
    o.insert(QLatin1String("lanCodigo"), FLanCodigo);
    return o;
}

// Gives the field order that QJsonObject does not keep, as it sorts by key. The list is written by
// hand, so a member added to ToJSON must be added here too.
const QStringList& TFaturamentoItem::Chaves()
{
    static const QStringList c = {QStringLiteral("laiChave1"), QStringLiteral("assina"), QStringLiteral("laiOrigem"),
        QStringLiteral("laiValor"), QStringLiteral("laiCodigo"), QStringLiteral("lanCodigo")};
    return c;
}

void TFaturaAnexo::SetConteudo(const QByteArray& bytes)
{
    // Base64 output is plain ASCII, so Latin-1 loses nothing. Every 3 bytes become 4 characters: a
    // 3 MB file adds about 4 MB of text to the request.
    FFileBase64 = QString::fromLatin1(bytes.toBase64());
}

QJsonObject TFaturaAnexo::ToJSON() const
{
    QJsonObject o;
    o.insert(QLatin1String("fileName"), FFileName);
    o.insert(QLatin1String("fileBase64"), FFileBase64);
    return o;
}

const QStringList& TFaturaAnexo::Chaves()
{
    static const QStringList c = {QStringLiteral("fileName"), QStringLiteral("fileBase64")};
    return c;
}

QJsonObject TFaturamentoExporta::ToJSON() const
{
    QJsonObject o;
    o.insert(QLatin1String("observacao"), FObservacao);
    // Sent as the caller set it; it is not summed from the items' laiValor.
    o.insert(QLatin1String("valor"), valor(FValor));
    o.insert(QLatin1String("assina"), FAssina);
    o.insert(QLatin1String("dataLiquidacao"), data(FDataLiquidacao));
    o.insert(QLatin1String("dataVencimento"), data(FDataVencimento));
    o.insert(QLatin1String("lanTipo"), FLanTipo);
    o.insert(QLatin1String("empCodigo"), FEmpCodigo);
    o.insert(QLatin1String("ccuCodigo"), FCcuCodigo);
    o.insert(QLatin1String("cliCodigo"), FCliCodigo);
    o.insert(QLatin1String("dataLancamento"), data(FDataLancamento));
    o.insert(QLatin1String("catCodigo"), FCatCodigo);
    o.insert(QLatin1String("ccoCodigo"), FCcoCodigo);
    o.insert(QLatin1String("cpCodigo"), FCpCodigo);
    o.insert(QLatin1String("lanOrigem"), FLanOrigem);
    o.insert(QLatin1String("lanNumero"), FLanNumero);
    o.insert(QLatin1String("itens"), lista(FItens));
    o.insert(QLatin1String("dataFimFat"), data(FDataFimFat));
    o.insert(QLatin1String("dataInicioFat"), data(FDataInicioFat));
    o.insert(QLatin1String("nucCodigo"), FNucCodigo);
    o.insert(QLatin1String("qtdParcela"), FQtdParcela);
    o.insert(QLatin1String("numParcela"), FNumParcela);
    o.insert(QLatin1String("anexos"), lista(FAnexos));
    return o;
}

const QStringList& TFaturamentoExporta::Chaves()
{
    static const QStringList c = {QStringLiteral("observacao"), QStringLiteral("valor"), QStringLiteral("assina"),
        QStringLiteral("dataLiquidacao"), QStringLiteral("dataVencimento"), QStringLiteral("lanTipo"),
        QStringLiteral("empCodigo"), QStringLiteral("ccuCodigo"), QStringLiteral("cliCodigo"),
        QStringLiteral("dataLancamento"), QStringLiteral("catCodigo"), QStringLiteral("ccoCodigo"),
        QStringLiteral("cpCodigo"), QStringLiteral("lanOrigem"), QStringLiteral("lanNumero"), QStringLiteral("itens"),
        QStringLiteral("dataFimFat"), QStringLiteral("dataInicioFat"), QStringLiteral("nucCodigo"),
        QStringLiteral("qtdParcela"), QStringLiteral("numParcela"), QStringLiteral("anexos")};
    return c;
}

// Keeps the order of the run; an empty run gives an empty array, not null.
QJsonArray LancamentosJSON(const LancamentosProvisorios& lancamentos)
{
    QJsonArray a;
    for (const auto& l : lancamentos)
        a.append(l->ToJSON());
    return a;
}

RetornoLancamento EnviaLancamentosProvisorios(const LancamentosProvisorios& lancamentos)
{
    RetornoLancamento r;
    if (lancamentos.empty()) {
        r.ok = true;
        return r;
    }
    TsmFinanceiroClient proxy(dmArqMain->sqlDataSnap.DBXConnection());
    // The return value says whether the server took the run, and its text comes back through
    // r.texto.
    r.ok = proxy.GerarLancamentoProvisorio(LancamentosJSON(lancamentos), r.texto);
    return r;
}

bool GeraLancamentosProvisorios(const LancamentosProvisorios& lancamentos)
{
    // Tested here as well, because the sending function would answer ok without text and an empty
    // information box would appear.
    if (lancamentos.empty())
        return true;
    // An exception from the transport is not caught here: no box is shown and the caller has to
    // deal with it.
    const RetornoLancamento r = EnviaLancamentosProvisorios(lancamentos);
    if (r.ok)
        MsgInformacao(r.texto);
    else
        MensagemErro(r.texto, QStringLiteral("Documentos Provisórios"));
    return r.ok;
}

} // namespace qv::finance
