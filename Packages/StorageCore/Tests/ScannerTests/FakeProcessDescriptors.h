/*
 * Answers process queries from tables in memory, so the real /proc is never read. A test fills
 * `ids` and `processes`, usually through `add`, and the overridden methods look a pid up and hand
 * back copies of what is stored. An unknown pid gives an empty result or ENOENT rather than an
 * exception. The list of pids and the table are separate, so a pid can be listed and still have no
 * process behind it, like one that exited in between. No lock guards the tables or the record of
 * asked files, so calls must not overlap.
 */
#pragma once
// A /proc of the test's making: processes, their descriptors, mappings and programs as a
// test fills them, with the descriptors whose file was asked for recorded.

#include "Scanner/ProcessDescriptors.h"

#include <cerrno>
#include <map>
#include <optional>
#include <string>
#include <sys/sysmacros.h>
#include <utility>
#include <vector>

namespace brevanto::test {

class FakeProcessDescriptors final : public ProcessDescriptors {
public:
    // `add` fills the first four fields by position, so a new field placed among them shifts its
    // values.
    struct Process {
        std::optional<ProcessInfo> info;
        // Independent of `files`: with descriptors {3, 4} and a file only for 3, asking for 4
        // finds nothing although it was listed. It can also hold an error number for a process
        // whose descriptors cannot be listed.
        std::expected<std::vector<std::int32_t>, int> descriptors = std::vector<std::int32_t>{};
        std::map<std::int32_t, DescriptorFile> files{};
        std::optional<std::vector<MountEntry>> mounts{};
        std::vector<MappedFile> mappings{};
        /// What a map_files link leads to, by range; a range without one may not be followed.
        std::map<std::string, DescriptorFile> mapped{};
        std::optional<DescriptorFile> program{};
    };

    std::expected<std::vector<std::int32_t>, int> ids = std::vector<std::int32_t>{};
    std::map<std::int32_t, Process> processes;
    /// Every descriptor whose file was asked for, as pid and descriptor.
    mutable std::vector<std::pair<std::int32_t, std::int32_t>> filesAsked;

    std::expected<std::vector<std::int32_t>, int> processIDs() const override { return ids; }
    std::optional<ProcessInfo> process(std::int32_t pid) const override {
        auto it = processes.find(pid);
        return it == processes.end() ? std::nullopt : it->second.info;
    }
    std::expected<std::vector<std::int32_t>, int> descriptors(std::int32_t pid) const override {
        auto it = processes.find(pid);
        return it == processes.end() ? std::unexpected(ENOENT) : it->second.descriptors;
    }
    std::optional<DescriptorFile> descriptor(std::int32_t pid, std::int32_t fd) const override {
        // Recorded before the lookup, so failed requests count too.
        filesAsked.emplace_back(pid, fd);
        return find(pid, fd);
    }
    std::optional<std::string> linkTarget(std::int32_t pid, std::int32_t fd) const override {
        // Goes through `find` rather than `descriptor`, so that reading a link leaves `filesAsked`
        // unchanged.
        std::optional<DescriptorFile> file = find(pid, fd);
        return file ? std::optional<std::string>(file->linkTarget) : std::nullopt;
    }
    std::optional<std::vector<MountEntry>> mounts(std::int32_t pid) const override {
        auto it = processes.find(pid);
        return it == processes.end() ? std::nullopt : it->second.mounts;
    }
    std::vector<MappedFile> deletedMappings(std::int32_t pid) const override {
        auto it = processes.find(pid);
        return it == processes.end() ? std::vector<MappedFile>{} : it->second.mappings;
    }
    std::optional<DescriptorFile> mappedFile(std::int32_t pid, const MappedFile& mapping) const override {
        auto it = processes.find(pid);
        if (it == processes.end() || !it->second.mapped.contains(mapping.range))
            return std::nullopt;
        return it->second.mapped.at(mapping.range);
    }
    std::optional<std::string> programLink(std::int32_t pid) const override {
        auto it = processes.find(pid);
        if (it == processes.end() || !it->second.program)
            return std::nullopt;
        return it->second.program->linkTarget;
    }
    std::optional<DescriptorFile> program(std::int32_t pid) const override {
        auto it = processes.find(pid);
        return it == processes.end() ? std::nullopt : it->second.program;
    }
    // Differs from each device in `standardMounts`, so a file on 0:1 matches none of those mounts
    // by device.
    std::optional<std::uint64_t> kernelMemoryDevice() const override { return makedev(0, 1); }

    void add(std::int32_t pid, std::uint32_t uid, std::string command,
             std::map<std::int32_t, DescriptorFile> files) {
        // Collected before `files` is moved away below; the map's order makes the descriptors
        // ascending.
        std::vector<std::int32_t> fds;
        for (const auto& [fd, file] : files)
            fds.push_back(fd);
        processes[pid] =
            Process{ProcessInfo{uid, std::move(command)}, fds, std::move(files), standardMounts()};
        // Needs `ids` to hold a list, so set an error there only after the last `add`. Adding a
        // pid twice replaces its process but lists the pid twice.
        ids->push_back(pid);
    }

    static std::vector<MountEntry> standardMounts() {
        auto mount = [](const char* path, const char* type, std::uint64_t id, std::uint64_t device) {
            MountEntry entry;
            entry.mountPath = RawPath(path);
            entry.filesystemType = type;
            entry.mountID = id;
            entry.deviceID = device;
            return entry;
        };
        // The btrfs mount's device is the file system's; each of its subvolumes has its own.
        return {mount("/", "ext4", 32, makedev(254, 0)), mount("/dev/shm", "tmpfs", 40, makedev(0, 25)),
                mount("/srv", "btrfs", 41, makedev(0, 44))};
    }

private:
    std::optional<DescriptorFile> find(std::int32_t pid, std::int32_t fd) const {
        auto it = processes.find(pid);
        if (it == processes.end())
            return std::nullopt;
        auto file = it->second.files.find(fd);
        return file == it->second.files.end() ? std::nullopt : std::optional<DescriptorFile>(file->second);
    }
};

} // namespace brevanto::test
