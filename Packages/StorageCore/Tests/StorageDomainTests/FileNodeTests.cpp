/*
 * Checks the value types that describe a scanned file: their raw numbers, JSON text, arithmetic,
 * equality and display names. Raw values and JSON strings are written out as literals, so
 * renumbering a flag or renaming a key fails here even when encoding and decoding still agree with
 * each other. decodeJson gives a result that may hold an error, and the tests for bad input look
 * at that. sampleRecord and makeNode fill in fixed fields, so a test can change just the part it
 * looks at.
 */
#include "StorageDomain/FileNode.h"

#include <gtest/gtest.h>
#include <limits>
#include <unordered_set>

using namespace brevanto;

namespace {

constexpr std::int64_t int64Max = std::numeric_limits<std::int64_t>::max();
constexpr std::int64_t int64Min = std::numeric_limits<std::int64_t>::min();

TEST(NodeKind, RawValues) {
    // The raw column is an int, so a failure prints it as a number; a std::uint8_t would be
    // streamed as a character.
    const std::pair<int, std::optional<NodeKind>> cases[] = {
        {0, std::nullopt},    {1, NodeKind::file}, {2, NodeKind::directory}, {3, NodeKind::symlink},
        {4, NodeKind::other}, {5, std::nullopt},   {255, std::nullopt},
    };
    for (const auto& [raw, kind] : cases)
        EXPECT_EQ(nodeKindFromRaw(static_cast<std::uint8_t>(raw)), kind) << raw;
    for (auto kind : allNodeKinds)
        EXPECT_EQ(nodeKindFromRaw(rawValue(kind)), kind);
    EXPECT_EQ(allNodeKinds.front(), NodeKind::file);
    EXPECT_EQ(allNodeKinds.back(), NodeKind::other);
}

TEST(NodeKind, JsonIsTheRawNumber) {
    EXPECT_EQ(encodeJson(NodeKind::directory), "2");
    EXPECT_EQ(decodeJson<NodeKind>("4"), NodeKind::other);
    // A number outside 1 to 4, a name or a fraction is an error, with no fallback to
    // NodeKind::other.
    for (const char* bad : {"0", "5", "-1", "256", "\"file\"", "1.5"})
        EXPECT_FALSE(decodeJson<NodeKind>(bad).has_value()) << bad;
}

TEST(NodeFlags, SetOperations) {
    NodeFlags a{NodeFlags::hidden, NodeFlags::package};
    NodeFlags b{NodeFlags::package, NodeFlags::unreadable};
    // hidden is 0x400 and package is 0x1, so a is 0x401. b is 0x1 with 0x40, which makes the union
    // 0x441 and leaves 0x1 as the only shared bit.
    EXPECT_EQ(a.rawValue, 0x401u);
    EXPECT_EQ((a | b).rawValue, 0x441u);
    EXPECT_EQ((a & b), NodeFlags::package);
    EXPECT_EQ((a ^ b), (NodeFlags{NodeFlags::hidden, NodeFlags::unreadable}));
    // Subtraction clears the bits that b holds: 0x401 without 0x41 is 0x400. The unreadable bit,
    // which a lacks, has no effect here, unlike in the symmetric difference above.
    EXPECT_EQ((a - b), NodeFlags::hidden);
    EXPECT_TRUE(a.contains(NodeFlags::hidden));
    EXPECT_FALSE(a.contains(NodeFlags::unreadable));
    EXPECT_TRUE(NodeFlags(NodeFlags::package).isSubset(a));
    EXPECT_FALSE(b.isSubset(a));
    EXPECT_TRUE(a.isDisjoint(NodeFlags::incomplete));
    EXPECT_FALSE(a.isDisjoint(b));
    EXPECT_TRUE(NodeFlags().isEmpty());
    EXPECT_FALSE(a.isEmpty());

    NodeFlags c;
    c.insert(NodeFlags::unreadable);
    c |= NodeFlags::incomplete;
    EXPECT_EQ(c.rawValue, 0x240u);
    c.remove(NodeFlags::unreadable);
    EXPECT_EQ(c, NodeFlags::incomplete);
    c -= NodeFlags::incomplete;
    EXPECT_TRUE(c.isEmpty());
}

TEST(NodeFlags, NamedBits) {
    // The seventeen flags take bits 0 to 16, one each. The JSON form is this same number, so
    // moving a flag to another bit changes the meaning of text already written.
    const std::pair<NodeFlags, std::uint32_t> cases[] = {
        {NodeFlags::package, 0x1},
        {NodeFlags::hardLinkSecondary, 0x2},
        {NodeFlags::hardLinked, 0x4},
        {NodeFlags::dataless, 0x8},
        {NodeFlags::compressed, 0x10},
        {NodeFlags::allocatedBelowLogical, 0x20},
        {NodeFlags::unreadable, 0x40},
        {NodeFlags::mountPointSkipped, 0x80},
        {NodeFlags::coveredElsewhere, 0x100},
        {NodeFlags::incomplete, 0x200},
        {NodeFlags::hidden, 0x400},
        {NodeFlags::changedDuringScan, 0x800},
        {NodeFlags::excluded, 0x1000},
        {NodeFlags::systemRestricted, 0x2000},
        {NodeFlags::mayShareBlocks, 0x4000},
        {NodeFlags::purgeable, 0x8000},
        {NodeFlags::cloneDuplicate, 0x10000},
    };
    for (const auto& [flag, raw] : cases)
        EXPECT_EQ(flag.rawValue, raw);
    // These constants have a numbering of their own: mayShareBlocks is 0x1 here but 0x4000 in
    // NodeFlags, where 0x1 is package. A value of one set has to be translated flag by flag before
    // it can be used as the other.
    EXPECT_EQ(ExtendedFileFlags::mayShareBlocks, 0x1u);
    EXPECT_EQ(ExtendedFileFlags::isPurgeable, 0x8u);
    EXPECT_EQ(ExtendedFileFlags::sharesAllBlocks, 0x40u);
}

TEST(NodeFlags, JsonIsOneNumberAndKeepsUnnamedBits) {
    NodeFlags flags{NodeFlags::hidden, NodeFlags::package};
    EXPECT_EQ(encodeJson(flags), "1025");
    EXPECT_EQ(decodeJson<NodeFlags>("1025"), flags);
    // 131073 is 0x20001: package plus bit 17, the first bit above the named ones. Decoding keeps
    // such a bit instead of rejecting or clearing it.
    auto unnamed = decodeJson<NodeFlags>("131073");
    ASSERT_TRUE(unnamed);
    EXPECT_EQ(unnamed->rawValue, 0x20001u);
    EXPECT_TRUE(unnamed->contains(NodeFlags::package));
    // The largest 32-bit value is accepted with all its bits; one more, in the list below, is an
    // error and does not wrap to 0.
    EXPECT_EQ(decodeJson<NodeFlags>("4294967295")->rawValue, 0xFFFFFFFFu);
    for (const char* bad : {"4294967296", "-1", "[1]", "\"hidden\""})
        EXPECT_FALSE(decodeJson<NodeFlags>(bad).has_value()) << bad;
}

TEST(FileIdentity, JsonKeepsFull64BitValues) {
    // 2^53 + 1 is the first positive whole number a double cannot hold; passing through one would
    // give 2^53. The pairs come back equal only if the numbers stay 64-bit integers in both
    // directions.
    const FileIdentity cases[] = {
        {0, 0},
        {(1ull << 53) + 1, (1ull << 60) + 3},
        {std::numeric_limits<std::uint64_t>::max(), std::numeric_limits<std::uint64_t>::max() - 1},
    };
    for (const auto& identity : cases) {
        auto text = encodeJson(identity);
        EXPECT_EQ(decodeJson<FileIdentity>(text), identity) << text;
    }
    EXPECT_EQ(encodeJson(FileIdentity{9007199254740993ull, 1}), R"({"device":9007199254740993,"inode":1})");
    // Keys may come in any order, and an unknown key is skipped even when it holds an array. Both
    // known keys are required.
    EXPECT_EQ(decodeJson<FileIdentity>(R"({"inode":2,"device":1,"extra":[true]})"), (FileIdentity{1, 2}));
    EXPECT_FALSE(decodeJson<FileIdentity>(R"({"device":1})").has_value());
    EXPECT_FALSE(decodeJson<FileIdentity>(R"({"device":-1,"inode":1})").has_value());
    EXPECT_FALSE(decodeJson<FileIdentity>(R"({"device":1.5,"inode":1})").has_value());
}

TEST(FileIdentity, EqualityAndHashing) {
    std::unordered_set<FileIdentity> set{{1, 2}, {2, 1}, {1, 2}};
    EXPECT_EQ(set.size(), 2u);
    EXPECT_NE((FileIdentity{1, 2}), (FileIdentity{2, 1}));
}

TEST(StorageMeasurement, AddIsFieldWise) {
    StorageMeasurement m{10, 20, 3, 4};
    StorageMeasurement sum = StorageMeasurement::zero;
    sum.add(m);
    EXPECT_EQ(sum, m);
    sum.add({1, 2, 3, 4});
    EXPECT_EQ(sum, (StorageMeasurement{11, 22, 6, 8}));
    // sum began as a copy of zero, so the two add calls must leave the shared constant as it was.
    EXPECT_EQ(StorageMeasurement::zero, (StorageMeasurement{0, 0, 0, 0}));
}

TEST(StorageMeasurement, AddWrapsAroundOnOverflow) {
    StorageMeasurement m{int64Max, int64Max, int64Max, int64Min};
    // Signed overflow is undefined in C++, so add has to wrap by defined means for these results
    // to hold. The largest value plus 1 becomes the smallest, and the smallest minus 1 becomes the
    // largest.
    m.add({1, 2, 0, -1});
    EXPECT_EQ(m, (StorageMeasurement{int64Min, int64Min + 1, int64Max, int64Max}));
}

TEST(StorageMeasurement, JsonRoundTripAndRequiredKeys) {
    StorageMeasurement m{int64Max, -5, (1ll << 53) + 1, 7};
    EXPECT_EQ(decodeJson<StorageMeasurement>(encodeJson(m)), m);
    // The initializer starts with logicalBytes, but the text orders its keys by name, so
    // allocatedBytes leads with the value 2.
    EXPECT_EQ(encodeJson(StorageMeasurement{1, 2, 3, 4}),
              R"({"allocatedBytes":2,"descendantCount":3,"fileCount":4,"logicalBytes":1})");
    EXPECT_EQ(decodeJson<StorageMeasurement>(
                  R"({"logicalBytes":1,"allocatedBytes":2,"descendantCount":3,"fileCount":4,"other":null})"),
              (StorageMeasurement{1, 2, 3, 4}));
    auto missing =
        decodeJson<StorageMeasurement>(R"({"logicalBytes":1,"allocatedBytes":2,"descendantCount":3})");
    ASSERT_FALSE(missing);
    EXPECT_NE(missing.error().message.find("fileCount"), std::string::npos);
    // In a required field null does not stand for zero, though it is accepted under an unknown key
    // as above.
    EXPECT_FALSE(decodeJson<StorageMeasurement>(
                     R"({"logicalBytes":1,"allocatedBytes":2,"descendantCount":3,"fileCount":null})")
                     .has_value());
}

TEST(SizeMetric, RawValues) {
    EXPECT_EQ(enumFromRaw<SizeMetric>("allocated"), SizeMetric::allocated);
    EXPECT_EQ(enumFromRaw<SizeMetric>("logical"), SizeMetric::logical);
    EXPECT_FALSE(enumFromRaw<SizeMetric>("Logical"));
    EXPECT_FALSE(enumFromRaw<SizeMetric>(""));
    EXPECT_EQ(allCases<SizeMetric>(), (std::vector{SizeMetric::allocated, SizeMetric::logical}));
    EXPECT_EQ(encodeJson(SizeMetric::logical), R"("logical")");
    EXPECT_EQ(decodeJson<SizeMetric>(R"("allocated")"), SizeMetric::allocated);
    EXPECT_FALSE(decodeJson<SizeMetric>(R"("ALLOCATED")").has_value());
}

NodeRecord sampleRecord() {
    return NodeRecord{.id = 7,
                      .parentID = 3,
                      .name = "file.txt",
                      .kind = NodeKind::file,
                      .flags = NodeFlags::hardLinked,
                      .measurement = {100, 4096, 0, 1},
                      .identity = {1, 99},
                      .linkCount = 2,
                      .modificationTime = 1700000000.5,
                      .errorCode = std::nullopt,
                      .depth = 2};
}

TEST(NodeRecord, DisplayNameAndEquality) {
    NodeRecord record = sampleRecord();
    EXPECT_EQ(record.displayName(), "file.txt");
    // The byte 0xFF cannot occur in valid UTF-8, so the display form spells it out in capital hex
    // digits.
    record.name = std::string("a\xff", 2);
    EXPECT_EQ(record.displayName(), "a\\xFF");

    NodeRecord root{.id = 1, .name = "/Volumes/Data", .kind = NodeKind::directory};
    EXPECT_FALSE(root.parentID);
    EXPECT_FALSE(root.modificationTime);
    EXPECT_FALSE(root.errorCode);

    const auto base = sampleRecord();
    std::unordered_set<NodeRecord> set{base};
    auto changed = base;
    // An error code of 0 is a value and differs from having no code, so the two records stay
    // separate in the set.
    changed.errorCode = 0;
    EXPECT_NE(changed, base);
    set.insert(changed);
    set.insert(base);
    EXPECT_EQ(set.size(), 2u);
}

// Everything but the four parameters is fixed, so nodes built from equal arguments compare equal.
// The default measurement is 10 logical and 20 allocated bytes for one file.
FileNode makeNode(std::int64_t scanID, std::string name, StorageMeasurement measurement = {10, 20, 0, 1},
                  NodeFlags flags = {}) {
    return FileNode(scanID, 5, 1, std::move(name), NodeKind::file, flags, measurement, {1, 2}, 1,
                    Date::fromSecondsSince1970(1.25), std::nullopt, 1);
}

TEST(FileNode, DisplayNameIsRenderedFromTheName) {
    auto node = makeNode(1, "a\n");
    EXPECT_EQ(node.displayName, "a\\x0A");
    EXPECT_EQ(makeNode(1, "caf\xc3\xa9").displayName, "caf\xc3\xa9");
}

TEST(FileNode, EqualityCoversScanAndDisplayName) {
    EXPECT_EQ(makeNode(1, "x"), makeNode(1, "x"));
    EXPECT_NE(makeNode(1, "x"), makeNode(2, "x"));
    // displayName is filled in by the constructor but is a field of its own: setting it leaves
    // name at "x" and still makes the nodes unequal.
    auto renamed = makeNode(1, "x");
    renamed.displayName = "y";
    EXPECT_NE(renamed, makeNode(1, "x"));
    std::unordered_set<FileNode> set{makeNode(1, "x"), makeNode(2, "x"), makeNode(1, "x")};
    EXPECT_EQ(set.size(), 2u);
}

TEST(FileNode, SizeByMetric) {
    auto node = makeNode(1, "x", {10, 4096, 0, 1});
    EXPECT_EQ(node.size(SizeMetric::allocated), 4096);
    EXPECT_EQ(node.size(SizeMetric::logical), 10);

    // A secondary hard link can carry zero bytes and still count as one file, so adding its
    // measurement to a total raises fileCount but no size.
    auto secondary = makeNode(1, "link", {0, 0, 0, 1}, NodeFlags::hardLinkSecondary | NodeFlags::hardLinked);
    EXPECT_EQ(secondary.size(SizeMetric::logical), 0);
    EXPECT_EQ(secondary.measurement.fileCount, 1);
}

} // namespace
