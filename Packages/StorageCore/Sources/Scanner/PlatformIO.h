#pragma once
// The low-level file operations the readers and probes share: opening a directory
// without following a symbolic link anywhere in its path (also past the system's path
// length limit), the canonical path of a folder, and the device that holds a path.

#include "Scanner/SystemCalls.h"
#include "Scanner/UniqueFd.h"
#include "StorageDomain/Interfaces.h"
#include "StorageDomain/RawPath.h"

#include <cstdint>
#include <expected>
#include <optional>

namespace brevanto::PlatformIO {

/// Opens an absolute directory path read-only; a link anywhere in it fails with ELOOP
/// and "open". Falls back to `openDirectoryByComponents` where the kernel cannot do the
/// whole path at once (too long, or no openat2). A relative path is refused (EINVAL,
/// "open"): it would depend on the process's working folder.
std::expected<UniqueFd, DirectoryReadError> openDirectory(const RawPath& path,
                                                          SystemCalls& calls = SystemCalls::real());

/// Opens "/" ("open /" on failure) and then every component below the previous one
/// without following it ("openat" on failure). A relative path is refused (EINVAL,
/// "open") rather than quietly taken from "/".
std::expected<UniqueFd, DirectoryReadError>
openDirectoryByComponents(const RawPath& path, SystemCalls& calls = SystemCalls::real());

/// The path with links, "." and ".." resolved; absent on any failure.
std::optional<RawPath> realPath(const RawPath& path);

/// The device of the file system that holds the object at the path (a final link is
/// not followed); absent on any failure.
std::optional<uint64_t> realDevice(const RawPath& path, SystemCalls& calls = SystemCalls::real());

} // namespace brevanto::PlatformIO
