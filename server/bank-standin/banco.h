#pragma once
// The bank's side of the boleto collection, for the tests and the demo: it
// reads a remittance (CNAB 240 of the FEBRABAN layout for 001, 033, 104, 748
// and 756; CNAB 400 of Bradesco and Itaú) and answers with the return file, per
// title the outcome the caller chooses (registered, liquidated with the paid
// amount, interest and credit date, partly paid, liquidated on-line, rejected
// with a reason), or a damaged file.
//
// It is written from the published layouts on its own, apart from the
// program's CNAB writer and reader, so that each checks the other: the tests
// read the program's remittances with LeRemessa.
#include <QByteArray>
#include <QDate>
#include <QString>
#include <QVector>

#include <functional>
#include <stdexcept>

namespace qv::standin::banco {

// A file the bank refuses: the text names the line.
class ArquivoInvalido : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

struct TituloRemessa {
    int linha = 0; // the line of its first record
    QString nossoNumero; // the field as written (digits)
    QString nossoNumeroDv; // CNAB 400: the check digit apart
    QString carteira;
    QString numeroDocumento, seuNumero;
    QDate vencimento, emissao, dataJuros;
    qint64 valorCentavos = 0, jurosDiaCentavos = 0, abatimentoCentavos = 0;
    QString especie, aceite, movimento;
    int tipoInscricao = 0;
    QString inscricao, nome, endereco, bairro, cep, cidade, uf;
};

struct Remessa {
    int banco = 0;
    int tamanho = 0; // 240 or 400
    qint64 numero = 0; // the file's sequence (0 where the layout has none)
    QDate geracao;
    QString inscricaoEmpresa, convenio, agencia, conta, contaDv, nomeEmpresa;
    QVector<TituloRemessa> titulos;
    qint64 totalCentavos = 0; // CNAB 240: the batch trailer's total
    int registros = 0; // the lines of the file
};

// Reads a remittance; raises ArquivoInvalido naming the line.
Remessa LeRemessa(const QByteArray& arquivo);

enum class Resultado { Registrado, Liquidado, LiquidadoParcial, LiquidadoOnLine, Rejeitado, Baixado };

struct Desfecho {
    Resultado resultado = Resultado::Liquidado;
    qint64 pagoCentavos = -1; // -1: the face value (plus the interest)
    qint64 jurosCentavos = 0;
    QDate credito; // invalid: the day after the file's date
    QString motivo = QStringLiteral("08"); // the reason of a rejection
};

// The code and reason a bank writes for an outcome; empty when its layout has
// no code for it (Bradesco has no partial liquidation, no layout here an on-line one).
struct Codigo {
    QString ocorrencia, motivo;
};
Codigo CodigoDoResultado(int banco, Resultado r);

// The return of a remittance, one record per title with its outcome; raises
// ArquivoInvalido for an outcome the bank's layout cannot write.
QByteArray GeraRetorno(const Remessa& remessa, const std::function<Desfecho(const TituloRemessa&, int)>& desfecho,
    const QDate& data, int numeroRetorno = 1);

enum class Dano { Truncado, LinhaCurta, ValorNaoNumerico, SemTrailer, OutroBanco };
// A return spoiled the way files arrive spoiled.
QByteArray Danifica(const QByteArray& retorno, Dano dano);

} // namespace qv::standin::banco
