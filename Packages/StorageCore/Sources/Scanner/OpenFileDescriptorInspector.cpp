#include "Scanner/OpenFileDescriptorInspector.h"

#include "Scanner/MemoryFileSystems.h"
#include "Scanner/StatConversions.h"
#include "Scanner/TextRepair.h"

#include <algorithm>
#include <cerrno>
#include <map>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

namespace brevanto {

namespace {

constexpr std::string_view deletedSuffix = " (deleted)";

// Memory-only files (memfd, shared memory, tmpfs) have no link either, but no disk holds
// them. The mount the file was opened through names its file system; a mount the
// process's table does not list is the kernel's own (memfd's, System V shared memory's,
// with an anonymous device of major 0), or one detached since, whose block device still
// holds the space.
bool heldInMemory(const DescriptorFile& file, const std::optional<std::vector<MountEntry>>& mounts) {
    if (file.mountID && mounts)
        for (const MountEntry& mount : *mounts)
            if (mount.mountID == file.mountID)
                return isMemoryOnlyFileSystem(std::string_view(mount.filesystemType));
    if (file.fileSystemType != 0)
        return isMemoryOnlyFileSystem(file.fileSystemType);
    return major(static_cast<dev_t>(file.device)) == 0;
}

} // namespace

OpenFileDescriptorInspector::OpenFileDescriptorInspector()
    : OpenFileDescriptorInspector(::geteuid(), standardMaxProcesses,
                                  std::make_shared<LinuxProcessDescriptors>()) {}

UnlinkedOpenFileReport OpenFileDescriptorInspector::inspect(Date now) const {
    UnlinkedOpenFileReport report;
    report.observedAt = now;
    std::expected<std::vector<std::int32_t>, int> ids = processes_->processIDs();
    if (!ids || ids->empty()) {
        report.problem = "The process list could not be read.";
        return report;
    }
    std::int64_t limit = std::max<std::int64_t>(0, maxProcesses);
    if (limit < static_cast<std::int64_t>(ids->size())) {
        report.problem = "Only the first " + std::to_string(limit) + " processes were inspected.";
        ids->resize(static_cast<size_t>(limit));
    }

    // Keyed by device and inode; the first descriptor seen fixes a file's figures.
    std::map<std::pair<std::uint64_t, std::uint64_t>, UnlinkedOpenFile> files;
    for (std::int32_t pid : *ids) {
        if (pid <= 0)
            continue;
        std::optional<ProcessInfo> info = processes_->process(pid);
        if (!info || info->effectiveUserID != userID)
            continue;
        ++report.processesInspected;
        std::expected<std::vector<std::int32_t>, int> descriptors = processes_->descriptors(pid);
        if (!descriptors) {
            // A process that ended meanwhile has nothing open; anything else is a refusal.
            if (descriptors.error() != ENOENT && descriptors.error() != ESRCH)
                ++report.processesRefused;
            continue;
        }
        // Read once per process, and only for a process that holds a deleted file.
        std::optional<std::optional<std::vector<MountEntry>>> mounts;
        for (std::int32_t fd : *descriptors) {
            // The link first: only a file whose name is gone is looked at any further, so
            // that the files of a file system that stopped answering are never asked.
            std::optional<std::string> link = processes_->linkTarget(pid, fd);
            if (!link || !link->ends_with(deletedSuffix))
                continue;
            std::optional<DescriptorFile> file = processes_->descriptor(pid, fd);
            if (!file || !S_ISREG(file->mode) || file->linkCount != 0)
                continue;
            if (!mounts)
                mounts = processes_->mounts(pid);
            if (heldInMemory(*file, *mounts))
                continue;
            auto [it, added] = files.try_emplace({file->device, file->inode});
            UnlinkedOpenFile& entry = it->second;
            if (added) {
                entry.device = file->device;
                entry.inode = file->inode;
                if (file->sizeBytes >= 0)
                    entry.logicalBytes = file->sizeBytes;
                if (file->blocks >= 0)
                    entry.allocatedBytes =
                        statconv::bytesFromBlocks(static_cast<std::uint64_t>(file->blocks));
                std::string_view path = file->linkTarget;
                if (path.ends_with(deletedSuffix))
                    path.remove_suffix(deletedSuffix.size());
                if (!path.empty())
                    entry.displayPath = repairedUTF8(path);
                entry.source = MeasurementSource::processDescriptors;
            }
            auto holder = std::ranges::find(entry.holders, pid, &UnlinkedOpenFile::Holder::pid);
            if (holder != entry.holders.end())
                holder->descriptors.push_back(fd);
            else
                entry.holders.push_back(UnlinkedOpenFile::Holder{pid, info->command, {fd}});
        }
    }
    if (report.processesRefused > 0 && !report.problem)
        report.problem = std::to_string(report.processesRefused) +
                         " of your processes did not allow their open files to be listed; results may be "
                         "incomplete.";

    for (auto& [identity, file] : files)
        report.files.push_back(std::move(file));
    std::ranges::stable_sort(report.files, [](const UnlinkedOpenFile& a, const UnlinkedOpenFile& b) {
        std::int64_t left = a.allocatedBytes.value_or(-1), right = b.allocatedBytes.value_or(-1);
        if (left != right)
            return left > right;
        return a.id() > b.id();
    });
    return report;
}

} // namespace brevanto
