#pragma once
// A stack of pages of which one is shown. Unlike QStackedWidget it never
// raises a page, so the pages keep their creation order among their parent's
// children (walks over a form's components rely on that order).

#include <QFrame>
#include <QList>

namespace qv::ui {

class TPageStack : public QFrame {
    Q_OBJECT
public:
    explicit TPageStack(QWidget* parent = nullptr);
    void addWidget(QWidget* page);
    void removeWidget(QWidget* page);
    int count() const { return pages_.size(); }
    int currentIndex() const { return pages_.indexOf(current_); }
    QWidget* currentWidget() const { return current_; }
    void setCurrentWidget(QWidget* page);
    void setCurrentIndex(int i) { setCurrentWidget(pages_.value(i)); }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* e) override;

private:
    QList<QWidget*> pages_;
    QWidget* current_ = nullptr;
};

} // namespace qv::ui
