/*
 * Converts the findings of evaluated cleanup rules into candidates for the recovery estimate.
 * `candidates` walks results and findings in order, claims each path in a set, and chooses the
 * candidate's kind from the rule's selection. Along the way it asks `isProtectedDescendant` about
 * the path, which folds components and patterns and hands each pair to `matchesWholeCharacters`.
 * That matcher expects both sides folded already and does no folding itself.
 */
#include "SystemDataInspector/RuleCandidateBuilder.h"

#include "StorageAccounting/StorageAttributionResolver.h"
#include "StorageDomain/DisplayText.h"

#include <algorithm>
#include <memory>
#include <string>

namespace brevanto::RuleCandidateBuilder {

namespace {

using Characters = std::vector<std::string_view>;

// `from` must not exceed `text.size()`, or the unsigned subtraction wraps round and the comparison
// reads past the end.
bool startsWith(const Characters& text, size_t from, const Characters& piece) {
    return text.size() - from >= piece.size() && std::equal(piece.begin(), piece.end(), text.begin() + from);
}

} // namespace

bool matchesWholeCharacters(std::string_view foldedName, std::string_view foldedPattern) {
    if (foldedPattern.find('*') == std::string_view::npos)
        return foldedName == foldedPattern;
    // The literal pieces between the stars, empty ones included: "a*b" gives "a" and "b", "cache*"
    // gives "cache" and "". At least one star is present, so there are two or more pieces and the
    // first is never also the last.
    std::vector<std::string_view> segments;
    for (size_t start = 0;;) {
        const size_t star = foldedPattern.find('*', start);
        segments.push_back(foldedPattern.substr(start, star == std::string_view::npos ? star : star - start));
        if (star == std::string_view::npos)
            break;
        start = star + 1;
    }

    const Characters name = characters(foldedName);
    size_t from = 0; // the remainder is name[from...]
    for (size_t i = 0; i < segments.size(); ++i) {
        // An empty piece constrains nothing, but it keeps its index: in "*cache" the piece "cache"
        // is still the last one and so is tied to the end of the name.
        if (segments[i].empty())
            continue;
        const Characters piece = characters(segments[i]);
        if (i == 0) {
            if (!startsWith(name, from, piece))
                return false;
            from += piece.size();
        } else if (i + 1 == segments.size()) {
            // The remainder must be long enough, or the last piece could reuse characters the
            // earlier ones took: "ab*ba" does not match "aba", where one character is left for a
            // piece of two.
            if (name.size() - from < piece.size() || !startsWith(name, name.size() - piece.size(), piece))
                return false;
        } else {
            // Taking the leftmost occurrence leaves the most room for later pieces, so no
            // backtracking is needed.
            auto found = std::search(name.begin() + static_cast<std::ptrdiff_t>(from), name.end(),
                                     piece.begin(), piece.end());
            if (found == name.end())
                return false;
            from = static_cast<size_t>(found - name.begin()) + piece.size();
        }
    }
    return true;
}

bool isProtectedDescendant(const CleanupRule& rule, const RawPath& path) {
    if (rule.protectedDescendantPatterns.empty())
        return false;
    std::vector<std::string> components;
    // Parent folders count as well as the last name, so a pattern "keep" covers "/a/Keep/b".
    for (std::string_view component : path.components())
        components.push_back(StorageAttributionResolver::canonicalFold(component));
    for (const std::string& pattern : rule.protectedDescendantPatterns) {
        const std::string folded = StorageAttributionResolver::canonicalFold(pattern);
        for (const std::string& component : components)
            if (matchesWholeCharacters(component, folded))
                return true;
    }
    return false;
}

std::vector<RecoveryEstimator::Candidate> candidates(const std::vector<CleanupRuleResult>& results,
                                                     const std::set<RawPath>& existing) {
    std::set<RawPath> claimed = existing;
    std::vector<RecoveryEstimator::Candidate> out;
    for (const CleanupRuleResult& result : results) {
        const CleanupRule& rule = result.rule;
        for (const CleanupFinding& finding : result.findings) {
            // The path is claimed before its kind is checked, so a symbolic link also keeps a
            // later finding of the same path out.
            if (!claimed.insert(finding.path).second)
                continue;
            if (finding.kind != NodeKind::file && finding.kind != NodeKind::directory)
                continue;
            RecoveryEstimator::Kind kind;
            switch (rule.selection) {
            case CleanupRule::Selection::profiles:
                // A path without a parent stands in for its own parent.
                kind = RecoveryEstimator::Kind::profileChild(finding.path.parent().value_or(finding.path));
                break;
            case CleanupRule::Selection::projectArtifact:
                kind = RecoveryEstimator::Kind::projectArtifact();
                break;
            case CleanupRule::Selection::children:
            case CleanupRule::Selection::location:
            case CleanupRule::Selection::files:
                kind = RecoveryEstimator::Kind::item();
                break;
            }
            // One partial result makes all its findings incomplete, even those measured in full.
            // `requiresQuit` stays false because running applications are unknown here;
            // `RecoveryRecommendationEngine` compares them with the rule later.
            out.push_back(RecoveryEstimator::Candidate{
                .path = finding.path,
                .rule = rule,
                .allocatedBytes = finding.allocatedBytes,
                .logicalBytes = finding.logicalBytes,
                .isComplete = finding.measurementComplete && !result.isPartial,
                .identity = finding.identity,
                .linkCount = finding.linkCount,
                .sharedBytes = std::nullopt,
                .privateBytes = finding.privateBytes,
                .isProtectedDescendant = isProtectedDescendant(rule, finding.path),
                .requiresQuit = false,
                .kind = std::move(kind),
                .modificationTime = finding.modificationTime,
            });
        }
    }
    return out;
}

} // namespace brevanto::RuleCandidateBuilder
