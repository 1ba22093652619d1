// The processes of /proc: each numeric folder is one process; its owner is the owner
// of the folder and its executable the target of its "exe" link.

#include "CleanupEngine/ProtectedPathPolicy.h"
#include "CleanupEngine/RunningApplications.h"

#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace brevanto {

std::optional<std::set<std::string>> runningExecutableNames(const RawPath& procRoot, uid_t uid) {
    auto path = procRoot.cString();
    if (!path)
        return std::nullopt;
    DIR* dir = ::opendir(*path);
    if (!dir)
        return std::nullopt;
    std::set<std::string> names;
    const int dirfd = ::dirfd(dir);
    std::string link;
    char target[4096];
    for (errno = 0; const dirent* entry = ::readdir(dir); errno = 0) {
        std::string_view pid = entry->d_name;
        if (pid.empty() || pid.find_first_not_of("0123456789") != std::string_view::npos)
            continue;
        struct stat owner {};
        if (::fstatat(dirfd, entry->d_name, &owner, AT_SYMLINK_NOFOLLOW) != 0 || owner.st_uid != uid)
            continue;
        link.assign(pid).append("/exe");
        ssize_t length = ::readlinkat(dirfd, link.c_str(), target, sizeof target);
        if (length <= 0 || static_cast<size_t>(length) >= sizeof target)
            continue;
        std::string_view executable(target, static_cast<size_t>(length));
        constexpr std::string_view deleted = " (deleted)"; // an executable replaced since it started
        if (executable.ends_with(deleted))
            executable.remove_suffix(deleted.size());
        const RawPath executablePath(executable);
        std::string_view name = executablePath.lastComponent();
        if (!name.empty() && name != "/")
            names.insert(ProtectedPathPolicy::fold(name));
    }
    bool failed = errno != 0;
    ::closedir(dir);
    if (failed)
        return std::nullopt;
    return names;
}

} // namespace brevanto
