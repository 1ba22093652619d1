/*
 * Turns JSON text into a list of cleanup rules that have passed validation, or into one error
 * saying why not. The bundled functions fetch an embedded resource and hand it through
 * loadResource to load, which decodes it, compares the schema, then runs problem on the rules in
 * file order and stops at the first failure. Because problem looks at one rule alone and keeps no
 * state, it can be called without load; uniqueness of identifiers needs the whole list, so load
 * checks that itself.
 */
#include "CleanupEngine/CleanupRuleSet.h"

#include "CleanupEngine/EmbeddedResources.h"
#include "StorageDomain/CleanupRecords.h"

#include <algorithm>
#include <unordered_set>

namespace brevanto::CleanupRuleSet {

namespace {

/// The file as it is read: its schema number and its rules.
struct File {
    std::int64_t schema = 0;
    std::vector<CleanupRule> rules;
};

void from_json(const Json& j, File& file) {
    json::require(j, "schema", file.schema);
    json::require(j, "rules", file.rules);
}

bool plain(const std::string& name) {
    return ScopedLocation::isPlainName(name);
}

bool allPlain(const std::vector<std::string>& names) {
    return std::all_of(names.begin(), names.end(), plain);
}

std::expected<std::vector<CleanupRule>, LoadError> loadResource(std::string_view data) {
    // Empty data is reported as a missing resource here, before the decoder could turn it into an
    // Unreadable error.
    if (data.empty())
        return std::unexpected(LoadError{LoadError::MissingResource{}});
    return load(data);
}

} // namespace

std::string LoadError::description() const {
    if (const auto* e = std::get_if<Unreadable>(&value))
        return "The cleanup rules could not be read: " + e->text;
    if (const auto* e = std::get_if<UnsupportedSchema>(&value))
        return "The cleanup rules use an unsupported schema (" + std::to_string(e->schema) + ").";
    if (const auto* e = std::get_if<Invalid>(&value))
        return "Cleanup rule " + e->rule + " is invalid: " + e->reason;
    // Reached for MissingResource, the one alternative left; a new alternative in the variant
    // would get this text too unless it has its own branch above.
    return "The cleanup rules are missing from the app.";
}

std::expected<std::vector<CleanupRule>, LoadError> bundled() {
    return bundledLinux();
}

std::expected<std::vector<CleanupRule>, LoadError> bundledDarwin() {
    return loadResource(embeddedResource("cleanup-rules.json"));
}

std::expected<std::vector<CleanupRule>, LoadError> bundledLinux() {
    return loadResource(embeddedResource("cleanup-rules-linux.json"));
}

std::expected<std::vector<CleanupRule>, LoadError> load(std::string_view data) {
    auto file = decodeJson<File>(data);
    if (!file)
        return std::unexpected(LoadError{LoadError::Unreadable{file.error().message}});
    // The rules are already decoded by now, so a file with another schema number gets this error
    // only if its contents still decode; otherwise it was reported as Unreadable above.
    if (file->schema != schema)
        return std::unexpected(LoadError{LoadError::UnsupportedSchema{file->schema}});
    std::unordered_set<std::string> seen;
    for (const auto& rule : file->rules) {
        if (auto reason = problem(rule))
            return std::unexpected(LoadError{LoadError::Invalid{rule.id, *reason}});
        // The second member of insert's result is false when the identifier is already in the set,
        // so the later of two rules with the same id is the one named in the error.
        if (!seen.insert(rule.id).second)
            return std::unexpected(LoadError{LoadError::Invalid{rule.id, "duplicate identifier"}});
    }
    return std::move(file->rules);
}

// The first failing check decides the text: a rule with the id "Old_Cache" and version 0 is
// reported for its identifier only.
std::optional<std::string> problem(const CleanupRule& rule) {
    using Selection = CleanupRule::Selection;
    // The empty test is needed because all_of is true for an empty range. "npm-cache2" passes,
    // "Npm" fails at its capital letter.
    const bool idIsPlain = !rule.id.empty() && std::all_of(rule.id.begin(), rule.id.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-';
    });
    if (!idIsPlain)
        return "identifier must be lowercase letters, digits and dashes";
    if (rule.version < 1)
        return "version must be at least 1";
    if (rule.title.empty() || rule.impact.empty())
        return "title and impact are required";
    if (rule.risk == RiskLevel::protected_)
        return "protected data is never a cleanup candidate";
    // An empty list passes here; the switch below refuses it for every selection except
    // projectArtifact.
    if (!allPlain(rule.relativeComponents))
        return "location components must be plain names";

    // With no default case, a new Selection value needs its own case here, or it passes without a
    // location check.
    switch (rule.selection) {
    case Selection::projectArtifact:
        // The optional name is tested before it is dereferenced, and the marker list is tested for
        // emptiness because allPlain accepts an empty list.
        if (!rule.artifactName || !plain(*rule.artifactName) || rule.markerFiles.empty() ||
            !allPlain(rule.markerFiles))
            return "project artifacts need a plain folder name and marker files";
        break;
    case Selection::profiles:
        if (rule.relativeComponents.empty())
            return "the home folder itself cannot be a location";
        if (rule.profileChildNames.empty())
            return "profile rules need profile child names";
        if (!allPlain(rule.profileChildNames))
            return "profile child names must be plain names";
        if (std::any_of(rule.profileChildNames.begin(), rule.profileChildNames.end(),
                        [](const std::string& n) { return n == "." || n == ".." || n.front() == '.'; }))
            return "profile child names cannot be hidden or relative";
        break;
    case Selection::children:
    case Selection::location:
    case Selection::files:
        if (rule.relativeComponents.empty())
            return "the home folder itself cannot be a location";
        break;
    }

    if (rule.selection == Selection::files && rule.fileExtensions.empty())
        return "file rules need extensions";
    // Together these branches form a chain: schedule-eligible requires preselected, and
    // preselected requires a low risk level and the safeToClear group. Loosening either one widens
    // what scheduled cleanup may run.
    if (rule.preselected) {
        bool routine = (rule.risk == RiskLevel::lowRiskTransient || rule.risk == RiskLevel::rebuildable) &&
                       rule.group == CleanupRule::Group::safeToClear;
        if (!routine)
            return "only low-risk rebuildable rules in Safe to clear may be pre-ticked";
        if ((rule.selection == Selection::projectArtifact || rule.selection == Selection::profiles) &&
            rule.scheduleEligible)
            return "project artifacts and profile caches are never scheduled";
    } else if (rule.scheduleEligible) {
        return "scheduled rules must be pre-ticked";
    }
    // Both an absent minimum age and zero are accepted.
    if (rule.minimumAgeDays && *rule.minimumAgeDays < 0)
        return "minimum age cannot be negative";
    if (std::any_of(rule.ownerBundleIdentifiers.begin(), rule.ownerBundleIdentifiers.end(),
                    [](const std::string& id) {
                        return id.empty() || id.find('/') != std::string::npos ||
                               id.find(' ') != std::string::npos;
                    }))
        return "owner bundle identifiers must be plain identifiers";
    if (std::any_of(rule.protectedDescendantPatterns.begin(), rule.protectedDescendantPatterns.end(),
                    [](const std::string& p) { return p.empty(); }))
        return "protected descendant patterns cannot be empty";
    if (!allPlain(rule.includedNames))
        return "included names must be plain names";
    if (!rule.includedNames.empty() && rule.selection != Selection::children)
        return "included names are only used by child rules";
    // The profiles case above requires these names and this check refuses them elsewhere, so a
    // valid rule has them exactly when its selection is profiles.
    if (!rule.profileChildNames.empty() && rule.selection != Selection::profiles)
        return "profile child names are only used by profile rules";
    return std::nullopt;
}

} // namespace brevanto::CleanupRuleSet
