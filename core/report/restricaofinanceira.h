#pragma once
// "Empresas com Restrição Financeira": the companies of the núcleo whose
// billing is blocked (the query data module's cdsEmpBloqFaturamento), shown in
// the preview of the template "RestricaoFinanceira.fr3".
#include <QString>

// No company: "Não existem empresas com restrições financeiras !" and no report.
void RelatorioEmpresasRestricaoFinanceira(int pNucleo, const QString& pUsuario);
