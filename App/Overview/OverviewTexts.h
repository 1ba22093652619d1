#pragma once
// The texts and small rules of the Overview page, kept apart from its widgets so that
// they are read and tested without a display: the last-scan line, the status lines of
// the cards, the fullness pill, the figures and shares of the usage legend, its scope
// line and the mapping of a ring position to a segment. Qt Core only.

#include "Model/AppModel.h"
#include "Model/ScanTarget.h"
#include "StorageAccounting/OverviewUsage.h"
#include "StorageAccounting/PlatformText.h"
#include "StorageDomain/ByteFormatting.h"
#include "StorageDomain/Date.h"
#include "StorageDomain/ScanModels.h"
#include "StorageIndex/OverviewRecords.h"

#include <QString>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace brevanto::OverviewTexts {

/// A date in the locale's abbreviated date style and shortened time style.
using DateText = std::function<QString(Date)>;

/// A count with the locale's digit grouping.
QString count(std::int64_t value);
QString bytes(std::int64_t value, ByteUnitStyle style);
QString fromUtf8(const std::string& text);
QString fromView(std::string_view text);

/// The volume's name, the display form of the folder's last component, or empty.
QString targetName(const std::optional<ScanTarget>& selection);
/// Under the header: "Last scan <date> · <state> · <n> files measured".
QString lastScanLine(const ScanSession& session, const DateText& date);

// The header and the page frame.
inline constexpr int columnMaximumWidth = 920;
/// "Scan" before a session is shown, "Scan Again" after.
QString scanButtonTitle(bool sessionShown);
/// The window subtitle: the name of the selected target, empty without one.
QString windowSubtitle(const std::optional<ScanTarget>& selection);

/// Which blocks the page shows for a state.
struct PageBlocks {
    enum class Drive { none, hero, capacity };
    enum class Result { none, usage, notScanned };
    bool lastScanLine = false;
    bool scanningCard = false;
    Drive drive = Drive::none;
    Result result = Result::none;
    bool operator==(const PageBlocks&) const = default;
};
PageBlocks pageBlocks(const std::optional<ScanTarget>& selection, const std::optional<Volume>& startupVolume,
                      bool sessionShown, AppModel::Activity activity);

// The target picker.
QString pickerTitle(const std::optional<ScanTarget>& selection);
QString pickerSubtitle(const std::optional<ScanTarget>& selection);
std::string pickerSymbol(const std::optional<ScanTarget>& selection);
QString pickerAccessibleName(const std::optional<ScanTarget>& selection);

// The capacity section.
inline constexpr double capacityWarnAbove = 0.9;
inline constexpr PlatformText importantUseDetail{"macOS estimate, may include purgeable space"};
QString capacityNote(const Volume& volume);

// The status cards.
/// The verdict line of the coverage summary.
QString coverageStatus(const ScanSession& session);
/// The green check for a completed scan that read everything, else the orange triangle.
bool coverageIsClean(const ScanSession& session);
/// "Scan <name> to see what uses space. …"
QString notScannedText(const std::optional<ScanTarget>& selection);
/// "<files> files · <bytes> so far · <elapsed>".
QString scanningProgress(const ScanProgress& progress, ByteUnitStyle style);

inline constexpr PlatformText notScannedTail{
    " to see what uses space. Scanning reads file names, sizes and dates only \u2014 never file contents "
    "\u2014 and nothing leaves this Mac.",
    " to see what uses space. Scanning reads file names, sizes and dates only \u2014 never file contents "
    "\u2014 and nothing leaves this computer."};
inline constexpr std::string_view permissionGranted =
    "Full Disk Access is available. Protected folders are included in scans.";
// Linux has no such permission: what limits a scan is the folders this account cannot
// read, and nothing can be granted or checked again.
inline constexpr PlatformText permissionDeniedTitle{"Limited access: Full Disk Access is not granted",
                                                    "Folders this account cannot read"};
inline constexpr PlatformText permissionUnknownTitle{"Full Disk Access could not be checked",
                                                     "Folders this account cannot read"};
inline constexpr PlatformText permissionExplanation{
    "Without it, macOS hides some folders (Mail, Messages, Safari, other apps\u2019 data, Time Machine) and "
    "may ask separately before each of Desktop, Documents, Downloads, Photos and Music can be read. Scans "
    "still work and list every folder they could not read. To include them: System Settings \u2192 Privacy "
    "& Security \u2192 Full Disk Access \u2192 turn on Brevanto, then scan again.",
    "Folders this account cannot read are left out and listed after each scan. Scans still work; totals "
    "that miss them are marked as lower bounds."};

// The hero.
/// The fullness pill of a used share: "Low space" from 0.85, "Almost full" from 0.95.
struct PillText {
    QString text;
    bool danger = false;
    bool operator==(const PillText&) const = default;
};
std::optional<PillText> fullnessPill(std::int64_t used, std::int64_t total);
/// "<used> used of <total>", then " · <reserved> reserved for the system" where the file
/// system reserves blocks.
QString usedLine(const VolumeCapacity& capacity, ByteUnitStyle style);
/// A System Data figure of a scan that did not finish: "≥ " and the figure, which holds
/// only what the scan saw.
QString lowerBound(const QString& figure, bool isLowerBound);
/// Beside such a figure: "The scan did not finish: <unscanned> it never reached is left
/// out of System Data.", or without that figure "The scan did not finish: System Data
/// may be larger."
QString partialSystemDataNote(std::optional<std::int64_t> unscannedBytes, ByteUnitStyle style);
inline constexpr PlatformText groupedCaption{"Grouped like System Settings, from your latest scan.",
                                             "Grouped by category, from your latest scan."};
/// What the storage bar says when the scan held more than the disk uses now (files
/// removed since it ran): that the scan is older than the disk, by how much, and that the
/// other categories are shown reduced so that the bar still adds up.
QString scanOlderThanDisk(std::int64_t excessBytes, ByteUnitStyle style);
inline constexpr PlatformText firstScanText{
    "Check one folder first. Scans stay on this Mac and read only names, sizes and dates.",
    "Check one folder first. Scans stay on this computer and read only names, sizes and dates."};

// Quick wins, as the sidebar and the hero show them.
QString quickWinTitle(QuickWin::Kind kind);
std::string quickWinSymbol(QuickWin::Kind kind);
/// The series colour index of a kind.
int quickWinColorIndex(QuickWin::Kind kind);
/// "3 items", "1 file over 1 GB".
QString quickWinItems(const QuickWin& win);
/// "≥ " before the bytes of a partial figure.
QString quickWinBytes(const QuickWin& win, ByteUnitStyle style);

// The usage section.
/// A card narrower than this (its padding included) stacks ring and legend.
inline constexpr double compactBelow = 660;
inline bool isCompact(double cardWidth) {
    return cardWidth < compactBelow;
}
using Segment = OverviewUsage::Segment;
/// The byte text of a segment: a range "a–b" (one text when both agree), else the
/// bytes with "≥ " before a lower bound.
QString figure(const Segment& segment, ByteUnitStyle style);
/// The share of `total`, short ("12.5%", "≥12.5%") or detailed ("at least 12.5% of
/// 1.2 GB"); absent with a total below 1.
std::optional<QString> percentText(const Segment& segment, std::int64_t total, bool detailed,
                                   ByteUnitStyle style);
inline constexpr PlatformText scopeFree{"; free space is the container's.",
                                        "; free space is the file system's."};
inline constexpr PlatformText overcountMiddle{" more than macOS reports in use on ",
                                              " more than the system reports in use on "};
/// The note under a scan of whole volumes.
QString scopeLine(const OverviewUsage& usage, ByteUnitStyle style);
/// The centre caption with nothing highlighted.
QString centreCaption(const OverviewUsage& usage);
/// The segment a position `value` bytes along the ring falls in: the first whose bytes
/// exceed what is left; none at or past the sum.
std::optional<Segment::Kind> segmentAt(const std::vector<Segment>& segments, std::int64_t value);
inline constexpr std::string_view folderNote =
    "A folder scan measures only what is inside the folder; free space is left out of this chart.";
inline constexpr PlatformText legacyNote{
    "This scan was saved without per-volume measurements, so its total is not compared with the space "
    "macOS reports in use.",
    "This scan was saved without per-volume measurements, so its total is not compared with the space "
    "the system reports in use."};
/// The investigation block is shown.
bool showsInvestigation(const OverviewUsage& usage, bool hasGaps, bool hasPreviousGap);
/// "Full Disk Access…" is offered.
bool offersFullDiskAccess(const OverviewUsage& usage, FullDiskAccessStatus access);

// The cleanup card.
struct GroupFigures {
    std::int64_t bytes = 0;
    bool isLowerBound = false;
    std::int64_t count = 0;
};
/// "None found", else the bytes with "≥ " before a lower bound.
QString groupSize(const GroupFigures& figures, ByteUnitStyle style);
/// Empty for none, else "1 item", "4 items".
QString groupCount(const GroupFigures& figures);
/// "Ready to review: 4 items" (the word stays plural).
QString groupAccessibleName(const QString& title, const GroupFigures& figures);
/// "1 item", "3 items".
QString itemCount(std::int64_t count);

} // namespace brevanto::OverviewTexts
