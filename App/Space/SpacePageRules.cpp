/*
 * Turns a space breakdown, the disk layout and scan it rests on, and the startup volume into the
 * texts, numbers and choices a page displays. The functions keep no state of their own: the caller
 * passes in the current values, and absent ones give an empty result, a fallback or a wording such
 * as "Unknown". Sizes go through one byte formatter with the caller's unit style, and wording
 * comes from the shared text table. Outside Linux the header figures look up the startup volume's
 * disk line first, while the lines that start open come from a recursive walk over each disk's
 * tree.
 */
#include "Space/SpacePageRules.h"

#include "Design/DateFormatting.h"
#include "Space/SpaceLines.h"
#include "Space/SpaceTexts.h"
#include "StorageAccounting/NumberText.h"
#include "StorageDomain/SaturatingArithmetic.h"

#include <QStringList>
#include <algorithm>
#include <cmath>

namespace brevanto::SpacePageRules {

namespace {

QString bytesText(std::int64_t bytes, ByteUnitStyle style) {
    return QString::fromStdString(ByteFormatting::string(bytes, style));
}

// Adds the identifiers of the opening lines in this subtree to `open`. The descent goes on below a
// line that stays closed itself, so a volume nested under a line of another kind is still
// collected.
void collectOpen(const SpaceLine& line, std::set<std::string>& open) {
    using Kind = SpaceLine::Kind;
    bool opens = line.kind == Kind::disk || line.kind == Kind::partition || line.kind == Kind::container ||
                 line.kind == Kind::volume || line.kind == Kind::foundByScan;
    // A line without children has nothing to unfold, so its identifier stays out of the set.
    if (opens && !line.children.empty())
        open.insert(line.id);
    for (const SpaceLine& child : line.children)
        collectOpen(child, open);
}

} // namespace

QString basisDescription(const std::optional<ScanSession>& basis) {
    if (!basis)
        return SpaceTexts::shown(SpaceTexts::layoutOnly);
    QString root =
        basis->roots.empty() ? QString() : QString::fromStdString(basis->roots.front().path.displayString());
    // The finish time decides here, not the scan's state: a scan of "/" without one reads "Scan of
    // / · unfinished scan".
    QString finished = basis->finishedAt ? DateFormatting::dateTime(*basis->finishedAt)
                                         : SpaceTexts::shown(SpaceTexts::unfinishedScan);
    return SpaceTexts::shown(SpaceTexts::scanOf) + root + QStringLiteral(" \u00B7 ") + finished;
}

// The result points into `breakdown.disks`, so it is valid only while that breakdown lives
// unchanged.
const SpaceLine* diskOf(const SpaceBreakdown& breakdown, const std::optional<StorageLayout>& layout,
                        const Volume& volume) {
    if (breakdown.disks.empty())
        return nullptr;
    std::vector<std::string> stores;
    if (layout) {
        // A file system found by device ID settles the stores, even if it names none; the
        // container is consulted only when no file system matches.
        if (const MountedFileSystem* fileSystem = layout->fileSystem(volume.deviceID))
            stores = fileSystem->stores;
        else if (std::optional<APFSContainer> container = layout->container(volume.deviceNode))
            for (const PhysicalStore& store : container->physicalStores)
                stores.push_back(store.deviceIdentifier);
    }
    // `layout` is dereferenced without a test because `stores` can only have entries when there is
    // a layout. The first store whose disk has a line wins, so a volume spread over several disks
    // is shown with one of them.
    for (const std::string& store : stores)
        if (std::optional<std::string> disk = layout->diskHolding(store))
            for (const SpaceLine& line : breakdown.disks)
                if (line.id == *disk)
                    return &line;
    return &breakdown.disks.front();
}

// Only the branch for platforms other than Linux reads `breakdown` and `layout`, hence the
// attributes that keep a Linux build free of unused-parameter warnings.
std::vector<Figure> figures([[maybe_unused]] const std::optional<SpaceBreakdown>& breakdown,
                            [[maybe_unused]] const std::optional<StorageLayout>& layout,
                            const std::optional<Volume>& startupVolume, ByteUnitStyle style) {
    if (!startupVolume)
        return {};
    QString unknown = SpaceTexts::shown(SpaceTexts::unknown);
    const VolumeCapacity& capacity = startupVolume->capacity;
    // This estimate has its own optional and does not depend on `isKnown`, so it can be present
    // while the other capacity figures are unknown.
    QString available = capacity.availableForImportantUsage
                            ? bytesText(*capacity.availableForImportantUsage, style)
                            : unknown;
    using SpaceTexts::shown;
    // Figures the file system did not give read "Unknown", never 0.
    auto known = [&](std::int64_t bytes) { return capacity.isKnown ? bytesText(bytes, style) : unknown; };
    // An unknown capacity counts as 0 here, which makes `reserved > 0` false below and marks the
    // tile as not shown.
    std::int64_t reserved = capacity.isKnown ? capacity.reservedBytes() : 0;
#ifdef __linux__
    // Linux keeps no estimate of the space important writes could have: without the
    // figure the tile would only ever say "Unknown", so it is left out.
    bool availableShown = capacity.availableForImportantUsage.has_value();
    // The file system's own size, as the other pages give it: with Used, Reserved and
    // Free it adds up. The disk's own size is the tree's first line.
    QString size = capacity.isKnown ? bytesText(capacity.totalBytes, style) : unknown;
#else
    bool availableShown = true;
    const SpaceLine* disk = breakdown ? diskOf(*breakdown, layout, *startupVolume) : nullptr;
    QString size = disk ? bytesText(disk->bytes, style) : unknown;
#endif
    return {
        {shown(SpaceTexts::disk), size, shown(SpaceTexts::diskHelp)},
        // What the file system counts as in use (df's Used): the blocks it reserves for
        // the system are a figure of their own, so that the three add up to its size.
        {shown(SpaceTexts::used), known(capacity.usedBytes()), shown(SpaceTexts::usedHelp)},
        {shown(SpaceTexts::reserved), bytesText(reserved, style), shown(SpaceTexts::reservedHelp),
         reserved > 0},
        {shown(SpaceTexts::free), known(capacity.freeBytes), shown(SpaceTexts::freeHelp)},
        {shown(SpaceTexts::available), available, shown(SpaceTexts::availableHelp), availableShown},
    };
}

BasisNote basisNote(bool isLoading, bool hasBreakdown, const std::optional<ScanSession>& basis) {
    // Tested first because there is no basis before the first publication: the checks below would
    // then report a missing scan while the layout is still being read. A later refresh already has
    // a breakdown and keeps its usual note.
    if (isLoading && !hasBreakdown)
        return BasisNote::reading;
    if (basis && !basis->volumeUsage)
        return BasisNote::earlierVersion;
    if (!basis)
        return BasisNote::noScan;
    return BasisNote::none;
}

std::int64_t unreadableItems(const std::optional<ScanSession>& basis) {
    std::int64_t total = 0;
    // The sum saturates, since overflowing a signed integer would be undefined behaviour.
    if (basis && basis->volumeUsage)
        for (const VolumeUsage& usage : *basis->volumeUsage)
            for (const auto& [category, count] : usage.unreadableItems)
                total = saturatingAdd(total, count);
    return total;
}

QString permissionGapText(std::int64_t unreadable, FullDiskAccessStatus access) {
    // Every status other than `granted` gets the advice to grant access, including one that could
    // not be determined.
    const PlatformText& advice =
        access == FullDiskAccessStatus::granted ? SpaceTexts::mayRemainRestricted : SpaceTexts::grantAccess;
    return QString::fromStdString(NumberText::grouped(unreadable)) +
           SpaceTexts::shown(unreadable == 1 ? SpaceTexts::notMeasuredTailOne : SpaceTexts::notMeasuredTail) +
           SpaceTexts::shown(advice);
}

QString guidanceTotalsText(const std::map<SpaceCategoryPolicy, SpaceBreakdown::GuidanceTotal>& totals,
                           bool shortForm, ByteUnitStyle style) {
    QStringList parts;
    // Walking the policies instead of the map fixes the order of the parts. A guidance without an
    // entry is left out rather than shown as zero.
    for (SpaceCategoryPolicy policy : SpaceLines::policies) {
        auto found = totals.find(policy);
        if (found == totals.end())
            continue;
        auto [bytes, unreadable] = found->second;
        parts.append(SpaceLines::guidanceLabel(policy, shortForm) + QLatin1Char(' ') +
                     (unreadable >= 1 ? QStringLiteral("\u2265 ") : QString()) + bytesText(bytes, style));
    }
    return parts.join(QStringLiteral(" \u00B7 "));
}

std::optional<QString> problemsText(const std::optional<StorageLayout>& layout) {
    if (!layout || layout->problems.empty())
        return std::nullopt;
    QStringList problems;
    for (const std::string& problem : layout->problems)
        problems.append(QString::fromStdString(problem));
    return SpaceTexts::shown(SpaceTexts::problemsPrefix) + problems.join(QStringLiteral("; "));
}

// A root equal to the mount path is passed over, as the volume itself was scanned. With mount path
// "/data", the root "/data/photos" gives "/data/photos", while the root "/data" gives "/data".
// Among several roots below the mount path the first in the list wins.
QString unmatchedVolumeTitle(const VolumeUsage& usage, const std::vector<ScanRoot>& roots) {
    // A folder scan measured the folder, not the volume that holds it.
    if (usage.mountPath)
        for (const ScanRoot& root : roots)
            if (root.path != *usage.mountPath && usage.mountPath->isPrefix(root.path))
                return QString::fromStdString(root.path.displayString());
    if (usage.mountPath)
        return QString::fromStdString(usage.mountPath->displayString());
    if (usage.deviceNode)
        return QString::fromStdString(*usage.deviceNode);
    return SpaceTexts::shown(SpaceTexts::unknownVolume);
}

std::vector<std::string> topLevelIDs(const std::optional<SpaceBreakdown>& breakdown) {
    std::vector<std::string> ids;
    if (breakdown)
        for (const SpaceLine& line : breakdown->allLines())
            ids.push_back(line.id);
    return ids;
}

std::set<std::string> defaultExpansion(const SpaceBreakdown& breakdown) {
    std::set<std::string> open;
    for (const SpaceLine& disk : breakdown.disks)
        collectOpen(disk, open);
    return open;
}

// Returns a copy of the line, so the result outlives the breakdown it was found in. An identifier
// that no longer exists, for instance after a refresh, gives no line.
std::optional<SpaceLine> selectedLine(const std::optional<SpaceBreakdown>& breakdown,
                                      const std::optional<std::string>& id) {
    if (!breakdown || !id)
        return std::nullopt;
    for (const SpaceLine& line : breakdown->allLines())
        if (const SpaceLine* found = line.first([&](const SpaceLine& l) { return l.id == *id; }))
            return *found;
    return std::nullopt;
}

// A page 500 wide gives 160, raised to 220; 800 gives 256; 1200 gives 384, cut to 320.
int detailWidth(double pageWidth) {
    // std::lround takes halves away from zero.
    long rounded = std::lround(0.32 * pageWidth);
    return static_cast<int>(std::min<long>(std::max<long>(rounded, 220), 320));
}

QString exactCount(std::int64_t bytes) {
    return QString::fromStdString(NumberText::grouped(bytes)) + SpaceTexts::shown(SpaceTexts::bytesSuffix);
}

QString rangeSentence(const Int64Range& range, ByteUnitStyle style) {
    using SpaceTexts::shown;
    return shown(SpaceTexts::between) + bytesText(range.lower, style) + shown(SpaceTexts::and_) +
           bytesText(range.upper, style) + shown(SpaceTexts::exactFigure) + shown(SpaceTexts::notExposed);
}

// Comparing identifiers lets two copies of one scan match even if their other fields differ. Once
// another scan is on screen the answer is false.
bool offersInvestigation(const SpaceLine& line, const std::optional<ScanSession>& basis,
                         const std::optional<ScanSession>& shown) {
    return line.kind == SpaceLine::Kind::notFound && basis && shown && basis->id == shown->id;
}

QString locationSize(const FileNode& node, ByteUnitStyle style) {
    // Either flag alone makes the allocated size a lower bound.
    bool partial = node.flags.contains(NodeFlags::incomplete) || node.flags.contains(NodeFlags::unreadable);
    return (partial ? QStringLiteral("\u2265 ") : QString()) +
           bytesText(node.measurement.allocatedBytes, style);
}

QString unreadableHeading(std::int64_t unreadable) {
    return SpaceTexts::shown(SpaceTexts::couldNotBeRead) +
           QString::fromStdString(NumberText::grouped(unreadable)) + QLatin1Char(')');
}

// With 20 places listed, a count of 35 gives true, and a count of 20 gives true only if `more` is
// set. The cast keeps the comparison signed.
bool pointsToCoverage(bool more, std::size_t listed, std::int64_t unreadable) {
    return more || static_cast<std::int64_t>(listed) < unreadable;
}

} // namespace brevanto::SpacePageRules
