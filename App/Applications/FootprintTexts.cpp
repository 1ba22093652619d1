/*
 * Turns inventory records and size measurements into the strings, symbols, colours and bar
 * segments that the detail views show. The functions keep no state: each result follows from the
 * arguments and from one constant table indexed by item kind. Sizes tell apart being measured,
 * never measured and measured, in that order of precedence, so a stale figure is not shown during
 * a new measurement. Where a case is not recognised, the labels fall back to the weakest claim,
 * such as a match by name only or an uncertain share.
 */
#include "Applications/FootprintTexts.h"

#include "AppInventory/UninstallPlanner.h"
#include "Applications/ApplicationRows.h"
#include "Cleanup/CleanupReviews.h"
#include "Design/DateFormatting.h"

#include <QStringList>
#include <algorithm>

namespace brevanto::FootprintTexts {

namespace {

// The length is passed along because a string view need not end in a null character.
QString text(std::string_view t) {
    return QString::fromUtf8(t.data(), static_cast<qsizetype>(t.size()));
}

QString bytesText(std::int64_t bytes, ByteUnitStyle style) {
    return QString::fromStdString(ByteFormatting::string(bytes, style));
}

// One row of the table below: the label for each platform and the symbol's name, which belong to
// the kind whose number is the row's position.
struct KindText {
    AssociatedItemKind kind;
    PlatformText label;
    std::string_view symbol;
};

// Every kind, in declaration order; the Linux names stand where the other names a
// folder of the other platform.
constexpr KindText kinds[] = {
    {AssociatedItemKind::bundle, {"Application"}, "app"},
    {AssociatedItemKind::applicationSupport, {"Application Support", "App data"}, "folder"},
    {AssociatedItemKind::caches, {"Caches"}, "internaldrive"},
    {AssociatedItemKind::preferences, {"Preferences"}, "slider.horizontal.3"},
    {AssociatedItemKind::container, {"Container"}, "folder"},
    {AssociatedItemKind::groupContainer, {"Group Container"}, "folder"},
    {AssociatedItemKind::applicationScripts, {"Application Scripts"}, "applescript"},
    {AssociatedItemKind::savedState, {"Saved window state", "Saved state"}, "macwindow"},
    {AssociatedItemKind::httpStorage, {"HTTP storage"}, "internaldrive"},
    {AssociatedItemKind::webKitData, {"WebKit data"}, "internaldrive"},
    {AssociatedItemKind::cookies, {"Cookies"}, "internaldrive"},
    {AssociatedItemKind::logs, {"Logs"}, "doc.text"},
    {AssociatedItemKind::launchAgent, {"Launch agent", "Background job"}, "gearshape.2"},
    {AssociatedItemKind::launchDaemon, {"Launch daemon", "System service"}, "gearshape.2"},
    {AssociatedItemKind::privilegedHelper, {"Privileged helper"}, "lock.shield"},
    {AssociatedItemKind::installedByPackage, {"Installed by package"}, "shippingbox"},
    {AssociatedItemKind::toolData, {"Tool data"}, "terminal"},
};
// This catches a kind added without a row, which would make the lookup read past the end. It
// compares counts only, so two swapped rows would pass: the order must be kept by hand.
static_assert(std::size(kinds) == EnumNames<AssociatedItemKind>::values.size());

// Indexes by the enum's numeric value instead of searching, so row n must describe the kind with
// value n. The reference points into the constant table and stays valid.
const KindText& kindText(AssociatedItemKind kind) {
    return kinds[static_cast<std::size_t>(kind)];
}

} // namespace

QString shown(const PlatformText& platformText) {
    return text(platformText.shown());
}

PlatformText kindLabel(AssociatedItemKind kind) {
    return kindText(kind).label;
}

// The view refers to a string literal in the table, so callers may keep it without copying.
std::string_view kindSymbol(AssociatedItemKind kind) {
    return kindText(kind).symbol;
}

// The most specific answer wins: on Linux a package manager command first, then the advice for
// software installed by hand, then the vendor's uninstaller. Elsewhere the plan is not consulted
// and the last text is the answer.
QString vendorVerdict(const UninstallPlan& plan) {
#ifdef __linux__
    if (std::optional<std::string> command = UninstallPlanner::packageManagerCommand(plan.application))
        return QStringLiteral("Remove it with ") + QString::fromStdString(*command);
    // A blocker of another type gives a null pointer and does not count. By-hand installs are
    // recognised by comparing the instructions with the planner's own constant, so the planner has
    // to use that constant unchanged for this to match.
    const bool byHand = std::ranges::any_of(plan.blockers, [](const UninstallBlocker& blocker) {
        const auto* vendor = std::get_if<UninstallBlocker::VendorWorkflowRequired>(&blocker.value);
        return vendor && vendor->instructions == UninstallPlanner::outsideHomeText;
    });
    if (byHand)
        return QStringLiteral("Remove it the way it was installed");
#else
    (void)plan;
#endif
    return QStringLiteral("Use the vendor's uninstaller");
}

// There is no default case, which lets the compiler warn when a new source is added without a
// label. Name matches leave the switch and share the final return with values it does not know.
QString evidenceLabel(OwnershipEvidence::Source source) {
    switch (source) {
    case OwnershipEvidence::Source::exactBundleIdentifier:
        return QStringLiteral("Bundle identifier");
    case OwnershipEvidence::Source::nestedBundleIdentifier:
        return QStringLiteral("Bundle inside the app");
    case OwnershipEvidence::Source::packageReceipt:
        return QStringLiteral("Installer receipt");
    case OwnershipEvidence::Source::entitlementGroup:
        return QStringLiteral("Signed App Group");
    case OwnershipEvidence::Source::launchdProgram:
        return QStringLiteral("Launch job");
    case OwnershipEvidence::Source::versionedRule:
        return QStringLiteral("Ownership rule");
    case OwnershipEvidence::Source::nameMatch:
        break;
    }
    return QStringLiteral("Name only");
}

// An unknown value ends as "Uncertain", so it can never be presented as belonging to this
// application alone.
QString shareLabel(FootprintItem::Share share) {
    switch (share) {
    case FootprintItem::Share::exclusive:
        return QStringLiteral("Only this app");
    case FootprintItem::Share::shared:
        return QStringLiteral("Shared");
    case FootprintItem::Share::uncertain:
        break;
    }
    return QStringLiteral("Uncertain");
}

// Follows the same cases as shareLabel, with orange as the fallback, so colour and label agree.
DynamicColor shareColor(FootprintItem::Share share) {
    switch (share) {
    case FootprintItem::Share::exclusive:
        return Theme::accent;
    case FootprintItem::Share::shared:
        return Theme::dynamic(0xAF52DE, 0xBF5AF2); // the desktop's purple
    case FootprintItem::Share::uncertain:
        break;
    }
    return PlatformColor::orange;
}

QString itemSizeText(const RawPath& path, const std::set<RawPath>& measuring,
                     const std::map<RawPath, ItemMeasurement>& measurements, ByteUnitStyle style) {
    // Checked before the stored measurements, since a path may be in both sets while it is
    // measured again.
    if (measuring.contains(path))
        return QStringLiteral("…");
    // A path with no measurement is passed on as an empty optional, which leaves the wording for
    // that case to the shared size function.
    auto found = measurements.find(path);
    return ApplicationRows::sizeText(
               found == measurements.end() ? std::nullopt : std::optional(found->second), style)
        .first;
}

QString leftoverSizeText(const RawPath& path, const std::set<RawPath>& measuring,
                         const std::map<RawPath, ItemMeasurement>& measurements, ByteUnitStyle style) {
    if (measuring.contains(path))
        return QStringLiteral("Measuring…");
    auto found = measurements.find(path);
    // Unlike itemSizeText, the missing measurement is answered here, because this view says
    // "Unknown" in words.
    if (found == measurements.end())
        return QStringLiteral("Unknown");
    return ApplicationRows::sizeText(found->second, style).first;
}

// The lower bound belongs to the totals as a whole, so one incomplete total puts "≥ " before each
// size made from them.
QString summarySize(std::int64_t bytes, const ApplicationFootprint::Totals& totals, ByteUnitStyle style) {
    return (totals.isLowerBound ? QStringLiteral("≥ ") : QString()) + bytesText(bytes, style);
}

// A missing entry and an entry of zero bytes differ: the first gives a dash, the second a
// formatted zero.
QString shareValue(const ApplicationFootprint::Totals& totals, FootprintItem::Share share,
                   ByteUnitStyle style) {
    auto found = totals.bytes.find(share);
    return found == totals.bytes.end() ? QStringLiteral("—") : summarySize(found->second, totals, style);
}

// The note waits for measuring to end, as items still in the queue would otherwise be reported as
// failures.
QString unmeasuredNote(const ApplicationFootprint::Totals& totals, bool measuring) {
    if (totals.unmeasuredItems < 1 || measuring)
        return {};
    return QStringLiteral("%1 item(s) could not be measured.").arg(totals.unmeasuredItems);
}

// The exclusive total is taken to include the bundle, which is subtracted so that it is not drawn
// twice: 500 exclusive bytes with a bundle of 300 give "App" 300 and "Its data" 200. If the total
// is still smaller than the bundle, the difference is held at 0 and that segment drops out.
std::vector<StackSegment> barSegments(const ApplicationFootprint::Totals& totals, std::int64_t bundleBytes,
                                      std::span<const DynamicColor> series) {
    auto bytesOf = [&](FootprintItem::Share share) {
        auto found = totals.bytes.find(share);
        return found == totals.bytes.end() ? std::int64_t{0} : found->second;
    };
    // A series with fewer colours than the index asked for falls back to the neutral colour
    // instead of reading past its end.
    auto colour = [&](std::size_t index) { return index < series.size() ? series[index] : Theme::other; };
    const std::int64_t exclusive = bytesOf(FootprintItem::Share::exclusive);
    std::vector<StackSegment> all{
        {QStringLiteral("app"), QStringLiteral("App"), bundleBytes, colour(0)},
        {QStringLiteral("own"), QStringLiteral("Its data"),
         std::max<std::int64_t>(0, exclusive - bundleBytes), colour(1)},
        {QStringLiteral("uncertain"), QStringLiteral("Matched by name"),
         bytesOf(FootprintItem::Share::uncertain), colour(3)},
        {QStringLiteral("shared"), QStringLiteral("Shared"), bytesOf(FootprintItem::Share::shared),
         Theme::other},
    };
    // Segments without bytes are removed last, so the result can be empty and callers cannot rely
    // on a fixed position for a share.
    std::erase_if(all, [](const StackSegment& segment) { return segment.bytes <= 0; });
    return all;
}

// Version and date are optional, but the location part is always added, so the line is never empty
// and has no stray comma. Any strength other than strong gets the wording for an app found
// elsewhere.
QString receiptDetail(const PackageReceipt& receipt, EvidenceStrength strength) {
    QStringList parts;
    if (receipt.version)
        parts.append(QStringLiteral("Version ") + QString::fromStdString(*receipt.version));
    if (receipt.installDate)
        parts.append(QStringLiteral("installed ") + DateFormatting::date(*receipt.installDate));
    parts.append(strength == EvidenceStrength::strong
                     ? QStringLiteral("lists the app at this location")
                     : QStringLiteral("lists an app with this name elsewhere (moved or staged)"));
    return parts.join(QStringLiteral(", "));
}

// Each blocker type is matched at compile time. The final branch takes whatever type is left and
// reads its bundles, so a new blocker without that field fails to compile here until it has a
// branch.
QString blockerText(const UninstallBlocker& blocker) {
    return std::visit(
        [](const auto& value) -> QString {
            using T = std::decay_t<decltype(value)>;
            // The type was stripped of const and reference above; without that none of these
            // comparisons would match. The endings follow the count: 1 gives "1 process", 3 gives
            // "3 processes".
            if constexpr (std::is_same_v<T, UninstallBlocker::ProtectedSystemApp>)
                return QString::fromStdString(value.reason);
            else if constexpr (std::is_same_v<T, UninstallBlocker::VendorWorkflowRequired>)
                return QString::fromStdString(value.instructions);
            else if constexpr (std::is_same_v<T, UninstallBlocker::Running>)
                return QStringLiteral("Running (%1 process%2). Quit it before removing it.")
                    .arg(value.processes.size())
                    .arg(value.processes.size() == 1 ? QString() : QStringLiteral("es"));
            else
                return QStringLiteral(
                           "Contains %1 system extension%2, which macOS removes only through the app or "
                           "System Settings.")
                    .arg(value.bundles.size())
                    .arg(value.bundles.size() == 1 ? QString() : QStringLiteral("s"));
        },
        blocker.value);
}

// A cache step that is preselected reads "Caches · selected by default. " followed by its reason.
QString stepCaption(const UninstallStep& step) {
    QString caption = shown(kindLabel(step.item.kind));
    if (step.selectedByDefault)
        caption += QStringLiteral(" · selected by default");
    return caption + QStringLiteral(". ") + QString::fromStdString(step.reason);
}

// Both tests must hold: a cache that is shared or matched only by name is left out. The items are
// copied, so the result does not depend on the footprint staying alive.
std::vector<FootprintItem> cacheItems(const ApplicationFootprint& footprint) {
    std::vector<FootprintItem> items;
    for (const FootprintItem& item : footprint.items)
        if (CleanupReviews::cacheKinds().contains(item.kind) &&
            item.share() == FootprintItem::Share::exclusive)
            items.push_back(item);
    return items;
}

} // namespace brevanto::FootprintTexts
