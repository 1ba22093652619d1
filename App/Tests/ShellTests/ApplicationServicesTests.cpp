// The application model as the entry makes it, over an index that the scan benchmark
// filled from a temporary tree: the explorer is the page's own model and lists the
// scanned folder from the index the application opened; the cleanup model is the
// cleanup pages' own, in the journal the launch keys name, and the toast of a finished
// cleanup undoes it.

#include "Cleanup/CleanupModel.h"
#include "Explorer/ExplorerModel.h"
#include "Model/AsyncWork.h"
#include "Shell/ApplicationEntry.h"
#include "TestSupport/FakeDesktopServices.h"
#include "TestSupport/ScopedEnvironment.h"
#include "TestSupport/TempTree.h"

#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTest>
#include <algorithm>
#include <gtest/gtest.h>

namespace brevanto {
namespace {

// Runs the real chain from one end to the other: a separate process scans a small tree into an
// index file, the launch keys point the application at that file and folder, and the explorer has
// to list what the scan stored.
TEST(ApplicationServices, TheExplorerListsTheSelectedFolderFromTheOpenedIndex) {
#ifndef BREVANTO_SCAN_BENCHMARK
    GTEST_SKIP() << "built without the benchmarks, whose scan fills the index";
#else
    test::TempTree tree;
    tree.makeDirectory("tree/photos");
    tree.writeFile("tree/photos/a.jpg", std::string(300'000, 'a'));
    tree.writeFile("tree/notes.txt", "notes");
    std::string index = tree.path("index.sqlite");
    QProcess scan;
    // The index is written by another process, so the application has to open an existing file and
    // cannot lean on anything left in memory.
    scan.start(QStringLiteral(BREVANTO_SCAN_BENCHMARK),
               {QStringLiteral("--no-space-check"), QString::fromStdString(tree.path("tree")),
                QString::fromStdString(index)});
    ASSERT_TRUE(scan.waitForFinished(60'000));
    // A failed scan would otherwise show up much later as an explorer without rows; stopping here
    // reports the scan's own error output instead.
    ASSERT_EQ(scan.exitCode(), 0) << scan.readAllStandardError().toStdString();

    // The preferences and the history store go to the tree, not to the user's folders.
    test::ScopedEnvironment config("XDG_CONFIG_HOME", tree.makeDirectory("config", 0700));
    // The variables are set before the services are made, so that the paths derived from them
    // already lead into the tree.
    test::ScopedEnvironment data("XDG_DATA_HOME", tree.makeDirectory("data", 0700));
    test::ScopedEnvironment home("HOME", tree.makeDirectory("home", 0700));
    std::string folder = tree.path("tree");
    // Each launch key is followed by its value as a separate argument, after the program's name.
    // The strings point into `index` and `folder`, which therefore have to stay alive while they
    // are parsed.
    const char* argv[] = {"brevanto",     "-BrevantoIndexPath",      index.c_str(), "-BrevantoSelectFolder",
                          folder.c_str(), "-BrevantoSkipOnboarding", "true"};
    // Declared before the model so that it is destroyed after it, since the model's services are
    // made over it.
    AsyncWork work;
    AppModel model(applicationServices(LaunchKeys::parse(static_cast<int>(std::size(argv)), argv), work,
                                       std::make_shared<test::FakeDesktopServices>()));
    // The cast gives null for any other class behind the explorer's interface, so this shows which
    // model the entry really put in.
    auto* explorer = qobject_cast<ExplorerModel*>(&model.explorer());
    ASSERT_NE(explorer, nullptr) << "the explorer page's own model";

    QFuture<void> started = model.start();
    // Waiting this way keeps the event loop running. Blocking on the future would hold up results
    // that are delivered to this thread through the loop.
    ASSERT_TRUE(QTest::qWaitFor([&] { return started.isFinished(); }, 60'000));
    EXPECT_FALSE(model.errorMessage()) << model.errorMessage()->toStdString();
    // The session is waited for separately, because a finished start does not by itself show that
    // the selected folder has been opened.
    ASSERT_TRUE(QTest::qWaitFor([&] { return model.session().has_value(); }, 60'000));
    auto names = [&] {
        std::vector<std::string> shown;
        for (const FileNode& node : explorer->rows())
            shown.push_back(node.name);
        // Sorting makes the comparison independent of the explorer's own order, which is not what
        // this test is about.
        std::sort(shown.begin(), shown.end());
        return shown;
    };
    ASSERT_TRUE(QTest::qWaitFor([&] { return !explorer->rows().empty(); }, 60'000));
    // Only the folder's direct children are expected: a.jpg lies inside photos and must not
    // appear. The exact comparison also rules out additional rows.
    EXPECT_EQ(names(), (std::vector<std::string>{"notes.txt", "photos"}));
#endif
}

// Follows one file through a whole cleanup: it is reviewed, confirmed, moved to the Trash, and
// brought back by the action of the toast that announced the move.
TEST(ApplicationServices, TheCleanupModelIsThePagesOwnAndTheToastsUndoRestores) {
    test::TempTree tree;
    test::ScopedEnvironment config("XDG_CONFIG_HOME", tree.makeDirectory("config", 0700));
    test::ScopedEnvironment data("XDG_DATA_HOME", tree.makeDirectory("data", 0700));
    // The home folder and the file to be moved both lie in the temporary tree, so the move and the
    // undo work on real files without touching the user's own.
    const std::string home = tree.makeDirectory("home", 0700);
    test::ScopedEnvironment homeVariable("HOME", home);
    const std::string journal = tree.path("journal");
    const std::string index = tree.path("index.sqlite");
    const std::string file = tree.writeFile("home/report.txt", "the report");
    const char* argv[] = {"brevanto", "-BrevantoIndexPath", index.c_str(), "-BrevantoCleanupJournalPath",
                          journal.c_str()};
    AsyncWork work;
    AppModel model(applicationServices(LaunchKeys::parse(static_cast<int>(std::size(argv)), argv), work,
                                       std::make_shared<test::FakeDesktopServices>()));
    auto* cleanup = qobject_cast<CleanupModel*>(&model.cleanup());
    ASSERT_NE(cleanup, nullptr) << "the cleanup pages' own model";
    // The journal has to be in the folder given by the launch key, not in a default place.
    EXPECT_EQ(cleanup->journal().directory, RawPath(journal));
    EXPECT_FALSE(cleanup->isEnabled()) << "safe mode until the user allows moving";
    EXPECT_FALSE(cleanup->scope().roots.empty()) << "the user's home";

    // Moving is off at the start, as checked above, so it has to be allowed before the review and
    // the confirmation.
    cleanup->setEnabled(true);
    QFuture<void> reviewing = cleanup->reviewManualSelection({RawPath(file)});
    // The review runs asynchronously and has to be finished before `confirm()`, which acts on its
    // result.
    ASSERT_TRUE(QTest::qWaitFor([&] { return reviewing.isFinished(); }, 60'000));
    cleanup->confirm();
    // The toast is the sign that the move has ended, so the file is looked for only after it has
    // appeared.
    ASSERT_TRUE(QTest::qWaitFor([&] { return model.toasts().current().has_value(); }, 60'000));
    EXPECT_FALSE(QFileInfo::exists(QString::fromStdString(file)));
    // A copy, because the undo puts another toast in this one's place while the title and the
    // action are still needed here.
    const Toast toast = *model.toasts().current();
    EXPECT_EQ(toast.title, QStringLiteral("Moved to the Trash"));
    ASSERT_EQ(toast.actionTitle, QStringLiteral("Undo"));
    toast.action();
    // Waits for a toast with a different title, since the old one may still be showing. The
    // presence check comes first because there may be no toast at all between the two.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return model.toasts().current() && model.toasts().current()->title != toast.title; }, 60'000));
    EXPECT_EQ(model.toasts().current()->title, QStringLiteral("Restored from the Trash"));
    EXPECT_EQ(model.toasts().current()->detail, QStringLiteral("Restored 1 item."));
    // The contents are read back, so an empty or different file at the old path would not pass as
    // restored.
    QFile restored(QString::fromStdString(file));
    ASSERT_TRUE(restored.open(QIODevice::ReadOnly));
    EXPECT_EQ(restored.readAll(), QByteArray("the report"));
}

} // namespace
} // namespace brevanto
