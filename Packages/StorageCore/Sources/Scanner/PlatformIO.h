#pragma once
// The low-level file operations the readers and probes share: opening a directory
// without following a symbolic link anywhere in its path (also past the system's path
// length limit, and deep in a tree relative to a directory opened before), the canonical
// path of a folder, and the device that holds a path.

#include "Scanner/SystemCalls.h"
#include "Scanner/UniqueFd.h"
#include "StorageDomain/Interfaces.h"
#include "StorageDomain/RawPath.h"

#include <cstddef>
#include <cstdint>
#include <expected>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>

namespace brevanto::PlatformIO {

/// Descriptors of directories with long paths, kept open for one walk, so that a folder
/// deep in a tree opens relative to its parent's descriptor (or the nearest kept
/// ancestor's) in one call, instead of by a path the kernel walks from "/" again, or
/// cannot take at all past PATH_MAX. A kept descriptor stands for the directory that was
/// at its path when it was opened. Thread-safe; holds at most `capacity` descriptors,
/// letting go of the one used longest ago.
class DirectoryDescriptorCache {
public:
    static constexpr std::size_t defaultCapacity = 64;
    /// Paths at least this long open relative to a kept ancestor when there is one.
    static constexpr std::size_t relativeFrom = 1024;

    explicit DirectoryDescriptorCache(std::size_t capacity = defaultCapacity)
        : capacity_(capacity) {}
    DirectoryDescriptorCache(const DirectoryDescriptorCache&) = delete;
    DirectoryDescriptorCache& operator=(const DirectoryDescriptorCache&) = delete;

    struct Ancestor {
        std::shared_ptr<const UniqueFd> descriptor;
        /// Byte count of the ancestor's path within the path asked for.
        std::size_t length = 0;
    };
    /// The deepest kept directory strictly above `path`.
    std::optional<Ancestor> nearest(const RawPath& path);
    /// Keeps a duplicate of `descriptor`, the directory at `path`, when paths below it
    /// can reach `relativeFrom`; a failing duplicate keeps nothing.
    void keep(const RawPath& path, int descriptor, SystemCalls& calls);
    std::size_t size() const;

private:
    struct Kept {
        std::shared_ptr<const UniqueFd> descriptor;
        std::uint64_t lastUse = 0;
    };
    const std::size_t capacity_;
    mutable std::mutex mutex_;
    std::unordered_map<std::string, Kept> kept_; // by path; guarded by mutex_
    std::uint64_t clock_ = 0;                    // guarded by mutex_
};

/// Opens an absolute directory path read-only; a link anywhere in it fails with ELOOP
/// and "open". Falls back to `openDirectoryByComponents` where the kernel cannot do the
/// whole path at once (too long, or no openat2). A relative path is refused (EINVAL,
/// "open"): it would depend on the process's working folder.
std::expected<UniqueFd, DirectoryReadError> openDirectory(const RawPath& path,
                                                          SystemCalls& calls = SystemCalls::real());

/// As above, with the directories of one walk: a long path opens relative to the
/// nearest kept ancestor (each component below it refusing links, "openat" on failure),
/// and a directory whose children's paths may be long is kept for them.
std::expected<UniqueFd, DirectoryReadError> openDirectory(const RawPath& path, SystemCalls& calls,
                                                          DirectoryDescriptorCache* cache);

/// Opens "/" ("open /" on failure) and then every component below the previous one
/// without following it ("openat" on failure). A relative path is refused (EINVAL,
/// "open") rather than quietly taken from "/".
std::expected<UniqueFd, DirectoryReadError>
openDirectoryByComponents(const RawPath& path, SystemCalls& calls = SystemCalls::real());

/// Opens an absolute path of any kind with `flags` (such as O_RDONLY | O_CLOEXEC),
/// refusing a link anywhere in it (ELOOP, "open"). Where the kernel cannot take the whole
/// path at once it opens the parent as `openDirectoryByComponents` does and the last
/// component without following it ("openat" on failure). A relative path or one holding
/// a NUL is refused (EINVAL, "open").
std::expected<UniqueFd, DirectoryReadError> openFile(const RawPath& path, int flags,
                                                     SystemCalls& calls = SystemCalls::real());

/// The path with links, "." and ".." resolved; absent on any failure.
std::optional<RawPath> realPath(const RawPath& path);

/// The user's home folder as the environment or the account gives it: `$HOME` when it is
/// set and not empty, else the home folder of the user database's entry for the real
/// user. Absent unless absolute: an empty or relative home would make every path built
/// on it depend on the working folder.
std::optional<RawPath> homeFolder();

/// The device of the file system that holds the object at the path (a final link is
/// not followed); absent on any failure.
std::optional<uint64_t> realDevice(const RawPath& path, SystemCalls& calls = SystemCalls::real());

} // namespace brevanto::PlatformIO
