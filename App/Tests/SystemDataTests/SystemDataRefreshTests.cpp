/*
 * Drives SystemDataModel through its refreshes, mostly against a fake system and a fake storage
 * index that record what they were asked. A refresh reads the basis from the latest scan, may
 * publish a quick report, and then publishes a full one; its future answers true when the pass
 * ends. Tests set up the fakes and rules first, then make the model, refresh it and read both the
 * model and the recordings. Later tests cover the page's fields, their signals and the summary
 * card, and the last one runs a pass over the real machine.
 */
#include "SystemData/SystemDataPlatform.h"
#include "SystemDataFixture.h"

#include <QSignalSpy>

namespace brevanto::test {
namespace {

using Mode = SystemDataModel::Mode;
using Section = SystemDataModel::RecoverySection;
using SortKey = SystemDataModel::SortKey;

// Adds nothing to the fixture; its name becomes the suite name. GoogleTest builds a new fixture
// for each test, so fakes and rules changed in one test do not reach the next.
struct SystemDataRefresh : SystemDataFixture {};

TEST_F(SystemDataRefresh, RefreshesDuringAPassAnswerFalseAndAskForOneMore) {
    storeScan(7);
    auto model = make();
    // The hold must come before the refresh, or the pass could finish before the repeated calls
    // are made and they would start passes of their own.
    system->hold();
    QFuture<bool> first = model->refresh(index, {}, {}, RawPath("/home/tester"));
    EXPECT_TRUE(model->isLoading());
    // Waits until the system has recorded an inspection, so the calls below meet a pass that is
    // really under way.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !system->inspections().empty(); }, 30'000));
    for (int call = 0; call < 3; ++call) {
        QFuture<bool> again = model->refresh(index, {}, {}, RawPath("/home/tester"));
        // Checked before result(), which would block on an unfinished future. A refused refresh
        // answers at once.
        ASSERT_TRUE(again.isFinished());
        EXPECT_FALSE(again.result());
    }
    EXPECT_TRUE(model->rerunRequested());
    EXPECT_FALSE(model->report());
    system->release();
    EXPECT_TRUE(awaited(first));
    EXPECT_FALSE(model->isLoading());
    // The owner's loop: one more pass, whatever the number of requests.
    ASSERT_TRUE(model->rerunRequested());
    // The request outlives the pass that was running, so the caller clears it before starting the
    // next one; otherwise the check after the second pass would still see it.
    model->setRerunRequested(false);
    EXPECT_TRUE(refresh(*model));
    EXPECT_FALSE(model->rerunRequested());
    // The first pass ran quick and full; the second, over the same scan, only full.
    std::vector<SystemDataInspector::Options> passes = system->inspections();
    ASSERT_EQ(passes.size(), 3u);
    EXPECT_TRUE(passes[0].quick);
    EXPECT_FALSE(passes[1].quick);
    EXPECT_FALSE(passes[2].quick);
}

struct QuickCase {
    const char* name;
    bool reportShown;
    // Says which scan the shown report was made from. It is nullopt both without a report and for
    // a report made without a scan, which is why reportShown is a field of its own.
    std::optional<std::int64_t> shownScan;
    std::optional<std::int64_t> basisNow;
    bool quickRuns;
};

TEST_F(SystemDataRefresh, QuickPassRunsOnlyWithoutAReportOfTheSameScan) {
    const std::vector<QuickCase> cases = {
        {"no report yet", false, std::nullopt, 7, true},
        {"no report and no basis", false, std::nullopt, std::nullopt, true},
        {"same scan", true, 7, 7, false},
        {"another scan", true, 6, 7, true},
        {"no scan before, none now", true, std::nullopt, std::nullopt, false},
        {"no scan before, one now", true, std::nullopt, 7, true},
        {"a scan before, none now", true, 7, std::nullopt, true},
    };
    for (const QuickCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets new fakes before its model is made, so no stored scan or recorded
        // inspection is left from the case before.
        system = std::make_shared<FakeSystemDataSystem>();
        index = std::make_shared<FakeStorageIndex>();
        auto model = make();
        if (c.reportShown) {
            if (c.shownScan)
                storeScan(*c.shownScan);
            ASSERT_TRUE(refresh(*model, c.shownScan.has_value()));
            ASSERT_EQ(model->report()->scanID, c.shownScan);
        }
        // Marks where the second refresh begins among the recorded inspections. In "another scan"
        // the first refresh leaves two, so before is 2 and the total becomes 4; in "same scan" the
        // total is 3 and passes[2] is already the full one.
        std::size_t before = system->inspections().size();
        if (c.basisNow)
            storeScan(*c.basisNow);
        // The flag keeps the earlier scan out where none is expected: in "a scan before, none now"
        // the index still holds scan 7, yet the report must carry no scan ID.
        ASSERT_TRUE(refresh(*model, c.basisNow.has_value()));
        std::vector<SystemDataInspector::Options> passes = system->inspections();
        ASSERT_EQ(passes.size() - before, c.quickRuns ? 2u : 1u);
        EXPECT_EQ(passes[before].quick, c.quickRuns);
        // The quick pass evaluates no rules; the full one does.
        EXPECT_EQ(static_cast<bool>(passes[before].evaluateRules), !c.quickRuns);
        EXPECT_FALSE(passes.back().quick);
        EXPECT_EQ(model->report()->scanID, c.basisNow);
        // The last problem in a report names the pass that made it, so this shows that the full
        // report replaced the quick one.
        EXPECT_EQ(model->report()->problems.back(), "full");
    }
}

TEST_F(SystemDataRefresh, PublishesTheQuickReportBeforeTheFullOne) {
    storeScan(3);
    auto model = make();
    std::vector<std::string> shown;
    // Reads the report inside the signal, because after the refresh only the full one is left to
    // see. The exact list also rules out a third publication.
    QObject::connect(model.get(), &SystemDataModel::reportChanged,
                     [&] { shown.push_back(model->report()->problems.back()); });
    ASSERT_TRUE(refresh(*model));
    EXPECT_EQ(shown, (std::vector<std::string>{"quick", "full"}));
    ASSERT_TRUE(model->basis());
    EXPECT_EQ(model->basis()->id, 3);
}

TEST_F(SystemDataRefresh, AFailingBasisLeavesNone) {
    storeScan(4);
    auto model = make();
    ASSERT_TRUE(refresh(*model));
    // A basis has to exist first, so that its absence below shows that a later refresh drops it
    // instead of keeping the old one.
    ASSERT_TRUE(model->basis());
    // The scan is found again, but its basis cannot be read now.
    system->source->basisAnswer = std::unexpected(std::string("the scan index could not be read"));
    ASSERT_TRUE(refresh(*model));
    EXPECT_FALSE(model->basis());
    EXPECT_EQ(model->report()->scanID, std::nullopt);
    // A failing scan lookup is no scan either.
    index->latestScanCall.answer = std::unexpected(SQLiteError{1, "no such table"});
    ASSERT_TRUE(refresh(*model));
    EXPECT_FALSE(model->basis());
}

TEST_F(SystemDataRefresh, WithoutAnIndexSizesComeFromTheWalkAlone) {
    system->candidates = {RawPath("/home/tester/.ollama/models"), RawPath("/home/tester/.cache/pip")};
    // Only one of the two candidates gets a size. The other is walked too, but measures as
    // nullopt, not as 0 bytes.
    system->bounded = {{RawPath("/home/tester/.cache/pip"), 4096}};
    auto model = make();
    ASSERT_TRUE(refresh(*model, false));
    EXPECT_FALSE(model->basis());
    EXPECT_EQ(system->walked(), system->candidates);
    ASSERT_EQ(system->environments().size(), 1u);
    ProviderEnvironment environment = system->environments().front();
    EXPECT_EQ(environment.measure(RawPath("/home/tester/.cache/pip")), 4096);
    EXPECT_EQ(environment.measure(RawPath("/home/tester/.ollama/models")), std::nullopt);
}

TEST_F(SystemDataRefresh, StoredSizesComeFirstThenTheWalk) {
    storeScan(2);
    system->candidates = {RawPath("/home/tester/.ollama/models"), RawPath("/home/tester/.cache/pip")};
    system->source->stored[RawPath("/home/tester/.ollama/models")] =
        LocationMeasurement{.allocatedBytes = 8192};
    // The walk would give 1 byte for the folder that also has a stored size. Reading 8192 for it
    // therefore proves that the stored figure wins, and the folder is not walked at all.
    system->bounded = {{RawPath("/home/tester/.ollama/models"), 1},
                       {RawPath("/home/tester/.cache/pip"), 4096}};
    auto model = make();
    ASSERT_TRUE(refresh(*model));
    EXPECT_EQ(system->walked(), std::vector<RawPath>{RawPath("/home/tester/.cache/pip")});
    ProviderEnvironment environment = system->environments().front();
    EXPECT_EQ(environment.measure(RawPath("/home/tester/.ollama/models")), 8192);
    EXPECT_EQ(environment.measure(RawPath("/home/tester/.cache/pip")), 4096);
}

TEST_F(SystemDataRefresh, PassesTheRunningProgramsRulesAndFigureOn) {
    system->running = {"firefox", "code"};
    rules = std::vector<CleanupRule>{CleanupRule{.id = "browser-cache", .title = "Browser cache"}};
    system->findings = {CleanupRuleResult{.rule = rules->front()}};
    auto model = make();
    // Recorded before the refresh, since the options of the pass carry the observation the model
    // holds at that time.
    model->recordAppleSystemData(12'000'000'000);
    ASSERT_TRUE(refresh(*model, false));
    EXPECT_EQ(model->runningBundleIDs(), system->running);
    // The first refresh of a model inspects twice, so the full pass is the last entry.
    const SystemDataInspector::Options full = system->inspections().back();
    EXPECT_FALSE(full.advanced);
    // The full pass bounds its extent work by both number and time: 200,000 extents and three
    // seconds.
    EXPECT_EQ(full.extentLimits.maxExtents, 200'000);
    EXPECT_EQ(full.extentLimits.timeLimit, std::chrono::seconds(3));
    EXPECT_EQ(full.runningBundleIdentifiers, system->running);
    EXPECT_EQ(full.appleObservation, model->appleObservation());
    ASSERT_EQ(full.cleanupRules.size(), 1u);
    // The full pass's rule evaluation reached the detector.
    EXPECT_EQ(model->report()->problems.front(), "rule browser-cache");
    EXPECT_EQ(system->environments().front().runningBundleIDs, system->running);
}

TEST_F(SystemDataRefresh, WithoutAHomeFolderTheRulesFindNothing) {
    rules = std::vector<CleanupRule>{CleanupRule{.id = "browser-cache"}};
    // The system has a finding ready, so a report holding only "full", without a "rule
    // browser-cache" entry, shows that the missing home folder kept it out.
    system->findings = {CleanupRuleResult{.rule = rules->front()}};
    system->candidates = {RawPath("/x")};
    auto model = make();
    ASSERT_TRUE(refresh(*model, false, RawPath()));
    EXPECT_EQ(model->report()->problems, std::vector<std::string>{"full"});
    // Nothing is walked for a home folder that is not known.
    EXPECT_TRUE(system->walked().empty());
}

TEST_F(SystemDataRefresh, TheLastThreeTasksRunOnALoweredThreadOfTheirOwn) {
    auto model = make();
    ASSERT_TRUE(refresh(*model, false));
    std::vector<FakeSystemDataSystem::Thread> threads = system->backgroundThreads();
    ASSERT_EQ(threads.size(), 3u);
    for (const FakeSystemDataSystem::Thread& thread : threads) {
        EXPECT_EQ(thread.name, "brv-sysdata");
        // A higher nice value means a lower priority on Linux. The check is a lower bound, so a
        // thread with a value above 10 passes too.
        EXPECT_GE(thread.nice, 10);
    }
    ASSERT_TRUE(model->temporary());
    // The listing has reached the model by the time the refresh is finished, with no further wait.
    EXPECT_EQ(model->temporary()->notes, std::vector<std::string>{"listed"});
}

TEST_F(SystemDataRefresh, RulesThatFailToLoadLeaveNone) {
    // No rules at all stands for a failed load. The model is still made, with an empty list; the
    // second model below shows that a successful load fills it.
    rules = std::nullopt;
    auto model = make();
    EXPECT_TRUE(model->rules().empty());
    rules = std::vector<CleanupRule>{CleanupRule{.id = "a"}};
    EXPECT_EQ(make()->rules().size(), 1u);
}

TEST_F(SystemDataRefresh, TextsOfModesKeysAndSections) {
    EXPECT_EQ(SystemDataModel::rawValue(Mode::explained), "Explained");
    EXPECT_EQ(SystemDataModel::rawValue(Mode::locations), "All locations");
    for (Mode mode : SystemDataModel::allModes)
        EXPECT_EQ(SystemDataModel::modeFromRawValue(SystemDataModel::rawValue(mode)), mode);
    for (SortKey key : SystemDataModel::allSortKeys)
        EXPECT_EQ(SystemDataModel::sortKeyFromRawValue(SystemDataModel::rawValue(key)), key);
    // An unknown text gives nullopt and not some default key.
    EXPECT_EQ(SystemDataModel::sortKeyFromRawValue("Size"), std::nullopt);
    const std::vector<std::pair<QString, QString>> sections = {
        {"overview", "Overview"},
        {"cleanupOpportunities", "Cleanup Opportunities"},
        {"allSystemData", "All System Data"},
        {"applicationStorage", "Application Storage"},
        {"developerStorage", "Developer Storage"},
        {"uninstalledAppData", "Uninstalled App Data"},
        {"temporaryFiles", "Temporary Files"},
        {"snapshots", "Snapshots"},
        {"protectedStorage", "Protected Storage"},
        {"unidentifiedStorage", "Unidentified Storage"},
    };
    // Sizes are compared first because the loop uses one index for both lists. The expected pairs
    // must stay in the order of allSections, so a new section needs its row at the same position.
    ASSERT_EQ(sections.size(), SystemDataModel::allSections.size());
    for (std::size_t i = 0; i < sections.size(); ++i) {
        EXPECT_EQ(SystemDataModel::rawValue(SystemDataModel::allSections[i]), sections[i].first);
        EXPECT_EQ(SystemDataModel::title(SystemDataModel::allSections[i]), sections[i].second);
        EXPECT_EQ(SystemDataModel::sectionFromRawValue(sections[i].first), SystemDataModel::allSections[i]);
    }
}

TEST_F(SystemDataRefresh, SearchesLocationsOnlyInTheBrowsersSearchableSections) {
    auto model = make();
    QSignalSpy searching(model.get(), &SystemDataModelInterface::searchesLocationsChanged);
    for (Section section : SystemDataModel::allSections) {
        // Going back to explained mode in each round shows that the mode alone turns the location
        // search off, whatever the section. In locations mode it is on for all but the three
        // sections named below.
        model->setMode(Mode::explained);
        model->setSection(section);
        EXPECT_FALSE(model->searchesLocations());
        model->setMode(Mode::locations);
        bool list = section == Section::cleanupOpportunities || section == Section::temporaryFiles ||
                    section == Section::snapshots;
        EXPECT_EQ(model->searchesLocations(), !list) << SystemDataModel::rawValue(section).toStdString();
    }
    EXPECT_GT(searching.count(), 0);
}

TEST_F(SystemDataRefresh, SettingAFieldToItsValueTellsNobody) {
    auto model = make();
    QSignalSpy mode(model.get(), &SystemDataModel::modeChanged);
    QSignalSpy section(model.get(), &SystemDataModel::sectionChanged);
    QSignalSpy sort(model.get(), &SystemDataModel::sortChanged);
    QSignalSpy ascending(model.get(), &SystemDataModel::sortAscendingChanged);
    QSignalSpy coverage(model.get(), &SystemDataModel::showingCoverageChanged);
    QSignalSpy filter(model.get(), &SystemDataModelInterface::filterChanged);
    QSignalSpy review(model.get(), &SystemDataModel::onReviewChanged);
    // These six values are the ones a new model starts with, so this block also pins the defaults:
    // a changed default would make its spy count 1.
    model->setMode(Mode::explained);
    model->setSection(Section::overview);
    model->setSort(SortKey::size);
    model->setSortAscending(false);
    model->setShowingCoverage(false);
    model->setFilter(QString());
    for (QSignalSpy* spy : {&mode, &section, &sort, &ascending, &coverage, &filter})
        EXPECT_EQ(spy->count(), 0);
    // Now each field really changes. A count of exactly one per spy also means that no setter
    // sends the signal of another field.
    model->setMode(Mode::locations);
    model->setSection(Section::snapshots);
    model->setSort(SortKey::owner);
    model->setSortAscending(true);
    model->setShowingCoverage(true);
    model->setFilter(QStringLiteral("cache"));
    for (QSignalSpy* spy : {&mode, &section, &sort, &ascending, &coverage, &filter})
        EXPECT_EQ(spy->count(), 1);
    // The callbacks cannot be compared: each assignment tells.
    model->setOnReview({});
    model->setOnReview({});
    EXPECT_EQ(review.count(), 2);
}

TEST_F(SystemDataRefresh, TheCardFollowsTheModel) {
    storeScan(5);
    auto model = make();
    SystemDataSummarySource& card = model->cardSource();
    EXPECT_FALSE(card.hasReport());
    EXPECT_FALSE(card.summary());
    QSignalSpy changed(&card, &SystemDataSummarySource::changed);
    // Holding the system keeps the pass from ending before the card's loading state is read.
    system->hold();
    QFuture<bool> running = model->refresh(index, {}, {}, RawPath("/home/tester"));
    EXPECT_TRUE(card.isLoading());
    system->release();
    EXPECT_TRUE(awaited(running));
    EXPECT_FALSE(card.isLoading());
    EXPECT_TRUE(card.hasReport());
    ASSERT_TRUE(card.summary());
    // At least three changes are expected over the pass; the exact number is left open.
    EXPECT_GT(changed.count(), 2);
}

} // namespace
} // namespace brevanto::test

namespace brevanto::test {
namespace {

// The machine this runs on, without a stored scan: the pass always ends with a report,
// the temporary folders listed and the providers asked.
TEST(SystemDataLiveMachine, APassOverThisMachineEndsWithAReport) {
    // Declared before the model, so it is destroyed after it.
    AsyncWork work;
    SystemDataServices services = systemDataServices(work);
    services.system = SystemDataSystem::live({});
    services.clock = std::make_shared<FakeClock>();
    // Read before services is moved into the model. If no home folder is known, an empty path is
    // passed on.
    RawPath home = services.home.value_or(RawPath());
    SystemDataModel model(std::make_shared<MemoryPreferences>(), std::move(services));
    EXPECT_FALSE(model.rules().empty());
    QFuture<bool> running = model.refresh(nullptr, {}, {}, home);
    // The long limit leaves room for a pass over real folders, and the wait keeps the event loop
    // running. result() is read only after it, so it cannot block.
    ASSERT_TRUE(QTest::qWaitFor([&] { return running.isFinished(); }, 240'000));
    EXPECT_TRUE(running.result());
    ASSERT_TRUE(model.report());
    // Without an index there is no scan to build a basis from, yet the report, the temporary
    // folders and the summary must still be there.
    EXPECT_FALSE(model.basis());
    EXPECT_FALSE(model.report()->ledgers.empty());
    ASSERT_TRUE(model.temporary());
    EXPECT_FALSE(model.temporary()->roots.empty());
    EXPECT_TRUE(model.summary());
}

} // namespace
} // namespace brevanto::test
