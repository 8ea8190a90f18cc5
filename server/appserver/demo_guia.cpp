// The referral guide's demo: the clinic's location map, printed on its guides.
// The rest of the case (the post's exams, the company's providers, the driver's
// scheduling) is in the catalog's demo rows (medicine/catalog/GuiaDemo.json).
#include "server/appserver/demo_guia.h"
#include "resources/imagens/imagens.h"

namespace qv::appserver {

void seedDemoGuia(Database& db)
{
    db.exec(QStringLiteral("UPDATE PROFISSIONAL SET PROMAPALOC = ? WHERE PROCODIGO = 1 AND PROMAPALOC IS NULL"),
        {qv::resources::mapaDemonstracao()});
}

} // namespace qv::appserver
