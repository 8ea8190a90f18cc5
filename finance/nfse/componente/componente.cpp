/*
 * Carries out the NFS-e operations: sending a batch of RPS, consulting it, cancelling a note and
 * printing. Each service operation clears Retorno, sets the status and works through a local
 * Operacao, which finds the address, loads the certificate, posts the request and reads the
 * answer. Notes and messages flow back into NotasFiscais and Retorno, which callers inspect
 * afterwards. Bad input, bad configuration and transport failures raise ENFSeException, while a
 * refusal by the service returns false with its text in Retorno.Mensagens. The certificate stays
 * loaded between operations until LiberaCertificado.
 */
#include "finance/nfse/componente/componente.h"

#include "finance/nfse/componente/danfse.h"
#include "platform/cert/certificados.h"
#include "platform/net/http.h"
#include "platform/sys/clock.h"
#include "platform/sys/environment.h"
#include "platform/xml/assinatura.h"
#include "platform/xml/esquema.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QThread>

namespace qv::finance::nfse::componente {

namespace {

// The largest answer taken from a service.
constexpr qint64 kRespostaMaximaServico = 8LL * 1024 * 1024;
// The largest saved file read back.
constexpr qint64 kArquivoMaximo = 8LL * 1024 * 1024;

QString comBarra(const QString& pasta)
{
    return pasta.isEmpty() || pasta.endsWith(QLatin1Char('/')) || pasta.endsWith(QLatin1Char('\\'))
        ? pasta
        : pasta + QLatin1Char('/');
}

// Creates the missing folders and replaces an existing file. A short write counts as a failure,
// and the flush is part of the test because QFile buffers: a full disk may show up only when the
// buffer is written out.
void gravaArquivo(const QString& caminho, const QByteArray& dados)
{
    const QFileInfo info(caminho);
    if (!QDir().mkpath(info.absolutePath()))
        throw ENFSeException(QStringLiteral("Não foi possível criar a pasta %1.").arg(info.absolutePath()));
    QFile f(caminho);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(dados) != dados.size() || !f.flush())
        throw ENFSeException(QStringLiteral("Não foi possível gravar o arquivo %1: %2").arg(caminho, f.errorString()));
}

// The size is tested before the file is opened, so an oversized file is refused without being
// loaded into memory.
QByteArray leArquivo(const QString& caminho)
{
    QFile f(caminho);
    if (!f.exists())
        throw ENFSeException(QStringLiteral("Arquivo não encontrado: %1").arg(caminho));
    if (f.size() > kArquivoMaximo)
        throw ENFSeException(QStringLiteral("Arquivo grande demais: %1").arg(caminho));
    if (!f.open(QIODevice::ReadOnly))
        throw ENFSeException(QStringLiteral("Não foi possível ler o arquivo %1: %2").arg(caminho, f.errorString()));
    return f.readAll();
}

// One line per message: code "E10", message "Lote inválido" and correction "Reenvie" give "E10 -
// Lote inválido Correção: Reenvie". Without a code the line starts with the message itself.
QString textoMensagens(const QList<TMensagemRetorno>& mensagens)
{
    QStringList linhas;
    for (const TMensagemRetorno& m : mensagens) {
        QString l = m.Codigo.isEmpty() ? m.Mensagem : m.Codigo + QStringLiteral(" - ") + m.Mensagem;
        if (!m.Correcao.isEmpty())
            l += QStringLiteral(" Correção: ") + m.Correcao;
        linhas << l;
    }
    return linhas.join(QLatin1Char('\n'));
}

} // namespace

// Only the first character counts and the case matters: "Homologação" and "H" both select
// taHomologacao, while "h" or an empty text falls back to padrao.
TpcnTipoAmbiente AmbienteDaLetra(const QString& texto, TpcnTipoAmbiente padrao)
{
    if (texto.startsWith(QLatin1Char('H')))
        return taHomologacao;
    if (texto.startsWith(QLatin1Char('P')))
        return taProducao;
    return padrao;
}

// Checks a piece of text that will become part of a file name and returns it trimmed. Separators,
// "..", control characters and the characters Windows reserves are refused, so the piece cannot
// lead to another folder. An empty piece raises as well, so a caller that gets a value back has a
// usable name. The error quotes the text as given, before trimming.
QString ParteNomeArquivo(const QString& parte, const QString& oQue)
{
    const QString p = parte.trimmed();
    const auto recusa = [&](const QString& motivo) {
        return ENFSeException(QStringLiteral("%1 \"%2\" não serve como nome de arquivo: %3.").arg(oQue, parte, motivo));
    };
    if (p.isEmpty())
        throw recusa(QStringLiteral("está vazio"));
    if (p.size() > 40)
        throw recusa(QStringLiteral("tem mais de 40 caracteres"));
    if (p.contains(QStringLiteral("..")))
        throw recusa(QStringLiteral("contém \"..\""));
    // Control characters are shown as "?" in the message, since printing them would garble it.
    for (const QChar c : p)
        if (c.unicode() < 32 || QStringLiteral("/\\:*?\"<>|").contains(c))
            throw recusa(
                QStringLiteral("contém o caractere \"%1\"").arg(c.unicode() < 32 ? QStringLiteral("?") : QString(c)));
    return p;
}

// With porMes the month is appended straight to the prefix: "notas/" and March 2024 give
// "notas/202403/", while "notas/rps" gives "notas/rps202403/". Without it the prefix is the folder
// itself and only gets a closing slash if it lacks one; an empty prefix stays empty.
QString PastaDoMes(const QString& prefixo, const QDateTime& data, bool porMes)
{
    if (!porMes)
        return comBarra(prefixo);
    return prefixo + data.toString(QStringLiteral("yyyyMM")) + QLatin1Char('/');
}

TNotaFiscal& TNotasFiscais::Add()
{
    m_notas.append(TNotaFiscal());
    return m_notas.last();
}

TNotaFiscal& TNotasFiscais::LoadFromFile(const QString& arquivo)
{
    const QByteArray dados = leArquivo(arquivo);
    TNotaFiscal nota;
    try {
        nota.NFSe = LeDocumento(dados);
    } catch (const qv::sys::Error& e) {
        throw ENFSeException(QStringLiteral("Não foi possível ler o arquivo %1: %2").arg(arquivo, e.message()));
    }
    // Only the service assigns Numero, so a note without it came from an RPS file. The bytes are
    // kept exactly as read, next to the parsed note, because a signature covers them and writing
    // the XML again could invalidate it.
    if (nota.NFSe.Numero.isEmpty()) {
        nota.XMLRps = dados;
        nota.ArquivoRps = arquivo;
    } else {
        nota.XMLNFSe = dados;
        nota.ArquivoNFSe = arquivo;
    }
    m_notas.append(nota);
    return m_notas.last();
}

// The certificate is held in two forms: the opened credential signs the XML, and the PFX bytes go
// with each HTTP request as client certificate. carregado tells whether both are ready for use.
struct TNFSeComponente::Impl {
    qv::cert::CredencialA1 credencial;
    QByteArray pfx;
    bool carregado = false;
    bool municipioLido = false;
};

TNFSeComponente::TNFSeComponente() : d(new Impl)
{
}

// The certificate is released first because LiberaCertificado still writes through d.
TNFSeComponente::~TNFSeComponente()
{
    LiberaCertificado();
    delete d;
}

// The buffers are overwritten before being cleared, so the key material is not left behind in
// them. The password in Configuracoes goes too, so it has to be set again before the next
// operation that needs the certificate.
void TNFSeComponente::LiberaCertificado()
{
    d->credencial = {};
    d->pfx.fill('\0');
    d->pfx.clear();
    d->carregado = false;
    Configuracoes.Certificados.Senha.fill('\0');
    Configuracoes.Certificados.Senha.clear();
}

// The status is stored before the handler is called, so a handler that asks for it sees the new
// one. The handler runs inside the operation, which waits for it to return.
void TNFSeComponente::SetStatus(TStatusNFSe s)
{
    m_status = s;
    if (OnStatusChange)
        OnStatusChange();
}

QString TNFSeComponente::Mensagens() const
{
    return textoMensagens(Retorno.Mensagens);
}

// Resolves CodigoMunicipio in two steps: the section named after the code in Cidades.ini gives the
// city and its provider, and the provider's own ini file gives the layout version and default
// addresses. The result is built in m and stored only after the last check, so a failure leaves
// the previous municipality in place.
void TNFSeComponente::SetConfigMunicipio()
{
    auto& g = Configuracoes.Geral;
    const QString cidades = QDir(g.PathIniCidades).filePath(QStringLiteral("Cidades.ini"));
    if (!QFileInfo(cidades).isFile())
        throw ENFSeException(QStringLiteral("Arquivo de municípios não encontrado: %1").arg(cidades));
    QSettings ini(cidades, QSettings::IniFormat);
    const QString secao = QString::number(g.CodigoMunicipio);
    // QSettings answers a missing section with empty values and no error, so the section is looked
    // for explicitly.
    if (g.CodigoMunicipio <= 0 || !ini.childGroups().contains(secao))
        throw ENFSeException(QStringLiteral("O município %1 não está configurado em %2.").arg(secao, cidades));
    ini.beginGroup(secao);
    TConfigMunicipio m;
    m.codigo = g.CodigoMunicipio;
    m.nome = ini.value(QStringLiteral("Nome")).toString();
    m.uf = ini.value(QStringLiteral("UF")).toString();
    m.provedor = ini.value(QStringLiteral("Provedor")).toString();
    m.urlHomologacao = ini.value(QStringLiteral("HomologacaoURL")).toString();
    m.urlProducao = ini.value(QStringLiteral("ProducaoURL")).toString();
    ini.endGroup();
    if (ParteNomeArquivo(m.provedor, QStringLiteral("O provedor")).isEmpty())
        throw ENFSeException(QStringLiteral("O município %1 não indica o provedor.").arg(secao));
    const QString arqProvedor = QDir(g.PathIniProvedor).filePath(m.provedor + QStringLiteral(".ini"));
    if (!QFileInfo(arqProvedor).isFile())
        throw ENFSeException(QStringLiteral("Arquivo do provedor %1 não encontrado: %2").arg(m.provedor, arqProvedor));
    QSettings prov(arqProvedor, QSettings::IniFormat);
    prov.beginGroup(QStringLiteral("Provedor"));
    m.versao = prov.value(QStringLiteral("Versao")).toString();
    // An address given for the city wins; the provider's address only fills a gap. Both may still
    // be empty here, and Operacao::url raises when the one it needs is.
    if (m.urlHomologacao.isEmpty())
        m.urlHomologacao = prov.value(QStringLiteral("HomologacaoURL")).toString();
    if (m.urlProducao.isEmpty())
        m.urlProducao = prov.value(QStringLiteral("ProducaoURL")).toString();
    prov.endGroup();
    // The XML functions write one layout version, so a provider on another is turned away here,
    // before anything is built or sent.
    if (m.versao != QLatin1String(kVersaoAbrasf))
        throw ENFSeException(QStringLiteral("O provedor %1 usa a versão %2 do layout; o componente trata a versão %3.")
                                 .arg(m.provedor, m.versao, QLatin1String(kVersaoAbrasf)));
    g.Municipio = m;
    d->municipioLido = true;
}

namespace {

// What an operation of the component needs of it: the certificate, the
// address and the posting, in one place.
class Operacao {
public:
    // Keeps references into the component, so it must not outlive the call that creates it. What
    // it loads therefore stays with the component, and the next operation finds the certificate
    // ready.
    Operacao(TNFSeComponente& c, qv::cert::CredencialA1& credencial, QByteArray& pfx, bool& carregado)
        : m_c(c), m_credencial(credencial), m_pfx(pfx), m_carregado(carregado)
    {
    }

    // Loads the certificate once; later calls return at once. NumeroSerie only chooses the error
    // text when no PFX file is given, since certificates of the system store are not used.
    void carregaCertificado()
    {
        if (m_carregado)
            return;
        const auto& cert = m_c.Configuracoes.Certificados;
        if (cert.ArquivoPFX.trimmed().isEmpty())
            throw ENFSeException(cert.NumeroSerie.isEmpty()
                    ? QStringLiteral("Certificado digital não informado: indique o arquivo PFX do núcleo.")
                    : QStringLiteral(
                        "Certificados do repositório do sistema não são usados: indique o arquivo PFX do núcleo."));
        QFile f(cert.ArquivoPFX);
        if (!f.exists())
            throw ENFSeException(QStringLiteral("Arquivo do certificado não encontrado: %1").arg(cert.ArquivoPFX));
        if (f.size() > qv::cert::kTamanhoMaximoCertificado || !f.open(QIODevice::ReadOnly))
            throw ENFSeException(QStringLiteral("Não foi possível ler o certificado %1.").arg(cert.ArquivoPFX));
        QByteArray dados = f.readAll();
        try {
            m_credencial = qv::cert::AbrePkcs12(dados, cert.Senha);
        } catch (const qv::sys::Error& e) {
            dados.fill('\0');
            throw ENFSeException(e.message());
        }
        const QDateTime vencimento = m_credencial.certificado().validoAte;
        // An expired certificate is refused here, before it signs anything. If the certificate
        // gives no valid end date, the test is skipped.
        if (vencimento.isValid() && vencimento < qv::sys::Clock::now())
            throw ENFSeException(QStringLiteral("Data de Validade do Certificado já expirou: ")
                + vencimento.toLocalTime().toString(QStringLiteral("dd/MM/yyyy")));
        // QByteArray is copied on write, so m_pfx keeps the content when dados is overwritten. The
        // flag is set last: a failure above leaves it false, and the next operation tries the
        // loading again.
        m_pfx = dados;
        dados.fill('\0');
        m_carregado = true;
    }

    const qv::cert::CredencialA1& credencial() const { return m_credencial; }

    QString url()
    {
        auto& g = m_c.Configuracoes.Geral;
        // The municipality is read again only when the configured code differs from the loaded
        // one, so the ini files are not opened for each request, and a code changed between
        // operations still takes effect.
        if (g.Municipio.codigo != g.CodigoMunicipio)
            m_c.SetConfigMunicipio();
        const QString url = m_c.Configuracoes.WebServices.Ambiente == taProducao ? g.Municipio.urlProducao
                                                                                 : g.Municipio.urlHomologacao;
        if (url.isEmpty())
            throw ENFSeException(
                QStringLiteral("O município %1 não tem endereço de serviço para o ambiente de %2.")
                    .arg(g.Municipio.nome,
                        m_c.Configuracoes.WebServices.Ambiente == taProducao ? QStringLiteral("produção")
                                                                             : QStringLiteral("homologação")));
        return url;
    }

    // Separates two failures: a validation that could not run, such as one that raises over the
    // schema, and a document that breaks the schema, whose errors are listed in the message.
    void valida(const QByteArray& xml, const QString& oQue)
    {
        QString erros;
        try {
            erros = qv::xml::ValidaEsquema(xml, m_c.Configuracoes.Arquivos.PathSchemas, QLatin1String(kEsquemaAbrasf));
        } catch (const qv::sys::Error& e) {
            throw ENFSeException(QStringLiteral("Não foi possível validar %1: %2").arg(oQue, e.message()));
        }
        if (!erros.isEmpty())
            throw ENFSeException(QStringLiteral("Falha na validação dos dados %1:\n%2").arg(oQue, erros));
    }

    void salva(const QString& nome, const QByteArray& dados)
    {
        const auto& arq = m_c.Configuracoes.Arquivos;
        if (!arq.Salvar || arq.PathSalvar.isEmpty())
            return;
        // The month folder comes from the current time and not from the note, so the request and
        // its answer are filed under the month in which they were exchanged.
        gravaArquivo(PastaDoMes(arq.PathSalvar, qv::sys::Clock::now(), arq.SepararPorMes) + nome, dados);
    }

    // Posts an operation; the output document, or empty with the fault or the
    // HTTP failure among the messages. Raises for a transport failure.
    QByteArray posta(const QString& operacao, const QByteArray& dados, const QString& nomeArquivo)
    {
        // Address and certificate come first, so a configuration error raises before a file is
        // written or the network is used. The request is saved before the posting and so remains
        // on disk if the transport fails.
        const QString endereco = url();
        carregaCertificado();
        const QByteArray envelope = EnvelopeAbrasf(operacao, dados);
        salva(nomeArquivo + QStringLiteral("-env.xml"), dados);
        if (m_c.Configuracoes.WebServices.Salvar)
            salva(nomeArquivo + QStringLiteral("-env-soap.xml"), envelope);

        qv::net::HttpRequest pedido;
        pedido.url = QUrl(endereco);
        // Zero or a negative TimeOut means 25000 ms. Connecting gets at most 10000 ms of it: a
        // TimeOut of 60000 connects within 10000, and one of 5000 within 5000.
        const int tempo = m_c.Configuracoes.WebServices.TimeOut > 0 ? m_c.Configuracoes.WebServices.TimeOut : 25000;
        pedido.timeoutMs = tempo;
        pedido.connectTimeoutMs = qMin(tempo, 10000);
        pedido.caBundle = qv::sys::environmentVariable(QStringLiteral("QUILVANE_CA_BUNDLE"));
        pedido.verifyPeer = true;
        pedido.maxResponseBytes = kRespostaMaximaServico;
        pedido.decodeContent = false;
        pedido.clientCertificate = {m_pfx, m_c.Configuracoes.Certificados.Senha};
        qv::net::HttpResponse resposta;
        try {
            qv::net::HttpClient cliente;
            resposta = cliente.postSoap(std::move(pedido), envelope, AcaoAbrasf(operacao));
        } catch (const qv::net::HttpError& e) {
            throw ENFSeException(
                QStringLiteral("Falha na comunicação com o serviço de NFS-e (%1): %2")
                    .arg(endereco,
                        e.isTimeout() ? QStringLiteral("o serviço não respondeu no tempo limite de %1 ms").arg(tempo)
                                      : e.message()));
        }
        m_c.Retorno.StatusHttp = resposta.status;
        if (m_c.Configuracoes.WebServices.Salvar)
            salva(nomeArquivo + QStringLiteral("-ret-soap.xml"), resposta.body);
        TRespostaSoap soap;
        try {
            soap = LeRespostaSoap(resposta.body);
        } catch (const qv::sys::Error&) {
            // A failing server or proxy often answers with an HTML page. With an error status this
            // becomes a message holding the status and the first 300 bytes of the body; with a
            // success status it raises, because the service claimed to have answered.
            if (!resposta.isSuccess()) {
                m_c.Retorno.Mensagens.append({QString::number(resposta.status),
                    QStringLiteral("O serviço de NFS-e respondeu com o código HTTP %1: %2")
                        .arg(resposta.status)
                        .arg(QString::fromUtf8(resposta.body.left(300)).trimmed()),
                    {}});
                return {};
            }
            throw ENFSeException(QStringLiteral("A resposta do serviço de NFS-e não é um XML."));
        }
        // Tested before the HTTP status because SOAP 1.1 sends faults with status 500: the other
        // order would report a bare status and lose the service's explanation.
        if (!soap.falha.isEmpty()) {
            m_c.Retorno.Mensagens.append({QStringLiteral("SOAP"), soap.falha, {}});
            return {};
        }
        if (!resposta.isSuccess() || soap.documento.isEmpty()) {
            m_c.Retorno.Mensagens.append({QString::number(resposta.status),
                QStringLiteral("O serviço de NFS-e respondeu com o código HTTP %1 sem o retorno da operação.")
                    .arg(resposta.status),
                {}});
            return {};
        }
        salva(nomeArquivo + QStringLiteral("-ret.xml"), soap.documento);
        return soap.documento;
    }

    // Besides reading, adds the service's messages to Retorno. They pile up over several calls
    // within one operation, and the waiting loop of Enviar has to take them out again.
    TLeitura le(const QByteArray& documento)
    {
        try {
            TLeitura l = LeResposta(documento);
            m_c.Retorno.Mensagens.append(l.Mensagens);
            return l;
        } catch (const qv::sys::Error& e) {
            throw ENFSeException(e.message());
        }
    }

    // The notes read put into the list's notes of the same RPS (added when
    // missing), and each saved as "<number><series>-nfse.xml".
    void tomaNotas(const TLeitura& l)
    {
        const auto& arq = m_c.Configuracoes.Arquivos;
        for (int i = 0; i < l.Notas.size(); ++i) {
            const TDocNFSe& lida = l.Notas[i];
            TNotaFiscal* nota = nullptr;
            for (int k = 0; k < m_c.NotasFiscais.Count() && !nota; ++k) {
                const TDocNFSe& n = m_c.NotasFiscais.Items(k).NFSe;
                // Numbers are compared by value, so "000123" matches "123", but the series must be
                // the same text: "1" and "01" are different notes.
                if (n.IdentificacaoRps.Numero.toLongLong() == lida.IdentificacaoRps.Numero.toLongLong()
                    && n.IdentificacaoRps.Serie == lida.IdentificacaoRps.Serie)
                    nota = &m_c.NotasFiscais.Items(k);
            }
            if (!nota) {
                nota = &m_c.NotasFiscais.Add();
                nota->NFSe = lida;
            }
            // A note already in the list takes only what the service assigns, so the values the
            // caller filled in survive. A note added just now holds the complete reading.
            TDocNFSe& n = nota->NFSe;
            n.Numero = lida.Numero;
            n.CodigoVerificacao = lida.CodigoVerificacao;
            n.DataEmissaoNfse = lida.DataEmissaoNfse;
            n.Cancelada = lida.Cancelada;
            n.DataCancelamento = lida.DataCancelamento;
            nota->XMLNFSe = l.XmlNotas[i];
            if (!arq.PathNFSe.isEmpty()) {
                // Number 2024001 with series "A1" gives "2024001A1-nfse.xml". Both pieces come
                // from the service's answer, so they are checked before they become part of a
                // path, and the month folder follows the note's issue date.
                const QString nome = ParteNomeArquivo(n.Numero, QStringLiteral("O número da NFS-e"))
                    + ParteNomeArquivo(n.IdentificacaoRps.Serie, QStringLiteral("A série do RPS"));
                nota->ArquivoNFSe = PastaDoMes(arq.PathNFSe, n.DataEmissaoNfse, arq.SepararPorMes) + nome
                    + QStringLiteral("-nfse.xml");
                gravaArquivo(nota->ArquivoNFSe, nota->XMLNFSe);
            }
        }
    }

private:
    TNFSeComponente& m_c;
    qv::cert::CredencialA1& m_credencial;
    QByteArray& m_pfx;
    bool& m_carregado;
};

// Runs the given function when the scope ends, by return or by exception, so an operation always
// leaves the component idle. The function is called from a destructor, where an escaping exception
// ends the program, so the status handler must not throw.
class Ocioso {
public:
    explicit Ocioso(std::function<void()> fim) : m_fim(std::move(fim)) { }
    ~Ocioso() { m_fim(); }

private:
    std::function<void()> m_fim;
};

// Names the files of a batch consultation, which has no document number of its own. Milliseconds
// are included: 5 March 2024 at 14:07:09.123 gives "20240305140709123".
QString carimbo()
{
    return qv::sys::Clock::now().toString(QStringLiteral("yyyyMMddhhmmsszzz"));
}

} // namespace

// Signs each RPS, signs and validates the batch, posts it, and may then wait for the result.
// Without ConsultaAposEnvio, true means that the service gave a protocol; with it, true means that
// notes came back or the batch ended with situation 4. False leaves the reason in
// Retorno.Mensagens where the service gave one.
bool TNFSeComponente::Enviar(const QString& lote, bool imprimir)
{
    Retorno = {};
    Ocioso fim([this] { SetStatus(stNFSeIdle); });
    SetStatus(stNFSeRecepcao);
    if (NotasFiscais.Count() == 0)
        throw ENFSeException(QStringLiteral("Nenhum RPS adicionado ao componente."));
    if (NotasFiscais.Count() > 50)
        throw ENFSeException(QStringLiteral("Um lote leva no máximo 50 RPS."));
    const auto& emitente = Configuracoes.Geral.Emitente;
    if (emitente.CNPJ.trimmed().isEmpty())
        throw ENFSeException(QStringLiteral("O CNPJ do emitente não foi informado."));
    const QString numeroLote = ParteNomeArquivo(lote, QStringLiteral("O número do lote"));
    Operacao op(*this, d->credencial, d->pfx, d->carregado);
    // Called only for its checks: posta asks for the address again. A missing address thus raises
    // before any RPS is signed.
    op.url();
    op.carregaCertificado();

    QList<QByteArray> assinados;
    for (int i = 0; i < NotasFiscais.Count(); ++i) {
        TNotaFiscal& nota = NotasFiscais.Items(i);
        const QString nome = ParteNomeArquivo(nota.NFSe.IdentificacaoRps.Numero, QStringLiteral("O número do RPS"))
            + ParteNomeArquivo(nota.NFSe.IdentificacaoRps.Serie, QStringLiteral("A série do RPS"));
        // Each RPS is signed before the batch is put together, because the batch signature made
        // below covers the RPS with their signatures. Changing a note after this point has no
        // effect on what is sent.
        try {
            nota.XMLRps = qv::xml::AssinaXml(
                XmlRps(nota.NFSe), QStringLiteral("InfDeclaracaoPrestacaoServico"), op.credencial());
        } catch (const qv::sys::Error& e) {
            throw ENFSeException(e.message());
        }
        assinados.append(nota.XMLRps);
        nota.ArquivoRps
            = PastaDoMes(Configuracoes.Arquivos.PathRPS, nota.NFSe.DataEmissaoRps, Configuracoes.Arquivos.SepararPorMes)
            + nome + QStringLiteral("-rps.xml");
    }
    QByteArray xmlLote;
    try {
        xmlLote = qv::xml::AssinaXml(XmlLote(numeroLote, emitente.CNPJ, emitente.InscMun, assinados),
            QStringLiteral("LoteRps"), op.credencial());
    } catch (const qv::sys::Error& e) {
        throw ENFSeException(e.message());
    }
    // Validated in its final signed form. The RPS files are written only afterwards, so a batch
    // that breaks the schema leaves none behind.
    op.valida(xmlLote, QStringLiteral("do lote de RPS"));
    // Each signed RPS is kept before the sending, for the consultation by RPS.
    for (int i = 0; i < NotasFiscais.Count(); ++i)
        if (!Configuracoes.Arquivos.PathRPS.isEmpty())
            gravaArquivo(NotasFiscais.Items(i).ArquivoRps, NotasFiscais.Items(i).XMLRps);

    const QByteArray doc = op.posta(QStringLiteral("RecepcionarLoteRps"), xmlLote, numeroLote + QStringLiteral("-lot"));
    if (doc.isEmpty())
        return false;
    const TLeitura l = op.le(doc);
    // An answer without a protocol means that the batch was not accepted; its messages are already
    // in Retorno through le.
    if (l.Protocolo.isEmpty())
        return false;
    // Stored before the waiting starts, so the protocol remains available for a later consultation
    // if that part fails or raises.
    Retorno.Protocolo = l.Protocolo;
    Retorno.NumeroLote = l.NumeroLote;
    Retorno.DataRecebimento = l.DataRecebimento;
    for (int i = 0; i < NotasFiscais.Count(); ++i) {
        NotasFiscais.Items(i).NFSe.Protocolo = l.Protocolo;
        NotasFiscais.Items(i).NFSe.dhRecebimento = l.DataRecebimento;
    }
    if (!Configuracoes.Geral.ConsultaAposEnvio)
        return true;

    SetStatus(stNFSeConsultaSituacao);
    const auto& ws = Configuracoes.WebServices;
    // The waits block the calling thread. With AguardarConsultaRet 5000, Tentativas 3 and
    // IntervaloTentativas 2000, the sleeping adds up to 9000 ms, on top of the requests
    // themselves.
    if (ws.AguardarConsultaRet > 0)
        QThread::msleep(ulong(ws.AguardarConsultaRet));
    // Zero or a negative setting still gives one attempt.
    const int tentativas = qMax(1, ws.Tentativas);
    for (int t = 0; t < tentativas; ++t) {
        if (t > 0)
            QThread::msleep(ulong(qMax(0, ws.IntervaloTentativas)));
        SetStatus(stNFSeConsultaSituacao);
        // Remembers where this attempt's messages start, so that those of a batch still in process
        // can be removed while earlier ones stay.
        const int mensagensAntes = int(Retorno.Mensagens.size());
        const QByteArray r = op.posta(QStringLiteral("ConsultarLoteRps"),
            XmlConsultarLote(emitente.CNPJ, emitente.InscMun, l.Protocolo), numeroLote + QStringLiteral("-con-lot"));
        if (r.isEmpty())
            return false;
        const TLeitura c = op.le(r);
        Retorno.Situacao = c.Situacao;
        // Situation 4 or any returned note ends the waiting with success, and situation 3 ends it
        // with failure, keeping the messages. Any other value, including 0 for a missing element,
        // leads to another attempt.
        if (c.Situacao == 4 || !c.Notas.isEmpty()) {
            op.tomaNotas(c);
            if (imprimir)
                Imprimir();
            return true;
        }
        if (c.Situacao == 3)
            return false;
        // Still in process: its own text is not a failure of the batch.
        while (Retorno.Mensagens.size() > mensagensAntes)
            Retorno.Mensagens.removeLast();
    }
    // Reached when the attempts run out. The batch was accepted all the same, so the message
    // carries the number and protocol needed to ask again, and sending it anew is not the next
    // step.
    Retorno.Mensagens.append({{},
        QStringLiteral("O lote %1 (protocolo %2) ainda está em processamento no serviço; consulte o RPS mais tarde.")
            .arg(numeroLote, l.Protocolo),
        {}});
    return false;
}

// Asks once, without the waiting of Enviar. Success requires at least one note, so a batch still
// in process returns false, with Situacao and the service's messages left in Retorno.
bool TNFSeComponente::ConsultarLoteRps(const QString& protocolo)
{
    Retorno = {};
    Ocioso fim([this] { SetStatus(stNFSeIdle); });
    SetStatus(stNFSeConsultaSituacao);
    Operacao op(*this, d->credencial, d->pfx, d->carregado);
    const auto& emitente = Configuracoes.Geral.Emitente;
    const QByteArray r = op.posta(QStringLiteral("ConsultarLoteRps"),
        XmlConsultarLote(emitente.CNPJ, emitente.InscMun, protocolo), carimbo() + QStringLiteral("-con-lot"));
    if (r.isEmpty())
        return false;
    const TLeitura c = op.le(r);
    Retorno.Protocolo = protocolo;
    Retorno.Situacao = c.Situacao;
    if (c.Notas.isEmpty())
        return false;
    op.tomaNotas(c);
    return true;
}

bool TNFSeComponente::ConsultarNFSeporRps(const QString& numero, const QString& serie, int tipo, const QString& lote)
{
    Q_UNUSED(lote);
    // Taken from the first note, where Enviar stored it, because Retorno is cleared on the next
    // line and this answer is read for notes, not for a protocol.
    const QString protocolo = NotasFiscais.Count() > 0 ? NotasFiscais.Items(0).NFSe.Protocolo : QString();
    Retorno = {};
    Retorno.Protocolo = protocolo;
    Ocioso fim([this] { SetStatus(stNFSeIdle); });
    SetStatus(stNFSeConsulta);
    Operacao op(*this, d->credencial, d->pfx, d->carregado);
    const auto& emitente = Configuracoes.Geral.Emitente;
    const QString nome = ParteNomeArquivo(numero, QStringLiteral("O número do RPS"))
        + ParteNomeArquivo(serie, QStringLiteral("A série do RPS"));
    const QByteArray r = op.posta(QStringLiteral("ConsultarNfsePorRps"),
        XmlConsultarNfseRps(numero, serie, tipo, emitente.CNPJ, emitente.InscMun), nome + QStringLiteral("-con-rps"));
    if (r.isEmpty())
        return false;
    const TLeitura c = op.le(r);
    if (c.Notas.isEmpty())
        return false;
    op.tomaNotas(c);
    return true;
}

// Cancels the first note of the list, which must already have the number given by the service, for
// instance from LoadFromFile or a consultation. Other notes in the list are not touched.
bool TNFSeComponente::CancelarNFSe(const QString& codigo, const QString& motivo)
{
    Retorno = {};
    Ocioso fim([this] { SetStatus(stNFSeIdle); });
    SetStatus(stNFSeCancelamento);
    if (NotasFiscais.Count() == 0 || NotasFiscais.Items(0).NFSe.Numero.isEmpty())
        throw ENFSeException(QStringLiteral("Nenhuma NFS-e carregada para o cancelamento."));
    TNotaFiscal& nota = NotasFiscais.Items(0);
    const auto& emitente = Configuracoes.Geral.Emitente;
    Operacao op(*this, d->credencial, d->pfx, d->carregado);
    op.url();
    op.carregaCertificado();
    const QString numero = ParteNomeArquivo(nota.NFSe.Numero, QStringLiteral("O número da NFS-e"));
    QByteArray pedido;
    try {
        pedido = qv::xml::AssinaXml(XmlCancelarNfse(numero, emitente.CNPJ, emitente.InscMun,
                                        QString::number(Configuracoes.Geral.CodigoMunicipio), codigo, motivo),
            QStringLiteral("InfPedidoCancelamento"), op.credencial());
    } catch (const qv::sys::Error& e) {
        throw ENFSeException(e.message());
    }
    // The signed request is about to go inside another element, where an XML declaration is not
    // allowed, so the bytes up to its end are cut. The wrapper is joined as raw bytes to leave the
    // signed part unchanged.
    pedido = pedido.mid(pedido.indexOf("?>") + 2);
    const QByteArray envio
        = QByteArray("<CancelarNfseEnvio xmlns=\"") + kNamespaceAbrasf + "\">" + pedido + "</CancelarNfseEnvio>";
    op.valida(envio, QStringLiteral("do pedido de cancelamento"));
    const QByteArray r = op.posta(QStringLiteral("CancelarNfse"), envio, numero + QStringLiteral("-ped-can"));
    if (r.isEmpty())
        return false;
    const TLeitura c = op.le(r);
    // The confirmation date is the only proof of cancellation accepted here. Without it the note
    // is not marked and the method returns false, with any messages of the service in Retorno.
    if (!c.DataHoraCancelamento.isValid())
        return false;
    Retorno.DataHoraCancelamento = c.DataHoraCancelamento;
    Retorno.CodigoCancelamento = c.CodigoCancelamento;
    Retorno.MotivoCancelamento = c.MotivoCancelamento;
    nota.NFSe.Cancelada = true;
    nota.NFSe.DataCancelamento = c.DataHoraCancelamento;
    return true;
}

// When called from Enviar, the status goes to idle at the end of the printing and once more when
// Enviar returns, so a status handler is told twice.
void TNFSeComponente::Imprimir()
{
    Ocioso fim([this] { SetStatus(stNFSeIdle); });
    SetStatus(stNFSeImprimir);
    // A note loaded from a file can be printed without any service call, so the municipality may
    // not have been read yet. With no code configured the printing goes on without it.
    if (!Configuracoes.Geral.Municipio.codigo && Configuracoes.Geral.CodigoMunicipio > 0)
        SetConfigMunicipio();
    ImprimeDANFSe(DANFSE, NotasFiscais, Configuracoes);
}

} // namespace qv::finance::nfse::componente
