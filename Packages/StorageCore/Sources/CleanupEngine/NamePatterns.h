#pragma once
// Name tests of the cleanup rules, on folded names (ProtectedPathPolicy::fold).

#include <string_view>

namespace brevanto {

/// Whether a folded name matches a folded pattern in which "*" stands for any run of
/// characters, the empty run included; without "*" the two must be equal.
bool matchesPattern(std::string_view name, std::string_view pattern);

/// Whether a name looks like a bundle identifier ("com.example.app"): ASCII letters,
/// digits, "-" and ".", with at least one "." between non-empty parts.
bool isBundleIdentifierLike(std::string_view name);

} // namespace brevanto
