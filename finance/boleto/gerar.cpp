/*
 * Drives the boleto component from settings to output. The settings are first copied into the
 * component's bank and beneficiary, then each title is converted and added to the component's
 * list, and an output method works on whatever that list holds. Bank and beneficiary are read back
 * per title for the remittance, which accepts a single account. Errors thrown below the steps are
 * caught there and turned into a false result, with the text kept for the caller.
 */
#include "finance/boleto/gerar.h"

#include "finance/boleto/cnab.h"
#include "platform/io/zip.h"
#include "platform/sys/clock.h"
#include "platform/sys/error.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace qv::finance {

using qv::data::Decimal;
using qv::data::RoundingMode;

namespace {

const QString kRecursoLogos = QStringLiteral(":/quilvane/LogosBancos");
// 32 shifted left by 20 bits is 33,554,432, the limit handed to extractAll.
constexpr qint64 kMaxLogos = qint64(32) << 20;

// Writes the logos' archive to the temporary folder and unpacks it there. A
// failure leaves the boletos without logos, never without boletos.
void extraiLogos()
{
    QFile recurso(kRecursoLogos);
    if (!recurso.open(QIODevice::ReadOnly))
        return;
    const QString zip = QDir(QDir::tempPath()).filePath(QStringLiteral("LogosBancos.zip"));
    QSaveFile saida(zip);
    // QSaveFile puts the new content in place only at commit, so a failed write leaves an earlier
    // archive untouched.
    if (!saida.open(QIODevice::WriteOnly) || saida.write(recurso.readAll()) < 0 || !saida.commit())
        return;
    // This runs inside the driver's constructor, so an Error escaping from here would prevent the
    // driver from being created.
    try {
        qv::io::ZipReader(zip).extractAll(QDir::tempPath(), kMaxLogos);
    } catch (const qv::sys::Error&) {
        // An unpacked folder from an earlier run still serves; no logo otherwise.
    }
}

// Halves go away from zero on both sides: 1.00005 becomes 1.0001 and -1.00005 becomes -1.0001.
Decimal moeda(const Decimal& v)
{
    return v.rescaled(4, RoundingMode::HalfAwayFromZero);
}

} // namespace

// A settings object exists from construction on, because Configuracoes() dereferences the pointer
// without a test.
TGerarACBr::TGerarACBr() : FConfiguracoes(std::make_unique<TBoletoConfig>())
{
    extraiLogos();
    FComponente.setPastaLogos(PastaLogos());
}

TGerarACBr::~TGerarACBr() = default;

// Only composes the path. The archive is unpacked into the temporary folder itself, so the
// LogosBancos level has to come from the paths inside the archive.
QString TGerarACBr::PastaLogos()
{
    return QDir(QDir::tempPath()).filePath(QStringLiteral("LogosBancos")) + QLatin1Char('/');
}

// A null argument gives default settings instead of a null pointer. The component keeps its
// earlier values until ConfigurarComponente runs again.
void TGerarACBr::SetConfiguracoes(std::unique_ptr<TBoletoConfig> v)
{
    FConfiguracoes = v ? std::move(v) : std::make_unique<TBoletoConfig>();
}

// Lets a step record its reason and fail in one statement. Success does not clear the message, so
// read it only after a false result.
bool TGerarACBr::falha(const QString& motivo)
{
    FMensagemErro = motivo;
    return false;
}

bool TGerarACBr::ConfigurarComponente(QString& pRetorno)
{
    try {
        const TBoletoConfig& c = *FConfiguracoes;
        // The bank goes first: if setBanco throws, this call has not yet changed the beneficiary.
        FComponente.setBanco(c.CodBanco());
        boleto::Beneficiario& b = FComponente.beneficiario();
        // Always a simple title, a simple portfolio and a legal-entity beneficiary.
        b.agencia = c.Agencia();
        b.agenciaDigito = c.AgenciaDigito();
        b.bairro = c.Bairro();
        b.cep = c.CEP();
        b.cidade = c.Cidade();
        b.cnpjcpf = c.CNPJCPF();
        b.codigoCedente = c.CodigoCedente();
        b.codigoTransmissao = c.CodigoTransmissao();
        b.complemento = c.Complemento();
        b.conta = c.Conta();
        b.contaDigito = c.ContaDigito();
        b.convenio = c.Convenio();
        b.logradouro = c.Logradouro();
        b.modalidade = c.Modalidade();
        b.nome = c.Nome();
        b.numero = c.NumeroRes();
        b.telefone = c.Telefone();
        b.uf = c.UF();
        pRetorno.clear();
        return true;
    } catch (const qv::sys::Error& e) {
        pRetorno = e.message();
    } catch (const std::exception& e) {
        pRetorno = QString::fromUtf8(e.what());
    }
    // Reached only from the two catch blocks, since the try block returns on success; both outputs
    // then carry the same text.
    FMensagemErro = pRetorno;
    return false;
}

boleto::TituloBoleto TGerarACBr::ParaComponente(const TTitulo& t)
{
    boleto::TituloBoleto x;
    x.localPagamento = t.LocalPagamento();
    x.vencimento = t.Vencimento();
    x.dataDocumento = t.DataDocumento();
    x.numeroDocumento = t.NumeroDocumento();
    x.especieDoc = t.EspecieDoc();
    x.dataProcessamento = t.DataProcessamento();
    x.nossoNumero = t.NossoNumero();
    x.carteira = t.Carteira();
    const TSacado& s = t.Sacado();
    x.sacadoNome = s.NomeSacado();
    x.sacadoCNPJCPF = s.CNPJCPF();
    x.sacadoLogradouro = s.Logradouro();
    x.sacadoNumero = s.Numero();
    x.sacadoBairro = s.Bairro();
    x.sacadoCidade = s.Cidade();
    x.sacadoUF = s.UF();
    x.sacadoCEP = s.CEP();
    x.instrucao1 = t.Instrucao1();
    x.instrucao2 = t.Instrucao2();
    x.seuNumero = t.SeuNumero();
    x.dataMoraJuros = t.DataMoraJuros();
    x.dataAbatimento = t.DataAbatimento();
    // The title keeps a number here; any value other than 0 becomes true.
    x.aceite = t.Aceite() != 0;
    x.valorDocumento = moeda(t.ValorDocumento());
    x.valorAbatimento = moeda(t.ValorAbatimento());
    x.valorMoraJuros = moeda(t.ValorMoraJuros());
    // Comes last so that it receives the title with its fields already filled.
    boleto::Componente::mensagensPadrao(x);
    return x;
}

bool TGerarACBr::AlimentaComponente(const TTitulo& pTitulo, bool pLimparLista)
{
    try {
        // Clearing comes before the conversion, so a title that fails to be added still costs the
        // earlier list. Pass true for the first title of a batch and false for the rest.
        if (pLimparLista)
            FComponente.limpaTitulos();
        FComponente.adicionaTitulo(ParaComponente(pTitulo));
        return true;
    } catch (const qv::sys::Error& e) {
        return falha(e.message());
    } catch (const std::exception& e) {
        return falha(QString::fromUtf8(e.what()));
    }
}

bool TGerarACBr::GerarPDF()
{
    try {
        // A path of blanks selects the default file; any other path is used untrimmed.
        const QString arquivo = FArquivoPDF.trimmed().isEmpty()
            ? QDir(QDir::tempPath()).filePath(QStringLiteral("Boletos.pdf"))
            : FArquivoPDF;
        FComponente.gerarPDF(arquivo);
        // Stored only after success. A default path therefore stays set for the next call too.
        FArquivoPDF = arquivo;
        return true;
    } catch (const qv::sys::Error& e) {
        return falha(QStringLiteral("Não foi possível gerar o PDF dos boletos: ") + e.message());
    } catch (const std::exception& e) {
        return falha(QStringLiteral("Não foi possível gerar o PDF dos boletos: ") + QString::fromUtf8(e.what()));
    }
}

bool TGerarACBr::GerarHTML()
{
    return falha(QStringLiteral("O boleto não tem saída em HTML; gere o PDF."));
}

bool TGerarACBr::GerarRemessa()
{
    try {
        // Must precede the reads of title 0 below, which need a non-empty list.
        if (FComponente.quantidade() == 0)
            return falha(QStringLiteral("Não existe boleto para ser gerado"));
        const boleto::Banco& banco = FComponente.bancoDe(0);
        const boleto::Beneficiario& b = FComponente.beneficiarioDe(0);
        QVector<cnab::TituloRemessa> titulos;
        for (int i = 0; i < FComponente.quantidade(); ++i) {
            const boleto::Beneficiario& x = FComponente.beneficiarioDe(i);
            // The file is written with the bank and beneficiary of title 0, so every other title
            // has to agree with it in bank code, agency, account and beneficiary code.
            if (FComponente.bancoDe(i).codigo() != banco.codigo() || x.agencia != b.agencia || x.conta != b.conta
                || x.codigoCedente != b.codigoCedente)
                return falha(QStringLiteral("Uma remessa é de uma só conta: o boleto %1 é de outra conta.")
                                 .arg(FComponente.titulo(i).numeroDocumento.trimmed()));
            // These are addresses, not copies: the component's list must stay unchanged until
            // EscreveRemessa returns.
            titulos.append({&FComponente.titulo(i), &FComponente.numeros(i)});
        }
        const QString pasta = FConfiguracoes->DirArqRemessa().trimmed();
        if (pasta.isEmpty() || !QDir(pasta).exists())
            return falha(QStringLiteral("Caminho inválido!"));
        // Read once, so the day in the file name and the moment written in the content agree even
        // around midnight.
        const QDateTime agora = qv::sys::Clock::now();
        QString nome = FConfiguracoes->NomeArqRemessa().trimmed();
        if (nome.isEmpty())
            nome = cnab::NomeArquivoRemessa(banco.codigo(), FNumeroRemessa, agora.date());
        // A separator or a dot name would make the joined path lead out of the configured folder.
        if (nome.contains(QLatin1Char('/')) || nome.contains(QLatin1Char('\\')) || nome == QLatin1String("..")
            || nome == QLatin1String("."))
            return falha(QStringLiteral("Nome de arquivo de remessa inválido: %1").arg(nome));
        const QByteArray conteudo = cnab::EscreveRemessa(banco, b, titulos, FNumeroRemessa, agora);
        const QString arquivo = QDir(pasta).filePath(nome);
        // Tested explicitly because QSaveFile's commit would replace a file of that name.
        if (QFileInfo::exists(arquivo))
            return falha(QStringLiteral("O arquivo %1 já existe; a remessa não o substitui.").arg(arquivo));
        QSaveFile saida(arquivo);
        if (!saida.open(QIODevice::WriteOnly) || saida.write(conteudo) != conteudo.size() || !saida.commit())
            return falha(QStringLiteral("Não foi possível gravar %1: %2").arg(arquivo, saida.errorString()));
        FArquivoRemessa = arquivo;
        return true;
    } catch (const qv::sys::Error& e) {
        return falha(e.message());
    } catch (const std::exception& e) {
        return falha(QString::fromUtf8(e.what()));
    }
}

bool TGerarACBr::LerRetorno(const QString& pNomeArqRetorno, std::vector<std::unique_ptr<TTitulo>>& pArrTitulo)
{
    try {
        if (!FComponente.banco())
            return falha(QStringLiteral("Informe o banco da conta."));
        // The records land in a local list first, so an exception while reading leaves the
        // caller's list as it was. Bank and beneficiary come from an earlier ConfigurarComponente.
        auto lidos = cnab::LeArquivoRetorno(pNomeArqRetorno, FComponente.banco()->codigo(), FComponente.beneficiario());
        for (auto& t : lidos)
            pArrTitulo.push_back(std::move(t));
        return true;
    } catch (const qv::sys::Error& e) {
        return falha(e.message());
    } catch (const std::exception& e) {
        return falha(QString::fromUtf8(e.what()));
    }
}

bool TGerarACBr::Imprimir()
{
    try {
        // A false result is reported as a cancellation; failures arrive as exceptions and get the
        // other message.
        if (!FComponente.imprimir(FJanela))
            return falha(QStringLiteral("Impressão dos boletos cancelada."));
        return true;
    } catch (const qv::sys::Error& e) {
        return falha(QStringLiteral("Não foi possível imprimir os boletos: ") + e.message());
    } catch (const std::exception& e) {
        return falha(QStringLiteral("Não foi possível imprimir os boletos: ") + QString::fromUtf8(e.what()));
    }
}

} // namespace qv::finance
