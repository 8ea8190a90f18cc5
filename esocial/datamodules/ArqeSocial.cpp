/*
 * Binds the eSocial data module to its catalog. The constructor sets how a broker name is
 * resolved, has the base class create the datasets, then fills the member pointers from a table of
 * names and adds the data sources. Last it attaches the handlers that turn the movements' codes
 * into descriptions through the functions of descricoes.h.
 */
#include "esocial/datamodules/ArqeSocial.h"

#include "core/datamodules/ArqMain.h"

#include "esocial/catalog/ArqeSocial.h"
#include "esocial/datamodules/descricoes.h"

TdmArqeSocial* dmArqeSocial = nullptr;

namespace ce = catalogo::ArqeSocial;
using qv::data::TClientDataSet;
using qv::data::TDataSource;

TdmArqeSocial::TdmArqeSocial(QObject* owner, const qv::catalog::Catalog* catalogo)
    : TModuloDados(QStringLiteral("TdmArqeSocial"), QStringLiteral("dmArqeSocial"), owner, catalogo)
{
    // cdsEventoS2240PericInsal reads through the provider connection dsceSocial,
    // which reaches the same server class as the broker cbeSocial.
    Brokers = [](const QString& broker) -> qv::data::IAppServer* {
        // dmArqMain is read at each call, not when the module is built; while it is null the
        // dataset gets no server.
        if (!dmArqMain)
            return nullptr;
        return dmArqMain->Broker(broker == QLatin1String("dsceSocial") ? QStringLiteral("cbeSocial") : broker);
    };
    // Has to run before the loop below, which fetches the datasets by name.
    CriaDoCatalogo(GanchosModulo::Cadastro());
    struct Par {
        // Addresses of the member pointers, so that one loop can assign them all.
        TClientDataSet** cds;
        TDataSource** ds; // null: no data source
        const char* nome;
    };
    // Each name serves twice: "EventoS1060" gives cdsEventoS1060 and dsEventoS1060. The child
    // datasets have no data source. The header gives the pointers no initial value, so a new
    // dataset member needs a row here before it can be used.
    const Par pares[] = {{&cdsEventoS1060, &dsEventoS1060, "EventoS1060"},
        {&cdsEventoS2210, &dsEventoS2210, "EventoS2210"}, {&cdsEventoS2220, &dsEventoS2220, "EventoS2220"},
        {&cdsEventoS2230, &dsEventoS2230, "EventoS2230"}, {&cdsEventoS2240, &dsEventoS2240, "EventoS2240"},
        {&cdsEventoS2210agtCausador, nullptr, "EventoS2210agtCausador"},
        {&cdsEventoS2210ptAting, nullptr, "EventoS2210ptAting"}, {&cdsEventoS2220exame, nullptr, "EventoS2220exame"},
        {&cdsEventoS2230atestado, nullptr, "EventoS2230atestado"},
        {&cdsEventoS2240fatRisco, nullptr, "EventoS2240fatRisco"},
        {&cdsEventoS2240epcEpi, nullptr, "EventoS2240epcEpi"}, {&cdsEventoS2240respReg, nullptr, "EventoS2240respReg"},
        {&cdsEventoS2240PericInsal, nullptr, "EventoS2240PericInsal"}, {&cdsEventoGeral, &dsEventoGeral, "EventoGeral"},
        {&cdsEventoResumo, &dsEventoResumo, "EventoResumo"},
        {&cdsEventoTabelaDetalhe, &dsEventoTabelaDetalhe, "EventoTabelaDetalhe"},
        {&cdsEventoPeriodicoDetalhe, &dsEventoPeriodicoDetalhe, "EventoPeriodicoDetalhe"},
        {&cdsConsTab13, &dsConsTab13, "ConsTab13"}, {&cdsConsTab14e15, &dsConsTab14e15, "ConsTab14e15"},
        {&cdsConsTab16, &dsConsTab16, "ConsTab16"}, {&cdsConsTab17, &dsConsTab17, "ConsTab17"},
        {&cdsConsTab18, &dsConsTab18, "ConsTab18"}, {&cdsConsTab24, &dsConsTab24, "ConsTab24"},
        {&cdsConsTpAcidTrans, &dsConsTpAcidTrans, "ConsTpAcidTrans"}, {&cdsConsTpCat, &dsConsTpCat, "ConsTpCat"},
        {&cdsConsIniciatCat, &dsConsIniciatCat, "ConsIniciatCat"},
        {&cdsConsTpLocalAcid, &dsConsTpLocalAcid, "ConsTpLocalAcid"},
        {&cdsConsLateralidade, &dsConsLateralidade, "ConsLateralidade"}, {&cdsConsTab20, &dsConsTab20, "ConsTab20"},
        {&cdsConsTpRegistrador, &dsConsTpRegistrador, "ConsTpRegistrador"}};
    for (const Par& p : pares) {
        const QString nome = QLatin1String(p.nome);
        *p.cds = DataSet(QStringLiteral("cds") + nome);
        if (p.ds)
            *p.ds = CriaDataSource(QStringLiteral("ds") + nome, *p.cds);
    }

    // The descriptions of the movements' type, status and event.
    using namespace qv::esocial::modelo;
    // The handlers can be attached only now, since the loop above has just set these pointers.
    // Each one wraps the dataset it is given, reads the stored code and writes the text into a
    // calculated field.
    cdsEventoGeral->OnCalcFields = [](TClientDataSet* d) {
        const ce::cdsEventoGeral g(d);
        g.MOVTIPODESC()->SetAsString(DescricaoTipoEvento(g.MOVTIPO()->AsInteger()));
        g.MOVSTATUSDESC()->SetAsString(DescricaoStatusEvento(g.MOVSTATUS()->AsInteger()));
    };
    cdsEventoResumo->OnCalcFields = [](TClientDataSet* d) {
        const ce::cdsEventoResumo r(d);
        // An Evento of "S-2210" shows as "S-2210 - Comunicação de Acidente de Trabalho".
        r.dscEvento()->SetAsString(DescricaoEvento(r.Evento()->AsString()));
    };
    cdsEventoTabelaDetalhe->OnCalcFields = [](TClientDataSet* d) {
        const ce::cdsEventoTabelaDetalhe t(d);
        t.dscEvento()->SetAsString(DescricaoEvento(t.Evento()->AsString()));
    };
    cdsEventoPeriodicoDetalhe->OnCalcFields = [](TClientDataSet* d) {
        const ce::cdsEventoPeriodicoDetalhe p(d);
        p.dscEvento()->SetAsString(DescricaoEvento(p.Evento()->AsString()));
    };
}

TdmArqeSocial::~TdmArqeSocial() = default;
