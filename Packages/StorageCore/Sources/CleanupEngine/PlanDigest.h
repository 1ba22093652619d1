#pragma once
// The fingerprint of a reviewed plan: the SHA-256 digest of the plan's JSON form
// written canonically (sorted members, no spaces, "\/" for every slash, shortest
// numbers). A confirmation carries it, and the executor acts only when the plan still
// gives the same fingerprint.

#include "StorageDomain/CleanupRecords.h"

#include <cstdint>
#include <optional>
#include <set>
#include <string>

namespace brevanto {

/// The canonical text of the plan's JSON form; absent when the form cannot carry one
/// of its values (a non-finite time, a text that is not UTF-8).
std::optional<std::string> canonicalPlanText(const CleanupPlan& plan);

/// 64 lower-case hexadecimal digits. A plan without a canonical text gets the digest
/// of no bytes, which `confirms` never accepts.
std::string planDigest(const CleanupPlan& plan);

/// The approval of `plan` as it stands now.
CleanupConfirmation confirmationOf(const CleanupPlan& plan, Date confirmedAt,
                                   std::set<std::int64_t> excludedItems, bool isScheduled);

/// Whether `confirmation` approves exactly this plan: its identifier, and its digest
/// computed now. A plan without a canonical text is never approved, since every such
/// plan shares one digest. The executor refuses a job that fails this test.
bool confirms(const CleanupConfirmation& confirmation, const CleanupPlan& plan);

} // namespace brevanto
