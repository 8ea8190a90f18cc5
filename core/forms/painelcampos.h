#pragma once
// A maintenance panel declared as a list of fields: each entry becomes a label
// and a data-aware control bound to the panel's data source, laid out in
// columns (the label above its control), with the tab order following the list.
// Label, size and edit mask come from the dataset's field definition (built from
// the catalog entry) unless the entry overrides them; custom widgets take their
// place in the list like any field.
//
//   using C = nomesEmpresa::cdsEmpresa::Campo; // the catalog's typed names
//   TPainelCampos p(pnlManutencao, dsDados, 3);
//   p.Campo({C::EMPCODIGO})
//    .Campo({C::EMPRAZAOSOCIAL, "Razão Social", 60}, 2)
//    .Campo({C::EMPCNPJ, {}, 0, "99.999.999/9999-99;0;_"})
//    .Campo({C::EMPATIVA, "Ativa", 0, {}, TipoCampo::Marca, {"1", "0"}})
//    .Widget("Situação", lblSituacao)
//    .Quebra()
//    .Campo({C::EMPOBSERVACAO}, 3);
//   p.Monta();
//   auto* edt = p.Controle<qv::ui::TDBEdit>(C::EMPRAZAOSOCIAL);
//
// A dialog whose controls are made by hand (a code with its search, a picture,
// a group of options) makes them over the panel's source (Liga, Marca, Opcoes)
// and places each on rows of its own as it goes, its label above it:
//
//   auto* edtCarValor = p.Liga<qv::ui::TDBEdit>("edtCarValor", campoValor);
//   p.Linha("Característica", cbxCarDescricao).Linha("Descrição", edtCarValor);
//
// Dense forms that are better drawn than listed use a Qt Designer .ui file with
// the data-aware controls promoted (docs/screens.md).
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVector>

#include <initializer_list>

class QGridLayout;
class QLabel;
class QWidget;

namespace qv::data {
class TDataSource;
struct TFieldDef;
} // namespace qv::data
namespace qv::ui {
class TDBCheckBox;
class TDBRadioGroup;
} // namespace qv::ui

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

    // Placed at once, below what was placed so far: the label (none when
    // empty) on a row of its own, the widget on the next, across `ocupa`
    // columns from the first. The controls keep the order they were made in.
    TPainelCampos& Linha(const QString& rotulo, QWidget* widget, int ocupa = 1);
    // The grid Linha places on (made on first use, with the panel's margins),
    // for what a dialog places by hand beside it.
    QGridLayout* Grade();

    // A data-aware control over the panel's source, on the panel (or `pai`),
    // not placed yet.
    template <typename T> T* Liga(const char* nome, const char* campo, QWidget* pai = nullptr) const
    {
        auto* w = new T(pai ? pai : painel_);
        w->setObjectName(QLatin1String(nome));
        w->SetDataSource(fonte_);
        w->SetDataField(QLatin1String(campo));
        return w;
    }
    // A check box of the field, checked for "1" and unchecked for "0".
    qv::ui::TDBCheckBox* Marca(const char* nome, const QString& texto, const char* campo, QWidget* pai = nullptr) const;
    // A group of options of the field, in one row: `valores` are stored for `itens`.
    qv::ui::TDBRadioGroup* Opcoes(const char* nome, const QString& titulo, const QStringList& itens,
        const QStringList& valores, const char* campo, QWidget* pai = nullptr) const;
    // Widgets side by side from the left, as one cell.
    QWidget* Lado(std::initializer_list<QWidget*> widgets, QWidget* pai = nullptr) const;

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
    QGridLayout* grade_ = nullptr;
    int linhaGrade_ = 0;
};
