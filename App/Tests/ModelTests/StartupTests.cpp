// The start-up sequence and the refreshes it uses, on fakes of the index, the history
// store and the system.

#include "StorageDomain/Json.h"
#include "TestSupport/AppModelFixture.h"

#include <QSignalSpy>
#include <QTimer>
#include <gtest/gtest.h>

namespace brevanto {
namespace {

using test::AppModelFixture;
using test::settle;
using test::volume;

// The role marks the volume the system starts from; the other two have none and are ordered by
// name.
const Volume root = volume("uuid:ROOT", "/", {VolumeRole::startupData});
const Volume usb = volume("uuid:USB", "/media/usb");
const Volume backup = volume("uuid:BAK", "/mnt/backup");

// Wraps the shared helper for a completed scan of a single root.
ScanSession storedScan(int64_t id, std::string path) {
    return test::storedScan(id, ScanState::completed, {ScanRoot{RawPath(std::move(path))}});
}

struct StartupTest : testing::Test {
    AppModelFixture fixture;
    // Both are owned by the fixture's openers; a test sets their answers through these references.
    test::FakeStorageIndex& index = *fixture.indexOpener->index;
    test::FakeHistoryStore& history = *fixture.historyOpener->store;

    // The startup volume is put in the middle on purpose, so that finding it first in the model
    // shows that the list was sorted.
    StartupTest() { fixture.volumes->set(std::vector<Volume>{usb, root, backup}); }

    // Runs the whole start to its end. Answers that the start should meet have to be set before
    // this call.
    std::unique_ptr<AppModel> started() {
        auto model = fixture.make();
        EXPECT_TRUE(settle(model->start()));
        return model;
    }
};

TEST_F(StartupTest, EveryStepRuns) {
    // The fake gives this one answer for every volume asked about, which is why the map below has
    // three entries.
    index.latestScanCall.answer = std::optional<ScanSession>(storedScan(4, "/media/usb"));
    auto model = started();
    ASSERT_EQ(fixture.indexOpener->opened, std::vector<RawPath>{RawPath("/fake/Index/index.sqlite")});
    EXPECT_EQ(index.markInterruptedScansCall.calls, 1);
    EXPECT_EQ(model->index().get(), &index);
    EXPECT_TRUE(model->indexAttempted());
    EXPECT_FALSE(model->errorMessage().has_value());

    // The startup volume first, the rest by name; every mount listed.
    ASSERT_EQ(model->volumes().size(), 3u);
    EXPECT_EQ(model->volumes()[0].id, "uuid:ROOT");
    // From USB, ROOT, BAK the model makes ROOT, BAK, USB.
    EXPECT_EQ(model->volumes()[1].id, "uuid:BAK");
    EXPECT_EQ(model->allVolumes().size(), 3u);
    EXPECT_EQ(model->selection(), ScanTarget::volume(root));
    EXPECT_EQ(model->page(), Page::overview);
    EXPECT_EQ(model->latestScanByVolume().size(), 3u);

    EXPECT_EQ(fixture.pages->cleanup->loadHistoryCall.calls, 1);
    EXPECT_EQ(fixture.pages->smartCleanup->schedulerStarts, 1);
    EXPECT_EQ(fixture.historyOpener->opened, std::vector<RawPath>{RawPath("/fake/History/history.sqlite")});
    EXPECT_EQ(history.pruneCall.calls, 1);
    // Three volumes are mounted, but a space sample is recorded for the startup volume only.
    ASSERT_EQ(history.samplesGiven.size(), 1u);
    EXPECT_EQ(history.samplesGiven[0].volumeID, "uuid:ROOT");
    EXPECT_EQ(fixture.pages->tracking->starts, 1);
}

TEST_F(StartupTest, EachStepWaitsForTheOneBefore) {
    auto model = fixture.make();
    // Holding a step in the middle shows the order: what comes after it must not have happened,
    // and the start must not be over.
    fixture.pages->cleanup->loadHistoryCall.holds = true;
    QFuture<void> starting = model->start();
    ASSERT_TRUE(QTest::qWaitFor([&] { return fixture.pages->cleanup->loadHistoryCall.calls == 1; }));
    EXPECT_EQ(fixture.pages->smartCleanup->schedulerStarts, 0);
    EXPECT_TRUE(fixture.historyOpener->opened.empty());
    EXPECT_FALSE(starting.isFinished());
    fixture.pages->cleanup->loadHistoryCall.release();
    ASSERT_TRUE(settle(starting));
    EXPECT_EQ(fixture.pages->tracking->starts, 1);
}

TEST_F(StartupTest, TheSpacePageShownAtLaunchGetsTheStoredScanOfTheStartupDisk) {
    // The window shows its page, which asks for its figures, before start-up has opened
    // the index; the first layout may still be read when the index opens.
    ScanSession startup = storedScan(3, "/");
    // In the first round the page's reading is over before the index opens. In the second it is
    // still running, so the new request falls into it.
    for (bool readingWhenIndexOpens : {false, true}) {
        SCOPED_TRACE(readingWhenIndexOpens);
        AppModelFixture launch;
        launch.volumes->set(std::vector<Volume>{root, usb});
        launch.indexOpener->index->latestScanCall.answer = std::optional<ScanSession>(startup);
        // The index is kept from opening until the page has asked, so the order of the two does
        // not depend on timing.
        launch.indexOpener->openCall.holds = true;
        launch.arguments = {"-BrevantoOpenPage", "space"};
        auto model = launch.make();
        test::RecordingSpaceModel* space = launch.pages->space;
        ASSERT_EQ(model->page(), Page::space);
        space->refreshCall.holds = readingWhenIndexOpens;

        QFuture<void> shown = model->refreshSpace();
        ASSERT_TRUE(QTest::qWaitFor([&] { return space->refreshes.size() == 1; }));
        // No stored scan can be known before the index is open, so the first reading has no basis.
        EXPECT_EQ(space->refreshes[0], std::nullopt);
        QFuture<void> starting = model->start();
        ASSERT_TRUE(QTest::qWaitFor([&] { return launch.indexOpener->openCall.pendingCount() == 1; }));
        launch.indexOpener->openCall.release();
        ASSERT_TRUE(settle(starting));
        // Start-up asks again, and is dropped while the first reading still runs.
        ASSERT_TRUE(QTest::qWaitFor([&] { return space->asked == 2; }));
        // Cleared before the release, so that the reading which follows with the stored scan is
        // not held in its turn.
        space->refreshCall.holds = false;
        space->refreshCall.release();
        ASSERT_TRUE(settle(shown));
        // asked counts the requests and refreshes the readings that ran. In both rounds the last
        // reading has to be one with the stored scan, even where the request for it was dropped.
        ASSERT_TRUE(QTest::qWaitFor([&] { return space->refreshes.back() == startup; }));
        EXPECT_EQ(space->basis(), startup);
    }
}

TEST_F(StartupTest, WithoutAnIndexTheRestStillRuns) {
    struct Case {
        const char* name;
        std::function<void(AppModelFixture&)> arrange;
        // A banner that offers a reset gives the reason in brackets; one about an index in use
        // tells the user what to quit.
        QString banner;
    };
    const Case cases[] = {
        {"no default place",
         [](AppModelFixture& f) {
             // Fails before there is a path, so the opener is not even asked to open.
             f.indexOpener->defaultPath =
                 std::unexpected(IndexError::fileSystem("find the home folder", RawPath(""), ENOENT));
         },
         "The local index could not be opened (Could not find the home folder : No such file or "
         "directory.). Reset it in Settings to continue."},
        // A reset would meet the same lock: the banner names what holds it instead.
        {"in use",
         [](AppModelFixture& f) {
             f.indexOpener->openCall.answer =
                 std::unexpected(IndexError::inUse(RawPath("/fake/Index/index.sqlite")));
         },
         "The local index could not be opened: The index /fake/Index/index.sqlite is in use by another "
         "Brevanto process. Quit the other Brevanto and try again."},
        {"in use by a process /proc shows",
         [](AppModelFixture& f) {
             // The name of the process holds an escape character. The banner spells it out as
             // \x1B, so the name cannot act as a control sequence where the message is printed.
             f.indexOpener->openCall.answer = std::unexpected(IndexError::inUse(
                 RawPath("/fake/Index/index.sqlite"), std::optional(IndexHolder{4242, "brevanto\x1b[2J"})));
         },
         "The local index could not be opened: The index /fake/Index/index.sqlite is in use by "
         "brevanto\\x1B[2J "
         "(process 4242). Quit it and try again."},
        {"marking fails",
         [](AppModelFixture& f) {
             // Here the index does open. The model still has to end up without one, since scans
             // left by an earlier run would stand as running.
             f.indexOpener->index->markInterruptedScansCall.answer =
                 std::unexpected(SQLiteError{10, "disk I/O error"});
         },
         "The local index could not be opened (SQLite error 10: disk I/O error). Reset it in Settings to "
         "continue."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        AppModelFixture f;
        // The startup volume is given last, so selecting it below depends on the sorting and not
        // on the order of the listing.
        f.volumes->set(std::vector<Volume>{usb, root});
        c.arrange(f);
        auto model = f.make();
        ASSERT_TRUE(settle(model->start()));
        EXPECT_FALSE(model->index());
        // Tells an index that was tried and failed from one that start-up has not reached yet.
        EXPECT_TRUE(model->indexAttempted());
        EXPECT_EQ(model->errorMessage(), c.banner);
        EXPECT_FALSE(model->canScan());
        // The first volume is selected, and the selection leaves the banner alone.
        EXPECT_EQ(model->selection(), ScanTarget::volume(root));
        EXPECT_TRUE(model->latestScanByVolume().empty());
        // History and tracking do not depend on the index, so they are started all the same.
        EXPECT_EQ(f.historyOpener->opened.size(), 1u);
        EXPECT_EQ(f.pages->tracking->starts, 1);
    }
}

TEST_F(StartupTest, TheIndexLaunchKeyPlacesTheHistoryBesideIt) {
    fixture.arguments = {"-BrevantoIndexPath", "/srv/brevanto/scans.db"};
    auto model = started();
    EXPECT_EQ(fixture.indexOpener->opened, std::vector<RawPath>{RawPath("/srv/brevanto/scans.db")});
    // Only the folder of the launch path is taken over. The history keeps its own file name
    // whatever the index is called.
    EXPECT_EQ(fixture.historyOpener->opened, std::vector<RawPath>{RawPath("/srv/brevanto/history.sqlite")});
}

TEST_F(StartupTest, ASecondStartOnlyLooksAtVolumesAndAccessAgain) {
    auto model = started();
    // Volumes and access are changed between the two starts, so that the second has something new
    // to find. The other counts have to stay at one.
    fixture.volumes->set(std::vector<Volume>{root});
    fixture.probes->setAccess(FullDiskAccessStatus::denied);
    ASSERT_TRUE(settle(model->start()));
    EXPECT_EQ(fixture.indexOpener->opened.size(), 1u);
    EXPECT_EQ(index.markInterruptedScansCall.calls, 1);
    EXPECT_EQ(fixture.historyOpener->opened.size(), 1u);
    EXPECT_EQ(fixture.pages->cleanup->loadHistoryCall.calls, 1);
    EXPECT_EQ(fixture.pages->tracking->starts, 1);
    EXPECT_EQ(model->volumes().size(), 1u);
    EXPECT_EQ(model->fullDiskAccess(), FullDiskAccessStatus::denied);
}

TEST_F(StartupTest, TheLaunchFolder) {
    struct Case {
        const char* name;
        std::vector<std::string> arguments;
        // The folder list that an earlier run left in the preferences.
        std::vector<std::string> storedTargets;
        Page page;
        size_t targets;
    };
    // The launch folder opens the Explorer only if no launch page is given. A page name that means
    // nothing still counts as given, so "bogus" leaves the Overview. A folder already stored is
    // not added twice, while /srv/other and /srv/photos make two.
    const Case cases[] = {
        {"a new folder opens the Explorer", {"-BrevantoSelectFolder", "/srv/photos"}, {}, Page::explorer, 1},
        {"a folder already a target",
         {"-BrevantoSelectFolder", "/srv/photos"},
         {"/srv/photos"},
         Page::explorer,
         1},
        {"with a launch page that names no page",
         {"-BrevantoSelectFolder", "/srv/photos", "-BrevantoOpenPage", "bogus"},
         {"/srv/other"},
         Page::overview,
         2},
        {"with a launch page",
         {"-BrevantoSelectFolder", "/srv/photos", "-BrevantoOpenPage", "drives"},
         {},
         Page::drives,
         1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        AppModelFixture f;
        f.volumes->set(std::vector<Volume>{root});
        f.arguments = c.arguments;
        std::vector<RawPath> stored;
        for (const auto& path : c.storedTargets)
            stored.emplace_back(path);
        // With no stored targets the key stays unset, so the comparison at the end also notices a
        // list written where there was none.
        if (!stored.empty())
            f.preferences->setValue(AppModel::folderTargetsKey,
                                    QByteArray::fromStdString(encodeJson(stored)));
        // Read before the model is made, so that a write by its constructor would be seen as well
        // as one by the start.
        QVariant before = f.preferences->value(AppModel::folderTargetsKey);
        auto model = f.make();
        ASSERT_TRUE(settle(model->start()));
        EXPECT_EQ(model->selection(), ScanTarget::folder(RawPath("/srv/photos")));
        EXPECT_EQ(model->page(), c.page);
        EXPECT_EQ(model->folderTargets().size(), c.targets);
        EXPECT_EQ(model->folderTargets().back(), RawPath("/srv/photos"));
        // For this run only.
        EXPECT_EQ(f.preferences->value(AppModel::folderTargetsKey), before);
    }
}

TEST_F(StartupTest, TheLaunchFolderIsNotSavedWithTheFolderListUnlessTheUserAddsIt) {
    const RawPath launch("/srv/photos");
    const RawPath home("/home/tester");
    // Reads what is stored instead of asking the model. A missing key or text that cannot be
    // decoded counts as an empty list.
    auto saved = [this] {
        auto data = fixture.preferences->data(AppModel::folderTargetsKey);
        return data ? decodeJson<std::vector<RawPath>>(data->toStdString()).value_or(std::vector<RawPath>{})
                    : std::vector<RawPath>{};
    };
    // Plays the next launch: a new fixture with the same preferences but without the launch
    // argument. The list is loaded when the model is made, so no start is needed. The lambda
    // returns a copy, as the model is gone when it ends.
    auto nextLaunchTargets = [this] {
        AppModelFixture next;
        next.preferences = fixture.preferences;
        return next.make()->folderTargets();
    };
    fixture.arguments = {"-BrevantoSelectFolder", "/srv/photos"};
    auto model = started();
    ASSERT_EQ(model->folderTargets(), std::vector<RawPath>{launch});

    // Another change of the list: saved without the launch folder.
    model->addFolderTarget(home);
    EXPECT_EQ(model->folderTargets(), (std::vector<RawPath>{launch, home}));
    // The list in use and the saved one differ here: the launch folder comes first in one and is
    // missing from the other.
    EXPECT_EQ(saved(), std::vector<RawPath>{home});
    EXPECT_EQ(nextLaunchTargets(), std::vector<RawPath>{home});

    // The user adds it (Choose Folder… picks it): from now on it is saved.
    model->addFolderTarget(launch);
    // Adding it again neither doubles nor moves it; only its standing changes, from this run alone
    // to an ordinary target.
    EXPECT_EQ(model->folderTargets(), (std::vector<RawPath>{launch, home}));
    EXPECT_EQ(saved(), (std::vector<RawPath>{launch, home}));

    // Removed while it is for this run only, it is gone from both.
    AppModelFixture again;
    again.volumes->set(std::vector<Volume>{root});
    again.arguments = {"-BrevantoSelectFolder", "/srv/music"};
    // The second model continues with the list saved above, so the launch folder and the home
    // folder are already in it.
    again.preferences = fixture.preferences;
    auto other = again.make();
    ASSERT_TRUE(settle(other->start()));
    // Removing must also forget that the folder was for this run only. If that mark stayed, the
    // folder added next would again be left out of the saved list.
    other->removeFolderTarget(RawPath("/srv/music"));
    other->addFolderTarget(RawPath("/srv/music"));
    EXPECT_EQ(saved(), (std::vector<RawPath>{launch, home, RawPath("/srv/music")}))
        << "removed, then added by the user: an ordinary target";
}

TEST_F(StartupTest, NoScannableVolumeAndNoLaunchFolderSelectsNothing) {
    // A system support volume is listed among all volumes but cannot be scanned. So there is
    // nothing to select, to look up a scan for or to sample.
    fixture.volumes->set(std::vector<Volume>{volume("boot", "/boot", {VolumeRole::systemSupport})});
    auto model = started();
    EXPECT_FALSE(model->selection().has_value());
    EXPECT_TRUE(model->latestScanByVolume().empty());
    EXPECT_EQ(model->allVolumes().size(), 1u);
    EXPECT_TRUE(history.samplesGiven.empty());
}

TEST_F(StartupTest, AHangingVolumeListingLeavesTheGuiThreadRunning) {
    // Blocks the thread that lists the volumes, as a dead network mount could.
    fixture.volumes->gate.close();
    auto model = fixture.make();
    QFuture<void> starting = model->start();
    int ticks = 0;
    QTimer timer;
    QObject::connect(&timer, &QTimer::timeout, [&] { ++ticks; });
    timer.start(10);
    // The timer fires from the event loop of this thread, so three ticks show that the loop keeps
    // turning while the listing is stuck.
    ASSERT_TRUE(QTest::qWaitFor([&] { return ticks >= 3; }));
    EXPECT_EQ(fixture.volumes->gate.arrived(), 1);
    EXPECT_FALSE(starting.isFinished());
    EXPECT_TRUE(model->volumes().empty());
    // The start waits for the listing, so the gate has to open before the start can settle.
    fixture.volumes->gate.open();
    ASSERT_TRUE(settle(starting));
    EXPECT_EQ(model->volumes().size(), 3u);
}

// MARK: Refreshes

TEST_F(StartupTest, RefreshingVolumes) {
    auto model = started();
    // A fresh record of the selected volume takes its place.
    Volume fuller = root;
    // The id stays the same and only the free space differs, so the comparison below tells the new
    // record from the old one.
    fuller.capacity.freeBytes = 10;
    fixture.volumes->set(std::vector<Volume>{fuller, usb});
    ASSERT_TRUE(settle(model->refreshVolumes()));
    EXPECT_EQ(model->selection(), ScanTarget::volume(fuller));

    // An unmounted volume stays selected with the record it had.
    ASSERT_TRUE(settle(model->select(ScanTarget::volume(usb), std::nullopt)));
    fixture.volumes->set(std::vector<Volume>{fuller});
    ASSERT_TRUE(settle(model->refreshVolumes()));
    EXPECT_EQ(model->volumes().size(), 1u);
    // The volume is no longer in the list, so the selection must hold a record of its own.
    EXPECT_EQ(model->selection(), ScanTarget::volume(usb));

    // A listing that fails leaves the lists.
    fixture.volumes->set(std::unexpected(InterfaceError{"/proc/self/mountinfo: Permission denied"}));
    ASSERT_TRUE(settle(model->refreshVolumes()));
    EXPECT_EQ(model->errorMessage(),
              QStringLiteral("Could not list volumes: /proc/self/mountinfo: Permission denied"));
    // The count is that of the last listing that worked.
    EXPECT_EQ(model->volumes().size(), 1u);
    EXPECT_EQ(model->selection(), ScanTarget::volume(usb));
}

TEST_F(StartupTest, AListingOvertakenByANewerOneIsDropped) {
    auto model = started();
    auto first = std::make_shared<test::ThreadGate>();
    // Closed before the refresh begins, so the older listing is sure to be overtaken.
    first->close();
    // The listing numbered 0 was the start's.
    fixture.volumes->perCall = {nullptr, first};
    fixture.volumes->set(std::vector<Volume>{usb});
    QFuture<void> older = model->refreshVolumes();
    ASSERT_TRUE(QTest::qWaitFor([&] { return first->arrived() == 1; }));
    fixture.volumes->set(std::vector<Volume>{backup});
    ASSERT_TRUE(settle(model->refreshVolumes()));
    ASSERT_EQ(model->allVolumes().size(), 1u);
    EXPECT_EQ(model->allVolumes()[0].id, "uuid:BAK");
    // The older listing comes back last. Its refresh still ends properly, but what it found must
    // not replace the newer list.
    first->open();
    ASSERT_TRUE(settle(older));
    EXPECT_EQ(model->allVolumes()[0].id, "uuid:BAK");
}

TEST_F(StartupTest, RefreshingPermissions) {
    auto model = started();
    EXPECT_EQ(model->fullDiskAccess(), FullDiskAccessStatus::unknown);
    // The spy is made after the start, so it counts only what the two refreshes below report. The
    // second finds the same status and must stay silent.
    QSignalSpy changed(model.get(), &AppModel::fullDiskAccessChanged);
    fixture.probes->setAccess(FullDiskAccessStatus::granted);
    ASSERT_TRUE(settle(model->refreshPermissions()));
    ASSERT_TRUE(settle(model->refreshPermissions()));
    EXPECT_EQ(model->fullDiskAccess(), FullDiskAccessStatus::granted);
    EXPECT_EQ(changed.count(), 1);
}

TEST_F(StartupTest, RefreshingDriveScans) {
    auto model = started();
    // No scan is stored at first, so the start leaves the map empty although three volumes are
    // mounted.
    ASSERT_EQ(model->latestScanByVolume().size(), 0u);
    index.latestScanCall.answer = std::optional<ScanSession>(storedScan(9, "/"));
    ASSERT_TRUE(settle(model->refreshDriveScans()));
    EXPECT_EQ(model->latestScanByVolume().size(), 3u);
    EXPECT_EQ(model->latestScanByVolume().at("uuid:ROOT").id, 9);
    // A volume whose scan cannot be read has no entry.
    index.latestScanCall.answer = std::unexpected(SQLiteError{1, "no such table: scans"});
    ASSERT_TRUE(settle(model->refreshDriveScans()));
    // A refresh with an index builds the map anew, so entries from the refresh before do not
    // outlive a failed read.
    EXPECT_TRUE(model->latestScanByVolume().empty());

    // Without an index an earlier map stays.
    AppModelFixture closed;
    closed.indexOpener->openCall.answer = std::unexpected(SQLiteError{14, "unable to open database file"});
    closed.volumes->set(std::vector<Volume>{root});
    auto without = closed.make();
    ASSERT_TRUE(settle(without->start()));
    std::map<std::string, ScanSession> earlier{{"uuid:ROOT", storedScan(1, "/")}};
    // Set by hand, since without an index nothing could have filled it.
    without->setLatestScanByVolume(earlier);
    ASSERT_TRUE(settle(without->refreshDriveScans()));
    EXPECT_EQ(without->latestScanByVolume(), earlier);
}

// The two can differ: space is sampled on the volume that holds the data, while the startup volume
// is the one mounted at the root.
TEST(StartupVolumes, TheSampledVolumeAndTheStartupVolume) {
    struct Case {
        const char* name;
        std::vector<Volume> volumes;
        std::optional<std::string> sampled;
        std::optional<std::string> startup;
    };
    Volume system = volume("system", "/", {VolumeRole::systemSealed});
    Volume data = volume("data", "/System/Volumes/Data", {VolumeRole::startupData});
    // With neither role present both fall back to the first volume of the list, and with no volume
    // both are empty.
    const Case cases[] = {
        {"a system and a data volume", {system, data, usb}, "data", "system"},
        {"neither role", {usb, backup}, "uuid:USB", "uuid:USB"},
        {"no volume", {}, std::nullopt, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        AppModelFixture f;
        // The model is not started, so the volumes of the row are the only ones it knows.
        auto model = f.make();
        model->setVolumes(c.volumes);
        // The first pair of brackets fetches the function that tracking was given, the second
        // calls it. It is asked after setVolumes and has to see the new list.
        auto sampled = f.pages->tracking->startupVolume()();
        EXPECT_EQ(sampled ? std::optional(sampled->id) : std::nullopt, c.sampled);
        auto startup = model->startupVolume();
        EXPECT_EQ(startup ? std::optional(startup->id) : std::nullopt, c.startup);
    }
}

} // namespace
} // namespace brevanto
