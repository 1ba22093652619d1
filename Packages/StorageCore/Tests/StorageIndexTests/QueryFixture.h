#pragma once
// A small index made for one query test: a fresh file in a temporary folder brought to
// the current schema, into which the test writes node rows with plain SQL.

#include "StorageDomain/FileNode.h"
#include "StorageDomain/RawPath.h"
#include "StorageIndex/SQLiteConnection.h"
#include "TestSupport/TempTree.h"

#include <condition_variable>
#include <cstdint>
#include <initializer_list>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace brevanto::test {

/// One row of the nodes table; the search key is derived from the name as the writer
/// does (the last component for a root).
struct NodeRow {
    int64_t id = 0;
    std::optional<int64_t> parent = std::nullopt;
    std::string name;
    NodeKind kind = NodeKind::file;
    uint32_t flags = 0;
    int64_t allocated = 0;
    int64_t logical = 0;
    int64_t descendants = 0;
    int64_t files = 0;
    int64_t links = 1;
    std::optional<double> mtime = std::nullopt;
    int32_t depth = 0;
};

class QueryFixture {
public:
    QueryFixture();

    const RawPath& file() const { return file_; }
    const SQLiteConnection& connection() const { return *connection_; }

    /// Writes the rows into `scan` in one transaction.
    void insert(int64_t scan, const std::vector<NodeRow>& rows) const;

    /// Counts the statements the connection starts whose text contains `marker`, from
    /// now on (replacing an earlier count).
    void countStatements(std::string marker);
    int statementsSeen() const { return statementsSeen_; }

private:
    TempTree tree_;
    RawPath file_;
    std::optional<SQLiteConnection> connection_;
    std::string marker_;
    int statementsSeen_ = 0;
};

/// The identifiers of the nodes, in their order.
std::vector<int64_t> ids(const std::vector<FileNode>& nodes);

/// Whether the connection runs a long statement without being interrupted, that is,
/// whether no cancelled progress handler is left on it.
bool runsLongStatement(const SQLiteConnection& connection);

/// A token that reports cancellation from its `after`-th poll on.
struct CountdownToken {
    mutable int polls = 0;
    int after = 1;
    bool isCancelled() const { return ++polls >= after; }
};

/// A token that is cancelled once `cancel` has been called.
struct FlagToken {
    bool cancelled = false;
    bool isCancelled() const { return cancelled; }
};

/// A token cancelled from another thread. The first `passing` polls answer at once; the
/// next one waits until the other thread has cancelled, so the query is certain to be
/// running when the cancellation comes.
class CrossThreadToken {
public:
    explicit CrossThreadToken(int passing)
        : passing_(passing) {}
    bool isCancelled() const;
    /// Blocks until the first poll has begun, then cancels.
    void cancelOncePolled();

private:
    mutable std::mutex mutex_;
    mutable std::condition_variable changed_;
    const int passing_;
    mutable int polls_ = 0;
    mutable bool polled_ = false;
    bool cancelled_ = false;
};

} // namespace brevanto::test
