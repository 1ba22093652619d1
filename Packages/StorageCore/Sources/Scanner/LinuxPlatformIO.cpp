/*
 * Opens directories and files by absolute path while refusing symbolic links in every component,
 * and answers a few path questions. An open first tries openat2 on the whole path; if that is
 * unavailable or the path is too long, it walks down one component at a time. For long directory
 * paths a cache of open ancestors shortens that walk, and each directory opened successfully is
 * offered back to the cache. The cache's map and use clock are shared state guarded by its mutex.
 */
#include "Scanner/PlatformIO.h"
#include "Scanner/StatConversions.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <fcntl.h>
#include <memory>
#include <pwd.h>
#include <string>
#include <unistd.h>
#include <vector>

namespace brevanto::PlatformIO {

namespace {

constexpr int directoryFlags = O_RDONLY | O_DIRECTORY | O_CLOEXEC;

std::unexpected<DirectoryReadError> failure(int error, const char* operation) {
    return std::unexpected(DirectoryReadError{error, operation});
}

// Opens each component of `rest` (pieces between "/", empty ones dropped) below the
// directory `from`, never following a link; `from` itself stays open.
std::expected<UniqueFd, DirectoryReadError> walkComponents(int from, std::string_view rest,
                                                           SystemCalls& calls) {
    UniqueFd current;
    std::string component; // reused: each component needs its own terminating zero
    while (!rest.empty()) {
        size_t slash = rest.find('/');
        std::string_view piece = rest.substr(0, slash);
        rest = slash == std::string_view::npos ? std::string_view() : rest.substr(slash + 1);
        if (piece.empty())
            continue;
        component.assign(piece);
        int at = current ? current.get() : from;
        // O_NOFOLLOW guards only the last component of a name, so passing one component per call
        // is what makes it cover the whole path.
        int next = calls.openat(at, component.c_str(), directoryFlags | O_NOFOLLOW);
        if (next == -ENOTDIR) {
            // O_DIRECTORY answers a link with "not a directory"; say "link" as the
            // whole-path open does, so both ways of opening name the same cause.
            struct stat st {};
            if (calls.fstatat(at, component.c_str(), st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISLNK(st.st_mode))
                next = -ELOOP;
        }
        // Closes the previous level, which had to stay open until openat was done with it. On
        // failure nothing is left open but `from`.
        current.reset(next < 0 ? -1 : next);
        if (next < 0)
            return failure(-next, "openat");
    }
    if (!current) {
        // Nothing below `from`: a descriptor of its own, so the caller can close it.
        int copy = calls.dup(from);
        if (copy < 0)
            return failure(-copy, "openat");
        current.reset(copy);
    }
    return current;
}

// Opens the whole path in one call refusing links anywhere in it; the negated error
// number on failure.
int openWhole(const char* name, int flags, SystemCalls& calls) {
    // Zeroing matters: openat2 rejects a nonzero mode when the flags create nothing.
    open_how how{};
    how.flags = static_cast<std::uint64_t>(flags);
    how.resolve = RESOLVE_NO_SYMLINKS;
    return calls.openat2(AT_FDCWD, name, how);
}

// Too long for one call, a kernel without openat2, or a sandbox that forbids it: the
// component walk refuses links just as well.
bool walkInstead(int openResult) {
    return openResult == -ENAMETOOLONG || openResult == -ENOSYS || openResult == -EPERM;
}

} // namespace

// Finds the closest kept directory strictly above the path and marks it as just used. The returned
// length is where the remainder starts: for "/a/b/c" with "/a/b" kept it is 4, leaving "/c". The
// shared descriptor stays open for the caller even if the entry is evicted meanwhile.
std::optional<DirectoryDescriptorCache::Ancestor> DirectoryDescriptorCache::nearest(const RawPath& path) {
    const std::string& bytes = path.bytes();
    std::lock_guard lock(mutex_);
    if (kept_.empty())
        return std::nullopt;
    // Walking a tree, the parent was kept just before: one lookup.
    size_t slash = bytes.rfind('/');
    if (slash != std::string::npos && slash > 0) {
        auto found = kept_.find(bytes.substr(0, slash));
        if (found != kept_.end()) {
            found->second.lastUse = ++clock_;
            return Ancestor{found->second.descriptor, slash};
        }
    }
    // Otherwise the longest kept path that ends at a component boundary of this one.
    const std::pair<const std::string, Kept>* best = nullptr;
    // The slash test keeps "/a/b" from matching "/a/bc", and the size test, made first, keeps that
    // index inside the string.
    for (const auto& candidate : kept_) {
        const std::string& key = candidate.first;
        if (key.size() < bytes.size() && (!best || key.size() > best->first.size()) &&
            bytes[key.size()] == '/' && bytes.compare(0, key.size(), key) == 0)
            best = &candidate;
    }
    if (!best)
        return std::nullopt;
    kept_.at(best->first).lastUse = ++clock_;
    return Ancestor{best->second.descriptor, best->first.size()};
}

void DirectoryDescriptorCache::keep(const RawPath& path, int descriptor, SystemCalls& calls) {
    // Skips a directory whose longest possible direct child would still be too short for a cache
    // lookup: 100 bytes plus a slash plus 255 gives 356. "/" is left out because nearest expects a
    // slash right after the key, which "/a" does not have.
    if (capacity_ == 0 || path.bytes().size() + 1 + NAME_MAX < relativeFrom || path.bytes() == "/")
        return;
    // The cache owns a duplicate, so the caller can close its descriptor freely. Failing to get
    // one merely means the directory is not kept.
    int copy = calls.dup(descriptor);
    if (copy < 0)
        return;
    auto kept = std::make_shared<const UniqueFd>(copy);
    std::lock_guard lock(mutex_);
    // Evicts the entry with the smallest use stamp: with room for two, stamped 5 and 8, the one at
    // 5 goes and the newcomer gets 9. Capacity is at least 1 here, so the map is not empty and
    // begin() is valid.
    if (kept_.size() >= capacity_) {
        auto oldest = kept_.begin();
        for (auto it = kept_.begin(); it != kept_.end(); ++it)
            if (it->second.lastUse < oldest->second.lastUse)
                oldest = it;
        kept_.erase(oldest); // closes once no open in progress holds it
    }
    kept_.insert_or_assign(path.bytes(), Kept{std::move(kept), ++clock_});
}

std::size_t DirectoryDescriptorCache::size() const {
    std::lock_guard lock(mutex_);
    return kept_.size();
}

std::expected<UniqueFd, DirectoryReadError> openDirectory(const RawPath& path, SystemCalls& calls) {
    return openDirectory(path, calls, nullptr);
}

std::expected<UniqueFd, DirectoryReadError> openDirectory(const RawPath& path, SystemCalls& calls,
                                                          DirectoryDescriptorCache* cache) {
    if (!path.isAbsolute())
        return failure(EINVAL, "open");
    std::expected<const char*, std::errc> name = path.cString();
    if (!name)
        return failure(static_cast<int>(name.error()), "open");

    auto opened = [&]() -> std::expected<UniqueFd, DirectoryReadError> {
        std::optional<DirectoryDescriptorCache::Ancestor> ancestor;
        // Shorter paths go straight to the single whole-path call, which needs no ancestor.
        if (cache && path.bytes().size() >= DirectoryDescriptorCache::relativeFrom)
            ancestor = cache->nearest(path);
        if (ancestor)
            return walkComponents(ancestor->descriptor->get(),
                                  std::string_view(path.bytes()).substr(ancestor->length), calls);
        int fd = openWhole(*name, directoryFlags, calls);
        if (fd >= 0)
            return UniqueFd(fd);
        // Other errors are returned as they are; a refused link (ELOOP) in particular is not tried
        // again by walking.
        if (walkInstead(fd))
            return openDirectoryByComponents(path, calls);
        return failure(-fd, "open");
    }();
    if (opened && cache)
        cache->keep(path, opened->get(), calls);
    return opened;
}

std::expected<UniqueFd, DirectoryReadError> openDirectoryByComponents(const RawPath& path,
                                                                      SystemCalls& calls) {
    // Checked again here because callers can come directly, without passing through openDirectory.
    if (!path.isAbsolute() || path.containsNul())
        return failure(EINVAL, "open");
    int root = calls.openat(AT_FDCWD, "/", directoryFlags);
    if (root < 0)
        return failure(-root, "open /");
    UniqueFd top(root);
    if (path.components().empty())
        return top;
    // The leading slash yields an empty piece that the walk drops. `top` closes on return, which
    // is fine as the result is a descriptor of its own.
    return walkComponents(top.get(), path.bytes(), calls);
}

std::expected<UniqueFd, DirectoryReadError> openFile(const RawPath& path, int flags, SystemCalls& calls) {
    std::expected<const char*, std::errc> name = path.cString();
    if (!path.isAbsolute() || !name)
        return failure(EINVAL, "open");
    int fd = openWhole(*name, flags, calls);
    if (fd >= 0)
        return UniqueFd(fd);
    if (!walkInstead(fd))
        return failure(-fd, "open");

    // The fallback splits the path: the parent is walked as directories, and just the last
    // component is opened with the caller's flags.
    std::optional<RawPath> parent = path.parent();
    std::expected<UniqueFd, DirectoryReadError> folder =
        openDirectoryByComponents(parent.value_or(path), calls);
    if (!folder || !parent)
        return folder; // for "/" the folder is the object itself
    const std::string last(path.lastComponent());
    fd = calls.openat(folder->get(), last.c_str(), flags | O_NOFOLLOW);
    if (fd < 0)
        return failure(-fd, "openat");
    return UniqueFd(fd);
}

// Unlike the opens above, this follows links, and it yields nothing if the path cannot be
// resolved. realpath allocates the buffer, so it is released with free after the copy.
std::optional<RawPath> realPath(const RawPath& path) {
    std::expected<const char*, std::errc> name = path.cString();
    if (!name)
        return std::nullopt;
    std::unique_ptr<char, decltype(&std::free)> resolved(::realpath(*name, nullptr), &std::free);
    if (!resolved)
        return std::nullopt;
    return RawPath(std::string(resolved.get()));
}

// A nonempty HOME wins over the user database, even when it is then rejected for not being
// absolute.
std::optional<RawPath> homeFolder() {
    std::string path;
    if (const char* variable = std::getenv("HOME"); variable && *variable) {
        path = variable;
    } else {
        // sysconf gives -1 when there is no fixed limit, hence the fallback size.
        long size = ::sysconf(_SC_GETPW_R_SIZE_MAX);
        std::vector<char> buffer(size > 0 ? static_cast<size_t>(size) : 16384);
        passwd entry{};
        passwd* found = nullptr;
        // A user without an entry gives 0 with `found` null, so both are tested. pw_dir points
        // into `buffer` and must be copied before that goes away.
        if (::getpwuid_r(::getuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found &&
            found->pw_dir)
            path = found->pw_dir;
    }
    if (path.empty() || path.front() != '/')
        return std::nullopt;
    return RawPath(std::move(path));
}

// Tells the device of the object itself, not of a link's target. Asking for the type alone is
// enough, since statx fills in the device numbers whatever the mask.
std::optional<uint64_t> realDevice(const RawPath& path, SystemCalls& calls) {
    std::expected<const char*, std::errc> name = path.cString();
    if (!name)
        return std::nullopt;
    struct statx stx {};
    if (calls.statx(AT_FDCWD, *name, AT_SYMLINK_NOFOLLOW | AT_NO_AUTOMOUNT | AT_STATX_DONT_SYNC, STATX_TYPE,
                    stx) < 0)
        return std::nullopt;
    return statconv::device(stx);
}

} // namespace brevanto::PlatformIO
