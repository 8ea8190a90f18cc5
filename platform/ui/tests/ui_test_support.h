#pragma once
// Shared bits of the widget tests: a recorder for the message boxes and a way to
// give a window the focus offscreen.

#include "platform/ui/dialogs.h"

#include <QApplication>
#include <QTest>
#include <QWidget>

#include <deque>
#include <ostream>
#include <vector>

// Readable QString values in failure messages.
QT_BEGIN_NAMESPACE
inline void PrintTo(const QString& s, std::ostream* os)
{
    *os << '"' << s.toStdString() << '"';
}
QT_END_NAMESPACE

namespace qv::ui::test {

// Records every box instead of showing it; questions get the queued answers
// (Yes when none is queued).
class DialogRecorder {
public:
    DialogRecorder()
    {
        previous_ = SetDialogHandler([this](const DialogRequest& r) {
            requests.push_back(r);
            if (answers.empty())
                return true;
            const bool a = answers.front();
            answers.pop_front();
            return a;
        });
        previousReporter_ = SetErrorReporter(nullptr);
    }
    ~DialogRecorder()
    {
        SetDialogHandler(previous_);
        SetErrorReporter(previousReporter_);
    }
    QStringList texts() const
    {
        QStringList l;
        for (const auto& r : requests)
            l << r.text;
        return l;
    }
    std::vector<DialogRequest> requests;
    std::deque<bool> answers;

private:
    DialogHandler previous_;
    ErrorReporter previousReporter_;
};

inline bool showActive(QWidget* w)
{
    w->show();
    w->activateWindow();
    QApplication::setActiveWindow(w);
    return QTest::qWaitForWindowActive(w);
}

} // namespace qv::ui::test
