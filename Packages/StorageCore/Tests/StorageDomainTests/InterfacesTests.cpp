#include "StorageDomain/Interfaces.h"

#include <cerrno>
#include <gtest/gtest.h>
#include <unordered_set>

using namespace brevanto;

namespace {

DirectoryEntry sampleEntry() {
    return DirectoryEntry{.name = "a.bin",
                          .kind = NodeKind::file,
                          .identity = {5, 6},
                          .linkCount = 1,
                          .bsdFlags = 0,
                          .logicalBytes = 10,
                          .allocatedBytes = 4096,
                          .modificationTime = 12.5};
}

TEST(DirectoryEntry, OptionalFieldsStartAbsent) {
    auto entry = sampleEntry();
    EXPECT_FALSE(entry.errorCode);
    EXPECT_FALSE(entry.privateBytes);
    EXPECT_FALSE(entry.extendedFlags);
    EXPECT_FALSE(entry.realDevice);
    EXPECT_FALSE(entry.cloneID);
}

TEST(DirectoryEntry, AbsentAndPresentCloneIDDiffer) {
    auto absent = sampleEntry();
    auto present = sampleEntry();
    present.cloneID = 0;
    EXPECT_NE(absent, present);
    std::unordered_set<DirectoryEntry> set{absent, present, sampleEntry()};
    EXPECT_EQ(set.size(), 2u);
}

TEST(DirectoryReadError, EqualityAndHashing) {
    DirectoryReadError open{EACCES, "open"};
    EXPECT_EQ(open, (DirectoryReadError{EACCES, "open"}));
    EXPECT_NE(open, (DirectoryReadError{EACCES, "readdir"}));
    EXPECT_NE(open, (DirectoryReadError{ENOENT, "open"}));
    std::unordered_set<DirectoryReadError> set{open, {EACCES, "open"}, {ENOENT, "open"}};
    EXPECT_EQ(set.size(), 2u);
}

// A reader that answers from a fixed table, as a scanner test would use it.
class TableReader final : public DirectoryReading {
public:
    DirectoryReaderKind kind() const override { return DirectoryReaderKind{}; }
    std::expected<DirectoryListing, DirectoryReadError> list(const RawPath& directory) const override {
        if (directory == RawPath("/empty"))
            return DirectoryListing{
                .identity = {1, 2}, .ownAllocatedBytes = 4096, .entries = {}, .usedFallback = false};
        return std::unexpected(DirectoryReadError{ENOENT, "open"});
    }
};

TEST(DirectoryReading, ListingOrError) {
    TableReader reader;
    const DirectoryReading& asInterface = reader;
    auto empty = asInterface.list(RawPath("/empty"));
    ASSERT_TRUE(empty);
    EXPECT_TRUE(empty->entries.empty());
    EXPECT_EQ(empty->identity, (FileIdentity{1, 2}));
    EXPECT_EQ(empty->ownAllocatedBytes, 4096);
    auto missing = asInterface.list(RawPath("/missing"));
    ASSERT_FALSE(missing);
    EXPECT_EQ(missing.error(), (DirectoryReadError{ENOENT, "open"}));
}

} // namespace
