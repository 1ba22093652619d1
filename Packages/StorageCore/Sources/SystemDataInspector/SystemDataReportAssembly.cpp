// How one pass's inputs become the report: the scan's usage per volume, the ledgers, the
// groups in their fixed order and the figures handed through.

#include "StorageAccounting/SystemDataReconciliation.h"
#include "StorageDomain/Json.h"
#include "SystemDataInspector/SystemDataReportBuilder.h"

#include <algorithm>

namespace brevanto::SystemDataReportBuilder {

// Folds the scan's usage entries into one per volume, keyed by the identifier its device node
// reduces to, so entries of the same volume add up. An entry without a device node has no key and
// is left out. Without a scan the map is empty, which later steps read as nothing measured.
std::map<std::string, VolumeUsage> measuredUsage(const std::optional<MeasuredScan>& scan) {
    std::map<std::string, VolumeUsage> byVolume;
    if (!scan)
        return byVolume;
    for (const VolumeUsage& usage : scan->volumes) {
        if (!usage.deviceNode)
            continue;
        const std::string key = APFSVolume::volumeIdentifier(*usage.deviceNode);
        // The first entry of a volume only creates the record with its device number; its figures
        // come in through the same add as the later ones. Passing the usage itself here would
        // count the first entry twice.
        auto [entry, added] = byVolume.try_emplace(key, VolumeUsage(usage.device));
        entry->second.add(usage);
        // The last usage seen names the volume, a snapshot mount's or the live one's.
        entry->second.deviceNode = usage.deviceNode;
        entry->second.mountPath = usage.mountPath;
    }
    return byVolume;
}

// Makes a ledger for each volume of the layout that the scan covered whole, plus the startup data
// volume even when it did not. Volumes with the System role get none. A wanted volume the layout
// does not list gets none either, and for the startup volume that also means no Unidentified group
// in build.
std::vector<PhysicalLedger> makeLedgers(const SystemDataInputs& inputs,
                                        const std::map<std::string, VolumeUsage>& measuredByVolume) {
    std::set<std::string> wanted;
    if (inputs.scan)
        wanted = inputs.scan->wholeVolumes;
    if (inputs.startupDataVolume)
        wanted.insert(*inputs.startupDataVolume);

    std::vector<PhysicalLedger> ledgers;
    for (const APFSContainer& container : inputs.layout.containers) {
        for (const APFSVolume& volume : container.volumes) {
            if (!wanted.contains(volume.deviceIdentifier) ||
                std::ranges::find(volume.roles, "System") != volume.roles.end())
                continue;
            std::optional<VolumeUsageMeasurement> independent;
            // The first reading whose device node reduces to this volume's identifier is taken;
            // without one the ledger gets no independent figure.
            for (const VolumeUsageMeasurement& reading : inputs.volumeUsage) {
                if (reading.deviceNode &&
                    APFSVolume::volumeIdentifier(*reading.deviceNode) == volume.deviceIdentifier) {
                    independent = reading;
                    break;
                }
            }
            std::optional<VolumeUsage> measured;
            if (auto found = measuredByVolume.find(volume.deviceIdentifier); found != measuredByVolume.end())
                measured = found->second;
            // Without a startup data volume the comparison with the empty optional is false, so no
            // ledger is marked as startup.
            const bool isStartupData = volume.deviceIdentifier == inputs.startupDataVolume;
            const bool coversWhole =
                inputs.scan && inputs.scan->wholeVolumes.contains(volume.deviceIdentifier);
            ledgers.push_back(SystemDataReconciliation::ledger(
                volume, isStartupData, inputs.layout.observedAt, independent, measured, coversWhole,
                inputs.scan ? inputs.scan->isComplete : false,
                inputs.scan ? inputs.scan->finishedAt : std::nullopt));
        }
    }
    // The startup ledger comes first, the others by identifier compared as text, so disk10s1
    // stands before disk3s1.
    std::ranges::stable_sort(ledgers, [](const PhysicalLedger& a, const PhysicalLedger& b) {
        if (a.isStartupData != b.isStartupData)
            return a.isStartupData;
        return a.deviceIdentifier < b.deviceIdentifier;
    });
    return ledgers;
}

// Adds up the measured usage of the startup data volume and its group, such as a separate /home.
// The group list starts with the startup volume and takes each name once, since a volume named in
// both places would be counted twice. Volumes the scan did not measure are passed over; if none
// was measured the result is absent, not zero.
std::optional<VolumeUsage> dataUsage(const SystemDataInputs& inputs,
                                     const std::map<std::string, VolumeUsage>& measuredByVolume) {
    if (!inputs.startupDataVolume)
        return std::nullopt;
    std::vector<std::string> group{*inputs.startupDataVolume};
    for (const std::string& volume : inputs.startupGroup)
        if (std::ranges::find(group, volume) == group.end())
            group.push_back(volume);
    std::optional<VolumeUsage> usage;
    for (const std::string& volume : group) {
        auto found = measuredByVolume.find(volume);
        if (found == measuredByVolume.end())
            continue;
        if (usage)
            usage->add(found->second);
        else
            usage = found->second;
    }
    return usage;
}

SystemDataReport build(const SystemDataInputs& inputs, const Texts& texts) {
    const std::map<std::string, VolumeUsage> measuredByVolume = measuredUsage(inputs.scan);
    std::vector<PhysicalLedger> ledgers = makeLedgers(inputs, measuredByVolume);

    std::vector<SystemDataItem> groups = fileGroups(inputs, dataUsage(inputs, measuredByVolume), texts);
    // Orders the file groups alone: user content last whatever its size, the rest by size, an
    // absent figure as -1 and so below a known 0, then by title. The groups added below keep their
    // fixed order.
    std::ranges::stable_sort(groups, [](const SystemDataItem& a, const SystemDataItem& b) {
        const bool aUser = a.category == SystemDataCategory::userContent;
        const bool bUser = b.category == SystemDataCategory::userContent;
        if (aUser != bUser)
            return bUser;
        const std::int64_t aBytes = a.allocatedBytes.value_or(-1);
        const std::int64_t bBytes = b.allocatedBytes.value_or(-1);
        if (aBytes != bBytes)
            return aBytes > bBytes;
        return a.title < b.title;
    });
    for (auto group :
         {snapshotGroup(inputs, texts), virtualMemoryGroup(inputs, texts),
          protectedVolumeGroup(inputs, texts), unlinkedGroup(inputs, texts), restrictedGroup(inputs, texts),
          leftoversGroup(inputs, texts), dynamicGroup(inputs, texts)})
        if (group)
            groups.push_back(std::move(*group));
    // The residual needs the startup ledger, so without one there is no Unidentified group. This
    // has to run before the ledgers are moved into the report.
    if (auto startup = std::ranges::find_if(ledgers, &PhysicalLedger::isStartupData);
        startup != ledgers.end())
        groups.push_back(unidentifiedGroup(inputs, *startup, texts));

    SystemDataReport report;
    report.id = Uuid::random();
    report.createdAt = inputs.createdAt;
    report.scanID = inputs.scanID;
    report.scanStartedAt = inputs.scanStartedAt;
    if (inputs.scan) {
        report.scanFinishedAt = inputs.scan->finishedAt;
        report.isScanComplete = inputs.scan->isComplete;
    }
    report.fullDiskAccess = std::string(rawValue(inputs.fullDiskAccess));
    report.ledgers = std::move(ledgers);
    report.volumeUsage = inputs.volumeUsage;
    report.groups = std::move(groups);
    report.coverageGaps = inputs.coverageGaps;
    report.droppedCoverageGaps = inputs.droppedCoverageGaps;
    report.snapshots = inputs.snapshots;
    report.swap = inputs.swap;
    report.capacity = inputs.capacity;
    report.unlinkedFiles = inputs.unlinked;
    report.appleObservation = inputs.appleObservation;
    report.extentAnalysis = inputs.extentAnalysis;
    // The overhead of a container the layout listed; the one-volume records the pass
    // made itself have none to tell.
    if (inputs.startupDataVolume)
        if (std::optional<APFSContainer> container = inputs.layout.container(*inputs.startupDataVolume))
            if (std::ranges::none_of(container->volumes, [&](const APFSVolume& volume) {
                    // One volume of the startup group is enough to leave the overhead out.
                    // Otherwise it is what neither the free space nor the volumes explain: a
                    // ceiling of 500 GB with 100 GB free and 390 GB in volumes leaves 10 GB.
                    return std::ranges::find(inputs.startupGroup, volume.deviceIdentifier) !=
                           inputs.startupGroup.end();
                }))
                report.containerOverheadBytes =
                    container->capacityCeiling - container->capacityFree - container->volumesInUseBytes();
    report.problems = inputs.layout.problems;
    report.problems.insert(report.problems.end(), inputs.problems.begin(), inputs.problems.end());
    report.coverageComparison = inputs.coverageComparison;
    report.scannedPurgeableBytes = inputs.scannedPurgeableBytes;
    report.scannedPurgeableFiles = inputs.scannedPurgeableFiles;
    report.discovery = inputs.discovery;
    report.opportunities = inputs.opportunities;
    return report;
}

} // namespace brevanto::SystemDataReportBuilder
