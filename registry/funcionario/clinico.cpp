/*
 * Gives the employee screens access to the clinical module and small helpers for its datasets and
 * for forms opened by class name. Clinico and FonteClinico go through ModuloClinico, which prefers
 * the announced module, then searches the created ones, and throws if neither gives a result.
 * Screens can therefore be built only once that module exists.
 */
#include "registry/funcionario/clinico.h"

#include "core/datamodules/modulodados.h"
#include "core/registro/telas.h"
#include "core/util/mensagens.h"
#include "platform/data/dataset.h"
#include "platform/ui/form.h"

#include <QPointer>

namespace qv::registry {

namespace {
QPointer<TModuloDados>& anunciado()
{
    // The QPointer turns null when the module is destroyed, so a module that never withdrew its
    // announcement is not used afterwards.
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

QVariant ValorCampo(qv::data::TClientDataSet* ds, NomeCampo campo)
{
    return ds->FieldByName(campo.nome)->Value();
}

void CopiaCampos(
    qv::data::TClientDataSet* destino, qv::data::TClientDataSet* origem, std::initializer_list<NomeCampo> campos)
{
    for (const NomeCampo campo : campos)
        destino->FieldByName(campo.nome)->SetValue(ValorCampo(origem, campo));
}

void DescartaAlteracoes(qv::data::TClientDataSet* ds)
{
    // The row being edited is cancelled first, because it is not in the change log that
    // CancelUpdates clears.
    if (ds->State() == qv::data::DataSetState::Insert || ds->State() == qv::data::DataSetState::Edit)
        ds->Cancel();
    if (ds->ChangeCount() > 0)
        ds->CancelUpdates();
}

bool TelaDisponivel(const QString& classe)
{
    if (qv::core::TelaRegistrada(classe))
        return true;
    MsgInformacao(qv::core::RecursoIndisponivel(classe));
    return false;
}

int MostraTela(const QString& classe, const std::function<void(QDialog*)>& prepara)
{
    if (!TelaDisponivel(classe))
        return qv::ui::mrNone;
    std::unique_ptr<QDialog> dlg = qv::core::CriaTela(classe, nullptr);
    if (prepara)
        prepara(dlg.get());
    // A TForm is shown through its own ShowModal; a plain QDialog falls back to exec.
    if (auto* form = qobject_cast<qv::ui::TForm*>(dlg.get()))
        return form->ShowModal();
    return dlg->exec();
}

} // namespace qv::registry
