#pragma once
// A scan index in a temporary folder, filled through the index's own writer with scans
// made from relative paths: missing folders are made on the way and every folder's
// sizes are the sums of what lies below it, as the scanner stores them. Statements can
// be counted, and made to fail, on the index's connection.

#include "StorageDomain/FileNode.h"
#include "StorageDomain/ScanModels.h"
#include "StorageIndex/StorageIndex.h"
#include "TestSupport/TempTree.h"

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace brevanto::test {

/// One entry of a fixture scan, by its path below the root ("" is the root).
struct Entry {
    std::string relative;
    std::int64_t allocated = 0;
    NodeKind kind = NodeKind::file;
    NodeFlags flags{};
};

/// A folder entry (its sizes come from below).
inline Entry folder(std::string relative, NodeFlags flags = {}) {
    return Entry{std::move(relative), 0, NodeKind::directory, flags};
}

class IndexedScans {
public:
    IndexedScans();
    ~IndexedScans();

    StorageIndex& index() { return *index_; }
    const TempTree& tree() const { return tree_; }

    /// Stores a finished scan of one root holding the entries; the issues are handed to
    /// the writer as a scan reports them. Returns the scan's identifier.
    std::int64_t add(const std::string& root, const std::vector<Entry>& entries,
                     ScanState state = ScanState::completed, const std::vector<CoverageIssue>& issues = {});
    /// A scan row that is still running (nothing written).
    std::int64_t addRunning(const std::string& root);

    /// The node identifier of an entry of a scan.
    std::int64_t id(std::int64_t scan, const std::string& relative) const;
    ScanSession session(std::int64_t scan);

    /// Changes one column of a scan row (`column` is a fixed name chosen by the test).
    void setScanColumn(std::int64_t scan, const std::string& column, std::optional<double> value);
    /// Adds a folder to a stored scan whose parent identifier names no node, so that its
    /// path cannot be rebuilt.
    std::int64_t addOrphanFolder(std::int64_t scan, std::int64_t allocated);

    /// Counts the statements started on the index's connection from now on.
    void countStatements();
    int statementsSeen() const { return seen_; }
    /// Makes one statement whose text contains `marker` fail (interrupted): the one
    /// after `after` such statements (0: the next one).
    void failStatementsContaining(std::string marker, int after = 0);

private:
    struct Tracing;

    TempTree tree_;
    std::unique_ptr<StorageIndex> index_;
    std::map<std::int64_t, std::map<std::string, std::int64_t>> ids_;
    std::map<std::int64_t, std::int64_t> nextID_;
    int seen_ = 0;
    std::string failMarker_;
    int failAfter_ = -1;
};

} // namespace brevanto::test
