#include "core/login/servidordatasnap.h"

#include "core/config/configuracao.h"
#include "core/remote/proxies.h"
#include "core/session/aplicacao.h"
#include "core/session/sessao.h"
#include "core/util/arquivos.h"
#include "core/util/mensagens.h"
#include "platform/io/ini.h"

#include <QDir>
#include <QJsonObject>
#include <QFileInfo>

namespace qv::core {

namespace {

using qv::data::FieldType;

// The DataSnap authentication of the installation: CONFIG.INI [DATASNAP]
// USUARIO / SENHA, else the variables QUILVANE_DS_USUARIO / QUILVANE_DS_SENHA.
void credenciaisDataSnap(qv::remote::TSQLConnection& c)
{
    QString usuario = qEnvironmentVariable("QUILVANE_DS_USUARIO");
    QString senha = qEnvironmentVariable("QUILVANE_DS_SENHA");
    const QString config = QDir(PastaExecutavel()).filePath(QStringLiteral("CONFIG.INI"));
    if (QFileInfo::exists(config)) {
        const qv::io::IniFile ini(config);
        if (ini.contains(QStringLiteral("DATASNAP"), QStringLiteral("USUARIO"))) {
            usuario = ini.value(QStringLiteral("DATASNAP"), QStringLiteral("USUARIO"));
            senha = ini.value(QStringLiteral("DATASNAP"), QStringLiteral("SENHA"));
        }
    }
    c.DSAuthenticationUser = usuario;
    c.DSAuthenticationPassword = senha;
}

void reabre(qv::data::TClientDataSet& cds)
{
    cds.Close();
    cds.Open();
}

} // namespace

std::function<void(const QString&)>& ServidorDataSnap::IniciaAtualizador()
{
    static std::function<void(const QString&)> f;
    return f;
}

ServidorDataSnap::ServidorDataSnap()
{
    dscPrincipal.ServerClassName = QStringLiteral("TsmPrincipal");
    dscPrincipal.SQLConnection = &sqlDataSnap;
    dscCadastro.ServerClassName = QStringLiteral("TsmCadastro");
    dscCadastro.SQLConnection = &sqlDataSnap;
    cbPrincipal.Connection = &dscPrincipal;
    cbCadastro.Connection = &dscCadastro;

    cdsControleNivelAcesso.setObjectName(QStringLiteral("cdsControleNivelAcesso"));
    cdsControleNivelAcesso.SetRemoteServer(&cbPrincipal);
    cdsControleNivelAcesso.SetProviderName(QStringLiteral("dspControleNivelAcesso"));
    cdsControleNivelAcesso.Params().CreateParam(FieldType::Integer, QStringLiteral("GRUCODIGO"));

    cdsUsuNucleo.setObjectName(QStringLiteral("cdsUsuNucleo"));
    cdsUsuNucleo.SetRemoteServer(&cbPrincipal);
    cdsUsuNucleo.SetProviderName(QStringLiteral("dspUsuNucleo"));
    cdsUsuNucleo.Params().CreateParam(FieldType::Integer, QStringLiteral("CLICODIGO"));
    cdsUsuNucleo.Params().CreateParam(FieldType::Integer, QStringLiteral("USUCODIGO"));

    cdsConsNucleo.setObjectName(QStringLiteral("cdsConsNucleo"));
    cdsConsNucleo.SetRemoteServer(&cbCadastro);
    cdsConsNucleo.SetProviderName(QStringLiteral("dspConsNucleo"));
    cdsConsNucleo.Params().CreateParam(FieldType::Integer, QStringLiteral("CLICODIGO"));
    cdsConsNucleo.Params().CreateParam(FieldType::Integer, QStringLiteral("TIPOPARAMETRO"));
    cdsConsNucleo.Params().CreateParam(FieldType::Integer, QStringLiteral("NUCCODIGO"));

    sqlDataSnap.BeforeConnect = [](qv::remote::TSQLConnection* c) {
        ParametrosConexao p{c->HostName, c->CommunicationProtocol, c->Port};
        ConfiguraConexao(p);
        c->HostName = p.HostName;
        c->CommunicationProtocol = p.CommunicationProtocol;
        c->Port = p.Port;
        credenciaisDataSnap(*c);
    };
    AposConectar = [this] { VerificaAtualizacao(); };
    sqlDataSnap.AfterConnect = [this](qv::remote::TSQLConnection*) {
        if (AposConectar)
            AposConectar();
    };
}

ServidorDataSnap::~ServidorDataSnap()
{
    if (TemServidor() && &Servidor() == this)
        DefineServidor(nullptr);
}

void ServidorDataSnap::VerificaAtualizacao()
{
    TsmPrincipalClient proxy(sqlDataSnap.DBXConnection());
    QString versao;
    if (!proxy.VersaoServico(versao))
        return;
    const QString local = VersaoExecutavel();
    if (Sessao.CliCodigo <= 0)
        return;
    if (versao.compare(local, Qt::CaseInsensitive) == 0)
        return;
    if (MsgConfirma(QStringLiteral("Temos uma nova versão para você!") + QLatin1Char('\n')
                    + QStringLiteral("Deseja receber a atualização agora ?"))
        && IniciaAtualizador())
        IniciaAtualizador()(versao);
    Aplicacao::Terminate();
}

bool ServidorDataSnap::Conectado() const
{
    return sqlDataSnap.Connected();
}

void ServidorDataSnap::Abre()
{
    if (Aplicacao::Terminated())
        return;   // the program is ending: no further connect
    sqlDataSnap.Open();
}

void ServidorDataSnap::Fecha()
{
    sqlDataSnap.Close();
}

QString ServidorDataSnap::HostName() const
{
    return sqlDataSnap.HostName;
}

QJsonValue ServidorDataSnap::AutenticaUsuario(const QString& Login, const QString& Senha, int iTentativa,
                                              int iCliCOdigo, QString& pRetorno, bool& pBloqueado, bool& bAutentica)
{
    TsmPrincipalClient proxy(sqlDataSnap.DBXConnection());
    const QJsonValue v = proxy.AutenticaUsuario(Login, Senha, iTentativa, iCliCOdigo, pRetorno, pBloqueado, bAutentica);
    return v;   // a copy: the proxy's value dies with it
}

bool ServidorDataSnap::AutenticarAPIQV(const QString& pUsuario, const QString& pSenha)
{
    TsmPrincipalClient proxy(sqlDataSnap.DBXConnection());
    return proxy.AutenticarAPIQV(pUsuario, pSenha);
}

QDateTime ServidorDataSnap::AcertaDataHora()
{
    TsmPrincipalClient proxy(sqlDataSnap.DBXConnection());
    return proxy.AcertaDataHora();
}

void ServidorDataSnap::SessaoUsuarioIni(const QString& Login, const QString& Nucleo)
{
    TsmPrincipalClient proxy(sqlDataSnap.DBXConnection());
    proxy.SessaoUsuarioIni(Login, Nucleo);
}

void ServidorDataSnap::SessaoUsuarioFim(const QString& Login, const QString& Nucleo)
{
    TsmPrincipalClient proxy(sqlDataSnap.DBXConnection());
    proxy.SessaoUsuarioFim(Login, Nucleo);
}

void ServidorDataSnap::TrimAppMemorySize()
{
    TsmPrincipalClient proxy(sqlDataSnap.DBXConnection());
    proxy.TrimAppMemorySize();
}

void ServidorDataSnap::TrocaSenha(int UsuCodigo, int NucCodigo, const QString& SenhaNova, const QString& Salt)
{
    TsmPrincipalClient proxy(sqlDataSnap.DBXConnection());
    proxy.TrocaSenha(UsuCodigo, NucCodigo, SenhaNova, Salt);
}

QString ServidorDataSnap::ValidaModulo(int NUCCODIGO, int EMPCODIGO, const QString& MODULO)
{
    TsmPrincipalClient proxy(sqlDataSnap.DBXConnection());
    return proxy.ValidaModulo(NUCCODIGO, EMPCODIGO, MODULO);
}

bool ServidorDataSnap::RealizaAtendimentoNucleo(int NucCodigo, int PatCodigo, QString& pRetorno)
{
    TsmPrincipalClient proxy(sqlDataSnap.DBXConnection());
    return proxy.RealizaAtendimentoNucleo(NucCodigo, PatCodigo, pRetorno);
}

bool ServidorDataSnap::ExisteSolicitacaoPendente(int pNucCodigo)
{
    TsmPrincipalClient proxy(sqlDataSnap.DBXConnection());
    return proxy.ExisteSolicitacaoPendente(pNucCodigo);
}

void ServidorDataSnap::AbreNiveisAcesso(int GruCodigo)
{
    cdsControleNivelAcesso.Params().ParamByName(QStringLiteral("GRUCODIGO")).SetAsInteger(GruCodigo);
    reabre(cdsControleNivelAcesso);
    m_niveis.clear();
    for (cdsControleNivelAcesso.First(); !cdsControleNivelAcesso.Eof(); cdsControleNivelAcesso.Next()) {
        NivelAcesso n;
        n.Inclui = cdsControleNivelAcesso.FieldByName(QStringLiteral("NIVINCLUI"))->AsInteger();
        n.Altera = cdsControleNivelAcesso.FieldByName(QStringLiteral("NIVALTERA"))->AsInteger();
        n.Exclui = cdsControleNivelAcesso.FieldByName(QStringLiteral("NIVEXCLUI"))->AsInteger();
        n.Visualiza = cdsControleNivelAcesso.FieldByName(QStringLiteral("NIVVISUALIZA"))->AsInteger();
        n.Imprime = cdsControleNivelAcesso.FieldByName(QStringLiteral("NIVIMPRIME"))->AsInteger();
        n.Opera = cdsControleNivelAcesso.FieldByName(QStringLiteral("NIVOPERA"))->AsInteger();
        const QString codigo = cdsControleNivelAcesso.FieldByName(QStringLiteral("SRTCODIGO"))->AsString().trimmed();
        if (!m_niveis.contains(codigo))
            m_niveis.insert(codigo, n);
    }
    cdsControleNivelAcesso.First();
}

QList<NucleoUsuario> ServidorDataSnap::AbreNucleosUsuario(int CliCodigo, int UsuCodigo)
{
    cdsUsuNucleo.Params().ParamByName(QStringLiteral("CLICODIGO")).SetAsInteger(CliCodigo);
    cdsUsuNucleo.Params().ParamByName(QStringLiteral("USUCODIGO")).SetAsInteger(UsuCodigo);
    reabre(cdsUsuNucleo);
    QList<NucleoUsuario> lista;
    for (cdsUsuNucleo.First(); !cdsUsuNucleo.Eof(); cdsUsuNucleo.Next()) {
        NucleoUsuario n;
        n.NucCodigo = cdsUsuNucleo.FieldByName(QStringLiteral("NUCCODIGO"))->AsInteger();
        n.RazaoSocial = cdsUsuNucleo.FieldByName(QStringLiteral("NUCRAZAOSOCIAL"))->AsString();
        n.Fantasia = cdsUsuNucleo.FieldByName(QStringLiteral("NUCFANTASIA"))->AsString();
        n.CNPJ = cdsUsuNucleo.FieldByName(QStringLiteral("NUCCNPJ"))->AsString();
        n.ProCodigo = cdsUsuNucleo.FieldByName(QStringLiteral("PROCODIGO"))->AsInteger();
        if (qv::data::TField* f = cdsUsuNucleo.FindField(QStringLiteral("sdsUsuPAtendimento"))) {
            if (qv::data::TClientDataSet* postos = f->NestedDataSet()) {
                for (postos->First(); !postos->Eof(); postos->Next())
                    n.Postos.append({postos->FieldByName(QStringLiteral("PATCODIGO"))->AsInteger(),
                                     postos->FieldByName(QStringLiteral("PATNOME"))->AsString()});
                postos->First();
            }
        }
        lista.append(n);
    }
    cdsUsuNucleo.First();
    return lista;
}

DadosNucleo ServidorDataSnap::AbreNucleo(int CliCodigo, int NucCodigo)
{
    cdsConsNucleo.Params().ParamByName(QStringLiteral("CLICODIGO")).SetAsInteger(CliCodigo);
    cdsConsNucleo.Params().ParamByName(QStringLiteral("TIPOPARAMETRO")).SetAsInteger(1);
    cdsConsNucleo.Params().ParamByName(QStringLiteral("NUCCODIGO")).SetAsInteger(NucCodigo);
    DadosNucleo d;
    try {
        reabre(cdsConsNucleo);
    } catch (const std::exception&) {
        // A server without the registry's núcleo provider: the núcleo must
        // exist (DadosNucleo) and its name comes from the user's núcleo rows.
        QJsonObject o;
        try {
            TsmPrincipalClient proxy(sqlDataSnap.DBXConnection());
            o = proxy.DadosNucleo(NucCodigo).toObject();
        } catch (const std::exception& e) {
            if (QString::fromUtf8(e.what()).contains(QStringLiteral("não encontrado")))
                return d;
            throw;
        }
        if (o.isEmpty() || o.value(QStringLiteral("cliCodigo")).toInt() != CliCodigo)
            return d;
        d.Existe = true;
        if (cdsUsuNucleo.Active()
            && cdsUsuNucleo.Locate(QStringLiteral("NUCCODIGO"), NucCodigo))
            d.RazaoSocial = cdsUsuNucleo.FieldByName(QStringLiteral("NUCRAZAOSOCIAL"))->AsString();
        return d;
    }
    if (cdsConsNucleo.IsEmpty())
        return d;
    d.Existe = true;
    d.RazaoSocial = cdsConsNucleo.FieldByName(QStringLiteral("NUCRAZAOSOCIAL"))->AsString();
    if (qv::data::TField* logo = cdsConsNucleo.FindField(QStringLiteral("NUCLOGO")))
        d.Logo = logo->AsBytes();
    return d;
}

} // namespace qv::core
