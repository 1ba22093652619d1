/*
 * Scans a status text line by line, without copying it, and turns the resident figure from KiB
 * into bytes.
 */
#include "ChangeMonitor/ProcessFootprint.h"

#include <charconv>
#include <limits>

namespace brevanto::ProcessFootprint {

std::optional<std::int64_t> residentBytes(std::string_view status) {
    constexpr std::string_view key = "VmRSS:";
    for (std::size_t start = 0; start < status.size();) {
        std::size_t end = status.find('\n', start);
        std::string_view line = status.substr(start, end == std::string_view::npos ? end : end - start);
        // A last line without a newline moves start to the end of the text, which finishes the
        // loop.
        start = end == std::string_view::npos ? status.size() : end + 1;
        if (!line.starts_with(key))
            continue;
        line.remove_prefix(key.size());
        // from_chars skips no leading blanks, so they are removed first.
        std::size_t digits = line.find_first_not_of(" \t");
        if (digits == std::string_view::npos)
            return std::nullopt;
        line.remove_prefix(digits);
        std::int64_t kibibytes = 0;
        auto [rest, error] = std::from_chars(line.data(), line.data() + line.size(), kibibytes);
        // The kernel writes the figure in kB, which are KiB.
        if (error != std::errc() || kibibytes < 0 ||
            std::string_view(rest, line.data() + line.size()) != " kB" ||
            kibibytes > std::numeric_limits<std::int64_t>::max() / 1024)
            return std::nullopt;
        // The bound checked above keeps the product in range; 1234 kB gives 1263616.
        return kibibytes * 1024;
    }
    return std::nullopt;
}

} // namespace brevanto::ProcessFootprint
