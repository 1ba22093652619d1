#pragma once
// Numbers written into the texts the user reads: counts with the digit grouping of the
// user's locale, and fixed-point figures that look the same whatever the C locale says.

#include <cstdint>
#include <string>
#include <string_view>

namespace brevanto::NumberText {

/// The count with the user's locale's digit grouping ("1,234,567" in English, "1.234.567"
/// in German). The C and POSIX locales group as ICU's root locale does.
std::string grouped(std::int64_t count);
/// The same for a named ICU locale ("de_DE"); the root locale for an empty name.
std::string grouped(std::int64_t count, std::string_view localeID);

/// The value with exactly `fractionDigits` digits after a "." (what "%.4f" writes in the
/// C locale), never following LC_NUMERIC.
std::string fixed(double value, int fractionDigits);

} // namespace brevanto::NumberText
