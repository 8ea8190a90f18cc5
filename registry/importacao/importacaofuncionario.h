#pragma once
// TImportacaoFuncionario: a client company's employee list from a spreadsheet.
// Per row it finds the company, finds or creates the work post, its risk
// analysis, the sector, the exposure group, the function and job title, finds or
// creates the employee and records the job history; a row that fails is logged
// ("LogImportacaoFuncionarios.txt" in the current folder) and the next follows.
#include "registry/importacao/comum.h"

#include <QString>

class TImportacaoFuncionario {
public:
    using Progresso = std::function<void(const QString& mensagem, int posicao, int maximo)>;

    // True when no error of any kind occurred. A missing file raises
    // "Problemas para localizar o Arquivo." (nothing written). `cancelado` is
    // asked between rows.
    static bool ImportarPlanilha(const QString& pCaminhoPlanilha, const Progresso& pProc, QString& pRetorno,
        const std::function<bool()>& cancelado = {});

    static QStringList Colunas();
    static QString ArquivoLog(); // "LogImportacaoFuncionarios.txt" in the current folder
    static QString TextoErros();
};
