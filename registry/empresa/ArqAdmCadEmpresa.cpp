#include "registry/empresa/ArqAdmCadEmpresa.h"

#include "core/arquivos/armazenamento.h"
#include "core/datamodules/ArqMain.h"
#include "platform/data/formatting.h"

#include <QPointer>

using qv::data::TClientDataSet;
using qv::data::TDataSource;
using qv::data::TField;

TdmArqAdmCadEmpresa* dmArqAdmCadEmpresa = nullptr;

namespace {

void define(TClientDataSet* ds, const char* campo, const QVariant& v)
{
    if (TField* f = ds->FindField(QLatin1String(campo)))
        f->SetValue(v);
}

} // namespace

QString TdmArqAdmCadEmpresa::PercentualComissao(const QVariant& comissao)
{
    return qv::data::FormatFloat(QStringLiteral("#0.00%"), comissao.isNull() ? 0.0 : comissao.toDouble());
}

TdmArqAdmCadEmpresa::TdmArqAdmCadEmpresa(QObject* owner, const qv::catalog::Catalog* catalogo)
    : TModuloDados(QStringLiteral("TdmArqAdmCadEmpresa"), QStringLiteral("dmArqAdmCadEmpresa"), owner, catalogo)
{
    // The billing groups are reached through the registry's provider connection
    // itself rather than its broker: the same server class on the same connection.
    Brokers = [](const QString& broker) -> qv::data::IAppServer* {
        if (!dmArqMain)
            return nullptr;
        if (broker.compare(QLatin1String("dscCadastro"), Qt::CaseInsensitive) == 0)
            return dmArqMain->Broker(QStringLiteral("cbCadastro"));
        return dmArqMain->Broker(broker);
    };
    CriaDoCatalogo(GanchosModulo::Empresa());
    for (TClientDataSet* ds : DataSets())
        CriaDataSource(ds->objectName().mid(1), ds);

    auto ds = [this](const char* n) { return DataSet(QLatin1String(n)); };
    auto src = [this](const char* n) { return DataSource(QLatin1String(n)); };
    cdsEmpresa = ds("cdsEmpresa");
    cdsEmpContato = ds("cdsEmpContato");
    cdsEmpExame = ds("cdsEmpExame");
    cdsEmpAnaliseAtiva = ds("cdsEmpAnaliseAtiva");
    cdsPostoTrabalho = ds("cdsPostoTrabalho");
    cdsCargo = ds("cdsCargo");
    cdsProfissional = ds("cdsProfissional");
    cdsTerceiro = ds("cdsTerceiro");
    cdsEmpFaturamento = ds("cdsEmpFaturamento");
    cdsEmpFaturamentoFixo = ds("cdsEmpFaturamentoFixo");
    cdsEmpArquivo = ds("cdsEmpArquivo");
    cdsEmpUsuario = ds("cdsEmpUsuario");
    cdsEmpContFaturamento = ds("cdsEmpContFaturamento");
    cdsLibValidacao = ds("cdsLibValidacao");
    cdsEmpRel = ds("cdsEmpRel");
    cdsEmpExameRel = ds("cdsEmpExameRel");
    cdsEmpFaturamentoRel = ds("cdsEmpFaturamentoRel");
    cdsEmpContFaturamentoRel = ds("cdsEmpContFaturamentoRel");
    cdsEmpPAtendimento = ds("cdsEmpPAtendimento");
    cdsEmpServicos = ds("cdsEmpServicos");
    cdsNucleoEmpresa = ds("cdsNucleoEmpresa");
    cdsEmpProExame = ds("cdsEmpProExame");
    cdsGrupoFaturamento = ds("cdsGrupoFaturamento");
    cdsVendedorCliente = ds("cdsVendedorCliente");
    cdsClone = ds("cdsClone");
    cdsEmpFatFixoDet = ds("cdsEmpFatFixoDet");
    dsEmpresa = src("dsEmpresa");
    dsEmpContato = src("dsEmpContato");
    dsEmpExame = src("dsEmpExame");
    dsEmpAnaliseAtiva = src("dsEmpAnaliseAtiva");
    dsPostoTrabalho = src("dsPostoTrabalho");
    dsCargo = src("dsCargo");
    dsProfissional = src("dsProfissional");
    dsTerceiro = src("dsTerceiro");
    dsEmpFaturamento = src("dsEmpFaturamento");
    dsEmpFaturamentoFixo = src("dsEmpFaturamentoFixo");
    dsEmpArquivo = src("dsEmpArquivo");
    dsEmpUsuario = src("dsEmpUsuario");
    dsEmpContFaturamento = src("dsEmpContFaturamento");
    dsLibValidacao = src("dsLibValidacao");
    dsEmpRel = src("dsEmpRel");
    dsEmpExameRel = src("dsEmpExameRel");
    dsEmpFaturamentoRel = src("dsEmpFaturamentoRel");
    dsEmpContFaturamentoRel = src("dsEmpContFaturamentoRel");
    dsEmpPAtendimento = src("dsEmpPAtendimento");
    dsEmpServicos = src("dsEmpServicos");
    dsNucleoEmpresa = src("dsNucleoEmpresa");
    dsEmpProExame = src("dsEmpProExame");
    dsGrupoFaturamento = src("dsGrupoFaturamento");
    dsVendedorCliente = src("dsVendedorCliente");
    dsClone = src("dsClone");
    dsEmpFatFixoDet = src("dsEmpFatFixoDet");

    cdsEmpExame->AfterInsert = [this](TClientDataSet* d) { cdsEmpExameAfterInsert(d); };
    cdsEmpProExame->AfterInsert = [this](TClientDataSet* d) { cdsEmpProExameAfterInsert(d); };
    cdsPostoTrabalho->AfterInsert = [this](TClientDataSet* d) { cdsPostoTrabalhoAfterInsert(d); };
    cdsTerceiro->AfterInsert = [this](TClientDataSet* d) { cdsTerceiroAfterInsert(d); };
    cdsVendedorCliente->OnCalcFields = [this](TClientDataSet* d) { cdsVendedorClienteCalcFields(d); };

    // The stored-file routines file the company documents in this module's list
    // (while the module exists).
    QPointer<TClientDataSet> documentos = cdsEmpArquivo;
    DefineDocumentosEmpresa([documentos] { return documentos.data(); });
}

void TdmArqAdmCadEmpresa::cdsEmpExameAfterInsert(TClientDataSet* dataSet)
{
    define(dataSet, "TIPODESC", QStringLiteral("1"));
}

void TdmArqAdmCadEmpresa::cdsEmpProExameAfterInsert(TClientDataSet* dataSet)
{
    define(dataSet, "EPECOORDENADOR", 0);
}

void TdmArqAdmCadEmpresa::cdsPostoTrabalhoAfterInsert(TClientDataSet* dataSet)
{
    define(dataSet, "POSTPINSCRICAO", 1); // CNPJ
    define(dataSet, "POSLOCALAMBIENTE", 1); // the employer's own establishment
}

void TdmArqAdmCadEmpresa::cdsTerceiroAfterInsert(TClientDataSet* dataSet)
{
    define(dataSet, "TERATIVO", 1);
}

void TdmArqAdmCadEmpresa::cdsVendedorClienteCalcFields(TClientDataSet* dataSet)
{
    define(dataSet, "PCCOMISSAO", PercentualComissao(dataSet->FieldByName(QStringLiteral("AEVCOMISSAO"))->Value()));
}

void TdmArqAdmCadEmpresa::CopiaParaClone(TClientDataSet* origem)
{
    cdsClone->Close();
    cdsClone->CopyFrom(origem, true);
}

#include "moc_ArqAdmCadEmpresa.cpp"
