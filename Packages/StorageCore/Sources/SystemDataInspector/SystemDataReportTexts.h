#pragma once
// The texts of the System Data report that name a facility of one platform, one table per
// platform: the macOS wording and the Linux wording side by side, with the catalogue and
// the titles each platform lists. Texts that read the same on both stay in the builder.

#include "StorageAccounting/SystemDataClassifier.h"
#include "StorageAccounting/SystemDataLocation.h"
#include "StorageDomain/StorageCoverageGap.h"
#include "SystemDataInspector/SystemDataSummaryBuilder.h"

#include <span>
#include <string_view>

namespace brevanto {

struct SystemDataReportTexts {
    std::span<const SystemDataLocation> (*catalog)();
    std::string_view (*reasonTitle)(CoverageReason);
    std::string_view (*actionTitle)(CoverageAction);
    std::string_view (*categoryTitle)(SystemDataCategory);
    /// Whether the platform has a Full Disk Access permission to advise.
    bool hasFullDiskAccess;
    /// Whose storage bar the groups are told against (its segments' titles).
    SystemDataSummaryBuilder::Platform barPlatform = SystemDataSummaryBuilder::Platform::darwin;

    // File groups
    std::string_view applicationDataExplanation;
    std::string_view userContentExplanation;
    std::string_view logsExplanation;
    std::string_view systemManagedExplanation;
    std::string_view temporaryExplanation;
    std::string_view developerExplanation;
    std::string_view deviceBackupsExplanation;
    std::string_view mailExplanation;

    // Snapshots
    std::string_view timeMachineKind;
    std::string_view osUpdateKind;
    std::string_view snapshotsNoSize;
    std::string_view snapshotsPurgeableTail;
    std::string_view snapshotsEvidence;
    std::string_view snapshotsAction;
    std::string_view osUpdateConsequences;
    std::string_view snapshotAction;

    // Volumes and virtual memory
    std::string_view volumeFallbackExplanation;
    std::string_view volumeConsequences;
    std::string_view volumeAction;
    std::string_view swapExplanation;
    std::string_view virtualMemoryExplanation;
    std::string_view protectedVolumesExplanation;

    // Locations; empty where the platform has no such advice
    std::string_view blockedLocationAction;

    // Restricted folders
    std::string_view restrictedAccessTail;

    // Leftovers
    std::string_view leftoverUnknownTo;

    // Discoveries
    std::string_view discoveredFileAction;

    // Remainder
    std::string_view unidentifiedSnapshots;
    std::string_view purgeableTitle;
    std::string_view purgeableMiddle;
    std::string_view metadataTitle;
    std::string_view metadataExplanation;
    /// What the remainder is not, after "… minus measured live files. ".
    std::string_view residualIsNot;

    static const SystemDataReportTexts& darwin();
    static const SystemDataReportTexts& linux_();
    /// The table of the platform this program runs on.
    static const SystemDataReportTexts& platform();
};

} // namespace brevanto
