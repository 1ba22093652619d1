#pragma once
// The processes and sockets of a Linux /proc. The root is an argument so that tests can
// stand captured trees in for the kernel's; the clocks and the tick rate are the running
// kernel's whatever the root.

#include "Scanner/ProcessDescriptors.h"
#include "StorageDomain/RawPath.h"
#include "SystemMonitor/ProcessSources.h"

#include <mutex>

namespace brevanto {

class LinuxProcessSources final : public ProcessSources {
public:
    explicit LinuxProcessSources(RawPath procRoot = RawPath("/proc"));

    std::vector<std::int32_t> processIDs() const override;
    /// stat, status and the "exe" link of /proc/<pid>.
    std::optional<ProcessFacts> process(std::int32_t pid) const override;
    /// The "0::" line of /proc/<pid>/cgroup.
    std::optional<std::string> controlGroup(std::int32_t pid) const override;
    /// The "socket:[N]" links of /proc/<pid>/fd, read without following them.
    std::vector<std::uint64_t> socketInodes(std::int32_t pid) const override;
    /// /proc/net/tcp and tcp6.
    std::vector<ListeningSocket> listeningSockets() const override;
    /// The "btime" of /proc/stat when first asked, or, where that cannot be read, the
    /// real-time clock less the time since boot at that moment.
    std::uint64_t bootMicroseconds() const override;
    /// _SC_CLK_TCK.
    std::uint64_t ticksPerSecond() const override;
    /// CLOCK_MONOTONIC.
    std::uint64_t monotonicNanoseconds() const override;

private:
    RawPath procRoot_;
    LinuxProcessDescriptors descriptors_;
    mutable std::once_flag bootOnce_;
    mutable std::uint64_t bootMicroseconds_ = 0;
};

} // namespace brevanto
