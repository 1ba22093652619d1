#pragma once
// The groups of the System Data report, built from one pass's inputs: a group per file
// category with its catalogue locations, the snapshots, virtual memory, the protected
// volumes, deleted files still open, unreadable folders, leftovers of removed
// applications, what discovery found beyond the catalogue, and the unexplained
// remainder. Pure functions; what they cannot read shows as an absent figure or a text.

#include "StorageAccounting/SystemDataLocation.h"
#include "StorageDomain/SystemDataItem.h"
#include "SystemDataInspector/SystemDataInputs.h"
#include "SystemDataInspector/SystemDataReportTexts.h"

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace brevanto::SystemDataReportBuilder {

/// Most items of each list; the counts in the texts cover the whole lists.
inline constexpr std::size_t maxUnlinkedFiles = 500;
inline constexpr std::size_t maxUnlinkedProcesses = 100;
inline constexpr std::size_t maxRestrictedGaps = 300;
inline constexpr std::size_t maxLeftovers = 500;

using Texts = SystemDataReportTexts;

/// The report of one pass's inputs: the ledgers, the groups in their fixed order, the
/// unexplained remainder of the startup data volume and the pass's other figures.
SystemDataReport build(const SystemDataInputs& inputs, const Texts& texts = Texts::platform());
/// The scan's usage per volume identifier, a snapshot mount counted with its volume.
std::map<std::string, VolumeUsage> measuredUsage(const std::optional<MeasuredScan>& scan);
/// One ledger per volume the scan covered whole and for the startup data volume, the
/// sealed system volume left out; startup data first, then by identifier.
std::vector<PhysicalLedger> makeLedgers(const SystemDataInputs& inputs,
                                        const std::map<std::string, VolumeUsage>& measuredByVolume);
/// The scanned usage the file groups explain: the startup data volume's, with that of
/// the rest of its startup group.
std::optional<VolumeUsage> dataUsage(const SystemDataInputs& inputs,
                                     const std::map<std::string, VolumeUsage>& measuredByVolume);

/// One group per file category that has bytes, catalogue items or unreadable folders.
std::vector<SystemDataItem> fileGroups(const SystemDataInputs& inputs,
                                       const std::optional<VolumeUsage>& dataUsage,
                                       const Texts& texts = Texts::platform());
std::string groupExplanation(SystemDataCategory category, const Texts& texts = Texts::platform());
std::optional<SystemDataItem> snapshotGroup(const SystemDataInputs& inputs,
                                            const Texts& texts = Texts::platform());
std::optional<SystemDataItem> virtualMemoryGroup(const SystemDataInputs& inputs,
                                                 const Texts& texts = Texts::platform());
std::optional<SystemDataItem> protectedVolumeGroup(const SystemDataInputs& inputs,
                                                   const Texts& texts = Texts::platform());
SystemDataItem volumeItem(const ProtectedVolumeUsage& volume, SystemDataCategory category,
                          const std::optional<ProtectedVolumeContent>& content,
                          const Texts& texts = Texts::platform());

/// The top-level catalogue items of each category, their children attached.
std::map<SystemDataCategory, std::vector<SystemDataItem>>
locationItems(const SystemDataInputs& inputs, const Texts& texts = Texts::platform());
SystemDataItem item(const SystemDataLocation& location, const RawPath& path,
                    const std::optional<LocationMeasurement>& measurement, const SystemDataInputs& inputs,
                    const Texts& texts = Texts::platform());
/// The deepest owned path of the ownership snapshot that holds the path, the earlier on
/// a tie.
std::optional<AppOwnedPath> claimedPath(const RawPath& path, const SystemDataInputs& inputs);

std::optional<SystemDataItem> unlinkedGroup(const SystemDataInputs& inputs,
                                            const Texts& texts = Texts::platform());
std::optional<SystemDataItem> restrictedGroup(const SystemDataInputs& inputs,
                                              const Texts& texts = Texts::platform());
std::optional<SystemDataItem> leftoversGroup(const SystemDataInputs& inputs,
                                             const Texts& texts = Texts::platform());
std::optional<SystemDataItem> dynamicGroup(const SystemDataInputs& inputs,
                                           const Texts& texts = Texts::platform());
/// The remainder of the startup data volume that no scanned file accounts for, with the
/// causes that may hide inside it.
SystemDataItem unidentifiedGroup(const SystemDataInputs& inputs, const PhysicalLedger& ledger,
                                 const Texts& texts = Texts::platform());

} // namespace brevanto::SystemDataReportBuilder
