#pragma once
// Which candidate files of a scan are really identical, decided by reading them: equal
// recorded size first, then the SHA-256 of the first 64 KiB, and only where those still
// collide the SHA-256 of the whole file. Every file is reached from a root folder by
// descriptor without following links, left alone when it lies in a managed, hidden,
// package-like or project location or on a file system whose data lives elsewhere
// (network and FUSE mounts, where reading would fetch it), and dropped when it changes
// while it is read. Nothing is ever written.

#include "CleanupEngine/FileOperations.h"
#include "Scanner/ScanCancellation.h"
#include "StorageDomain/FileNode.h"
#include "StorageDomain/RawPath.h"

#include <cstddef>
#include <cstdint>
#include <expected>
#include <functional>
#include <optional>
#include <vector>

namespace brevanto::DuplicateVerification {

/// Bytes of the first digest, and of one read of the whole-file digest.
inline constexpr std::size_t prefixBytes = 65'536;
inline constexpr std::size_t readBytes = 262'144;

/// One candidate file: the node as the index stored it, and its full path.
struct Copy {
    FileNode node;
    RawPath path;

    bool operator==(const Copy&) const = default;
};

/// Files with byte-identical contents: `id` is the SHA-256 of the content, `copies` (at
/// least two) are in byte order of their paths.
struct Group {
    std::vector<std::uint8_t> id;
    std::vector<Copy> copies;

    bool operator==(const Group&) const = default;
};

/// The caller gave up; nothing is returned.
struct Cancelled {
    bool operator==(const Cancelled&) const = default;
};

/// Why a copy is never compared, as its path alone tells.
enum class LeftOut {
    notBelowRoot,    // not below the root, or not a plain path there
    inLeftOutFolder, // below a hidden, app-managed, package or backup folder
    leftOutName,     // itself hidden, or named as an app-managed or package item
};
/// Why the copy at `path` below `root` is never compared; absent when it may be. What
/// `digest` refuses by name before it opens anything.
std::optional<LeftOut> leftOut(const RawPath& path, const RawPath& root);

/// Told of each copy once its verification is over, whatever came of it: for progress.
using Checked = std::function<void(const Copy&)>;

/// The verified groups among `copies`, whose paths are expected below `root`; groups of
/// larger files first. A copy that fails any test is left out silently. `checked` is
/// told of every copy in turn, unless the caller gives up first.
std::expected<std::vector<Group>, Cancelled> groups(const std::vector<Copy>& copies, const RawPath& root,
                                                    const ScanCancellation& cancellation,
                                                    FileOperations& operations = FileOperations::real(),
                                                    const Checked& checked = {});
std::expected<std::vector<Group>, Cancelled> groups(const std::vector<Copy>& copies, const RawPath& root);

/// The SHA-256 of the file's first `prefixBytes` bytes (`prefixOnly`) or of all of it,
/// for the regular file at `path` below `root` that still has `identity`, belongs to
/// this user and has one link. Absent when the path is out of bounds, fails a test,
/// cannot be read completely, changes while it is read, or the caller cancels.
std::optional<std::vector<std::uint8_t>> digest(const RawPath& path, const RawPath& root,
                                                FileIdentity identity, bool prefixOnly,
                                                const ScanCancellation& cancellation,
                                                FileOperations& operations = FileOperations::real());
std::optional<std::vector<std::uint8_t>> digest(const RawPath& path, const RawPath& root,
                                                FileIdentity identity, bool prefixOnly);

} // namespace brevanto::DuplicateVerification

template <>
struct std::hash<brevanto::DuplicateVerification::Copy> {
    size_t operator()(const brevanto::DuplicateVerification::Copy& c) const noexcept {
        return brevanto::hashValues(c.node, c.path);
    }
};
