/*
 * Checks which gaps in a scan may be looked at again, and what a second look at one folder
 * returns. `FolderRetry::qualifies` judges an issue by its kind, its path and the exclusions;
 * `Scanner::retryFolder` then opens the folder and scans it as a root of its own. The result is
 * absent when the folder cannot be opened or the retry was already cancelled, while trouble after
 * the opening is told in the summary's state and issues. Real folders serve most cases, and a fake
 * tree those where the trouble must come at a set moment.
 */
#include "FakeDirectoryReader.h"
#include "Scanner/FolderRetry.h"
#include "Scanner/Scanner.h"
#include "TestSupport/TempTree.h"

#include <cerrno>
#include <gtest/gtest.h>
#include <unistd.h>

namespace brevanto {
namespace {

// The error code and the 7 are fixed values that the retry must not carry over: an issue in a new
// summary has its own code and the new root's number, 1.
CoverageIssue issueFor(CoverageIssueKind kind, RawPath path) {
    return CoverageIssue{kind, std::move(path), EACCES, 7};
}

TEST(FolderRetryTests, OnlyGapsThatASecondLookMayCloseQualify) {
    const std::pair<CoverageIssueKind, bool> kinds[] = {
        {CoverageIssueKind::permissionDenied, true},
        {CoverageIssueKind::changedDuringScan, true},
        {CoverageIssueKind::ioError, true},
        {CoverageIssueKind::timedOut, true},
        {CoverageIssueKind::mountPointSkipped, false},
        {CoverageIssueKind::coveredByAnotherRoot, false},
        {CoverageIssueKind::alreadyVisited, false},
        {CoverageIssueKind::cloudPlaceholderNotTraversed, false},
        {CoverageIssueKind::vanished, false},
        {CoverageIssueKind::excluded, false},
    };
    // The path is valid and there are no exclusions, so the kind alone decides the answer here.
    for (const auto& [kind, qualifies] : kinds)
        EXPECT_EQ(FolderRetry::qualifies(issueFor(kind, RawPath("/srv/data")), {}), qualifies)
            << rawValue(kind);
}

TEST(FolderRetryTests, PathsMustBeAbsoluteAndNormalised) {
    // Paths are rejected as they stand, not normalised first: "/srv/data/" fails although
    // "/srv/data" passes. The last text is given its length of 10, since without it the string
    // would end at the NUL and become the valid "/srv/da".
    const std::pair<std::string, bool> paths[] = {
        {"/srv/data", true},
        {"/", true},
        {"srv/data", false},
        {"", false},
        {"/srv/../etc", false},
        {"/srv/./data", false},
        {"/srv//data", false},
        {"/srv/data/", false},
        {std::string("/srv/da\0ta", 10), false},
    };
    for (const auto& [path, qualifies] : paths)
        EXPECT_EQ(FolderRetry::qualifies(issueFor(CoverageIssueKind::permissionDenied, RawPath(path)), {}),
                  qualifies)
            << path;
}

TEST(FolderRetryTests, AnExclusionCoversItsFolderComponentByComponent) {
    std::vector<RawPath> exclusions{RawPath("/Users/anna")};
    auto denied = [](const char* path) {
        return issueFor(CoverageIssueKind::permissionDenied, RawPath(path));
    };
    EXPECT_FALSE(FolderRetry::qualifies(denied("/Users/anna/Library/Mail"), exclusions));
    EXPECT_FALSE(FolderRetry::qualifies(denied("/Users/anna"), exclusions));
    // "/Users/annabel" begins with the bytes of the exclusion, so a plain prefix comparison would
    // wrongly drop it.
    EXPECT_TRUE(FolderRetry::qualifies(denied("/Users/annabel"), exclusions));
}

TEST(FolderRetryTests, ARetriedFolderIsMeasuredAgain) {
    test::TempTree temp;
    temp.writeFile("box/a", "12345");
    temp.writeFile("box/inner/b", "xy");
    // No reader is passed, so the real folder is read with the retry's own choice, which must be
    // the bulk reader. The contents are 5 and 2 bytes, hence 7 logical bytes in 2 files, nested
    // folders included.
    auto summary =
        Scanner::retryFolder(issueFor(CoverageIssueKind::permissionDenied, RawPath(temp.path("box"))), {});
    ASSERT_TRUE(summary);
    EXPECT_EQ(summary->state, ScanState::completed);
    EXPECT_EQ(summary->totals.files, 2);
    EXPECT_EQ(summary->totals.logicalBytes, 7);
    EXPECT_EQ(summary->readerUsed, DirectoryReaderKind::bulk);
    EXPECT_EQ(summary->rootNodeIDs, std::vector<std::int64_t>{1});
    EXPECT_TRUE(summary->issues.empty());
}

TEST(FolderRetryTests, ExclusionsApplyInsideTheRetriedFolder) {
    test::TempTree temp;
    temp.writeFile("box/a", "12345");
    temp.writeFile("box/private/b", "xy");
    auto summary = Scanner::retryFolder(issueFor(CoverageIssueKind::ioError, RawPath(temp.path("box"))),
                                        {RawPath(temp.path("box/private"))});
    ASSERT_TRUE(summary);
    EXPECT_EQ(summary->totals.files, 1);
    // The excluded folder's file is not counted, but the exclusion is recorded as an issue, so the
    // smaller total can be explained.
    ASSERT_EQ(summary->issues.size(), 1u);
    EXPECT_EQ(summary->issues[0].kind, CoverageIssueKind::excluded);
}

TEST(FolderRetryTests, NothingIsRetriedThatCannotBeOpenedOrWasCancelled) {
    test::TempTree temp;
    temp.makeDirectory("box");
    temp.writeFile("plain", "x");
    temp.makeSymlink("link", "box");
    // Returns the optional summary unchanged, so the expectations below test whether a retry took
    // place at all, not how it ended.
    auto retry = [&](const std::string& relative, std::shared_ptr<ScanCancellation> token = {}) {
        return Scanner::retryFolder(
            issueFor(CoverageIssueKind::permissionDenied, RawPath(temp.path(relative))), {},
            std::move(token));
    };
    EXPECT_FALSE(retry("missing"));
    EXPECT_FALSE(retry("plain"));
    EXPECT_FALSE(retry("link")); // never followed
    auto cancelled = std::make_shared<ScanCancellation>();
    cancelled->cancel();
    EXPECT_FALSE(retry("box", cancelled));
    // The same folder without the cancelled token gives a summary, which shows that the token
    // stopped the retry above. An empty folder is a valid result.
    EXPECT_TRUE(retry("box"));
}

TEST(FolderRetryTests, TroubleOnceTheFolderIsOpenIsInTheSummary) {
    enum class Trouble { listingFails, cancelledWhileScanning, vanishesBeforeTheScan };
    struct Case {
        const char* name;
        Trouble trouble;
        ScanState state;
        std::optional<CoverageIssueKind> issueKind;
        std::optional<std::int32_t> errorCode;
    };
    const Case cases[] = {
        {"listing fails", Trouble::listingFails, ScanState::completed, CoverageIssueKind::permissionDenied,
         EACCES},
        {"cancelled while scanning", Trouble::cancelledWhileScanning, ScanState::cancelled, std::nullopt,
         std::nullopt},
        {"vanishes before the scan", Trouble::vanishesBeforeTheScan, ScanState::failed,
         CoverageIssueKind::vanished, ENOENT},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test::TempTree temp;
        std::string box = temp.makeDirectory("box");
        // The fake tree stands for this folder's contents, while the folder itself stays empty on
        // disk; that lets `rmdir` below succeed.
        test::FakeTree tree(box);
        tree.addFile("f", 3, 4096);
        auto token = std::make_shared<ScanCancellation>();
        if (c.trouble == Trouble::listingFails)
            tree.directory("").error = DirectoryReadError{EACCES, "open"};
        if (c.trouble == Trouble::cancelledWhileScanning)
            tree.directory("").cancelOnList = token;
        bool madeReader = false;
        // The reader is made after the folder has been opened, which gives the test a moment
        // between opening and scanning. Removing the folder there still yields a summary, in the
        // failed state; were it opened after this call, the result would be absent, as for
        // "missing" in the test above.
        auto summary = Scanner::retryFolder(issueFor(CoverageIssueKind::permissionDenied, RawPath(box)), {},
                                            token, [&]() -> std::shared_ptr<const DirectoryReading> {
                                                madeReader = true;
                                                if (c.trouble == Trouble::vanishesBeforeTheScan) {
                                                    EXPECT_EQ(::rmdir(box.c_str()), 0);
                                                }
                                                return tree.reader();
                                            });
        // Without this, a retry that never asked for the reader would leave the removal undone and
        // the case would test something else.
        EXPECT_TRUE(madeReader);
        ASSERT_TRUE(summary);
        EXPECT_EQ(summary->state, c.state);
        EXPECT_EQ(summary->rootNodeIDs, std::vector<std::int64_t>{1});
        if (c.issueKind) {
            EXPECT_EQ(summary->totals.files, 0);
            // The issue names the folder itself and carries 1, the number of the new root, in
            // place of the 7 passed in. A failed listing still leaves the state completed: the gap
            // shows only here.
            EXPECT_EQ(summary->issues,
                      (std::vector<CoverageIssue>{{*c.issueKind, RawPath(box), c.errorCode, 1}}));
        } else {
            EXPECT_TRUE(summary->issues.empty());
        }
    }
}

} // namespace
} // namespace brevanto
