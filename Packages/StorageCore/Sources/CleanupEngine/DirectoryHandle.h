#pragma once
// Descriptor-relative access to the user's folders: a folder is opened without
// following a symbolic link anywhere on its path, its entries are looked at and renamed
// by name relative to that descriptor, and never by a path string that the file system
// would resolve again. Names handed in are single plain components.

#include "CleanupEngine/FileOperations.h"
#include "Scanner/UniqueFd.h"
#include "StorageDomain/CleanupRecords.h"
#include "StorageDomain/RawPath.h"

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

namespace brevanto {

/// The error number of the system call that failed.
struct FSError {
    int code = 0;

    /// The system's text for the error number.
    std::string text() const;
    bool operator==(const FSError&) const = default;
};

/// The protective bits of `ObjectState::bsdFlags`. Linux reports two of them: the
/// immutable and append-only attributes, which only the administrator can set or clear
/// and so stand for the system flags.
namespace FileFlags {
inline constexpr std::uint32_t userImmutable = 0x2;
inline constexpr std::uint32_t userAppend = 0x4;
inline constexpr std::uint32_t systemImmutable = 0x20000;
inline constexpr std::uint32_t systemAppend = 0x40000;
inline constexpr std::uint32_t restricted = 0x80000;
inline constexpr std::uint32_t noUnlink = 0x100000;
inline constexpr std::uint32_t dataless = 0x40000000;
/// Any of these makes an object one that cleanup leaves alone.
inline constexpr std::uint32_t protective =
    userImmutable | userAppend | systemImmutable | systemAppend | restricted | noUnlink | dataless;
} // namespace FileFlags

/// The status of an object as the cleanup records keep it. The device is the full
/// 64-bit number the scanner records, so scanned and live identities compare.
ObjectState objectState(const struct statx& status);

/// Which mount an object lies on, as far as the kernel tells; each fact is absent where
/// the file system does not report it.
struct MountFacts {
    std::optional<std::uint64_t> mountID;
    std::optional<bool> isMountRoot; // something is mounted on it

    /// Whether an object with these facts lies on the mount of `folder` without being a
    /// mount of its own. Where neither fact is known, it cannot be told and is refused.
    bool staysOn(const MountFacts& folder) const;
    bool operator==(const MountFacts&) const = default;
};

/// The mount facts of a status read with STATX_MNT_ID.
MountFacts mountFacts(const struct statx& status);

/// What one status call tells about an object: its state, the mount it lies on, when
/// its status last changed (contents, links, owner or mode) and when it was made; the
/// file system sets both times and no caller can put them back, so they tell an object
/// from a later one that got its inode. Each time is absent where not reported.
struct EntryStatus {
    ObjectState state;
    MountFacts mount;
    std::optional<double> changeTime; // seconds since 1970
    std::optional<double> birthTime;  // seconds since 1970

    bool operator==(const EntryStatus&) const = default;
};

/// The status of an open descriptor itself (a folder handle or an opened file).
std::expected<EntryStatus, FSError> descriptorStatus(int fd, FileOperations& operations);

/// The volume that holds a folder and its space, in bytes.
struct VolumeSpace {
    RawPath mount;
    std::int64_t available = 0; // usable by an ordinary user
    std::int64_t free = 0;      // every free block

    bool operator==(const VolumeSpace&) const = default;
};

/// Sole owner of one open folder descriptor (an O_PATH descriptor: it grants looking
/// up names, not reading the folder).
class DirectoryHandle {
public:
    /// Opens an absolute path with no "." or ".." in it; a symbolic link anywhere on
    /// it, the last component included, fails (ELOOP, or ENOTDIR where the component walk
    /// meets it). A path that is not absolute and plain fails with EINVAL.
    static std::expected<DirectoryHandle, FSError> open(const RawPath& path,
                                                        FileOperations& operations = FileOperations::real());

    /// A second handle of this same folder, for an owner of its own.
    std::expected<DirectoryHandle, FSError> duplicate() const;
    /// The subfolder of that name, never through a link.
    std::expected<DirectoryHandle, FSError> child(std::string_view name) const;
    /// The status of the entry of that name; a link is described, not followed.
    std::expected<ObjectState, FSError> state(std::string_view name) const;
    /// The same with the mount facts and change time of the entry, from one status call.
    std::expected<EntryStatus, FSError> status(std::string_view name) const;
    /// The status of this folder itself.
    std::expected<EntryStatus, FSError> ownStatus() const {
        return descriptorStatus(fd_.get(), *operations_);
    }
    /// The device and inode of this folder itself.
    std::expected<FileIdentity, FSError> identity() const;
    /// The volume of this folder; absent when its mount or its figures cannot be read.
    std::optional<VolumeSpace> volume() const;
    /// The mount facts of this folder itself; absent when its status cannot be read.
    std::optional<MountFacts> mount() const;

    int fd() const { return fd_.get(); }
    FileOperations& operations() const { return *operations_; }

private:
    DirectoryHandle(UniqueFd fd, FileOperations& operations)
        : fd_(std::move(fd))
        , operations_(&operations) {}

    UniqueFd fd_;
    FileOperations* operations_;
};

/// Renames `fromName` in `from` to `toName` in `to`, failing with EEXIST rather than
/// replacing anything there; absent on success. A file system that cannot rename
/// without replacing refuses the call (EINVAL), and nothing else is tried.
std::optional<FSError> exclusiveRename(const DirectoryHandle& from, std::string_view fromName,
                                       const DirectoryHandle& to, std::string_view toName);

} // namespace brevanto
