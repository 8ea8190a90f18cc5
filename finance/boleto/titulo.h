#pragma once
// One boleto as the finance module hands it to the boleto chain (and as a bank's
// return file gives it back): the payer, the bank's nosso número, dates, values
// and instructions. Amounts are exact decimals in reais; the component turns
// them into its four-decimal currency once, when the title is fed to it.
#include "finance/boleto/sacado.h"
#include "platform/data/decimal.h"

#include <QDate>
#include <QDateTime>
#include <QString>

namespace qv::finance {

class TTitulo {
public:
    // The payer, owned by the title.
    TSacado& Sacado() { return FSacado; }
    const TSacado& Sacado() const { return FSacado; }
    const QString& NossoNumero() const { return FNossoNumero; }
    void SetNossoNumero(const QString& v) { FNossoNumero = v; }
    // 0 not accepted, any other value accepted.
    int Aceite() const { return FAceite; }
    void SetAceite(int v) { FAceite = v; }
    const QDate& DataDocumento() const { return FDataDocumento; }
    void SetDataDocumento(const QDate& v) { FDataDocumento = v; }
    const QDate& Vencimento() const { return FVencimento; }
    void SetVencimento(const QDate& v) { FVencimento = v; }
    const QDate& DataAbatimento() const { return FDataAbatimento; }
    void SetDataAbatimento(const QDate& v) { FDataAbatimento = v; }
    const QString& LocalPagamento() const { return FLocalPagamento; }
    void SetLocalPagamento(const QString& v) { FLocalPagamento = v; }
    const qv::data::Decimal& ValorDocumento() const { return FValorDocumento; }
    void SetValorDocumento(const qv::data::Decimal& v) { FValorDocumento = v; }
    const qv::data::Decimal& ValorAbatimento() const { return FValorAbatimento; }
    void SetValorAbatimento(const qv::data::Decimal& v) { FValorAbatimento = v; }
    const QString& Carteira() const { return FCarteira; }
    void SetCarteira(const QString& v) { FCarteira = v; }
    const QDateTime& DataProcessamento() const { return FDataProcessamento; }
    void SetDataProcessamento(const QDateTime& v) { FDataProcessamento = v; }
    const QString& Instrucao2() const { return FInstrucao2; }
    void SetInstrucao2(const QString& v) { FInstrucao2 = v; }
    const QString& EspecieDoc() const { return FEspecieDoc; }
    void SetEspecieDoc(const QString& v) { FEspecieDoc = v; }
    const QString& Instrucao1() const { return FInstrucao1; }
    void SetInstrucao1(const QString& v) { FInstrucao1 = v; }
    const QString& NumeroDocumento() const { return FNumeroDocumento; }
    void SetNumeroDocumento(const QString& v) { FNumeroDocumento = v; }
    // The beneficiary's own number: the title's code (LANCODIGO).
    const QString& SeuNumero() const { return FSeuNumero; }
    void SetSeuNumero(const QString& v) { FSeuNumero = v; }
    // Late-payment interest per day, in reais (see TdmArqFinanceiro::ValorMoraJuros).
    const qv::data::Decimal& ValorMoraJuros() const { return FValorMoraJuros; }
    void SetValorMoraJuros(const qv::data::Decimal& v) { FValorMoraJuros = v; }
    const QDate& DataMoraJuros() const { return FDataMoraJuros; }
    void SetDataMoraJuros(const QDate& v) { FDataMoraJuros = v; }
    // Return only: the bank reports the boleto as paid.
    bool BaixarTitulo() const { return FBaixarTitulo; }
    void SetBaixarTitulo(bool v) { FBaixarTitulo = v; }
    // Return only: the bank's occurrence text.
    const QString& DescricaoRetorno() const { return FDescricaoRetorno; }
    void SetDescricaoRetorno(const QString& v) { FDescricaoRetorno = v; }
    // Return only: what the payer paid (interest included), the interest, the
    // date the bank credits the amount and the date of the occurrence.
    const qv::data::Decimal& ValorPago() const { return FValorPago; }
    void SetValorPago(const qv::data::Decimal& v) { FValorPago = v; }
    const qv::data::Decimal& ValorJuros() const { return FValorJuros; }
    void SetValorJuros(const qv::data::Decimal& v) { FValorJuros = v; }
    const QDate& DataCredito() const { return FDataCredito; }
    void SetDataCredito(const QDate& v) { FDataCredito = v; }
    const QDate& DataOcorrencia() const { return FDataOcorrencia; }
    void SetDataOcorrencia(const QDate& v) { FDataOcorrencia = v; }
    // Return only: the bank's occurrence code as the file gives it, and whether
    // the liquidation pays part of the title and leaves the rest open.
    const QString& CodigoOcorrencia() const { return FCodigoOcorrencia; }
    void SetCodigoOcorrencia(const QString& v) { FCodigoOcorrencia = v; }
    bool LiquidacaoParcial() const { return FLiquidacaoParcial; }
    void SetLiquidacaoParcial(bool v) { FLiquidacaoParcial = v; }
    // Return only: the number of the file's line the record starts at.
    int LinhaArquivo() const { return FLinhaArquivo; }
    void SetLinhaArquivo(int v) { FLinhaArquivo = v; }

private:
    TSacado FSacado;
    QString FNossoNumero;
    int FAceite = 0;
    QDate FDataDocumento, FVencimento, FDataAbatimento;
    QString FLocalPagamento;
    qv::data::Decimal FValorDocumento, FValorAbatimento;
    QString FCarteira;
    QDateTime FDataProcessamento;
    QString FInstrucao2, FEspecieDoc, FInstrucao1, FNumeroDocumento, FSeuNumero;
    qv::data::Decimal FValorMoraJuros;
    QDate FDataMoraJuros;
    bool FBaixarTitulo = false;
    QString FDescricaoRetorno;
    qv::data::Decimal FValorPago, FValorJuros;
    QDate FDataCredito, FDataOcorrencia;
    QString FCodigoOcorrencia;
    bool FLiquidacaoParcial = false;
    int FLinhaArquivo = 0;
};

} // namespace qv::finance
