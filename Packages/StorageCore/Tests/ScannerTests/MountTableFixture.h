#pragma once
// A large mount table as a container host has it, and the plain reading of which of its
// mounts a path can still reach, to check the mount table's own visibility against (in
// the tests, and in the benchmarks on thousands of mounts).

#include "Scanner/MountEntry.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <sys/sysmacros.h>
#include <vector>

namespace brevanto::test {

/// `count` mounts in the order a kernel lists them: the host's own file systems, then
/// containers, each an overlay root with the kernel file systems, tmpfs folders and bind
/// mounts of the host's files inside it, and beside it on the host its volumes and its
/// network namespace (so the host's root has thousands of mounts directly below it).
/// Some containers run inside others, some folders get a second mount on top of the
/// first, and some mounts are covered by a later one on a folder above them. The same
/// `seed` gives the same table.
inline std::vector<MountEntry> containerHostMounts(std::size_t count, std::uint64_t seed = 1) {
    std::vector<MountEntry> entries;
    std::uint64_t state = seed;
    auto random = [&](std::uint64_t below) {
        // SplitMix64: the same on every platform.
        std::uint64_t z = (state += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return (z ^ (z >> 31)) % below;
    };
    std::uint64_t nextID = 21;
    auto add = [&](std::string path, std::uint64_t parent, const char* type, std::string root = "/") {
        MountEntry entry;
        entry.mountPath = RawPath(std::move(path));
        entry.mountID = nextID++;
        entry.parentID = parent;
        entry.deviceID = makedev(0, static_cast<unsigned>(*entry.mountID));
        entry.filesystemType = type;
        entry.deviceNode = type;
        entry.mountRoot = RawPath(std::move(root));
        entries.push_back(std::move(entry));
        return *entries.back().mountID;
    };

    const std::uint64_t host = add("/", 1, "ext4");
    const std::uint64_t dev = add("/dev", host, "devtmpfs");
    add("/proc", host, "proc");
    const std::uint64_t sys = add("/sys", host, "sysfs");
    add("/sys/fs/cgroup", sys, "cgroup2");
    add("/dev/pts", dev, "devpts");
    add("/dev/shm", dev, "tmpfs");
    add("/run", host, "tmpfs");
    add("/boot", host, "ext4");

    struct Container {
        std::string merged;
        std::uint64_t overlay;
    };
    std::vector<Container> containers;
    while (entries.size() < count) {
        std::string parentPath;
        std::uint64_t parent = host;
        // One container in eight runs inside another.
        if (!containers.empty() && random(8) == 0) {
            const Container& outer = containers[random(containers.size())];
            parentPath = outer.merged;
            parent = outer.overlay;
        }
        const std::string id = std::to_string(containers.size());
        const std::string merged = parentPath + "/var/lib/docker/overlay2/" + id + "/merged";
        const std::string pod = parentPath + "/var/lib/kubelet/pods/" + id + "/volumes/";
        add(pod + "kubernetes.io~projected/token", parent, "tmpfs");
        add(pod + "kubernetes.io~secret/config", parent, "tmpfs");
        add(parentPath + "/run/netns/cni-" + id, parent, "nsfs");
        const std::uint64_t overlay = add(merged, parent, "overlay");
        containers.push_back({merged, overlay});
        // The volumes again inside, bound from the host.
        add(merged + "/var/run/secrets/token", overlay, "tmpfs");
        add(merged + "/etc/config", overlay, "tmpfs");
        const std::uint64_t proc = add(merged + "/proc", overlay, "proc");
        const std::uint64_t cdev = add(merged + "/dev", overlay, "tmpfs");
        add(merged + "/dev/pts", cdev, "devpts");
        add(merged + "/dev/mqueue", cdev, "mqueue");
        add(merged + "/dev/shm", cdev, "tmpfs");
        const std::uint64_t csys = add(merged + "/sys", overlay, "sysfs");
        add(merged + "/sys/fs/cgroup", csys, "cgroup2");
        for (const char* file : {"/etc/resolv.conf", "/etc/hostname", "/etc/hosts"})
            add(merged + file, overlay, "ext4", "/var/lib/docker/containers/" + id + file);
        // Masked kernel files, and a read-only remount of /proc/sys on itself.
        add(merged + "/proc/kcore", proc, "tmpfs");
        const std::uint64_t procSys = add(merged + "/proc/sys", proc, "proc", "/sys");
        add(merged + "/proc/sys", procSys, "proc", "/sys");
        if (random(4) == 0) {
            // A volume mounted twice on one folder: the first is covered.
            const std::uint64_t first = add(merged + "/data", overlay, "tmpfs");
            add(merged + "/data", first, "ext4", "/srv/volumes/" + id);
        }
        if (random(4) == 0) {
            // A mount inside a folder that then gets a mount of its own: out of reach.
            add(merged + "/mnt/cache/inner", overlay, "tmpfs");
            add(merged + "/mnt", overlay, "tmpfs");
        }
        if (random(16) == 0) {
            // The same folder mounted twice from the same parent: the later is on top.
            add(merged + "/scratch", overlay, "tmpfs");
            add(merged + "/scratch", overlay, "tmpfs");
        }
    }
    entries.resize(count);
    return entries;
}

/// `count` mounts of which all but the root lie directly below it: a host's volumes
/// (tmpfs folders of its pods), every fiftieth mounted a second time on the same folder.
inline std::vector<MountEntry> volumeHostMounts(std::size_t count) {
    std::vector<MountEntry> entries;
    MountEntry root;
    root.mountPath = RawPath("/");
    root.mountID = 21;
    root.parentID = 1;
    root.filesystemType = "ext4";
    entries.push_back(root);
    for (std::size_t i = 1; entries.size() < count; ++i) {
        MountEntry volume;
        volume.mountPath =
            RawPath("/var/lib/kubelet/pods/" + std::to_string(i) + "/volumes/kubernetes.io~projected/token");
        volume.mountID = 21 + entries.size();
        volume.parentID = 21;
        volume.deviceID = makedev(0, static_cast<unsigned>(*volume.mountID));
        volume.filesystemType = "tmpfs";
        entries.push_back(volume);
        if (i % 50 == 0 && entries.size() < count) {
            volume.mountID = 21 + entries.size();
            entries.push_back(volume);
        }
    }
    return entries;
}

/// Which entries a path can reach, read straight from the rules with every pair of
/// entries compared: a mount is covered by a mount whose parent it is on its own folder;
/// it is shadowed by a mount of the same parent on a folder above it, or on the same
/// folder later; it is reachable when it is not shadowed and its parent (if listed) is
/// reachable and, unless it sits on the parent's own folder, not covered; it is visible
/// when reachable and not covered. Without mount identifiers, the last of the entries
/// on one folder is visible.
inline std::vector<bool> referenceVisibility(const std::vector<MountEntry>& entries) {
    const std::size_t n = entries.size();
    std::vector<std::vector<std::string_view>> places(n);
    for (std::size_t i = 0; i < n; ++i)
        places[i] = entries[i].mountPath.components();
    auto same = [&](std::size_t a, std::size_t b) { return places[a] == places[b]; };
    auto strictlyAbove = [&](std::size_t a, std::size_t b) {
        return places[a].size() < places[b].size() &&
               std::equal(places[a].begin(), places[a].end(), places[b].begin());
    };
    std::vector<bool> visible(n, true);
    bool identified = n > 0;
    for (const MountEntry& entry : entries)
        identified = identified && entry.mountID && entry.parentID;
    if (!identified) {
        for (std::size_t i = 0; i < n; ++i)
            for (std::size_t j = i + 1; j < n; ++j)
                if (same(i, j))
                    visible[i] = false;
        return visible;
    }
    std::vector<std::optional<std::size_t>> parents(n);
    for (std::size_t i = 0; i < n; ++i)
        for (std::size_t j = 0; j < n; ++j)
            if (*entries[j].mountID == *entries[i].parentID) {
                if (j != i)
                    parents[i] = j;
                break;
            }
    auto parentOf = [&](std::size_t i) { return parents[i]; };
    auto covered = [&](std::size_t p) {
        for (std::size_t j = 0; j < n; ++j)
            if (j != p && parentOf(j) == p && same(j, p))
                return true;
        return false;
    };
    auto shadowed = [&](std::size_t i) {
        for (std::size_t j = 0; j < n; ++j)
            if (j != i && *entries[j].parentID == *entries[i].parentID &&
                (strictlyAbove(j, i) || (j > i && same(j, i))))
                return true;
        return false;
    };
    std::vector<int> reachable(n, -1); // -1 not yet known
    auto reach = [&](auto& self, std::size_t i, std::size_t depth) -> bool {
        if (reachable[i] >= 0)
            return reachable[i] == 1;
        bool ok = depth <= n && !shadowed(i);
        if (std::optional<std::size_t> p = parentOf(i); ok && p)
            ok = self(self, *p, depth + 1) && (same(i, *p) || !covered(*p));
        reachable[i] = ok ? 1 : 0;
        return ok;
    };
    for (std::size_t i = 0; i < n; ++i)
        visible[i] = reach(reach, i, 0) && !covered(i);
    return visible;
}

} // namespace brevanto::test
