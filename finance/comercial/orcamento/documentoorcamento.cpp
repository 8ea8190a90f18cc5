/*
 * Prints the current quote, stores its revision as a zipped PDF, and opens a stored revision
 * again. Printing and revising share preparaDocumento, which loads the template and opens the
 * print sets, and both hold the report module and the busy cursor in scoped objects, so an early
 * return or an exception still releases them. Revising goes in a fixed order: PDF, zip, upload,
 * row in cdsArquivoRevisao, and last the server call that raises the revision number. The row's
 * CORGUID is the link between the quote and the stored file, and viewing a revision downloads by
 * it.
 */
#include "finance/comercial/orcamento/documentoorcamento.h"

#include "core/arquivos/armazenamento.h"
#include "core/datamodules/ArqMain.h"
#include "core/remote/proxies/TsmComercialClient.h"
#include "core/report/dmarqrelatoriofast.h"
#include "core/report/relatorio.h"
#include "core/session/sessao.h"
#include "core/util/arquivos.h"
#include "core/util/mensagens.h"
#include "finance/catalog/ArqComercial.h"
#include "finance/datamodules/ArqComercial.h"
#include "platform/report/report.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QScopeGuard>

#include <exception>
#include <memory>

namespace ncm = catalogo::ArqComercial;

namespace qv::finance::comercial {

namespace {

const QString kAtencao = QStringLiteral("Atenção");
const QString kErroDataSets = QStringLiteral("Houve um erro ao abrir os DataSets da impresão do orçamento: ");

// The SQL-wait cursor while the object lives.
struct CursorSQL {
    // Qt keeps override cursors on a stack, so one set needs exactly one restore. That is why the
    // type can't be copied: a copy would restore twice.
    CursorSQL() { QGuiApplication::setOverrideCursor(Qt::BusyCursor); }
    ~CursorSQL() { QGuiApplication::restoreOverrideCursor(); }
    CursorSQL(const CursorSQL&) = delete;
    CursorSQL& operator=(const CursorSQL&) = delete;
};

// One print job's report module, freed (and the job's pointer cleared) with it.
struct ModuloRelatorio {
    // The global pointer is set for the life of the job. Only one of these may be alive at a time,
    // because the destructor writes null and does not put back an earlier module.
    ModuloRelatorio() : modulo(std::make_unique<TdmArqRelatorioFast>()) { dmArqRelatorioFast = modulo.get(); }
    ~ModuloRelatorio()
    {
        // The module goes first and the pointer after it, so the global still holds its address
        // while the module's own destructor runs.
        modulo.reset();
        dmArqRelatorioFast = nullptr;
    }
    ModuloRelatorio(const ModuloRelatorio&) = delete;
    ModuloRelatorio& operator=(const ModuloRelatorio&) = delete;
    std::unique_ptr<TdmArqRelatorioFast> modulo;
};

// The template of the session núcleo with Usuario set, and the document's sets
// opened. False when either failed (the user was told).
bool preparaDocumento(TdmArqRelatorioFast& m)
{
    const QString modelo = CarregaRelatorio(TdmArqComercial::kModeloOrcamento, Sessao.NucCodigo);
    if (modelo.isEmpty())
        return false;
    m.frxReport->loadFromFile(modelo);
    // The name is passed through quoted() so that the report takes it as a text value and not as
    // an expression to evaluate.
    m.frxReport->setVariable(QStringLiteral("Usuario"), qv::report::Report::quoted(Sessao.UsuNome));
    QString retorno;
    if (!dmArqComercial->AbrirDataSetsImpressao(retorno)) {
        MensagemErro(kErroDataSets + retorno, kAtencao);
        return false;
    }
    return true;
}

bool temOrcamento()
{
    // The order matters: the data module's pointer is tested before it is used, and the set must
    // be open before it is asked whether it is empty.
    return dmArqComercial && dmArqComercial->cdsOrcamento->Active() && !dmArqComercial->cdsOrcamento->IsEmpty();
}

} // namespace

void ImprimirOrcamento()
{
    if (!temOrcamento()) {
        MsgInformacao(QStringLiteral("Não existem dados para imprimir o Orçamento!"));
        return;
    }
    // Declared outside the try, the module outlives ExecutaRelatorio, which needs the loaded
    // report until it returns.
    ModuloRelatorio r;
    CursorSQL cursor;
    try {
        if (!preparaDocumento(*r.modulo))
            return;
        const ncm::cdsOrcamento o(dmArqComercial->cdsOrcamento);
        TdmArqComercial::VariaveisOrcamento(*r.modulo->frxReport, o.CDOREVISAO()->AsInteger());
        r.modulo->ExecutaRelatorio(QStringLiteral("V"));
    } catch (const std::exception& e) {
        MensagemErro(QString::fromUtf8(e.what()), kAtencao);
    }
}

bool GerarRevisaoOrcamento()
{
    if (!temOrcamento())
        return false;
    TdmArqComercial* com = dmArqComercial;
    const ncm::cdsOrcamento o(com->cdsOrcamento);
    // A date field holding zero reads as 30/12/1899, the zero day of Delphi dates, and counts as
    // not finalised. A quote with that date can be revised; one with 31/12/1899 or later is
    // refused.
    if (o.CDODATAFINALIZACAO()->AsDateTime().isValid()
        && o.CDODATAFINALIZACAO()->AsDateTime().date() > QDate(1899, 12, 30)) {
        MsgInformacao(QStringLiteral("Não é possível gerar revisão para um Orçamento Finalizado!"));
        return false;
    }
    if (!MsgConfirma(QStringLiteral("Deseja gerar uma Revisão para o Orçamento?")))
        return false;
    // The keys are copied now because the quote list is closed and opened again further down,
    // after which the fields of o may belong to another row.
    const int numero = o.CDONUMERO()->AsInteger();
    const int ano = o.CDOANO()->AsString().toInt();
    const int revisao = o.CDOREVISAO()->AsInteger();
    const int nucleo = o.NUCCODIGO()->AsInteger();
    const QString guid = NovoGuid();
    // The PDF and the zip share one base name, and VisualizarArquivoRevisao relies on this when it
    // turns the stored zip name back into the PDF's.
    const QString base = TdmArqComercial::NomeArquivoOrcamento(numero, ano, revisao);
    const QString pdf = base + QStringLiteral(".pdf");
    const QString zip = base + QStringLiteral(".zip");
    const QString pasta = PastaTemporaria();
    try {
        {
            // This block ends the report module and the busy cursor before the file is zipped and
            // uploaded.
            ModuloRelatorio r;
            CursorSQL cursor;
            if (!preparaDocumento(*r.modulo))
                return false;
            TdmArqComercial::VariaveisOrcamento(*r.modulo->frxReport, revisao);
            QString retorno;
            if (!com->ExportaPdfOrcamento(*r.modulo, pasta, pdf, retorno)) {
                MensagemErro(retorno, kAtencao);
                return false;
            }
        }
        const ncm::cdsArquivoRevisao a(com->cdsArquivoRevisao);
        a->Close();
        a.Params().CDONUMERO().SetAsInteger(numero);
        a.Params().CDOANO().SetAsString(TdmArqComercial::AnoOrcamento(ano));
        a.Params().NUCCODIGO().SetAsInteger(Sessao.NucCodigo);
        a->Open();
        CompactaArquivo(QDir(pasta).filePath(pdf), QDir(pasta).filePath(zip));
        // A failed upload has told its reason; both files stay in the folder.
        if (!SubirArquivoAWS(pasta, zip, guid))
            return false;
        QFile::remove(QDir(pasta).filePath(pdf));
        QFile::remove(QDir(pasta).filePath(zip));
        a->Append();
        a.CORGUID()->SetAsString(guid);
        a.CORNOMEARQUIVO()->SetAsString(zip);
        a.CDONUMERO()->SetAsInteger(numero);
        a.CDOANO()->SetAsString(TdmArqComercial::AnoOrcamento(ano));
        a.CDOREVISAO()->SetAsInteger(revisao);
        a.NUCCODIGO()->SetAsInteger(nucleo);
        a.CORUSUCODIGO()->SetAsInteger(Sessao.UsuCodigo);
        a->Post();
        // ApplyUpdates returns the number of rows refused, so anything above zero means that the
        // row was not stored.
        if (a->ApplyUpdates(0) > 0) {
            // The row was refused: the stored file names nothing and goes again.
            a->CancelUpdates();
            ExcluirArquivoAWS(guid);
            MensagemErro(QStringLiteral("Não foi possível atualizar o Número da Revisão"), kAtencao);
            return false;
        }
        a->Refresh();
        QString retorno;
        bool ok = false;
        {
            TsmComercialClient proxy(dmArqMain->sqlDataSnap.DBXConnection());
            // The server receives the old revision as the key and the next one as the new value:
            // at revision 2 it gets 3.
            ok = proxy.AtualizarRevisao(numero, ano, nucleo, revisao + 1, retorno);
        }
        if (!ok) {
            MensagemErro(QStringLiteral("Não foi possível atualizar o Número da Revisão"), kAtencao);
            return false;
        }
        MsgInformacao(QStringLiteral("Revisão gerada com sucesso!"));
        // The list shows the quote under its new revision.
        com->cdsOrcamento->Close();
        if (!o.Params().CDOREVISAO().IsNull())
            o.Params().CDOREVISAO().SetAsInteger(revisao + 1); // a list of the revision shows the new one
        com->cdsOrcamento->Open();
        // Walks to the row with the same number, year, núcleo and new revision, and the break
        // leaves the list standing on it. If the walk reaches the end without a match, the list
        // goes back to its first row.
        for (o->First(); !o->Eof(); o->Next())
            if (o.CDONUMERO()->AsInteger() == numero && o.CDOANO()->AsString() == TdmArqComercial::AnoOrcamento(ano)
                && o.NUCCODIGO()->AsInteger() == nucleo && o.CDOREVISAO()->AsInteger() == revisao + 1)
                break;
        if (o->Eof())
            o->First();
        return true;
    } catch (const std::exception& e) {
        MensagemErro(QString::fromUtf8(e.what()), kAtencao);
        return false;
    }
}

bool VisualizarArquivoRevisao()
{
    CursorSQL cursor;
    if (!dmArqComercial || !dmArqComercial->cdsArquivoRevisao->Active()
        || dmArqComercial->cdsArquivoRevisao->IsEmpty()) {
        MsgInformacao(QStringLiteral("Não existe arquivos para baixar!"));
        return false;
    }
    const ncm::cdsArquivoRevisao a(dmArqComercial->cdsArquivoRevisao);
    QString nome = a.CORNOMEARQUIVO()->AsString();
    nome.replace(QStringLiteral(".zip"), QStringLiteral(".pdf"));
    if (!BaixarArquivoAWS(a.CORGUID()->AsString(), PastaTemporaria(), nome, QString(), true)) {
        MensagemErro(QStringLiteral("Ocorreu um erro ao visualizar o arquivo!"), kAtencao);
        return false;
    }
    return true;
}

} // namespace qv::finance::comercial
