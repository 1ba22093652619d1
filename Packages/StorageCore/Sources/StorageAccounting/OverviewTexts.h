/*
 * Each pair holds the macOS wording first and the Linux wording second, so a change to one usually
 * needs a look at the other. The tails start with a space because they are appended to a figure or
 * a title.
 */
#pragma once
// Texts of the overview bar that name facilities of macOS, with the Linux wording.

#include "StorageAccounting/PlatformText.h"

namespace brevanto::OverviewTexts {

// Used when no duplicate bytes per item are known, so the item shows its full allocated size.
inline constexpr PlatformText itemWithClones{
    "A top-level item in this scan. Its allocated size includes APFS clones it shares with other files.",
    "A top-level item in this scan. Its allocated size includes clones it shares with other files."};
// Used when duplicate bytes per item are known and have already been subtracted from the size
// shown.
inline constexpr PlatformText itemWithoutClones{
    "A top-level item in this scan, excluding blocks it shares with other files as APFS clones.",
    "A top-level item in this scan, excluding blocks it shares with other files as clones."};
/// Follows the shared bytes of an item.
inline constexpr PlatformText itemSharedTail{
    " of blocks shared by APFS clones; those blocks are counted once and excluded here.",
    " of blocks shared by clones; those blocks are counted once and excluded here."};
/// Follows the volume title.
inline constexpr PlatformText notFoundTail{
    " but not in any file the scan measured. Folders it could not read, APFS metadata and changes since the "
    "scan are the main reasons; see below.",
    " but not in any file the scan measured. Folders it could not read, file-system metadata and changes "
    "since the scan are the main reasons; see below."};
// The two wordings describe different figures: statvfs separates all free blocks from those an
// ordinary user may write, and the second text means the latter, which is smaller where a file
// system reserves blocks.
inline constexpr PlatformText freeDetail{
    "Free blocks reported by the file system (statfs). macOS may make more available by removing purgeable "
    "data, shown separately in System Data.",
    "Blocks you can still write, as the file system reports them (statvfs): what df calls Avail."};
inline constexpr PlatformText metadataTitle{"APFS file-system metadata", "File-system metadata"};
// Resource forks belong to macOS, so the second wording leaves them out.
inline constexpr PlatformText metadataDetail{
    "File-system trees, extended attributes and resource forks that no file lists.",
    "File-system trees and extended attributes that no file lists."};

} // namespace brevanto::OverviewTexts
