#pragma once
// The identities of multiply linked objects (files, links, pipes, ...) already counted in
// one scan, so that such an object carries its bytes on the first path that reaches it
// and on no other. Shared by
// all worker threads of the scan (or folder retry) and dropped with it.

#include "StorageDomain/FileNode.h"

#include <cstddef>
#include <mutex>
#include <unordered_set>

namespace brevanto {

class HardLinkLedger final {
public:
    HardLinkLedger() = default;
    HardLinkLedger(const HardLinkLedger&) = delete;
    HardLinkLedger& operator=(const HardLinkLedger&) = delete;

    /// True for the first claim of an identity, false for every later one.
    bool claim(const FileIdentity& identity);
    size_t count() const;

private:
    mutable std::mutex lock_;
    std::unordered_set<FileIdentity> seen_; // guarded by lock_
};

} // namespace brevanto
