#include "CleanupEngine/TrashInfo.h"

#include "CleanupEngine/PrivateFiles.h"
#include "CleanupEngine/TrashNames.h"
#include "Scanner/StatConversions.h"

#include <cerrno>
#include <cmath>
#include <ctime>
#include <fcntl.h>

namespace brevanto {

namespace {

bool keptAsIs(unsigned char byte) {
    return (byte >= 'A' && byte <= 'Z') || (byte >= 'a' && byte <= 'z') || (byte >= '0' && byte <= '9') ||
           byte == '-' || byte == '.' || byte == '_' || byte == '~' || byte == '/';
}

std::optional<FileIdentity> identityOf(FileOperations& operations, int fd) {
    struct statx status {};
    if (operations.statx(fd, "", AT_EMPTY_PATH, STATX_INO, status) < 0 || !(status.stx_mask & STATX_INO))
        return std::nullopt;
    return FileIdentity{statconv::device(status), status.stx_ino};
}

} // namespace

std::string localTimeText(Date at, const char* format) {
    std::time_t seconds = static_cast<std::time_t>(std::floor(at.secondsSince1970));
    std::tm local{};
    ::localtime_r(&seconds, &local);
    char text[64];
    size_t length = std::strftime(text, sizeof text, format, &local);
    return std::string(text, length);
}

std::string percentEncoded(std::string_view bytes) {
    static constexpr char hex[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(bytes.size());
    for (char c : bytes) {
        auto byte = static_cast<unsigned char>(c);
        if (keptAsIs(byte)) {
            out.push_back(c);
        } else {
            out.push_back('%');
            out.push_back(hex[byte >> 4]);
            out.push_back(hex[byte & 0xF]);
        }
    }
    return out;
}

std::string trashInfoText(std::string_view encodedPath, Date deletedAt) {
    return "[Trash Info]\nPath=" + std::string(encodedPath) +
           "\nDeletionDate=" + localTimeText(deletedAt, "%Y-%m-%dT%H:%M:%S") + "\n";
}

std::expected<TrashInfoReservation, FSError> TrashInfoReservation::reserve(const DirectoryHandle& infoFolder,
                                                                           std::string_view trashName,
                                                                           std::string_view text) {
    if (trashName.size() > TrashNames::maximumBytes)
        return std::unexpected(FSError{ENAMETOOLONG});
    if (!ScopedLocation::isPlainName(trashName))
        return std::unexpected(FSError{EINVAL});
    auto folder = infoFolder.duplicate();
    if (!folder)
        return std::unexpected(folder.error());
    std::string fileName = std::string(trashName) + std::string(suffix);
    auto created = createPrivateFile(*folder, fileName, O_WRONLY);
    if (!created)
        return std::unexpected(created.error());
    FileOperations& operations = folder->operations();
    std::optional<FileIdentity> identity = identityOf(operations, created->get());
    if (!identity) {
        // Without its identity the file could never be told apart from another of its
        // name, so it cannot be removed either: it stays, describing no item.
        return std::unexpected(FSError{EIO});
    }
    TrashInfoReservation reservation(std::move(*folder), std::move(*created), std::move(fileName), *identity);
    std::optional<FSError> failure;
    if (auto write = writeAll(operations, reservation.file_.get(), text))
        failure = write->error;
    else
        failure = syncFile(operations, reservation.file_.get());
    if (failure) {
        reservation.withdraw();
        return std::unexpected(*failure);
    }
    return reservation;
}

std::optional<FSError> TrashInfoReservation::withdraw() {
    if (!file_)
        return FSError{ENOENT};
    FileOperations& operations = folder_.operations();
    struct statx entry {};
    if (int result = operations.statx(folder_.fd(), fileName_.c_str(), AT_SYMLINK_NOFOLLOW | AT_NO_AUTOMOUNT,
                                      STATX_TYPE | STATX_INO, entry);
        result < 0)
        return FSError{-result};
    std::optional<FileIdentity> own = identityOf(operations, file_.get());
    if (!own || *own != identity_ || !(entry.stx_mask & STATX_INO) || !S_ISREG(entry.stx_mode) ||
        FileIdentity{statconv::device(entry), entry.stx_ino} != identity_)
        return FSError{ESTALE};
    if (int result = operations.unlinkat(folder_.fd(), fileName_.c_str(), 0); result < 0)
        return FSError{-result};
    file_.reset();
    return syncFolder(folder_);
}

} // namespace brevanto
