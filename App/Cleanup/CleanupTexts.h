#pragma once
// The texts the cleanup pages show for what became of each item, of each attempt to put
// one back, of a whole restore, of interrupted jobs and of a free-space re-check.

#include "StorageDomain/ByteFormatting.h"
#include "StorageDomain/CleanupRecords.h"
#include "StorageDomain/RawPath.h"
#include "StorageDomain/RecoveryModels.h"

#include <QString>
#include <cstdint>
#include <map>

namespace brevanto::CleanupTexts {

/// A few words for the outcome ("In the Trash", "Modified after review").
QString label(const ItemOutcome& outcome);
/// Where the item went in the Trash, or the outcome's own sentence.
QString detail(const ItemOutcome& outcome);
QString label(const RestoreOutcome& outcome);

/// "Restored 2 items.", then how many got a new name and how many could not be restored.
QString restoreSummary(const std::map<std::int64_t, RestoreOutcome>& outcomes);
/// The banner after jobs an earlier run left unfinished were settled.
QString interruptedJobs(std::int64_t count);
QString recheckUnreadable(const RawPath& mountPath);
/// The size of a difference without its sign; the most negative one, which has no
/// positive twin, reads as the largest.
QString magnitude(std::int64_t difference, ByteUnitStyle style);
/// Free space now against free space before the cleanup, for a re-checked measurement.
QString recheckResult(const RecoveryMeasurement& measurement);

} // namespace brevanto::CleanupTexts
