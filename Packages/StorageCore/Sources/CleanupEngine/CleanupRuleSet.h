#pragma once
// The cleanup-rule catalogue: the JSON file of rules shipped with the program, read,
// checked for its schema and validated rule by rule. One wrong rule refuses the whole
// file, so that detection and scheduled cleanup only ever see rules that passed.

#include "StorageDomain/PolicyModels.h"

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace brevanto::CleanupRuleSet {

/// The only schema number this program reads.
inline constexpr std::int64_t schema = 1;

/// Why the catalogue could not be used.
struct LoadError {
    /// The file could not be read or decoded; the text says what failed.
    struct Unreadable {
        std::string text;
        bool operator==(const Unreadable&) const = default;
    };
    struct UnsupportedSchema {
        std::int64_t schema = 0;
        bool operator==(const UnsupportedSchema&) const = default;
    };
    /// A rule failed validation.
    struct Invalid {
        std::string rule; // its "id"
        std::string reason;
        bool operator==(const Invalid&) const = default;
    };
    struct MissingResource {
        bool operator==(const MissingResource&) const = default;
    };

    std::variant<Unreadable, UnsupportedSchema, Invalid, MissingResource> value;

    /// The message shown to the user.
    std::string description() const;
    bool operator==(const LoadError&) const = default;
};

/// The catalogue shipped for the running platform.
std::expected<std::vector<CleanupRule>, LoadError> bundled();
/// The catalogues shipped for each platform, compiled into the program.
std::expected<std::vector<CleanupRule>, LoadError> bundledDarwin();
std::expected<std::vector<CleanupRule>, LoadError> bundledLinux();

/// Reads a catalogue: its rules in file order, or the first problem.
std::expected<std::vector<CleanupRule>, LoadError> load(std::string_view data);

/// The first validation problem of a rule, absent when it is valid. Scheduled cleanup
/// asks again for every rule it is about to run, wherever the rule came from.
std::optional<std::string> problem(const CleanupRule& rule);

} // namespace brevanto::CleanupRuleSet
