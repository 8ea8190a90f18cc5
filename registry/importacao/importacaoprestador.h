#pragma once
// TImportacaoPrestador: service providers, their attendance posts, their núcleo
// link and their exam prices from a spreadsheet, through the registry data
// module's provider set (cdsProfissional and its nested sets).
#include "registry/importacao/comum.h"

#include <QString>

class TImportacaoPrestador {
public:
    // True when the import ran to its end, whatever rows failed (their texts are
    // in "LogPrestador.txt" in the current folder); false when it stopped early,
    // with the reason in pRetorno.
    static bool ImportarPlanilha(int pCliCodigo, int pNucCodigo, const QString& pCaminhoPlanilha, QString& pRetorno,
        const qv::registry::importacao::Acompanhamento& acompanhamento = {});
    static QStringList Colunas();
    static QString ArquivoLog(); // "LogPrestador.txt" in the current folder
};
