/*
 * Builds an Office-style ribbon from actions and the tool buttons that show them. A tab holds
 * groups, a group makes one button for each entry added to it, and changes to the action
 * (visibility, enabled state, menu) reach the button through the action's changed signal. When a
 * tab is resized or shown it measures its groups and folds them from the right until they fit. The
 * tab bar, the page stack and the tab list are filled together, so one index serves all three. The
 * backstage view is a separate overlay that covers the window and follows its size until closed.
 */
#include "platform/ui/ribbon.h"

#include "platform/ui/pagestack.h"
#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLayout>
#include <QMenu>
#include <QPainter>
#include <QPainterPath>
#include <QTabBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWidgetAction>
#include <climits>

namespace qv::ui {

namespace {
const QColor kAccent(43, 87, 154); // the blue of the application button and backstage
const QColor kGroupCaption(102, 102, 102);
const QColor kLine(212, 212, 212);

// The button on screen follows its action (text, picture, enabled, visible).
void bind(QToolButton* b, QAction* a)
{
    // The default action hands the button its text, picture and enabled state but not its
    // visibility, which is therefore copied now and again on each change. The button is the
    // connection's context, so the connection ends with it.
    b->setDefaultAction(a);
    b->setVisible(a->isVisible());
    QObject::connect(a, &QAction::changed, b, [b, a] { b->setVisible(a->isVisible()); });
}

// A ribbon button never gets narrower than its caption (a layout short of room
// would otherwise elide the caption mid-word); large ones keep a common width.
class RibbonButton : public QToolButton {
public:
    RibbonButton(QWidget* parent, bool large) : QToolButton(parent), large_(large) { }
    QSize sizeHint() const override
    {
        QSize s = QToolButton::sizeHint();
        // A caption needing 40 pixels still gives a 58 wide button, while one needing 70 keeps its
        // 70.
        if (large_)
            s.setWidth(qMax(s.width(), 58));
        return s;
    }
    QSize minimumSizeHint() const override { return sizeHint(); }

private:
    bool large_;
};

// Makes the button for an entry but does not place it; placeLarge or placeSmall does that, except
// for the fold button, which SetCollapsed inserts itself.
QToolButton* makeButton(QWidget* parent, QAction* a, bool large)
{
    auto* b = new RibbonButton(parent, large);
    SetInternal(b);
    b->setAutoRaise(true);
    b->setObjectName(QStringLiteral("btn_") + a->objectName());
    if (large) {
        b->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
        b->setIconSize(QSize(32, 32));
        b->setFixedHeight(74);
        b->setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Fixed);
        // The button shows the icon text, so the line break goes there; text() stays on one line
        // for menus and tooltips. It is set before the action is attached, so the button starts
        // out with the wrapped caption.
        a->setIconText(WrapCaption(a->text(), QFontMetrics(b->font())));
    } else {
        b->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        b->setIconSize(QSize(16, 16));
        b->setFixedHeight(23);
        b->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    }
    b->setDefaultAction(a);
    // A sub-item has nothing to do but open its menu, so a click anywhere opens it. Other actions
    // with a menu keep their own click and get a separate arrow. The mode depends on the menu
    // present now, so a menu attached later needs the extra connection made in AddLargeButton.
    if (a->menu())
        b->setPopupMode(qobject_cast<TdxBarSubItem*>(a) ? QToolButton::InstantPopup : QToolButton::MenuButtonPopup);
    return b;
}

// Lays a widget's layouts out afresh (their cached hints included).
void invalidateAll(QLayout* l)
{
    // Recurses through nested layouts only; layouts belonging to child widgets are not reached.
    if (!l)
        return;
    l->invalidate();
    for (int i = 0; i < l->count(); ++i)
        if (QLayout* sub = l->itemAt(i)->layout())
            invalidateAll(sub);
}

// The owner can be an action, which cannot be a widget's parent, so the menu has no parent and its
// lifetime is tied to the owner through the destroyed signal instead.
QMenu* newMenu(QObject* owner)
{
    auto* m = new QMenu();
    SetInternal(m);
    m->setToolTipsVisible(true);
    QObject::connect(owner, &QObject::destroyed, m, &QObject::deleteLater);
    return m;
}
} // namespace

// --- entries -------------------------------------------------------------------

TdxBarItem::TdxBarItem(const QString& name, const QString& caption, QObject* parent) : QAction(caption, parent)
{
    setObjectName(name);
    // A change of caption or enabled state arrives here too, so the tooltip needs no separate call
    // from whoever changes the entry.
    connect(this, &QAction::changed, this, &TdxBarItem::updateToolTip);
}

void TdxBarItem::SetDisabledReason(const QString& reason)
{
    disabledReason_ = reason;
    updateToolTip();
}

void TdxBarItem::updateToolTip()
{
    // An entry "Print" disabled with the reason "No document" gets a two-line tip; once enabled it
    // is back to "Print", while the reason stays stored for the next time.
    QString tip = text();
    if (!isEnabled() && !disabledReason_.isEmpty())
        tip += QLatin1Char('\n') + disabledReason_;
    // setToolTip emits changed, which calls this method again. Comparing first ends that recursion
    // after one extra pass.
    if (toolTip() != tip)
        setToolTip(tip);
}

QMenu* TdxBarItem::DropDown()
{
    // Created on first use, so an entry without a drop-down has no menu. setMenu signals a change,
    // which a large button in a group uses to show its arrow.
    if (!dropDown_) {
        dropDown_ = newMenu(this);
        setMenu(dropDown_);
    }
    return dropDown_;
}

TdxBarItem* TdxBarItem::AddDropDownButton(const QString& name, const QString& caption, int tag)
{
    // The new entry is a child of this action, not of the menu; the menu only displays it.
    // AllItems depends on this because it does not look inside menus.
    auto* item = new TdxBarButton(name, caption, this);
    item->SetTag(tag);
    DropDown()->addAction(item);
    return item;
}

// Returns whether the action was triggered, so a caller can tell a refused click from one that
// went through.
bool TdxBarItem::Click()
{
    if (!isEnabled() || !isVisible())
        return false;
    trigger();
    return true;
}

TdxBarSubItem::TdxBarSubItem(const QString& name, const QString& caption, QObject* parent) : QAction(caption, parent)
{
    setObjectName(name);
    // Made at once, unlike the drop-down of a TdxBarItem, so the Add methods can use it without a
    // check and makeButton already finds a menu on the action.
    menu_ = newMenu(this);
    setMenu(menu_);
}

TdxBarSubItem::~TdxBarSubItem() = default;

TdxBarLargeButton* TdxBarSubItem::AddLargeButton(
    const QString& name, const QString& caption, int tag, const QIcon& icon)
{
    auto* item = new TdxBarLargeButton(name, caption, this);
    item->SetTag(tag);
    item->setIcon(icon);
    menu_->addAction(item);
    return item;
}

TdxBarButton* TdxBarSubItem::AddButton(const QString& name, const QString& caption, int tag, const QIcon& icon)
{
    auto* item = new TdxBarButton(name, caption, this);
    item->SetTag(tag);
    item->setIcon(icon);
    menu_->addAction(item);
    return item;
}

TdxBarSubItem* TdxBarSubItem::AddSubItem(const QString& name, const QString& caption, const QIcon& icon)
{
    auto* sub = new TdxBarSubItem(name, caption, this);
    sub->setIcon(icon);
    menu_->addAction(sub);
    return sub;
}

void TdxBarSubItem::AddSeparator(const QString& caption)
{
    // A widget action lets a styled label stand in the menu, and it takes ownership of that label.
    // Disabling it keeps the heading from being chosen like an entry.
    auto* wa = new QWidgetAction(menu_);
    auto* lbl = new QLabel(caption);
    lbl->setStyleSheet(QStringLiteral("QLabel { background: #eeeeee; color: #444444; font-weight: bold;"
                                      " padding: 3px 8px; border-bottom: 1px solid #d4d4d4; }"));
    wa->setDefaultWidget(lbl);
    wa->setEnabled(false);
    menu_->addAction(wa);
}

// --- group ---------------------------------------------------------------------

TdxBar::TdxBar(const QString& name, const QString& caption, QWidget* parent) : QFrame(parent)
{
    setObjectName(name);
    auto* lay = new QVBoxLayout(this);
    lay->setContentsMargins(4, 2, 4, 1);
    lay->setSpacing(0);
    // The buttons' row takes the spare height, which leaves the caption at the bottom of the
    // group.
    row_ = new QHBoxLayout();
    row_->setSpacing(2);
    row_->setContentsMargins(0, 0, 0, 0);
    lay->addLayout(row_, 1);
    auto* lbl = new QLabel(caption, this);
    SetInternal(lbl);
    // Caption() finds the label by this object name, so the two must change together.
    lbl->setObjectName(QStringLiteral("caption"));
    lbl->setAlignment(Qt::AlignCenter);
    QPalette p = lbl->palette();
    p.setColor(QPalette::WindowText, kGroupCaption);
    lbl->setPalette(p);
    QFont f = lbl->font();
    f.setPointSizeF(f.pointSizeF() * 0.9);
    lbl->setFont(f);
    lay->addWidget(lbl);
}

QString TdxBar::Caption() const
{
    auto* lbl = findChild<QLabel*>(QStringLiteral("caption"));
    return lbl ? lbl->text() : QString();
}

void TdxBar::updateButton(QToolButton* b)
{
    QAction* a = b->defaultAction();
    // A button shows only if its action is visible and the group is unfolded. Both conditions are
    // tested here, so an action that becomes visible while the group is folded does not bring its
    // button back.
    b->setVisible(a && a->isVisible() && !collapsed_);
}

void TdxBar::placeLarge(QToolButton* b)
{
    connect(b->defaultAction(), &QAction::changed, b, [this, b] { updateButton(b); });
    updateButton(b);
    // Ends the current column, so a small button added after this one starts a new column to its
    // right instead of joining one on its left.
    smallColumn_ = nullptr;
    row_->addWidget(b, 0, Qt::AlignTop);
    buttons_ << b;
}

void TdxBar::placeSmall(QToolButton* b)
{
    connect(b->defaultAction(), &QAction::changed, b, [this, b] { updateButton(b); });
    updateButton(b);
    // Columns hold three buttons: five small ones in a row give a column of three and one of two.
    // The count covers hidden buttons as well, so hiding an entry does not move the others to
    // another column.
    if (!smallColumn_ || smallInColumn_ >= 3) {
        smallColumn_ = new QVBoxLayout();
        smallColumn_->setSpacing(1);
        smallColumn_->setContentsMargins(0, 2, 0, 0);
        row_->addLayout(smallColumn_);
        smallInColumn_ = 0;
        // The stretch stays last in the column and pushes the buttons to the top.
        smallColumn_->addStretch(1);
    }
    // Inserts just before the stretch: with the stretch alone count() is 1 and the button goes to
    // index 0, the next one to index 1.
    smallColumn_->insertWidget(smallColumn_->count() - 1, b);
    ++smallInColumn_;
    buttons_ << b;
}

TdxBarLargeButton* TdxBar::AddLargeButton(const QString& name, const QString& caption, int tag, const QIcon& icon)
{
    auto* item = new TdxBarLargeButton(name, caption, this);
    item->SetTag(tag);
    // Without a picture of its own the entry gets a tile with letters from its caption, so it
    // still has something to show in the ribbon and in the fold menu.
    item->setIcon(icon.isNull() ? LetterIcon(caption, kAccent) : icon);
    QToolButton* b = makeButton(this, item, true);
    placeLarge(b);
    // A drop-down added later shows its arrow.
    connect(item, &QAction::changed, b, [b, item] {
        if (item->menu() && b->popupMode() != QToolButton::MenuButtonPopup)
            b->setPopupMode(QToolButton::MenuButtonPopup);
    });
    return item;
}

TdxBarButton* TdxBar::AddButton(const QString& name, const QString& caption, int tag, const QIcon& icon)
{
    auto* item = new TdxBarButton(name, caption, this);
    item->SetTag(tag);
    item->setIcon(icon.isNull() ? LetterIcon(caption, kAccent, 16) : icon);
    placeSmall(makeButton(this, item, false));
    return item;
}

TdxBarSubItem* TdxBar::AddSubItem(const QString& name, const QString& caption, const QIcon& icon, bool large)
{
    auto* sub = new TdxBarSubItem(name, caption, this);
    sub->setIcon(icon.isNull() ? LetterIcon(caption, kAccent, large ? 32 : 16) : icon);
    QToolButton* b = makeButton(this, sub, large);
    if (large)
        placeLarge(b);
    else
        placeSmall(b);
    return sub;
}

// Hints cached before a fold or a visibility change would give the old width, so they are dropped
// first. FitGroups relies on this, as it measures again straight after each fold.
int TdxBar::LayoutWidth() const
{
    invalidateAll(layout());
    return layout()->sizeHint().width();
}

// Takes the buttons as they are at the time of the call. SetCollapsed calls it once, on the first
// fold, and keeps the result, so a group should have its entries before then.
QMenu* TdxBar::buildCollapsedMenu()
{
    auto* m = newMenu(this);
    for (QToolButton* b : buttons_) {
        QAction* a = b->defaultAction();
        auto* item = qobject_cast<TdxBarItem*>(a);
        if (!item || !item->menu()) {
            // The same action object sits in both places, so its state and its triggering need no
            // copying.
            m->addAction(a); // a plain entry, or a sub-menu with its entries
            continue;
        }
        // A button with a drop-down: the button itself, then its drop-down entries.
        auto* self = new QAction(m);
        self->setObjectName(a->objectName() + QStringLiteral("_folded"));
        auto mirror = [self, a] {
            self->setText(a->text());
            self->setIcon(a->icon());
            self->setEnabled(a->isEnabled());
            self->setVisible(a->isVisible());
            self->setToolTip(a->toolTip());
        };
        mirror();
        connect(a, &QAction::changed, self, mirror);
        // Passes the choice on to the real action, so handlers connected to it run as they do for
        // its button.
        connect(self, &QAction::triggered, a, [a] { a->trigger(); });
        m->addAction(self);
        for (QAction* d : item->menu()->actions())
            m->addAction(d);
        m->addSeparator();
    }
    return m;
}

void TdxBar::SetCollapsed(bool on)
{
    if (on == collapsed_)
        return;
    // Must be set before the updateButton calls below, which read it.
    collapsed_ = on;
    // The fold button is built on the first fold and afterwards only shown or hidden. It is not
    // put in buttons_, so updateButton and ButtonFor leave it out.
    if (on && !collapsedButton_) {
        auto* all = new QAction(Caption(), this);
        SetInternal(all);
        all->setObjectName(objectName() + QStringLiteral("_grupo"));
        QIcon icon;
        // The folded group borrows the picture of its first entry that has one.
        for (QToolButton* b : buttons_)
            if (b->defaultAction() && !b->defaultAction()->icon().isNull()) {
                icon = b->defaultAction()->icon();
                break;
            }
        all->setIcon(icon);
        collapsedMenu_ = buildCollapsedMenu();
        all->setMenu(collapsedMenu_);
        collapsedButton_ = makeButton(this, all, true);
        // makeButton gives a plain action with a menu a separate arrow. This action does nothing
        // itself, so the whole button has to open the menu.
        collapsedButton_->setPopupMode(QToolButton::InstantPopup);
        row_->insertWidget(0, collapsedButton_, 0, Qt::AlignTop);
    }
    if (collapsedButton_)
        collapsedButton_->setVisible(on);
    for (QToolButton* b : buttons_)
        updateButton(b);
    invalidateAll(layout());
    updateGeometry();
}

// Finds buttons placed directly in the group. An entry inside a drop-down or sub-menu has none
// here and gives null.
QToolButton* TdxBar::ButtonFor(const QAction* item) const
{
    for (QToolButton* b : buttons_)
        if (b->defaultAction() == item)
            return b;
    return nullptr;
}

// --- tab -----------------------------------------------------------------------

TdxRibbonTab::TdxRibbonTab(const QString& name, const QString& caption, QWidget* parent)
    : QWidget(parent), caption_(caption)
{
    setObjectName(name);
    row_ = new QHBoxLayout(this);
    row_->setContentsMargins(4, 2, 4, 2);
    row_->setSpacing(0);
    // The stretch stays last in the row and keeps the groups at the left; AddGroup inserts before
    // it.
    row_->addStretch(1);
}

QSize TdxRibbonTab::minimumSizeHint() const
{
    // Groups fold rather than force the window wider.
    return QSize(0, QWidget::minimumSizeHint().height());
}

int TdxRibbonTab::neededWidth() const
{
    const QMargins m = row_->contentsMargins();
    int w = m.left() + m.right();
    for (int i = 0; i < row_->count(); ++i) {
        QWidget* c = row_->itemAt(i)->widget();
        // The stretch has no widget and is skipped. isHidden() is true only for widgets hidden
        // explicitly, so groups on a tab not yet on screen are still counted.
        if (!c || c->isHidden())
            continue;
        auto* g = qobject_cast<TdxBar*>(c);
        // The margins add 4 + 4, so groups of 200 and 150 need 358 plus the lines between them.
        w += g ? g->LayoutWidth() : c->sizeHint().width();
    }
    return w;
}

void TdxRibbonTab::FitGroups()
{
    if (fitting_ || groups_.isEmpty())
        return;
    // Folding changes geometry and could lead back here through a resize; the flag turns such a
    // nested call into a no-op.
    fitting_ = true;
    const int room = width();
    // Starts from all groups unfolded, so the result depends on the present width and not on
    // earlier folds, and groups open again when the tab grows.
    for (TdxBar* g : groups_)
        g->SetCollapsed(false);
    // Leaving the lines aside, groups of 300, 200 and 150 need 658. With 500 available the last
    // folds to, say, 70 (578), then the second (448), and the loop stops with the first still
    // open. If even that is not enough, all end up folded.
    for (int i = int(groups_.size()) - 1; i >= 0 && neededWidth() > room; --i)
        groups_[i]->SetCollapsed(true);
    invalidateAll(layout());
    // Applies the new layout now, while the flag is still set, rather than at a later event.
    layout()->activate();
    fitting_ = false;
}

void TdxRibbonTab::resizeEvent(QResizeEvent* e)
{
    QWidget::resizeEvent(e);
    FitGroups();
}

void TdxRibbonTab::showEvent(QShowEvent* e)
{
    QWidget::showEvent(e);
    // Entries can be added or hidden without a resize, so the fit is worked out again whenever the
    // tab comes into view.
    FitGroups();
}

TdxBar* TdxRibbonTab::AddGroup(const QString& name, const QString& caption)
{
    auto* g = new TdxBar(name, caption, this);
    // A line goes before each group but the first, so none stands at the left edge. Line and group
    // are both inserted ahead of the trailing stretch.
    if (!groups_.isEmpty()) {
        auto* line = new QFrame(this);
        SetInternal(line);
        line->setFrameShape(QFrame::VLine);
        line->setFixedWidth(1);
        QPalette p = line->palette();
        p.setColor(QPalette::WindowText, kLine);
        line->setPalette(p);
        row_->insertWidget(row_->count() - 1, line);
    }
    row_->insertWidget(row_->count() - 1, g);
    groups_ << g;
    return g;
}

// --- backstage -------------------------------------------------------------------

TdxRibbonBackstageView::TdxRibbonBackstageView(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("dxRibbonBackstageView"));
    setAutoFillBackground(true);
    QPalette p = palette();
    p.setColor(QPalette::Window, Qt::white);
    setPalette(p);
    auto* lay = new QHBoxLayout(this);
    lay->setContentsMargins(0, 0, 0, 0);
    lay->setSpacing(0);
    auto* left = new QWidget(this);
    SetInternal(left);
    left->setObjectName(QStringLiteral("backstageEntries"));
    left->setFixedWidth(190);
    // The focus rule swaps 18 pixels of left padding for a 4 pixel border and 14 of padding, so
    // the text does not shift when focus moves. The rules match by object name, including "sep",
    // which AddItem gives its lines.
    left->setStyleSheet(QStringLiteral(
        "#backstageEntries { background: #2b579a; }"
        "#backstageEntries QToolButton { color: white; border: none; text-align: left; padding: 8px 18px;"
        " font-size: 11pt; background: transparent; }"
        "#backstageEntries QToolButton:hover { background: #3e6db5; }"
        "#backstageEntries QToolButton:focus { background: #3e6db5; border-left: 4px solid white; padding-left: 14px; }"
        "#backstageEntries QToolButton:disabled { color: #9fb5d9; }"
        "#backstageEntries QFrame#sep { background: #5a7fbd; max-height: 1px; margin: 6px 14px; }"));
    entries_ = new QVBoxLayout(left);
    entries_->setContentsMargins(0, 8, 0, 8);
    entries_->setSpacing(0);
    auto* back = new QToolButton(left);
    back->setText(QStringLiteral("\u2190"));
    back->setToolTip(QStringLiteral("Voltar"));
    QFont bf = back->font();
    bf.setPointSizeF(bf.pointSizeF() * 1.8);
    back->setFont(bf);
    connect(back, &QToolButton::clicked, this, &TdxRibbonBackstageView::HideView);
    entries_->addWidget(back, 0, Qt::AlignLeft);
    // Keeps the entries at the top; AddItem inserts ahead of it.
    entries_->addStretch(1);
    lay->addWidget(left);
    content_ = new QWidget(this);
    content_->setObjectName(QStringLiteral("backstageContent"));
    lay->addWidget(content_, 1);
    // Stays hidden until ShowOver gives it a window to cover.
    hide();
}

TdxBarButton* TdxRibbonBackstageView::AddItem(const QString& name, const QString& caption, bool separatorBefore)
{
    QWidget* left = entries_->parentWidget();
    if (separatorBefore) {
        auto* sep = new QFrame(left);
        sep->setObjectName(QStringLiteral("sep"));
        sep->setFrameShape(QFrame::HLine);
        entries_->insertWidget(entries_->count() - 1, sep);
        // The line goes with the entry after it.
        auto* holder = sep;
        auto* item = new TdxBarButton(name, caption, this);
        // Hiding the entry hides its line too, so no line is left with nothing below it.
        connect(item, &QAction::changed, holder, [holder, item] { holder->setVisible(item->isVisible()); });
        auto* b = new QToolButton(left);
        b->setToolButtonStyle(Qt::ToolButtonTextOnly);
        b->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        bind(b, item);
        connect(b, &QToolButton::triggered, this, [this] { HideView(); });
        entries_->insertWidget(entries_->count() - 1, b);
        items_ << item;
        return item;
    }
    auto* item = new TdxBarButton(name, caption, this);
    auto* b = new QToolButton(left);
    b->setToolButtonStyle(Qt::ToolButtonTextOnly);
    b->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    bind(b, item);
    // Choosing the entry closes the view. This is connected per button, so the entry's own
    // handlers need not do it.
    connect(b, &QToolButton::triggered, this, [this] { HideView(); });
    entries_->insertWidget(entries_->count() - 1, b);
    items_ << item;
    return item;
}

void TdxRibbonBackstageView::ShowOver(QWidget* window)
{
    // The resize filter is moved only when the window changes, so showing the view repeatedly over
    // the same window does not reparent it again.
    if (window_ != window) {
        if (window_)
            window_->removeEventFilter(this);
        window_ = window;
        setParent(window);
        window->installEventFilter(this);
    }
    // Set on each showing, since the filter ignores resizes while the view is hidden.
    setGeometry(window->rect());
    raise();
    show();
    // With the focus in the view, Escape reaches keyPressEvent.
    setFocus();
}

void TdxRibbonBackstageView::HideView()
{
    // closed() is emitted only when a visible view goes away, so a second call stays silent.
    if (isVisible()) {
        hide();
        emit closed();
    }
}

bool TdxRibbonBackstageView::eventFilter(QObject* o, QEvent* e)
{
    if (o == window_ && e->type() == QEvent::Resize && isVisible())
        setGeometry(window_->rect());
    // The resize is only observed; the event still goes on to the window.
    return QWidget::eventFilter(o, e);
}

void TdxRibbonBackstageView::keyPressEvent(QKeyEvent* e)
{
    // Keys an entry button does not use travel up to this parent, so Escape also works while an
    // entry has the focus.
    if (e->key() == Qt::Key_Escape) {
        HideView();
        return;
    }
    QWidget::keyPressEvent(e);
}

// --- ribbon --------------------------------------------------------------------

TdxRibbon::TdxRibbon(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("dxRibbon1"));
    setAutoFillBackground(true);
    QPalette p = palette();
    p.setColor(QPalette::Window, Qt::white);
    setPalette(p);
    auto* lay = new QVBoxLayout(this);
    lay->setContentsMargins(0, 0, 0, 0);
    lay->setSpacing(0);
    auto* top = new QHBoxLayout();
    top->setContentsMargins(0, 0, 0, 0);
    top->setSpacing(0);
    appButton_ = new QToolButton(this);
    SetInternal(appButton_);
    appButton_->setText(QStringLiteral("Opções"));
    appButton_->setObjectName(QStringLiteral("applicationButton"));
    // The focus rule adds a 2 pixel border and takes 2 off the padding on each side (4 to 2, 16 to
    // 14), so the button keeps its size.
    appButton_->setStyleSheet(
        QStringLiteral("QToolButton { background: #2b579a; color: white; border: none; padding: 4px 16px; }"
                       "QToolButton:hover { background: #3e6db5; }"
                       "QToolButton:focus { background: #1e4380; border: 2px solid white; padding: 2px 14px; }"));
    top->addWidget(appButton_);
    tabs_ = new QTabBar(this);
    SetInternal(tabs_);
    tabs_->setDrawBase(false);
    tabs_->setExpanding(false);
    tabs_->setStyleSheet(QStringLiteral(
        "QTabBar::tab { padding: 4px 12px; border: 1px solid transparent; background: white; color: #444; }"
        "QTabBar::tab:selected { border: 1px solid #d4d4d4; border-bottom-color: white; color: #2b579a; }"
        "QTabBar::tab:hover:!selected { color: #2b579a; }"));
    top->addWidget(tabs_, 1);
    lay->addLayout(top);
    pages_ = new TPageStack(this);
    SetInternal(pages_, false);
    pages_->setObjectName(QStringLiteral("ribbonPages"));
    pages_->setStyleSheet(QStringLiteral(
        "#ribbonPages { border-top: 1px solid #d4d4d4; border-bottom: 1px solid #d4d4d4; background: white; }"
        "QToolButton { color: #262626; }"
        "QToolButton:hover { background: #e1ebf7; border: 1px solid #c5d7ee; }"
        "QToolButton:focus { background: #e1ebf7; border: 2px solid #2b579a; border-radius: 3px; }"
        "QToolButton:disabled { color: #a6a6a6; }"));
    pages_->setFixedHeight(100);
    lay->addWidget(pages_);
    // The tab bar is the one place where the choice is made; the page stack follows its signal.
    // Calling the stack directly would leave the two out of step.
    connect(tabs_, &QTabBar::currentChanged, pages_, &TPageStack::setCurrentIndex);
    backstage_ = new TdxRibbonBackstageView(this);
    connect(appButton_, &QToolButton::clicked, this, &TdxRibbon::ShowBackstage);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

TdxRibbonTab* TdxRibbon::AddTab(const QString& name, const QString& caption)
{
    auto* t = new TdxRibbonTab(name, caption, pages_);
    // Page, tab and list entry are appended in the same call and so share an index, on which the
    // tab methods below depend.
    pages_->addWidget(t);
    tabs_->addTab(caption);
    tabList_ << t;
    return t;
}

int TdxRibbon::TabCount() const
{
    return tabList_.size();
}
TdxRibbonTab* TdxRibbon::Tab(int i) const
{
    return tabList_.value(i);
}
TdxRibbonTab* TdxRibbon::ActiveTab() const
{
    // Without any tab the current index is -1, for which value() returns null.
    return tabList_.value(tabs_->currentIndex());
}

void TdxRibbon::SetActiveTab(TdxRibbonTab* tab)
{
    const int i = tabList_.indexOf(tab);
    // The page changes through the currentChanged connection. A tab that is not in this ribbon is
    // ignored.
    if (i >= 0)
        tabs_->setCurrentIndex(i);
}

void TdxRibbon::SetTabVisible(TdxRibbonTab* tab, bool visible)
{
    const int i = tabList_.indexOf(tab);
    // A hidden tab keeps its index, so the indexes of the tabs, pages and list still agree.
    if (i >= 0)
        tabs_->setTabVisible(i, visible);
}

bool TdxRibbon::TabVisible(TdxRibbonTab* tab) const
{
    const int i = tabList_.indexOf(tab);
    return i >= 0 && tabs_->isTabVisible(i);
}

QString TdxRibbon::ApplicationButtonText() const
{
    return appButton_->text();
}
void TdxRibbon::SetApplicationButtonText(const QString& t)
{
    appButton_->setText(t);
}

void TdxRibbon::ShowBackstage()
{
    backstage_->ShowOver(window());
}

QList<QAction*> TdxRibbon::AllItems() const
{
    QList<QAction*> out;
    // Visits each object before its children, so a sub-menu comes ahead of its own entries. Only
    // the two entry types are collected, which leaves out helpers such as the fold button's
    // action.
    std::function<void(QObject*)> collect = [&](QObject* o) {
        for (QObject* c : o->children()) {
            if (auto* a = qobject_cast<QAction*>(c);
                a && (qobject_cast<TdxBarItem*>(a) || qobject_cast<TdxBarSubItem*>(a)))
                out << a;
            // Menus only display entries owned by groups or other actions, so they are not
            // searched.
            if (!qobject_cast<QMenu*>(c))
                collect(c);
        }
    };
    collect(const_cast<TdxRibbon*>(this));
    return out;
}

QString WrapCaption(const QString& caption, const QFontMetrics& fm, int maxWidth)
{
    const QStringList words = caption.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    // A single word, or a caption that fits, is returned exactly as given.
    if (words.size() < 2 || fm.horizontalAdvance(caption) <= maxWidth)
        return caption;
    QString best;
    int bestWidth = INT_MAX;
    for (int k = 1; k < words.size(); ++k) {
        const QString a = words.mid(0, k).join(QLatin1Char(' '));
        const QString b = words.mid(k).join(QLatin1Char(' '));
        // The wider line decides. For "Save As Template", lines of 30 and 75 pixels count as 75,
        // and "Save As" over "Template" with 50 and 58 counts as 58 and wins. On a tie the earlier
        // split stays. The result can still exceed maxWidth, as there are never more than two
        // lines.
        const int w = qMax(fm.horizontalAdvance(a), fm.horizontalAdvance(b));
        if (w < bestWidth) {
            bestWidth = w;
            best = a + QLatin1Char('\n') + b;
        }
    }
    return best;
}

QIcon LetterIcon(const QString& caption, const QColor& color, int size)
{
    QString letters;
    for (const QString& w : caption.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        // Words of one or two characters are passed over: "Open in Browser" gives "OB".
        if (w.size() > 2 && w.front().isLetterOrNumber())
            letters += w.front().toUpper();
        if (letters.size() == 2)
            break;
    }
    // A caption of short words only, such as "Go", falls back to its first character. An empty
    // caption leaves the tile blank.
    if (letters.isEmpty() && !caption.isEmpty())
        letters = caption.left(1).toUpper();
    QPixmap pm(size, size);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    path.addRoundedRect(QRectF(1, 1, size - 2, size - 2), size / 6.0, size / 6.0);
    p.fillPath(path, color);
    p.setPen(Qt::white);
    QFont f;
    f.setBold(true);
    // A size of 32 gives 32 * 2 / 5 = 12 pixels. Tiles up to 16 use 9 and draw a single letter, as
    // two would be cramped.
    f.setPixelSize(size <= 16 ? 9 : size * 2 / 5);
    p.setFont(f);
    p.drawText(QRect(0, 0, size, size), Qt::AlignCenter, size <= 16 ? letters.left(1) : letters);
    return QIcon(pm);
}

} // namespace qv::ui

#include "moc_ribbon.cpp"
