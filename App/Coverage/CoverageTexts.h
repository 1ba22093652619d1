#pragma once
// The texts of the Coverage inspector: the title and explanation of every coverage
// issue kind, the description of a scan root, the state and reader of a scan, the
// detail line of a sample with the system's message for its error number, and the
// sections' fixed texts. Qt Core only, so every table is tested without a display.

#include "StorageAccounting/PlatformText.h"
#include "StorageDomain/ScanModels.h"

#include <QString>
#include <array>
#include <cstdint>
#include <string_view>
#include <vector>

namespace brevanto::CoverageTexts {

/// What the inspector says of one kind of coverage issue.
struct KindText {
    CoverageIssueKind kind;
    std::string_view title;
    /// The count row's tooltip.
    PlatformText explanation;
};

/// Every kind, in declaration order, which is also the order of the count rows.
inline constexpr std::array<KindText, 10> kinds{{
    {CoverageIssueKind::permissionDenied,
     "Permission denied",
     {"macOS denied access. Grant Full Disk Access to include these.",
      "The folder's permissions denied access."}},
    {CoverageIssueKind::mountPointSkipped,
     "Other volume (not crossed)",
     {"Another filesystem is mounted here; scan it from the sidebar."}},
    {CoverageIssueKind::coveredByAnotherRoot,
     "Counted under another root",
     {"Reached through another path; counted once."}},
    {CoverageIssueKind::alreadyVisited,
     "Already counted (same folder)",
     {"Reached through another path; counted once."}},
    {CoverageIssueKind::cloudPlaceholderNotTraversed,
     "Cloud folder not downloaded",
     {"Listing it would download it from the cloud."}},
    {CoverageIssueKind::vanished,
     "Disappeared during scan",
     {"The item changed while scanning; rescan for exact figures."}},
    {CoverageIssueKind::changedDuringScan,
     "Changed during scan",
     {"The item changed while scanning; rescan for exact figures."}},
    {CoverageIssueKind::excluded, "Excluded", {"Excluded by you."}},
    {CoverageIssueKind::ioError, "Read error", {"The filesystem reported an error."}},
    {CoverageIssueKind::timedOut,
     "Did not open in time",
     {"Opening it took over 15 seconds, so it was skipped. Usually macOS is waiting for you to answer a "
      "permission prompt (Desktop, Documents, Downloads, Photos, Music); otherwise a cloud or network folder "
      "stopped responding. Answer the prompt or grant Full Disk Access, then scan again.",
      "Opening it took over 15 seconds, so it was skipped. Usually a cloud or network folder stopped "
      "responding; scan again once it answers."}},
}};

QString title(CoverageIssueKind kind);
QString explanation(CoverageIssueKind kind);

/// What a root is, by its purpose; a data-volume remainder says how many of its folders
/// are counted under "/" instead.
QString description(const ScanRoot& root);
/// "Running", "Completed", "Stopped early — partial", "Failed", "Interrupted — partial".
QString stateText(ScanState state);
/// The directory reader a scan used, named by the calls it makes.
QString readerText(DirectoryReaderKind reader);
/// The system's message for an error number.
QString errorMessage(int32_t code);
/// A sample's line under its path: the kind's title, and " — " with the system's
/// message when the issue has an error number.
QString sampleDetail(const CoverageIssue& issue);
/// A count with the locale's digit grouping.
QString count(int64_t value);

/// The samples of a coverage summary, in their order, split into the places that were
/// not measured and those skipped by rule, each list cut to what the inspector shows.
struct Samples {
    static constexpr size_t notMeasuredLimit = 200;
    static constexpr size_t skippedLimit = 100;

    std::vector<CoverageIssue> notMeasured;
    std::vector<CoverageIssue> skipped;

    static Samples of(const ScanCoverage& coverage);
};

// The fixed texts.
inline constexpr std::string_view placeholderTitle = "No scan";
inline constexpr std::string_view placeholderSymbol = "info.circle";
inline constexpr std::string_view placeholderMessage = "Coverage appears after a scan.";
inline constexpr std::string_view scannedHeader = "Scanned";
inline constexpr std::string_view stateLabel = "State";
inline constexpr std::string_view readerLabel = "Reader";
inline constexpr std::string_view coverageHeader = "Coverage";
inline constexpr std::string_view coverageFooter =
    "Totals never include unreadable locations. Skipped volumes and paths counted elsewhere are intentional "
    "and avoid double counting.";
inline constexpr std::string_view everythingRead = "Every folder under the scanned locations was read.";
inline constexpr std::string_view notMeasuredHeader = "Not measured";
inline constexpr std::string_view skippedHeader = "Skipped on purpose";
/// Linux has no access setting to grant: folders are closed by their owner's mode bits.
inline constexpr PlatformText accessHeader{"Full Disk Access", "Folder permissions"};
inline constexpr PlatformText accessText{
    "macOS protects some folders (Mail, Messages, Safari, other apps' containers, Time Machine). To measure "
    "them, add Brevanto in System Settings → Privacy & Security → Full Disk Access, then scan again. "
    "Brevanto "
    "works without it; protected folders are simply listed here.",
    "Some folders can be read only by their owner or only by root (other people's home folders, /root, parts "
    "of /var and /etc). To measure them, scan as a user who may read them, or let your user read them, then "
    "scan again. Brevanto works without them; unreadable folders are simply listed here."};
/// The button of the access section on macOS, which opens its settings pane. Linux has
/// no pane that grants access, so the section has no button here.
inline constexpr std::string_view darwinAccessButton = "Open Privacy & Security Settings";

/// `text` as a QString.
QString qt(std::string_view text);
/// The wording of this platform.
QString qt(PlatformText text);

} // namespace brevanto::CoverageTexts
