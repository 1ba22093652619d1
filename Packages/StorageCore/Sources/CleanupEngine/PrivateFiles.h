#pragma once
// Brevanto's own folders and files on disk, and the Trash's: each new folder 0700 and
// each new file 0600 whatever the umask, and every new entry forced to stable storage
// together with the folder that names it, so that a record once written cannot vanish
// in a crash with the name that held it.

#include "CleanupEngine/DirectoryHandle.h"
#include "CleanupEngine/FileOperations.h"
#include "Scanner/UniqueFd.h"
#include "StorageDomain/RawPath.h"

#include <cstddef>
#include <expected>
#include <optional>
#include <string>
#include <string_view>

namespace brevanto {

/// Forces the folder's entries (names created, renamed or removed in it) to stable storage.
std::optional<FSError> syncFolder(const DirectoryHandle& folder);
/// The same for a folder held by a bare descriptor (a path-only one will do).
std::optional<FSError> syncFolder(FileOperations& operations, int folderFd);

/// The subfolder `name` of `parent`; when it is missing it is created 0700 and `parent`
/// is synced before it is returned. Never opened through a link: a link or a file of
/// that name fails (ENOTDIR).
std::expected<DirectoryHandle, FSError> openOrCreateFolder(const DirectoryHandle& parent,
                                                           std::string_view name);

/// Creates every missing folder of an absolute plain path as `openOrCreateFolder` does,
/// from "/" down, never through a link: at a symbolic link it stops without error and
/// creates nothing below it (opening the path then refuses the link), while a file on
/// the way fails with ENOTDIR. Absent on success.
std::optional<FSError> createFolders(const RawPath& path,
                                     FileOperations& operations = FileOperations::real());

/// Creates the file `name` in `folder`, exclusively and never through a link, with mode
/// 0600, opened with `flags` (an access mode and more, O_CREAT|O_EXCL|O_NOFOLLOW|O_CLOEXEC
/// are added), and syncs the folder. EEXIST when the name is taken.
std::expected<UniqueFd, FSError> createPrivateFile(const DirectoryHandle& folder, std::string_view name,
                                                   int flags);

/// A new file without a name in `folder` (O_TMPFILE), mode 0600 whatever the umask, open
/// for writing; it gets a name only through `nameUnnamedFile`, and vanishes with its last
/// descriptor until then. EOPNOTSUPP where the file system has no unnamed files.
std::expected<UniqueFd, FSError> createUnnamedPrivateFile(const DirectoryHandle& folder);

/// Gives such a file the name `name` in the folder it was made in, never replacing an
/// entry (EEXIST when the name is taken). The folder is not synced.
std::optional<FSError> nameUnnamedFile(const DirectoryHandle& folder, int fd, std::string_view name);

/// Why `writeAll` stopped, and how many bytes had gone out by then.
struct WriteFailure {
    FSError error;
    std::size_t written = 0;
};

/// Writes every byte at the descriptor's position (its end, in append mode), repeating
/// short and interrupted writes; absent on success.
std::optional<WriteFailure> writeAll(FileOperations& operations, int fd, std::string_view bytes);

/// The whole content of an open regular file; absent when it is no regular file, cannot
/// be read, or holds more than `limit` bytes.
std::optional<std::string> readWholeFile(FileOperations& operations, int fd,
                                         std::size_t limit = std::string::npos);

/// fsync, repeated when interrupted; absent on success.
std::optional<FSError> syncFile(FileOperations& operations, int fd);

} // namespace brevanto
