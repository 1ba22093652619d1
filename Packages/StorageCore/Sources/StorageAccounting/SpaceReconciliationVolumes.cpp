/*
 * Builds the tree of size lines for APFS containers and their volumes, setting what the system
 * reports against what a scan measured. The container line holds the free space, one line per
 * volume and a line that balances the sum. Each volume line gathers its notes and, when there is a
 * scan, has its in-use figure split into a found part and a remainder. That split is shared with
 * the lines of mounted file systems, which bring no snapshots. Disagreeing figures are not
 * adjusted: the difference gets a line of its own, so children still add up to their parent.
 */
#include "StorageAccounting/NumberText.h"
#include "StorageAccounting/PlatformText.h"
#include "StorageAccounting/SpaceReconciliation.h"
#include "StorageAccounting/UnreadableTotal.h"
#include "StorageDomain/SaturatingArithmetic.h"

#include <algorithm>
#include <set>

namespace brevanto::SpaceReconciliation {

namespace {

// The first wording of each pair speaks of macOS or APFS, the second of neither, so a change of
// meaning has to be made in both.
constexpr PlatformText cloneTitle{"Shared by APFS clones", "Shared by clones"};
constexpr PlatformText sharedBlocksTail{"macOS does not report which blocks are shared.",
                                        "the system does not report which blocks are shared."};
constexpr PlatformText overTitle{"Measured above what macOS reports",
                                 "Measured above what the system reports"};
constexpr PlatformText metadataBullet{
    "• Files deleted since a snapshot was taken, and APFS file-system metadata.",
    "• File-system metadata: folders, extended attributes and the journal, which no file lists."};
// Linux has no System Data category of its own to tell the remainder apart from.
constexpr PlatformText notACleanupTarget{
    "The remainder is not a cleanup target or the same as Apple's System Data category.",
    "The remainder is not a cleanup target."};

// So many snapshots get a note each; the rest are left to Disk Utility.
constexpr std::size_t snapshotNoteLimit = 100;

std::string_view kindText(APFSSnapshot::Kind kind) {
    switch (kind) {
    case APFSSnapshot::Kind::timeMachine:
        return "Time Machine";
    case APFSSnapshot::Kind::osUpdate:
        return "macOS update (protected)";
    case APFSSnapshot::Kind::other:
        return "Other snapshot";
    }
    // Reached only by a value outside the three enumerators. The switch has no default, so
    // compilers that check switches can point out a new kind that lacks a text.
    return "Other snapshot";
}

// Keeps three states apart: a snapshot whose purgeability was not reported is not passed off as
// "Not purgeable". The check for a value must come before the dereference below.
std::string_view purgeabilityText(std::optional<bool> isPurgeable) {
    if (!isPurgeable)
        return "Purgeability unknown";
    return *isPurgeable ? "Purgeable" : "Not purgeable";
}

// A category missing from the table counts as 0. The table is const, so operator[], which would
// insert the missing key, is not an option.
std::int64_t valueOr0(const std::map<SpaceCategory, std::int64_t>& table, SpaceCategory category) {
    auto found = table.find(category);
    return found == table.end() ? 0 : found->second;
}

/// The summary first, then one note per snapshot up to the limit, then where to see more.
void addSnapshotNotes(const SnapshotListing& listing, std::vector<std::string>& notes) {
    // A listing that failed gets only its reason. The early return matters, because the list is
    // dereferenced next without a check, which relies on a listing without a reason having a list,
    // even if an empty one.
    if (const std::string* reason = listing.unavailableReason()) {
        notes.push_back("Snapshots could not be listed: " + *reason);
        return;
    }
    const std::vector<APFSSnapshot>& snapshots = *listing.snapshots();
    if (snapshots.empty()) {
        notes.push_back("No APFS snapshots on this volume.");
        return;
    }
    notes.push_back(snapshotSummary(snapshots));
    // With 130 snapshots the first 100 get a note each and one more note points to Disk Utility,
    // while the summary above still counts all 130.
    for (std::size_t i = 0; i < snapshots.size() && i < snapshotNoteLimit; ++i) {
        const APFSSnapshot& snapshot = snapshots[i];
        std::string note = std::string(kindText(snapshot.kind)) + ": " + snapshot.name + " · " +
                           std::string(purgeabilityText(snapshot.isPurgeable));
        if (snapshot.uuid)
            note += " · UUID " + *snapshot.uuid;
        notes.push_back(std::move(note));
    }
    if (snapshots.size() > snapshotNoteLimit)
        notes.push_back("Additional snapshots exist; open Disk Utility to view all of them.");
    notes.push_back(
        "To inspect snapshot Private Size and Cumulative Size, open Disk Utility, choose View > Show "
        "APFS Snapshots, and select this volume. Those sizes overlap and must not be added to volume "
        "usage.");
}

// One line per category that has bytes or unreadable items, largest first. A category with 0 bytes
// and 3 unreadable items is therefore still listed, as "at least 0", and a category in both tables
// gets one line because the set drops duplicates.
std::vector<SpaceLine> categoryLines(const std::string& volumeID, const VolumeUsage& usage,
                                     bool volumeProtected) {
    std::set<SpaceCategory> shown;
    for (const auto& [category, bytes] : usage.categoryBytes)
        if (bytes != 0)
            shown.insert(category);
    for (const auto& [category, count] : usage.unreadableItems)
        if (count > 0)
            shown.insert(category);
    std::vector<SpaceCategory> ordered(shown.begin(), shown.end());
    // Equal sizes are ordered by the category's raw value. This sort is not stable, so without the
    // second key ties could come out in any order.
    std::ranges::sort(ordered, [&](SpaceCategory a, SpaceCategory b) {
        std::int64_t aBytes = valueOr0(usage.categoryBytes, a), bBytes = valueOr0(usage.categoryBytes, b);
        if (aBytes != bBytes)
            return aBytes > bBytes;
        return rawValue(a) < rawValue(b);
    });

    std::vector<SpaceLine> lines;
    for (SpaceCategory category : ordered) {
        SpaceLine line(volumeID + ":" + std::string(rawValue(category)), SpaceLine::Kind::category,
                       std::string(title(category)), valueOr0(usage.categoryBytes, category), std::nullopt,
                       SpaceLine::Source::scan, category,
                       policy(category) == SpaceCategoryPolicy::protected_ || volumeProtected, std::nullopt,
                       {std::string(explanation(category))}, {});
        if (std::int64_t unreadable = valueOr0(usage.unreadableItems, category); unreadable > 0) {
            line.isLowerBound = true;
            line.unreadableItems = unreadable;
            line.notes.push_back(unreadableNote(unreadable));
        }
        lines.push_back(std::move(line));
    }
    return lines;
}

} // namespace

// Three snapshots of which two are Time Machine begin "3 APFS snapshots (2 Time Machine)"; the
// bracket is left out when there are none. Both the volume's notes and the remainder's notes use
// this text.
std::string snapshotSummary(const std::vector<APFSSnapshot>& snapshots) {
    std::int64_t count = static_cast<std::int64_t>(snapshots.size());
    std::int64_t timeMachine = std::ranges::count_if(
        snapshots, [](const APFSSnapshot& s) { return s.kind == APFSSnapshot::Kind::timeMachine; });
    std::string text = NumberText::grouped(count) + " APFS snapshot" + (count == 1 ? "" : "s");
    if (timeMachine > 0)
        text += " (" + std::to_string(timeMachine) + " Time Machine)";
    return text + ". Blocks they keep are inside this volume's in-use figure, but macOS does not report "
                  "how much each snapshot keeps, so no size is shown.";
}

// The keys are matched exactly against a volume's first role. A role that is not in the table
// simply adds no note, so the caller has to test the result of find.
const std::map<std::string, std::string, std::less<>>& roleExplanations() {
    // A function-local static is built once, safely under concurrent first use.
    static const std::map<std::string, std::string, std::less<>> table{
        {"System", "The sealed, read-only macOS system volume. Protected; replaced by macOS updates."},
        {"Data", "Your apps, documents, settings and caches."},
        {"Preboot",
         "Files macOS needs to start up, including the boot copies of each macOS version. Protected."},
        {"Recovery", "macOS Recovery. Protected."},
        {"VM", "Swap and the sleep image, managed by macOS. Grows and shrinks with memory use. Protected."},
        {"Update", "Staging area for macOS software updates. Protected."},
        {"xART", "Secure Enclave data. Protected."},
        {"Hardware", "Firmware and hardware data. Protected."},
    };
    return table;
}

// Any one protected role is enough, wherever it stands in the list, whereas the title and the
// explanation go by the first role alone.
bool hasProtectedRole(const APFSVolume& volume) {
    return std::ranges::any_of(volume.roles, [](const std::string& role) {
        return std::ranges::find(protectedVolumeRoles, role) != protectedVolumeRoles.end();
    });
}

// A volume named "Work" with the first role "Data" becomes "Work · Data", while one named "Data"
// with that role stays "Data". An empty name falls back to the device identifier, so the title
// does not start with a bare separator.
std::string volumeTitle(const APFSVolume& volume) {
    std::string title = volume.name.empty() ? volume.deviceIdentifier : volume.name;
    if (!volume.roles.empty() && volume.roles.front() != volume.name)
        title += " · " + volume.roles.front();
    return title;
}

std::string unreadableNote(std::int64_t count) {
    std::string items = count == 1 ? "1 item" : NumberText::grouped(count) + " items";
    return items + " here could not be read, so this category is at least this size. " +
           "Their bytes are in “Not found by the scan”.";
}

// The free space, the volumes and the metadata line add up to capacityCeiling. With a ceiling of
// 500, 200 free and volumes using 290, the metadata line is 10; with volumes using 305 it is -5
// and takes the other title.
SpaceLine containerLine(const APFSContainer& container, const StorageLayout& layout,
                        const VolumeMeasurements& measurements, const std::optional<MeasuredScan>& scan) {
    std::vector<SpaceLine> children;
    children.emplace_back(
        container.reference + ":free", SpaceLine::Kind::free, "Free", container.capacityFree, std::nullopt,
        SpaceLine::Source::diskutil, std::nullopt, false, std::nullopt,
        std::vector<std::string>{"Shared by every volume in this container."}, std::vector<SpaceLine>{});

    // Pointers are sorted rather than the volumes, since the container is const and its volumes
    // need not be copied. The stable sort keeps the container's order for volumes of equal use.
    std::vector<const APFSVolume*> volumes;
    for (const APFSVolume& volume : container.volumes)
        volumes.push_back(&volume);
    std::ranges::stable_sort(volumes, [](const APFSVolume* a, const APFSVolume* b) {
        return a->capacityInUse > b->capacityInUse;
    });
    for (const APFSVolume* volume : volumes) {
        std::optional<VolumeUsage> measurement;
        if (auto found = measurements.find(volume->deviceIdentifier); found != measurements.end())
            measurement = found->second;
        std::optional<SnapshotListing> snapshots;
        if (auto found = layout.snapshots.find(volume->deviceIdentifier); found != layout.snapshots.end())
            snapshots = found->second;
        children.push_back(volumeLine(*volume, measurement, snapshots, scan));
    }

    // Neither figure is corrected when they disagree: the volume lines keep theirs.
    std::int64_t metadata = saturatingSubtract(
        saturatingSubtract(container.capacityCeiling, container.capacityFree), container.volumesInUseBytes());
    // Zero means the figures already agree and needs no line. Both signs share one id and kind, so
    // only the title, the note and the sign of the amount tell the two cases apart.
    if (metadata != 0) {
        bool above = metadata > 0;
        children.emplace_back(
            container.reference + ":metadata", SpaceLine::Kind::containerMetadata,
            above ? "Container metadata" : "Volumes report more than the container uses", metadata,
            std::nullopt, SpaceLine::Source::derived, std::nullopt, true, std::nullopt,
            std::vector<std::string>{
                above ? "Used space not assigned to any volume: APFS's own structures (space manager, object "
                        "maps, checkpoints). Container used minus the volumes' in-use figures."
                      : "The volumes' in-use figures add up to more than the container's used space; "
                        "diskutil's "
                        "figures disagree, so neither is adjusted."},
            std::vector<SpaceLine>{});
    }
    return SpaceLine(container.reference, SpaceLine::Kind::container, containerTitle(container),
                     container.capacityCeiling, std::nullopt, SpaceLine::Source::diskutil, std::nullopt,
                     false, container.reference, {}, std::move(children));
}

// The in-use figure, title and notes are there with or without a scan. Child lines need both a
// measurement of this volume and the scan it came from; if either is missing, the line is returned
// with no children.
SpaceLine volumeLine(const APFSVolume& volume, const std::optional<VolumeUsage>& measurement,
                     const std::optional<SnapshotListing>& snapshots,
                     const std::optional<MeasuredScan>& scan) {
    bool isProtected = hasProtectedRole(volume);
    std::vector<std::string> notes;
    if (!volume.roles.empty())
        if (auto found = roleExplanations().find(volume.roles.front()); found != roleExplanations().end())
            notes.push_back(found->second);
    // No entry for this volume adds no notes at all, which differs from an entry that failed or is
    // empty: those two are each stated in a note.
    if (snapshots)
        addSnapshotNotes(*snapshots, notes);
    SpaceLine line(volume.deviceIdentifier, SpaceLine::Kind::volume, volumeTitle(volume),
                   volume.capacityInUse, std::nullopt, SpaceLine::Source::diskutil, std::nullopt, isProtected,
                   volume.deviceIdentifier, std::move(notes), {});
    if (!measurement || !scan)
        return line;
    // The volume's protection is handed down, so the found line, its categories and the remainder
    // carry it too.
    MeasuredLines measured =
        measuredLines(volume.deviceIdentifier, volume.capacityInUse, *measurement, snapshots, *scan,
                      scan->wholeVolumes.contains(volume.deviceIdentifier), isProtected);
    line.children = {std::move(measured.found), std::move(measured.rest)};
    return line;
}

// Splits inUse into what the scan found and what is left. The found line shows the upper bound,
// and the remainder is inUse less that bound. With 100 in use and bounds of 60 and 70, the found
// line is 70 with a range of 60 to 70, and the remainder is 30 with a range of 30 to 40.
MeasuredLines measuredLines(const std::string& id, std::int64_t inUse, const VolumeUsage& usage,
                            const std::optional<SnapshotListing>& snapshots, const MeasuredScan& scan,
                            bool whole, bool isProtected) {
    std::int64_t upper = usage.occupiedBytesUpperBound();
    std::int64_t lower = usage.occupiedBytesLowerBound();
    std::int64_t unreadable = unreadableTotal(usage);
    std::int64_t remainder = saturatingSubtract(inUse, upper);

    std::vector<SpaceLine> found = categoryLines(id, usage, isProtected);
    // The amount is negative: it takes off the bytes of copies whose blocks are stored once, which
    // the category lines beside it would otherwise overstate.
    if (usage.fullCloneDuplicateBytes > 0)
        found.emplace_back(id + ":clones", SpaceLine::Kind::cloneSavings, std::string(cloneTitle.shown()),
                           -usage.fullCloneDuplicateBytes, std::nullopt, SpaceLine::Source::scan,
                           std::nullopt, false, std::nullopt,
                           std::vector<std::string>{NumberText::grouped(usage.fullCloneDuplicateFiles) +
                                                    " files are full clones of other files in this scan. "
                                                    "Each shows its size in the explorer, but the blocks are "
                                                    "stored once."},
                           std::vector<SpaceLine>{});

    std::vector<std::string> foundNotes;
    // The bounds differ when some blocks may be shared, and then the note explains the range shown
    // on this line. Equal bounds give neither note nor range.
    if (lower < upper)
        foundNotes.push_back(NumberText::grouped(usage.partialCloneFiles) +
                             " files share some blocks with clones or snapshots. The space they use lies "
                             "between the lower figure and this one; " +
                             std::string(sharedBlocksTail.shown()));
    // Purgeable bytes appear only in a note. They already lie inside the categories, so a line of
    // their own would count them twice.
    if (usage.purgeableFiles > 0)
        foundNotes.push_back(
            NumberText::grouped(usage.purgeableFiles) + " scanned files are marked purgeable, with " +
            NumberText::grouped(usage.purgeableAllocatedBytes) +
            " bytes of reported allocation before clone adjustment. This overlaps the measured "
            "categories and is not an estimate of additional free space.");
    if (!usage.realDeviceKnown)
        foundNotes.push_back(
            "This scan could not tell the System and Data volumes apart (folder reader without "
            "volume attributes), so their files are measured together here.");
    SpaceLine foundLine(id + ":found", SpaceLine::Kind::foundByScan,
                        whole ? "Found by the scan" : "Found in the scanned folders", upper,
                        lower < upper ? std::optional<Int64Range>(Int64Range{lower, upper}) : std::nullopt,
                        SpaceLine::Source::scan, std::nullopt, isProtected, std::nullopt,
                        std::move(foundNotes), std::move(found));
    // One unreadable item is enough to make the whole found figure a minimum, as the bytes of that
    // item are missing from it.
    foundLine.isLowerBound = unreadable > 0;
    foundLine.unreadableItems = unreadable;

    SpaceLine rest;
    // The negative amount is kept, not cut to 0, so that the two lines still add up: 100 in use
    // and 110 found give -10. A remainder of exactly 0 goes to the other branch and still gets its
    // line.
    if (remainder < 0) {
        rest =
            SpaceLine(id + ":over", SpaceLine::Kind::countedAboveReported, std::string(overTitle.shown()),
                      remainder, std::nullopt, SpaceLine::Source::derived, std::nullopt, false, std::nullopt,
                      {"The scan measured more than this volume's in-use figure. Files may have been added "
                       "or removed since the scan, or blocks shared between files were counted for each "
                       "of them."},
                      {});
    } else {
        std::vector<std::string> restNotes;
        // The list of possible causes is given only when everything was scanned. After a scan of
        // some folders, the remainder is mostly explained by what was left out, so one sentence
        // replaces it.
        if (whole) {
            restNotes.push_back("In use on this volume but not in any file the scan could measure. This can "
                                "include:");
            if (unreadable > 0)
                restNotes.push_back(
                    "• " + NumberText::grouped(unreadable) +
                    " folders or items on this volume the scan could not read (see Scan Coverage "
                    "and the categories marked “at least”); their size is unknown.");
            // Tested in this order because the listing may be absent, may have failed and hold no
            // list, or may hold an empty one. Each of these leaves the bullet out.
            if (snapshots && snapshots->snapshots() && !snapshots->snapshots()->empty())
                restNotes.push_back("• " + snapshotSummary(*snapshots->snapshots()));
            restNotes.push_back(std::string(metadataBullet.shown()));
            restNotes.push_back(
                "• Files removed from the directory tree but still held open by a running process.");
            if (usage.filesWithoutCloneInfo > 0)
                restNotes.push_back(
                    "• " + NumberText::grouped(usage.filesWithoutCloneInfo) +
                    " scanned files had no extended clone metadata; their allocation may overstate "
                    "unique blocks.");
            restNotes.push_back(std::string(notACleanupTarget.shown()));
            restNotes.push_back("• Files that changed after the scan.");
            if (!scan.isComplete)
                restNotes.push_back("• Folders the scan did not reach (it was stopped).");
        } else {
            restNotes.push_back("The rest of this volume was not part of the scan.");
        }
        std::optional<Int64Range> range;
        // The ends change places here: the upper bound of what was found gives the low end of the
        // remainder, and the lower bound gives its high end.
        if (lower < upper)
            range = Int64Range{remainder, saturatingSubtract(inUse, lower)};
        rest = SpaceLine(id + ":notFound", SpaceLine::Kind::notFound,
                         whole ? "Not found by the scan" : "Outside the scanned folders", remainder, range,
                         SpaceLine::Source::derived, std::nullopt, isProtected, std::nullopt,
                         std::move(restNotes), {});
    }
    return {std::move(foundLine), std::move(rest)};
}

} // namespace brevanto::SpaceReconciliation
