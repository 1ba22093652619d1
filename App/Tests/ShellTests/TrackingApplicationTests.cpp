// Change tracking in the application model as the entry makes it, in a user namespace
// of the test's own whose watch limit is 50: the launch folder of 200 folders is watched
// only in part, its first rescan runs at the launch key's first check, and the status
// names the limit before the rescan and after it.

#include "Activity/TrackingModel.h"
#include "Model/AsyncWork.h"
#include "Shell/ApplicationEntry.h"
#include "TestSupport/FakeDesktopServices.h"
#include "TestSupport/OwnNamespaces.h"
#include "TestSupport/ScopedEnvironment.h"
#include "TestSupport/TempTree.h"

#include <QTest>
#include <gtest/gtest.h>

namespace brevanto {
namespace {

// In milliseconds. Each wait ends as soon as its condition holds, so the full minute is spent only
// by a run that fails.
constexpr int deadline = 60'000;

TEST(TrackingApplication, UnderALowWatchLimitTheStatusNamesItAndStaysAfterTheRescan) {
    bool goOn = false;
    // The limit has to be in force before the model sets its first watch. Where `goOn` is still
    // false afterwards, the rest of the body does not run in this process.
    test::withOwnWatchLimit(50, goOn);
    if (!goOn)
        return;

    test::TempTree tree;
    // 200 folders against a limit of 50 leave most of them unwatched whatever the order, and one
    // file in each gives the rescan a count of exactly 200 to report.
    for (int i = 0; i < 200; ++i)
        tree.writeFile("watched/folder" + std::to_string(i) + "/file", "x");
    test::ScopedEnvironment config("XDG_CONFIG_HOME", tree.makeDirectory("config", 0700));
    test::ScopedEnvironment data("XDG_DATA_HOME", tree.makeDirectory("data", 0700));
    test::ScopedEnvironment home("HOME", tree.makeDirectory("home", 0700));
    tree.makeDirectory("config/Brevanto", 0700);
    // Tracking is already on in the settings when the model is built below, so the test never
    // switches it on itself.
    tree.writeFile("config/Brevanto/tracking.ini", "[General]\nTrackingEnabled=true\n");
    tree.makeDirectory("index", 0700);
    std::string index = tree.path("index/index.sqlite");
    std::string folder = tree.path("watched");
    // The array points into the buffers of `index` and `folder`, which therefore must not change
    // before the keys are parsed. It has no closing null, as its length is passed along.
    const char* argv[] = {"brevanto",
                          "-BrevantoIndexPath",
                          index.c_str(),
                          "-BrevantoSelectFolder",
                          folder.c_str(),
                          "-BrevantoDefaultsSuite",
                          "tracking",
                          "-BrevantoTrackingFirstCheck",
                          "1",
                          "-BrevantoSkipOnboarding",
                          "true"};
    // Declared before the model that is given it, so that it is destroyed after the model.
    AsyncWork work;
    AppModel model(applicationServices(LaunchKeys::parse(static_cast<int>(std::size(argv)), argv), work,
                                       std::make_shared<test::FakeDesktopServices>()));
    auto* tracking = qobject_cast<TrackingModel*>(&model.tracking());
    ASSERT_NE(tracking, nullptr) << "the tracking model of its own";
    EXPECT_EQ(tracking->folders(), std::vector<RawPath>{RawPath(folder)}) << "the launch folder";

    QFuture<void> started = model.start();
    ASSERT_TRUE(QTest::qWaitFor([&] { return started.isFinished(); }, deadline));
    const QString limited =
        QStringLiteral("Tracking watches only part of watched: the system allows 50 folder watches "
                       "(user.max_inotify_watches).");
    // The status is optional and an empty one equals no text, so this goes on waiting until the
    // whole sentence is there.
    ASSERT_TRUE(QTest::qWaitFor([&] { return tracking->status() == limited; }, deadline))
        << "at the stream's start: " << tracking->status().value_or(QString()).toStdString();
    auto postponed = [&] {
        return tracking->status() && tracking->status()->startsWith(QStringLiteral("Rescan postponed: "));
    };
    // Either outcome ends the wait: a finished run, or a status that says the rescan was put off.
    // The second depends on the machine and skips the rest instead of failing it.
    ASSERT_TRUE(QTest::qWaitFor([&] { return tracking->lastRun().has_value() || postponed(); }, deadline));
    if (postponed())
        GTEST_SKIP() << "this machine holds background work back: " << tracking->status()->toStdString();
    ASSERT_TRUE(tracking->lastRun()) << tracking->status().value_or(QString()).toStdString();
    EXPECT_EQ(tracking->lastRun()->files, 200);
    EXPECT_EQ(tracking->lastRun()->state, "completed");
    EXPECT_EQ(tracking->status(), limited) << "it stays after the rescan";
    // The completed rescan does not clear the folder from the ledger, because changes in its
    // unwatched part would go unnoticed.
    EXPECT_EQ(tracking->ledger().changedRoots(), std::set<RawPath>{RawPath(folder)})
        << "what nothing watches waits for the next interval";
}

} // namespace
} // namespace brevanto
