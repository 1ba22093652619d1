/*
 * Creates, takes over and removes the information file that describes a trashed item, and builds
 * its text. A reservation holds its own folder handle, the open file, the file's name and its
 * identity, which together let it recognise its file later. It is obtained either by writing a new
 * file or by adopting one whose content is exactly the expected text. Withdrawing works the same
 * for both and removes the name only while it still leads to that file.
 */
#include "CleanupEngine/TrashInfo.h"

#include "CleanupEngine/PrivateFiles.h"
#include "CleanupEngine/TrashNames.h"
#include "Scanner/StatConversions.h"

#include <cerrno>
#include <cmath>
#include <ctime>
#include <fcntl.h>
#include <sys/stat.h>

namespace brevanto {

namespace {

// Plain ASCII ranges keep the result independent of the locale. The slash is kept so that an
// encoded path retains its components.
bool keptAsIs(unsigned char byte) {
    return (byte >= 'A' && byte <= 'Z') || (byte >= 'a' && byte <= 'z') || (byte >= '0' && byte <= '9') ||
           byte == '-' || byte == '.' || byte == '_' || byte == '~' || byte == '/';
}

// Asks about the open descriptor, not a name, so a replacement in the folder cannot change the
// answer. `statx` reports in `stx_mask` what it filled in; without that bit the inode number must
// not be used.
std::optional<FileIdentity> identityOf(FileOperations& operations, int fd) {
    struct statx status {};
    if (operations.statx(fd, "", AT_EMPTY_PATH, STATX_INO, status) < 0 || !(status.stx_mask & STATX_INO))
        return std::nullopt;
    return FileIdentity{statconv::device(status), status.stx_ino};
}

/// A handle of the information folder of its own, and the file name for `trashName`.
struct InfoEntry {
    DirectoryHandle folder;
    std::string fileName;
};

// The length limit applies to the name before the suffix is added. The folder handle is duplicated
// so that the reservation does not depend on how long the caller keeps its own.
std::expected<InfoEntry, FSError> infoEntry(const DirectoryHandle& infoFolder, std::string_view trashName) {
    if (trashName.size() > TrashNames::maximumBytes)
        return std::unexpected(FSError{ENAMETOOLONG});
    if (!ScopedLocation::isPlainName(trashName))
        return std::unexpected(FSError{EINVAL});
    auto folder = infoFolder.duplicate();
    if (!folder)
        return std::unexpected(folder.error());
    return InfoEntry{std::move(*folder), std::string(trashName) + std::string(TrashInfoReservation::suffix)};
}

} // namespace

std::string localTimeText(Date at, const char* format) {
    // Rounds down also before 1970: -0.5 becomes -1, where a bare cast would give 0.
    std::time_t seconds = static_cast<std::time_t>(std::floor(at.secondsSince1970));
    std::tm local{};
    ::localtime_r(&seconds, &local);
    char text[64];
    // `strftime` returns 0 when the result does not fit the buffer, and the text is then empty.
    size_t length = std::strftime(text, sizeof text, format, &local);
    return std::string(text, length);
}

std::string percentEncoded(std::string_view bytes) {
    static constexpr char hex[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(bytes.size());
    for (char c : bytes) {
        // A plain `char` may be signed, and a byte above 0x7F would then give a negative index
        // into `hex`.
        auto byte = static_cast<unsigned char>(c);
        if (keptAsIs(byte)) {
            out.push_back(c);
        } else {
            // One byte becomes three characters: a space, 0x20, gives "%20", and the two bytes of
            // "é" in UTF-8 give "%C3%A9".
            out.push_back('%');
            out.push_back(hex[byte >> 4]);
            out.push_back(hex[byte & 0xF]);
        }
    }
    return out;
}

// Expects the path already encoded. A raw line break in a file name would start a new line of the
// file; encoded it is the harmless "%0A".
std::string trashInfoText(std::string_view encodedPath, Date deletedAt) {
    return "[Trash Info]\nPath=" + std::string(encodedPath) +
           "\nDeletionDate=" + localTimeText(deletedAt, "%Y-%m-%dT%H:%M:%S") + "\n";
}

std::expected<TrashInfoReservation, FSError> TrashInfoReservation::reserve(const DirectoryHandle& infoFolder,
                                                                           std::string_view trashName,
                                                                           std::string_view text) {
    auto named = infoEntry(infoFolder, trashName);
    if (!named)
        return std::unexpected(named.error());
    auto& [folder, fileName] = *named;
    FileOperations& operations = folder.operations();

    // Written and synced before it gets its name, so that whatever a crash leaves under
    // the name is whole: a later run can then tell its own file by the content alone.
    auto unnamed = createUnnamedPrivateFile(folder);
    // Only EOPNOTSUPP leads on to the way with a name first; any other error ends the attempt.
    if (!unnamed && unnamed.error().code != EOPNOTSUPP)
        return std::unexpected(unnamed.error());
    if (unnamed) {
        // Until the file has its name, a failure needs no tidying up: an unnamed file vanishes
        // when its descriptor is closed.
        if (auto write = writeAll(operations, unnamed->get(), text))
            return std::unexpected(write->error);
        if (auto failure = syncFile(operations, unnamed->get()))
            return std::unexpected(*failure);
        // Read before the file is named, so that a failure here leaves nothing in the folder.
        // Naming it does not change its inode.
        std::optional<FileIdentity> identity = identityOf(operations, unnamed->get());
        if (!identity)
            return std::unexpected(FSError{EIO});
        if (auto failure = nameUnnamedFile(folder, unnamed->get(), fileName))
            return std::unexpected(*failure);
        TrashInfoReservation reservation(std::move(folder), std::move(*unnamed), std::move(fileName),
                                         *identity);
        // The new name is an entry of the folder and needs a sync of its own. If that fails the
        // name is taken back, and the sync error is returned whatever the withdrawal answers.
        if (auto failure = syncFolder(reservation.folder_)) {
            reservation.withdraw();
            return std::unexpected(*failure);
        }
        return reservation;
    }

    // A file system without unnamed files (FAT, some network ones): the name comes
    // first, and stands empty until the text is written.
    auto created = createPrivateFile(folder, fileName, O_WRONLY);
    if (!created)
        return std::unexpected(created.error());
    std::optional<FileIdentity> identity = identityOf(operations, created->get());
    if (!identity) {
        // Without its identity the file could never be told apart from another of its
        // name, so it cannot be removed either: it stays, describing no item.
        return std::unexpected(FSError{EIO});
    }
    TrashInfoReservation reservation(std::move(folder), std::move(*created), std::move(fileName), *identity);
    std::optional<FSError> failure;
    // Both calls answer with an error or nothing, and the sync is tried only once the whole text
    // is written.
    if (auto write = writeAll(operations, reservation.file_.get(), text))
        failure = write->error;
    else
        failure = syncFile(operations, reservation.file_.get());
    // The name already stands in the folder here, perhaps over half a text, so it must be removed
    // before the error is returned.
    if (failure) {
        reservation.withdraw();
        return std::unexpected(*failure);
    }
    return reservation;
}

std::expected<TrashInfoReservation, FSError> TrashInfoReservation::adopt(const DirectoryHandle& infoFolder,
                                                                         std::string_view trashName,
                                                                         std::string_view text) {
    auto named = infoEntry(infoFolder, trashName);
    if (!named)
        return std::unexpected(named.error());
    auto& [folder, fileName] = *named;
    FileOperations& operations = folder.operations();
    // Looked at before it is opened, so that nothing but a plain file is ever opened.
    struct statx entry {};
    if (int result = operations.statx(folder.fd(), fileName.c_str(), AT_SYMLINK_NOFOLLOW | AT_NO_AUTOMOUNT,
                                      STATX_TYPE | STATX_INO, entry);
        result < 0)
        return std::unexpected(FSError{-result});
    // ESTALE is the answer throughout for "something is there, but not the expected file".
    if (!S_ISREG(entry.stx_mode))
        return std::unexpected(FSError{ESTALE});
    // The entry can change between the look and the opening, so the flags guard it again: a
    // symbolic link is not followed, and a named pipe cannot block the call.
    int fd =
        operations.openFile(folder.fd(), fileName.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0);
    // O_NOFOLLOW reports a symbolic link as ELOOP, which means the same as the failed type test
    // above.
    if (fd == -ELOOP)
        return std::unexpected(FSError{ESTALE});
    if (fd < 0)
        return std::unexpected(FSError{-fd});
    UniqueFd file(fd);
    std::optional<std::string> content = readWholeFile(operations, file.get(), text.size());
    std::optional<FileIdentity> identity = identityOf(operations, file.get());
    // The whole text must match, deletion date included, so a file for the same path trashed at
    // another second is not adopted.
    if (!content || *content != text || !identity)
        return std::unexpected(FSError{ESTALE});
    return TrashInfoReservation(std::move(folder), std::move(file), std::move(fileName), *identity);
}

std::optional<FSError> TrashInfoReservation::withdraw() {
    // A reservation already withdrawn has no open file, so a second call ends here.
    if (!file_)
        return FSError{ENOENT};
    FileOperations& operations = folder_.operations();
    struct statx entry {};
    if (int result = operations.statx(folder_.fd(), fileName_.c_str(), AT_SYMLINK_NOFOLLOW | AT_NO_AUTOMOUNT,
                                      STATX_TYPE | STATX_INO, entry);
        result < 0)
        return FSError{-result};
    // Both the open file and the entry under its name must still bear the recorded identity;
    // otherwise the name belongs to something else and is left alone. The open descriptor keeps
    // the inode in use, so its number cannot pass to a new file meanwhile.
    std::optional<FileIdentity> own = identityOf(operations, file_.get());
    if (!own || *own != identity_ || !(entry.stx_mask & STATX_INO) || !S_ISREG(entry.stx_mode) ||
        FileIdentity{statconv::device(entry), entry.stx_ino} != identity_)
        return FSError{ESTALE};
    if (int result = operations.unlinkat(folder_.fd(), fileName_.c_str(), 0); result < 0)
        return FSError{-result};
    // The reservation is spent once the name is gone, even if the folder sync that follows fails.
    file_.reset();
    return syncFolder(folder_);
}

} // namespace brevanto
