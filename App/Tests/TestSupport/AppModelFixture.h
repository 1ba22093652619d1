#pragma once
// Builds an application model over fakes: preferences in memory (or the store a test
// gives), a fake clock, a pool of its own, recording page models, fake index and
// history openers, and a fake system (volumes, access, free space, object counts).

#include "Model/AppModel.h"
#include "Model/AsyncWork.h"
#include "TestSupport/FakeClock.h"
#include "TestSupport/FakeHistoryStore.h"
#include "TestSupport/FakeOpenPanel.h"
#include "TestSupport/FakeStorageIndex.h"
#include "TestSupport/FakeSystem.h"
#include "TestSupport/RecordingPageModels.h"
#include "TestSupport/RecordingPreferences.h"

#include <QFuture>
#include <QTest>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

namespace brevanto::test {

/// A layout observed at the start of time, no open deleted files, and the real builder.
OverviewSources fixedOverviewSources();

struct AppModelFixture {
    std::shared_ptr<AsyncWork> work = std::make_shared<AsyncWork>();
    std::shared_ptr<Preferences> preferences = std::make_shared<RecordingPreferences>();
    std::shared_ptr<FakeClock> clock = std::make_shared<FakeClock>();
    std::shared_ptr<RecordingPageModelFactory> pages = std::make_shared<RecordingPageModelFactory>();
    std::shared_ptr<FakeStorageIndexOpener> indexOpener = std::make_shared<FakeStorageIndexOpener>();
    std::shared_ptr<FakeHistoryStoreOpener> historyOpener = std::make_shared<FakeHistoryStoreOpener>();
    std::shared_ptr<FakeVolumeInventory> volumes = std::make_shared<FakeVolumeInventory>();
    std::shared_ptr<FakeProbes> probes = std::make_shared<FakeProbes>();
    std::shared_ptr<FakeOpenPanel> panels = std::make_shared<FakeOpenPanel>();
    /// What the overview reads besides the index; fixed values unless a test sets others.
    OverviewSources overviewSources = fixedOverviewSources();
    /// Set to use the real volume list, access check, free space and object estimate.
    bool realSystem = false;
    /// When set, in place of the fake openers.
    std::shared_ptr<StorageIndexOpener> realIndexOpener;
    std::shared_ptr<HistoryStoreOpener> realHistoryOpener;
    std::optional<RawPath> home = RawPath("/home/tester");
    /// The processors a scan may use; absent: this machine's.
    std::function<int()> processorCount;
    std::vector<std::string> arguments;

    AppModelFixture() = default;
    AppModelFixture(const AppModelFixture&) = delete;
    AppModelFixture& operator=(const AppModelFixture&) = delete;
    /// Lets held system calls go, so that the pool can end.
    ~AppModelFixture();

    RecordingPreferences& recorded() const { return static_cast<RecordingPreferences&>(*preferences); }

    /// A model made with the fixture's launch arguments and fakes.
    std::unique_ptr<AppModel> make();
};

/// Waits, running the event loop, until the future is finished; false when it was not
/// within 30 seconds.
template <class T>
bool settle(const QFuture<T>& future) {
    return QTest::qWaitFor([&] { return future.isFinished(); }, 30'000);
}

/// Its result, once finished.
template <class T>
T await(QFuture<T> future) {
    EXPECT_TRUE(settle(future));
    return future.result();
}

/// A scan as the index gives it back.
ScanSession storedScan(int64_t id, ScanState state = ScanState::completed, std::vector<ScanRoot> roots = {});

/// A volume record as the inventory gives it.
Volume volume(std::string id, std::string mount, std::set<VolumeRole> roles = {VolumeRole::userVolume},
              int64_t freeBytes = 1000);

} // namespace brevanto::test
