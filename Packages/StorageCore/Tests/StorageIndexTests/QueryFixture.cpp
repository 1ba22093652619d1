/*
 * Gives query tests a real index to work on, plus the helpers they check it with. The constructor
 * opens a file in a temporary tree and brings it to the current schema; insert then fills it with
 * rows, and countStatements hooks into SQLite to see what a query really runs. CrossThreadToken
 * makes two threads meet in the middle of a query: one blocks inside a poll until the other has
 * cancelled, with a mutex guarding the state they share.
 */
#include "QueryFixture.h"

#include "StorageIndex/Schema.h"

#include <condition_variable>
#include <gtest/gtest.h>
#include <mutex>
#include <sqlite3.h>

namespace brevanto::test {

QueryFixture::QueryFixture()
    : file_(tree_.path("index.sqlite")) {
    auto connection = SQLiteConnection::open(file_, false);
    if (!connection) {
        ADD_FAILURE() << connection.error().text();
        return;
    }
    connection_.emplace(std::move(*connection));
    EXPECT_TRUE(Schema::configure(*connection_).has_value());
    EXPECT_TRUE(Schema::migrate(*connection_).has_value());
}

void QueryFixture::insert(int64_t scan, const std::vector<NodeRow>& rows) const {
    ASSERT_TRUE(connection_->execute("BEGIN").has_value());
    auto statement = connection_->prepare(
        "INSERT INTO nodes(scan_id, id, parent_id, name, search_key, kind, flags, logical_bytes, "
        "allocated_bytes, "
        "descendant_count, file_count, device, inode, link_count, mtime, error_code, depth) "
        "VALUES(?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,NULL,?)");
    ASSERT_TRUE(statement.has_value()) << statement.error().text();
    for (const auto& row : rows) {
        // The guard resets the statement at the end of the pass, so one prepared INSERT serves all
        // rows.
        auto reset = statement->resetOnExit();
        RawPath name(row.name);
        // A root's name is a whole path, so "/home/u" gets the key of "u"; a child's name is used
        // as it is.
        std::string key = DisplayName::searchKey(row.parent ? row.name : std::string(name.lastComponent()));
        statement->bindInt64(1, scan);
        statement->bindInt64(2, row.id);
        statement->bindInt64(3, row.parent);
        statement->bindBlob(4, row.name);
        statement->bindText(5, std::string_view(key));
        statement->bindInt64(6, static_cast<int64_t>(rawValue(row.kind)));
        statement->bindInt64(7, static_cast<int64_t>(row.flags));
        statement->bindInt64(8, row.logical);
        statement->bindInt64(9, row.allocated);
        statement->bindInt64(10, row.descendants);
        statement->bindInt64(11, row.files);
        // One device for all rows and the row id as inode: rows with different ids never look like
        // hard links to one file.
        statement->bindInt64(12, int64_t{1});
        statement->bindInt64(13, row.id);
        statement->bindInt64(14, row.links);
        statement->bindDouble(15, row.mtime);
        statement->bindInt64(16, int64_t{row.depth});
        auto done = statement->step();
        ASSERT_TRUE(done.has_value()) << done.error().text();
    }
    ASSERT_TRUE(connection_->execute("COMMIT").has_value());
}

void QueryFixture::countStatements(std::string marker) {
    marker_ = std::move(marker);
    statementsSeen_ = 0;
    // SQLite keeps one trace callback per connection, so a second call replaces the first. It
    // holds a raw pointer to this fixture, which must stay at its address while statements run.
    sqlite3_trace_v2(
        connection_->handle(), SQLITE_TRACE_STMT,
        [](unsigned, void* context, void* statement, void*) -> int {
            auto* self = static_cast<QueryFixture*>(context);
            const char* text = sqlite3_sql(static_cast<sqlite3_stmt*>(statement));
            if (text != nullptr && std::string_view(text).find(self->marker_) != std::string_view::npos)
                ++self->statementsSeen_;
            return 0;
        },
        this);
}

std::vector<int64_t> ids(const std::vector<FileNode>& nodes) {
    std::vector<int64_t> out;
    for (const auto& n : nodes)
        out.push_back(n.id);
    return out;
}

bool runsLongStatement(const SQLiteConnection& connection) {
    auto count = connection.scalarInt("WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c WHERE "
                                      "x < 100000) SELECT count(*) FROM c");
    return count.has_value() && *count == 100000;
}

bool CrossThreadToken::isCancelled() const {
    std::unique_lock lock(mutex_);
    if (cancelled_)
        return true;
    // With passing_ = 2, polls one and two return false and the third goes on to wait.
    if (polls_++ < passing_)
        return false;
    polled_ = true;
    changed_.notify_all();
    // Waiting releases the mutex, which lets cancelOncePolled take it and set the flag.
    changed_.wait(lock, [&] { return cancelled_; });
    return true;
}

void CrossThreadToken::cancelOncePolled() {
    std::unique_lock lock(mutex_);
    // Waits for the first poll beyond the passing ones; a query that ends before that poll leaves
    // this thread blocked.
    changed_.wait(lock, [&] { return polled_; });
    cancelled_ = true;
    changed_.notify_all();
}

} // namespace brevanto::test
