/*
 * Hangs an Attachment on each checked editor, which brings a highlighter for the underlines and an
 * event filter for the context menu and auto-correction. FocusWatch follows the application's
 * focus and calls StartCheckAsYouType, which asks the installed checker before attaching. All
 * parts share g_checker, and wordAt and the highlighter split text by the same pattern, so the
 * menu and the underlines agree on what a word is. Removing the checker deletes the attachments,
 * while replacing it keeps them and checks their text again.
 */
#include "platform/ui/spellcheck.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPointer>
#include <QRegularExpression>
#include <QSyntaxHighlighter>
#include <QTextBlock>
#include <QTextEdit>

namespace qv::ui {

namespace {

// Not owned: nothing here deletes it, so the caller keeps it alive until SetCheckAsYouType
// installs another or nullptr.
TCheckAsYouType* g_checker = nullptr;

const QRegularExpression& wordPattern()
{
    // Runs of letters and combining marks, joined by single apostrophes or hyphens. "guarda-chuva"
    // is one word, a trailing hyphen stays outside, and digits end a word.
    static const QRegularExpression re(QStringLiteral("[\\p{L}\\p{M}]+(?:['\\x{2019}-][\\p{L}\\p{M}]+)*"),
        QRegularExpression::UseUnicodePropertiesOption);
    return re;
}

// The two editor kinds behind one face.
struct Editor {
    QPlainTextEdit* plain = nullptr;
    QTextEdit* rich = nullptr;
    explicit Editor(QWidget* w)
        : plain(qobject_cast<QPlainTextEdit*>(w)), rich(plain ? nullptr : qobject_cast<QTextEdit*>(w))
    {
    }
    // The accessors below, apart from widget(), dereference rich when plain is null, so this must
    // be checked first.
    bool valid() const { return plain || rich; }
    QWidget* widget() const { return plain ? static_cast<QWidget*>(plain) : rich; }
    QTextDocument* document() const { return plain ? plain->document() : rich->document(); }
    QWidget* viewport() const { return plain ? plain->viewport() : rich->viewport(); }
    bool readOnly() const { return plain ? plain->isReadOnly() : rich->isReadOnly(); }
    QTextCursor cursorAt(const QPoint& p) const
    {
        return plain ? plain->cursorForPosition(p) : rich->cursorForPosition(p);
    }
    QTextCursor cursor() const { return plain ? plain->textCursor() : rich->textCursor(); }
};

// The word of a block that covers a position in it (start, length); length 0 when none.
QPair<int, int> wordAt(const QString& text, int pos, bool endingAtPos)
{
    // In "um erro" the second word spans 3 to 7. Position 5 finds {3, 4} only with endingAtPos
    // false; position 7 finds it either way.
    auto it = wordPattern().globalMatch(text);
    while (it.hasNext()) {
        const auto m = it.next();
        const int s = int(m.capturedStart()), e = int(m.capturedEnd());
        if (endingAtPos ? e == pos : (pos >= s && pos <= e))
            return {s, e - s};
        // Matches come from left to right, so no later word can reach pos.
        if (s > pos)
            break;
    }
    return {0, 0};
}

class Highlighter final : public QSyntaxHighlighter {
public:
    explicit Highlighter(QTextDocument* doc) : QSyntaxHighlighter(doc)
    {
        misspelt_.setUnderlineStyle(QTextCharFormat::SpellCheckUnderline);
        misspelt_.setUnderlineColor(Qt::red);
    }

protected:
    void highlightBlock(const QString& text) override
    {
        if (!g_checker)
            return;
        auto it = wordPattern().globalMatch(text);
        while (it.hasNext()) {
            const auto m = it.next();
            // The format belongs to the block's layout and not to the document, so underlines are
            // not saved with the text and cause no undo steps.
            if (g_checker->IsMisspelt(m.captured()))
                setFormat(int(m.capturedStart()), int(m.capturedLength()), misspelt_);
        }
    }

private:
    QTextCharFormat misspelt_;
};

// Lives as a child of the editor while it is checked.
class Attachment final : public QObject {
public:
    explicit Attachment(QWidget* editor) : QObject(editor), editor_(editor)
    {
        // attachmentOf looks for this name. The class has no Q_OBJECT, so the name is what tells
        // it from other child objects.
        setObjectName(QStringLiteral("qvCheckAsYouType"));
        Editor e(editor);
        highlighter_ = new Highlighter(e.document());
        // Both filters are needed: key presses arrive at the editor, context menu events at its
        // viewport.
        editor->installEventFilter(this);
        e.viewport()->installEventFilter(this);
    }
    // Runs when checking stops or when the editor deletes its children. In the second case the
    // editor no longer casts to a text edit, which is why valid() is asked before the viewport is
    // touched.
    ~Attachment() override
    {
        if (editor_) {
            Editor e(editor_);
            editor_->removeEventFilter(this);
            if (e.valid())
                e.viewport()->removeEventFilter(this);
        }
        // The highlighter is a child of the document and may have gone with it; the QPointer is
        // then null. Detaching it clears the underlines.
        if (highlighter_)
            highlighter_->setDocument(nullptr);
        delete highlighter_;
    }
    void recheck()
    {
        if (highlighter_)
            highlighter_->rehighlight();
    }

protected:
    bool eventFilter(QObject* o, QEvent* ev) override
    {
        if (!g_checker || !editor_)
            return false;
        Editor e(editor_);
        if (ev->type() == QEvent::ContextMenu && o == e.viewport()) {
            auto* cm = static_cast<QContextMenuEvent*>(ev);
            if (QMenu* menu = SpellMenu(editor_, cm->pos(), editor_)) {
                menu->exec(cm->globalPos());
                // The menu is used up once exec returns. Returning true keeps the editor's own
                // menu from opening as well.
                delete menu;
                return true;
            }
            return false;
        }
        if (ev->type() == QEvent::KeyPress && o == editor_ && !e.readOnly()) {
            auto* k = static_cast<QKeyEvent*>(ev);
            const bool enter = k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter;
            const QString t = k->text();
            // The filter runs before the editor inserts the key, so the cursor still stands right
            // behind the finished word. The false below then lets the separator be typed after the
            // replacement.
            if (enter || (t.size() == 1 && (t.at(0).isSpace() || t.at(0).isPunct())))
                autoCorrectBeforeCursor(e);
        }
        return false;
    }

private:
    void autoCorrectBeforeCursor(const Editor& e)
    {
        QTextCursor c = e.cursor();
        if (c.hasSelection())
            return;
        const QTextBlock block = c.block();
        const auto [start, length] = wordAt(block.text(), c.positionInBlock(), true);
        if (length == 0)
            return;
        const QString word = block.text().mid(start, length);
        const QString replacement = g_checker->AutoCorrection(word);
        if (replacement.isEmpty() || replacement == word)
            return;
        // A separate cursor makes the change, and the editor's own moves along to the end of the
        // new text. Offsets are relative to the block: a word at 4 with length 3, in a block at
        // 20, selects 24 to 27.
        QTextCursor r(block);
        r.setPosition(block.position() + start);
        r.setPosition(block.position() + start + length, QTextCursor::KeepAnchor);
        r.insertText(replacement);
    }

    QPointer<QWidget> editor_;
    QPointer<Highlighter> highlighter_;
};

Attachment* attachmentOf(const QWidget* editor)
{
    return editor ? editor->findChild<Attachment*>(QStringLiteral("qvCheckAsYouType"), Qt::FindDirectChildrenOnly)
                  : nullptr;
}

// Weak pointers, because an editor deletes its attachment when it dies. RecheckAsYouType drops the
// entries that became null.
QList<QPointer<Attachment>>& attachments()
{
    static QList<QPointer<Attachment>> a;
    return a;
}

// Starts checking the editors that take the focus.
class FocusWatch final : public QObject {
public:
    FocusWatch()
    {
        connect(qApp, &QApplication::focusChanged, this, [](QWidget*, QWidget* now) {
            // The focus may sit on a child of the editor, so the walk goes up to the nearest memo
            // editor and ends at the window.
            for (QWidget* w = now; w; w = w->parentWidget()) {
                if (Editor(w).valid()) {
                    if (!attachmentOf(w))
                        StartCheckAsYouType(w);
                    return;
                }
                if (w->isWindow())
                    return;
            }
        });
    }
};

QPointer<FocusWatch>& focusWatch()
{
    static QPointer<FocusWatch> w;
    return w;
}

} // namespace

void SetCheckAsYouType(TCheckAsYouType* checker)
{
    if (!checker) {
        // Attachment's destructor does not touch this list, so deleting inside the loop is sound;
        // entries already null are no-ops.
        for (const QPointer<Attachment>& a : attachments())
            delete a.data();
        attachments().clear();
    }
    g_checker = checker;
    // Created once and kept after the checker is removed, since StartCheckAsYouType refuses while
    // there is none. It connects to qApp, so a QApplication must exist.
    if (checker && !focusWatch() && qobject_cast<QApplication*>(QCoreApplication::instance()))
        focusWatch() = new FocusWatch();
    if (checker)
        RecheckAsYouType();
}

TCheckAsYouType* CheckAsYouType()
{
    return g_checker;
}

bool StartCheckAsYouType(QWidget* editor)
{
    Editor e(editor);
    if (!g_checker || !e.valid() || e.readOnly())
        return false;
    // One attachment per editor; a second would filter each event twice.
    if (attachmentOf(editor))
        return true;
    if (!g_checker->AllowsCheckAsYouType(editor))
        return false;
    attachments().append(new Attachment(editor));
    return true;
}

bool IsCheckingAsYouType(const QWidget* editor)
{
    return attachmentOf(editor) != nullptr;
}

void RecheckAsYouType()
{
    attachments().removeAll(QPointer<Attachment>());
    for (const QPointer<Attachment>& a : attachments())
        if (a)
            a->recheck();
}

QMenu* SpellMenu(QWidget* editor, const QPoint& viewportPos, QWidget* parent)
{
    Editor e(editor);
    if (!g_checker || !e.valid() || !attachmentOf(editor))
        return nullptr;
    const QTextCursor at = e.cursorAt(viewportPos);
    const QTextBlock block = at.block();
    // Plain locals rather than a structured binding: the lambda below captures
    // them, and clang before 16 cannot capture a binding.
    const auto span = wordAt(block.text(), at.positionInBlock(), false);
    const int start = span.first;
    const int length = span.second;
    if (length == 0)
        return nullptr;
    const QString word = block.text().mid(start, length);
    if (!g_checker->IsMisspelt(word))
        return nullptr;

    // The replacement happens when an action is triggered, perhaps after edits, so the lambda
    // keeps positions and the word by value and compares them with the text again.
    const int blockPos = block.position();
    QPointer<QWidget> target(editor);
    auto replace = [target, blockPos, start, length, word](const QString& by, bool remember) {
        if (!target)
            return;
        Editor ed(target);
        QTextCursor r(ed.document());
        r.setPosition(blockPos + start);
        r.setPosition(blockPos + start + length, QTextCursor::KeepAnchor);
        if (r.selectedText() != word)
            return; // the text changed under the menu
        r.insertText(by);
        // The checker may have been removed while the menu was open.
        if (remember && g_checker)
            g_checker->AddAutoCorrection(word, by);
    };

    auto* menu = new QMenu(parent);
    menu->setObjectName(QStringLiteral("mnuCorrecaoOrtografica"));
    const QStringList suggestions = g_checker->Suggestions(word);
    if (g_checker->MenuShowsSuggestions()) {
        if (suggestions.isEmpty())
            menu->addAction(QStringLiteral("(Nenhuma sugestão)"))->setEnabled(false);
        // The menu is the connection's context, so the captured data goes away with it.
        for (const QString& s : suggestions)
            QObject::connect(menu->addAction(s), &QAction::triggered, menu, [replace, s] { replace(s, false); });
    }
    if (g_checker->MenuShowsAutoCorrect()) {
        if (!menu->isEmpty())
            menu->addSeparator();
        QMenu* auto_ = menu->addMenu(QStringLiteral("Autocorreção"));
        auto_->setObjectName(QStringLiteral("mnuAutoCorrecao"));
        if (suggestions.isEmpty())
            auto_->addAction(QStringLiteral("(Nenhuma sugestão)"))->setEnabled(false);
        // Unlike the entries above, these pass true and also store the pair in the checker, for
        // autoCorrectBeforeCursor to find later.
        for (const QString& s : suggestions)
            QObject::connect(auto_->addAction(s), &QAction::triggered, menu, [replace, s] { replace(s, true); });
    }
    return menu;
}

} // namespace qv::ui
