#pragma once
// A stored scan made from paths for the overview, recommendation and snapshot tests:
// entries are named by their path below the root, missing folders are made on the
// way, and every folder's sizes are the sums of what lies below it, as the scanner
// stores them.

#include "QueryFixture.h"
#include "StorageDomain/FileNode.h"

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace brevanto::test {

class FixtureScan {
public:
    /// A scan `scan` with one root at the absolute path `root`.
    FixtureScan(int64_t scan, std::string root);

    /// Adds a file (or another kind) at `relative`, making its missing folders. Returns
    /// its node id.
    int64_t add(std::string_view relative, int64_t allocated, std::optional<double> mtime = std::nullopt,
                uint32_t flags = 0, NodeKind kind = NodeKind::file);
    /// Adds (or gives flags to) a folder at `relative`; "" is the root.
    int64_t folder(std::string_view relative, uint32_t flags = 0);

    /// The node id at `relative`; "" is the root.
    int64_t id(std::string_view relative) const;
    int64_t rootID() const { return rows_.front().id; }

    /// Folder sizes summed from below, then every row written in one transaction.
    void write(const QueryFixture& index);

    const std::vector<NodeRow>& rows() const { return rows_; }

private:
    int64_t ensure(std::string_view relative);

    int64_t scan_;
    std::vector<NodeRow> rows_;
    std::map<std::string, size_t, std::less<>> byPath_;
    int64_t nextID_ = 1;
};

} // namespace brevanto::test
