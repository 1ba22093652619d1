// What the model derives from the scan on screen, on a fake index whose queries can be
// held or fail.

#include "TestSupport/AppModelFixture.h"

#include <QSignalSpy>
#include <gtest/gtest.h>

namespace brevanto {
namespace {

using test::AppModelFixture;

ScanSession session(int64_t id) {
    ScanSession s;
    s.id = id;
    s.state = ScanState::completed;
    return s;
}

QuickWin win(int64_t nodeID) {
    QuickWin w;
    w.nodeID = nodeID;
    return w;
}

// Every query answers with exactly one row, so allFilled() can tell a finished chain from one that
// stopped halfway.
struct DerivedResultsTest : testing::Test {
    AppModelFixture fixture;
    std::unique_ptr<AppModel> model = fixture.make();
    // Bound to the fake the opener holds, the same one the constructor gives the model. The
    // fixture is declared first because both the model and this reference are initialised from it.
    test::FakeStorageIndex& index = *fixture.indexOpener->index;

    DerivedResultsTest() {
        model->setIndex(fixture.indexOpener->index);
        index.quickWinsCall.answer = std::vector<QuickWin>{win(5)};
        index.fileTypeTotalsCall.answer = std::vector<FileTypeTotal>{FileTypeTotal{}};
        index.recommendationsCall.answer = std::vector<ScanRecommendation>{ScanRecommendation{}};
    }
    bool allFilled() const {
        return model->quickWins().size() == 1 && model->fileTypes().size() == 1 &&
               model->recommendations().size() == 1;
    }
};

TEST_F(DerivedResultsTest, EachSessionFillsTheListsInTurn) {
    // Holding the middle query shows the chain's order: quick wins are in, file types are awaited,
    // and recommendations are not even asked for until release() lets the file types through.
    index.fileTypeTotalsCall.holds = true;
    model->setSession(session(4));
    EXPECT_EQ(model->quickWins().size(), 1u);
    EXPECT_TRUE(model->fileTypes().empty());
    EXPECT_EQ(index.recommendationsCall.calls, 0);
    index.fileTypeTotalsCall.release();
    EXPECT_TRUE(allFilled());
    EXPECT_FALSE(model->recommendationError().has_value());
    EXPECT_EQ(index.lastHome, RawPath("/home/tester"));

    // The cleanup pages' test folder stands in for the home folder.
    fixture.pages->cleanup->fixture = RawPath("/tmp/fixture");
    // The session is the same, yet setting it again runs the queries anew, which is how the
    // changed folder reaches the index.
    model->setSession(session(4));
    EXPECT_EQ(index.lastHome, RawPath("/tmp/fixture"));
}

// Brevanto's own databases are never a large file to clean up: the quick wins leave them
// out, and so does the list the large files open.
TEST_F(DerivedResultsTest, TheQuickWinsAndTheirFilesLeaveOutBrevantosOwnRecords) {
    const std::vector<RawPath> own{RawPath("/home/tester/.local/share/Brevanto"),
                                   RawPath("/data/index.sqlite")};
    fixture.pages->cleanup->records = own;
    QuickWin large;
    large.kind = QuickWin::Kind::largeFiles;
    index.quickWinsCall.answer = std::vector<QuickWin>{large};
    model->setSession(session(4));
    ASSERT_TRUE(allFilled());
    // The index gets the list with the query itself, so the filtering is asked of the query rather
    // than done on its rows afterwards.
    EXPECT_EQ(index.lastLeftOut, own);

    // Opening the large files win has to hand the explorer the same left out paths and the model's
    // own size limit, or the list would show files that the win did not count.
    ASSERT_TRUE(test::settle(model->openQuickWin(model->quickWins().front())));
    test::RecordingExplorerModel& explorer = *fixture.pages->explorer;
    ASSERT_EQ(explorer.filesShown.size(), 1u);
    EXPECT_EQ(explorer.filesShown[0].leftOut, own);
    EXPECT_EQ(explorer.filesShown[0].minimum, AppModel::largeFileBytes);
    EXPECT_EQ(explorer.filesShown[0].kind, std::nullopt);
}

TEST_F(DerivedResultsTest, ASessionSwitchDropsTheFirstResults) {
    index.quickWinsCall.holds = true;
    model->setSession(session(4));
    model->setSession(session(5));
    // The switch neither waits for the first session's query nor takes it back: both are pending,
    // and only the order of release decides which answer comes first.
    ASSERT_EQ(index.quickWinsCall.pendingCount(), 2u);
    index.quickWinsCall.answer = std::vector<QuickWin>{win(50)};
    // The fake reads its answer when a call is released, not when it is made. So the newer call,
    // for session 5, gets node 50, and the older one gets node 40 further down.
    index.quickWinsCall.releaseLast();
    ASSERT_TRUE(allFilled());
    EXPECT_EQ(model->quickWins()[0].nodeID, 50);
    // The first session's answers come late and are dropped.
    index.quickWinsCall.answer = std::vector<QuickWin>{win(40)};
    index.quickWinsCall.release();
    EXPECT_EQ(model->quickWins()[0].nodeID, 50);
    // One call in all, made for session 5. The late chain of session 4 stops at its first answer
    // and does not go on to the file types.
    EXPECT_EQ(index.fileTypeTotalsCall.calls, 1);
}

TEST_F(DerivedResultsTest, TheSameSessionAgainRebuilds) {
    model->setSession(session(4));
    ASSERT_TRUE(allFilled());
    // Held so that the state between clearing and refilling can be seen: the old lists go at once,
    // not when the new answers arrive.
    index.quickWinsCall.holds = true;
    QSignalSpy recommendations(model.get(), &AppModel::recommendationsChanged);
    model->setSession(session(4));
    EXPECT_TRUE(model->quickWins().empty());
    EXPECT_TRUE(model->recommendations().empty());
    // The one signal so far is for the emptying; the refill has not started to arrive.
    EXPECT_EQ(recommendations.count(), 1);
    index.quickWinsCall.release();
    EXPECT_TRUE(allFilled());
    EXPECT_EQ(index.quickWinsCall.calls, 2);
}

TEST_F(DerivedResultsTest, AFailingQueryLeavesItsListEmpty) {
    // The first query fails and the chain still goes on: the file types below are filled. Only a
    // failure of the recommendations is put into words for the user.
    index.quickWinsCall.answer = std::unexpected(SQLiteError{1, "no such table: nodes"});
    index.recommendationsCall.answer =
        std::unexpected(IndexQueryError{SQLiteError{1, "no such table: nodes"}});
    model->setSession(session(4));
    EXPECT_TRUE(model->quickWins().empty());
    EXPECT_EQ(model->fileTypes().size(), 1u);
    EXPECT_TRUE(model->recommendations().empty());
    EXPECT_EQ(model->recommendationError(),
              QStringLiteral("Couldn\u2019t read recommendations from this scan. Try scanning again."));
    // The message goes with the next session.
    index.recommendationsCall.answer = std::vector<ScanRecommendation>{};
    model->setSession(session(5));
    EXPECT_FALSE(model->recommendationError().has_value());
}

TEST_F(DerivedResultsTest, NoSessionOrNoIndexAsksNothing) {
    model->setSession(session(4));
    ASSERT_TRUE(allFilled());
    model->setSession(std::nullopt);
    EXPECT_TRUE(model->quickWins().empty());
    EXPECT_TRUE(model->fileTypes().empty());
    EXPECT_TRUE(model->recommendations().empty());
    model->setIndex(nullptr);
    model->setSession(session(4));
    EXPECT_TRUE(model->quickWins().empty());
    // The single call is from the first setSession; neither the missing session nor the missing
    // index added one.
    EXPECT_EQ(index.quickWinsCall.calls, 1);
}

} // namespace
} // namespace brevanto
