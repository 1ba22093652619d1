#pragma once
// The text styles of the application (caption, callout, title 3, ...) as one table of
// sizes, scaled from the desktop's own font so that a user who chose larger text gets
// larger text everywhere. Every size here, as every length of the components, is in
// device-independent pixels (widget coordinates): Qt scales them for the screen.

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
    /// The size at a desktop font of `bodyPixels`.
    double pixels;
    QFont::Weight weight;
};

/// The size of every style at a body text of 13 pixels.
inline constexpr double bodyPixels = 13;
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

/// The desktop font `pixels` tall (already scaled by the caller, or a fixed size
/// such as a fraction of a gauge's diameter) and `weight`. With `equalDigits`, a font
/// whose ten digits share one advance: the desktop font when its digits already do,
/// else the desktop's fixed-pitch font (Qt offers no font features to ask for tabular
/// figures).
QFont font(double pixels, QFont::Weight weight, bool equalDigits = false);
/// A text style, scaled, in its own weight or the one given.
QFont font(TextStyle style, bool equalDigits = false);
QFont font(TextStyle style, QFont::Weight weight, bool equalDigits = false);

/// Whether the ten digits of `font` have one advance.
bool hasEqualDigits(const QFont& font);

/// Sets the size of `font` in device-independent pixels.
void setPixels(QFont& font, double pixels);
/// The size of `font` in device-independent pixels.
double pixels(const QFont& font);

} // namespace Typography

} // namespace brevanto
