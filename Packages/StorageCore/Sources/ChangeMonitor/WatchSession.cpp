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
// A tracked folder, and a folder on the way to one, may be a link to the folder it
// stands for: it is taken where the link leads, as a scan of it is.
constexpr int linkedFolderFlags = O_RDONLY | O_DIRECTORY | O_CLOEXEC | O_NONBLOCK;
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

// The absolute path with "." and ".." taken away as the words say, links not followed.
RawPath lexicallyNormal(const RawPath& path) {
    std::vector<std::string_view> kept;
    for (std::string_view component : path.components()) {
        if (component == ".")
            continue;
        if (component == "..") {
            if (!kept.empty())
                kept.pop_back();
            continue;
        }
        kept.push_back(component);
    }
    std::string bytes;
    for (std::string_view component : kept) {
        bytes.push_back('/');
        bytes.append(component);
    }
    return RawPath(bytes.empty() ? std::string("/") : std::move(bytes));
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

void WatchSession::emit(const RawPath& path, std::uint32_t flags) {
    if (isExcluded(path) || !concernsARoot(path))
        return;
    // An ordinary event of a path says that the path itself changed; one that asks for a
    // rescan says only that.
    std::optional<std::uint64_t> changed;
    if (!ChangeEvents::requiresRescan(flags))
        changed = ChangeEvents::pathKey(path.bytes());
    batch_.add(path, EventClock::issue(), flags, changed);
}

void WatchSession::emitEntry(const RawPath& folder, const RawPath& entry) {
    if (isExcluded(entry) || !concernsARoot(folder))
        return;
    batch_.add(folder, EventClock::issue(), 0, ChangeEvents::pathKey(entry.bytes()));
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
    if (insideARoot)
        emitEntry(folder, entry);
    else
        emit(entry, 0);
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

bool folderIsMissing(SystemCalls& calls, const RawPath& path) {
    std::expected<const char*, std::errc> name = path.cString();
    if (!name)
        return false;
    int opened = calls.openat(AT_FDCWD, *name, linkedFolderFlags);
    if (opened >= 0) {
        UniqueFd folder(opened);
        return false;
    }
    return openFoundNoFolder(opened);
}

bool openFoundNoFolder(int openError) {
    // Nothing there, a file (or a path through one), a link to nothing or a loop of
    // links; any other failure finds something there that is shut to this user.
    return openError == -ENOENT || openError == -ENOTDIR || openError == -ELOOP;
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
            watchTowards(root);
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
    // A link is watched where it leads, under its own name; the link's own text says
    // where that is, so that one onto a file system that may hang is not followed.
    std::optional<RawPath> target = linkTarget(root.path);
    root.viaLink = target.has_value();
    if (target && mayHang(*target)) {
        root.lost = false;
        markIncomplete(root, false);
        watchNearestAncestor(root.path);
        return true;
    }
    int opened = calls_.openat(AT_FDCWD, *name, linkedFolderFlags);
    if (opened < 0) {
        root.missing = openFoundNoFolder(opened);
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
    // The link's own change is an event of the folder that holds it.
    if (root.viaLink)
        watchNearestAncestor(root.path);
    return true;
}

std::optional<RawPath> WatchSession::linkTarget(const RawPath& path) {
    std::optional<RawPath> text = system_.linkTarget(path);
    if (!text)
        return std::nullopt;
    if (text->isAbsolute())
        return lexicallyNormal(*text);
    std::optional<RawPath> parent = path.parent();
    return lexicallyNormal(RawPath((parent ? parent->bytes() : std::string()) + "/" + text->bytes()));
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
        // A folder another tracked folder watches already (a link leads into it) keeps its
        // name there: its events are that folder's. Any other name it had is an old one.
        if (const std::string* known = table_.path(*watch); known && *known != folder.bytes())
            if (const Root* holder = owningRoot(RawPath(*known)); holder && holder != &root)
                return true;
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
        for (std::size_t i = 0; i < names.size(); ++i) {
            // Every entry of a new folder was made just now: changes of that folder.
            if (everyEntry)
                emitEntry(frame.path, frame.path.appending(names[i]));
            if (mayBeFolder[i])
                frame.children.push_back(std::move(names[i]));
        }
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
    int opened = calls_.openat(AT_FDCWD, *rootName, linkedFolderFlags);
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
    // A folder on the way to a lost root went: the nearest one left is watched instead.
    bool lookAgain = false;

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
            if (const std::string* gone = table_.path(record.watch))
                lookAgain = lookAgain || leadsToALostRoot(RawPath(*gone));
            table_.erase(record.watch);
            continue;
        }
        if (record.mask & (IN_UNMOUNT | IN_DELETE_SELF | IN_MOVE_SELF)) {
            // A folder below a root reports its own removal and move to its parent too,
            // under its name: only a root's own watch speaks for itself here.
            std::uint32_t flags =
                record.mask & IN_UNMOUNT ? ChangeEventFlags::unmount : ChangeEventFlags::rootChanged;
            bool own = false;
            for (Root& root : roots_)
                if (root.watch == record.watch) {
                    own = true;
                    emit(root.path, flags);
                    loseRoot(root, (record.mask & IN_MOVE_SELF) != 0);
                }
            // A folder above the roots, watched for the way down to one, moved away: its
            // watch would speak of another place, and the roots below it left their paths.
            if (const std::string* moved = table_.path(record.watch);
                !own && moved && (record.mask & IN_MOVE_SELF) && !owningRoot(RawPath(*moved))) {
                dropWatches(RawPath(*moved));
                lookAgain = true;
            }
            continue;
        }
        const std::string* folder = table_.path(record.watch);
        if (!folder)
            continue;
        const RawPath path = record.name.empty() ? RawPath(*folder) : RawPath(*folder).appending(record.name);
        const bool isFolder = record.mask & IN_ISDIR;
        const bool named = !record.name.empty();
        if (record.mask & (IN_CREATE | IN_DELETE | IN_MODIFY | IN_MOVED_FROM | IN_MOVED_TO))
            entryChanged(RawPath(*folder), record.name);
        // The link a root is watched through was removed or replaced: where it leads
        // now, if anywhere, is another folder.
        if (named && (record.mask & (IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO)))
            for (Root& root : roots_)
                if (root.viaLink && !root.lost && !root.excluded && root.path == path) {
                    emit(root.path, ChangeEventFlags::rootChanged);
                    loseRoot(root, true);
                }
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
        // A step of a lost root's way appeared, as a folder or as a link to one.
        if (named && (record.mask & (IN_CREATE | IN_MOVED_TO)))
            lookForLostRoots(path);
    }

    // Moved to where nothing is watched: their watches would speak of the wrong paths.
    for (auto& [cookie, from] : departed)
        dropWatches(from);
    if (overflowed)
        resync();
    if (lookAgain)
        lookForLostRoots(std::nullopt);
}

bool WatchSession::leadsToALostRoot(const RawPath& path) const {
    return std::any_of(roots_.begin(), roots_.end(), [&](const Root& root) {
        return root.lost && !root.excluded && root.path != path && atOrBelow(path, root.path);
    });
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
    // A root moved away takes its watches along; unless a root above it still watches
    // them, they are dropped.
    bool watchedAbove = std::any_of(roots_.begin(), roots_.end(), [&](const Root& other) {
        return &other != &root && !other.lost && !other.excluded && other.watch &&
               atOrBelow(other.path, root.path);
    });
    if (dropItsWatches && !watchedAbove)
        dropWatches(root.path);
    // Removed or moved away leaves nothing at its path, or something else; unmounted or
    // mounted over leaves a folder there. Whatever is there is watched, or else the
    // nearest folder above it, whose events tell when the path comes back.
    if (root.lost)
        watchTowards(root);
}

bool WatchSession::watchTowards(Root& root) {
    std::optional<RawPath> reached;
    for (;;) {
        if (watchRoot(root, Report::nothing))
            return true;
        std::optional<RawPath> above = watchNearestAncestor(root.path);
        // Nothing above it can be watched, or nothing nearer than before: its next step
        // is there but cannot be entered (shut, or not a folder); the next look, or an
        // event of the folder above, says when that changes.
        if (!above || (reached && *above == *reached))
            return false;
        reached = above;
        // What appeared below the folder before its watch was in place made no event.
        std::optional<std::vector<std::string_view>> below = above->relativeComponents(root.path);
        if (!below || below->empty())
            return false;
        if (isMissing(above->appending(below->front())))
            return false;
    }
}

std::optional<RawPath> WatchSession::watchNearestAncestor(const RawPath& path) {
    for (std::optional<RawPath> above = path.parent(); above; above = above->parent()) {
        if (table_.watch(*above))
            return above;
        if (mayHang(*above))
            return std::nullopt;
        std::expected<const char*, std::errc> name = above->cString();
        if (!name)
            return std::nullopt;
        int opened = calls_.openat(AT_FDCWD, *name, linkedFolderFlags);
        if (opened < 0)
            continue; // not there either, or shut: the one above
        UniqueFd folder(opened);
        std::expected<int, int> watch = system_.addWatch(folder.get(), *above);
        if (!watch)
            return std::nullopt;
        // A folder a tracked folder watches (a link leads into it) keeps its name there.
        const std::string* known = table_.path(*watch);
        if (!known || *known == above->bytes() || !owningRoot(RawPath(*known)))
            table_.insert(*watch, *above, mark_);
        return above;
    }
    return std::nullopt;
}

void WatchSession::lookForLostRoots(const std::optional<RawPath>& appeared) {
    for (Root& root : roots_) {
        if (!root.lost || root.excluded || (appeared && !atOrBelow(*appeared, root.path)))
            continue;
        // Back, but not the folder that was watched: it was replaced.
        if (watchTowards(root))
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
            watchTowards(root);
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
