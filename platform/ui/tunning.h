#pragma once
// TActiveTunning: the settings every interposed control shares (focus colour,
// character case, the disabled look, free parameters), and the text tidying that
// Enter and "Gravar" apply to the text of bound edits.

#include <QColor>
#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

class QWidget;

namespace qv::ui {

enum class TEditCharCase { ecNormal, ecUpperCase, ecLowerCase };

class TActiveTunning : public QObject {
    Q_OBJECT
public:
    explicit TActiveTunning(QObject* owner = nullptr);
    ~TActiveTunning() override;

    // The one shared object; created (owned by the application) on first use.
    static TActiveTunning* Instance();

    QColor ColorFocused() const { return FColorFocused; }
    void SetColorFocused(const QColor& c);
    TEditCharCase CharCase() const { return FCharCase; }
    void SetCharCase(TEditCharCase c) { FCharCase = c; }
    // The look of disabled component-pack controls (the style controller's).
    QColor DisabledColor() const;
    QColor DisabledTextColor() const;
    const QStringList& Parametros() const { return FParametros; }
    void SetParametros(const QStringList& l) { FParametros = l; }

signals:
    void styleChanged();

private:
    QColor FColorFocused;
    TEditCharCase FCharCase = TEditCharCase::ecNormal;
    QStringList FParametros;
};

// Gives a component-pack control the shared style controller's look: the
// button-face background with window-text letters while disabled.
void UseStyleController(QWidget* control);

// Applies a character case to a text.
QString ApplyCharCase(const QString& text, TEditCharCase c);

// --- tidying ---------------------------------------------------------------

// The name capitaliser used by the tidying (the core installs its NomeProprio;
// until then a built-in one with the same rules is used).
using NameCaser = std::function<QString(const QString&)>;
void SetNameCaser(NameCaser caser);
QString CaseName(const QString& text);
QString DefaultNomeProprio(const QString& text);

// What the tidying needs to know about the control besides its text.
struct TidyContext {
    QString fieldName; // the bound field, when there is one
    bool password = false; // the text is hidden (password echo)
    bool optOut = false; // the screen asked that this control be left alone
};

// The tidied form of a text: blank -> "", a whole integer -> as typed, anything
// else -> NomeProprio. Texts that are not names are left as typed: e-mail
// addresses, addresses with "://", paths, logins, passwords, hashes, tokens and
// keys (told by the field name or by the text's form).
QString TidyText(const QString& text, const TidyContext& ctx = {});
bool IsTidyExempt(const QString& text, const TidyContext& ctx);

// The context of a widget: its bound field name (property "DataField"), password
// echo, and the opt-out property "NaoFormata".
TidyContext TidyContextOf(const QWidget* w);

} // namespace qv::ui
