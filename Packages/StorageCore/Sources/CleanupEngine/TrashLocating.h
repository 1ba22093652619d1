#pragma once
// Which Trash an item goes into. On this desktop that is the freedesktop.org Trash of
// the item's own mount: "files/" receives the item by an exclusive rename, "info/" the
// information file that lets the file managers list it and put it back. Items never
// leave their mount, so a volume without a usable Trash keeps its items in place;
// nothing is ever copied.
//
// How a move into a Trash goes, for the one that makes it: look up `trashFolder` for
// the item (its folders are made there when missing, so only ever at execution) and
// open it with `OpenedTrash::open`. For each candidate name (`TrashNames::candidates`):
// skip it when "files/" holds it, else reserve it with `TrashInfoReservation::reserve`
// (EEXIST: taken, try the next), then rename the item into "files/" exclusively. When
// that rename does not happen, `withdraw` the reservation; when it does, sync "files/"
// and the item's old folder.

#include "CleanupEngine/DirectoryHandle.h"
#include "CleanupEngine/FileOperations.h"
#include "StorageDomain/Date.h"
#include "StorageDomain/FileNode.h"
#include "StorageDomain/RawPath.h"

#include <cstdint>
#include <optional>
#include <string>

namespace brevanto {

/// One Trash, by the paths of its two folders.
struct TrashFolder {
    /// Where items are renamed to; the journal records it as the item's Trash folder.
    RawPath files;
    /// Where each item's "<name>.trashinfo" goes.
    RawPath info;
    /// The top folder of the mount the Trash belongs to, which original paths are written
    /// relative to; absent for the home Trash, which writes them absolute.
    std::optional<RawPath> topdir;

    /// The "Path=" value for an item at this absolute path, percent-encoded; absent when
    /// the item does not lie below `topdir`.
    std::optional<std::string> originalPath(const RawPath& item) const;
    /// The information file's text for that item trashed at `deletedAt`.
    std::optional<std::string> infoText(const RawPath& item, Date deletedAt) const;
    /// The "info" folder beside a Trash's "files" folder, which is all the journal keeps
    /// of a Trash; absent for a path that names no "files" folder.
    static std::optional<RawPath> infoBeside(const RawPath& files);

    bool operator==(const TrashFolder&) const = default;
};

/// A Trash opened to move an item of `device` into it: both folders reached without a
/// link, and each a folder of the user's on that device, so that the rename stays on it.
struct OpenedTrash {
    TrashFolder folder;
    DirectoryHandle files;
    DirectoryHandle info;
    /// Of "files": with the item's device, what the journal records as the Trash's identity.
    FileIdentity filesIdentity;

    /// Absent when either folder cannot be opened so, or is not such a folder.
    static std::optional<OpenedTrash> open(TrashFolder folder, std::uint64_t device, std::uint32_t uid,
                                           FileOperations& operations = FileOperations::real());
};

class TrashLocating {
public:
    virtual ~TrashLocating() = default;
    /// The Trash an item at this path is to be moved into, its folders created (0700)
    /// when missing; absent when the item's mount has none that may be used.
    virtual std::optional<TrashFolder> trashFolder(const RawPath& item) const = 0;
};

/// The Trash of the item's mount, as the desktop's file managers find it: the mount that
/// holds the user's data folder uses "<data folder>/Trash"; any other uses
/// "$topdir/.Trash/$uid" when "$topdir/.Trash" is a real folder with the sticky bit, else
/// "$topdir/.Trash-$uid", $topdir being where that mount is mounted. A mount is known by
/// its mount identifier, never by the device number (a btrfs subvolume has a device of
/// its own without being a mount). Each folder used is a folder of the user's, reached
/// without a link, on the item's mount and device.
class SystemTrashLocator final : public TrashLocating {
public:
    /// `dataHome` as `userDataFolder` gives it (links resolved).
    SystemTrashLocator(RawPath dataHome, std::uint32_t uid,
                       FileOperations& operations = FileOperations::real());
    /// The locator of the user who runs the program.
    static SystemTrashLocator forHome(const RawPath& home);

    std::optional<TrashFolder> trashFolder(const RawPath& item) const override;

    const RawPath& dataHome() const { return dataHome_; }

private:
    RawPath dataHome_;
    std::uint32_t uid_;
    FileOperations* operations_;
};

/// One Trash for every item: "files/" and "info/" in `folder`, a folder of the user's
/// reached without a link. Original paths are written absolute. For test fixtures.
class FixedTrashLocator final : public TrashLocating {
public:
    explicit FixedTrashLocator(RawPath folder, FileOperations& operations = FileOperations::real());

    std::optional<TrashFolder> trashFolder(const RawPath& item) const override;

    const RawPath& folder() const { return folder_; }

private:
    RawPath folder_;
    FileOperations* operations_;
};

} // namespace brevanto
