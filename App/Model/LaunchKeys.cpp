/*
 * Collects the command line into key and value pairs once, then answers typed lookups from them.
 * Every lookup goes through text, so absence and repeated keys are handled alike for all types.
 */
#include "Model/LaunchKeys.h"

#include "Model/UserFolders.h"

#include <algorithm>
#include <cctype>
#include <charconv>

namespace brevanto {

LaunchKeys LaunchKeys::parse(int argc, const char* const* argv) {
    std::vector<std::string> arguments;
    // Starts at 1 because argv[0] is the program, not an argument.
    for (int i = 1; i < argc; ++i)
        arguments.emplace_back(argv[i]);
    return fromArguments(arguments);
}

LaunchKeys LaunchKeys::fromArguments(const std::vector<std::string>& arguments) {
    LaunchKeys keys;
    for (size_t i = 0; i < arguments.size(); ++i) {
        const std::string& argument = arguments[i];
        // Stray words, a lone "-" and a key at the very end with no value are passed over without
        // an error.
        if (argument.size() < 2 || argument.front() != '-' || i + 1 >= arguments.size())
            continue;
        keys.pairs_.emplace_back(argument.substr(1), arguments[i + 1]);
        // Steps over the value, so that one starting with "-" is not taken for a key: "-Key -5"
        // gives Key the value "-5".
        ++i;
    }
    return keys;
}

std::optional<std::string> LaunchKeys::text(std::string_view key) const {
    // Searching from the back makes the last pair win: "-Key 1 -Key 2" gives "2".
    auto found =
        std::find_if(pairs_.rbegin(), pairs_.rend(), [&](const auto& pair) { return pair.first == key; });
    if (found == pairs_.rend())
        return std::nullopt;
    return found->second;
}

std::optional<bool> LaunchKeys::boolean(std::string_view key) const {
    auto value = text(key);
    if (!value)
        return std::nullopt;
    std::string lower(*value);
    // The unsigned char parameter matters, as std::tolower is undefined for negative values, which
    // bytes above 127 can have as plain char.
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return std::tolower(c); });
    if (lower == "yes" || lower == "true")
        return true;
    long long number = 0;
    auto [end, error] = std::from_chars(value->data(), value->data() + value->size(), number);
    // The whole value must be a number: "2" is true, while "0", "2x", an empty value and a number
    // too large for long long are false.
    return error == std::errc() && end == value->data() + value->size() && number != 0;
}

std::optional<long long> LaunchKeys::integer(std::string_view key) const {
    auto value = text(key);
    if (!value)
        return std::nullopt;
    long long number = 0;
    auto [end, error] = std::from_chars(value->data(), value->data() + value->size(), number);
    // Catches trailing text and overflow: "-30" gives -30, but for "30s" the reading stops at the
    // "s" and the result is absent.
    if (error != std::errc() || end != value->data() + value->size())
        return std::nullopt;
    return number;
}

std::optional<RawPath> LaunchKeys::indexOverride() const {
    auto value = text(indexPath);
    if (!value)
        return std::nullopt;
    if (!value->empty() && value->front() == '/')
        return RawPath(std::move(*value));
    if (auto folder = UserFolders::workingFolder())
        return folder->appending(*value);
    // Without a known working folder the relative path is kept as given.
    return RawPath(std::move(*value));
}

std::optional<RawPath> LaunchKeys::folderOverride() const {
    auto value = text(selectFolder);
    if (!value)
        return std::nullopt;
    return RawPath(*value);
}

} // namespace brevanto
