#include "ChangeMonitor/WatchSession.h"

#include "ChangeMonitor/ChangeEvents.h"
#include "ChangeMonitor/EventClock.h"
#include "ChangeMonitor/MountChanges.h"
#include "Scanner/FileSystemTypeTable.h"
#include "Scanner/StatConversions.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <linux/openat2.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unordered_map>

namespace brevanto {

namespace {

constexpr int folderFlags = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK;
constexpr std::size_t listingBytes = 64 * 1024;

// Whether `path` is `top` or lies below it; both in normal form, so bytes suffice.
bool atOrBelow(const RawPath& top, const RawPath& path) {
    const std::string& t = top.bytes();
    const std::string& p = path.bytes();
    if (!p.starts_with(t))
        return false;
    return p.size() == t.size() || t == "/" || p[t.size()] == '/';
}

int64_t nanoseconds(const statx_timestamp& time) {
    return time.tv_sec * 1'000'000'000 + time.tv_nsec;
}

} // namespace

RawPath WatchSession::normalForm(const RawPath& path) {
    if (!path.isAbsolute())
        return path;
    std::string bytes;
    bytes.reserve(path.bytes().size());
    for (std::string_view component : path.components()) {
        bytes.push_back('/');
        bytes.append(component);
    }
    return RawPath(bytes.empty() ? std::string("/") : std::move(bytes));
}

WatchSession::WatchSession(FileEventSystem& system, SystemCalls& calls, std::vector<RawPath> roots,
                           std::vector<RawPath> exclusions, std::optional<std::uint64_t> replaySince,
                           ChangeBatch& batch)
    : system_(system)
    , calls_(calls)
    , replaySince_(replaySince)
    , batch_(batch)
    , listing_(listingBytes) {
    for (RawPath& root : roots) {
        roots_.emplace_back();
        roots_.back().path = normalForm(root);
    }
    for (RawPath& exclusion : exclusions)
        exclusions_.push_back(normalForm(exclusion));
}

// MARK: - Events out

void WatchSession::emit(const RawPath& path, std::uint32_t flags, std::int64_t changes) {
    if (isExcluded(path) || !concernsARoot(path))
        return;
    batch_.add(path, EventClock::issue(), flags, changes);
}

void WatchSession::entryChanged(const RawPath& folder, std::string_view name) {
    if (name.empty()) {
        emit(folder, 0);
        return;
    }
    RawPath entry = folder.appending(name);
    if (isExcluded(entry))
        return;
    // A change is the folder's that holds the entry, as the folder's own creation or
    // removal is its parent's. A folder above the roots is watched only for the entry
    // that leads to one of them: its other entries concern no root.
    bool insideARoot = std::any_of(roots_.begin(), roots_.end(), [&](const Root& root) {
        return !root.excluded && atOrBelow(root.path, folder);
    });
    emit(insideARoot ? folder : entry, 0);
}

bool WatchSession::isExcluded(const RawPath& path) const {
    return std::any_of(exclusions_.begin(), exclusions_.end(),
                       [&](const RawPath& exclusion) { return atOrBelow(exclusion, path); });
}

bool WatchSession::concernsARoot(const RawPath& path) const {
    // A path above a root concerns it too: a mount there, or the root's own entry.
    return std::any_of(roots_.begin(), roots_.end(), [&](const Root& root) {
        return !root.excluded && (atOrBelow(root.path, path) || atOrBelow(path, root.path));
    });
}

WatchSession::Root* WatchSession::owningRoot(const RawPath& path) {
    Root* owner = nullptr;
    for (Root& root : roots_)
        if (!root.lost && !root.excluded && root.watch && atOrBelow(root.path, path) &&
            (!owner || root.path.bytes().size() > owner->path.bytes().size()))
            owner = &root;
    return owner;
}

std::vector<RawPath> WatchSession::partiallyWatchedRoots() const {
    std::vector<RawPath> partial;
    for (const Root& root : roots_)
        if (root.partial)
            partial.push_back(root.path);
    return partial;
}

std::vector<RawPath> WatchSession::missingRoots() const {
    std::vector<RawPath> missing;
    for (const Root& root : roots_)
        if (root.lost && root.missing && !root.excluded)
            missing.push_back(root.path);
    return missing;
}

bool WatchSession::mayHang(const RawPath& path) const {
    const MountEntry* mount = mountTable_.mount(path);
    return mount && fileSystemTypeFacts(mount->filesystemType).mayHang();
}

bool WatchSession::isMissing(const RawPath& path) {
    return folderIsMissing(calls_, path);
}

bool WatchSession::isMissing(const char* name, int openError) {
    return openFoundNoFolder(calls_, name, openError);
}

bool folderIsMissing(SystemCalls& calls, const RawPath& path) {
    std::expected<const char*, std::errc> name = path.cString();
    if (!name)
        return false;
    int opened = calls.openat(AT_FDCWD, *name, folderFlags);
    if (opened >= 0) {
        UniqueFd folder(opened);
        return false;
    }
    return openFoundNoFolder(calls, *name, opened);
}

bool openFoundNoFolder(SystemCalls& calls, const char* name, int openError) {
    if (openError == -ENOENT)
        return true;
    if (openError != -ENOTDIR)
        return false; // there, but shut to this user
    // A link is not followed, but the folder is there for the user; a file, or a path
    // through one, is no folder.
    struct statx facts {};
    return calls.statx(AT_FDCWD, name, AT_SYMLINK_NOFOLLOW | AT_STATX_DONT_SYNC, STATX_TYPE, facts) < 0 ||
           !S_ISLNK(facts.stx_mode);
}

void WatchSession::markIncomplete(Root& root, bool forLimit) {
    if (forLimit && !root.limitReached) {
        root.limitReached = root.partial = true;
        emit(root.path, ChangeEventFlags::mustScanSubdirectories | ChangeEventFlags::watchLimit);
    } else if (!forLimit && !root.partial) {
        root.partial = true;
        emit(root.path, ChangeEventFlags::mustScanSubdirectories);
    }
}

// MARK: - Walking

void WatchSession::watchAll() {
    readMounts();
    ++mark_;
    for (Root& root : roots_) {
        root.excluded = isExcluded(root.path);
        if (root.excluded)
            continue;
        if (!watchRoot(root, replaySince_ ? Report::changedSince : Report::nothing)) {
            // Nothing is known of what happened there while nothing watched.
            emit(root.path, ChangeEventFlags::mustScanSubdirectories);
            watchParentOf(root);
        }
    }
}

bool WatchSession::watchRoot(Root& root, Report report) {
    root.watch.reset();
    root.lost = true;
    root.missing = false;
    // A file system whose answers may wait on a server or a daemon is not walked: the
    // watcher's thread must stay free to stop. Decided from the mount list alone.
    if (mayHang(root.path)) {
        root.lost = false;
        markIncomplete(root, false);
        return true;
    }
    std::expected<const char*, std::errc> name = root.path.cString();
    if (!name)
        return false;
    int opened = calls_.openat(AT_FDCWD, *name, folderFlags);
    if (opened < 0) {
        root.missing = isMissing(*name, opened);
        return false;
    }
    UniqueFd folder(opened);
    struct statx facts {};
    if (calls_.statx(folder.get(), "", AT_EMPTY_PATH | AT_STATX_DONT_SYNC, STATX_INO | STATX_MNT_ID, facts) <
        0)
        return false;
    root.mountID = (facts.stx_mask & STATX_MNT_ID) ? facts.stx_mnt_id : 0;
    root.device = statconv::device(facts);
    root.inode = facts.stx_ino;
    root.realPath = normalForm(system_.pathOf(folder.get()).value_or(root.path));
    root.lost = false;
    placeMountPoints(root);
    walk(root, root.path, std::move(folder), report);
    if (!root.watch && !root.limitReached) {
        root.lost = true;
        return false;
    }
    return true;
}

void WatchSession::walk(Root& root, const RawPath& path, UniqueFd fd, Report report) {
    struct Frame {
        RawPath path;
        UniqueFd fd;
        std::vector<std::string> children;
        std::size_t next = 0;
    };
    std::vector<Frame> stack;
    std::vector<std::string> names;
    std::vector<bool> mayBeFolder;
    const bool everyEntry = report == Report::everything;

    // Watches one folder and lists it; false when the watch limit ends the walk.
    auto enter = [&](RawPath folder, UniqueFd dir) {
        std::expected<int, int> watch = system_.addWatch(dir.get(), folder);
        if (!watch) {
            if (watch.error() == ENOSPC || watch.error() == ENOMEM) {
                markIncomplete(root, true);
                return false;
            }
            return true; // not readable: nothing below can be listed either
        }
        table_.insert(*watch, folder, mark_);
        if (folder == root.path)
            root.watch = *watch;
        // The watch is in place before the times are read: a change after this point
        // is an event, one before it shows in the times.
        if (report == Report::changedSince && changedSinceReplay(dir.get()))
            emit(folder, 0);
        if (!listNames(dir.get(), everyEntry, names, mayBeFolder))
            return true;
        Frame frame{std::move(folder), std::move(dir), {}, 0};
        // Every entry of a new folder was made just now: changes of that folder.
        std::int64_t made = 0;
        for (std::size_t i = 0; i < names.size(); ++i) {
            if (everyEntry && !isExcluded(frame.path.appending(names[i])))
                ++made;
            if (mayBeFolder[i])
                frame.children.push_back(std::move(names[i]));
        }
        if (made > 0)
            emit(frame.path, 0, made);
        stack.push_back(std::move(frame));
        return true;
    };

    if (!enter(path, std::move(fd)))
        return;
    while (!stack.empty() && !stop_.stop_requested()) {
        Frame& top = stack.back();
        if (top.next == top.children.size()) {
            stack.pop_back();
            continue;
        }
        const std::string& name = top.children[top.next++];
        RawPath child = top.path.appending(name);
        if (isExcluded(child) || root.mountPoints.contains(child.bytes()))
            continue;
        int opened = calls_.openat(top.fd.get(), name.c_str(), folderFlags);
        if (opened < 0) {
            // A link, a file, a folder gone or shut: nothing to watch. Out of
            // descriptors: part of the tree stays unwatched.
            if (opened == -EMFILE || opened == -ENFILE)
                markIncomplete(root, false);
            continue;
        }
        UniqueFd dir(opened);
        struct statx facts {};
        if (calls_.statx(dir.get(), "", AT_EMPTY_PATH | AT_STATX_DONT_SYNC, STATX_MNT_ID, facts) < 0)
            continue;
        // Another mount the mount list did not show (made meanwhile): not entered.
        bool otherMount = (facts.stx_mask & STATX_MNT_ID) && root.mountID != 0
                              ? facts.stx_mnt_id != root.mountID
                              : (facts.stx_attributes_mask & STATX_ATTR_MOUNT_ROOT) &&
                                    (facts.stx_attributes & STATX_ATTR_MOUNT_ROOT);
        if (otherMount)
            continue;
        if (!enter(std::move(child), std::move(dir)))
            return;
    }
}

bool WatchSession::listNames(int fd, bool all, std::vector<std::string>& names,
                             std::vector<bool>& mayBeFolder) {
    names.clear();
    mayBeFolder.clear();
    for (bool readSome = false;; readSome = true) {
        int64_t filled = calls_.getdents64(fd, listing_);
        if (filled < 0)
            return readSome; // what was read before the failure still counts
        if (filled == 0)
            return true;
        for (int64_t at = 0; at < filled;) {
            // linux_dirent64: inode (8), offset (8), record length (2), type (1), name.
            const std::byte* record = listing_.data() + at;
            std::uint16_t length = 0;
            std::memcpy(&length, record + 16, sizeof length);
            if (length == 0)
                break;
            unsigned char type = static_cast<unsigned char>(record[18]);
            const char* name = reinterpret_cast<const char*>(record + 19);
            std::size_t nameLength = strnlen(name, length - 19);
            at += length;
            std::string_view entry(name, nameLength);
            if (entry == "." || entry == "..")
                continue;
            bool folder = type == DT_DIR || type == DT_UNKNOWN;
            if (!all && !folder)
                continue;
            names.emplace_back(entry);
            mayBeFolder.push_back(folder);
        }
    }
}

bool WatchSession::changedSinceReplay(int fd) const {
    struct statx facts {};
    if (calls_.statx(fd, "", AT_EMPTY_PATH | AT_STATX_DONT_SYNC, STATX_MTIME | STATX_CTIME, facts) < 0)
        return true; // times unknown: it may have changed
    const std::uint64_t slack = static_cast<std::uint64_t>(timestampSlack.count());
    const int64_t threshold = static_cast<int64_t>(*replaySince_ > slack ? *replaySince_ - slack : 0);
    return nanoseconds(facts.stx_mtime) > threshold || nanoseconds(facts.stx_ctime) > threshold;
}

void WatchSession::watchNewFolder(const RawPath& path, Report report) {
    if (isExcluded(path))
        return;
    Root* root = owningRoot(path);
    if (!root || root->mountPoints.contains(path.bytes()))
        return;
    if (std::optional<UniqueFd> folder = openBelow(*root, path))
        walk(*root, path, std::move(*folder), report);
}

std::optional<UniqueFd> WatchSession::openBelow(const Root& root, const RawPath& path) {
    std::expected<const char*, std::errc> rootName = root.path.cString();
    if (!rootName)
        return std::nullopt;
    int opened = calls_.openat(AT_FDCWD, *rootName, folderFlags);
    if (opened < 0)
        return std::nullopt;
    UniqueFd top(opened);
    // The root's path may lead elsewhere by now; its own events tell of that.
    struct statx facts {};
    if (calls_.statx(top.get(), "", AT_EMPTY_PATH | AT_STATX_DONT_SYNC, STATX_INO, facts) < 0 ||
        statconv::device(facts) != root.device || facts.stx_ino != root.inode)
        return std::nullopt;
    std::optional<std::vector<std::string_view>> below = root.path.relativeComponents(path);
    if (!below || below->empty())
        return top;

    std::string relative;
    for (std::string_view component : *below) {
        if (!relative.empty())
            relative.push_back('/');
        relative.append(component);
    }
    open_how how{};
    how.flags = folderFlags;
    how.resolve = RESOLVE_BENEATH | RESOLVE_NO_SYMLINKS | RESOLVE_NO_MAGICLINKS | RESOLVE_NO_XDEV;
    int folder = calls_.openat2(top.get(), relative.c_str(), how);
    if (folder >= 0)
        return UniqueFd(folder);
    if (folder != -ENOSYS && folder != -EPERM && folder != -E2BIG)
        return std::nullopt;

    // No openat2: one component at a time, none followed, and the end on the root's mount.
    UniqueFd current = std::move(top);
    for (std::string_view component : *below) {
        int next = calls_.openat(current.get(), std::string(component).c_str(), folderFlags);
        if (next < 0)
            return std::nullopt;
        current.reset(next);
    }
    if (calls_.statx(current.get(), "", AT_EMPTY_PATH | AT_STATX_DONT_SYNC, STATX_MNT_ID, facts) < 0 ||
        ((facts.stx_mask & STATX_MNT_ID) && root.mountID != 0 && facts.stx_mnt_id != root.mountID))
        return std::nullopt;
    return current;
}

// MARK: - Events in

void WatchSession::handle(std::span<const WatchRecord> records) {
    // Folders moved away, by the cookie that pairs them with their arrival.
    std::unordered_map<std::uint32_t, RawPath> departed;
    bool overflowed = false;

    for (const WatchRecord& record : records) {
        if (record.mask & IN_Q_OVERFLOW) {
            for (const Root& root : roots_)
                emit(root.path, ChangeEventFlags::kernelDropped);
            overflowed = true;
            continue;
        }
        if (record.mask & IN_IGNORED) {
            for (Root& root : roots_)
                if (root.watch == record.watch) {
                    // Gone without word of why: its own folder is no longer watched.
                    emit(root.path, ChangeEventFlags::rootChanged);
                    loseRoot(root, false);
                }
            table_.erase(record.watch);
            continue;
        }
        if (record.mask & (IN_UNMOUNT | IN_DELETE_SELF | IN_MOVE_SELF)) {
            // A folder below a root reports its own removal and move to its parent too,
            // under its name: only a root's own watch speaks for itself here.
            std::uint32_t flags =
                record.mask & IN_UNMOUNT ? ChangeEventFlags::unmount : ChangeEventFlags::rootChanged;
            for (Root& root : roots_)
                if (root.watch == record.watch) {
                    emit(root.path, flags);
                    loseRoot(root, (record.mask & IN_MOVE_SELF) != 0);
                }
            continue;
        }
        const std::string* folder = table_.path(record.watch);
        if (!folder)
            continue;
        const RawPath path = record.name.empty() ? RawPath(*folder) : RawPath(*folder).appending(record.name);
        const bool isFolder = record.mask & IN_ISDIR;
        if (record.mask & (IN_CREATE | IN_DELETE | IN_MODIFY | IN_MOVED_FROM | IN_MOVED_TO))
            entryChanged(RawPath(*folder), record.name);
        if (isFolder && (record.mask & IN_MOVED_FROM))
            departed.insert_or_assign(record.cookie, path);
        if (isFolder && (record.mask & IN_MOVED_TO)) {
            if (auto from = departed.extract(record.cookie)) {
                const RawPath& to = path;
                if (isExcluded(to) || !owningRoot(to))
                    dropWatches(from.mapped());
                else
                    table_.moveSubtree(from.mapped(), to);
                // Roots inside the moved folder are no longer where they were.
                for (Root& root : roots_)
                    if (root.watch && !root.lost && atOrBelow(from.mapped(), root.path)) {
                        emit(root.path, ChangeEventFlags::rootChanged);
                        loseRoot(root, false);
                    }
            } else {
                // Moved in from outside: its contents were not made just now.
                watchNewFolder(path, Report::nothing);
            }
        }
        if (isFolder && (record.mask & IN_CREATE))
            watchNewFolder(path, Report::everything);
        if (isFolder && (record.mask & (IN_CREATE | IN_MOVED_TO)))
            lookForLostRoots(path);
    }

    // Moved to where nothing is watched: their watches would speak of the wrong paths.
    for (auto& [cookie, from] : departed)
        dropWatches(from);
    if (overflowed)
        resync();
}

void WatchSession::dropWatches(const RawPath& top) {
    std::vector<int> dropped = table_.eraseSubtree(top);
    for (int watch : dropped)
        system_.removeWatch(watch);
    for (Root& root : roots_)
        if (root.watch && std::find(dropped.begin(), dropped.end(), *root.watch) != dropped.end()) {
            emit(root.path, ChangeEventFlags::rootChanged);
            root.watch.reset();
            loseRoot(root, false);
        }
}

void WatchSession::loseRoot(Root& root, bool dropItsWatches) {
    root.lost = true;
    root.watch.reset();
    // Removed or moved away leaves nothing at its path; unmounted or mounted over leaves
    // a folder there, which the mount list's change has it watched again. A path on a
    // file system that may hang is not looked at.
    root.missing = !mayHang(root.path) && isMissing(root.path);
    // A root moved away takes its watches along; unless a root above it still watches
    // them, they are dropped.
    bool watchedAbove = std::any_of(roots_.begin(), roots_.end(), [&](const Root& other) {
        return &other != &root && !other.lost && !other.excluded && other.watch &&
               atOrBelow(other.path, root.path);
    });
    if (dropItsWatches && !watchedAbove)
        dropWatches(root.path);
    watchParentOf(root);
}

void WatchSession::watchParentOf(const Root& root) {
    // Its name reappearing in the parent is how a replaced root is found again.
    std::optional<RawPath> parent = root.path.parent();
    if (!parent || table_.watch(*parent))
        return;
    std::expected<const char*, std::errc> name = parent->cString();
    if (!name)
        return;
    int opened = calls_.openat(AT_FDCWD, *name, folderFlags);
    if (opened < 0)
        return;
    UniqueFd folder(opened);
    if (std::expected<int, int> watch = system_.addWatch(folder.get(), *parent))
        table_.insert(*watch, *parent, mark_);
}

void WatchSession::lookForLostRoots(const std::optional<RawPath>& appeared) {
    for (Root& root : roots_) {
        if (!root.lost || root.excluded || (appeared && root.path != *appeared))
            continue;
        // Back, but not the folder that was watched: it was replaced.
        if (watchRoot(root, Report::nothing))
            emit(root.path, ChangeEventFlags::rootChanged);
    }
}

void WatchSession::resync() {
    // Events were dropped, new folders among them perhaps: walk everything again and
    // let go of the watches of folders no longer found.
    ++mark_;
    for (Root& root : roots_) {
        if (root.excluded || root.lost)
            continue;
        root.partial = root.limitReached = false;
        if (!watchRoot(root, Report::nothing))
            watchParentOf(root);
    }
    for (const Root& root : roots_)
        if (!root.excluded && !root.lost)
            for (int watch : table_.sweep(root.path, mark_))
                system_.removeWatch(watch);
}

// MARK: - Mounts

void WatchSession::readMounts() {
    // An empty table is a list that could not be read (there is always "/"): the mounts
    // known before stand, rather than every one of them being taken for gone.
    if (MountTable mounts = system_.mountTable(); !mounts.entries().empty())
        mountTable_ = std::move(mounts);
}

void WatchSession::placeMountPoints(Root& root) {
    root.mountPoints.clear();
    const std::vector<MountEntry>& entries = mountTable_.entries();
    for (std::size_t i = 0; i < entries.size(); ++i) {
        if (!mountTable_.isVisible(i))
            continue;
        RawPath at = normalForm(entries[i].mountPath);
        if (at != root.realPath && atOrBelow(root.realPath, at))
            root.mountPoints.insert(movedPath(at, root.realPath, root.path).bytes());
    }
}

void WatchSession::mountsChanged() {
    std::vector<MountEntry> before = mountTable_.entries();
    readMounts();
    std::vector<MountChange> changes = mountChanges(before, mountTable_.entries());
    if (changes.empty())
        return;
    std::vector<RawPath> uncovered;
    for (Root& root : roots_) {
        if (root.excluded)
            continue;
        const RawPath& real = root.lost ? root.path : root.realPath;
        bool replaced = false;
        for (const MountChange& change : changes) {
            RawPath at = normalForm(change.mountPath);
            std::uint32_t flags = change.added ? ChangeEventFlags::mount : ChangeEventFlags::unmount;
            if (at != real && atOrBelow(real, at)) {
                RawPath below = movedPath(at, real, root.path);
                emit(below, flags);
                if (!change.added && !root.lost)
                    uncovered.push_back(std::move(below));
            } else if (atOrBelow(at, real)) {
                // Mounted on the root or above it: the path may lead to another folder now.
                emit(root.path, flags);
                replaced = true;
            }
        }
        if (!root.lost)
            placeMountPoints(root);
        if (replaced && !root.lost)
            loseRoot(root, true);
    }
    // A folder an unmount laid bare is part of its root again.
    for (const RawPath& path : uncovered)
        watchNewFolder(path, Report::nothing);
    lookForLostRoots(std::nullopt);
}

} // namespace brevanto
