#pragma once
// Our NFS-e component for the national municipal layout ABRASF 2.02: a list of
// notes filled by the caller or loaded from a saved XML file, the batch of RPS
// signed with the A1 certificate and sent over SOAP 1.1 and HTTPS (the
// certificate as TLS client certificate, the service's certificate verified,
// TLS 1.2 or later), the consultation of a batch and of an RPS, the
// cancellation of a note, the DANFSe through the report engine, and status
// changes for progress texts.
//
// Where things come from: the service address from the municipality INI
// ("Cidades.ini": the municipality's provider and, optionally, its own
// addresses) and the provider INI ("<provider>.ini": layout version and the
// address per environment); the layout's schema from the schema folder. The
// messages exchanged are saved under the save folder; the signed RPS as
// "<number><series>-rps.xml" under the RPS folder and the note as
// "<note number><series>-nfse.xml" under the NFS-e folder, each in a subfolder
// named by the year and month of the RPS's or the note's date ("202103") when
// SepararPorMes is on.
#include "finance/nfse/componente/abrasf.h"
#include "platform/sys/error.h"

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

namespace qv::data {
class TClientDataSet;
}

namespace qv::finance::nfse::componente {

class ENFSeException : public qv::sys::Error {
public:
    using qv::sys::Error::Error;
};

enum TpcnTipoAmbiente { taProducao, taHomologacao };
enum TStatusNFSe {
    stNFSeIdle,
    stNFSeRecepcao,
    stNFSeConsultaSituacao,
    stNFSeConsulta,
    stNFSeCancelamento,
    stNFSeImprimir,
};

// The ambient's letter: "H" homologation, "P" production (first letter, exact
// case); anything else leaves `padrao`.
TpcnTipoAmbiente AmbienteDaLetra(const QString& texto, TpcnTipoAmbiente padrao);

// A file name part taken from the server's data (RPS number, series, note
// number): refused with ENFSeException when empty, over 40 characters, or
// holding a separator, "..", a control or a character a file name cannot hold.
QString ParteNomeArquivo(const QString& parte, const QString& oQue);

// The folder prefix used as it is, followed by the year and month of `data` when the
// month subfolders are on, then the separator: "/x/NFSe/" gives
// "/x/NFSe/202103/", "/x/NFSe" gives "/x/NFSe202103/".
QString PastaDoMes(const QString& prefixo, const QDateTime& data, bool porMes);

struct TConfigMunicipio {
    int codigo = 0;
    QString nome, uf, provedor, versao;
    QString urlHomologacao, urlProducao;
};

struct TConfiguracoes {
    struct {
        QString NumeroSerie; // a store certificate; not supported here
        QByteArray Senha;
        QString ArquivoPFX;
    } Certificados;
    struct {
        QString PathNFSe, PathRPS, PathSalvar, PathSchemas;
        bool SepararPorMes = false;
        bool Salvar = false;
    } Arquivos;
    struct {
        int AguardarConsultaRet = 0;
        bool AjustaAguardaConsultaRet = true;
        int IntervaloTentativas = 5000;
        int Tentativas = 5;
        QString UF = QStringLiteral("SP");
        bool Salvar = false;
        TpcnTipoAmbiente Ambiente = taHomologacao;
        int TimeOut = 25000;
        QString QuebradeLinha = QStringLiteral("|");
    } WebServices;
    struct TGeral {
        QString PathIniCidades, PathIniProvedor;
        int CodigoMunicipio = 0;
        bool ConsultaAposEnvio = false;
        struct {
            QString CNPJ, InscMun, RazSocial;
        } Emitente;
        TConfigMunicipio Municipio; // what SetConfigMunicipio read
    } Geral;
};

struct TNotaFiscal {
    TDocNFSe NFSe;
    QByteArray XMLRps; // the signed RPS
    QByteArray XMLNFSe; // the note as the service gave it
    QString ArquivoRps, ArquivoNFSe; // where they were saved or loaded from
};

class TNotasFiscais {
public:
    TNotaFiscal& Add();
    void Clear() { m_notas.clear(); }
    int Count() const { return int(m_notas.size()); }
    TNotaFiscal& Items(int i) { return m_notas[i]; }
    const TNotaFiscal& Items(int i) const { return m_notas[i]; }
    // Loads a saved RPS ("-rps.xml") or note ("-nfse.xml") file; raises
    // ENFSeException naming the file when it is missing or cannot be read.
    TNotaFiscal& LoadFromFile(const QString& arquivo);

private:
    QList<TNotaFiscal> m_notas;
};

// The DANFSe printer: the note printed through a report template (docs/reports.md)
// with the datasets "dsNFSe" (one row) and the variables below.
struct TDANFSe {
    double MargemSuperior = 8, MargemInferior = 8, MargemEsquerda = 6, MargemDireita = 5.1; // mm
    int TamanhoFonte = 6;
    bool ExpandeLogoMarca = true;
    QString FormatoQuantidade = QStringLiteral(",0.00"), FormatoValorUnitario = QStringLiteral(",0.00");
    bool FormatarNumeroDocumentoNFSe = true;
    bool Cancelada = false;
    QString Logo; // the provider's logo file
    QString LogoPrefeitura; // the municipality's logo file, when there is one
    QString Relatorio; // the template file
    QString ArquivoPDF; // when set, the DANFSe goes to this PDF instead of the printer
    // When set, the notes' rows are written into this dataset (its fields made
    // anew) and the template reads it as "dsNFSe"; otherwise a dataset of the
    // printer's own.
    qv::data::TClientDataSet* DataSet = nullptr;
};

class TNFSeComponente {
public:
    TNFSeComponente();
    ~TNFSeComponente();
    TNFSeComponente(const TNFSeComponente&) = delete;
    TNFSeComponente& operator=(const TNFSeComponente&) = delete;

    TConfiguracoes Configuracoes;
    TNotasFiscais NotasFiscais;
    TDANFSe DANFSE;
    std::function<void()> OnStatusChange;
    TStatusNFSe Status() const { return m_status; }

    // Reads the municipality of Geral.CodigoMunicipio from the INI files into
    // Geral.Municipio; raises ENFSeException when it is not there.
    void SetConfigMunicipio();

    // What the last operation received.
    struct TRetorno {
        QString Protocolo;
        QString NumeroLote;
        QDateTime DataRecebimento;
        int Situacao = 0; // of a batch: 1 not received, 2 in process, 3 with errors, 4 processed
        QList<TMensagemRetorno> Mensagens;
        QDateTime DataHoraCancelamento;
        QString CodigoCancelamento, MotivoCancelamento;
        int StatusHttp = 0;
    } Retorno;
    // The messages of the last operation, one a line ("E10 - RPS já informado. Correção: ...").
    QString Mensagens() const;

    // Signs each note's RPS, builds and signs the batch, checks it against the
    // schema, sends it and keeps the protocol; with ConsultaAposEnvio, consults
    // the batch until it is processed (Tentativas times, IntervaloTentativas
    // apart) and takes the notes. False with the service's messages for a
    // refusal; raises ENFSeException for what stops the operation (certificate,
    // schema, transport, an answer that cannot be read).
    bool Enviar(const QString& lote, bool imprimir = false);
    bool ConsultarLoteRps(const QString& protocolo);
    // The note of an RPS: true with the note (its number, verification code, issue
    // date, whether cancelled) in the list's note of that RPS (added when missing).
    bool ConsultarNFSeporRps(const QString& numero, const QString& serie, int tipo, const QString& lote);
    // Cancels the first note of the list (its number and the issuer); the reason
    // code and text go with it and come back with the date and time.
    bool CancelarNFSe(const QString& codigo, const QString& motivo);
    // The DANFSe of every note of the list.
    void Imprimir();

    // The certificate's holder must be loaded once per operation; its password
    // is dropped when the component goes.
    void LiberaCertificado();

private:
    void SetStatus(TStatusNFSe s);
    struct Impl;
    Impl* d;
    TStatusNFSe m_status = stNFSeIdle;
};

} // namespace qv::finance::nfse::componente
