#pragma once
// The fixed texts of the Space page, its rows, its detail pane and its category
// locations, in one table. A text that names a facility of macOS (the system's disk
// tool, its settings, its permission) keeps that wording beside the one Linux shows.

#include "Scanner/FullDiskAccessProbe.h"
#include "StorageAccounting/PlatformText.h"

#include <QString>
#include <string_view>

namespace brevanto::SpaceTexts {

/// The wording of the running platform.
inline QString shown(const PlatformText& text) {
    std::string_view view = text.shown();
    return QString::fromUtf8(view.data(), static_cast<qsizetype>(view.size()));
}

// The page.
inline constexpr PlatformText title{"Where Space Goes"};
inline constexpr PlatformText layoutOnly{"Disk layout only"};
inline constexpr PlatformText scanOf{"Scan of "};
inline constexpr PlatformText unfinishedScan{"unfinished scan"};
inline constexpr PlatformText refresh{"Refresh"};
inline constexpr PlatformText refreshHelp{"Read the disk layout again"};
inline constexpr PlatformText openFiles{"Open Files"};
inline constexpr PlatformText openFilesHelp{"Inspect deleted files still held open by your processes"};
inline constexpr PlatformText unknown{"Unknown"};

// The four figures of the header. macOS's container is the whole disk; a Linux disk also
// holds other partitions, so the first figure is the startup file system's size, the one
// every other page calls Total, and the disk keeps its own size in the first line below.
inline constexpr PlatformText disk{"Disk", "Total"};
inline constexpr PlatformText diskHelp{
    "Physical size reported by diskutil",
    "Size of the startup file system, as df counts it. The disk that holds it, with its other partitions, "
    "is the first line below."};
inline constexpr PlatformText used{"Used"};
// Linux has no containers: the startup volume is one file system.
inline constexpr PlatformText usedHelp{"Used space in the startup container, shared by all its volumes",
                                       "Used space on the startup file system, as df counts it"};
inline constexpr PlatformText reserved{"Reserved"};
inline constexpr PlatformText reservedHelp{
    "Reserved for the system: free blocks the file system keeps back from ordinary programs, so that the "
    "administrator and the system can still work when the disk is full"};
inline constexpr PlatformText free{"Free"};
// Linux's free space for the user is the blocks available to ordinary programs.
inline constexpr PlatformText freeHelp{
    "Free blocks reported by the file system",
    "Blocks you can still write, as the file system reports them (df's Avail)"};
inline constexpr PlatformText available{"Available"};
inline constexpr PlatformText availableHelp{
    "macOS's estimate of space available for important use. It can be more than Free because macOS can "
    "remove purgeable data, such as cached files and some snapshots.",
    "The system's estimate of space available for important use. It can be more than Free because the "
    "system can remove purgeable data, such as cached files and some snapshots."};

// The notes of the header.
inline constexpr PlatformText readingLayout{"Reading the disk layout\u2026"};
inline constexpr PlatformText earlierVersion{
    "The latest scan was made by an earlier version and has no per-volume figures. Scan again to see what is "
    "inside each volume."};
inline constexpr PlatformText noScan{
    "Volume figures come from macOS. Scan the startup disk to see what is inside each volume.",
    "Volume figures come from the system. Scan the startup disk to see what is inside each volume."};
inline constexpr PlatformText scanPrefix{"Scan "};
inline constexpr PlatformText notMeasuredTail{" locations were not measured. "};
inline constexpr PlatformText notMeasuredTailOne{" location was not measured. "};
// Linux guards no folder behind a permission the user could grant: what the scan could
// not read belongs to the system or to other users, as when access is granted elsewhere.
inline constexpr PlatformText grantAccess{
    "Grant Full Disk Access, reopen Brevanto if needed, and scan again.",
    "Some system or other-user locations may remain restricted."};
inline constexpr PlatformText mayRemainRestricted{
    "Some system or other-user locations may remain restricted."};
inline constexpr PlatformText fullDiskAccess{"Full Disk Access"};
inline constexpr PlatformText checkAgain{"Check Again"};
inline constexpr PlatformText rescanStartupDisk{"Rescan Startup Disk"};
/// Whether the platform has the permission the two buttons above open and check.
inline constexpr bool hasFullDiskAccess = platformHasFullDiskAccess;

// The guidance bar.
inline constexpr PlatformText categories{"Categories"};
inline constexpr PlatformText allCategories{"All categories"};
inline constexpr PlatformText filterNote{
    "Only categories with this guidance are listed; the totals above them still include the others."};
inline constexpr PlatformText totalsHelp{
    "Measured bytes in scanned categories by guidance, before counting full APFS clones once.",
    "Measured bytes in scanned categories by guidance, before counting full clones once."};
inline constexpr PlatformText problemsPrefix{"Part of the layout could not be read: "};
inline constexpr PlatformText caption{
    "Tags show where each figure comes from; Calculated lines are differences. Categories are Brevanto's "
    "own, "
    "not the ones in System Settings.",
    "Tags show where each figure comes from; Calculated lines are differences. Categories are Brevanto's "
    "own."};

// The tree.
inline constexpr PlatformText emptyTitle{"Reading the disk layout"};
inline constexpr PlatformText emptyDescription{
    "Brevanto asks macOS (diskutil) how the disk is divided into partitions, containers and volumes.",
    "Brevanto asks the system how the disk is divided into partitions, containers and volumes."};
inline constexpr PlatformText diskImagesSection{
    "Disk images (stored in files on another volume, not counted again)"};
inline constexpr PlatformText otherContainersSection{"Other APFS containers", "Other file systems"};
inline constexpr PlatformText otherVolumesSection{"Other scanned volumes"};
inline constexpr PlatformText unknownVolume{"Unknown volume"};

// The rows.
inline constexpr PlatformText lockHelp{"Protected by macOS: shown for information only",
                                       "Protected by the system: shown for information only"};
inline constexpr PlatformText protectedSuffix{", protected"};

// The detail pane.
inline constexpr PlatformText selectAnItem{"Select an Item"};
inline constexpr PlatformText selectDescription{"See how Brevanto measured its size."};
inline constexpr PlatformText bytesSuffix{" bytes"};
inline constexpr PlatformText between{"Between "};
inline constexpr PlatformText and_{" and "};
inline constexpr PlatformText exactFigure{"; the exact figure "};
inline constexpr PlatformText notExposed{"is not exposed by macOS.", "is not exposed by the system."};
inline constexpr PlatformText source{"Source"};
inline constexpr PlatformText device{"Device"};
inline constexpr PlatformText protectedNote{"Protected by macOS. Shown for information only.",
                                            "Protected by the system. Shown for information only."};
inline constexpr PlatformText investigate{"Investigate on Overview"};
inline constexpr PlatformText guidance{"Guidance"};

// The category locations.
inline constexpr PlatformText where{"Where"};
// The explorer is the Explore page on Linux.
inline constexpr PlatformText showInExplorerHelp{"Show in Disk Explorer", "Show in Explore"};
inline constexpr PlatformText showPrefix{"Show "};
inline constexpr PlatformText inExplorerSuffix{" in Disk Explorer", " in Explore"};
inline constexpr PlatformText notInScan{"Not in scan"};
inline constexpr PlatformText folderSizesNote{
    "Folder sizes include everything inside, even subfolders that belong to a more specific category."};
inline constexpr PlatformText couldNotBeRead{"Could not be read ("};
inline constexpr PlatformText moreInCoverage{"More are listed in Scan Coverage."};

} // namespace brevanto::SpaceTexts
