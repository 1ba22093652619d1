/*
 * Checks how a coverage issue from a scan becomes a gap with a reason, a confidence, a suggested
 * action and lines of evidence. Most tests hand the inspector made-up folder metadata, a user, a
 * home folder, an access status and the locations of one platform, so the macOS rules can be
 * checked without a Mac's folders. The issue goes in through gap() or gaps(), and the result is
 * compared whole or cut down to a Verdict. The last test reads a real temporary folder instead,
 * also while its file system is made to stall.
 */
#include "Scanner/CoverageGapInspector.h"
#include "ScannerTests/StalledFiles.h"
#include "TestSupport/TempTree.h"

#include <cerrno>
#include <gtest/gtest.h>
#include <map>
#include <sys/stat.h>
#include <unistd.h>

namespace brevanto {
namespace {

using Metadata = CoverageGapInspector::Metadata;

// Metadata the test sets, with a record of the paths asked for.
struct FakeMetadata {
    // Keyed by the exact path bytes. A path left out has no metadata, and its gap then carries no
    // owner line.
    std::map<std::string, Metadata> known;
    // Shared and not copied, so a test can clear and count the requests of an inspector that
    // already holds its reader. It also lets the const reader() hand out a lambda that records.
    std::shared_ptr<std::vector<std::string>> asked = std::make_shared<std::vector<std::string>>();

    // The reader takes a copy of known as it stands at this call. Changing known afterwards does
    // not reach an inspector already built, so tests fill it first or build another inspector.
    CoverageGapInspector::MetadataReader reader() const {
        return [known = known, asked = asked](const RawPath& path) -> std::optional<Metadata> {
            // Recorded before the lookup, so requests for unknown paths count as well.
            asked->push_back(path.bytes());
            auto found = known.find(path.bytes());
            return found == known.end() ? std::nullopt : std::optional(found->second);
        };
    }
};

// Pass nullopt as the error for a refusal without an error number; its gap then has no error line
// in the evidence.
CoverageIssue denied(const char* path, std::optional<int32_t> error = EACCES) {
    return CoverageIssue{CoverageIssueKind::permissionDenied, RawPath(path), error, std::nullopt};
}

// Built from the macOS table explicitly, so the categories in the macOS tests do not depend on the
// system running them. The matcher is static because the function returns a reference to it, and
// it is built once, on first use.
const CategoryMatcher& macOSMatcher() {
    static const CategoryMatcher matcher = [] {
        std::vector<SpaceCategoryRules::Pattern> patterns;
        for (const SpaceCategoryPatternRow& row : SpaceCategoryRules::macOSTable().rows)
            patterns.push_back({std::string(row.path), row.category});
        return CategoryMatcher(patterns, SpaceCategoryRules::macOSTable().dataRoot);
    }();
    return matcher;
}

// The user is always UID 501 here: in the metadata, owner 501 is the user and 0 or 502 is somebody
// else. Only the home folder, the access status and the metadata vary.
CoverageGapInspector macOSInspector(FullDiskAccessStatus access, const FakeMetadata& metadata,
                                    const char* home = "/Users/alice") {
    return CoverageGapInspector(501, RawPath(home), access, metadata.reader(), macOSMatcher(),
                                CoverageLocations::darwinLocations());
}

// The message comes from the system's own error category, so the expected text follows the wording
// of the platform the test runs on.
std::string errorLine(int number) {
    return "Error " + std::to_string(number) + ": " + std::system_category().message(number);
}

// The part of a gap that the rules decide, without the facts copied from the issue or the
// metadata, so that a table row can state it in one expression.
struct Verdict {
    CoverageReason reason;
    EvidenceConfidence confidence;
    CoverageAction action;
    std::vector<std::string> evidence; // after the error line

    // Compares the evidence line by line, so its order counts too.
    bool operator==(const Verdict&) const = default;
};

// Drops the first evidence line when the gap has an error code, because that line only repeats the
// error. For /opt/rootonly refused with EACCES, what remains is "Owner UID 0, mode 700". The error
// line itself is checked where the facts of a gap are tested.
Verdict verdict(const StorageCoverageGap& gap) {
    std::vector<std::string> evidence = gap.evidence;
    if (gap.errorCode && !evidence.empty())
        evidence.erase(evidence.begin());
    return {gap.reason, gap.confidence, gap.suggestedAction, evidence};
}

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// Verdict. Without it a failed comparison would not show readable reasons and evidence.
void PrintTo(const Verdict& v, std::ostream* out) {
    *out << rawValue(v.reason) << "/" << rawValue(v.confidence) << "/" << rawValue(v.action);
    for (const std::string& line : v.evidence)
        *out << " [" << line << "]";
}

// The rules for a refused folder on macOS, where privacy protection and Full Disk Access
// exist.
TEST(CoverageGapInspector, RefusalsOnMacOSFollowTheRulesInOrder) {
    using R = CoverageReason;
    using C = EvidenceConfidence;
    using A = CoverageAction;
    using S = FullDiskAccessStatus;
    FakeMetadata metadata;
    // Each entry is owner UID, mode, flag bits and allocated bytes. Mode 704 lets others read the
    // folder but not search it, while 755 allows both, so the permission bits explain a refusal of
    // the first and not of the second.
    metadata.known = {
        {"/opt/rootonly", {0, S_IFDIR | 0700, 0, 4096}},
        {"/opt/open", {0, S_IFDIR | 0755, 0, 4096}},
        {"/opt/mine", {501, S_IFDIR | 0700, 0, 4096}},
        {"/opt/readonly", {0, S_IFDIR | 0704, 0, 4096}},
        {"/System/Library/Sealed", {0, S_IFDIR | 0755, 0x80000, 0}},
        {"/Users/bob/Documents", {502, S_IFDIR | 0700, 0, 0}},
    };
    const std::string owner0_700 = "Owner UID 0, mode 700";
    const std::string privacy = "A location macOS privacy protection (TCC) covers";
    // The home folder has a default because a single row needs another one: with
    // /Users/alice/nested as home, /Users/alice/x lies outside it and counts as somebody else's.
    struct Case {
        const char* path;
        S access;
        Verdict expected;
        const char* home = "/Users/alice";
    };
    // The first rule that fits wins, so several rows fit more than one. /Users/bob/Documents has
    // another owner and mode 700, which would also satisfy rule 3, yet rule 1 claims it.
    // /Users/alice2/x guards against comparing bare prefixes: it starts with the letters of
    // /Users/alice but is a different home. For Mail with access granted, the privacy line stays
    // in the evidence although the verdict falls through to accessRefused.
    const Case cases[] = {
        // 1: another person's home, whatever the access status
        {"/Users/bob/Documents",
         S::granted,
         {R::otherUser,
          C::inferred,
          A::noneAvailable,
          {"Owner UID 502, mode 700", "Inside another person's home folder"}}},
        {"/Users/bob/Documents",
         S::unknown,
         {R::otherUser,
          C::inferred,
          A::noneAvailable,
          {"Owner UID 502, mode 700", "Inside another person's home folder"}}},
        {"/System/Volumes/Data/Users/bob/x",
         S::denied,
         {R::otherUser, C::inferred, A::noneAvailable, {"Inside another person's home folder"}}},
        {"/Users/alice2/x",
         S::denied,
         {R::otherUser, C::inferred, A::noneAvailable, {"Inside another person's home folder"}}},
        {"/Users/alice/x",
         S::denied,
         {R::otherUser, C::inferred, A::noneAvailable, {"Inside another person's home folder"}},
         "/Users/alice/nested"},
        // The shared folder is nobody's home: rule 7.
        {"/Users/Shared/x", S::unknown, {R::accessRefused, C::unknown, A::grantFullDiskAccess, {}}},
        // 2: restricted by the system
        {"/System/Library/Sealed",
         S::granted,
         {R::systemProtected,
          C::measured,
          A::noneAvailable,
          {"Owner UID 0, mode 755", "Marked SF_RESTRICTED (System Integrity Protection)"}}},
        // 3: plain permissions of another owner (others lack read or search)
        {"/opt/rootonly", S::granted, {R::unixPermissions, C::inferred, A::noneAvailable, {owner0_700}}},
        {"/opt/readonly",
         S::unknown,
         {R::unixPermissions, C::inferred, A::noneAvailable, {"Owner UID 0, mode 704"}}},
        // ... not for an open mode or the user's own folder, which fall through to 5 to 7
        {"/opt/open",
         S::granted,
         {R::accessRefused, C::unknown, A::noneAvailable, {"Owner UID 0, mode 755"}}},
        {"/opt/open",
         S::unknown,
         {R::accessRefused, C::unknown, A::grantFullDiskAccess, {"Owner UID 0, mode 755"}}},
        {"/opt/mine",
         S::denied,
         {R::accessRefused, C::unknown, A::grantFullDiskAccess, {"Owner UID 501, mode 700"}}},
        // 4: privacy-guarded locations, also by their data-volume path
        {"/System/Volumes/Data/Users/alice/Library/Mail",
         S::denied,
         {R::privacyRestricted, C::inferred, A::grantFullDiskAccess, {privacy}}},
        {"/Users/alice/Library/Mail/V10",
         S::granted,
         {R::accessRefused,
          C::unknown,
          A::noneAvailable,
          {privacy, "Full Disk Access is granted, yet this was refused"}}},
        {"/private/var/folders/xy",
         S::unknown,
         {R::privacyRestricted, C::inferred, A::grantFullDiskAccess, {privacy}}},
        {"/Users/alice/Downloads",
         S::unknown,
         {R::privacyRestricted, C::inferred, A::grantFullDiskAccess, {privacy}}},
        // 5: granted, and nothing else explains it
        {"/Users/alice/Projects", S::granted, {R::accessRefused, C::unknown, A::noneAvailable, {}}},
        // 6: inside the home folder without access
        {"/Users/alice/Projects",
         S::unknown,
         {R::privacyRestricted,
          C::inferred,
          A::grantFullDiskAccess,
          {"Inside your home folder while Full Disk Access is missing"}}},
        {"/System/Volumes/Data/Users/alice/Projects",
         S::denied,
         {R::privacyRestricted,
          C::inferred,
          A::grantFullDiskAccess,
          {"Inside your home folder while Full Disk Access is missing"}}},
        // 7: outside it
        {"/opt/elsewhere", S::unknown, {R::accessRefused, C::unknown, A::grantFullDiskAccess, {}}},
    };
    for (const Case& c : cases) {
        // Each row gets its own inspector, since access and home are fixed when one is
        // constructed.
        StorageCoverageGap gap = macOSInspector(c.access, metadata, c.home).gap(denied(c.path));
        EXPECT_EQ(verdict(gap), c.expected) << c.path << " with access " << rawValue(c.access);
    }
}

TEST(CoverageGapInspector, FillsTheFactsOfTheGap) {
    FakeMetadata metadata;
    metadata.known = {
        {"/System/Library/Sealed", {0, S_IFDIR | 0755, 0x80000, 0}},
        {"/Users/alice/Library/Caches/big", {501, S_IFDIR | 0700, 0, 8192}},
    };
    CoverageGapInspector inspector = macOSInspector(FullDiskAccessStatus::denied, metadata);

    // An issue that carries an error number and a node id, about a folder with known metadata, so
    // that nearly every field of the gap has a value to check.
    StorageCoverageGap cache = inspector.gap(
        CoverageIssue{CoverageIssueKind::ioError, RawPath("/Users/alice/Library/Caches/big"), EIO, 42});
    EXPECT_EQ(cache.path, RawPath("/Users/alice/Library/Caches/big"));
    EXPECT_EQ(cache.kind, CoverageIssueKind::ioError);
    EXPECT_EQ(cache.errorCode, EIO);
    EXPECT_EQ(cache.nodeID, 42);
    EXPECT_EQ(cache.volumeUUID, std::nullopt);
    // The size of what lies below is unknown and stays absent; the 8192 bytes belong to the folder
    // itself and are reported separately.
    EXPECT_EQ(cache.estimatedSubtreeBytes, std::nullopt);
    EXPECT_EQ(cache.measuredDirectoryBytes, 8192);
    EXPECT_EQ(cache.ownerUID, 501u);
    EXPECT_EQ(cache.category, SpaceCategory::userCaches);
    EXPECT_FALSE(cache.isProtected);
    EXPECT_EQ(cache.evidence, (std::vector<std::string>{errorLine(EIO), "Owner UID 501, mode 700"}));

    // Restricted, or in one of the system's own categories: protected.
    EXPECT_TRUE(inspector.gap(denied("/System/Library/Sealed")).isProtected);
    // Neither an error number nor metadata for this path: the evidence is empty and owner and size
    // are absent, yet the category still comes from the path, and that alone makes the gap
    // protected.
    StorageCoverageGap system = inspector.gap(denied("/System/Library/Other", std::nullopt));
    EXPECT_EQ(system.category, SpaceCategory::macOS);
    EXPECT_TRUE(system.isProtected);
    EXPECT_TRUE(system.evidence.empty());
    EXPECT_EQ(system.ownerUID, std::nullopt);
    EXPECT_EQ(system.measuredDirectoryBytes, std::nullopt);
}

TEST(CoverageGapInspector, OtherKindsHaveFixedVerdictsAndAVanishedPathIsNotLookedAt) {
    using K = CoverageIssueKind;
    using R = CoverageReason;
    using C = EvidenceConfidence;
    using A = CoverageAction;
    struct Case {
        K kind;
        Verdict expected;
    };
    // One row per kind other than a refused permission. All use the same path and no error, so the
    // differences in the verdict come from the kind alone.
    const Case cases[] = {
        {K::mountPointSkipped, {R::mountExcluded, C::measured, A::noneNeeded, {}}},
        {K::coveredByAnotherRoot, {R::mountExcluded, C::measured, A::noneNeeded, {}}},
        {K::alreadyVisited, {R::mountExcluded, C::measured, A::noneNeeded, {}}},
        {K::cloudPlaceholderNotTraversed, {R::dataless, C::measured, A::noneNeeded, {}}},
        {K::changedDuringScan, {R::changedDuringScan, C::measured, A::scanAgain, {}}},
        {K::excluded, {R::userExcluded, C::measured, A::reviewExclusions, {}}},
        {K::ioError, {R::ioError, C::measured, A::scanAgain, {}}},
        {K::timedOut, {R::timedOut, C::measured, A::scanAgain, {}}},
        {K::vanished, {R::vanished, C::measured, A::noneNeeded, {}}},
    };
    // Left empty on purpose of the table: with no owner known, each expected evidence list is
    // empty.
    FakeMetadata metadata;
    CoverageGapInspector inspector = macOSInspector(FullDiskAccessStatus::granted, metadata);
    for (const Case& c : cases) {
        // Starts the count afresh for each row; the inspector's reader writes to this same list.
        metadata.asked->clear();
        StorageCoverageGap gap = inspector.gap(CoverageIssue{c.kind, RawPath("/private/var/tmp/x"), {}, {}});
        EXPECT_EQ(verdict(gap), c.expected) << rawValue(c.kind);
        // One request for each gap, and none for a path that has vanished.
        EXPECT_EQ(metadata.asked->size(), c.kind == K::vanished ? 0u : 1u) << rawValue(c.kind);
    }

    // Now there is metadata to find, and a new inspector to see it, as the one above holds the
    // empty copy. The owner and size must still be absent, which shows they were not asked for.
    metadata.known = {{"/private/var/tmp/x", {0, S_IFDIR | 0700, 0, 4096}}};
    StorageCoverageGap gone = macOSInspector(FullDiskAccessStatus::granted, metadata)
                                  .gap(CoverageIssue{K::vanished, RawPath("/private/var/tmp/x"), ENOENT, {}});
    EXPECT_EQ(gone.ownerUID, std::nullopt);
    EXPECT_EQ(gone.measuredDirectoryBytes, std::nullopt);
    EXPECT_EQ(gone.evidence, (std::vector<std::string>{errorLine(ENOENT)}));
    EXPECT_TRUE(gone.isProtected) << "private/var/tmp is temporary, one of the system's categories";
}

TEST(CoverageGapInspector, GapsLeaveOutTheScansOwnChoicesAndSortLargestFirst) {
    FakeMetadata metadata;
    metadata.known = {
        {"/Users/alice/Library/Logs/b", {501, S_IFDIR | 0700, 0, 10}},
        {"/Users/alice/Library/Logs/a", {501, S_IFDIR | 0700, 0, 10}},
        {"/Users/alice/Library/Application Support/x", {501, S_IFDIR | 0700, 0, 10}},
        {"/Users/alice/big", {501, S_IFDIR | 0700, 0, 9000}},
    };
    CoverageGapInspector inspector = macOSInspector(FullDiskAccessStatus::granted, metadata);
    auto issue = [](CoverageIssueKind kind, const char* path) {
        return CoverageIssue{kind, RawPath(path), {}, {}};
    };
    using K = CoverageIssueKind;

    // These four kinds are left out of the list, although gap() still gives each of them a verdict
    // when asked directly.
    EXPECT_TRUE(inspector
                    .gaps({issue(K::excluded, "/a"), issue(K::mountPointSkipped, "/b"),
                           issue(K::coveredByAnotherRoot, "/c"), issue(K::alreadyVisited, "/d")})
                    .empty());

    // Issues go in out of order. /Users/alice/big comes twice: its excluded issue is dropped and
    // its placeholder issue stays, so the choice goes by kind and not by path. With 9000 bytes it
    // leads; the entries of 10 bytes follow by category, then by path. The two issues for Logs/a
    // tie on all of these and keep the order they came in, timedOut first.
    std::vector<StorageCoverageGap> sorted = inspector.gaps({
        issue(K::vanished, "/Users/alice/gone"), // no size: last
        issue(K::permissionDenied, "/Users/alice/Library/Logs/b"),
        issue(K::excluded, "/Users/alice/big"),
        issue(K::ioError, "/Users/alice/Library/Application Support/x"),
        issue(K::timedOut, "/Users/alice/Library/Logs/a"),
        issue(K::cloudPlaceholderNotTraversed, "/Users/alice/big"),
        issue(K::changedDuringScan, "/Users/alice/Library/Logs/a"),
    });
    // The kind is part of each line because the path alone could not tell the two issues for
    // Logs/a apart.
    std::vector<std::string> order;
    for (const StorageCoverageGap& gap : sorted)
        order.push_back(gap.path.bytes() + " " + std::string(rawValue(gap.kind)));
    EXPECT_EQ(order, (std::vector<std::string>{
                         "/Users/alice/big cloudPlaceholderNotTraversed",
                         "/Users/alice/Library/Application Support/x ioError", // appData before logs
                         "/Users/alice/Library/Logs/a timedOut",               // then by path bytes, stably
                         "/Users/alice/Library/Logs/a changedDuringScan",
                         "/Users/alice/Library/Logs/b permissionDenied",
                         "/Users/alice/gone vanished",
                     }));
}

// On Linux: no privacy-guarded locations, no restricted flag and no permission to grant.
TEST(CoverageGapInspectorOnLinux, ExplainsRefusalsWithoutFullDiskAccess) {
    using R = CoverageReason;
    using C = EvidenceConfidence;
    using A = CoverageAction;
    FakeMetadata metadata;
    // The first folder carries the same flag bits that mark a folder as restricted in the macOS
    // tests, to show that they change nothing with the Linux locations.
    metadata.known = {
        {"/home/alice/Documents/x", {1000, S_IFDIR | 0700, 0x80000, 0}},
        {"/srv/shared", {0, S_IFDIR | 0755, 0, 4096}},
    };
    struct Case {
        const char* path;
        Verdict expected;
    };
    // Which folders count as homes depends on the platform's locations: /home/bob is another
    // person's, while /Users/bob is an ordinary path here and gets the general verdict.
    const Case cases[] = {
        {"/home/bob/Documents",
         {R::otherUser, C::inferred, A::noneAvailable, {"Inside another person's home folder"}}},
        // Rules 4 to 7: nothing to grant, nothing more known; flag bits mean nothing here.
        {"/home/alice/Documents/x",
         {R::accessRefused, C::unknown, A::noneAvailable, {"Owner UID 1000, mode 700"}}},
        {"/home/alice/.config/app", {R::accessRefused, C::unknown, A::noneAvailable, {}}},
        {"/srv/shared", {R::accessRefused, C::unknown, A::noneAvailable, {"Owner UID 0, mode 755"}}},
        {"/Users/bob/Documents", {R::accessRefused, C::unknown, A::noneAvailable, {}}},
    };
    // The Linux locations and the standard matcher are passed explicitly here; the sorting
    // inspector further down leaves both to their defaults.
    CoverageGapInspector inspector(1000, RawPath("/home/alice"), FullDiskAccessStatus::unknown,
                                   metadata.reader(), CategoryMatcher::standard(),
                                   CoverageLocations::linuxLocations());
    for (const Case& c : cases)
        EXPECT_EQ(verdict(inspector.gap(denied(c.path))), c.expected) << c.path;
    // The flag bits do not make the folder protected either.
    EXPECT_FALSE(inspector.gap(denied("/home/alice/Documents/x")).isProtected);

    // Linux paths sort by the Linux categories.
    metadata.known = {{"/var/log/x", {0, S_IFDIR | 0700, 0, 10}},
                      {"/home/alice/.config/x", {0, S_IFDIR | 0700, 0, 10}}};
    // A second inspector is needed, because the first one keeps its copy of the earlier metadata.
    CoverageGapInspector sorting(1000, RawPath("/home/alice"), FullDiskAccessStatus::unknown,
                                 metadata.reader());
    // Both folders have 10 bytes, so size does not separate them and the category does: appData
    // comes before logs, the reverse of the order given.
    std::vector<StorageCoverageGap> sorted =
        sorting.gaps({denied("/var/log/x"), denied("/home/alice/.config/x")});
    ASSERT_EQ(sorted.size(), 2u);
    EXPECT_EQ(sorted[0].category, SpaceCategory::appData);
    EXPECT_EQ(sorted[1].category, SpaceCategory::logs);
}

TEST(CoverageGapInspectorOnLinux, ReadsTheLiveFactsOfARealFolder) {
    test::TempTree tree;
    std::string folder = tree.makeDirectory("private", 0700);
    ::chmod(folder.c_str(), 0700); // whatever the umask
    tree.makeSymlink("link", "private");
    // Read separately with lstat, so the expected values come from the system and hold for
    // whichever user runs the test.
    struct stat st {};
    ASSERT_EQ(::lstat(folder.c_str(), &st), 0);

    std::optional<Metadata> live = CoverageGapInspector::liveMetadata(RawPath(folder));
    ASSERT_TRUE(live);
    // The size is what the folder occupies, counted in units of 512 bytes, and the flag bits are
    // 0. The file type and permission bits of the mode fit into 16 bits.
    EXPECT_EQ(*live, (Metadata{static_cast<uint32_t>(st.st_uid), static_cast<uint16_t>(st.st_mode), 0,
                               st.st_blocks * 512}));
    std::optional<Metadata> link = CoverageGapInspector::liveMetadata(RawPath(tree.path("link")));
    ASSERT_TRUE(link);
    EXPECT_TRUE(S_ISLNK(link->mode)) << "a final link is not followed";
    EXPECT_EQ(CoverageGapInspector::liveMetadata(RawPath(tree.path("missing"))), std::nullopt);

    // On a file system that stopped answering, the figures the kernel has do.
    test::FakeSystemCalls calls;
    test::StalledFiles stalled(calls, {folder});
    // The outer optional tells whether the call came back at all, the inner one whether there was
    // metadata. Only the outer one is asserted first, so that a wait is reported as such and not
    // as a wrong value.
    std::optional<std::optional<Metadata>> stalledLive =
        stalled.answer([&] { return CoverageGapInspector::readMetadata(RawPath(folder), calls); });
    ASSERT_TRUE(stalledLive) << "the metadata waited on the stalled file system";
    EXPECT_EQ(*stalledLive, live);
    // The answer has to come without a single call that waits on the stalled folder, not merely in
    // time.
    EXPECT_EQ(stalled.waits(), 0);

    // The default inspector reads the live facts: a folder of another owner that shuts
    // others out is plain Unix permissions.
    CoverageGapInspector inspector(st.st_uid + 1, RawPath("/home/alice"), FullDiskAccessStatus::unknown);
    // The inspector's user is one above the folder's owner, so the folder belongs to somebody else
    // whoever runs the test, and mode 700 shuts that user out.
    StorageCoverageGap gap = inspector.gap(denied(folder.c_str(), EACCES));
    EXPECT_EQ(gap.reason, CoverageReason::unixPermissions);
    EXPECT_EQ(gap.evidence,
              (std::vector<std::string>{"Error " + std::to_string(EACCES) + ": Permission denied",
                                        "Owner UID " + std::to_string(st.st_uid) + ", mode 700"}));
}

} // namespace
} // namespace brevanto
