#pragma once
// What the kernel tells under /proc about processes and their open descriptors, one
// virtual each, so that tests can make a process end, refuse its descriptor list or
// hold a made-up deleted file without privileges.
//
// Nothing here may wait on the file system a descriptor's file lies on: a FUSE or
// network server that stopped answering would hold the caller for as long as it does.
// Links and fdinfo are the kernel's own memory; a file's figures come from statx with
// AT_STATX_DONT_SYNC, which answers from what the kernel already has.

#include "Scanner/MountEntry.h"
#include "Scanner/SystemCalls.h"
#include "StorageDomain/RawPath.h"

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <sys/types.h>
#include <vector>

namespace brevanto {

struct ProcessInfo {
    /// The effective user, from the "Uid:" line of status.
    std::uint32_t effectiveUserID = 0;
    /// comm, made valid UTF-8.
    std::string command{};

    bool operator==(const ProcessInfo&) const = default;
};

/// The file an open descriptor refers to, stat'ed through the descriptor's link.
struct DescriptorFile {
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
    mode_t mode = 0;
    std::uint64_t linkCount = 0;
    std::int64_t sizeBytes = 0;
    std::int64_t blocks = 0; // of 512 bytes
    /// statfs's f_type of the file's file system where a reader knows it, else 0. The
    /// /proc reader leaves it 0 and gives `mountID`: statfs asks the file system itself.
    long fileSystemType = 0;
    /// What the descriptor's link reads ("/tmp/x (deleted)"), raw bytes.
    std::string linkTarget{};
    /// The mount the file was opened through (fdinfo's "mnt_id"), to be looked up in the
    /// holding process's `mounts`; absent where not known.
    std::optional<std::uint64_t> mountID{};

    bool operator==(const DescriptorFile&) const = default;
};

/// A deleted file that a process maps into memory, as its maps list it: a mapping keeps
/// the file, and its space, after the descriptor it was made through has closed.
struct MappedFile {
    /// The device and inode maps gives.
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
    /// The mapped path, " (deleted)" left off, raw bytes.
    std::string path{};
    /// The first mapping's address range ("7f3a..-7f3b.."), its link's name in map_files.
    std::string range{};

    bool operator==(const MappedFile&) const = default;
};

class ProcessDescriptors {
public:
    virtual ~ProcessDescriptors() = default;

    /// The numeric entries of /proc in its order, or the error number of listing it.
    virtual std::expected<std::vector<std::int32_t>, int> processIDs() const = 0;
    /// Absent when the process has ended or its status cannot be read.
    virtual std::optional<ProcessInfo> process(std::int32_t pid) const = 0;
    /// The process's open descriptor numbers in ascending order, or the error number of
    /// listing its fd/ folder (ENOENT or ESRCH when it has ended).
    virtual std::expected<std::vector<std::int32_t>, int> descriptors(std::int32_t pid) const = 0;
    /// Absent when the descriptor has been closed or cannot be stat'ed.
    virtual std::optional<DescriptorFile> descriptor(std::int32_t pid, std::int32_t fd) const = 0;
    /// What the descriptor's link reads ("socket:[4217]", "/tmp/x (deleted)"), raw bytes,
    /// without looking at the file it names, so that a file on a hung network or FUSE
    /// mount cannot hold the caller up; absent when the descriptor has been closed or the
    /// link cannot be read. By default `descriptor`'s `linkTarget`.
    virtual std::optional<std::string> linkTarget(std::int32_t pid, std::int32_t fd) const;
    /// The mounts the process sees (its mountinfo), in which a descriptor's `mountID` names
    /// its file system; absent when they cannot be read, and by default.
    virtual std::optional<std::vector<MountEntry>> mounts(std::int32_t pid) const;

    /// The deleted files the process maps, each once, in the order of its maps; none when
    /// they cannot be read, and by default.
    virtual std::vector<MappedFile> deletedMappings(std::int32_t pid) const;
    /// A mapped file stat'ed through its map_files link. Only a process with
    /// CAP_SYS_ADMIN (or CAP_CHECKPOINT_RESTORE) may follow those links: absent otherwise,
    /// when the mapping has gone, and by default.
    virtual std::optional<DescriptorFile> mappedFile(std::int32_t pid, const MappedFile& mapping) const;
    /// What the process's exe link reads ("/usr/bin/x (deleted)"), without looking at the
    /// file; absent for kernel threads, processes gone or closed to this one, and by default.
    virtual std::optional<std::string> programLink(std::int32_t pid) const;
    /// The program file stat'ed through the exe link; absent as above.
    virtual std::optional<DescriptorFile> program(std::int32_t pid) const;
    /// The device of the kernel's own memory files (memfd, System V shared memory, shared
    /// anonymous mappings), which no mount list shows; absent when unknown, and by default.
    virtual std::optional<std::uint64_t> kernelMemoryDevice() const;
};

/// The running kernel's /proc, or a fixture tree standing in for it. The status calls on
/// a descriptor's link go through `calls`.
class LinuxProcessDescriptors final : public ProcessDescriptors {
public:
    explicit LinuxProcessDescriptors(RawPath procRoot = RawPath("/proc"),
                                     SystemCalls& calls = SystemCalls::real())
        : procRoot_(std::move(procRoot))
        , calls_(&calls) {}

    std::expected<std::vector<std::int32_t>, int> processIDs() const override;
    std::optional<ProcessInfo> process(std::int32_t pid) const override;
    std::expected<std::vector<std::int32_t>, int> descriptors(std::int32_t pid) const override;
    std::optional<DescriptorFile> descriptor(std::int32_t pid, std::int32_t fd) const override;
    std::optional<std::string> linkTarget(std::int32_t pid, std::int32_t fd) const override;
    std::optional<std::vector<MountEntry>> mounts(std::int32_t pid) const override;
    std::vector<MappedFile> deletedMappings(std::int32_t pid) const override;
    std::optional<DescriptorFile> mappedFile(std::int32_t pid, const MappedFile& mapping) const override;
    std::optional<std::string> programLink(std::int32_t pid) const override;
    std::optional<DescriptorFile> program(std::int32_t pid) const override;
    /// The device of a memfd this process makes once, the first time it is asked.
    std::optional<std::uint64_t> kernelMemoryDevice() const override;

    /// The program the process runs, from its "exe" link, with the " (deleted)" the kernel
    /// adds once that file was replaced or removed left off; absent for kernel threads,
    /// zombies, processes gone and processes whose link may not be read.
    std::optional<RawPath> executable(std::int32_t pid) const;
    /// The same, or the error number of reading the link: ENOENT for kernel threads,
    /// zombies and processes gone, EACCES or EPERM where this process may not look into
    /// that one.
    std::expected<RawPath, int> executableOrError(std::int32_t pid) const;

private:
    /// The file a /proc link leads to, stat'ed through it without syncing.
    std::optional<DescriptorFile> fileThrough(const std::string& link) const;

    RawPath procRoot_;
    SystemCalls* calls_;
};

} // namespace brevanto
