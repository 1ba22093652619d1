#pragma once
// Where a cleanup may change anything at all: the authorised roots, each with the kind
// of tests that apply below it, and whether the engine is in safe mode.

#include "StorageDomain/Json.h"
#include "StorageDomain/RawPath.h"
#include "StorageDomain/ValueHash.h"

#include <array>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

namespace brevanto {

struct AuthorizedRoot {
    /// Which family of tests applies below the root.
    enum class Kind {
        home,
        applications,
        fixture,
    };

    RawPath path{}; // absolute
    Kind kind = Kind::home;

    bool operator==(const AuthorizedRoot&) const = default;
};

template <>
struct EnumNames<AuthorizedRoot::Kind> {
    static constexpr std::array<std::pair<AuthorizedRoot::Kind, std::string_view>, 3> values{{
        {AuthorizedRoot::Kind::home, "home"},
        {AuthorizedRoot::Kind::applications, "applications"},
        {AuthorizedRoot::Kind::fixture, "fixture"},
    }};
};

/// JSON form: {"path": [bytes], "kind": "home"}.
void to_json(Json& j, const AuthorizedRoot& value);
void from_json(const Json& j, AuthorizedRoot& value);

struct MutationScope {
    std::vector<AuthorizedRoot> roots{}; // in a fixed order
    bool isSafeMode = true;              // nothing is changed at all

    /// The normal scope: the home folder, "/Applications" and the home folder's own
    /// "Applications" folder, in that order.
    static MutationScope user(const RawPath& home, bool safeMode);
    /// One fixture root per path, in order; not in safe mode.
    static MutationScope fixtures(const std::vector<RawPath>& paths);

    /// The root the path lies strictly below; the deepest one wins, the earlier one on a
    /// tie. Absent for a root itself, for anything outside every root, and for a path
    /// that is not absolute and plain (a "." or ".." would make the prefix test lie).
    std::optional<AuthorizedRoot> root(const RawPath& containing) const;

    bool operator==(const MutationScope&) const = default;
};

} // namespace brevanto

template <>
struct std::hash<brevanto::AuthorizedRoot> {
    size_t operator()(const brevanto::AuthorizedRoot& r) const noexcept {
        return brevanto::hashValues(r.path, std::string(brevanto::rawValue(r.kind)));
    }
};
template <>
struct std::hash<brevanto::MutationScope> {
    size_t operator()(const brevanto::MutationScope& s) const noexcept {
        return brevanto::hashValues(s.roots, s.isSafeMode);
    }
};
