#pragma once
// The text styles of the application (caption, callout, title 3, ...) as one table of
// sizes in design points, scaled from the desktop's own font so that a user who chose
// larger text gets larger text everywhere. A design point is one device-independent
// pixel (a widget coordinate).

#include <QFont>
#include <array>
#include <string_view>

namespace brevanto {

enum class TextStyle {
    largeTitle,
    title,
    title2,
    title3,
    headline,
    body,
    callout,
    subheadline,
    footnote,
    caption,
    caption2,
};

namespace Typography {

struct StyleSize {
    TextStyle style;
    /// The size at a desktop font of `bodyPoints`.
    double points;
    QFont::Weight weight;
};

/// The size of every style at a body text of 13 design points.
inline constexpr double bodyPoints = 13;
inline constexpr std::array<StyleSize, 11> styles{{
    {TextStyle::largeTitle, 26, QFont::Normal},
    {TextStyle::title, 22, QFont::Normal},
    {TextStyle::title2, 17, QFont::Normal},
    {TextStyle::title3, 15, QFont::Normal},
    {TextStyle::headline, 13, QFont::Bold},
    {TextStyle::body, 13, QFont::Normal},
    {TextStyle::callout, 12, QFont::Normal},
    {TextStyle::subheadline, 11, QFont::Normal},
    {TextStyle::footnote, 10, QFont::Normal},
    {TextStyle::caption, 10, QFont::Normal},
    {TextStyle::caption2, 9.5, QFont::Normal},
}};

const StyleSize& size(TextStyle style);

/// Desktop font size ÷ body size: what every style's size is multiplied by.
double scale();

/// The desktop font at `designPoints` (already scaled by the caller, or a fixed size
/// such as a fraction of a gauge's diameter) and `weight`. With `equalDigits`, a font
/// whose ten digits share one advance: the desktop font when its digits already do,
/// else the desktop's fixed-pitch font (Qt offers no font features to ask for tabular
/// figures).
QFont font(double designPoints, QFont::Weight weight, bool equalDigits = false);
/// A text style, scaled, in its own weight or the one given.
QFont font(TextStyle style, bool equalDigits = false);
QFont font(TextStyle style, QFont::Weight weight, bool equalDigits = false);

/// Whether the ten digits of `font` have one advance.
bool hasEqualDigits(const QFont& font);

/// Sets the pixel-exact size of `font` in design points.
void setDesignSize(QFont& font, double designPoints);
/// The size of `font` in design points.
double designSize(const QFont& font);

} // namespace Typography

} // namespace brevanto
