/*
 * Holds the stateless helpers that providers build their results from: filling in reports, summing
 * estimates, and turning a tool's numbers and text into values fit to store or show. Numbers that
 * do not fit a signed 64-bit count become absent rather than wrapped.
 */
#include "SystemDataInspector/ProviderShape.h"

#include "StorageDomain/DisplayText.h"
#include "StorageDomain/RawPath.h"
#include "StorageDomain/SaturatingArithmetic.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace brevanto::ProviderShape {

namespace {

std::string_view trimmedOf(std::string_view text, std::string_view characters) {
    // For "  ab " without its spaces, the first kept index is 2 and the last 3, giving length 2.
    // Text made up only of trimmed characters returns early, before that arithmetic.
    std::size_t first = text.find_first_not_of(characters);
    if (first == std::string_view::npos)
        return {};
    return text.substr(first, text.find_last_not_of(characters) - first + 1);
}

} // namespace

ProviderStorageReport report(std::string providerID, std::string title, Date observedAt,
                             ProviderAvailability availability) {
    ProviderStorageReport result;
    result.providerID = std::move(providerID);
    result.title = std::move(title);
    result.availability = std::move(availability);
    result.observedAt = observedAt;
    return result;
}

std::vector<std::string> resourceIDs(const std::vector<ManagedStorageResource>& resources) {
    std::vector<std::string> ids;
    ids.reserve(resources.size());
    for (const ManagedStorageResource& resource : resources)
        ids.push_back(resource.id);
    return ids;
}

std::int64_t estimateSum(const std::vector<ManagedStorageResource>& resources) {
    std::int64_t sum = 0;
    for (const ManagedStorageResource& resource : resources)
        if (resource.estimatedRecoverableSize)
            sum = saturatingAdd(sum, *resource.estimatedRecoverableSize);
    return sum;
}

std::optional<std::int64_t> truncatedCount(double value) {
    // 2^63 is exactly a double, and every double below it converts without overflow.
    constexpr double limit = 9223372036854775808.0;
    // Cuts 2.9 to 2 and -2.9 to -2. NaN and the infinities pass through unchanged and are refused
    // below; -2^63 is accepted because it is itself a valid count.
    value = std::trunc(value);
    if (!std::isfinite(value) || value >= limit || value < -limit)
        return std::nullopt;
    return static_cast<std::int64_t>(value);
}

std::optional<std::int64_t> jsonCount(const Json& value) {
    // Must precede the signed test, which also holds for unsigned numbers: 2^63 would reach the
    // signed conversion there and not fit.
    if (value.is_number_unsigned()) {
        std::uint64_t number = value.get<std::uint64_t>();
        if (number > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max()))
            return std::nullopt;
        return static_cast<std::int64_t>(number);
    }
    if (value.is_number_integer())
        return value.get<std::int64_t>();
    if (value.is_number_float())
        return truncatedCount(value.get<double>());
    return std::nullopt;
}

std::string_view trimmed(std::string_view text) {
    return trimmedOf(text, " \t\n\v\f\r");
}

std::string_view trimmedHorizontally(std::string_view text) {
    return trimmedOf(text, " \t");
}

std::string shownLine(std::string_view text, std::size_t limit) {
    // Trimming first keeps a leading blank line from becoming the shown line, and a final line end
    // from counting as more text: "ok\n" gives "ok" without an ellipsis.
    text = trimmed(text);
    // Every line end Unicode knows: LF, VT, FF, CR, NEL, LS and PS.
    std::size_t end = text.find_first_of("\n\v\f\r");
    // A mark that is not found yields `npos`, the largest value, so the minimum keeps the earliest
    // line end.
    for (std::string_view mark : {"\u0085", "\u2028", "\u2029"})
        end = std::min(end, text.find(mark));
    const bool moreLines = end != std::string_view::npos;
    std::string line = DisplayName::render(trimmed(text.substr(0, end)));
    // The limit applies after escaping, so escapes use it up, and the ellipsis comes on top: with
    // limit 5, "abcdefg" gives "abcde…".
    std::string shown = firstCharacters(line, limit);
    if (moreLines || shown.size() < line.size())
        shown += "\u2026";
    return shown;
}

} // namespace brevanto::ProviderShape
