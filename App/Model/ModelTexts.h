#pragma once
// The small text helpers of the models' messages.

#include "StorageAccounting/NumberText.h"

#include <QString>
#include <cstdint>
#include <string>

namespace brevanto {

/// The UTF-8 text of a core message.
inline QString qtText(const std::string& utf8) {
    return QString::fromStdString(utf8);
}

/// A count as the pages show it, with the locale's digit grouping: "5,000".
inline QString grouped(std::int64_t count) {
    return QString::fromStdString(NumberText::grouped(count));
}

/// `singular` after a count of 1, `plural` after any other: " folder" or " folders" after
/// a count the caller formats ("1 folder", "1,024 folders", "0 folders").
inline QString byCount(std::int64_t count, const char* singular, const char* plural) {
    return QString::fromUtf8(count == 1 ? singular : plural);
}

/// "1 item", "5,000 items": the count grouped, a space and the noun, with "s" unless the
/// count is 1.
inline QString counted(std::int64_t count, const char* noun) {
    return grouped(count) + QLatin1Char(' ') + QLatin1String(noun) +
           (count == 1 ? QString() : QStringLiteral("s"));
}

} // namespace brevanto
