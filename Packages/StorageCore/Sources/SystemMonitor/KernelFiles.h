#pragma once
// Reading the small text files of /proc and /sys, and the numbers and fields in them.
// A file that cannot be opened or read (gone, refused, or a sysfs attribute whose driver
// answers with an error) is absent, never an empty text.

#include "StorageDomain/RawPath.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace brevanto::KernelFiles {

/// The whole file; absent when it cannot be read or is larger than any kernel table
/// this module reads (16 MiB).
std::optional<std::string> read(const RawPath& path);
/// The file's text with surrounding white space removed (sysfs ends each value with a
/// line feed); absent when it cannot be read or holds nothing.
std::optional<std::string> readValue(const RawPath& path);
/// A file holding one decimal integer.
std::optional<std::int64_t> readInteger(const RawPath& path);
/// Whether something (a link too, dangling or not) has this path.
bool exists(const RawPath& path);
/// The names in a folder in byte order, without "." and ".."; none when it cannot be read.
std::vector<std::string> names(const RawPath& folder);

/// The text without surrounding spaces, tabs and line ends.
std::string_view trimmed(std::string_view text);
/// The pieces between runs of spaces and tabs.
std::vector<std::string_view> fields(std::string_view line);
/// Each line without its line feed; a last line without one counts, an empty end does not.
std::vector<std::string_view> lines(std::string_view text);
/// The whole text as a number, or absent (no sign for the unsigned form, no spaces).
std::optional<std::uint64_t> parseUnsigned(std::string_view text);
std::optional<std::int64_t> parseInteger(std::string_view text);
std::optional<double> parseDecimal(std::string_view text);
/// An unsigned count of the kernel as the signed figures of the records, the largest
/// signed value standing in for anything above it.
std::int64_t clampedToInt64(std::uint64_t value);

} // namespace brevanto::KernelFiles
