#pragma once
// The XML of the ABRASF 2.02 layout (namespace "http://www.abrasf.org.br/nfse.xsd"):
// the component's note, the RPS and batch documents, the consultation and
// cancellation requests, and the reading of the service's answers. Amounts are
// written from exact decimals with two places and rates with up to four,
// never through binary floating point.
#include "platform/data/decimal.h"

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>

namespace qv::finance::nfse::componente {

using qv::data::Decimal;

inline constexpr char kNamespaceAbrasf[] = "http://www.abrasf.org.br/nfse.xsd";
inline constexpr char kVersaoAbrasf[] = "2.02";
inline constexpr char kEsquemaAbrasf[] = "nfse-v2_02.xsd";

enum TnfseSituacaoTributaria { stRetencao, stNormal, stSubstituicao };
enum TTipoRps { trRPS = 1, trNFConjugada = 2, trCupom = 3 };

// The component's note: what is sent and what the service gives back.
struct TDocNFSe {
    struct {
        QString Numero, Serie;
        TTipoRps Tipo = trRPS;
    } IdentificacaoRps;
    QDateTime DataEmissao, DataEmissaoRps;
    QDate DataOptanteSimplesNacional;
    struct {
        QString Cnpj, InscricaoMunicipal, InscricaoEstadual;
        int cUF = 0;
    } Prestador;
    struct {
        QString RazaoSocial;
        struct {
            QString CpfCnpj, InscricaoMunicipal, InscricaoEstadual;
        } IdentificacaoTomador;
        struct {
            QString TipoLogradouro, Endereco, Numero, Complemento, Bairro, CEP, UF, CodigoMunicipio;
        } Endereco;
    } Tomador;
    struct {
        QString ItemListaServico, CodigoCnae, CodigoTributacaoMunicipio, Discriminacao, CodigoMunicipio;
        int CodigoPais = 0;
        int MunicipioIncidencia = 0;
        QString NumeroProcesso, Descricao, UFPrestacao;
        struct {
            Decimal ValorServicos, BaseCalculo, Aliquota, ValorIss, ValorDeducoes, ValorPis, ValorCofins, ValorInss,
                ValorIr, ValorCsll, OutrasRetencoes, DescontoCondicionado, DescontoIncondicionado, ValorLiquidoNfse;
            TnfseSituacaoTributaria IssRetido = stNormal;
        } Valores;
    } Servico;
    bool OptanteSimplesNacional = false;
    // Given back by the service.
    QString Numero, CodigoVerificacao, Protocolo;
    QDateTime DataEmissaoNfse, dhRecebimento;
    bool Cancelada = false;
    QDateTime DataCancelamento;
};

struct TMensagemRetorno {
    QString Codigo, Mensagem, Correcao;
};

// "12.50" from an amount (two places, half away from zero); "2.0000" from a
// rate (four places): the decimal's own digits.
QString TextoValor(const Decimal& v);
QString TextoAliquota(const Decimal& v);

// The Id of the RPS's declaration and of the batch.
QString IdRps(const TDocNFSe& n);

// <Rps> with its InfDeclaracaoPrestacaoServico (not signed).
QByteArray XmlRps(const TDocNFSe& n);
// <EnviarLoteRpsEnvio> around the signed RPS documents (their XML declaration dropped).
QByteArray XmlLote(const QString& numeroLote, const QString& cnpj, const QString& inscricaoMunicipal,
    const QList<QByteArray>& rpsAssinados);
QByteArray XmlConsultarLote(const QString& cnpj, const QString& im, const QString& protocolo);
QByteArray XmlConsultarNfseRps(
    const QString& numero, const QString& serie, int tipo, const QString& cnpj, const QString& im);
QByteArray XmlCancelarNfse(const QString& numeroNfse, const QString& cnpj, const QString& im,
    const QString& codigoMunicipio, const QString& codigoCancelamento, const QString& motivo);

// The SOAP 1.1 envelope of an ABRASF operation ("RecepcionarLoteRps", ...):
// the header and data messages as escaped text, as the layout's WSDL has them.
QByteArray EnvelopeAbrasf(const QString& operacao, const QByteArray& dados);
// The action of an operation.
QByteArray AcaoAbrasf(const QString& operacao);

// The service's answer: the output document of a SOAP answer (the text of
// "outputXML", or the response element itself), or the SOAP fault's text.
struct TRespostaSoap {
    QByteArray documento;
    QString falha; // the fault's faultstring when the answer is a SOAP fault
};
// Raises qv::sys::Error when the answer is not XML (read by the safe reader).
TRespostaSoap LeRespostaSoap(const QByteArray& corpo);

// The readings of the output documents. Each fills what it finds; the messages
// of ListaMensagemRetorno always.
struct TLeitura {
    QString NumeroLote, Protocolo;
    QDateTime DataRecebimento;
    int Situacao = 0;
    QList<TMensagemRetorno> Mensagens;
    QList<TDocNFSe> Notas; // CompNfse read (number, code, date, RPS identification, cancellation)
    QList<QByteArray> XmlNotas; // each CompNfse as a document of its own
    QDateTime DataHoraCancelamento;
    QString CodigoCancelamento, MotivoCancelamento;
};
TLeitura LeResposta(const QByteArray& documento);

// A saved RPS or note file read back into a note (raises qv::sys::Error).
TDocNFSe LeDocumento(const QByteArray& xml);

} // namespace qv::finance::nfse::componente
