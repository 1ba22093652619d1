#pragma once
// What the Space page's tests share: a layout reading the test holds and lets go, the
// application's requests answered and held by the test, a disk laid out as the other
// platform's tools report it with a scan of its data volume, and a page over a real
// Space model of all of these.

#include "Space/SpaceModel.h"
#include "Space/SpaceRequests.h"
#include "Space/SpaceView.h"
#include "StorageAccountingTests/OverviewFixtures.h"
#include "TestSupport/AppModelFixture.h"
#include "TestSupport/FakeCall.h"
#include "TestSupport/ViewTestScope.h"

#include <QCoreApplication>
#include <QTest>
#include <atomic>
#include <condition_variable>
#include <gtest/gtest.h>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

/// Texts in failure messages as text.
inline void PrintTo(const QString& text, std::ostream* out) {
    *out << '"' << text.toStdString() << '"';
}

namespace brevanto::test {

/// A layout reading on the pool that waits until the test opens the gate.
class LayoutGate {
public:
    StorageLayout answer;
    std::atomic<int> reads = 0;

    SpaceModel::LayoutRead read() {
        return [this] {
            ++reads;
            std::unique_lock lock(mutex_);
            opened_.wait(lock, [this] { return open_; });
            return answer;
        };
    }
    void hold() {
        std::lock_guard lock(mutex_);
        open_ = false;
    }
    void open() {
        {
            std::lock_guard lock(mutex_);
            open_ = true;
        }
        opened_.notify_all();
    }

private:
    std::mutex mutex_;
    std::condition_variable opened_;
    bool open_ = true;
};

/// The application's requests as a test sets and holds them, with what each was asked.
class FakeSpaceRequests final : public SpaceRequests {
public:
    FakeCall<void> refresh;
    FakeCall<std::vector<CategoryLocation>> locations;
    FakeCall<UnreadableLocations> unreadable;
    std::vector<SpaceCategory> locationCategories;
    std::vector<std::pair<SpaceCategory, std::int64_t>> unreadableAsked;
    std::vector<std::int64_t> shownNodes;
    int investigations = 0;

    QFuture<void> refreshSpace() override { return refresh(); }
    QFuture<std::vector<CategoryLocation>> categoryLocations(SpaceCategory category) override {
        locationCategories.push_back(category);
        return locations();
    }
    QFuture<UnreadableLocations> unreadableLocations(SpaceCategory category, std::int64_t limit) override {
        unreadableAsked.emplace_back(category, limit);
        return unreadable();
    }
    QFuture<void> showInExplorer(std::int64_t nodeID) override {
        shownNodes.push_back(nodeID);
        return readyFuture();
    }
    void investigateOnOverview() override { ++investigations; }
};

/// One internal disk whose APFS partition holds a container of the sealed system and
/// its data volume; a free-standing container beside it.
inline StorageLayout appleLayout() {
    StorageLayout layout;
    PhysicalDisk disk;
    disk.deviceIdentifier = "disk0";
    disk.sizeBytes = 500'000'000'000;
    disk.isInternal = true;
    disk.mediaName = "APPLE SSD";
    disk.partitions = {Partition{"disk0s1", 500'000'000, "EFI"},
                       Partition{"disk0s2", 499'500'000'000, "Apple_APFS"}};
    layout.disks = {disk};
    layout.containers = {
        apfsContainer("disk3", 499'000'000'000, 200'000'000'000,
                      {apfsVolume("disk3s1", "Macintosh HD", {"System"}, 12'000'000'000),
                       apfsVolume("disk3s5", "Data", {"Data"}, 280'000'000'000)},
                      {{"disk0s2", 499'500'000'000}}),
        apfsContainer("disk7", 10'000'000'000, 9'000'000'000,
                      {apfsVolume("disk7s1", "Spare", {}, 1'000'000'000)}, {{"disk9s1", 10'000'000'000}}),
    };
    return layout;
}

/// The sealed system at "/" and its data volume, as the inventory lists them.
inline std::vector<Volume> appleVolumes() {
    VolumeCapacity capacity{499'500'000'000, 200'000'000'000, 230'000'000'000, std::nullopt};
    return {
        volume("Macintosh HD", "/", "/dev/disk3s1s1", "apfs", VolumeRole::systemSealed, capacity),
        volume("Data", "/System/Volumes/Data", "/dev/disk3s5", "apfs", VolumeRole::startupData, capacity)};
}

/// A finished scan of the startup disk that measured caches, documents and the system,
/// and could not read `unreadableLogs` items of logs.
inline ScanSession appleScan(std::int64_t id = 7, std::int64_t unreadableLogs = 0) {
    VolumeUsage system = usage("/dev/disk3s1s1", 11'000'000'000, 1);
    system.categoryBytes[SpaceCategory::macOS] = 11'000'000'000;
    VolumeUsage data = usage("/dev/disk3s5", 250'000'000'000, 2);
    data.categoryBytes = {{SpaceCategory::userCaches, 2'000'000'000},
                          {SpaceCategory::documents, 200'000'000'000},
                          {SpaceCategory::logs, 48'000'000'000}};
    if (unreadableLogs > 0)
        data.unreadableItems[SpaceCategory::logs] = unreadableLogs;
    ScanSession scan = storedScan(id, ScanState::completed,
                                  {ScanRoot{RawPath("/"), ScanRoot::Purpose::startupVolumeRoot, {}}});
    scan.volumeUsage = std::vector<VolumeUsage>{system, data};
    scan.finishedAt = Date::fromSecondsSince1970(1'736'089'440);
    return scan;
}

/// An application model over fakes, a Space model reading the gated layout, and the
/// page over both.
struct SpaceTest : ::testing::Test {
    ViewTestScope scope;
    AppModelFixture fixture;
    std::unique_ptr<AppModel> model = fixture.make();
    LayoutGate gate;
    std::unique_ptr<SpaceModel> space = std::make_unique<SpaceModel>(*fixture.work, gate.read());
    std::shared_ptr<FakeSpaceRequests> requests = std::make_shared<FakeSpaceRequests>();

    /// Refreshes the Space model and waits until it is published.
    void refresh(std::optional<ScanSession> scan, std::vector<Volume> volumes = appleVolumes()) {
        EXPECT_TRUE(settle(space->refresh(std::move(scan), std::move(volumes))));
    }
    std::unique_ptr<SpaceView> page() { return std::make_unique<SpaceView>(*model, *space, requests); }
};

/// Runs the event loop until `done` holds; false when it did not within 10 seconds.
template <class Done>
bool waitFor(Done done) {
    return QTest::qWaitFor(done, 10'000);
}

} // namespace brevanto::test
