/*
 * Turns a storage summary and its report items into the plain values a page can show: texts, bar
 * segments, bar fractions, colours, pills and control descriptions. A summary's buckets are first
 * split into those that count as System Data and the sized remainder, and each is then given a
 * size text and a bar scaled to the largest of its section. For an opened row, the bucket's group
 * is reduced to at most five places, and those places feed the choice of controls, which refer
 * back to them by index. The functions keep no state between calls, and a missing figure travels
 * as an empty optional until a text, a dash or an omission stands for it.
 */
#include "SystemData/ExplainedRules.h"

#include "Design/ByteRange.h"
#include "Overview/OverviewHero.h"
#include "Overview/StatusCards.h"
#include "StorageDomain/SaturatingArithmetic.h"

#include <algorithm>

namespace brevanto::ExplainedTexts {

QString shown(const PlatformText& text) {
    return shown(text.shown());
}

QString shown(std::string_view text) {
    // The length is passed explicitly because a string_view need not end in a null byte. The texts
    // hold characters such as the ellipsis, so they are decoded as UTF-8.
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

} // namespace brevanto::ExplainedTexts

namespace brevanto::ExplainedRules {

using Bucket = SystemDataSummary::Bucket;
using Status = SystemDataSummary::Status;
using Action = SystemDataSummary::Action;

// Two full passes, so a sealed volume wins wherever it stands in the list; a single loop testing
// both conditions could return the "/" volume first.
std::optional<Volume> startupVolume(const std::vector<Volume>& volumes) {
    for (const Volume& volume : volumes)
        if (volume.roles.contains(VolumeRole::systemSealed))
            return volume;
    // No Linux volume is sealed: the root file system, the startup data volume at "/",
    // is the startup disk.
    for (const Volume& volume : volumes)
        if (volume.roles.contains(VolumeRole::startupData) && volume.mountPath == RawPath("/"))
            return volume;
    return std::nullopt;
}

QString bytes(std::int64_t value, ByteUnitStyle style) {
    return QString::fromStdString(ByteFormatting::string(value, style));
}

QString bytes(std::optional<std::int64_t> value, ByteUnitStyle style) {
    return QString::fromStdString(ByteFormatting::optionalString(value, style));
}

std::optional<QString> usedOfSize(const SystemDataSummary& summary, ByteUnitStyle style) {
    if (!summary.diskUsedBytes || !summary.diskSizeBytes)
        return std::nullopt;
    // Both values go into one arg() call, which fills %1 and %2 in a single pass, so nothing
    // inside the first value can be taken for a placeholder.
    return QStringLiteral("%1 of %2 used")
        .arg(bytes(*summary.diskUsedBytes, style), bytes(*summary.diskSizeBytes, style));
}

std::vector<StackSegment> segments(const SystemDataSummary& summary) {
    return OverviewHero::storageSegments(summary);
}

std::int64_t barTotal(const SystemDataSummary& summary) {
    if (summary.diskSizeBytes)
        return *summary.diskSizeBytes;
    // Without a disk size the bar is exactly as long as its parts: segments of 30 and 20 bytes
    // give a total of 50. No segments give 0, so a caller that divides by the total must allow for
    // that.
    std::int64_t total = 0;
    for (const SystemDataSummary::AppleSegment& segment : summary.appleSegments)
        total = saturatingAdd(total, segment.bytes);
    return total;
}

std::optional<QString> toReviewText(const SystemDataSummary& summary,
                                    std::optional<std::int64_t> candidateBytes, ByteUnitStyle style) {
    if (!candidateBytes)
        return std::nullopt;
    // Only the excess over the verified figure is offered: 12 GB of candidates with 9 GB verified
    // reads "Up to 3 GB more", while 9 GB or less of candidates gives no text.
    const std::int64_t more = saturatingSubtract(*candidateBytes, summary.verifiedReclaimableBytes);
    if (more <= 0)
        return std::nullopt;
    return QStringLiteral("Up to %1 more to review in All locations \u203A Cleanup Opportunities")
        .arg(bytes(more, style));
}

std::vector<Bucket> systemDataBuckets(const SystemDataSummary& summary) {
    std::vector<Bucket> kept;
    // The member itself serves as the predicate. Buckets of size zero are kept here, unlike in
    // otherBuckets, so a System Data category stays listed even when it has no bytes.
    std::ranges::copy_if(summary.buckets, std::back_inserter(kept), &Bucket::countsAsSystemData);
    return kept;
}

std::vector<Bucket> otherBuckets(const SystemDataSummary& summary) {
    std::vector<Bucket> kept;
    std::ranges::copy_if(summary.buckets, std::back_inserter(kept), [](const Bucket& bucket) {
        return !bucket.countsAsSystemData && bucket.sortBytes() > 0;
    });
    return kept;
}

std::int64_t largest(const std::vector<Bucket>& buckets) {
    // Starting at 1 keeps the result usable as a divisor for an empty list or one whose buckets
    // are all zero.
    std::int64_t most = 1;
    for (const Bucket& bucket : buckets)
        most = std::max(most, bucket.sortBytes());
    return most;
}

std::optional<double> barFraction(const Bucket& bucket, std::int64_t largest) {
    if (bucket.sortBytes() < 1)
        return std::nullopt;
    // A bucket of 25 bytes against a largest of 100 fills 0.25. The divisor is raised to 1 for
    // callers that pass zero or less, but the result is not capped: it stays within 1 only if
    // `largest` covers this bucket's own section.
    return static_cast<double>(bucket.sortBytes()) / static_cast<double>(std::max<std::int64_t>(largest, 1));
}

QString sizeText(const Bucket& bucket, ByteUnitStyle style) {
    if (!bucket.lowerBytes && !bucket.upperBytes)
        return bucket.note ? QString::fromStdString(*bucket.note) : QStringLiteral("\u2014");
    // The check below reads this formatted text and looks for an en dash (U+2013), so it depends
    // on how ByteFormatting joins the two ends of a range. If that separator changes, the check
    // must change with it.
    QString range =
        QString::fromStdString(ByteFormatting::range(bucket.lowerBytes, bucket.upperBytes, style));
    // A range already says where the figure may lie; only a single value needs the sign.
    if (bucket.isLowerBound && !range.contains(QChar(0x2013)))
        return QStringLiteral("\u2265 ") + range;
    return range;
}

QString locationSize(const SystemDataItem& item, ByteUnitStyle style) {
    if (!item.allocatedBytes)
        return QStringLiteral("\u2014");
    return (item.isPartial ? QStringLiteral("\u2265 ") : QString()) + bytes(*item.allocatedBytes, style);
}

namespace {

/// A child of a group that is a place of its own: not the part the storage bar shows in
/// another segment, nor a cause of the remainder (whose bytes other rows count).
bool isPlace(const SystemDataItem& child) {
    return !child.id.starts_with(countedElsewherePrefix) && !child.id.starts_with("unidentified:");
}

} // namespace

// The partial mark comes from the item even though `bytes` may be less than its whole size, since
// an incomplete measurement leaves the reduced figure incomplete too. The call is qualified
// because the parameter hides the function of the same name.
QString locationSize(const SystemDataItem& item, std::int64_t bytes, ByteUnitStyle style) {
    return (item.isPartial ? QStringLiteral("\u2265 ") : QString()) + ExplainedRules::bytes(bytes, style);
}

QString wholeText(std::int64_t wholeBytes, ByteUnitStyle style) {
    return QStringLiteral("%1 in all; the rest is counted in other categories").arg(bytes(wholeBytes, style));
}

std::vector<SystemDataItem> topLocations(const std::optional<SystemDataItem>& group) {
    if (!group)
        return {};
    std::vector<SystemDataItem> sized;
    for (const SystemDataItem& child : group->children)
        if (isPlace(child) && child.allocatedBytes && *child.allocatedBytes > 0)
            sized.push_back(child);
    // Dereferencing is valid because the loop above admits only children with a size. The order
    // here is by whole size, whereas bucketLocations ranks by what remains after subtraction, so
    // the two lists can differ.
    std::ranges::stable_sort(sized, std::ranges::greater(),
                             [](const SystemDataItem& item) { return *item.allocatedBytes; });
    if (sized.size() > 5)
        sized.resize(5);
    return sized;
}

// Gathers the sized places of other categories below the location, then drops those nested in
// another gathered one. With /var/cache as location and both /var/cache/a and /var/cache/a/b
// gathered, only /var/cache/a is returned, so b's bytes are not subtracted twice. A place without
// a size is never gathered and so does not hide the places inside it.
std::vector<SystemDataItem> placesInside(const SystemDataItem& location, SystemDataCategory category,
                                         const std::vector<SystemDataItem>& places) {
    std::vector<SystemDataItem> found;
    if (!location.path)
        return found;
    std::vector<const SystemDataItem*> inside;
    for (const SystemDataItem& place : places)
        if (place.path && place.category != category && place.allocatedBytes &&
            *place.path != *location.path && location.path->isPrefix(*place.path))
            inside.push_back(&place);
    // The outermost of them: one nested in another is part of that one's size already.
    for (const SystemDataItem* place : inside) {
        // The comparison runs against all gathered places, not just those already kept, so the
        // result does not depend on whether a parent precedes its child. Equal paths are excluded
        // so that two entries for one path cannot rule each other out; the check against `found`
        // then keeps the first.
        const bool nested = std::ranges::any_of(inside, [place](const SystemDataItem* other) {
            return other != place && *other->path != *place->path && other->path->isPrefix(*place->path);
        });
        if (!nested && std::ranges::none_of(
                           found, [place](const SystemDataItem& kept) { return kept.path == place->path; }))
            found.push_back(*place);
    }
    return found;
}

std::vector<SystemDataItem> BucketLocations::items() const {
    std::vector<SystemDataItem> shown;
    for (const ListedLocation& location : listed)
        shown.push_back(location.item);
    return shown;
}

// Works out each place's counted bytes first, then ranks and cuts the list, then derives the
// remainder. A child of 10 GB holding a 4 GB place of another category is listed with 6 GB and a
// whole size of 10 GB.
BucketLocations bucketLocations(const Bucket& bucket, const std::optional<SystemDataItem>& group,
                                const std::vector<SystemDataItem>& places) {
    BucketLocations result;
    if (!group)
        return result;
    std::vector<ListedLocation> counted;
    for (const SystemDataItem& child : group->children) {
        if (!isPlace(child) || !child.allocatedBytes || *child.allocatedBytes <= 0)
            continue;
        std::int64_t bytes = *child.allocatedBytes;
        for (const SystemDataItem& place : placesInside(child, group->category, places))
            bytes = saturatingSubtract(bytes, *place.allocatedBytes);
        // The places inside can add up to as much as the child or more; such a child contributes
        // nothing to this category and is dropped.
        if (bytes <= 0)
            continue;
        counted.push_back(
            {child, bytes,
             bytes < *child.allocatedBytes ? std::optional(*child.allocatedBytes) : std::nullopt});
    }
    // Sorting must follow the subtraction: a 10 GB place with 3 GB counted ranks below a 5 GB
    // place counted in full.
    std::ranges::stable_sort(counted, std::ranges::greater(), &ListedLocation::bytes);
    if (counted.size() > 5)
        counted.resize(5);
    result.listed = std::move(counted);
    if (bucket.lowerBytes) {
        std::int64_t listedBytes = 0;
        for (const ListedLocation& location : result.listed)
            listedBytes = saturatingAdd(listedBytes, location.bytes);
        // With a lower figure of 20 GB and 15 GB listed, 5 GB is elsewhere, including places cut
        // off after the fifth. If the listed bytes reach or exceed the figure, or no place is
        // listed, the field stays absent.
        if (const std::int64_t rest = saturatingSubtract(*bucket.lowerBytes, listedBytes);
            rest > 0 && !result.listed.empty())
            result.elsewhere = rest;
    }
    return result;
}

DynamicColor tone(Status status) {
    switch (status) {
    case Status::safeToClean:
        return Theme::safe;
    case Status::review:
        return Theme::accent;
    case Status::managedByApp:
        return Theme::seriesColor(6);
    case Status::managedByMacOS:
    case Status::protected_:
        return Theme::neutral;
    case Status::unknown:
        return Theme::caution;
    }
    // Reached only by a value outside the enumeration, which is treated like an unknown status.
    // pill() ends the same way, so the two stay consistent.
    return Theme::caution;
}

PillLook pill(Status status) {
    QString text = ExplainedTexts::shown(title(status));
    switch (status) {
    case Status::safeToClean:
        return {text, "checkmark.circle", Pill::Tone::safe};
    case Status::review:
        return {text, "eye", Pill::Tone::accent};
    case Status::managedByApp:
        return {text, "app", Pill::Tone::neutral};
    case Status::managedByMacOS:
        return {text, "gearshape", Pill::Tone::neutral};
    case Status::protected_:
        return {text, "lock", Pill::Tone::neutral};
    case Status::unknown:
        return {text, "questionmark.circle", Pill::Tone::caution};
    }
    return {text, "questionmark.circle", Pill::Tone::caution};
}

ActionContext runningContext(std::optional<std::string> reportAccess) {
#ifdef __linux__
    constexpr bool darwin = false;
#else
    constexpr bool darwin = true;
#endif
    // `ownerIsApplication` is left empty, which makes controls() accept every owner; a caller that
    // can tell applications apart sets it afterwards.
    return {.fullDiskAccessSettings = PermissionLinks::available(),
            .deviceBackupFolder = darwin,
            .reportAccess = std::move(reportAccess),
            .ownerIsApplication = {}};
}

// The index in a control points into `locations` as passed, so the caller must resolve it against
// the same list in the same order. Actions that pick index 0 also rely on the largest place coming
// first.
std::vector<Control> controls(const Bucket& bucket, const std::vector<SystemDataItem>& locations,
                              const ActionContext& context, ByteUnitStyle style) {
    using Kind = Control::Kind;
    using ExplainedTexts::shown;
    auto hint = [](QString text) { return Control{Kind::hint, std::move(text), std::nullopt}; };
    switch (bucket.action) {
    case Action::cleanUp:
        return {{Kind::cleanUp,
                 QStringLiteral("Clean up %1\u2026").arg(bytes(bucket.verifiedReclaimableBytes, style)),
                 std::nullopt}};
    case Action::review:
        if (locations.empty())
            return {hint(shown(ExplainedTexts::scanToLocate))};
        return {{Kind::openLargest, shown(ExplainedTexts::openLargest), 0}};
    case Action::reviewLeftovers:
        return {{Kind::reviewInApps, shown(ExplainedTexts::reviewInApps), std::nullopt}};
    case Action::openOwningApp:
        // Takes the first location whose owner is accepted and can be named, which need not be the
        // largest: if the first has no owner details and the second has a display name, the
        // control carries index 1. A bundle identifier alone is enough, with a generic name in the
        // text.
        for (std::size_t i = 0; i < locations.size(); ++i) {
            const SystemDataItem& location = locations[i];
            if (context.ownerIsApplication && !context.ownerIsApplication(location))
                continue;
            std::optional<QString> name;
            if (location.ownerDisplayName)
                name = QString::fromStdString(DisplayName::render(*location.ownerDisplayName));
            else if (location.ownerBundleIdentifier)
                name = shown(ExplainedTexts::theApp);
            if (name)
                return {{Kind::openOwner, QStringLiteral("Open ") + *name, i},
                        hint(shown(ExplainedTexts::ownerHint))};
        }
        return {hint(shown(ExplainedTexts::noOwnerHint))};
    case Action::showInFinder:
        // Only the first location is considered, and it needs a path to be revealed. The fallback
        // control carries no index, which tells it apart from one that points at a listed place.
        if (!locations.empty() && locations.front().path)
            return {{Kind::showBackups, shown(ExplainedTexts::showBackups), 0}};
        // Without a location the device backups' own folder is shown where the system has one.
        if (context.deviceBackupFolder)
            return {{Kind::showBackups, shown(ExplainedTexts::showBackups), std::nullopt}};
        return {};
    case Action::timeMachineSettings:
        // No backup settings pane to open here (Linux suggests another action for snapshots).
        return {};
    case Action::quitApps:
        return {{Kind::seeWhichApps, shown(ExplainedTexts::seeWhichApps), std::nullopt}};
    case Action::investigate: {
        std::vector<Control> shownControls;
        // A missing report counts as not granted, so the settings are offered before anything is
        // known. For the restricted category they are offered even when access is granted,
        // provided the platform has them.
        const bool granted = context.reportAccess && *context.reportAccess == "granted";
        if (context.fullDiskAccessSettings && (bucket.category == SystemDataCategory::restricted || !granted))
            shownControls.push_back(
                {Kind::fullDiskAccess, shown(ExplainedTexts::giveFullDiskAccess), std::nullopt});
        shownControls.push_back({Kind::coverage, shown(ExplainedTexts::whatCouldNotBeRead), std::nullopt});
        return shownControls;
    }
    case Action::none:
        return {hint(shown(ExplainedTexts::nothingToDo))};
    }
    return {};
}

} // namespace brevanto::ExplainedRules
