/*
 * Collects numbered boletos and turns them into one report that can be printed, previewed or saved
 * as a PDF. A caller sets the bank and beneficiary, then adds titles, each of which is numbered
 * and stored with a copy of that state. The first output builds the rows and the report; later
 * outputs reuse it until a title is added or the list is cleared. Problems surface as exceptions,
 * and a title that fails is not added.
 */
#include "finance/boleto/componente.h"

#include "platform/data/formatting.h"
#include "platform/report/datasource.h"
#include "platform/report/error.h"
#include "platform/report/report.h"
#include "resources/relatorios/relatorios.h"

#include <QFile>
#include <QHash>

namespace qv::finance::boleto {

using qv::data::Decimal;
using qv::data::RoundingMode;

namespace {

const QString kModelo = QStringLiteral("Boleto.fr3");
const QString kDataSet = QStringLiteral("dsBoleto");

// An invalid date prints as blank.
QString data(const QDate& d)
{
    return d.isValid() ? d.toString(QStringLiteral("dd/MM/yyyy")) : QString();
}

// Blank parts are dropped along with their separator: "Rua A", "" and "10" joined by ", " give
// "Rua A, 10".
QString juntaNaoVazios(const QStringList& partes, const QString& sep)
{
    QStringList out;
    for (const QString& p : partes)
        if (!p.trimmed().isEmpty())
            out.append(p.trimmed());
    return out.join(sep);
}

// Punctuation is stripped before counting, so "50000000" and "50.000-000" both give "50000-000".
// Any count other than 8 digits returns the text as typed, only trimmed.
QString formataCEP(const QString& cep)
{
    QString d;
    for (QChar c : cep)
        if (c.isDigit())
            d.append(c);
    return d.size() == 8 ? d.left(5) + QLatin1Char('-') + d.mid(5) : cep.trimmed();
}

// The order is a contract with the row built in preparaRelatorio, which supplies values by
// position. A column added or moved here needs the same change there.
const QStringList& colunas()
{
    static const QStringList c = {QStringLiteral("BancoCodigo"), QStringLiteral("BancoNome"), QStringLiteral("Logo"),
        QStringLiteral("LinhaDigitavel"), QStringLiteral("CodigoBarras"), QStringLiteral("LocalPagamento"),
        QStringLiteral("Vencimento"), QStringLiteral("CedenteNome"), QStringLiteral("CedenteCNPJ"),
        QStringLiteral("CedenteEndereco"), QStringLiteral("AgenciaCodigo"), QStringLiteral("DataDocumento"),
        QStringLiteral("NumeroDocumento"), QStringLiteral("EspecieDoc"), QStringLiteral("Aceite"),
        QStringLiteral("DataProcessamento"), QStringLiteral("NossoNumero"), QStringLiteral("Carteira"),
        QStringLiteral("Especie"), QStringLiteral("ValorDocumento"), QStringLiteral("ValorAbatimento"),
        QStringLiteral("Instrucoes"), QStringLiteral("SacadoNome"), QStringLiteral("SacadoCNPJ"),
        QStringLiteral("SacadoEndereco"), QStringLiteral("SacadoCidade")};
    return c;
}

} // namespace

// Counting digits alone makes masked and bare input give the same result. For other lengths the
// original text is returned, not the stripped digits.
QString formataCNPJCPF(const QString& valor)
{
    QString d;
    for (QChar c : valor)
        if (c.isDigit())
            d.append(c);
    if (d.size() == 14)
        return qv::data::FormatMaskText(qv::data::kMascaraCNPJ, d);
    if (d.size() == 11)
        return qv::data::FormatMaskText(qv::data::kMascaraCPF, d);
    return valor.trimmed();
}

// Halves round away from zero, so 2.345 prints as "2,35".
QString formataValor(const Decimal& valor)
{
    return valor.rescaled(2, RoundingMode::HalfAwayFromZero).toText(QLatin1Char(','), QLatin1Char('.'), false, true);
}

// Defined here because the header only forward-declares the report types, and destroying the
// unique_ptr members needs them complete.
Componente::Componente() = default;
Componente::~Componente() = default;

// The lookup is checked before the assignment, so an unsupported code leaves the previous bank in
// place. A change affects titles added afterwards.
void Componente::setBanco(int codigo)
{
    const Banco* b = bancoPorCodigo(codigo);
    if (!b)
        throw BoletoError(mensagemBancoNaoSuportado(codigo));
    banco_ = b;
}

// The bank, beneficiary and logo folder stay set for the next batch.
void Componente::limpaTitulos()
{
    titulos_.clear();
    relatorio_.reset();
}

// Appends to the title's own messages, so a second call would repeat them. It must run before
// adicionaTitulo, which stores a copy. Without a valid interest date the text uses the day after
// the due date: due on the 10th, interest from the 11th. Amounts of zero add no line.
void Componente::mensagensPadrao(TituloBoleto& t)
{
    if (t.valorMoraJuros.signum() > 0)
        t.mensagens.append(QStringLiteral("A partir de %1, cobrar juros de mora de R$ %2 por dia de atraso.")
                               .arg(data(t.dataMoraJuros.isValid() ? t.dataMoraJuros : t.vencimento.addDays(1)),
                                   formataValor(t.valorMoraJuros)));
    if (t.valorAbatimento.signum() > 0)
        t.mensagens.append(QStringLiteral("Conceder abatimento de R$ %1.").arg(formataValor(t.valorAbatimento)));
}

void Componente::adicionaTitulo(const TituloBoleto& titulo)
{
    if (!banco_)
        throw BoletoError(QStringLiteral("Informe o banco do boleto."));
    // Account data comes from the current beneficiary and the rest from the title, so the
    // beneficiary must be filled in before titles are added.
    DadosBoleto d;
    d.agencia = beneficiario_.agencia;
    d.agenciaDigito = beneficiario_.agenciaDigito;
    d.conta = beneficiario_.conta;
    d.contaDigito = beneficiario_.contaDigito;
    d.codigoCedente = beneficiario_.codigoCedente;
    d.convenio = beneficiario_.convenio;
    d.modalidade = beneficiario_.modalidade;
    d.carteira = titulo.carteira;
    d.nossoNumero = titulo.nossoNumero;
    d.vencimento = titulo.vencimento;
    d.documento = titulo.dataDocumento;
    d.valor = titulo.valorDocumento;
    NumerosBoleto numeros;
    try {
        // Thrown inside the try so that this error also gets the document number put in front of
        // it below.
        if (titulo.valorDocumento.signum() <= 0)
            throw BoletoError(QStringLiteral("O valor do boleto deve ser maior que zero."));
        numeros = banco_->numera(d);
    } catch (const BoletoError& e) {
        throw BoletoError(QStringLiteral("Boleto %1: %2").arg(titulo.numeroDocumento.trimmed(), e.message()));
    }
    // Reached only once numbering has succeeded, so each stored entry has its numbers.
    titulos_.append({banco_, beneficiario_, titulo, numeros});
    // An existing report lacks the new title; dropping it makes the next output build another.
    relatorio_.reset();
}

// An existing report counts as current. Changing the logo folder does not discard it, so the
// folder must be set before the first output.
void Componente::preparaRelatorio()
{
    if (relatorio_)
        return;
    if (titulos_.isEmpty())
        throw BoletoError(QStringLiteral("Não existe boleto para ser gerado"));
    const QByteArray modelo = qv::resources::modeloProprio(kModelo);
    if (modelo.isEmpty())
        throw qv::report::ReportError(QStringLiteral("O modelo do boleto \"%1\" não está no programa.").arg(kModelo));
    auto dados = std::make_unique<qv::report::MemoryDataSet>(colunas());
    QHash<int, QByteArray> logos; // by bank: the bitmap's bytes, empty when there is none
    for (const Entrada& e : titulos_) {
        const TituloBoleto& t = e.titulo;
        const NumerosBoleto& n = e.numeros;
        const Beneficiario& b = e.beneficiario;
        // The code is padded to three digits, so bank 33 looks for "033.bmp".
        const QString logo = pastaLogos_ + QStringLiteral("%1.bmp").arg(e.banco->codigo(), 3, 10, QLatin1Char('0'));
        // Inner joins build the street and city parts, the outer one links them: "Rua A, 10 -
        // Centro - Recife/PE - 50000-000".
        const QString cedenteEndereco
            = juntaNaoVazios({juntaNaoVazios({b.logradouro, b.numero, b.complemento}, QStringLiteral(", ")), b.bairro,
                                 juntaNaoVazios({b.cidade, b.uf}, QStringLiteral("/")), formataCEP(b.cep)},
                QStringLiteral(" - "));
        QByteArray& imagem = logos[e.banco->codigo()];
        // Null means not tried yet. A file that cannot be opened stores an empty but non-null
        // array, so it is tried once per bank and the boleto goes out without a logo.
        if (imagem.isNull() && !pastaLogos_.isEmpty()) {
            QFile f(logo);
            imagem = f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("");
        }
        // Values follow the order of colunas(). A blank payment place gets the standard sentence,
        // and an abatement of zero leaves its field blank.
        dados->appendRow({e.banco->codigoComDigito(), e.banco->nome(), imagem, n.linhaDigitavel, n.codigoBarras,
            t.localPagamento.trimmed().isEmpty() ? QStringLiteral("Pagável em qualquer banco até o vencimento.")
                                                 : t.localPagamento.simplified(),
            data(t.vencimento), b.nome.trimmed(), formataCNPJCPF(b.cnpjcpf), cedenteEndereco, n.agenciaCodigo,
            data(t.dataDocumento), t.numeroDocumento.trimmed(), t.especieDoc.trimmed(),
            t.aceite ? QStringLiteral("S") : QStringLiteral("N"), data(t.dataProcessamento.date()), n.nossoNumero,
            n.carteira, QStringLiteral("R$"), formataValor(t.valorDocumento),
            t.valorAbatimento.signum() > 0 ? formataValor(t.valorAbatimento) : QString(),
            t.mensagens.join(QLatin1Char('\n')), t.sacadoNome.trimmed(), formataCNPJCPF(t.sacadoCNPJCPF),
            juntaNaoVazios({juntaNaoVazios({t.sacadoLogradouro, t.sacadoNumero}, QStringLiteral(", ")), t.sacadoBairro},
                QStringLiteral(" - ")),
            juntaNaoVazios({formataCEP(t.sacadoCEP), juntaNaoVazios({t.sacadoCidade, t.sacadoUF}, QStringLiteral("/"))},
                QStringLiteral(" - "))});
    }
    auto rep = std::make_unique<qv::report::Report>();
    rep->loadFromData(modelo, kModelo);
    // The report receives a plain pointer to the rows, so the component keeps them in dados_ while
    // the report is in use.
    rep->registerDataSet(kDataSet, dados.get());
    rep->setPdfFileName(QStringLiteral("Boleto.pdf"));
    // Both members are set last: if loading the model throws, relatorio_ stays null and the next
    // output tries again.
    dados_ = std::move(dados);
    relatorio_ = std::move(rep);
}

// The reference holds until a title is added or the list is cleared, since both destroy the
// report.
qv::report::Report& Componente::relatorio()
{
    preparaRelatorio();
    return *relatorio_;
}

void Componente::gerarPDF(const QString& arquivo)
{
    // Checked first so that a missing file name fails before the report is built.
    if (arquivo.trimmed().isEmpty())
        throw BoletoError(QStringLiteral("Informe o arquivo PDF dos boletos."));
    relatorio().exportPdf(arquivo);
}

QByteArray Componente::gerarPDF()
{
    return relatorio().exportPdfData();
}

bool Componente::imprimir(QWidget* parent)
{
    qv::report::PrintOptions opcoes;
    opcoes.showDialog = true;
    // Returns the print call's own result, which is how a cancelled dialog reaches the caller.
    return relatorio().print(opcoes, parent);
}

void Componente::visualizar(QWidget* parent)
{
    qv::report::PreviewOptions opcoes;
    opcoes.title = QStringLiteral("Boletos");
    relatorio().showPreview(opcoes, parent);
}

} // namespace qv::finance::boleto
