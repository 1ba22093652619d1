// Exclusions through the file chooser and the index reset: on fakes where a failure or a
// wait matters, and on the real road with a temporary tree, index and scanner.

#include "Model/HistoryStoreAdapter.h"
#include "Model/StorageIndexAdapter.h"
#include "StorageIndex/IndexFiles.h"
#include "StorageIndex/SQLiteConnection.h"
#include "StorageIndex/StorageIndex.h"
#include "TestSupport/AppModelFixture.h"
#include "TestSupport/FakeScanWriter.h"
#include "TestSupport/ScopedEnvironment.h"
#include "TestSupport/TempTree.h"

#include <QFile>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>
#include <unistd.h>

namespace brevanto {
namespace {

using test::AppModelFixture;
using test::await;
using test::settle;

// Reads a whole file byte for byte, so two states of a database can be compared. A file that
// cannot be opened reads as an empty string.
std::string contents(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    std::stringstream read;
    read << file.rdbuf();
    return read.str();
}

// The panel takes folders and files alike; a scan leaves out excluded folders only, so a
// file chosen is said to be passed over rather than promised to be skipped.
TEST(Exclusions, ThePanelExcludesTheChosenFoldersAndSaysItPassedTheRestOver) {
    test::TempTree tree;
    std::string folder = tree.makeDirectory("Caches");
    std::string other = tree.makeDirectory("Builds");
    std::string file = tree.writeFile("big.iso", "iso");
    std::string second = tree.writeFile("small.iso", "iso");
    std::string link = tree.path("to-caches");
    // The link leads to a real folder, so a check that followed links would take it for one.
    ASSERT_EQ(::symlink(folder.c_str(), link.c_str()), 0);
    AppModelFixture fixture;
    auto model = fixture.make();
    fixture.panels->chooseCall.answer =
        QStringList{QString::fromStdString(folder), QString::fromStdString(file)};
    ASSERT_TRUE(settle(model->addExclusionWithPanel()));
    // at() throws when the panel was never asked, so a missing request ends the test instead of
    // reading past the end.
    const OpenPanelRequest& asked = fixture.panels->requests.at(0);
    EXPECT_EQ(asked.prompt, QStringLiteral("Exclude"));
    EXPECT_EQ(asked.message, QStringLiteral("Choose items to skip in future scans."));
    EXPECT_TRUE(asked.chooseFolders && asked.chooseFiles && asked.multiple && asked.packagesAsFolders);
    // Two paths were chosen and one is kept: the file is dropped without taking the folder beside
    // it along, and the notice speaks of the file.
    ASSERT_EQ(model->exclusions().items().size(), 1u);
    EXPECT_EQ(model->exclusions().items()[0].path, RawPath(folder));
    EXPECT_EQ(model->noticeMessage(),
              QStringLiteral("\u201Cbig.iso\u201D is not a folder and was not added: a scan leaves "
                             "out excluded folders only."));

    // Only folders: the last one's notice stays.
    fixture.panels->chooseCall.answer = QStringList{QString::fromStdString(other)};
    ASSERT_TRUE(settle(model->addExclusionWithPanel()));
    ASSERT_EQ(model->exclusions().items().size(), 2u);
    EXPECT_EQ(model->noticeMessage(),
              QStringLiteral("\u201CBuilds\u201D will be skipped from the next scan. Current results are "
                             "unchanged. Manage exclusions in Settings."));

    // Files and a link to a folder, which a scan never follows: none is added.
    fixture.panels->chooseCall.answer = QStringList{
        QString::fromStdString(file), QString::fromStdString(second), QString::fromStdString(link)};
    // Three paths are refused: the notice names the first and counts the rest, 3 - 1 = 2. The list
    // keeps the two folders from before.
    ASSERT_TRUE(settle(model->addExclusionWithPanel()));
    EXPECT_EQ(model->exclusions().items().size(), 2u);
    EXPECT_EQ(model->noticeMessage(),
              QStringLiteral("\u201Cbig.iso\u201D and 2 other items are not folders and were not added: "
                             "a scan leaves out excluded folders only."));

    // A reference, so the count taken after the removal sees the writes made since.
    auto& writes = fixture.recorded().writes;
    size_t before = std::count(writes.begin(), writes.end(), AppModel::exclusionsKey);
    // An id that matches nothing removes nothing, but the list is still written once more.
    model->removeExclusion(Uuid::random());
    EXPECT_EQ(std::count(writes.begin(), writes.end(), AppModel::exclusionsKey), before + 1);
    EXPECT_EQ(model->exclusions().items().size(), 2u);
    model->removeExclusion(model->exclusions().items()[0].id);
    EXPECT_EQ(model->exclusions().items().size(), 1u);

    // A cancelled panel changes nothing.
    fixture.panels->chooseCall.answer = std::nullopt;
    ASSERT_TRUE(settle(model->addExclusionWithPanel()));
    EXPECT_EQ(model->exclusions().items().size(), 1u);
}

TEST(Exclusions, APathThatCannotBeAnExclusionSaysWhy) {
    AppModelFixture fixture;
    auto model = fixture.make();
    // Goes straight to exclude(), without the panel. A relative path is refused with a notice and
    // never reaches the list.
    model->exclude(RawPath("relative/path"));
    EXPECT_TRUE(model->exclusions().items().empty());
    EXPECT_TRUE(model->noticeMessage().has_value());
}

// MARK: The reset, on fakes

struct ResetTest : testing::Test {
    AppModelFixture fixture;
    std::unique_ptr<AppModel> model = fixture.make();
    test::FakeStorageIndex& index = *fixture.indexOpener->index;

    // Gives the model a session, a coverage and a latest scan to lose, so cleared() is false
    // before each test and turns true only through the reset.
    ResetTest() {
        model->setIndex(fixture.indexOpener->index);
        model->setSession(test::storedScan(4));
        model->setCoverage(ScanCoverage{});
        model->setLatestScanByVolume({{"uuid:ROOT", test::storedScan(4)}});
    }
    // True only when all three are gone; a reset that forgets one of them counts as not cleared.
    bool cleared() const {
        return !model->session() && !model->coverage() && model->latestScanByVolume().empty();
    }
};

TEST_F(ResetTest, AResetEmptiesWhatWasShown) {
    ASSERT_TRUE(settle(model->resetIndex()));
    EXPECT_EQ(index.resetIndexCall.calls, 1);
    EXPECT_TRUE(cleared());
    // At least one clear is asked for, not exactly one, as the explorer may be cleared more than
    // once on the way.
    EXPECT_GE(fixture.pages->explorer->clears, 1);
    EXPECT_FALSE(model->errorMessage().has_value());
    // Emptying the index does not close it: the model goes on with the same open index.
    EXPECT_TRUE(model->index());
}

TEST_F(ResetTest, IgnoredDuringAScan) {
    for (auto activity : {AppModel::Activity::scanning, AppModel::Activity::cancelling}) {
        // The activity is set by hand and no scan runs. The reset has to look at it before it
        // touches anything, and its future still has to finish, or settle() would fail here.
        model->setActivity(activity);
        ASSERT_TRUE(settle(model->resetIndex()));
        EXPECT_EQ(index.resetIndexCall.calls, 0);
        EXPECT_TRUE(model->session().has_value());
    }
}

// A failed reset can leave the index in two states, and the error alone does not tell them apart.
// The model asks for the scans afterwards: rows still listed mean nothing was reset, while an
// empty list means the delete went through and only the compaction failed. The first gives an
// error and keeps the screen, the second gives a notice and clears it.
TEST_F(ResetTest, WhenTheResetFails) {
    SQLiteError full{13, "database or disk is full"};
    index.resetIndexCall.answer = std::unexpected(full);
    // The rows are still there: nothing changes but the banner.
    index.scansCall.answer = std::vector<ScanSession>{test::storedScan(4)};
    ASSERT_TRUE(settle(model->resetIndex()));
    EXPECT_EQ(model->errorMessage(),
              QStringLiteral("Could not reset the index: SQLite error 13: database or disk is full"));
    EXPECT_TRUE(model->session().has_value());
    // The rows are gone and only the compaction failed.
    model->setErrorMessage(std::nullopt);
    index.scansCall.answer = std::vector<ScanSession>{};
    ASSERT_TRUE(settle(model->resetIndex()));
    EXPECT_FALSE(model->errorMessage().has_value());
    EXPECT_EQ(model->noticeMessage(),
              QStringLiteral("The index was emptied but could not be compacted: SQLite error 13: database or "
                             "disk is full"));
    EXPECT_TRUE(cleared());
}

TEST_F(ResetTest, ARescanIsStoppedAndWaitedForFirst) {
    test::TempTree tree;
    tree.writeFile("tracked/a", "a");
    auto writer = std::make_shared<test::FakeScanWriter>();
    index.writer = writer;
    index.beginScanCall.answer = 11;
    // The closed gate stops the rescan at its first batch, which keeps it surely under way when
    // the reset is asked for.
    writer->firstBatch.close();
    QFuture<std::optional<ScanSession>> rescanning =
        fixture.pages->tracking->rescan()(RawPath(tree.path("tracked")));
    // Without this wait the reset could come before the rescan has reached the writer, and there
    // would be nothing to stop.
    ASSERT_TRUE(QTest::qWaitFor([&] { return writer->firstBatch.arrived() == 1; }));
    QFuture<void> resetting = model->resetIndex();
    // The reset has been asked for but must not touch the index while the rescan can still write
    // to it.
    EXPECT_EQ(index.resetIndexCall.calls, 0);
    // Lets the rescan run on. By now it has been told to stop, so it ends as cancelled, and only
    // then does the reset go through.
    writer->firstBatch.open();
    ASSERT_TRUE(settle(resetting));
    ASSERT_TRUE(settle(rescanning));
    EXPECT_EQ(writer->finished()->state, ScanState::cancelled);
    EXPECT_EQ(index.resetIndexCall.calls, 1);
    EXPECT_TRUE(cleared());
}

// MARK: Without an open index

struct ResetWithoutIndex : testing::Test {
    // The order of these members matters: the environment and the path need the tree, and the data
    // folder has to point into the tree before a test makes a model and starts it, or the real
    // openers would look in the user's own.
    test::TempTree tree;
    test::ScopedEnvironment data{"XDG_DATA_HOME", tree.path("data")};
    std::string url = tree.path("data/Brevanto/Index/index.sqlite");
    AppModelFixture fixture;
    // Left empty here, so each test can first put an index file in place and then make the model
    // that finds it.
    std::unique_ptr<AppModel> model;

    ResetWithoutIndex() {
        // The real openers take the place of the fakes and share the fixture's work, so these
        // tests go through actual files, locks and SQLite.
        fixture.realIndexOpener = std::make_shared<StorageIndexAdapter::Opener>(*fixture.work);
        fixture.realHistoryOpener = std::make_shared<HistoryStoreAdapter::Opener>(*fixture.work);
        fixture.volumes->set(std::vector<Volume>{test::volume("uuid:ROOT", "/", {VolumeRole::startupData})});
    }
    /// An index made by a newer build, with a journal beside it.
    void writeNewerIndex() {
        // Opening creates the file with this build's schema. The result is a temporary and is gone
        // at the end of the statement, before the plain connection below opens the same file.
        ASSERT_TRUE(StorageIndex::open(RawPath(url)).has_value());
        auto connection = SQLiteConnection::open(RawPath(url), false);
        ASSERT_TRUE(connection.has_value());
        // The version is raised far above what this build writes, for instance from the one just
        // created to 999, so the next opening refuses the file as too new.
        ASSERT_TRUE(connection->execute("PRAGMA user_version = 999").has_value());
    }
    // Lists what was moved aside. A directory is walked in no fixed order, so the names are
    // sorted; the tests take the first one as the database. The folder has to exist, as the
    // iterator throws otherwise.
    std::vector<std::string> asideFiles() const {
        std::vector<std::string> found;
        for (const auto& entry : std::filesystem::directory_iterator(tree.path("data/Brevanto/Index")))
            if (entry.path().filename().string().find(".aside-") != std::string::npos)
                found.push_back(entry.path().string());
        std::sort(found.begin(), found.end());
        return found;
    }
};

TEST_F(ResetWithoutIndex, ANewerIndexIsMovedAsideWholeAndAFreshOneOpened) {
    writeNewerIndex();
    // Read before the model starts, so the comparison at the end also covers what the failed
    // opening does to the file.
    std::string original = contents(url);
    model = fixture.make();
    ASSERT_TRUE(settle(model->start()));
    // Starting still finishes when the index cannot be opened: the model is left without one and
    // says why. That is the state the reset begins from.
    ASSERT_FALSE(model->index());
    ASSERT_TRUE(model->errorMessage()->startsWith(QStringLiteral("The local index could not be opened (")));

    ASSERT_TRUE(settle(model->resetIndex()));
    ASSERT_TRUE(model->index()) << model->errorMessage().value_or(QString()).toStdString();
    EXPECT_FALSE(model->errorMessage().has_value());
    EXPECT_TRUE(model->canScan());
    std::vector<std::string> aside = asideFiles();
    // Checked first because front() on an empty vector is undefined.
    ASSERT_FALSE(aside.empty());
    // The old index is kept byte for byte under its new name, while a fresh one now stands at the
    // old path.
    EXPECT_EQ(contents(aside.front()), original);
    EXPECT_TRUE(std::filesystem::exists(url));
}

TEST_F(ResetWithoutIndex, AnIndexAnotherProcessHoldsStays) {
    writeNewerIndex();
    // The model starts, and fails, before the lock is taken below, so the version is what keeps it
    // from opening; the lock stands in the way of the reset only.
    model = fixture.make();
    ASSERT_TRUE(settle(model->start()));
    ASSERT_FALSE(model->index());
    std::string original = contents(url);
    // A second holder of the lock is refused as another process would be.
    auto held = IndexLock::acquire(RawPath(url));
    // Getting the lock also shows that the failed start did not keep it. It is held to the end of
    // the test, past the reset.
    ASSERT_TRUE(held.has_value());
    ASSERT_TRUE(settle(model->resetIndex()));
    EXPECT_FALSE(model->index());
    // The message names the process that holds the lock, here the test itself, so its own command
    // name and process id are expected. The kernel ends the name with a newline, which pop_back()
    // takes off.
    std::string command = contents("/proc/self/comm");
    command.pop_back();
    EXPECT_EQ(model->errorMessage(),
              QString::fromStdString("Could not reset the index: The index " + url + " is in use by " +
                                     command + " (process " + std::to_string(::getpid()) +
                                     "). Quit it and try again."));
    // A refused reset moves nothing and writes nothing: there is no file set aside, and the index
    // has the bytes it had before.
    EXPECT_TRUE(asideFiles().empty());
    EXPECT_EQ(contents(url), original);
}

TEST_F(ResetWithoutIndex, ADamagedIndexIsSetAsideAtStartWithAMessageAndNeverWrittenOn) {
    {
        // The block ends the index's life before the file is changed, so nothing still open writes
        // over the damage. The scan begun in it puts a row into the index.
        auto index = StorageIndex::open(RawPath(url));
        ASSERT_TRUE(index.has_value());
        ASSERT_TRUE((*index)->beginScan(
            ScanOptions({ScanRoot{RawPath("/data")}}, DirectoryReaderKind::bulk, 1, false, {}),
            std::nullopt));
    }
    // The second page, the first table's, overwritten.
    {
        // Opened for both reading and writing because opening for output alone would cut the file
        // to nothing.
        std::fstream file(url, std::ios::in | std::ios::out | std::ios::binary);
        // Pages follow each other from offset 0, so one page size is the start of the second page.
        // The first page stays whole.
        file.seekp(StorageIndex::newFilePageSize);
        std::string garbage(StorageIndex::newFilePageSize, '\x5a');
        file.write(garbage.data(), static_cast<std::streamsize>(garbage.size()));
    }
    // Read after the block, when the stream has been closed and the damage has reached the file.
    std::string damaged = contents(url);
    model = fixture.make();
    ASSERT_TRUE(settle(model->start()));
    // Damage is dealt with by the start itself, without a reset; an index that is too new, in
    // contrast, stays where it is until the user asks for one.
    ASSERT_TRUE(model->index()) << model->errorMessage().value_or(QString()).toStdString();
    EXPECT_FALSE(model->errorMessage().has_value());
    EXPECT_TRUE(model->canScan());
    // The database first, then whatever journals went with it.
    std::vector<std::string> aside = asideFiles();
    ASSERT_FALSE(aside.empty());
    // The same bytes as before the start, so the model wrote nothing into the damaged file before
    // it moved it.
    EXPECT_EQ(contents(aside.front()), damaged);
    ASSERT_TRUE(model->noticeMessage().has_value());
    EXPECT_TRUE(model->noticeMessage()->startsWith(QStringLiteral("The local index was damaged (")))
        << model->noticeMessage()->toStdString();
    EXPECT_TRUE(model->noticeMessage()->endsWith(QString::fromStdString(
        "), so it was set aside as " + aside.front() + " and a new, empty index was started.")))
        << model->noticeMessage()->toStdString();
}

// MARK: The real road

TEST(ExclusionsRoad, ExcludedFoldersAreSkippedAndTheResetEmptiesTheIndex) {
    test::TempTree tree;
    test::ScopedEnvironment data("XDG_DATA_HOME", tree.path("data"));
    std::string folder = tree.makeDirectory("Projects");
    tree.writeFile("Projects/keep/a.txt", "a");
    tree.writeFile("Projects/build/out/b.o", "bbbb");
    // The last byte is not valid UTF-8 on its own, though Linux takes it in a file name.
    std::string oddName = tree.makeDirectory("Projects/caf\xe9");
    AppModelFixture fixture;
    fixture.realIndexOpener = std::make_shared<StorageIndexAdapter::Opener>(*fixture.work);
    fixture.realHistoryOpener = std::make_shared<HistoryStoreAdapter::Opener>(*fixture.work);
    auto model = fixture.make();
    ASSERT_TRUE(settle(model->start()));
    ASSERT_TRUE(model->index());

    // A name that is not UTF-8, as Qt hands it back from the dialog: refused.
    fixture.panels->chooseCall.answer = QStringList{QFile::decodeName(QByteArray::fromStdString(oddName))};
    ASSERT_TRUE(settle(model->addExclusionWithPanel()));
    EXPECT_TRUE(model->exclusions().items().empty());
    EXPECT_TRUE(model->errorMessage()->startsWith(QStringLiteral("Cannot access ")));

    // A folder, then one inside it.
    std::string build = folder + "/build";
    // The outer folder comes first and already covers the inner one, so only one of the two is
    // stored and the notice is about the second.
    fixture.panels->chooseCall.answer =
        QStringList{QString::fromStdString(build), QString::fromStdString(build + "/out")};
    ASSERT_TRUE(settle(model->addExclusionWithPanel()));
    ASSERT_EQ(model->exclusions().items().size(), 1u);
    EXPECT_EQ(model->noticeMessage(), QString::fromStdString("Already excluded through " + build + "."));

    // The next scan skips it.
    ASSERT_TRUE(settle(model->select(ScanTarget::folder(RawPath(folder)), std::nullopt)));
    ASSERT_TRUE(settle(model->requestScan()));
    // The request being settled is not taken as the end of the scan: its task is waited for too,
    // since the session read below is the scan's result.
    ASSERT_TRUE(settle(model->scanTask()));
    ASSERT_TRUE(model->session().has_value());
    EXPECT_EQ(model->session()->state, ScanState::completed);
    // Only keep/a.txt counts. The object file lies below the excluded folder, and the oddly named
    // folder is empty.
    EXPECT_EQ(model->session()->totals.files, 1);
    // One issue for the excluded folder itself; what lies inside it is not visited and adds none.
    EXPECT_EQ(model->coverage()->countsByKind.at(CoverageIssueKind::excluded), 1);
    // Kept now, because the reset takes the session away and the id is needed to ask the index for
    // the scan.
    int64_t scanned = model->session()->id;

    ASSERT_TRUE(settle(model->resetIndex()));
    EXPECT_FALSE(model->session().has_value());
    EXPECT_FALSE(model->coverage().has_value());
    EXPECT_FALSE(model->overview().usage().has_value());
    EXPECT_FALSE(fixture.pages->explorer->scanID().has_value());
    // The query itself succeeds and finds no row: the arrow reaches through the result to the
    // optional inside it.
    EXPECT_FALSE(await(model->index()->scan(scanned))->has_value());
    EXPECT_TRUE(await(model->index()->scans(10))->empty());
    // The selection, the exclusions and the index stay.
    EXPECT_EQ(model->selection(), ScanTarget::folder(RawPath(folder)));
    EXPECT_EQ(model->exclusions().items().size(), 1u);
}

} // namespace
} // namespace brevanto
