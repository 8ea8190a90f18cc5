#pragma once
// The application server over the DataSnap connection: sqlDataSnap with the
// connection set-up before each connect and the version check after it, the
// provider connections and brokers of TsmPrincipal and TsmCadastro, the session
// datasets and the TsmPrincipal proxy, created for each call.
#include "core/login/servidor.h"
#include "platform/data/dataset.h"
#include "platform/remote/connection.h"

#include <functional>

namespace qv::core {

class ServidorDataSnap final : public ServidorAplicacao {
public:
    ServidorDataSnap();
    ~ServidorDataSnap() override;

    qv::remote::TSQLConnection sqlDataSnap;
    qv::remote::TDSProviderConnection dscPrincipal;
    qv::remote::TDSProviderConnection dscCadastro;
    qv::remote::TConnectionBroker cbPrincipal;
    qv::remote::TConnectionBroker cbCadastro;
    qv::data::TClientDataSet cdsControleNivelAcesso;
    qv::data::TClientDataSet cdsUsuNucleo;
    qv::data::TClientDataSet cdsConsNucleo;

    // Runs after each connect; by default the version check (VerificaAtualizacao).
    std::function<void()> AposConectar;
    // Starts the updater with the server's version (the updater hand-over);
    // without one an accepted update only ends the program.
    static std::function<void(const QString& versao)>& IniciaAtualizador();
    void VerificaAtualizacao();

    bool Conectado() const override;
    void Abre() override;
    void Fecha() override;
    QString HostName() const override;
    QJsonValue AutenticaUsuario(const QString& Login, const QString& Senha, int iTentativa, int iCliCOdigo,
                                QString& pRetorno, bool& pBloqueado, bool& bAutentica) override;
    bool AutenticarAPIQV(const QString& pUsuario, const QString& pSenha) override;
    QDateTime AcertaDataHora() override;
    void SessaoUsuarioIni(const QString& Login, const QString& Nucleo) override;
    void SessaoUsuarioFim(const QString& Login, const QString& Nucleo) override;
    void TrimAppMemorySize() override;
    void TrocaSenha(int UsuCodigo, int NucCodigo, const QString& SenhaNova, const QString& Salt) override;
    QString ValidaModulo(int NUCCODIGO, int EMPCODIGO, const QString& MODULO) override;
    bool RealizaAtendimentoNucleo(int NucCodigo, int PatCodigo, QString& pRetorno) override;
    bool ExisteSolicitacaoPendente(int pNucCodigo) override;
    void AbreNiveisAcesso(int GruCodigo) override;
    const QHash<QString, NivelAcesso>& NiveisAcesso() const override { return m_niveis; }
    QList<NucleoUsuario> AbreNucleosUsuario(int CliCodigo, int UsuCodigo) override;
    DadosNucleo AbreNucleo(int CliCodigo, int NucCodigo) override;

private:
    QHash<QString, NivelAcesso> m_niveis;
};

} // namespace qv::core
