#pragma once
// The program's look and the keys every dialog shares.
//
// - InstallStyle: the same widget style on every machine (Fusion under a proxy
//   that marks the focused button with the accent colour and greys disabled
//   labels and pictures), the accent palette, and the button keys below.
// - InstallButtonKeys: Enter (either key) on a focused push or tool button clicks
//   it, in every window; check boxes and radio buttons are left alone. Idempotent;
//   the system's forms and dialogs call it when they are created.

#include <QColor>
#include <QIcon>
#include <QProxyStyle>

class QApplication;

namespace qv::ui {

// The accent blue of the ribbon, the application button and the focus mark.
QColor AccentColor();
// The label colour of disabled buttons, menu entries and controls.
QColor DisabledTextColor();

class TQuilvaneStyle : public QProxyStyle {
    Q_OBJECT
public:
    TQuilvaneStyle();
    void drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
        const QWidget* widget = nullptr) const override;
    void drawComplexControl(ComplexControl control, const QStyleOptionComplex* option, QPainter* painter,
        const QWidget* widget = nullptr) const override;
    void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
        const QWidget* widget = nullptr) const override;
    QPixmap generatedIconPixmap(QIcon::Mode mode, const QPixmap& pixmap, const QStyleOption* option) const override;
    void polish(QPalette& palette) override;
    using QProxyStyle::polish;
};

// Draws the focus mark (a rounded accent frame) inside rect.
void DrawFocusMark(QPainter* painter, const QRect& rect);

// A disabled picture: grey, faded.
QPixmap DisabledPixmap(const QPixmap& pixmap);

void InstallStyle();
void InstallButtonKeys();

} // namespace qv::ui
