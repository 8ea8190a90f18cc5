#pragma once
// TArvoreLookup: the parent of a row of a tree register (a category, a cost
// centre) chosen in a tree built from the register's list: each list row is a
// node under the row its parent field names (the roots have none, 0), any node
// may be chosen, and the box shows the chosen row's path. The field of the edited
// row takes the chosen node's key; "Limpar" puts the row at the root (0).
//
// The row being edited and every row below it are shown but cannot be chosen: a
// row under itself would be a cycle that the paths and the tree never finish.
// Ciclo tells the same for a parent already in the field (a list read before
// another user moved a row), for the screen's save check.
//
//   lcbCategoriaPai = new TArvoreLookup(pnlManutencao, "CategoriaPai");
//   lcbCategoriaPai->SetLista(cdsListaCategoria, C::CATCODIGO, C::CATPAI, C::CATDESCRICAO, C::CAMINHO);
//   lcbCategoriaPai->SetDataSource(dsDados, F::CATPAI, F::CATCODIGO);
#include "platform/ui/dbcontrols.h"

#include <QHash>
#include <QLatin1String>
#include <QPointer>
#include <QSet>
#include <QVector>
#include <QWidget>

class QFrame;
class QLineEdit;
class QToolButton;
class QTreeWidget;
class QTreeWidgetItem;

namespace qv::data {
class TClientDataSet;
class TDataSource;
} // namespace qv::data

class TArvoreLookup : public QWidget {
    Q_OBJECT
public:
    // nome: the register's part of the children's names ("CategoriaPai" gives
    // edtCategoriaPai, btnCategoriaPai, btnLimpaCategoriaPai, arvCategoriaPai).
    TArvoreLookup(QWidget* parent, const char* nome);
    ~TArvoreLookup() override;

    // The register's list: key, parent, description and path fields.
    void SetLista(qv::data::TClientDataSet* lista, QLatin1String chave, QLatin1String pai, QLatin1String descricao,
        QLatin1String caminho);
    // The edited row: the field that takes the parent and the row's own key.
    void SetDataSource(qv::data::TDataSource* fonte, QLatin1String campoPai, QLatin1String campoChave);

    // The parent in the field (0: none).
    qint64 Pai() const;
    // Whether `pai` is the row `proprio` itself or lies below it in the list.
    bool Ciclo(qint64 proprio, qint64 pai) const;
    // The path the list gives a row ("" when it has none).
    QString Caminho(qint64 codigo) const;

    // Opens the tree (the arrow button, F4, Alt+Down); the node of the current
    // parent is the current one.
    void Abre();
    // The node of that key chosen as a click on it does; false when it cannot be
    // chosen (the row itself or one below it) or is not in the tree.
    bool Escolhe(qint64 codigo);
    void Limpa();

    QLineEdit* edtCaminho = nullptr;
    QToolButton* btnAbre = nullptr;
    QToolButton* btnLimpa = nullptr;
    QTreeWidget* arvore = nullptr; // the popup's tree, built when it opens

signals:
    void OnChange();

protected:
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    struct No {
        qint64 codigo = 0, pai = 0;
        QString descricao, caminho;
    };
    void leLista();
    void montaArvore();
    void mostraCampo();
    void toma(QTreeWidgetItem* item);
    qint64 proprio() const;

    QPointer<qv::data::TClientDataSet> lista_;
    QLatin1String chave_, pai_, descricao_, caminho_;
    QLatin1String campoChave_;
    qv::ui::TFieldDataLink link_{this};
    QFrame* popup_ = nullptr;
    QVector<No> nos_;
    QHash<qint64, int> indice_;
};
