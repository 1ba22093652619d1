#pragma once
// An explorer model over the fake index, a fake clock for the search debounce and
// recording desktop services, with a small scan laid out in the fake:
//
//   1 /data (1000)            scan 1
//   ├── 2 a (600)
//   │   ├── 5 b (300)
//   │   │   └── 8 deep.txt (300)
//   │   ├── 6 a1.txt (200)
//   │   └── 7 .hid (100, hidden)
//   ├── 3 big.iso (300)
//   └── 4 .cache (100, hidden)
//       └── 9 inside.bin (100)

#include "Explorer/ExplorerModel.h"
#include "TestSupport/FakeClock.h"
#include "TestSupport/FakeDesktopServices.h"
#include "TestSupport/FakeExplorerIndex.h"
#include "TestSupport/FakeStorageIndex.h"

#include <QCoreApplication>
#include <QFuture>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>
#include <memory>
#include <vector>

namespace brevanto::test {

/// Runs queued calls, the pool's answers among them, until `done` holds (for at most
/// half a minute, a bound that only a hang reaches).
template <class Done>
void settleUntil(Done done) {
    [[maybe_unused]] bool happened = QTest::qWaitFor(done, 30'000);
}

/// Runs every queued call there is, chains of them included.
inline void settle() {
    for (int round = 0; round < 200; ++round)
        QCoreApplication::processEvents(QEventLoop::AllEvents);
}

/// Waits until the future has finished; its result (the type's empty value when it never
/// finished). Written for any future, so that where the application model's fixture is
/// included too its `await` for results, being the more particular, is the one chosen.
template <class Future>
auto await(Future future) {
    settleUntil([&] { return future.isFinished(); });
    EXPECT_TRUE(future.isFinished());
    using Result = decltype(future.result());
    return future.isFinished() ? future.result() : Result();
}

/// Waits until the future has finished.
inline void await(QFuture<void> future) {
    settleUntil([&] { return future.isFinished(); });
    EXPECT_TRUE(future.isFinished());
}

/// Runs `action` and waits until the load it starts has ended: the loading flag has
/// gone on and off again.
template <class Model, class Action>
void loadAfter(Model& model, Action action) {
    QSignalSpy loading(&model, &Model::isLoadingChanged);
    action();
    settleUntil([&] { return loading.count() >= 2 && !model.isLoading(); });
    EXPECT_FALSE(model.isLoading());
}

inline std::vector<int64_t> ids(const std::vector<FileNode>& nodes) {
    std::vector<int64_t> result;
    for (const FileNode& node : nodes)
        result.push_back(node.id);
    return result;
}

inline FileNode makeNode(int64_t scanID, int64_t id, std::optional<int64_t> parent, std::string name,
                         NodeKind kind, int64_t allocated, NodeFlags flags = {}, int64_t logical = -1) {
    StorageMeasurement measurement{logical < 0 ? allocated : logical, allocated, 0, 0};
    return FileNode(scanID, id, parent, std::move(name), kind, flags, measurement, {}, 1, std::nullopt,
                    std::nullopt, 0);
}

/// The small scan the fake index holds:
///
///   /data (1)
///   ├── a/ (2): b/ (5) with deep.txt (8), a1.txt (6), .hid (7, hidden)
///   ├── big.iso (3)
///   └── .cache/ (4, hidden): inside.bin (9)
inline std::vector<FileNode> smallScan() {
    return {
        makeNode(1, 1, std::nullopt, "/data", NodeKind::directory, 1000),
        makeNode(1, 2, 1, "a", NodeKind::directory, 600),
        makeNode(1, 3, 1, "big.iso", NodeKind::file, 300),
        makeNode(1, 4, 1, ".cache", NodeKind::directory, 100, NodeFlags::hidden),
        makeNode(1, 5, 2, "b", NodeKind::directory, 300),
        makeNode(1, 6, 2, "a1.txt", NodeKind::file, 200),
        makeNode(1, 7, 2, ".hid", NodeKind::file, 100, NodeFlags::hidden),
        makeNode(1, 8, 5, "deep.txt", NodeKind::file, 300),
        makeNode(1, 9, 4, "inside.bin", NodeKind::file, 100),
    };
}

/// The row named `name`; a failure and an empty node when there is none.
inline FileNode rowNamed(const std::vector<FileNode>& rows, const std::string& name) {
    for (const FileNode& node : rows)
        if (node.name == name)
            return node;
    ADD_FAILURE() << "no row " << name;
    return {};
}

class ExplorerFixture : public ::testing::Test {
protected:
    using Mode = ExplorerModel::Mode;

    ExplorerFixture() {
        index->nodes = smallScan();
        model = std::make_unique<ExplorerModel>(
            ExplorerServices{clock, desktop, [this](const std::shared_ptr<StorageIndexInterface>& storage) {
                                 return storage ? index : nullptr;
                             }});
    }

    /// Opens scan `scanID` and waits until its first root is shown.
    void openScan(int64_t scanID = 1) {
        await(model->open(storage, scanID, SizeMetric::allocated));
        settle();
    }

    FileNode nodeOf(int64_t id, int64_t scanID = 1) const {
        for (const FileNode& node : index->nodes)
            if (node.id == id && node.scanID == scanID)
                return node;
        ADD_FAILURE() << "no node " << id;
        return {};
    }

    int64_t currentFolder() const { return model->trail().empty() ? -1 : model->trail().back().id; }

    std::shared_ptr<FakeExplorerIndex> index = std::make_shared<FakeExplorerIndex>();
    std::shared_ptr<FakeStorageIndex> storage = std::make_shared<FakeStorageIndex>();
    std::shared_ptr<FakeClock> clock = std::make_shared<FakeClock>();
    std::shared_ptr<FakeDesktopServices> desktop = std::make_shared<FakeDesktopServices>();
    std::unique_ptr<ExplorerModel> model;
};

} // namespace brevanto::test
