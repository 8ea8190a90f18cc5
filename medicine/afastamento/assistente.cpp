/*
 * Builds the parts of a wizard page: the page with its buttons, its grid layout, labels, and
 * controls bound to a data source field. Parents own what is created here, so callers keep plain
 * pointers.
 */
#include "medicine/afastamento/assistente.h"

#include "platform/ui/dbcontrols.h"
#include "platform/ui/pagecontrol.h"

#include <QGridLayout>
#include <QLabel>

namespace qv::medicine {

qv::ui::TActiveTabSheet* PaginaAssistente(qv::ui::TActivePageControl* pc, const char* nome, const QString& titulo,
    bool anterior, bool proximo, bool finalizar)
{
    auto* p = new qv::ui::TActiveTabSheet(pc, titulo);
    p->setObjectName(QLatin1String(nome));
    p->SetBotaoAnterior(anterior);
    p->SetBotaoProximo(proximo);
    p->SetBotaFinalizar(finalizar);
    return p;
}

QGridLayout* GradePaginaAssistente(QWidget* pagina)
{
    // The page's button bar takes its last 40 pixels.
    auto* g = new QGridLayout(pagina);
    // The bottom margin of 48 leaves 8 pixels between the last row and the 40 of the button bar.
    g->setContentsMargins(12, 10, 12, 48);
    return g;
}

QLabel* RotuloAssistente(const QString& texto, QWidget* controle)
{
    // The label joins the control's parent, so the control must already have one.
    auto* l = new QLabel(texto, controle->parentWidget());
    // With a buddy, a mnemonic in the text moves the focus to the control.
    l->setBuddy(controle);
    return l;
}

qv::ui::TDBEdit* EditAssistente(
    QWidget* pai, const char* nome, qv::data::TDataSource* fonte, QLatin1String campo, bool somenteLeitura)
{
    auto* e = new qv::ui::TDBEdit(pai);
    e->setObjectName(QLatin1String(nome));
    e->SetDataSource(fonte);
    e->SetDataField(campo);
    if (somenteLeitura)
        e->setReadOnly(true);
    return e;
}

qv::ui::TDBCheckBox* MarcaAssistente(
    QWidget* pai, const char* nome, const QString& titulo, qv::data::TDataSource* fonte, QLatin1String campo)
{
    auto* c = new qv::ui::TDBCheckBox(titulo, pai);
    c->setObjectName(QLatin1String(nome));
    // Checked is stored as "1" and unchecked as "0".
    c->SetValues(QStringLiteral("1"), QStringLiteral("0"));
    c->SetDataSource(fonte);
    c->SetDataField(campo);
    return c;
}

qv::ui::TDBDateEdit* DataAssistente(QWidget* pai, const char* nome, qv::data::TDataSource* fonte, QLatin1String campo)
{
    auto* d = new qv::ui::TDBDateEdit(pai);
    d->setObjectName(QLatin1String(nome));
    d->SetDataSource(fonte);
    d->SetDataField(campo);
    return d;
}

} // namespace qv::medicine
