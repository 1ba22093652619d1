/*
 * Builds the list of roots below which a cleanup may change anything, and finds the one that
 * governs a path. The factories user and fixtures fill the list; root then compares paths as they
 * are spelled and resolves no links. The two JSON functions must keep to the same keys, or written
 * roots can no longer be read.
 */
#include "CleanupEngine/MutationScope.h"

#include "CleanupEngine/PlainPath.h"

namespace brevanto {

void to_json(Json& j, const AuthorizedRoot& value) {
    j = Json::object();
    json::put(j, "path", value.path);
    json::put(j, "kind", value.kind);
}

void from_json(const Json& j, AuthorizedRoot& value) {
    json::require(j, "path", value.path);
    json::require(j, "kind", value.kind);
}

MutationScope MutationScope::user(const RawPath& home, bool safeMode) {
    return MutationScope{{AuthorizedRoot{home, AuthorizedRoot::Kind::home},
                          AuthorizedRoot{RawPath("/Applications"), AuthorizedRoot::Kind::applications},
                          AuthorizedRoot{home.appending("Applications"), AuthorizedRoot::Kind::applications}},
                         safeMode};
}

MutationScope MutationScope::fixtures(const std::vector<RawPath>& paths) {
    MutationScope scope{{}, false};
    for (const auto& path : paths)
        scope.roots.push_back(AuthorizedRoot{path, AuthorizedRoot::Kind::fixture});
    return scope;
}

std::optional<AuthorizedRoot> MutationScope::root(const RawPath& containing) const {
    if (!isPlainAbsolutePath(containing))
        return std::nullopt;
    const AuthorizedRoot* best = nullptr;
    size_t bestDepth = 0;
    for (const auto& candidate : roots) {
        // Component-wise: "/home/u/" is the root "/home/u" itself, not inside it.
        if (!candidate.path.isPrefix(containing) || containing.isPrefix(candidate.path))
            continue;
        // With the normal scope, "/home/u/Applications/x" lies below "/home/u" (depth 2) and
        // "/home/u/Applications" (depth 3); the deeper root wins, so the applications tests apply
        // instead of the home ones.
        size_t depth = candidate.path.components().size();
        if (!best || depth > bestDepth) {
            best = &candidate;
            bestDepth = depth;
        }
    }
    return best ? std::optional<AuthorizedRoot>(*best) : std::nullopt;
}

} // namespace brevanto
