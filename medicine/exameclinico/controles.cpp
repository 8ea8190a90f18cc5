/*
 * Builds the labels, group boxes and data-bound controls of a form, and gives typed access to two
 * datasets of dmArqClinico. Each bound control is created under the parent passed in, named, given
 * its items or values where it has them, and only then tied to its data source and field. Nothing
 * here adds a widget to a layout, so placing it is left to the caller.
 */
#include "medicine/exameclinico/controles.h"

#include "medicine/datamodules/ArqClinico.h"
#include "platform/data/dataset.h"
#include "platform/data/datasethelpers.h"
#include "platform/ui/dbcontrols.h"

#include <QGroupBox>
#include <QLabel>

using namespace qv::ui;
using qv::data::TClientDataSet;
using qv::data::TDataSource;

namespace qv::medicine::ficha {

// A positive largura caps the width without fixing it; zero or less leaves the control's own
// limit.
TDBEdit* Edit(QWidget* pai, TDataSource* fonte, const char* nome, QLatin1String campo, int largura)
{
    auto* e = new TDBEdit(pai);
    e->setObjectName(QLatin1String(nome));
    e->SetDataSource(fonte);
    e->SetDataField(campo);
    if (largura > 0)
        e->setMaximumWidth(largura);
    return e;
}

TDBMemo* Memo(QWidget* pai, TDataSource* fonte, const char* nome, QLatin1String campo, bool maiusculas)
{
    auto* m = new TDBMemo(pai);
    m->setObjectName(QLatin1String(nome));
    m->SetDataSource(fonte);
    m->SetDataField(campo);
    if (maiusculas)
        m->SetCharCase(TEditCharCase::ecUpperCase);
    return m;
}

TDBCheckBox* Marca(QWidget* pai, TDataSource* fonte, const char* nome, const QString& caption, QLatin1String campo)
{
    auto* c = new TDBCheckBox(caption, pai);
    c->setObjectName(QLatin1String(nome));
    c->SetValues(QStringLiteral("1"), QStringLiteral("0"));
    c->SetDataSource(fonte);
    c->SetDataField(campo);
    return c;
}

// itens and valores pair by position, so they need the same length and order: in RadioSimNao,
// "Não" at index 1 goes with "0". One column per item puts the options on a single row.
TDBRadioGroup* Radios(QWidget* pai, TDataSource* fonte, const char* nome, const QString& caption, QLatin1String campo,
    const QStringList& itens, const QStringList& valores)
{
    auto* r = new TDBRadioGroup(caption, pai);
    r->setObjectName(QLatin1String(nome));
    r->SetItems(itens);
    r->SetValues(valores);
    r->SetColumns(itens.size());
    r->SetDataSource(fonte);
    r->SetDataField(campo);
    return r;
}

TDBRadioGroup* RadioSimNao(
    QWidget* pai, TDataSource* fonte, const char* nome, const QString& caption, QLatin1String campo)
{
    return Radios(pai, fonte, nome, caption, campo, {QStringLiteral("Sim"), QStringLiteral("Não")},
        {QStringLiteral("1"), QStringLiteral("0")});
}

TDBComboBox* Lista(
    QWidget* pai, TDataSource* fonte, const char* nome, QLatin1String campo, const QStringList& itens, bool soEscolha)
{
    auto* c = new TDBComboBox(pai);
    c->setObjectName(QLatin1String(nome));
    c->SetItems(itens);
    if (soEscolha)
        c->SetStyleList(true);
    c->SetDataSource(fonte);
    c->SetDataField(campo);
    return c;
}

QLabel* Rotulo(QWidget* pai, const QString& texto, const char* nome, bool negrito)
{
    auto* l = new QLabel(texto, pai);
    if (nome)
        l->setObjectName(QLatin1String(nome));
    if (negrito) {
        // font() gives a read-only reference, so the bold is set on a copy and handed back.
        QFont f = l->font();
        f.setBold(true);
        l->setFont(f);
    }
    return l;
}

QGroupBox* Grupo(QWidget* pai, const QString& titulo, const char* nome)
{
    auto* gb = new QGroupBox(titulo, pai);
    if (nome)
        gb->setObjectName(QLatin1String(nome));
    return gb;
}

// The wrapper is made anew on each call from the module's current pointer, so dmArqClinico must
// exist by then.
catalogo::ArqClinico::cdsExaClinico Exame()
{
    return catalogo::ArqClinico::cdsExaClinico(dmArqClinico->cdsExaClinico);
}

catalogo::ArqClinico::cdsFuncionario Funcionario()
{
    return catalogo::ArqClinico::cdsFuncionario(dmArqClinico->cdsFuncionario);
}

// Calling this again while the row is being edited does nothing, so it can precede every field
// change.
void Edita(TClientDataSet* ds)
{
    if (!qv::data::Editando(ds))
        ds->Edit();
}

} // namespace qv::medicine::ficha
