// The Duplicates page over a real scan of a temporary folder: its empty states, a
// comparison and the groups it finds, stopping one, keeping and ticking copies, Reveal,
// and handing the ticked copies to the cleanup review (a recording one, and the real one
// that moves them).

#include "Cleanup/CleanupSheet.h"
#include "Cleanup/DuplicatesView.h"
#include "CleanupHome.h"
#include "Design/DateFormatting.h"
#include "Design/EmptyState.h"
#include "Design/PageTitle.h"
#include "Design/SizeBar.h"
#include "Design/StyledButton.h"
#include "Design/WrappedText.h"
#include "DesignTests/Pictures.h"
#include "Model/StorageIndexAdapter.h"
#include "Overview/ActivitySpinner.h"
#include "TestSupport/FakeDesktopServices.h"
#include "TestSupport/FakeStorageIndex.h"
#include "TestSupport/RealScan.h"
#include "TestSupport/TempTree.h"
#include "TestSupport/ViewTestScope.h"

#include <QElapsedTimer>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <unistd.h>

namespace brevanto::test {
namespace {

using RowKind = DuplicatesModel::RowKind;

// Several expected texts are worked out from this size: one copy shows as "300 KB", and the four
// candidates that copies() writes make 1,200,000 bytes, shown as "1.20 MB". Changing it means
// changing those texts too.
constexpr std::size_t copyBytes = 300'000;

/// A temporary home with a scanned folder of copies, an application model showing that
/// scan, and the page over it.
struct DuplicatesFixture {
    ViewTestScope scope;
    // Declared before `home` and `indexFile`, because members are initialised in the order of
    // their declaration and both may take their value from the tree.
    TempTree tree;
    std::string home;
    // Beside the home rather than in it, so that the index being written is not itself among the
    // scanned files.
    std::string indexFile = tree.root() + "/index.sqlite";
    AppModelFixture application;
    std::unique_ptr<AppModel> app;
    std::shared_ptr<FakeDesktopServices> desktop = std::make_shared<FakeDesktopServices>();
    std::unique_ptr<DuplicatesView> view;
    std::int64_t scanID = 0;

    /// Over the folder `homeFolder`, or a "home" of its own.
    explicit DuplicatesFixture(std::string homeFolder = {})
        : home(homeFolder.empty() ? tree.makeDirectory("home") : std::move(homeFolder)) {
        // Set here, before make() builds the application model from this fixture.
        application.home = RawPath(home);
    }
    // The page was built over `*app` and a cleanup model, so it goes first, before any member is
    // destroyed. A cleanup model handed to show() from outside must outlive this fixture.
    ~DuplicatesFixture() { view.reset(); }

    // Writes `contents` to `relative` below the home, creating the folders on the way and
    // replacing a file already there. The stream is a temporary that closes at the end of its
    // statement, so the bytes are written out before the absolute path is returned.
    std::string file(const std::string& relative, const std::string& contents) const {
        const std::string path = home + "/" + relative;
        std::filesystem::create_directories(std::filesystem::path(path).parent_path());
        std::ofstream(path, std::ios::binary) << contents;
        return path;
    }
    /// Three identical copies, one that differs in its last byte, a hard-linked pair and
    /// two empty files.
    void copies() {
        const std::string content(copyBytes, 'x');
        // The same length as the others and the same bytes up to the last one, so neither the size
        // nor the beginning of the file tells it apart; the comparison has to read to the end.
        std::string other = content;
        other.back() = 'y';
        file("photos/a.jpg", content);
        file("photos/b.jpg", content);
        file("backup/c.jpg", content);
        file("backup/d.jpg", other);
        // The same bytes as the three copies, but with a second name for the same file. Neither
        // name is a candidate, which is why the group has three copies and not four or five.
        const std::string linked = file("linked/e.jpg", content);
        // A failed assertion leaves copies() but not the test that called it, which then goes on
        // without the link and the empty files.
        ASSERT_EQ(::link(linked.c_str(), (home + "/linked/f.jpg").c_str()), 0);
        file("empty/one", "");
        file("empty/two", "");
    }
    /// The model, after scanning the home into a real index, showing that scan.
    CleanupModelInterface& make(bool scanned = true) {
        // Built once: a further call keeps the application model and puts a new scan into it.
        if (!app)
            app = application.make();
        // With `scanned` false the application keeps having no index, selection or session, which
        // is the state before a first scan; a test may then set its own.
        if (scanned) {
            const std::string scan = scanInto(home, indexFile);
            scanID = std::stoll(scan);
            auto opened = StorageIndex::open(RawPath(indexFile));
            // ASSERT cannot be used in a function that returns a value, so the failure is recorded
            // by hand and the cleanup model returned without a scan being shown.
            if (!opened) {
                ADD_FAILURE() << "the index does not open";
                return app->cleanup();
            }
            // The index goes in before the session, so that the scan named by `scanID` can be
            // found once the session is shown.
            app->setIndex(std::make_shared<StorageIndexAdapter>(
                std::shared_ptr<StorageIndex>(std::move(*opened)), *application.work));
            app->setSelection(ScanTarget::folder(RawPath(home)));
            app->setSession(storedScan(scanID));
        }
        return app->cleanup();
    }
    // Needs make() to have run, since it dereferences `app`. The cleanup model is a parameter so
    // that a test can put the page over the real one instead of the recording one that the
    // application model holds.
    DuplicatesView& show(CleanupModelInterface& cleanup) {
        view = std::make_unique<DuplicatesView>(*app, cleanup, desktop);
        view->resize(900, 560);
        view->show();
        return *view;
    }
    DuplicatesView& show() { return show(app->cleanup()); }
    RecordingCleanupModel& recording() const { return *application.pages->cleanup; }

    /// Compares the scan below `root` as the page does, on a thread of its own (the paths
    /// it looks up are answered on this one); each progress report goes to `told`. Failed
    /// when it did not end within a minute.
    DuplicatesModel::Compared compareOnThread(const RawPath& root,
                                              std::vector<DuplicatesModel::Progress>& told) {
        ScanCancellation never;
        // A copy of the shared pointer goes into the job, so the index lives as long as the job
        // does, whatever the application model shows by then.
        std::shared_ptr<StorageIndexInterface> index = app->index();
        QFuture<DuplicatesModel::Compared> comparing =
            application.work->runOnThread("brv-duplicates", [&, index, root] {
                // The reports are appended on the job's thread; the tests read `told` after the
                // job has ended.
                return DuplicatesModel::compare(
                    *index, scanID, root, never,
                    [&](const DuplicatesModel::Progress& p) { told.push_back(p); });
            });
        // Waiting this way keeps handling events on this thread, which is what answers the path
        // lookups. Blocking on the result instead would leave the job waiting for answers that
        // cannot come.
        if (!QTest::qWaitFor([&] { return comparing.isFinished(); }, 60'000))
            return std::unexpected(DuplicatesModel::CompareFailure::failed);
        return comparing.result();
    }

    // Runs a comparison through the button and waits for its end. True means that the page is no
    // longer working, not that the comparison succeeded: it is also true after a failure, or when
    // the click started nothing, so the tests check the status text as well.
    bool compared() const {
        // "Verify Copies" starts nothing just after a comparison ended.
        application.clock->advance(DuplicatesView::verifyPause);
        view->verifyButton()->click();
        return QTest::qWaitFor([&] { return !view->model().isWorking(); }, 60'000);
    }
    /// The row of the copy at `relative`, or -1.
    int rowOf(const std::string& relative) const {
        const DuplicatesModel& model = view->model();
        // Group headings take up rows too and have no copy, so they are passed over by the null
        // check.
        for (int row = 0; row < model.rowCount(); ++row)
            if (const DuplicatesModel::Copy* copy = model.copy(row);
                copy && copy->path == RawPath(home + "/" + relative))
                return row;
        return -1;
    }
    // The rectangle is in the coordinates of the list's viewport, as the areas from copyRow() are.
    // An empty one means that the row does not offer that control; the failure is recorded and no
    // click is sent.
    void click(const QRect& rect) const {
        ASSERT_FALSE(rect.isEmpty());
        QTest::mouseClick(view->list()->viewport(), Qt::LeftButton, {}, rect.center());
    }
};

TEST(DuplicatesView, WithoutAScanItAsksForOneAndCannotVerify) {
    DuplicatesFixture world;
    DuplicatesView& view = world.show(world.make(false));
    EXPECT_EQ(view.windowTitle(), "Duplicates");
    EXPECT_EQ(PageTitle::subtitle(view), "No scan");
    EXPECT_EQ(view.body(), view.noScanState());
    EXPECT_EQ(view.noScanState()->titleText()->text(), "Scan a folder first");
    EXPECT_EQ(view.noScanState()->messageText()->text(),
              "Choose a folder in the sidebar and scan it to look for duplicates.");
    EXPECT_EQ(view.status()->text(),
              "Compare local files in this scan. Verification reads file contents only when you start it.");
    EXPECT_FALSE(view.verifyButton()->isEnabled());
    // A disabled button ignores click(), so this also shows that no comparison starts without a
    // scan.
    view.verifyButton()->click();
    EXPECT_FALSE(view.model().isWorking());
    Pictures::grab(view, QStringLiteral("duplicates-no-scan"));
}

TEST(DuplicatesView, VerifyCopiesIsOffWhileAScanRunsOrIsCancelled) {
    DuplicatesFixture world;
    world.copies();
    DuplicatesView& view = world.show(world.make());
    EXPECT_EQ(PageTitle::subtitle(view), "home");
    EXPECT_EQ(view.body(), view.compareState());
    EXPECT_TRUE(view.verifyButton()->isEnabled());
    // Cancelling counts as still running: the button stays off until the activity is idle again,
    // although a finished scan is on show throughout.
    for (const AppModel::Activity activity : {AppModel::Activity::scanning, AppModel::Activity::cancelling}) {
        world.app->setActivity(activity);
        EXPECT_FALSE(view.verifyButton()->isEnabled());
    }
    world.app->setActivity(AppModel::Activity::idle);
    EXPECT_TRUE(view.verifyButton()->isEnabled());
}

TEST(DuplicatesView, ACompareFindsTheIdenticalCopiesOnlyWithoutLinkedAndEmptyFiles) {
    DuplicatesFixture world;
    world.copies();
    DuplicatesView& view = world.show(world.make());
    ASSERT_TRUE(world.compared());
    EXPECT_EQ(view.status()->text(),
              "1 verified group in this scan. Unreadable or protected files are skipped. Identical files can "
              "serve different purposes.");
    // The body is the widget around the list, not the list itself, because the list shares that
    // page with other parts.
    ASSERT_EQ(view.body(), view.list()->parentWidget());
    const DuplicatesModel& model = view.model();
    ASSERT_EQ(model.groups().size(), 1u);
    // One heading and three copies. The file with the other last byte, the linked pair and the two
    // empty files add no rows.
    ASSERT_EQ(model.rowCount(), 4);
    EXPECT_EQ(model.kind(0), RowKind::heading);
    EXPECT_EQ(model.index(0).data().toString(), "3 copies \u00b7 300 KB each");
    // In byte order of their paths; the first is kept and nothing is ticked.
    const std::vector<std::string> paths = {"backup/c.jpg", "photos/a.jpg", "photos/b.jpg"};
    // Row 0 is the heading, so copy `i` of the group is at row `i + 1`.
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(world.rowOf(paths[static_cast<std::size_t>(i)]), i + 1);
        EXPECT_EQ(model.index(i + 1).data(DuplicatesModel::keptRole).toBool(), i == 0);
        EXPECT_FALSE(model.index(i + 1).data(DuplicatesModel::selectedRole).toBool());
        // Dates as every other page writes them ("Dec 30, 2026").
        const DuplicateVerification::Copy& copy = model.groups()[0].copies[static_cast<std::size_t>(i)];
        // The time is optional and is dereferenced just below, so a copy without one has to end
        // the test here.
        ASSERT_TRUE(copy.node.modificationTime);
        EXPECT_EQ(model.index(i + 1).data(DuplicatesModel::dateRole).toString(),
                  DateFormatting::date(*copy.node.modificationTime));
    }
    EXPECT_EQ(view.footerText()->text(), "0 selected \u00b7 up to 0 bytes after emptying Trash");
    EXPECT_FALSE(view.reviewButton()->isEnabled());
    EXPECT_TRUE(view.verifyButton()->isVisible());
    Pictures::grab(view, QStringLiteral("duplicates-groups"));
    world.scope.desktop.dark();
    // Lets the event loop run, so that the page has taken on the dark colours before the picture
    // is made.
    QTest::qWait(20);
    Pictures::grab(view, QStringLiteral("duplicates-groups-dark"));
}

TEST(DuplicatesView, KeepThisUnticksTheCopyAndFreesThePreviousOne) {
    DuplicatesFixture world;
    world.copies();
    DuplicatesView& view = world.show(world.make());
    ASSERT_TRUE(world.compared());
    DuplicatesModel& model = view.model();
    const int kept = world.rowOf("backup/c.jpg");
    const int a = world.rowOf("photos/a.jpg");
    const int b = world.rowOf("photos/b.jpg");

    // The kept copy's tick does nothing; another's ticks it.
    world.click(view.copyRow(kept).toggle);
    EXPECT_TRUE(model.selected().empty());
    world.click(view.copyRow(a).toggle);
    EXPECT_TRUE(model.index(a).data(DuplicatesModel::selectedRole).toBool());
    EXPECT_TRUE(view.reviewButton()->isEnabled());
    // Just the start of the text is compared, because the amount after it depends on the file
    // system.
    EXPECT_TRUE(view.footerText()->text().startsWith(QStringLiteral("1 selected \u00b7 up to ")));
    // The bytes counted are those allocated on disk, not the length of the file. With blocks of
    // 4,096 bytes, for example, 300,000 bytes take 74 blocks, which is 303,104 bytes.
    EXPECT_EQ(model.selectedBytes(), model.copy(a)->node.measurement.allocatedBytes);
    Pictures::grab(view, QStringLiteral("duplicates-ticked"));

    // Keeping a ticked copy has to take its tick away, or the copy to be kept would also be handed
    // over for removal. The copy kept before becomes free but is not ticked in its place, so the
    // selection is empty and the review button goes off.
    world.click(view.copyRow(a).keep);
    EXPECT_TRUE(model.index(a).data(DuplicatesModel::keptRole).toBool());
    EXPECT_FALSE(model.index(a).data(DuplicatesModel::selectedRole).toBool());
    EXPECT_FALSE(model.index(kept).data(DuplicatesModel::keptRole).toBool());
    EXPECT_FALSE(model.index(kept).data(DuplicatesModel::selectedRole).toBool());
    EXPECT_FALSE(view.reviewButton()->isEnabled());
    // The previously kept copy can be ticked now; the new kept one cannot.
    world.click(view.copyRow(kept).toggle);
    world.click(view.copyRow(a).toggle);
    // The selection holds file identities rather than rows, so the expected set is made from the
    // copy's node.
    EXPECT_EQ(model.selected(), (std::unordered_set<FileIdentity>{model.copy(kept)->node.identity}));
    // Space on the current row ticks and unticks too.
    view.list()->setCurrentIndex(model.index(b));
    QTest::keyClick(view.list(), Qt::Key_Space);
    EXPECT_TRUE(model.isSelected(model.copy(b)->node.identity));
    QTest::keyClick(view.list(), Qt::Key_Space);
    EXPECT_FALSE(model.isSelected(model.copy(b)->node.identity));
}

TEST(DuplicatesView, ReviewSelectionIsTheProminentButtonOnceACopyIsTicked) {
    DuplicatesFixture world;
    world.copies();
    DuplicatesView& view = world.show(world.make());
    ASSERT_TRUE(world.compared());
    // The style is a variant, and a button counts as prominent when it holds the primary
    // alternative. The two buttons are checked together at each step, so that exactly one of them
    // leads.
    auto prominent = [](const StyledButton* button) {
        return std::holds_alternative<PrimaryButtonStyle>(button->buttonStyle());
    };
    EXPECT_TRUE(prominent(view.verifyButton()));
    EXPECT_FALSE(prominent(view.reviewButton()));
    const int a = world.rowOf("photos/a.jpg");
    world.click(view.copyRow(a).toggle);
    EXPECT_FALSE(prominent(view.verifyButton()));
    EXPECT_TRUE(prominent(view.reviewButton()));
    Pictures::grab(view, QStringLiteral("duplicates-review-leads"));
    world.scope.desktop.dark();
    QTest::qWait(20);
    Pictures::grab(view, QStringLiteral("duplicates-review-leads-dark"));
    // Taking the last tick away has to hand the lead back to "Verify Copies".
    world.click(view.copyRow(a).toggle);
    EXPECT_TRUE(prominent(view.verifyButton()));
    EXPECT_FALSE(prominent(view.reviewButton()));
}

TEST(DuplicatesView, RevealShowsTheCopyInTheFileManager) {
    DuplicatesFixture world;
    world.copies();
    DuplicatesView& view = world.show(world.make());
    ASSERT_TRUE(world.compared());
    const int row = world.rowOf("photos/b.jpg");
    world.click(view.copyRow(row).reveal);
    // One click makes one request, and that request holds a single URL.
    ASSERT_EQ(world.desktop->reveals.size(), 1u);
    EXPECT_EQ(world.desktop->reveals[0], QList<QUrl>{fileURL(RawPath(world.home + "/photos/b.jpg"))});
}

TEST(DuplicatesView, ReviewSelectionHandsEachTickedCopyWithTheCopyItsGroupKeeps) {
    DuplicatesFixture world;
    world.copies();
    DuplicatesView& view = world.show(world.make());
    ASSERT_TRUE(world.compared());
    DuplicatesModel& model = view.model();
    const int a = world.rowOf("photos/a.jpg");
    const int b = world.rowOf("photos/b.jpg");
    const int c = world.rowOf("backup/c.jpg");
    // This has to come before the ticks: "backup/c.jpg" is the copy kept at first, and a click on
    // its tick would do nothing until another copy is kept.
    world.click(view.copyRow(b).keep);
    world.click(view.copyRow(a).toggle);
    world.click(view.copyRow(c).toggle);
    view.reviewButton()->click();

    RecordingCleanupModel& cleanup = world.recording();
    ASSERT_EQ(cleanup.reviews.size(), 1u);
    const RecordingCleanupModel::Review& review = cleanup.reviews[0];
    EXPECT_EQ(review.title, "Review duplicate copies");
    EXPECT_EQ(review.guidance, QStringList{"Brevanto verifies the retained copy again before each move."});
    EXPECT_TRUE(review.optIn.empty());
    EXPECT_FALSE(review.closesWhenDone);
    // Gives null when the requests are of another type, so it is checked before the list is used.
    const auto* requests = review.requests.as<CleanupRequest>();
    ASSERT_NE(requests, nullptr);
    const DuplicatesModel::Copy& kept = *model.copy(b);
    // The requests follow the order of the group and not that of the clicks: "photos/a.jpg" was
    // ticked first, yet "backup/c.jpg" comes first because its path sorts before it.
    const std::vector<const DuplicatesModel::Copy*> extras = {model.copy(c), model.copy(a)}; // group order
    ASSERT_EQ(requests->size(), 2u);
    for (std::size_t i = 0; i < 2; ++i) {
        const CleanupRequest& request = (*requests)[i];
        EXPECT_EQ(request.path, extras[i]->path);
        EXPECT_EQ(request.risk, RiskLevel::reviewRequired);
        EXPECT_FALSE(request.mustNotBeRunning);
        EXPECT_EQ(request.notes, std::vector<std::string>{"Keep " + world.home + "/photos/b.jpg"});
        // The origin carries what is needed to verify the pair again before a move: the path and
        // identity of the copy that stays, the identity of the one that goes, and the digest they
        // share, which is also the group's id.
        const auto* origin = std::get_if<CleanupOrigin::Duplicate>(&request.origin.value);
        ASSERT_NE(origin, nullptr);
        EXPECT_EQ(origin->keep, kept.path);
        EXPECT_EQ(origin->retained, kept.node.identity);
        EXPECT_EQ(origin->extra, extras[i]->node.identity);
        EXPECT_EQ(origin->digest, model.groups()[0].id);
    }
    // The page keeps its choices.
    EXPECT_EQ(model.selected().size(), 2u);
    // While a review is being planned the button is off, even with two copies ticked; it comes
    // back with the same selection when planning ends.
    cleanup.setPlanning(true);
    EXPECT_FALSE(view.reviewButton()->isEnabled());
    cleanup.setPlanning(false);
    EXPECT_TRUE(view.reviewButton()->isEnabled());
}

TEST(DuplicatesView, TheFixtureRootConfinesTheComparison) {
    DuplicatesFixture world;
    world.copies();
    CleanupModelInterface& cleanup = world.make();
    // Set before the page is shown and compared. The scan still covers the whole home, so
    // "backup/c.jpg" is in the index with the same contents, and the group has two copies instead
    // of three because of this root.
    world.recording().fixture = RawPath(world.home + "/photos");
    DuplicatesView& view = world.show(cleanup);
    ASSERT_TRUE(world.compared());
    ASSERT_EQ(view.model().groups().size(), 1u);
    EXPECT_EQ(view.model().groups()[0].copies.size(), 2u);
    EXPECT_EQ(world.rowOf("backup/c.jpg"), -1);
}

/// The index whose every batch of paths waits for the test: the cursor reads the real
/// file; the lookups are held.
struct HeldLookups {
    std::shared_ptr<FakeStorageIndex> index;

    explicit HeldLookups(DuplicatesFixture& world) {
        // Scans into the real index first, since the fake one put in its place below reads that
        // same file.
        world.make();
        index = std::make_shared<FakeStorageIndex>(RawPath(world.indexFile));
        // Set before the application model gets the index, so that no lookup can slip through
        // unheld.
        index->pathsCall.holds = true;
        world.app->setIndex(index);
    }
    // Lets a comparison still waiting for its paths go on. Declared after the fixture in each
    // test, this object is destroyed before it, so the lookup is answered before the page and the
    // application model go, even when an assertion ends the test early.
    ~HeldLookups() { index->pathsCall.release(); }
};

TEST(DuplicatesView, CancelOrAnotherScanShownStopsTheComparison) {
    for (const bool otherScan : {false, true}) {
        SCOPED_TRACE(otherScan ? "another scan" : "Cancel");
        DuplicatesFixture world;
        world.copies();
        HeldLookups held(world);
        DuplicatesView& view = world.show();
        view.verifyButton()->click();
        EXPECT_EQ(view.status()->text(), "Checking local files\u2026");
        EXPECT_EQ(view.body(), view.compareState());
        EXPECT_TRUE(view.cancelButton()->isVisible());
        EXPECT_TRUE(view.spinner()->isVisible());
        EXPECT_FALSE(view.verifyButton()->isVisible());
        // One pending batch means that the candidates have been read and the comparison now stands
        // still at a known point.
        ASSERT_TRUE(QTest::qWaitFor([&] { return held.index->pathsCall.pendingCount() == 1; }, 30'000));
        Pictures::grab(view, QStringLiteral("duplicates-checking"));
        // The stop is asked for while the lookup is still held, so the comparison cannot reach its
        // end first. Showing a scan with another id has to stop it just as the button does.
        if (otherScan)
            world.app->setSession(storedScan(world.scanID + 1));
        else
            view.cancelButton()->click();
        // The waiting job needs its answer before it can notice the stop and end.
        held.index->pathsCall.release();
        ASSERT_TRUE(QTest::qWaitFor([&] { return !view.model().isWorking(); }, 30'000));
        EXPECT_EQ(view.status()->text(), "Verification stopped.");
        EXPECT_TRUE(view.model().groups().empty());
        EXPECT_TRUE(view.verifyButton()->isVisible());
        EXPECT_FALSE(view.cancelButton()->isVisible());
    }
}

TEST(DuplicatesView, CancellingAnotherComparisonBringsBackTheGroupsShownBefore) {
    DuplicatesFixture world;
    world.copies();
    DuplicatesView& view = world.show(world.make());
    ASSERT_TRUE(world.compared());
    DuplicatesModel& model = view.model();
    const int a = world.rowOf("photos/a.jpg");
    world.click(view.copyRow(a).toggle);
    // Copied, like the groups below, because the model empties its list when the next comparison
    // starts and `a` then names no row.
    const FileIdentity ticked = model.copy(a)->node.identity;
    const std::vector<DuplicatesModel::Group> shown = model.groups();

    auto held = std::make_shared<FakeStorageIndex>(RawPath(world.indexFile));
    held->pathsCall.holds = true;
    world.app->setIndex(held);
    // A comparison has just ended, so without this step the click would fall within the pause and
    // start nothing.
    world.application.clock->advance(DuplicatesView::verifyPause);
    view.verifyButton()->click();
    ASSERT_TRUE(model.isWorking());
    EXPECT_TRUE(model.groups().empty()) << "a comparison starts from an empty list";
    ASSERT_TRUE(QTest::qWaitFor([&] { return held->pathsCall.pendingCount() == 1; }, 30'000));
    view.cancelButton()->click();
    held->pathsCall.release();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !model.isWorking(); }, 30'000));
    EXPECT_EQ(view.status()->text(), "Verification stopped.");
    EXPECT_EQ(model.groups(), shown);
    // The tick comes back with the groups, so a stopped comparison costs the user none of the
    // choices made before.
    EXPECT_EQ(model.selected(), std::unordered_set<FileIdentity>{ticked});
    EXPECT_EQ(view.body(), view.list()->parentWidget());

    // "Verify Copies", now where "Cancel" was, starts nothing for a moment: a click meant
    // for "Cancel" that comes late is lost, not a new comparison.
    ASSERT_TRUE(view.verifyButton()->isVisible());
    // The clock has not been advanced since the comparison stopped, so this click falls within the
    // pause.
    view.verifyButton()->click();
    EXPECT_FALSE(model.isWorking());
    world.application.clock->advance(DuplicatesView::verifyPause);
    held->pathsCall.holds = false; // answers no paths: the comparison fails
    view.verifyButton()->click();
    EXPECT_TRUE(model.isWorking());
    ASSERT_TRUE(QTest::qWaitFor([&] { return !model.isWorking(); }, 30'000));
    EXPECT_EQ(view.status()->text(), "Could not compare files. Try scanning again.");
    EXPECT_EQ(model.groups(), shown) << "a comparison that fails replaces nothing either";
}

// What lies below hidden or app-managed folders, or is itself hidden, is never read:
// the totals that the page checks against leave it out, and the message says how many
// were left out and why.
TEST(DuplicatesView, WhatIsLeftOutByItsPlaceIsNeitherReadNorCountedAsChecked) {
    DuplicatesFixture world;
    world.copies();
    // The same bytes as the three copies, so any of the five files below would join their group if
    // it were read.
    const std::string content(copyBytes, 'x');
    world.file(".cache/a/one.jpg", content);
    world.file(".local/share/b/two.jpg", content);
    world.file("project/node_modules/x/three.jpg", content);
    world.file(".hidden.jpg", content);
    world.file("photos/.also-hidden.jpg", content);
    world.make();
    std::vector<DuplicatesModel::Progress> told;
    const DuplicatesModel::Compared result = world.compareOnThread(RawPath(world.home), told);
    ASSERT_TRUE(result.has_value());
    const auto bytes = static_cast<std::int64_t>(copyBytes);
    // Three files lie below ".cache", ".local" and "node_modules". Two are hidden by their own
    // name, and the one in "photos" counts there because its folder is a visible one. Together
    // they hold 5 × 300,000 = 1,500,000 bytes.
    EXPECT_EQ(result->leftOut, (DuplicatesModel::LeftOut{3, 2, 5 * bytes}));
    ASSERT_EQ(result->groups.size(), 1u);
    // At the end, every file compared is checked, and only those.
    ASSERT_FALSE(told.empty());
    const DuplicatesModel::Progress& last = told.back();
    // Nine are the four plain candidates from copies() and the five left out; linked and empty
    // files are not among them. The files checked are then 9 − 5 = 4, and the bytes 2,700,000 −
    // 1,500,000 = 1,200,000.
    EXPECT_EQ(last.totalFiles, 9);
    EXPECT_EQ(last.files, 4);
    EXPECT_EQ(last.files, *last.totalFiles - last.leftOut.files());
    EXPECT_EQ(last.bytes, *last.totalBytes - last.leftOut.bytes);

    DuplicatesView& view = world.show();
    ASSERT_TRUE(world.compared());
    EXPECT_EQ(view.status()->text(),
              "1 verified group in this scan. 3 files below hidden or app-managed folders were not compared. "
              "2 hidden or app-managed files were not compared. Unreadable or protected files are skipped. "
              "Identical files can serve different purposes.");
}

TEST(DuplicatesView, ItsCountsAreGroupedAsEveryPagesAre) {
    EXPECT_TRUE(DuplicatesModel::verifiedMessage(1000).startsWith("1,000 verified groups in this scan."));
    // The message needs no scan, so large counts can be tried directly. Each kind of file left out
    // has a sentence of its own, with "file was" for one and "files were" for more.
    EXPECT_EQ(DuplicatesModel::verifiedMessage(1, DuplicatesModel::LeftOut{212'293, 1, 0}),
              "1 verified group in this scan. 212,293 files below hidden or app-managed folders were not "
              "compared. 1 hidden or app-managed file was not compared. Unreadable or protected files are "
              "skipped. Identical files can serve different purposes.");
}

TEST(DuplicatesView, CandidatesAllBelowDotFoldersAreCountedAsLeftOutNotAsChecked) {
    DuplicatesFixture world;
    const std::string content(copyBytes, 'x');
    world.file(".cache/a/one.bin", content);
    world.file(".var/app/b/two.bin", content);
    world.make();
    std::vector<DuplicatesModel::Progress> told;
    const DuplicatesModel::Compared result = world.compareOnThread(RawPath(world.home), told);
    ASSERT_TRUE(result.has_value());
    EXPECT_TRUE(result->groups.empty());
    EXPECT_EQ(result->leftOut.belowFolders, 2);
    ASSERT_FALSE(told.empty());
    // Both candidates are in the total and both are left out, so 2 − 2 = 0 files were to be read.
    // Counting them as checked would claim reads that did not happen.
    EXPECT_EQ(told.back().files, 0);
    EXPECT_EQ(told.back().bytes, 0);
    EXPECT_EQ(*told.back().totalFiles - told.back().leftOut.files(), 0);

    DuplicatesView& view = world.show();
    ASSERT_TRUE(world.compared());
    // No file is left out for its own name here, so the sentence about such files is missing
    // instead of saying zero.
    EXPECT_EQ(
        view.status()->text(),
        "0 verified groups in this scan. 2 files below hidden or app-managed folders were not compared. "
        "Unreadable or protected files are skipped. Identical files can serve different purposes.");
    Pictures::grab(view, QStringLiteral("duplicates-all-left-out"));
}

// While it runs the page says how many files and bytes are checked of how many: the
// candidates below the home are counted once they are read, linked and empty files not
// among them.
TEST(DuplicatesView, TheComparisonShowsHowManyFilesAndBytesAreCheckedOfHowMany) {
    DuplicatesFixture world;
    world.copies();
    HeldLookups held(world);
    DuplicatesView& view = world.show();
    view.verifyButton()->click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return held.index->pathsCall.pendingCount() == 1; }, 30'000));
    // The pending lookup belongs to the job and the label to the page, which may show the report a
    // little later, so the label is waited for separately.
    ASSERT_TRUE(QTest::qWaitFor([&] { return view.progress()->isVisible(); }, 5'000));
    // The four candidates are a, b, c and the one with the other last byte: 4 × 300,000 =
    // 1,200,000 bytes. No contents have been read while the paths are held, so both counts start
    // at zero.
    EXPECT_EQ(view.progress()->text(), "0 of 4 files \u00b7 0 bytes of 1.20 MB checked");
    const std::optional<DuplicatesModel::Progress> counted = view.model().progress();
    ASSERT_TRUE(counted);
    EXPECT_EQ(counted->totalFiles, 4);
    EXPECT_EQ(counted->totalBytes, 4 * static_cast<std::int64_t>(copyBytes));
    EXPECT_TRUE(view.progressBar()->isVisible());
    EXPECT_EQ(view.progressBar()->fraction(), 0.0);
    Pictures::grab(view, QStringLiteral("duplicates-progress"));
    world.scope.desktop.dark();
    QTest::qWait(20);
    Pictures::grab(view, QStringLiteral("duplicates-progress-dark"));
    // An answer without paths is enough to end the comparison. What matters below is that the
    // progress goes away with it.
    held.index->pathsCall.answer = std::vector<std::optional<RawPath>>{};
    held.index->pathsCall.release();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !view.model().isWorking(); }, 30'000));
    EXPECT_FALSE(view.model().progress());
    EXPECT_FALSE(view.progress()->isVisible());
    EXPECT_FALSE(view.progressBar()->isVisible());
}

TEST(DuplicatesView, TheProgressOfACompareReachesItsTotalsAndNeverGoesBack) {
    DuplicatesFixture world;
    world.copies();
    world.file("outside/big.bin", std::string(copyBytes, 'x')); // a candidate outside the root
    world.make();
    std::vector<DuplicatesModel::Progress> told;
    const DuplicatesModel::Compared result = world.compareOnThread(RawPath(world.home + "/photos"), told);
    ASSERT_TRUE(result.has_value());
    EXPECT_EQ(result->leftOut, DuplicatesModel::LeftOut{});
    ASSERT_FALSE(told.empty());
    // Neighbouring reports may be equal, but neither count may fall, or the progress bar would
    // move backwards.
    for (std::size_t i = 1; i < told.size(); ++i) {
        EXPECT_GE(told[i].files, told[i - 1].files);
        EXPECT_GE(told[i].bytes, told[i - 1].bytes);
    }
    // Only the photos are candidates: the copies elsewhere are not read at all.
    const DuplicatesModel::Progress& last = told.back();
    EXPECT_EQ(last.totalFiles, 2);
    EXPECT_EQ(last.totalBytes, 2 * static_cast<std::int64_t>(copyBytes));
    EXPECT_EQ(last.files, 2);
    // The total is optional, and an absent one does not equal a number, so this also requires that
    // the total is known.
    EXPECT_EQ(last.bytes, last.totalBytes);
}

// Two large identical files are each read whole; Cancel ends the comparison within a
// second, in the middle of a read.
TEST(DuplicatesView, CancelStopsTheComparisonWithinASecondWhileLargeFilesAreRead) {
    DuplicatesFixture world;
    for (const char* name : {"videos/one.raw", "videos/two.raw"}) {
        const std::string path = world.file(name, "");
        // Sparse: gigabytes to read and hash, nothing written to the disk.
        ASSERT_EQ(::truncate(path.c_str(), std::int64_t{4} << 30), 0);
    }
    DuplicatesView& view = world.show(world.make());
    view.verifyButton()->click();
    // The totals are known once the candidates have been counted, so from here on the comparison
    // has both files to read.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return view.model().progress() && view.model().progress()->totalFiles == 2; }, 30'000));
    // Well into the whole-file reads, which take seconds each.
    QTest::qWait(300);
    // If the comparison had already ended, there would be nothing to stop and the time measured
    // below would mean nothing.
    ASSERT_TRUE(view.model().isWorking()) << "the files were read too fast to stop";
    Pictures::grab(view, QStringLiteral("duplicates-progress-reading"));
    QElapsedTimer clock;
    clock.start();
    view.cancelButton()->click();
    // The wait allows far more than the limit, so a slow stop is reported below with its measured
    // time instead of as a timeout.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !view.model().isWorking(); }, 30'000));
    EXPECT_LT(clock.elapsed(), 1000);
    RecordProperty("stoppedMs", static_cast<int>(clock.elapsed()));
    EXPECT_EQ(view.status()->text(), "Verification stopped.");
}

TEST(DuplicatesView, ACompareThatCannotReadTheIndexSaysSo) {
    DuplicatesFixture world;
    world.make(false);
    // The folder "missing" is not created, so there is no index file to open. The session set next
    // still names a scan, which lets the comparison start and then fail.
    world.app->setIndex(
        std::make_shared<FakeStorageIndex>(RawPath(world.tree.root() + "/missing/index.sqlite")));
    world.app->setSession(storedScan(1));
    DuplicatesView& view = world.show();
    ASSERT_TRUE(world.compared());
    EXPECT_EQ(view.status()->text(), "Could not compare files. Try scanning again.");
    EXPECT_EQ(view.body(), view.compareState());
}

TEST(DuplicatesView, ACompareFindingNothingCountsZeroAboveTheEmptyState) {
    DuplicatesFixture world;
    // A single file has no partner to be compared with, so the comparison succeeds with no groups,
    // unlike the failure in the test before.
    world.file("only/one.txt", "alone");
    DuplicatesView& view = world.show(world.make());
    ASSERT_TRUE(world.compared());
    EXPECT_TRUE(view.status()->text().startsWith(QStringLiteral("0 verified groups in this scan.")));
    EXPECT_EQ(view.body(), view.compareState());
}

TEST(DuplicatesView, ACancelledCompareReturnsNothing) {
    DuplicatesFixture world;
    world.copies();
    world.make();
    ScanCancellation cancelled;
    // Cancelled before the call, which runs on the test's own thread: the comparison has to notice
    // this by itself and return `cancelled`, not an empty list of groups.
    cancelled.cancel();
    EXPECT_EQ(DuplicatesModel::compare(*world.app->index(), world.scanID, RawPath(world.home), cancelled),
              DuplicatesModel::Compared(std::unexpected(DuplicatesModel::CompareFailure::cancelled)));
}

TEST(DuplicatesView, TheTickedCopiesGoToTheTrashThroughTheReviewAndTheKeptOneStays) {
    // Declared before the fixture so that it is destroyed after it: the page uses this cleanup
    // model until the fixture lets the page go.
    CleanupHome cleanupWorld;
    CleanupModel& cleanup = cleanupWorld.make();
    // Both work on one home, so the copies found by the scan lie where the real cleanup model
    // moves files from.
    DuplicatesFixture world(cleanupWorld.home);
    world.copies();
    world.make();
    // The application model still holds its recording cleanup model; the page gets the real one
    // here.
    DuplicatesView& view = world.show(cleanup);
    ASSERT_TRUE(world.compared());
    DuplicatesModel& model = view.model();
    // The first of the group in byte order, "backup" before "photos", so it is kept without a
    // click.
    const std::string kept = world.home + "/backup/c.jpg";
    world.click(view.copyRow(world.rowOf("photos/a.jpg")).toggle);
    world.click(view.copyRow(world.rowOf("photos/b.jpg")).toggle);
    ASSERT_EQ(model.selected().size(), 2u);
    view.reviewButton()->click();
    // The plan is not ready when the click returns, so the session is waited for before it is
    // read.
    ASSERT_TRUE(eventually([&] { return cleanup.session().has_value(); }));

    const CleanupPlan& plan = cleanup.session()->plan;
    EXPECT_EQ(plan.title, "Review duplicate copies");
    ASSERT_EQ(plan.items.size(), 2u) << plan.blocked.size();
    for (const CleanupItem& item : plan.items)
        EXPECT_NE(std::ranges::find(item.notes, "Keep " + kept), item.notes.end());
    // Built for the picture alone; the moves are confirmed through `cleanupWorld` below.
    CleanupSheet sheet(*world.app, cleanup, [] {});
    sheet.resize(CleanupSheet::firstSize);
    Pictures::grab(sheet, QStringLiteral("duplicates-review-sheet"));

    ASSERT_TRUE(cleanupWorld.confirmed());
    ASSERT_TRUE(cleanup.session()->receipt);
    EXPECT_EQ(cleanup.session()->receipt->movedCount(), 2);
    EXPECT_FALSE(exists(world.home + "/photos/a.jpg"));
    EXPECT_FALSE(exists(world.home + "/photos/b.jpg"));
    // The kept copy is compared by its contents, since the path could still exist with the file
    // damaged.
    EXPECT_EQ(contentsOf(kept), std::string(copyBytes, 'x'));
    // The original paths are looked for when a list of the Trash is available; the checks above on
    // the files themselves do not depend on it.
    if (auto listed = cleanupWorld.trashList()) {
        EXPECT_TRUE(listed->contains(QString::fromStdString(world.home + "/photos/a.jpg")))
            << listed->toStdString();
        EXPECT_TRUE(listed->contains(QString::fromStdString(world.home + "/photos/b.jpg")))
            << listed->toStdString();
    }
    // The page keeps listing them until the next comparison.
    EXPECT_EQ(model.groups().size(), 1u);
}

} // namespace
} // namespace brevanto::test
