/*
 * Turns the optional figures of a report into the texts the browser prints. No state is kept: the
 * functions work from their arguments and return new values, so they may be called in any order.
 * Byte counts are written by bytes(), and a single figure that is missing reads "Unknown" and not
 * zero. The sums differ: they count a missing maximum as zero, so they tell what is known and can
 * be lower than the whole.
 */
#include "SystemData/LocationsTexts.h"

#include "Design/DateFormatting.h"
#include "StorageAccounting/PlatformText.h"
#include "StorageDomain/SaturatingArithmetic.h"
#include "StorageDomain/Sentence.h"

#include <QStringList>
#include <algorithm>
#include <cmath>

namespace brevanto::LocationsTexts {

// The length is passed along because a string_view need not end in a null byte.
QString text(std::string_view utf8) {
    return QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
}

// The rendering works on the raw bytes and so has to come before the decoding, which would replace
// invalid UTF-8 and lose what was there.
QString machineText(std::string_view bytes) {
    return text(Sentence::rendered(bytes));
}

QString bytes(std::int64_t count, ByteUnitStyle style) {
    return QString::fromStdString(ByteFormatting::string(count, style));
}

namespace {

QString shown(const PlatformText& platformText) {
    return text(platformText.shown());
}

// In these pairs the first text speaks of APFS or Apple and the second of file systems in general.
// shown() picks the one to display, so a change of meaning has to be made in both and their order
// kept.
constexpr PlatformText volumeInUseHelp{
    "What APFS reports allocated on the startup Data volume (diskutil CapacityInUse), including blocks kept "
    "by "
    "snapshots. The percentage is of the volume's size from the independent reading; it is not a completion "
    "figure.",
    "What the file system reports in use on the startup volume (its own count of used blocks), including "
    "blocks "
    "kept by snapshots. The percentage is of the volume's size from the independent reading; it is not a "
    "completion figure."};
constexpr PlatformText measuredHelp{
    "Allocation of the files the scan read, as a range because APFS clones share blocks.",
    "Allocation of the files the scan read, as a range because copies made with reflinks share blocks."};
constexpr PlatformText likelyHelp{"Measured groups that System Settings usually counts as System Data. An "
                                  "approximation, not Apple's figure.",
                                  "Measured groups that are the system's rather than your files. An "
                                  "approximation from the scan, not a figure "
                                  "the file system reports."};

} // namespace

// A browser 900 wide gives 324. At 600 the share is 216 and the minimum of 260 applies; at 1200 it
// is 432 and the maximum of 360 applies.
int detailWidth(int width) {
    const int share = static_cast<int>(std::lround(width * detailShare));
    return std::clamp(share, detailMinimum, detailMaximum);
}

// At 900 this is 900 - 324 - 1 = 575. Below 261 the detail pane's minimum and the divider need
// more than there is, and the result stays at 0 instead of turning negative.
int leftWidth(int width) {
    return std::max(width - detailWidth(width) - 1, 0);
}

QString subtitle(const SystemDataReport* report) {
    if (!report)
        return QStringLiteral("Reading…");
    // A report can exist without a finished scan, so this is asked before the date is read.
    // Completeness comes last because it only adds to a line that names a scan.
    if (!report->scanFinishedAt)
        return QStringLiteral("No startup-disk scan: sizes inside the volume are unknown");
    QString line =
        QStringLiteral("Scan of the startup disk · ") + DateFormatting::dateTime(*report->scanFinishedAt);
    if (!report->isScanComplete)
        line += QStringLiteral(" · partial");
    return line;
}

QString range(std::optional<std::int64_t> lower, std::optional<std::int64_t> upper, ByteUnitStyle style) {
    if (!lower || !upper)
        return QStringLiteral("Unknown");
    // The byte counts are compared, not their texts. Two bounds that differ by less than the
    // rounding shows are still printed as a range.
    if (*lower == *upper)
        return bytes(*lower, style);
    return bytes(*lower, style) + QStringLiteral(" – ") + bytes(*upper, style);
}

std::vector<Tile> tiles(const SystemDataReport& report, ByteUnitStyle style) {
    const std::optional<PhysicalLedger> ledger = report.dataLedger();
    std::vector<Tile> result;

    QString inUse = QStringLiteral("Unknown");
    if (ledger) {
        inUse = bytes(ledger->reportedBytes, style);
        // A missing or zero volume size leaves the percentage out, which also keeps the division
        // from a zero divisor. With 250 of 1000 bytes in use the tile adds "25.0%".
        if (ledger->volumeSizeBytes && *ledger->volumeSizeBytes >= 1) {
            const double percent = static_cast<double>(ledger->reportedBytes) /
                                   static_cast<double>(*ledger->volumeSizeBytes) * 100.0;
            inUse += QStringLiteral(" · ") + QString::asprintf("%.1f%%", percent);
        }
    }
    result.push_back({QStringLiteral("Data volume in use"), inUse, shown(volumeInUseHelp)});

    result.push_back({QStringLiteral("Measured in files"),
                      ledger ? range(ledger->measuredLowerBytes, ledger->measuredUpperBytes, style)
                             : QStringLiteral("Unknown"),
                      shown(measuredHelp)});

    // The residual has a second condition: a ledger may be there without a residual range, and the
    // tile then reads "Unknown" while the two before it can still show figures.
    QString residual = QStringLiteral("Unknown");
    if (ledger && ledger->residualRange)
        residual = range(ledger->residualRange->lower, ledger->residualRange->upper, style);
    result.push_back(
        {QStringLiteral("Not identified"), residual,
         QStringLiteral("In use on the volume but in no file the scan measured: deleted files still "
                        "in use, unreadable folders, snapshots, metadata, changes since the scan. "
                        "Explained's Not tied to a file is what is left of it once the parts it can "
                        "name are taken out.")});

    // This figure comes from the report itself and not from the ledger, so it can be known when
    // the tiles above are not.
    const std::optional<std::int64_t> likely = report.identifiedSystemDataBytes();
    result.push_back({QStringLiteral("Likely System Data"),
                      likely ? bytes(*likely, style) : QStringLiteral("Unknown"), shown(likelyHelp)});

    // "None yet" stands for an empty list only. When there are opportunities but none has a known
    // maximum, the tile shows "up to" and a zero figure.
    QString cleanup = QStringLiteral("None yet");
    if (!report.opportunities.empty())
        cleanup = groupBytes(report.opportunities, style);
    result.push_back(
        {QStringLiteral("Recommended cleanup"), cleanup,
         QStringLiteral("Calculated from verified candidates only: the most that could be freed if "
                        "the Trash is emptied. Never includes unidentified storage.")});
    return result;
}

std::optional<QString> comparisonText(const SystemDataReport& report) {
    if (!report.coverageComparison)
        return std::nullopt;
    const CoverageComparison& c = *report.coverageComparison;
    // Folders that stayed unreadable are no change: with 0 resolved, 0 new and 5 persisting there
    // is no banner, although the text would have a place for the 5.
    if (c.resolvedCount + c.newCount < 1)
        return std::nullopt;
    return QStringLiteral(
               "Since the previous scan (%1): %2 folders became readable, %3 became unreadable, %4 "
               "stayed unreadable.")
        .arg(c.olderScanID)
        .arg(c.resolvedCount)
        .arg(c.newCount)
        .arg(c.persistingCount);
}

std::optional<QString> problemsText(const SystemDataReport& report) {
    if (report.problems.empty())
        return std::nullopt;
    QStringList first;
    // Problems after the third are dropped without a mark: of five, the banner names the first
    // three in the report's order.
    for (std::size_t i = 0; i < report.problems.size() && i < 3; ++i)
        first << QString::fromStdString(report.problems[i]);
    return QStringLiteral("Some sources could not be read: ") + first.join(QStringLiteral("; "));
}

QString groupTitle(RecoveryOpportunityGroup group) {
    switch (group) {
    case RecoveryOpportunityGroup::safeToReview:
        return QStringLiteral("Verified, ready to review");
    case RecoveryOpportunityGroup::requiresApplicationQuit:
        return QStringLiteral("Requires the app to quit");
    case RecoveryOpportunityGroup::requiresPersonalReview:
        return QStringLiteral("Requires your review");
    case RecoveryOpportunityGroup::managedByApplication:
        return QStringLiteral("Managed by its application");
    case RecoveryOpportunityGroup::requiresPermissions:
        return QStringLiteral("Requires additional permissions");
    case RecoveryOpportunityGroup::protected_:
        return QStringLiteral("Protected");
    case RecoveryOpportunityGroup::unidentified:
        return QStringLiteral("Unidentified allocation");
    }
    // Reached only by a value outside the enumeration, which gets an empty title. The switch has
    // no default, so a compiler can warn when a new group lacks its case.
    return {};
}

QString confidenceWord(EvidenceConfidence confidence) {
    return text(title(confidence));
}

QString opportunityFigure(const RecoveryOpportunity& opportunity, ByteUnitStyle style) {
    const auto& maximum = opportunity.estimatedRecovery.maximumRecoverableBytes;
    if (!maximum)
        return QStringLiteral("Unknown");
    return QStringLiteral("up to ") + bytes(*maximum, style);
}

// An unknown maximum adds 0, so one item of 300 bytes and one unknown give 300. An empty list
// gives 0.
std::int64_t maximumBytes(const std::vector<RecoveryOpportunity>& items) {
    std::int64_t total = 0;
    for (const RecoveryOpportunity& item : items)
        total = saturatingAdd(total, item.estimatedRecovery.maximumRecoverableBytes.value_or(0));
    return total;
}

QString groupBytes(const std::vector<RecoveryOpportunity>& items, ByteUnitStyle style) {
    return QStringLiteral("up to ") + bytes(maximumBytes(items), style);
}

// Either flag is enough: an opportunity that is not selected by default can still be ticked when
// it asks for a manual review.
bool canTick(const RecoveryOpportunity& opportunity) {
    return opportunity.isDefaultSelected || opportunity.requiresManualReview;
}

std::vector<RecoveryOpportunity> tickedSelection(const SystemDataReport* report,
                                                 const std::set<std::string>& ticked) {
    std::vector<RecoveryOpportunity> selection;
    if (!report)
        return selection;
    // Walking the report and not the set gives the report's order, and passes over ticked ids that
    // this report does not hold. Such ids stay in the caller's set and count again once a report
    // has them.
    for (const RecoveryOpportunity& opportunity : report->opportunities)
        if (ticked.contains(opportunity.id))
            selection.push_back(opportunity);
    return selection;
}

std::int64_t tickedBytes(const SystemDataReport* report, const std::set<std::string>& ticked) {
    std::int64_t total = 0;
    for (const RecoveryOpportunity& opportunity : tickedSelection(report, ticked))
        total += opportunity.estimatedRecovery.maximumRecoverableBytes.value_or(0);
    return total;
}

// A range wins over a single figure when an item has both.
QString rowSize(const SystemDataItem& item, ByteUnitStyle style) {
    if (item.allocatedRange)
        return range(item.allocatedRange->lower, item.allocatedRange->upper, style);
    if (item.allocatedBytes) {
        // One piece of bounded evidence is enough. The sign needs both conditions, so a partial
        // item without such evidence shows its plain figure here, while detailSize() still writes
        // "at least " before it.
        const bool bounded =
            std::any_of(item.evidence.begin(), item.evidence.end(),
                        [](const StorageEvidence& e) { return e.confidence == EvidenceConfidence::bounded; });
        return (item.isPartial && bounded ? QStringLiteral("≥ ") : QString()) +
               bytes(*item.allocatedBytes, style);
    }
    return QStringLiteral("Unknown");
}

QString rowAccessibleName(const SystemDataItem& item, ByteUnitStyle style) {
    return machineText(item.title) + QStringLiteral(", ") + rowSize(item, style) + QStringLiteral(", ") +
           text(title(item.disposition));
}

QString detailSize(const SystemDataItem& item, ByteUnitStyle style) {
    // The bounds are joined here and not by range(), which would fold equal ones into a single
    // figure: 5 and 5 stay two figures in the detail pane.
    if (item.allocatedRange)
        return bytes(item.allocatedRange->lower, style) + QStringLiteral(" – ") +
               bytes(item.allocatedRange->upper, style);
    if (item.allocatedBytes)
        return (item.isPartial ? QStringLiteral("at least ") : QString()) +
               bytes(*item.allocatedBytes, style);
    return QStringLiteral("Unknown");
}

QString estimateText(const RecoveryEstimate& estimate, ByteUnitStyle style) {
    if (!estimate.maximumRecoverableBytes)
        return QStringLiteral("Unknown");
    // A known maximum of zero differs from a missing one, so it has its own text and never reads
    // as "0 – 0". The partial note is not added to it.
    if (*estimate.maximumRecoverableBytes == 0)
        return QStringLiteral("None (review only)");
    return QStringLiteral("0 – ") + bytes(*estimate.maximumRecoverableBytes, style) +
           (estimate.isPartial ? QStringLiteral(" (partial)") : QString());
}

QString snapshotVolumeLine(const SnapshotMeasurement& snapshot) {
    QString line = QStringLiteral("Volume ") + QString::fromStdString(snapshot.volumeIdentifier);
    if (snapshot.snapshotUUID)
        line += QStringLiteral(" · ") + QString::fromStdString(*snapshot.snapshotUUID);
    return line;
}

// The separator is written even when the size note is empty, unlike the one before a snapshot's
// UUID.
QString snapshotPurposeLine(const SnapshotMeasurement& snapshot) {
    return QStringLiteral("Purpose: ") + text(title(snapshot.kind)) + QStringLiteral(" · ") +
           QString::fromStdString(snapshot.sizeNote);
}

} // namespace brevanto::LocationsTexts
