#pragma once
// TImportacaoCliente: client companies, each with at most one work post, created
// or updated from a spreadsheet (one company per row, found by its CNPJ), through
// the company data module.
#include "registry/importacao/comum.h"

#include <QString>

class TImportacaoCliente {
public:
    // True when every row was imported; false with the reason in pRetorno when
    // the import stopped (the rows before it stay on the server). A column that
    // the sheet lacks leaves the stored value of an existing company as it is.
    static bool ImportarPlanilha(int pNucCodigo, int pUsuCodigo, const QString& pCaminhoPlanilha, QString& pRetorno,
        const qv::registry::importacao::Acompanhamento& acompanhamento = {});

    // The recognised headers, in the sheet's documented order.
    static QStringList Colunas();
    // "ADMINISTRADA" 1, "AVULSA" 2, "BALCÃO" 3, "TERCEIRA" 4 (any case); anything else 1.
    static int TipoEmpresa(const QString& texto);
};
