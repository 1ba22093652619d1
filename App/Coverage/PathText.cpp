/*
 * Prepares a path for display: pathFont sizes the system's fixed-pitch font by style and scale,
 * and displayText converts the path's display string to a QString.
 */
#include "Coverage/PathText.h"

#include <QFontDatabase>

namespace brevanto {

QFont pathFont(TextStyle style) {
    QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    Typography::setPixels(font, Typography::size(style).pixels * Typography::scale());
    return font;
}

QString displayText(const RawPath& path) {
    std::string text = path.displayString();
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

} // namespace brevanto
