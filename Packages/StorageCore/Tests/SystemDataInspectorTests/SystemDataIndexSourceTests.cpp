/*
 * Builds small scan indexes through IndexedScans, reads them back through SystemDataIndexSource
 * and checks what comes out: issues and the previous scan, measured volumes, large folders and
 * files, and sizes of given paths. The usual path is to add scans, adjust their stored columns,
 * build a source with sourceOf for one scan, then call basis or one of the narrower queries. A
 * basis is an expected holding an optional, so a failure, no basis and a real basis are three
 * separate results. Each test owns its IndexedScans, and faults or statement counts set on it act
 * on the sources built from it, so the order of those calls matters.
 */
#include "IndexedScans.h"
#include "SystemDataInspector/SystemDataIndexSource.h"

#include <functional>
#include <gtest/gtest.h>

using namespace brevanto;
using test::Entry;
using test::IndexedScans;

namespace {

// Each issue gets its own path, /r/gap0, /r/gap1 and so on, so the issues of one call differ from
// each other. Two calls reuse the same paths with another kind.
std::vector<CoverageIssue> issues(CoverageIssueKind kind, int count) {
    std::vector<CoverageIssue> out;
    for (int i = 0; i < count; ++i)
        out.push_back(CoverageIssue{kind, RawPath("/r/gap" + std::to_string(i)), EACCES, std::nullopt});
    return out;
}

// Takes the left list by value, so a chain such as x + y + z appends onto one list that is handed
// along and leaves named operands unchanged.
std::vector<CoverageIssue> operator+(std::vector<CoverageIssue> a, const std::vector<CoverageIssue>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// Keeps the order of the candidates, so comparing the result with a literal list also checks how
// they were ranked.
std::vector<std::string> paths(const std::vector<DynamicStorageDiscovery::Candidate>& candidates) {
    std::vector<std::string> out;
    for (const auto& c : candidates)
        out.push_back(c.path.bytes());
    return out;
}

/// A token cancelled from its `after`-th poll on.
struct CountdownToken {
    // Mutable because isCancelled is const yet counts its calls. The count belongs to the token,
    // so a fresh token is needed for each run.
    mutable int polls = 0;
    int after = 1;
    // With after = 3 the answers are false, false, true, and they stay true from then on, as a
    // real cancellation would.
    bool isCancelled() const { return ++polls >= after; }
};

// The session is read at the moment of this call, so changes made with setScanColumn have to come
// before it. The default twin finds no other form for any home folder.
SystemDataIndexSource sourceOf(
    IndexedScans& scans, std::int64_t scan,
    SystemDataIndexSource::HomeTwin twin = [](const RawPath&) { return std::optional<RawPath>(); }) {
    return SystemDataIndexSource(scans.index(), scans.session(scan), std::move(twin));
}

TEST(SystemDataIndexSource, IssuesAndThePreviousScan) {
    using Kind = CoverageIssueKind;
    // The cases fill this by position, so the order of the fields is part of every case. The three
    // counts about the previous scan default to zero and are left off where it has no gaps or
    // there is none.
    struct Case {
        const char* name;
        /// Makes the scans; returns the scan to read and the one expected as previous.
        std::function<std::pair<std::int64_t, std::optional<std::int64_t>>(IndexedScans&)> make;
        size_t issues;
        // The scan's gap count less the gap issues that were fetched, and not below zero.
        std::int64_t dropped;
        std::int64_t previousGapCount = 0;
        std::int64_t previousDropped = 0;
        size_t previousIssues = 0;
    };
    const Case cases[] = {
        {"12,000 gap issues: 10,000 fetched, 2,000 dropped",
         [](IndexedScans& s) {
             // More issues than one fetch returns: of 12,000 gaps 10,000 come back, and the
             // remaining 2,000 must show up as dropped instead of vanishing silently.
             return std::pair(s.add("/r", {}, ScanState::completed, issues(Kind::permissionDenied, 12'000)),
                              std::optional<std::int64_t>());
         },
         10'000, 2'000},
        {"issues of other kinds are listed but drop nothing",
         [](IndexedScans& s) {
             const std::int64_t scan = s.add("/r", {}, ScanState::completed,
                                             issues(Kind::excluded, 4) + issues(Kind::timedOut, 3) +
                                                 issues(Kind::alreadyVisited, 2));
             // All nine issues are listed, but only the three timed out ones count as gaps, so 5 -
             // 3 = 2 are dropped. Counting excluded or already visited issues too would give 5 - 9
             // and hide the loss.
             s.setScanColumn(scan, "gap_count", 5);
             return std::pair(scan, std::optional<std::int64_t>());
         },
         9, 2},
        {"more gap issues than the scan counted drop none",
         [](IndexedScans& s) {
             const std::int64_t scan = s.add("/r", {}, ScanState::completed, issues(Kind::ioError, 3));
             // Three gap issues against a count of one would be 1 - 3 = -2, and the result is held
             // at zero.
             s.setScanColumn(scan, "gap_count", 1);
             return std::pair(scan, std::optional<std::int64_t>());
         },
         3, 0},
        {"the previous scan: the newest earlier one of the scope that is not running, cancelled or not",
         [](IndexedScans& s) {
             s.add("/r", {}, ScanState::completed, issues(Kind::vanished, 2));
             const std::int64_t previous = s.add("/r", {}, ScanState::cancelled, issues(Kind::vanished, 1));
             // One issue is stored for the previous scan, so its dropped count is 4 - 1 = 3. The
             // older completed scan has two issues, which would reveal a wrong choice.
             s.setScanColumn(previous, "gap_count", 4);
             // Newer than the expected scan and of the same scope, so only its running state rules
             // it out.
             s.addRunning("/r");
             return std::pair(s.add("/r", {}), std::optional<std::int64_t>(previous));
         },
         0, 0, 4, 3, 1},
        {"a later identifier is never previous, even when it started earlier",
         [](IndexedScans& s) {
             const std::int64_t previous = s.add("/r", {});
             const std::int64_t scan = s.add("/r", {});
             const std::int64_t later = s.add("/r", {});
             s.setScanColumn(previous, "started_at", 100);
             // By start time this one lies between the other two and would be the nearest earlier
             // scan. Its identifier is higher than that of the scan being read, which is why it
             // must be passed over.
             s.setScanColumn(later, "started_at", 200);
             s.setScanColumn(scan, "started_at", 300);
             return std::pair(scan, std::optional<std::int64_t>(previous));
         },
         0, 0},
        {"a scan of other folders is skipped, even when newer",
         [](IndexedScans& s) {
             const std::int64_t previous = s.add("/r", {}, ScanState::completed, issues(Kind::ioError, 1));
             s.add("/other", {});
             // A folder inside the scope is still another scope, so sharing the prefix /r is not
             // enough to match.
             s.add("/r/inside", {});
             return std::pair(s.add("/r", {}), std::optional<std::int64_t>(previous));
         },
         0, 0, 1, 0, 1},
        {"the previous scan is the 80th newest",
         [](IndexedScans& s) {
             const std::int64_t previous = s.add("/r", {});
             // The start time of 1 puts this scan behind all the others, which fixes its rank by
             // age.
             s.setScanColumn(previous, "started_at", 1);
             // The window of 80 also counts the scan being read and scans that cannot be chosen: 1
             // + 78 running ones leaves rank 80 for the expected scan, just inside.
             for (int i = 0; i < 78; ++i)
                 s.addRunning("/other");
             return std::pair(s.add("/r", {}), std::optional<std::int64_t>(previous));
         },
         0, 0},
        {"none among the 80 newest",
         [](IndexedScans& s) {
             const std::int64_t previous = s.add("/r", {});
             s.setScanColumn(previous, "started_at", 1);
             // One more running scan than in the case before: 1 + 79 fills the window and pushes
             // the candidate to rank 81, so no previous scan is found.
             for (int i = 0; i < 79; ++i)
                 s.addRunning("/other");
             return std::pair(s.add("/r", {}), std::optional<std::int64_t>());
         },
         0, 0},
    };
    for (const Case& c : cases) {
        // A new index for each case, since scans left over from another case would shift the ranks
        // and could be picked as previous.
        IndexedScans scans;
        auto [scan, previous] = c.make(scans);
        const ScanSession session = scans.session(scan);
        auto basis = sourceOf(scans, scan).basis({}, std::nullopt);
        ASSERT_TRUE(basis.has_value()) << c.name << ": " << basis.error().text();
        ASSERT_TRUE(basis->has_value()) << c.name;
        const SystemDataInspector::ScanBasis& b = **basis;
        EXPECT_EQ(b.scanID, scan) << c.name;
        EXPECT_EQ(b.issues.size(), c.issues) << c.name;
        EXPECT_EQ(b.droppedIssues, c.dropped) << c.name;
        EXPECT_EQ(b.previousScanID, previous) << c.name;
        EXPECT_EQ(b.previousGapCount, c.previousGapCount) << c.name;
        EXPECT_EQ(b.previousDroppedIssues, c.previousDropped) << c.name;
        EXPECT_EQ(b.previousIssues.size(), c.previousIssues) << c.name;
        if (previous)
            EXPECT_EQ(b.previousFinishedAt, scans.session(*previous).finishedAt) << c.name;
        else
            EXPECT_EQ(b.previousFinishedAt, std::nullopt) << c.name;
        EXPECT_EQ(b.startedAt, session.startedAt) << c.name;
        EXPECT_TRUE(b.leftoverMeasurements.empty());
        EXPECT_TRUE(b.recoveryCandidates.empty());
    }
}

TEST(SystemDataIndexSource, WithoutVolumeUsageThereIsNoBasisAndNoQuery) {
    IndexedScans scans;
    const std::int64_t scan = scans.add("/r", {{"a", 10}});
    scans.setScanColumn(scan, "volume_usage_json", std::nullopt);
    const SystemDataIndexSource source = sourceOf(scans, scan);
    // Counting starts after the source is built, so that reading the session for it cannot add to
    // the number checked below.
    scans.countStatements();
    auto basis = source.basis({}, RawPath("/r"));
    ASSERT_TRUE(basis.has_value());
    EXPECT_EQ(*basis, std::nullopt);
    EXPECT_EQ(scans.statementsSeen(), 0);
}

TEST(SystemDataIndexSource, WhatTheScanMeasured) {
    IndexedScans scans;
    const std::int64_t scan = scans.add("/mnt/disk", {{"a", 10}}, ScanState::cancelled);
    Volume disk;
    disk.mountPath = RawPath("/mnt/disk");
    disk.deviceNode = "/dev/sdb1";
    Volume other;
    other.mountPath = RawPath("/mnt/other");
    other.deviceNode = "/dev/sdc1";
    const ScanSession session = scans.session(scan);
    auto basis = sourceOf(scans, scan).basis({disk, other}, std::nullopt).value().value();
    EXPECT_EQ(basis.measured.volumes, *session.volumeUsage);
    // Only the disk mounted exactly at the scan's root was covered as a whole. It is named by its
    // device node without the /dev/ part, and the other disk is left out.
    EXPECT_EQ(basis.measured.wholeVolumes, (std::set<std::string>{"sdb1"}));
    // The scan was cancelled, so its figures must not pass for complete ones, though it still has
    // volume usage and a finish time.
    EXPECT_FALSE(basis.measured.isComplete);
    EXPECT_EQ(basis.measured.finishedAt, session.finishedAt);
}

/// A home folder of fake paths with large folders in and out of its discovery roots.
const std::vector<Entry> homeEntries{
    {".cache/big/a/b/f", 3'000}, {".cargo/registry/x", 2'000}, {".local/lib/y", 1'000},
    {"proj/huge", 50'000},       {".cache/small", 10},         test::folder(".config/empty"),
};

TEST(SystemDataIndexSource, LargeFoldersBelowTheHomeFoldersRoots) {
    IndexedScans scans;
    const std::int64_t scan = scans.add("/home/me", homeEntries);
    auto basis = sourceOf(scans, scan).basis({}, RawPath("/home/me")).value().value();
    // Sorted by size, largest first; the three folders of 3,000 bytes tie and come parent before
    // child. The roots such as .cache are not listed themselves, and proj is missing despite its
    // 50,000 bytes because it lies outside them.
    EXPECT_EQ(paths(basis.discoveredDirectories),
              (std::vector<std::string>{"/home/me/.cache/big", "/home/me/.cache/big/a",
                                        "/home/me/.cache/big/a/b", "/home/me/.cargo/registry",
                                        "/home/me/.local/lib", "/home/me/.config/empty"}));
    EXPECT_EQ(paths(basis.discoveredFiles),
              (std::vector<std::string>{"/home/me/.cache/big/a/b/f", "/home/me/.cargo/registry/x",
                                        "/home/me/.local/lib/y", "/home/me/.cache/small"}));
    ASSERT_FALSE(basis.discoveredDirectories.empty());
    EXPECT_EQ(basis.discoveredDirectories[0].node.id, scans.id(scan, ".cache/big"));
    EXPECT_EQ(basis.discoveredDirectories[0].node.measurement.allocatedBytes, 3'000);

    // Without a home folder the lists cover the whole scan, so proj comes first and the roots
    // themselves appear as well.
    auto whole = sourceOf(scans, scan).basis({}, std::nullopt).value().value();
    ASSERT_FALSE(whole.discoveredFiles.empty());
    EXPECT_EQ(whole.discoveredFiles[0].path, RawPath("/home/me/proj/huge"));
    EXPECT_EQ(paths(whole.discoveredDirectories).at(0), "/home/me/proj");
    EXPECT_EQ(whole.discoveredDirectories.size(), 11u) << "every folder but the root";

    // The scan recorded the folders where the linked home leads.
    auto twin = sourceOf(scans, scan, [](const RawPath& home) {
                    return home == RawPath("/link/me") ? std::optional<RawPath>("/home/me") : std::nullopt;
                }).basis({}, RawPath("/link/me"));
    // Equal candidates mean that the paths come back in the /home/me form, not in the /link/me
    // form that was asked for.
    EXPECT_EQ(twin.value().value().discoveredDirectories, basis.discoveredDirectories);
    EXPECT_EQ(twin.value().value().discoveredFiles, basis.discoveredFiles);
    // ... and hands that form on, so that the pass compares and measures in it too.
    EXPECT_EQ(twin.value().value().homeTwin, RawPath("/home/me"));
    EXPECT_EQ(basis.homeTwin, std::nullopt);

    auto elsewhere = sourceOf(scans, scan).basis({}, RawPath("/home/you")).value().value();
    EXPECT_TRUE(elsewhere.discoveredDirectories.empty()) << "no root is in the scan";
    EXPECT_TRUE(elsewhere.discoveredFiles.empty());
}

TEST(SystemDataIndexSource, PathsThatCannotBeRebuilt) {
    IndexedScans scans;
    const std::int64_t scan = scans.add("/home/me", homeEntries);
    // At 1,000,000 bytes it outranks every real folder, so it is sure to take one of the three
    // places asked for below.
    const std::int64_t orphan = scans.addOrphanFolder(scan, 1'000'000);
    const SystemDataIndexSource source = sourceOf(scans, scan);
    const auto directories = source.discoveryDirectories(3);
    // The three largest are the orphan, proj with 50,000 and .cache with 3,010. A refilled list
    // would also hold .cache/big with 3,000.
    EXPECT_EQ(paths(directories), (std::vector<std::string>{"/home/me/proj", "/home/me/.cache"}))
        << "the orphan is dropped and the list not refilled";
    EXPECT_NE(directories.at(0).node.id, orphan);

    // A failing path query drops one node of the whole-scan lists...
    scans.failStatementsContaining("WITH RECURSIVE chain");
    // The two largest files are proj/huge and the one expected here. The fault hits the path query
    // of the first, and the second still gets through.
    EXPECT_EQ(paths(source.discoveryFiles(2)), (std::vector<std::string>{"/home/me/.cache/big/a/b/f"}));
    // The fault was used up by the call above, so it is set again for the next one.
    scans.failStatementsContaining("WITH RECURSIVE chain");
    EXPECT_EQ(source.largestFiles(2), (std::vector<RawPath>{RawPath("/home/me/.cache/big/a/b/f")}));
    // ... and fails the basis of a home folder.
    scans.failStatementsContaining("WITH RECURSIVE chain", 2);
    auto failed = source.basis({}, RawPath("/home/me"));
    ASSERT_FALSE(failed.has_value());
    // A read failure has to stay distinguishable from a cancellation, which the next test expects
    // to be reported as such.
    EXPECT_FALSE(failed.error().isCancelled()) << failed.error().text();
    // A failing main query gives an empty whole-scan list, never an error.
    scans.failStatementsContaining("ORDER BY allocated_bytes DESC, id ASC LIMIT ? OFFSET ?");
    EXPECT_TRUE(source.discoveryDirectories(3).empty());
}

TEST(SystemDataIndexSource, ACancelledBasisFailsWhole) {
    IndexedScans scans;
    const std::int64_t scan = scans.add("/home/me", homeEntries);
    const SystemDataIndexSource source = sourceOf(scans, scan);
    for (const std::optional<RawPath>& home :
         {std::optional<RawPath>(RawPath("/home/me")), std::optional<RawPath>()})
        for (int after : {1, 2, 3, 5, 8, 13}) {
            CountdownToken token{.after = after};
            auto basis = source.basis({}, home, token);
            ASSERT_FALSE(basis.has_value()) << after;
            EXPECT_TRUE(basis.error().isCancelled()) << after << " " << basis.error().text();
        }
    // The limit is far beyond the polls of such a small scan, which shows that passing a token
    // does not by itself make the basis fail.
    CountdownToken never{.after = 1'000'000};
    EXPECT_TRUE(source.basis({}, RawPath("/home/me"), never).has_value());
}

TEST(SystemDataIndexSource, Measurements) {
    IndexedScans scans;
    std::vector<Entry> entries{{"read/a", 100},
                               test::folder("locked", NodeFlags::unreadable),
                               test::folder("partly", NodeFlags::incomplete)};
    std::vector<RawPath> many;
    // 600 paths go past the 500 that leftoverMeasurements takes, so the cut can be seen.
    for (int i = 0; i < 600; ++i) {
        entries.push_back({"many/f" + std::to_string(i), i});
        many.push_back(RawPath("/r/many/f" + std::to_string(i)));
    }
    const std::int64_t complete = scans.add("/r", entries);
    const std::int64_t stopped = scans.add("/r", entries, ScanState::cancelled);
    const SystemDataIndexSource source = sourceOf(scans, complete);

    const auto read = source.measure(RawPath("/r/read")).value();
    EXPECT_EQ(read,
              (LocationMeasurement{100, 100, 1, false, false, std::nullopt, scans.id(complete, "read")}));
    // An unreadable folder also counts as incomplete, while partly, checked next, is incomplete
    // without being unreadable.
    EXPECT_EQ(source.measure(RawPath("/r/locked")).value(),
              (LocationMeasurement{0, 0, 0, true, true, std::nullopt, scans.id(complete, "locked")}));
    EXPECT_TRUE(source.measure(RawPath("/r/partly")).value().isIncomplete);
    EXPECT_FALSE(source.measure(RawPath("/r/partly")).value().isUnreadable);
    EXPECT_EQ(source.measure(RawPath("/r/missing")), std::nullopt);
    EXPECT_EQ(source.measure(RawPath("/elsewhere")), std::nullopt);
    // The same folder was complete in the other scan; here the state of the whole scan makes each
    // measurement from it incomplete.
    EXPECT_TRUE(sourceOf(scans, stopped).measure(RawPath("/r/read")).value().isIncomplete)
        << "a scan that did not complete";

    const auto leftovers = source.leftoverMeasurements(many);
    ASSERT_EQ(leftovers.size(), 500u);
    // The first 500 paths in the order given are kept: index 499 is the last one in and 500 the
    // first one out. The plain measurements call below has no such cut at 600.
    EXPECT_TRUE(leftovers.contains(many[499]));
    EXPECT_FALSE(leftovers.contains(many[500]));
    EXPECT_EQ(source.measurements(many).size(), 600u);

    const std::vector<RawPath> mixed{RawPath("/r/read"), RawPath("/r/locked"), RawPath("/r/missing")};
    EXPECT_EQ(source.leftoverMeasurements(mixed).size(), 1u) << "the unreadable one is left out";
    const auto all = source.measurements(mixed);
    // Here the unreadable folder stays in, marked as such, and only the missing path has no entry.
    EXPECT_EQ(all.size(), 2u);
    EXPECT_TRUE(all.at(RawPath("/r/locked")).isUnreadable);

    scans.countStatements();
    source.leftoverMeasurements(mixed);
    const int once = scans.statementsSeen();
    // Starts the count again from zero, so the two totals can be compared directly.
    scans.countStatements();
    const std::vector<RawPath> repeated{RawPath("/r/read"), RawPath("/r/locked"), RawPath("/r/missing"),
                                        RawPath("/r/read"), RawPath("/r/missing")};
    source.leftoverMeasurements(repeated);
    EXPECT_EQ(scans.statementsSeen(), once) << "a path listed twice is measured once";
    // Guards the comparison above, which would also hold if neither call had run a statement.
    EXPECT_GT(once, 0);
}

} // namespace
