/*
 * Undoes the sRGB curve of each channel, weighs the three into one luminance, and divides the
 * lighter by the darker, so the order of the arguments does not matter.
 */
#include "Design/ColorContrast.h"

#include <algorithm>
#include <cmath>

namespace brevanto {

namespace {

/// The relative luminance of an sRGB colour.
double luminance(QColor color) {
    auto linear = [](double channel) {
        return channel <= 0.04045 ? channel / 12.92 : std::pow((channel + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * linear(color.redF()) + 0.7152 * linear(color.greenF()) + 0.0722 * linear(color.blueF());
}

} // namespace

double colorContrast(QColor first, QColor second) {
    const double a = luminance(first);
    const double b = luminance(second);
    // The 0.05 keeps the divisor above zero for black.
    return (std::max(a, b) + 0.05) / (std::min(a, b) + 0.05);
}

} // namespace brevanto
