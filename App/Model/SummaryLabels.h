#pragma once
// What the sidebar, the Overview and the charts show of the two summaries of a scan:
// each quick win's title, symbol, count text and chart colour, and each file-type
// group's chart colour. The colours are indices into the Design library's eight series
// colours; none means its "other" colour.

#include "StorageDomain/FileTypeGroup.h"
#include "StorageIndex/OverviewRecords.h"

#include <QString>
#include <optional>
#include <string_view>

namespace brevanto {

namespace QuickWins {

/// "Downloads", "Trash", "Caches & logs", "iOS Simulators", "Xcode DerivedData",
/// "Large files".
QString title(QuickWin::Kind kind);
std::string_view symbol(QuickWin::Kind kind);
/// The series colour of the kind.
std::optional<int> seriesIndex(QuickWin::Kind kind);
/// The item count with the locale's digit grouping and its unit: "1 file over 1 GB" for
/// the large files, "12,345 items" for a location.
QString itemsText(const QuickWin& win);

} // namespace QuickWins

namespace FileTypes {

/// The series colour of the group; none for `other`.
std::optional<int> seriesIndex(FileTypeGroup group);
/// The group's title ("Images", ...).
QString title(FileTypeGroup group);
/// The group's raw value ("diskImage"), which identifies its chart segment.
QString identifier(FileTypeGroup group);

} // namespace FileTypes

} // namespace brevanto
