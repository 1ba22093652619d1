#pragma once
// The texts and rules of the System Data page's Explained mode, apart from its widgets so
// that each can be checked without a display: which volume is the startup disk, the
// figures of the storage card, which categories each section lists, the size text and
// bar of a category row, its largest locations, the colour and pill of each status, and
// the controls each suggested action offers.

#include "Design/Pill.h"
#include "Design/StackedBar.h"
#include "Design/Theme.h"
#include "StorageAccounting/PlatformText.h"
#include "StorageDomain/ByteFormatting.h"
#include "StorageDomain/SystemDataItem.h"
#include "StorageDomain/Volume.h"
#include "SystemDataInspector/SystemDataSummary.h"

#include <QString>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace brevanto::ExplainedTexts {

inline constexpr PlatformText scanTitle{"Scan your Mac to explain System Data",
                                        "Scan your computer to explain System Data"};
inline constexpr std::string_view scanMessage =
    "Brevanto reads file sizes, never their contents, and changes nothing. A full scan usually takes a few "
    "minutes.";
inline constexpr PlatformText scanButton{"Scan Mac", "Scan Computer"};
inline constexpr std::string_view scanning = "Scanning\u2026";
inline constexpr std::string_view startupDisk = "Startup disk";
inline constexpr std::string_view systemData = "System Data";
inline constexpr std::string_view explainedBelow = "Explained below";
inline constexpr std::string_view notTied = "Not tied to a file";
inline constexpr std::string_view safeToClean = "Safe to clean";
// Linux publishes no System Data figure to compare with: only how Brevanto counts stays.
inline constexpr PlatformText method{
    "macOS doesn't publish how it counts System Data. Brevanto takes your used space and subtracts every "
    "other category it measured in your files.",
    "Brevanto takes your used space and subtracts every other category it measured in your files."};
inline constexpr std::string_view freeUpDetail =
    "Caches and files apps rebuild. Everything goes to the Trash first, so you can put it back.";
inline constexpr std::string_view whatsInSystemData = "What's in System Data";
inline constexpr std::string_view knownRightNow = "Known right now";
inline constexpr PlatformText countedElsewhere{"Counted in other categories by macOS",
                                               "Counted in other categories by the system"};
inline constexpr std::string_view footnote =
    "Brevanto never deletes files directly. Cleanups move items to the Trash and are listed in Cleanup "
    "History, where you can put them back.";
inline constexpr std::string_view partialScan = "Partial scan";
inline constexpr std::string_view collapseHint = "Collapse";
inline constexpr std::string_view expandHint = "Show why it grows and where it is";
inline constexpr std::string_view show = "Show";
inline constexpr std::string_view elsewhere = "Elsewhere";
inline constexpr std::string_view elsewhereDetail = "Not in a place listed above";
inline constexpr std::string_view sheetNotBuilt = "This sheet is not part of this build yet.";

// The controls of the suggested actions.
inline constexpr std::string_view openLargest = "Open largest in Explore";
inline constexpr PlatformText scanToLocate{"Scan your Mac to see where it is.",
                                           "Scan your computer to see where it is."};
inline constexpr std::string_view reviewInApps = "Review in Apps";
inline constexpr std::string_view ownerHint =
    "Remove unused images or machines inside the app; deleting its files directly can break it.";
inline constexpr std::string_view noOwnerHint =
    "Remove unused images or machines inside the app that made them.";
inline constexpr std::string_view theApp = "the app";
inline constexpr PlatformText showBackups{"Show Backups in Finder", "Show Backups in File Manager"};
inline constexpr std::string_view seeWhichApps = "See Which Apps";
inline constexpr std::string_view giveFullDiskAccess = "Give Full Disk Access\u2026";
inline constexpr std::string_view whatCouldNotBeRead = "What Brevanto Couldn't Read";
inline constexpr PlatformText nothingToDo{"Nothing to do: macOS manages this on its own.",
                                          "Nothing to do: the system manages this on its own."};

QString shown(const PlatformText& text);
QString shown(std::string_view text);

} // namespace brevanto::ExplainedTexts

namespace brevanto::ExplainedRules {

/// The volume the storage card is about: the sealed system volume where there is one,
/// else (Linux) the startup data volume mounted at "/". Never another.
std::optional<Volume> startupVolume(const std::vector<Volume>& volumes);

QString bytes(std::int64_t value, ByteUnitStyle style);
/// "Unknown" for a missing figure.
QString bytes(std::optional<std::int64_t> value, ByteUnitStyle style);

/// "<used> of <size> used"; absent unless both are known.
std::optional<QString> usedOfSize(const SystemDataSummary& summary, ByteUnitStyle style);
/// The storage bar's segments: one per entry, System Data emphasised.
std::vector<StackSegment> segments(const SystemDataSummary& summary);
/// The bar's whole: the disk's size, else the segments added up.
std::int64_t barTotal(const SystemDataSummary& summary);

/// "Up to <v> more to review in All locations › Cleanup Opportunities": what the
/// cleanup candidates (`candidateBytes`, absent without any) could give back beyond the
/// safe-to-clean figure; absent when that is nothing.
std::optional<QString> toReviewText(const SystemDataSummary& summary,
                                    std::optional<std::int64_t> candidateBytes, ByteUnitStyle style);

/// The buckets under "What's in System Data", in summary order.
std::vector<SystemDataSummary::Bucket> systemDataBuckets(const SystemDataSummary& summary);
/// The sized buckets counted elsewhere, in summary order.
std::vector<SystemDataSummary::Bucket> otherBuckets(const SystemDataSummary& summary);

/// The greatest size of a section's buckets, at least 1.
std::int64_t largest(const std::vector<SystemDataSummary::Bucket>& buckets);
/// The share of `largest` a row's bar fills; absent below 1 byte.
std::optional<double> barFraction(const SystemDataSummary::Bucket& bucket, std::int64_t largest);
/// The row's size: a range, "≥ " before a lower bound that is one value, the note, "—".
QString sizeText(const SystemDataSummary::Bucket& bucket, ByteUnitStyle style);
/// A location's size, "≥ " before a partial one, "—" without one.
QString locationSize(const SystemDataItem& item, ByteUnitStyle style);
/// The same of the `bytes` a row counts of the location.
QString locationSize(const SystemDataItem& item, std::int64_t bytes, ByteUnitStyle style);
/// "<whole> in all; the rest is counted in other categories": under a location of which
/// the row counts a part.
QString wholeText(std::int64_t wholeBytes, ByteUnitStyle style);
/// The five largest sized children of the bucket's group, ties in report order. Parts
/// the storage bar shows in another segment and the causes of the remainder are no
/// places of the bucket and are left out.
std::vector<SystemDataItem> topLocations(const std::optional<SystemDataItem>& group);

/// The outermost of `places` inside `location` (strictly below its path) that another
/// category than `category` counts, each once, in `places`' order.
std::vector<SystemDataItem> placesInside(const SystemDataItem& location, SystemDataCategory category,
                                         const std::vector<SystemDataItem>& places);

/// One place listed under an open category row.
struct ListedLocation {
    SystemDataItem item;
    /// What the category counts of it: its size less the places inside it that other
    /// categories count (the package archive inside /var/cache is a system file, not a
    /// temporary one).
    std::int64_t bytes = 0;
    /// Its whole size, when that is more than `bytes`.
    std::optional<std::int64_t> wholeBytes;
    bool operator==(const ListedLocation&) const = default;
};

/// The places an open category row lists, so that they add up to the row's figure or
/// say what they leave out.
struct BucketLocations {
    /// At most five, what the category counts of each, largest first (ties in report
    /// order); none it counts nothing of.
    std::vector<ListedLocation> listed;
    /// The row's bytes in no listed place; absent when they leave nothing out.
    std::optional<std::int64_t> elsewhere;
    /// The items of `listed`, in order.
    std::vector<SystemDataItem> items() const;
    bool operator==(const BucketLocations&) const = default;
};

/// The places of the bucket's group (`topLocations`' candidates), each less what other
/// categories count inside it, found among `places` (every item of the report that has
/// a path). `elsewhere` is the bucket's figure (its lower bytes) less the listed bytes.
BucketLocations bucketLocations(const SystemDataSummary::Bucket& bucket,
                                const std::optional<SystemDataItem>& group,
                                const std::vector<SystemDataItem>& places);

/// The colour of a status's tile and bar.
DynamicColor tone(SystemDataSummary::Status status);
struct PillLook {
    QString text;
    std::string symbol;
    Pill::Tone tone;
    bool operator==(const PillLook&) const = default;
};
PillLook pill(SystemDataSummary::Status status);

/// One control at the end of an open category row.
struct Control {
    enum class Kind {
        cleanUp,        // primary: review the verified opportunities
        openLargest,    // the first location in the explorer
        reviewInApps,   // the Applications page's leftovers
        openOwner,      // the application that owns a location
        showBackups,    // reveal the first location
        seeWhichApps,   // the deleted-files sheet
        fullDiskAccess, // the access settings (macOS)
        coverage,       // the scan coverage sheet
        hint,           // a caption, no action
    };
    Kind kind = Kind::hint;
    QString text;
    /// The location the control acts on (`openLargest`, `openOwner`, `showBackups`).
    std::optional<std::size_t> location;
    bool operator==(const Control&) const = default;
};

/// What the platform offers: the access settings and the device backups' own folder
/// exist on macOS only.
struct ActionContext {
    bool fullDiskAccessSettings = false;
    bool deviceBackupFolder = false;
    /// The shown report's `fullDiskAccess`; absent without a report.
    std::optional<std::string> reportAccess;
    /// Whether a location's owner is an application a desktop entry starts (an owner
    /// such as "Linux" or "systemd" is none, and "Open Linux" would only show a folder).
    /// Empty: every owner is taken for one.
    std::function<bool(const SystemDataItem&)> ownerIsApplication;
};
ActionContext runningContext(std::optional<std::string> reportAccess);

/// The controls of a bucket's action over its largest locations, in order.
std::vector<Control> controls(const SystemDataSummary::Bucket& bucket,
                              const std::vector<SystemDataItem>& locations, const ActionContext& context,
                              ByteUnitStyle style);

} // namespace brevanto::ExplainedRules
