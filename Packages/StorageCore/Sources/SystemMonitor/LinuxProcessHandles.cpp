// Process handles are pidfds.

#include "SystemMonitor/ProcessHandles.h"

#include <cerrno>

// glibc 2.36 declares these without C linkage.
extern "C" {
#include <sys/pidfd.h>
}

namespace brevanto::ProcessHandles {

std::expected<UniqueFd, int> open(std::int32_t pid) {
    int handle = ::pidfd_open(pid, 0);
    if (handle < 0)
        return std::unexpected(errno);
    return UniqueFd(handle);
}

int signal(int handle, int signal) {
    return ::pidfd_send_signal(handle, signal, nullptr, 0) == 0 ? 0 : errno;
}

} // namespace brevanto::ProcessHandles
