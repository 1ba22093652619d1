/*
 * Pins down how the scan records behave as values and as JSON: limits applied on construction,
 * equality, hashing, merging of usage figures, and the exact keys and raw values written. The JSON
 * tests encode a record, decode the text and compare the result with the original, then feed in
 * damaged JSON and expect no value back. Paths travel as arrays of byte numbers, so several inputs
 * hold bytes that are not valid UTF-8. Three of the VolumeUsage tests start from fullUsage(),
 * which fills the record with values that differ from a fresh one. The tests share no mutable
 * state, so their order does not matter.
 */
#include "StorageDomain/ScanModels.h"

#include <gtest/gtest.h>
#include <limits>
#include <unordered_set>

using namespace brevanto;

namespace {

// Takes a view so that literals with bytes such as \xff can be passed straight in. A literal's
// length is found by its terminating zero, so a path with an embedded zero byte would be cut short
// here.
RawPath bytesPath(std::string_view bytes) {
    return RawPath(std::string(bytes));
}

TEST(ScanRoot, JsonRoundTrip) {
    // The cases cover an empty and a filled coveredElsewhere list, and bytes that no UTF-8 text
    // can contain (0xFF) or that are incomplete on their own (0xE9 at the end). Writing such paths
    // as JSON strings would lose them.
    const ScanRoot cases[] = {
        {RawPath("/"), ScanRoot::Purpose::startupVolumeRoot, {}},
        {RawPath("/System/Volumes/Data"),
         ScanRoot::Purpose::dataVolumeRemainder,
         {RawPath("/System/Volumes/Data/Users"), bytesPath("/System/Volumes/Data/\xff\x01")}},
        {bytesPath("/media/caf\xe9"), ScanRoot::Purpose::selected, {}},
    };
    for (const auto& root : cases) {
        auto text = encodeJson(root);
        EXPECT_EQ(decodeJson<ScanRoot>(text), root) << text;
    }
    // A round trip would still pass if encoder and decoder changed together, so the literal text
    // is fixed too: keys in alphabetical order, an empty list written out, and "/a" as its byte
    // values 47 and 97.
    EXPECT_EQ(encodeJson(ScanRoot{RawPath("/a"), ScanRoot::Purpose::selected, {}}),
              R"({"coveredElsewhere":[],"path":[47,97],"purpose":"selected"})");
}

TEST(ScanRoot, DecodingIsStrict) {
    // An unknown key is the one deviation that is tolerated; the value decodes as if "x" were not
    // there.
    EXPECT_EQ(decodeJson<ScanRoot>(R"({"path":[47],"purpose":"selected","coveredElsewhere":[],"x":1})"),
              (ScanRoot{RawPath("/"), ScanRoot::Purpose::selected, {}}));
    // In turn: a missing list, a raw value with the wrong capital, an unknown raw value, a missing
    // path, and null where a list is required. None of them may fall back to a default.
    for (const char* bad : {
             R"({"path":[47],"purpose":"selected"})",
             R"({"path":[47],"purpose":"Selected","coveredElsewhere":[]})",
             R"({"path":[47],"purpose":"other","coveredElsewhere":[]})",
             R"({"purpose":"selected","coveredElsewhere":[]})",
             R"({"path":[47],"purpose":"selected","coveredElsewhere":null})",
         })
        EXPECT_FALSE(decodeJson<ScanRoot>(bad).has_value()) << bad;
}

TEST(ScanOptions, MaxConcurrencyIsAtLeastOne) {
    // Zero, negative numbers and the smallest 64-bit value are all raised to 1, while 1 and 8 pass
    // through unchanged. The minimum is included because negating it would overflow.
    const std::pair<std::int64_t, std::int64_t> cases[] = {
        {0, 1}, {-5, 1}, {std::numeric_limits<std::int64_t>::min(), 1}, {1, 1}, {8, 8},
    };
    for (const auto& [given, held] : cases)
        EXPECT_EQ(ScanOptions({}, DirectoryReaderKind::bulk, given, false, {}).maxConcurrency, held) << given;
}

TEST(ScanOptions, JsonRoundTrip) {
    ScanOptions options({{RawPath("/"), ScanRoot::Purpose::startupVolumeRoot, {}}}, DirectoryReaderKind::bulk,
                        4, true, {RawPath("/tmp"), bytesPath("/x\x80")});
    auto text = encodeJson(options);
    EXPECT_EQ(decodeJson<ScanOptions>(text), options) << text;
    // Decoding has to apply the same lower limit as the constructor: a stored 0 comes back as 1
    // and is not rejected.
    auto zero = decodeJson<ScanOptions>(
        R"({"roots":[],"reader":"posix","maxConcurrency":0,"crossMountPoints":false,"exclusions":[]})");
    ASSERT_TRUE(zero);
    EXPECT_EQ(zero->maxConcurrency, 1);
    // Here crossMountPoints is missing. A bool has an obvious default, yet its absence must fail
    // the decoding and not be read as false.
    EXPECT_FALSE(
        decodeJson<ScanOptions>(R"({"roots":[],"reader":"posix","maxConcurrency":2,"exclusions":[]})")
            .has_value());
}

TEST(ScanEnumerations, RawValuesAndCases) {
    // The comparison is with an ordered vector, so swapping the two enumerators fails as well as
    // adding one.
    EXPECT_EQ(allCases<DirectoryReaderKind>(),
              (std::vector{DirectoryReaderKind::posix, DirectoryReaderKind::bulk}));
    EXPECT_EQ(enumFromRaw<DirectoryReaderKind>("bulk"), DirectoryReaderKind::bulk);
    EXPECT_FALSE(enumFromRaw<DirectoryReaderKind>("Bulk"));

    // Goes from text to enumerator and back, which ties each spelling to exactly one state; the
    // next loop shows that the empty string, another case and near misses give no state.
    for (const char* raw : {"running", "completed", "cancelled", "failed", "interrupted"})
        EXPECT_EQ(rawValue(*enumFromRaw<ScanState>(raw)), raw);
    for (const char* raw : {"", "Running", "complete", "done"})
        EXPECT_FALSE(enumFromRaw<ScanState>(raw)) << raw;

    EXPECT_EQ(rawValue(ScanRoot::Purpose::dataVolumeRemainder), "dataVolumeRemainder");
    EXPECT_EQ(encodeJson(ScanState::interrupted), R"("interrupted")");
    EXPECT_FALSE(decodeJson<ScanState>(R"("INTERRUPTED")").has_value());
}

TEST(ScanState, IsPartial) {
    // Only a completed scan counts as whole. A running one is partial too, not just those that
    // ended early.
    const std::pair<ScanState, bool> cases[] = {
        {ScanState::running, true}, {ScanState::completed, false},  {ScanState::cancelled, true},
        {ScanState::failed, true},  {ScanState::interrupted, true},
    };
    for (const auto& [state, partial] : cases)
        EXPECT_EQ(isPartial(state), partial) << rawValue(state);
}

TEST(CoverageIssueKind, ExactlyFiveKindsAreGaps) {
    // The rows must stand in the enum's declaration order, because the loop compares them by index
    // with allCases. A new kind therefore needs a row here, with a decision on whether it is a
    // gap.
    const std::pair<CoverageIssueKind, bool> cases[] = {
        {CoverageIssueKind::permissionDenied, true},
        {CoverageIssueKind::mountPointSkipped, false},
        {CoverageIssueKind::coveredByAnotherRoot, false},
        {CoverageIssueKind::alreadyVisited, false},
        {CoverageIssueKind::cloudPlaceholderNotTraversed, false},
        {CoverageIssueKind::vanished, true},
        {CoverageIssueKind::changedDuringScan, true},
        {CoverageIssueKind::excluded, false},
        {CoverageIssueKind::ioError, true},
        {CoverageIssueKind::timedOut, true},
    };
    auto all = allCases<CoverageIssueKind>();
    // Stops the test on a mismatch, since the loop below indexes cases up to all.size() and would
    // otherwise read past its end.
    ASSERT_EQ(all.size(), std::size(cases));
    for (std::size_t i = 0; i < all.size(); ++i) {
        EXPECT_EQ(all[i], cases[i].first) << i;
        EXPECT_EQ(isGap(cases[i].first), cases[i].second) << rawValue(cases[i].first);
        EXPECT_EQ(decodeJson<CoverageIssueKind>(encodeJson(all[i])), all[i]);
    }
}

TEST(CoverageIssue, JsonLeavesAbsentFieldsOut) {
    CoverageIssue bare{CoverageIssueKind::excluded, RawPath("/a"), std::nullopt, std::nullopt};
    // Optional fields without a value are left out of the text, not written as null; the check
    // after next shows that a null is nevertheless read as absent.
    EXPECT_EQ(encodeJson(bare), R"({"kind":"excluded","path":[47,97]})");
    EXPECT_EQ(decodeJson<CoverageIssue>(encodeJson(bare)), bare);
    EXPECT_EQ(
        decodeJson<CoverageIssue>(R"({"kind":"excluded","path":[47,97],"errorCode":null,"nodeID":null})"),
        bare);

    // 2^53 + 1 is the first positive integer that a double cannot hold, so the comparison fails if
    // the number passes through floating point on its way to text or back.
    CoverageIssue full{CoverageIssueKind::permissionDenied, bytesPath("/\xfe"), 13, (1ll << 53) + 1};
    EXPECT_EQ(decodeJson<CoverageIssue>(encodeJson(full)), full);
    EXPECT_NE(full, bare);
    // Inserting full twice must leave one copy, which needs a hash that agrees with equality.
    std::unordered_set<CoverageIssue> set{full, bare, full};
    EXPECT_EQ(set.size(), 2u);

    EXPECT_FALSE(decodeJson<CoverageIssue>(R"({"kind":"gone","path":[47]})").has_value());
    EXPECT_FALSE(decodeJson<CoverageIssue>(R"({"kind":"vanished"})").has_value());
    // 4294967296 is 2^32. Cut to 32 bits it would become 0, so the decoder has to refuse it and
    // not truncate.
    EXPECT_FALSE(
        decodeJson<CoverageIssue>(R"({"kind":"vanished","path":[47],"errorCode":4294967296})").has_value());
}

TEST(ScanTotals, DefaultIsZeroAndEncodesEveryKey) {
    ScanTotals zero;
    EXPECT_EQ(zero, (ScanTotals{0, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
    auto j = Json::parse(encodeJson(zero));
    // Together with the ten lookups below, the exact size proves that there are no further keys. A
    // new counter has to be added to both.
    EXPECT_EQ(j.size(), 10u);
    for (const char* key :
         {"files", "directories", "symlinks", "otherObjects", "logicalBytesAllPaths", "allocatedBytes",
          "logicalBytes", "hardLinkSecondaryPaths", "datalessFiles", "unreadableDirectories"}) {
        ASSERT_TRUE(j.contains(key)) << key;
        EXPECT_EQ(j[key], 0) << key;
        // Erases from a fresh copy each time, so that exactly one key is missing per attempt and
        // the failure can be put down to it.
        auto missing = j;
        missing.erase(key);
        EXPECT_FALSE(decodeJsonValue<ScanTotals>(missing).has_value()) << key;
    }
    // Distinct numbers reveal two counters that are swapped. The largest 64-bit value must survive
    // exactly, and the negative last one shows that decoding does not check the sign.
    ScanTotals full{1, 2, 3, 4, std::numeric_limits<std::int64_t>::max(), 6, 7, 8, 9, -10};
    EXPECT_EQ(decodeJson<ScanTotals>(encodeJson(full)), full);
}

TEST(ScanSummary, DurationAndInitialVolumeUsage) {
    ScanSummary summary{.state = ScanState::completed,
                        .startedAt = Date::fromSecondsSince1970(100),
                        .finishedAt = Date::fromSecondsSince1970(100)};
    EXPECT_EQ(summary.duration(), 0.0);
    EXPECT_TRUE(summary.volumeUsage.empty());
    // A finish before the start, as after a clock change, gives 97.5 - 100 = -2.5. The duration is
    // signed and not clamped to zero.
    summary.finishedAt = Date::fromSecondsSince1970(97.5);
    EXPECT_EQ(summary.duration(), -2.5);
    summary.finishedAt = Date::fromSecondsSince1970(160);
    EXPECT_EQ(summary.duration(), 60.0);
}

TEST(ScanSession, AbsentVolumeUsageDiffersFromEmpty) {
    ScanSession session{.id = 3,
                        .volumeID = "uuid:X",
                        .roots = {{RawPath("/"), ScanRoot::Purpose::selected, {}}},
                        .state = ScanState::completed,
                        .startedAt = Date::fromSecondsSince1970(1)};
    // In a session the usage list is optional: no list and an empty list are different values and
    // must stay apart in equality and in the set below, where four insertions leave three
    // sessions.
    EXPECT_FALSE(session.volumeUsage);
    auto stored = session;
    stored.volumeUsage = std::vector<VolumeUsage>{};
    EXPECT_NE(session, stored);
    auto withUsage = session;
    withUsage.volumeUsage = std::vector<VolumeUsage>{VolumeUsage(7)};
    EXPECT_NE(stored, withUsage);
    std::unordered_set<ScanSession> set{session, stored, withUsage, session};
    EXPECT_EQ(set.size(), 3u);
}

TEST(ScanCoverage, GapCountSumsGapKinds) {
    ScanCoverage coverage;
    EXPECT_EQ(coverage.gapCount(), 0);
    // Only permissionDenied and timedOut are gaps, so the sum is 3 + 1 = 4; the 5 and the 7 do not
    // count.
    coverage.countsByKind = {{CoverageIssueKind::permissionDenied, 3},
                             {CoverageIssueKind::excluded, 5},
                             {CoverageIssueKind::timedOut, 1},
                             {CoverageIssueKind::coveredByAnotherRoot, 7}};
    EXPECT_EQ(coverage.gapCount(), 4);
}

TEST(LiveEntry, DisplayNameEscapesInvalidBytes) {
    LiveEntry valid{.id = 1, .name = "caf\xc3\xa9"};
    EXPECT_EQ(valid.displayName(), "caf\xc3\xa9");
    // 0xE9 alone starts a UTF-8 sequence that never finishes, so it is shown as the four
    // characters \xE9. The same letter in its two-byte form above stays as it is.
    LiveEntry invalid{.id = 2, .name = "caf\xe9"};
    EXPECT_EQ(invalid.displayName(), "caf\\xE9");
}

TEST(ScanProgress, EqualityAndHashing) {
    LiveRoot root{
        .path = RawPath("/"), .nodeID = 1, .entries = {LiveEntry{.id = 2, .name = "a"}}, .entryCount = 3};
    ScanProgress a{.directoriesPending = 2,
                   .currentPath = RawPath("/a"),
                   .elapsed = std::chrono::milliseconds(150),
                   .live = {root}};
    auto b = a;
    EXPECT_EQ(a, b);
    // Changes a flag two levels down in the copy. The records must differ, so equality has to
    // reach through the live roots into their entries.
    b.live[0].entries[0].isComplete = true;
    EXPECT_NE(a, b);
    auto c = a;
    c.currentPath.reset();
    EXPECT_NE(a, c);
    std::unordered_set<ScanProgress> set{a, b, c, a};
    EXPECT_EQ(set.size(), 3u);
}

TEST(VolumeUsage, FreshUsage) {
    // The real device counts as known until something says otherwise. The merging test relies on
    // this starting value.
    VolumeUsage usage(42);
    EXPECT_EQ(usage.device, 42u);
    EXPECT_TRUE(usage.realDeviceKnown);
    EXPECT_FALSE(usage.samplePath);
    EXPECT_FALSE(usage.deviceNode);
    EXPECT_FALSE(usage.mountPath);
    EXPECT_EQ(usage.allocatedBytes, 0);
    EXPECT_TRUE(usage.categoryBytes.empty());
    EXPECT_TRUE(usage.unreadableItems.empty());
}

TEST(VolumeUsage, AddMergesAndKeepsTheReceiversIdentity) {
    VolumeUsage receiver(1);
    receiver.deviceNode = "/dev/sda1";
    receiver.mountPath = RawPath("/");

    VolumeUsage first(2);
    first.samplePath = RawPath("/first");
    first.deviceNode = "/dev/other";
    first.mountPath = RawPath("/other");
    first.allocatedBytes = 100;
    first.purgeableFiles = 2;
    receiver.add(first);
    // The receiver had no sample path, so it takes over the first one offered. Once set, the path
    // from the second addition does not replace it.
    EXPECT_EQ(receiver.samplePath, RawPath("/first"));

    // The counters differ from one another, so one added to the wrong field shows up in the totals
    // below.
    VolumeUsage second(3);
    second.samplePath = RawPath("/second");
    second.realDeviceKnown = false;
    second.allocatedBytes = 5;
    second.logicalBytes = 4;
    second.files = 1;
    second.fullCloneDuplicateBytes = 6;
    second.fullCloneDuplicateFiles = 7;
    second.partialCloneAllocatedBytes = 8;
    second.partialClonePrivateBytes = 9;
    second.partialCloneFiles = 10;
    second.filesWithoutCloneInfo = 11;
    second.purgeableAllocatedBytes = 12;
    second.purgeableFiles = 13;
    receiver.add(second);
    EXPECT_EQ(receiver.samplePath, RawPath("/first"));
    EXPECT_FALSE(receiver.realDeviceKnown);
    // A fresh usage has realDeviceKnown set to true. Adding it must not restore the flag: once one
    // merged part is unknown, the sum stays unknown.
    receiver.add(VolumeUsage(4));
    EXPECT_FALSE(receiver.realDeviceKnown);

    // Device, node and mount path remain the receiver's although the added usages carry others.
    // Counters add up, for example 100 + 5 = 105 allocated bytes and 2 + 13 = 15 purgeable files.
    EXPECT_EQ(receiver.device, 1u);
    EXPECT_EQ(receiver.deviceNode, "/dev/sda1");
    EXPECT_EQ(receiver.mountPath, RawPath("/"));
    EXPECT_EQ(receiver.allocatedBytes, 105);
    EXPECT_EQ(receiver.logicalBytes, 4);
    EXPECT_EQ(receiver.files, 1);
    EXPECT_EQ(receiver.fullCloneDuplicateBytes, 6);
    EXPECT_EQ(receiver.fullCloneDuplicateFiles, 7);
    EXPECT_EQ(receiver.partialCloneAllocatedBytes, 8);
    EXPECT_EQ(receiver.partialClonePrivateBytes, 9);
    EXPECT_EQ(receiver.partialCloneFiles, 10);
    EXPECT_EQ(receiver.filesWithoutCloneInfo, 11);
    EXPECT_EQ(receiver.purgeableAllocatedBytes, 12);
    EXPECT_EQ(receiver.purgeableFiles, 15);

    VolumeUsage noSample(5);
    noSample.add(VolumeUsage(6));
    EXPECT_FALSE(noSample.samplePath);
}

TEST(VolumeUsage, OccupiedBounds) {
    struct Case {
        std::int64_t allocated, fullClone, partialAllocated, partialPrivate, upper, lower;
    };
    // The upper bound is allocated minus full clones: 1000 - 200 = 800. The lower one also takes
    // off the shared part of partial clones, 300 - 100 = 200, leaving 600. In the second row the
    // private bytes exceed the allocated ones (300 - 350), and the negative difference must not
    // raise the lower bound above 800.
    const Case cases[] = {
        {1000, 200, 300, 100, 800, 600},
        {1000, 200, 300, 350, 800, 800},
        {0, 0, 0, 0, 0, 0},
    };
    for (const auto& c : cases) {
        VolumeUsage u(1);
        u.allocatedBytes = c.allocated;
        u.fullCloneDuplicateBytes = c.fullClone;
        u.partialCloneAllocatedBytes = c.partialAllocated;
        u.partialClonePrivateBytes = c.partialPrivate;
        EXPECT_EQ(u.occupiedBytesUpperBound(), c.upper);
        EXPECT_EQ(u.occupiedBytesLowerBound(), c.lower);
    }
    VolumeUsage extreme(1);
    // The smallest 64-bit value minus 1 is expected to wrap round to the largest. Plain signed
    // subtraction would be undefined behaviour here, so this pins wrapping arithmetic.
    extreme.allocatedBytes = std::numeric_limits<std::int64_t>::min();
    extreme.fullCloneDuplicateBytes = 1;
    EXPECT_EQ(extreme.occupiedBytesUpperBound(), std::numeric_limits<std::int64_t>::max());
}

TEST(VolumeUsage, CategoryMapsMergeKeyWise) {
    VolumeUsage a(1);
    a.categoryBytes = {{SpaceCategory::userCaches, 100}, {SpaceCategory::logs, 5}};
    a.unreadableItems = {{SpaceCategory::logs, 1}};
    VolumeUsage b(1);
    b.categoryBytes = {{SpaceCategory::logs, 7}, {SpaceCategory::trash, 1}};
    b.unreadableItems = {{SpaceCategory::trash, 2}};
    a.add(b);
    // A key in both maps is summed (5 + 7 = 12 for logs), a key only in b is inserted, and a key
    // only in a keeps its value.
    EXPECT_EQ(a.categoryBytes,
              (std::map<SpaceCategory, std::int64_t>{
                  {SpaceCategory::userCaches, 100}, {SpaceCategory::logs, 12}, {SpaceCategory::trash, 1}}));
    EXPECT_EQ(a.unreadableItems,
              (std::map<SpaceCategory, std::int64_t>{{SpaceCategory::logs, 1}, {SpaceCategory::trash, 2}}));
}

TEST(VolumeUsage, FreshUsageJson) {
    auto j = Json::parse(encodeJson(VolumeUsage(9)));
    for (const char* key : {"samplePath", "deviceNode", "mountPath"})
        EXPECT_FALSE(j.contains(key)) << key;
    EXPECT_EQ(j["realDeviceKnown"], true);
    EXPECT_EQ(j["device"], 9);
    for (const char* key :
         {"allocatedBytes", "logicalBytes", "files", "fullCloneDuplicateBytes", "fullCloneDuplicateFiles",
          "partialCloneAllocatedBytes", "partialClonePrivateBytes", "partialCloneFiles",
          "filesWithoutCloneInfo", "purgeableAllocatedBytes", "purgeableFiles"})
        EXPECT_EQ(j[key], 0) << key;
    // Empty maps are written as empty objects, since the decoder demands both keys.
    EXPECT_EQ(j["categoryBytes"].dump(), "{}");
    EXPECT_EQ(j["unreadableItems"].dump(), "{}");
    // Eleven counters, two maps, the device and its flag make 15; the three optional fields are
    // absent.
    EXPECT_EQ(j.size(), 15u);
    EXPECT_EQ(decodeJsonValue<VolumeUsage>(j), VolumeUsage(9));
}

VolumeUsage fullUsage() {
    // The device number lies above the signed 64-bit range, so it survives only if it is handled
    // as unsigned throughout. The counters have different values to expose mixed-up keys, and the
    // category map holds a negative number.
    VolumeUsage u(std::numeric_limits<std::uint64_t>::max() - 2);
    u.samplePath = bytesPath("/home/\xff");
    u.deviceNode = "/dev/sda2";
    u.mountPath = RawPath("/home");
    u.realDeviceKnown = false;
    u.allocatedBytes = (1ll << 53) + 1;
    u.logicalBytes = 2;
    u.files = 3;
    u.fullCloneDuplicateBytes = 4;
    u.fullCloneDuplicateFiles = 5;
    u.partialCloneAllocatedBytes = 6;
    u.partialClonePrivateBytes = 7;
    u.partialCloneFiles = 8;
    u.filesWithoutCloneInfo = 9;
    u.purgeableAllocatedBytes = 10;
    u.purgeableFiles = 11;
    u.categoryBytes = {{SpaceCategory::userCaches, 100}, {SpaceCategory::trash, -1}};
    u.unreadableItems = {{SpaceCategory::logs, 2}};
    return u;
}

TEST(VolumeUsage, JsonRoundTrip) {
    auto usage = fullUsage();
    auto text = encodeJson(usage);
    EXPECT_EQ(decodeJson<VolumeUsage>(text), usage) << text;
    auto j = Json::parse(text);
    // Map keys are raw values in alphabetical order, so trash comes before userCaches whatever the
    // order of the enum.
    EXPECT_EQ(j["categoryBytes"].dump(), R"({"trash":-1,"userCaches":100})");
    EXPECT_EQ(j["device"].get<std::uint64_t>(), std::numeric_limits<std::uint64_t>::max() - 2);

    std::vector<VolumeUsage> list{usage, VolumeUsage(1)};
    EXPECT_EQ(decodeJson<std::vector<VolumeUsage>>(encodeJson(list)), list);
}

TEST(VolumeUsage, JsonReading) {
    auto j = Json::parse(encodeJson(fullUsage()));
    // From here on j is a valid document with an unknown key and a null optional. It is decoded
    // successfully first, so each failure below comes from the single change made to a copy.
    j["extra"] = "ignored";
    j["deviceNode"] = nullptr;
    auto expected = fullUsage();
    expected.deviceNode.reset();
    EXPECT_EQ(decodeJsonValue<VolumeUsage>(j), expected);

    for (const char* required : {"device", "realDeviceKnown", "allocatedBytes", "purgeableFiles",
                                 "categoryBytes", "unreadableItems"}) {
        auto missing = j;
        missing.erase(required);
        EXPECT_FALSE(decodeJsonValue<VolumeUsage>(missing).has_value()) << required;
    }
    auto capital = j;
    // Map keys follow the same case-sensitive spelling as other raw values. An unknown key fails
    // the entire record and is not skipped.
    capital["categoryBytes"] = {{"UserCaches", 1}};
    EXPECT_FALSE(decodeJsonValue<VolumeUsage>(capital).has_value());
    auto fraction = j;
    // A fraction must be refused and not cut down to 1.
    fraction["unreadableItems"] = {{"logs", 1.5}};
    EXPECT_FALSE(decodeJsonValue<VolumeUsage>(fraction).has_value());
    auto negativeDevice = j;
    // Converted to unsigned, -1 would become the largest device number, so the sign has to be
    // checked first.
    negativeDevice["device"] = -1;
    EXPECT_FALSE(decodeJsonValue<VolumeUsage>(negativeDevice).has_value());
    auto notAnObject = j;
    // An empty array is no substitute for an empty object, even though both hold nothing.
    notAnObject["categoryBytes"] = Json::array();
    EXPECT_FALSE(decodeJsonValue<VolumeUsage>(notAnObject).has_value());
}

TEST(VolumeUsage, EqualityAndHashingCoverTheMaps) {
    auto a = fullUsage();
    auto b = fullUsage();
    // An entry with the count 0 is not the same as no entry, so the two records differ in equality
    // and in the set.
    b.unreadableItems[SpaceCategory::trash] = 0;
    EXPECT_NE(a, b);
    std::unordered_set<VolumeUsage> set{a, b, fullUsage()};
    EXPECT_EQ(set.size(), 2u);
}

TEST(ScanRecordsJson, UnknownMembersAreIgnored) {
    auto withExtra = [](std::string text) {
        auto j = Json::parse(text);
        // The extra member is an object with an array inside, which shows that unknown content is
        // ignored whatever its shape, not just when it is a plain value.
        j["notAField"] = {{"nested", {1, 2, 3}}};
        return j;
    };
    ScanTotals totals{1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
    EXPECT_EQ(decodeJsonValue<ScanTotals>(withExtra(encodeJson(totals))), totals);
    CoverageIssue issue{CoverageIssueKind::timedOut, RawPath("/slow"), std::nullopt, 4};
    EXPECT_EQ(decodeJsonValue<CoverageIssue>(withExtra(encodeJson(issue))), issue);
    ScanOptions options({}, DirectoryReaderKind::posix, 2, false, {RawPath("/x")});
    EXPECT_EQ(decodeJsonValue<ScanOptions>(withExtra(encodeJson(options))), options);
}

} // namespace
