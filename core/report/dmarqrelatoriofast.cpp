/*
 * Connects report templates to live data and turns the loaded report into paper, a PDF or a
 * preview. The constructor creates the module's own datasets and gives both reports one resolver,
 * RelatorioDataSet, which maps a template's user name to an adapter over a dataset here or in
 * another data module. The designer draws on the same registry: field lists come from the catalog
 * or a live dataset, preview data from the resolver. ExecutaRelatorio needs a template loaded in
 * frxReport, and its PDF modes pass their target to ExportaPDF through frxPDFExport1.
 */
#include "core/report/dmarqrelatoriofast.h"

#include "core/catalog/ArqConsulta.h"
#include "core/catalog/ArqRelatorioFast.h"
#include "core/report/vinculos.h"
#include "platform/catalog/builtin.h"
#include "platform/data/dataset.h"
#include "platform/report/clientdataset.h"
#include "platform/report/designer.h"
#include "platform/report/error.h"

#include <QDir>
#include <QFileDialog>

using qv::data::FieldType;
using qv::data::TClientDataSet;

// The constructor and destructor do not touch this pointer. Whoever creates the module for a job
// sets it, and must clear it after freeing the module or it dangles.
TdmArqRelatorioFast* dmArqRelatorioFast = nullptr;

// The module's own templates are resources of this library.
static void iniciaRecursos()
{
    // Q_INIT_RESOURCE must be used outside any namespace, hence this global function. It keeps the
    // resources available when the library is linked statically, where the linker could otherwise
    // drop them.
    Q_INIT_RESOURCE(relatorios_core);
}

namespace {

// Creates a dataset owned by owner. A null provider makes a purely in-memory dataset, and broker
// is then not looked at.
TClientDataSet* novoDataSet(QObject* owner, const char* nome, const char* provider, const char* broker,
    std::initializer_list<std::pair<const char*, FieldType>> params)
{
    auto* cds = new TClientDataSet(owner);
    // The object name is the lookup key: findChild uses it to find the dataset a registered report
    // name refers to, so renaming one here breaks that binding.
    cds->setObjectName(QString::fromLatin1(nome));
    if (provider) {
        cds->SetProviderName(QString::fromLatin1(provider));
        cds->SetRemoteServer(BrokerRelatorio(QString::fromLatin1(broker)));
    }
    for (const auto& p : params)
        cds->Params().CreateParam(p.second, QString::fromLatin1(p.first));
    return cds;
}

// Splits "C:\Temp\a.pdf" or "/tmp/a.pdf" into folder and file name.
void separaCaminho(const QString& caminho, QString& pasta, QString& arquivo)
{
    // The later of the two separators wins, so mixed paths work too. The folder keeps its
    // separator: "/tmp/a.pdf" gives "/tmp/" and "a.pdf". A bare "a.pdf" gives -1, hence an empty
    // folder and the whole text as the file name.
    const int corte = int(std::max(caminho.lastIndexOf(QLatin1Char('/')), caminho.lastIndexOf(QLatin1Char('\\'))));
    pasta = corte >= 0 ? caminho.left(corte + 1) : QString();
    arquivo = corte >= 0 ? caminho.mid(corte + 1) : caminho;
}

} // namespace

const QVector<TRelatorioDataSet>& TdmArqRelatorioFast::RelatorioDataSets()
{
    return DataSetsRelatorio();
}

namespace {

// The fields of a report dataset as the catalog describes them, with their types.
qv::report::DesignerDataSet camposDoCatalogo(const TRelatorioDataSet& e)
{
    const qv::catalog::Catalog& cat = qv::catalog::builtin();
    const QString classe = QStringLiteral("T") + e.Modulo;
    const qv::catalog::DataSetDef* achado = nullptr;
    // Two kinds of match with different rank. A definition that lists the user name among its
    // report names wins and ends the search; the first one matching by dataset and module name is
    // merely remembered, in case no report name matches later.
    for (const qv::catalog::DataSetDef& def : cat.dataSets()) {
        if (def.reportNames.contains(e.UserName, Qt::CaseInsensitive)) {
            achado = &def;
            break;
        }
        if (!achado && def.name.compare(e.DataSet, Qt::CaseInsensitive) == 0
            && def.module.compare(classe, Qt::CaseInsensitive) == 0)
            achado = &def;
    }
    // Without a match the entry keeps its user name and an empty field list, which tells
    // DataSetsDesigner to try the live dataset.
    qv::report::DesignerDataSet campos{e.UserName, {}};
    if (achado)
        for (const qv::catalog::DataSetField& f : achado->fields) {
            campos.fields << f.name;
            campos.types.append(qv::report::DesignerFieldType{f.type, f.size, f.scale});
        }
    return campos;
}

// The fields of a module's dataset, typed where its field definitions say.
void camposDoDataSet(TClientDataSet* cds, qv::report::DesignerDataSet& campos)
{
    // No dataset leaves campos as it is, so the report name is still offered, without fields.
    if (!cds)
        return;
    campos.fields = cds->FieldNames();
    // A dataset that has no fields yet may still have definitions, so their names are used
    // instead.
    if (campos.fields.isEmpty())
        for (int i = 0; i < cds->FieldDefs().Count(); ++i)
            campos.fields << cds->FieldDefs()[i].name;
    for (const QString& nome : campos.fields) {
        const int i = cds->FieldDefs().IndexOf(nome);
        // A field without a definition gets a default type and is not skipped: types and fields
        // are matched by position and must stay equally long.
        if (i < 0)
            campos.types.append(qv::report::DesignerFieldType{});
        else
            campos.types.append(qv::report::DesignerFieldType{
                cds->FieldDefs()[i].type, cds->FieldDefs()[i].size, cds->FieldDefs()[i].scale});
    }
}

} // namespace

QVector<qv::report::DesignerDataSet> TdmArqRelatorioFast::DataSetsDesigner()
{
    QVector<qv::report::DesignerDataSet> lista;
    for (const TRelatorioDataSet& e : DataSetsRelatorio()) {
        qv::report::DesignerDataSet campos = camposDoCatalogo(e);
        // The catalog is preferred because it needs no existing module. The live dataset is looked
        // up when the catalog gave no fields.
        if (campos.fields.isEmpty()) {
            TClientDataSet* cds = nullptr;
            if (e.Modulo == QLatin1String("TdmArqRelatorioFast"))
                cds = findChild<TClientDataSet*>(e.DataSet, Qt::FindDirectChildrenOnly);
            else if (e.DataSource) {
                // Either the data source or its dataset may be missing; both cases leave cds null,
                // which camposDoDataSet accepts.
                if (qv::data::TDataSource* src = DataSourceDoModulo(e.Modulo, e.DataSet))
                    cds = src->DataSet();
            } else {
                cds = DataSetDoModulo(e.Modulo, e.DataSet);
            }
            camposDoDataSet(cds, campos);
        }
        // Appended even without fields, so the list has the same entries in the same order as the
        // registry.
        lista.append(campos);
    }
    return lista;
}

namespace {

// Fields and variables are copied now, while preview data is looked up at the moment it is asked
// for. The lambda keeps the raw module pointer, so the module has to outlive the designer.
qv::report::DesignerOptions opcoesDesigner(TdmArqRelatorioFast* modulo, const QString& titulo)
{
    qv::report::DesignerOptions o;
    o.dataSets = modulo->DataSetsDesigner();
    for (const QString& nome : modulo->frxReport->variableNames())
        o.variables.append({nome, modulo->frxReport->variable(nome)});
    o.previewData = [modulo](const QString& userName) { return modulo->RelatorioDataSet(userName); };
    o.caption = titulo;
    return o;
}

} // namespace

bool TRelatorioDesigner::DesignReport(const QString& pArquivo, QWidget* parent)
{
    return qv::report::designReport(pArquivo, opcoesDesigner(modulo_, Caption), parent);
}

bool TRelatorioDesigner::DesignReport(QWidget* parent)
{
    const QString arquivo = modulo_->frxReport->isLoaded() ? modulo_->frxReport->fileName() : QString();
    // Covers both no template loaded and a template without a file name; there is nothing the
    // designer could save to.
    if (arquivo.isEmpty())
        throw qv::report::ReportError(QStringLiteral("Nenhum modelo de relatório carregado"));
    return DesignReport(arquivo, parent);
}

int DesenhaRelatorioAvulso(const QString& pArquivo)
{
    // A private module for this one session: it is not put into dmArqRelatorioFast and is
    // destroyed on return, after the designer has closed.
    TdmArqRelatorioFast modulo;
    switch (qv::report::designReportFile(pArquivo, opcoesDesigner(&modulo, QString()))) {
    case qv::report::DesignOutcome::Saved:
        return 0;
    case qv::report::DesignOutcome::NotSaved:
        return 1;
    case qv::report::DesignOutcome::NotOpened:
        break;
    }
    return 2;
}

TdmArqRelatorioFast::TdmArqRelatorioFast(QObject* owner) : QObject(owner)
{
    setObjectName(QStringLiteral("dmArqRelatorioFast"));
    frxReport = new qv::report::Report(this);
    frxReport->setObjectName(QStringLiteral("frxReport"));
    frxReportPrint = new qv::report::Report(this);
    frxReportPrint->setObjectName(QStringLiteral("frxReportPrint"));

    cdsProHoraAtendimento = novoDataSet(this, "cdsProHoraAtendimento", "dspProHoraAtendimento", "cbClinico",
        {{ParamRelatorio::PROCODIGO.data(), FieldType::Integer},
            {ParamRelatorio::DATAINICIO.data(), FieldType::DateTime},
            {ParamRelatorio::DATAFIM.data(), FieldType::DateTime}});
    // These limits are Date parameters, while cdsProHoraAtendimento declares DateTime and so keeps
    // the time of day. The provider name also differs from the dataset name, so neither can be
    // derived from the other.
    cdsExamAlterado = novoDataSet(this, "cdsExamAlterado", "dspRelExameAlterado", "cbConsulta",
        {{ParamRelatorio::NUCCODIGO.data(), FieldType::Integer}, {ParamRelatorio::DATAINICIO.data(), FieldType::Date},
            {ParamRelatorio::DATAFIM.data(), FieldType::Date}, {"TP1", FieldType::Integer},
            {ParamRelatorio::EXACODIGO.data(), FieldType::Integer}, {"TP2", FieldType::Integer},
            {ParamRelatorio::EMPCODIGO.data(), FieldType::Integer}, {"TP3", FieldType::Integer}});
    // The protocol's totals per exam, kept in memory in the order of the exam's code.
    namespace nrf = catalogo::ArqRelatorioFast;
    cdsTotalExameProtocolo = novoDataSet(this, nrf::cdsTotalExameProtocolo::Nome.data(), nullptr, nullptr, {});
    // The catalog entry is dereferenced unchecked, so it must exist. The order matters: the
    // definitions first, then CreateDataSet, which builds the fields from them, then the index on
    // one of those fields.
    for (const qv::data::TFieldDef& f : qv::catalog::fieldDefs(
             *qv::catalog::builtin().dataSet(QStringLiteral("TdmArqRelatorioFast"), nrf::cdsTotalExameProtocolo::Nome)))
        cdsTotalExameProtocolo->FieldDefs().Add(f);
    cdsTotalExameProtocolo->CreateDataSet();
    cdsTotalExameProtocolo->SetIndexFieldNames(nrf::cdsTotalExameProtocolo::Campo::EXACODIGO);
    // The performed exams: the query module's provider, with its parameters.
    using PR = catalogo::ArqConsulta::cdsRelExaRealizado::Param;
    cdsRelExaRealizado = novoDataSet(this, "cdsRelExaRealizado", "dspRelExaRealizado", "cbConsulta",
        {{PR::TIPOPARAMETRO.data(), FieldType::Integer}, {PR::EMPCODIGO.data(), FieldType::Integer},
            {PR::SETCODIGO.data(), FieldType::Integer}, {PR::FUNCODIGO.data(), FieldType::Integer},
            {PR::POSCODIGO.data(), FieldType::Integer}, {PR::TIPOPARAMETRO2.data(), FieldType::Integer},
            {PR::TIPOEXAME.data(), FieldType::String}, {PR::TIPOPARAMETRO1.data(), FieldType::Integer},
            {PR::DATAINICIAL.data(), FieldType::Date}, {PR::DATAFINAL.data(), FieldType::Date}});
    // The start date is DATAINI here, not DATAINICIO as in the two datasets above; a value set
    // under the other name would miss this parameter.
    cdsCertVencido = novoDataSet(this, "cdsCertVencido", "dspRelCertVencido", "cbTecCadastro",
        {{"TP1", FieldType::Integer}, {ParamRelatorio::EMPCODIGO.data(), FieldType::Integer},
            {ParamRelatorio::DATAINI.data(), FieldType::Date}, {ParamRelatorio::DATAFIM.data(), FieldType::Date}});

    // The reports ask by user name each time, so a data module created after this constructor can
    // still be found. Capturing this is valid because the destructor deletes both reports first.
    auto resolver = [this](const QString& userName) { return RelatorioDataSet(userName); };
    frxReport->setDataSetResolver(resolver);
    frxReportPrint->setDataSetResolver(resolver);
    // The second report's page is part of the module, not fetched.
    iniciaRecursos();
    // Loaded after the resource registration, without which the ":/" path would not be found in a
    // static build.
    frxReportPrint->loadFromFile(QStringLiteral(":/quilvane/core/relatorios/AvaliacaoMedica.fr3"));
}

TdmArqRelatorioFast::~TdmArqRelatorioFast()
{
    // The reports go before the datasets their adapters point at.
    delete frxReport;
    delete frxReportPrint;
    frxReport = frxReportPrint = nullptr;
    // The adapters go while their datasets still exist: the module's own datasets are its children
    // and are deleted later, by the QObject base destructor.
    vinculos_.clear();
}

// Looks the target up afresh on each call and reuses the adapter while the target is the same. The
// returned pointer belongs to vinculos_ and lasts until the target changes, disappears or the
// module is freed.
qv::report::IReportDataSet* TdmArqRelatorioFast::RelatorioDataSet(const QString& userName)
{
    const TRelatorioDataSet* entrada = DataSetRelatorio(userName);
    if (!entrada)
        return nullptr;
    const QString modulo = entrada->Modulo;
    const QString nome = entrada->DataSet;
    QObject* alvo = nullptr;
    if (modulo == QLatin1String("TdmArqRelatorioFast"))
        alvo = findChild<TClientDataSet*>(nome, Qt::FindDirectChildrenOnly);
    else if (entrada->DataSource)
        alvo = DataSourceDoModulo(modulo, nome);
    else
        alvo = DataSetDoModulo(modulo, nome);
    // Lower case, so spellings that differ in case share one adapter.
    const QString chave = userName.toLower();
    if (!alvo) {
        // The target's module is gone, so its adapter is dropped too; a pointer returned earlier
        // for this name is invalid from here on.
        vinculos_.erase(chave);
        return nullptr;
    }
    Vinculo& v = vinculos_[chave];
    // alvo is a QPointer and turns null when its object is destroyed. A new dataset is therefore
    // recognised even if it lies at the same address as the old one.
    if (v.alvo != alvo || !v.dataSet) {
        v.alvo = alvo;
        // The casts rely on the same DataSource flag that chose the lookup above; the two branches
        // must stay in step.
        if (entrada->DataSource)
            v.dataSet = qv::report::adaptDataSource(static_cast<qv::data::TDataSource*>(alvo));
        else
            v.dataSet = qv::report::adaptClientDataSet(static_cast<TClientDataSet*>(alvo));
    }
    return v.dataSet.get();
}

bool TdmArqRelatorioFast::ExportaPDF(QWidget* parent)
{
    qv::report::PdfOptions opcoes;
    opcoes.pdfA = frxPDFExport1.PdfA;
    // A stream takes precedence: folder, file name and dialog are then ignored.
    if (frxPDFExport1.Stream) {
        frxReport->exportPdf(frxPDFExport1.Stream, opcoes);
        return true;
    }
    // Local copies, so a name chosen in the dialog does not change the stored settings.
    QString pasta = frxPDFExport1.DefaultPath;
    QString arquivo = frxPDFExport1.FileName;
    if (frxPDFExport1.ShowDialog) {
        const QString sugestao
            = QDir(pasta.isEmpty() ? QDir::currentPath() : pasta)
                  .filePath(arquivo.isEmpty() ? frxReport->reportTemplate().name + QStringLiteral(".pdf") : arquivo);
        const QString escolhido = QFileDialog::getSaveFileName(
            parent, QStringLiteral("Exportar PDF"), sugestao, QStringLiteral("Arquivos PDF (*.pdf)"));
        if (escolhido.isEmpty())
            return false;
        separaCaminho(escolhido, pasta, arquivo);
    }
    if (arquivo.isEmpty())
        throw qv::report::ReportError(QStringLiteral("Nenhum arquivo para o PDF"));
    // DefaultPath may be set without a closing separator: "/tmp" and "a.pdf" become "/tmp/a.pdf".
    // An empty folder stays empty, as adding "/" would turn a relative name into one at the root.
    if (!pasta.isEmpty() && !pasta.endsWith(QLatin1Char('/')) && !pasta.endsWith(QLatin1Char('\\')))
        pasta += QLatin1Char('/');
    frxReport->exportPdf(pasta + arquivo, opcoes);
    return true;
}

bool TdmArqRelatorioFast::ExecutaRelatorio(
    const QString& pTipo, const QString& pArquivo, const QString& pPaginas, QIODevice* pStream)
{
    // Modes are compared exactly, so a lower-case letter matches none of them.
    if (pTipo == QLatin1String("C") || pTipo == QLatin1String("D")) {
        frxReport->prepare();
        qv::report::PrintOptions opcoes;
        opcoes.showDialog = pTipo == QLatin1String("C");
        opcoes.pageNumbers = pPaginas;
        frxReport->print(opcoes);
        return true;
    }
    if (pTipo == QLatin1String("P") || pTipo == QLatin1String("S")) {
        if (pTipo == QLatin1String("P")) {
            separaCaminho(pArquivo, frxPDFExport1.DefaultPath, frxPDFExport1.FileName);
            frxPDFExport1.Stream = nullptr;
        } else {
            // Checked before the settings change or the report is prepared, because a null Stream
            // would make ExportaPDF write to a file instead.
            if (!pStream)
                throw qv::report::ReportError(QStringLiteral("Nenhum destino para o PDF"));
            frxPDFExport1.Stream = pStream;
        }
        // The settings are changed in the module itself and stay so after the call; a later direct
        // ExportaPDF asks for no name unless ShowDialog is set again.
        frxPDFExport1.ShowDialog = false;
        frxPDFExport1.ShowProgress = false;
        frxPDFExport1.OverwritePrompt = false;
        frxReport->prepare();
        // The result can be ignored: with ShowDialog off there is nothing to cancel, and an empty
        // file name throws.
        ExportaPDF();
        frxPDFExport1.Stream = nullptr; // the stream stays the caller's
        return true;
    }
    if (pTipo == QLatin1String("V")) {
        // The preview prepares the report itself, showing the first page at once.
        qv::report::PreviewOptions opcoes;
        opcoes.pageNumbers = pPaginas;
        frxReport->showPreview(opcoes);
        return true;
    }
    // An unknown letter leaves the report unprepared and the settings untouched.
    return false;
}
