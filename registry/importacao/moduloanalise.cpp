/*
 * Keeps the announced risk-analysis module for the imports, which reach its data sets by name
 * without owning it.
 */
#include "registry/importacao/moduloanalise.h"

#include "core/datamodules/modulodados.h"
#include "platform/data/errors.h"

#include <QPointer>

namespace qv::registry::importacao {

namespace {

// QPointer turns null by itself once the module is destroyed, so a late call finds no module
// instead of a dangling pointer.
QPointer<TModuloDados>& anunciado()
{
    static QPointer<TModuloDados> m;
    return m;
}

} // namespace

void DefineModuloAnaliseRisco(TModuloDados* modulo)
{
    anunciado() = modulo;
}

TModuloDados* ModuloAnaliseRiscoDefinido()
{
    return anunciado().data();
}

TModuloDados* ModuloAnaliseRisco()
{
    if (anunciado())
        return anunciado().data();
    throw qv::data::EDatabaseError(
        QStringLiteral("O módulo de dados da análise de risco (dmArqAnaliseRisco) não foi criado."));
}

qv::data::TClientDataSet* AnaliseRisco(const char* nome)
{
    return ModuloAnaliseRisco()->DataSet(QLatin1String(nome));
}

} // namespace qv::registry::importacao
