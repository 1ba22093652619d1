#pragma once
// The Activity page over fakes: an application model whose history store answers each
// snapshot by its identifier from what the test stored, recording cleanup receipts, a
// tracking model over the tracking fixture's fakes, a fixed present and weeks that start
// on Monday, in U.S. English, light and still.

#include "Activity/ActivityView.h"
#include "TestSupport/EnglishTexts.h"
#include "TestSupport/TimeZoneScope.h"
#include "TestSupport/ViewTestScope.h"
#include "TrackingFixture.h"

#include <QApplication>
#include <algorithm>
#include <memory>

namespace brevanto::test {

/// A history store of snapshots and samples the test sets, each snapshot read back by
/// its identifier with its entries, headers listed newest first.
class KeyedHistoryStore final : public HistoryStoreInterface {
public:
    std::vector<StorageSnapshot> stored;
    std::vector<SpaceSample> sampleList;

    RawPath url() const override { return RawPath("/keyed/History/history.sqlite"); }
    QFuture<Result<void>> clear() override { return readyFuture(Result<void>()); }
    QFuture<Result<void>> prune(Date) override { return readyFuture(Result<void>()); }
    QFuture<Result<int64_t>> record(StorageSnapshot snapshot) override {
        stored.push_back(std::move(snapshot));
        return readyFuture(Result<int64_t>(stored.back().id));
    }
    QFuture<std::expected<void, HistoryWriteFailure>> recordRecoveryMeasurement(RecoveryMeasurement,
                                                                                Date) override {
        return readyFuture(std::expected<void, HistoryWriteFailure>());
    }
    /// Refused, as one too close to the last would be: the samples are the test's.
    QFuture<Result<bool>> recordSample(SpaceSample) override { return readyFuture(Result<bool>(false)); }
    QFuture<Result<std::vector<SpaceSample>>> samples(std::string, Date) override {
        return readyFuture(Result<std::vector<SpaceSample>>(sampleList));
    }
    QFuture<Result<std::optional<StorageSnapshot>>> snapshot(int64_t id) override {
        std::optional<StorageSnapshot> found;
        for (const StorageSnapshot& snapshot : stored)
            if (snapshot.id == id)
                found = snapshot;
        return readyFuture(Result<std::optional<StorageSnapshot>>(std::move(found)));
    }
    QFuture<Result<std::vector<StorageSnapshot>>> snapshots(std::optional<std::string>, int64_t) override {
        std::vector<StorageSnapshot> headers = stored;
        for (StorageSnapshot& header : headers)
            header.entries.clear();
        std::ranges::sort(headers, [](const StorageSnapshot& a, const StorageSnapshot& b) {
            return a.takenAt.secondsSince1970 != b.takenAt.secondsSince1970
                       ? a.takenAt.secondsSince1970 > b.takenAt.secondsSince1970
                       : a.id > b.id;
        });
        return readyFuture(Result<std::vector<StorageSnapshot>>(std::move(headers)));
    }
    QFuture<Result<std::optional<std::uint64_t>>> checkpoint(std::string) override {
        return readyFuture(Result<std::optional<std::uint64_t>>(std::nullopt));
    }
    QFuture<Result<void>> setCheckpoint(std::string, std::uint64_t, Date) override {
        return readyFuture(Result<void>());
    }
};

class KeyedHistoryOpener final : public HistoryStoreOpener {
public:
    std::shared_ptr<KeyedHistoryStore> store = std::make_shared<KeyedHistoryStore>();
    /// Set: opening fails with this error.
    std::optional<SQLiteError> failure;

    std::expected<RawPath, IndexError> defaultURL() const override { return store->url(); }
    QFuture<Opened> open(RawPath, Retention) override {
        if (failure)
            return readyFuture(Opened(std::unexpected(IndexFailure(*failure))));
        return readyFuture(Opened(std::shared_ptr<HistoryStoreInterface>(store)));
    }
};

/// A snapshot of the scope `scope` titled `title`, taken at `takenAt` seconds.
inline StorageSnapshot snapshotOf(std::int64_t id, const std::string& scope, const std::string& title,
                                  double takenAt, std::int64_t total,
                                  std::vector<StorageSnapshot::Entry> entries = {}) {
    StorageSnapshot snapshot;
    snapshot.id = id;
    snapshot.scopeKey = scope;
    snapshot.title = title;
    snapshot.takenAt = Date::fromSecondsSince1970(takenAt);
    snapshot.isComplete = true;
    snapshot.allocatedBytes = total;
    snapshot.threshold = 10'000'000;
    snapshot.entries = std::move(entries);
    return snapshot;
}

/// One item of a cleanup job moved to the Trash: its own object, `bytes` measured
/// (absent: not measured).
inline CleanupReceipt::Entry movedItem(std::uint64_t inode, std::optional<std::int64_t> bytes) {
    CleanupReceipt::Entry entry;
    entry.item.expected.identity = FileIdentity{1, inode};
    entry.item.measuredBytes = bytes;
    entry.item.measurementComplete = bytes.has_value();
    entry.outcome = ItemOutcome{ItemOutcome::MovedToTrash{RawPath("/home/tester/.local/share/Trash")}};
    return entry;
}

inline CleanupReceipt job(Date startedAt, std::vector<CleanupReceipt::Entry> entries,
                          bool scheduled = false) {
    return CleanupReceipt{.startedAt = startedAt, .entries = std::move(entries), .isScheduled = scheduled};
}

class ActivityTest : public TrackingTest {
protected:
    /// Wednesday, 15 May 2024, 12:00 UTC.
    static inline const Date now = Date::fromSecondsSince1970(1'715'774'400);
    static constexpr WeekCalendar monday{2};

    ActivityTest() {
        app.realHistoryOpener = opener;
        appModel = app.make();
        EXPECT_TRUE(settle(appModel->history().open(std::nullopt)));
    }
    ~ActivityTest() override { view.reset(); }

    AppModel& application() { return *appModel; }
    RecordingCleanupModel& cleanup() { return *app.pages->cleanup; }
    KeyedHistoryStore& store() { return *opener->store; }

    /// The page over the tracking model made so far (a new one, off, when none was).
    ActivityView& page() {
        if (!model)
            make();
        view = std::make_unique<ActivityView>(application(), *model,
                                              ActivityServices{.openSettings = [this] { ++settingsOpened; },
                                                               .now = [] { return now; },
                                                               .calendar = monday});
        view->resize(1000, 1400);
        view->show();
        QApplication::processEvents();
        return *view;
    }

    /// Samples of the startup volume as the history now holds them.
    void setSamples(std::vector<SpaceSample> samples) {
        store().sampleList = std::move(samples);
        if (!appModel->history().sampleVolumeID())
            EXPECT_TRUE(
                settle(appModel->history().recordSample(volume("root", "/", {VolumeRole::startupData}))));
        else
            EXPECT_TRUE(settle(appModel->history().reload()));
    }

    /// Stores the snapshots and reloads the history, which picks the pair to compare.
    void setSnapshots(std::vector<StorageSnapshot> snapshots) {
        store().stored = std::move(snapshots);
        EXPECT_TRUE(settle(appModel->history().reload()));
    }

    TimeZoneScope zone{"UTC0"};
    ViewTestScope scope;
    EnglishTexts english;
    std::shared_ptr<KeyedHistoryOpener> opener = std::make_shared<KeyedHistoryOpener>();
    AppModelFixture app;
    std::unique_ptr<AppModel> appModel;
    int settingsOpened = 0;
    std::unique_ptr<ActivityView> view;
};

} // namespace brevanto::test
