#pragma once
// What a file system's type alone tells about it on Linux: whether it is a kernel
// interface rather than storage, whether asking it for figures may hang (its data is
// behind a network or a user-space daemon) or would mount it, and whether it keeps
// hard links and tells names apart by case. Where the type alone does not settle a
// fact (it depends on the server or on mount options) the fact is absent.

#include <optional>
#include <string_view>

namespace brevanto {

struct FileSystemTypeFacts {
    enum class Kind {
        disk,    // a local file system on a block device or in memory
        pseudo,  // a kernel interface dressed as a file system
        network, // the data lives on another machine
        fuse,    // served by a user-space daemon
        unknown, // not in the table
    };

    Kind kind = Kind::unknown;
    std::optional<bool> supportsHardLinks;
    std::optional<bool> isCaseSensitive;

    /// Whether a live query (statvfs) may block for as long as a server or daemon does;
    /// such queries run on a helper thread with a time-out.
    bool mayHang() const { return kind == Kind::network || kind == Kind::fuse || kind == Kind::unknown; }

    bool operator==(const FileSystemTypeFacts&) const = default;
};

/// The facts of a type name as the mount list gives it ("ext4", "fuse.sshfs").
FileSystemTypeFacts fileSystemTypeFacts(std::string_view type);

/// Whether the data of a file system of this type lives on another machine (network
/// file systems and the FUSE daemons that reach a remote host).
bool isRemoteType(std::string_view type);

/// Whether files of this type carry device numbers the mount list does not name: btrfs
/// gives every subvolume a number of its own, mounted or not.
bool numbersSubvolumesApart(std::string_view type);

/// Types on which no live query may be made at all: asking an automount point for its
/// figures mounts what it stands for, which can hang on a missing server.
bool isAutomountType(std::string_view type);

} // namespace brevanto
