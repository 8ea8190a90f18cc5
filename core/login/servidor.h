#pragma once
// What the login, the main window and the reconnection ask of the application
// server: the connection, the TsmPrincipal methods of the login path and the
// session datasets (access levels, the user's núcleos and posts, the núcleo row).
// One process-wide instance; the program uses the DataSnap connection
// (ServidorDataSnap), tests may put a fake in place.
#include <QByteArray>
#include <QDateTime>
#include <QHash>
#include <QJsonValue>
#include <QList>
#include <QString>

namespace qv::core {

// One access-level row (permissions 0/1) of a screen code.
struct NivelAcesso {
    int Inclui = 0, Altera = 0, Exclui = 0, Visualiza = 0, Imprime = 0, Opera = 0;
};

struct PostoUsuario {
    int PatCodigo = 0;
    QString PatNome;
};

struct NucleoUsuario {
    int NucCodigo = 0;
    QString RazaoSocial;
    QString Fantasia;
    QString CNPJ;
    int ProCodigo = 0; // 0 when empty
    QList<PostoUsuario> Postos;
};

// The núcleo row of the main window's show step.
struct DadosNucleo {
    bool Existe = false;
    QString RazaoSocial;
    QByteArray Logo; // NUCLOGO (JPEG), empty when none
};

class ServidorAplicacao {
public:
    virtual ~ServidorAplicacao() = default;

    // The connection (sqlDataSnap). Abre runs the set-up and, after the
    // connect, the version check.
    virtual bool Conectado() const = 0;
    virtual void Abre() = 0;
    virtual void Fecha() = 0;
    virtual QString HostName() const = 0;

    // TsmPrincipal
    virtual QJsonValue AutenticaUsuario(const QString& Login, const QString& Senha, int iTentativa, int iCliCOdigo,
        QString& pRetorno, bool& pBloqueado, bool& bAutentica)
        = 0;
    virtual bool AutenticarAPIQV(const QString& pUsuario, const QString& pSenha) = 0;
    virtual QDateTime AcertaDataHora() = 0;
    virtual void SessaoUsuarioIni(const QString& Login, const QString& Nucleo) = 0;
    virtual void SessaoUsuarioFim(const QString& Login, const QString& Nucleo) = 0;
    virtual void TrimAppMemorySize() = 0;
    virtual void TrocaSenha(int UsuCodigo, int NucCodigo, const QString& SenhaNova, const QString& Salt) = 0;
    virtual QString ValidaModulo(int NUCCODIGO, int EMPCODIGO, const QString& MODULO) = 0;
    virtual bool RealizaAtendimentoNucleo(int NucCodigo, int PatCodigo, QString& pRetorno) = 0;
    virtual bool ExisteSolicitacaoPendente(int pNucCodigo) = 0;

    // Session datasets
    // cdsControleNivelAcesso with GRUCODIGO; the rows by SRTCODIGO.
    virtual void AbreNiveisAcesso(int GruCodigo) = 0;
    virtual const QHash<QString, NivelAcesso>& NiveisAcesso() const = 0;
    // cdsUsuNucleo with CLICODIGO and USUCODIGO (with the nested posts).
    virtual QList<NucleoUsuario> AbreNucleosUsuario(int CliCodigo, int UsuCodigo) = 0;
    // cdsConsNucleo with CLICODIGO, TIPOPARAMETRO = 1 and NUCCODIGO; a provider
    // error is raised to the caller.
    virtual DadosNucleo AbreNucleo(int CliCodigo, int NucCodigo) = 0;
    // Replaces the logo in the client's copy of the núcleo row (never sent).
    virtual void TrocaLogoNucleo(const QByteArray& logo) { (void)logo; }
};

// The instance in use (the program installs the DataSnap one at start-up).
ServidorAplicacao& Servidor();
bool TemServidor();
void DefineServidor(ServidorAplicacao* servidor);

// The screen code of a tag: eight digits with leading zeros.
QString CodigoTela(int tag);

} // namespace qv::core
