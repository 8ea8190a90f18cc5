/*
 * Shows one page at a time out of a list of child widgets. The first page added becomes current;
 * later ones are hidden on arrival. Switching goes through setCurrentWidget, and size hints cover
 * the largest page, so changing page does not alter them.
 */
#include "platform/ui/pagestack.h"

#include <QResizeEvent>

namespace qv::ui {

TPageStack::TPageStack(QWidget* parent) : QFrame(parent)
{
}

void TPageStack::addWidget(QWidget* page)
{
    // A null or already listed page is ignored, so each page has one index.
    if (!page || pages_.contains(page))
        return;
    if (page->parentWidget() != this)
        page->setParent(this);
    pages_ << page;
    page->setGeometry(contentsRect());
    if (!current_)
        setCurrentWidget(page);
    else
        page->hide();
    updateGeometry();
}

void TPageStack::removeWidget(QWidget* page)
{
    const int i = pages_.indexOf(page);
    if (i < 0)
        return;
    pages_.removeAt(i);
    if (current_ == page) {
        // Cleared first, so setCurrentWidget has no old page to hide. Removing the last of three
        // pages gives min(2, 1) = 1, the new last page.
        current_ = nullptr;
        if (!pages_.isEmpty())
            setCurrentWidget(pages_.value(qMin(i, int(pages_.size()) - 1)));
    }
}

void TPageStack::setCurrentWidget(QWidget* page)
{
    if (!page || !pages_.contains(page) || page == current_)
        return;
    QWidget* old = current_;
    current_ = page;
    // Sized before it is shown, so it appears at its final place.
    page->setGeometry(contentsRect());
    page->show();
    if (old)
        old->hide();
}

QSize TPageStack::sizeHint() const
{
    QSize s(0, 0);
    for (QWidget* p : pages_)
        s = s.expandedTo(p->sizeHint());
    const QMargins m = contentsMargins();
    return s + QSize(m.left() + m.right(), m.top() + m.bottom());
}

QSize TPageStack::minimumSizeHint() const
{
    QSize s(0, 0);
    for (QWidget* p : pages_)
        s = s.expandedTo(p->minimumSizeHint());
    const QMargins m = contentsMargins();
    return s + QSize(m.left() + m.right(), m.top() + m.bottom());
}

void TPageStack::resizeEvent(QResizeEvent* e)
{
    QFrame::resizeEvent(e);
    for (QWidget* p : pages_)
        p->setGeometry(contentsRect());
}

} // namespace qv::ui

#include "moc_pagestack.cpp"
