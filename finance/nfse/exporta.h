#pragma once
// The system's driver for municipal NFS-e web services: send one RPS, consult
// an RPS, cancel a note and print a note, each with a component of its own
// configured from the driver's properties and freed after the operation; the
// driver keeps the results of the last operation. `TDMNFSeACBr` carries the
// component and its DANFSe printer for one operation and turns the
// component's status changes into progress texts.
#include "finance/nfse/componente/componente.h"
#include "finance/nfse/nfse.h"

#include <QDateTime>
#include <QList>
#include <QObject>
#include <QString>

#include <functional>

namespace qv::finance::nfse {

using TProcStatus = std::function<void(const QString&)>;

// Printing, it is a report module ("dmNFSeACBr", main thread only): its dataset
// "cdsNFSe" holds the rows the DANFSe prints, which templates read as "dsNFSe".
class TDMNFSeACBr : public QObject {
public:
    TDMNFSeACBr();
    ~TDMNFSeACBr() override;
    componente::TNFSeComponente ACBrNFSe1;
    componente::TDANFSe& ACBrNFSeDANFSeFR1;
    qv::data::TClientDataSet* cdsNFSe;
    TProcStatus procStatus;

    // The component's status change: "Iniciando envio do RPS n" (reception),
    // "Consultando Status do RPS n" (consultations), "Aguardando resposta do
    // RPS n" otherwise; n is the RPS number of the last note of the list.
    void ACBrNFSe1StatusChange();
    // Registers the module for the report routines until it goes (printing only).
    void RegistraRelatorio();

private:
    bool m_registrado = false;
};

class TExportaACBr {
public:
    TExportaACBr() = default;
    ~TExportaACBr();

    QString cerSenha; // never kept past an operation that used it
    QString configPathIniCidades;
    QString arqPathRPS;
    QString configCodigoMunicipio;
    QString cerNumeroSerie;
    QString arqPathNFSe;
    QString arqPathSchemas;
    QString configPathIniProvedor;
    QString configAmbiente;
    QString arqPathSalvar;
    QString cerArquivoPFX;
    bool visDanfse = false;
    QString visProtocolo;
    QString visNumeroNFse;
    QDateTime retDataEmissao;
    QString cancelStatus;
    QDateTime cancelData;
    QString cancelMotivo, cancelCodigo;
    QString CNPJ, InscricaoMunicipal, RazaoSocial;
    bool cancelada = false;

    // The núcleo logo the main window wrote and the municipality's logo
    // ("Logo/LogoPrefeitura.jpg" beside the executable); settings for tests.
    QString logoNucleo;
    QString logoPrefeitura;
    // The web services' time-out; 0 keeps the component's (25000 ms).
    int tempoLimiteMs = 0;
    // When set, ImprimirNFSe writes the DANFSe to this PDF instead of the printer.
    QString arquivoPdfDanfse;

    // True with protocol, note number and the batch's reception time; false
    // with the service's messages (or the failure's) in pRetorno.
    bool EnviarNFSe(const QList<TNFSe>& pNotasFiscais, const TProcStatus& pProcStatus, QString& pRetorno);
    // Consults the RPS of the first note by its saved RPS file; raises when the
    // file is missing or the service cannot be reached.
    bool ConsultarNFSe(const QList<TNFSe>& pNotasFiscais, const TProcStatus& pProcStatus);
    // Cancels the note saved as "<pNumeroNFSe>-nfse.xml" in the month of pDataEmissao.
    bool CancelarNFSe(const QString& pCodigoCancelamento, const QString& pMotivoCancelamento,
        const QString& pNumeroNFSe, const QDateTime& pDataEmissao);
    bool ImprimirNFSe(const QString& pNotaFiscal, const QString& pSerie, const QString& pLote,
        const QString& pRelatorio, const QDateTime& pDataEmissao);

    // The messages of the last operation (what the service said).
    QString ultimasMensagens;

    // Applies the driver's properties to a component, in order: certificate,
    // files, web services, general settings (the municipality's provider read).
    void ConfigurarComponente(componente::TNFSeComponente& c);

private:
    void esqueceSenha();
};

} // namespace qv::finance::nfse
