#pragma once
// The launch keys of one run, taken from the command line as "-Key value" pairs, from
// the raw bytes of argv: never from a file or the environment. They change how this run
// starts and take precedence over stored preferences.

#include "StorageDomain/RawPath.h"

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace brevanto {

class LaunchKeys {
public:
    static constexpr std::string_view openPage = "BrevantoOpenPage";
    static constexpr std::string_view explorerMode = "BrevantoExplorerMode";
    static constexpr std::string_view selectFolder = "BrevantoSelectFolder";
    static constexpr std::string_view indexPath = "BrevantoIndexPath";
    static constexpr std::string_view defaultsSuite = "BrevantoDefaultsSuite";
    static constexpr std::string_view skipOnboarding = "BrevantoSkipOnboarding";
    /// Seconds from the start of change tracking to its first tick.
    static constexpr std::string_view trackingFirstCheck = "BrevantoTrackingFirstCheck";
    /// Seconds from the start of automatic cleanup's scheduler to its first check.
    static constexpr std::string_view scheduleFirstCheck = "BrevantoScheduleFirstCheck";
    /// The name of an application the Applications page selects once it has read them.
    static constexpr std::string_view selectApp = "BrevantoSelectApp";

    LaunchKeys() = default;

    /// The pairs of `argv[1...]`: an argument that starts with "-" names a key (the rest
    /// of its bytes) and the argument after it is the value, whatever it holds. A key
    /// given twice takes its last value.
    static LaunchKeys parse(int argc, const char* const* argv);
    static LaunchKeys fromArguments(const std::vector<std::string>& arguments);

    /// The raw bytes given for `key`.
    std::optional<std::string> text(std::string_view key) const;
    /// The value read as a Boolean: "YES" or "true" in any letter case, or a whole
    /// number other than 0, is true; any other value is false. Absent without the key.
    std::optional<bool> boolean(std::string_view key) const;
    /// The value read as a whole decimal number (digits, a minus sign before them);
    /// absent without the key or for any other value.
    std::optional<long long> integer(std::string_view key) const;

    /// The index file named by `BrevantoIndexPath`; a relative path is taken from the
    /// working folder at the time of the call.
    std::optional<RawPath> indexOverride() const;
    /// The folder named by `BrevantoSelectFolder`, its bytes as given.
    std::optional<RawPath> folderOverride() const;

private:
    std::vector<std::pair<std::string, std::string>> pairs_;
};

} // namespace brevanto
