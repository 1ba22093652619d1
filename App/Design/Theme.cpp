/*
 * Turns colour roles into concrete colours. Roles resolve against the shared Appearance, while
 * foreground styles are the application's window text colour at reduced alpha; TextColor joins the
 * two behind one resolve call. Results are plain colours that do not follow a later change, so
 * callers resolve again when they paint or use keepTextColor.
 */
#include "Design/Theme.h"

#include "Design/Appearance.h"

#include <QApplication>
#include <QWidget>
#include <algorithm>

namespace brevanto {

QColor DynamicColor::color() const {
    return resolve(Appearance::shared().isDark());
}

QColor DynamicColor::color(double opacity) const {
    QColor value = color();
    // Multiplies the role's own alpha instead of replacing it, so a translucent role at 0.5 ends
    // up at half its usual alpha. Opacities outside 0 to 1 are clamped.
    value.setAlphaF(static_cast<float>(value.alphaF() * std::clamp(opacity, 0.0, 1.0)));
    return value;
}

QPalette Theme::palette(bool dark) {
    // Resolves for the appearance passed in, not the one on screen, so either palette can be built
    // at any time.
    auto c = [dark](const DynamicColor& role) { return role.resolve(dark); };
    QColor text = c(PlatformColor::label);
    QColor disabledText = text;
    disabledText.setAlphaF(0.35f);
    QColor placeholder = text;
    placeholder.setAlphaF(0.5f);

    QPalette p;
    // Qt keeps separate colours per group. Only window text, text and button text are dimmed for
    // Disabled; the other roles are the same in all three groups.
    for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        bool disabled = group == QPalette::Disabled;
        p.setColor(group, QPalette::Window, c(Theme::canvas));
        p.setColor(group, QPalette::WindowText, disabled ? disabledText : text);
        p.setColor(group, QPalette::Base, c(Theme::card));
        p.setColor(group, QPalette::AlternateBase, c(Theme::sidebar));
        p.setColor(group, QPalette::ToolTipBase, c(Theme::card));
        p.setColor(group, QPalette::ToolTipText, text);
        p.setColor(group, QPalette::PlaceholderText, placeholder);
        p.setColor(group, QPalette::Text, disabled ? disabledText : text);
        p.setColor(group, QPalette::Button, c(Theme::card));
        p.setColor(group, QPalette::ButtonText, disabled ? disabledText : text);
        p.setColor(group, QPalette::BrightText, c(Theme::onInk));
        p.setColor(group, QPalette::Light, c(Theme::card).lighter(120));
        p.setColor(group, QPalette::Midlight, c(Theme::wash));
        p.setColor(group, QPalette::Mid, c(Theme::hairline));
        p.setColor(group, QPalette::Dark, c(Theme::track).darker(130));
        p.setColor(group, QPalette::Shadow, QColor(0, 0, 0));
        p.setColor(group, QPalette::Highlight, c(Theme::accent));
        p.setColor(group, QPalette::HighlightedText, c(Theme::onInk));
        p.setColor(group, QPalette::Link, c(Theme::accent));
        p.setColor(group, QPalette::LinkVisited, c(Theme::accent));
    }
    return p;
}

namespace {

QColor windowText(double opacity) {
    // Reads the Active group of the application's palette, so a widget's own palette or disabled
    // state has no effect on the result.
    QColor text = QApplication::palette().color(QPalette::Active, QPalette::WindowText);
    text.setAlphaF(static_cast<float>(text.alphaF() * opacity));
    return text;
}

} // namespace

QColor Foreground::primary() {
    return windowText(1.0);
}

QColor Foreground::secondary() {
    return windowText(0.62);
}

QColor Foreground::tertiary() {
    return windowText(0.36);
}

QColor TextColor::resolve() const {
    switch (kind_) {
    case Kind::primary:
        return Foreground::primary();
    case Kind::secondary:
        return Foreground::secondary();
    case Kind::tertiary:
        return Foreground::tertiary();
    // Only a role uses the stored colour; the other kinds have returned by now and leave it at its
    // default.
    case Kind::role:
        break;
    }
    return color_.color();
}

void keepTextColor(QWidget& widget, TextColor color) {
    const auto apply = [&widget, color] {
        QPalette palette = widget.palette();
        // Sets both roles because widgets differ in which one they draw with: a label uses
        // WindowText, an entry field Text.
        palette.setColor(QPalette::WindowText, color.resolve());
        palette.setColor(QPalette::Text, color.resolve());
        widget.setPalette(palette);
    };
    apply();
    // With the widget as context object, Qt drops the connection when the widget is destroyed, so
    // the captured reference is not used after that.
    QObject::connect(&Appearance::shared(), &Appearance::changed, &widget, apply);
}

} // namespace brevanto
