#pragma once
// A maintenance panel declared as a list of fields: each entry becomes a label
// and a data-aware control bound to the panel's data source, laid out in
// columns (the label above its control), with the tab order following the list.
// Label, size and edit mask come from the dataset's field definition (built from
// the catalog entry) unless the entry overrides them; custom widgets take their
// place in the list like any field.
//
//   TPainelCampos p(pnlManutencao, dsDados, 3);
//   p.Campo({"EMPCODIGO"})
//    .Campo({"EMPRAZAOSOCIAL", "Razão Social", 60}, 2)
//    .Campo({"EMPCNPJ", {}, 0, "99.999.999/9999-99;0;_"})
//    .Campo({"EMPATIVO", "Ativa", 0, {}, TipoCampo::Marca, {"1", "0"}})
//    .Widget("Situação", lblSituacao)
//    .Quebra()
//    .Campo({"EMPOBSERVACAO"}, 3);
//   p.Monta();
//   auto* edt = p.Controle<qv::ui::TDBEdit>("EMPRAZAOSOCIAL");
//
// Dense forms that are better drawn than listed use a Qt Designer .ui file with
// the data-aware controls promoted (docs/screens.md).
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVector>

class QGridLayout;
class QLabel;
class QWidget;

namespace qv::data {
class TDataSource;
struct TFieldDef;
} // namespace qv::data

enum class TipoCampo {
    Auto, // from the field's type: memo for memos and texts over 250, date, check box for Booleans, else an edit
    Texto, // TDBEdit
    Memo, // TDBMemo
    Lista, // TDBComboBox, itens are the suggestions
    Marca, // TDBCheckBox, itens are the checked and unchecked values
    Data, // TDBDateEdit
    Valor, // TDBCalcEdit
};

struct CampoPainel {
    QString campo; // the field's name
    QString rotulo{}; // empty: the field's display label, else its name
    int largura = 0; // in characters; 0: the field's size
    QString mascara{}; // empty: the field's edit mask; else written to the field's definition
    TipoCampo tipo = TipoCampo::Auto;
    QStringList itens{};
};

// A panel made with new belongs to its widget and goes with it.
class TPainelCampos : public QObject {
public:
    // colunas: the columns of the panel's grid.
    TPainelCampos(QWidget* painel, qv::data::TDataSource* fonte, int colunas = 2);

    // A field spanning `ocupa` columns.
    TPainelCampos& Campo(const CampoPainel& campo, int ocupa = 1);
    // A custom widget with its label (empty: no label), spanning `ocupa` columns.
    TPainelCampos& Widget(const QString& rotulo, QWidget* widget, int ocupa = 1);
    // The next entry starts a new row.
    TPainelCampos& Quebra();

    // Creates the labels and controls, lays them out and sets the tab order.
    void Monta();

    // The control of a field (or the widget of a label) once built; nullptr when unknown.
    QWidget* Controle(const QString& campo) const;
    template <typename T> T* Controle(const QString& campo) const { return qobject_cast<T*>(Controle(campo)); }
    QLabel* Rotulo(const QString& campo) const;
    // The controls in tab order.
    const QVector<QWidget*>& Ordem() const { return ordem_; }

    struct Entrada {
        CampoPainel campo;
        QWidget* widget = nullptr; // a custom widget
        QLabel* rotulo = nullptr;
        int ocupa = 1;
        bool quebra = false;
    };

private:
    QWidget* criaControle(Entrada& e, const qv::data::TFieldDef* def);

    QWidget* painel_;
    qv::data::TDataSource* fonte_;
    int colunas_;
    QList<Entrada> entradas_;
    QVector<QWidget*> ordem_;
    bool montado_ = false;
};
