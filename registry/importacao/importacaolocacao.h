#pragma once
// TImportacaoLocacao: assigns registered employees, by their code, to a work post
// ("CR " + the sheet's post), a sector and a function of the post's risk
// analysis, creating the sector, the function with its job title and a first
// exposure group where needed, and records each one's job history. Row errors go
// to "LogImportacaoLocacao.txt" in the current folder.
#include "registry/importacao/comum.h"

#include <QString>

class TImportacaoLocacao {
public:
    // True when no column was missing and no row failed (an unknown employee is
    // not a failure). A missing file raises "Problemas para localizar o Arquivo.".
    static bool ImportarPlanilha(int pNucCodigo, const QString& pCaminhoPlanilha, QString& pRetorno,
        const qv::registry::importacao::Acompanhamento& acompanhamento = {});
    static QString ArquivoLog();
    static QString TextoErros();
    // Lower case, then each word capitalised but the connecting words.
    static QString Normaliza(const QString& texto);
};
