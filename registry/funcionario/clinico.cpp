#include "registry/funcionario/clinico.h"

#include "core/datamodules/modulodados.h"
#include "platform/data/dataset.h"

#include <QPointer>

namespace qv::registry {

namespace {
QPointer<TModuloDados>& anunciado()
{
    static QPointer<TModuloDados> m;
    return m;
}
} // namespace

void DefineModuloClinico(TModuloDados* modulo)
{
    anunciado() = modulo;
}

TModuloDados* ModuloClinicoDefinido()
{
    return anunciado().data();
}

TModuloDados* ModuloClinico()
{
    if (anunciado())
        return anunciado().data();
    for (TModuloDados* m : ModulosDadosCriados())
        if (m->objectName() == QLatin1String("dmArqClinico"))
            return m;
    throw qv::data::EDatabaseError(QStringLiteral("O módulo de dados clínico (dmArqClinico) não foi criado."));
}

qv::data::TClientDataSet* Clinico(const char* nome)
{
    return ModuloClinico()->DataSet(QLatin1String(nome));
}

qv::data::TDataSource* FonteClinico(const char* nome)
{
    return ModuloClinico()->DataSource(QLatin1String(nome));
}

bool TemLinha(const qv::data::TClientDataSet* ds)
{
    return ds && ds->Active() && !ds->IsEmpty();
}

} // namespace qv::registry
