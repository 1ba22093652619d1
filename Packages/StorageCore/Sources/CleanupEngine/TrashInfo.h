#pragma once
// The information file that makes an item in a freedesktop.org Trash known to the
// desktop's file managers ("info/<name>.trashinfo" beside "files/<name>": where it came
// from and when it was trashed), and the reservation of a name by creating that file
// before anything is renamed into the Trash under it.

#include "CleanupEngine/DirectoryHandle.h"
#include "CleanupEngine/FileOperations.h"
#include "Scanner/UniqueFd.h"
#include "StorageDomain/Date.h"
#include "StorageDomain/FileNode.h"
#include "StorageDomain/RawPath.h"

#include <expected>
#include <optional>
#include <string>
#include <string_view>

namespace brevanto {

/// The local time formatted with strftime.
std::string localTimeText(Date at, const char* format);

/// The bytes with everything but letters, digits, "-", ".", "_", "~" and "/" written as
/// "%XX" (upper-case hexadecimal), as URLs escape them.
std::string percentEncoded(std::string_view bytes);

/// The text of an information file: its "Path=" value, already encoded, and the
/// deletion time in local time ("YYYY-MM-DDThh:mm:ss").
std::string trashInfoText(std::string_view encodedPath, Date deletedAt);

/// A name held in a Trash by the information file created for it, exclusively and
/// synced with its folder, by this process or, proven by its content, by an earlier run.
/// The file stays when the reservation goes away: only `withdraw` removes it, and only
/// while it is still that same file.
class TrashInfoReservation {
public:
    /// The suffix of an information file's name.
    static constexpr std::string_view suffix = ".trashinfo";

    /// Creates "<trashName>.trashinfo" in `infoFolder` (0600) holding `text`, forced to
    /// stable storage with the folder, never replacing an entry. Where the file system
    /// allows, the file is written before it gets its name, so the name never shows a
    /// partial file. EEXIST: the name is taken; ENAMETOOLONG: no room for the suffix.
    /// When writing fails after the name exists, the file is withdrawn again.
    static std::expected<TrashInfoReservation, FSError>
    reserve(const DirectoryHandle& infoFolder, std::string_view trashName, std::string_view text);

    /// Takes up the information file an earlier run reserved for `trashName`: only a
    /// regular file, not reached through a link, whose whole content is exactly `text`,
    /// the text that run recorded. ENOENT when there is none; ESTALE when the entry of
    /// that name is anything else, which is then never removed.
    static std::expected<TrashInfoReservation, FSError>
    adopt(const DirectoryHandle& infoFolder, std::string_view trashName, std::string_view text);

    TrashInfoReservation(TrashInfoReservation&&) noexcept = default;
    TrashInfoReservation& operator=(TrashInfoReservation&&) noexcept = default;

    /// Removes the information file once it describes nothing (a move that did not
    /// happen, an item put back): only when the entry of its name is, just before the
    /// removal, the very file this reservation holds (ESTALE otherwise, and nothing is
    /// removed); then the folder is synced. Absent on success; a withdrawn reservation
    /// holds nothing more (ENOENT).
    std::optional<FSError> withdraw();

    /// "<trashName>.trashinfo".
    const std::string& fileName() const { return fileName_; }
    /// The file's device and inode, read from its descriptor when it was reserved.
    FileIdentity identity() const { return identity_; }

private:
    TrashInfoReservation(DirectoryHandle folder, UniqueFd file, std::string fileName, FileIdentity identity)
        : folder_(std::move(folder))
        , file_(std::move(file))
        , fileName_(std::move(fileName))
        , identity_(identity) {}

    DirectoryHandle folder_;
    UniqueFd file_;
    std::string fileName_;
    FileIdentity identity_;
};

} // namespace brevanto
