#pragma once
// The PCMSO data module: the sectors, GHE, functions and risks of an analysis as
// the PCMSO sees them, the exams per GHE and per risk, the suggested exams, the
// health programmes, the núcleo's recommendations, the sets of the PCMSO document,
// the validation list, the professionals a company used and the local copy list
// of exams. Its datasets come from the catalog (risk/catalog/ArqPCMSO.json); the
// module installs no dataset hooks. One process-wide instance, dmArqPCMSO,
// created right after the risk-analysis module.
#include "core/datamodules/modulodados.h"

#include <QString>

#include <functional>

namespace qv::catalog {
class Catalog;
}

class TdmArqPCMSO : public TModuloDados {
    Q_OBJECT
public:
    explicit TdmArqPCMSO(QObject* owner = nullptr, const qv::catalog::Catalog* catalogo = nullptr);
    ~TdmArqPCMSO() override;

    // The hint of both GHE headers of the PCMSO editor (the names of the GHE's
    // functions, one a line), given while the editor exists. Set by the editor.
    static std::function<void(const QString&)> DicaGHE;

    qv::data::TClientDataSet *cdsSetor, *cdsGHE, *cdsFuncao, *cdsGHERisco, *cdsGHERisExame, *cdsExame,
        *cdsGHERisExaSugestao, *cdsGHEExame, *cdsPrograma, *cdsConsFcoExaClinico, *cdsConsSetExame, *cdsGHEFcoRel,
        *cdsGHEExameRel, *cdsGHEExameRiscoRel, *cdsGHEFuncionario, *cdsRecomendacao, *cdsValidaPCMSO, *cdsProfUtilizado,
        *cdsTempExame;
    qv::data::TDataSource *dsSetor, *dsGHE, *dsFuncao, *dsGHERisco, *dsGHERisExame, *dsExame, *dsGHEExame, *dsPrograma;
};

extern TdmArqPCMSO* dmArqPCMSO;
