#pragma once
// A tracking model over fakes: preferences in memory, a fake clock, file events, power
// conditions, login item and notification service, a history model over a fake store,
// a footprint the test sets and a rescan hook that answers what the test lined up (or
// holds the rescan until released).

#include "Activity/TrackingModel.h"
#include "ChangeMonitor/ChangeEvents.h"
#include "FakeFileEvents.h"
#include "Model/AsyncWork.h"
#include "Model/HistoryModel.h"
#include "TestSupport/AppModelFixture.h"
#include "TestSupport/FakeClock.h"
#include "TestSupport/FakeHistoryStore.h"
#include "TestSupport/FakePowerConditions.h"
#include "TestSupport/FakeTrackingSystem.h"
#include "TestSupport/QtPrinters.h"
#include "TestSupport/RecordingPreferences.h"

#include <QCoreApplication>
#include <QPromise>
#include <atomic>
#include <deque>
#include <gtest/gtest.h>
#include <memory>

namespace brevanto {

/// Paths print as their display text in a failed comparison.
inline void PrintTo(const RawPath& path, std::ostream* out) {
    *out << path.displayString();
}

} // namespace brevanto

namespace brevanto::test {

inline void PrintTo(const FakeNotificationCenter::Posted& posted, std::ostream* out) {
    *out << posted.identifier.toStdString() << ": " << posted.title.toStdString() << " / "
         << posted.body.toStdString();
}

inline const RawPath home("/home/tester");
inline const RawPath documents("/home/tester/Documents");
inline const RawPath projects("/home/tester/Projects");

/// The keys of `count` files made in `folder`, as the watcher lists them.
inline std::vector<std::uint64_t> filesIn(const RawPath& folder, int count) {
    std::vector<std::uint64_t> keys;
    keys.reserve(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i)
        keys.push_back(ChangeEvents::pathKey(folder.appending("f" + std::to_string(i)).bytes()));
    return keys;
}

/// A finished scan of one folder.
inline ScanSession scanned(int64_t files, ScanState state = ScanState::completed, int64_t gaps = 0) {
    ScanSession session = storedScan(files, state);
    session.totals.files = files;
    session.gapCount = gaps;
    return session;
}

/// Lets the queued calls run (the batches a fake watcher handed on).
inline void runQueued() {
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
}

class TrackingTest : public testing::Test {
protected:
    ~TrackingTest() override {
        model.reset();
        historyOpener->store->dropHeld();
        power->readCall.drop();
        notifications->allowedCall.drop();
        heldRescans.clear();
    }

    /// A model over the fixture's fakes, with its hooks installed.
    TrackingModel& make(RawPath defaultFolder = home) {
        TrackingServices services;
        services.clock = clock;
        services.work = &work;
        services.fileEvents = fileEvents ? fileEvents : events;
        services.power = power;
        services.desktop =
            TrackingSystem{loginItem, notificationService ? notificationService : notifications};
        services.footprint = [footprint = footprint, reads = footprintReads] {
            std::int64_t value = footprint->load();
            ++*reads;
            return value < 0 ? std::nullopt : std::optional<std::int64_t>(value);
        };
        services.firstCheck = firstCheck;
        services.ownData = {RawPath("/home/tester/.local/share/Brevanto")};
        model = std::make_unique<TrackingModel>(defaults, std::move(defaultFolder), std::move(services));
        model->setHistory(history.get());
        model->setRescan([this](RawPath folder) -> QFuture<std::optional<ScanSession>> {
            rescanned.push_back(folder);
            if (holdRescans) {
                auto held = std::make_shared<QPromise<std::optional<ScanSession>>>();
                held->start();
                heldRescans.push_back(held);
                return held->future();
            }
            std::optional<ScanSession> answer = scanned(10);
            if (!answers.empty()) {
                answer = answers.front();
                answers.pop_front();
            }
            return readyFuture(std::move(answer));
        });
        model->setStartupVolume([this] { return startup; });
        return *model;
    }

    /// Opens the history model over the fake store.
    void openHistory() {
        if (!history->store()) {
            ASSERT_TRUE(settle(history->open(std::nullopt)));
        }
    }

    /// Tracking switched on, its stream started and its batches taken.
    TrackingModel& running(RawPath defaultFolder = home) {
        TrackingModel& tracking = make(std::move(defaultFolder));
        tracking.setEnabled(true);
        runQueued();
        return tracking;
    }

    /// Answers the held rescan that waits longest.
    void releaseRescan(std::optional<ScanSession> answer) {
        auto held = heldRescans.front();
        heldRescans.pop_front();
        held->addResult(std::move(answer));
        held->finish();
    }

    AsyncWork work;
    std::shared_ptr<RecordingPreferences> defaults = std::make_shared<RecordingPreferences>();
    std::shared_ptr<FakeClock> clock = std::make_shared<FakeClock>();
    std::shared_ptr<FakeFileEvents> events = std::make_shared<FakeFileEvents>();
    /// Set: watched with in place of `events`.
    std::shared_ptr<FileEvents> fileEvents;
    std::shared_ptr<FakePowerConditions> power = std::make_shared<FakePowerConditions>();
    std::shared_ptr<FakeLoginItem> loginItem = std::make_shared<FakeLoginItem>();
    std::shared_ptr<FakeNotificationCenter> notifications = std::make_shared<FakeNotificationCenter>();
    /// Set: spoken to in place of `notifications`.
    std::shared_ptr<NotificationCenter> notificationService;
    std::shared_ptr<FakeHistoryStoreOpener> historyOpener = std::make_shared<FakeHistoryStoreOpener>();
    std::unique_ptr<HistoryModel> history = std::make_unique<HistoryModel>(historyOpener, clock);
    /// The footprint the sampler reads; negative: it cannot be read.
    std::shared_ptr<std::atomic<std::int64_t>> footprint = std::make_shared<std::atomic<std::int64_t>>(1'000);
    /// How often it was read.
    std::shared_ptr<std::atomic<int>> footprintReads = std::make_shared<std::atomic<int>>(0);
    std::optional<long long> firstCheck;
    std::optional<Volume> startup;

    std::vector<RawPath> rescanned;
    std::deque<std::optional<ScanSession>> answers;
    bool holdRescans = false;
    std::deque<std::shared_ptr<QPromise<std::optional<ScanSession>>>> heldRescans;

    std::unique_ptr<TrackingModel> model;
};

} // namespace brevanto::test
