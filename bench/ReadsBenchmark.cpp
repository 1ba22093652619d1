// The explorer's and the duplicates page's heavy reads of a finished index, each beside
// the plain statement it replaced: find (a query that matches nothing, a common one,
// with and without hidden items; All Files without hidden items, a path search and a
// search bounded by a folder, first and tenth page; later pages read on from the last
// row of the page before, as the explorer reads them), the duplicate candidates (the
// first batch and all of them), and the last page of the largest folder by size and by
// name. Runs go round the cases in turn, the new read and the earlier one one after the
// other; every answer of the new read is compared with the earlier one's, row for row.
//
//   reads-benchmark INDEX [RUNS [CASE]]
//
// CASE, when given, runs only the cases whose name contains it.
// The index is opened read-only and immutable. Prints one line per case (median, min,
// max milliseconds of each, and the rows); the last line is one JSON object. With
// READS_ONLY_NEW set in the environment the earlier reads are left out (for profiles).

#include "ReadOnlyConnection.h"
#include "StorageDomain/Json.h"
#include "StorageIndex/DuplicateCandidateCursor.h"
#include "StorageIndex/FindQuery.h"
#include "StorageIndex/IndexTreeQueries.h"
#include "StorageIndexTests/EarlierQueries.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

namespace {

using namespace brevanto;
using Clock = std::chrono::steady_clock;

/// One read: its rows in order, for the comparison.
using Read = std::function<std::vector<FileNode>()>;

struct Case {
    std::string name;
    Read now;
    Read earlier;
    std::vector<double> nowMs, earlierMs;
    size_t rows = 0;
    bool equal = true;
};

[[noreturn]] void fail(const std::string& text) {
    std::fprintf(stderr, "reads-benchmark: %s\n", text.c_str());
    std::exit(1);
}

template <class T, class E>
T value(std::expected<T, E> result, const char* what) {
    if (!result)
        fail(std::string(what) + ": " + result.error().text());
    return std::move(*result);
}

int64_t scalar(const SQLiteConnection& connection, const std::string& sql) {
    auto answer = connection.scalarInt(sql);
    if (!answer || !*answer)
        fail("no answer to " + sql);
    return **answer;
}

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

double timed(const Read& read, std::vector<FileNode>& rows) {
    auto started = Clock::now();
    rows = read();
    return std::chrono::duration<double, std::milli>(Clock::now() - started).count();
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: reads-benchmark INDEX [RUNS]\n");
        return 2;
    }
    const std::string file = argv[1];
    const int runs = argc > 2 ? std::max(1, std::atoi(argv[2])) : 5;
    const std::string only = argc > 3 ? argv[3] : "";
    SQLiteConnection connection = bench::openReadOnly(file);
    // The application's own connection holds temporary b-trees (a sort's) in memory and
    // a 16 MB cache; the reads are timed the same way.
    for (const char* pragma : {"PRAGMA temp_store = MEMORY", "PRAGMA cache_size = -16000"})
        if (!connection.execute(pragma))
            fail(pragma);
    const int64_t scan =
        scalar(connection, "SELECT id FROM scans WHERE state = 'completed' ORDER BY id DESC LIMIT 1");
    const std::string ofScan = std::to_string(scan);
    const int64_t folder = scalar(connection, "SELECT parent_id FROM nodes WHERE scan_id = " + ofScan +
                                                  " AND parent_id IS NOT NULL GROUP BY parent_id "
                                                  "ORDER BY count(*) DESC LIMIT 1");
    const int64_t children = scalar(connection, "SELECT count(*) FROM nodes WHERE scan_id = " + ofScan +
                                                    " AND parent_id = " + std::to_string(folder));
    constexpr int64_t page = 1'000;
    const int64_t lastPage = (children - 1) / page * page;

    FindQuery find(connection);
    IndexTreeQueries tree(connection);
    std::vector<Case> cases;
    auto addCase = [&](std::string name, Read now, Read before) {
        Case c;
        c.name = std::move(name);
        c.now = std::move(now);
        c.earlier = std::move(before);
        cases.push_back(std::move(c));
    };
    auto addFind = [&](std::string name, std::string query, FindFilter filter, bool includeHidden,
                       ChildOrder order, int64_t offset) {
        addCase(
            std::move(name),
            [=, &find] {
                return value(find.find(scan, query, filter, includeHidden, order, page, offset), "find")
                    .nodes;
            },
            [=, &connection] {
                return value(
                           earlier::find(connection, scan, query, filter, includeHidden, order, page, offset),
                           "earlier find")
                    .nodes;
            });
    };
    // A page after the last row of the page before it, as the explorer reads every page
    // but the first; that row is found before the runs.
    auto addAfter = [&](std::string name, std::string query, FindFilter filter, bool includeHidden,
                        ChildOrder order, int64_t offset) {
        auto before =
            value(find.find(scan, query, filter, includeHidden, order, page, offset - page), "find");
        if (before.nodes.empty())
            fail("no page before " + name);
        const int64_t after = before.nodes.back().id;
        addCase(
            std::move(name),
            [=, &find] {
                return value(find.findAfter(scan, query, filter, includeHidden, order, page, after, offset),
                             "find after");
            },
            [=, &connection] {
                return value(
                           earlier::find(connection, scan, query, filter, includeHidden, order, page, offset),
                           "earlier find")
                    .nodes;
            });
    };
    const ChildOrder largest = ChildOrder::largestFirst();
    const ChildOrder byName{ChildOrder::Key::name(), true};
    FindFilter none, files, byPath, inFolder;
    files.kind = NodeKind::file;
    byPath.path = true;
    inFolder.folderID = folder;
    addFind("find, no match, hidden excluded", "zzqqzz", none, false, largest, 0);
    addFind("find, no match, hidden included", "zzqqzz", none, true, largest, 0);
    addFind("find \"log\", hidden excluded", "log", none, false, largest, 0);
    addFind("find \"log\", hidden included", "log", none, true, largest, 0);
    addFind("find \"log\", hidden excluded, page 10", "log", none, false, largest, 9 * page);
    addFind("All Files, hidden excluded, page 1", "", files, false, largest, 0);
    addFind("All Files, hidden excluded, page 10", "", files, false, largest, 9 * page);
    addFind("All Files by name, hidden excluded, page 1", "", files, false, byName, 0);
    addAfter("All Files, hidden excluded, page 2 after its row", "", files, false, largest, page);
    addAfter("All Files, hidden excluded, page 10 after its row", "", files, false, largest, 9 * page);
    addAfter("All Files, hidden excluded, page 100 after its row", "", files, false, largest, 99 * page);
    addAfter("All Files by name, hidden excluded, page 2 after its row", "", files, false, byName, page);
    addAfter("All Files by name, hidden excluded, page 100 after its row", "", files, false, byName,
             99 * page);
    addAfter("All Files, hidden included, page 100 after its row", "", files, true, largest, 99 * page);
    addFind("path \"o/ka\", hidden excluded, page 1", "o/ka", byPath, false, largest, 0);
    addAfter("path \"o/ka\", hidden excluded, page 2 after its row", "o/ka", byPath, false, largest, page);
    addFind("path \"o/ka\", hidden excluded, page 10", "o/ka", byPath, false, largest, 9 * page);
    addFind("\"log\" in the largest folder, hidden excluded", "log", inFolder, false, largest, 0);
    addFind("\"log\" in the largest folder, hidden included", "log", inFolder, true, largest, 0);
    for (auto [name, order] : {std::pair{"last page of the largest folder by size", largest},
                               std::pair{"last page of the largest folder by name", byName}})
        addCase(
            name,
            [=, &tree] {
                return value(tree.children(scan, folder, order, true, page, lastPage), "children");
            },
            [=, &connection] {
                return value(earlier::children(connection, scan, folder, order, true, page, lastPage),
                             "earlier children");
            });

    // The duplicate candidates: the first batch of 2,048, and all of them batch by batch.
    constexpr int64_t batch = 2'048;
    auto newCursor = [&] { return value(DuplicateCandidateCursor::open(RawPath(file), scan), "cursor"); };
    auto earlierCandidates = [&](bool firstOnly) {
        // The candidates' keys grouped by the library, then each row by its key.
        auto keys =
            value(connection.prepare(
                      "SELECT logical_bytes, id FROM nodes\nWHERE scan_id=?1 AND kind=1 AND link_count=1 "
                      "AND logical_bytes IN (\n  SELECT logical_bytes FROM nodes WHERE scan_id=?1 AND "
                      "kind=1 AND link_count=1 AND logical_bytes>0\n  GROUP BY logical_bytes HAVING "
                      "count(*)>1\n) ORDER BY logical_bytes DESC,id"),
                  "keys");
        keys.bindInt64(1, scan);
        std::vector<std::pair<int64_t, int64_t>> all;
        while (value(keys.step(), "keys"))
            all.emplace_back(keys.columnInt64(0), keys.columnInt64(1));
        auto row = value(connection.prepare("SELECT " + std::string(Schema::nodeColumns) +
                                            " FROM nodes WHERE scan_id=?1 AND id=?2 AND logical_bytes=?3"),
                         "row");
        std::vector<FileNode> rows;
        for (size_t k = 0; k < all.size(); ++k) {
            if (firstOnly && static_cast<int64_t>(rows.size()) >= batch && all[k].first != all[k - 1].first)
                break;
            auto reset = row.resetOnExit();
            row.bindInt64(1, scan);
            row.bindInt64(2, all[k].second);
            row.bindInt64(3, all[k].first);
            if (value(row.step(), "row"))
                rows.push_back(nodeFromRow(row));
        }
        return rows;
    };
    addCase(
        "duplicate candidates, first batch", [&] { return value(newCursor()->nextBatch(batch), "batch"); },
        [&] { return earlierCandidates(true); });
    addCase(
        "duplicate candidates, all",
        [&] {
            auto cursor = newCursor();
            std::vector<FileNode> all;
            while (true) {
                auto next = value(cursor->nextBatch(batch), "batch");
                if (next.empty())
                    return all;
                all.insert(all.end(), std::make_move_iterator(next.begin()),
                           std::make_move_iterator(next.end()));
            }
        },
        [&] { return earlierCandidates(false); });

    std::fprintf(stderr, "scan %lld, largest folder %lld with %lld children, %d runs\n",
                 static_cast<long long>(scan), static_cast<long long>(folder),
                 static_cast<long long>(children), runs);
    std::erase_if(cases, [&](const Case& c) { return c.name.find(only) == std::string::npos; });
    for (int run = 0; run < runs; ++run)
        for (Case& c : cases) {
            std::vector<FileNode> now, before;
            c.nowMs.push_back(timed(c.now, now));
            if (std::getenv("READS_ONLY_NEW"))
                before = now;
            else
                c.earlierMs.push_back(timed(c.earlier, before));
            c.rows = now.size();
            c.equal = c.equal && now == before;
            std::fprintf(stderr, ".");
        }
    std::fprintf(stderr, "\n");

    std::printf("%-50s %9s %9s %9s   %9s %9s %9s %8s %6s\n", "read (ms)", "median", "min", "max", "earlier",
                "min", "max", "rows", "equal");
    Json figures = Json::object();
    bool allEqual = true;
    for (Case& c : cases) {
        auto [nowMin, nowMax] = std::minmax_element(c.nowMs.begin(), c.nowMs.end());
        if (c.earlierMs.empty())
            c.earlierMs.push_back(0);
        auto [earlierMin, earlierMax] = std::minmax_element(c.earlierMs.begin(), c.earlierMs.end());
        const char* equal = std::getenv("READS_ONLY_NEW") ? "-" : c.equal ? "yes" : "NO";
        std::printf("%-50s %9.1f %9.1f %9.1f   %9.1f %9.1f %9.1f %8zu %6s\n", c.name.c_str(), median(c.nowMs),
                    *nowMin, *nowMax, median(c.earlierMs), *earlierMin, *earlierMax, c.rows, equal);
        figures[c.name] = {{"median_ms", median(c.nowMs)},
                           {"earlier_median_ms", median(c.earlierMs)},
                           {"rows", c.rows},
                           {"equal", c.equal}};
        allEqual = allEqual && c.equal;
    }
    std::printf("%s\n", figures.dump().c_str());
    return allEqual ? 0 : 1;
}
