// The Space model: one refresh at a time, what each scan gives the breakdown, the
// publish order and its notifications, and a layout reading whose every command fails.

#include "SpaceFixture.h"
#include "StorageAccounting/SpaceReconciliation.h"

#include <QSignalSpy>
#include <cerrno>

namespace brevanto {
namespace {

using test::SpaceTest;
using SpaceModelTest = SpaceTest;

TEST_F(SpaceModelTest, ARefreshWhileOneRunsIsDroppedAndTheFirstPublishes) {
    gate.answer = test::appleLayout();
    // Held before the refresh starts, so the first one is certain to be still running when the
    // second is asked for.
    gate.hold();
    // Listens before the first refresh, so it hears both the start and the end: the count of 2
    // further down.
    QSignalSpy loading(space.get(), &SpaceModel::isLoadingChanged);
    QFuture<void> first = space->refresh(std::nullopt, test::appleVolumes());
    EXPECT_TRUE(space->isLoading());
    // Waits until the layout reading has begun. The count staying at 1 to the end then proves that
    // the second request started no reading.
    ASSERT_TRUE(test::waitFor([&] { return gate.reads == 1; }));

    // Made after the first refresh announced its loading, so whatever it counts would come from
    // the second request.
    QSignalSpy any(space.get(), &SpaceModelInterface::changed);
    QFuture<void> second = space->refresh(test::appleScan(), {});
    // A dropped request gets a future that is finished already, not the running one's. Whoever
    // waits on it cannot take that as a sign that new figures are in place.
    EXPECT_TRUE(second.isFinished());
    EXPECT_EQ(any.count(), 0);
    EXPECT_TRUE(space->isLoading());
    // Nothing is published while the reading is held: layout and breakdown stay empty, not half
    // filled.
    EXPECT_FALSE(space->layout());
    EXPECT_FALSE(space->breakdown());

    gate.open();
    ASSERT_TRUE(test::settle(first));
    EXPECT_EQ(gate.reads, 1);
    EXPECT_FALSE(space->isLoading());
    EXPECT_EQ(loading.count(), 2);
    // The first request's arguments, not the dropped one's.
    EXPECT_FALSE(space->basis());
    // The dropped request carried a scan and no volumes. Had it taken effect, there would be a
    // basis and no startup volume.
    ASSERT_TRUE(space->startupVolume());
    EXPECT_EQ(space->startupVolume()->name, "Macintosh HD");
    EXPECT_EQ(space->layout(), test::appleLayout());
}

TEST_F(SpaceModelTest, WhatEachScanGivesTheBreakdown) {
    gate.answer = test::appleLayout();
    // Worked out directly from the layout, as the yardstick for each refresh that has no figures
    // to add.
    SpaceBreakdown layoutOnly = SpaceReconciliation::breakdown(gate.answer, std::nullopt);

    refresh(std::nullopt);
    EXPECT_FALSE(space->basis());
    EXPECT_EQ(space->breakdown(), layoutOnly);

    // Stored before per-volume figures: the basis, with the layout-only breakdown.
    ScanSession legacy = test::appleScan();
    // Absent, not an empty list: the scan has no per-volume record at all. The page can still name
    // it as its basis.
    legacy.volumeUsage.reset();
    refresh(legacy);
    EXPECT_EQ(space->basis(), legacy);
    EXPECT_EQ(space->breakdown(), layoutOnly);

    ScanSession scan = test::appleScan();
    refresh(scan);
    EXPECT_EQ(space->basis(), scan);
    // Makes sure the scan changes something; otherwise the comparison below could pass without the
    // measured figures being used.
    EXPECT_NE(space->breakdown(), layoutOnly);
    // The same scan and volumes that the refresh was given, so the model must add nothing of its
    // own between measuring and reconciling.
    EXPECT_EQ(space->breakdown(),
              SpaceReconciliation::breakdown(gate.answer, SpaceModel::measured(scan, test::appleVolumes())));
}

TEST_F(SpaceModelTest, OnlyACompletedScanIsComplete) {
    struct Case {
        ScanState state;
        bool complete;
    };
    for (Case c : {Case{ScanState::completed, true}, Case{ScanState::running, false},
                   Case{ScanState::cancelled, false}, Case{ScanState::failed, false},
                   Case{ScanState::interrupted, false}}) {
        // The state's number goes into the failure message, since the loop would not show which
        // case failed.
        SCOPED_TRACE(static_cast<int>(c.state));
        ScanSession scan = test::appleScan();
        scan.state = c.state;
        std::optional<MeasuredScan> measured = SpaceModel::measured(scan, test::appleVolumes());
        // A scan that stopped early still gives its figures; it is marked incomplete instead of
        // being left out.
        ASSERT_TRUE(measured);
        EXPECT_EQ(measured->isComplete, c.complete);
        // Carried over as it is, whatever the state, so an unfinished scan does not gain a time
        // here.
        EXPECT_EQ(measured->finishedAt, scan.finishedAt);
        // The startup root covers the sealed system and its data volume whole.
        EXPECT_EQ(measured->wholeVolumes, (std::set<std::string>{"disk3s1", "disk3s5"}));
    }
    EXPECT_FALSE(SpaceModel::measured(std::nullopt, test::appleVolumes()));
}

TEST_F(SpaceModelTest, TheStartupVolume) {
    // The fixture lists the sealed system volume first and its data volume second.
    Volume sealed = test::appleVolumes()[0];
    Volume data = test::appleVolumes()[1];
    Volume linuxRoot = test::volume("root", "/", {VolumeRole::startupData});
    Volume home = test::volume("home", "/home", {VolumeRole::startupData});
    Volume stick = test::volume("stick", "/media/stick");
    struct Case {
        std::vector<Volume> volumes;
        std::optional<std::string> startup;
    };
    // The data volume stands before the sealed one and still loses, so position does not decide.
    // Home has the startup data role just like "/", yet it is passed over when both are there and
    // not taken as a substitute when "/" is missing.
    for (const Case& c : {Case{{data, sealed}, "Macintosh HD"}, Case{{stick, home, linuxRoot}, "Root"},
                          Case{{stick, home}, std::nullopt}, Case{{}, std::nullopt}}) {
        refresh(std::nullopt, c.volumes);
        // Compared as optional names, so the cases without a startup volume fit the same check.
        EXPECT_EQ(space->startupVolume() ? std::optional(space->startupVolume()->name) : std::nullopt,
                  c.startup);
    }
}

TEST_F(SpaceModelTest, PublishesInOrderAndNotifiesOnlyChanges) {
    gate.answer = test::appleLayout();
    std::vector<std::string> heard;
    auto listen = [&](auto signal, const char* name) {
        // The list is captured by reference, so all five connections add to one record in order of
        // arrival; the name is copied because the parameter is gone once listen returns.
        QObject::connect(space.get(), signal, [&heard, name] { heard.push_back(name); });
    };
    listen(&SpaceModel::isLoadingChanged, "isLoading");
    listen(&SpaceModel::layoutChanged, "layout");
    listen(&SpaceModel::basisChanged, "basis");
    listen(&SpaceModel::startupVolumeChanged, "startupVolume");
    listen(&SpaceModel::breakdownChanged, "breakdown");

    refresh(test::appleScan());
    // The loading mark opens and closes the sequence. The breakdown comes after layout, basis and
    // startup volume, so its listeners find those three already up to date.
    EXPECT_EQ(heard, (std::vector<std::string>{"isLoading", "layout", "basis", "startupVolume", "breakdown",
                                               "isLoading"}));
    // The same figures again: only the breakdown and the loading mark speak.
    heard.clear();
    refresh(test::appleScan());
    // Layout, basis and startup volume stay silent when equal to what is there. The breakdown is
    // announced even so, and its listeners must cope with unchanged lines.
    EXPECT_EQ(heard, (std::vector<std::string>{"isLoading", "breakdown", "isLoading"}));
}

// Every disk tool fails to start.
class FailingRunner final : public SystemCommandRunning {
public:
    std::expected<SystemCommandOutput, SystemCommandError>
    run(SystemTool, const std::vector<std::string>&) const override {
        // The error is returned as a value, for each tool alike and whatever the arguments, as if
        // no program were installed.
        return std::unexpected(SystemCommandError{ENOENT, "posix_spawn"});
    }
};

TEST_F(SpaceModelTest, EveryCommandFailingStillCompletesWithTheProblems) {
    // The real layout reading with a runner that fails, instead of the gate, so the handling of
    // failed commands is what gets tested.
    SpaceModel failing(*fixture.work, SpaceModel::diskToolLayout(std::make_shared<FailingRunner>()));
    ASSERT_TRUE(test::settle(failing.refresh(std::nullopt, test::appleVolumes())));
    EXPECT_FALSE(failing.isLoading());
    // The layout is there but empty, with the failures in its problems. An absent layout means
    // that no reading has been published yet.
    ASSERT_TRUE(failing.layout());
    EXPECT_TRUE(failing.layout()->disks.empty());
    EXPECT_TRUE(failing.layout()->containers.empty());
    EXPECT_FALSE(failing.layout()->problems.empty());
    ASSERT_TRUE(failing.breakdown());
    // The volumes passed in do not make lines by themselves; without disks or containers the
    // breakdown exists and is empty.
    EXPECT_TRUE(failing.breakdown()->allLines().empty());
}

} // namespace
} // namespace brevanto

namespace brevanto {
namespace {

// The application model's side of the requests, as far as the page uses it.
struct RecordingApplication {
    struct Overview {
        std::vector<bool> expanded;
        // Keeps each call, repeated ones too, so the test can count how often the investigation
        // was opened.
        void setInvestigationExpanded(bool open) { expanded.push_back(open); }
    };
    Overview overviewModel;
    // Starts away from the Overview, so the first request to investigate has a page to change.
    Page shownPage = Page::space;
    std::vector<Page> pagesSet;
    std::vector<std::string> asked;

    QFuture<void> refreshSpace() {
        asked.push_back("refreshSpace");
        // Futures here are finished from the start, so the test can take results without running
        // an event loop.
        return readyFuture();
    }
    QFuture<std::vector<CategoryLocation>> categoryLocations(SpaceCategory) {
        asked.push_back("categoryLocations");
        return readyFuture(std::vector<CategoryLocation>{{RawPath("/var/cache"), std::nullopt}});
    }
    QFuture<UnreadableLocations> unreadableLocations(SpaceCategory, std::int64_t limit) {
        // The limit goes into the record, which shows that the number itself is passed on and not
        // just the call.
        asked.push_back("unreadableLocations " + std::to_string(limit));
        return readyFuture(UnreadableLocations{{}, true});
    }
    QFuture<void> showInExplorer(std::int64_t nodeID) {
        asked.push_back("showInExplorer " + std::to_string(nodeID));
        return readyFuture();
    }
    Overview& overview() { return overviewModel; }
    Page page() const { return shownPage; }
    // Records the change and also makes it, so that page() answers "overview" the next time it is
    // asked.
    void setPage(Page page) {
        pagesSet.push_back(page);
        shownPage = page;
    }
};

TEST(ModelSpaceRequests, ForwardsToTheApplication) {
    RecordingApplication application;
    // The recorder derives from no interface, so its method names and signatures have to fit what
    // ModelSpaceRequests calls.
    ModelSpaceRequests requests(application);
    requests.refreshSpace();
    EXPECT_EQ(requests.categoryLocations(SpaceCategory::logs).result().front().path, RawPath("/var/cache"));
    EXPECT_TRUE(requests.unreadableLocations(SpaceCategory::logs, 20).result().more);
    requests.showInExplorer(42);
    EXPECT_EQ(application.asked, (std::vector<std::string>{"refreshSpace", "categoryLocations",
                                                           "unreadableLocations 20", "showInExplorer 42"}));

    // The investigation opens, then the Overview shows; shown already, only it opens.
    requests.investigateOnOverview();
    requests.investigateOnOverview();
    EXPECT_EQ(application.overviewModel.expanded, (std::vector<bool>{true, true}));
    EXPECT_EQ(application.pagesSet, std::vector<Page>{Page::overview});
}

} // namespace
} // namespace brevanto
