// The swap list's text turned into areas. Pure text work; reading the list and asking
// sysfs about the devices is LinuxSwapUsageReader.cpp's.

#include "Scanner/SwapUsageReader.h"

#include "StorageDomain/SaturatingArithmetic.h"

#include <charconv>
#include <limits>

namespace brevanto::SwapUsageReader {

namespace {

// Runs of spaces and tabs count as one separator, so padded columns give no empty fields and a
// blank line gives none at all. The views point into `line` and live only as long as its text.
std::vector<std::string_view> fields(std::string_view line) {
    std::vector<std::string_view> out;
    size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && (line[i] == ' ' || line[i] == '\t'))
            ++i;
        size_t start = i;
        while (i < line.size() && line[i] != ' ' && line[i] != '\t')
            ++i;
        if (i > start)
            out.push_back(line.substr(start, i - start));
    }
    return out;
}

// The whole field must be the number: "12k", an empty field or a value too large for the type
// gives nothing.
template <class Number>
std::optional<Number> number(std::string_view text) {
    Number value{};
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size())
        return std::nullopt;
    return value;
}

std::int64_t kibibytes(std::uint64_t count) {
    // Capped before the cast, as a larger count would turn negative. A count of 2097148 gives
    // 2147479552 bytes.
    constexpr std::uint64_t limit = static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max());
    return saturatingMultiply(static_cast<std::int64_t>(std::min(count, limit)), 1024);
}

// The kernel writes a space, tab, line feed or backslash of a swap file's path as "\"
// and three octal digits, so that the path stays one field.
std::string unescaped(std::string_view field) {
    std::string out;
    out.reserve(field.size());
    for (size_t i = 0; i < field.size(); ++i) {
        // Near the end of the field this view is shorter than three, which rules out an escape. A
        // first digit up to 3 keeps the value within one byte: "\377" is 255, and "\040" is 4 * 8
        // = 32, a space. Any other backslash is copied as it stands.
        std::string_view digits = field.substr(i + 1, 3);
        bool escape = field[i] == '\\' && digits.size() == 3 && digits[0] <= '3';
        for (char d : digits)
            escape = escape && d >= '0' && d <= '7';
        if (!escape) {
            out.push_back(field[i]);
            continue;
        }
        out.push_back(static_cast<char>((digits[0] - '0') * 64 + (digits[1] - '0') * 8 + (digits[2] - '0')));
        // Skips the three digits; the loop's own step passes the backslash.
        i += 3;
    }
    return out;
}

} // namespace

bool isMemoryBacked(const SwapArea& area) {
    return area.isPartition && area.path.bytes().starts_with("/dev/zram");
}

std::optional<std::vector<SwapArea>> parse(std::string_view text) {
    std::vector<SwapArea> areas;
    bool header = true;
    while (!text.empty()) {
        size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
        std::vector<std::string_view> parts = fields(line);
        if (parts.empty())
            continue;
        if (header) {
            if (parts.front() != "Filename")
                return std::nullopt;
            header = false;
            continue;
        }
        if (parts.size() != 5)
            return std::nullopt;
        std::optional<std::uint64_t> size = number<std::uint64_t>(parts[2]);
        std::optional<std::uint64_t> used = number<std::uint64_t>(parts[3]);
        // The last field, the priority, may be negative and is therefore read as signed. It is
        // only checked, not kept.
        if (!size || !used || !number<std::int64_t>(parts[4]))
            return std::nullopt;
        areas.push_back(SwapArea{RawPath(unescaped(parts[0])), parts[1] == "partition", kibibytes(*size),
                                 kibibytes(*used)});
    }
    // Still set when the text was empty or blank, which counts as unreadable. A header with no
    // lines after it gives an empty list instead.
    if (header)
        return std::nullopt;
    return areas;
}

} // namespace brevanto::SwapUsageReader
