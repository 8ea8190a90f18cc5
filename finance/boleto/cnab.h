#pragma once
// CNAB files exchanged with the banks: the remittance (the boletos to register)
// written in the account's bank layout, and the bank's return read back. One
// layout version per bank (docs/cnab.md): the FEBRABAN CNAB 240 (file header
// 0, batch header 1, segments P and Q, batch trailer 5, file trailer 9; the
// return's segments T and U) for 001, 033, 104, 748 and 756, the banks' own
// CNAB 400 (header 0, detail 1, trailer 9) for 237 and 341.
//
// Every amount is an exact decimal: the files carry cents as digits and are
// read back into decimals of two places, never through binary floating point.
// The reader takes the whole file in memory within a bound, checks every line's
// length and type before reading a field of it and reports each fault with its
// line number; it never reads past a line's end.
#include "finance/boleto/bancos.h"
#include "finance/boleto/componente.h"
#include "finance/boleto/titulo.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QVector>

#include <memory>
#include <vector>

namespace qv::finance::cnab {

enum class Layout { Cnab240, Cnab400 };

// What the bank reports for a boleto, across the banks' codes.
enum class Ocorrencia {
    Desconhecida,
    EntradaConfirmada,
    EntradaRejeitada,
    TransferenciaCarteira,
    // The seven liquidations that settle a title, in this order.
    Liquidado,
    LiquidadoAposBaixaOuNaoRegistro,
    LiquidadoEmCartorio,
    LiquidadoParcialmente,
    LiquidadoPorConta,
    LiquidadoSaldoRestante,
    LiquidadoSemRegistro,
    // Payments that do not settle: the on-line notice (the definitive
    // liquidation follows) and a cheque still to clear.
    LiquidadoOnLine,
    PagoEmChequeAguardandoCompensacao,
    PagamentoCancelado,
    Baixado,
    BaixaRejeitada,
    EmSer,
    AbatimentoConcedido,
    AbatimentoCancelado,
    DescontoConcedido,
    DescontoCancelado,
    VencimentoAlterado,
    ProtestoConfirmado,
    SustacaoProtesto,
    RemessaCartorio,
    RetiradaCartorio,
    ProtestadoBaixado,
    InstrucaoRejeitada,
    AlteracaoDados,
    AlteracaoRejeitada,
    DebitoTarifas,
    OcorrenciaPagador,
};

// True for the seven liquidations: the title is settled.
bool Liquida(Ocorrencia o);
// True for the liquidations that pay part of the title and leave the rest open.
bool LiquidaParcialmente(Ocorrencia o);
// "Liquidação", "Entrada rejeitada" ...
QString Descricao(Ocorrencia o);

// A bank's layout: its version and its tables of occurrence and rejection codes.
struct LayoutBanco {
    int banco = 0;
    Layout layout = Layout::Cnab240;
    QString nome; // "FEBRABAN CNAB 240 versão 08.7", "Bradesco CNAB 400"
    int tamanhoLinha() const { return layout == Layout::Cnab240 ? 240 : 400; }
};

// The layout of a FEBRABAN code; nullptr for a bank without one here.
const LayoutBanco* LayoutDoBanco(int banco);
QVector<int> BancosComLayout();

// The occurrence of a bank's code (and, in CNAB 240, of the first reason: a
// liquidation "por conta", "por saldo" or "em cartório" is told by it).
Ocorrencia OcorrenciaDoCodigo(int banco, const QString& codigo, const QString& motivos = QString());
// The code a bank writes for an occurrence (empty when its layout has none);
// in CNAB 240 with the reason that goes with it.
struct CodigoOcorrencia {
    QString codigo, motivo;
};
CodigoOcorrencia CodigoDaOcorrencia(int banco, Ocorrencia o);
// The descriptions of the reasons a line carries (pairs of digits), joined by "; ".
QString DescricaoMotivos(int banco, Ocorrencia o, const QString& motivos);

// A file the layout cannot hold or cannot read; the text names the line and the field.
class CnabError : public qv::sys::Error {
public:
    explicit CnabError(const QString& message) : Error(message, qv::sys::ErrorCategory::Validation) { }
};

// One boleto of a remittance: the title as the component took it and its numbers.
struct TituloRemessa {
    const boleto::TituloBoleto* titulo = nullptr;
    const boleto::NumerosBoleto* numeros = nullptr;
};

// The remittance of one account: lines of the bank's layout joined by CR LF,
// ASCII only (accents removed, letters in capitals). Raises CnabError for a
// bank without a layout, no title, or a value its fields cannot hold.
QByteArray EscreveRemessa(const boleto::Banco& banco, const boleto::Beneficiario& beneficiario,
    const QVector<TituloRemessa>& titulos, int numeroRemessa, const QDateTime& geracao);
// The remittance's file name: "REMESSA_<bank>_<yyyyMMdd>_<number>.REM".
QString NomeArquivoRemessa(int banco, int numeroRemessa, const QDate& data);

// The most a return file may be (5,000 titles fit in 3 MiB).
constexpr qint64 kTamanhoMaximoRetorno = qint64(64) << 20;

// The records of a return file for the account's bank; raises CnabError naming
// the line for a file of another bank or layout, a line too short or too
// long, a record out of place or a field that is not what the layout says.
// The beneficiary's settings tell the bank and how its nosso número reads.
std::vector<std::unique_ptr<TTitulo>> LeRetorno(
    const QByteArray& conteudo, int banco, const boleto::Beneficiario& beneficiario);
// The same from a file (bounded by kTamanhoMaximoRetorno).
std::vector<std::unique_ptr<TTitulo>> LeArquivoRetorno(
    const QString& arquivo, int banco, const boleto::Beneficiario& beneficiario);

// The sequence of a nosso número as the bank's field holds it (the digits of
// the printed form), without the convênio, the kind or the check digit: the
// number the server drew for the title.
QString SequenciaNossoNumero(int banco, const boleto::Beneficiario& beneficiario, const QString& campo);

// Text as the layouts take it: accents removed, capitals, ASCII only.
QString TextoCnab(const QString& s);

} // namespace qv::finance::cnab
