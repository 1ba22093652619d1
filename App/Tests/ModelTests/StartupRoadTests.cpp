// Start-up on the real road: the index and the history store in temporary XDG folders,
// this machine's volumes and the system's probes.

#include "Model/HistoryStoreAdapter.h"
#include "Model/StorageIndexAdapter.h"
#include "StorageIndex/StorageIndex.h"
#include "TestSupport/AppModelFixture.h"
#include "TestSupport/ScopedEnvironment.h"
#include "TestSupport/TempTree.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

namespace brevanto {
namespace {

using test::await;
using test::settle;

/// Counts the stores it opens.
class CountingHistoryOpener final : public HistoryStoreOpener {
public:
    explicit CountingHistoryOpener(AsyncWork& work)
        : real_(work) {}
    int opened = 0;
    // Passed on to the real opener, so the default place still follows from the XDG folders that
    // the test sets.
    std::expected<RawPath, IndexError> defaultURL() const override { return real_.defaultURL(); }
    QFuture<Opened> open(RawPath url, Retention retention) override {
        // Counted when asked, before the outcome is known, so an attempt that fails would count as
        // well.
        ++opened;
        return real_.open(std::move(url), retention);
    }

private:
    HistoryStoreAdapter::Opener real_;
};

// Keeps just the permission bits, so that the result compares directly with values such as 0700.
// If stat fails, the test fails with the path in its message.
mode_t modeOf(const std::string& path) {
    struct stat st {};
    EXPECT_EQ(::stat(path.c_str(), &st), 0) << path;
    return st.st_mode & 0777;
}

struct RoadTest : testing::Test {
    test::TempTree tree;
    // Both variables are set before the fixture is built and put back after it is destroyed, so
    // the model's default folders lie inside the tree and the user's own data is not touched.
    test::ScopedEnvironment data{"XDG_DATA_HOME", tree.path("data")};
    test::ScopedEnvironment config{"XDG_CONFIG_HOME", tree.path("config")};
    test::AppModelFixture fixture;
    std::shared_ptr<CountingHistoryOpener> histories;

    RoadTest() {
        // The real parts are chosen here because the tests call make() afterwards.
        fixture.realSystem = true;
        fixture.realIndexOpener = std::make_shared<StorageIndexAdapter::Opener>(*fixture.work);
        histories = std::make_shared<CountingHistoryOpener>(*fixture.work);
        fixture.realHistoryOpener = histories;
    }
};

TEST_F(RoadTest, StartOpensTheStoresAndPicksTheStartupVolume) {
    // Under this mask a plain create gives 0755 for folders and 0644 for files. The stricter 0700
    // and 0600 expected below therefore have to be set by the program itself.
    test::ScopedUmask umask(022);
    // A scan an earlier run left running.
    int64_t leftRunning = 0;
    {
        // The inner block closes this index before the model opens the same file, as an index held
        // elsewhere is reported as in use.
        auto earlier = StorageIndex::open(RawPath(tree.path("data/Brevanto/Index/index.sqlite")));
        ASSERT_TRUE(earlier.has_value());
        ScanOptions options;
        options.roots = {ScanRoot{RawPath(tree.path("somewhere"))}};
        leftRunning = (*earlier)->beginScan(options, std::nullopt).value();
    }

    auto model = fixture.make();
    ASSERT_TRUE(settle(model->start()));
    ASSERT_TRUE(model->index()) << model->errorMessage().value_or(QString()).toStdString();
    EXPECT_FALSE(model->errorMessage().has_value());
    EXPECT_EQ(modeOf(tree.path("data/Brevanto")), 0700u);
    EXPECT_EQ(modeOf(tree.path("data/Brevanto/Index")), 0700u);
    EXPECT_EQ(modeOf(tree.path("data/Brevanto/Index/index.sqlite")), 0600u);
    EXPECT_EQ(modeOf(tree.path("data/Brevanto/History")), 0700u);
    EXPECT_EQ(modeOf(tree.path("data/Brevanto/History/history.sqlite")), 0600u);
    ASSERT_TRUE(model->history().store());
    EXPECT_FALSE(model->history().problem().has_value());

    auto stored = await(model->index()->scan(leftRunning));
    ASSERT_TRUE(stored.has_value() && stored->has_value());
    // Nobody can finish a scan of a run that has ended, so start-up marks it as interrupted.
    EXPECT_EQ((*stored)->state, ScanState::interrupted);

    ASSERT_FALSE(model->volumes().empty());
    EXPECT_EQ(model->volumes().front().mountPath, RawPath("/"));
    EXPECT_EQ(model->selection(), ScanTarget::volume(model->volumes().front()));
    // The volumes are those of the machine that runs the test, so only the relation between the
    // two lists can be checked.
    EXPECT_GE(model->allVolumes().size(), model->volumes().size());
    // Linux guards no folder behind Full Disk Access.
    EXPECT_EQ(model->fullDiskAccess(), FullDiskAccessStatus::unknown);

    // A second start marks nothing and opens no second store.
    ScanOptions options;
    options.roots = {ScanRoot{RawPath(tree.path("now"))}};
    // This scan belongs to the present run. If a second start marked scans again, it would turn
    // into an interrupted one.
    int64_t running = await(model->index()->beginScan(options, std::nullopt)).value();
    ASSERT_TRUE(settle(model->start()));
    EXPECT_EQ(await(model->index()->scan(running))->value().state, ScanState::running);
    EXPECT_EQ(histories->opened, 1);
}

TEST_F(RoadTest, AnIndexPathBelowAFileLeavesTheModelWithoutAnIndex) {
    // A regular file stands where the index needs its folder, so making the folder fails with "Not
    // a directory", whoever runs the test.
    std::string file = tree.writeFile("plain", "not a folder");
    fixture.arguments = {"-BrevantoIndexPath", file + "/index.sqlite"};
    auto model = fixture.make();
    ASSERT_TRUE(settle(model->start()));
    EXPECT_FALSE(model->index());
    EXPECT_TRUE(model->indexAttempted());
    EXPECT_EQ(model->errorMessage(),
              QString::fromStdString("The local index could not be opened (Could not create the folder " +
                                     file + ": Not a directory.). Reset it in Settings to continue."));
    EXPECT_FALSE(model->canScan());
    // The failed index does not end the start: volumes are still listed and the first one
    // selected.
    ASSERT_FALSE(model->volumes().empty());
    EXPECT_EQ(model->selection(), ScanTarget::volume(model->volumes().front()));
    // The history goes beside the index, so it meets the same file and fails with the same reason.
    EXPECT_EQ(model->history().problem(),
              QString::fromStdString("History could not be opened: Could not create the folder " + file +
                                     ": Not a directory."));
    EXPECT_FALSE(model->history().store());
}

} // namespace
} // namespace brevanto
