/*
 * Builds the segments of a storage bar from a scan session, the volumes and the container layout.
 * The steps depend on each other in order: the chosen volume leads to its container, then to its
 * identifier, the identifiers the scan covered and finally their stored usages. The outcome
 * decides the scope: a bar for whole volumes is handed to buildVolumes, while the others show the
 * largest scanned items and one segment for the rest. Volumes, usages and container entries are
 * joined by device identifier.
 */
#include "StorageAccounting/OverviewUsage.h"

#include "StorageAccounting/MeasuredScan.h"
#include "StorageAccounting/OverviewTexts.h"
#include "StorageAccounting/SpaceReconciliation.h"
#include "StorageDomain/SaturatingArithmetic.h"

#include <algorithm>
#include <set>

namespace brevanto {

namespace {

bool hasRole(const APFSVolume& volume, std::string_view role) {
    return std::ranges::find(volume.roles, role) != volume.roles.end();
}

bool isAPFS(const Volume& volume) {
    return volume.filesystemType == "apfs";
}

bool hasRootOfPurpose(const std::optional<ScanSession>& session, ScanRoot::Purpose purpose) {
    return session &&
           std::ranges::any_of(session->roots, [&](const ScanRoot& r) { return r.purpose == purpose; });
}

bool isCompleted(const std::optional<ScanSession>& session) {
    return session && session->state == ScanState::completed;
}

/// The volume the bar is for: the one given, or for a scan of the startup volume the
/// sealed system volume, else (where there is none) the volume mounted at "/".
std::optional<Volume> chosenVolume(const OverviewUsage::Inputs& in) {
    if (in.volume)
        return in.volume;
    if (!hasRootOfPurpose(in.session, ScanRoot::Purpose::startupVolumeRoot))
        return std::nullopt;
    // The whole list is searched for a sealed volume before the mount point is considered, so a
    // volume at "/" listed earlier does not win.
    for (const Volume& v : in.volumes)
        if (v.roles.contains(VolumeRole::systemSealed))
            return v;
    for (const Volume& v : in.volumes)
        if (v.mountPath == RawPath("/"))
            return v;
    return std::nullopt;
}

std::optional<std::string> ownIdentifier(const std::optional<Volume>& volume,
                                         const std::optional<APFSContainer>& container) {
    if (!volume)
        return std::nullopt;
    // A container allows a match by UUID or role when the device node is not among its volumes;
    // without one, the device node is all there is.
    if (container)
        return VolumeIdentifiers::volumeIdentifier(*volume, *container);
    return APFSVolume::volumeIdentifier(volume->deviceNode);
}

// Collects the identifiers of the volumes the session covered from their root. The loop adds to
// the mounted volumes what only the container or the chosen volume can tell; an empty result is
// normal for a scan of a folder.
std::set<std::string> scopeSet(const std::optional<ScanSession>& session, const std::vector<Volume>& volumes,
                               const std::optional<Volume>& volume,
                               const std::optional<APFSContainer>& container,
                               const std::optional<std::string>& own) {
    if (!session)
        return {};
    std::set<std::string> scope = MeasuredScan::wholeVolumesOf(session->roots, volumes);
    for (const ScanRoot& root : session->roots) {
        switch (root.purpose) {
        case ScanRoot::Purpose::selected:
            // Only a root exactly at the mount point covers the volume; a folder below it adds
            // nothing here.
            if (volume && own && volume->mountPath == root.path)
                scope.insert(*own);
            break;
        case ScanRoot::Purpose::startupVolumeRoot:
            if (container) {
                // The container may list System or Data volumes that are missing from the mounted
                // volumes, so they are added by role.
                for (const APFSVolume& v : container->volumes)
                    if (hasRole(v, "System") || hasRole(v, "Data"))
                        scope.insert(v.deviceIdentifier);
            } else if (volume && own &&
                       (volume->roles.contains(VolumeRole::systemSealed) ||
                        volume->roles.contains(VolumeRole::startupData))) {
                scope.insert(*own);
            }
            break;
        case ScanRoot::Purpose::dataVolumeRemainder:
            break;
        }
    }
    return scope;
}

// Puts the covered identifiers in the order build uses. A container limits the list to its own
// volumes, even if that leaves it empty, and a volume that is not APFS can list only itself.
std::vector<std::string> scopedList(const std::set<std::string>& scope,
                                    const std::optional<ScanSession>& session,
                                    const std::optional<Volume>& volume,
                                    const std::optional<APFSContainer>& container,
                                    const std::optional<std::string>& own) {
    std::vector<std::string> list;
    if (container) {
        for (const APFSVolume& v : container->volumes)
            if (scope.contains(v.deviceIdentifier))
                list.push_back(v.deviceIdentifier);
        return list;
    }
    if (volume && !isAPFS(*volume) && own && scope.contains(*own))
        return {*own};
    // Without a container to consult, a scan of the startup volume lists the devices it stored
    // usage for, regardless of the scope set. With no stored usage the list stays empty.
    if (hasRootOfPurpose(session, ScanRoot::Purpose::startupVolumeRoot) && session->volumeUsage)
        for (const VolumeUsage& usage : *session->volumeUsage)
            if (usage.deviceNode)
                list.push_back(APFSVolume::volumeIdentifier(*usage.deviceNode));
    return list;
}

// A usage without a device node matches no identifier.
bool usageIs(const VolumeUsage& usage, const std::string& identifier) {
    return usage.deviceNode && APFSVolume::volumeIdentifier(*usage.deviceNode) == identifier;
}

} // namespace

OverviewUsage OverviewUsage::build(const Inputs& in) {
    std::optional<Volume> volume = chosenVolume(in);
    std::optional<APFSContainer> box = volume ? container(*volume, in.layout) : std::nullopt;
    std::optional<std::string> own = ownIdentifier(volume, box);
    std::set<std::string> scope = scopeSet(in.session, in.volumes, volume, box, own);
    std::vector<std::string> scoped = scopedList(scope, in.session, volume, box, own);

    Scope mode = Scope::volumes;
    std::vector<VolumeUsage> measured;
    bool stored = in.session && in.session->volumeUsage;
    // Having covered no volume whole decides for the folder scope first, even if usages were
    // stored. Covered volumes without stored usages make a legacy scan.
    if (scoped.empty()) {
        mode = Scope::folder;
    } else if (!stored) {
        mode = Scope::legacyScan;
    } else if (box) {
        for (const std::string& identifier : scoped)
            for (const VolumeUsage& usage : *in.session->volumeUsage)
                if (usageIs(usage, identifier)) {
                    measured.push_back(usage);
                    // One usage per identifier: stopping at the first match keeps a repeated entry
                    // from being counted twice.
                    break;
                }
    } else if (volume && !isAPFS(*volume)) {
        for (const VolumeUsage& usage : *in.session->volumeUsage)
            if (own && usageIs(usage, *own))
                measured.push_back(usage);
    } else {
        // With no container to filter by, all stored usages are taken.
        measured = *in.session->volumeUsage;
        if (measured.empty())
            mode = Scope::legacyScan;
    }

    std::vector<Row> rows = deduplicated(in.candidates, in.cloneDuplicates);
    // Both conditions matter: the startup fallback can yield the volumes scope with no chosen
    // volume, and such a bar is drawn below from the scan's own total.
    if (mode == Scope::volumes && volume)
        return buildVolumes(*volume, in.layout, box, in.session, scoped, measured, rows, in.cloneDuplicates,
                            in.gaps, in.unlinked, in.fullDiskAccessGranted);

    // Only what the scan measured.
    bool restIsLowerBound = !isCompleted(in.session) || in.session->gapCount > 0;
    std::int64_t measuredTotal =
        in.session ? std::max<std::int64_t>(in.session->totals.allocatedBytes, 0) : 0;
    std::int64_t cloneBytes = 0;
    std::int64_t budget = measuredTotal;
    std::vector<Row> shown;
    if (in.cloneDuplicates) {
        // Sums the duplicates of all nodes in the map, not just the candidates, because the
        // measured total contains them all. With 100 measured and 30 duplicated, the budget is 70;
        // items of 50 and 40 then show only the 50, and 20 is left for the rest.
        for (const auto& [node, bytes] : *in.cloneDuplicates)
            cloneBytes = saturatingAdd(cloneBytes, bytes);
        budget = std::max<std::int64_t>(saturatingSubtract(measuredTotal, cloneBytes), 0);
        shown = fitCandidates(rows, budget, itemLimit);
    } else {
        // Without clone data the items keep their full sizes and are limited by number alone. The
        // stable sort leaves items of equal size in the order given.
        std::vector<FileNode> sized;
        for (const FileNode& node : in.candidates)
            if (node.measurement.allocatedBytes > 0)
                sized.push_back(node);
        std::ranges::stable_sort(sized, [](const FileNode& a, const FileNode& b) {
            return a.measurement.allocatedBytes > b.measurement.allocatedBytes;
        });
        shown = fitRawCandidates(sized, itemLimit);
    }

    OverviewUsage bar;
    bar.scope = mode;
    std::int64_t shownBytes = 0;
    for (std::size_t i = 0; i < shown.size(); ++i) {
        const Row& row = shown[i];
        // An item counts as incomplete if the whole scan did not complete or its own node is
        // flagged, so one item can be marked in a scan that ran to its end.
        bar.segments.push_back(Segment{
            Segment::Kind::scannedRoot(row.node.id), row.node.displayName, row.bytes, std::nullopt,
            !isCompleted(in.session) || row.node.flags.contains(NodeFlags::incomplete), static_cast<int>(i),
            std::string(in.cloneDuplicates ? OverviewTexts::itemWithoutClones.shown()
                                           : OverviewTexts::itemWithClones.shown())});
        shownBytes = saturatingAdd(shownBytes, row.bytes);
    }
    // Items taken without a budget may add up to more than the measured total; the rest is then
    // not positive and gets no segment.
    std::int64_t rest = saturatingSubtract(budget, shownBytes);
    if (rest > 0)
        bar.segments.push_back(Segment{
            Segment::Kind::of(Segment::Kind::Case::otherScanned), "Everything else scanned", rest,
            std::nullopt, restIsLowerBound, 7,
            mode == Scope::folder ? "The rest of what this folder scan measured."
                                  : "The rest of what this scan measured. It was saved without "
                                    "per-volume usage, so it is not compared with the volume's reported "
                                    "in-use figure."});
    // The total is the sum of the segments, not the measured total, so the segments always fill
    // the bar, short of saturation.
    for (const Segment& segment : bar.segments)
        bar.totalBytes = saturatingAdd(bar.totalBytes, segment.bytes);
    // Titles follow the container's order and stay empty when there is no container.
    if (box)
        for (const APFSVolume& v : box->volumes)
            if (std::ranges::find(scoped, v.deviceIdentifier) != scoped.end())
                bar.scannedVolumeTitles.push_back(SpaceReconciliation::volumeTitle(v));
    bar.hasPerVolumeUsage = stored;
    bar.hasCloneAttribution = in.cloneDuplicates.has_value();
    bar.scanIsComplete = isCompleted(in.session);
    // Zero here can mean no duplicates or no clone data; hasCloneAttribution tells the two apart.
    bar.fullCloneDuplicateBytes = cloneBytes;
    return bar;
}

bool OverviewUsage::hasNotFound() const {
    return std::ranges::any_of(
        segments, [](const Segment& s) { return s.kind.value == Segment::Kind::Case::notFound; });
}

std::string OverviewUsage::scannedVolumeTitle() const {
    return naturalList(scannedVolumeTitles);
}

// Joins with commas and a final "and": one text stands alone, two give "A and B", three give "A, B
// and C".
std::string OverviewUsage::naturalList(const std::vector<std::string>& texts) {
    if (texts.empty())
        return "";
    std::string out = texts.front();
    for (std::size_t i = 1; i < texts.size(); ++i)
        out += (i + 1 == texts.size() ? " and " : ", ") + texts[i];
    return out;
}

// Finds the first container that lists the volume. The identifier is worked out anew for each
// candidate because the UUID and role matches depend on that candidate's volumes.
std::optional<APFSContainer> OverviewUsage::container(const Volume& volume,
                                                      const std::optional<StorageLayout>& layout) {
    if (!layout || !isAPFS(volume))
        return std::nullopt;
    for (const APFSContainer& candidate : layout->containers) {
        std::string identifier = VolumeIdentifiers::volumeIdentifier(volume, candidate);
        for (const APFSVolume& v : candidate.volumes)
            if (v.deviceIdentifier == identifier)
                return candidate;
    }
    return std::nullopt;
}

// Subtracts each node's duplicate bytes and drops nodes with nothing left: 10 allocated with 10
// shared gives no row, with 4 shared a row of 6. Without clone data the full sizes remain.
std::vector<OverviewUsage::Row>
OverviewUsage::deduplicated(const std::vector<FileNode>& candidates,
                            const std::optional<CloneDuplicates>& cloneDuplicates) {
    std::vector<Row> rows;
    for (const FileNode& node : candidates) {
        std::int64_t shared = 0;
        if (cloneDuplicates)
            if (auto found = cloneDuplicates->find(node.id); found != cloneDuplicates->end())
                shared = found->second;
        std::int64_t bytes = saturatingSubtract(node.measurement.allocatedBytes, shared);
        if (bytes > 0)
            rows.push_back(Row{node, bytes});
    }
    std::ranges::sort(rows, [](const Row& a, const Row& b) {
        if (a.bytes != b.bytes)
            return a.bytes > b.bytes;
        // Equal sizes are ordered by identifier, so the order does not depend on how the
        // candidates arrived.
        return a.node.id < b.node.id;
    });
    return rows;
}

// Takes rows greedily in the order given, which should be largest first. With a budget of 100,
// rows of 60, 50 and 30 yield 60 and 30. No budget means only the limit applies.
std::vector<OverviewUsage::Row> OverviewUsage::fitCandidates(const std::vector<Row>& rows,
                                                             std::optional<std::int64_t> budget,
                                                             std::size_t limit) {
    std::vector<Row> taken;
    for (const Row& row : rows) {
        if (taken.size() >= limit)
            break;
        if (!budget) {
            taken.push_back(row);
            continue;
        }
        if (*budget <= 0)
            break;
        // A row too large is skipped: a smaller one after it may still fit.
        if (row.bytes <= *budget) {
            taken.push_back(row);
            *budget -= row.bytes;
        }
    }
    return taken;
}

// Takes the leading nodes at full size; the caller must have sorted them and removed empty ones.
std::vector<OverviewUsage::Row> OverviewUsage::fitRawCandidates(const std::vector<FileNode>& nodes,
                                                                std::size_t limit) {
    std::vector<Row> rows;
    for (std::size_t i = 0; i < nodes.size() && i < limit; ++i)
        rows.push_back(Row{nodes[i], nodes[i].measurement.allocatedBytes});
    return rows;
}

// Tries the strongest evidence first: the device node, then the UUID, then the role. The result
// need not belong to the container, so a caller that depends on membership has to check it.
std::string VolumeIdentifiers::volumeIdentifier(const Volume& volume, const APFSContainer& container) {
    auto firstWhere = [&](auto predicate) -> std::optional<std::string> {
        for (const APFSVolume& v : container.volumes)
            if (predicate(v))
                return v.deviceIdentifier;
        return std::nullopt;
    };
    std::string fromNode = APFSVolume::volumeIdentifier(volume.deviceNode);
    if (firstWhere([&](const APFSVolume& v) { return v.deviceIdentifier == fromNode; }))
        return fromNode;
    constexpr std::string_view uuidPrefix = "uuid:";
    // Only an id with this prefix carries a UUID, and the rest of it must equal the container's
    // text exactly, including case.
    if (volume.id.starts_with(uuidPrefix)) {
        std::string_view uuid = std::string_view(volume.id).substr(uuidPrefix.size());
        if (auto found = firstWhere([&](const APFSVolume& v) { return v.uuid == uuid; }))
            return *found;
    }
    // A role identifies a volume only within its container, and the first volume with that role is
    // taken.
    if (volume.roles.contains(VolumeRole::systemSealed))
        if (auto found = firstWhere([](const APFSVolume& v) { return hasRole(v, "System"); }))
            return *found;
    if (volume.roles.contains(VolumeRole::startupData))
        if (auto found = firstWhere([](const APFSVolume& v) { return hasRole(v, "Data"); }))
            return *found;
    // Nothing matched, so the identifier from the device node is returned as it is; container()
    // then finds it in no volume of this candidate and moves on.
    return fromNode;
}

} // namespace brevanto
