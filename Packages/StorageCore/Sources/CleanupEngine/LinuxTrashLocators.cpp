// The freedesktop.org Trash folders of this desktop, found and made through descriptors
// that never follow a link.

#include "CleanupEngine/DirectoryHandle.h"
#include "CleanupEngine/PlainPath.h"
#include "CleanupEngine/PrivateFiles.h"
#include "CleanupEngine/TrashLocating.h"
#include "CleanupEngine/UserDataFolder.h"

#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace brevanto {

namespace {

struct EntryFacts {
    ObjectState state;
    MountFacts mount;
    mode_t mode = 0;
};

/// What every folder of a usable Trash is: a folder of the user's on the item's mount
/// and device, so that the rename into it stays a rename.
struct TrashDemands {
    std::uint32_t uid = 0;
    std::uint64_t mountID = 0;
    std::uint64_t device = 0;
};

std::optional<EntryFacts> factsOf(FileOperations& operations, int dirfd, const char* name, int flags) {
    constexpr unsigned needed = STATX_TYPE | STATX_MODE | STATX_UID | STATX_INO;
    struct statx status {};
    if (operations.statx(dirfd, name, flags | AT_SYMLINK_NOFOLLOW | AT_NO_AUTOMOUNT, needed | STATX_MNT_ID,
                         status) < 0 ||
        (status.stx_mask & needed) != needed)
        return std::nullopt;
    return EntryFacts{objectState(status), mountFacts(status), static_cast<mode_t>(status.stx_mode)};
}

std::optional<EntryFacts> factsOf(const DirectoryHandle& folder) {
    return factsOf(folder.operations(), folder.fd(), "", AT_EMPTY_PATH);
}

bool meets(const std::optional<EntryFacts>& facts, const TrashDemands& demands) {
    return facts && S_ISDIR(facts->mode) && facts->state.ownerID == demands.uid &&
           facts->mount.mountID == demands.mountID && facts->state.identity.device == demands.device;
}

/// The Trash whose top folder is `root`, its "files" and "info" made when missing,
/// when each of the three meets the demands.
std::optional<TrashFolder> trashIn(const DirectoryHandle& root, const RawPath& rootPath,
                                   const TrashDemands& demands, std::optional<RawPath> topdir) {
    if (!meets(factsOf(root), demands))
        return std::nullopt;
    auto files = openOrCreateFolder(root, "files");
    if (!files || !meets(factsOf(*files), demands))
        return std::nullopt;
    auto info = openOrCreateFolder(root, "info");
    if (!info || !meets(factsOf(*info), demands))
        return std::nullopt;
    return TrashFolder{rootPath.appending("files"), rootPath.appending("info"), std::move(topdir)};
}

/// The demands an item makes of its Trash; absent when it cannot be read or is itself
/// the top of a mount, which no rename can move.
std::optional<TrashDemands> demandsOf(const RawPath& item, std::uint32_t uid, FileOperations& operations) {
    std::optional<RawPath> parent = item.parent();
    if (!isPlainAbsolutePath(item) || !parent)
        return std::nullopt;
    auto folder = DirectoryHandle::open(*parent, operations);
    if (!folder)
        return std::nullopt;
    auto status = folder->status(item.lastComponent());
    if (!status || !status->mount.mountID || status->mount.isMountRoot.value_or(false))
        return std::nullopt;
    return TrashDemands{uid, *status->mount.mountID, status->state.identity.device};
}

/// The mount of the deepest folder of the path that exists, reached without a link:
/// where its missing folders would be made.
std::optional<std::uint64_t> mountOfDeepestFolder(const RawPath& path, FileOperations& operations) {
    if (!isPlainAbsolutePath(path))
        return std::nullopt;
    auto current = DirectoryHandle::open(RawPath("/"), operations);
    if (!current)
        return std::nullopt;
    for (std::string_view component : path.components()) {
        auto next = current->child(component);
        if (!next)
            break;
        current = std::move(*next);
    }
    std::optional<MountFacts> mount = current->mount();
    return mount ? mount->mountID : std::nullopt;
}

} // namespace

SystemTrashLocator::SystemTrashLocator(RawPath dataHome, std::uint32_t uid, FileOperations& operations)
    : dataHome_(std::move(dataHome))
    , uid_(uid)
    , operations_(&operations) {}

SystemTrashLocator SystemTrashLocator::forHome(const RawPath& home) {
    return SystemTrashLocator(userDataFolder(home), ::getuid());
}

std::optional<TrashFolder> SystemTrashLocator::trashFolder(const RawPath& item) const {
    std::optional<TrashDemands> demands = demandsOf(item, uid_, *operations_);
    if (!demands)
        return std::nullopt;

    const RawPath home = dataHome_.appending("Trash");
    if (mountOfDeepestFolder(home, *operations_) == demands->mountID) {
        // The home Trash or none: a link or a foreign folder there is refused below, and
        // the item is not sent to another Trash of its mount instead.
        if (createFolders(home, *operations_))
            return std::nullopt;
        auto root = DirectoryHandle::open(home, *operations_);
        if (!root)
            return std::nullopt;
        return trashIn(*root, home, *demands, std::nullopt);
    }

    std::optional<RawPath> topdir = operations_->mountPath(demands->mountID);
    if (!topdir || *topdir == item || !topdir->isPrefix(item))
        return std::nullopt;
    auto top = DirectoryHandle::open(*topdir, *operations_);
    if (!top)
        return std::nullopt;
    // The path must lead to that mount now, not to one mounted over it since.
    std::optional<MountFacts> topMount = top->mount();
    if (!topMount || topMount->mountID != demands->mountID)
        return std::nullopt;
    const std::string uid = std::to_string(uid_);

    // The shared Trash an administrator set up: only a real folder with the sticky bit,
    // in which nobody can take away another user's folder.
    std::optional<EntryFacts> shared = factsOf(*operations_, top->fd(), ".Trash", 0);
    if (shared && S_ISDIR(shared->mode) && (shared->mode & S_ISVTX) &&
        shared->mount.mountID == demands->mountID && shared->state.identity.device == demands->device) {
        if (auto sharedFolder = top->child(".Trash"))
            if (auto own = openOrCreateFolder(*sharedFolder, uid))
                if (auto found = trashIn(*own, topdir->appending(".Trash").appending(uid), *demands, *topdir))
                    return found;
    }
    const std::string ownName = ".Trash-" + uid;
    auto own = openOrCreateFolder(*top, ownName);
    if (!own)
        return std::nullopt;
    return trashIn(*own, topdir->appending(ownName), *demands, *topdir);
}

std::optional<OpenedTrash> OpenedTrash::open(TrashFolder folder, std::uint64_t device, std::uint32_t uid,
                                             FileOperations& operations) {
    auto files = DirectoryHandle::open(folder.files, operations);
    auto info = DirectoryHandle::open(folder.info, operations);
    if (!files || !info)
        return std::nullopt;
    std::optional<EntryFacts> filesFacts = factsOf(*files);
    std::optional<EntryFacts> infoFacts = factsOf(*info);
    auto isUsable = [&](const std::optional<EntryFacts>& facts) {
        return facts && S_ISDIR(facts->mode) && facts->state.ownerID == uid &&
               facts->state.identity.device == device;
    };
    if (!isUsable(filesFacts) || !isUsable(infoFacts))
        return std::nullopt;
    FileIdentity identity = filesFacts->state.identity;
    return OpenedTrash{std::move(folder), std::move(*files), std::move(*info), identity};
}

FixedTrashLocator::FixedTrashLocator(RawPath folder, FileOperations& operations)
    : folder_(std::move(folder))
    , operations_(&operations) {}

std::optional<TrashFolder> FixedTrashLocator::trashFolder(const RawPath&) const {
    auto root = DirectoryHandle::open(folder_, *operations_);
    if (!root)
        return std::nullopt;
    std::optional<EntryFacts> facts = factsOf(*root);
    if (!facts || !facts->mount.mountID)
        return std::nullopt;
    TrashDemands demands{static_cast<std::uint32_t>(::getuid()), *facts->mount.mountID,
                         facts->state.identity.device};
    return trashIn(*root, folder_, demands, std::nullopt);
}

} // namespace brevanto
