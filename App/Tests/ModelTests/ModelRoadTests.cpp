// The model on the real stores: preferences in an INI file of a temporary configuration
// folder, and the scan index behind its adapter.

#include "Model/AppModel.h"
#include "Model/IniPreferences.h"
#include "Model/StorageIndexAdapter.h"
#include "TestSupport/AppModelFixture.h"
#include "TestSupport/ScopedEnvironment.h"
#include "TestSupport/TempTree.h"

#include <QTest>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace brevanto {
namespace {

// Waits in the event loop, so work delivered to this thread can run meanwhile. A timeout only
// records a failure; result() then still blocks until the future finishes.
template <class T>
T await(QFuture<T> future) {
    EXPECT_TRUE(QTest::qWaitFor([&] { return future.isFinished(); }, 30'000));
    return future.result();
}

TEST(ModelRoad, AnExcludedFolderWithANameThatIsNotUtf8ComesBackByteForByte) {
    test::TempTree tree;
    test::ScopedEnvironment config("XDG_CONFIG_HOME", tree.path("config"));
    // With this mask an ordinary new file would get mode 0644 and a folder 0755, so the stricter
    // modes checked at the end cannot come from the environment.
    test::ScopedUmask umask(022);
    // A lone 0xE9 byte is not valid UTF-8. The hex escape ends at "t", which is no hex digit.
    std::string name = "Fotos \xe9t\xe9";
    std::string folder = tree.makeDirectory("data/" + name);

    // The model and its preferences are destroyed when the lambda returns, so the second model can
    // know the folder only from what was stored.
    auto exclude = [&] {
        test::AppModelFixture fixture;
        fixture.preferences = AppModel::openPreferences(LaunchKeys());
        auto model = fixture.make();
        model->exclude(RawPath(folder));
        // Only the message escapes the odd bytes as \xE9; the path itself keeps them.
        EXPECT_EQ(model->noticeMessage(),
                  QStringLiteral("\u201CFotos \\xE9t\\xE9\u201D will be skipped from the next "
                                 "scan. Current results are unchanged. Manage exclusions in "
                                 "Settings."));
    };
    exclude();

    test::AppModelFixture fixture;
    fixture.preferences = AppModel::openPreferences(LaunchKeys());
    auto second = fixture.make();
    ASSERT_EQ(second->exclusions().items().size(), 1u);
    EXPECT_EQ(second->exclusions().items()[0].path.bytes(), folder);
    // The exclusion also covers paths below the folder.
    EXPECT_TRUE(second->exclusions().isExcludedFromScanning(RawPath(folder + "/inside")));

    struct stat st {};
    ASSERT_EQ(::stat(tree.path("config/Brevanto/Brevanto.ini").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    ASSERT_EQ(::stat(tree.path("config/Brevanto").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
}

TEST(ModelRoad, TheIndexAnswersThroughItsAdapter) {
    test::TempTree tree;
    AsyncWork work;
    StorageIndexAdapter::Opener opener(work);
    RawPath url(tree.path("Index/index.sqlite"));
    auto opened = await(opener.open(url));
    ASSERT_TRUE(opened.has_value());
    // This pointer lives to the end of the test and keeps the index open, which the refused second
    // opening relies on.
    std::shared_ptr<StorageIndexInterface> index = *opened;
    EXPECT_EQ(index->url(), url);

    ScanOptions options;
    options.roots = {ScanRoot{RawPath(tree.path("data"))}};
    auto scanID = await(index->beginScan(options, std::nullopt));
    ASSERT_TRUE(scanID.has_value());
    // The scan was begun and never finished, so exactly one is marked.
    auto interrupted = await(index->markInterruptedScans());
    ASSERT_TRUE(interrupted.has_value());
    EXPECT_EQ(*interrupted, 1);
    auto stored = await(index->scan(*scanID));
    // Two layers are checked: the outer one says the query worked, the inner one that a scan was
    // found.
    ASSERT_TRUE(stored.has_value() && stored->has_value());
    EXPECT_EQ((*stored)->state, ScanState::interrupted);
    auto latest = await(index->latestScan(options.roots));
    ASSERT_TRUE(latest.has_value());
    EXPECT_EQ(latest->value().id, *scanID);
    auto roots = await(index->rootNodes(*scanID));
    ASSERT_TRUE(roots.has_value());
    EXPECT_TRUE(roots->empty());
    EXPECT_TRUE(await(index->resetIndex()).has_value());
    // After the reset the query still succeeds, but finds no scan under the old identifier.
    EXPECT_FALSE(await(index->scan(*scanID))->has_value());

    // A second holder of the same index is refused while the first has it open.
    auto again = await(opener.open(url));
    EXPECT_FALSE(again.has_value());
}

} // namespace
} // namespace brevanto
