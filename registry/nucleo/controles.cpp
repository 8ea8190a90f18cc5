/*
 * Helpers that create data-bound controls and small button layouts for forms that place them by
 * hand. Each control is created under the given parent, which owns it, is named after its field
 * and bound to it, and is returned for the caller to put in a layout. Clicks are not connected
 * here; that is left to the form.
 */
#include "registry/nucleo/controles.h"

#include "core/forms/padrao.h"
#include "core/forms/padraocadastro.h"
#include "platform/ui/controls.h"
#include "platform/ui/dbcontrols.h"

#include <QHBoxLayout>

namespace qv::registry {

qv::ui::TDBEdit* EditDoCampo(QWidget* dono, qv::data::TDataSource* fonte, const QString& campo, bool somenteLeitura)
{
    auto* e = new qv::ui::TDBEdit(dono);
    e->setObjectName(QStringLiteral("edt") + campo);
    e->SetDataSource(fonte);
    e->SetDataField(campo);
    if (somenteLeitura)
        e->setReadOnly(true);
    return e;
}

// Key and list field are the same column, so the text the user sees is exactly the value stored in
// `campo`. The list side is set up before the bound side, so the choices are known when the
// current value arrives.
qv::ui::TDBLookupComboBox* ListaDoCampo(QWidget* dono, qv::data::TDataSource* fonte, const QString& campo,
    qv::data::TDataSource* listaFonte, const QString& chave)
{
    auto* c = new qv::ui::TDBLookupComboBox(dono);
    c->setObjectName(QStringLiteral("lcb") + campo);
    c->SetListSource(listaFonte);
    c->SetKeyField(chave);
    c->SetListField(chave);
    c->SetDataSource(fonte);
    c->SetDataField(campo);
    return c;
}

qv::ui::TDBRadioGroup* RadiosDoCampo(QWidget* dono, qv::data::TDataSource* fonte, const QString& campo,
    const QString& titulo, const QStringList& itens, const QStringList& valores)
{
    auto* r = new qv::ui::TDBRadioGroup(titulo, dono);
    r->setObjectName(QStringLiteral("rg") + campo);
    r->SetItems(itens);
    r->SetColumns(int(itens.size()));
    QStringList v = valores;
    // Without explicit values each item stores its position: three items get "0", "1" and "2". A
    // given list has to follow the order of `itens`.
    if (v.isEmpty())
        for (int i = 0; i < itens.size(); ++i)
            v << QString::number(i);
    r->SetValues(v);
    r->SetDataSource(fonte);
    r->SetDataField(campo);
    return r;
}

// Adding them to the layout makes `controle` and `botao` children of the new widget, whatever
// parent they were created with.
QWidget* ComBotao(QWidget* dono, QWidget* controle, qv::ui::TcxButton* botao)
{
    auto* w = new QWidget(dono);
    auto* l = new QHBoxLayout(w);
    l->setContentsMargins(0, 0, 0, 0);
    l->addWidget(controle, 1);
    botao->setMinimumWidth(0);
    botao->setFixedWidth(48); // a pick button, not a command
    l->addWidget(botao);
    return w;
}

void BotoesGravarCancelar(
    BotaoDoForm botao, QWidget* dono, QBoxLayout* linha, qv::ui::TcxButton*& gravar, qv::ui::TcxButton*& cancelar)
{
    // The stretch takes the free width and so pushes both buttons to the right.
    linha->addStretch(1);
    gravar = botao(dono, "btnGravar", QStringLiteral("Gravar"), 1, CorBotaoGravar(), true);
    gravar->setIcon(TfrmPadrao::imgPadrao16(4));
    cancelar = botao(dono, "btnCancelar", QStringLiteral("Cancelar"), 1, {}, true);
    cancelar->setIcon(TfrmPadrao::imgPadrao16(5));
    linha->addWidget(gravar);
    linha->addWidget(cancelar);
}

} // namespace qv::registry
