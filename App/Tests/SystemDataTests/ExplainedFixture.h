#pragma once
// The System Data page's views over an application model of fakes and a page model
// without a machine behind it: the Explained page draws from a summary and report groups
// the test gives, and a summary of a scanned disk to start from.

#include "Model/Preferences.h"
#include "SystemData/SystemDataExplained.h"
#include "SystemData/SystemDataModel.h"
#include "TestSupport/AppModelFixture.h"
#include "TestSupport/FakeDesktopServices.h"
#include "TestSupport/FakeSystemDataSystem.h"
#include "TestSupport/QtPrinters.h"
#include "TestSupport/ViewTestScope.h"

#include <QApplication>
#include <map>
#include <memory>

namespace brevanto::test {

inline constexpr std::int64_t GB = 1'000'000'000;

/// Lets what was added show and the layouts settle: each nesting level posts its own
/// layout request, handled at the next turn of the loop.
inline void settleLayout() {
    for (int turn = 0; turn < 10; ++turn)
        QApplication::processEvents();
}

/// A bucket of `category` with one size and the rest of its fields as a category of that
/// kind has them.
inline SystemDataSummary::Bucket summaryBucket(SystemDataCategory category, std::optional<std::int64_t> bytes,
                                               SystemDataSummary::Status status,
                                               SystemDataSummary::Action action, bool counts = true) {
    SystemDataSummary::Bucket bucket;
    bucket.category = category;
    bucket.title = std::string(rawValue(category));
    bucket.whatItIs = "What " + bucket.title + " is.";
    bucket.whyItGrows = "Why " + bucket.title + " grows.";
    bucket.lowerBytes = bytes;
    bucket.upperBytes = bytes;
    bucket.status = status;
    bucket.action = action;
    bucket.countsAsSystemData = counts;
    bucket.groupID = "group:" + bucket.title;
    return bucket;
}

/// A scanned disk of 500 GB with 176 GB used, 50 GB of System Data of which 42 GB are
/// explained and 3.2 GB safe to clean, in four categories and one counted elsewhere.
inline SystemDataSummary scannedSummary() {
    using Kind = SystemDataSummary::AppleSegment::Kind;
    using Status = SystemDataSummary::Status;
    using Action = SystemDataSummary::Action;
    SystemDataSummary s;
    s.hasScan = true;
    s.isScanComplete = true;
    s.appleSegments = {{Kind::applications, "Applications", 40 * GB},
                       {Kind::documents, "Documents", 60 * GB},
                       {Kind::developer, "Developer", 10 * GB},
                       {Kind::trash, "Trash", 1 * GB},
                       {Kind::macOS, "System", 15 * GB},
                       {Kind::systemData, "System Data", 50 * GB},
                       {Kind::free, "Free", 324 * GB}};
    s.diskUsedBytes = 176 * GB;
    s.diskSizeBytes = 500 * GB;
    s.derivedSystemDataBytes = 50 * GB;
    s.explainedSystemDataBytes = 42 * GB;
    s.verifiedReclaimableBytes = 3'200'000'000;
    s.verifiedOpportunityIDs = {"opportunity:caches"};
    SystemDataSummary::Bucket caches =
        summaryBucket(SystemDataCategory::caches, 6 * GB, Status::safeToClean, Action::cleanUp);
    caches.verifiedReclaimableBytes = 3'200'000'000;
    caches.verifiedOpportunityIDs = {"opportunity:caches"};
    SystemDataSummary::Bucket snapshots = summaryBucket(SystemDataCategory::snapshots, std::nullopt,
                                                        Status::managedByMacOS, Action::investigate);
    snapshots.note = "No local snapshots";
    s.buckets = {
        summaryBucket(SystemDataCategory::virtualMachines, 20 * GB, Status::managedByApp,
                      Action::openOwningApp),
        summaryBucket(SystemDataCategory::unidentified, 8 * GB, Status::unknown, Action::investigate),
        caches,
        snapshots,
        summaryBucket(SystemDataCategory::applicationData, 12 * GB, Status::review, Action::review, false),
    };
    return s;
}

struct ExplainedFixture {
    ViewTestScope scope;
    AppModelFixture fixture;
    std::unique_ptr<AppModel> app;
    std::shared_ptr<FakeDesktopServices> desktop = std::make_shared<FakeDesktopServices>();
    std::shared_ptr<FakeSystemDataSystem> system = std::make_shared<FakeSystemDataSystem>();
    /// The one rule the page model knows: "rule.caches".
    std::vector<CleanupRule> rules = [] {
        CleanupRule rule;
        rule.id = "rule.caches";
        rule.title = "Caches";
        rule.impact = "Rebuilt when needed.";
        return std::vector<CleanupRule>{rule};
    }();
    std::unique_ptr<SystemDataModel> model;
    /// What the page is drawn from.
    std::optional<SystemDataSummary> summary;
    std::map<std::string, SystemDataItem, std::less<>> groups;
    std::optional<std::string> reportAccess;
    /// What the source gives for every item of the report with a path.
    std::vector<SystemDataItem> places;
    /// What the source gives for the report's cleanup candidates.
    std::optional<std::int64_t> candidateBytes;
    /// The folders of desktop entries an owner's application is looked for in.
    std::vector<RawPath> entryFolders;

    ExplainedFixture() {
        app = fixture.make();
        SystemDataServices services;
        services.work = fixture.work.get();
        services.system = system;
        services.desktop = desktop;
        services.clock = fixture.clock;
        services.loadRules = [this] { return std::optional(rules); };
        services.home = RawPath("/home/tester");
        services.applicationFolders = [this] { return entryFolders; };
        model = std::make_unique<SystemDataModel>(std::make_shared<MemoryPreferences>(), std::move(services));
    }
    ~ExplainedFixture() { system->release(); }
    ExplainedFixture(const ExplainedFixture&) = delete;
    ExplainedFixture& operator=(const ExplainedFixture&) = delete;

    /// Has the page model publish a report of the fake machine that starts as `shape`.
    void publish(SystemDataReport shape) {
        system->shape = std::move(shape);
        QFuture<bool> running = model->refresh(nullptr, {}, {}, RawPath("/home/tester"));
        EXPECT_TRUE(QTest::qWaitFor([&] { return running.isFinished() && !model->isLoading(); }, 30'000));
    }

    SystemDataExplained::Source source() {
        return {.summary = [this] { return summary; },
                .group = [this](std::string_view id) -> std::optional<SystemDataItem> {
                    auto found = groups.find(id);
                    return found == groups.end() ? std::nullopt : std::optional(found->second);
                },
                .places = [this] { return places; },
                .reportAccess = [this] { return reportAccess; },
                .candidateBytes = [this] { return candidateBytes; }};
    }

    /// The page over the fixture's source, laid out at a desktop window's size.
    std::unique_ptr<SystemDataExplained> page(SystemDataExplained::Sheets sheets = {}) {
        auto view = std::make_unique<SystemDataExplained>(*app, *model, std::move(sheets));
        view->setSource(source());
        view->resize(1000, 900);
        view->show();
        settleLayout();
        return view;
    }
};

} // namespace brevanto::test
