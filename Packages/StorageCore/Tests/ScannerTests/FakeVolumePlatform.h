#pragma once
// A volume platform for tests: the mount list and statvfs answers are injected, a path
// can be made to hang in statvfs until released, and sysfs and /dev are a fixture tree.
// A hanging path asked within a limit answers nothing once the limit has passed, and is
// then held, answering nothing at once without being asked, until it is released, as the
// real platform holds a mount that left its question behind. lstat and realpath stay
// real unless a status is injected for a path.

#include "Scanner/MountEntry.h"
#include "Scanner/VolumePlatform.h"
#include "TestSupport/TempTree.h"

#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <fcntl.h>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <spawn.h>
#include <string>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace brevanto::test {

class FakeVolumePlatform : public LinuxVolumePlatform {
public:
    explicit FakeVolumePlatform(RawPath sysRoot = RawPath("/nonexistent/sys"),
                                RawPath devRoot = RawPath("/nonexistent/dev"),
                                RawPath mountInfo = RawPath("/nonexistent/mountinfo"))
        : LinuxVolumePlatform(std::move(sysRoot), std::move(devRoot), std::move(mountInfo)) {}

    // Set up before the platform is used; read from helper threads afterwards.
    std::vector<MountEntry> entries;
    /// The mount list is read from the mountinfo file given at construction, with the
    /// real reading's choice of which mounts to ask for figures, instead of `entries`.
    bool readsMountInfo = false;
    std::map<std::string, std::expected<FileSystemFigures, int>> figures;
    std::set<std::string> hanging;
    std::map<std::string, PathStatus> statuses;
    /// Mount paths whose look at paths (`statusesWithin`) hangs until released.
    std::set<std::string> statusHanging;

    std::vector<MountEntry> mountEntries() const override {
        return readsMountInfo ? LinuxVolumePlatform::mountEntries() : entries;
    }

    std::expected<FileSystemFigures, int> statistics(const RawPath& path) const override {
        std::unique_lock lock(mutex_);
        asked_.push_back(path.bytes());
        if (hanging.contains(path.bytes())) {
            ++hung_;
            changed_.notify_all();
            changed_.wait(lock, [&] { return released_; });
            --hung_;
            changed_.notify_all();
        }
        if (auto found = figures.find(path.bytes()); found != figures.end())
            return found->second;
        return std::unexpected(ENOENT);
    }

    std::optional<std::expected<FileSystemFigures, int>>
    statisticsWithin(const RawPath& path, std::chrono::milliseconds limit) const override {
        if (!answersWithin(path.bytes(), hanging.contains(path.bytes()), limit))
            return std::nullopt;
        if (auto found = figures.find(path.bytes()); found != figures.end())
            return found->second;
        return std::unexpected(ENOENT);
    }

    /// Each path's `status`; a mount whose path is in `statusHanging` answers as a
    /// hanging path does in `statisticsWithin`.
    std::optional<std::vector<std::expected<PathStatus, int>>>
    statusesWithin(const RawPath& mountPath, const std::vector<RawPath>& paths,
                   std::chrono::milliseconds limit) const override {
        if (!answersWithin("status:" + mountPath.bytes(), statusHanging.contains(mountPath.bytes()), limit))
            return std::nullopt;
        return VolumePlatform::statusesWithin(mountPath, paths, limit);
    }

    std::expected<PathStatus, int> status(const RawPath& path) const override {
        if (auto found = statuses.find(path.bytes()); found != statuses.end())
            return found->second;
        return LinuxVolumePlatform::status(path);
    }

    /// Every path statvfs was asked for, in order, and "status:" and the mount path of
    /// every look at paths.
    std::vector<std::string> asked() const {
        std::lock_guard lock(mutex_);
        return asked_;
    }
    /// Lets every hanging call return and waits until they have; nothing is held after.
    void release() const {
        std::unique_lock lock(mutex_);
        released_ = true;
        held_.clear();
        changed_.notify_all();
        changed_.wait(lock, [&] { return hung_ == 0; });
    }
    /// Waits until `count` calls hang at once.
    void waitForHanging(int count) const {
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [&] { return hung_ >= count; });
    }

private:
    /// Records the question `key`; one that `hangs` waits for a release for at most
    /// `limit`. False, leaving the key held until the release, when it did not come; false
    /// at once, unasked, while the key is held.
    bool answersWithin(const std::string& key, bool hangs, std::chrono::milliseconds limit) const {
        std::unique_lock lock(mutex_);
        if (held_.contains(key))
            return false;
        asked_.push_back(key);
        if (!hangs || released_)
            return true;
        ++hung_;
        changed_.notify_all();
        bool answered = changed_.wait_for(lock, limit, [&] { return released_; });
        --hung_;
        changed_.notify_all();
        if (!answered)
            held_.insert(key);
        return answered;
    }

    mutable std::mutex mutex_;
    mutable std::condition_variable changed_;
    mutable std::vector<std::string> asked_; // guarded by mutex_
    mutable std::set<std::string> held_;     // guarded by mutex_
    mutable int hung_ = 0;                   // guarded by mutex_
    mutable bool released_ = false;          // guarded by mutex_
};

inline FileSystemFigures figures(uint64_t fragmentSize, uint64_t total, uint64_t free, uint64_t available,
                                 uint64_t inodes = 0, uint64_t freeInodes = 0) {
    return FileSystemFigures{fragmentSize, total, free, available, inodes, freeInodes};
}

struct MountSpec {
    const char* path;
    const char* type;
    const char* node = "none";
    uint64_t device = 0;
    uint32_t flags = MountFlags::local;
    std::optional<FileSystemFigures> figures = std::nullopt;
    const char* root = "/";
};

inline MountEntry mountEntry(const MountSpec& spec) {
    MountEntry entry;
    entry.mountPath = RawPath(spec.path);
    entry.filesystemType = spec.type;
    entry.deviceNode = spec.node;
    entry.deviceID = spec.device;
    entry.flags = spec.flags;
    entry.mountRoot = RawPath(spec.root);
    if (spec.figures) {
        entry.blockSize = static_cast<int64_t>(spec.figures->fragmentSize);
        entry.totalBlocks = spec.figures->totalBlocks;
        entry.freeBlocks = spec.figures->freeBlocks;
        entry.availableBlocks = spec.figures->availableBlocks;
    }
    return entry;
}

/// A fixture sysfs ("sys") and /dev ("dev") in the tree:
///   sda (SATA, fixed): sda1 (8:1, by-uuid 1111-aaaa), sda2 (8:2, under dm-crypt)
///   sdb (USB, removable): sdb1 (8:17, by-uuid ABCD-1234, by-label "My Stick")
///   dm-0 (254:0): dm-crypt over sda2;  dm-1 (254:1): LVM over dm-0, by-uuid 2222-bbbb,
///   also reached as /dev/mapper/vg-home
///   loop0 (7:0): an attached image file
inline void makeDeviceTree(const TempTree& tree) {
    const std::string sata = "sys/devices/pci0000:00/0000:00:17.0/ata1/host0/target0:0:0/0:0:0:0/block/sda";
    const std::string usb =
        "sys/devices/pci0000:00/0000:00:14.0/usb2/2-1/2-1:1.0/host6/target6:0:0/6:0:0:0/block/sdb";
    const std::string dm0 = "sys/devices/virtual/block/dm-0";
    const std::string dm1 = "sys/devices/virtual/block/dm-1";
    const std::string loop0 = "sys/devices/virtual/block/loop0";
    tree.writeFile(sata + "/removable", "0\n");
    tree.writeFile(sata + "/sda1/partition", "1\n");
    tree.writeFile(sata + "/sda2/partition", "2\n");
    tree.writeFile(usb + "/removable", "1\n");
    tree.writeFile(usb + "/sdb1/partition", "1\n");
    tree.writeFile(dm0 + "/removable", "0\n");
    tree.writeFile(dm0 + "/dm/uuid", "CRYPT-LUKS2-0123456789abcdef-cryptroot\n");
    tree.makeSymlink(dm0 + "/slaves/sda2", "../../../../" + sata.substr(12) + "/sda2");
    tree.writeFile(dm1 + "/removable", "0\n");
    tree.writeFile(dm1 + "/dm/uuid", "LVM-abcdef\n");
    tree.makeSymlink(dm1 + "/slaves/dm-0", "../../dm-0");
    tree.writeFile(loop0 + "/removable", "0\n");
    tree.writeFile(loop0 + "/loop/backing_file", "/var/lib/images/disk.img\n");

    struct Node {
        const char* name;
        const char* numbers;
        std::string directory;
    };
    const Node nodes[] = {
        {"sda", "8:0", sata},   {"sda1", "8:1", sata + "/sda1"}, {"sda2", "8:2", sata + "/sda2"},
        {"sdb", "8:16", usb},   {"sdb1", "8:17", usb + "/sdb1"}, {"dm-0", "254:0", dm0},
        {"dm-1", "254:1", dm1}, {"loop0", "7:0", loop0},
    };
    for (const Node& node : nodes) {
        std::string below = "../../" + node.directory.substr(4); // from sys/class/block or sys/dev/block
        tree.makeSymlink(std::string("sys/class/block/") + node.name, below);
        tree.makeSymlink(std::string("sys/dev/block/") + node.numbers, below);
        tree.writeFile(std::string("dev/") + node.name);
    }
    tree.makeSymlink("dev/disk/by-uuid/1111-aaaa", "../../sda1");
    tree.makeSymlink("dev/disk/by-uuid/ABCD-1234", "../../sdb1");
    tree.makeSymlink("dev/disk/by-uuid/2222-bbbb", "../../dm-1");
    tree.makeSymlink("dev/disk/by-label/My\\x20Stick", "../../sdb1");
    tree.makeSymlink("dev/mapper/vg-home", "../dm-1");
}

/// The standard output of a tool run with an argument vector (no shell); absent when
/// it cannot be started or fails.
inline std::optional<std::string> runTool(std::vector<std::string> arguments) {
    std::vector<char*> argv;
    for (std::string& argument : arguments)
        argv.push_back(argument.data());
    argv.push_back(nullptr);
    int pipeFds[2];
    if (::pipe2(pipeFds, O_CLOEXEC) != 0)
        return std::nullopt;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipeFds[1], 1);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    std::vector<char*> environment{const_cast<char*>("LC_ALL=C"),
                                   const_cast<char*>("PATH=/usr/bin:/bin:/usr/sbin:/sbin"), nullptr};
    int spawned = ::posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environment.data());
    posix_spawn_file_actions_destroy(&actions);
    ::close(pipeFds[1]);
    if (spawned != 0) {
        ::close(pipeFds[0]);
        return std::nullopt;
    }
    std::string output;
    char buffer[4096];
    ssize_t n;
    while ((n = ::read(pipeFds[0], buffer, sizeof buffer)) > 0 || (n < 0 && errno == EINTR))
        if (n > 0)
            output.append(buffer, static_cast<size_t>(n));
    ::close(pipeFds[0]);
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return std::nullopt;
    return output;
}

inline std::vector<std::string> lines(const std::string& text) {
    std::vector<std::string> result;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos)
            end = text.size();
        result.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return result;
}

} // namespace brevanto::test
