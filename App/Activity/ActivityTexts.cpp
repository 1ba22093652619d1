/*
 * Converts the page's texts, counts and byte changes to `QString`, without keeping any state.
 */
#include "Activity/ActivityTexts.h"

#include <QLocale>
#include <limits>

namespace brevanto::ActivityTexts {

QString text(std::string_view text) {
    // The length is passed along because a `string_view` need not end in a null character.
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

QString text(const PlatformText& text) {
    return ActivityTexts::text(text.shown());
}

QString count(std::int64_t value) {
    return QLocale().toString(static_cast<qlonglong>(value));
}

QString signedBytes(std::int64_t change, ByteUnitStyle style, ZeroSign zero) {
    // The sign is written here and the size formatted without one: -1500 becomes U+2212 and the
    // text of 1500. `zero` matters only when `change` is 0.
    QString sign = change > 0               ? QStringLiteral("+")
                   : change < 0             ? QStringLiteral("\u2212")
                   : zero == ZeroSign::plus ? QStringLiteral("+")
                                            : QStringLiteral("\u00B1");
    // The smallest count has no positive counterpart: its size is written one byte short.
    std::int64_t size = change == std::numeric_limits<std::int64_t>::min()
                            ? std::numeric_limits<std::int64_t>::max()
                        : change < 0 ? -change
                                     : change;
    return sign + QString::fromStdString(ByteFormatting::string(size, style));
}

} // namespace brevanto::ActivityTexts
