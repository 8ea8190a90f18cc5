/*
 * Carries out the application's server calls over the single connection held by the data module
 * passed in. Remote methods each build a short-lived proxy on that connection, while session data
 * comes from client datasets that get their parameters, are reopened and are then copied into
 * plain structures, so callers hold no dataset rows. The constructor installs the callbacks the
 * module needs for connecting, so it has to run before Abre. The module must outlive this object,
 * which uses it through a plain pointer.
 */
#include "core/login/servidordatasnap.h"

#include "core/catalog/ArqCadastroGeral.h"
#include "core/catalog/ArqMain.h"
#include "core/config/configuracao.h"
#include "core/datamodules/ArqMain.h"
#include "core/datamodules/catalogo.h"
#include "core/remote/proxies/TsmPrincipalClient.h"
#include "core/session/aplicacao.h"
#include "core/session/sessao.h"
#include "core/util/arquivos.h"
#include "core/util/excecao.h"
#include "core/util/mensagens.h"
#include "platform/catalog/builtin.h"
#include "platform/data/errors.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonObject>

namespace qv::core {

namespace {

using qv::data::FieldType;

// Parameters are read when a dataset opens, and opening one that is already open does nothing, so
// without the close the old rows would stay.
void reabre(qv::data::TClientDataSet& cds)
{
    cds.Close();
    cds.Open();
}

} // namespace

ServidorDataSnap::ServidorDataSnap(TdmArqMain* modulo) : dm(modulo)
{
    // The registry data module's núcleo row, as the catalog declares it.
    namespace ncg = catalogo::ArqCadastroGeral;
    for (const qv::catalog::DataSetDef& def : qv::catalog::builtin().dataSets())
        if (def.module == ncg::Modulo && def.name == ncg::cdsConsNucleo::Nome)
            cdsConsNucleo.reset(CriaDataSet(def, &dm->cbCadastro, nullptr));
    // A missing catalog entry fails here, at construction, so the other methods can use
    // cdsConsNucleo without testing it for null.
    if (!cdsConsNucleo)
        throw qv::data::EDatabaseError(QStringLiteral("cdsConsNucleo: conjunto de dados ausente do catálogo"));
    cdsConsNucleo->OnCalcFields = [](qv::data::TClientDataSet* ds) { cdsConsNucleoCalcFields(*ds); };

    dm->ConfiguraConexao = [](qv::remote::TSQLConnection& c) {
        // Works on a copy: the connection's fields are written back only after the termination
        // test, so an aborted set-up leaves them as they were.
        ParametrosConexao p{c.HostName, c.CommunicationProtocol, c.Port};
        ConfiguraConexao(p);
        if (Aplicacao::Terminated())
            throw EAbortar(); // the CNPJ dialog was left: no connect, no further message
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
    // The global pointer is cleared only if it still points here, so another instance installed
    // meanwhile stays in use. TemServidor() must come first: Servidor() throws when nothing is
    // set, and an exception leaving a destructor ends the program.
    cdsConsNucleo->Close();
    if (TemServidor() && &Servidor() == this)
        DefineServidor(nullptr);
}

bool ServidorDataSnap::Conectado() const
{
    return dm->sqlDataSnap.Connected();
}

void ServidorDataSnap::Abre()
{
    // This return raises no error, so a caller has to ask Conectado() to learn whether there is a
    // connection.
    if (Aplicacao::Terminated())
        return; // the program is ending: no further connect
    // Read again at each opening, so the module gets the folder current at the connect and not the
    // one from construction.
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
    // The proxy takes the connection as it is at this moment, so nothing built on an earlier
    // connection is kept across a reconnect. The other remote methods follow the same pattern.
    TsmPrincipalClient proxy(dm->sqlDataSnap.DBXConnection());
    const QJsonValue v = proxy.AutenticaUsuario(Login, Senha, iTentativa, iCliCOdigo, pRetorno, pBloqueado, bAutentica);
    return v; // a copy: the proxy's value dies with it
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
    const catalogo::ArqMain::cdsControleNivelAcesso niveis(dm->cdsControleNivelAcesso);
    niveis.Params().GRUCODIGO().SetAsInteger(GruCodigo);
    reabre(*niveis.get());
    // Cleared only after the reopen, so an error raised there leaves the previous levels in place.
    m_niveis.clear();
    for (niveis->First(); !niveis->Eof(); niveis->Next()) {
        NivelAcesso n;
        n.Inclui = niveis.NIVINCLUI()->AsInteger();
        n.Altera = niveis.NIVALTERA()->AsInteger();
        n.Exclui = niveis.NIVEXCLUI()->AsInteger();
        n.Visualiza = niveis.NIVVISUALIZA()->AsInteger();
        n.Imprime = niveis.NIVIMPRIME()->AsInteger();
        n.Opera = niveis.NIVOPERA()->AsInteger();
        // Trimmed so that padding around the stored code can't defeat a lookup by the plain code.
        // If a code occurs twice, the first row wins; a bare insert would let the last one replace
        // it.
        const QString codigo = niveis.SRTCODIGO()->AsString().trimmed();
        if (!m_niveis.contains(codigo))
            m_niveis.insert(codigo, n);
    }
    // The dataset stays open, so the cursor is put back on the first row instead of being left at
    // the end.
    niveis->First();
}

QList<NucleoUsuario> ServidorDataSnap::AbreNucleosUsuario(int CliCodigo, int UsuCodigo)
{
    using UsuNucleo = catalogo::ArqMain::cdsUsuNucleo;
    const UsuNucleo nucleos(dm->cdsUsuNucleo);
    nucleos.Params().CLICODIGO().SetAsInteger(CliCodigo);
    nucleos.Params().USUCODIGO().SetAsInteger(UsuCodigo);
    reabre(*nucleos.get());
    QList<NucleoUsuario> lista;
    for (nucleos->First(); !nucleos->Eof(); nucleos->Next()) {
        NucleoUsuario n;
        n.NucCodigo = nucleos.NUCCODIGO()->AsInteger();
        n.RazaoSocial = nucleos.NUCRAZAOSOCIAL()->AsString();
        n.Fantasia = nucleos.NUCFANTASIA()->AsString();
        n.CNPJ = nucleos.NUCCNPJ()->AsString();
        n.ProCodigo = nucleos.PROCODIGO()->AsInteger();
        // Starts from the module's own posts dataset and prefers the one nested in the current
        // row, if there is one. The choice is made again for each núcleo, because a nested dataset
        // belongs to its row.
        qv::data::TClientDataSet* postos = dm->cdsUsuPAtendimento;
        if (qv::data::TField* f = nucleos->FindField(UsuNucleo::Campo::sdsUsuPAtendimento))
            if (f->NestedDataSet())
                postos = f->NestedDataSet();
        // Without an open posts dataset the núcleo is still listed, with an empty Postos.
        if (postos && postos->Active()) {
            const catalogo::ArqMain::cdsUsuPAtendimento p(postos);
            for (postos->First(); !postos->Eof(); postos->Next())
                n.Postos.append({p.PATCODIGO()->AsInteger(), p.PATNOME()->AsString()});
            postos->First();
        }
        lista.append(n);
    }
    nucleos->First();
    return lista;
}

DadosNucleo ServidorDataSnap::AbreNucleo(int CliCodigo, int NucCodigo)
{
    const catalogo::ArqCadastroGeral::cdsConsNucleo nucleo(cdsConsNucleo.get());
    nucleo.Params().CLICODIGO().SetAsInteger(CliCodigo);
    nucleo.Params().TIPOPARAMETRO().SetAsInteger(catalogo::ArqCadastroGeral::dspNucleo::TIPOPARAMETRO::NUCCODIGO);
    nucleo.Params().NUCCODIGO().SetAsInteger(NucCodigo);
    reabre(*cdsConsNucleo); // a provider error reaches the caller
    DadosNucleo d;
    // No matching row isn't an error: the caller gets Existe false with an empty name and logo.
    if (cdsConsNucleo->IsEmpty())
        return d;
    d.Existe = true;
    d.RazaoSocial = nucleo.NUCRAZAOSOCIAL()->AsString();
    d.Logo = nucleo.NUCLOGO()->AsBytes();
    return d;
}

void ServidorDataSnap::TrocaLogoNucleo(const QByteArray& logo)
{
    // In the Delphi dataset model, Edit on an empty dataset becomes an insert, so without this
    // test a row holding just a logo could appear. The new logo lasts until AbreNucleo reopens the
    // dataset.
    if (!cdsConsNucleo->Active() || cdsConsNucleo->IsEmpty())
        return;
    cdsConsNucleo->Edit();
    catalogo::ArqCadastroGeral::cdsConsNucleo(cdsConsNucleo.get()).NUCLOGO()->SetAsBytes(logo);
    cdsConsNucleo->Post(); // the client's copy only: never applied
}

void cdsConsNucleoCalcFields(qv::data::TClientDataSet& ds)
{
    const catalogo::ArqCadastroGeral::cdsConsNucleo nucleo(&ds);
    const QString complemento = nucleo.NUCCOMPLEMENTO()->AsString();
    const QString cep = nucleo.NUCCEP()->AsString();
    const QString base = nucleo.NUCTIPOENDERECO()->AsString() + QLatin1Char(' ') + nucleo.NUCENDERECO()->AsString()
        + QStringLiteral(", ") + nucleo.NUCENDERECONUMERO()->AsString();
    // The postal code is expected as eight digits without a hyphen: 01234567 gives 01234-567.
    const QString resto = QStringLiteral(" - ") + nucleo.NUCBAIRRO()->AsString() + QStringLiteral(" - ") + cep.left(5)
        + QLatin1Char('-') + cep.mid(5, 3) + QStringLiteral(" - ") + nucleo.NUCCIDADE()->AsString()
        + QStringLiteral(" - ") + nucleo.NUCESTADO()->AsString();
    // The phone goes through a number, so empty or non-numeric text becomes 0 and prints as
    // 0000-0000. Shorter numbers are padded to eight digits, 1234567 giving 0123-4567, and longer
    // ones keep the last four after the hyphen, 912345678 giving 91234-5678.
    bool ok = false;
    const qint64 telefone = nucleo.NUCTELEFONE1()->AsString().trimmed().toLongLong(&ok);
    const QString digitos = QString::number(ok ? telefone : 0).rightJustified(8, QLatin1Char('0'));
    const QString fone = QStringLiteral(" Tel: (") + nucleo.NUCDDD1()->AsString() + QStringLiteral(") ")
        + (digitos.size() > 8 ? digitos.left(digitos.size() - 4) + QLatin1Char('-') + digitos.right(4)
                              : digitos.left(4) + QLatin1Char('-') + digitos.mid(4));
    // A complement made only of spaces counts as none, so it leaves no stray blanks or separator
    // in the address.
    const bool temComplemento = !complemento.trimmed().isEmpty();
    nucleo.ENDERECOCOMPLETO()->SetAsString(base + (temComplemento ? complemento : QString()) + resto + fone);
    // The second form leaves out the phone and sets the complement off with a hyphen: Rua A, 10
    // with Sala 2 starts as "Rua A, 10 - Sala 2 - ", followed by the district.
    nucleo.ENDERECOCOMPLETO2()->SetAsString(
        base + (temComplemento ? QStringLiteral(" - ") + complemento : QString()) + resto);
}

} // namespace qv::core
