/*
 * Builds the company data module: the constructor creates the datasets and data sources from the
 * catalog, keeps a member pointer to each and hooks up the row handlers. From then on the work is
 * driven by the datasets, which call back into the module when a row is inserted or a calculated
 * field is needed. Server access goes through the Brokers lookup, which depends on dmArqMain being
 * there at the moment of the call. cdsClone is a scratch dataset that CopiaParaClone refills from
 * whichever dataset it is given.
 */
#include "registry/empresa/ArqAdmCadEmpresa.h"

#include "core/arquivos/armazenamento.h"
#include "core/datamodules/ArqMain.h"
#include "platform/data/formatting.h"
#include "registry/catalog/ArqAdmCadEmpresa.h"

#include <QPointer>

using qv::data::TClientDataSet;
using qv::data::TDataSource;

namespace nomesEmpresa = catalogo::ArqAdmCadEmpresa;

TdmArqAdmCadEmpresa* dmArqAdmCadEmpresa = nullptr;

// The number is already a percentage and is not multiplied by 100: 12.5 gives "12,50%" and 5 gives
// "5,00%". Null is tested first, so a seller without a commission gets the text for 0.0.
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
        // dmArqMain is looked up on each call, not captured, so a lookup made while it is null
        // returns no broker instead of failing.
        if (!dmArqMain)
            return nullptr;
        // The name is compared without regard to case; "dscCadastro" becomes "cbCadastro", and
        // other names pass through unchanged.
        if (broker.compare(QLatin1String("dscCadastro"), Qt::CaseInsensitive) == 0)
            return dmArqMain->Broker(QStringLiteral("cbCadastro"));
        return dmArqMain->Broker(broker);
    };
    CriaDoCatalogo(GanchosModulo::Empresa());
    // Dropping the first letter turns cdsEmpresa into dsEmpresa. The sources must be created here,
    // before the src lookups below ask for them by that same name.
    for (TClientDataSet* ds : DataSets())
        CriaDataSource(ds->objectName().mid(1), ds);

    auto src = [this](const char* n) { return DataSource(QLatin1String(n)); };
    // These pointers are taken only after CriaDoCatalogo has run, since it creates the datasets
    // they refer to. A dataset added to the catalog needs its own line here and its member in the
    // class.
    cdsEmpresa = nomesEmpresa::cdsEmpresa::De(this);
    cdsEmpContato = nomesEmpresa::cdsEmpContato::De(this);
    cdsEmpExame = nomesEmpresa::cdsEmpExame::De(this);
    cdsEmpAnaliseAtiva = nomesEmpresa::cdsEmpAnaliseAtiva::De(this);
    cdsPostoTrabalho = nomesEmpresa::cdsPostoTrabalho::De(this);
    cdsCargo = nomesEmpresa::cdsCargo::De(this);
    cdsProfissional = nomesEmpresa::cdsProfissional::De(this);
    cdsTerceiro = nomesEmpresa::cdsTerceiro::De(this);
    cdsEmpFaturamento = nomesEmpresa::cdsEmpFaturamento::De(this);
    cdsEmpFaturamentoFixo = nomesEmpresa::cdsEmpFaturamentoFixo::De(this);
    cdsEmpArquivo = nomesEmpresa::cdsEmpArquivo::De(this);
    cdsEmpUsuario = nomesEmpresa::cdsEmpUsuario::De(this);
    cdsEmpContFaturamento = nomesEmpresa::cdsEmpContFaturamento::De(this);
    cdsLibValidacao = nomesEmpresa::cdsLibValidacao::De(this);
    cdsEmpRel = nomesEmpresa::cdsEmpRel::De(this);
    cdsEmpExameRel = nomesEmpresa::cdsEmpExameRel::De(this);
    cdsEmpFaturamentoRel = nomesEmpresa::cdsEmpFaturamentoRel::De(this);
    cdsEmpContFaturamentoRel = nomesEmpresa::cdsEmpContFaturamentoRel::De(this);
    cdsEmpPAtendimento = nomesEmpresa::cdsEmpPAtendimento::De(this);
    cdsEmpServicos = nomesEmpresa::cdsEmpServicos::De(this);
    cdsNucleoEmpresa = nomesEmpresa::cdsNucleoEmpresa::De(this);
    cdsEmpProExame = nomesEmpresa::cdsEmpProExame::De(this);
    cdsGrupoFaturamento = nomesEmpresa::cdsGrupoFaturamento::De(this);
    cdsVendedorCliente = nomesEmpresa::cdsVendedorCliente::De(this);
    cdsClone = nomesEmpresa::cdsClone::De(this);
    cdsEmpFatFixoDet = nomesEmpresa::cdsEmpFatFixoDet::De(this);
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

    // The handlers capture this, so they are valid only as long as the module is.
    cdsEmpExame->AfterInsert = [this](TClientDataSet* d) { cdsEmpExameAfterInsert(d); };
    cdsEmpProExame->AfterInsert = [this](TClientDataSet* d) { cdsEmpProExameAfterInsert(d); };
    cdsPostoTrabalho->AfterInsert = [this](TClientDataSet* d) { cdsPostoTrabalhoAfterInsert(d); };
    cdsTerceiro->AfterInsert = [this](TClientDataSet* d) { cdsTerceiroAfterInsert(d); };
    cdsVendedorCliente->OnCalcFields = [this](TClientDataSet* d) { cdsVendedorClienteCalcFields(d); };

    // The stored-file routines file the company documents in this module's list
    // (while the module exists).
    QPointer<TClientDataSet> documentos = cdsEmpArquivo;
    // The lambda holds a QPointer instead of this: once the dataset is destroyed it returns null,
    // not a dangling pointer.
    DefineDocumentosEmpresa([documentos] { return documentos.data(); });
}

void TdmArqAdmCadEmpresa::cdsEmpExameAfterInsert(TClientDataSet* dataSet)
{
    // The default is the text "1", not the number 1.
    nomesEmpresa::cdsEmpExame(dataSet).TIPODESC()->SetValue(QStringLiteral("1"));
}

void TdmArqAdmCadEmpresa::cdsEmpProExameAfterInsert(TClientDataSet* dataSet)
{
    nomesEmpresa::cdsEmpProExame(dataSet).EPECOORDENADOR()->SetValue(0);
}

void TdmArqAdmCadEmpresa::cdsPostoTrabalhoAfterInsert(TClientDataSet* dataSet)
{
    const nomesEmpresa::cdsPostoTrabalho posto(dataSet);
    posto.POSTPINSCRICAO()->SetValue(1); // CNPJ
    posto.POSLOCALAMBIENTE()->SetValue(1); // the employer's own establishment
}

void TdmArqAdmCadEmpresa::cdsTerceiroAfterInsert(TClientDataSet* dataSet)
{
    nomesEmpresa::cdsTerceiro(dataSet).TERATIVO()->SetValue(1);
}

void TdmArqAdmCadEmpresa::cdsVendedorClienteCalcFields(TClientDataSet* dataSet)
{
    const nomesEmpresa::cdsVendedorCliente vendedor(dataSet);
    // PCCOMISSAO is derived from AEVCOMISSAO and should not be written elsewhere; a commission of
    // 5 shows as "5,00%".
    vendedor.PCCOMISSAO()->SetValue(PercentualComissao(vendedor.AEVCOMISSAO()->Value()));
}

void TdmArqAdmCadEmpresa::CopiaParaClone(TClientDataSet* origem)
{
    // cdsClone is closed first, so each copy starts from a closed dataset whatever an earlier call
    // left in it.
    cdsClone->Close();
    cdsClone->CopyFrom(origem, true);
}

#include "moc_ArqAdmCadEmpresa.cpp"
