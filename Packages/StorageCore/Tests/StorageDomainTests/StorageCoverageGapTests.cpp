/*
 * Checks how places a scan could not fully read are classified, worded, identified and stored. The
 * enum tests compare tables with allCases by position and use the macOS wording on every platform,
 * with a few extra checks on Linux where the text differs. The gap tests start from a helper that
 * fills just the required members, then add optional ones to show what affects the identity,
 * equality and JSON form. A comparison of two scans gets the same JSON treatment, with and without
 * its finishing dates.
 */
#include "StorageDomain/StorageCoverageGap.h"
#include "SystemDataTestSupport.h"

#include <gtest/gtest.h>

using namespace brevanto;
using brevanto::test::expectRoundTrip;
using brevanto::test::jsonKeys;
using brevanto::test::without;

TEST(CoverageReason, CasesTitlesAndWhetherTheyAreGaps) {
    struct Row {
        CoverageReason value;
        const char* raw;
        const char* title;
        bool isGap;
    };
    // Rows follow the enum's order. The last three reasons, dataless, mountExcluded and
    // userExcluded, are the ones not counted as gaps; a new reason needs a decision on this as
    // well as a title.
    const Row rows[] = {
        {CoverageReason::privacyRestricted, "privacyRestricted", "Privacy protection (Full Disk Access)",
         true},
        {CoverageReason::unixPermissions, "unixPermissions", "Owned by another account", true},
        {CoverageReason::systemProtected, "systemProtected", "Protected by macOS (SIP)", true},
        {CoverageReason::otherUser, "otherUser", "Another person's files", true},
        {CoverageReason::accessRefused, "accessRefused", "Access refused", true},
        {CoverageReason::lockedVolume, "lockedVolume", "Locked volume", true},
        {CoverageReason::ioError, "ioError", "Read error", true},
        {CoverageReason::timedOut, "timedOut", "Listing timed out", true},
        {CoverageReason::changedDuringScan, "changedDuringScan", "Changed during the scan", true},
        {CoverageReason::vanished, "vanished", "Removed during the scan", true},
        {CoverageReason::dataless, "dataless", "Cloud placeholder, not downloaded", false},
        {CoverageReason::mountExcluded, "mountExcluded", "Another volume", false},
        {CoverageReason::userExcluded, "userExcluded", "Excluded by you", false},
    };
    // Stops the test before the loop if the counts differ, since each row number is also used as
    // an index into allCases.
    ASSERT_EQ(allCases<CoverageReason>().size(), std::size(rows));
    for (std::size_t i = 0; i < std::size(rows); ++i) {
        const auto& r = rows[i];
        SCOPED_TRACE(r.raw);
        EXPECT_EQ(allCases<CoverageReason>()[i], r.value);
        EXPECT_EQ(rawValue(r.value), r.raw);
        EXPECT_EQ(enumFromRaw<CoverageReason>(r.raw), r.value);
        // darwinTitle gives the macOS wording wherever the test runs, so one table serves both
        // platforms. The platform's own title is checked separately below.
        EXPECT_EQ(darwinTitle(r.value), r.title);
        EXPECT_EQ(isGap(r.value), r.isGap);
        EXPECT_FALSE(enumFromRaw<CoverageReason>(r.title).has_value());
    }
#ifdef __linux__
    // On Linux some titles are replaced and others are shared: the SIP wording gives way to one
    // about immutability, while the read error keeps its text.
    EXPECT_EQ(title(CoverageReason::systemProtected), "Protected by the system (immutable)");
    EXPECT_EQ(title(CoverageReason::ioError), "Read error");
#endif
}

TEST(CoverageAction, CasesAndTitles) {
    const std::tuple<CoverageAction, const char*, const char*> rows[] = {
        {CoverageAction::grantFullDiskAccess, "grantFullDiskAccess",
         "Give Brevanto Full Disk Access and scan again"},
        {CoverageAction::scanAgain, "scanAgain", "Scan again"},
        {CoverageAction::unlockVolume, "unlockVolume", "Unlock the volume and scan again"},
        {CoverageAction::reviewExclusions, "reviewExclusions", "Review your exclusions"},
        {CoverageAction::noneAvailable, "noneAvailable", "macOS does not allow apps to read this"},
        {CoverageAction::noneNeeded, "noneNeeded", "No action needed"},
    };
    ASSERT_EQ(allCases<CoverageAction>().size(), std::size(rows));
    for (std::size_t i = 0; i < std::size(rows); ++i) {
        auto [value, raw, text] = rows[i];
        EXPECT_EQ(allCases<CoverageAction>()[i], value);
        EXPECT_EQ(rawValue(value), raw);
        EXPECT_EQ(darwinTitle(value), text);
    }
    // The title is refused where the raw string is accepted, so wording can change without
    // affecting stored values.
    EXPECT_FALSE(enumFromRaw<CoverageAction>("Scan again").has_value());
    EXPECT_EQ(enumFromRaw<CoverageAction>("scanAgain"), CoverageAction::scanAgain);
#ifdef __linux__
    EXPECT_EQ(title(CoverageAction::grantFullDiskAccess),
              "Give Brevanto read access to this location and scan again");
#endif
}

namespace {

// Sets the seven required members and leaves the optional ones empty. Tests that list JSON keys or
// compare identities depend on that, so a new optional should not be filled in here.
StorageCoverageGap gap(const char* path, CoverageIssueKind kind) {
    StorageCoverageGap g;
    g.path = RawPath(path);
    g.kind = kind;
    g.reason = CoverageReason::unixPermissions;
    g.confidence = EvidenceConfidence::inferred;
    g.suggestedAction = CoverageAction::noneAvailable;
    g.isProtected = false;
    g.evidence = {"Permission denied (EACCES)", "Owner root, mode 0700"};
    return g;
}

} // namespace

TEST(StorageCoverageGap, IdentityFromPathAndKind) {
    StorageCoverageGap a = gap("/private/var/db", CoverageIssueKind::permissionDenied);
    // The identity is the path, a hash sign and the raw string of the kind, so it stays the same
    // for the same place and kind across separate scans.
    EXPECT_EQ(a.id(), "/private/var/db#permissionDenied");

    StorageCoverageGap otherKind = gap("/private/var/db", CoverageIssueKind::ioError);
    EXPECT_NE(otherKind.id(), a.id());

    // Changing the reason, the estimate and the evidence makes the gap unequal but keeps its
    // identity. Two gaps with one id may therefore hold different findings.
    StorageCoverageGap sameKind = a;
    sameKind.reason = CoverageReason::systemProtected;
    sameKind.estimatedSubtreeBytes = 5;
    sameKind.evidence = {};
    EXPECT_EQ(sameKind.id(), a.id());
    EXPECT_NE(sameKind, a);

    // The byte 0xFF is not valid UTF-8 and appears in the id as a visible escape, a backslash
    // followed by xFF. The literal is split in two because a hex escape takes in all following hex
    // digits, and the letter b would otherwise become part of it.
    EXPECT_EQ(gap("/tmp/a\xff"
                  "b",
                  CoverageIssueKind::vanished)
                  .id(),
              "/tmp/a\\xFFb#vanished");
}

TEST(StorageCoverageGap, JsonForm) {
    StorageCoverageGap bare = gap("/root", CoverageIssueKind::permissionDenied);
    EXPECT_EQ(jsonKeys(bare), (std::set<std::string>{"path", "kind", "reason", "confidence",
                                                     "suggestedAction", "isProtected", "evidence"}));
    expectRoundTrip(bare);
    // The id is not stored, so after decoding it is worked out again from path and kind and must
    // come out the same.
    EXPECT_EQ(decodeJson<StorageCoverageGap>(encodeJson(bare))->id(), bare.id());

    StorageCoverageGap full = bare;
    full.volumeUUID = "UUID";
    full.errorCode = 13;
    full.measuredDirectoryBytes = 4096;
    full.estimatedSubtreeBytes = 1 << 20;
    // Larger than 2,147,483,647, the highest signed 32-bit value, so the owner's number must
    // survive JSON without being narrowed to a signed int.
    full.ownerUID = 4'000'000'000u;
    full.category = SpaceCategory::systemServiceData;
    full.nodeID = 8;
    expectRoundTrip(full);
    EXPECT_FALSE(json::write(full).contains("id"));

    // Removes one required key at a time from an otherwise complete gap. Each absence alone must
    // make decoding fail, evidence included, even though an empty list is a valid value for it.
    for (const char* key :
         {"path", "kind", "reason", "confidence", "suggestedAction", "isProtected", "evidence"})
        EXPECT_FALSE(decodeJsonValue<StorageCoverageGap>(without(full, key)).has_value()) << key;
    Json badCategory = json::write(full);
    // An optional member that is present must still be valid. A miscased category fails the whole
    // gap instead of being dropped as if it were absent.
    badCategory["category"] = "UserCaches";
    EXPECT_FALSE(decodeJsonValue<StorageCoverageGap>(badCategory).has_value());
    badCategory["category"] = "userCaches";
    EXPECT_EQ(decodeJsonValue<StorageCoverageGap>(badCategory)->category, SpaceCategory::userCaches);
}

TEST(CoverageComparison, JsonForm) {
    // Filled by position, so the order of the members matters. The two empty braces after the
    // counts 1 and 2 are the finishing dates, left unset for the first half of the test.
    CoverageComparison c{1,
                         2,
                         {},
                         {},
                         10,
                         8,
                         4,
                         2,
                         6,
                         {RawPath("/a"), RawPath("/b")},
                         {RawPath("/c")},
                         {"Only paths were compared."}};
    std::set<std::string> keys = jsonKeys(c);
    EXPECT_FALSE(keys.contains("olderFinishedAt"));
    EXPECT_FALSE(keys.contains("newerFinishedAt"));
    // Twelve initialisers less the two unset dates leave ten keys.
    EXPECT_EQ(keys.size(), 10u);
    expectRoundTrip(c);
    auto decoded = decodeJson<CoverageComparison>(encodeJson(c));
    EXPECT_FALSE(decoded->olderFinishedAt.has_value());
    EXPECT_FALSE(decoded->newerFinishedAt.has_value());

    // With both dates set, the same value must survive the trip too, so they are optional in the
    // form but not lost from it.
    c.olderFinishedAt = Date{1};
    c.newerFinishedAt = Date{2};
    expectRoundTrip(c);
    EXPECT_FALSE(decodeJsonValue<CoverageComparison>(without(c, "notes")).has_value());
}
