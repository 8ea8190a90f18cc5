/*
 * Lets the user pick a parent for a row from a tree in a popup, and shows the chosen parent's path
 * in a read-only box. The list dataset is read into nos_, with indice_ mapping each code to its
 * position there, and the tree, the path and the cycle test work on that copy. A choice goes
 * through link_ into the parent field, and OnChange is emitted after it. SetLista should come
 * before SetDataSource, whose first display already looks for the path. Code 0 means no parent.
 */
#include "finance/comum/arvorelookup.h"

#include "platform/data/dataset.h"

#include <QApplication>
#include <QFrame>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QScreen>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

using qv::data::TClientDataSet;

namespace {

// The list's rows are few (a customer's categories): the walk up a parent chain
// stops after this many steps, so that a cycle stored by an older client ends.
constexpr int kProfundidadeMaxima = 200;

} // namespace

TArvoreLookup::TArvoreLookup(QWidget* parent, const char* nome) : QWidget(parent)
{
    const QString n = QLatin1String(nome);
    setObjectName(QStringLiteral("lcb") + n);
    auto* lay = new QHBoxLayout(this);
    lay->setContentsMargins(0, 0, 0, 0);
    lay->setSpacing(2);
    edtCaminho = new QLineEdit(this);
    edtCaminho->setObjectName(QStringLiteral("edt") + n);
    edtCaminho->setReadOnly(true);
    edtCaminho->setPlaceholderText(QStringLiteral("(nenhum)"));
    edtCaminho->installEventFilter(this);
    btnAbre = new QToolButton(this);
    btnAbre->setObjectName(QStringLiteral("btn") + n);
    btnAbre->setArrowType(Qt::DownArrow);
    btnAbre->setToolTip(QStringLiteral("Escolher (F4)"));
    // The buttons take no focus, so the keyboard stays with the path box, whose keys eventFilter
    // handles.
    btnAbre->setFocusPolicy(Qt::NoFocus);
    btnLimpa = new QToolButton(this);
    btnLimpa->setObjectName(QStringLiteral("btnLimpa") + n);
    btnLimpa->setText(QStringLiteral("Limpar"));
    btnLimpa->setToolTip(QStringLiteral("Sem pai: na raiz"));
    btnLimpa->setFocusPolicy(Qt::NoFocus);
    lay->addWidget(edtCaminho, 1);
    lay->addWidget(btnAbre);
    lay->addWidget(btnLimpa);
    setFocusProxy(edtCaminho);

    // A Qt::Popup window closes by itself when the user clicks outside it.
    popup_ = new QFrame(this, Qt::Popup);
    popup_->setObjectName(QStringLiteral("pop") + n);
    popup_->setFrameShape(QFrame::StyledPanel);
    auto* lp = new QVBoxLayout(popup_);
    lp->setContentsMargins(1, 1, 1, 1);
    arvore = new QTreeWidget(popup_);
    arvore->setObjectName(QStringLiteral("arv") + n);
    arvore->setHeaderHidden(true);
    arvore->setColumnCount(1);
    arvore->header()->setStretchLastSection(true);
    arvore->installEventFilter(this);
    lp->addWidget(arvore);

    connect(btnAbre, &QToolButton::clicked, this, &TArvoreLookup::Abre);
    connect(btnLimpa, &QToolButton::clicked, this, &TArvoreLookup::Limpa);
    connect(arvore, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem* i) { toma(i); });
    link_.OnDataChange = [this] { mostraCampo(); };
    // The buttons follow the dataset's state: they are enabled while the field may be changed. The
    // path box needs no switching because it is read-only.
    link_.OnStateChange = [this] {
        const bool pode = link_.CanModify();
        btnAbre->setEnabled(pode);
        btnLimpa->setEnabled(pode);
    };
}

TArvoreLookup::~TArvoreLookup() = default;

void TArvoreLookup::SetLista(
    TClientDataSet* lista, QLatin1String chave, QLatin1String pai, QLatin1String descricao, QLatin1String caminho)
{
    lista_ = lista;
    chave_ = chave;
    pai_ = pai;
    descricao_ = descricao;
    caminho_ = caminho;
}

void TArvoreLookup::SetDataSource(qv::data::TDataSource* fonte, QLatin1String campoPai, QLatin1String campoChave)
{
    campoChave_ = campoChave;
    link_.SetDataSource(fonte);
    link_.SetFieldName(campoPai);
    setProperty("DataField", QString(campoPai));
    mostraCampo();
}

// Copies the list into memory, starting from empty, so a closed or unset list leaves no nodes. If
// a code occurs twice, indice_ points to the later row.
void TArvoreLookup::leLista()
{
    nos_.clear();
    indice_.clear();
    if (!lista_ || !lista_->Active())
        return;
    // The rows read without moving the list's cursor.
    const int atual = lista_->RecNo();
    lista_->DisableControls();
    for (lista_->First(); !lista_->Eof(); lista_->Next()) {
        No no;
        no.codigo = lista_->FieldByName(chave_)->AsLargeInt();
        no.pai = lista_->FieldByName(pai_)->AsLargeInt();
        no.descricao = lista_->FieldByName(descricao_)->AsString();
        no.caminho = lista_->FieldByName(caminho_)->AsString();
        indice_.insert(no.codigo, int(nos_.size()));
        nos_.append(no);
    }
    // The cursor goes back before the controls are enabled again, so bound controls do not follow
    // the walk. An empty list has no record to return to.
    if (atual > 0)
        lista_->SetRecNo(atual);
    lista_->EnableControls();
}

qint64 TArvoreLookup::Pai() const
{
    const qv::data::TField* f = link_.Field();
    return f ? f->AsLargeInt() : 0;
}

// The code of the row being edited, or 0 when it cannot be told. With 0 no node is blocked in the
// tree, since Ciclo answers false for it.
qint64 TArvoreLookup::proprio() const
{
    const auto* fonte = link_.DataSource();
    TClientDataSet* ds = fonte ? fonte->DataSet() : nullptr;
    if (!ds || !ds->Active() || ds->IsEmpty() || campoChave_.isEmpty())
        return 0;
    return ds->FieldByName(campoChave_)->AsLargeInt();
}

// Tells whether giving proprioCodigo this parent would close a loop. If 3 lies under 2 and 2 under
// 1, Ciclo(1, 3) walks 3, 2, 1 and returns true, while Ciclo(3, 1) ends at the root and returns
// false.
bool TArvoreLookup::Ciclo(qint64 proprioCodigo, qint64 pai) const
{
    if (pai <= 0 || proprioCodigo <= 0)
        return false;
    if (pai == proprioCodigo)
        return true;
    // Up from the parent: reaching the row means the parent lies below it.
    QSet<qint64> vistos;
    qint64 c = pai;
    // The visited set ends a loop that does not contain the row: if 5 and 6 are each other's
    // parent and the question is about 1, the walk goes 5, 6 and stops at the second 5.
    for (int passo = 0; passo < kProfundidadeMaxima && c > 0 && !vistos.contains(c); ++passo) {
        if (c == proprioCodigo)
            return true;
        vistos.insert(c);
        const auto it = indice_.constFind(c);
        if (it == indice_.constEnd())
            return false;
        c = nos_[*it].pai;
    }
    return false;
}

// Falls back to the description when the row has no stored path. An empty result means that the
// code is not in the list, or that both texts are empty.
QString TArvoreLookup::Caminho(qint64 codigo) const
{
    const auto it = indice_.constFind(codigo);
    if (it == indice_.constEnd())
        return QString();
    const No& no = nos_[*it];
    return no.caminho.isEmpty() ? no.descricao : no.caminho;
}

void TArvoreLookup::mostraCampo()
{
    // Later calls use the copy already in memory; opening the tree reads the list afresh.
    if (nos_.isEmpty())
        leLista();
    const qint64 pai = Pai();
    if (pai <= 0) {
        edtCaminho->clear();
        return;
    }
    const QString caminho = Caminho(pai);
    // A parent without a path text is shown by its number, for instance "42", so that the field
    // does not look empty.
    edtCaminho->setText(caminho.isEmpty() ? QString::number(pai) : caminho);
}

// Rebuilds the tree from a fresh reading of the list. All items are created before any is
// attached, because a child may come before its parent in the list.
void TArvoreLookup::montaArvore()
{
    leLista();
    arvore->clear();
    const qint64 eu = proprio();
    QHash<qint64, QTreeWidgetItem*> itens;
    for (const No& no : nos_) {
        auto* item = new QTreeWidgetItem(QStringList{no.descricao});
        item->setData(0, Qt::UserRole, no.codigo);
        item->setToolTip(0, no.caminho);
        itens.insert(no.codigo, item);
    }
    // Under its parent when the parent is in the list and no cycle leads back
    // to it; at the root otherwise.
    for (const No& no : nos_) {
        QTreeWidgetItem* item = itens.value(no.codigo);
        QTreeWidgetItem* pai = no.pai > 0 && no.pai != no.codigo ? itens.value(no.pai) : nullptr;
        // If 5 and 6 are each other's parent, both go to the root; attached to each other they
        // would hang outside the tree and not be seen. A row 7 under 5 is not part of the loop and
        // stays under 5.
        if (pai && Ciclo(no.codigo, no.pai))
            pai = nullptr;
        if (pai)
            pai->addChild(item);
        else
            arvore->addTopLevelItem(item);
    }
    // The row itself and what lies below it cannot be chosen.
    for (const No& no : nos_)
        if (eu > 0 && Ciclo(eu, no.codigo)) {
            // Here the test is asked the other way round: it is true for the edited row and for
            // each node that has it among its ancestors.
            QTreeWidgetItem* item = itens.value(no.codigo);
            item->setFlags(item->flags() & ~(Qt::ItemIsSelectable | Qt::ItemIsEnabled));
            item->setToolTip(0, QStringLiteral("Não pode ser pai do próprio registro"));
        }
    arvore->expandAll();
    if (QTreeWidgetItem* atual = itens.value(Pai()))
        arvore->setCurrentItem(atual);
}

void TArvoreLookup::Abre()
{
    if (!link_.CanModify())
        return;
    montaArvore();
    // The popup is a window of its own, so the lower left corner of the box is converted to screen
    // coordinates.
    const QPoint em = edtCaminho->mapToGlobal(QPoint(0, edtCaminho->height()));
    popup_->resize(qMax(width(), 320), 280);
    popup_->move(em);
    popup_->show();
    arvore->setFocus(Qt::PopupFocusReason);
}

// Takes an item as the new parent, from a click, from Enter or from Escolhe. A null or blocked
// item is ignored and the popup stays open. If the link refuses to edit, the popup closes and the
// field keeps its value.
void TArvoreLookup::toma(QTreeWidgetItem* item)
{
    if (!item || !(item->flags() & Qt::ItemIsEnabled))
        return;
    popup_->hide();
    const qint64 codigo = item->data(0, Qt::UserRole).toLongLong();
    if (!link_.Edit())
        return;
    if (qv::data::TField* f = link_.Field())
        f->SetAsLargeInt(codigo);
    mostraCampo();
    emit OnChange();
    edtCaminho->setFocus(Qt::OtherFocusReason);
}

// Chooses by code without showing the popup. The tree is built first so that the same blocking
// applies: a code that is absent or disabled gives false.
bool TArvoreLookup::Escolhe(qint64 codigo)
{
    montaArvore();
    for (QTreeWidgetItemIterator it(arvore); *it; ++it)
        if ((*it)->data(0, Qt::UserRole).toLongLong() == codigo) {
            if (!((*it)->flags() & Qt::ItemIsEnabled))
                return false;
            toma(*it);
            return true;
        }
    return false;
}

void TArvoreLookup::Limpa()
{
    if (!link_.Edit())
        return;
    // Writes 0 and not null; mostraCampo shows it as an empty box.
    if (qv::data::TField* f = link_.Field())
        f->SetAsInteger(0);
    mostraCampo();
    emit OnChange();
}

bool TArvoreLookup::eventFilter(QObject* o, QEvent* e)
{
    // Returning true consumes the key, so neither the box nor the tree handles it a second time.
    // Other keys go on to the base class.
    if (e->type() == QEvent::KeyPress) {
        auto* k = static_cast<QKeyEvent*>(e);
        if (o == edtCaminho
            && (k->key() == Qt::Key_F4 || (k->key() == Qt::Key_Down && (k->modifiers() & Qt::AltModifier)))) {
            Abre();
            return true;
        }
        if (o == edtCaminho && k->key() == Qt::Key_Delete) {
            Limpa();
            return true;
        }
        if (o == arvore && (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter)) {
            // There may be no current item, which toma ignores.
            toma(arvore->currentItem());
            return true;
        }
        if (o == arvore && k->key() == Qt::Key_Escape) {
            popup_->hide();
            // Escape hands the focus back to the path box, as a choice does, and leaves the field
            // untouched.
            edtCaminho->setFocus(Qt::OtherFocusReason);
            return true;
        }
    }
    return QWidget::eventFilter(o, e);
}

#include "moc_arvorelookup.cpp"
