#pragma once
// The recovery opportunities a System Data pass offers for review: what a verified
// cleanup rule covers, was measured, would give at least one byte back and is not
// protected. None starts selected and each asks for review; the user decides, and the
// cleanup itself happens elsewhere. Also the heading each opportunity is listed under.
// Pure functions over values.

#include "StorageDomain/RawPath.h"
#include "StorageDomain/RecoveryModels.h"
#include "SystemDataInspector/RecoveryEstimator.h"

#include <map>
#include <set>
#include <string>
#include <vector>

namespace brevanto::RecoveryRecommendationEngine {

/// One opportunity per collapsed, rule-covered candidate worth at least a byte; those that
/// need no application to quit first, then the measured ones, then the larger, then by
/// identifier. `runningBundleIDs` names the running applications as rules name them (on
/// Linux the lower-case executable names); `appNames` gives their display names and
/// `owners` the display name of the owner of a path.
std::vector<RecoveryOpportunity> opportunities(const std::vector<RecoveryEstimator::Candidate>& candidates,
                                               const std::set<std::string>& runningBundleIDs,
                                               const std::map<std::string, std::string>& appNames,
                                               const std::map<RawPath, std::string>& owners);

/// The heading under which the System Data page lists the opportunity.
RecoveryOpportunityGroup group(const RecoveryOpportunity& opportunity);

} // namespace brevanto::RecoveryRecommendationEngine
