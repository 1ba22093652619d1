/*
 * Answers questions about a file system from its type name alone, comparing names exactly and with
 * regard to case. A constant table holds a kind and two optional facts for each listed type.
 * fileSystemTypeFacts searches it before it tries the FUSE names, so a row wins over the FUSE
 * rule. isRemoteType builds on that answer and adds a few FUSE names, while the last two functions
 * each compare with one name and leave the table alone.
 */
#include "Scanner/FileSystemTypeTable.h"

#include <array>

namespace brevanto {

namespace {

using Kind = FileSystemTypeFacts::Kind;

struct Row {
    std::string_view type;
    Kind kind;
    // Absent is not the same as false: cifs leaves hard links open, while vfat rules them out.
    std::optional<bool> hardLinks;
    std::optional<bool> caseSensitive;
};

// Stands for an absent fact in a row. Kind::unknown is something else: it marks a type that
// nothing here recognised.
constexpr std::optional<bool> unknown = std::nullopt;

// Case sensitivity is the file system's default: ext4 and f2fs can fold case per folder,
// ZFS per dataset, and those exceptions are not visible from the type.
constexpr std::array rows = {
    Row{"ext2", Kind::disk, true, true},
    Row{"ext3", Kind::disk, true, true},
    Row{"ext4", Kind::disk, true, true},
    Row{"xfs", Kind::disk, true, true},
    Row{"btrfs", Kind::disk, true, true},
    Row{"bcachefs", Kind::disk, true, true},
    Row{"f2fs", Kind::disk, true, true},
    Row{"jfs", Kind::disk, true, true},
    Row{"reiserfs", Kind::disk, true, true},
    Row{"nilfs2", Kind::disk, true, true},
    Row{"zfs", Kind::disk, true, true},
    Row{"ntfs3", Kind::disk, true, true},
    Row{"ntfs", Kind::disk, true, true},
    Row{"hfsplus", Kind::disk, true, unknown},
    Row{"hfs", Kind::disk, false, false},
    Row{"vfat", Kind::disk, false, false},
    Row{"msdos", Kind::disk, false, false},
    Row{"exfat", Kind::disk, false, false},
    Row{"udf", Kind::disk, true, true},
    Row{"iso9660", Kind::disk, false, unknown},
    Row{"squashfs", Kind::disk, true, true},
    Row{"erofs", Kind::disk, true, true},
    Row{"cramfs", Kind::disk, false, true},
    Row{"romfs", Kind::disk, false, true},
    Row{"overlay", Kind::disk, true, true},
    Row{"tmpfs", Kind::disk, true, true},
    Row{"ramfs", Kind::disk, true, true},

    Row{"nfs", Kind::network, true, unknown},
    Row{"nfs4", Kind::network, true, unknown},
    Row{"cifs", Kind::network, unknown, unknown},
    Row{"smb3", Kind::network, unknown, unknown},
    Row{"smbfs", Kind::network, unknown, unknown},
    Row{"ncpfs", Kind::network, unknown, unknown},
    Row{"afs", Kind::network, unknown, unknown},
    Row{"coda", Kind::network, unknown, unknown},
    Row{"ceph", Kind::network, true, true},
    Row{"glusterfs", Kind::network, true, true},
    Row{"lustre", Kind::network, true, true},
    Row{"gfs2", Kind::network, true, true},
    Row{"ocfs2", Kind::network, true, true},
    Row{"9p", Kind::network, unknown, unknown},
    Row{"virtiofs", Kind::network, unknown, unknown},
    Row{"davfs", Kind::network, false, unknown},

    Row{"proc", Kind::pseudo, unknown, unknown},
    Row{"sysfs", Kind::pseudo, unknown, unknown},
    Row{"devtmpfs", Kind::pseudo, unknown, unknown},
    Row{"devpts", Kind::pseudo, unknown, unknown},
    Row{"cgroup", Kind::pseudo, unknown, unknown},
    Row{"cgroup2", Kind::pseudo, unknown, unknown},
    Row{"securityfs", Kind::pseudo, unknown, unknown},
    Row{"debugfs", Kind::pseudo, unknown, unknown},
    Row{"tracefs", Kind::pseudo, unknown, unknown},
    Row{"configfs", Kind::pseudo, unknown, unknown},
    Row{"mqueue", Kind::pseudo, unknown, unknown},
    Row{"bpf", Kind::pseudo, unknown, unknown},
    Row{"pstore", Kind::pseudo, unknown, unknown},
    Row{"hugetlbfs", Kind::pseudo, unknown, unknown},
    Row{"autofs", Kind::pseudo, unknown, unknown},
    Row{"binfmt_misc", Kind::pseudo, unknown, unknown},
    Row{"efivarfs", Kind::pseudo, unknown, unknown},
    Row{"nsfs", Kind::pseudo, unknown, unknown},
    Row{"fusectl", Kind::pseudo, unknown, unknown},
    Row{"rpc_pipefs", Kind::pseudo, unknown, unknown},
    Row{"selinuxfs", Kind::pseudo, unknown, unknown},
};

} // namespace

// "ext4" gives disk, true, true. "fuse.sshfs" has no row and gives fuse with both facts absent.
// "fusectl" is found in the table as pseudo, and the prefix test with its dot would not take it
// for a daemon either.
FileSystemTypeFacts fileSystemTypeFacts(std::string_view type) {
    // The first equal row wins, so a second row for the same type would have no effect. Names are
    // compared whole: "nfs4" needs its own row beside "nfs".
    for (const Row& row : rows)
        if (row.type == type)
            return {row.kind, row.hardLinks, row.caseSensitive};
    // FUSE types come as "fuse", "fuseblk" (a daemon over a block device, such as
    // ntfs-3g) or "fuse.<subtype>"; what they support is the daemon's choice.
    if (type == "fuse" || type == "fuseblk" || type.starts_with("fuse."))
        return {Kind::fuse, unknown, unknown};
    // The default facts: Kind::unknown and nothing settled. mayHang() is true for that kind, so an
    // unlisted type is handled like one that can block.
    return {};
}

bool isRemoteType(std::string_view type) {
    // FUSE daemons whose data lives on another machine.
    constexpr std::array<std::string_view, 6> remoteFuse = {"fuse.sshfs",   "fuse.rclone",    "fuse.s3fs",
                                                            "fuse.gcsfuse", "fuse.glusterfs", "fuse.davfs2"};
    // Covers the table's network rows, such as "nfs". A FUSE type has Kind::fuse whether its data
    // is near or far, so it has to be looked up by name below.
    if (fileSystemTypeFacts(type).kind == Kind::network)
        return true;
    // Only whole names match: "fuse.sshfs" gives true, while plain "fuse" and FUSE subtypes
    // outside the list give false.
    for (std::string_view name : remoteFuse)
        if (name == type)
            return true;
    return false;
}

bool numbersSubvolumesApart(std::string_view type) {
    return type == "btrfs";
}

// autofs is pseudo in the table, so mayHang() is false for it. A caller that plans a live query
// has to ask this function as well.
bool isAutomountType(std::string_view type) {
    return type == "autofs";
}

} // namespace brevanto
