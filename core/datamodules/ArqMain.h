#pragma once
// The main data module: the connection to the application server (sqlDataSnap),
// one provider connection and one broker per server class with providers, the
// session datasets (built from the dataset catalog), the spell checker of the
// memo editors, the version check after each connect, the connection check and
// the writer of the TLS libraries.
//
// One process-wide instance, dmArqMain, created without owner at start-up.
//
// Installation settings (no built-in values): the DataSnap authentication user and
// password come from the environment variables QUILVANE_DATASNAP_USUARIO and
// QUILVANE_DATASNAP_SENHA; QUILVANE_DATASNAP_TIMEOUT gives the call time-out in ms.
//
// Resources it writes out: ":/quilvane/DIC_PT_BR", ":/quilvane/AFF_PT_BR" (the
// dictionary, resources/dicionario), ":/quilvane/Atualizador" (the updater built from
// updater/, carried through resources/atualizador), ":/quilvane/libeay32" and
// ":/quilvane/ssleay32" (Windows only).

#include "core/datamodules/corretor.h"
#include "core/datamodules/modulodados.h"
#include "platform/data/dataset.h"
#include "platform/remote/connection.h"

#include <QObject>
#include <QString>

#include <functional>

namespace qv::catalog {
class Catalog;
}

class TdmArqMain : public TModuloDados {
    Q_OBJECT
public:
    // catalog: the dataset catalog (nullptr: the one built into the program).
    explicit TdmArqMain(QObject* owner = nullptr, const qv::catalog::Catalog* catalog = nullptr);
    ~TdmArqMain() override;

    qv::remote::TSQLConnection sqlDataSnap;

    qv::remote::TDSProviderConnection dscPrincipal, dscCadastro, dscAdmEmpresa, dscConsulta, dscFinanceiro, dscClinico,
        dscTecCadastro, dscAnaliseRisco, dscPCMSO, dsceSocial, dscComercial;
    qv::remote::TConnectionBroker cbPrincipal, cbCadastro, cbAdmEmpresa, cbConsulta, cbFinanceiro, cbClinico,
        cbTecCadastro, cbAnaliseRisco, cbPCMSO, cbeSocial, cbComercial;

    qv::data::TClientDataSet* cdsControleNivelAcesso = nullptr;
    qv::data::TClientDataSet* cdsUsuNucleo = nullptr;
    qv::data::TClientDataSet* cdsUsuPAtendimento = nullptr; // nested in cdsUsuNucleo
    qv::data::TClientDataSet* cdsRelatorio = nullptr;
    qv::data::TClientDataSet* cdsAutUsuHistorico = nullptr;
    qv::data::TClientDataSet* cdsNucArquivos = nullptr;
    qv::data::TDataSource* dsUsuNucleo = nullptr;
    qv::data::TDataSource* dsUsuPAtendimento = nullptr;
    qv::data::TDataSource* dsAutUsuHistorico = nullptr;
    qv::data::TDataSource* dsNucArquivo = nullptr;

    TSpellChecker dxSpellChecker1;

    // A broker or provider connection by its component name ("cbPrincipal"); nullptr when unknown.
    qv::remote::TConnectionBroker* Broker(const QString& name);
    qv::remote::TDSProviderConnection* ProviderConnection(const QString& name);

    // Event handlers.
    void DataModuleCreate();
    void sqlDataSnapBeforeConnect(qv::remote::TSQLConnection* sender);
    void sqlDataSnapAfterConnect(qv::remote::TSQLConnection* sender);
    void dxSpellChecker1CheckAsYouTypeStart(QObject* Sender, QWidget* AControl, bool& AAllow);

    void ConfiguraCorretorOrtografico();
    // Starts writing and loading the dictionary on a worker thread.
    void IniciaCorretorOrtografico();
    // Off: the module's creation leaves the dictionary to whoever created it
    // (the program's start loads it once the login is done).
    static bool& CorretorAoCriar();
    void VerificaAtualizacao();
    // The file name the updater is written under beside the executable:
    // "Atualizador.exe" on Windows, "Atualizador" where programs have no extension.
    static QString ArquivoAtualizador();

    // --- seams set at start-up (and by tests) -------------------------------
    // The connection set-up run before every connect (settings and provisioning).
    std::function<void(qv::remote::TSQLConnection&)> ConfiguraConexao;
    // The session's customer code (no version check while it is 0 or below).
    std::function<int()> CodigoCliente;
    // Asks the program to end (the default quits once the main loop runs).
    std::function<void()> EncerraPrograma;
    // The executable's folder, file name and version.
    QString PastaExecutavel;
    QString NomeExecutavel;
    std::function<QString()> VersaoDoExecutavel;
};

extern TdmArqMain* dmArqMain;

// Pings the server; on an error closes and reopens sqlDataSnap and tries again,
// three attempts at most, then returns without a word. An error of the reopen
// reaches the caller.
void VerificaConexao();

class TQuilvaneResource {
public:
    // Writes the TLS libraries the platform needs beside the executable, each only
    // when missing (none on Linux and macOS, where the system's libraries serve);
    // a failure to write one is ignored and does not stop the other.
    static void ExtrairResourceOpenSSL();

    struct Biblioteca {
        QString arquivo; // "libeay32.dll"
        QString recurso; // ":/quilvane/libeay32"
    };
    // The libraries of this platform (tests put their own).
    static QVector<Biblioteca>& Bibliotecas();
    static QString& Pasta(); // empty: the executable's folder
};
