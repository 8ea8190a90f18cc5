#pragma once
// What every form and control of the screens carries besides Qt's own state:
// a numeric tag (access control, tidying), a help keyword (validation rules,
// parameter keys) and a hint (the name a field is reported under), plus the walk
// over a form's components in creation order and the modal results.
//
// The three values live in dynamic properties so that any QObject (a dataset, a
// Qt widget, one of our controls) can carry them.

#include <QObject>
#include <QString>

#include <functional>

namespace qv::ui {

// Modal results, with the values the screens compare against.
enum TModalResult : int {
    mrNone = 0,
    mrOk = 1,
    mrCancel = 2,
    mrAbort = 3,
    mrRetry = 4,
    mrIgnore = 5,
    mrYes = 6,
    mrNo = 7,
    mrClose = 8
};

int Tag(const QObject* o);
void SetTag(QObject* o, int tag);
QString HelpKeyword(const QObject* o);
void SetHelpKeyword(QObject* o, const QString& keyword);
QString Hint(const QObject* o);
void SetHint(QObject* o, const QString& hint);

// Marks an object that a composite control creates for itself (the button bar of
// a wizard page, a grid's own editors): the form does not own it, so walks over
// the form's components skip it and everything below it.
void SetInternal(QObject* o, bool internal = true);
bool IsInternal(const QObject* o);

// Visits every component the form owns, in creation order (parents before their
// children, children in the order they were added), skipping internal subtrees.
// The root itself is not visited.
void ForEachComponent(QObject* root, const std::function<void(QObject*)>& visit);

// The eight-digit screen code of a tag ("01001007" for 1001007; longer tags give
// longer texts; negative tags keep their sign before the padded digits).
QString ScreenCode(qint64 tag);

} // namespace qv::ui
