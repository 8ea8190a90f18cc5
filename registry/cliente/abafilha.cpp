/*
 * Gives the registry's child tabs the company row and the save, discard and delete steps for a
 * child row. Changes gather in the client dataset and reach the server through ApplyUpdates, whose
 * result 0 means that nothing was refused. AplicaLinha and ExcluiLinha differ on a refusal: the
 * first keeps the change pending, the second cancels it.
 */
#include "registry/cliente/abafilha.h"

#include "core/forms/padrao.h"
#include "platform/data/dataset.h"
#include "platform/ui/controls.h"
#include "platform/ui/pagecontrol.h"
#include "registry/cliente/clientecadastro.h"
#include "registry/empresa/ArqAdmCadEmpresa.h"

using qv::data::TClientDataSet;

namespace abafilha {

TClientDataSet* empresa()
{
    return dmArqAdmCadEmpresa->cdsEmpresa;
}

qv::data::TField* campoEmpresa(const char* nome)
{
    return empresa()->FieldByName(QLatin1String(nome));
}

int empCodigo()
{
    return empresa()->Active() ? campoEmpresa("EMPCODIGO")->AsInteger() : 0;
}

void editaEmpresa()
{
    if (!Editando(empresa()))
        empresa()->Edit();
}

void AoMostrar(TfrmClienteCadastro* form, qv::ui::TTabSheet* tab, std::function<void()> mostra)
{
    // OnChange reports a change to whichever page, hence the comparison with the active one; tab
    // as context ends the connection when the tab is destroyed.
    QObject::connect(form->pcCliente, &qv::ui::TPageControl::OnChange, tab, [form, tab, mostra] {
        if (form->pcCliente->ActivePage() == tab)
            TfrmPadrao::Protegido(mostra);
    });
}

qv::ui::TcxButton* Botao(
    QWidget* dono, const char* nome, const QString& texto, int tag, std::function<void()> clique, int imagem)
{
    auto* b = new qv::ui::TcxButton(texto, dono);
    b->setObjectName(QLatin1String(nome));
    qv::ui::SetTag(b, tag);
    if (imagem >= 0)
        b->setIcon(TfrmPadrao::imgPadrao16(imagem));
    if (texto.isEmpty())
        b->setFixedSize(26, 24);
    QObject::connect(b, &QPushButton::clicked, b, [clique] { TfrmPadrao::Protegido(clique); });
    return b;
}

bool AplicaLinha(TClientDataSet* ds)
{
    if (Editando(ds))
        ds->Post();
    // With no pending change the server is not called and the save counts as done.
    if (ds->ChangeCount() == 0 || ds->ApplyUpdates(0) == 0)
        return true;
    ds->Edit();
    return false;
}

void DescartaLinha(TClientDataSet* ds)
{
    if (!ds->Active())
        return;
    if (Editando(ds))
        ds->Cancel();
    if (ds->ChangeCount() > 0)
        ds->CancelUpdates();
}

bool ExcluiLinha(TClientDataSet* ds)
{
    ds->Delete();
    if (ds->ApplyUpdates(0) == 0)
        return true;
    ds->CancelUpdates();
    return false;
}

} // namespace abafilha
