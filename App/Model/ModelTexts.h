#pragma once
// The small text helpers of the models' messages.

#include <QString>
#include <cstdint>
#include <string>

namespace brevanto {

/// The UTF-8 text of a core message.
inline QString qtText(const std::string& utf8) {
    return QString::fromStdString(utf8);
}

/// "1 item", "2 items": the count, a space and the noun, with "s" unless the count is 1.
inline QString counted(std::int64_t count, const char* noun) {
    return QString::number(count) + QLatin1Char(' ') + QLatin1String(noun) +
           (count == 1 ? QString() : QStringLiteral("s"));
}

} // namespace brevanto
