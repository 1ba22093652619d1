/*
 * Creates an index database in a temporary folder and fills it with small scans described as
 * relative paths and sizes. `add` turns the entries into numbered rows, totals them upwards and
 * stores them through the index's own writer, keeping the numbers for `id` and `addOrphanFolder`.
 * A few helpers go past the writer with direct SQL to produce states it would not be asked for. A
 * trace hook on the connection counts statements and can interrupt a chosen one.
 */
#include "IndexedScans.h"

#include "StorageIndex/IndexWriter.h"
#include "TestSupport/UnmeasuredIndexSpace.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <sqlite3.h>

namespace brevanto::test {

// Nested in the class so that the callback can reach members that are not public, while SQLite
// gets a plain static function with `this` as its context.
struct IndexedScans::Tracing {
    static int onStatement(unsigned, void* context, void* statement, void*) {
        auto* self = static_cast<IndexedScans*>(context);
        ++self->seen_;
        const char* text = sqlite3_sql(static_cast<sqlite3_stmt*>(statement));
        // The order of the conditions matters: the counter goes down only for statements that
        // contain the marker. With `failAfter_` at 2, two matches pass, the third finds 0 and is
        // interrupted, and later ones find negative values and pass.
        if (!self->failMarker_.empty() && text &&
            std::string_view(text).find(self->failMarker_) != std::string_view::npos &&
            self->failAfter_-- == 0)
            // Inside the step that starts the statement: it ends with SQLITE_INTERRUPT.
            sqlite3_interrupt(sqlite3_db_handle(static_cast<sqlite3_stmt*>(statement)));
        return 0;
    }
};

// A constructor can't use ASSERT, which returns from the function, so a failed open is reported
// and `index_` stays empty. The destructor checks for that; the other methods do not.
IndexedScans::IndexedScans() {
    auto opened = StorageIndex::open(RawPath(tree_.path("index.sqlite")));
    if (!opened) {
        ADD_FAILURE() << "the index does not open";
        return;
    }
    index_ = std::move(*opened);
}

// The hook holds a raw pointer to this object, so it is removed before the members go; a statement
// run while the index closes would otherwise call into an object being destroyed.
IndexedScans::~IndexedScans() {
    if (index_)
        index_->withConnection([](const SQLiteConnection& connection) {
            sqlite3_trace_v2(connection.handle(), 0, nullptr, nullptr);
        });
}

std::int64_t IndexedScans::add(const std::string& root, const std::vector<Entry>& entries, ScanState state,
                               const std::vector<CoverageIssue>& issues) {
    ScanOptions options({ScanRoot{RawPath(root), ScanRoot::Purpose::selected, {}}},
                        DirectoryReaderKind::posix, 1, false, {});
    const std::int64_t scan = index_->beginScan(options, std::nullopt).value();
    std::shared_ptr<IndexWriter> writer = index_->makeWriter(scan, unmeasuredIndexSpace()).value();

    // Rows by relative path; folders made on the way, parents before children.
    std::vector<NodeRecord> rows;
    // Holds positions, not pointers, because `rows` may move its elements as it grows.
    std::map<std::string, size_t> byPath;
    std::int64_t next = 1;
    // Takes itself as a parameter because a lambda can't name itself. Asked first for "a/b", it
    // recurses to "a" and then to "", so the root gets 1, "a" gets 2 and "a/b" gets 3. A known
    // path returns its existing row.
    auto ensure = [&](auto& self, const std::string& relative) -> size_t {
        if (auto found = byPath.find(relative); found != byPath.end())
            return found->second;
        NodeRecord row;
        row.kind = NodeKind::directory;
        row.linkCount = 1;
        if (relative.empty()) {
            row.name = root;
        } else {
            const size_t slash = relative.rfind('/');
            const std::string parent = slash == std::string::npos ? "" : relative.substr(0, slash);
            const size_t parentRow = self(self, parent);
            row.parentID = rows[parentRow].id;
            row.depth = rows[parentRow].depth + 1;
            row.name = slash == std::string::npos ? relative : relative.substr(slash + 1);
        }
        row.id = next++; // after the parent's, as the scanner numbers them
        // The inode repeats the row number, so no two rows of a scan share an identity and none
        // can pass for hard links of one file.
        row.identity = FileIdentity{1, static_cast<std::uint64_t>(row.id)};
        rows.push_back(row);
        byPath.emplace(relative, rows.size() - 1);
        return rows.size() - 1;
    };
    // Makes the root first even when there are no entries: it must be row 0 with number 1, which
    // the summary names as the root.
    ensure(ensure, "");
    for (const Entry& entry : entries) {
        // The reference holds only until the next `ensure`, which may grow the vector. A folder
        // already made on the way keeps its row and gains the entry's flags.
        NodeRecord& row = rows[ensure(ensure, entry.relative)];
        row.kind = entry.kind;
        row.flags = row.flags | entry.flags;
        // A size given for a folder is ignored; folder totals come only from what lies below them.
        if (entry.kind != NodeKind::directory) {
            row.measurement.allocatedBytes = entry.allocated;
            row.measurement.logicalBytes = entry.allocated;
            row.measurement.fileCount = entry.kind == NodeKind::file ? 1 : 0;
        }
    }
    // Children have larger identifiers than their parents: summing from the end adds
    // every subtree to its parent after the subtree is complete.
    std::map<std::int64_t, size_t> byID;
    for (size_t i = 0; i < rows.size(); ++i)
        byID[rows[i].id] = i;
    // Stops before row 0, which has no parent to read. With files of 10 and 20 bytes in "a", "a"
    // receives 30 bytes, 2 files and 2 descendants, then passes on 30, 2 and 2 + 1 = 3 to the
    // root.
    for (size_t i = rows.size(); i-- > 1;) {
        NodeRecord& parent = rows[byID[*rows[i].parentID]];
        parent.measurement.allocatedBytes += rows[i].measurement.allocatedBytes;
        parent.measurement.logicalBytes += rows[i].measurement.logicalBytes;
        parent.measurement.fileCount += rows[i].measurement.fileCount;
        parent.measurement.descendantCount += rows[i].measurement.descendantCount + 1;
    }
    writer->accept(rows);
    if (!issues.empty())
        writer->accept(issues);
    ScanSummary summary;
    summary.state = state;
    summary.startedAt = Date::now();
    summary.finishedAt = Date::now();
    summary.rootNodeIDs = {1};
    summary.volumeUsage = {VolumeUsage(1)};
    EXPECT_TRUE(writer->finish(summary));
    for (const auto& [relative, at] : byPath)
        ids_[scan][relative] = rows[at].id;
    nextID_[scan] = next;
    return scan;
}

// Begins a scan and never finishes it. No numbers are stored for it, so `id` would throw for this
// scan.
std::int64_t IndexedScans::addRunning(const std::string& root) {
    ScanOptions options({ScanRoot{RawPath(root), ScanRoot::Purpose::selected, {}}},
                        DirectoryReaderKind::posix, 1, false, {});
    return index_->beginScan(options, std::nullopt).value();
}

// An unknown path marks the test as failed and gives -1, so the caller goes on; an unknown scan
// throws from `at`.
std::int64_t IndexedScans::id(std::int64_t scan, const std::string& relative) const {
    auto found = ids_.at(scan).find(relative);
    EXPECT_NE(found, ids_.at(scan).end()) << relative;
    return found == ids_.at(scan).end() ? -1 : found->second;
}

ScanSession IndexedScans::session(std::int64_t scan) {
    return index_->scan(scan).value().value();
}

void IndexedScans::setScanColumn(std::int64_t scan, const std::string& column, std::optional<double> value) {
    index_->withConnection([&](const SQLiteConnection& connection) {
        // The column is joined into the text because SQL can't bind a name as a parameter; the
        // values are bound.
        auto statement = connection.prepare("UPDATE scans SET " + column + " = ? WHERE id = ?");
        ASSERT_TRUE(statement.has_value()) << statement.error().text();
        statement->bindDouble(1, value);
        statement->bindInt64(2, scan);
        ASSERT_TRUE(statement->step().has_value());
    });
}

std::int64_t IndexedScans::addOrphanFolder(std::int64_t scan, std::int64_t allocated) {
    // Takes the next number after those given by `add`, so it can't collide with an existing row.
    // It is returned even if the insert fails, since an ASSERT leaves only the lambda.
    const std::int64_t id = nextID_[scan]++;
    // Inserts the row directly, so no folder's stored totals include these bytes.
    index_->withConnection([&](const SQLiteConnection& connection) {
        auto statement = connection.prepare(
            "INSERT INTO nodes(scan_id, id, parent_id, name, search_key, kind, flags, logical_bytes, "
            "allocated_bytes, descendant_count, file_count, device, inode, link_count, mtime, error_code, "
            "depth) "
            "VALUES(?, ?, ?, 'orphan', 'orphan', 2, 0, ?, ?, 0, 1, 1, ?, 1, NULL, NULL, 1)");
        ASSERT_TRUE(statement.has_value()) << statement.error().text();
        statement->bindInt64(1, scan);
        statement->bindInt64(2, id);
        statement->bindInt64(3, id + 1'000'000); // no such node
        statement->bindInt64(4, allocated);
        statement->bindInt64(5, allocated);
        statement->bindInt64(6, id);
        ASSERT_TRUE(statement->step().has_value());
    });
    return id;
}

// Starts the count again from zero. A marker set earlier stays in force, because only the count is
// reset.
void IndexedScans::countStatements() {
    seen_ = 0;
    index_->withConnection([this](const SQLiteConnection& connection) {
        sqlite3_trace_v2(connection.handle(), SQLITE_TRACE_STMT, &Tracing::onStatement, this);
    });
}

// The marker and counter are set before the hook is installed. `after` is the number of matches to
// let through: 0 interrupts the first one, and an empty marker interrupts none.
void IndexedScans::failStatementsContaining(std::string marker, int after) {
    failMarker_ = std::move(marker);
    failAfter_ = after;
    countStatements();
}

} // namespace brevanto::test
