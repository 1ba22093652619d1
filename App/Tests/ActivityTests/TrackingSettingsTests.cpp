// The tracking model's settings: how each is read from the preferences store, what an
// assignment writes and restarts, the record of the last run in its JSON form, the
// login item, and how a busy area is named.

#include "TrackingFixture.h"

#include <QDateTime>
#include <gtest/gtest.h>

namespace brevanto {
namespace {

using test::documents;
using test::home;
using test::projects;
using Interval = TrackingModelInterface::Interval;

// Puts raw values into the fixture's preferences store, builds a tracking model over it, and
// compares what the model reports with what it wrote back. The store outlives each model, so a
// second make() within a test plays the next launch and shows what was really kept. The fixture's
// watcher, notification and login item objects record the requests they get, which turns restarts
// and permission prompts into countable facts. The JSON form of a run and the naming of areas are
// checked on plain values, without the fixture.
class TrackingSettings : public test::TrackingTest {};

// Gives the bytes the folders key holds. Encoding through encodeJson matters: a handwritten array
// of plain strings is refused as a list of paths, as a case below shows.
QByteArray folderList(const std::vector<RawPath>& folders) {
    return QByteArray::fromStdString(encodeJson(folders));
}

TEST_F(TrackingSettings, AnEmptyStoreGivesTheDefaultsAndTracksTheDefaultFolder) {
    TrackingModel& tracking = make();
    EXPECT_FALSE(tracking.isEnabled());
    EXPECT_EQ(tracking.interval(), Interval::twelveHours);
    EXPECT_EQ(tracking.folders(), std::vector<RawPath>{home});
    EXPECT_FALSE(tracking.lowSpaceAlerts());
    EXPECT_FALSE(tracking.showMenuBarExtra());
    EXPECT_EQ(tracking.lastRun(), std::nullopt);
    EXPECT_EQ(tracking.lastRescanAt(), std::nullopt);
    EXPECT_EQ(tracking.notificationsAllowed(), std::nullopt);
    EXPECT_FALSE(tracking.isRunning()) << "creating the model starts nothing";
    // Defaults are answered on reading and not saved, so an empty store stays empty after the
    // model has been built and queried.
    EXPECT_TRUE(defaults->writes.empty());
}

TEST_F(TrackingSettings, TheStoredIntervalReadsAsSixTwelveOrTwentyFourHours) {
    struct Case {
        QVariant stored;
        Interval expected;
    };
    // Here 6 and 24 select their intervals, and the text "24" is converted to the number. A number
    // outside the set (7), text that is no number, a boolean and an absent key all fall back to
    // twelve hours.
    const Case cases[] = {{6, Interval::sixHours},
                          {24, Interval::daily},
                          {12, Interval::twelveHours},
                          {7, Interval::twelveHours},
                          {QStringLiteral("24"), Interval::daily},
                          {QStringLiteral("six"), Interval::twelveHours},
                          {true, Interval::twelveHours},
                          {QVariant(), Interval::twelveHours}};
    for (const Case& c : cases) {
        // An invalid QVariant means an absent key. Removing it matters because the store is shared
        // by the cases: otherwise the last case would read the boolean left by the one before and
        // pass without testing absence.
        if (c.stored.isValid())
            defaults->setValue(TrackingModel::intervalKey, c.stored);
        else
            defaults->remove(TrackingModel::intervalKey);
        EXPECT_EQ(make().interval(), c.expected) << c.stored.toString().toStdString();
    }
    // The results are in seconds: 6 × 3600 = 21,600, 12 × 3600 = 43,200 and 24 × 3600 = 86,400.
    EXPECT_EQ(TrackingModel::dueAfter(Interval::sixHours), 21'600);
    EXPECT_EQ(TrackingModel::dueAfter(Interval::twelveHours), 43'200);
    EXPECT_EQ(TrackingModel::dueAfter(Interval::daily), 86'400);
}

TEST_F(TrackingSettings, StoredFoldersAreKeptInOrderOnceAndAnEmptyListStaysEmpty) {
    struct Case {
        const char* name;
        QVariant stored;
        RawPath defaultFolder;
        std::vector<RawPath> expected;
    };
    // The second mention of projects is dropped and the stored order is kept, not sorted. A
    // readable empty list counts as a choice and gives no folders, whereas an unreadable or absent
    // value gives the default. With an empty default path the result is an empty list, not a list
    // holding an empty path.
    const Case cases[] = {
        {"a list", folderList({projects, documents, projects}), home, {projects, documents}},
        {"an empty list", folderList({}), home, {}},
        {"not a list of paths", QByteArray("[\"/home\"]"), home, {home}},
        {"text", QStringLiteral("/home/tester"), home, {home}},
        {"absent", QVariant(), home, {home}},
        {"absent, without a default", QVariant(), RawPath(), {}},
    };
    for (const Case& c : cases) {
        if (c.stored.isValid())
            defaults->setValue(TrackingModel::foldersKey, c.stored);
        else
            defaults->remove(TrackingModel::foldersKey);
        EXPECT_EQ(make(c.defaultFolder).folders(), c.expected) << c.name;
    }
}

TEST_F(TrackingSettings, EveryAssignmentWritesItsKeyAndSwitchingOnStartsOnce) {
    TrackingModel& tracking = make();
    // Repeated on purpose: the setter writes even when the value is unchanged, so the log below
    // holds the key twice.
    tracking.setInterval(Interval::sixHours);
    tracking.setInterval(Interval::sixHours);
    tracking.setShowMenuBarExtra(true);
    tracking.setEnabled(true);
    tracking.setEnabled(true);
    EXPECT_EQ(defaults->writes, (std::vector<QString>{TrackingModel::intervalKey, TrackingModel::intervalKey,
                                                      TrackingModel::showMenuBarExtraKey,
                                                      TrackingModel::enabledKey, TrackingModel::enabledKey}));
    // The interval is stored as its number of hours.
    EXPECT_EQ(defaults->value(TrackingModel::intervalKey), 6);
    EXPECT_EQ(defaults->boolean(TrackingModel::enabledKey), true);
    EXPECT_EQ(events->made, 1) << "a second start while the watcher runs does nothing";

    tracking.setEnabled(false);
    EXPECT_FALSE(tracking.isRunning());
    EXPECT_EQ(events->stops, 1);
    EXPECT_EQ(make().interval(), Interval::sixHours) << "read back by the next model";
}

TEST_F(TrackingSettings, AFolderAlreadyTrackedWritesNothingAndARemovalAlwaysRewritesAndRestarts) {
    TrackingModel& tracking = running();
    // Setting up the running model may write too; clearing the log leaves only what the calls
    // below cause.
    defaults->writes.clear();

    tracking.addFolder(home);
    EXPECT_TRUE(defaults->writes.empty());
    EXPECT_EQ(events->made, 1);

    // This folder isn't in the list, yet the key is rewritten and the watcher made anew, taking
    // the count from 1 to 2.
    tracking.removeFolder(projects);
    EXPECT_EQ(defaults->writes, std::vector<QString>{TrackingModel::foldersKey});
    EXPECT_EQ(events->made, 2) << "restarted although nothing was removed";

    // A new folder goes to the end of the list, and the store, the new watcher and the ledger must
    // all get the same roots in the same order.
    tracking.addFolder(projects);
    EXPECT_EQ(tracking.folders(), (std::vector<RawPath>{home, projects}));
    EXPECT_EQ(events->roots.back(), (std::vector<RawPath>{home, projects}));
    EXPECT_EQ(tracking.ledger().roots(), (std::vector<RawPath>{home, projects})) << "a fresh ledger";
    EXPECT_EQ(make().folders(), (std::vector<RawPath>{home, projects}));
}

TEST_F(TrackingSettings, ThePermissionIsAskedWhenAlertsGoOnAndAtEveryStart) {
    notifications->allowedCall.answer = true;
    TrackingModel& tracking = make();
    tracking.setLowSpaceAlerts(false);
    EXPECT_EQ(notifications->allowedCall.calls, 0) << "switching off never asks";
    tracking.setLowSpaceAlerts(true);
    tracking.setLowSpaceAlerts(true);
    EXPECT_EQ(notifications->allowedCall.calls, 1) << "only the change from off to on asks";
    EXPECT_EQ(tracking.notificationsAllowed(), true);
    EXPECT_EQ(defaults->boolean(TrackingModel::lowSpaceAlertsKey), true);

    // Alerts are still on here, so starting asks a second time, and the new answer replaces the
    // remembered one.
    notifications->allowedCall.answer = false;
    tracking.setEnabled(true);
    EXPECT_EQ(notifications->allowedCall.calls, 2);
    EXPECT_EQ(tracking.notificationsAllowed(), false);
}

TEST_F(TrackingSettings, TheLoginItemIsChangedAndReadBack) {
    TrackingModel& tracking = make();
    tracking.setLaunchAtLogin(true);
    EXPECT_EQ(tracking.launchAtLoginStatus(), TrackingModelInterface::LaunchAtLoginStatus::enabled);
    EXPECT_EQ(tracking.launchAtLoginProblem(), std::nullopt);

    // With a refusal set the change fails: the status stays at what is really registered, not at
    // what was requested, and the reason is appended to the problem text.
    loginItem->refusal = QStringLiteral("the folder is read-only");
    tracking.setLaunchAtLogin(false);
    EXPECT_EQ(tracking.launchAtLoginStatus(), TrackingModelInterface::LaunchAtLoginStatus::enabled)
        << "what the desktop will read";
    EXPECT_EQ(tracking.launchAtLoginProblem(),
              QStringLiteral("Could not change the autostart entry: the folder is read-only"));

    // A change that succeeds also clears the problem left by the failed one.
    loginItem->refusal.reset();
    tracking.setLaunchAtLogin(false);
    EXPECT_EQ(tracking.launchAtLoginStatus(), TrackingModelInterface::LaunchAtLoginStatus::notRegistered);
    EXPECT_EQ(tracking.launchAtLoginProblem(), std::nullopt);
    // The refused request is recorded as well, hence two entries of false.
    EXPECT_EQ(loginItem->asked, (std::vector<bool>{true, false, false}));
}

TEST(TrackingLastRun, TheJsonFormLeavesOutAbsentFiguresAndNeedsItsFourKeys) {
    // The fractions .5 and .25 are exact in binary, so the comparisons after the round trip can
    // demand equality.
    TrackingLastRun run{Date::fromSecondsSinceReferenceDate(800'000'000.5),
                        12.25,
                        4'321,
                        std::nullopt,
                        50'000,
                        TrackingLastRun::partial};
    std::string encoded = encodeJson(run);
    Json form = Json::parse(encoded);
    EXPECT_EQ(form["finishedAt"], 800'000'000.5);
    EXPECT_EQ(form["state"], "partial");
    EXPECT_FALSE(form.contains("peakFootprint"));
    EXPECT_EQ(form["footprintBefore"], 50'000);
    EXPECT_EQ(decodeJson<TrackingLastRun>(encoded), run);

    // A missing required key fails the whole decoding instead of yielding a partly filled record.
    // The footprint figures may be absent, as the next input shows.
    form.erase("state");
    EXPECT_FALSE(decodeJson<TrackingLastRun>(form.dump()));
    EXPECT_EQ(decodeJson<TrackingLastRun>(
                  R"({"finishedAt": 1, "seconds": 2, "files": 3, "state": "completed", "other": true})")
                  ->files,
              3)
        << "other keys are ignored";
}

TEST_F(TrackingSettings, TheLastRunAndLastRescanAreRestoredWhenTheyRead) {
    TrackingLastRun run{
        Date::fromSecondsSinceReferenceDate(800'000'000), 3, 7, 9, std::nullopt, TrackingLastRun::completed};
    defaults->setValue(TrackingModel::lastRunKey, QByteArray::fromStdString(encodeJson(run)));
    // The rescan time is stored as a native date counted from 1970, unlike the run, whose JSON
    // counts seconds from the reference date.
    defaults->setValue(TrackingModel::lastRescanKey, QDateTime::fromSecsSinceEpoch(1'700'000'000, Qt::UTC));
    TrackingModel& tracking = make();
    EXPECT_EQ(tracking.lastRun(), run);
    EXPECT_EQ(tracking.lastRescanAt(), Date::fromSecondsSince1970(1'700'000'000));

    // This record lacks its state, so the model reports no last run at all; text that is no date
    // likewise gives no last rescan.
    defaults->setValue(TrackingModel::lastRunKey,
                       QByteArray(R"({"finishedAt": 1, "seconds": 2, "files": 3})"));
    defaults->setValue(TrackingModel::lastRescanKey, QStringLiteral("yesterday"));
    EXPECT_EQ(make().lastRun(), std::nullopt);
    EXPECT_EQ(model->lastRescanAt(), std::nullopt);
}

TEST(TrackingAreaNames, TheDeepestTrackedFolderNamesThePath) {
    std::vector<RawPath> roots{RawPath("/Users/a"), RawPath("/Users/a/Work")};
    // Both roots contain this path; the deeper one wins, so the name starts at Work and not at "a
    // › Work".
    EXPECT_EQ(TrackingModel::relative(RawPath("/Users/a/Work/x/y"), roots), QStringLiteral("Work › x › y"));
    EXPECT_EQ(TrackingModel::relative(RawPath("/Users/a/Documents"), roots), QStringLiteral("a › Documents"));
    EXPECT_EQ(TrackingModel::relative(RawPath("/Users/a/Work"), roots), QStringLiteral("Work"));
    // Roots match by whole path components: /Users/ab merely shares leading characters with
    // /Users/a, so no root applies and the full path is returned.
    EXPECT_EQ(TrackingModel::relative(RawPath("/Users/ab/x"), roots), QStringLiteral("/Users/ab/x"));
    // A control byte is shown as a visible escape, four characters of text, instead of reaching
    // the display raw.
    EXPECT_EQ(TrackingModel::relative(RawPath("/Users/a/b\x01"), roots), QStringLiteral("a › b\\x01"));
}

} // namespace
} // namespace brevanto
