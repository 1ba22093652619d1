/*
 * Sets the scan's measured totals against the in-use figure of the scanned volumes and turns each
 * difference into a bar segment or a written cause. The bar is filled in one pass: in-use,
 * capacity and free figures first, then the segments from left to right, then the width and the
 * summary fields, which need the finished segments. The overcount and the snapshot count worked
 * out on the way go into the list of causes, whose text about unreadable places draws on the
 * grouped gap paths. Nothing is kept between calls, and sums saturate, so extreme figures stop at
 * the limit instead of wrapping.
 */
#include "StorageAccounting/NumberText.h"
#include "StorageAccounting/OverviewTexts.h"
#include "StorageAccounting/OverviewUsage.h"
#include "StorageAccounting/SpaceReconciliation.h"
#include "StorageAccounting/UnreadableTotal.h"
#include "StorageDomain/ByteFormatting.h"
#include "StorageDomain/SaturatingArithmetic.h"

#include <algorithm>
#include <unicode/unistr.h>

namespace brevanto {

namespace {

using Segment = OverviewUsage::Segment;
using Case = Segment::Kind::Case;
using Cause = OverviewUsage::ResidualCause;

// Locations named in the unreadable-folders cause: grouped three components deep, of the
// eight largest groups the first five.
constexpr int locationDepth = 3;
constexpr std::size_t locationLimit = 8;
constexpr std::size_t locationsShown = 5;

bool contains(const std::vector<std::string>& list, const std::string& value) {
    return std::ranges::find(list, value) != list.end();
}

/// Larger in-use figures first; equal ones by device identifier.
void sortByInUse(std::vector<const APFSVolume*>& volumes) {
    // The identifier decides between equal figures, so titles and names do not depend on the order
    // in which the layout lists its volumes. It is compared as text: "disk3s10" comes before
    // "disk3s5".
    std::ranges::sort(volumes, [](const APFSVolume* a, const APFSVolume* b) {
        if (a->capacityInUse != b->capacityInUse)
            return a->capacityInUse > b->capacityInUse;
        return a->deviceIdentifier < b->deviceIdentifier;
    });
}

// The inner call passes a single usage and so picks another overload; this is not recursion.
std::int64_t unreadableTotal(const std::vector<VolumeUsage>& usages) {
    std::int64_t total = 0;
    for (const VolumeUsage& usage : usages)
        total = saturatingAdd(total, unreadableTotal(usage));
    return total;
}

std::string plural(std::int64_t count) {
    return count == 1 ? "" : "s";
}

/// Text for display and grouping: invalid UTF-8 sequences become U+FFFD.
std::string replacingInvalid(std::string_view bytes) {
    std::string out;
    // The explicit length matters because a view need not end in a null byte. ICU does the
    // replacement while decoding, and encoding back to UTF-8 then yields valid text only.
    icu::UnicodeString::fromUTF8(icu::StringPiece(bytes.data(), static_cast<int32_t>(bytes.size())))
        .toUTF8String(out);
    return out;
}

// The count comes from the usage totals and the groups from the gap list, so the numbers in
// brackets need not add up to the count, all the more as only the first groups are named. With no
// groups the first sentence stands alone.
std::string unreadableDetail(std::int64_t count, std::size_t usageCount,
                             const std::vector<CoverageIssue>& gaps) {
    std::string detail = NumberText::grouped(count) + " location" + plural(count) + " on the scanned volume" +
                         (usageCount == 1 ? "" : "s") +
                         " refused access, so their contents are unknown and inside the residual.";
    auto locations = OverviewUsage::topLevelLocations(gaps, locationDepth, locationLimit);
    if (locations.empty())
        return detail;
    detail += " Locations by group: ";
    for (std::size_t i = 0; i < locations.size() && i < locationsShown; ++i) {
        if (i > 0)
            detail += ", ";
        detail += locations[i].first + " (" + std::to_string(locations[i].second) + ")";
    }
    return detail + ".";
}

} // namespace

// Segments are appended in the order they appear on the bar, so moving one of the blocks below
// moves it on screen. Each kind has a fixed colour index, whatever other segments are present.
OverviewUsage OverviewUsage::buildVolumes(
    const Volume& volume, const std::optional<StorageLayout>& layout,
    const std::optional<APFSContainer>& container, const std::optional<ScanSession>& session,
    const std::vector<std::string>& scopeIDs, const std::vector<VolumeUsage>& measuredUsages,
    const std::vector<Row>& dedup, const std::optional<CloneDuplicates>& cloneDuplicates,
    const std::vector<CoverageIssue>& gaps, const std::optional<UnlinkedOpenFileReport>& unlinked,
    std::optional<bool> fullDiskAccessGranted) {
    bool isAPFS = volume.filesystemType == "apfs";
    bool completed = session && session->state == ScanState::completed;

    // These pointers refer to elements of the caller's container, which is held by const reference
    // and outlives them; copying the container here would leave them dangling.
    std::vector<const APFSVolume*> scanned;
    if (container)
        for (const APFSVolume& v : container->volumes)
            if (contains(scopeIDs, v.deviceIdentifier))
                scanned.push_back(&v);
    sortByInUse(scanned);

    std::vector<std::string> titles;
    for (const APFSVolume* v : scanned)
        titles.push_back(SpaceReconciliation::volumeTitle(*v));
    // An APFS volume with no match in the container leaves the titles empty, so the bar names no
    // scanned volume; the detail texts then fall back to the volume's own name.
    if (scanned.empty() && !isAPFS)
        titles.push_back(volume.name);
    std::string volumeTitle = titles.empty() ? volume.name : naturalList(titles);

    // The in-use figure of a volume outside APFS is what its file system counts as used;
    // values stored before that figure was read fall back to total minus free.
    std::optional<std::int64_t> inUse;
    // Three outcomes: matched APFS volumes give the sum of their figures (300 GB and 10 GB make
    // 310 GB), a volume of another file system gives its own used bytes, and APFS without a match
    // stays absent. Absent is not zero: it suppresses the not-found segment and the overcount, and
    // reduces the causes to a single entry.
    if (!scanned.empty()) {
        std::int64_t sum = 0;
        for (const APFSVolume* v : scanned)
            sum = saturatingAdd(sum, v->capacityInUse);
        inUse = sum;
    } else if (!isAPFS) {
        inUse = volume.capacity.usedBytes();
    }

    // Volumes in one container share its space, so with a container both figures come from there
    // and also cover volumes outside the scan.
    std::int64_t capacity = container ? container->capacityCeiling : volume.capacity.totalBytes;
    std::int64_t free = container ? container->capacityFree : volume.capacity.freeBytes;

    // Upper counts each full clone once and every partially shared file in full; lower
    // also leaves out the blocks partially shared files may share.
    std::int64_t upper = 0, lower = 0;
    for (const VolumeUsage& usage : measuredUsages) {
        upper = saturatingAdd(upper, usage.occupiedBytesUpperBound());
        lower = saturatingAdd(lower, usage.occupiedBytesLowerBound());
    }
    // The first test also guards the second: a missing session counts as not completed, so the
    // session is only dereferenced when it exists.
    bool restIsLowerBound = !completed || session->gapCount > 0;

    OverviewUsage bar;
    bar.scope = Scope::volumes;

    // The budget is the same total from which the rest is subtracted below, which keeps the items
    // and the rest on one footing.
    std::vector<Row> rows = fitCandidates(dedup, upper, itemLimit);
    std::int64_t shownBytes = 0;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const Row& row = rows[i];
        std::string detail;
        // Without clone data the text can only mention that clones may be involved. With it, the
        // gap between allocated and given bytes is the shared part: 50 GB allocated and 42 GB in
        // the row give 8 GB shared.
        if (!cloneDuplicates) {
            detail = OverviewTexts::itemWithClones.shown();
        } else if (std::int64_t shared = saturatingSubtract(row.node.measurement.allocatedBytes, row.bytes);
                   shared > 0) {
            detail = "A top-level item in this scan. Its allocated size includes " +
                     ByteFormatting::string(shared, ByteUnitStyle::decimal) +
                     std::string(OverviewTexts::itemSharedTail.shown());
        } else {
            detail = OverviewTexts::itemWithoutClones.shown();
        }
        // The position serves as colour index and stays within 0 to 6 because at most seven rows
        // were requested. An item counts as a lower bound if the whole scan is unfinished or its
        // own node is marked incomplete.
        bar.segments.push_back(Segment{Segment::Kind::scannedRoot(row.node.id), row.node.displayName,
                                       row.bytes, std::nullopt,
                                       !completed || row.node.flags.contains(NodeFlags::incomplete),
                                       static_cast<int>(i), std::move(detail)});
        shownBytes = saturatingAdd(shownBytes, row.bytes);
    }

    // With upper 100, lower 90 and items of 70, the rest is 30 with a range of 20 to 30. With
    // items of 95 the rest is 5 and the low end would be -5, so it is raised to 0. Equal totals
    // give no range.
    if (std::int64_t rest = saturatingSubtract(upper, shownBytes); rest > 0) {
        std::int64_t restLow = saturatingSubtract(lower, shownBytes);
        std::optional<Int64Range> range;
        if (restLow < rest)
            range = Int64Range{std::max<std::int64_t>(restLow, 0), rest};
        bar.segments.push_back(Segment{Segment::Kind::of(Case::otherScanned), "Everything else scanned", rest,
                                       range, restIsLowerBound, 7,
                                       "The rest of what this scan measured on " + volumeTitle +
                                           ". Full clones are counted once; partially shared blocks give the "
                                           "range."});
    }

    // The low figure is drawn because the scanned part was drawn with the upper total, so the two
    // together come to exactly the in-use figure. In use 130, upper 100 and lower 90 draw 30 with
    // a range of 30 to 40. If the upper total reaches the in-use figure, there is no segment here.
    if (inUse)
        if (std::int64_t low = saturatingSubtract(*inUse, upper); low > 0) {
            std::int64_t high = saturatingSubtract(*inUse, lower);
            std::optional<Int64Range> range;
            if (low < high)
                range = Int64Range{low, high};
            bar.segments.push_back(
                Segment{Segment::Kind::of(Case::notFound), "Used, not found by this scan", low, range,
                        restIsLowerBound, 8,
                        "In use on " + volumeTitle + std::string(OverviewTexts::notFoundTail.shown())});
            bar.notFoundRange = range;
        }

    if (container) {
        std::vector<const APFSVolume*> others;
        // Volumes outside the scan that use nothing are left out, so they do not appear among the
        // names either.
        for (const APFSVolume& v : container->volumes)
            if (!contains(scopeIDs, v.deviceIdentifier) && v.capacityInUse > 0)
                others.push_back(&v);
        sortByInUse(others);
        for (const APFSVolume* v : others) {
            bar.otherVolumesBytes = saturatingAdd(bar.otherVolumesBytes, v->capacityInUse);
            bar.otherVolumeNames.push_back(v->name);
        }
        if (bar.otherVolumesBytes > 0)
            bar.segments.push_back(Segment{Segment::Kind::of(Case::otherVolumes),
                                           "Other volumes in this container", bar.otherVolumesBytes,
                                           std::nullopt, false, 9,
                                           "Volumes sharing this APFS container with " + volumeTitle + ": " +
                                               naturalList(bar.otherVolumeNames) +
                                               ". They are managed by macOS and cannot be cleaned here."});

        // What the container has in use beyond the figures of its volumes: a ceiling of 500, 200
        // free and volumes using 290 leave 10. Figures that do not quite agree can give a negative
        // result, which becomes 0 and draws no segment.
        bar.metadataBytes = std::max<std::int64_t>(
            saturatingSubtract(saturatingSubtract(container->capacityCeiling, container->capacityFree),
                               container->volumesInUseBytes()),
            0);
        if (bar.metadataBytes > 0)
            bar.segments.push_back(Segment{Segment::Kind::of(Case::containerMetadata), "Container metadata",
                                           bar.metadataBytes, std::nullopt, false, 10,
                                           "APFS's own structures (space manager, object maps, checkpoints): "
                                           "container used minus the in-use figures of its volumes."});
    }

    // A file system outside a container keeps blocks from ordinary processes: they are
    // neither in use nor free to them, and stand on their own so that the bar adds up.
    if (!container)
        if (std::int64_t reserved = volume.capacity.reservedBytes(); reserved > 0)
            bar.segments.push_back(
                Segment{Segment::Kind::of(Case::reserved), std::string(SpaceReconciliation::reservedTitle),
                        reserved, std::nullopt, false, 12, std::string(SpaceReconciliation::reservedNote)});

    // Added even at zero bytes, unlike the other segments, so the bar has at least one.
    bar.segments.push_back(Segment{Segment::Kind::of(Case::free), "Free", std::max<std::int64_t>(free, 0),
                                   std::nullopt, false, 11, std::string(OverviewTexts::freeDetail.shown())});

    // The counterpart of the not-found segment: both compare the upper total with the in-use
    // figure, so at most one of them is above zero. Upper 140 against 130 in use gives 10.
    std::int64_t overcount = inUse ? std::max<std::int64_t>(saturatingSubtract(upper, *inUse), 0) : 0;
    std::optional<std::int64_t> snapshots = snapshotCount(layout, scopeIDs);

    std::int64_t drawn = 0;
    for (const Segment& segment : bar.segments)
        drawn = saturatingAdd(drawn, segment.bytes);
    // Segments can add up to more than the capacity, for instance after an overcount; the larger
    // figure keeps them inside the bar. If they add up to less, as when the in-use figure is
    // unknown, part of the width stays uncovered.
    bar.totalBytes = std::max({drawn, capacity, std::int64_t{0}});
    bar.scannedVolumeTitles = titles;
    bar.volumeInUseBytes = inUse.value_or(0);
    bar.unreadableItems = unreadableTotal(measuredUsages);
    bar.snapshotsOnScannedVolumes = snapshots;
    bar.hasVolumeMeasurement = true;
    bar.hasPerVolumeUsage = true;
    bar.hasCloneAttribution = cloneDuplicates.has_value();
    bar.overcountBytes = overcount;
    bar.scanIsComplete = completed;
    for (const VolumeUsage& usage : measuredUsages) {
        bar.fullCloneDuplicateBytes =
            saturatingAdd(bar.fullCloneDuplicateBytes, usage.fullCloneDuplicateBytes);
        bar.partialCloneFiles = saturatingAdd(bar.partialCloneFiles, usage.partialCloneFiles);
    }
    // The bytes in doubt because of partial sharing: upper 100 and lower 90 give 10.
    bar.partialCloneRangeBytes = saturatingSubtract(upper, lower);
    // Whether an in-use figure exists is passed separately, because the field above stores an
    // unknown one as 0.
    bar.causes = residualCauses(volume, measuredUsages, session, gaps, snapshots, unlinked,
                                fullDiskAccessGranted, overcount, inUse.has_value());
    return bar;
}

// The order of the additions is the display order. Beyond the early return the list is never
// empty, as the metadata and changes entries are added without a condition.
std::vector<Cause> OverviewUsage::residualCauses(
    const Volume& volume, const std::vector<VolumeUsage>& measuredUsages,
    const std::optional<ScanSession>& session, const std::vector<CoverageIssue>& gaps,
    std::optional<std::int64_t> snapshots, const std::optional<UnlinkedOpenFileReport>& unlinked,
    std::optional<bool> fullDiskAccessGranted, std::int64_t overcount, bool hasInUse) {
    using Kind = Cause::Kind;
    if (!hasInUse)
        return {Cause{Kind::layoutUnavailable, "The disk layout could not be read",
                      "Without it, this APFS volume's own in-use figure is unknown: " + volume.name +
                          " only reports the whole container. The bar shows what the scan measured and the "
                          "container's free space; the remainder is not shown.",
                      std::nullopt, EvidenceConfidence::bounded}};

    std::vector<Cause> causes;
    if (overcount > 0)
        causes.push_back(
            Cause{Kind::discrepancy, "Measured above the volume's figure",
                  "The scan measured more than " + volume.name +
                      " reports in use. Files changed after the scan, or blocks shared between files "
                      "were counted for each of them.",
                  overcount, EvidenceConfidence::bounded});
    // No byte figure is given, since the size of what could not be read is unknown; the same holds
    // for an unfinished scan and for snapshots.
    if (std::int64_t unreadable = unreadableTotal(measuredUsages); unreadable > 0)
        causes.push_back(Cause{Kind::unreadableFolders, "Folders the scan could not read",
                               unreadableDetail(unreadable, measuredUsages.size(), gaps), std::nullopt,
                               EvidenceConfidence::unknown});
    if (session && session->state != ScanState::completed)
        causes.push_back(Cause{Kind::partialScan, "The scan did not finish",
                               "Folders the scan never reached are inside the residual.", std::nullopt,
                               EvidenceConfidence::unknown});
    // An unknown count and a count of zero both add nothing.
    if (snapshots && *snapshots > 0)
        causes.push_back(
            Cause{Kind::snapshots, std::to_string(*snapshots) + " APFS snapshot" + plural(*snapshots),
                  "Blocks of deleted or changed files kept by snapshots count as in use on the volume. "
                  "macOS does not report how much each snapshot keeps.",
                  std::nullopt, EvidenceConfidence::unknown});
    if (unlinked && !unlinked->files.empty()) {
        // The total is absent when some sizes are unknown. The lower bound then takes its place,
        // and both the wording and the confidence say so.
        std::optional<std::int64_t> known = unlinked->allocatedBytes();
        std::int64_t files = static_cast<std::int64_t>(unlinked->files.size());
        causes.push_back(
            Cause{Kind::deletedOpenFiles, "Deleted files still held open",
                  "Your processes hold " + std::to_string(files) + " deleted file" + plural(files) + " open" +
                      (known ? "" : " (some sizes unknown; at least this much)") +
                      "; any that lived on this volume are inside the residual. Quitting the owning "
                      "app releases them; snapshots may keep the same blocks. Scan-wide figure, shown "
                      "by System Data.",
                  known.value_or(unlinked->allocatedBytesLowerBound()),
                  known ? EvidenceConfidence::measured : EvidenceConfidence::bounded});
    }
    std::int64_t purgeableFiles = 0, purgeableBytes = 0;
    for (const VolumeUsage& usage : measuredUsages) {
        purgeableFiles = saturatingAdd(purgeableFiles, usage.purgeableFiles);
        purgeableBytes = saturatingAdd(purgeableBytes, usage.purgeableAllocatedBytes);
    }
    // The number of files decides, not their bytes, so marked files that occupy nothing are still
    // reported.
    if (purgeableFiles > 0)
        causes.push_back(Cause{Kind::purgeable, "Files marked purgeable",
                               NumberText::grouped(purgeableFiles) +
                                   " scanned files are marked purgeable; macOS may remove them when space is "
                                   "needed. They are already inside the measured files above, not inside the "
                                   "residual; this is why Available for important use can exceed Free.",
                               purgeableBytes, EvidenceConfidence::measured});
    causes.push_back(Cause{Kind::metadata, std::string(OverviewTexts::metadataTitle.shown()),
                           std::string(OverviewTexts::metadataDetail.shown()), std::nullopt,
                           EvidenceConfidence::unknown});
    causes.push_back(Cause{Kind::changesSinceScan, "Changes since the scan",
                           "Files written or removed after the scan move the residual in either direction.",
                           std::nullopt, EvidenceConfidence::unknown});
    // Compares the optional with false, so the hint appears only when access is known to be
    // missing. An unknown state does not equal false; a plain negation would treat it as missing.
    if (fullDiskAccessGranted == false)
        causes.push_back(
            Cause{Kind::permissionHint, "Full Disk Access is not granted",
                  "Grant it to Brevanto in System Settings → Privacy & Security, then scan again: "
                  "privacy-protected folders (Mail, Messages, other apps’ data) become measurable and "
                  "the residual shrinks.",
                  std::nullopt, EvidenceConfidence::inferred});
    return causes;
}

std::vector<std::pair<std::string, std::int64_t>>
OverviewUsage::topLevelLocations(const std::vector<CoverageIssue>& issues, int depth, std::size_t limit) {
    // The map keeps its keys in path order, and the stable sort below preserves that order among
    // groups of equal size, so the result does not depend on the order of the issues.
    std::map<std::string, std::int64_t> counts;
    for (const CoverageIssue& issue : issues) {
        // Places skipped by the scan's own rules hold nothing it failed to count.
        if (!isGap(issue.kind))
            continue;
        std::vector<std::string_view> components = issue.path.components();
        if (components.empty())
            continue;
        // At depth 3, "/Users/a/Library/Mail" and "/Users/a/Library/Safari" both count towards
        // "/Users/a/Library"; a shorter path is its own group. Names that look alike once invalid
        // bytes are replaced share a group. The key stays empty only for a depth of 0 or less, and
        // then everything falls under "/".
        std::string key;
        for (std::size_t i = 0; i < components.size() && static_cast<int>(i) < depth; ++i)
            key += "/" + replacingInvalid(components[i]);
        counts[key.empty() ? "/" : key] += 1;
    }
    std::vector<std::pair<std::string, std::int64_t>> sorted(counts.begin(), counts.end());
    std::ranges::stable_sort(sorted, [](const auto& a, const auto& b) { return a.second > b.second; });
    if (sorted.size() > limit)
        sorted.resize(limit);
    return sorted;
}

std::optional<std::int64_t> OverviewUsage::snapshotCount(const std::optional<StorageLayout>& layout,
                                                         const std::vector<std::string>& identifiers) {
    if (!layout || identifiers.empty())
        return std::nullopt;
    // Starts absent so that "none listed" differs from "listed, but empty". One volume with 3
    // snapshots and one without a listing give 3; a single empty listing gives 0.
    std::optional<std::int64_t> count;
    for (const std::string& identifier : identifiers) {
        auto found = layout->snapshots.find(identifier);
        if (found == layout->snapshots.end())
            continue;
        // An entry may exist without holding a list; the pointer is then null and the volume is
        // passed over as if it had no entry.
        if (const std::vector<APFSSnapshot>* listed = found->second.snapshots())
            count = count.value_or(0) + static_cast<std::int64_t>(listed->size());
    }
    return count;
}

} // namespace brevanto
