/*
 * Fills a panel with labelled controls bound to the fields of one data source, in two ways.
 * Campo(), Widget() and Quebra() only queue entries, which Monta() turns into a grid in a single
 * pass, choosing kind and width from the field definitions, so the queue and the definitions must
 * be ready by then. Linha() places a finished widget at once in the grid of Grade(); Marca(),
 * Opcoes() and Lado() make such widgets. Controle() and Rotulo() search the queued entries, so
 * they do not know what Linha() placed.
 */
#include "core/forms/painelcampos.h"

#include "platform/data/dataset.h"
#include "platform/ui/dbcontrols.h"

#include <QAbstractButton>
#include <QBoxLayout>
#include <QGridLayout>
#include <QLabel>
#include <QSignalBlocker>
#include <QWidget>

using qv::data::FieldType;
using qv::data::TFieldDef;

namespace {

// Characters a control of the field shows when the entry gives no width.
int largura(const CampoPainel& c, const TFieldDef* def)
{
    // The entry's own width wins, then the size or type in the definition; 20 stands in when there
    // is no definition or a text has no size.
    if (c.largura > 0)
        return c.largura;
    if (!def)
        return 20;
    switch (def->type) {
    case FieldType::String:
    case FieldType::FixedChar:
        return def->size > 0 ? def->size : 20;
    case FieldType::Date:
        return 11;
    case FieldType::DateTime:
        return 17;
    case FieldType::Float:
    case FieldType::BCD:
        return 14;
    default:
        return 10;
    }
}

TipoCampo tipoDe(const CampoPainel& c, const TFieldDef* def)
{
    if (c.tipo != TipoCampo::Auto)
        return c.tipo;
    if (!def)
        return TipoCampo::Texto;
    switch (def->type) {
    case FieldType::Memo:
        return TipoCampo::Memo;
    case FieldType::String:
        // Long text gets several lines: a size of 250 still gives a one-line edit, 251 a memo.
        return def->size > 250 ? TipoCampo::Memo : TipoCampo::Texto;
    case FieldType::Date:
    case FieldType::DateTime:
        return TipoCampo::Data;
    case FieldType::Boolean:
        return TipoCampo::Marca;
    default:
        return TipoCampo::Texto;
    }
}

// A picture button with no caption nor label of its own.
bool botaoAoLado(const TPainelCampos::Entrada& e)
{
    auto* b = qobject_cast<QAbstractButton*>(e.widget);
    return b && b->text().isEmpty() && e.campo.rotulo.isEmpty() && !e.quebra;
}

template <typename T> T* liga(QWidget* pai, qv::data::TDataSource* fonte, const QString& campo, const char* prefixo)
{
    auto* w = new T(pai);
    w->setObjectName(QLatin1String(prefixo) + campo);
    w->SetDataSource(fonte);
    w->SetDataField(campo);
    return w;
}

} // namespace

TPainelCampos::TPainelCampos(QWidget* painel, qv::data::TDataSource* fonte, int colunas)
    : QObject(painel), painel_(painel), fonte_(fonte), colunas_(colunas > 0 ? colunas : 1)
{
}

TPainelCampos& TPainelCampos::Campo(const CampoPainel& campo, int ocupa)
{
    Entrada e;
    e.campo = campo;
    e.ocupa = ocupa;
    entradas_.append(e);
    return *this;
}

TPainelCampos& TPainelCampos::Widget(const QString& rotulo, QWidget* widget, int ocupa)
{
    Entrada e;
    e.campo.rotulo = rotulo;
    // The object name stands in for the field name, so Controle() finds the widget by it; it must
    // be set before this call.
    e.campo.campo = widget ? widget->objectName() : QString();
    e.widget = widget;
    e.ocupa = ocupa;
    entradas_.append(e);
    return *this;
}

TPainelCampos& TPainelCampos::Quebra()
{
    Entrada e;
    e.quebra = true;
    entradas_.append(e);
    return *this;
}

QWidget* TPainelCampos::criaControle(Entrada& e, const TFieldDef* def)
{
    const QString& nome = e.campo.campo;
    switch (tipoDe(e.campo, def)) {
    case TipoCampo::Memo: {
        auto* m = liga<qv::ui::TDBMemo>(painel_, fonte_, nome, "mmo");
        m->setMinimumHeight(m->fontMetrics().lineSpacing() * 4 + 8);
        return m;
    }
    case TipoCampo::Lista: {
        auto* c = liga<qv::ui::TDBComboBox>(painel_, fonte_, nome, "cbx");
        {
            // Filling the list selects its first item, which is not the user's choice.
            const QSignalBlocker semSinais(c);
            c->addItems(e.campo.itens);
        }
        // The control was bound while its list was still empty, so its link is reset now that the
        // items are there.
        c->DataLink().Reset();
        return c;
    }
    case TipoCampo::Marca: {
        auto* c = liga<qv::ui::TDBCheckBox>(painel_, fonte_, nome, "chk");
        if (e.campo.itens.size() >= 2)
            c->SetValues(e.campo.itens.at(0), e.campo.itens.at(1));
        // The check box carries its own caption; the label above stays empty.
        c->setText(e.rotulo ? e.rotulo->text() : QString());
        if (e.rotulo)
            e.rotulo->clear();
        return c;
    }
    case TipoCampo::Data:
        return liga<qv::ui::TDBDateEdit>(painel_, fonte_, nome, "dte");
    case TipoCampo::Valor:
        return liga<qv::ui::TDBCalcEdit>(painel_, fonte_, nome, "cal");
    case TipoCampo::Texto:
    case TipoCampo::Auto:
        break;
    }
    return liga<qv::ui::TDBEdit>(painel_, fonte_, nome, "edt");
}

void TPainelCampos::Monta()
{
    // Runs once: entries queued after it are never built.
    if (montado_)
        return;
    montado_ = true;
    auto* grade = new QGridLayout;
    grade->setContentsMargins(0, 0, 0, 0);
    grade->setHorizontalSpacing(8);
    grade->setVerticalSpacing(2);
    // A widget holds one layout, so the grid goes inside the one the panel already has, or becomes
    // it.
    if (auto* caixa = qobject_cast<QBoxLayout*>(painel_->layout()))
        caixa->addLayout(grade);
    else if (!painel_->layout())
        painel_->setLayout(grade);
    else
        painel_->layout()->addItem(grade);

    qv::data::TClientDataSet* ds = fonte_ ? fonte_->DataSet() : nullptr;
    // linha moves in steps of two: the label sits at linha and its control at linha + 1.
    int linha = 0, coluna = 0;
    for (int indice = 0; indice < entradas_.size(); ++indice) {
        Entrada& e = entradas_[indice];
        if (e.quebra) {
            // A break at the start of a row does nothing, so two in succession leave no gap.
            if (coluna > 0) {
                linha += 2;
                coluna = 0;
            }
            continue;
        }
        // A button without caption or label right after a field (the search
        // beside a code) sits at the field's box, in the cell of both.
        const bool comBotao = !e.widget && indice + 1 < entradas_.size() && botaoAoLado(entradas_[indice + 1]);
        // A field of one column with a button of one takes two; in a one-column panel the cap
        // brings that back to one, so no entry is wider than the grid.
        const int ocupa
            = std::min(std::max(e.ocupa, 1) + (comBotao ? std::max(entradas_[indice + 1].ocupa, 1) : 0), colunas_);
        // With two columns, an entry of two that comes when coluna is 1 gives 3 > 2 and moves to
        // the next pair of rows.
        if (coluna + ocupa > colunas_) {
            linha += 2;
            coluna = 0;
        }
        const TFieldDef* def = nullptr;
        if (!e.widget && ds) {
            const int i = ds->FieldDefs().IndexOf(e.campo.campo);
            if (i >= 0) {
                if (!e.campo.mascara.isEmpty()) {
                    // Every control bound to the field shows the mask.
                    ds->FieldDefs()[i].editMask = e.campo.mascara;
                    if (qv::data::TField* f = ds->FindField(e.campo.campo))
                        f->SetEditMask(e.campo.mascara);
                }
                def = &ds->FieldDefs()[i];
            }
        }
        QString texto = e.campo.rotulo;
        if (texto.isEmpty() && !e.widget)
            texto = def && !def->displayLabel.isEmpty() ? def->displayLabel : e.campo.campo;
        // Made before the control, because criaControle() moves its text to a check box.
        e.rotulo = new QLabel(texto, painel_);
        e.rotulo->setObjectName(QStringLiteral("lbl") + e.campo.campo);
        QWidget* controle = e.widget ? e.widget : criaControle(e, def);
        // Short fields keep the width of their size; long ones, memos and
        // custom widgets fill their columns.
        bool estreito = false;
        if (e.widget) {
            e.widget->setParent(painel_);
        } else if (qobject_cast<qv::ui::TDBCheckBox*>(controle)) {
            estreito = true;
        } else if (!qobject_cast<qv::ui::TDBMemo*>(controle)) {
            // A mask's literals widen the text ("99.999.999/9999-99" for 14 digits);
            // a masked text is digits, wider than the average letter, and its box
            // never narrows below the whole of it.
            const QString mascara = def ? def->editMask.section(QLatin1Char(';'), 0, 0) : QString();
            // A field of 14 characters with the mask 99.999.999/9999-99 counts as 18, the length
            // of the mask up to its first semicolon; 80 is the ceiling.
            const int chars = std::min(std::max(largura(e.campo, def), int(mascara.size())), 80);
            const int botao = qobject_cast<qv::ui::TDBDateEdit*>(controle) ? 28 : 0; // the calendar button
            const QFontMetrics fm = controle->fontMetrics();
            const int texto = mascara.isEmpty() ? fm.averageCharWidth() * chars
                                                : fm.horizontalAdvance(QString(chars, QLatin1Char('0')));
            const int px = texto + 16 + botao;
            // An unmasked date of 11 characters at 7 pixels each needs 77 + 16 + 28 = 121: the
            // minimum is 120 and the maximum, set below for short fields of one column, 121. A
            // wider unmasked field may shrink to 120.
            controle->setMinimumWidth(mascara.isEmpty() ? std::min(px, 120) : px);
            if (chars <= 30 && std::max(e.ocupa, 1) == 1) {
                controle->setMaximumWidth(std::max(px, 60));
                estreito = true;
            }
        }
        // Controle() finds the control through this buddy, so the label is needed even when its
        // text is empty.
        e.rotulo->setBuddy(controle);
        grade->addWidget(e.rotulo, linha, coluna, 1, ocupa);
        ordem_.append(controle);
        QWidget* celula = controle;
        if (comBotao) {
            Entrada& b = entradas_[indice + 1];
            celula = new QWidget(painel_);
            auto* caixa = new QHBoxLayout(celula);
            caixa->setContentsMargins(0, 0, 0, 0);
            caixa->setSpacing(2);
            caixa->addWidget(controle);
            b.widget->setParent(celula);
            b.widget->setFixedHeight(controle->sizeHint().height());
            caixa->addWidget(b.widget);
            caixa->addStretch(estreito ? 1 : 0);
            if (estreito)
                celula->setMaximumWidth(controle->maximumWidth() + 2 + b.widget->width());
            ordem_.append(b.widget);
            // The button is placed and its columns are already in ocupa, so the loop steps over
            // its entry, which gets no label.
            ++indice;
        }
        grade->addWidget(
            celula, linha + 1, coluna, 1, ocupa, estreito ? Qt::AlignLeft | Qt::AlignTop : Qt::Alignment());
        coluna += ocupa;
    }
    for (int c = 0; c < colunas_; ++c)
        grade->setColumnStretch(c, 1);
    // linha + 2 is below the last control, so this empty row takes the spare height and the fields
    // stay at the top.
    grade->setRowStretch(linha + 2, 1);
    // Tab follows the order of placement, a button right after its field, whatever order the
    // widgets were created in.
    for (int i = 1; i < ordem_.size(); ++i)
        QWidget::setTabOrder(ordem_[i - 1], ordem_[i]);
}

QGridLayout* TPainelCampos::Grade()
{
    // Installs its layout on the panel, which must therefore have none when this is first called.
    if (!grade_) {
        grade_ = new QGridLayout(painel_);
        grade_->setContentsMargins(10, 10, 10, 6);
    }
    return grade_;
}

TPainelCampos& TPainelCampos::Linha(const QString& rotulo, QWidget* widget, int ocupa)
{
    QGridLayout* g = Grade();
    // A labelled widget takes two rows, one without a label takes one. Controle() does not find a
    // widget placed here, so a required field must name its foco in Exige() for the focus to go to
    // it.
    if (!rotulo.isEmpty())
        g->addWidget(new QLabel(rotulo, painel_), linhaGrade_++, 0, 1, ocupa);
    g->addWidget(widget, linhaGrade_++, 0, 1, ocupa);
    return *this;
}

qv::ui::TDBCheckBox* TPainelCampos::Marca(const char* nome, const QString& texto, const char* campo, QWidget* pai) const
{
    auto* c = new qv::ui::TDBCheckBox(texto, pai ? pai : painel_);
    c->setObjectName(QLatin1String(nome));
    c->SetValues(QStringLiteral("1"), QStringLiteral("0"));
    c->SetDataSource(fonte_);
    c->SetDataField(QLatin1String(campo));
    return c;
}

qv::ui::TDBRadioGroup* TPainelCampos::Opcoes(const char* nome, const QString& titulo, const QStringList& itens,
    const QStringList& valores, const char* campo, QWidget* pai) const
{
    auto* r = new qv::ui::TDBRadioGroup(titulo, pai ? pai : painel_);
    r->setObjectName(QLatin1String(nome));
    r->SetItems(itens);
    r->SetColumns(int(itens.size()));
    r->SetValues(valores);
    r->SetDataSource(fonte_);
    r->SetDataField(QLatin1String(campo));
    return r;
}

QWidget* TPainelCampos::Lado(std::initializer_list<QWidget*> widgets, QWidget* pai) const
{
    auto* w = new QWidget(pai ? pai : painel_);
    auto* l = new QHBoxLayout(w);
    l->setContentsMargins(0, 0, 0, 0);
    for (QWidget* x : widgets)
        l->addWidget(x);
    // Takes the spare width, so the widgets stay together at the left.
    l->addStretch(1);
    return w;
}

QWidget* TPainelCampos::Controle(const QString& campo) const
{
    // Case does not matter, and the first match that has a control wins. Breaks are skipped, as
    // their empty name would match an empty one. A bound field has its control only after Monta();
    // before that the result is null.
    for (const Entrada& e : entradas_) {
        if (e.quebra || e.campo.campo.compare(campo, Qt::CaseInsensitive) != 0)
            continue;
        if (e.widget)
            return e.widget;
        if (e.rotulo && e.rotulo->buddy())
            return e.rotulo->buddy();
    }
    return nullptr;
}

QLabel* TPainelCampos::Rotulo(const QString& campo) const
{
    // The label is null before Monta(), and also after it for a button joined to its field.
    for (const Entrada& e : entradas_)
        if (!e.quebra && e.campo.campo.compare(campo, Qt::CaseInsensitive) == 0)
            return e.rotulo;
    return nullptr;
}
