// What the application model does when its page models call back: an exclusion from the
// explorer, a finished cleanup, the toast after it with its Undo, and reviews asked for
// by the System Data page.

#include "TestSupport/AppModelFixture.h"

#include <QSignalSpy>
#include <gtest/gtest.h>

namespace brevanto {
namespace {

using test::AppModelFixture;
using Outcome = CleanupReceiptSummary::Outcome;

// Members are built in the order they are declared: the fixture first, then the model from it,
// then the reference to the cleanup page that make() put into the fixture's pages. Reordering them
// would bind the reference before that page exists. Destruction runs the other way, so the model
// goes before the fixture. Once the model is reset, `cleanup` must no longer be used.
struct CallbackTest : testing::Test {
    AppModelFixture fixture;
    std::unique_ptr<AppModel> model = fixture.make();
    test::RecordingCleanupModel& cleanup = *fixture.pages->cleanup;

    // Counts writes, not distinct values, so storing the same list a second time would show up
    // here.
    int exclusionWrites() const {
        return static_cast<int>(std::count(fixture.recorded().writes.begin(), fixture.recorded().writes.end(),
                                           QStringLiteral("Exclusions")));
    }
};

// Builds a receipt whose entries all share one `manual` flag. An entry may carry no outcome at
// all, which differs from being skipped: the toast counts a skipped entry as not moved but leaves
// out one with no outcome.
CleanupReceiptSummary receipt(std::vector<std::pair<const char*, std::optional<Outcome>>> entries,
                              std::string title = "Clean up 3 items", bool manual = true) {
    CleanupReceiptSummary summary;
    summary.id = Uuid::random();
    summary.planTitle = std::move(title);
    for (auto& [path, outcome] : entries) {
        summary.entries.push_back({RawPath(path), manual, outcome});
        if (outcome == Outcome::movedToTrash)
            ++summary.movedCount;
    }
    // The size is fixed, whatever the entries say, so expected texts can be written out: 1500 /
    // 1000 gives 1.50 KB and 1500 / 1024 gives 1.46 KiB.
    summary.bytesMovedToTrash = 1500;
    return summary;
}

ScanSession sessionWithRoot(const char* root) {
    ScanSession session;
    session.id = 3;
    session.roots = {ScanRoot{RawPath(root)}};
    return session;
}

TEST_F(CallbackTest, ExcludingAFolderFromTheExplorer) {
    // The folder name holds the two UTF-8 bytes of an accented letter. The notice below quotes
    // just the last component of the path, "Old".
    fixture.pages->explorer->exclude(RawPath(std::string("/home/tester/caf\xc3\xa9/Old")));
    ASSERT_EQ(model->exclusions().items().size(), 1u);
    const Exclusion& added = model->exclusions().items()[0];
    EXPECT_TRUE(added.excludeFromScanning);
    EXPECT_TRUE(added.excludeFromCleanup);
    // Exact equality works because the time comes from the fixture's clock, which moves only when
    // a test advances it.
    EXPECT_EQ(added.createdAt, fixture.clock->now());
    EXPECT_EQ(exclusionWrites(), 1);
    EXPECT_EQ(model->noticeMessage(),
              QStringLiteral("\u201COld\u201D will be skipped from the next scan. Current "
                             "results are unchanged. Manage exclusions in Settings."));
}

TEST_F(CallbackTest, ExcludingInsideAnExclusionWritesNothing) {
    model->exclude(RawPath("/home/tester/Big"));
    // The spy is attached after the first exclusion, so the single signal expected below belongs
    // to the second, refused one.
    QSignalSpy changed(model.get(), &AppModel::exclusionsChanged);
    model->exclude(RawPath("/home/tester/Big/Inner"));
    EXPECT_EQ(model->noticeMessage(), QStringLiteral("Already excluded through /home/tester/Big."));
    // This one write was made by the first call.
    EXPECT_EQ(exclusionWrites(), 1);
    EXPECT_EQ(model->exclusions().items().size(), 1u);
    // Observers hear of the list even though it did not change.
    EXPECT_EQ(changed.count(), 1);
}

// The wider folder /data/a covers both /data/a/x and /data/a/y, so they are dropped from the list
// as it is added. Three calls make three writes but leave one item.
TEST_F(CallbackTest, ExcludingAroundExclusionsReplacesThem) {
    model->exclude(RawPath("/data/a/x"));
    model->exclude(RawPath("/data/a/y"));
    model->exclude(RawPath("/data/a"));
    ASSERT_EQ(model->exclusions().items().size(), 1u);
    EXPECT_EQ(model->exclusions().items()[0].path, RawPath("/data/a"));
    EXPECT_EQ(exclusionWrites(), 3);
}

// All rows run on one model in turn. Each row ends by moving the clock past its toast's lifetime,
// so the next row starts with no toast showing.
TEST_F(CallbackTest, TheToastAfterACleanup) {
    struct Case {
        const char* name;
        CleanupReceiptSummary receipt;
        Toast::Kind kind;
        QString title;
        QString detail;
        bool undo;
        double seconds;
    };
    // The second row has five entries: three moved, one skipped and one with no outcome, which
    // gives "3 items" and "1 not moved". The last two rows fix how a title is recognised:
    // "Uninstall Foo" becomes "Foo uninstalled", while "Uninstaller" lacks the space after the
    // word and gets the ordinary title. A toast that offers Undo stays 10 seconds, the one without
    // it 7.
    const Case cases[] = {
        {"nothing moved", receipt({{"/a", Outcome::skipped}, {"/b", std::nullopt}}), Toast::Kind::warning,
         "Nothing was moved", "See the review for what happened to each item.", false, 7},
        {"three moved, one skipped",
         receipt({{"/a", Outcome::movedToTrash},
                  {"/b", Outcome::movedToTrash},
                  {"/c", Outcome::movedToTrash},
                  {"/d", Outcome::skipped},
                  {"/e", std::nullopt}}),
         Toast::Kind::warning, "Moved to the Trash", "3 items, 1.50 KB moved to the Trash \u00B7 1 not moved",
         true, 10},
        {"one moved", receipt({{"/a", Outcome::movedToTrash}}), Toast::Kind::success, "Moved to the Trash",
         "1 item, 1.50 KB moved to the Trash", true, 10},
        {"an uninstall", receipt({{"/a", Outcome::movedToTrash}}, "Uninstall Foo"), Toast::Kind::success,
         "Foo uninstalled", "1 item, 1.50 KB moved to the Trash", true, 10},
        {"a title without the space", receipt({{"/a", Outcome::movedToTrash}}, "Uninstaller"),
         Toast::Kind::success, "Moved to the Trash", "1 item, 1.50 KB moved to the Trash", true, 10},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        cleanup.complete(c.receipt);
        const auto& toast = model->toasts().current();
        ASSERT_TRUE(toast.has_value());
        EXPECT_EQ(toast->kind, c.kind);
        EXPECT_EQ(toast->title, c.title);
        EXPECT_EQ(toast->detail, c.detail);
        // The button's text and its callback must be present or absent together.
        EXPECT_EQ(toast->actionTitle.has_value(), c.undo);
        EXPECT_EQ(static_cast<bool>(toast->action), c.undo);
        // Checks both sides of the limit: a 7 second toast still shows at 6.999 and is gone at 7.
        fixture.clock->advance(c.seconds - 0.001);
        EXPECT_TRUE(model->toasts().current().has_value());
        fixture.clock->advance(0.001);
        EXPECT_FALSE(model->toasts().current().has_value());
    }
}

TEST_F(CallbackTest, BinaryUnitsInTheToast) {
    model->setUnitStyle(ByteUnitStyle::binary);
    cleanup.complete(receipt({{"/a", Outcome::movedToTrash}}));
    EXPECT_EQ(model->toasts().current()->detail, QStringLiteral("1 item, 1.46 KiB moved to the Trash"));
}

TEST_F(CallbackTest, UndoRestoresTheWholeJobThenSaysSo) {
    CleanupReceiptSummary done = receipt({{"/a", Outcome::movedToTrash}});
    cleanup.complete(done);
    // Holding the restore open keeps it unfinished until release(), so the state in between can be
    // examined.
    cleanup.restoreCall.holds = true;
    // The toast shown after the restore takes its detail from this page message.
    cleanup.message = QStringLiteral("Restored 1 item.");
    model->toasts().current()->action();
    ASSERT_EQ(cleanup.restores.size(), 1u);
    EXPECT_EQ(cleanup.restores[0].job, done.id);
    // No item list means the whole job is restored.
    EXPECT_FALSE(cleanup.restores[0].items.has_value());
    // Nothing is said before the restore returns.
    EXPECT_EQ(model->toasts().current()->title, QStringLiteral("Moved to the Trash"));
    cleanup.restoreCall.release();
    const auto& toast = model->toasts().current();
    EXPECT_EQ(toast->kind, Toast::Kind::info);
    EXPECT_EQ(toast->title, QStringLiteral("Restored from the Trash"));
    EXPECT_EQ(toast->detail, QStringLiteral("Restored 1 item."));
    EXPECT_FALSE(toast->actionTitle.has_value());
    // The confirmation has no Undo, so it is gone after 7 seconds rather than 10.
    fixture.clock->advance(7);
    EXPECT_FALSE(model->toasts().current().has_value());
}

TEST_F(CallbackTest, UndoAfterTheModelIsGoneDoesNothing) {
    cleanup.complete(receipt({{"/a", Outcome::movedToTrash}}));
    // The callback is copied out because the toast that holds it is destroyed together with the
    // model.
    auto action = model->toasts().current()->action;
    auto* pages = fixture.pages.get();
    model.reset();
    // Confirms that the cleanup page died with the model, so the callback has neither object left
    // to reach.
    EXPECT_TRUE(pages->cleanup.isNull());
    // There is nothing to assert afterwards; the test passes if this call returns without touching
    // the destroyed objects.
    action();
}

// Each row decides two independent things. Applications are refreshed when something moved and
// either the entries were not manual or the Applications page is showing. The stale scan notice
// appears when a moved path lies under the session's root /data, except where a folder is selected
// and an index is open. For example, /elsewhere/a leaves the notice unset in each row that uses
// it.
TEST_F(CallbackTest, AFinishedCleanupAndTheScanOnScreen) {
    struct Case {
        const char* name;
        CleanupReceiptSummary receipt;
        std::optional<ScanTarget> selection;
        bool indexOpen;
        Page page;
        int applicationRefreshes;
        bool notice;
    };
    // An empty volume is enough here: rows that share it still differ in their notice, because of
    // where the receipt's path lies.
    const ScanTarget volumeTarget = ScanTarget::volume(Volume{});
    const ScanTarget folderTarget = ScanTarget::folder(RawPath("/data"));
    const QString stale =
        QStringLiteral("The scan on screen was made before the cleanup. Scan again to see the change.");
    const Case cases[] = {
        {"nothing moved", receipt({{"/data/a", Outcome::skipped}}, "t", false), volumeTarget, true,
         Page::overview, 0, false},
        {"manual items outside the scan", receipt({{"/elsewhere/a", Outcome::movedToTrash}}), volumeTarget,
         true, Page::cleanup, 0, false},
        {"manual items on the Applications page", receipt({{"/elsewhere/a", Outcome::movedToTrash}}),
         volumeTarget, true, Page::applications, 1, false},
        {"rule items", receipt({{"/elsewhere/a", Outcome::movedToTrash}}, "t", false), volumeTarget, true,
         Page::overview, 1, false},
        {"under a scanned volume", receipt({{"/data/a", Outcome::movedToTrash}}), volumeTarget, true,
         Page::overview, 0, true},
        {"under a folder that cannot be scanned now", receipt({{"/data/a", Outcome::movedToTrash}}),
         folderTarget, false, Page::overview, 0, true},
        {"under a selected folder", receipt({{"/data/a", Outcome::movedToTrash}}), folderTarget, true,
         Page::overview, 0, false},
        {"no selection", receipt({{"/data/a", Outcome::movedToTrash}}), std::nullopt, true, Page::overview, 0,
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The row gets its own fixture instead of the class's, so refresh counts, finished
        // receipts and notices start from nothing.
        AppModelFixture fresh;
        auto app = fresh.make();
        app->setSession(sessionWithRoot("/data"));
        app->setSelection(c.selection);
        // Without an index a selected target cannot be scanned, which is what the "cannot be
        // scanned now" row needs.
        if (c.indexOpen)
            app->setIndex(std::make_shared<test::FakeStorageIndex>());
        app->setPage(c.page);
        // finish() reports the receipt without the toast that complete() brings, and everything it
        // depends on has to be set before it.
        fresh.pages->cleanup->finish(c.receipt);
        // The smart cleanup page receives the receipt in every row, even when nothing was moved.
        ASSERT_EQ(fresh.pages->smartCleanup->finished.size(), 1u);
        EXPECT_EQ(fresh.pages->smartCleanup->finished[0], c.receipt);
        EXPECT_EQ(fresh.pages->applications->refreshCall.calls, c.applicationRefreshes);
        EXPECT_EQ(app->noticeMessage(), c.notice ? std::optional<QString>(stale) : std::nullopt);
        // A restore or a scheduled cleanup shows no toast.
        EXPECT_FALSE(app->toasts().current().has_value());
    }
}

// The same receipt raises the stale scan notice in the "no selection" row above, where a session
// is set. Here there is none, so no results on screen could be out of date.
TEST_F(CallbackTest, WithoutAScanOnScreenACleanupTouchesNoBanner) {
    cleanup.finish(receipt({{"/data/a", Outcome::movedToTrash}}));
    EXPECT_FALSE(model->noticeMessage().has_value());
}

TEST_F(CallbackTest, SystemDataItemsGoToTheCleanupReview) {
    // One and three items cover the singular and the plural title.
    for (size_t count : {1, 3}) {
        std::vector<int> requests(count, 7);
        fixture.pages->systemData->review(CleanupRequestList(requests));
        // Both passes share one recorder, so the latest review is the last element.
        const auto& review = cleanup.reviews.back();
        EXPECT_EQ(review.title,
                  count == 1 ? QStringLiteral("Clean up 1 item") : QStringLiteral("Clean up 3 items"));
        // The list hides its element type, and as<int>() gives a null pointer when the type does
        // not match, so this is checked before the dereference.
        ASSERT_NE(review.requests.as<int>(), nullptr);
        EXPECT_EQ(*review.requests.as<int>(), requests);
        EXPECT_TRUE(review.optIn.empty());
        EXPECT_EQ(
            review.guidance,
            (QStringList{QStringLiteral("Every item listed here goes to the Trash, not straight to deletion. "
                                        "Untick anything you want to keep."),
                         QStringLiteral("Caches and build data are rebuilt when needed; quit an app before "
                                        "cleaning the data it uses.")}));
        EXPECT_FALSE(review.closesWhenDone);
    }
}

TEST_F(CallbackTest, PathsRemovedByHandGoToTheManualReview) {
    std::vector<RawPath> paths{RawPath("/a"), RawPath("/b")};
    // The recording page answers at once, so the returned future is already finished and no event
    // loop is needed.
    QFuture<void> done = fixture.pages->systemData->manual(paths);
    EXPECT_TRUE(done.isFinished());
    ASSERT_EQ(cleanup.manualSelections.size(), 1u);
    EXPECT_EQ(cleanup.manualSelections[0], paths);
}

TEST_F(CallbackTest, WithoutAnIndexARescanIsPostponed) {
    // The fixture's model starts with no index. The tracking page holds the rescan as a callable,
    // which is fetched first and then called with the root.
    auto rescan = fixture.pages->tracking->rescan()(RawPath("/data"));
    // This has to stop the test on failure, because result() on an unfinished future would block.
    // An empty result is how a postponed rescan is told apart from one that ran.
    ASSERT_TRUE(rescan.isFinished());
    EXPECT_FALSE(rescan.result().has_value());
}

} // namespace
} // namespace brevanto
