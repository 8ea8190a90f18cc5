/*
 * Builds the parts common to the client registry's list tabs and ties their lists to the company
 * row in dmArqAdmCadEmpresa. When a tab is shown, AoMostrar refreshes the company's name and then
 * runs the tab's own callback, which can call AbreDaEmpresa to reload the list. That reload takes
 * its code from CodigoEmpresa, so the company dataset must already be on the wanted company.
 */
#include "registry/cliente/abaslista.h"

#include "platform/data/dataset.h"
#include "platform/ui/controls.h"
#include "platform/ui/dbcontrols.h"
#include "platform/ui/dbgrid.h"
#include "platform/ui/pagecontrol.h"
#include "registry/empresa/ArqAdmCadEmpresa.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

using qv::data::DataSetState;
using qv::data::TClientDataSet;

namespace qv::registry::cliente {

TClientDataSet* empresa()
{
    return dmArqAdmCadEmpresa->cdsEmpresa;
}

catalogo::ArqAdmCadEmpresa::cdsEmpresa CamposEmpresa()
{
    return catalogo::ArqAdmCadEmpresa::cdsEmpresa(empresa());
}

void editaEmpresa()
{
    if (!Editando(empresa()))
        empresa()->Edit();
}

qv::ui::TcxButton* Botao(
    QWidget* dono, const char* nome, const QString& texto, int tag, std::function<void()> clique, int imagem)
{
    auto* b = new qv::ui::TcxButton(texto, dono);
    b->setObjectName(QLatin1String(nome));
    qv::ui::SetTag(b, tag);
    if (imagem >= 0)
        b->setIcon(TfrmPadrao::imgPadrao16(imagem));
    if (texto.isEmpty()) {
        b->setFixedSize(26, 24);
        // The first seven letters decide: a captionless btnPesqAnalise gets the tooltip, a
        // captionless btnNovo does not.
        if (qstrncmp(nome, "btnPesq", 7) == 0)
            b->setToolTip(QStringLiteral("Pesquisar"));
    }
    TfrmPadrao::LigaBotao(b, b, std::move(clique));
    return b;
}

qv::ui::TDBRadioGroup* Radios(QWidget* dono, const char* nome, const QString& titulo, qv::data::TDataSource* fonte,
    QLatin1String campo, const QStringList& itens, const QStringList& valores, int colunas)
{
    auto* r = new qv::ui::TDBRadioGroup(titulo, dono);
    r->setObjectName(QLatin1String(nome));
    r->SetItems(itens);
    r->SetValues(valores);
    r->SetColumns(colunas);
    r->SetDataSource(fonte);
    r->SetDataField(campo);
    return r;
}

TAbaLista MontaAbaLista(qv::ui::TTabSheet* tab, const char* nomeGrade, qv::data::TDataSource* fonte)
{
    // mid(3) drops the first three letters of the grid's name: grdDados gives lblEmpresaDados.
    const QByteArray rotulo = "lblEmpresa" + QByteArray(nomeGrade).mid(3);
    TAbaLista::Disposicao d;
    // Points into the local rotulo, so it is valid only until this function returns.
    d.rotulo = rotulo.constData();
    return TAbaLista(tab, fonte, nomeGrade, d);
}

void AoMostrar(TContextoCliente* form, qv::ui::TTabSheet* tab, const TAbaLista* aba, std::function<void()> aoMostrar)
{
    // The label is captured and not aba, so the callback does not depend on how long the TAbaLista
    // object lives, only on the label.
    QLabel* rotulo = aba ? aba->lblTitulo : nullptr;
    form->AoMostrar(tab, [rotulo, aoMostrar] {
        if (rotulo)
            rotulo->setText(RazaoSocialEmpresa());
        aoMostrar();
    });
}

int CodigoEmpresa()
{
    const auto e = CamposEmpresa();
    return e->Active() ? e.EMPCODIGO()->AsInteger() : 0;
}

QString RazaoSocialEmpresa()
{
    const auto e = CamposEmpresa();
    return e->Active() ? e.EMPRAZAOSOCIAL()->AsString() : QString();
}

void AbreDaEmpresa(TClientDataSet* ds)
{
    ds->Close();
    // Set between Close and Open so that the opening uses it; with the company dataset closed the
    // code is 0.
    ds->Params().ParamByName(QStringLiteral("EMPCODIGO")).SetValue(CodigoEmpresa());
    ds->Open();
}

bool TemLinhas(TClientDataSet* ds)
{
    return ds && ds->Active() && !ds->IsEmpty();
}

bool Editando(TClientDataSet* ds)
{
    return ds && (ds->State() == DataSetState::Edit || ds->State() == DataSetState::Insert);
}

} // namespace qv::registry::cliente
