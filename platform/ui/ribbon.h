#pragma once
// The main window's ribbon: tabs holding groups of large and small buttons,
// drop-down buttons, sub-menus with captioned separators, and the backstage view
// opened by the application button.
//
// Every entry is an action (TdxBarLargeButton, TdxBarButton, TdxBarSubItem) that
// carries its tag; the buttons on screen only show them, so gating an entry is
// enabling or hiding its action wherever it appears. The actions are children of
// the group or sub-menu they were added to, in creation order, so a walk over the
// window's components meets them as a walk over the VCL form's did.

#include "platform/ui/vcl.h"

#include <QAction>
#include <QFontMetrics>
#include <QFrame>
#include <QIcon>
#include <QWidget>

class QBoxLayout;
class QHBoxLayout;
class QMenu;
class QTabBar;
class QToolButton;
class QVBoxLayout;

namespace qv::ui {

class TPageStack;

class TdxBarSubItem;

// An entry: a large or a small button.
class TdxBarItem : public QAction {
    Q_OBJECT
public:
    TdxBarItem(const QString& name, const QString& caption, QObject* parent);
    int Tag() const { return qv::ui::Tag(this); }
    void SetTag(int t) { qv::ui::SetTag(this, t); }
    // A drop-down menu of small buttons (large buttons).
    QMenu* DropDown();
    TdxBarItem* AddDropDownButton(const QString& name, const QString& caption, int tag = 0);
    // Clicks it when enabled and visible (what a user's click does).
    bool Click();
    // Why the entry is disabled, shown in its tooltip while it is (empty: no
    // reason known, the tooltip is the caption alone).
    void SetDisabledReason(const QString& reason);
    QString DisabledReason() const { return disabledReason_; }

private:
    void updateToolTip();
    QMenu* dropDown_ = nullptr;
    QString disabledReason_;
};

class TdxBarLargeButton : public TdxBarItem {
    Q_OBJECT
public:
    using TdxBarItem::TdxBarItem;
};

class TdxBarButton : public TdxBarItem {
    Q_OBJECT
public:
    using TdxBarItem::TdxBarItem;
};

// A sub-menu: buttons, captioned separators and further sub-menus.
class TdxBarSubItem : public QAction {
    Q_OBJECT
public:
    TdxBarSubItem(const QString& name, const QString& caption, QObject* parent);
    ~TdxBarSubItem() override;
    QMenu* Menu() const { return menu_; }
    TdxBarLargeButton* AddLargeButton(
        const QString& name, const QString& caption, int tag = 0, const QIcon& icon = QIcon());
    TdxBarButton* AddButton(const QString& name, const QString& caption, int tag = 0, const QIcon& icon = QIcon());
    TdxBarSubItem* AddSubItem(const QString& name, const QString& caption, const QIcon& icon = QIcon());
    void AddSeparator(const QString& caption);

private:
    QMenu* menu_ = nullptr;
};

// A group (the component pack's bar) of one tab.
class TdxBar : public QFrame {
    Q_OBJECT
public:
    TdxBar(const QString& name, const QString& caption, QWidget* parent);
    TdxBarLargeButton* AddLargeButton(
        const QString& name, const QString& caption, int tag = 0, const QIcon& icon = QIcon());
    TdxBarButton* AddButton(const QString& name, const QString& caption, int tag = 0, const QIcon& icon = QIcon());
    TdxBarSubItem* AddSubItem(
        const QString& name, const QString& caption, const QIcon& icon = QIcon(), bool large = true);
    QString Caption() const;
    QToolButton* ButtonFor(const QAction* item) const;
    QList<QToolButton*> Buttons() const { return buttons_; }
    // A group too wide for its tab folds into one large button whose drop-down
    // holds the group's entries.
    bool Collapsed() const { return collapsed_; }
    void SetCollapsed(bool on);
    QToolButton* CollapsedButton() const { return collapsedButton_; }
    // The width the group takes laid out as it is now.
    int LayoutWidth() const;

private:
    void placeLarge(QToolButton* b);
    void placeSmall(QToolButton* b);
    void updateButton(QToolButton* b);
    QMenu* buildCollapsedMenu();
    QHBoxLayout* row_ = nullptr;
    QVBoxLayout* smallColumn_ = nullptr;
    int smallInColumn_ = 0;
    QList<QToolButton*> buttons_;
    bool collapsed_ = false;
    QToolButton* collapsedButton_ = nullptr;
    QMenu* collapsedMenu_ = nullptr;
};

class TdxRibbonTab : public QWidget {
    Q_OBJECT
public:
    TdxRibbonTab(const QString& name, const QString& caption, QWidget* parent);
    TdxBar* AddGroup(const QString& name, const QString& caption);
    QString Caption() const { return caption_; }
    QList<TdxBar*> Groups() const { return groups_; }
    // Folds groups, from the last one back, until the tab fits its width; all
    // unfold again when there is room.
    void FitGroups();
    QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* e) override;
    void showEvent(QShowEvent* e) override;

private:
    int neededWidth() const;
    QString caption_;
    QHBoxLayout* row_ = nullptr;
    QList<TdxBar*> groups_;
    bool fitting_ = false;
};

// The backstage view: a full-window page with the entries down its left side.
class TdxRibbonBackstageView : public QWidget {
    Q_OBJECT
public:
    explicit TdxRibbonBackstageView(QWidget* parent);
    TdxBarButton* AddItem(const QString& name, const QString& caption, bool separatorBefore = false);
    QList<TdxBarButton*> Items() const { return items_; }
    void ShowOver(QWidget* window);
    void HideView();
    // The area right of the entries, for what an entry shows inside.
    QWidget* Content() const { return content_; }
signals:
    void closed();

protected:
    bool eventFilter(QObject* o, QEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;

private:
    QVBoxLayout* entries_ = nullptr;
    QWidget* content_ = nullptr;
    QList<TdxBarButton*> items_;
    QWidget* window_ = nullptr;
};

class TdxRibbon : public QWidget {
    Q_OBJECT
public:
    explicit TdxRibbon(QWidget* parent = nullptr);
    TdxRibbonTab* AddTab(const QString& name, const QString& caption);
    int TabCount() const;
    TdxRibbonTab* Tab(int i) const;
    TdxRibbonTab* ActiveTab() const;
    void SetActiveTab(TdxRibbonTab* tab);
    // Context tabs come and go with the selection.
    void SetTabVisible(TdxRibbonTab* tab, bool visible);
    bool TabVisible(TdxRibbonTab* tab) const;
    QString ApplicationButtonText() const;
    void SetApplicationButtonText(const QString& t);
    QToolButton* ApplicationButton() const { return appButton_; }
    TdxRibbonBackstageView* Backstage() const { return backstage_; }
    void ShowBackstage();
    // All entries of the ribbon in creation order (tabs, groups, sub-menus,
    // drop-downs and the backstage).
    QList<QAction*> AllItems() const;

private:
    QTabBar* tabs_ = nullptr;
    TPageStack* pages_ = nullptr;
    QToolButton* appButton_ = nullptr;
    TdxRibbonBackstageView* backstage_ = nullptr;
    QList<TdxRibbonTab*> tabList_;
};

// A placeholder picture for entries without an image of their own: the first
// letters of the caption on a coloured tile.
QIcon LetterIcon(const QString& caption, const QColor& color, int size = 32);

// The caption of a large button as ribbons show it: a caption of several words
// wider than maxWidth is split at the space that gives the narrowest two lines;
// a word is never split.
QString WrapCaption(const QString& caption, const QFontMetrics& fm, int maxWidth = 64);

} // namespace qv::ui
