// The processes of /proc, read by descriptor relative to the listed folder.

#include "CleanupEngine/ProcessListing.h"
#include "CleanupEngine/ProtectedPathPolicy.h"
#include "CleanupEngine/RunningApplications.h"

#include <cerrno>
#include <charconv>
#include <dirent.h>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace brevanto {

std::optional<ProcessSnapshot> ProcProcessListing::runningProcesses() const {
    // An absent result means that /proc could not be listed, which callers must not take for an
    // empty list of processes.
    std::optional<std::vector<OwnedProcess>> owned = ownedProcesses();
    if (!owned)
        return std::nullopt;
    ProcessSnapshot snapshot;
    snapshot.all.reserve(owned->size());
    for (OwnedProcess& listed : *owned)
        snapshot.all.push_back(std::move(listed.process));
    return snapshot;
}

std::optional<std::vector<ProcProcessListing::OwnedProcess>> ProcProcessListing::ownedProcesses() const {
    auto path = procRoot_.cString();
    if (!path)
        return std::nullopt;
    DIR* dir = ::opendir(*path);
    if (!dir)
        return std::nullopt;
    std::vector<OwnedProcess> listed;
    // The number is borrowed from the stream: closedir closes it, so it must not be closed
    // separately or used afterwards.
    const int dirfd = ::dirfd(dir);
    std::string link;
    char target[4096];
    // readdir returns null both at the end and on failure, and only errno tells them apart. The
    // reset in the loop's step also runs after each continue, so an error left by fstatat or
    // readlinkat is not taken for a failed listing.
    for (errno = 0; const dirent* entry = ::readdir(dir); errno = 0) {
        std::string_view name = entry->d_name;
        std::int32_t pid = 0;
        auto [end, error] = std::from_chars(name.data(), name.data() + name.size(), pid);
        // The digit test refuses "-1", which from_chars would accept; the error test refuses
        // numbers too large for 32 bits.
        if (name.empty() || name.find_first_not_of("0123456789") != std::string_view::npos ||
            error != std::errc() || end != name.data() + name.size())
            continue;
        struct stat owner {};
        // A process may end between the listing and this read; it is skipped and the rest still
        // counts.
        if (::fstatat(dirfd, entry->d_name, &owner, AT_SYMLINK_NOFOLLOW) != 0)
            continue;
        link.assign(name).append("/exe");
        ssize_t length = ::readlinkat(dirfd, link.c_str(), target, sizeof target);
        // readlinkat adds no terminator and cuts a long target silently, so a result that fills
        // all 4096 bytes may be incomplete and is dropped. Kernel threads, which have no
        // executable, drop out here too.
        if (length <= 0 || static_cast<size_t>(length) >= sizeof target)
            continue;
        std::string_view executable(target, static_cast<size_t>(length));
        constexpr std::string_view deleted = " (deleted)"; // an executable replaced since it started
        if (executable.ends_with(deleted))
            executable.remove_suffix(deleted.size());
        listed.push_back(OwnedProcess{RunningProcess{pid, RawPath(executable)}, owner.st_uid});
    }
    // Kept before closedir, which may change errno.
    bool failed = errno != 0;
    ::closedir(dir);
    if (failed)
        return std::nullopt;
    return listed;
}

std::optional<std::set<std::string>> runningExecutableNames(const RawPath& procRoot, uid_t uid) {
    std::optional<std::vector<ProcProcessListing::OwnedProcess>> listed =
        ProcProcessListing(procRoot).ownedProcesses();
    if (!listed)
        return std::nullopt;
    std::set<std::string> names;
    // Several processes of one program leave a single folded name in the set.
    for (const auto& [process, ownerID] : *listed) {
        std::string_view name = process.executablePath.lastComponent();
        if (ownerID == uid && !name.empty() && name != "/")
            names.insert(ProtectedPathPolicy::fold(name));
    }
    return names;
}

} // namespace brevanto
