#pragma once
// Deleted files that the user's own processes still hold, found by walking /proc: every
// descriptor whose link the kernel marks " (deleted)" and that refers to a regular file
// with no link left, every such file a process maps into memory (its maps), and the
// program a process runs when that file is gone (its exe), on a file system that stores
// on a disk. Each file is reported once, with its size and every process that holds it
// and how. Needs no tool and no privileges; other users' processes are not looked at,
// and a mapped file's size is known only where this process may follow map_files links
// (with CAP_SYS_ADMIN) or another holder shows it. Never waits on a file system that
// stopped answering: files that still have a name are not stat'ed.

#include "Scanner/ProcessDescriptors.h"
#include "StorageDomain/Date.h"
#include "StorageDomain/UnlinkedOpenFile.h"

#include <cstdint>
#include <memory>

namespace brevanto {

class OpenFileDescriptorInspector {
public:
    /// The running process's own user and the usual cap.
    OpenFileDescriptorInspector();
    OpenFileDescriptorInspector(std::uint32_t userID, std::int64_t maxProcesses,
                                std::shared_ptr<const ProcessDescriptors> processes)
        : userID(userID)
        , maxProcesses(maxProcesses)
        , processes_(std::move(processes)) {}

    static constexpr std::int64_t standardMaxProcesses = 8192;

    /// Never fails; what could not be read is skipped, counted or named in the problem.
    UnlinkedOpenFileReport inspect(Date now) const;

    std::uint32_t userID;
    std::int64_t maxProcesses;

private:
    std::shared_ptr<const ProcessDescriptors> processes_;
};

} // namespace brevanto
