#pragma once
// The clinical data module: the employee in view with his exams, work-accident
// reports, absences and sick notes nested in his row, and his job history. Its
// datasets come from the catalog (medicine/catalog/ArqClinico.json). One
// process-wide instance, dmArqClinico, created under "Criando Modulo de Cadastro";
// the registry's screens find it by that name.
#include "core/datamodules/modulodados.h"

namespace qv::catalog {
class Catalog;
}

class TdmArqClinico : public TModuloDados {
    Q_OBJECT
public:
    explicit TdmArqClinico(QObject* owner = nullptr, const qv::catalog::Catalog* catalogo = nullptr);
    ~TdmArqClinico() override;

    qv::data::TClientDataSet *cdsFuncionario, *cdsFunCat, *cdsFunAfastamento, *cdsExaComplementar, *cdsExaClinico,
        *cdsExaAudiometrico, *cdsExaAcuVisual, *cdsFunAtestado, *cdsFunProfissiografia;
    qv::data::TDataSource *dsFuncionario, *dsFunCat, *dsFunAfastamento, *dsExaComplementar, *dsExaClinico,
        *dsExaAudiometrico, *dsExaAcuVisual, *dsFunAtestado, *dsFunProfissiografia;
};

extern TdmArqClinico* dmArqClinico;
