/*
 * Builds a tree of rows in memory from relative paths and hands it to the query fixture. rows_
 * keeps the nodes in creation order and byPath_ maps each path to its index there, with the root
 * as "" at index 0. Adding a file or a folder goes through ensure, which makes missing ancestors
 * first. Folder totals are summed only in write, so rows() shows them only after that call.
 */
#include "FixtureScan.h"

#include <algorithm>
#include <gtest/gtest.h>

namespace brevanto::test {

FixtureScan::FixtureScan(int64_t scan, std::string root)
    : scan_(scan) {
    NodeRow row;
    row.id = nextID_++;
    row.name = std::move(root);
    row.kind = NodeKind::directory;
    rows_.push_back(row);
    byPath_.emplace("", 0);
}

int64_t FixtureScan::ensure(std::string_view relative) {
    if (auto found = byPath_.find(relative); found != byPath_.end())
        return rows_[found->second].id;
    size_t slash = relative.rfind('/');
    std::string_view parentPath =
        slash == std::string_view::npos ? std::string_view() : relative.substr(0, slash);
    std::string_view name = slash == std::string_view::npos ? relative : relative.substr(slash + 1);
    // The recursion ends at "", which the constructor registered. For "a/b/c" it makes "a", then
    // "a/b", so a parent's id and depth exist before its child needs them.
    int64_t parent = ensure(parentPath);
    NodeRow row;
    row.id = nextID_++;
    row.parent = parent;
    row.name = std::string(name);
    row.kind = NodeKind::directory;
    row.depth = rows_[byPath_.find(parentPath)->second].depth + 1;
    rows_.push_back(row);
    byPath_.emplace(std::string(relative), rows_.size() - 1);
    return row.id;
}

int64_t FixtureScan::add(std::string_view relative, int64_t allocated, std::optional<double> mtime,
                         uint32_t flags, NodeKind kind) {
    EXPECT_FALSE(byPath_.contains(relative)) << relative;
    int64_t id = ensure(relative);
    // Taken only after ensure, whose push_back may reallocate rows_ and leave an earlier reference
    // dangling.
    NodeRow& row = rows_[byPath_.find(relative)->second];
    row.kind = kind;
    row.allocated = allocated;
    row.logical = allocated;
    row.files = kind == NodeKind::file ? 1 : 0;
    row.mtime = mtime;
    row.flags = flags;
    return id;
}

int64_t FixtureScan::folder(std::string_view relative, uint32_t flags) {
    int64_t id = ensure(relative);
    rows_[byPath_.find(relative)->second].flags |= flags;
    return id;
}

int64_t FixtureScan::id(std::string_view relative) const {
    auto found = byPath_.find(relative);
    EXPECT_NE(found, byPath_.end()) << relative;
    return found == byPath_.end() ? -1 : rows_[found->second].id;
}

void FixtureScan::write(const QueryFixture& index) {
    std::map<int64_t, size_t> byID;
    for (size_t i = 0; i < rows_.size(); ++i) {
        byID[rows_[i].id] = i;
        if (rows_[i].kind == NodeKind::directory) {
            // Clears the totals of an earlier write, so a second call doesn't count them twice.
            rows_[i].allocated = rows_[i].logical = rows_[i].files = rows_[i].descendants = 0;
        }
    }
    std::vector<size_t> order(rows_.size());
    for (size_t i = 0; i < order.size(); ++i)
        order[i] = i;
    // Deepest first, so a folder's own totals are complete before they are added to its parent.
    std::sort(order.begin(), order.end(),
              [&](size_t a, size_t b) { return rows_[a].depth > rows_[b].depth; });
    for (size_t i : order) {
        const NodeRow& row = rows_[i];
        if (!row.parent)
            continue;
        NodeRow& parent = rows_[byID[*row.parent]];
        parent.allocated += row.allocated;
        parent.logical += row.logical;
        parent.files += row.files;
        parent.descendants += row.descendants + 1;
    }
    index.insert(scan_, rows_);
}

} // namespace brevanto::test
