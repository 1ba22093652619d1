/*
 * Plain functions that turn volumes and their latest scans into the listed rows and the texts of
 * three columns. Nothing is kept between calls: the caller passes in the lists, and the same two
 * run through most functions, the scannable volumes and all mounted ones. Being in the scannable
 * list is what counts as scannable, so fresh, the lookup by id, also decides between "Never" and a
 * dash in lastScan and gates isScannable.
 */
#include "Drives/DriveRows.h"

#include "Design/DateFormatting.h"
#include "Overview/OverviewTexts.h"

#include <QLocale>
#include <QStringList>
#include <algorithm>

namespace brevanto::DriveRows {

namespace {

const QString separator = QStringLiteral(" \u00B7 ");

// The byte count is passed along, so the text does not end at an embedded NUL.
QString fromUtf8(const std::string& text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

} // namespace

std::vector<Volume> visible(const std::vector<Volume>& volumes, const std::vector<Volume>& allVolumes,
                            bool showSystemVolumes) {
    // The scannable list is passed through unfiltered; the pseudo file systems are dropped only
    // from the full list.
    if (!showSystemVolumes)
        return volumes;
    std::vector<Volume> shown;
    std::copy_if(allVolumes.begin(), allVolumes.end(), std::back_inserter(shown),
                 [](const Volume& volume) { return !volume.roles.contains(VolumeRole::pseudo); });
    return shown;
}

QString format(const Volume& volume) {
    QString text = fromUtf8(volume.filesystemType).toUpper();
    // Only a definite true adds the suffix: "apfs" becomes "APFS, case-sensitive" then, and plain
    // "APFS" otherwise.
    if (volume.isCaseSensitive == true)
        text += QStringLiteral(", case-sensitive");
    return text;
}

QString state(const Volume& volume, const std::vector<Volume>& allVolumes) {
    QStringList parts;
    // With a data volume found, the texts come from that volume's flags and the function returns
    // here, for example "Sealed system · data writable · encrypted". Without one, the sealed
    // volume falls through and is described by its own flags like any other.
    if (volume.roles.contains(VolumeRole::systemSealed)) {
        auto data = std::find_if(allVolumes.begin(), allVolumes.end(), [](const Volume& candidate) {
            return candidate.roles.contains(VolumeRole::startupData);
        });
        if (data != allVolumes.end()) {
            parts << QStringLiteral("Sealed system");
            parts << (data->isReadOnly ? QStringLiteral("data read-only") : QStringLiteral("data writable"));
            if (data->isEncrypted)
                parts << (*data->isEncrypted ? QStringLiteral("encrypted") : QStringLiteral("not encrypted"));
            return parts.join(separator);
        }
    }
    parts << (volume.isReadOnly ? QStringLiteral("Read-only") : QStringLiteral("Writable"));
    // The outer test asks whether the encryption is known, the dereference what it is; an unknown
    // one adds no part.
    if (volume.isEncrypted)
        parts << (*volume.isEncrypted ? QStringLiteral("Encrypted") : QStringLiteral("Not encrypted"));
    return parts.join(separator);
}

QString startDate(Date date, std::string_view localeID, std::string_view timeZoneID) {
    return DateFormatting::dateTime(date, localeID, timeZoneID);
}

QString startDate(Date date) {
    return DateFormatting::dateTime(date);
}

QString lastScan(const Volume& volume, const std::map<std::string, ScanSession>& latestScanByVolume,
                 const std::vector<Volume>& volumes, const DateText& dateText) {
    if (auto found = latestScanByVolume.find(volume.id); found != latestScanByVolume.end()) {
        const ScanSession& scan = found->second;
        // Tested before the date is formatted, so a running scan shows no start date.
        if (scan.state == ScanState::running)
            return QStringLiteral("Running");
        QString date = dateText(scan.startedAt);
        switch (scan.state) {
        case ScanState::completed:
            // A completed scan without gaps is the bare date; with 1234 gaps in a US English
            // locale the text ends in ", 1,234 unreadable".
            if (scan.gapCount < 1)
                return date;
            return date + QStringLiteral(", ") + QLocale().toString(static_cast<qlonglong>(scan.gapCount)) +
                   QStringLiteral(" unreadable");
        case ScanState::failed:
            return date + QStringLiteral(", failed");
        case ScanState::cancelled:
        case ScanState::interrupted:
        case ScanState::running:
            return date + QStringLiteral(", partial");
        }
    }
    // Reached when no scan is stored under the volume's id.
    if (fresh(volume, volumes))
        return QStringLiteral("Never");
    return QStringLiteral("\u2014");
}

// The result points into `volumes`, so it holds only until that vector changes; null when the id
// is not in it.
const Volume* fresh(const Volume& volume, const std::vector<Volume>& volumes) {
    auto found = std::find_if(volumes.begin(), volumes.end(),
                              [&](const Volume& candidate) { return candidate.id == volume.id; });
    return found == volumes.end() ? nullptr : &*found;
}

bool isScannable(const Volume& volume, const std::vector<Volume>& volumes, AppModel::Activity activity) {
    return activity == AppModel::Activity::idle && fresh(volume, volumes);
}

} // namespace brevanto::DriveRows
