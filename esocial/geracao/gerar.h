#pragma once
// TGerareSocial: the generator behind the eSocial management screen. For the
// event types the caller flags it reads the rows ticked in the eSocial data
// module, checks them, fills the program's event model (esocial/geracao/modelo),
// hands the model to the eSocial component, which writes the event files or
// sends the S-1060 batch, and asks the server to mark the sent rows as
// delivered. A business failure comes back as a text with a false result; a
// failure of the component (certificate, schema, transmission) raises.
#include <QJsonArray>
#include <QString>
#include <QStringList>

#include <memory>

class QObject;

namespace qv::esocial::modelo {
class TS1060Collection;
class TS2210Collection;
class TS2220Collection;
class TS2230Collection;
class TS2240Collection;
} // namespace qv::esocial::modelo

class TGerareSocial {
public:
    explicit TGerareSocial(QObject* owner = nullptr);
    ~TGerareSocial();
    TGerareSocial(const TGerareSocial&) = delete;
    TGerareSocial& operator=(const TGerareSocial&) = delete;

    // The session's núcleo and customer; stored for the caller.
    int NucCodigo() const { return FNucCodigo; }
    void SetNucCodigo(int v) { FNucCodigo = v; }
    int CliCodigo() const { return FCliCodigo; }
    void SetCliCodigo(int v) { FCliCodigo = v; }
    QString Dados() const { return FDados; }
    void SetDados(const QString& v) { FDados = v; }

    // Which event types to process; all false after construction.
    bool GerarEventoS1060() const { return FGerarEventoS1060; }
    void SetGerarEventoS1060(bool v) { FGerarEventoS1060 = v; }
    bool GerarEventoS2210() const { return FGerarEventoS2210; }
    void SetGerarEventoS2210(bool v) { FGerarEventoS2210 = v; }
    bool GerarEventoS2220() const { return FGerarEventoS2220; }
    void SetGerarEventoS2220(bool v) { FGerarEventoS2220 = v; }
    bool GerarEventoS2230() const { return FGerarEventoS2230; }
    void SetGerarEventoS2230(bool v) { FGerarEventoS2230 = v; }
    bool GerarEventoS2240() const { return FGerarEventoS2240; }
    void SetGerarEventoS2240(bool v) { FGerarEventoS2240 = v; }

    // Loads the ticked rows of the flagged types, writes their event files
    // (pGerarXML) or sends the S-1060 batch (pEnviarGoverno) with the certificate
    // file and its password, and marks the rows of an accepted send as
    // delivered. False with the reason in pRetorno; the component's failures
    // raise.
    bool Gerar(const QString& pCaminhoCertificado, const QString& pSenha, const QString& pCNPJTransmissor,
        const QString& pCNPJEmpresa, bool pEnviarGoverno, bool pGerarXML, QString& pRetorno);

    // The loaders of the flagged types in the order S-1060 ... S-2240; the
    // first failure ends the run with its text. Exceptions on the way become
    // the text.
    bool AlimentarComponente(QString& pRetorno);

    // The model the loaders fill (for the component step and the tests).
    qv::esocial::modelo::TS1060Collection& S1060() const { return *FS1060; }
    qv::esocial::modelo::TS2210Collection& S2210() const { return *FS2210; }
    qv::esocial::modelo::TS2220Collection& S2220() const { return *FS2220; }
    qv::esocial::modelo::TS2230Collection& S2230() const { return *FS2230; }
    qv::esocial::modelo::TS2240Collection& S2240() const { return *FS2240; }

private:
    bool CarregarS1060(QString& pRetorno);
    bool CarregarS2210(QString& pRetorno);
    bool CarregarS2220(QString& pRetorno);
    bool CarregarS2230(QString& pRetorno);
    bool CarregarS2240(QString& pRetorno);
    bool GerarEnviarACBr(const QString& pCaminhoCertificado, const QString& pSenha, bool pGerarXML, bool pEnviarGoverno,
        const QString& pCNPJEmpresa, const QString& pCNPJTransmissor);
    bool MarcarEntregueS1060();
    bool MarcarEntregueS2210();
    bool MarcarEntregueS2220();
    bool MarcarEntregueS2230();
    bool MarcarEntregueS2240();

    QObject* FOwner = nullptr;
    int FNucCodigo = 0;
    int FCliCodigo = 0;
    QString FDados;
    bool FGerarEventoS1060 = false;
    bool FGerarEventoS2210 = false;
    bool FGerarEventoS2220 = false;
    bool FGerarEventoS2230 = false;
    bool FGerarEventoS2240 = false;
    std::unique_ptr<qv::esocial::modelo::TS1060Collection> FS1060;
    std::unique_ptr<qv::esocial::modelo::TS2210Collection> FS2210;
    std::unique_ptr<qv::esocial::modelo::TS2220Collection> FS2220;
    std::unique_ptr<qv::esocial::modelo::TS2230Collection> FS2230;
    std::unique_ptr<qv::esocial::modelo::TS2240Collection> FS2240;
    // What the server is asked to mark: the row keys of S-1060 ... S-2230 as a
    // comma list, and the S-2240 rows by their codes and start date.
    QString FRegistrosS1060, FRegistrosS2210, FRegistrosS2220, FRegistrosS2230;
    QJsonArray FRegistrosS2240;
    // The S-2220 exams without their eSocial code, each once.
    QStringList FAvisos;

public:
    // The S-2220 exams the loader found without their eSocial procedure code
    // ("Exame Clínico não está com o codigo eSocial configurado", ...), each once.
    const QStringList& Avisos() const { return FAvisos; }
};
