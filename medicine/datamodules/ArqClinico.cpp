#include "medicine/datamodules/ArqClinico.h"

#include "registry/funcionario/clinico.h"

using qv::data::TClientDataSet;

TdmArqClinico* dmArqClinico = nullptr;

TdmArqClinico::TdmArqClinico(QObject* owner, const qv::catalog::Catalog* catalogo)
    : TModuloDados(QStringLiteral("TdmArqClinico"), QStringLiteral("dmArqClinico"), owner, catalogo)
{
    CriaDoCatalogo(GanchosModulo::Cadastro());
    for (TClientDataSet* ds : DataSets())
        CriaDataSource(ds->objectName().mid(1), ds);
    auto ds = [this](const char* n) { return DataSet(QLatin1String(n)); };
    auto src = [this](const char* n) { return DataSource(QLatin1String(n)); };
    cdsFuncionario = ds("cdsFuncionario");
    cdsFunCat = ds("cdsFunCat");
    cdsFunAfastamento = ds("cdsFunAfastamento");
    cdsExaComplementar = ds("cdsExaComplementar");
    cdsExaClinico = ds("cdsExaClinico");
    cdsExaAudiometrico = ds("cdsExaAudiometrico");
    cdsExaAcuVisual = ds("cdsExaAcuVisual");
    cdsFunAtestado = ds("cdsFunAtestado");
    cdsFunProfissiografia = ds("cdsFunProfissiografia");
    dsFuncionario = src("dsFuncionario");
    dsFunCat = src("dsFunCat");
    dsFunAfastamento = src("dsFunAfastamento");
    dsExaComplementar = src("dsExaComplementar");
    dsExaClinico = src("dsExaClinico");
    dsExaAudiometrico = src("dsExaAudiometrico");
    dsExaAcuVisual = src("dsExaAcuVisual");
    dsFunAtestado = src("dsFunAtestado");
    dsFunProfissiografia = src("dsFunProfissiografia");
    cdsFuncionario->OnCalcFields = [](TClientDataSet* d) {
        auto texto = [d](const char* n) { return d->FieldByName(QLatin1String(n))->AsString(); };
        d->FieldByName(QStringLiteral("EMPDESCFONE"))
            ->SetAsString(texto("EMPTIPOFONE") + QStringLiteral(" (") + texto("EMPDDD") + QStringLiteral(") ")
                + d->FieldByName(QStringLiteral("EMPTELEFONE"))->DisplayText());
    };
    qv::registry::DefineModuloClinico(this);
}

TdmArqClinico::~TdmArqClinico()
{
    if (qv::registry::ModuloClinicoDefinido() == this)
        qv::registry::DefineModuloClinico(nullptr);
}
