/*
 * Pins the value semantics of the directory and error records, then drives small implementations
 * of DirectoryReading and ScanSink through references to their base types. TableReader answers
 * from constants and CollectingSink stores what it is handed, so the assertions can compare
 * results after virtual dispatch. The errno constants serve only as values to compare; no system
 * call produces them.
 */
#include "StorageDomain/Interfaces.h"

#include <cerrno>
#include <gtest/gtest.h>
#include <unordered_set>

using namespace brevanto;

namespace {

// Leaves the optional fields out of the initialiser. The tests rely on two calls giving equal
// values.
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
    // Zero is a present value: an optional holding 0 differs from an empty one, so equality must
    // not treat them alike.
    present.cloneID = 0;
    EXPECT_NE(absent, present);
    // Two of the three elements are equal. The set drops the duplicate only if the hash agrees
    // with equality.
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
    DirectoryReaderKind kind() const override { return DirectoryReaderKind::bulk; }
    // Only /empty yields a listing; every other path comes back as ENOENT from "open", so a caller
    // can exercise both arms of the expected.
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
    // The assertion has to stop the test here, since error() on an expected that holds a value is
    // undefined.
    ASSERT_FALSE(missing);
    EXPECT_EQ(missing.error(), (DirectoryReadError{ENOENT, "open"}));
}

} // namespace

namespace {

// A sink that keeps everything and can be told to answer false at the end.
class CollectingSink final : public ScanSink {
public:
    explicit CollectingSink(bool keepsEverything)
        : keepsEverything_(keepsEverything) {}
    // Batches are appended, so repeated calls accumulate in arrival order.
    void accept(const std::vector<NodeRecord>& nodes) override {
        nodes_.insert(nodes_.end(), nodes.begin(), nodes.end());
    }
    void accept(const std::vector<CoverageIssue>& issues) override {
        issues_.insert(issues_.end(), issues.begin(), issues.end());
    }
    // Stores the summary before answering, so it can be inspected even when the answer is false.
    bool finish(const ScanSummary& summary) override {
        summary_ = summary;
        return keepsEverything_;
    }

    bool keepsEverything_;
    std::vector<NodeRecord> nodes_;
    std::vector<CoverageIssue> issues_;
    // Empty until finish runs, which tells a missing call from a summary of default values.
    std::optional<ScanSummary> summary_;
};

TEST(ScanSink, ReceivesBatchesAndTheSummaryThroughTheInterface) {
    CollectingSink sink(true);
    ScanSink& asInterface = sink;
    // The vector type is spelled out because the element type is what chooses between the two
    // accept overloads.
    asInterface.accept(
        std::vector<NodeRecord>{NodeRecord{.id = 1, .name = "/r", .kind = NodeKind::directory}});
    asInterface.accept(
        std::vector<CoverageIssue>{{.kind = CoverageIssueKind::vanished, .path = RawPath("/r/x")}});
    ScanSummary summary{
        .state = ScanState::completed, .rootNodeIDs = {1}, .readerUsed = DirectoryReaderKind::bulk};
    EXPECT_TRUE(asInterface.finish(summary));
    EXPECT_EQ(sink.nodes_.size(), 1u);
    EXPECT_EQ(sink.issues_.size(), 1u);
    EXPECT_EQ(sink.summary_, summary);

    CollectingSink failing(false);
    EXPECT_FALSE(static_cast<ScanSink&>(failing).finish(summary));
    EXPECT_EQ(TableReader().kind(), DirectoryReaderKind::bulk);
}

} // namespace
