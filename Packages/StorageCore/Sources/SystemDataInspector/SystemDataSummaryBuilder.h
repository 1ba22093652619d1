#pragma once
// Condenses one System Data report into its summary: one bucket per category group with
// its fixed texts, size, status and suggested action; the storage bar rebuilt from the
// scan's per-category totals; the System Data figure derived from the startup disk; and
// the opportunities verified enough to be called safe to clean. Pure functions over
// values; none fails.

#include "StorageDomain/RecoveryModels.h"
#include "StorageDomain/ScanModels.h"
#include "StorageDomain/SystemDataItem.h"
#include "StorageDomain/SystemDataModels.h"
#include "StorageDomain/SystemDataReport.h"
#include "SystemDataInspector/SystemDataSummary.h"

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

namespace brevanto::SystemDataSummaryBuilder {

/// Whose rules and wording a summary follows; where the two differ (the startup disk,
/// the texts that name a facility of one of them, what snapshots suggest) both are kept.
enum class Platform { darwin, linux_ };

#ifdef __linux__
inline constexpr Platform runningPlatform = Platform::linux_;
#else
inline constexpr Platform runningPlatform = Platform::darwin;
#endif

/// The fixed texts of one category: its title, what the space is, and why it grows
/// (the last may be empty).
struct CategoryCopy {
    std::string_view title;
    std::string_view whatItIs;
    std::string_view whyItGrows;

    bool operator==(const CategoryCopy&) const = default;
};

namespace Copy {
CategoryCopy of(SystemDataCategory category, Platform platform = runningPlatform);
} // namespace Copy

/// The title of a storage-bar segment.
std::string_view title(SystemDataSummary::AppleSegment::Kind kind, Platform platform = runningPlatform);

/// The segment of the storage bar a space category's bytes are shown in. Bytes whose
/// group never counts as System Data (application data, your own files) are shown with
/// the segment that group stands for, where no bucket would explain them.
SystemDataSummary::AppleSegment::Kind barKind(SpaceCategory category);

/// Who is in charge of a group's space; `verified` when verified opportunities of its
/// category give space back.
SystemDataSummary::Status status(const SystemDataItem& item, bool verified);

/// The bucket of one top-level group of the report, with the verified opportunities of
/// its category. Without a scan only the figures that need none are kept.
SystemDataSummary::Bucket bucket(const SystemDataItem& item, const SystemDataReport& report,
                                 const std::vector<RecoveryOpportunity>& verified, bool hasScan,
                                 Platform platform = runningPlatform);

/// The opportunities, in order, that need no quitting, are of a removable kind, start
/// ticked and give back a known number of bytes above 0.
std::vector<RecoveryOpportunity> verifiedOpportunities(const std::vector<RecoveryOpportunity>& opportunities);

/// Size, used and free bytes of the startup disk. On Linux free is what the user can
/// write (df's Avail), so used and free leave the administrator's reserve out.
struct StartupDisk {
    std::int64_t size = 0;
    std::int64_t used = 0;
    std::int64_t free = 0;

    bool operator==(const StartupDisk&) const = default;
};

/// On macOS the Data volume's figures, else those of "/"; on Linux the figures of "/"
/// with those of a separate /home added (the startup group). Absent without a usable
/// figure.
std::optional<StartupDisk> startupDisk(const std::vector<VolumeUsageMeasurement>& volumes,
                                       Platform platform = runningPlatform);

/// The summary of a report; `scanVolumes` are the per-device usage records of the
/// stored scan the report rests on, absent when there is none. Whatever the scan held,
/// the figures add up: the used segments to the disk's used bytes, the buckets that count
/// to the System Data figure. A scan that holds more than the disk uses now (files
/// removed since) gives the difference back from the other segments, in proportion, and
/// says by how much (`scanExcessBytes`).
SystemDataSummary build(const SystemDataReport& report,
                        const std::optional<std::vector<VolumeUsage>>& scanVolumes,
                        Platform platform = runningPlatform);

} // namespace brevanto::SystemDataSummaryBuilder
