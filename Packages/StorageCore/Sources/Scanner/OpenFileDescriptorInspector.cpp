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

// A mapped file or a program has no mount identifier, only its device. A mount with that
// device names its file system; the kernel's own memory files lie on a device of their
// own that no mount shows. Any other device no mount shows is a disk's: a subvolume of a
// btrfs (each has a device of its own, the mount list gives the file system's), or a
// mount detached since.
const MountEntry* mountOfDevice(std::uint64_t device, const std::optional<std::vector<MountEntry>>& mounts) {
    if (mounts)
        for (const MountEntry& mount : *mounts)
            if (mount.deviceID == device)
                return &mount;
    return nullptr;
}

bool deviceInMemory(std::uint64_t device, const std::optional<std::vector<MountEntry>>& mounts,
                    std::optional<std::uint64_t> kernelMemory) {
    if (const MountEntry* mount = mountOfDevice(device, mounts))
        return isMemoryOnlyFileSystem(std::string_view(mount->filesystemType));
    return kernelMemory && device == *kernelMemory;
}

/// How a process holds a deleted file.
enum class Hold { descriptor, mapping, program };

std::string_view withoutDeleted(std::string_view path) {
    if (path.ends_with(deletedSuffix))
        path.remove_suffix(deletedSuffix.size());
    return path;
}

/// How well a holder knows which file it holds: by its device and inode (a stat of the
/// file, or a mapping on any file system but btrfs), or by its inode and path alone (a
/// mapping on btrfs that could not be stat'ed: maps gives the file system's device, not
/// the subvolume's, and inode numbers repeat from subvolume to subvolume).
enum class Known { exactly, byName };

/// The deleted files found so far, each once with its holders; a file known by name only
/// is the one of the same inode and path where one is known already.
class DeletedFiles {
public:
    using Identity = std::pair<std::uint64_t, std::uint64_t>;
    struct Process {
        std::int32_t pid;
        const std::string& command;
    };

    /// The first holder with figures fixes the file's.
    void hold(Process process, Identity identity, Known known, const std::optional<DescriptorFile>& figures,
              std::string_view path, Hold how, std::int32_t fd = -1) {
        UnlinkedOpenFile& file = find(identity, known, path);
        if (figures && !file.logicalBytes && !file.allocatedBytes) {
            if (figures->sizeBytes >= 0)
                file.logicalBytes = figures->sizeBytes;
            if (figures->blocks >= 0)
                file.allocatedBytes = statconv::bytesFromBlocks(static_cast<std::uint64_t>(figures->blocks));
        }
        auto holder = std::ranges::find(file.holders, process.pid, &UnlinkedOpenFile::Holder::pid);
        if (holder == file.holders.end()) {
            file.holders.push_back(UnlinkedOpenFile::Holder{process.pid, process.command, {}});
            holder = std::prev(file.holders.end());
        }
        switch (how) {
        case Hold::descriptor:
            holder->descriptors.push_back(fd);
            break;
        case Hold::mapping:
            holder->memoryMapped = true;
            break;
        case Hold::program:
            holder->runningProgram = true;
            break;
        }
    }

    std::vector<UnlinkedOpenFile> take() {
        std::vector<UnlinkedOpenFile> files;
        files.reserve(entries_.size());
        for (Entry& entry : entries_)
            files.push_back(std::move(entry.file));
        return files;
    }

private:
    struct Entry {
        UnlinkedOpenFile file;
        Known known = Known::exactly;
    };
    using Name = std::pair<std::uint64_t, std::string>;

    UnlinkedOpenFile& find(Identity identity, Known known, std::string_view path) {
        Name name{identity.second, std::string(path)};
        auto named = byName_.find(name);
        if (known == Known::byName) {
            if (named != byName_.end())
                return entries_[named->second].file;
        } else if (auto it = byIdentity_.find(identity); it != byIdentity_.end()) {
            return entries_[it->second].file;
        } else if (named != byName_.end() && entries_[named->second].known == Known::byName) {
            // Known by a mapping's name alone so far: from now on by the file's identity.
            Entry& entry = entries_[named->second];
            entry.file.device = identity.first;
            entry.known = Known::exactly;
            byIdentity_.emplace(identity, named->second);
            return entry.file;
        }
        Entry entry;
        entry.known = known;
        entry.file.device = identity.first;
        entry.file.inode = identity.second;
        if (!path.empty())
            entry.file.displayPath = repairedUTF8(path);
        entry.file.source = MeasurementSource::processDescriptors;
        entries_.push_back(std::move(entry));
        if (known == Known::exactly)
            byIdentity_.emplace(identity, entries_.size() - 1);
        byName_.try_emplace(std::move(name), entries_.size() - 1);
        return entries_.back().file;
    }

    std::vector<Entry> entries_;
    std::map<Identity, std::size_t> byIdentity_;
    std::map<Name, std::size_t> byName_;
};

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

    DeletedFiles files;
    const std::optional<std::uint64_t> kernelMemory = processes_->kernelMemoryDevice();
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
            files.hold({pid, info->command}, {file->device, file->inode}, Known::exactly, file,
                       withoutDeleted(file->linkTarget), Hold::descriptor, fd);
        }

        // The program it runs, deleted or replaced since it started ("txt" to lsof).
        std::optional<std::pair<std::uint64_t, std::uint64_t>> programFile;
        if (std::optional<std::string> link = processes_->programLink(pid);
            link && link->ends_with(deletedSuffix))
            if (std::optional<DescriptorFile> file = processes_->program(pid);
                file && S_ISREG(file->mode) && file->linkCount == 0) {
                programFile = {file->device, file->inode};
                if (!mounts)
                    mounts = processes_->mounts(pid);
                if (!deviceInMemory(file->device, *mounts, kernelMemory))
                    files.hold({pid, info->command}, {file->device, file->inode}, Known::exactly, file,
                               withoutDeleted(file->linkTarget), Hold::program);
            }

        // Files it maps and no longer has open ("DEL" to lsof); the program's own text
        // among them is the program.
        for (const MappedFile& mapping : processes_->deletedMappings(pid)) {
            if (programFile && *programFile == std::pair{mapping.device, mapping.inode})
                continue;
            std::optional<DescriptorFile> file = processes_->mappedFile(pid, mapping);
            // Where the link may be followed, the file itself says what it is; the name
            // alone could be one that ends in " (deleted)".
            if (file && (!S_ISREG(file->mode) || file->linkCount != 0))
                continue;
            if (!mounts)
                mounts = processes_->mounts(pid);
            if (deviceInMemory(mapping.device, *mounts, kernelMemory))
                continue;
            // Through the link, its own device; maps gives the file system's, which on
            // btrfs is not the subvolume's that a descriptor of the file shows.
            const MountEntry* mount = mountOfDevice(mapping.device, *mounts);
            if (file)
                files.hold({pid, info->command}, {file->device, file->inode}, Known::exactly, file,
                           mapping.path, Hold::mapping);
            else
                files.hold({pid, info->command}, {mapping.device, mapping.inode},
                           mount && mount->filesystemType == "btrfs" ? Known::byName : Known::exactly,
                           std::nullopt, mapping.path, Hold::mapping);
        }
    }
    if (report.processesRefused > 0 && !report.problem)
        report.problem = std::to_string(report.processesRefused) +
                         " of your processes did not allow their open files to be listed; results may be "
                         "incomplete.";

    report.files = files.take();
    std::ranges::stable_sort(report.files, [](const UnlinkedOpenFile& a, const UnlinkedOpenFile& b) {
        std::int64_t left = a.allocatedBytes.value_or(-1), right = b.allocatedBytes.value_or(-1);
        if (left != right)
            return left > right;
        return a.id() > b.id();
    });
    return report;
}

} // namespace brevanto
