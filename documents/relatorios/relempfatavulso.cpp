/*
 * Produces the invoice report of one company for a period, and can also file it as a document.
 * Interactive printing, Impressao and the contract entry point all end in imprime, which validates
 * the company, opens the billing sets through AbreFatura and shows or exports the template. When
 * bInserirDoc is set, a follow-up step receives the report module, writes the PDF, attaches it to
 * the company and calls the export to the financial module. The open sets of dmArqConsulta are the
 * state these steps share.
 */
#include "documents/relatorios/relempfatavulso.h"

#include "core/arquivos/armazenamento.h"
#include "core/catalog/ArqCadastroGeral.h"
#include "core/catalog/ArqConsulta.h"
#include "core/contratos/documentos.h"
#include "core/contratos/financeiro.h"
#include "core/datamodules/ArqCadastroGeral.h"
#include "core/datamodules/ArqConsulta.h"
#include "core/report/dmarqrelatoriofast.h"
#include "core/session/sessao.h"
#include "core/util/armazenamento.h"
#include "core/util/documentos.h"
#include "core/util/mensagens.h"
#include "platform/data/dataset.h"
#include "platform/data/errors.h"
#include "platform/ui/controls.h"

#include <QDir>
#include <QFile>
#include <QLocale>

#include <memory>

namespace nc = catalogo::ArqConsulta;
namespace ncg = catalogo::ArqCadastroGeral;

namespace {

// The value of an aggregate field; 0 when it cannot be read.
double agregado(qv::data::TField* f)
{
    // A missing field and a value that is not a number both count as 0, so the sum in AbreFatura
    // still works when one of the sets has no total.
    if (!f)
        return 0;
    bool ok = false;
    const double v = f->Value().toDouble(&ok);
    return ok ? v : 0;
}

// The month of a date as the locale's short name and the year: "mar/2021".
QString mes(const QDate& d)
{
    QString nome = QLocale(QLocale::Portuguese, QLocale::Brazil).monthName(d.month(), QLocale::ShortFormat);
    // Some locale data ends the short month name with a dot; "mar." becomes "mar".
    if (nome.endsWith(QLatin1Char('.')))
        nome.chop(1);
    return nome + QLatin1Char('/') + QString::number(d.year());
}

} // namespace

TfrmRelEmpFatAvulso::TfrmRelEmpFatAvulso(QWidget* parent)
    : TfrmDlgRelatorio(parent, "frmRelEmpFatAvulso", QStringLiteral("Relatório de Faturamento Avulso"), 3001001)
{
    TEscolhaEmpresa::Opcoes op;
    op.texto = TextoEmpresa::CodigoTracoEspacado;
    op.modulo = ChecaModulo::Todos;
    // Limits the choice to companies whose TPEEMPRESA is 2.
    op.filtro = QString(nc::cdsEmpresa::Campo::TPEEMPRESA) + QStringLiteral("=2");
    empresa = new TEscolhaEmpresa(this, op);
    // Keeps the trade name and the CNPJ at the moment a company is taken, because the chooser
    // itself is later asked only for its text and code.
    empresa->aoTomar = [this](qv::data::TClientDataSet* ds) {
        const nc::cdsEmpresa emp(ds);
        sFantasia = emp.EMPFANTASIA()->AsString();
        EMPCNPJ = emp.EMPCNPJ()->AsString();
    };
    Periodo(0, 0);
    Monta();
    btnSair->setText(QStringLiteral("Cancelar"));
    empresa->proximo = edtDataInicial;
}

// Names one month when both dates fall in it, otherwise both ends. From 5 to 28 March 2021 gives
// "Fatura - mar/2021"; from 20 March to 10 April gives "Fatura - mar/2021 á abr/2021". The year is
// compared too, so March of two different years is not merged into one.
QString TfrmRelEmpFatAvulso::DescricaoDocumento(const QDate& inicio, const QDate& fim)
{
    const bool mesmoMes = inicio.year() == fim.year() && inicio.month() == fim.month();
    return QStringLiteral("Fatura - ") + (mesmoMes ? mes(fim) : mes(inicio) + QStringLiteral(" á ") + mes(fim));
}

void TfrmRelEmpFatAvulso::Imprimir()
{
    imprime(QString());
}

bool TfrmRelEmpFatAvulso::Impressao(bool pGerarPDF, const QString& caminhoArquivo, const QString& nomeArquivo)
{
    // Without pGerarPDF the folder and file name are ignored, and the empty path tells imprime
    // that no PDF file was asked for.
    return imprime(pGerarPDF ? QDir(caminhoArquivo).filePath(nomeArquivo) : QString());
}

// Opens the four billing sets for a company and period and leaves them open, since the report and
// the filing work on them. It takes its input as arguments and reads nothing from the form. The
// result is the total of the additional items plus the total of the exams: 150.50 and 300.00 give
// 450.50.
double TfrmRelEmpFatAvulso::AbreFatura(int codigo, const QDate& inicio, const QDate& fim)
{
    const nc::cdsEmpFatAvulso exames = nc::cdsEmpFatAvulso::De(dmArqConsulta);
    const nc::cdsEmpFatAdicional adicionais = nc::cdsEmpFatAdicional::De(dmArqConsulta);
    const nc::cdsEmpFatServicos servicos = nc::cdsEmpFatServicos::De(dmArqConsulta);
    const nc::cdsEmpFatExameAvulso totais = nc::cdsEmpFatExameAvulso::De(dmArqConsulta);
    // The totals are the sets' maintained aggregates.
    adicionais->SetAggregatesActive(true);
    totais->SetAggregatesActive(true);
    Abre(exames, [&] {
        exames.Params().CLICODIGO().SetAsInteger(Sessao.CliCodigo);
        exames.Params().EMPCODIGO().SetAsInteger(codigo);
        exames.Params().DATAINICIAL().SetAsDate(inicio);
        exames.Params().DATAFINAL().SetAsDate(fim);
    });
    Abre(adicionais, [&] {
        adicionais.Params().EMPCODIGO().SetAsInteger(codigo);
        adicionais.Params().DATAINICIAL().SetAsDate(inicio);
        adicionais.Params().DATAFINAL().SetAsDate(fim);
    });
    Abre(servicos, [&] {
        servicos.Params().EMPCODIGO().SetAsInteger(codigo);
        servicos.Params().DATAINICIAL().SetAsDate(inicio);
        servicos.Params().DATAFINAL().SetAsDate(fim);
    });
    Abre(totais, [&] {
        totais.Params().EMPCODIGO().SetAsInteger(codigo);
        totais.Params().CLICODIGO().SetAsInteger(Sessao.CliCodigo);
        totais.Params().DATAINICIAL().SetAsDate(inicio);
        totais.Params().DATAFINAL().SetAsDate(fim);
    });
    using T = nc::cdsEmpFatExameAvulso::Campo;
    // Orders the exams by type and, within a type, by commercial name.
    totais->SetIndexFieldNames(QString(T::TIPOEXAMEDESC) + QLatin1Char(';') + QString(T::EXANOMECOMERCIAL));
    return agregado(adicionais.TOTALGERAL()) + agregado(totais.FATTOTALGERAL());
}

// Returns false, after telling the user, when no company is chosen or when the exams, the
// additional items and the exam totals are all empty. Otherwise it returns what Visualiza reports.
bool TfrmRelEmpFatAvulso::imprime(const QString& pdf)
{
    if (empresa->edtEmpresa->text().trimmed().isEmpty() || empresa->Codigo() == 0) {
        MensagemErro(QStringLiteral("Selecione um Empresa!"), QStringLiteral("Atenção"));
        return false;
    }
    const int codigo = empresa->Codigo();
    const double total = AbreFatura(codigo, edtDataInicial->Date(), edtDataFinal->Date());
    if (nc::cdsEmpFatAvulso::De(dmArqConsulta)->IsEmpty() && nc::cdsEmpFatAdicional::De(dmArqConsulta)->IsEmpty()
        && nc::cdsEmpFatExameAvulso::De(dmArqConsulta)->IsEmpty()) {
        MsgInformacao(QStringLiteral("Sem dados para o faturamento !"));
        return false;
    }
    const QString texto = empresa->edtEmpresa->text();
    Modelo modelo{QStringLiteral("FatAvulso.fr3"),
        {{QStringLiteral("TipoRelatorio"), QStringLiteral("Empresa: ") + texto},
            {QStringLiteral("Fantasia"),
                QStringLiteral("Fantasia: ") + (sFantasia.trimmed().isEmpty() ? texto : sFantasia)},
            {QStringLiteral("Periodo"), PeriodoTexto()}, {QStringLiteral("Usuario"), Sessao.UsuNome},
            {QStringLiteral("TotalGeral"), QString::number(total, 'f', 2).replace(QLatin1Char('.'), QLatin1Char(','))},
            {QStringLiteral("CNPJ"), QStringLiteral("CNPJ: ") + FormataCNPJ(EMPCNPJ)}},
        {}};
    // Stays empty unless filing was asked for. It is handed to Visualiza because filing needs the
    // report module that is created there.
    std::function<void(TdmArqRelatorioFast*)> depois;
    if (bInserirDoc)
        depois = [this](TdmArqRelatorioFast* m) { insereDocumento(m); };
    return Visualiza(modelo, {}, pdf, depois);
}

// Writes the invoice as a PDF, attaches it to the company and refreshes the financial list. The
// sets opened by AbreFatura must still hold the same company and period, because the report is
// produced again from them.
void TfrmRelEmpFatAvulso::ArquivaFatura(TdmArqRelatorioFast* m, int codigo, const QString& sufixo,
    const QString& arquivoZip, const QDate& inicio, const QDate& fim)
{
    QString temp = qEnvironmentVariable("TEMP");
    if (temp.isEmpty())
        temp = QDir::tempPath();
    // A folder of its own for each filing (a fresh GUID), the company's below it.
    const QString pasta
        = QDir(temp).filePath(NomeArquivoSeguro(NovoGuid()) + QLatin1Char('/') + QString::number(codigo));
    // Creates the GUID folder and the company folder in one call. A failure raises an exception,
    // so nothing is attached without a file.
    if (!QDir().mkpath(pasta))
        throw qv::data::EDatabaseError(QStringLiteral("Erro na criação do arquivo!"));
    // For company 42 and the suffix "_FatAvulso.PDF" the name is "42_FatAvulso.PDF".
    const QString nome = NomeArquivoSeguro(QString::number(codigo) + sufixo);
    const QString arquivo = QDir(pasta).filePath(nome);
    if (QFile::exists(arquivo))
        QFile::remove(arquivo);
    // The PDF has to be written before the attachment call, which is given only its name and
    // folder.
    m->ExecutaRelatorio(QStringLiteral("P"), arquivo);
    AnexarArquivoEmpresa(DescricaoDocumento(inicio, fim), nome, pasta, arquivoZip, codigo, 2, false, true, 0);
    nc::cdsEmpFatAdicional::De(dmArqConsulta)->SetFiltered(false);
    // The registration module may not be loaded; its list is then left alone and the filing still
    // stands.
    if (dmArqCadastroGeral) {
        const ncg::cdsFatFinanceiro fat = ncg::cdsFatFinanceiro::De(dmArqCadastroGeral);
        Abre(fat, [&] {
            fat.Params().EMPCODIGO().SetAsInteger(codigo);
            fat.Params().FATTIPO().SetAsInteger(1);
        });
    }
}

// Files the document first and then exports the same company and period to the financial module.
// An exception in the filing prevents the export.
void TfrmRelEmpFatAvulso::insereDocumento(TdmArqRelatorioFast* m)
{
    const int codigo = empresa->Codigo();
    ArquivaFatura(m, codigo, QStringLiteral("_FatAvulso.PDF"), QStringLiteral("FatAvulso.zip"), edtDataInicial->Date(),
        edtDataFinal->Date());
    qv::contratos::financeiro::ExportarParaFinanceiro exporta;
    exporta.EMPCODIGO = codigo;
    exporta.DATAINICIAL = edtDataInicial->Date();
    exporta.DATAFINAL = edtDataFinal->Date();
    exporta.pOrigem = 2;
    qv::contratos::Chama(exporta);
}

// Serves a print request with a hidden form and no user input. The return value is always true;
// whether a report came out is told by c.bGerado.
bool TfrmRelEmpFatAvulso::ImpressaoContrato(qv::contratos::documentos::Impressao& c)
{
    auto form = std::make_unique<TfrmRelEmpFatAvulso>();
    // The form goes through a show before its fields are filled, so the request's values are set
    // last.
    form->show();
    form->hide();
    form->empresa->edtEmpresa->setText(QString::number(c.EMPCODIGO) + QStringLiteral(" - ") + c.EMPRAZAOSOCIAL);
    // The code goes into the tag and the text is written as a pick would show it; imprime refuses
    // an empty text or a zero code.
    qv::ui::SetTag(form->empresa->edtEmpresa, c.EMPCODIGO);
    // Set directly because no company row is taken from the chooser here.
    form->EMPCNPJ = c.EMPCNPJ;
    form->edtDataInicial->SetDate(c.DATAINICIAL);
    form->edtDataFinal->SetDate(c.DATAFINAL);
    form->bInserirDoc = c.bInserirDoc;
    c.bGerado = form->Impressao(c.pGerarPDF, c.caminhoArquivo, c.nomeArquivo);
    form->close();
    return true;
}
