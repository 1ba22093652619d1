#pragma once
// The colours of the user interface: a closed set of named roles, each a light and a
// dark value, and the eight chart colours. A view names a role and resolves it when it
// paints, so every surface follows the desktop's light or dark appearance by itself;
// nothing needs rebuilding when the appearance changes.
//
// Also here: the few named colours of the desktop's own set that some components use
// (banner blue, orange, red, green and the faint track), kept as fixed light and dark
// pairs because Qt's palette has no such names.

#include <QColor>
#include <QPalette>
#include <array>
#include <cstdint>

class QWidget;

namespace brevanto {

/// One colour with a value for each appearance, written 0xAARRGGBB. Cheap to copy and
/// compare; resolved only when drawn.
struct DynamicColor {
    std::uint32_t light = 0xFF000000;
    std::uint32_t dark = 0xFF000000;

    /// The value for the appearance asked for.
    QColor resolve(bool darkAppearance) const { return QColor::fromRgba(darkAppearance ? dark : light); }
    /// The value for the appearance on screen now (`Appearance::isDark`).
    QColor color() const;
    /// The value on screen now at `opacity` times its own alpha.
    QColor color(double opacity) const;

    constexpr bool operator==(const DynamicColor&) const = default;
};

namespace Theme {

/// An opaque colour from two 24-bit sRGB values written 0xRRGGBB.
constexpr DynamicColor dynamic(std::uint32_t light, std::uint32_t dark) {
    return {0xFF000000u | (light & 0xFFFFFFu), 0xFF000000u | (dark & 0xFFFFFFu)};
}

/// Accent and control tint, highlights of active rows and selections.
inline constexpr DynamicColor accent = dynamic(0x2D3A8C, 0x9AA6F0);
/// Strong foreground and filled emphasis.
inline constexpr DynamicColor ink = dynamic(0x1F2761, 0xE6E8F5);
/// Text and icons drawn on an `ink` fill.
inline constexpr DynamicColor onInk = dynamic(0xFFFFFF, 0x16182A);
/// Background of pages and panes.
inline constexpr DynamicColor canvas = dynamic(0xF6F7FA, 0x1C1C20);
/// Surface of cards, toasts, tabs and secondary buttons at rest.
inline constexpr DynamicColor card = dynamic(0xFFFFFF, 0x26262B);
/// Soft fill of capsule tokens and labels, a selected row, a pressed secondary button.
inline constexpr DynamicColor wash = dynamic(0xECEEF7, 0x2E3140);
/// Background of the sidebar.
inline constexpr DynamicColor sidebar = dynamic(0xF0F1F6, 0x202024);
/// Borders of cards, toasts, tabs and buttons.
inline constexpr DynamicColor hairline = dynamic(0xE3E5EC, 0x34343B);
/// Unfilled part of bars and rings, placeholder rows.
inline constexpr DynamicColor track = dynamic(0xE9EBF1, 0x34353C);
inline constexpr DynamicColor safe = dynamic(0x1A7F37, 0x3FB950);
inline constexpr DynamicColor caution = dynamic(0xA15C00, 0xD29922);
inline constexpr DynamicColor danger = dynamic(0xC23B3B, 0xF06A6A);
inline constexpr DynamicColor neutral = dynamic(0x6B6F7A, 0x9A9DA6);
/// The "other" category of charts and the fallback of series lookups.
inline constexpr DynamicColor other = dynamic(0xA3A6AD, 0x6B6E76);
/// The dimming laid over a window while a sheet is presented on it, and the sheet's edge.
inline constexpr DynamicColor scrim = {0x38000000, 0x99000000};
inline constexpr DynamicColor sheetEdge = dynamic(0xC9CCD6, 0x4B4B54);

/// The chart category colours, index 0 to 7.
inline constexpr std::array<DynamicColor, 8> series{
    dynamic(0x4F8FDC, 0x5A98E6), dynamic(0xE9844F, 0xE07A45), dynamic(0x2FAE8F, 0x2EA385),
    dynamic(0xD9A21A, 0xC08A1A), dynamic(0xE07AA6, 0xD8679A), dynamic(0x3F9A4A, 0x3FA94D),
    dynamic(0x7D67D9, 0x9583EA), dynamic(0xDD5F5F, 0xE06A6A),
};

/// The series colour of a computed index: 0 to 7 take their entry, any other index
/// (negative, or 8 and above) `other`. There is no wrap-around and no clamping.
constexpr DynamicColor seriesColor(int index) {
    return index >= 0 && index < static_cast<int>(series.size()) ? series[static_cast<size_t>(index)] : other;
}

/// A Qt palette made of the roles, for the standard widgets of a window whose desktop
/// palette contradicts the desktop's colour scheme.
QPalette palette(bool darkAppearance);

} // namespace Theme

namespace Palette {
/// The tint of the whole main window: the same colour as `Theme::accent`.
inline constexpr DynamicColor accent = Theme::accent;
} // namespace Palette

/// Named colours of the desktop's own set, as fixed pairs.
namespace PlatformColor {
inline constexpr DynamicColor blue = Theme::dynamic(0x007AFF, 0x0A84FF);
inline constexpr DynamicColor orange = Theme::dynamic(0xFF9500, 0xFF9F0A);
inline constexpr DynamicColor red = Theme::dynamic(0xFF3B30, 0xFF453A);
inline constexpr DynamicColor green = Theme::dynamic(0x28A745, 0x30D158);
inline constexpr DynamicColor gray = Theme::dynamic(0x8E8E93, 0x98989D);
inline constexpr DynamicColor brown = Theme::dynamic(0xA2845E, 0xAC8E68);
/// The faintest foreground: the track of thin capacity bars.
inline constexpr DynamicColor faintTrack = {0x1A000000, 0x1FFFFFFF};
/// The text of a window whose palette is made from the roles.
inline constexpr DynamicColor label = Theme::dynamic(0x1D1D1F, 0xECECEE);
} // namespace PlatformColor

/// The foreground styles of text and symbols, from the text colour of the application's
/// palette (which follows the appearance), so they match the desktop's own widgets.
namespace Foreground {
QColor primary();
/// Labels, details and captions beside primary text.
QColor secondary();
/// Separators between texts, such as the chevrons of a path.
QColor tertiary();
} // namespace Foreground

/// The colour of a text or symbol: one of the foreground styles, or a role.
class TextColor {
public:
    static TextColor primary() { return TextColor(Kind::primary); }
    static TextColor secondary() { return TextColor(Kind::secondary); }
    static TextColor tertiary() { return TextColor(Kind::tertiary); }
    static TextColor role(DynamicColor color) { return TextColor(Kind::role, color); }

    /// The colour on screen now.
    QColor resolve() const;

    bool operator==(const TextColor&) const = default;

private:
    enum class Kind { primary, secondary, tertiary, role };

    explicit TextColor(Kind kind, DynamicColor color = {})
        : kind_(kind)
        , color_(color) {}

    Kind kind_;
    DynamicColor color_;
};

/// Gives `widget`'s text `color` now and again at every change of the appearance: a
/// colour put in a widget's palette once would keep the old appearance's value.
void keepTextColor(QWidget& widget, TextColor color);

} // namespace brevanto
