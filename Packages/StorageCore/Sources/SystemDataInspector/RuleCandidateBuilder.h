#pragma once
// Recovery candidates made of what the cleanup rules found, so that a verified rule's
// findings can be estimated and offered beside the System Data locations: each path
// once, only files and folders, a finding of a partial evaluation marked incomplete,
// and a finding inside a folder the rule protects marked so that it is never offered.
// Names are compared folded (`StorageAttributionResolver::canonicalFold`). Pure
// functions over values.

#include "StorageDomain/PolicyModels.h"
#include "StorageDomain/RawPath.h"
#include "SystemDataInspector/RecoveryEstimator.h"

#include <set>
#include <string_view>
#include <vector>

namespace brevanto::RuleCandidateBuilder {

/// One candidate per finding whose path neither `existing` nor an earlier finding holds,
/// in result and finding order; symbolic links and other objects give none but still
/// claim their path.
std::vector<RecoveryEstimator::Candidate> candidates(const std::vector<CleanupRuleResult>& results,
                                                     const std::set<RawPath>& existing);

/// Whether any component of the path matches one of the rule's protected patterns, in
/// any letter case and Unicode normalisation. In a pattern "*" stands for any run of
/// whole characters: "e*" does not match a name that starts with "e" and a combining
/// accent.
bool isProtectedDescendant(const CleanupRule& rule, const RawPath& path);

/// Whether a folded name matches a folded pattern, character by character (grapheme
/// clusters), "*" standing for any run of them, the empty run included.
bool matchesWholeCharacters(std::string_view foldedName, std::string_view foldedPattern);

} // namespace brevanto::RuleCandidateBuilder
