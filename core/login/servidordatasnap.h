#pragma once
// The application server over the main data module: its connection
// sqlDataSnap (with the connection set-up before each connect; the module runs
// the version check after it), its session datasets and a TsmPrincipal proxy
// created for each call.
#include "core/login/servidor.h"
#include "platform/data/dataset.h"

#include <memory>

class TdmArqMain;

namespace qv::core {

class ServidorDataSnap final : public ServidorAplicacao {
public:
    // Installs the connection set-up, the customer code and the end request on
    // the module's seams.
    explicit ServidorDataSnap(TdmArqMain* modulo);
    ~ServidorDataSnap() override;

    TdmArqMain* dm;
    // The núcleo row of the main window's show step (the registry data module's
    // dataset, built from the catalog; kept here until that module exists).
    std::unique_ptr<qv::data::TClientDataSet> cdsConsNucleo;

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
    void TrocaLogoNucleo(const QByteArray& logo) override;

private:
    QHash<QString, NivelAcesso> m_niveis;
};

// The calculated addresses of the núcleo row: ENDERECOCOMPLETO (with the phone)
// and ENDERECOCOMPLETO2 (without it, " - " before the complement).
void cdsConsNucleoCalcFields(qv::data::TClientDataSet& ds);

} // namespace qv::core
