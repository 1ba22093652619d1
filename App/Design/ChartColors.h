#pragma once
// The chart colour of each quick-win kind and each file-type group, as theme roles: the
// series colour the summaries name, else `Theme::other`; and the colour of the blocks a
// file system reserves for the system.

#include "Design/Theme.h"
#include "StorageDomain/FileTypeGroup.h"
#include "StorageIndex/OverviewRecords.h"

#include <optional>

namespace brevanto::ChartColors {

/// The series colour at `index`; `Theme::other` without one.
DynamicColor series(std::optional<int> index);
DynamicColor of(QuickWin::Kind kind);
DynamicColor of(FileTypeGroup group);

/// The blocks a file system reserves for the system, wherever they stand beside used
/// and free space: the disk rings, the capacity bars and the usage ring.
inline constexpr DynamicColor reserved = PlatformColor::brown;

/// Used space a scan that did not finish never reached: between the faint track of free
/// space and the grey of other categories.
inline constexpr DynamicColor unscanned = Theme::dynamic(0xC9CCD3, 0x4C4E56);

} // namespace brevanto::ChartColors
