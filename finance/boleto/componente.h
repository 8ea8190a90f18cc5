#pragma once
// Our boleto component: the bank and the beneficiary, the titles each numbered
// by the bank's rules as it is added (nosso número, barcode, linha digitável)
// and kept with the bank and beneficiary it was added under, so that one batch
// may hold the boletos of several accounts; and the batch's outputs through the report engine: the
// boleto page "Boleto.fr3" (one page per title: the payer's receipt above, the
// compensation slip with the barcode below) printed, previewed or written as a
// PDF. Bank logos are read from a folder of bitmaps named by the bank's code
// ("237.bmp").
#include "finance/boleto/bancos.h"
#include "platform/data/decimal.h"

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QVector>

#include <memory>

class QWidget;

namespace qv::report {
class Report;
class MemoryDataSet;
} // namespace qv::report

namespace qv::finance::boleto {

struct Beneficiario {
    QString agencia, agenciaDigito, bairro, cep, cidade, cnpjcpf, codigoCedente, codigoTransmissao, complemento, conta,
        contaDigito, convenio, logradouro, modalidade, nome, numero, telefone, uf;
};

struct TituloBoleto {
    QString localPagamento, numeroDocumento, especieDoc, nossoNumero, carteira, seuNumero, instrucao1, instrucao2;
    QDate vencimento, dataDocumento, dataMoraJuros, dataAbatimento;
    QDateTime dataProcessamento;
    QString sacadoNome, sacadoCNPJCPF, sacadoLogradouro, sacadoNumero, sacadoBairro, sacadoCidade, sacadoUF, sacadoCEP;
    bool aceite = false;
    // The component's currency: exact decimals of four places.
    qv::data::Decimal valorDocumento, valorAbatimento, valorMoraJuros;
    // The instructions printed on the boleto (the standard ones first).
    QStringList mensagens;
};

class Componente {
public:
    Componente();
    ~Componente();
    Componente(const Componente&) = delete;
    Componente& operator=(const Componente&) = delete;

    // The bank by its FEBRABAN code; raises BoletoError for a bank not supported.
    void setBanco(int codigo);
    const Banco* banco() const { return banco_; }
    Beneficiario& beneficiario() { return beneficiario_; }
    const Beneficiario& beneficiario() const { return beneficiario_; }
    // The folder of the bank logos (ends in a separator).
    void setPastaLogos(const QString& pasta) { pastaLogos_ = pasta; }
    const QString& pastaLogos() const { return pastaLogos_; }

    void limpaTitulos();
    // Numbers the title by the bank's rules and adds it; raises BoletoError
    // (naming the title's document number) when its numbers cannot be made.
    void adicionaTitulo(const TituloBoleto& titulo);
    // The standard instructions of a title: late interest from its date, the abatement.
    static void mensagensPadrao(TituloBoleto& titulo);
    int quantidade() const { return int(titulos_.size()); }
    const TituloBoleto& titulo(int i) const { return titulos_.at(i).titulo; }
    const NumerosBoleto& numeros(int i) const { return titulos_.at(i).numeros; }
    // The bank and beneficiary a title was added under.
    const Banco& bancoDe(int i) const { return *titulos_.at(i).banco; }
    const Beneficiario& beneficiarioDe(int i) const { return titulos_.at(i).beneficiario; }

    // The outputs of the titles added; each raises a qv::sys::Error with the
    // reason when nothing could be produced (no title, no bank, a page the
    // report engine could not build or a file it could not write).
    void gerarPDF(const QString& arquivo);
    QByteArray gerarPDF();
    // Prints through the printer dialog; false when the user cancelled it.
    bool imprimir(QWidget* parent = nullptr);
    void visualizar(QWidget* parent = nullptr);
    // The report of the titles, ready for an output (for callers with an output of their own).
    qv::report::Report& relatorio();

private:
    void preparaRelatorio();

    const Banco* banco_ = nullptr;
    Beneficiario beneficiario_;
    QString pastaLogos_;
    struct Entrada {
        const Banco* banco;
        Beneficiario beneficiario;
        TituloBoleto titulo;
        NumerosBoleto numeros;
    };
    QVector<Entrada> titulos_;
    std::unique_ptr<qv::report::Report> relatorio_;
    std::unique_ptr<qv::report::MemoryDataSet> dados_;
};

// "12.345.678/0001-90" for 14 digits, "123.456.789-01" for 11; anything else as given.
QString formataCNPJCPF(const QString& valor);
// "1.234,56" from a decimal (rounded to the cent).
QString formataValor(const qv::data::Decimal& valor);

} // namespace qv::finance::boleto
