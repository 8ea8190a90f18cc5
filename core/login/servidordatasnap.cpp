#include "core/login/servidordatasnap.h"

#include "core/config/configuracao.h"
#include "core/datamodules/ArqMain.h"
#include "core/remote/proxies/TsmPrincipalClient.h"
#include "core/session/aplicacao.h"
#include "core/session/excecao.h"
#include "core/session/sessao.h"
#include "core/util/arquivos.h"
#include "core/util/mensagens.h"

#include <QDir>
#include <QJsonObject>
#include <QFileInfo>

namespace qv::core {

namespace {

using qv::data::FieldType;

void reabre(qv::data::TClientDataSet& cds)
{
    cds.Close();
    cds.Open();
}

} // namespace

ServidorDataSnap::ServidorDataSnap(TdmArqMain* modulo) : dm(modulo)
{
    cdsConsNucleo.setObjectName(QStringLiteral("cdsConsNucleo"));
    cdsConsNucleo.SetRemoteServer(&dm->cbCadastro);
    cdsConsNucleo.SetProviderName(QStringLiteral("dspConsNucleo"));
    cdsConsNucleo.Params().CreateParam(FieldType::Integer, QStringLiteral("CLICODIGO"));
    cdsConsNucleo.Params().CreateParam(FieldType::Integer, QStringLiteral("TIPOPARAMETRO"));
    cdsConsNucleo.Params().CreateParam(FieldType::Integer, QStringLiteral("NUCCODIGO"));

    dm->ConfiguraConexao = [](qv::remote::TSQLConnection& c) {
        ParametrosConexao p{c.HostName, c.CommunicationProtocol, c.Port};
        ConfiguraConexao(p);
        if (Aplicacao::Terminated())
            throw EAbortar();   // the CNPJ dialog was left: no connect, no further message
        c.HostName = p.HostName;
        c.CommunicationProtocol = p.CommunicationProtocol;
        c.Port = p.Port;
    };
    dm->CodigoCliente = [] { return Sessao.CliCodigo; };
    dm->EncerraPrograma = [] { Aplicacao::Terminate(); };
    dm->PastaExecutavel = PastaExecutavel();
}

ServidorDataSnap::~ServidorDataSnap()
{
    cdsConsNucleo.Close();
    if (TemServidor() && &Servidor() == this)
        DefineServidor(nullptr);
}

bool ServidorDataSnap::Conectado() const
{
    return dm->sqlDataSnap.Connected();
}

void ServidorDataSnap::Abre()
{
    if (Aplicacao::Terminated())
        return;   // the program is ending: no further connect
    dm->PastaExecutavel = PastaExecutavel();
    dm->sqlDataSnap.Open();
}

void ServidorDataSnap::Fecha()
{
    dm->sqlDataSnap.Close();
}

QString ServidorDataSnap::HostName() const
{
    return dm->sqlDataSnap.HostName;
}

QJsonValue ServidorDataSnap::AutenticaUsuario(const QString& Login, const QString& Senha, int iTentativa,
                                              int iCliCOdigo, QString& pRetorno, bool& pBloqueado, bool& bAutentica)
{
    TsmPrincipalClient proxy(dm->sqlDataSnap.DBXConnection());
    const QJsonValue v = proxy.AutenticaUsuario(Login, Senha, iTentativa, iCliCOdigo, pRetorno, pBloqueado, bAutentica);
    return v;   // a copy: the proxy's value dies with it
}

bool ServidorDataSnap::AutenticarAPIQV(const QString& pUsuario, const QString& pSenha)
{
    TsmPrincipalClient proxy(dm->sqlDataSnap.DBXConnection());
    return proxy.AutenticarAPIQV(pUsuario, pSenha);
}

QDateTime ServidorDataSnap::AcertaDataHora()
{
    TsmPrincipalClient proxy(dm->sqlDataSnap.DBXConnection());
    return proxy.AcertaDataHora();
}

void ServidorDataSnap::SessaoUsuarioIni(const QString& Login, const QString& Nucleo)
{
    TsmPrincipalClient proxy(dm->sqlDataSnap.DBXConnection());
    proxy.SessaoUsuarioIni(Login, Nucleo);
}

void ServidorDataSnap::SessaoUsuarioFim(const QString& Login, const QString& Nucleo)
{
    TsmPrincipalClient proxy(dm->sqlDataSnap.DBXConnection());
    proxy.SessaoUsuarioFim(Login, Nucleo);
}

void ServidorDataSnap::TrimAppMemorySize()
{
    TsmPrincipalClient proxy(dm->sqlDataSnap.DBXConnection());
    proxy.TrimAppMemorySize();
}

void ServidorDataSnap::TrocaSenha(int UsuCodigo, int NucCodigo, const QString& SenhaNova, const QString& Salt)
{
    TsmPrincipalClient proxy(dm->sqlDataSnap.DBXConnection());
    proxy.TrocaSenha(UsuCodigo, NucCodigo, SenhaNova, Salt);
}

QString ServidorDataSnap::ValidaModulo(int NUCCODIGO, int EMPCODIGO, const QString& MODULO)
{
    TsmPrincipalClient proxy(dm->sqlDataSnap.DBXConnection());
    return proxy.ValidaModulo(NUCCODIGO, EMPCODIGO, MODULO);
}

bool ServidorDataSnap::RealizaAtendimentoNucleo(int NucCodigo, int PatCodigo, QString& pRetorno)
{
    TsmPrincipalClient proxy(dm->sqlDataSnap.DBXConnection());
    return proxy.RealizaAtendimentoNucleo(NucCodigo, PatCodigo, pRetorno);
}

bool ServidorDataSnap::ExisteSolicitacaoPendente(int pNucCodigo)
{
    TsmPrincipalClient proxy(dm->sqlDataSnap.DBXConnection());
    return proxy.ExisteSolicitacaoPendente(pNucCodigo);
}

void ServidorDataSnap::AbreNiveisAcesso(int GruCodigo)
{
    dm->cdsControleNivelAcesso->Params().ParamByName(QStringLiteral("GRUCODIGO")).SetAsInteger(GruCodigo);
    reabre(*dm->cdsControleNivelAcesso);
    m_niveis.clear();
    for (dm->cdsControleNivelAcesso->First(); !dm->cdsControleNivelAcesso->Eof(); dm->cdsControleNivelAcesso->Next()) {
        NivelAcesso n;
        n.Inclui = dm->cdsControleNivelAcesso->FieldByName(QStringLiteral("NIVINCLUI"))->AsInteger();
        n.Altera = dm->cdsControleNivelAcesso->FieldByName(QStringLiteral("NIVALTERA"))->AsInteger();
        n.Exclui = dm->cdsControleNivelAcesso->FieldByName(QStringLiteral("NIVEXCLUI"))->AsInteger();
        n.Visualiza = dm->cdsControleNivelAcesso->FieldByName(QStringLiteral("NIVVISUALIZA"))->AsInteger();
        n.Imprime = dm->cdsControleNivelAcesso->FieldByName(QStringLiteral("NIVIMPRIME"))->AsInteger();
        n.Opera = dm->cdsControleNivelAcesso->FieldByName(QStringLiteral("NIVOPERA"))->AsInteger();
        const QString codigo = dm->cdsControleNivelAcesso->FieldByName(QStringLiteral("SRTCODIGO"))->AsString().trimmed();
        if (!m_niveis.contains(codigo))
            m_niveis.insert(codigo, n);
    }
    dm->cdsControleNivelAcesso->First();
}

QList<NucleoUsuario> ServidorDataSnap::AbreNucleosUsuario(int CliCodigo, int UsuCodigo)
{
    dm->cdsUsuNucleo->Params().ParamByName(QStringLiteral("CLICODIGO")).SetAsInteger(CliCodigo);
    dm->cdsUsuNucleo->Params().ParamByName(QStringLiteral("USUCODIGO")).SetAsInteger(UsuCodigo);
    reabre(*dm->cdsUsuNucleo);
    QList<NucleoUsuario> lista;
    for (dm->cdsUsuNucleo->First(); !dm->cdsUsuNucleo->Eof(); dm->cdsUsuNucleo->Next()) {
        NucleoUsuario n;
        n.NucCodigo = dm->cdsUsuNucleo->FieldByName(QStringLiteral("NUCCODIGO"))->AsInteger();
        n.RazaoSocial = dm->cdsUsuNucleo->FieldByName(QStringLiteral("NUCRAZAOSOCIAL"))->AsString();
        n.Fantasia = dm->cdsUsuNucleo->FieldByName(QStringLiteral("NUCFANTASIA"))->AsString();
        n.CNPJ = dm->cdsUsuNucleo->FieldByName(QStringLiteral("NUCCNPJ"))->AsString();
        n.ProCodigo = dm->cdsUsuNucleo->FieldByName(QStringLiteral("PROCODIGO"))->AsInteger();
        qv::data::TClientDataSet* postos = dm->cdsUsuPAtendimento;
        if (qv::data::TField* f = dm->cdsUsuNucleo->FindField(QStringLiteral("sdsUsuPAtendimento")))
            if (f->NestedDataSet())
                postos = f->NestedDataSet();
        if (postos && postos->Active()) {
            for (postos->First(); !postos->Eof(); postos->Next())
                n.Postos.append({postos->FieldByName(QStringLiteral("PATCODIGO"))->AsInteger(),
                                 postos->FieldByName(QStringLiteral("PATNOME"))->AsString()});
            postos->First();
        }
        lista.append(n);
    }
    dm->cdsUsuNucleo->First();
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
            TsmPrincipalClient proxy(dm->sqlDataSnap.DBXConnection());
            o = proxy.DadosNucleo(NucCodigo).toObject();
        } catch (const std::exception& e) {
            if (QString::fromUtf8(e.what()).contains(QStringLiteral("não encontrado")))
                return d;
            throw;
        }
        if (o.isEmpty() || o.value(QStringLiteral("cliCodigo")).toInt() != CliCodigo)
            return d;
        d.Existe = true;
        if (dm->cdsUsuNucleo->Active()
            && dm->cdsUsuNucleo->Locate(QStringLiteral("NUCCODIGO"), NucCodigo))
            d.RazaoSocial = dm->cdsUsuNucleo->FieldByName(QStringLiteral("NUCRAZAOSOCIAL"))->AsString();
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
