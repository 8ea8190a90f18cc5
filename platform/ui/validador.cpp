/*
 * Checks the controls of one page against the rule text each carries and reports what failed.
 * ValidaGuia builds the result dialog, lets ValidaControles walk the form, and shows the dialog
 * when messages came back. For a control with a rule, the walk reads its text through
 * ValorDoControle, resets its colour, then tests the text with readNumber, readDate or a plain
 * comparison. The state that outlives a call is the presenter, a replaceable function that takes
 * the place of the modal showing.
 */
#include "platform/ui/validador.h"

#include "platform/sys/clock.h"
#include "platform/ui/controls.h"
#include "platform/ui/vcl.h"

#include <QAbstractSpinBox>
#include <QComboBox>
#include <QDate>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPlainTextEdit>
#include <QRegularExpression>
#include <QTextEdit>
#include <QVBoxLayout>

#include <optional>

namespace qv::ui {

namespace {
// Built on first use and empty until SetValidadorPresenter fills it; while it is empty, ValidaGuia
// runs the dialog itself.
ValidadorPresenter& presenter()
{
    static ValidadorPresenter p;
    return p;
}

// Limits the lines listed, not the checks: a 51st failing control is still painted.
constexpr int kMaxMessages = 50;

// True for a text without a single digit, so an unfilled date mask such as "  /  /    " counts as
// blank. Letters pass as well, which is why readDate looks for them separately.
bool isBlankText(const QString& t)
{
    for (QChar c : t)
        if (c.isDigit())
            return false;
    return true;
}

// A number as the screens type it: thousands points and "R$" dropped, decimal
// comma. nullopt: a text that is no number. A blank text is zero.
std::optional<double> readNumber(const QString& value)
{
    QString t = value;
    // Points are dropped as thousands marks before the locale reads the text: "R$ 1.234,56"
    // becomes "1234,56" and gives 1234.56. A point is never a decimal mark here, so "1.5" reads as
    // 15.
    t.remove(QLatin1Char('.'));
    t.remove(QStringLiteral("R$"));
    t = t.trimmed();
    if (t.isEmpty())
        return 0.0;
    bool ok = false;
    const double v = QLocale(QLocale::Portuguese, QLocale::Brazil).toDouble(t, &ok);
    if (!ok)
        return std::nullopt;
    return v;
}

// A date "dd/mm/aaaa" (also "d/m/aa"). A blank text is 31/12/1899; nullopt: a
// text that is no date.
std::optional<QDate> readDate(const QString& value)
{
    const QString t = value.trimmed();
    if (t.isEmpty() || (isBlankText(t) && !t.contains(QRegularExpression(QStringLiteral("[A-Za-z]")))))
        return QDate(1899, 12, 31);
    // Whatever follows the first space, such as a time of day, is ignored.
    const QString datePart = t.section(QLatin1Char(' '), 0, 0);
    const QStringList parts = datePart.split(QLatin1Char('/'));
    if (parts.size() != 3)
        return std::nullopt;
    bool okD = false, okM = false, okY = false;
    const int d = parts[0].trimmed().toInt(&okD);
    const int m = parts[1].trimmed().toInt(&okM);
    int y = parts[2].trimmed().toInt(&okY);
    if (!okD || !okM || !okY)
        return std::nullopt;
    // The number of typed characters decides, not the value: "24" becomes 2024, "49" 2049 and "50"
    // 1950, while "0024" stays the year 24.
    if (parts[2].trimmed().size() <= 2)
        y += y < 50 ? 2000 : 1900;
    // QDate rejects days the calendar does not have, such as 30/02/2024.
    const QDate date(y, m, d);
    if (!date.isValid())
        return std::nullopt;
    return date;
}

QColor scrollBarColor()
{
    return QColor(200, 200, 200);
}

// Only the editors listed here can answer true; a disabled combo box, for one, gives false and so
// gets the ordinary window colour from paintNormal.
bool disabledAndReadOnly(const QWidget* w)
{
    if (w->isEnabled())
        return false;
    if (auto* e = qobject_cast<const QLineEdit*>(w))
        return e->isReadOnly();
    if (auto* m = qobject_cast<const QPlainTextEdit*>(w))
        return m->isReadOnly();
    if (auto* t = qobject_cast<const QTextEdit*>(w))
        return t->isReadOnly();
    if (auto* s = qobject_cast<const QAbstractSpinBox*>(w))
        return s->isReadOnly();
    return false;
}

void paintNormal(QWidget* w)
{
    if (auto* rg = qobject_cast<TRadioGroup*>(w)) {
        // An enabled group takes its parent's background so that it blends into the page, or the
        // window colour when it has no parent; a disabled one turns grey.
        SetControlColor(rg,
            rg->isEnabled() ? rg->parentWidget() ? rg->parentWidget()->palette().color(QPalette::Window) : WindowColor()
                            : scrollBarColor());
        // Undoes the filling that paintFailed switches on for a group.
        rg->setAutoFillBackground(false);
        return;
    }
    SetControlColor(w, disabledAndReadOnly(w) ? scrollBarColor() : WindowColor());
}

void paintFailed(QWidget* w)
{
    if (auto* rg = qobject_cast<TRadioGroup*>(w))
        rg->setAutoFillBackground(true);
    SetControlColor(w, CorErroValidacao());
}

// A control takes part when the page is its parent or an ancestor up to six
// levels up.
bool onPage(const QWidget* w, const QWidget* page)
{
    const QWidget* p = w->parentWidget();
    for (int level = 1; p && level <= 6; ++level, p = p->parentWidget())
        if (p == page)
            return true;
    return false;
}
} // namespace

QColor CorErroValidacao()
{
    return QColor(255, 106, 106);
}

// Hands back the previous presenter so that the caller can restore it later. Passing an empty
// function brings back the modal dialog.
ValidadorPresenter SetValidadorPresenter(ValidadorPresenter p)
{
    ValidadorPresenter old = std::move(presenter());
    presenter() = std::move(p);
    return old;
}

QString ValorDoControle(const QWidget* w)
{
    // The project's own controls are asked before the Qt base types, so that their own reading
    // wins if they also match a type further down.
    if (auto* d = qobject_cast<const TDateEdit*>(w))
        return d->Text();
    if (auto* rg = qobject_cast<const TRadioGroup*>(w))
        return rg->SelectedCaption();
    // With a mask, text() drops the blank positions while displayText() keeps them. An unfilled
    // "99/99/9999" thus arrives as "  /  /    ", which trims to the "/  /" that the "<>''" rule
    // looks for.
    if (auto* e = qobject_cast<const QLineEdit*>(w))
        return e->inputMask().isEmpty() ? e->text() : e->displayText();
    if (auto* m = qobject_cast<const QPlainTextEdit*>(w))
        return m->toPlainText();
    if (auto* t = qobject_cast<const QTextEdit*>(w))
        return t->toPlainText();
    if (auto* c = qobject_cast<const QComboBox*>(w))
        return c->currentText();
    if (auto* s = qobject_cast<const QAbstractSpinBox*>(w))
        return s->text();
    // Bound controls that are none of these tell their value themselves.
    const QVariant v = w->property("ValorValidacao");
    return v.isValid() ? v.toString() : QString();
}

QStringList ValidaControles(QWidget* form, QWidget* tabSheet)
{
    QStringList messages;
    ForEachComponent(form, [&](QObject* o) {
        // Returning leaves only this visit: the walk still goes down into the children of a
        // skipped object.
        if (o == tabSheet || !o->isWidgetType())
            return;
        if (QString::fromLatin1(o->metaObject()->className()) == QLatin1String("TdxFloatForm"))
            return;
        auto* w = static_cast<QWidget*>(o);
        if (!onPage(w, tabSheet))
            return;
        const QString rule = HelpKeyword(w);
        if (rule.isEmpty())
            return;
        const QString value = ValorDoControle(w);
        // Clears the error colour of an earlier run before the rule is tested, so a control
        // corrected since then looks normal again.
        paintNormal(w);
        const QString campo = QStringLiteral("Campo \"") + Hint(w) + QStringLiteral("\" ");
        QString phrase;
        const QString trimmed = value.trimmed();
        const QString lower = rule.toLower();
        const QDate today = qv::sys::Clock::today();
        if (rule == QLatin1String("<>''")) {
            if (trimmed.isEmpty() || trimmed == QLatin1String("/  /"))
                phrase = QStringLiteral("não pode estar vazio");
        } else if (rule.startsWith(QLatin1Char('='))) {
            // The rest of the rule is the required text, compared with case: "=Sim" accepts " Sim
            // " but not "sim".
            if (trimmed != rule.mid(1))
                phrase = QStringLiteral("não está com valores corretos");
        } else if (rule == QLatin1String(">=0")) {
            // A blank text reads as zero, so it passes here and fails under ">0"; a text that is
            // no number fails both.
            const auto n = readNumber(value);
            if (!n || *n < 0)
                phrase = QStringLiteral("deve ser maior ou igual a zero");
        } else if (rule == QLatin1String(">0")) {
            const auto n = readNumber(value);
            if (!n || *n <= 0)
                phrase = QStringLiteral("deve ser maior que zero");
        } else if (lower == QLatin1String(">hoje") || lower == QLatin1String(">=hoje")
            || lower == QLatin1String("<=hoje") || lower == QLatin1String("<hoje")) {
            // One reading serves the four rules, and a text that is no date fails whichever of
            // them applies.
            const auto d = readDate(value);
            if (lower == QLatin1String(">hoje") && (!d || *d <= today))
                phrase = QStringLiteral("deve ser maior que a data atual");
            else if (lower == QLatin1String(">=hoje") && (!d || *d < today))
                phrase = QStringLiteral("deve ser maior ou igual a data atual");
            else if (lower == QLatin1String("<=hoje") && (!d || *d > today))
                phrase = QStringLiteral("deve ser menor ou igual a data atual");
            else if (lower == QLatin1String("<hoje") && (!d || *d >= today))
                phrase = QStringLiteral("deve ser menor que a data atual");
        } else if (lower == QLatin1String("email")) {
            // Only the presence of "@" and "." is tested, so an empty text fails. The message has
            // its own wording, hence the return before the common reporting below.
            if (!value.contains(QLatin1Char('@')) || !value.contains(QLatin1Char('.'))) {
                if (messages.size() < kMaxMessages)
                    messages << QStringLiteral("Campo\"") + Hint(w) + QStringLiteral("\" não é um email válido");
                paintFailed(w);
            }
            return;
        }
        // A rule that matches no branch leaves the phrase empty, and its control passes.
        if (!phrase.isEmpty()) {
            if (messages.size() < kMaxMessages)
                messages << campo + phrase;
            paintFailed(w);
        }
    });
    return messages;
}

bool ValidaGuia(QWidget* form, QWidget* tabSheet)
{
    // Lives on the stack, so a presenter must not keep the pointer after it returns. The dialog is
    // already a child of the form during the walk, but its controls carry no rule and are passed
    // over.
    TfrmValidador frm(form);
    const QStringList messages = ValidaControles(form, tabSheet);
    if (messages.isEmpty())
        return true;
    frm.mmErro->setPlainText(messages.join(QLatin1Char('\n')));
    if (presenter())
        presenter()(&frm, messages);
    else
        frm.exec();
    // However the dialog was closed, the page stays refused; the caller has to run the check
    // again.
    return false;
}

TfrmValidador::TfrmValidador(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmValidador"));
    setWindowTitle(QStringLiteral("Validação de Informações"));
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    setModal(true);
    resize(460, 280);
    auto* lay = new QVBoxLayout(this);
    auto* lbl = new QLabel(QStringLiteral("Lista de inconsistências..."), this);
    QFont f = lbl->font();
    f.setBold(true);
    lbl->setFont(f);
    lay->addWidget(lbl);
    // The dialog owns the memo and the button as their parent, so neither is deleted by hand.
    mmErro = new QPlainTextEdit(this);
    mmErro->setObjectName(QStringLiteral("mmErro"));
    mmErro->setReadOnly(true);
    lay->addWidget(mmErro, 1);
    auto* row = new QHBoxLayout();
    row->addStretch(1);
    btnGravar = new TcxButton(QStringLiteral("Verificar"), this);
    btnGravar->setObjectName(QStringLiteral("btnGravar"));
    SetTag(btnGravar, 1);
    btnGravar->setMinimumWidth(90);
    row->addWidget(btnGravar);
    lay->addLayout(row);
    connect(btnGravar, &QPushButton::clicked, this, &TfrmValidador::btnGravarClick);
}

// Ends the modal loop that ValidaGuia started with exec().
void TfrmValidador::btnGravarClick()
{
    accept();
}

} // namespace qv::ui

#include "moc_validador.cpp"
