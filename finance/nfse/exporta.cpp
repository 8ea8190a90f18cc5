/*
 * Runs each operation on a component that lives only for that call. The caller fills the driver's
 * properties, ConfigurarComponente copies them to the component, and a successful send,
 * consultation or cancellation writes its results back to the driver. The password is wiped along
 * the way, so it must be set again before the next operation. Sending works from a note in memory,
 * while consulting, cancelling and printing load a saved XML from a month's folder. EnviarNFSe and
 * ImprimirNFSe turn standard exceptions into false; ConsultarNFSe and CancelarNFSe let them
 * through.
 */
#include "finance/nfse/exporta.h"

#include "core/report/vinculos.h"
#include "platform/data/dataset.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

namespace qv::finance::nfse {

using namespace componente;

// ACBrNFSe1 is declared before the reference to its printer, so the component exists when the
// reference is bound. ConfigurarComponente later replaces several of these starting values, such
// as the interval of 5000 by 1000.
TDMNFSeACBr::TDMNFSeACBr() : ACBrNFSeDANFSeFR1(ACBrNFSe1.DANFSE), cdsNFSe(new qv::data::TClientDataSet(this))
{
    setObjectName(QStringLiteral("dmNFSeACBr"));
    cdsNFSe->setObjectName(QStringLiteral("cdsNFSe"));
    ACBrNFSeDANFSeFR1.DataSet = cdsNFSe;
    auto& ws = ACBrNFSe1.Configuracoes.WebServices;
    ACBrNFSe1.Configuracoes.Geral.CodigoMunicipio = 0;
    ACBrNFSe1.Configuracoes.Geral.ConsultaAposEnvio = false;
    ws.UF = QStringLiteral("SP");
    ws.AguardarConsultaRet = 0;
    ws.AjustaAguardaConsultaRet = true;
    ws.IntervaloTentativas = 5000;
    ws.TimeOut = 25000;
    ws.QuebradeLinha = QStringLiteral("|");
    ACBrNFSe1.OnStatusChange = [this] { ACBrNFSe1StatusChange(); };
}

TDMNFSeACBr::~TDMNFSeACBr()
{
    if (m_registrado)
        RemoveModuloRelatorio(this);
}

void TDMNFSeACBr::RegistraRelatorio()
{
    RegistraModuloRelatorio(objectName(), this);
    // Set after the registration, so that if it throws the destructor does not remove a module
    // that never got in.
    m_registrado = true;
}

void TDMNFSeACBr::ACBrNFSe1StatusChange()
{
    if (!procStatus)
        return;
    try {
        const int n = ACBrNFSe1.NotasFiscais.Count();
        // With three notes this reads Items(2); with none the number is empty and the text ends
        // after "RPS ".
        const QString rps = n > 0 ? ACBrNFSe1.NotasFiscais.Items(n - 1).NFSe.IdentificacaoRps.Numero : QString();
        switch (ACBrNFSe1.Status()) {
        case stNFSeRecepcao:
            procStatus(QStringLiteral("Iniciando envio do RPS ") + rps);
            break;
        case stNFSeConsulta:
        case stNFSeConsultaSituacao:
            procStatus(QStringLiteral("Consultando Status do RPS ") + rps);
            break;
        default:
            procStatus(QStringLiteral("Aguardando resposta do RPS ") + rps);
            break;
        }
    } catch (...) {
        // A progress text never stops the operation.
    }
}

TExportaACBr::~TExportaACBr()
{
    esqueceSenha();
}

void TExportaACBr::esqueceSenha()
{
    // Zeros go over the characters first, because clear() alone would drop the buffer with its
    // text. On an empty string this does nothing, so it may be called twice.
    cerSenha.fill(QLatin1Char('\0'));
    cerSenha.clear();
}

void TExportaACBr::ConfigurarComponente(TNFSeComponente& c)
{
    auto& cfg = c.Configuracoes;
    cfg.Certificados.NumeroSerie = cerNumeroSerie;
    cfg.Certificados.Senha = cerSenha.toUtf8();
    cfg.Certificados.ArquivoPFX = cerArquivoPFX;

    cfg.Arquivos.PathNFSe = arqPathNFSe;
    cfg.Arquivos.PathRPS = arqPathRPS;
    cfg.Arquivos.PathSalvar = arqPathSalvar;
    cfg.Arquivos.PathSchemas = arqPathSchemas;
    cfg.Arquivos.SepararPorMes = true;
    cfg.Arquivos.Salvar = true;

    cfg.WebServices.IntervaloTentativas = 1000;
    cfg.WebServices.Tentativas = 10;
    cfg.WebServices.UF = QStringLiteral("SP");
    cfg.WebServices.Salvar = true;
    cfg.WebServices.Ambiente = AmbienteDaLetra(configAmbiente, cfg.WebServices.Ambiente);
    // For a TDMNFSeACBr, 0 leaves the 25000 of its constructor; CancelarNFSe uses a bare
    // component, which keeps its own default.
    if (tempoLimiteMs > 0)
        cfg.WebServices.TimeOut = tempoLimiteMs;

    cfg.Geral.PathIniCidades = configPathIniCidades;
    cfg.Geral.PathIniProvedor = configPathIniProvedor;
    // The code must be a whole number above zero: " 3550308 " gives 3550308, while "", "0" and
    // "12a" throw. By then the certificate, file and web-service settings are already written, so
    // the component is left partly configured.
    bool ok = false;
    const int municipio = configCodigoMunicipio.trimmed().toInt(&ok);
    if (!ok || municipio <= 0)
        throw ENFSeException(QStringLiteral("Código de município inválido: \"%1\"").arg(configCodigoMunicipio));
    cfg.Geral.CodigoMunicipio = municipio;
    // Reads the municipality's provider, so the code and the ini paths must already be in place.
    c.SetConfigMunicipio();
    cfg.Geral.ConsultaAposEnvio = true;
    cfg.Geral.Emitente.CNPJ = CNPJ;
    cfg.Geral.Emitente.InscMun = InscricaoMunicipal;
    cfg.Geral.Emitente.RazSocial = RazaoSocial;
}

bool TExportaACBr::EnviarNFSe(const QList<TNFSe>& pNotasFiscais, const TProcStatus& pProcStatus, QString& pRetorno)
{
    ultimasMensagens.clear();
    TDMNFSeACBr dm;
    dm.procStatus = pProcStatus;
    bool resultado = false;
    try {
        PreencheNotaFiscalACBr(pNotasFiscais, dm.ACBrNFSe1);
        // Configuring after the transfer makes the driver's CNPJ, InscricaoMunicipal and
        // RazaoSocial replace the issuer that PreencheNotaFiscalACBr took from the note.
        ConfigurarComponente(dm.ACBrNFSe1);
        esqueceSenha();
        if (dm.ACBrNFSe1.Enviar(QStringLiteral("1"), false)) {
            const TDocNFSe& n = dm.ACBrNFSe1.NotasFiscais.Items(0).NFSe;
            visProtocolo = dm.ACBrNFSe1.Retorno.Protocolo;
            visNumeroNFse = n.Numero;
            // A send stores the reception time here, whereas ConsultarNFSe stores the note's issue
            // date in the same field.
            retDataEmissao = n.dhRecebimento;
            resultado = true;
        } else {
            // The service's own words, so that the caller can list them.
            pRetorno = dm.ACBrNFSe1.Mensagens();
            if (pRetorno.isEmpty())
                pRetorno = QStringLiteral("O serviço de NFS-e não aceitou o RPS e não deu o motivo.");
        }
        // Runs whenever Enviar returns, accepted or not. After an exception this stays empty and
        // the text is only in pRetorno.
        ultimasMensagens = dm.ACBrNFSe1.Mensagens();
    } catch (const std::exception& e) {
        const auto* erro = dynamic_cast<const qv::sys::Error*>(&e);
        pRetorno = erro ? erro->message() : QString::fromUtf8(e.what());
        resultado = false;
    }
    esqueceSenha();
    return resultado;
}

bool TExportaACBr::ConsultarNFSe(const QList<TNFSe>& pNotasFiscais, const TProcStatus& pProcStatus)
{
    ultimasMensagens.clear();
    if (pNotasFiscais.isEmpty())
        throw ENFSeException(QStringLiteral("Nenhuma nota para consultar."));
    TDMNFSeACBr dm;
    dm.procStatus = pProcStatus;
    // Its destructor wipes the password on each way out from here, including exceptions, which
    // this method does not catch.
    struct Esquece {
        TExportaACBr* d;
        ~Esquece() { d->esqueceSenha(); }
    } esquece{this};
    ConfigurarComponente(dm.ACBrNFSe1);
    const TNFSe& n = pNotasFiscais.first();
    // Must follow ConfigurarComponente, which writes the driver's issuer; the consultation uses
    // the issuer of the note instead.
    auto& emitente = dm.ACBrNFSe1.Configuracoes.Geral.Emitente;
    emitente.CNPJ = n.Emitente.Cnpj;
    emitente.InscMun = n.Emitente.InscricaoMunicipal;
    emitente.RazSocial = n.Emitente.RazaoSocial;
    dm.ACBrNFSe1.NotasFiscais.Clear();
    // Number and series are joined with no separator before "-rps.xml", and DataEmissao picks the
    // month's folder. MontaNotaConsulta chooses that date, so a change there changes which file is
    // looked for.
    const QString nome = ParteNomeArquivo(n.Rps.Numero, QStringLiteral("O número do RPS"))
        + ParteNomeArquivo(n.Rps.Serie, QStringLiteral("A série do RPS"));
    dm.ACBrNFSe1.NotasFiscais.LoadFromFile(
        PastaDoMes(arqPathRPS, n.DataEmissao, true) + nome + QStringLiteral("-rps.xml"));
    const bool ok = dm.ACBrNFSe1.ConsultarNFSeporRps(n.Rps.Numero, n.Rps.Serie, trRPS, QStringLiteral("1"));
    ultimasMensagens = dm.ACBrNFSe1.Mensagens();
    // On a refusal the protocol, number, date and cancelada keep their values from an earlier
    // operation.
    if (!ok)
        return false;
    const TDocNFSe& achada = dm.ACBrNFSe1.NotasFiscais.Items(0).NFSe;
    visProtocolo = dm.ACBrNFSe1.Retorno.Protocolo;
    visNumeroNFse = achada.Numero;
    retDataEmissao = achada.DataEmissaoNfse;
    cancelada = achada.Cancelada;
    return true;
}

bool TExportaACBr::CancelarNFSe(const QString& pCodigoCancelamento, const QString& pMotivoCancelamento,
    const QString& pNumeroNFSe, const QDateTime& pDataEmissao)
{
    ultimasMensagens.clear();
    TNFSeComponente c;
    struct Esquece {
        TExportaACBr* d;
        ~Esquece() { d->esqueceSenha(); }
    } esquece{this};
    ConfigurarComponente(c);
    c.NotasFiscais.Clear();
    c.NotasFiscais.LoadFromFile(PastaDoMes(arqPathNFSe, pDataEmissao, true)
        + ParteNomeArquivo(pNumeroNFSe, QStringLiteral("O número da NFS-e")) + QStringLiteral("-nfse.xml"));
    const bool ok = c.CancelarNFSe(pCodigoCancelamento, pMotivoCancelamento);
    ultimasMensagens = c.Mensagens();
    if (!ok)
        return false;
    // Written only after an accepted cancellation; a refusal leaves the earlier cancel fields as
    // they were.
    cancelStatus = QStringLiteral("3");
    cancelData = c.Retorno.DataHoraCancelamento;
    cancelMotivo = c.Retorno.MotivoCancelamento;
    cancelCodigo = c.Retorno.CodigoCancelamento;
    return true;
}

bool TExportaACBr::ImprimirNFSe(const QString& pNotaFiscal, const QString& pSerie, const QString& pLote,
    const QString& pRelatorio, const QDateTime& pDataEmissao)
{
    Q_UNUSED(pLote);
    // The module is local to this block, so on failure it is destroyed, and unregistered if need
    // be, before the handler runs. The caller gets only false, without a message.
    try {
        TDMNFSeACBr dm;
        ConfigurarComponente(dm.ACBrNFSe1);
        esqueceSenha();
        const QString logo = logoNucleo.isEmpty() ? QDir::temp().filePath(QStringLiteral("LogoQV.jpg")) : logoNucleo;
        dm.ACBrNFSeDANFSeFR1.Logo = logo;
        const QString prefeitura = logoPrefeitura.isEmpty()
            ? QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("Logo/LogoPrefeitura.jpg"))
            : logoPrefeitura;
        if (QFileInfo(prefeitura).isFile())
            dm.ACBrNFSeDANFSeFR1.LogoPrefeitura = prefeitura;
        dm.ACBrNFSeDANFSeFR1.Relatorio = pRelatorio;
        dm.ACBrNFSeDANFSeFR1.ArquivoPDF = arquivoPdfDanfse;
        dm.ACBrNFSe1.NotasFiscais.Clear();
        dm.ACBrNFSe1.NotasFiscais.LoadFromFile(PastaDoMes(arqPathNFSe, pDataEmissao, true)
            + ParteNomeArquivo(pNotaFiscal, QStringLiteral("O número da NFS-e"))
            + ParteNomeArquivo(pSerie, QStringLiteral("A série do RPS")) + QStringLiteral("-nfse.xml"));
        // Has to follow the load: the list was cleared, so Items(0) is the note just read from the
        // file.
        dm.ACBrNFSeDANFSeFR1.Cancelada = dm.ACBrNFSe1.NotasFiscais.Items(0).NFSe.Cancelada;
        dm.RegistraRelatorio();
        dm.ACBrNFSe1.Imprimir();
        return true;
    } catch (const std::exception&) {
        esqueceSenha();
        return false;
    }
}

} // namespace qv::finance::nfse
