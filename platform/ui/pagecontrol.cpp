/*
 * Keeps a list of pages, shows one of them in a stack and mirrors those with a visible tab in a
 * tab bar. The list holds the order, and the active index counts hidden pages too, so a tab's
 * position can differ from its page's index; each tab therefore carries a pointer to its page. A
 * choice made on the bar goes through SelectPageByUser and CanChange, while code sets the page
 * directly without that check. Wizard pages add a row of buttons whose handler validates the page
 * before going forward or finishing, then moves the control or closes the window.
 */
#include "platform/ui/pagecontrol.h"
#include "platform/ui/style.h"

#include "platform/ui/dialogs.h"
#include "platform/ui/validador.h"

#include "platform/ui/pagestack.h"
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QResizeEvent>
#include <QStyleOptionTab>
#include <QStylePainter>
#include <QVBoxLayout>

namespace qv::ui {

// The tab bar: a click (or arrow key) on another tab asks the page control.
class TPageControl::Bar : public QTabBar {
public:
    explicit Bar(TPageControl* pc) : QTabBar(pc), pc_(pc)
    {
        setDrawBase(true);
        setExpanding(false);
        setUsesScrollButtons(true);
    }
    TTabSheet* pageAt(int barIndex) const
    {
        return barIndex < 0 ? nullptr : static_cast<TTabSheet*>(tabData(barIndex).value<void*>());
    }

protected:
    // A press on another tab does not reach QTabBar, which would switch its current tab before the
    // page control had agreed. The bar moves later, through syncBar.
    void mousePressEvent(QMouseEvent* e) override
    {
        if (e->button() == Qt::LeftButton) {
            const int i = tabAt(e->position().toPoint());
            if (i >= 0 && i != currentIndex()) {
                pc_->SelectPageByUser(pageAt(i));
                return;
            }
        }
        QTabBar::mousePressEvent(e);
    }
    void keyPressEvent(QKeyEvent* e) override
    {
        int step = 0;
        if (e->key() == Qt::Key_Left || e->key() == Qt::Key_Up)
            step = -1;
        if (e->key() == Qt::Key_Right || e->key() == Qt::Key_Down)
            step = 1;
        if (step) {
            // Steps over the tabs in the bar, so pages with hidden tabs are passed by. A disabled
            // page is refused, not jumped over, and at either end the key does nothing.
            const int i = currentIndex() + step;
            if (i >= 0 && i < count())
                pc_->SelectPageByUser(pageAt(i));
            return;
        }
        QTabBar::keyPressEvent(e);
    }
    // QTabBar would change tabs on the wheel without asking the page control.
    void wheelEvent(QWheelEvent* e) override { e->ignore(); }
    // Tabs in a column keep their captions across: each tab is as wide as its
    // caption and as tall as a tab above the pages.
    QSize tabSizeHint(int index) const override
    {
        QSize s = QTabBar::tabSizeHint(index);
        // Qt's hint for a west tab stands upright; a hint of 24 by 90 becomes 90 by 24.
        if (shape() == QTabBar::RoundedWest)
            s.transpose();
        return s;
    }
    void paintEvent(QPaintEvent* e) override
    {
        if (shape() != QTabBar::RoundedWest) {
            QTabBar::paintEvent(e);
        } else {
            // This painter has to end with its block, because the focus mark below opens another
            // one on the same widget.
            QStylePainter p(this);
            for (int i = 0; i < count(); ++i) {
                QStyleOptionTab opt;
                initStyleOption(&opt, i);
                p.drawControl(QStyle::CE_TabBarTabShape, opt);
                // The label is drawn as for a tab on top, otherwise the style would turn the
                // caption on its side.
                opt.shape = QTabBar::RoundedNorth;
                p.drawControl(QStyle::CE_TabBarTabLabel, opt);
            }
        }
        // The bar with the focus marks its current tab, as the controls mark themselves.
        if (hasFocus() && currentIndex() >= 0) {
            QPainter p(this);
            DrawFocusMark(&p, tabRect(currentIndex()));
        }
    }

private:
    TPageControl* pc_;
};

// --- TTabSheet -------------------------------------------------------------------

TTabSheet::TTabSheet(TPageControl* pageControl, const QString& caption)
    : QWidget(nullptr), pageControl_(pageControl), caption_(caption)
{
    setAutoFillBackground(true);
    // Runs before a derived page's constructor body, so addPage and what it calls may rely only on
    // the members of TTabSheet.
    if (pageControl_)
        pageControl_->addPage(this);
}

TTabSheet::~TTabSheet()
{
    // A null pageControl_ means there was no control or it is being destroyed.
    if (pageControl_)
        pageControl_->removePage(this);
}

void TTabSheet::SetCaption(const QString& c)
{
    caption_ = c;
    if (pageControl_)
        pageControl_->rebuildBar();
}

void TTabSheet::SetTabVisible(bool v)
{
    if (tabVisible_ == v)
        return;
    tabVisible_ = v;
    if (pageControl_)
        pageControl_->rebuildBar();
}

// Counts pages with hidden tabs too: with A, hidden B and C, page C has index 2 but its tab is
// number 1. Without a control the result is -1.
int TTabSheet::PageIndex() const
{
    return pageControl_ ? pageControl_->pages_.indexOf(const_cast<TTabSheet*>(this)) : -1;
}

// --- TPageControl ----------------------------------------------------------------

TPageControl::TPageControl(QWidget* parent) : QWidget(parent)
{
    auto* lay = new QVBoxLayout(this);
    lay->setContentsMargins(0, 0, 0, 0);
    lay->setSpacing(0);
    bar_ = new Bar(this);
    SetInternal(bar_);
    stack_ = new TPageStack(this);
    stack_->setFrameShape(QFrame::StyledPanel);
    lay->addWidget(bar_);
    lay->addWidget(stack_, 1);
}

// The child widgets are deleted in the QWidget destructor, after pages_ is gone; a page calling
// removePage then would use a destroyed list.
TPageControl::~TPageControl()
{
    // The pages go with the stack; they must not call back while it happens.
    for (TTabSheet* p : pages_)
        p->pageControl_ = nullptr;
}

void TPageControl::addPage(TTabSheet* p)
{
    pages_ << p;
    stack_->addWidget(p);
    // The first page becomes active at once, without OnChange.
    if (active_ < 0) {
        active_ = 0;
        stack_->setCurrentWidget(p);
    }
    rebuildBar();
}

void TPageControl::removePage(TTabSheet* p)
{
    const int i = pages_.indexOf(p);
    if (i < 0)
        return;
    // Taken before the removal, since the indexes shift after it.
    TTabSheet* current = ActivePage();
    pages_.removeAt(i);
    stack_->removeWidget(p);
    // The page that moves into the gap takes over, or the new last one. Removing active B from A,
    // B, C gives qMin(1, 1), which is C; removing active C gives qMin(2, 1), which is B. If
    // another page was active it stays so under its new index. OnChange is not sent in either
    // case.
    if (current == p)
        active_ = pages_.isEmpty() ? -1 : qMin(i, int(pages_.size()) - 1);
    else
        active_ = pages_.indexOf(current);
    if (active_ >= 0)
        stack_->setCurrentWidget(pages_[active_]);
    rebuildBar();
}

QTabBar* TPageControl::TabBar() const
{
    return bar_;
}

void TPageControl::SetTabPosition(TTabPosition position)
{
    if (position == tabPosition_)
        return;
    tabPosition_ = position;
    const bool left = position == TTabPosition::tpLeft;
    if (auto* lay = qobject_cast<QBoxLayout*>(layout())) {
        lay->setDirection(left ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom);
        // In a column the bar keeps to the top at its own height; above the pages it gets the
        // default alignment back and fills the width.
        lay->setAlignment(bar_, left ? Qt::AlignTop : Qt::Alignment());
    }
    bar_->setShape(left ? QTabBar::RoundedWest : QTabBar::RoundedNorth);
    bar_->updateGeometry();
}

TTabSheet* TPageControl::ActivePage() const
{
    // value() gives nullptr for the -1 of a control without pages.
    return pages_.value(active_);
}

// A null page, or one of another control, has index -1 and is ignored.
void TPageControl::SetActivePage(TTabSheet* page)
{
    SetActivePageIndex(pages_.indexOf(page));
}

// Does not ask CanChange, and also reaches pages that are disabled or have no tab. OnChange comes
// last, when index, stack and bar have been updated; an index out of range or already active sends
// nothing.
void TPageControl::SetActivePageIndex(int i)
{
    if (i < 0 || i >= pages_.size() || i == active_)
        return;
    active_ = i;
    stack_->setCurrentWidget(pages_[i]);
    syncBar();
    emit OnChange();
}

bool TPageControl::CanChange()
{
    bool allow = true;
    if (OnChanging)
        OnChanging(this, allow);
    return allow;
}

bool TPageControl::SelectPageByUser(TTabSheet* page)
{
    if (!page || page == ActivePage() || !page->isEnabled())
        return false;
    // Set only while CanChange runs, so that a handler can read the target through ChangingTo.
    changingTo_ = page;
    const bool allow = CanChange();
    changingTo_ = nullptr;
    if (!allow) {
        syncBar();
        return false;
    }
    SetActivePage(page);
    return true;
}

// Builds all tabs anew from pages_, so a caption or visibility change needs no tab lookup.
// Removing and adding tabs moves the bar's own current tab, hence the syncBar at the end.
void TPageControl::rebuildBar()
{
    syncing_ = true;
    while (bar_->count())
        bar_->removeTab(0);
    for (TTabSheet* p : pages_) {
        if (!p->tabVisible_)
            continue;
        const int i = bar_->addTab(p->caption_);
        bar_->setTabData(i, QVariant::fromValue(static_cast<void*>(p)));
    }
    bar_->setVisible(bar_->count() > 0);
    syncing_ = false;
    syncBar();
}

// Goes by the page pointer in the tab data. An active page without a tab matches nothing, and the
// bar's current tab stays as it is.
void TPageControl::syncBar()
{
    syncing_ = true;
    for (int i = 0; i < bar_->count(); ++i)
        if (bar_->pageAt(i) == ActivePage())
            bar_->setCurrentIndex(i);
    syncing_ = false;
}

// --- wizard ----------------------------------------------------------------------

TActivePageControl::TActivePageControl(QWidget* parent) : TPageControl(parent)
{
}

// cancelData_ is filled by SetDataSource; without a data source this does nothing.
void TActivePageControl::CancelaDataSource()
{
    if (cancelData_)
        cancelData_();
}

// Decides a change by tab in both directions: going back this way is validated too, while
// btnAnterior is not.
bool TActivePageControl::CanChange()
{
    if (!ValidaComponentes)
        return true;
    QWidget* form = window();
    TTabSheet* page = ActivePage();
    if (!form || !page)
        return true;
    return ValidaGuia(form, page);
}

TActiveTabSheet::TActiveTabSheet(TActivePageControl* pageControl, const QString& caption)
    : TTabSheet(pageControl, caption)
{
    pnlFundo_ = new QWidget(this);
    pnlFundo_->setObjectName(QStringLiteral("pnlFundo"));
    SetInternal(pnlFundo_);
    pnlFundo_->setAutoFillBackground(true);
    auto* lay = new QHBoxLayout(pnlFundo_);
    // 5 above, a button of 24 and 11 below make up the 40 pixels that resizeEvent gives the panel.
    lay->setContentsMargins(0, 5, 10, 11);
    lay->setSpacing(10);
    lay->addStretch(1);
    auto make = [this, lay](const char* name, const QString& caption) {
        auto* b = new TcxButton(caption, pnlFundo_);
        b->setObjectName(QString::fromLatin1(name));
        b->setFixedSize(80, 24);
        b->SetBold(true);
        qv::ui::SetTag(b, 1);
        lay->addWidget(b);
        connect(b, &QPushButton::clicked, this, [this, b] { OnButtonClick(b); });
        return b;
    };
    btnAnterior_ = make("btnAnterior", QStringLiteral("< Anterior"));
    btnProximo_ = make("btnProximo", QStringLiteral("Próximo >"));
    btnFinalizar_ = make("btnFinalizar", QStringLiteral("Finalizar"));
    btnFechar_ = make("btnFechar", QStringLiteral("Cancelar"));
    // Keeps the page's own layout clear of the button panel, which is not part of that layout. The
    // 40 must match resizeEvent.
    setContentsMargins(0, 0, 0, 40);
    // Tab order: Próximo, Finalizar, Anterior, Cancelar.
    setTabOrder(btnProximo_, btnFinalizar_);
    setTabOrder(btnFinalizar_, btnAnterior_);
    setTabOrder(btnAnterior_, btnFechar_);
}

void TActiveTabSheet::resizeEvent(QResizeEvent* e)
{
    TTabSheet::resizeEvent(e);
    // On a page 400 high the panel starts at 360.
    pnlFundo_->setGeometry(0, height() - 40, width(), 40);
}

TActivePageControl* TActiveTabSheet::WizardControl() const
{
    return qobject_cast<TActivePageControl*>(PageControl());
}

void TActiveTabSheet::SetExibeGuia(bool v)
{
    exibeGuia_ = v;
    SetTabVisible(v);
    // Goes by the page active at this moment, not by this page's index, and replaces what
    // SetBotaoAnterior set before.
    if (PageControl())
        btnAnterior_->setEnabled(PageControl()->ActivePageIndex() != 0);
}

// This getter and its three siblings report the effective state: false as well while the page or a
// parent of it is disabled.
bool TActiveTabSheet::BotaoAnterior() const
{
    return btnAnterior_->isEnabled();
}
void TActiveTabSheet::SetBotaoAnterior(bool v)
{
    btnAnterior_->setEnabled(v);
}
bool TActiveTabSheet::BotaoProximo() const
{
    return btnProximo_->isEnabled();
}
void TActiveTabSheet::SetBotaoProximo(bool v)
{
    btnProximo_->setEnabled(v);
}
bool TActiveTabSheet::BotaFinalizar() const
{
    return btnFinalizar_->isEnabled();
}
void TActiveTabSheet::SetBotaFinalizar(bool v)
{
    btnFinalizar_->setEnabled(v);
}
bool TActiveTabSheet::BotaoFechar() const
{
    return btnFechar_->isEnabled();
}
void TActiveTabSheet::SetBotaoFechar(bool v)
{
    btnFechar_->setEnabled(v);
}

void TActiveTabSheet::FocoNoBotao(TbBotao botao)
{
    TcxButton* b = botao == TbBotao::bAnterior ? btnAnterior_
        : botao == TbBotao::bProximo           ? btnProximo_
        : botao == TbBotao::bFinalzar          ? btnFinalizar_
                                               : btnFechar_;
    // isVisible is false until the page is really showing, so a call before that has no effect.
    if (b->isEnabled() && b->isVisible())
        b->setFocus(Qt::OtherFocusReason);
}

void TActiveTabSheet::SetFocus()
{
    // The page's first own control in tab order.
    QWidget* w = this;
    // The focus chain is a ring through the whole window, so the walk also meets widgets outside
    // the page and skips them, along with the button panel's. The guard bounds the loop should it
    // not come back to the page.
    for (int guard = 0; guard < 10000; ++guard) {
        w = w->nextInFocusChain();
        if (!w || w == this)
            break;
        if (!isAncestorOf(w) || pnlFundo_->isAncestorOf(w))
            continue;
        // isVisibleTo judges visibility within the page, so a control is found even before the
        // page is shown.
        if ((w->focusPolicy() & Qt::TabFocus) && w->isEnabled() && w->isVisibleTo(this)) {
            w->setFocus(Qt::TabFocusReason);
            return;
        }
    }
    setFocus(Qt::OtherFocusReason);
}

QWidget* TActiveTabSheet::ownerForm() const
{
    // A page that is its own window has no form around it.
    return window() != this ? window() : nullptr;
}

void TActiveTabSheet::OnButtonClick(QObject* sender)
{
    TActivePageControl* pc = WizardControl();
    auto before = [&](TbBotao b) {
        if (BeforeClickBotao)
            BeforeClickBotao(this, b);
    };
    auto after = [&](TbBotao b) {
        if (ClickBotao)
            ClickBotao(this, b);
    };

    if (sender == btnProximo_) {
        if (!pc || pc->ActivePage() != this)
            return;
        QWidget* form = ownerForm();
        // Validation comes before both events, so a refused page raises neither.
        if (form && !ValidaGuia(form, this))
            return;
        before(TbBotao::bProximo);
        // Read after BeforeClickBotao, so pages added or removed there are counted. The move takes
        // the next page even if its tab is hidden and skips CanChange; on the last page just the
        // events run.
        const int i = PageIndex();
        if (i < pc->PageCount() - 1)
            pc->SetActivePageIndex(i + 1);
        after(TbBotao::bProximo);
    } else if (sender == btnAnterior_) {
        if (!pc || pc->ActivePage() != this)
            return;
        before(TbBotao::bAnterior);
        // An explicit GuiaAnterior goes before the page order. Nothing is validated on the way
        // back.
        if (GuiaAnterior)
            pc->SetActivePage(GuiaAnterior);
        else if (PageIndex() > 0)
            pc->SetActivePageIndex(PageIndex() - 1);
        after(TbBotao::bAnterior);
    } else if (sender == btnFinalizar_) {
        QWidget* form = ownerForm();
        if (!form)
            return;
        if (!ValidaGuia(form, this))
            return;
        // Finishing neither changes the page nor closes the form; that is left to the handlers.
        before(TbBotao::bFinalzar);
        after(TbBotao::bFinalzar);
    } else if (sender == btnFechar_) {
        // ClickBotao runs before the question, so it is called even when the user then decides to
        // stay. BeforeClickBotao is not raised for this button.
        after(TbBotao::bFechar);
        if (pc && pc->MensagemSaida
            && !ShowDialog({DialogKind::Question, QStringLiteral("Pergunta"),
                QStringLiteral("Deseja Cancelar as Alterações?"), true}))
            return;
        // The pending edit is cancelled before the form is asked to close.
        if (pc)
            pc->CancelaDataSource();
        if (QWidget* form = ownerForm())
            form->close();
    }
}

} // namespace qv::ui

#include "moc_pagecontrol.cpp"
