/*
 * Computes the overview figures of one scan from its stored nodes. The type totals and the age
 * histogram step through file rows and add them up here, checking for cancellation on the way; the
 * untouched files are filtered and sorted by SQL. Quick wins combine tree lookups of known folders
 * with the largest files, and record bytes that two wins share as overlap. Sums saturate, so huge
 * sizes stop at the limit instead of wrapping.
 */
#include "StorageIndex/OverviewQueries.h"

#include "StorageDomain/SaturatingArithmetic.h"
#include "StorageIndex/IndexTreeQueries.h"
#include "StorageIndex/NodeRows.h"
#include "StorageIndex/Schema.h"

#include <algorithm>
#include <array>

namespace brevanto {

namespace {

// One of these flags is enough to rule a folder out.
constexpr NodeFlags unusableLocation{NodeFlags::dataless, NodeFlags::unreadable, NodeFlags::mountPointSkipped,
                                     NodeFlags::excluded};

} // namespace

// Groups are decided here from each file's search key, so every file row of the scan is read.
// INDEXED BY makes prepare fail if the index is absent, rather than fall back to another plan.
auto OverviewQueries::fileTypeTotals(int64_t scan, const QueryCancellation& cancellation) const
    -> std::expected<std::vector<FileTypeTotal>, IndexQueryError> {
    auto statement = connection_.prepare("SELECT search_key, allocated_bytes FROM nodes INDEXED BY "
                                         "nodes_files_allocated WHERE scan_id = ? AND kind = 1");
    if (!statement)
        return std::unexpected(statement.error());
    statement->bindInt64(1, scan);

    // The enum value is the array index, so the values of FileTypeGroup must run from 0 without
    // gaps.
    constexpr size_t groupCount = EnumNames<FileTypeGroup>::values.size();
    std::array<int64_t, groupCount> bytes{};
    std::array<int64_t, groupCount> files{};
    // Counting from 1 puts the first check at row 50,000; a shorter scan ends without a look at
    // the token in this loop.
    for (int64_t row = 1;; ++row) {
        if (row % rowsBetweenCancellationChecks == 0 && cancellation.isCancelled())
            return std::unexpected(IndexQueryError::cancelled());
        auto more = statement->step();
        if (!more)
            return std::unexpected(queryFailure(more.error(), cancellation));
        if (!*more)
            break;
        auto group = static_cast<size_t>(fileTypeGroupOf(statement->columnText(0)));
        bytes[group] = saturatingAdd(bytes[group], statement->columnInt64(1));
        files[group] = saturatingAdd(files[group], 1);
    }

    std::vector<FileTypeTotal> totals;
    for (const auto& [group, name] : EnumNames<FileTypeGroup>::values) {
        auto index = static_cast<size_t>(group);
        // Decided by bytes, not count: a group of only empty files is dropped.
        if (bytes[index] > 0)
            totals.push_back({group, bytes[index], files[index]});
    }
    std::stable_sort(totals.begin(), totals.end(),
                     [](const FileTypeTotal& a, const FileTypeTotal& b) { return a.bytes > b.bytes; });
    return totals;
}

auto OverviewQueries::ageHistogram(int64_t scan, std::optional<int64_t> folder, Date now,
                                   const AgeHistogram::Calendar& calendar,
                                   const QueryCancellation& cancellation) const
    -> std::expected<AgeHistogram, IndexQueryError> {
    // UNION rather than UNION ALL: on a sound tree both give each node once, and parent
    // links that form a cycle in a damaged file end the walk instead of feeding it for
    // ever.
    std::string_view text =
        folder ? std::string_view(
                     "WITH RECURSIVE tree(id) AS (\n"
                     "    SELECT ?2\n"
                     "    UNION\n"
                     "    SELECT n.id FROM nodes n INDEXED BY nodes_parent JOIN tree t ON n.scan_id = "
                     "?1 AND n.parent_id = t.id\n"
                     ")\n"
                     "SELECT n.mtime, n.allocated_bytes FROM tree JOIN nodes n ON n.scan_id = ?1 AND "
                     "n.id = tree.id WHERE n.kind = 1")
               : std::string_view("SELECT mtime, allocated_bytes FROM nodes INDEXED BY nodes_files_allocated "
                                  "WHERE scan_id = ?1 AND kind = 1");
    // The walk starts with the folder's own row, so an identifier that names a file gives the
    // histogram of that one file.
    auto statement = connection_.prepare(text);
    if (!statement)
        return std::unexpected(statement.error());
    statement->bindInt64(1, scan);
    // Only the folder statement has a second parameter.
    if (folder)
        statement->bindInt64(2, *folder);

    const double nowSeconds = now.secondsSince1970;
    // With now at 1,000,000 the cut-off is 1,086,400: a file dated 1,080,000 gets age 0, one dated
    // 1,090,000 counts as undated.
    const double cutOff = nowSeconds + futureToleranceSeconds;
    AgeHistogram histogram;
    for (int64_t row = 1;; ++row) {
        if (row % rowsBetweenCancellationChecks == 0 && cancellation.isCancelled())
            return std::unexpected(IndexQueryError::cancelled());
        auto more = statement->step();
        if (!more)
            return std::unexpected(queryFailure(more.error(), cancellation));
        if (!*more)
            break;
        std::optional<double> modified = statement->columnOptionalDouble(0);
        int64_t bytes = statement->columnInt64(1);
        // Added before the date is judged, so the total covers the undated bytes as well as the
        // bands.
        histogram.totalBytes = saturatingAdd(histogram.totalBytes, bytes);
        if (!modified || *modified > cutOff) {
            histogram.undatedBytes = saturatingAdd(histogram.undatedBytes, bytes);
            continue;
        }
        // Fractions of a day are kept, as bandOf compares against exact bounds. The lower limit of
        // 0 serves dates inside the tolerance.
        double ageDays = std::max(0.0, (nowSeconds - *modified) / 86'400);
        auto& band = histogram.bands[AgeHistogram::bandOf(ageDays)];
        band = saturatingAdd(band, bytes);
        // The calendar may be empty, and may give no month for a date. Such bytes are still in
        // their band, so the months can add up to less than the bands.
        if (calendar)
            if (auto month = calendar(Date::fromSecondsSince1970(*modified))) {
                auto& sum = histogram.months[*month];
                sum = saturatingAdd(sum, bytes);
            }
    }
    return histogram;
}

auto OverviewQueries::largeUntouchedFiles(int64_t scan, Date olderThan, int64_t minimumBytes,
                                          int64_t limit) const
    -> std::expected<std::vector<FileNode>, SQLiteError> {
    // SQLite reads a negative limit as no limit at all.
    if (limit < 1)
        return std::vector<FileNode>{};
    // The column list comes first and unshifted, as collect reads from column 0. The identifier as
    // second sort key makes the cut at the limit repeatable among files of equal size.
    auto statement = connection_.prepare(
        "SELECT " + std::string(Schema::nodeColumns) +
        " FROM nodes INDEXED BY nodes_files_allocated\n"
        "WHERE scan_id = ? AND kind = 1 AND allocated_bytes >= ? AND mtime IS NOT NULL AND mtime < ?\n"
        "ORDER BY allocated_bytes DESC, id LIMIT ?");
    if (!statement)
        return std::unexpected(statement.error());
    statement->bindInt64(1, scan);
    statement->bindInt64(2, minimumBytes);
    statement->bindDouble(3, olderThan.secondsSince1970);
    statement->bindInt64(4, limit);
    return collect(*statement);
}

auto OverviewQueries::quickWins(int64_t scan, const RawPath& home, int64_t largeFileBytes,
                                std::span<const RawPath> leftOut) const
    -> std::expected<std::vector<QuickWin>, SQLiteError> {
    return quickWins(scan, QuickWinLocations::forRunningPlatform(home), largeFileBytes, leftOut);
}

// Works in three steps: find the usable folders of all places, sum them per place without counting
// nested folders twice, then judge the largest files against those same folders. The folders must
// all be known before the first sum, because a folder's holder may belong to a later place.
auto OverviewQueries::quickWins(int64_t scan, const QuickWinLocations& locations, int64_t largeFileBytes,
                                std::span<const RawPath> leftOut) const
    -> std::expected<std::vector<QuickWin>, SQLiteError> {
    IndexTreeQueries tree(connection_);
    // Every usable folder of every place, in the table's order.
    struct Found {
        std::size_t place;
        RawPath path;
        FileNode node;
    };
    std::vector<Found> found;
    for (std::size_t place = 0; place < locations.places.size(); ++place)
        for (const auto& location : locations.places[place].locations) {
            auto node = tree.node(scan, location);
            if (!node)
                return std::unexpected(node.error());
            // A location that is not in the scan, is no directory or carries a ruling-out flag is
            // passed over without an error.
            if (*node && (*node)->kind == NodeKind::directory && (*node)->flags.isDisjoint(unusableLocation))
                found.push_back({place, location, std::move(**node)});
        }
    // A folder inside another one found (the same folder found twice: the second) is
    // counted there: in its own place's figure not at all, in another's as overlap.
    auto holder = [&](std::size_t i) -> std::optional<std::size_t> {
        // For equal paths only the earlier entry holds the later one. Without the index test each
        // would hold the other, and two entries of one place would both be skipped.
        for (std::size_t j = 0; j < found.size(); ++j)
            if (j != i && found[j].path.isPrefix(found[i].path) && (found[j].path != found[i].path || j < i))
                return j;
        return std::nullopt;
    };

    std::vector<QuickWin> wins;
    for (std::size_t place = 0; place < locations.places.size(); ++place) {
        QuickWin win{locations.places[place].kind};
        bool counted = false;
        for (std::size_t i = 0; i < found.size(); ++i) {
            if (found[i].place != place)
                continue;
            std::optional<std::size_t> held = holder(i);
            // The outer folder's figure already includes this one: with /a and /a/b in one place,
            // only /a is added.
            if (held && found[*held].place == place)
                continue;
            const FileNode& node = found[i].node;
            // The node is that of the first folder counted, which need not be the first one found:
            // a nested folder is skipped before this point.
            if (!counted)
                win.nodeID = node.id;
            counted = true;
            win.bytes = saturatingAdd(win.bytes, node.measurement.allocatedBytes);
            win.items = saturatingAdd(win.items, node.measurement.fileCount);
            win.partial = win.partial || node.flags.contains(NodeFlags::incomplete);
            // A folder of 40 bytes inside another place's folder adds 40 to both bytes and
            // overlap, so the win shows its full size while quickWinsTotal leaves the 40 out.
            if (held)
                win.overlapBytes = saturatingAdd(win.overlapBytes, node.measurement.allocatedBytes);
        }
        // A place that was found but holds no bytes gives no win.
        if (counted && win.bytes > 0)
            wins.push_back(win);
    }

    auto largest = tree.largestFiles(scan, SizeMetric::allocated, true, largeFileCandidates);
    if (!largest) // never cancelled: the database's error
        return std::unexpected(largest.error().sqlite);
    QuickWin large{QuickWin::Kind::largeFiles};
    int64_t qualified = 0;
    for (const auto& file : *largest) {
        if (file.measurement.allocatedBytes < largeFileBytes)
            continue;
        // Counted before the left-out test, because the cap applies to the candidates. If all 500
        // qualify and 3 are left out, the win has 497 items and is still partial.
        ++qualified;
        std::optional<RawPath> path;
        // Each path costs a lookup in the tree, so it is read only when there is a folder to
        // compare it with.
        if (!leftOut.empty() || !found.empty()) {
            auto read = tree.path(scan, file.id);
            if (!read)
                return std::unexpected(read.error());
            path = std::move(*read);
        }
        // A file whose path is not found counts as below nothing: it stays in the win, without
        // overlap.
        auto below = [&](const RawPath& folder) { return path && folder.isPrefix(*path); };
        if (std::any_of(leftOut.begin(), leftOut.end(), below))
            continue;
        large.bytes = saturatingAdd(large.bytes, file.measurement.allocatedBytes);
        ++large.items;
        // In a place whose win counts it already.
        if (std::any_of(found.begin(), found.end(), [&](const Found& place) { return below(place.path); }))
            large.overlapBytes = saturatingAdd(large.overlapBytes, file.measurement.allocatedBytes);
    }
    if (large.items > 0) {
        // With the cap reached, files beyond it may qualify too.
        large.partial = qualified == largeFileCandidates;
        // Added last, so the stable sort puts large files after a place of equal size.
        wins.push_back(large);
    }

    std::stable_sort(wins.begin(), wins.end(),
                     [](const QuickWin& a, const QuickWin& b) { return a.bytes > b.bytes; });
    return wins;
}

} // namespace brevanto
