#pragma once
// The provisional finance entry: one title a billing run wants in the finance
// module ("Documentos Provisórios"), with the billed records and the attached
// files, and the call that sends a whole run to the finance server at once
// (TsmFinanceiro.GerarLancamentoProvisorio). Receivables ("R") come from the
// billing preview of the companies, payables ("P") from the provider and
// partner billing; the callers fill the fields.
//
// JSON form (ToJSON): one member per field, named after it without the leading
// F and with its first letter in lower case ("laiChave1", "ccoCodigo"); nothing
// is left out (an empty text is "", zero is 0, an array without elements null);
// amounts are JSON numbers of the exact decimal rounded to the cent; date-times
// are the wall-clock time with milliseconds and "Z" appended, without
// conversion ("2021-03-10T14:05:00.000Z"), a date never set the zero date
// "1899-12-30T00:00:00.000Z". Qt's JSON objects keep their members by name; the
// server reads them by name.
#include "platform/data/decimal.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonObject>
#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

namespace qv::finance {

// One billed record of an entry.
class TFaturamentoItem {
public:
    int LaiChave1() const { return FLaiChave1; }
    void SetLaiChave1(int v) { FLaiChave1 = v; }
    const QString& Assina() const { return FAssina; }
    void SetAssina(const QString& v) { FAssina = v; }
    // The table that holds the billed record.
    const QString& LaiOrigem() const { return FLaiOrigem; }
    void SetLaiOrigem(const QString& v) { FLaiOrigem = v; }
    const qv::data::Decimal& LaiValor() const { return FLaiValor; }
    void SetLaiValor(const qv::data::Decimal& v) { FLaiValor = v; }
    int LaiCodigo() const { return FLaiCodigo; }
    void SetLaiCodigo(int v) { FLaiCodigo = v; }
    int LanCodigo() const { return FLanCodigo; }
    void SetLanCodigo(int v) { FLanCodigo = v; }

    QJsonObject ToJSON() const;
    // The members of ToJSON, in field order.
    static const QStringList& Chaves();

private:
    int FLaiChave1 = 0;
    QString FAssina;
    QString FLaiOrigem;
    qv::data::Decimal FLaiValor;
    int FLaiCodigo = 0;
    int FLanCodigo = 0;
};

// One attached file: its name without folder and its whole content.
class TFaturaAnexo {
public:
    const QString& FileName() const { return FFileName; }
    void SetFileName(const QString& v) { FFileName = v; }
    // Standard Base64 (RFC 4648, with padding, one line).
    const QString& FileBase64() const { return FFileBase64; }
    void SetFileBase64(const QString& v) { FFileBase64 = v; }
    // The file's bytes, encoded.
    void SetConteudo(const QByteArray& bytes);

    QJsonObject ToJSON() const;
    static const QStringList& Chaves();

private:
    QString FFileName;
    QString FFileBase64;
};

// One provisional title. It owns its items and attachments.
class TFaturamentoExporta {
public:
    using Itens = std::vector<std::unique_ptr<TFaturamentoItem>>;
    using Anexos = std::vector<std::unique_ptr<TFaturaAnexo>>;

    const QString& Observacao() const { return FObservacao; }
    void SetObservacao(const QString& v) { FObservacao = v; }
    const qv::data::Decimal& Valor() const { return FValor; }
    void SetValor(const qv::data::Decimal& v) { FValor = v; }
    const QString& Assina() const { return FAssina; }
    void SetAssina(const QString& v) { FAssina = v; }
    const QDateTime& DataLiquidacao() const { return FDataLiquidacao; }
    void SetDataLiquidacao(const QDateTime& v) { FDataLiquidacao = v; }
    const QDateTime& DataVencimento() const { return FDataVencimento; }
    void SetDataVencimento(const QDateTime& v) { FDataVencimento = v; }
    // "R" receivable, "P" payable.
    const QString& LanTipo() const { return FLanTipo; }
    void SetLanTipo(const QString& v) { FLanTipo = v; }
    // The debtor company of a receivable; the provider or partner of a payable.
    int EmpCodigo() const { return FEmpCodigo; }
    void SetEmpCodigo(int v) { FEmpCodigo = v; }
    int CcuCodigo() const { return FCcuCodigo; }
    void SetCcuCodigo(int v) { FCcuCodigo = v; }
    int CliCodigo() const { return FCliCodigo; }
    void SetCliCodigo(int v) { FCliCodigo = v; }
    const QDateTime& DataLancamento() const { return FDataLancamento; }
    void SetDataLancamento(const QDateTime& v) { FDataLancamento = v; }
    int CatCodigo() const { return FCatCodigo; }
    void SetCatCodigo(int v) { FCatCodigo = v; }
    int CcoCodigo() const { return FCcoCodigo; }
    void SetCcoCodigo(int v) { FCcoCodigo = v; }
    int CpCodigo() const { return FCpCodigo; }
    void SetCpCodigo(int v) { FCpCodigo = v; }
    // 2 company billing, 1 provider or partner billing.
    int LanOrigem() const { return FLanOrigem; }
    void SetLanOrigem(int v) { FLanOrigem = v; }
    const QString& LanNumero() const { return FLanNumero; }
    void SetLanNumero(const QString& v) { FLanNumero = v; }
    const Itens& ItensFaturados() const { return FItens; }
    void SetItens(Itens v) { FItens = std::move(v); }
    const QDateTime& DataFimFat() const { return FDataFimFat; }
    void SetDataFimFat(const QDateTime& v) { FDataFimFat = v; }
    const QDateTime& DataInicioFat() const { return FDataInicioFat; }
    void SetDataInicioFat(const QDateTime& v) { FDataInicioFat = v; }
    int NucCodigo() const { return FNucCodigo; }
    void SetNucCodigo(int v) { FNucCodigo = v; }
    int QtdParcela() const { return FQtdParcela; }
    void SetQtdParcela(int v) { FQtdParcela = v; }
    int NumParcela() const { return FNumParcela; }
    void SetNumParcela(int v) { FNumParcela = v; }
    Anexos& AnexosFatura() { return FAnexos; }
    const Anexos& AnexosFatura() const { return FAnexos; }
    void SetAnexos(Anexos v) { FAnexos = std::move(v); }

    QJsonObject ToJSON() const;
    static const QStringList& Chaves();

private:
    QString FObservacao;
    qv::data::Decimal FValor;
    QString FAssina;
    QDateTime FDataLiquidacao;
    QDateTime FDataVencimento;
    QString FLanTipo;
    int FEmpCodigo = 0;
    int FCcuCodigo = 0;
    int FCliCodigo = 0;
    QDateTime FDataLancamento;
    int FCatCodigo = 0;
    int FCcoCodigo = 0;
    int FCpCodigo = 0;
    int FLanOrigem = 0;
    QString FLanNumero;
    Itens FItens;
    QDateTime FDataFimFat;
    QDateTime FDataInicioFat;
    int FNucCodigo = 0;
    int FQtdParcela = 0;
    int FNumParcela = 0;
    Anexos FAnexos;
};

using LancamentosProvisorios = std::vector<std::unique_ptr<TFaturamentoExporta>>;

// The JSON array of a run's entries.
QJsonArray LancamentosJSON(const LancamentosProvisorios& lancamentos);

// What the server answered.
struct RetornoLancamento {
    bool ok = false;
    QString texto;
};

// Sends a run to the finance server (nothing when it is empty: ok, no text).
// A transport failure raises.
RetornoLancamento EnviaLancamentosProvisorios(const LancamentosProvisorios& lancamentos);

// Sends the run and shows the server's text: an information box when the server
// took it, an error box with its reason when it refused. Returns the server's
// result (true for an empty run, which sends nothing).
bool GeraLancamentosProvisorios(const LancamentosProvisorios& lancamentos);

} // namespace qv::finance
