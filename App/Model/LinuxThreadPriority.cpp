#include "Model/ThreadPriority.h"

#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace brevanto {

namespace {

// From linux/ioprio.h, which the C library does not wrap.
constexpr int ioprioWhoProcess = 1;
constexpr int ioprioClassBestEffort = 2;
constexpr int ioprioClassShift = 13;

} // namespace

void lowerThisThreadForBackgroundWork() {
    pid_t thread = static_cast<pid_t>(::syscall(SYS_gettid));
    // On Linux both act on the one thread a thread id names.
    (void)::setpriority(PRIO_PROCESS, static_cast<id_t>(thread), 10);
    (void)::syscall(SYS_ioprio_set, ioprioWhoProcess, thread,
                    (ioprioClassBestEffort << ioprioClassShift) | 7);
}

} // namespace brevanto
