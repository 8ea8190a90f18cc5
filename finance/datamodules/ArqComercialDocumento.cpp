// The quote document of the commercial data module: its sets, its totals by
// charging and service kind with the amounts in words, its PDF, and the filing
// of that PDF into the companies of the quote's pre-client.
#include "core/arquivos/armazenamento.h"
#include "core/catalog/ArqCadastroGeral.h"
#include "core/datamodules/ArqCadastroGeral.h"
#include "core/report/dmarqrelatoriofast.h"
#include "core/report/relatorio.h"
#include "core/session/sessao.h"
#include "core/util/arquivos.h"
#include "finance/catalog/ArqComercial.h"
#include "finance/datamodules/ArqComercial.h"
#include "finance/datamodules/extenso.h"
#include "platform/data/errors.h"
#include "platform/report/report.h"
#include "registry/catalog/ArqAdmCadEmpresa.h"
#include "registry/empresa/ArqAdmCadEmpresa.h"
#include "registry/nucleo/nucleo.h"

#include <QDir>
#include <QFile>
#include <QScopeGuard>

#include <exception>
#include <memory>

namespace ncm = catalogo::ArqComercial;
namespace ncg = catalogo::ArqCadastroGeral;
namespace nce = catalogo::ArqAdmCadEmpresa;
using qv::data::Decimal;
using qv::data::TClientDataSet;

const QString TdmArqComercial::kModeloOrcamento = QStringLiteral("OrcamentoNovo.fr3");

namespace {

// One totals row per pair (charging kind, service kind) of a service line.
struct Totalizador {
    // Key of the totals row: AbrirDataSetsImpressao looks the row up by it, so it must be unique
    // in the table.
    int id;
    int tipoCobranca; // 1 per capita monthly, 2 monthly, 3 one-off
    int tipoServico; // 1 occupational medicine, 2 work safety
    // UTF-8 bytes, turned into a QString with fromUtf8 when the row is appended. It is also the
    // sort key of the printed totals.
    const char* texto;
};
// Each pair of kinds appears once, so a line falls into one total at most. Since the document
// sorts by text, a quote holding all six prints the ids in the order 3, 1, 4, 2, 6, 5; rewording a
// text can move its total.
const Totalizador kTotalizadores[] = {
    {1, 2, 2, "Valor referente à assessoria mensal em Segurança do Trabalho: "},
    {2, 1, 2, "Valor referente à assessoria mensal per capta em Segurança do Trabalho: "},
    {3, 2, 1, "Valor referente à assessoria mensal em Medicina Ocupacional: "},
    {4, 1, 1, "Valor referente à assessoria mensal per capta em Medicina Ocupacional: "},
    {5, 3, 2, "Valor referente à prestação de serviço em Segurança do Trabalho: "},
    {6, 3, 1, "Valor referente à prestação de serviço em Medicina Ocupacional: "},
};

// The pointer leads into the static table, so callers may keep it and must not free it.
const Totalizador* totalizador(int tipoCobranca, int tipoServico)
{
    for (const Totalizador& t : kTotalizadores)
        if (t.tipoCobranca == tipoCobranca && t.tipoServico == tipoServico)
            return &t;
    // A pair outside the table, such as a charging kind of 0, has no total; the caller skips that
    // line.
    return nullptr;
}

// Opens a set of the document on one quote revision.
template <typename Conjunto> void abreRevisao(const Conjunto& c, int numero, int ano, int revisao, int nucleo)
{
    // The parameters change while the set is closed, and the Open then fetches the rows of the new
    // revision. The wrapper's arrow reaches the dataset itself, its dot the typed parameters.
    c->Close();
    c.Params().CDONUMERO().SetAsInteger(numero);
    c.Params().CDOANO().SetAsString(TdmArqComercial::AnoOrcamento(ano));
    c.Params().CDOREVISAO().SetAsInteger(revisao);
    c.Params().NUCCODIGO().SetAsInteger(nucleo);
    c->Open();
}

// Exception messages are read as UTF-8, so accented texts keep their letters when they reach
// pRetorno.
QString texto(const std::exception& e)
{
    return QString::fromUtf8(e.what());
}

// The núcleo codes of "1, 3,7"; blanks between commas are skipped. A part that
// is not a positive code refuses the list.
bool nucleosDaLista(const QString& lista, QList<int>& nucleos, QString& erro)
{
    // "1, 3,,3" gives 1 and 3. An empty list is accepted and gives no núcleo, because its single
    // blank part is skipped.
    for (const QString& parte : lista.split(QLatin1Char(','))) {
        const QString p = parte.trimmed();
        if (p.isEmpty())
            continue;
        bool ok = false;
        const int n = p.toInt(&ok);
        // One bad part refuses the whole list: "1;3" is a single part that is no number. The codes
        // read before it stay in nucleos, so the caller must go by the result and not by the list.
        if (!ok || n <= 0) {
            erro = QStringLiteral("Núcleo inválido na lista de núcleos: ") + p.left(20);
            return false;
        }
        // A repeated núcleo is kept once; otherwise its company would be listed twice and receive
        // two copies of the quote.
        if (!nucleos.contains(n))
            nucleos << n;
    }
    return true;
}

} // namespace

QString TdmArqComercial::NomeArquivoOrcamento(int pNumero, int pAno, int pRevisao)
{
    // The year goes through AnoOrcamento, so 21 and 2021 lead to the same name.
    return QStringLiteral("Orcamento_%1_%2_%3").arg(pNumero).arg(AnoOrcamento(pAno)).arg(pRevisao);
}

QString TdmArqComercial::valorPorExtenso(const Decimal& vlr)
{
    // The amount is brought to two decimals first, so the words match the cents that are shown.
    return qv::finance::ValorPorExtenso(vlr.rescaled(2), qv::finance::MaiusculasExtenso::Orcamento);
}

void TdmArqComercial::VariaveisOrcamento(qv::report::Report& pRelatorio, int pRevisao)
{
    using qv::report::Report;
    // The texts are passed through quoted so that the report takes them as string values and not
    // as expressions to evaluate.
    pRelatorio.setVariable(QStringLiteral("Usuario"), Report::quoted(Sessao.UsuNome));
    pRelatorio.setVariable(QStringLiteral("Revisao"),
        Report::quoted(pRevisao <= 0 ? QString() : QStringLiteral("Revisão: ") + QString::number(pRevisao)));
    pRelatorio.setVariable(QStringLiteral("Assinatura"), Report::quoted(Sessao.UsuAssinatura));
}

void TdmArqComercial::CriaTotaisOrcamento()
{
    // The layout is the catalog's (ID, TOTALIZADOR, VALOR of two decimals,
    // VALOREXTENSO, ASSINA): the set is only created empty again.
    cdsTotaisOrcamento->Close();
    // AbrirDataSetsImpressao leaves the set indexed by TOTALIZADOR. The index is dropped here so
    // that the next filling starts without it.
    cdsTotaisOrcamento->SetIndexFieldNames(QString());
    cdsTotaisOrcamento->CreateDataSet();
}

// Works on the current row of cdsOrcamento and does not move it. Sets already opened when a later
// step fails stay open.
bool TdmArqComercial::AbrirDataSetsImpressao(QString& pRetorno)
{
    try {
        const ncm::cdsOrcamento o(cdsOrcamento);
        // This exception and the one below for the general module are caught at the end of this
        // method, so the caller gets false and the text.
        if (!o->Active() || o->IsEmpty())
            throw qv::data::EDatabaseError(QStringLiteral("Nenhum orçamento selecionado."));
        const int numero = o.CDONUMERO()->AsInteger();
        // The year field is text; it goes through an integer because abreRevisao formats it back
        // with AnoOrcamento.
        const int ano = o.CDOANO()->AsString().toInt();
        const int revisao = o.CDOREVISAO()->AsInteger();
        // The quote's own núcleo: the one the screens open the quotes of.
        const int nucleo = o.NUCCODIGO()->IsNull() ? Sessao.NucCodigo : o.NUCCODIGO()->AsInteger();

        const ncm::cdsServicosOrcamentoRelatorio s(cdsServicosOrcamentoRelatorio);
        abreRevisao(s, numero, ano, revisao, nucleo);
        abreRevisao(ncm::cdsParcelaOrcamentoRelatorio(cdsParcelaOrcamentoRelatorio), numero, ano, revisao, nucleo);
        abreRevisao(ncm::cdsExamesOrcamentoRelatorio(cdsExamesOrcamentoRelatorio), numero, ano, revisao, nucleo);
        s->SetIndexFieldNames(ncm::cdsServicosOrcamentoRelatorio::Campo::CDONUMERO);

        if (!dmArqCadastroGeral)
            throw qv::data::EDatabaseError(QStringLiteral("O módulo de cadastros gerais não está disponível."));
        // This dataset belongs to the general module and is shared: opening the document replaces
        // whatever it held.
        const ncg::cdsConsNucleo n(dmArqCadastroGeral->cdsConsNucleo);
        n->Close();
        n.Params().CLICODIGO().SetAsInteger(Sessao.CliCodigo);
        n.Params().NUCCODIGO().SetAsInteger(nucleo);
        n.Params().TIPOPARAMETRO().SetAsInteger(1);
        n->Open();

        // Only closes the set and fills in its parameters, hence the Open that follows.
        MontaSQLCadCliente(o.CEPCODIGO()->AsInteger(), nucleo, QString(), QString(), QString());
        cdsCadCliente->Open();

        // Emptied before the loop, or a second run would add its lines to the totals of the first.
        CriaTotaisOrcamento();
        const ncm::cdsTotaisOrcamento t(cdsTotaisOrcamento);
        // Keeps bound controls from following the loop. The guard puts the set back on its first
        // row and enables the controls again even when a step below throws.
        s->DisableControls();
        const auto reabilita = qScopeGuard([&] {
            s->First();
            s->EnableControls();
        });
        // Only service lines are summed; exam lines add nothing to these totals. Two monthly lines
        // of work safety, 100.00 and 50.50, both map to id 1: the first appends a row of 100.00,
        // the second edits it to 150.50.
        for (s->First(); !s->Eof(); s->Next()) {
            const Totalizador* tot = totalizador(s.TIPOCOBRANCA()->AsInteger(), s.CDTIPOSERVICO()->AsInteger());
            if (!tot)
                continue;
            // A line without a total counts as zero, but still creates the row of its pair.
            const Decimal linha = s.VALORTOTALSERVICO()->IsNull() ? Decimal() : s.VALORTOTALSERVICO()->AsDecimal();
            if (t->Locate(ncm::cdsTotaisOrcamento::Campo::ID, tot->id)) {
                t->Edit();
                t.VALOR()->SetAsDecimal(t.VALOR()->AsDecimal() + linha);
            } else {
                t->Append();
                t.ID()->SetAsInteger(tot->id);
                t.TOTALIZADOR()->SetAsString(QString::fromUtf8(tot->texto));
                t.VALOR()->SetAsDecimal(linha);
            }
            // Written again after each addition, so the words follow the running total and end on
            // the final one.
            t.VALOREXTENSO()->SetAsString(valorPorExtenso(t.VALOR()->AsDecimal()));
            t->Post();
        }
        // The document lists the totals in the alphabetical order of their texts.
        t->SetIndexFieldNames(ncm::cdsTotaisOrcamento::Campo::TOTALIZADOR);
        // The new index changes the row order, so the cursor is moved to the first row in that
        // order.
        t->First();
        return true;
    } catch (const std::exception& e) {
        pRetorno = texto(e);
        return false;
    }
}

// Expects the template already loaded in pModulo.frxReport, the document's sets open and the
// variables set; AnexaOrcamentoEmpresas does all three before calling.
bool TdmArqComercial::ExportaPdfOrcamento(
    TdmArqRelatorioFast& pModulo, const QString& pPasta, const QString& pArquivo, QString& pRetorno)
{
    try {
        pModulo.frxPDFExport1.FileName = pArquivo;
        pModulo.frxPDFExport1.DefaultPath = pPasta;
        // With no stream, the export goes to the file named by the folder and name above.
        pModulo.frxPDFExport1.Stream = nullptr;
        pModulo.frxPDFExport1.ShowDialog = false;
        pModulo.frxPDFExport1.ShowProgress = false;
        pModulo.frxPDFExport1.OverwritePrompt = false;
        // The pages are built from the open sets here, so this must come before the export.
        pModulo.frxReport->prepare();
        pModulo.ExportaPDF();
        return true;
    } catch (const std::exception& e) {
        pRetorno = texto(e);
        return false;
    }
}

bool TdmArqComercial::RetornaEmpresasPorNucleo(
    int pCepCodigo, const QString& pNucleos, TListaNucleo& pListaNucleos, QString& pRetorno)
{
    try {
        QList<int> nucleos;
        // A refused list ends here with the reason already in pRetorno, before any query runs.
        if (!nucleosDaLista(pNucleos, nucleos, pRetorno))
            return false;
        const ncm::cdsPesqPreCliente p(cdsPesqPreCliente);
        p->Close();
        p.Params().CEPCODIGO().SetAsInteger(pCepCodigo);
        p->Open();
        if (p->IsEmpty()) {
            pRetorno = QStringLiteral("Pré-cliente não encontrado.");
            return false;
        }
        // cdsPesqPreCliente stays open on this row after the return; AnexaOrcamentoEmpresas reads
        // the CNPJ from it again.
        const QString cnpj = p.CEPCNPJ()->AsString().trimmed();
        // Without a CNPJ no company is the pre-client's.
        if (cnpj.isEmpty())
            return true;
        const ncm::cdsPesqEmpresa e(cdsPesqEmpresa);
        for (int nucleo : nucleos) {
            e->Close();
            e.Params().NUCCODIGO().SetAsInteger(nucleo);
            e.Params().EMPCNPJ().SetAsString(cnpj);
            e->Open();
            // A núcleo without a matching company is passed over and is no error. Where several
            // rows match, the first one is taken.
            if (e->IsEmpty())
                continue;
            auto* n = new TNucleo;
            n->SetNucCodigo(nucleo);
            n->SetCliCodigo(e.EMPCODIGO()->AsInteger());
            pListaNucleos.Add(n);
        }
        return true;
    } catch (const std::exception& ex) {
        pRetorno = texto(ex);
        return false;
    }
}

// The four numbers are all int, and their order differs between methods: núcleo, revision, year
// here, but year before revision in NomeArquivoOrcamento and MontaSQLOrcamento. A swapped pair
// still compiles.
bool TdmArqComercial::AnexaOrcamentoEmpresas(int pNumeroOrcamento, int pNucCodigo, int pRevisao, int pAno,
    const QString& pCaminhoTemp, const QString& pNucleos, QString& pRetorno)
{
    const QString base = NomeArquivoOrcamento(pNumeroOrcamento, pAno, pRevisao);
    const QString pdf = base + QStringLiteral(".pdf");
    const QString zip = base + QStringLiteral(".zip");
    const QDir pasta(pCaminhoTemp);
    // The temporary files go in every case.
    const auto apaga = qScopeGuard([&] {
        QFile::remove(pasta.filePath(pdf));
        QFile::remove(pasta.filePath(zip));
    });
    try {
        // The quote the arguments name, reopened when it is not the current row.
        const ncm::cdsOrcamento o(cdsOrcamento);
        // The year is compared as two-digit text, so a pAno of 2021 matches a row holding "21".
        const auto ehEste = [&] {
            return o->Active() && !o->IsEmpty() && o.CDONUMERO()->AsInteger() == pNumeroOrcamento
                && o.NUCCODIGO()->AsInteger() == pNucCodigo && o.CDOREVISAO()->AsInteger() == pRevisao
                && o.CDOANO()->AsString() == AnoOrcamento(pAno);
        };
        if (!ehEste()) {
            MontaSQLOrcamento(pNumeroOrcamento, pNucCodigo, pAno, pRevisao, QString(), QString(), QString());
            o->Open();
            // MontaSQLOrcamento filters by revision only above 0, so asking for revision 0 can
            // bring other revisions too. The loop stops with the cursor on the wanted row, which
            // the document and CEPCODIGO below are read from.
            for (o->First(); !o->Eof() && !ehEste(); o->Next()) { }
            if (!ehEste()) {
                pRetorno = QStringLiteral("Orçamento não encontrado.");
                return false;
            }
        }

        auto modulo = std::make_unique<TdmArqRelatorioFast>();
        TdmArqRelatorioFast* anterior = dmArqRelatorioFast;
        // The global points to this private module while the document is made; the guard destroys
        // the module and puts the previous pointer back on every way out.
        dmArqRelatorioFast = modulo.get();
        const auto libera = qScopeGuard([&] {
            modulo.reset();
            dmArqRelatorioFast = anterior;
        });
        const QString modelo = CarregaRelatorio(kModeloOrcamento, Sessao.NucCodigo);
        if (modelo.isEmpty()) {
            pRetorno = QStringLiteral("Relatório ") + kModeloOrcamento + QStringLiteral(" Inválido");
            return false;
        }
        modulo->frxReport->loadFromFile(modelo);
        QString motivo;
        // The sets must be open before the export prepares the report, and the row of cdsOrcamento
        // must be the one found above.
        if (!AbrirDataSetsImpressao(motivo)) {
            pRetorno = QStringLiteral("Houve um erro ao abrir os DataSets de impressão do orçamento: ") + motivo;
            return false;
        }
        VariaveisOrcamento(*modulo->frxReport, pRevisao);
        if (!ExportaPdfOrcamento(*modulo, pCaminhoTemp, pdf, motivo)) {
            pRetorno = motivo;
            return false;
        }

        TListaNucleo empresas;
        if (!RetornaEmpresasPorNucleo(o.CEPCODIGO()->AsInteger(), pNucleos, empresas, motivo)) {
            pRetorno = QStringLiteral("Erro ao pesquisar as empresas geradas: ") + motivo;
            return false;
        }
        // No company to file into is a success with an empty pRetorno; the PDF is then removed by
        // the guard.
        if (empresas.Count() == 0) {
            pRetorno.clear();
            return true;
        }
        // Zipped once; the loop uploads the same file for each company.
        CompactaArquivo(pasta.filePath(pdf), pasta.filePath(zip));

        if (!dmArqAdmCadEmpresa)
            throw qv::data::EDatabaseError(QStringLiteral("O módulo de empresas não está disponível."));
        const nce::cdsEmpArquivo docs(dmArqAdmCadEmpresa->cdsEmpArquivo);
        // Still the row opened by RetornaEmpresasPorNucleo. It is not blank here, since a blank
        // CNPJ yields no companies and has returned above.
        const QString cnpj = ncm::cdsPesqPreCliente(cdsPesqPreCliente).CEPCNPJ()->AsString().trimmed();
        QStringList semCopia;
        for (int i = 0; i < empresas.Count(); ++i) {
            const TNucleo* emp = empresas.Nucleos(i);
            const QString guid = NovoGuid();
            if (!SubirArquivoAWS(pCaminhoTemp, zip, guid)) {
                // That company goes without its copy; the caller names it.
                const ncm::cdsPesqEmpresa e(cdsPesqEmpresa);
                // The search left this set on the last núcleo tried, so it is reopened on the
                // failing company's núcleo to read its name. Without a name the message falls back
                // to "Empresa " and the code.
                e->Close();
                e.Params().NUCCODIGO().SetAsInteger(emp->NucCodigo());
                e.Params().EMPCNPJ().SetAsString(cnpj);
                e->Open();
                const QString nome = e->IsEmpty() ? QString() : e.EMPRAZAOSOCIAL()->AsString().trimmed();
                semCopia << (nome.isEmpty() ? QStringLiteral("Empresa ") + QString::number(emp->CliCodigo()) : nome);
                continue;
            }
            docs->Close();
            docs.Params().EMPCODIGO().SetAsInteger(emp->CliCodigo());
            docs->Open();
            docs->Append();
            docs.ARQCODIGO()->SetAsInteger(0);
            docs.EMPCODIGO()->SetAsInteger(emp->CliCodigo());
            docs.NUCCODIGO()->SetAsInteger(emp->NucCodigo());
            // The GUID ties the row to the stored zip, so the upload comes first and the row is
            // written only once the copy exists.
            docs.ARQGUID()->SetAsString(guid);
            docs.ARQDESCRICAO()->SetAsString(base);
            docs.ARQNOME()->SetAsString(base + QStringLiteral(".PDF"));
            docs.ARQTIPODOCUMENTO()->SetAsInteger(6);
            docs.ARQWEB()->SetAsInteger(0);
            docs->Post();
            // With no errors allowed, a result above 0 means the row was not saved. Cancelling
            // drops it from the local changes before the next company.
            if (docs->ApplyUpdates(0) > 0) {
                // The row was refused: the stored copy names nothing, so it goes.
                docs->CancelUpdates();
                ExcluirArquivoAWS(guid);
                semCopia << QStringLiteral("Empresa ") + QString::number(emp->CliCodigo());
                continue;
            }
            docs->Refresh();
        }
        pRetorno = semCopia.isEmpty()
            ? QString()
            : QStringLiteral("O orçamento não foi anexado nas empresas: ") + semCopia.join(QStringLiteral(", "));
        return true;
    } catch (const std::exception& e) {
        pRetorno = texto(e);
        return false;
    }
}
