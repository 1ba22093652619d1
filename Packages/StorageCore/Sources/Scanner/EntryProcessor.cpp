#include "Scanner/EntryProcessor.h"

#include "StorageDomain/SaturatingArithmetic.h"

#include <algorithm>
#include <cerrno>

namespace brevanto {

CoverageIssueKind coverageKindForError(std::int32_t errorNumber) {
    switch (errorNumber) {
    case EPERM:
    case EACCES:
        return CoverageIssueKind::permissionDenied;
    case ENOENT:
    case ENOTDIR:
        return CoverageIssueKind::vanished;
    case ELOOP:
        return CoverageIssueKind::changedDuringScan;
    default:
        return CoverageIssueKind::ioError;
    }
}

namespace {

std::int64_t nonNegative(std::int64_t value) {
    return value < 0 ? 0 : value;
}

// Real listings stay far below the limits; absurd figures from a reader must still
// give defined sums.
void add(std::int64_t& sum, std::int64_t value) {
    sum = saturatingAdd(sum, value);
}

bool countsAsUnreadableItem(CoverageIssueKind kind) {
    return kind == CoverageIssueKind::permissionDenied || kind == CoverageIssueKind::vanished ||
           kind == CoverageIssueKind::changedDuringScan || kind == CoverageIssueKind::ioError;
}

class ListingMeasurer {
public:
    ListingMeasurer(const ListingContext& context, const DirectoryListing& listing)
        : context_(context)
        , listing_(listing)
        , directoryDevice_(context.realDevice.value_or(listing.identity.device)) {}

    MeasuredListing run() {
        VolumeUsage& own = usageFor(directoryDevice_);
        own.realDeviceKnown = context_.realDevice.has_value();
        if (context_.countsDirectory) {
            VolumeUsageRecording::recordDirectory(own, listing_.ownAllocatedBytes,
                                                  context_.position.category);
            result_.sums.allocatedBytes = nonNegative(listing_.ownAllocatedBytes);
        }
        result_.nodes.reserve(listing_.entries.size() + 1);
        if (context_.isRoot)
            result_.rootChildren.reserve(listing_.entries.size());

        std::int64_t id = context_.blockStart;
        for (const DirectoryEntry& entry : listing_.entries)
            measure(entry, id++);

        add(result_.totals.logicalBytes, result_.sums.logicalBytes);
        add(result_.totals.allocatedBytes, result_.sums.allocatedBytes);
        return std::move(result_);
    }

private:
    VolumeUsage& usageFor(std::uint64_t device) {
        // Nearly every entry is on the directory's own device: the last one is kept at hand
        // (the map's elements stay where they are).
        if (lastUsage_ && lastDevice_ == device)
            return *lastUsage_;
        auto [it, inserted] = result_.usage.try_emplace(device, VolumeUsage(device));
        if (inserted)
            it->second.samplePath = context_.path;
        lastDevice_ = device;
        lastUsage_ = &it->second;
        return it->second;
    }

    NodeRecord node(const DirectoryEntry& entry, std::int64_t id, NodeKind kind, NodeFlags flags,
                    StorageMeasurement measurement) const {
        NodeRecord record;
        record.id = id;
        record.parentID = context_.directoryID;
        record.name = entry.name;
        record.kind = kind;
        record.flags = flags;
        record.measurement = measurement;
        record.identity = entry.identity;
        record.linkCount = entry.linkCount;
        record.modificationTime = entry.modificationTime;
        record.depth = context_.childDepth;
        return record;
    }

    void emit(NodeRecord record) {
        if (context_.isRoot)
            result_.rootChildren.push_back(
                RootChild{record.id, record.name, record.kind, record.flags, record.measurement, true, {}});
        result_.nodes.push_back(std::move(record));
    }

    void issue(CoverageIssueKind kind, const RawPath& path, std::optional<std::int32_t> error,
               std::int64_t id) {
        result_.issues.push_back(CoverageIssue{kind, path, error, id});
    }

    void measure(const DirectoryEntry& entry, std::int64_t id) {
        // Only what needs a child's path builds one: in a deep tree that copy is as long
        // as the path, and files are most of the entries.
        if (entry.errorCode) {
            measureUnreadable(entry, id, context_.path.appending(entry.name));
        } else if (entry.kind != NodeKind::directory) {
            if (isMountedOn(entry))
                return leaveOut(entry, id, context_.path.appending(entry.name), entry.kind,
                                EntryAccounting::baseFlags(entry) | NodeFlags::mountPointSkipped,
                                CoverageIssueKind::mountPointSkipped);
            measureObject(entry, id);
        } else {
            measureDirectory(entry, id, context_.path.appending(entry.name));
        }
    }

    void measureUnreadable(const DirectoryEntry& entry, std::int64_t id, const RawPath& childPath) {
        std::int32_t error = *entry.errorCode;
        CoverageIssueKind kind = coverageKindForError(error);
        NodeRecord record =
            node(entry, id, entry.kind, EntryAccounting::baseFlags(entry) | NodeFlags::unreadable,
                 StorageMeasurement::zero);
        record.errorCode = error;
        emit(std::move(record));
        issue(kind, childPath, error, id);
        result_.unreadable = true;
        add(result_.sums.descendantCount, 1);
        if (countsAsUnreadableItem(kind)) {
            auto category = context_.categories->child(context_.position, entry.name).category;
            VolumeUsage& usage = usageFor(entry.realDevice.value_or(directoryDevice_));
            usage.unreadableItems[category] += 1;
        }
    }

    void measureObject(const DirectoryEntry& entry, std::int64_t id) {
        EntryContribution contribution = EntryAccounting::contribution(entry, *context_.hardLinks);
        std::uint64_t device = entry.realDevice.value_or(directoryDevice_);
        bool duplicate = EntryAccounting::isCloneDuplicate(entry, device, *context_.clones);
        if (duplicate)
            contribution.flags |= NodeFlags::cloneDuplicate;
        VolumeUsage& usage = usageFor(device);
        if (!entry.realDevice)
            usage.realDeviceKnown = false;
        VolumeUsageRecording::record(usage, entry, contribution, duplicate, context_.position.category);

        const StorageMeasurement& m = contribution.measurement;
        add(result_.sums.descendantCount, saturatingAdd(m.descendantCount, 1));
        add(result_.sums.logicalBytes, m.logicalBytes);
        add(result_.sums.allocatedBytes, m.allocatedBytes);
        add(result_.sums.fileCount, m.fileCount);

        ScanTotals& totals = result_.totals;
        switch (entry.kind) {
        case NodeKind::file:
            totals.files += 1;
            add(totals.logicalBytesAllPaths, nonNegative(entry.logicalBytes));
            if (contribution.flags.contains(NodeFlags::hardLinkSecondary))
                totals.hardLinkSecondaryPaths += 1;
            if (contribution.flags.contains(NodeFlags::dataless))
                totals.datalessFiles += 1;
            break;
        case NodeKind::symlink:
            totals.symlinks += 1;
            break;
        default:
            totals.otherObjects += 1;
            break;
        }
        emit(node(entry, id, entry.kind, contribution.flags, m));
    }

    /// An entry left out of the walk: a node with its reason and an issue, no error, and
    /// nothing measured. A directory still counts as one.
    void leaveOut(const DirectoryEntry& entry, std::int64_t id, const RawPath& childPath, NodeKind kind,
                  NodeFlags flags, CoverageIssueKind reason) {
        emit(node(entry, id, kind, flags, StorageMeasurement::zero));
        issue(reason, childPath, std::nullopt, id);
        add(result_.sums.descendantCount, 1);
        if (kind == NodeKind::directory)
            result_.totals.directories += 1;
    }

    /// Whether a file, link or other object is the root of a mount (a file bind-mounted
    /// over it): what shows there belongs to another file system, or is counted where it
    /// really lies.
    bool isMountedOn(const DirectoryEntry& entry) const {
        if (context_.crossMountPoints)
            return false;
        if (entry.isMountRoot)
            return true;
        // Building the path only when the table could hold one that long.
        const MountTable& table = *context_.mountTable;
        if (context_.path.bytes().size() + 1 + entry.name.size() > table.longestMountPath())
            return false;
        return table.isMountPoint(context_.path.appending(entry.name));
    }

    bool isOtherFileSystem(const DirectoryEntry& entry, const RawPath& childPath) const {
        if (context_.crossMountPoints)
            return false;
        // The reader saw the mount itself: also one made after the mount table was read.
        if (entry.isMountRoot)
            return true;
        // Without a mount list (it could not be read) a device change is the only sign
        // left; leaving a btrfs subvolume out is better than walking into /proc or a
        // network share.
        if (context_.mountTable->entries().empty())
            return entry.identity.device != listing_.identity.device;
        // A device change alone is no mount: btrfs subvolumes have devices of their own.
        return context_.mountTable->isMountPoint(childPath);
    }

    void measureDirectory(const DirectoryEntry& entry, std::int64_t id, RawPath childPath) {
        NodeFlags base = EntryAccounting::baseFlags(entry);
        auto leaveOutDirectory = [&](NodeFlags flags, CoverageIssueKind reason) {
            leaveOut(entry, id, childPath, NodeKind::directory, flags, reason);
        };
        if (!context_.exclusions->empty() && context_.exclusions->contains(childPath))
            return leaveOutDirectory(base | NodeFlags::excluded, CoverageIssueKind::excluded);
        if (!context_.covered->empty() && context_.covered->contains(childPath))
            return leaveOutDirectory(base | NodeFlags::coveredElsewhere,
                                     CoverageIssueKind::coveredByAnotherRoot);
        if (isOtherFileSystem(entry, childPath))
            return leaveOutDirectory(base | NodeFlags::mountPointSkipped,
                                     CoverageIssueKind::mountPointSkipped);
        if (base.contains(NodeFlags::dataless))
            return leaveOutDirectory(base, CoverageIssueKind::cloudPlaceholderNotTraversed);

        result_.totals.directories += 1;
        if (context_.isRoot)
            result_.rootChildren.push_back(RootChild{id, entry.name, NodeKind::directory, base,
                                                     StorageMeasurement::zero, false,
                                                     result_.directories.size()});
        result_.directories.push_back(DescendedDirectory{
            id, entry.name, std::move(childPath), entry.identity, entry.linkCount, entry.modificationTime,
            entry.realDevice, context_.categories->child(context_.position, entry.name), base});
    }

    const ListingContext& context_;
    const DirectoryListing& listing_;
    std::uint64_t directoryDevice_;
    MeasuredListing result_;
    std::uint64_t lastDevice_ = 0;
    VolumeUsage* lastUsage_ = nullptr;
};

} // namespace

MeasuredListing measureListing(const ListingContext& context, const DirectoryListing& listing) {
    return ListingMeasurer(context, listing).run();
}

} // namespace brevanto
