/*
 * Answers two questions through system calls, with no state kept between them: what one path is,
 * and how many processors the process may use.
 */
#include "Scanner/EngineIO.h"

#include <cerrno>
#include <sched.h>
#include <sys/stat.h>
#include <unistd.h>

namespace brevanto::EngineIO {

std::expected<PathStatus, int> statWithoutFollowing(const RawPath& path) {
    auto cPath = path.cString();
    // A path that cString refuses never reaches lstat; its error goes out as an int, just as errno
    // does.
    if (!cPath)
        return std::unexpected(static_cast<int>(cPath.error()));
    struct stat status {};
    if (::lstat(*cPath, &status) != 0)
        return std::unexpected(errno);
    PathStatus result;
    result.isDirectory = S_ISDIR(status.st_mode);
    result.identity =
        FileIdentity{static_cast<std::uint64_t>(status.st_dev), static_cast<std::uint64_t>(status.st_ino)};
    result.modificationTime = static_cast<double>(status.st_mtim.tv_sec) +
                              static_cast<double>(status.st_mtim.tv_nsec) / 1'000'000'000.0;
    return result;
}

int activeProcessorCount() {
    cpu_set_t set;
    CPU_ZERO(&set);
    // The affinity mask comes first: pinned to 2 of 8 processors, the process gets 2, where the
    // online count would say 8.
    if (sched_getaffinity(0, sizeof(set), &set) == 0) {
        int count = CPU_COUNT(&set);
        if (count > 0)
            return count;
    }
    long online = sysconf(_SC_NPROCESSORS_ONLN);
    return online > 0 ? static_cast<int>(online) : 1;
}

} // namespace brevanto::EngineIO
