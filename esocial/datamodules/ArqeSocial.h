#pragma once
// The eSocial data module: the eSocial code tables on the server (parts of the
// body, causing agents, generating situations, natures of the injury, reasons of
// absence, accident codes) searched by code or description, and the short lists
// of the accident report (traffic-accident types, CAT types, initiatives, place
// types, sides of the body, street types). Its datasets come from the catalog
// (esocial/catalog/ArqeSocial.json), all on the broker cbeSocial. One
// process-wide instance, dmArqeSocial, created under "Criando Modulo do eSocial"
// and kept over a logoff; occupational medicine finds it by its component name.
#include "core/datamodules/modulodados.h"

namespace qv::catalog {
class Catalog;
}

class TdmArqeSocial : public TModuloDados {
    Q_OBJECT
public:
    explicit TdmArqeSocial(QObject* owner = nullptr, const qv::catalog::Catalog* catalogo = nullptr);
    ~TdmArqeSocial() override;

    // The code tables, searched by TP (code or description).
    qv::data::TClientDataSet *cdsConsTab13, *cdsConsTab14e15, *cdsConsTab16, *cdsConsTab17, *cdsConsTab18,
        *cdsConsTab24;
    // The lists without parameters.
    qv::data::TClientDataSet *cdsConsTpAcidTrans, *cdsConsTpCat, *cdsConsIniciatCat, *cdsConsTpLocalAcid,
        *cdsConsLateralidade, *cdsConsTab20;
    qv::data::TDataSource *dsConsTab13, *dsConsTab14e15, *dsConsTab16, *dsConsTab17, *dsConsTab18, *dsConsTab24,
        *dsConsTpAcidTrans, *dsConsTpCat, *dsConsIniciatCat, *dsConsTpLocalAcid, *dsConsLateralidade, *dsConsTab20;
};

extern TdmArqeSocial* dmArqeSocial;
