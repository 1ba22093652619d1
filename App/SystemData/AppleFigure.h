#pragma once
// The System Data figure the user types in, in gigabytes of 1,000,000,000 bytes: read
// from and written to a text field in the user's locale (0 to 2 fraction digits shown),
// and turned into a byte count exactly, rounded to the nearest byte with halves away from
// zero. A figure with no signed 64-bit byte count (negative, not finite, or from
// 9,223,372,036.854775807 GB up) has none, so no wrong or wrapped count is recorded.

#include <QLocale>
#include <QString>
#include <cstdint>
#include <optional>

namespace brevanto::AppleFigure {

/// The figure a field's text holds in `locale`; absent when it is empty or no number.
std::optional<double> read(const QString& text, const QLocale& locale);
/// The field's text for `gigabytes`: the locale's digits and separators, at most two
/// fraction digits, trailing zeros left out ("25", "12.5", "1,234.57").
QString text(double gigabytes, const QLocale& locale);
/// The byte count of `gigabytes`, from its shortest decimal form; absent where none fits.
std::optional<std::int64_t> bytes(double gigabytes);
/// The figure shown for a recorded byte count.
double gigabytes(std::int64_t bytes);

} // namespace brevanto::AppleFigure
