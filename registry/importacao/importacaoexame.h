#pragma once
// The performed-exams import: exams that a company's employees performed
// elsewhere, one row per employee (by CPF or RG), kind of examination, exams,
// date and result, added to each employee's clinical or complementary exams when
// missing. Skipped rows go to "LogImportaExame.txt" in the temporary folder.
#include "registry/importacao/comum.h"

#include <QString>

namespace exame {

class TImportacaoFuncionario {
public:
    // True when the import ran to its end, even with skipped rows; false with the
    // reason in pRetorno (when the log is short) or in the log. pCaminhoLog gets
    // the log's path when one was written. Employees are found by CPF or RG among
    // all of the customer's companies (pEmpCodigo is taken and not used); the exams
    // are recorded under the import's professional, 573. A missing file raises
    // "Problemas para localizar o Arquivo.".
    static bool ImportarPlanilha(int pUsuCodigo, int pCliCodigo, int pNucCodigo, int pEmpCodigo,
        const QString& pCaminhoPlanilha, QString& pRetorno, QString& pCaminhoLog,
        const qv::registry::importacao::Acompanhamento& acompanhamento = {});

    // "Admissional" 1, "Periódico" 2, "Demissional" 3, "Mudança de Função" 4,
    // "Retorno ao Trabalho" 5 (any case); anything else -1.
    static int CodigoTipoExame(const QString& texto);
    static QStringList Colunas();
};

} // namespace exame
