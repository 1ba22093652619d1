/*
 * Turns scan sessions, volumes and usage figures into the strings, symbols and yes-or-no choices
 * that the Overview page displays. The functions keep no state between calls: each works from its
 * arguments, plus the default locale for digits and percent signs. Longer lines are assembled from
 * a few shared helpers for counts, byte sizes, names and ranges, so a change in one of those shows
 * up in many texts. Missing selections, unknown capacities and totals below 1 are caught before
 * any figure is formatted from them, and yield an empty text, a fallback wording or no value.
 */
#include "Overview/OverviewTexts.h"

#include "Design/Duration.h"
#include "Design/VolumeLabels.h"
#include "Model/ModelTexts.h"
#include "StorageDomain/RawPath.h"

#include <QLocale>
#include <algorithm>
#include <memory>

namespace brevanto::OverviewTexts {

// The length is passed along because a view need not end in a null character; without it Qt would
// read on until it found one.
QString fromView(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

namespace {

using Case = Segment::Kind::Case;

// Ends in a space, as it stands before byte sizes. The short percentage and lowerBound() spell the
// sign themselves, so an edit here does not reach them.
const QString lowerBoundMark = QStringLiteral("\u2265 ");

// Takes a fraction, not a percentage: 0.125 becomes 12.5 with one decimal, followed by the
// locale's own percent sign.
QString percent(double fraction) {
    QLocale locale;
    return locale.toString(fraction * 100.0, 'f', 1) + locale.percent();
}

/// One text for two bounds that read alike, else "lower–upper".
QString joinedRange(const QString& lower, const QString& upper) {
    // The formatted texts are compared, not the numbers, so bounds that differ by less than the
    // rounding collapse: shares of 0.1251 and 0.1253 both read 12.5% and show once.
    return lower == upper ? lower : lower + QStringLiteral("\u2013") + upper;
}

} // namespace

QString count(std::int64_t value) {
    return QLocale().toString(static_cast<qlonglong>(value));
}

QString bytes(std::int64_t value, ByteUnitStyle style) {
    return fromUtf8(ByteFormatting::string(value, style));
}

QString fromUtf8(const std::string& text) {
    return fromView(text);
}

QString targetName(const std::optional<ScanTarget>& selection) {
    if (!selection)
        return {};
    // A target is either a volume or a folder. A null volume pointer is what makes the dereference
    // of the folder path below valid, so the volume has to be tested first.
    if (const Volume* volume = selection->volumeValue())
        return fromUtf8(volume->name);
    return fromUtf8(DisplayName::render(selection->folderPath()->lastComponent()));
}

QString lastScanLine(const ScanSession& session, const DateText& date) {
    QString line = QStringLiteral("Last scan ");
    // The date function is called only for a finished session, and must then hold a callable.
    line += session.finishedAt ? date(*session.finishedAt) : QStringLiteral("in progress");
    line += QStringLiteral(" \u00B7 ");
    // Every state but completed reads "partial", a running scan included, and the unreadable
    // folders are counted only for a completed one. With 2 gaps and 40 files the line ends
    // "complete · 2 folders not readable · 40 files measured".
    if (session.state == ScanState::completed) {
        line += QStringLiteral("complete");
        if (session.gapCount != 0)
            line += QStringLiteral(" \u00B7 ") + count(session.gapCount) +
                    byCount(session.gapCount, " folder not readable", " folders not readable");
    } else {
        line += QStringLiteral("partial");
    }
    line += QStringLiteral(" \u00B7 ") + count(session.totals.files) +
            byCount(session.totals.files, " file measured", " files measured");
    return line;
}

QString scanButtonTitle(bool sessionShown) {
    return sessionShown ? QStringLiteral("Scan Again") : QStringLiteral("Scan");
}

QString windowSubtitle(const std::optional<ScanTarget>& selection) {
    return targetName(selection);
}

PageBlocks pageBlocks(const std::optional<ScanTarget>& selection, const std::optional<Volume>& startupVolume,
                      bool sessionShown, AppModel::Activity activity) {
    PageBlocks blocks;
    bool idle = activity == AppModel::Activity::idle;
    blocks.lastScanLine = sessionShown;
    blocks.scanningCard = !idle;
    // The pointer refers into the selection and is null for a folder or no selection, which leaves
    // the drive block at none. Volumes are matched by id, so the startup disk gets the hero and
    // another volume the capacity block; without a known startup volume, every volume gets the
    // latter.
    if (const Volume* volume = selection ? selection->volumeValue() : nullptr)
        blocks.drive = startupVolume && startupVolume->id == volume->id ? PageBlocks::Drive::hero
                                                                        : PageBlocks::Drive::capacity;
    // A shown session wins even while a new scan runs, so old results stay visible beside the
    // scanning card. The not-scanned block needs an idle application and a selection, and is
    // withheld beside the hero, which brings its own first-scan card. It depends on the drive
    // block, which must therefore be decided first.
    if (sessionShown)
        blocks.result = PageBlocks::Result::usage;
    else if (idle && selection && blocks.drive != PageBlocks::Drive::hero)
        blocks.result = PageBlocks::Result::notScanned;
    return blocks;
}

QString pickerTitle(const std::optional<ScanTarget>& selection) {
    return selection ? targetName(selection) : QStringLiteral("Choose a disk");
}

QString pickerSubtitle(const std::optional<ScanTarget>& selection) {
    if (!selection)
        return {};
    if (const Volume* volume = selection->volumeValue())
        return fromUtf8(volume->mountPath.displayString());
    return fromUtf8(selection->folderPath()->displayString());
}

std::string pickerSymbol(const std::optional<ScanTarget>& selection) {
    // Only volumes have a symbol of their own; a folder and an empty selection share the generic
    // one below.
    if (selection)
        if (const Volume* volume = selection->volumeValue())
            return std::string(VolumeLabels::symbolName(*volume));
    return "folder";
}

QString pickerAccessibleName(const std::optional<ScanTarget>& selection) {
    return QStringLiteral("Disk or folder: ") + (selection ? targetName(selection) : QStringLiteral("none"));
}

QString capacityNote(const Volume& volume) {
    // No reading came: the caption says so instead of naming one.
    if (!volume.capacity.isKnown)
        return VolumeLabels::unknownCapacityNote;
    return volume.filesystemType == "apfs"
               ? QStringLiteral(
                     "Used, free and total describe the whole APFS container, which all volumes in "
                     "it share (statfs).")
               : QStringLiteral("Reported by the file system (statfs).");
}

// Uses the same test as the "Every folder in scope was read." branch of coverageStatus(); the two
// have to change together, or the icon and the sentence would disagree.
bool coverageIsClean(const ScanSession& session) {
    return session.state == ScanState::completed && session.gapCount == 0;
}

QString coverageStatus(const ScanSession& session) {
    // There is no default case, so a compiler that checks switches can point out a newly added
    // state. The empty text after the switch covers values outside the enumeration.
    switch (session.state) {
    case ScanState::running:
        return QStringLiteral("Running.");
    case ScanState::completed:
        if (session.gapCount == 0)
            return QStringLiteral("Every folder in scope was read.");
        return count(session.gapCount) + byCount(session.gapCount, " location", " locations") +
               QStringLiteral(" could not be read; sizes are lower bounds.");
    case ScanState::cancelled:
        return QStringLiteral("Stopped early; results are partial.");
    case ScanState::failed:
        return QStringLiteral("The scan failed; results may be incomplete.");
    case ScanState::interrupted:
        return QStringLiteral("Interrupted; results are partial.");
    }
    return {};
}

QString notScannedText(const std::optional<ScanTarget>& selection) {
    // The tail begins with its own space, so none is added after the name.
    return QStringLiteral("Scan ") + (selection ? targetName(selection) : QStringLiteral("this disk")) +
           fromView(notScannedTail.shown());
}

QString scanningProgress(const ScanProgress& progress, ByteUnitStyle style) {
    // Converting to a floating-point duration keeps fractions of a second, whatever unit the
    // elapsed time is stored in.
    double seconds = std::chrono::duration<double>(progress.elapsed).count();
    return count(progress.totals.files) + byCount(progress.totals.files, " file \u00B7 ", " files \u00B7 ") +
           bytes(progress.totals.allocatedBytes, style) + QStringLiteral(" so far \u00B7 ") +
           Duration::shortDescription(seconds);
}

std::optional<PillText> fullnessPill(std::int64_t used, std::int64_t total) {
    // Keeps an empty or unknown total out of the division.
    if (total < 1)
        return std::nullopt;
    double share = static_cast<double>(used) / static_cast<double>(total);
    // The higher threshold has to be tested first, since a share of 0.96 also passes the lower
    // one. 85 of 100 gives "Low space", 95 of 100 "Almost full", and 84 of 100 no pill.
    if (share >= 0.95)
        return PillText{QStringLiteral("Almost full"), true};
    if (share >= 0.85)
        return PillText{QStringLiteral("Low space"), false};
    return std::nullopt;
}

QString usedLine(const VolumeCapacity& capacity, ByteUnitStyle style) {
    if (!capacity.isKnown)
        return VolumeLabels::unknownCapacityNote;
    QString text =
        bytes(capacity.usedBytes(), style) + QStringLiteral(" used of ") + bytes(capacity.totalBytes, style);
    if (std::int64_t reserved = capacity.reservedBytes(); reserved > 0)
        text +=
            QStringLiteral(" \u00B7 ") + bytes(reserved, style) + QStringLiteral(" reserved for the system");
    return text;
}

QString lowerBound(const QString& figure, bool isLowerBound) {
    return isLowerBound ? QStringLiteral("\u2265 ") + figure : figure;
}

QString partialSystemDataNote(std::optional<std::int64_t> unscannedBytes, ByteUnitStyle style) {
    // A figure of zero is treated like a missing one, so the note never claims that 0 bytes were
    // left out.
    if (unscannedBytes && *unscannedBytes > 0)
        return QStringLiteral("The scan did not finish: ") + bytes(*unscannedBytes, style) +
               QStringLiteral(" it never reached is left out of System Data.");
    return QStringLiteral("The scan did not finish: System Data may be larger.");
}

QString scanOlderThanDisk(std::int64_t excessBytes, ByteUnitStyle style) {
    return QStringLiteral("The scan is older than the disk: it counted %1 more than is in use now, so the "
                          "categories other than System Data are shown reduced to fit. Scan again to bring "
                          "them up to date.")
        .arg(bytes(excessBytes, style));
}

QString quickWinTitle(QuickWin::Kind kind) {
    switch (kind) {
    case QuickWin::Kind::downloads:
        return QStringLiteral("Downloads");
    case QuickWin::Kind::trash:
        return QStringLiteral("Trash");
    case QuickWin::Kind::cachesAndLogs:
        return QStringLiteral("Caches & logs");
    case QuickWin::Kind::simulators:
        return QStringLiteral("iOS Simulators");
    case QuickWin::Kind::derivedData:
        return QStringLiteral("Xcode DerivedData");
    case QuickWin::Kind::largeFiles:
        return QStringLiteral("Large files");
    }
    return {};
}

std::string quickWinSymbol(QuickWin::Kind kind) {
    switch (kind) {
    case QuickWin::Kind::downloads:
        return "arrow.down.circle";
    case QuickWin::Kind::trash:
        return "trash";
    case QuickWin::Kind::cachesAndLogs:
        return "tray.full";
    case QuickWin::Kind::simulators:
        return "iphone";
    case QuickWin::Kind::derivedData:
        return "hammer";
    case QuickWin::Kind::largeFiles:
        return "doc.badge.ellipsis";
    }
    return "doc";
}

// The index is tied to the kind rather than to the row, so a quick win keeps its colour when
// others appear or vanish. The six values are distinct; -1 marks a value outside the enumeration.
int quickWinColorIndex(QuickWin::Kind kind) {
    switch (kind) {
    case QuickWin::Kind::downloads:
        return 0;
    case QuickWin::Kind::trash:
        return 7;
    case QuickWin::Kind::cachesAndLogs:
        return 1;
    case QuickWin::Kind::simulators:
        return 6;
    case QuickWin::Kind::derivedData:
        return 2;
    case QuickWin::Kind::largeFiles:
        return 4;
    }
    return -1;
}

QString quickWinItems(const QuickWin& win) {
    // Zero takes the plural, as in "0 items".
    QString plural = win.items == 1 ? QString() : QStringLiteral("s");
    if (win.kind == QuickWin::Kind::largeFiles)
        return count(win.items) + QStringLiteral(" file") + plural + QStringLiteral(" over 1 GB");
    return count(win.items) + QStringLiteral(" item") + plural;
}

QString quickWinBytes(const QuickWin& win, ByteUnitStyle style) {
    return (win.partial ? lowerBoundMark : QString()) + bytes(win.bytes, style);
}

QString figure(const Segment& segment, ByteUnitStyle style) {
    // A range takes precedence: its two bounds already express the uncertainty, so the lower-bound
    // flag is ignored here and in percentText().
    if (segment.range)
        return joinedRange(bytes(segment.range->lower, style), bytes(segment.range->upper, style));
    return (segment.isLowerBound ? lowerBoundMark : QString()) + bytes(segment.bytes, style);
}

std::optional<QString> percentText(const Segment& segment, std::int64_t total, bool detailed,
                                   ByteUnitStyle style) {
    if (total < 1)
        return std::nullopt;
    // Shares are not clamped, so a value larger than the total reads above 100%.
    auto share = [total](std::int64_t value) {
        return percent(static_cast<double>(value) / static_cast<double>(total));
    };
    QString ofTotal = QStringLiteral(" of ") + bytes(total, style);
    if (segment.range) {
        QString text = joinedRange(share(segment.range->lower), share(segment.range->upper));
        return detailed ? text + ofTotal : text;
    }
    if (detailed)
        return (segment.isLowerBound ? QStringLiteral("at least ") : QString()) + share(segment.bytes) +
               ofTotal;
    // Here the sign is joined to the number without a space, unlike in front of byte sizes.
    return (segment.isLowerBound ? QStringLiteral("\u2265") : QString()) + share(segment.bytes);
}

QString scopeLine(const OverviewUsage& usage, ByteUnitStyle style) {
    QString volumes = fromUtf8(usage.scannedVolumeTitle());
    // The name is used up to twice below, so the fallback is settled once and has to fit both
    // sentences.
    if (volumes.isEmpty())
        volumes = QStringLiteral("the scanned volumes");
    QString line = QStringLiteral("Measured on ") + volumes + fromView(scopeFree.shown());
    // At most one addition is made. Space the scan did not find is explained first, and an
    // overcount is mentioned only when there is none.
    if (usage.hasNotFound())
        line +=
            QStringLiteral(" Purgeable files and deleted-but-open files are not subtracted; the list below "
                           "explains the residual, which is not a cleanup target.");
    else if (usage.overcountBytes > 0)
        line +=
            QStringLiteral(" The scan measured ") + bytes(usage.overcountBytes, style) +
            fromView(overcountMiddle.shown()) + volumes +
            QStringLiteral("; files may have changed since the scan, or shared blocks were counted for each "
                           "file. Neither figure is adjusted.");
    return line;
}

QString centreCaption(const OverviewUsage& usage) {
    // For whole volumes the caption stays the same even if the scan is incomplete; only the other
    // scopes tell a partial scan apart.
    if (usage.scope == OverviewUsage::Scope::volumes)
        return QStringLiteral("Chart total");
    return usage.scanIsComplete ? QStringLiteral("Measured") : QStringLiteral("Partial scan");
}

std::optional<Segment::Kind> segmentAt(const std::vector<Segment>& segments, std::int64_t value) {
    std::int64_t remaining = value;
    for (const Segment& segment : segments) {
        // The comparison is strict, so a boundary belongs to the next segment and an empty segment
        // is never hit by a position from 0 up. With 30, 50 and 20 bytes, position 30 leaves 0 and
        // lands in the second; position 100 passes all three and yields none.
        if (remaining < segment.bytes)
            return segment.kind;
        remaining -= segment.bytes;
    }
    return std::nullopt;
}

bool showsInvestigation(const OverviewUsage& usage, bool hasGaps, bool hasPreviousGap) {
    // Any one reason is enough, so the block can appear for a gap of the previous scan alone.
    return usage.hasNotFound() || !usage.causes.empty() || hasGaps || hasPreviousGap;
}

bool offersFullDiskAccess(const OverviewUsage& usage, FullDiskAccessStatus access) {
    using Kind = OverviewUsage::ResidualCause::Kind;
    bool asked = std::ranges::any_of(usage.causes, [](const OverviewUsage::ResidualCause& cause) {
        return cause.kind == Kind::unreadableFolders || cause.kind == Kind::permissionHint;
    });
    // Any status other than granted keeps the offer, including one that could not be determined,
    // but only if a cause points at permissions.
    return asked && access != FullDiskAccessStatus::granted;
}

QString groupSize(const GroupFigures& figures, ByteUnitStyle style) {
    // The count decides, not the bytes: a group whose items take up 0 bytes still shows a size.
    if (figures.count == 0)
        return QStringLiteral("None found");
    return (figures.isLowerBound ? lowerBoundMark : QString()) + bytes(figures.bytes, style);
}

QString groupCount(const GroupFigures& figures) {
    return figures.count == 0 ? QString() : itemCount(figures.count);
}

QString groupAccessibleName(const QString& title, const GroupFigures& figures) {
    // Spells out "0 items" for an empty group, where groupCount() returns nothing, so the spoken
    // name always carries a number.
    return title + QStringLiteral(": ") + itemCount(figures.count);
}

QString itemCount(std::int64_t value) {
    return count(value) + byCount(value, " item", " items");
}

} // namespace brevanto::OverviewTexts
