/*
 * Adjusts the Fusion style with an accent palette, a rounded focus mark on buttons and greyed
 * disabled icons, and makes Enter click the focused button. InstallStyle is the entry point: it
 * sets the style and the palette once, then installs the key filter on the application. The
 * drawing overrides let the base style paint first and add the mark on top, while drawPrimitive
 * suppresses the base's focus frame for those same buttons. All of it needs an existing
 * QApplication; without one the install functions do nothing.
 */
#include "platform/ui/style.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QKeyEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QRadioButton>
#include <QStyleFactory>
#include <QStyleOption>
#include <QToolButton>

namespace qv::ui {

QColor AccentColor()
{
    return QColor(0x2b, 0x57, 0x9a);
}

QColor DisabledTextColor()
{
    return QColor(0xa6, 0xa6, 0xa6);
}

namespace {

QStyle* fusionStyle()
{
    if (QStyle* s = QStyleFactory::create(QStringLiteral("Fusion")))
        return s;
    return nullptr; // QProxyStyle falls back to the application's style
}

// Enter on a focused button clicks it, whatever the window.
class ButtonKeys : public QObject {
public:
    explicit ButtonKeys(QObject* parent) : QObject(parent) { }

protected:
    bool eventFilter(QObject* o, QEvent* e) override
    {
        // The filter sits on the application and sees the events of every object, so the cheap
        // tests come first.
        if (e->type() != QEvent::KeyPress || !o->isWidgetType())
            return false;
        auto* ke = static_cast<QKeyEvent*>(e);
        if (ke->key() != Qt::Key_Return && ke->key() != Qt::Key_Enter)
            return false;
        // Enter on the numeric keypad carries KeypadModifier, so that one is ignored. Auto-repeat
        // is refused so that a held key does not click again and again.
        if ((ke->modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier || ke->isAutoRepeat())
            return false;
        auto* b = qobject_cast<QAbstractButton*>(o);
        if (!b || qobject_cast<QCheckBox*>(b) || qobject_cast<QRadioButton*>(b))
            return false;
        // Only the first delivery, to the focused button itself.
        if (QApplication::focusWidget() != b || !b->isEnabled() || !b->isVisible())
            return false;
        // animateClick shows the button pressed before it clicks. Returning true ends the key
        // press here, so a dialog does not also trigger its default button.
        b->animateClick();
        return true;
    }
};

} // namespace

TQuilvaneStyle::TQuilvaneStyle() : QProxyStyle(fusionStyle())
{
    setObjectName(QStringLiteral("QuilvaneStyle"));
}

void DrawFocusMark(QPainter* painter, const QRect& rect)
{
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    QPen pen(AccentColor(), 2);
    painter->setPen(pen);
    painter->setBrush(Qt::NoBrush);
    // A 2-pixel pen is centred on its path, so an inset of 1.5 paints from 0.5 to 2.5 inside the
    // rectangle and nothing is cut off at the edge.
    const QRectF r = QRectF(rect).adjusted(1.5, 1.5, -1.5, -1.5);
    painter->drawRoundedRect(r, 3, 3);
    painter->restore();
}

QPixmap DisabledPixmap(const QPixmap& pixmap)
{
    if (pixmap.isNull())
        return pixmap;
    // In this format colours are not multiplied by alpha, so grey and opacity can be computed
    // separately.
    QImage img = pixmap.toImage().convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < img.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(img.scanLine(y));
        for (int x = 0; x < img.width(); ++x) {
            const QRgb c = line[x];
            // Grey, lightened towards white, at 45% of its opacity.
            const int g = qGray(c);
            // Maps 0..255 to 140..255: black becomes 140, 128 becomes 197 and white stays 255. An
            // opaque pixel ends with alpha 114.
            const int v = 140 + g * 115 / 255;
            line[x] = qRgba(v, v, v, qAlpha(c) * 45 / 100);
        }
    }
    QPixmap out = QPixmap::fromImage(img);
    // Keeps the logical size: 32 pixels at a ratio of 2 still draw 16 wide.
    out.setDevicePixelRatio(pixmap.devicePixelRatio());
    return out;
}

void TQuilvaneStyle::drawControl(
    ControlElement element, const QStyleOption* option, QPainter* painter, const QWidget* widget) const
{
    QProxyStyle::drawControl(element, option, painter, widget);
    if (element == CE_PushButton && (option->state & State_HasFocus) && (option->state & State_Enabled))
        DrawFocusMark(painter, option->rect);
}

void TQuilvaneStyle::drawComplexControl(
    ComplexControl control, const QStyleOptionComplex* option, QPainter* painter, const QWidget* widget) const
{
    QProxyStyle::drawComplexControl(control, option, painter, widget);
    // The mark follows the whole control's rectangle, so a tool button with a menu arrow is framed
    // as one.
    if (control == CC_ToolButton && (option->state & State_HasFocus) && (option->state & State_Enabled))
        DrawFocusMark(painter, option->rect);
}

void TQuilvaneStyle::drawPrimitive(
    PrimitiveElement element, const QStyleOption* option, QPainter* painter, const QWidget* widget) const
{
    // Buttons carry their own mark; the dotted frame would sit on top of it.
    if (element == PE_FrameFocusRect && qobject_cast<const QAbstractButton*>(widget)
        && !qobject_cast<const QCheckBox*>(widget) && !qobject_cast<const QRadioButton*>(widget))
        return;
    QProxyStyle::drawPrimitive(element, option, painter, widget);
}

QPixmap TQuilvaneStyle::generatedIconPixmap(QIcon::Mode mode, const QPixmap& pixmap, const QStyleOption* option) const
{
    if (mode == QIcon::Disabled)
        return DisabledPixmap(pixmap);
    return QProxyStyle::generatedIconPixmap(mode, pixmap, option);
}

void TQuilvaneStyle::polish(QPalette& p)
{
    QProxyStyle::polish(p);
    p.setColor(QPalette::Highlight, AccentColor());
    // Must follow the line above, which sets the highlight for all colour groups, the disabled one
    // included.
    p.setColor(QPalette::Disabled, QPalette::Highlight, QColor(0xc8, 0xc8, 0xc8));
    for (QPalette::ColorRole r : {QPalette::ButtonText, QPalette::WindowText, QPalette::Text})
        p.setColor(QPalette::Disabled, r, DisabledTextColor());
}

void InstallButtonKeys()
{
    // The filter is a child of qApp, so the pointer turns null with the application and a later
    // one gets its own filter.
    static QPointer<ButtonKeys> keys;
    if (keys || !qApp)
        return;
    keys = new ButtonKeys(qApp);
    qApp->installEventFilter(keys);
}

void InstallStyle()
{
    if (!qApp)
        return;
    if (!qobject_cast<TQuilvaneStyle*>(QApplication::style())) {
        auto* style = new TQuilvaneStyle;
        // The application takes ownership of the style.
        QApplication::setStyle(style);
        QPalette p = style->standardPalette();
        style->polish(p);
        QApplication::setPalette(p);
    }
    // Outside the condition, so the keys are installed even when the style was already set; a
    // repeated call adds no second filter.
    InstallButtonKeys();
}

} // namespace qv::ui

#include "moc_style.cpp"
