/*
 * Condenses a System Data report, and the volumes of the scan behind it, into one summary for
 * display. `build` turns the report's groups into buckets, reads the startup disk's figures and,
 * when there is a scan, divides the used bytes between the segments of the storage bar. It then
 * makes bar, System Data figure and buckets agree, and the order of those steps counts: overlaps
 * leave the buckets before they are summed, excess is trimmed before the unscanned part is split
 * off, and sorting follows the last change of size. The platform is an argument throughout, so one
 * build can produce either platform's result.
 */
#include "SystemDataInspector/SystemDataSummaryBuilder.h"

#include "StorageAccounting/SystemDataClassifier.h"
#include "StorageDomain/SaturatingArithmetic.h"

#include <algorithm>
#include <array>
#include <map>
#include <set>
#include <string>

namespace brevanto::SystemDataSummaryBuilder {

namespace {

using Kind = SystemDataSummary::AppleSegment::Kind;
using Status = SystemDataSummary::Status;
using Action = SystemDataSummary::Action;

/// The texts of one category in both wordings; a Linux text left empty reads as the
/// macOS one.
struct CopyRow {
    // `Copy::of` looks a row up by this field and takes the first match, so a second row for the
    // same category would have no effect.
    SystemDataCategory category;
    CategoryCopy darwin;
    CategoryCopy linux_ = {};
};

// The fallback works text by text, not row by row: `{"", "…", ""}` replaces just the middle text,
// and a row without a Linux part, such as caches, reads the same on both platforms. A Linux text
// therefore cannot be blanked while the macOS one is filled; it has to be given other words.
constexpr std::array<CopyRow, 19> copyRows{{
    {SystemDataCategory::applicationData,
     {"App data", "Settings, databases and downloads apps keep in your Library.",
      "Grows as apps store offline content, chat history and project files. Remove it only from inside the "
      "app."},
     {"", "Settings, databases and downloads apps keep in your home folder.", ""}},
    {SystemDataCategory::caches,
     {"Caches", "Copies apps keep so they open and load faster.",
      "Apps add to them all the time. Removed caches are rebuilt when needed."}},
    {SystemDataCategory::logs,
     {"Logs & crash reports", "Records apps and macOS write about what they did and what went wrong.",
      "Pile up when an app crashes or logs a lot. Old logs are safe to remove."},
     {"", "Records apps and the system write about what they did and what went wrong.", ""}},
    {SystemDataCategory::developer,
     {"Developer files", "Xcode build data, simulators, device support files and package caches.",
      "Every build, simulator runtime and package download adds more. Most of it is rebuilt on demand."},
     {"", "Build output, toolchains, emulators and package caches.",
      "Every build, toolchain and package download adds more. Most of it is rebuilt on demand."}},
    {SystemDataCategory::aiModels,
     {"AI models", "Language and image models you downloaded with tools such as Ollama or LM Studio.",
      "Each model is several gigabytes. They are your downloads, so keep the ones you use."}},
    {SystemDataCategory::virtualMachines,
     {"Virtual machines & containers", "Disk images of Docker, UTM, Parallels and similar tools.",
      "They grow as you add images and rarely shrink. Remove unused images in the app itself."},
     {"", "Disk images of Docker, Podman, libvirt and similar tools.", ""}},
    {SystemDataCategory::deviceBackups,
     {"iPhone & iPad backups", "Full backups of your devices made by Finder.",
      "Every device you back up adds a copy. Delete old ones in Finder › your device › Manage Backups."},
     {"", "Full backups of your devices made by a backup tool.",
      "Every device you back up adds a copy. Delete old ones in the tool that made them."}},
    {SystemDataCategory::mailAndMessages,
     {"Mail & Messages data", "Message databases, downloaded mail and attachments.",
      "Grows with every photo and file you receive. Set Messages to keep messages for a year to trim it."},
     {"", "",
      "Grows with every photo and file you receive. Set your mail and chat apps to keep messages for a "
      "year to trim it."}},
    {SystemDataCategory::appLeftovers,
     {"Leftovers of removed apps", "Settings and data that apps you already deleted left behind.",
      "Dragging an app to the Trash keeps its data. Review and remove what you no longer need."},
     {"", "",
      "Uninstalling an app keeps its data in your home folder. Review and remove what you no longer need."}},
    {SystemDataCategory::systemManaged,
     {"macOS system files", "Spotlight indexes, update files, document versions and system databases.",
      "macOS creates and trims these by itself. They cannot be removed safely by hand."},
     {"System files", "Search indexes, package and update files, and system databases.",
      "The system creates and trims these by itself. They cannot be removed safely by hand."}},
    {SystemDataCategory::temporary,
     {"Temporary files", "Short-lived files apps and macOS use while they work.",
      "Usually cleared when apps quit or the Mac restarts."},
     {"", "Short-lived files apps and the system use while they work.",
      "Usually cleared when apps quit or the computer restarts."}},
    {SystemDataCategory::userContent,
     {"Your files and apps", "Apps, documents, media and other files outside System Data.", ""}},
    {SystemDataCategory::snapshots,
     {"Time Machine snapshots", "Local copies of your disk that Time Machine keeps between backups.",
      "macOS keeps them for up to 24 hours and deletes them when it needs space. macOS doesn't report their "
      "size."},
     {"Snapshots", "Copies of your disk that the file system (Btrfs or LVM) keeps.",
      "They keep the space of every file changed or deleted since they were taken. Their size can be read "
      "only with administrator rights."}},
    {SystemDataCategory::virtualMemory,
     {"Virtual memory", "Memory macOS moved to the disk, and the sleep image.",
      "Grows when many apps are open. A restart releases most of it."},
     {"", "Memory the system moved to swap space on the disk.", ""}},
    {SystemDataCategory::protectedVolumes,
     {"Recovery & startup volumes", "Hidden volumes macOS needs to start up and to repair itself.",
      "Their size is fixed by macOS and cannot be changed."},
     {"Startup partitions", "Partitions the system needs to start up, such as /boot and the EFI partition.",
      "Their size is fixed when the disk is partitioned."}},
    {SystemDataCategory::unlinkedOpenFiles,
     {"Deleted files still open", "Files you deleted that a running app still holds open.",
      "The space returns when the app quits."}},
    {SystemDataCategory::restricted,
     {"Locations Brevanto can't read", "Folders macOS keeps private unless Brevanto has Full Disk Access.",
      "Give Brevanto Full Disk Access and scan again to measure them."},
     {"", "Folders of other accounts or of the system that this account may not read.",
      "Only their owner or an administrator can measure them."}},
    {SystemDataCategory::unidentified,
     {"Not tied to a file", "Space macOS reports as used that no readable file or macOS figure accounts for.",
      "Often snapshots, purgeable space or protected files. Brevanto shows what it could check."},
     {"", "Space the system reports as used that no readable file or system figure accounts for.",
      "Often snapshots, file-system metadata or files of other accounts. Brevanto shows what it could "
      "check."}},
    {SystemDataCategory::discovered,
     {"Other large folders", "Large folders outside the known locations.", ""}},
}};

struct SegmentTitle {
    Kind kind;
    std::string_view darwin;
    std::string_view linux_ = {};
};

// `Kind::macOS` is the one segment with a Linux title of its own. A kind without a row would be
// shown with an empty title, so a new kind needs a row here as well as its raw name.
constexpr std::array<SegmentTitle, 12> segmentTitles{{
    {Kind::applications, "Applications"},
    {Kind::documents, "Documents"},
    {Kind::mailAndMessages, "Mail & Messages"},
    {Kind::photosAndMedia, "Photos & Media"},
    {Kind::iCloudDrive, "iCloud Drive"},
    {Kind::developer, "Developer"},
    {Kind::iOSFiles, "iOS Files"},
    {Kind::trash, "Trash"},
    {Kind::macOS, "macOS", "System"},
    {Kind::systemData, "System Data"},
    {Kind::unscanned, "Not scanned"},
    {Kind::free, "Free"},
}};

// The macOS text is returned for the macOS platform and also for Linux when the Linux text is
// empty, so the result is empty only if the text it falls back to is.
std::string_view either(std::string_view linuxText, std::string_view darwinText, Platform platform) {
    return platform == Platform::linux_ && !linuxText.empty() ? linuxText : darwinText;
}

// Gives the step for a bucket that has nothing verified to remove; `bucket` uses `cleanUp` instead
// when it has. Categories not named here, such as caches and logs, get `review`, and because of
// the `default` label a newly added category does so without a compiler warning.
Action actionOf(SystemDataCategory category, Platform platform) {
    switch (category) {
    case SystemDataCategory::virtualMachines:
        return Action::openOwningApp;
    case SystemDataCategory::deviceBackups:
        return Action::showInFinder;
    case SystemDataCategory::appLeftovers:
        return Action::reviewLeftovers;
    case SystemDataCategory::snapshots:
        // Linux has no settings pane that manages snapshots; the page shows what it found.
        return platform == Platform::linux_ ? Action::investigate : Action::timeMachineSettings;
    case SystemDataCategory::unlinkedOpenFiles:
        return Action::quitApps;
    case SystemDataCategory::restricted:
    case SystemDataCategory::unidentified:
        return Action::investigate;
    case SystemDataCategory::systemManaged:
    case SystemDataCategory::temporary:
    case SystemDataCategory::virtualMemory:
    case SystemDataCategory::protectedVolumes:
        return Action::none;
    default:
        return Action::review;
    }
}

// The answer decides whether a bucket may enter the explained sum in `build` and whether it is
// listed in the first part of the summary. Some categories are settled by what they are, the rest
// by the hint the item carries.
bool countsAsSystemData(const SystemDataItem& item, Platform platform) {
    switch (item.category) {
    case SystemDataCategory::virtualMemory:
        // Linux swaps to a partition outside the figures of "/", or to a file the scan
        // has measured already: swap in use adds nothing to the used space of "/".
        return platform == Platform::darwin;
    // Both are shown elsewhere in the bar: `barKind` puts application data under Applications, and
    // `build` adds the protected volumes to the macOS segment on macOS. Counting them here would
    // explain System Data with bytes it does not hold.
    case SystemDataCategory::applicationData:
    case SystemDataCategory::protectedVolumes:
    // Leftovers lie inside the application data, caches and containers they were found
    // in; counted again they would be counted twice.
    case SystemDataCategory::appLeftovers:
        return false;
    case SystemDataCategory::snapshots:
    case SystemDataCategory::unlinkedOpenFiles:
    case SystemDataCategory::restricted:
    case SystemDataCategory::unidentified:
        return true;
    // A developer group, for example, counts only when its own hint is System Data; with the hint
    // of another segment it stays out of the sum.
    default:
        return item.appleCategory == AppleCategoryHint::systemData;
    }
}

// An unknown maximum counts as 0. Opportunities that passed `verifiedOpportunities` have a maximum
// above 0, so this matters for lists that come from elsewhere.
std::int64_t maximumOf(const RecoveryOpportunity& opportunity) {
    return opportunity.estimatedRecovery.maximumRecoverableBytes.value_or(0);
}

/// The figures of one reading with its free bytes kept within its size. On Linux "free"
/// is what the user can write (`f_bavail`), as every other page shows it; the blocks the
/// file system keeps for the administrator are neither used nor free here.
StartupDisk diskOf(const VolumeUsageMeasurement& volume, Platform platform) {
    // `std::clamp` needs its upper limit to be no less than its lower one, so the size must not be
    // negative; `startupReadings` passes on only sizes above 0.
    const std::int64_t size = volume.sizeBytes;
    const std::int64_t unused = std::clamp<std::int64_t>(volume.freeBytes, 0, size);
    if (platform == Platform::darwin)
        return {size, size - unused, unused};
    // Linux with size 100, 10 free and 5 available gives 90 used and 5 free. The remaining 5 are
    // in neither figure, and `build` later reports them as reserved. The clamp keeps the available
    // bytes from exceeding the free ones, so used and free together never pass the size.
    return {size, size - unused, std::clamp<std::int64_t>(volume.availableBytes, 0, unused)};
}

// The pointer leads into `volumes` and is null when no reading has that mount path. It is good
// only while the vector is neither changed nor destroyed, so callers must not keep it beyond the
// report.
const VolumeUsageMeasurement* mountedAt(const std::vector<VolumeUsageMeasurement>& volumes,
                                        std::string_view path) {
    auto found = std::ranges::find_if(
        volumes, [&](const VolumeUsageMeasurement& volume) { return volume.mountPath == RawPath(path); });
    return found != volumes.end() ? &*found : nullptr;
}

bool sameFileSystem(const VolumeUsageMeasurement& a, const VolumeUsageMeasurement& b) {
    // A device number of 0 is treated as not known, so two readings without a number do not match
    // on it.
    if (a.device != 0 && a.device == b.device)
        return true;
    // Different numbers are not yet a no: equal device nodes still make it one file system, which
    // covers mounts with separate numbers over one device, as Btrfs subvolumes can have. Without a
    // node on both sides the readings count as different.
    return a.deviceNode && b.deviceNode && *a.deviceNode == *b.deviceNode;
}

/// The readings `startupDisk` adds up.
std::vector<const VolumeUsageMeasurement*> startupReadings(const std::vector<VolumeUsageMeasurement>& volumes,
                                                           Platform platform) {
    std::vector<const VolumeUsageMeasurement*> readings;
    if (platform == Platform::darwin) {
        // On current macOS "/" is the sealed system volume and the user's files lie on the data
        // volume, so that one is asked first. The fallback to "/" serves systems without such a
        // mount; it is taken when the reading is absent, not when its size is 0.
        const VolumeUsageMeasurement* volume = mountedAt(volumes, "/System/Volumes/Data");
        if (!volume)
            volume = mountedAt(volumes, "/");
        if (volume && volume->sizeBytes > 0)
            readings.push_back(volume);
        return readings;
    }
    // Linux: "/" and a separate /home are one startup group, and their figures add up.
    const VolumeUsageMeasurement* root = mountedAt(volumes, "/");
    // Without a usable reading of "/" the list stays empty, even when /home has one, because the
    // figures of /home alone would pass for the whole startup disk.
    if (!root || root->sizeBytes <= 0)
        return readings;
    readings.push_back(root);
    // A /home on the same file system as "/" repeats the same figures. Added again, a disk of 100
    // would appear as one of 200, hence the comparison before it joins.
    if (const VolumeUsageMeasurement* home = mountedAt(volumes, "/home");
        home && home->sizeBytes > 0 && !sameFileSystem(*root, *home))
        readings.push_back(home);
    return readings;
}

/// Deleted files still open count towards the startup disk only when their blocks lie on
/// it: one held open on a memory file system (shared memory, a tmpfs) takes no disk
/// space. Absent when the devices are not known, or a file there has no known allocation.
std::optional<std::int64_t> unlinkedOnDisk(const UnlinkedOpenFileReport& unlinked,
                                           const std::vector<const VolumeUsageMeasurement*>& disk) {
    std::set<std::uint64_t> devices;
    for (const VolumeUsageMeasurement* reading : disk)
        if (reading->device != 0)
            devices.insert(reading->device);
    // With no device to compare against, no file can be placed on or off the disk. The caller then
    // leaves the bucket's figure as the report gave it.
    if (devices.empty())
        return std::nullopt;
    std::int64_t total = 0;
    for (const UnlinkedOpenFile& file : unlinked.files) {
        if (!devices.contains(file.device))
            continue;
        // One file of unknown size makes the whole total unknown, since a sum of the others would
        // look exact. Only files on the startup disk can cause this; those on other devices were
        // skipped before.
        if (!file.allocatedBytes)
            return std::nullopt;
        total = saturatingAdd(total, *file.allocatedBytes);
    }
    // The total can be 0, when the devices are known and no deleted file lies on them. That is a
    // real figure, and `build` writes it into the bucket.
    return total;
}

/// A bucket whose figure is now `bytes`.
void resize(SystemDataSummary::Bucket& bucket, std::int64_t bytes) {
    // Setting both ends replaces a range from the report with one exact figure.
    bucket.lowerBytes = bytes;
    bucket.upperBytes = bytes;
}

/// Parts reduced in proportion so that they add up to `total` exactly (the bytes left by
/// rounding down go to the parts that lost most to it); parts that already fit stay.
std::vector<std::int64_t> fitted(const std::vector<std::int64_t>& parts, std::int64_t total) {
    // Parts 5, 3 and 2 with a total of 7: the sum is 10, rounding down gives 3, 2 and 1, and the
    // remainders are 5, 1 and 4. One byte is left and goes to the first part, so the result is 4,
    // 2 and 1. Parts must not be negative, as the unsigned casts below would turn them into huge
    // numbers.
    std::int64_t sum = 0;
    for (std::int64_t part : parts)
        sum = saturatingAdd(sum, part);
    // The test for a sum of 0 or less also keeps the division below from dividing by 0.
    if (sum <= total || sum <= 0)
        return parts;
    // A negative total is treated as 0, which reduces every part to 0.
    total = std::max<std::int64_t>(total, 0);
    std::vector<std::int64_t> out(parts.size());
    std::vector<std::pair<unsigned __int128, std::size_t>> remainders;
    std::int64_t given = 0;
    for (std::size_t i = 0; i < parts.size(); ++i) {
        // The product needs 128 bits: two sizes of 400 GB multiply to about 1.6e23, far beyond the
        // range of 64 bits.
        const unsigned __int128 scaled =
            static_cast<unsigned __int128>(parts[i]) * static_cast<unsigned __int128>(total);
        out[i] = static_cast<std::int64_t>(scaled / static_cast<unsigned __int128>(sum));
        given += out[i];
        remainders.emplace_back(scaled % static_cast<unsigned __int128>(sum), i);
    }
    // The sort is stable, so parts with equal remainders take their spare bytes in their original
    // order and the same input gives the same result each time.
    std::ranges::stable_sort(remainders, std::ranges::greater{},
                             &std::pair<unsigned __int128, std::size_t>::first);
    // Rounding down loses less than one byte per part, so fewer bytes are left over than there are
    // parts, and no part gains more than one.
    for (std::size_t k = 0; given < total && k < remainders.size(); ++k, ++given)
        ++out[remainders[k].second];
    return out;
}

} // namespace

// Chooses the bar segment for a category of the scan. Two app categories are settled at once. The
// rest follow their hint, except that a System Data hint gives way to Applications or Documents
// where the category belongs to application data or user content. `build` relies on the result to
// tell which bytes the bar shows outside System Data.
Kind barKind(SpaceCategory category) {
    if (category == SpaceCategory::appData || category == SpaceCategory::appContainers)
        return Kind::applications;
    const AppleCategoryHint hint = SystemDataClassifier::appleCategory(category);
    if (hint == AppleCategoryHint::systemData) {
        switch (systemDataCategory(category)) {
        case SystemDataCategory::applicationData:
            return Kind::applications;
        case SystemDataCategory::userContent:
            return Kind::documents;
        default:
            break;
        }
    }
    // The two enums are matched by raw name, so a segment's raw name serves more than the JSON:
    // renaming it would also send its bytes elsewhere. A hint whose name fits no segment ends up
    // in System Data, which keeps its bytes in the bar.
    return enumFromRaw<Kind>(rawValue(hint)).value_or(Kind::systemData);
}

// Each of the three texts falls back by itself, so one result can mix Linux and macOS wording. A
// category without a row gives three empty texts rather than an error.
CategoryCopy Copy::of(SystemDataCategory category, Platform platform) {
    const auto* row = std::ranges::find(copyRows, category, &CopyRow::category);
    if (row == copyRows.end())
        return {};
    return {either(row->linux_.title, row->darwin.title, platform),
            either(row->linux_.whatItIs, row->darwin.whatItIs, platform),
            either(row->linux_.whyItGrows, row->darwin.whyItGrows, platform)};
}

std::string_view title(Kind kind, Platform platform) {
    const auto* row = std::ranges::find(segmentTitles, kind, &SegmentTitle::kind);
    return row != segmentTitles.end() ? either(row->linux_, row->darwin, platform) : std::string_view{};
}

// The tests run from strongest to weakest: something verified to remove, then the category, then
// the item's disposition. A group of temporary files is therefore `safeToClean` with a verified
// opportunity and `managedByMacOS` without one, whatever its disposition says.
Status status(const SystemDataItem& item, bool verified) {
    if (verified)
        return Status::safeToClean;
    switch (item.category) {
    case SystemDataCategory::virtualMachines:
    case SystemDataCategory::unlinkedOpenFiles:
        return Status::managedByApp;
    case SystemDataCategory::systemManaged:
    case SystemDataCategory::temporary:
    case SystemDataCategory::snapshots:
    case SystemDataCategory::virtualMemory:
        return Status::managedByMacOS;
    case SystemDataCategory::protectedVolumes:
        return Status::protected_;
    case SystemDataCategory::restricted:
    case SystemDataCategory::unidentified:
        return Status::unknown;
    default:
        break;
    }
    // Reached by categories that do not settle the matter themselves, such as caches or
    // application data. The switch has no `default`, so a compiler that warns about unhandled
    // enumerators can point out a new disposition; until then it would read as `unknown`.
    switch (item.disposition) {
    case CleanupDisposition::rebuildable:
    case CleanupDisposition::reviewRequired:
        return Status::review;
    case CleanupDisposition::appManaged:
        return Status::managedByApp;
    case CleanupDisposition::systemManaged:
        return Status::managedByMacOS;
    case CleanupDisposition::protected_:
        return Status::protected_;
    case CleanupDisposition::blockedByPermissions:
    case CleanupDisposition::unknown:
        break;
    }
    return Status::unknown;
}

SystemDataSummary::Bucket bucket(const SystemDataItem& item, const SystemDataReport& report,
                                 const std::vector<RecoveryOpportunity>& verified, bool hasScan,
                                 Platform platform) {
    SystemDataSummary::Bucket bucket;
    bucket.category = item.category;
    const CategoryCopy copy = Copy::of(item.category, platform);
    bucket.title = copy.title;
    bucket.whatItIs = copy.whatItIs;
    bucket.whyItGrows = copy.whyItGrows;

    // An exact figure wins over a range. With neither, both ends stay absent and the bucket sorts
    // behind those that have figures.
    if (item.allocatedBytes) {
        bucket.lowerBytes = item.allocatedBytes;
        bucket.upperBytes = item.allocatedBytes;
    } else if (item.allocatedRange) {
        bucket.lowerBytes = item.allocatedRange->lower;
        bucket.upperBytes = item.allocatedRange->upper;
    }
    // Evidence of allocated space (snapshots, swap, volumes, open files, unreadable
    // folders, the remainder) is measured without a scan; everything else rests on one.
    if (!hasScan && !isAllocationEvidence(item.category)) {
        bucket.lowerBytes.reset();
        bucket.upperBytes.reset();
    }

    // The note is set even for a count of 0, so `knownWithoutScan` finds a note on this bucket
    // although its size may be unknown. One snapshot gives "1 local snapshot", three give "3 local
    // snapshots".
    if (item.category == SystemDataCategory::snapshots) {
        const std::size_t count = report.snapshots.size();
        bucket.note = count == 0 ? std::string("No local snapshots")
                                 : std::to_string(count) + " local snapshot" + (count == 1 ? "" : "s");
    }

    // The list is taken as it comes: the caller has to pass only opportunities that are already
    // filtered and belong to this item's category, as `build` does.
    for (const RecoveryOpportunity& opportunity : verified) {
        bucket.verifiedReclaimableBytes =
            saturatingAdd(bucket.verifiedReclaimableBytes, maximumOf(opportunity));
        bucket.verifiedOpportunityIDs.push_back(opportunity.id);
    }
    // Bytes decide, not the number of opportunities. Status and action both follow this one flag,
    // so a bucket labelled `safeToClean` also offers `cleanUp`.
    const bool isVerified = bucket.verifiedReclaimableBytes > 0;
    bucket.status = status(item, isVerified);
    // Evaluated after the figures may have been cleared above, so a bucket left without a size is
    // not marked as a lower bound.
    bucket.isLowerBound = item.isPartial && (bucket.lowerBytes || bucket.upperBytes);
    bucket.action = isVerified ? Action::cleanUp : actionOf(item.category, platform);
    bucket.countsAsSystemData = countsAsSystemData(item, platform);
    bucket.groupID = item.id;
    return bucket;
}

std::vector<RecoveryOpportunity>
verifiedOpportunities(const std::vector<RecoveryOpportunity>& opportunities) {
    std::vector<RecoveryOpportunity> kept;
    for (const RecoveryOpportunity& opportunity : opportunities) {
        // A disposition of app-managed, protected, blocked by permissions or unknown is ruled out
        // here, even for an opportunity that is selected by default.
        const bool removable = opportunity.disposition == CleanupDisposition::rebuildable ||
                               opportunity.disposition == CleanupDisposition::reviewRequired ||
                               opportunity.disposition == CleanupDisposition::systemManaged;
        const auto& maximum = opportunity.estimatedRecovery.maximumRecoverableBytes;
        // The conditions must all hold, and a missing maximum fails just as 0 does. Since each
        // opportunity kept brings at least one byte, a bucket that receives one counts as
        // verified.
        if (!opportunity.requiresApplicationQuit && removable && opportunity.isDefaultSelected && maximum &&
            *maximum > 0)
            kept.push_back(opportunity);
    }
    return kept;
}

std::optional<StartupDisk> startupDisk(const std::vector<VolumeUsageMeasurement>& volumes,
                                       Platform platform) {
    const std::vector<const VolumeUsageMeasurement*> readings = startupReadings(volumes, platform);
    if (readings.empty())
        return std::nullopt;
    StartupDisk disk;
    // Each reading is clamped on its own before it is added, so odd figures of one cannot eat into
    // the other. With "/" at size 100, 20 free and 15 available, and /home at 200 with 50 free and
    // available, the sum is size 300, used 230 and free 65.
    for (const VolumeUsageMeasurement* reading : readings) {
        const StartupDisk part = diskOf(*reading, platform);
        disk.size = saturatingAdd(disk.size, part.size);
        disk.free = saturatingAdd(disk.free, part.free);
        disk.used = saturatingAdd(disk.used, part.used);
    }
    return disk;
}

SystemDataSummary build(const SystemDataReport& report,
                        const std::optional<std::vector<VolumeUsage>>& scanVolumes, Platform platform) {
    SystemDataSummary summary;
    // The loop over `*scanVolumes` further down relies on this flag for the optional being filled.
    // A report with a scan identifier but no volumes counts as having no scan.
    summary.hasScan = report.scanID.has_value() && scanVolumes && !scanVolumes->empty();

    // Filtered once and used both for the buckets and for the summary's own total, so the two
    // follow the same rule.
    const std::vector<RecoveryOpportunity> verified = verifiedOpportunities(report.opportunities);

    for (const SystemDataItem& group : report.groups) {
        // These two get no bucket. User content still reaches the bar, through the category bytes
        // of the scan.
        if (group.category == SystemDataCategory::discovered ||
            group.category == SystemDataCategory::userContent)
            continue;
        std::vector<RecoveryOpportunity> ofCategory;
        for (const RecoveryOpportunity& opportunity : verified)
            if (opportunity.category == group.category)
                ofCategory.push_back(opportunity);
        summary.buckets.push_back(bucket(group, report, ofCategory, summary.hasScan, platform));
    }

    // The readings come from the report, not the scan, so the disk figures are available before
    // any scan exists.
    const std::optional<StartupDisk> disk = startupDisk(report.volumeUsage, platform);

    // Deleted files still open count only with the blocks they hold on the startup disk.
    if (report.unlinkedFiles) {
        auto unlinked = std::ranges::find(summary.buckets, SystemDataCategory::unlinkedOpenFiles,
                                          &SystemDataSummary::Bucket::category);
        // A bucket without a figure is left without one, and so is the figure as reported when
        // `unlinkedOnDisk` has no answer. This has to happen before the explaining buckets are
        // summed below.
        if (unlinked != summary.buckets.end() && unlinked->lowerBytes)
            if (std::optional<std::int64_t> onDisk =
                    unlinkedOnDisk(*report.unlinkedFiles, startupReadings(report.volumeUsage, platform)))
                resize(*unlinked, *onDisk);
    }

    // Without a scan the bar stays empty and the derived, measured and explained figures stay
    // absent; the buckets keep what `bucket` gave them.
    if (summary.hasScan) {
        std::map<Kind, std::int64_t> totals;
        // Per group, the bytes the bar shows in a segment other than System Data: a
        // bucket that counts as System Data leaves them out, so that no byte is shown
        // twice (the system's own files of "/usr" are the bar's "System", not System
        // Data again).
        std::map<SystemDataCategory, std::int64_t> shownElsewhere;
        for (const VolumeUsage& volume : *scanVolumes) {
            for (const auto& [category, bytes] : volume.categoryBytes) {
                // Empty and negative entries are skipped, so they neither create a segment nor
                // shrink one.
                if (bytes < 1)
                    continue;
                const Kind kind = barKind(category);
                totals[kind] = saturatingAdd(totals[kind], bytes);
                if (kind != Kind::systemData) {
                    std::int64_t& elsewhere = shownElsewhere[systemDataCategory(category)];
                    elsewhere = saturatingAdd(elsewhere, bytes);
                }
            }
        }
        // A system-managed group of 12 GB, of which the bar shows 9 GB under macOS, keeps 3 GB
        // here. Groups of allocation evidence are passed over because their figures do not come
        // from the scan's categories.
        for (SystemDataSummary::Bucket& b : summary.buckets)
            if (b.countsAsSystemData && b.lowerBytes && !isAllocationEvidence(b.category))
                if (auto found = shownElsewhere.find(b.category); found != shownElsewhere.end())
                    resize(b, std::max<std::int64_t>(saturatingSubtract(*b.lowerBytes, found->second), 0));
        // macOS's own volumes share the startup disk's container; the startup partitions
        // of Linux are file systems of their own, outside the figures of "/".
        auto protectedGroup =
            std::ranges::find(report.groups, SystemDataCategory::protectedVolumes, &SystemDataItem::category);
        if (platform == Platform::darwin && protectedGroup != report.groups.end() &&
            protectedGroup->allocatedBytes)
            totals[Kind::macOS] = saturatingAdd(totals[Kind::macOS], *protectedGroup->allocatedBytes);

        // `contains` is asked first because `operator[]` would insert an entry for a missing kind.
        const std::int64_t measured = totals.contains(Kind::systemData) ? totals[Kind::systemData] : 0;
        // Without disk figures this measured value goes into the bar as it is.
        std::int64_t systemDataValue = measured;
        std::optional<std::int64_t> unscanned;
        if (disk) {
            // The buckets that explain System Data: all that count, but the remainder's.
            std::vector<SystemDataSummary::Bucket*> explaining;
            std::int64_t explainedSum = 0;
            // The remainder's bucket is left out because its size is worked out below from this
            // very sum. The pointers stay valid since no bucket is added, removed or moved while
            // they are in use.
            for (SystemDataSummary::Bucket& b : summary.buckets)
                if (b.countsAsSystemData && b.category != SystemDataCategory::unidentified && b.lowerBytes &&
                    *b.lowerBytes > 0) {
                    explaining.push_back(&b);
                    explainedSum = saturatingAdd(explainedSum, *b.lowerBytes);
                }
            std::int64_t others = 0;
            for (const auto& [kind, bytes] : totals)
                if (kind != Kind::systemData)
                    others = saturatingAdd(others, bytes);
            // System Data is what the disk uses beyond the other segments, and never less
            // than what the buckets explain of it: a scan older than the disk (files
            // removed since) holds more than the disk uses now.
            std::int64_t derived = std::max({measured, saturatingSubtract(disk->used, others), explainedSum});
            // With 100 used, 70 in other segments, 20 measured and 25 explained, the derived
            // figure is max(20, 30, 25) = 30 and nothing is in excess. With 90 in other segments
            // it is max(20, 10, 25) = 25, and 90 + 25 is 15 more than the disk uses.
            if (const std::int64_t excess = saturatingSubtract(saturatingAdd(others, derived), disk->used);
                excess > 0)
                summary.scanExcessBytes = excess;
            // What no longer fits is taken out of the figures of the scan, so that the bar,
            // the System Data figure and its buckets all still add up: the other segments
            // give way first, and System Data only when it alone is more than the disk uses.
            if (derived > disk->used) {
                // Either the measured or the explained bytes can be what exceeds the disk. With 20
                // used, 30 measured and 15 explained, the buckets already fit and stay as they
                // are, the derived figure becomes 20, and 5 are left for the remainder. With 25
                // explained, the buckets are scaled down to 20.
                std::vector<std::int64_t> sizes;
                for (const SystemDataSummary::Bucket* b : explaining)
                    sizes.push_back(*b->lowerBytes);
                sizes = fitted(sizes, disk->used);
                // `sizes` was filled in the order of `explaining` and `fitted` keeps that order,
                // so the indexes match.
                for (std::size_t i = 0; i < explaining.size(); ++i)
                    resize(*explaining[i], sizes[i]);
                explainedSum = std::min(explainedSum, disk->used);
                derived = disk->used;
            }
            if (summary.scanExcessBytes) {
                std::vector<Kind> kinds;
                std::vector<std::int64_t> sizes;
                for (const auto& [kind, bytes] : totals)
                    if (kind != Kind::systemData) {
                        kinds.push_back(kind);
                        sizes.push_back(bytes);
                    }
                // Continuing the example with 15 in excess: the others share 100 - 25 = 75 instead
                // of 90, and the bar again adds up to the 100 used. When System Data alone fills
                // the disk the target is 0 and the other segments vanish.
                sizes = fitted(sizes, saturatingSubtract(disk->used, derived));
                for (std::size_t i = 0; i < kinds.size(); ++i)
                    totals[kinds[i]] = sizes[i];
            }
            // A scan that did not finish leaves the folders it never reached inside what
            // no segment accounts for: System Data is then only what it saw or the buckets
            // explain, and the rest is told apart as not scanned.
            if (!report.isScanComplete) {
                // With 100 used, 60 in other segments, 10 measured and 15 explained, the derived
                // figure starts at 40. Seen is 15, so 25 go to the unscanned part, and 60 + 15 +
                // 25 still make 100. The minimum matters when the derived figure was cut to the
                // disk's used bytes above while `measured` was not.
                const std::int64_t seen = std::min(derived, std::max(measured, explainedSum));
                unscanned = saturatingSubtract(derived, seen);
                derived = seen;
            }
            auto unidentified = std::ranges::find(summary.buckets, SystemDataCategory::unidentified,
                                                  &SystemDataSummary::Bucket::category);
            if (unidentified != summary.buckets.end()) {
                // Uses the final derived figure, so it has to follow both the trimming and the
                // unscanned split; the explaining buckets and this one then add up to System Data.
                // It replaces the figure the report gave for the remainder.
                resize(*unidentified, std::max<std::int64_t>(saturatingSubtract(derived, explainedSum), 0));
                // Some of what was not scanned may be unidentified too.
                unidentified->isLowerBound = unscanned.has_value();
            }
            summary.derivedSystemDataBytes = derived;
            summary.unscannedBytes = unscanned;
            summary.explainedSystemDataBytes = std::min(derived, explainedSum);
            systemDataValue = derived;
        }

        // The order of `allCases` becomes the order of the bar. System Data and free space are
        // passed over because their figures are not in `totals` in final form; they are appended
        // below, with the unscanned part between them. A segment trimmed to 0 is not shown.
        for (Kind kind : allCases<Kind>()) {
            if (kind == Kind::systemData || kind == Kind::free)
                continue;
            if (auto found = totals.find(kind); found != totals.end() && found->second > 0)
                summary.appleSegments.push_back({kind, std::string(title(kind, platform)), found->second});
        }
        if (systemDataValue > 0)
            summary.appleSegments.push_back(
                {Kind::systemData, std::string(title(Kind::systemData, platform)), systemDataValue});
        if (unscanned && *unscanned > 0)
            summary.appleSegments.push_back(
                {Kind::unscanned, std::string(title(Kind::unscanned, platform)), *unscanned});
        // Free space is shown even at 0 bytes, unlike the other segments, but only when the disk's
        // figures are known.
        if (disk)
            summary.appleSegments.push_back(
                {Kind::free, std::string(title(Kind::free, platform)), disk->free});
        // This is the scan's own sum, before any trimming, so it can be larger than the derived
        // figure.
        summary.measuredSystemDataBytes = measured;
    }

    // Has to come after the resizing above, since the figures decide the order. Buckets that agree
    // in all three comparisons keep the order of the report's groups.
    std::ranges::stable_sort(summary.buckets,
                             [](const SystemDataSummary::Bucket& a, const SystemDataSummary::Bucket& b) {
                                 if (a.countsAsSystemData != b.countsAsSystemData)
                                     return a.countsAsSystemData;
                                 if (a.sortBytes() != b.sortBytes())
                                     return a.sortBytes() > b.sortBytes();
                                 return a.title < b.title;
                             });

    summary.isScanComplete = report.isScanComplete;
    // Only the exact text "granted" counts as access; any other state reads as false.
    summary.hasFullDiskAccess = report.fullDiskAccess == "granted";
    if (disk) {
        summary.diskUsedBytes = disk->used;
        summary.diskSizeBytes = disk->size;
        // Size 100, used 90 and free 5 leave 5 reserved. On macOS used and free make up the whole
        // size, so the result is 0.
        summary.diskReservedBytes =
            saturatingSubtract(saturatingSubtract(disk->size, disk->used), disk->free);
    }
    if (report.appleObservation)
        summary.appleSystemDataBytes = report.appleObservation->systemDataBytes;
    // Adds up the opportunities themselves rather than the buckets' sums, so one whose category
    // has no bucket is still part of the total and of the identifier list.
    for (const RecoveryOpportunity& opportunity : verified) {
        summary.verifiedReclaimableBytes =
            saturatingAdd(summary.verifiedReclaimableBytes, maximumOf(opportunity));
        summary.verifiedOpportunityIDs.push_back(opportunity.id);
    }
    return summary;
}

} // namespace brevanto::SystemDataSummaryBuilder
