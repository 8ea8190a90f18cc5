/*
 * Stores the tag, help keyword, hint and internal mark of an object as dynamic properties, and
 * walks object trees by them. The getters accept null and give 0, an empty text or false, as they
 * do for a property never set; the setters need a real object. The walk consults the internal mark
 * before each visit.
 */
#include "platform/ui/vcl.h"

#include <QVariant>

namespace qv::ui {

namespace {
constexpr const char* kTag = "Tag";
constexpr const char* kHelpKeyword = "HelpKeyword";
constexpr const char* kHint = "Hint";
constexpr const char* kInternal = "qvInternal";

void walk(QObject* parent, const std::function<void(QObject*)>& visit)
{
    // A copy: a visitor may create or delete children.
    const QObjectList children = parent->children();
    // The child's own list is read after its visit, so children the visitor adds to it are walked
    // too.
    for (QObject* child : children) {
        if (IsInternal(child))
            continue;
        visit(child);
        walk(child, visit);
    }
}
} // namespace

int Tag(const QObject* o)
{
    return o ? o->property(kTag).toInt() : 0;
}
void SetTag(QObject* o, int tag)
{
    o->setProperty(kTag, tag);
}
QString HelpKeyword(const QObject* o)
{
    return o ? o->property(kHelpKeyword).toString() : QString();
}
void SetHelpKeyword(QObject* o, const QString& keyword)
{
    o->setProperty(kHelpKeyword, keyword);
}
QString Hint(const QObject* o)
{
    return o ? o->property(kHint).toString() : QString();
}
void SetHint(QObject* o, const QString& hint)
{
    o->setProperty(kHint, hint);
}
void SetInternal(QObject* o, bool internal)
{
    o->setProperty(kInternal, internal);
}
bool IsInternal(const QObject* o)
{
    return o && o->property(kInternal).toBool();
}

void ForEachComponent(QObject* root, const std::function<void(QObject*)>& visit)
{
    if (root)
        walk(root, visit);
}

QString ScreenCode(qint64 tag)
{
    // Padding never shortens: -42 gives "-00000042", and a ten-digit tag keeps its ten digits.
    if (tag < 0)
        return QLatin1Char('-') + QString::number(-tag).rightJustified(8, QLatin1Char('0'));
    return QString::number(tag).rightJustified(8, QLatin1Char('0'));
}

} // namespace qv::ui
