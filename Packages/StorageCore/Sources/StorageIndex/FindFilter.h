#pragma once
// The criteria of a find beyond the query text. The default value sets none of them;
// callers compare with it to tell whether any criterion is set.

#include "StorageDomain/Date.h"
#include "StorageDomain/FileNode.h"
#include "StorageDomain/RawPath.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace brevanto {

struct FindFilter {
    /// Match the query against the node's path from its scan root down, not its name.
    bool path = false;
    /// Search only this node's subtree, the node itself included.
    std::optional<int64_t> folderID;
    /// File-name ending; only files can match it.
    std::string suffix;
    std::optional<NodeKind> kind;
    /// Allocated bytes at least this (inclusive).
    std::optional<int64_t> minimum;
    /// Allocated bytes at most this (inclusive).
    std::optional<int64_t> maximum;
    /// Modified at or after this instant.
    std::optional<Date> since;
    /// Modified strictly before this instant.
    std::optional<Date> until;
    /// Nothing at these paths or below them matches: the files of Brevanto's own
    /// databases, which a list of what may be removed leaves out.
    std::vector<RawPath> leftOut;

    bool operator==(const FindFilter&) const = default;
};

} // namespace brevanto
