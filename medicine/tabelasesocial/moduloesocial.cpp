/*
 * Finds the eSocial data module and reaches its datasets and data sources by name. The module is
 * resolved again at each call, so one that was destroyed and created anew is picked up.
 */
#include "medicine/tabelasesocial/moduloesocial.h"

#include "core/datamodules/modulodados.h"
#include "platform/data/dataset.h"

#include <QPointer>

namespace qv::medicine {

namespace {
QPointer<TModuloDados>& moduloESocialDefinido()
{
    // A QPointer becomes null when its module is destroyed, and ModuloESocial then falls back to
    // the search by object name.
    static QPointer<TModuloDados> m;
    return m;
}
} // namespace

void DefineModuloESocial(TModuloDados* modulo)
{
    moduloESocialDefinido() = modulo;
}

TModuloDados* ModuloESocial()
{
    if (moduloESocialDefinido())
        return moduloESocialDefinido().data();
    for (TModuloDados* m : ModulosDadosCriados())
        if (m->objectName() == QLatin1String("dmArqeSocial"))
            return m;
    throw qv::data::EDatabaseError(QStringLiteral("O módulo de dados do eSocial (dmArqeSocial) não foi criado."));
}

qv::data::TClientDataSet* ESocial(const char* nome)
{
    return ModuloESocial()->DataSet(QLatin1String(nome));
}

qv::data::TDataSource* FonteESocial(const char* nome)
{
    return ModuloESocial()->DataSource(QLatin1String(nome));
}

} // namespace qv::medicine
