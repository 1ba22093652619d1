#pragma once
// A System Data page model over a fake machine and stored scan, a fake clock, recording
// desktop services and preferences in memory (or a store the test gives).

#include "Model/AsyncWork.h"
#include "Model/Preferences.h"
#include "SystemData/SystemDataModel.h"
#include "TestSupport/FakeClock.h"
#include "TestSupport/FakeDesktopServices.h"
#include "TestSupport/FakeStorageIndex.h"
#include "TestSupport/FakeSystemDataSystem.h"

#include <QFuture>
#include <QTest>
#include <gtest/gtest.h>
#include <memory>
#include <optional>
#include <vector>

namespace brevanto::test {

struct SystemDataFixture : ::testing::Test {
    std::shared_ptr<AsyncWork> work = std::make_shared<AsyncWork>();
    std::shared_ptr<FakeSystemDataSystem> system = std::make_shared<FakeSystemDataSystem>();
    std::shared_ptr<FakeDesktopServices> desktop = std::make_shared<FakeDesktopServices>();
    std::shared_ptr<FakeClock> clock = std::make_shared<FakeClock>();
    std::shared_ptr<Preferences> preferences = std::make_shared<MemoryPreferences>();
    std::shared_ptr<FakeStorageIndex> index = std::make_shared<FakeStorageIndex>();
    std::optional<std::vector<CleanupRule>> rules = std::vector<CleanupRule>();
    std::optional<RawPath> home = RawPath("/home/tester");
    std::vector<RawPath> entryFolders;
    std::vector<RawPath> launched;
    /// Starts entries for real when set (gio launch), else records them.
    std::function<void(const RawPath&)> launcher;

    ~SystemDataFixture() override {
        system->release();
        index->dropHeld();
    }

    std::unique_ptr<SystemDataModel> make() {
        SystemDataServices services;
        services.work = work.get();
        services.system = system;
        services.desktop = desktop;
        services.clock = clock;
        services.home = home;
        services.loadRules = [this] { return rules; };
        services.applicationFolders = [this] { return entryFolders; };
        services.launchEntry =
            launcher ? launcher : [this](const RawPath& entry) { launched.push_back(entry); };
        return std::make_unique<SystemDataModel>(preferences, std::move(services));
    }

    /// A scan the index finds for the startup roots and the basis its source reads.
    void storeScan(std::int64_t id) {
        ScanSession scan;
        scan.id = id;
        scan.state = ScanState::completed;
        index->latestScanCall.answer = scan;
        if (!system->source)
            system->source = std::make_shared<FakeScanSource>();
        system->source->basisAnswer = std::optional(SystemDataInspector::ScanBasis{.scanID = id});
    }

    /// Runs one refresh to its end; its answer.
    bool refresh(SystemDataModel& model, bool withIndex = true,
                 RawPath homeFolder = RawPath("/home/tester")) {
        QFuture<bool> running = model.refresh(withIndex ? index : nullptr, {}, {}, std::move(homeFolder));
        EXPECT_TRUE(QTest::qWaitFor([&] { return running.isFinished(); }, 30'000));
        return running.isFinished() && running.result();
    }
};

/// Waits until the future is finished; its result.
template <class T>
T awaited(QFuture<T> future) {
    EXPECT_TRUE(QTest::qWaitFor([&] { return future.isFinished(); }, 30'000));
    return future.result();
}

/// Waits until the future is finished; false when it was not within 30 seconds.
inline bool finished(const QFuture<void>& future) {
    return QTest::qWaitFor([&] { return future.isFinished(); }, 30'000);
}

} // namespace brevanto::test
