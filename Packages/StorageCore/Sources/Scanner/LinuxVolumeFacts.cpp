// sysfs and udev's /dev/disk links, read with plain POSIX calls.

#include "Scanner/LinuxVolumeFacts.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <dirent.h>
#include <fcntl.h>
#include <memory>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>
#include <vector>

namespace brevanto {

namespace {

// Device stacks (LVM on dm-crypt on a partition) are a few levels deep; the limit only
// guards against a cycle in a damaged tree.
constexpr int maximumStackDepth = 8;

// Adds a slash only where the directory lacks one: "/sys" and "/sys/" both give "/sys/dev". An
// empty directory gives a path from the root.
std::string join(std::string_view directory, std::string_view name) {
    std::string path(directory);
    if (path.empty() || path.back() != '/')
        path.push_back('/');
    path.append(name);
    return path;
}

// Works on the text alone: "../../sda1" gives "sda1", "block/sda/" gives "sda", and "/" gives an
// empty name.
std::string_view baseName(std::string_view path) {
    while (path.size() > 1 && path.back() == '/')
        path.remove_suffix(1);
    size_t slash = path.rfind('/');
    return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

std::optional<std::string> readLink(const std::string& path) {
    std::string target(PATH_MAX, '\0');
    ssize_t n = ::readlink(path.c_str(), target.data(), target.size());
    // readlink neither ends the text with a NUL nor reports truncation, so a completely filled
    // buffer is treated as a cut-off target and refused.
    if (n <= 0 || static_cast<size_t>(n) >= target.size())
        return std::nullopt;
    target.resize(static_cast<size_t>(n));
    return target;
}

std::optional<std::string> realPath(const std::string& path) {
    // With a null second argument realpath allocates the result with malloc, hence free as the
    // deleter.
    std::unique_ptr<char, decltype(&std::free)> resolved(::realpath(path.c_str(), nullptr), &std::free);
    if (!resolved)
        return std::nullopt;
    return std::string(resolved.get());
}

bool exists(const std::string& path) {
    struct stat status {};
    // lstat looks at the entry itself, so a dangling link counts as present. Any error, not just a
    // missing entry, counts as absent.
    return ::lstat(path.c_str(), &status) == 0;
}

// The first line of a small sysfs attribute, without its line feed.
std::optional<std::string> readAttribute(const std::string& path) {
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0)
        return std::nullopt;
    char buffer[256];
    ssize_t n;
    do {
        // A single read of at most 256 bytes; a longer first line would be cut there. An empty
        // attribute gives an empty string, which is distinct from the absent value of a failed
        // read.
        n = ::read(fd, buffer, sizeof buffer);
    } while (n < 0 && errno == EINTR);
    ::close(fd);
    if (n < 0)
        return std::nullopt;
    std::string_view text(buffer, static_cast<size_t>(n));
    if (size_t end = text.find('\n'); end != std::string_view::npos)
        text = text.substr(0, end);
    return std::string(text);
}

// Three answers: anything but exactly "1" or "0", an unreadable file included, is unknown rather
// than false.
std::optional<bool> readFlag(const std::string& path) {
    std::optional<std::string> text = readAttribute(path);
    if (text == "1")
        return true;
    if (text == "0")
        return false;
    return std::nullopt;
}

// A directory that cannot be opened looks the same as an empty one. describe relies on this, since
// a device without a "slaves" folder is then simply one with nothing under it.
std::vector<std::string> listNames(const std::string& directory) {
    std::vector<std::string> names;
    struct CloseDirectory {
        void operator()(DIR* stream) const { ::closedir(stream); }
    };
    std::unique_ptr<DIR, CloseDirectory> stream(::opendir(directory.c_str()));
    if (!stream)
        return names;
    while (dirent* entry = ::readdir(stream.get())) {
        std::string_view name(entry->d_name);
        if (name != "." && name != "..")
            names.emplace_back(name);
    }
    return names;
}

// Link name (decoded) by the kernel name of the device it points at.
std::unordered_map<std::string, std::string> readLinks(const std::string& directory) {
    std::unordered_map<std::string, std::string> byKernelName;
    for (const std::string& name : listNames(directory)) {
        std::optional<std::string> target = readLink(join(directory, name));
        if (!target)
            continue;
        // The link's target, such as "../../sda1", ends in the kernel name that becomes the key.
        // emplace keeps the first entry, so when two links lead to one device, the one listed
        // first wins.
        byKernelName.emplace(std::string(baseName(*target)), LinuxVolumeFacts::decodeLinkName(name));
    }
    return byKernelName;
}

// An absent value means unknown, and stays apart from false all the way up the stack.
struct StackFacts {
    std::optional<bool> isInternal;
    std::optional<bool> isRemovable;
    std::optional<bool> isEjectable;
    std::optional<bool> isEncrypted;
};

// Of the devices under a stacked one: true when all are, false when any is not.
std::optional<bool> all(const std::vector<std::optional<bool>>& values) {
    // A false outweighs an unknown: {unknown, false} gives false, while {true, unknown} gives
    // unknown. An empty list would give true, but describe calls this only with at least one
    // device.
    bool unknown = false;
    for (const std::optional<bool>& v : values) {
        if (v == false)
            return false;
        unknown = unknown || !v;
    }
    return unknown ? std::nullopt : std::optional<bool>(true);
}

// Of the devices under a stacked one: true when any is, false when none is.
std::optional<bool> any(const std::vector<std::optional<bool>>& values) {
    // The mirror image of all: {unknown, true} gives true, while {false, unknown} gives unknown.
    bool unknown = false;
    for (const std::optional<bool>& v : values) {
        if (v == true)
            return true;
        unknown = unknown || !v;
    }
    return unknown ? std::nullopt : std::optional<bool>(false);
}

// Works out the facts of one device by descending through its "slaves" to the disks at the bottom
// and combining their answers on the way back up.
class SysfsWalk {
public:
    explicit SysfsWalk(std::string sysRoot)
        : sysRoot_(std::move(sysRoot))
        , resolvedRoot_(realPath(sysRoot_).value_or(sysRoot_)) {}

    // `directory` is the device's resolved folder under sysfs's devices tree.
    StackFacts describe(const std::string& directory, int depth) const {
        StackFacts facts;
        // A partition's folder lies inside its disk's folder, and "slaves", "loop" and "removable"
        // are looked up on the disk. For ".../block/sda/sda2" the walk therefore goes on with
        // ".../block/sda".
        bool isPartition = exists(join(directory, "partition"));
        std::string disk = isPartition ? parentOf(directory) : directory;

        std::optional<std::string> dmUUID = readAttribute(join(directory, "dm/uuid"));
        bool crypt = dmUUID && dmUUID->starts_with("CRYPT-");

        std::vector<std::string> slaves = listNames(join(disk, "slaves"));
        // At the depth limit a device that still has others below it is handled as if it were a
        // bottom disk, so the recursion ends even when the links form a loop.
        if (!slaves.empty() && depth < maximumStackDepth) {
            std::vector<std::optional<bool>> internal, removable, ejectable, encrypted;
            for (const std::string& slave : slaves) {
                std::optional<std::string> below = realPath(join(sysRoot_, "class/block/" + slave));
                // A device below that does not resolve contributes only unknowns, which can leave
                // the combined answer open but never decide it.
                StackFacts sub = below ? describe(*below, depth + 1) : StackFacts{};
                internal.push_back(sub.isInternal);
                removable.push_back(sub.isRemovable);
                ejectable.push_back(sub.isEjectable);
                encrypted.push_back(sub.isEncrypted);
            }
            facts.isInternal = all(internal);
            facts.isRemovable = any(removable);
            facts.isEjectable = any(ejectable);
            // For LVM dm-1 on dm-0 with a "CRYPT-" uuid on sda3, sda3 answers false, dm-0 answers
            // true by itself, and dm-1 gets true from any. One encrypted device among several
            // below is enough.
            facts.isEncrypted = crypt ? std::optional<bool>(true) : any(encrypted);
            return facts;
        }

        // At the bottom of the stack encryption is always known: without a dm-crypt uuid it is
        // false, not absent.
        facts.isEncrypted = crypt;
        if (exists(join(disk, "loop"))) {
            // An attached image file: detachable, never an internal disk.
            facts.isInternal = false;
            facts.isRemovable = false;
            facts.isEjectable = true;
            return facts;
        }
        facts.isRemovable = readFlag(join(disk, "removable"));
        // A virtual device has no bus to judge by, so internal and ejectable stay unknown. Stacked
        // devices and attached images have already returned above.
        if (isVirtual(disk))
            return facts;
        // The bus outranks the removable flag: a USB disk whose flag reads 0 is still not internal
        // and is ejectable. Off such a bus the flag decides both: 0 gives internal and not
        // ejectable, 1 the reverse, and an unreadable flag leaves both unknown.
        bool hotPlugBus = onHotPlugBus(disk);
        if (hotPlugBus)
            facts.isInternal = false;
        else if (facts.isRemovable)
            facts.isInternal = !*facts.isRemovable;
        if (hotPlugBus || facts.isRemovable == true)
            facts.isEjectable = true;
        else if (facts.isRemovable == false)
            facts.isEjectable = false;
        return facts;
    }

private:
    static std::string parentOf(const std::string& directory) {
        size_t slash = directory.rfind('/');
        return slash == 0 || slash == std::string::npos ? std::string("/") : directory.substr(0, slash);
    }

    // The device's folder below the sysfs root ("/devices/pci0000:00/…/block/sda").
    RawPath belowRoot(const std::string& directory) const {
        // Compared with the resolved root because the folders come from realpath; if the given
        // root were itself reached through a link, its unresolved spelling would not match.
        std::string_view rest(directory);
        if (rest.starts_with(resolvedRoot_))
            rest.remove_prefix(resolvedRoot_.size());
        return RawPath(rest);
    }

    bool isVirtual(const std::string& directory) const {
        return RawPath("/devices/virtual").isPrefix(belowRoot(directory));
    }

    // USB, FireWire and Thunderbolt disks sit below their bus's node in the devices tree.
    bool onHotPlugBus(const std::string& directory) const {
        // Only the part below the root is searched, so a fixture tree kept in a folder named
        // "usb-test" does not make its disks look like USB disks.
        RawPath below = belowRoot(directory);
        for (std::string_view component : below.components())
            if (component.starts_with("usb") || component.starts_with("fw") ||
                component.starts_with("firewire") || component.starts_with("thunderbolt"))
                return true;
        return false;
    }

    // Must stay declared before resolvedRoot_, whose initializer reads it.
    std::string sysRoot_;
    std::string resolvedRoot_;
};

} // namespace

std::string LinuxVolumeFacts::decodeLinkName(std::string_view name) {
    auto hex = [](char c) -> int {
        if (c >= '0' && c <= '9')
            return c - '0';
        if (c >= 'a' && c <= 'f')
            return c - 'a' + 10;
        if (c >= 'A' && c <= 'F')
            return c - 'A' + 10;
        return -1;
    };
    std::string out;
    out.reserve(name.size());
    for (size_t i = 0; i < name.size(); ++i) {
        // Needs four characters, a backslash, "x" and two hex digits; anything less, such as a
        // trailing "\x2", is copied unchanged. "A\x20B" becomes "A B".
        if (name[i] == '\\' && i + 3 < name.size() && name[i + 1] == 'x' && hex(name[i + 2]) >= 0 &&
            hex(name[i + 3]) >= 0) {
            out.push_back(static_cast<char>(hex(name[i + 2]) << 4 | hex(name[i + 3])));
            // Together with the loop's own step this passes all four characters. The decoded byte
            // is not examined again, so "\x5cx20" gives the text "\x20" and not a space.
            i += 3;
            continue;
        }
        out.push_back(name[i]);
    }
    return out;
}

// The link maps are built from the member devRoot_, as the parameter has been moved from by then;
// devRoot_ must therefore stay declared before them. Links that udev adds later are not seen by
// this object.
LinuxVolumeFacts::LinuxVolumeFacts(RawPath sysRoot, RawPath devRoot)
    : sysRoot_(std::move(sysRoot))
    , devRoot_(std::move(devRoot))
    , uuids_(readLinks(join(devRoot_.bytes(), "disk/by-uuid")))
    , labels_(readLinks(join(devRoot_.bytes(), "disk/by-label"))) {}

std::optional<std::string> LinuxVolumeFacts::deviceDirectory(uint64_t deviceID,
                                                             std::string_view deviceNode) const {
    // Major 0 is the kernel's anonymous devices (tmpfs, NFS, btrfs): no sysfs node.
    if (major(deviceID) != 0) {
        // Device number 8:2 gives "/sys/dev/block/8:2", a link that resolves to a folder such as
        // ".../block/sda/sda2". If it does not resolve, the mount source is tried next.
        std::string node = join(sysRoot_.bytes(), "dev/block/" + std::to_string(major(deviceID)) + ":" +
                                                      std::to_string(minor(deviceID)));
        if (std::optional<std::string> directory = realPath(node))
            return directory;
    }
    // Sources such as "tmpfs" or "server:/export" end here. A NUL byte would cut the path short at
    // the system call and could name a different device.
    if (!deviceNode.starts_with("/dev/") || deviceNode.find('\0') != std::string_view::npos)
        return std::nullopt;
    // "/dev/mapper/root" is a link to "../dm-0": the kernel's name is the link's end.
    std::optional<std::string> resolved = realPath(join(devRoot_.bytes(), deviceNode.substr(5)));
    if (!resolved)
        return std::nullopt;
    // Goes back through sysfs by kernel name, so both ways of finding a device end in the same
    // kind of resolved folder, which describe needs.
    return realPath(join(sysRoot_.bytes(), "class/block/" + std::string(baseName(*resolved))));
}

std::optional<std::string> LinuxVolumeFacts::kernelName(uint64_t deviceID,
                                                        std::string_view deviceNode) const {
    std::optional<std::string> directory = deviceDirectory(deviceID, deviceNode);
    if (!directory)
        return std::nullopt;
    return std::string(baseName(*directory));
}

BlockDeviceFacts LinuxVolumeFacts::facts(uint64_t deviceID, std::string_view deviceNode) const {
    BlockDeviceFacts result;
    std::optional<std::string> directory = deviceDirectory(deviceID, deviceNode);
    if (!directory)
        return result;
    // The same kernel name that readLinks used as its key. UUID and label are those of this device
    // alone, while the four flags below take in the whole stack under it.
    std::string kernelName(baseName(*directory));
    if (auto found = uuids_.find(kernelName); found != uuids_.end())
        result.uuid = found->second;
    if (auto found = labels_.find(kernelName); found != labels_.end())
        result.label = found->second;

    StackFacts stack = SysfsWalk(sysRoot_.bytes()).describe(*directory, 0);
    result.isInternal = stack.isInternal;
    result.isRemovable = stack.isRemovable;
    result.isEjectable = stack.isEjectable;
    result.isEncrypted = stack.isEncrypted;
    return result;
}

} // namespace brevanto
