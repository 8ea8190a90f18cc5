// The referral guide's demo rows (see appserver.h): at the main post the
// physician Ana Paula Ribeiro attends the clinical exam and Carlos Eduardo Lima
// the audiometry and the visual acuity (he is not registered for any company);
// the metalworks sends its spirometry to the Clínica Saúde Ocupacional (two
// posts) or the Laboratório Análises Vida, and its psychological evaluation,
// which asks for a fast, to the clinic.
#include "server/appserver/appserver.h"

namespace qv::appserver {

void seedDemoGuia(Database& db)
{
    db.exec(QStringLiteral("INSERT OR IGNORE INTO NUCEXAME (NUCCODIGO, PATCODIGO, PROCODIGO, EXACODIGO) VALUES "
                           "(1, 1, 2, 503), (1, 1, 3, 501), (1, 1, 3, 502)"));
    db.exec(QStringLiteral("INSERT OR IGNORE INTO EMPPROEXAME (EPECODIGO, EMPCODIGO, PROCODIGO, EXACODIGO) VALUES "
                           "(101, 1, 1, 504), (102, 1, 1, 505), (103, 1, 4, 504)"));
    db.exec(QStringLiteral(
        "UPDATE EXAME SET EXAPREPARO = 'Jejum de 4 horas' WHERE EXACODIGO = 505 AND EXAPREPARO IS NULL"));
}

} // namespace qv::appserver
