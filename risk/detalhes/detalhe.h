#pragma once
// TfrmDetalheAnalise: the small dialogs over a nested row of a sector or a GHE
// (or over a row of the analysis's equipment). "Gravar" checks, posts the row
// and the masters above it and applies the parent dataset with no error
// tolerance: the row travels with its master. A refused apply keeps the dialog
// open with the row pending (the data module showed the server's reason).
// "Cancelar", Esc and the window's close button all run the dialog's Descarta,
// so nothing the dialog began is left pending for a later save to send.
#include "core/forms/padraomanut.h"

#include <QHash>

#include "platform/data/dataset.h"
#include "platform/ui/dbcontrols.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QRegularExpressionValidator>

#include <functional>
#include <initializer_list>

class QGridLayout;
class QLabel;
namespace qv::data {
class TClientDataSet;
class TDataSource;
} // namespace qv::data

class TfrmDetalheAnalise : public TfrmPadraoManut {
    Q_OBJECT
public:
    // linha: the dataset of the edited row; pai: the dataset applied.
    TfrmDetalheAnalise(QWidget* parent, qv::data::TClientDataSet* linha, qv::data::TClientDataSet* pai);

    qv::data::TClientDataSet* Linha() const { return linha_; }
    qv::data::TClientDataSet* Pai() const { return pai_; }
    qv::data::TDataSource* dsLinha = nullptr;

    // The checks of "Gravar"; false keeps the dialog open (the dialog told why).
    virtual bool Valida() { return true; }
    // What "Cancelar" (and Esc, and the close button) discards: by default every
    // pending change of the parent.
    virtual void Descarta();
    // Posts the row and its masters and applies the parent; true when the
    // server took every change.
    bool Aplica();

    void btnGravarClick(QObject* sender) override;
    void btnCancelarClick(QObject* sender) override;
    void FormClose(QObject* sender) override;
    void DescartaAoSair() override { }

protected:
    // The window without title-bar buttons.
    void SemBotoesTitulo();
    // Enter in `controle` runs "Gravar".
    void EnterGrava(QWidget* controle);
    // Enter in `controle` runs `fn` instead of moving on.
    void AoEnter(QWidget* controle, std::function<void()> fn);
    bool eventFilter(QObject* o, QEvent* e) override;
    // An information box or the error box "Atenção", then the focus; false.
    static bool Informa(const QString& texto, QWidget* foco);
    static bool Erro(const QString& texto, QWidget* foco);
    // A label and a widget on a new row of the grid of Panel2.
    QGridLayout* Grade();
    void Adiciona(const QString& rotulo, QWidget* w, int colunas = 1);

    qv::data::TClientDataSet* linha_;
    qv::data::TClientDataSet* pai_;

private:
    QHash<QObject*, std::function<void()>> enter_;
    QGridLayout* grade_ = nullptr;
    int linhaGrade_ = 0;
    bool descartado_ = false;
};

// Whether a dataset is editing or inserting a row.
bool EmEdicaoDetalhe(const qv::data::TClientDataSet* ds);

// What the detail dialogs share to build their controls.
namespace dt {

inline qv::data::TField* campo(qv::data::TClientDataSet* ds, const char* nome)
{
    return ds->FieldByName(QLatin1String(nome));
}

template <class T> T* ligado(QWidget* pai, const char* nome, qv::data::TDataSource* ds, const char* campoNome)
{
    auto* w = new T(pai);
    w->setObjectName(QLatin1String(nome));
    w->SetDataSource(ds);
    w->SetDataField(QLatin1String(campoNome));
    return w;
}

inline qv::ui::TDBCheckBox* marca(
    QWidget* pai, const char* nome, const QString& texto, qv::data::TDataSource* ds, const char* campoNome)
{
    auto* c = new qv::ui::TDBCheckBox(texto, pai);
    c->setObjectName(QLatin1String(nome));
    c->SetValues(QStringLiteral("1"), QStringLiteral("0"));
    c->SetDataSource(ds);
    c->SetDataField(QLatin1String(campoNome));
    return c;
}

inline qv::ui::TDBRadioGroup* radios(QWidget* pai, const char* nome, const QString& titulo, const QStringList& itens,
    const QStringList& valores, qv::data::TDataSource* ds, const char* campoNome)
{
    auto* r = new qv::ui::TDBRadioGroup(titulo, pai);
    r->setObjectName(QLatin1String(nome));
    r->SetItems(itens);
    r->SetColumns(int(itens.size()));
    r->SetValues(valores);
    r->SetDataSource(ds);
    r->SetDataField(QLatin1String(campoNome));
    return r;
}

inline void codigoNumerico(QLineEdit* e)
{
    e->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]{0,9}")), e));
}

inline QWidget* lado(QWidget* pai, std::initializer_list<QWidget*> ws)
{
    auto* w = new QWidget(pai);
    auto* l = new QHBoxLayout(w);
    l->setContentsMargins(0, 0, 0, 0);
    for (QWidget* x : ws)
        l->addWidget(x);
    l->addStretch(1);
    return w;
}

} // namespace dt
