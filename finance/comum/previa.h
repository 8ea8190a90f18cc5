#pragma once
// What the billing previews share: the cursor and grid frozen while a walk
// over the list runs, a filter of the list for the walk, the tick of every
// row ("Selecionar Todos"), the grid's button column and the colour of a row
// billed already ("Faturamento já emitido no período").
#include "platform/data/dataset.h"

#include <QApplication>
#include <QColor>
#include <QLabel>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionButton>
#include <QStyledItemDelegate>

namespace qv::finance {

// The rows of a billed company, provider or partner.
inline QColor CorFaturado()
{
    return QColor(200, 230, 201);
}

// The legend under a preview's list.
inline QLabel* LegendaFaturado(QWidget* pai)
{
    auto* legenda = new QLabel(QStringLiteral("Faturamento já emitido no período"), pai);
    legenda->setObjectName(QStringLiteral("pnlLegenda"));
    legenda->setAutoFillBackground(true);
    legenda->setContentsMargins(6, 2, 6, 2);
    QPalette p = legenda->palette();
    p.setColor(QPalette::Window, CorFaturado());
    p.setColor(QPalette::WindowText, Qt::black);
    legenda->setPalette(p);
    return legenda;
}

// Hourglass and the grid frozen, both restored however the walk ends.
struct CongelaLista {
    explicit CongelaLista(qv::data::TClientDataSet* ds) : ds_(ds)
    {
        QApplication::setOverrideCursor(Qt::WaitCursor);
        ds_->DisableControls();
    }
    ~CongelaLista()
    {
        ds_->EnableControls();
        QApplication::restoreOverrideCursor();
    }
    CongelaLista(const CongelaLista&) = delete;
    CongelaLista& operator=(const CongelaLista&) = delete;
    qv::data::TClientDataSet* ds_;
};

// A filter of the list for the walk, removed however the walk ends.
struct FiltroLista {
    FiltroLista(qv::data::TClientDataSet* ds, const QString& filtro) : ds_(ds)
    {
        ds_->SetFilter(filtro);
        ds_->SetFiltered(true);
    }
    ~FiltroLista()
    {
        ds_->SetFiltered(false);
        ds_->SetFilter(QString());
    }
    FiltroLista(const FiltroLista&) = delete;
    FiltroLista& operator=(const FiltroLista&) = delete;
    qv::data::TClientDataSet* ds_;
};

// "Selecionar Todos": each row's tick flipped ("N" or empty becomes "S",
// anything else "N"), the grid frozen meanwhile, back on the first row.
inline void InverteSelecao(qv::data::TClientDataSet* ds, const QString& campo)
{
    if (!ds->Active())
        return;
    CongelaLista congela(ds);
    for (ds->First(); !ds->Eof(); ds->Next()) {
        const QString atual = ds->FieldByName(campo)->AsString();
        ds->Edit();
        ds->FieldByName(campo)->SetAsString(
            atual.isEmpty() || atual == QLatin1String("N") ? QStringLiteral("S") : QStringLiteral("N"));
        ds->Post();
    }
    ds->First();
}

// A grid column of buttons: each row shows one captioned texto; a click on it
// is the grid's cell click of that column.
class TBotaoColuna : public QStyledItemDelegate {
public:
    TBotaoColuna(const QString& texto, QObject* pai) : QStyledItemDelegate(pai), texto_(texto) { }
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex&) const override
    {
        QStyleOptionButton botao;
        botao.rect = option.rect.adjusted(2, 1, -2, -1);
        botao.text = texto_;
        botao.state = QStyle::State_Enabled | QStyle::State_Raised;
        QStyle* estilo = option.widget ? option.widget->style() : QApplication::style();
        estilo->drawControl(QStyle::CE_PushButton, &botao, painter, option.widget);
    }

private:
    QString texto_;
};

} // namespace qv::finance
