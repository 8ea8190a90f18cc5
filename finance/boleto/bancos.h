#pragma once
// The numbers of a boleto, bank by bank: the free field (campo livre) of the
// bank's published layout, the nosso número with its check digit as the bank
// prints it, the 44-digit barcode of the FEBRABAN layout with its general check
// digit and due-date factor, and the 47-digit linha digitável with the check
// digits of its fields. docs/boleto.md lists the banks and the layout each
// follows.
//
// Barcode (44 digits): bank (3), currency 9 (1), general check digit (1,
// module 11 over the other 43), due-date factor (4), value in cents (10), free
// field (25). The factor counts the days from 07/10/1997; it reached 9999 on
// 21/02/2025 and started again at 1000 on 22/02/2025, so it runs over a cycle
// of 9000 days.
#include "platform/data/decimal.h"
#include "platform/sys/error.h"

#include <QDate>
#include <QString>
#include <QVector>

namespace qv::finance::boleto {

// A boleto the bank's rules cannot number: the text names the bank and the value.
class BoletoError : public qv::sys::Error {
public:
    explicit BoletoError(const QString& message) : Error(message, qv::sys::ErrorCategory::Validation) { }
};

// What a bank needs to number one boleto: the beneficiary's account and the title.
struct DadosBoleto {
    QString agencia, agenciaDigito, conta, contaDigito, codigoCedente, convenio, modalidade, carteira;
    QString nossoNumero; // the sequence drawn for the title (digits)
    QDate vencimento, documento;
    qv::data::Decimal valor; // reais
};

// The numbers of one boleto.
struct NumerosBoleto {
    QString nossoNumero; // as printed, with its check digit ("09/00000000123-P")
    QString agenciaCodigo; // the "Agência / Código do Beneficiário" box
    QString carteira; // as printed
    QString campoLivre; // 25 digits
    QString codigoBarras; // 44 digits
    QString linhaDigitavel; // "AAABC.CCCCX CCCCC.CCCCCY CCCCC.CCCCCZ K UUUUVVVVVVVVVV"
    int fator = 0;
};

// A bank the component issues boletos for.
class Banco {
public:
    virtual ~Banco() = default;
    int codigo() const { return codigo_; }
    const QString& nome() const { return nome_; }
    // The bank's code with its check digit, as printed in the boleto's header ("237-2").
    QString codigoComDigito() const;
    // The standard portfolio when the account names none.
    const QString& carteiraPadrao() const { return carteiraPadrao_; }
    // The numbers of a boleto; raises BoletoError for what the layout cannot hold.
    NumerosBoleto numera(const DadosBoleto& dados) const;

protected:
    Banco(int codigo, QString digito, QString nome, QString carteiraPadrao)
        : codigo_(codigo),
          digito_(std::move(digito)),
          nome_(std::move(nome)),
          carteiraPadrao_(std::move(carteiraPadrao))
    {
    }
    // Fills nossoNumero, agenciaCodigo, carteira and campoLivre.
    virtual void campoLivre(const DadosBoleto& dados, NumerosBoleto& n) const = 0;
    // The digits of a value, at most `max` of them, padded with zeros to `tamanho`;
    // raises naming `oque` when there are more digits than the layout holds.
    QString digitos(const QString& valor, int tamanho, const QString& oque, bool obrigatorio = true) const;

private:
    int codigo_;
    QString digito_, nome_, carteiraPadrao_;
};

// The bank of a FEBRABAN code; nullptr for a bank the component does not issue for.
const Banco* bancoPorCodigo(int codigo);
// The codes of the banks the component issues for, in ascending order.
QVector<int> bancosSuportados();
// "O banco 999 não é suportado na emissão de boletos ..." (the list of supported codes).
QString mensagemBancoNaoSuportado(int codigo);

// The due-date factor of a date (1000..9999); raises BoletoError before 03/07/2000.
int fatorVencimento(const QDate& vencimento);
// The module-10 check digit (weights 2, 1 from the right; products over 9 add their digits).
int modulo10(const QString& digitos);
// The weighted sum of module 11: weights 2..pesoMaximo from the right, starting again after it.
int somaModulo11(const QString& digitos, int pesoMaximo = 9);
// The 44 digits of the barcode from its parts; raises for a value over 99.999.999,99.
QString codigoBarras(int banco, int fator, const qv::data::Decimal& valor, const QString& campoLivre);
// The linha digitável of a barcode, formatted with its dots and blanks.
QString linhaDigitavel(const QString& codigoBarras);

} // namespace qv::finance::boleto
