/*
 * Builds the font for paths from the system's fixed-pitch font, sized in pixels as the text
 * style's size times the current typography scale.
 */
#include "Coverage/PathFont.h"

#include <QFontDatabase>

namespace brevanto {

QFont pathFont(TextStyle style) {
    QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    Typography::setPixels(font, Typography::size(style).pixels * Typography::scale());
    return font;
}

} // namespace brevanto
