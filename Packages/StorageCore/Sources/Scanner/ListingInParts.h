#pragma once
// A directory listed a part at a time: its names in batches from one thread, and each
// batch's status calls wherever the caller likes, also on several threads at once. The
// scan engine lists every directory this way when its reader offers it, so that a
// folder of a million entries is never held whole and its status calls are spread over
// the workers.

#include "StorageDomain/Interfaces.h"
#include "StorageDomain/RawPath.h"

#include <cstddef>
#include <cstdint>
#include <expected>
#include <memory>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace brevanto {

/// Names read from a directory whose status is not read yet.
class DirectoryNames {
public:
    struct Name {
        std::uint32_t offset = 0; // into the shared bytes, followed there by a zero byte
        std::uint32_t length = 0;
        std::uint64_t inode = 0;
        unsigned char type = 0; // the directory entry's type byte
    };

    void add(std::string_view name, unsigned char type, std::uint64_t inode);
    std::size_t size() const { return names_.size(); }
    bool empty() const { return names_.empty(); }
    const Name& operator[](std::size_t i) const { return names_[i]; }
    /// The name's bytes, zero-terminated.
    const char* text(const Name& name) const { return bytes_.data() + name.offset; }
    std::string_view view(const Name& name) const { return {bytes_.data() + name.offset, name.length}; }

private:
    std::string bytes_;
    std::vector<Name> names_;
};

/// One directory opened for a listing in parts; gone with its last owner.
class DirectorySession {
public:
    virtual ~DirectorySession() = default;

    /// The directory's own identity and allocation, read when it was opened.
    FileIdentity identity;
    std::int64_t ownAllocatedBytes = 0;

    /// Adds the next names to `out` until it holds `limit` of them or the directory has
    /// no more; true when more may follow. One thread at a time. A failure fails the
    /// listing (the names read before are the caller's).
    virtual std::expected<bool, DirectoryReadError> readNames(DirectoryNames& out, std::size_t limit) = 0;

    /// The entries of `names` in their order, each with its status or its error number.
    /// Any thread, also while another reads the next names.
    virtual void readStatus(const DirectoryNames& names, std::vector<DirectoryEntry>& out) const = 0;
};

/// A reader that can also list in parts.
class DirectoryPartsReading {
public:
    virtual ~DirectoryPartsReading() = default;

    /// Opens the directory for a listing in parts, or lists it whole at once where
    /// parts are not to be had (a file system that refuses batch listing).
    using Opened = std::variant<std::shared_ptr<DirectorySession>, DirectoryListing>;
    virtual std::expected<Opened, DirectoryReadError> open(const RawPath& directory) const = 0;
};

} // namespace brevanto
