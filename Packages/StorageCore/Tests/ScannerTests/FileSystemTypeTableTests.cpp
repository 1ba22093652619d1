/*
 * Checks what the type table answers for a file system's type name: its kind, whether it is known
 * to support hard links and to tell case apart, and whether a question to such a mount may hang.
 * Each row goes through `fileSystemTypeFacts`; automount types have a separate question,
 * `isAutomountType`.
 */
#include "Scanner/FileSystemTypeTable.h"

#include <gtest/gtest.h>

namespace brevanto {
namespace {

using Kind = FileSystemTypeFacts::Kind;

TEST(FileSystemTypeTable, KnowsWhatEachTypeSupports) {
    struct Case {
        const char* type;
        Kind kind;
        // Absent means that the table makes no claim, which differs from false: vfat is known to
        // lack hard links, while for cifs nothing is said.
        std::optional<bool> hardLinks;
        std::optional<bool> caseSensitive;
        bool mayHang;
    };
    // `fusectl` and `fusefoo` guard the matching of names: beginning with "fuse" is not enough to
    // be of the fuse kind. A name the table does not know counts as one that may hang.
    const Case cases[] = {
        {"ext4", Kind::disk, true, true, false},
        {"btrfs", Kind::disk, true, true, false},
        {"xfs", Kind::disk, true, true, false},
        {"vfat", Kind::disk, false, false, false},
        {"exfat", Kind::disk, false, false, false},
        {"tmpfs", Kind::disk, true, true, false},
        {"squashfs", Kind::disk, true, true, false},
        {"nfs4", Kind::network, true, std::nullopt, true},
        {"cifs", Kind::network, std::nullopt, std::nullopt, true},
        {"fuse.sshfs", Kind::fuse, std::nullopt, std::nullopt, true},
        {"fuseblk", Kind::fuse, std::nullopt, std::nullopt, true},
        {"fuse", Kind::fuse, std::nullopt, std::nullopt, true},
        {"proc", Kind::pseudo, std::nullopt, std::nullopt, false},
        {"cgroup2", Kind::pseudo, std::nullopt, std::nullopt, false},
        {"autofs", Kind::pseudo, std::nullopt, std::nullopt, false},
        {"fusectl", Kind::pseudo, std::nullopt, std::nullopt, false},
        {"somethingnew", Kind::unknown, std::nullopt, std::nullopt, true},
        {"fusefoo", Kind::unknown, std::nullopt, std::nullopt, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        FileSystemTypeFacts facts = fileSystemTypeFacts(c.type);
        EXPECT_EQ(facts.kind, c.kind);
        EXPECT_EQ(facts.supportsHardLinks, c.hardLinks);
        EXPECT_EQ(facts.isCaseSensitive, c.caseSensitive);
        EXPECT_EQ(facts.mayHang(), c.mayHang);
    }
    EXPECT_TRUE(isAutomountType("autofs"));
    EXPECT_FALSE(isAutomountType("nfs"));
}

} // namespace
} // namespace brevanto
