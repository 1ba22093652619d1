#pragma once
// The rules of the Drives page's rows, apart from any widget: which volumes are listed,
// and what the Format, State and Last Scan columns say of each.

#include "Model/AppModel.h"

#include <QString>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace brevanto::DriveRows {

/// The scannable volumes, or with `showSystemVolumes` every mounted volume but the
/// pseudo file systems, in the inventory's order.
std::vector<Volume> visible(const std::vector<Volume>& volumes, const std::vector<Volume>& allVolumes,
                            bool showSystemVolumes);

/// The file-system type in capitals, with ", case-sensitive" when the volume is known
/// to be.
QString format(const Volume& volume);

/// Read-only or writable and, when known, encrypted or not, joined by " · ". A sealed
/// system volume speaks for the data volume paired with it, the first volume with the
/// startup-data role in `allVolumes`, when there is one.
QString state(const Volume& volume, const std::vector<Volume>& allVolumes);

/// A scan's start as the table shows it: the locale's abbreviated date and short time.
using DateText = std::function<QString(Date)>;
/// The date and time in the ICU locale `localeID` and the time zone `timeZoneID`
/// (an Olson name such as "Europe/Paris").
QString startDate(Date date, std::string_view localeID, std::string_view timeZoneID);
/// In the user's locale and time zone.
QString startDate(Date date);

/// "Running"; the start date, with ", <n> unreadable", ", failed" or ", partial" as the
/// scan ended; "Never" for a scannable volume without a stored scan; "—" for any other.
QString lastScan(const Volume& volume, const std::map<std::string, ScanSession>& latestScanByVolume,
                 const std::vector<Volume>& volumes, const DateText& dateText);

/// The record of `volume` in `volumes` (the same `id`), fresher than a row's copy.
const Volume* fresh(const Volume& volume, const std::vector<Volume>& volumes);

/// Listed among the scannable volumes, and no scan running or stopping.
bool isScannable(const Volume& volume, const std::vector<Volume>& volumes, AppModel::Activity activity);

} // namespace brevanto::DriveRows
