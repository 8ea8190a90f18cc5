#pragma once
// The eSocial data module: the SST event rows the server prepares for the
// management screen and the generator (S-1060 work environments, S-2210 work
// accidents with their parts hit and causing agents, S-2220 health monitoring
// with the complementary exams, S-2230 leaves with their sick notes, S-2240 risk
// exposures with the factors, protections, dangerous activities and the
// analysis's professionals), four summaries of event movements, and the eSocial
// code tables on the server (parts of the body, causing agents, generating
// situations, natures of the injury, reasons of absence, accident codes)
// searched by code or description, with the short lists of the accident report
// (traffic-accident types, CAT types, initiatives, place types, sides of the
// body, street types, registrar types). Its datasets come from the catalog
// (esocial/catalog/ArqeSocial.json), all on the broker cbeSocial but
// cdsEventoS2240PericInsal, which reads through the provider connection
// dsceSocial of the same server class. The event datasets (tag 1) keep their
// own handlers; the others take the module's hooks (hourglass, ASSINA stamp,
// "Exceção do Servidor"). One process-wide instance, dmArqeSocial, created under
// "Criando Modulo do eSocial" and kept over a logoff; occupational medicine
// finds it by its component name.
#include "core/datamodules/modulodados.h"

namespace qv::catalog {
class Catalog;
}

class TdmArqeSocial : public TModuloDados {
    Q_OBJECT
public:
    explicit TdmArqeSocial(QObject* owner = nullptr, const qv::catalog::Catalog* catalogo = nullptr);
    ~TdmArqeSocial() override;

    // The event rows of a company (EMPCODIGO, TP: 1 not transmitted, 2
    // transmitted, 3 all; the S-2210, S-2220 and S-2230 rows also by period).
    // SELECIONADO is the user's tick, kept only in the client.
    qv::data::TClientDataSet *cdsEventoS1060, *cdsEventoS2210, *cdsEventoS2220, *cdsEventoS2230, *cdsEventoS2240;
    // Their children, by the parent row's key.
    qv::data::TClientDataSet *cdsEventoS2210agtCausador, *cdsEventoS2210ptAting, *cdsEventoS2220exame,
        *cdsEventoS2230atestado, *cdsEventoS2240fatRisco, *cdsEventoS2240epcEpi, *cdsEventoS2240respReg,
        *cdsEventoS2240PericInsal;
    // The event movements and their counts per status.
    qv::data::TClientDataSet *cdsEventoGeral, *cdsEventoResumo, *cdsEventoTabelaDetalhe, *cdsEventoPeriodicoDetalhe;

    // The code tables, searched by TP (code or description).
    qv::data::TClientDataSet *cdsConsTab13, *cdsConsTab14e15, *cdsConsTab16, *cdsConsTab17, *cdsConsTab18,
        *cdsConsTab24;
    // The lists without parameters.
    qv::data::TClientDataSet *cdsConsTpAcidTrans, *cdsConsTpCat, *cdsConsIniciatCat, *cdsConsTpLocalAcid,
        *cdsConsLateralidade, *cdsConsTab20, *cdsConsTpRegistrador;

    qv::data::TDataSource *dsEventoS1060, *dsEventoS2210, *dsEventoS2220, *dsEventoS2230, *dsEventoS2240,
        *dsEventoGeral, *dsEventoResumo, *dsEventoTabelaDetalhe, *dsEventoPeriodicoDetalhe;
    qv::data::TDataSource *dsConsTab13, *dsConsTab14e15, *dsConsTab16, *dsConsTab17, *dsConsTab18, *dsConsTab24,
        *dsConsTpAcidTrans, *dsConsTpCat, *dsConsIniciatCat, *dsConsTpLocalAcid, *dsConsLateralidade, *dsConsTab20,
        *dsConsTpRegistrador;
};

extern TdmArqeSocial* dmArqeSocial;
