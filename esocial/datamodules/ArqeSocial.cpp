#include "esocial/datamodules/ArqeSocial.h"

TdmArqeSocial* dmArqeSocial = nullptr;

TdmArqeSocial::TdmArqeSocial(QObject* owner, const qv::catalog::Catalog* catalogo)
    : TModuloDados(QStringLiteral("TdmArqeSocial"), QStringLiteral("dmArqeSocial"), owner, catalogo)
{
    CriaDoCatalogo(GanchosModulo::Cadastro());
    struct Par {
        qv::data::TClientDataSet** cds;
        qv::data::TDataSource** ds;
        const char* nome;
    };
    const Par pares[] = {{&cdsConsTab13, &dsConsTab13, "ConsTab13"},
        {&cdsConsTab14e15, &dsConsTab14e15, "ConsTab14e15"}, {&cdsConsTab16, &dsConsTab16, "ConsTab16"},
        {&cdsConsTab17, &dsConsTab17, "ConsTab17"}, {&cdsConsTab18, &dsConsTab18, "ConsTab18"},
        {&cdsConsTab24, &dsConsTab24, "ConsTab24"}, {&cdsConsTpAcidTrans, &dsConsTpAcidTrans, "ConsTpAcidTrans"},
        {&cdsConsTpCat, &dsConsTpCat, "ConsTpCat"}, {&cdsConsIniciatCat, &dsConsIniciatCat, "ConsIniciatCat"},
        {&cdsConsTpLocalAcid, &dsConsTpLocalAcid, "ConsTpLocalAcid"},
        {&cdsConsLateralidade, &dsConsLateralidade, "ConsLateralidade"}, {&cdsConsTab20, &dsConsTab20, "ConsTab20"}};
    for (const Par& p : pares) {
        const QString nome = QLatin1String(p.nome);
        *p.cds = DataSet(QStringLiteral("cds") + nome);
        *p.ds = CriaDataSource(QStringLiteral("ds") + nome, *p.cds);
    }
}

TdmArqeSocial::~TdmArqeSocial() = default;
