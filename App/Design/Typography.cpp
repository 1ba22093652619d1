/*
 * Turns a text style into a font by multiplying the style's pixel size by the ratio of the desktop
 * font to the 13-pixel body. Sizes are stored in the font as points, so both directions of the
 * conversion go through the same screen resolution, 96 when no usable one is known.
 */
#include "Design/Typography.h"

#include <QApplication>
#include <QFontDatabase>
#include <QFontMetricsF>
#include <QScreen>

namespace brevanto::Typography {

namespace {

double logicalDpi() {
    QScreen* screen = QGuiApplication::primaryScreen();
    double dpi = screen ? screen->logicalDotsPerInchY() : 96.0;
    return dpi > 0 ? dpi : 96.0;
}

} // namespace

const StyleSize& size(TextStyle style) {
    for (const StyleSize& entry : styles)
        if (entry.style == style)
            return entry;
    return styles[5];
}

void setPixels(QFont& font, double pixels) {
    // At 96 dots per inch, 13 pixels become 9.75 points.
    font.setPointSizeF(pixels * 72.0 / logicalDpi());
}

double pixels(const QFont& font) {
    // Qt reports -1 here for a font whose size was set in points.
    if (font.pixelSize() > 0)
        return font.pixelSize();
    return font.pointSizeF() * logicalDpi() / 72.0;
}

double scale() {
    double desktop = pixels(QApplication::font());
    return desktop > 0 ? desktop / bodyPixels : 1.0;
}

bool hasEqualDigits(const QFont& font) {
    QFontMetricsF metrics(font);
    double first = metrics.horizontalAdvance(QLatin1Char('0'));
    for (char digit = '1'; digit <= '9'; ++digit)
        if (metrics.horizontalAdvance(QLatin1Char(digit)) != first)
            return false;
    return true;
}

QFont font(double pixels, QFont::Weight weight, bool equalDigits) {
    QFont font = QApplication::font();
    font.setWeight(weight);
    setPixels(font, pixels);
    // Weight and size are set first because digit widths can depend on them.
    if (equalDigits && !hasEqualDigits(font)) {
        QFont fixed = QFontDatabase::systemFont(QFontDatabase::FixedFont);
        fixed.setWeight(weight);
        setPixels(fixed, pixels);
        return fixed;
    }
    return font;
}

QFont font(TextStyle style, bool equalDigits) {
    return font(style, size(style).weight, equalDigits);
}

QFont font(TextStyle style, QFont::Weight weight, bool equalDigits) {
    // The scale is applied here and not in the pixel overload, so it counts once.
    return font(size(style).pixels * scale(), weight, equalDigits);
}

} // namespace brevanto::Typography
