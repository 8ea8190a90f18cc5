// The printing of the analysis list: the server's validation before a
// programme document, the Laudo, the PPRA and the PCMSO from the analysis's
// models (computed variables, absent-risk rows, annex pages, optional pages),
// previewed, exported as PDF/A and filed among the company's documents; the
// covers, the delivery protocol, the PCMSO certificate and the report of the
// employees exposed to insalubrity or hazard.
#include "core/arquivos/armazenamento.h"
#include "core/catalog/ArqCadastroGeral.h"
#include "core/catalog/ArqConsulta.h"
#include "core/catalog/ArqMain.h"
#include "core/datamodules/ArqCadastroGeral.h"
#include "core/datamodules/ArqConsulta.h"
#include "core/datamodules/ArqMain.h"
#include "core/remote/proxies.h"
#include "core/report/dmarqrelatoriofast.h"
#include "core/report/relatorio.h"
#include "core/session/sessao.h"
#include "core/util/armazenamento.h"
#include "core/util/arquivos.h"
#include "core/util/documentos.h"
#include "core/util/mensagens.h"
#include "core/util/texto.h"
#include "platform/data/dataset.h"
#include "platform/data/datasethelpers.h"
#include "platform/io/ioerror.h"
#include "platform/sys/clock.h"
#include "risk/catalog/ArqAnaliseRisco.h"
#include "risk/catalog/ArqPCMSO.h"
#include "risk/datamodules/ArqAnaliseRisco.h"
#include "risk/datamodules/ArqPCMSO.h"
#include "risk/documentos/variaveis.h"
#include "risk/lista/analiseriscocadastro.h"
#include "risk/lista/analiseriscovalidacao.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QSaveFile>
#include <QScopeGuard>

#include <memory>

using qv::data::TClientDataSet;
using qv::report::Report;
using namespace qv::risk::documentos;
namespace nar = catalogo::ArqAnaliseRisco;
namespace ncg = catalogo::ArqCadastroGeral;
namespace ncs = catalogo::ArqConsulta;
namespace npc = catalogo::ArqPCMSO;
using CAnaPeriodo = nar::cdsAnaPeriodo::Campo;
using CAnaProfInf = nar::cdsAnaProfInf::Campo;
using CAnaliseRisco = nar::cdsAnaliseRisco::Campo;
using CPPRAGHERisFis = nar::cdsPPRAGHERisFis::Campo;
using CEmpresa = nar::cdsEmpresa::Campo;
using CConsNucleo = ncg::cdsConsNucleo::Campo;
using CModeloPPRA = ncs::cdsModeloPPRA::Campo;
using CModeloAnexo = ncg::cdsModeloAnexo::Campo;
using CDadosPostoTrabalho = ncs::cdsDadosPostoTrabalho::Campo;
using PConsNucleo = ncg::cdsConsNucleo::Param;
using PNucArquivos = catalogo::ArqMain::cdsNucArquivos::Param;

namespace {

// The shared list of analyses, not a copy: its current row is the analysis being printed, and
// moving its cursor moves it for other code that reads the same dataset.
TClientDataSet* listaAnalises()
{
    return dmArqAnaliseRisco->cdsAnaliseRisco;
}
TClientDataSet* listaEmpresas()
{
    return dmArqAnaliseRisco->cdsEmpresa;
}
// Looks a dataset up by name in the general module. The module matters as much as the name: a
// cdsModeloPPRA exists here and another in the query module, and both are used in a PPRA print.
TClientDataSet* geral(const char* nome)
{
    return dmArqCadastroGeral->DataSet(QLatin1String(nome));
}
TClientDataSet* consulta(const char* nome)
{
    return dmArqConsulta->DataSet(QLatin1String(nome));
}
TClientDataSet* risco(const char* nome)
{
    return dmArqAnaliseRisco->DataSet(QLatin1String(nome));
}

// A field of the current row; empty (0, no date) for a closed or empty dataset.
QString texto(TClientDataSet* ds, QLatin1String campo)
{
    // The state is tested before the field is touched, so callers may pass a dataset that was
    // never opened. A field name the dataset does not have also reads as empty instead of failing.
    if (!ds->Active() || ds->IsEmpty())
        return {};
    qv::data::TField* f = ds->FindField(campo);
    return f ? f->AsString() : QString();
}
// A null, a missing field, an empty dataset and a stored 0 all come back as 0. Callers rely on
// this: flags are compared with 1, and a model or work post counts as chosen only above 0.
int inteiro(TClientDataSet* ds, QLatin1String campo)
{
    if (!ds->Active() || ds->IsEmpty())
        return 0;
    qv::data::TField* f = ds->FindField(campo);
    return f && !f->IsNull() ? f->AsInteger() : 0;
}
// A missing date comes back as an invalid QDate, which callers have to test before formatting. Two
// missing dates compare equal.
QDate dataCampo(TClientDataSet* ds, QLatin1String campo)
{
    if (!ds->Active() || ds->IsEmpty())
        return {};
    qv::data::TField* f = ds->FindField(campo);
    return f && !f->IsNull() ? f->AsDateTime().date() : QDate();
}

// Sets the expression before switching filtering on, so the previous expression is never applied
// in between. tiraFiltro goes the opposite way for the same reason: off first, then cleared.
void filtra(TClientDataSet* ds, const QString& filtro)
{
    ds->SetFilter(filtro);
    ds->SetFiltered(true);
}
void tiraFiltro(TClientDataSet* ds)
{
    ds->SetFiltered(false);
    ds->SetFilter(QString());
}

// The session núcleo's row (its name and address reach the templates), read
// when the main window has not read it.
TClientDataSet* nucleoDaSessao()
{
    const ncg::cdsConsNucleo nuc(geral("cdsConsNucleo"));
    // The row is reused only when it belongs to the session's núcleo; the code is read last
    // because the dataset must be open and filled by then. The reopened dataset may still be
    // empty, so callers that use its fields test for that.
    if (!nuc->Active() || nuc->IsEmpty() || nuc.NUCCODIGO()->AsInteger() != Sessao.NucCodigo)
        qv::data::ReabreEmTodas(nuc,
            {{PConsNucleo::CLICODIGO, Sessao.CliCodigo}, {PConsNucleo::NUCCODIGO, Sessao.NucCodigo},
                {PConsNucleo::TIPOPARAMETRO, 1}});
    return nuc;
}

void avisa(const QString& msg)
{
    MsgInformacao(msg);
}

// The values fill Endereco by position: type, street, number, complement, district, city, state,
// CEP. Reordering them here or in the struct would misplace parts of the address without a compile
// error.
Endereco enderecoAnalise(TClientDataSet* a)
{
    return {texto(a, CAnaliseRisco::ANAENDTIPO), texto(a, CAnaliseRisco::ANAENDERECO),
        texto(a, CAnaliseRisco::ANAENDNUMERO), texto(a, CAnaliseRisco::ANAENDCOMPLEMENTO),
        texto(a, CAnaliseRisco::ANAENDBAIRRO), texto(a, CAnaliseRisco::ANAENDCIDADE),
        texto(a, CAnaliseRisco::ANAENDESTADO), texto(a, CAnaliseRisco::ANAENDCEP)};
}

// What the three documents do apart.
struct Perfil {
    // Identifies the document for the text helpers and drives the laudo, ppra and pcmso switches
    // of imprimeDocumento.
    Documento doc;
    const char* sigla;
    QLatin1String campoDesignacao; // empty: no designation check
    // Null for the PCMSO, which is harmless only because the text is read after campoDesignacao
    // has been found not empty.
    const char* naoDesignada;
    QLatin1String campoModelo;
    const char* nomeModelo; // "Laudo", "PPRA", "PCMSO" in the refusal
    const char* listaModelos; // the núcleo's model list of the general module
    QLatin1String nucleoModelos; // that list's núcleo parameter
    QLatin1String codigoModelos; // and its model's code
    // Prefix of the name the preview proposes when the user exports from it; the filed copy does
    // not use it.
    const char* prefixoPdf;
    // End of the filed PDF's name, placed after the analysis code: analysis 120 gives
    // 120_PPRA.PDF.
    const char* sufixo;
    const char* zip;
    // The document kind handed to AnexarArquivoEmpresa. The PCMSO certificate is filed under the
    // PCMSO's number too.
    int tipoDocumento;
};

// Indexed directly with the number the menu handlers pass, so the order is fixed: 0 the Laudo, 1
// the PPRA, 2 the PCMSO. A row inserted in the middle would make a menu item print another
// document.
const Perfil kPerfis[] = {
    {Documento::Laudo, "LAUDO", CAnaliseRisco::ANALAUDO,
        "Essa Analise de Risco não foi designada para gerar um Laudo Ambiental!", CAnaliseRisco::MODCODIGOLAUDO,
        "Laudo", "cdsModeloLaudo", ncg::cdsModeloLaudo::Param::NUCCODIGO, ncg::cdsModeloLaudo::Campo::MODCODIGO,
        "LaudoInsalubPericulo_", "_Laudo.PDF", "Laudo.zip", 5},
    {Documento::PPRA, "PPRA", CAnaliseRisco::ANAPPRA, "Essa Analise de Risco não foi designada para gerar um PPRA!",
        CAnaliseRisco::MODCODIGOPPRA, "PPRA", "cdsModeloPPRA", ncg::cdsModeloPPRA::Param::NUCCODIGO,
        ncg::cdsModeloPPRA::Campo::MODCODIGO, "PPRA_", "_PPRA.PDF", "PPRA.zip", 3},
    {Documento::PCMSO, "PCMSO", QLatin1String(), nullptr, CAnaliseRisco::MODCODIGOPCMSO, "PCMSO", "cdsModeloPCMSO",
        ncg::cdsModeloPCMSO::Param::NUCCODIGO, ncg::cdsModeloPCMSO::Campo::MODCODIGO, "PCMSO_", "_PCMSO.PDF",
        "Pcmso.zip", 4},
};

// The report module of one print, freed (and the process-wide variable
// cleared) however the print ends.
struct ModuloImpressao {
    // The global is overwritten, not saved, and the destructor sets it to null. Two of these must
    // therefore not be alive at once: the inner one would leave the outer print without its global
    // module.
    explicit ModuloImpressao(QObject* dono) : modulo(std::make_unique<TdmArqRelatorioFast>(dono))
    {
        dmArqRelatorioFast = modulo.get();
    }
    ~ModuloImpressao()
    {
        // The module is destroyed while the global still points at it, and the pointer is cleared
        // afterwards, so code run during the destruction still finds the module.
        modulo.reset();
        dmArqRelatorioFast = nullptr;
    }
    Report* rep() const { return modulo->frxReport; }
    // The report exported as PDF/A to pasta/arquivo, nothing asked.
    void exportaPdf(QWidget* pai, const QString& pasta, const QString& arquivo) const
    {
        // The export object belongs to the module, so the settings made here are the ones
        // ExportaPDF uses. Folder and name must be the same the caller later gives to
        // AnexarArquivoEmpresa, which is told where the file is instead of receiving it.
        TRelatorioPDFExport& pdf = modulo->frxPDFExport1;
        pdf.ShowDialog = false;
        pdf.ShowProgress = false;
        pdf.EmbeddedFonts = true;
        pdf.PdfA = true;
        pdf.DefaultPath = pasta;
        pdf.FileName = arquivo;
        modulo->ExportaPDF(pai);
    }
    std::unique_ptr<TdmArqRelatorioFast> modulo;
};

// Takes the plain value and does the quoting itself. Callers must not quote, or the quotes would
// become part of the printed text.
void variavel(Report* rep, const QString& nome, const QString& valor)
{
    rep->setVariable(nome, Report::quoted(valor));
}

// Loads a fetched template; false when the server has none (the fetch said so).
bool carrega(Report* rep, const QString& caminho)
{
    // An empty path is how the fetch functions report failure. Callers just leave on false,
    // without a second message.
    if (caminho.isEmpty())
        return false;
    rep->loadFromFile(caminho);
    return true;
}

// The model annexes of a kind on the template's page: each stored file
// fetched into the temporary folder and put into its row's ARQUIVO. False
// when a file could not be written (the print ends).
bool anexos(Report* rep, int modelo, int tipo, const QString& pagina)
{
    // The dataset filled here stays open after the return: the annex page prints from its rows,
    // with the file contents put into them below.
    const ncg::cdsModeloAnexo ane(geral("cdsModeloAnexo"));
    qv::data::ReabreEmTodas(
        ane, {{ncg::cdsModeloAnexo::Param::MODCODIGO, modelo}, {ncg::cdsModeloAnexo::Param::TIPO, tipo}});
    // Without annexes the page keeps whatever visibility the template gave it.
    if (ane->IsEmpty())
        return true;
    // A template without the annex page is not fatal: the user is told and true is returned, so
    // the document prints without its annexes.
    if (!rep->pageNames().contains(pagina, Qt::CaseInsensitive)) {
        MensagemErro(QStringLiteral("Não foi possível gerar as páginas de anexo. Verifique se o relatório está "
                                    "atualizado"),
            QStringLiteral("Atenção"));
        return true;
    }
    rep->setPageVisible(pagina, true);
    TClientDataSet* arquivos = ContextoArmazenamentoArquivos();
    // The bucket name comes from the environment and is an empty string when the variable is not
    // set.
    const QString bucket = qEnvironmentVariable("QUILVANE_BUCKET_ARQUIVOS_EMPRESAS");
    // An annex whose file cannot be had is left out of the pages (its row
    // dropped here, never on the server).
    const auto pula = [ane] { ane->Delete(); };
    // The loop advances in two ways: a row that got its file calls Next, a dropped row goes
    // straight back to the test and counts on Delete having brought up the following row. Adding a
    // Next after pula would skip an annex.
    ane->First();
    while (!ane->Eof()) {
        const QString descricao = texto(ane, CModeloAnexo::ANEDESCRICAO);
        // Finds the stored file of this annex: the row is keyed by the table name TECMODELOANEXO
        // and the annex code. It runs once per annex because the arquivos dataset holds the answer
        // for one key at a time.
        qv::data::ReabreEmTodas(arquivos,
            {{PNucArquivos::NUCCODIGO, Sessao.NucCodigo}, {PNucArquivos::CLICODIGO, Sessao.CliCodigo},
                {PNucArquivos::ARQTABELA, "TECMODELOANEXO"},
                {PNucArquivos::CHAVE1, inteiro(ane, CModeloAnexo::ANECODIGO)},
                {PNucArquivos::ARQLOCALIZADOR, QString()}, {PNucArquivos::TP, 2}});
        const QString guid = texto(arquivos, catalogo::ArqMain::cdsNucArquivos::Campo::ARQGUID).trimmed();
        const QString nome = texto(arquivos, catalogo::ArqMain::cdsNucArquivos::Campo::ARQNOME).trimmed();
        // The GUID and the name come from the server: neither may lead outside
        // the annex's own folder.
        if (arquivos->IsEmpty() || !GuidValido(guid) || NomeArquivoSeguro(nome).isEmpty()
            || NomeArquivoSeguro(nome) != nome) {
            MensagemErro(QStringLiteral("O anexo \"%1\" não tem um arquivo válido e não será impresso.").arg(descricao),
                QStringLiteral("Atenção"));
            pula();
            continue;
        }
        // On failure the server's explanation arrives in retorno and is shown to the user as it
        // is.
        QString retorno;
        bool ok = false;
        QJsonValue resposta;
        {
            // The proxy lives only in this block, so it is released before the answer is decoded
            // and before any message box waits for the user.
            TsmPrincipalClient proxy(dmArqMain->sqlDataSnap.DBXConnection());
            resposta = proxy.BaixarArquivoAWS(guid, bucket, retorno, ok);
        }
        if (!ok) {
            MensagemErro(retorno, QStringLiteral("Atenção"));
            pula();
            continue;
        }
        std::unique_ptr<QBuffer> stream;
        QString erro;
        // The answer is JSON; stream is filled only when the decoding succeeds, otherwise erro
        // holds the text to show.
        if (!JsonParaArquivo(resposta, stream, erro)) {
            MensagemErro(erro, QStringLiteral("Atenção"));
            pula();
            continue;
        }
        const QByteArray bytes = stream->data();
        // One folder per GUID, so two annexes with the same file name do not overwrite each other.
        const QString pasta = PastaTemporaria() + guid;
        QSaveFile f(QDir(pasta).filePath(nome));
        // The order of the tests matters: the folder has to exist before the file is opened. A
        // short write fails the size comparison, and commit puts the finished file under its final
        // name, so a partly written annex never appears there.
        if (!QDir().mkpath(pasta) || !f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size() || !f.commit()) {
            MensagemErro(QStringLiteral("Erro ao criar o arquivo."), QStringLiteral("Atenção"));
            return false;
        }
        QFile lido(QDir(pasta).filePath(nome));
        if (!lido.open(QIODevice::ReadOnly)) {
            MensagemErro(QStringLiteral("Erro ao criar o arquivo."), QStringLiteral("Atenção"));
            return false;
        }
        // The bytes go into the client row's ARQUIVO, where the annex page finds them; nothing in
        // this function sends the row back to the server.
        ane->Edit();
        ane.ARQUIVO()->SetAsBytes(lido.readAll());
        ane->Post();
        ane->Next();
    }
    // When every annex was dropped, the page made visible above is hidden again, so no blank annex
    // page is printed.
    if (ane->IsEmpty())
        rep->setPageVisible(pagina, false);
    // The loop left the cursor at the end; the report starts from the first annex.
    ane->First();
    return true;
}

// The number of employees the server counts for the analysis.
int contaFuncionarios(int analise)
{
    QString n;
    {
        // The server returns the count as text. It is asked again at each print, so the document
        // carries the current number.
        TsmPrincipalClient proxy(dmArqMain->sqlDataSnap.DBXConnection());
        n = proxy.ContaFuncionarioAR(analise);
    }
    bool ok = false;
    const int v = n.trimmed().toInt(&ok);
    // An empty or non-numeric answer stops the print with an exception instead of printing a count
    // of 0. The scope guard of imprimeDocumento still restores the datasets on that path.
    if (!ok)
        throw qv::data::EDatabaseError(QStringLiteral("'%1' não é um valor inteiro válido").arg(n));
    return v;
}

// True when the validation query found nothing; otherwise its inconsistencies
// listed (under `titulo` when given) and false.
bool semInconsistencias(QWidget* pai, TClientDataSet* ds, const QString& titulo = QString())
{
    if (ds->IsEmpty())
        return true;
    TfrmAnaliseRiscoValidacao tela(pai);
    if (!titulo.isEmpty())
        tela.Label1->setText(titulo);
    // The window is filled before it is shown, and ShowModal blocks until the user has closed it.
    // Closing it does not mean acceptance: the result is false either way and the print stops.
    tela.MostraDataSet(ds);
    tela.ShowModal();
    return false;
}

} // namespace

// Validates the current row of the analysis list, so the caller must have that cursor on the
// analysis to print. Used for the Laudo and the PPRA; the PCMSO has its own query below.
bool TfrmAnaliseRiscoCadastro::ValidaAnaliseRisco()
{
    TClientDataSet* ds = dmArqAnaliseRisco->cdsValidaAR;
    qv::data::ReabreEmTodas(
        ds, {{nar::cdsValidaAR::Param::ANACODIGO, qv::data::ValorAtual(listaAnalises(), CAnaliseRisco::ANACODIGO)}});
    return semInconsistencias(this, ds);
}

bool TfrmAnaliseRiscoCadastro::ValidaPCMSO()
{
    TClientDataSet* ds = dmArqPCMSO->cdsValidaPCMSO;
    qv::data::ReabreEmTodas(
        ds, {{npc::cdsValidaPCMSO::Param::ANACODIGO, qv::data::ValorAtual(listaAnalises(), CAnaliseRisco::ANACODIGO)}});
    return semInconsistencias(this, ds, QStringLiteral("Ocorreram inconsistências no cadastro do PCMSO"));
}

void TfrmAnaliseRiscoCadastro::PreencheAusenciaRisco()
{
    // The flags come from the query module's cdsModeloPPRA, not from the general module's list
    // that imprimeDocumento positions. This function does not open it: if it is closed or empty,
    // no row is added.
    TClientDataSet* modelo = consulta("cdsModeloPPRA");
    const struct {
        const char* lista;
        QLatin1String flag;
        // Whether the added row also gets an evaluation type; the biological and accident lists
        // leave that field untouched.
        bool avaliacao;
    } listas[] = {
        {"cdsPPRAGHERisFis", CModeloPPRA::MODGERARRISFISICOAUSENTE, true},
        {"cdsPPRAGHERisQui", CModeloPPRA::MODGERARRISQUIMICOAUSENTE, true},
        {"cdsPPRAGHERisBio", CModeloPPRA::MODGERARRISBIOLOGICOAUSENTE, false},
        {"cdsPPRAGHERisErg", CModeloPPRA::MODGERARRISERGONOMICOAUSENTE, true},
        {"cdsPPRAGHERisAci", CModeloPPRA::MODGERARRISACIDENTEAUSENTE, false},
    };
    bool algum = false;
    for (const auto& l : listas)
        algum = algum || (modelo->Active() && !modelo->IsEmpty() && inteiro(modelo, l.flag) == 1);
    // Leaves before the sectors and GHEs are walked when the model asks for none of the five rows.
    if (!algum)
        return;
    TClientDataSet* setores = dmArqAnaliseRisco->cdsPPRASetor;
    TClientDataSet* ghes = dmArqAnaliseRisco->cdsPPRAGHE;
    // Walks each GHE of each sector by moving the shared cursors. The risk lists follow the
    // current GHE, which is why emptiness is asked inside the inner loop.
    for (setores->First(); !setores->Eof(); setores->Next()) {
        for (ghes->First(); !ghes->Eof(); ghes->Next()) {
            for (const auto& l : listas) {
                TClientDataSet* riscos = risco(l.lista);
                // A row is added only where the model's flag is 1 and the GHE has no risk of that
                // kind. With the chemical flag on, a GHE with two chemical risks is left alone and
                // one with none gets a single row. The same test keeps a second run from adding
                // duplicates.
                if (inteiro(modelo, l.flag) != 1 || !riscos->IsEmpty())
                    continue;
                // The five lists of a GHE's risks name their fields alike.
                riscos->Append();
                // Risk and agent get code 0, so the row refers to no registered risk or agent and
                // carries its own description.
                riscos->FieldByName(CPPRAGHERisFis::RISCODIGO)->SetAsInteger(0);
                riscos->FieldByName(CPPRAGHERisFis::RISDESCRICAO)
                    ->SetAsString(QStringLiteral("Ausência de Fator de Risco"));
                riscos->FieldByName(CPPRAGHERisFis::AGTCODIGO)->SetAsInteger(0);
                riscos->FieldByName(CPPRAGHERisFis::AGTDESCRICAO)
                    ->SetAsString(QStringLiteral("Ausência de Fator de Risco"));
                // The eSocial code for the absence of risk factors.
                riscos->FieldByName(CPPRAGHERisFis::AGTCODFATRIS)->SetAsString(QStringLiteral("09.01.001"));
                riscos->FieldByName(CPPRAGHERisFis::RISFONTEGERADORA)->SetAsString(QStringLiteral("--"));
                if (l.avaliacao)
                    riscos->FieldByName(CPPRAGHERisFis::RISTIPOAVALIACAO)->SetAsString(QStringLiteral("1"));
                // The row is posted to the client dataset and this function does not send it to
                // the server. It serves the report.
                riscos->Post();
            }
        }
        // Puts the GHE cursor back at the start before the sector changes; the sector cursor gets
        // the same after the loop, so the report reads from the first rows.
        ghes->First();
    }
    setores->First();
}

void TfrmAnaliseRiscoCadastro::Laudo1Click()
{
    // The number is the position in kPerfis.
    imprimeDocumento(0);
}

void TfrmAnaliseRiscoCadastro::PPRA1Click()
{
    imprimeDocumento(1);
}

void TfrmAnaliseRiscoCadastro::PCMSO2Click()
{
    imprimeDocumento(2);
}

void TfrmAnaliseRiscoCadastro::imprimeDocumento(int documento)
{
    // Leaves without a message when no analysis is selected.
    if (!temAnalise())
        return;
    const Perfil& p = kPerfis[documento];
    const bool laudo = p.doc == Documento::Laudo;
    const bool ppra = p.doc == Documento::PPRA;
    const bool pcmso = p.doc == Documento::PCMSO;
    TClientDataSet* ana = listaAnalises();
    // A new identifier per print names the temporary folder of the PDF, so two prints of the same
    // analysis do not share a file.
    const QString guid = NovoGuid();
    ModuloImpressao modulo(this);
    Report* rep = modulo.rep();
    const int codigo = inteiro(ana, CAnaliseRisco::ANACODIGO);
    // The list's cursor is shared and may move while datasets are reopened or windows are open.
    // This brings it back to the analysis whose code was read at the start, and is called before
    // fields of the row are read again.
    const auto localiza = [ana, codigo] { ana->Locate(CAnaliseRisco::ANACODIGO, codigo); };
    TClientDataSet* modelos = geral(p.listaModelos);
    TClientDataSet* profissionais = dmArqAnaliseRisco->cdsAnaProfInf;
    TClientDataSet* cronograma = dmArqAnaliseRisco->cdsAnaCronograma;
    // Tells the guard whether the Laudo got as far as opening its data. A print refused earlier
    // has nothing to reopen.
    bool abriuDados = false;
    // Runs on each way out, including the early returns and exceptions. It is declared after the
    // report module, so the datasets are restored before the module is destroyed; it captures by
    // reference, so the variables it uses must stay declared above it.
    const auto fim = qScopeGuard([&] {
        // What the print filtered for itself; the PCMSO keeps its filters.
        if (laudo) {
            tiraFiltro(profissionais);
            tiraFiltro(modelos);
            // Brings the equipment and the schedule back to this analysis, the schedule limited to
            // its CROPPRA=1 rows, the same state the PPRA branch sets up for its own print.
            if (abriuDados) {
                qv::data::ReabreEmTodas(
                    dmArqAnaliseRisco->cdsAnaEquipamento, {{nar::cdsAnaEquipamento::Param::ANACODIGO, codigo}});
                TClientDataSet* rel = risco("cdsRelAnaCronograma");
                qv::data::ReabreEmTodas(rel, {{nar::cdsRelAnaCronograma::Param::ANACODIGO, codigo}});
                filtra(rel, QStringLiteral("CROPPRA=1"));
            }
        } else if (ppra) {
            tiraFiltro(cronograma);
            tiraFiltro(profissionais);
        }
        localiza();
    });

    // The PPRA's and the PCMSO's templates are fetched for the analysis's núcleo, while the
    // Laudo's further down uses the session's.
    const int nucleoAnalise = inteiro(ana, CAnaliseRisco::NUCCODIGO);
    const int modelo = inteiro(ana, p.campoModelo);
    // 2. The PPRA's and the PCMSO's template first, before any check.
    if (!laudo) {
        QString caminho;
        if (ppra)
            CarregaModeloPPRA(modelo, nucleoAnalise, caminho);
        else
            CarregaModeloPCMSO(modelo, nucleoAnalise, caminho);
        if (!carrega(rep, caminho))
            return;
    }
    // 3. Designation, 4. model.
    if (!p.campoDesignacao.isEmpty() && inteiro(ana, p.campoDesignacao) == 0) {
        avisa(QString::fromUtf8(p.naoDesignada));
        return;
    }
    // A model field that is null or 0 means none was chosen, and inteiro gives 0 for both.
    if (modelo <= 0) {
        const QString n = QString::fromUtf8(p.nomeModelo);
        avisa(QStringLiteral("Está Analise de Risco não tem nenhum modelo de %1 selecionado\r\nPor favor vá na "
                             "tela de manutenção de Analise de Risco, na Guia Documentos e selecione um modelo de %1!")
                  .arg(n));
        return;
    }
    // 5. The model made current in the núcleo's list.
    if (!modelos->Active())
        qv::data::ReabreEmTodas(modelos, {{p.nucleoModelos, Sessao.NucCodigo}});
    modelos->Locate(p.codigoModelos, modelo);
    // For the Laudo the list is reduced to the chosen model, so a template that runs through it
    // meets one row. The guard removes this filter at the end.
    if (laudo)
        filtra(modelos, QString(p.codigoModelos) + QLatin1Char('=') + QString::number(modelo));
    // 6. The server's validation.
    if (pcmso ? !ValidaPCMSO() : !ValidaAnaliseRisco())
        return;
    // 8. The datasets of the document.
    localiza();
    const QVariant anaCodigo = codigo;
    TClientDataSet* registro = risco("cdsNucRegistro");
    // The flag to set is the argument because the documents differ in it: REGPPRA for the Laudo
    // and the PPRA, REGPCMSO for the PCMSO. The parameters are set while the dataset is closed,
    // since they take effect on Open.
    const auto abreRegistro = [&](QLatin1String parametro) {
        registro->Close();
        registro->Params().ParamByName(nar::cdsNucRegistro::Param::NUCCODIGO).SetValue(Sessao.NucCodigo);
        registro->Params().ParamByName(parametro).SetValue(1);
        registro->Open();
    };
    // The núcleo of the selected company, which may differ from the session's. The PPRA and the
    // PCMSO reopen their model list with it.
    const int empresaNucleo = inteiro(listaEmpresas(), CEmpresa::NUCCODIGO);
    if (laudo) {
        // Set before the opening starts, so a failure halfway through still makes the guard reopen
        // the datasets.
        abriuDados = true;
        AbreDadosAnaliseRisco(codigo);
        qv::data::ReabreEmTodas(profissionais, {{nar::cdsAnaProfInf::Param::ANACODIGO, anaCodigo}});
        filtra(profissionais, QStringLiteral("APRLAUDO=1"));
        abreRegistro(nar::cdsNucRegistro::Param::REGPPRA);
        qv::data::ReabreEmTodas(risco("cdsRisDanoSaude"), {{nar::cdsRisDanoSaude::Param::ANACODIGO, anaCodigo}});
        qv::data::ReabreEmTodas(risco("cdsConsSetGHE"), {{nar::cdsConsSetGHE::Param::ANACODIGO, anaCodigo}});
        qv::data::ReabreEmTodas(risco("cdsLaudoFuncao"), {{nar::cdsLaudoFuncao::Param::ANACODIGO, anaCodigo}});
        qv::data::ReabreEmTodas(risco("cdsAnaPeriodo"), {{nar::cdsAnaPeriodo::Param::ANACODIGO, anaCodigo}});
    } else if (ppra) {
        // The sectors must be freshly opened before PreencheAusenciaRisco runs, since it walks
        // them and adds its rows below them. Reopening them afterwards could lose those rows.
        qv::data::ReabreEmTodas(dmArqAnaliseRisco->cdsPPRASetor, {{nar::cdsPPRASetor::Param::ANACODIGO, anaCodigo}});
        PreencheAusenciaRisco();
        abreRegistro(nar::cdsNucRegistro::Param::REGPPRA);
        qv::data::ReabreEmTodas(profissionais, {{nar::cdsAnaProfInf::Param::ANACODIGO, anaCodigo}});
        filtra(profissionais, QStringLiteral("APRPPRA=1"));
        qv::data::ReabreEmTodas(cronograma, {{nar::cdsAnaCronograma::Param::ANACODIGO, anaCodigo}});
        // The schedule is shared by the documents and told apart by flag: CROPPRA=1 here,
        // CROPCMSO=1 for the PCMSO. The professionals are filtered in the same way.
        filtra(cronograma, QStringLiteral("CROPPRA=1"));
        qv::data::ReabreEmTodas(risco("cdsConsSetGHE"), {{nar::cdsConsSetGHE::Param::ANACODIGO, anaCodigo}});
        qv::data::ReabreEmTodas(risco("cdsRisDanoSaude"), {{nar::cdsRisDanoSaude::Param::ANACODIGO, anaCodigo}});
        qv::data::ReabreEmTodas(risco("cdsAnaEquipamento"), {{nar::cdsAnaEquipamento::Param::ANACODIGO, anaCodigo}});
        qv::data::ReabreEmTodas(
            risco("cdsRelAnaCronograma"), {{nar::cdsRelAnaCronograma::Param::ANACODIGO, anaCodigo}});
        filtra(risco("cdsRelAnaCronograma"), QStringLiteral("CROPPRA=1"));
        qv::data::ReabreEmTodas(risco("cdsAnaPeriodo"), {{nar::cdsAnaPeriodo::Param::ANACODIGO, anaCodigo}});
        qv::data::ReabreEmTodas(modelos, {{p.nucleoModelos, empresaNucleo}});
        // Reopening the list loses the position found in step 5, so the model is located again.
        modelos->Locate(p.codigoModelos, modelo);
    } else {
        abreRegistro(nar::cdsNucRegistro::Param::REGPCMSO);
        qv::data::ReabreEmTodas(
            dmArqPCMSO->cdsConsFcoExaClinico, {{npc::cdsConsFcoExaClinico::Param::ANACODIGO, anaCodigo}});
        qv::data::ReabreEmTodas(dmArqPCMSO->cdsConsSetExame, {{npc::cdsConsSetExame::Param::ANACODIGO, anaCodigo}});
        qv::data::ReabreEmTodas(dmArqPCMSO->cdsPrograma, {{npc::cdsPrograma::Param::ANACODIGO, anaCodigo}});
        qv::data::ReabreEmTodas(dmArqPCMSO->cdsGHEFcoRel, {{npc::cdsGHEFcoRel::Param::ANACODIGO, anaCodigo}});
        qv::data::ReabreEmTodas(cronograma, {{nar::cdsAnaCronograma::Param::ANACODIGO, anaCodigo}});
        filtra(cronograma, QStringLiteral("CROPCMSO=1"));
        qv::data::ReabreEmTodas(profissionais, {{nar::cdsAnaProfInf::Param::ANACODIGO, anaCodigo}});
        filtra(profissionais, QStringLiteral("APRPCMSO=1"));
        qv::data::ReabreEmTodas(modelos, {{p.nucleoModelos, empresaNucleo}});
        // The position matters beyond the template: the optional pages in step 14 read their flags
        // from this current row.
        modelos->Locate(p.codigoModelos, modelo);
    }
    // 9. The Laudo's template now.
    if (laudo) {
        // If the Laudo's template cannot be fetched the print ends here, with its datasets already
        // open and filtered; the guard undoes that.
        QString caminho;
        CarregaModeloLaudo(modelo, Sessao.NucCodigo, caminho);
        if (!carrega(rep, caminho))
            return;
    }
    localiza();
    // 10. The head count, 11. the variables.
    const int n = contaFuncionarios(codigo);
    const QDate realizacao = dataCampo(ana, CAnaliseRisco::ANADATAREALIZACAO);
    const QDate validade = dataCampo(ana, CAnaliseRisco::ANADATAVALIDADE);
    const QDate hoje = qv::sys::Clock::today();
    TClientDataSet* nucleo = nucleoDaSessao();
    const QString nomeNucleo
        = nucleo->Active() && !nucleo->IsEmpty() ? texto(nucleo, CConsNucleo::NUCRAZAOSOCIAL) : QString();
    variavel(rep, QStringLiteral("RazaoSocial"), texto(ana, CAnaliseRisco::ANARAZAOSOCIAL));
    const QString levantamento = texto(ana, CAnaliseRisco::ANAPCMSOLEVANTAMENTO);
    // The Laudo always names the session's núcleo. The other two do so only when the analysis has
    // no survey text: the PCMSO then prints the name with a colon, the PPRA without. The leading
    // space is part of the value in each case.
    if (laudo || levantamento.isEmpty())
        variavel(rep, QStringLiteral("DadosLevantamento"),
            QLatin1Char(' ') + nomeNucleo + (pcmso ? QStringLiteral(":") : QString()));
    else
        variavel(rep, QStringLiteral("DadosLevantamento"), QLatin1Char(' ') + levantamento);
    // The PCMSO gets the count only in the next variable, the number together with its words.
    if (!pcmso)
        variavel(rep, QStringLiteral("NumFuncionario"), QString::number(n));
    variavel(rep, QStringLiteral("NumFuncionarioExt"), NumeroEExtenso(n));
    variavel(rep, QStringLiteral("EnderecoCompleto"), EnderecoCompleto(p.doc, enderecoAnalise(ana)));
    variavel(rep, QStringLiteral("GrauRisco"), NumeroEExtenso(inteiro(ana, CAnaliseRisco::ANAGRAURISCO)));
    variavel(rep, QStringLiteral("ValidadeLaudo"), ValidadeLaudo(realizacao, validade));
    if (!pcmso) {
        TClientDataSet* periodo = risco("cdsAnaPeriodo");
        // Taken from the current row of cdsAnaPeriodo, opened above for the Laudo and the PPRA;
        // the PCMSO does not open it and skips this block.
        const QDate ini = dataCampo(periodo, CAnaPeriodo::SETDATAINI);
        const QDate fimPeriodo = dataCampo(periodo, CAnaPeriodo::SETDATAFIM);
        const QString sufixo = ppra ? QStringLiteral(":") : QString();
        // Different start and end dates give "Período da Análise" and "start a end"; equal ones
        // give "Data da Análise" and one date. With both missing the two invalid dates are equal,
        // so the text is "Data da Análise" with an empty value.
        const bool dois = ini != fimPeriodo;
        variavel(rep, QStringLiteral("TipoPeriodo"),
            (dois ? QStringLiteral("Período da Análise") : QStringLiteral("Data da Análise")) + sufixo);
        const auto dma
            = [](const QDate& d) { return d.isValid() ? d.toString(QStringLiteral("dd/MM/yyyy")) : QString(); };
        variavel(rep, QStringLiteral("PeriodoAnalise"),
            dois ? dma(ini) + QStringLiteral(" a ") + dma(fimPeriodo) : dma(ini));
    }
    variavel(rep, QStringLiteral("SIGLADOC"), QString::fromLatin1(p.sigla));
    QString descDoc, nrDoc;
    if (laudo)
        DescricaoLaudo(inteiro(ana, CAnaliseRisco::ANALAUDOINS) == 1, inteiro(ana, CAnaliseRisco::ANALAUDOPER) == 1,
            descDoc, nrDoc);
    else if (ppra) {
        descDoc = QStringLiteral("Programa de Prevenção de Riscos Ambientais");
        nrDoc = QStringLiteral("(Conforme Norma Regulamentadora 9 da Portaria 3214/78)");
    } else {
        descDoc = QStringLiteral("Programa de Controle Médico de Saúde Ocupacional");
        nrDoc = QStringLiteral("(Conforme Norma Regulamentadora 7 da Portaria 3214/78)");
    }
    // DescricaoLaudo may leave the description empty, depending on the insalubrity and hazard
    // flags. DESCDOC and NRDOC are then not set at all, and the template keeps what it has.
    if (!descDoc.isEmpty()) {
        variavel(rep, QStringLiteral("DESCDOC"), descDoc);
        variavel(rep, QStringLiteral("NRDOC"), nrDoc);
    }
    variavel(
        rep, QStringLiteral("NomeLaudo"), NomeLaudo(p.doc, texto(ana, CAnaliseRisco::ANATITULO), realizacao, validade));
    if (!pcmso)
        variavel(rep, QStringLiteral("DataLaudo"), DataLaudo(texto(ana, CAnaliseRisco::ANAENDCIDADE), hoje));
    if (pcmso)
        variavel(rep, QStringLiteral("DataImpressao"), DataImpressao(realizacao));
    if (!laudo) {
        const QDate emissao = dataCampo(ana, CAnaliseRisco::ANADATAEMISSAODOC);
        // Fills Mes1 to Mes12 counted from the issue date, whereas the year below comes from
        // today's date.
        for (int i = 1; i <= 12; ++i)
            variavel(rep, QStringLiteral("Mes") + QString::number(i), Mes(emissao, i));
        variavel(rep, QStringLiteral("Ano"), Ano(hoje));
    }
    if (pcmso) {
        // The list is filtered to APRPCMSO=1, so the coordinator printed is the first professional
        // marked for the PCMSO. With none marked, the name is empty and the registration is a
        // single space.
        profissionais->First();
        variavel(rep, QStringLiteral("NomeMedicoCoordenador"), texto(profissionais, CAnaProfInf::PRONOME));
        variavel(rep, QStringLiteral("MedicoCoorOrgao"),
            texto(profissionais, CAnaProfInf::PRRORGAO) + QLatin1Char(' ')
                + texto(profissionais, CAnaProfInf::PRRNUMERO));
    }
    // 12. The work post's own address.
    TClientDataSet* posto = consulta("cdsDadosPostoTrabalho");
    const int posCodigo = inteiro(ana, CAnaliseRisco::POSCODIGO);
    bool postoAchado = false;
    // Two conditions: the analysis has a work post, and its POSENDERECO flag asks for the post's
    // own address. Otherwise the posts are not queried and the variables are blanked below.
    if (posCodigo > 0 && inteiro(ana, CAnaliseRisco::POSENDERECO) == 1) {
        qv::data::ReabreEmTodas(
            posto, {{ncs::cdsDadosPostoTrabalho::Param::EMPCODIGO, inteiro(ana, CAnaliseRisco::EMPCODIGO)}});
        // The query brings the company's posts, so the right one still has to be found. A code
        // that is not among them is treated as no post at all.
        postoAchado = posto->Locate(CDadosPostoTrabalho::POSCODIGO, posCodigo);
    }
    if (postoAchado) {
        variavel(rep, QStringLiteral("Local1"),
            ppra ? QStringLiteral("Local de atividade:") : QStringLiteral("Local de atividade"));
        const QString cnpj = texto(posto, CDadosPostoTrabalho::POSCNPJ).trimmed();
        // With a CNPJ the line reads registration type, formatted number, then the post's name;
        // without one just the name, so no empty label is printed.
        variavel(rep, QStringLiteral("Local2"),
            cnpj.isEmpty() ? texto(posto, CDadosPostoTrabalho::POSNOME)
                           : texto(posto, CDadosPostoTrabalho::DESCTPINSCRICAO) + QStringLiteral(": ")
                    + FormataCNPJ(cnpj) + QStringLiteral(" - ") + texto(posto, CDadosPostoTrabalho::POSNOME));
        variavel(rep, QStringLiteral("PostoEndereco"),
            texto(posto, CDadosPostoTrabalho::POSENDTIPO) + QLatin1Char(' ')
                + texto(posto, CDadosPostoTrabalho::POSENDERECO) + QStringLiteral(", ")
                + texto(posto, CDadosPostoTrabalho::POSENDNUMERO) + QLatin1Char(' ')
                + texto(posto, CDadosPostoTrabalho::POSCOMPLEMENTO) + QStringLiteral(" - ")
                + texto(posto, CDadosPostoTrabalho::POSBAIRRO) + QStringLiteral(" - ")
                + texto(posto, CDadosPostoTrabalho::POSCIDADE) + QStringLiteral(" / ")
                + texto(posto, CDadosPostoTrabalho::POSESTADO) + QStringLiteral(" - CEP: ")
                + FormataCep(texto(posto, CDadosPostoTrabalho::POSCEP)));
    } else {
        // Set to empty instead of being left out, so the template does not show a value of its own
        // in their place.
        for (const char* v : {"Local1", "Local2", "PostoEndereco"})
            variavel(rep, QLatin1String(v), QString());
        // Only a Laudo without a post address sets QuebraPagina, to a lone carriage return.
        if (laudo)
            variavel(rep, QStringLiteral("QuebraPagina"), QStringLiteral("\r"));
    }
    // 13. Annex pages.
    if (ppra && !anexos(rep, modelo, 3, QStringLiteral("pgAnexosPPRA")))
        return;
    // The annex kind and the page name belong together: kind 3 goes on pgAnexosPPRA, kind 2 on
    // pgAnexos. A false result means a file could not be written, and the document is not
    // previewed at all.
    if (pcmso && !anexos(rep, modelo, 2, QStringLiteral("pgAnexos")))
        return;
    // 14. The PCMSO's optional pages.
    if (pcmso) {
        const QStringList paginas = rep->pageNames();
        // Templates vary, so a page is touched only when the loaded one has it, compared without
        // regard to case.
        const auto opcional = [&](const char* pagina, bool visivel) {
            if (paginas.contains(QLatin1String(pagina), Qt::CaseInsensitive))
                rep->setPageVisible(QLatin1String(pagina), visivel);
        };
        // The examination page depends on the data, being shown when the analysis has examination
        // rows; the two below depend on flags of the model.
        opcional("pgSobreExame", !dmArqPCMSO->cdsConsSetExame->IsEmpty());
        opcional("pgAneRuido", inteiro(modelos, ncg::cdsModeloPCMSO::Campo::MODANEXORUIDO) == 1);
        opcional("pgAnePrimeroSocorro", inteiro(modelos, ncg::cdsModeloPCMSO::Campo::MODANEXOPRISOC) == 1);
    }
    // 15. The name the preview's export proposes.
    const QString titulo = texto(ana, CAnaliseRisco::ANATITULO);
    QString prefixo = QString::fromLatin1(p.prefixoPdf);
    // A PCMSO with a title gets a space after the underscore: the title Norte proposes "PCMSO_
    // Norte", while a PPRA proposes "PPRA_Norte".
    if (pcmso && !titulo.isEmpty())
        prefixo = QStringLiteral("PCMSO_ ");
    // Without a title the work post's name stands in for it. Either text goes through
    // LimpaNomeArquivo because both are free text and may hold characters a file name cannot.
    rep->setPdfFileName(
        prefixo + LimpaNomeArquivo(titulo.isEmpty() ? texto(posto, CDadosPostoTrabalho::POSNOME) : titulo));
    // 16. The preview.
    modulo.modulo->ExecutaRelatorio(QStringLiteral("V"));
    // 17. Filing: a document of an analysis not concluded only when the user wants it.
    localiza();
    // The new identifier comes first and the analysis code below it: temporary folder, identifier,
    // then 120 for analysis 120.
    const QString pasta = PastaTemporaria() + guid + QLatin1Char('/') + QString::number(codigo);
    const auto criaPasta = [&pasta] {
        if (!QDir().mkpath(pasta))
            throw qv::io::IoError(QStringLiteral("Erro na criação do arquivo!"));
    };
    // The PPRA's folder is made before the question below, so it exists even when the user
    // declines. The later call is harmless, since mkpath succeeds on a folder that is already
    // there.
    if (ppra)
        criaPasta();
    // Status 4 is the concluded analysis, filed without asking. For any other status a refusal
    // ends here, after the preview and before a PDF is written.
    if (inteiro(ana, CAnaliseRisco::ANASTATUS) != 4
        && !MsgConfirma(
            QStringLiteral("A Análise de Risco não foi Concluída.\rDeseja salvá-la no cadastro da empresa?")))
        return;
    criaPasta();
    // 19. The PDF/A, replacing one of the same name unless the user gives up.
    const QString arquivo = QString::number(codigo) + QString::fromLatin1(p.sufixo);
    const QString caminho = QDir(pasta).filePath(arquivo);
    const QString aviso = QStringLiteral("Não será possível extrair o novo %1. Verifique se o documento PDF está "
                                         "aberto em outro programa antes de continuar !!!")
                              .arg(laudo ? QStringLiteral("Laudo") : QString::fromLatin1(p.sigla));
    // LiberaArquivo decides through the callback whether to try again while the old PDF cannot be
    // replaced. If it returns false, nothing is exported or filed.
    if (!LiberaArquivo(
            caminho, [&aviso] { return MsgConfirma(aviso + QStringLiteral("\r\n\r\nDeseja tentar novamente?")); }))
        return;
    // Must come before the filing, which looks for this file in the folder by name.
    modulo.exportaPdf(this, pasta, arquivo);
    // The two flags let the filing description tell an insalubrity Laudo from a hazard one.
    const bool ins = inteiro(ana, CAnaliseRisco::ANALAUDOINS) == 1;
    const bool per = inteiro(ana, CAnaliseRisco::ANALAUDOPER) == 1;
    // The PCMSO is filed under its analysis, as the others (the signing
    // records of a document follow its analysis).
    AnexarArquivoEmpresa(DescricaoArquivo(p.doc, ins, per, realizacao, validade, texto(ana, CAnaliseRisco::POSNOME)),
        arquivo, pasta, QString::fromLatin1(p.zip), inteiro(ana, CAnaliseRisco::EMPCODIGO), p.tipoDocumento, false,
        true, codigo);
}

void TfrmAnaliseRiscoCadastro::ImprimeCapa(const QString& sigla, const QString& descricao, const QString& norma)
{
    // Called for its effect: the template can read the session núcleo's row, so that row has to be
    // loaded before the report runs.
    nucleoDaSessao();
    ModuloImpressao modulo(this);
    if (!carrega(modulo.rep(), CarregaRelatorio(QStringLiteral("CapaLaudos.fr3"), Sessao.NucCodigo)))
        return;
    variavel(modulo.rep(), QStringLiteral("SIGLADOC"), sigla);
    variavel(modulo.rep(), QStringLiteral("DESCDOC"), descricao);
    variavel(modulo.rep(), QStringLiteral("NRDOC"), norma);
    modulo.modulo->ExecutaRelatorio(QStringLiteral("V"));
}

void TfrmAnaliseRiscoCadastro::mnuCapaPcmsoClick()
{
    // The covers take fixed texts and do not look at the selected analysis, so they can be printed
    // with none selected.
    ImprimeCapa(QStringLiteral("PCMSO"), QStringLiteral("Programa de Controle Médico de Saúde Ocupacional"),
        QStringLiteral("(Conforme Norma Regulamentadora 7 da Portaria 3214/78)"));
}

void TfrmAnaliseRiscoCadastro::mnuCapaPPRAClick()
{
    ImprimeCapa(QStringLiteral("PPRA"), QStringLiteral("Programa de Prevenção de Riscos Ambientais"),
        QStringLiteral("(Conforme Norma Regulamentadora 9 da Portaria 3214/78)"));
}

void TfrmAnaliseRiscoCadastro::mnuCapaLaudoClick()
{
    // Names insalubrity and hazard together, unlike the Laudo itself, whose description follows
    // the analysis's two flags.
    ImprimeCapa(QStringLiteral("LAUDO"), QStringLiteral("Laudo Insalubridade/Periculosidade"),
        QStringLiteral("(Conforme Norma Regulamentadora 15 e 16 da Portaria 3.214/78 DO M.T.E.)"));
}

void TfrmAnaliseRiscoCadastro::ImprimirProcotolo1Click()
{
    if (!temAnalise()) {
        MsgInformacao(QStringLiteral("Não existe análise selecionada"));
        return;
    }
    TClientDataSet* ana = listaAnalises();
    // Opened for the template; the method itself does not read these professionals.
    qv::data::ReabreEmTodas(dmArqAnaliseRisco->cdsAnaProfissional,
        {{nar::cdsAnaProfissional::Param::ANACODIGO, inteiro(ana, CAnaliseRisco::ANACODIGO)}});
    ModuloImpressao modulo(nullptr);
    if (!carrega(modulo.rep(), CarregaRelatorio(QStringLiteral("Protocolentrega.fr3"), Sessao.NucCodigo)))
        return;
    QStringList linhas;
    // Uses the dates as the fields format them, not the dd/MM/yyyy used for the Laudo's period.
    const QString datas = texto(ana, CAnaliseRisco::ANADATAREALIZACAO) + QStringLiteral(" - ")
        + texto(ana, CAnaliseRisco::ANADATAVALIDADE);
    const QString titulo = texto(ana, CAnaliseRisco::ANATITULO) + QLatin1Char(' ');
    // One line per document the analysis is designated for: with the PPRA and PCMSO flags set and
    // the Laudo's not, two lines are printed. With no flag set the protocol still prints, with an
    // empty list.
    if (inteiro(ana, CAnaliseRisco::ANAPPRA) == 1)
        linhas << titulo + QStringLiteral(" - PPRA ") + datas;
    if (inteiro(ana, CAnaliseRisco::ANAPCMSO) == 1)
        linhas << titulo + QStringLiteral(" - PCMSO ") + datas;
    if (inteiro(ana, CAnaliseRisco::ANALAUDO) == 1)
        linhas << titulo + QStringLiteral(" - LAUDO INSALUBRIDADE/PERICULOSIDADE ") + datas;
    QString laudo;
    for (const QString& l : linhas)
        laudo += l + QStringLiteral("\r\n");
    // The lines reach the template as one quoted text: a title with a quote or
    // a bracket prints as it was typed.
    variavel(modulo.rep(), QStringLiteral("LAUDO"), laudo);
    variavel(modulo.rep(), QStringLiteral("EnderecoCompleto"), EnderecoProtocolo(enderecoAnalise(ana)));
    TClientDataSet* nuc = nucleoDaSessao();
    const bool temNucleo = nuc->Active() && !nuc->IsEmpty();
    // Gives empty text when the núcleo could not be read. The separators and labels in the line
    // below are still printed around the empty parts.
    const auto n = [&](QLatin1String campo) { return temNucleo ? texto(nuc, campo) : QString(); };
    variavel(modulo.rep(), QStringLiteral("EnderecoNUC"),
        n(CConsNucleo::NUCTIPOENDERECO) + QLatin1Char(' ') + n(CConsNucleo::NUCENDERECO) + QLatin1Char(' ')
            + n(CConsNucleo::NUCBAIRRO) + QStringLiteral(" - ") + n(CConsNucleo::NUCCIDADE) + QStringLiteral(", ")
            + n(CConsNucleo::NUCESTADO) + QStringLiteral(" - CEP: ") + FormataCep(n(CConsNucleo::NUCCEP))
            + QStringLiteral(" Telefone: ") + QLatin1Char('(') + n(CConsNucleo::NUCDDD1) + QStringLiteral(") ")
            + FormataTelefone(n(CConsNucleo::NUCTELEFONE1)));
    modulo.modulo->ExecutaRelatorio(QStringLiteral("V"));
}

void TfrmAnaliseRiscoCadastro::CertificadodePCMSO1Click()
{
    nucleoDaSessao();
    ModuloImpressao modulo(this);
    if (!carrega(modulo.rep(), CarregaRelatorio(QStringLiteral("CertificadoPCMSO.fr3"), Sessao.NucCodigo)))
        return;
    // The preview comes first, and the certificate is exported and filed once it returns, without
    // a question and whatever the analysis's status.
    modulo.modulo->ExecutaRelatorio(QStringLiteral("V"));
    const int ano = qv::sys::Clock::today().year();
    // Covers the current year and the next: a print made in 2030 is filed as "PCMSO - 2030/2031 -
    // Certificado".
    const QString descricao = QStringLiteral("PCMSO - %1/%2 - Certificado").arg(ano).arg(ano + 1);
    // A folder of its own per print: a certificate left open elsewhere does
    // not stop the next one.
    const QString pasta = PastaTemporaria() + NovoGuid();
    if (!QDir().mkpath(pasta))
        throw qv::io::IoError(QStringLiteral("Erro na criação do arquivo!"));
    modulo.exportaPdf(this, pasta, QStringLiteral("Certificado.PDF"));
    // Filed with the PCMSO's document kind, 4, under the selected company. The analysis code is 0
    // when the list has no row, since this method does not require a selected analysis.
    AnexarArquivoEmpresa(descricao, QStringLiteral("Certificado.PDF"), pasta, QStringLiteral("Certificado.zip"),
        inteiro(listaEmpresas(), CEmpresa::EMPCODIGO), 4, false, true,
        inteiro(listaAnalises(), CAnaliseRisco::ANACODIGO));
}

void TfrmAnaliseRiscoCadastro::Funcionrios1Click()
{
    TClientDataSet* expostos = consulta("cdsFunPerIns");
    // Without a company the message is shown and the method goes on to the next test, which
    // decides on the print by itself.
    if (temEmpresa())
        qv::data::ReabreEmTodas(
            expostos, {{ncs::cdsFunPerIns::Param::EMPCODIGO, inteiro(listaEmpresas(), CEmpresa::EMPCODIGO)}});
    else
        MensagemErro(QStringLiteral("Selecione uma Empresa"), QStringLiteral("Atenção"));
    // The report needs a selected analysis marked for a Laudo and at least one exposed employee.
    // The list is queried by company, so it is not limited to the employees of that analysis.
    if (temAnalise() && inteiro(listaAnalises(), CAnaliseRisco::ANALAUDO) == 1 && expostos->Active()
        && !expostos->IsEmpty()) {
        ModuloImpressao modulo(nullptr);
        if (!carrega(modulo.rep(), CarregaRelatorio(QStringLiteral("FunInsPer.fr3"), Sessao.NucCodigo)))
            return;
        modulo.modulo->ExecutaRelatorio(QStringLiteral("V"));
        return;
    }
    // Reached when any of those conditions fails, so the same text also appears when the company
    // simply has no exposed employee.
    MensagemErro(QStringLiteral("Essa Analise de Risco não foi designada para gerar um Laudo de Periculosidade ou "
                                "Insalubridade!"),
        QStringLiteral("Atenção"));
}
