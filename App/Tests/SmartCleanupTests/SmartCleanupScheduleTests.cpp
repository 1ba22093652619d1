// Automatic cleanup on the fake clock: when the checks come, the guards that skip a
// check silently, what postpones a due run, and each outcome of a real run in the
// temporary home with its status text, last run and follow-up.

#include "SmartCleanupHome.h"
#include "TestSupport/Programs.h"

#include <QSignalSpy>
#include <mutex>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <unistd.h>

namespace brevanto {
namespace {

using test::SmartCleanupHome;

/// A home with the schedule switched on and a pip cache file two days old.
struct ScheduleHome : SmartCleanupHome {
    // The base's members are built before this initializer runs, so the temporary home already
    // exists when the file is written. At 48 hours it is past the one day a run requires, and its
    // 5,000 bytes are enough for the reported size to come out in KB.
    std::string wheel = aged(".cache/pip/old.whl", 48, std::string(5'000, 'x'));

    // Stores the switch before the model is made, so the model finds the schedule on from the
    // start. Call it before checked(), which goes through the model made here.
    SmartCleanupModel& on(bool safeMode = false) {
        preferences->setValue(SmartCleanupModel::scheduleEnabledKey, true);
        return makeSmart(safeMode);
    }
    /// Runs one check now and waits for it.
    bool checked() { return test::settle(smart->runScheduleIfDue(clock->now())); }
};

TEST(SmartCleanupSchedule, TheFirstCheckComesAfterTheLaunchKeysSecondsThenEvery900AfterACheckEnds) {
    // An absent, zero or negative key falls back to 60 seconds; a positive one, here 5, is used as
    // it stands.
    struct Case {
        std::optional<long long> key;
        double first;
    } cases[] = {{std::nullopt, 60}, {0, 60}, {-3, 60}, {5, 5}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key ? std::to_string(*c.key) : "absent");
        ScheduleHome home;
        home.services.firstCheck = c.key;
        // A postponed run leaves no last run behind, so the next check is due again and reads the
        // conditions again. That lets the number of reads stand for the number of checks.
        home.power->readCall.answer.powerSaver = true; // each check reads, then postpones
        SmartCleanupModel& model = home.on();
        model.startScheduler();
        // A second timer would show below as an extra read or as a pending count of 2.
        model.startScheduler(); // once only
        // Stops one second short of the first check: at 59 for the fallback, at 4 for the key 5.
        // The single second that follows must then bring it.
        home.clock->advance(c.first - 1);
        EXPECT_EQ(home.power->readCall.calls, 0);
        home.clock->advance(1);
        ASSERT_TRUE(test::eventually([&] { return home.power->readCall.calls == 1; }));
        // The next timer is set only when the check has ended. Advancing the clock before it is
        // pending would use up seconds that the 900 should count.
        ASSERT_TRUE(test::eventually([&] { return home.clock->pendingCount() == 1; }));
        home.clock->advance(899);
        // Gives a check that came too early the chance to run before the reads are counted.
        QCoreApplication::processEvents();
        EXPECT_EQ(home.power->readCall.calls, 1);
        home.clock->advance(1);
        ASSERT_TRUE(test::eventually([&] { return home.power->readCall.calls == 2; }));
    }
    // A check held while the conditions are read: the next one counts from its end.
    ScheduleHome home;
    // The read stays unanswered until release(), which keeps the first check open while the clock
    // moves on.
    home.power->readCall.holds = true;
    SmartCleanupModel& model = home.on();
    model.startScheduler();
    home.clock->advance(60);
    ASSERT_EQ(home.power->readCall.calls, 1);
    // More than two whole spans of 900 seconds pass inside the open check, so a timer counting
    // from its start would have fired by now.
    home.clock->advance(2'000);
    EXPECT_EQ(home.power->readCall.calls, 1) << "no check overlaps";
    // Set before the release, so that the held check ends as postponed and the one after it is
    // still due.
    home.power->readCall.answer.hot = true;
    home.power->readCall.release();
    // The check began at 60 and ends at 2,060 on the fake clock. The next one is therefore
    // expected at 2,960, not at 960.
    ASSERT_TRUE(test::eventually([&] { return home.clock->pendingCount() == 1; }));
    home.clock->advance(900);
    ASSERT_TRUE(test::eventually([&] { return home.power->readCall.calls == 2; }));
}

TEST(SmartCleanupSchedule, ACheckThatIsOffBlockedBusyOrNotDueChangesNothing) {
    struct Case {
        const char* what;
        bool safeMode;
        // Runs after on(), because the arrangements work on the finished model.
        std::function<void(ScheduleHome&)> arrange;
    } cases[] = {
        {"switched off", false, [](ScheduleHome& h) { h.smart->setScheduleEnabled(false); }},
        {"safe mode", true, [](ScheduleHome&) {}},
        {"every eligible rule off", false,
         [](ScheduleHome& h) {
             // Turns off just the rules a scheduled run may use. The rest of the catalogue stays
             // on and still must not make a run possible.
             std::set<std::string> off;
             for (const CleanupRule& rule : ScheduledCleanup::eligibleRules(h.smart->rules(), {}))
                 off.insert(rule.id);
             h.smart->setDisabledRules(off);
         }},
        {"not due", false,
         [](ScheduleHome& h) { h.smart->setLastScheduledRun(h.clock->now().adding(-3'600)); }},
        {"a cleanup is being planned", false,
         [](ScheduleHome& h) {
             // The request list is empty because the plan's content does not matter: the model
             // counts as planning from this call until the pool delivers. The check has to follow
             // directly, while that is still so.
             h.model->review("held", CleanupRequestList(std::vector<CleanupRequest>{}), {}, {}, false);
             ASSERT_TRUE(h.model->isPlanning()) << "the plan is made on the pool";
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ScheduleHome home;
        SmartCleanupModel& model = home.on(c.safeMode);
        c.arrange(home);
        // Taken after the arrangement, since the "not due" case sets a last run of its own, one
        // hour back.
        const std::optional<Date> lastRun = model.lastScheduledRun();
        EXPECT_TRUE(home.checked());
        // The guards come before the power conditions, so a skipped check does not even read them.
        // It also leaves the status unset, where a postponement would write one.
        EXPECT_EQ(home.power->readCall.calls, 0);
        EXPECT_FALSE(model.scheduleStatus());
        EXPECT_EQ(model.lastScheduledRun(), lastRun);
        EXPECT_TRUE(test::exists(home.wheel));
    }
}

TEST(SmartCleanupSchedule, TheBlockerAndTheNextRunFollowTheSwitchesAtOnce) {
    ScheduleHome home;
    // Starts in safe mode with the schedule on: the switch alone gives no next run while something
    // blocks it.
    SmartCleanupModel& model = home.on(true);
    EXPECT_EQ(model.scheduleBlocker(), QStringLiteral("Moving items to the Trash is off (safe mode)."));
    EXPECT_FALSE(model.nextScheduledRun());
    home.model->setEnabled(true);
    EXPECT_FALSE(model.scheduleBlocker());
    EXPECT_EQ(model.nextScheduledRun(), home.clock->now()) << "never run: due now";
    const Date last = home.clock->now().adding(-3'600);
    model.setLastScheduledRun(last);
    // The interval is weekly unless chosen otherwise: 604,800 seconds are 7 days. With a last run
    // one hour ago, the next is due in 6 days and 23 hours.
    EXPECT_EQ(model.nextScheduledRun(), last.adding(604'800));
    model.setScheduleInterval(ScheduledCleanup::Interval::daily);
    // Changing the interval counts again from the same last run: 86,400 seconds after it, which is
    // 23 hours from now.
    EXPECT_EQ(model.nextScheduledRun(), last.adding(86'400));
    // A last run in the future is due.
    model.setLastScheduledRun(home.clock->now().adding(86'400 * 3));
    // Adding the daily interval to a last run 3 days ahead would mean waiting 4 days. Treating it
    // as due keeps a clock that was set back from stalling the schedule.
    EXPECT_TRUE(
        ScheduledCleanup::isDue(model.lastScheduledRun(), model.scheduleInterval(), home.clock->now()));
    std::set<std::string> off;
    for (const CleanupRule& rule : ScheduledCleanup::eligibleRules(model.rules(), {}))
        off.insert(rule.id);
    model.setDisabledRules(off);
    EXPECT_EQ(model.scheduleBlocker(), QStringLiteral("Every rule it may use is turned off."));
    EXPECT_FALSE(model.nextScheduledRun());
    // The rules come back on first, so that the switch alone accounts for the missing next run
    // below.
    model.setDisabledRules({});
    model.setScheduleEnabled(false);
    EXPECT_FALSE(model.nextScheduledRun());
}

TEST(SmartCleanupSchedule, PowerSaverModeOrHeatPostponesAndTheNextCheckTriesAgain) {
    // Running on battery does not postpone by itself; only power-saver mode and heat do.
    struct Case {
        PowerReading reading;
        bool runs;
    } cases[] = {
        {{.powerSaver = true}, false}, {{.hot = true}, false}, {{.onBattery = true}, true}, {{}, true}};
    for (const Case& c : cases) {
        ScheduleHome home;
        home.power->readCall.answer = c.reading;
        SmartCleanupModel& model = home.on();
        ASSERT_TRUE(home.checked());
        ASSERT_TRUE(model.scheduleStatus());
        SCOPED_TRACE(model.scheduleStatus()->toStdString());
        if (c.runs) {
            EXPECT_TRUE(model.scheduleStatus()->startsWith("Last run moved 1 item"));
            // A run that took place records its time, while a postponed one records none and so
            // stays due at the next check.
            EXPECT_EQ(model.lastScheduledRun(), home.clock->now());
        } else {
            EXPECT_EQ(model.scheduleStatus(),
                      QStringLiteral("Postponed: the computer is in power-saver mode or running hot."));
            EXPECT_FALSE(model.lastScheduledRun());
            EXPECT_TRUE(test::exists(home.wheel));
            // Postponing happens before a job begins, so the journal has no file for it.
            EXPECT_TRUE(home.jobFiles().empty());
        }
    }
}

TEST(SmartCleanupSchedule, ARunMovesWhatRestedForADayReportsItInDecimalAndDetectsAfterwards) {
    ScheduleHome home;
    // Two hours old, in the same cache folder as the wheel: only its age keeps it out of the run.
    const std::string young = home.aged(".cache/pip/young.whl", 2);
    const std::string own = home.file("Downloads/own.bin");
    // The status text must stay decimal even when the user has chosen binary units.
    home.preferences->setValue("UnitStyle", "binary");
    SmartCleanupModel& model = home.on();
    // A review waiting for confirmation does not hold the run back.
    home.reviewed({own});
    ASSERT_EQ(home.model->sessionStage(), CleanupModelInterface::Stage::reviewing);
    QSignalSpy schedule(&model, &SmartCleanupModel::scheduleChanged);
    // Sampled at each signal, because the run is over and the flag is false again by the time
    // checked() returns.
    std::vector<bool> active;
    QObject::connect(&model, &SmartCleanupModel::scheduleChanged,
                     [&] { active.push_back(model.isScheduledRunActive()); });
    ASSERT_TRUE(home.checked());

    ASSERT_TRUE(model.scheduleStatus());
    const CleanupReceipt& receipt = home.model->receipts().at(0);
    // Built from the receipt's own byte count, so the status is compared with what was really
    // moved and not with a fixed number.
    const QString size =
        QString::fromStdString(ByteFormatting::string(receipt.bytesMovedToTrash(), ByteUnitStyle::decimal));
    EXPECT_EQ(model.scheduleStatus(), "Last run moved 1 item (" + size + ") to the Trash.");
    EXPECT_TRUE(size.endsWith(" KB")) << size.toStdString();
    EXPECT_EQ(model.lastScheduledRun(), home.clock->now());
    // Compared in whole seconds: the cast drops any fraction the clock's time may have.
    EXPECT_EQ(home.preferences->value(SmartCleanupModel::lastScheduledRunKey).toDateTime().toSecsSinceEpoch(),
              static_cast<qint64>(home.clock->now().secondsSince1970));
    EXPECT_FALSE(model.isScheduledRunActive());
    EXPECT_NE(std::find(active.begin(), active.end(), true), active.end()) << "active while it ran";
    EXPECT_FALSE(test::exists(home.wheel));
    EXPECT_TRUE(test::exists(young));
    EXPECT_TRUE(receipt.isScheduled);
    EXPECT_EQ(receipt.plan.title, "Scheduled cleanup");

    // The journal's first line says scheduled; the Trash lists the file.
    const std::vector<std::string> jobs = home.jobFiles();
    ASSERT_EQ(jobs.size(), 1u);
    const std::string started = test::linesOf(jobs[0]).at(0);
    EXPECT_NE(started.find("\"started\""), std::string::npos) << started;
    EXPECT_NE(started.find("\"isScheduled\":true"), std::string::npos) << started;
    // The listing is optional: where none can be had, this part is passed over and the rest of the
    // test still counts.
    if (auto listed = home.trashList()) {
        EXPECT_TRUE(listed->contains(QString::fromStdString(home.wheel))) << listed->toStdString();
    }

    // The application model hears of it, and the page detects for the first time.
    ASSERT_EQ(home.finished.size(), 1u);
    EXPECT_TRUE(home.finished[0].isScheduled);
    EXPECT_TRUE(home.completed.empty()) << "no announcement of a cleanup nobody asked for";
    // The test hands the finished cleanup to the model itself, and the detection awaited next
    // follows from that.
    model.cleanupFinished(home.finished[0]);
    ASSERT_TRUE(test::eventually([&] { return model.detectedAt().has_value(); }));

    // Not due again for a week; nothing left old enough once it is.
    EXPECT_TRUE(home.checked());
    // Still one job file: the second check ended without starting a run.
    EXPECT_EQ(home.jobFiles().size(), 1u);
    home.clock->advance(604'800);
    ASSERT_TRUE(home.checked());
    EXPECT_EQ(model.scheduleStatus(), QStringLiteral("Last run found nothing old enough to move."));
    // A run that finds nothing still counts as a run, so the next one waits a full interval.
    EXPECT_EQ(model.lastScheduledRun(), home.clock->now());
}

TEST(SmartCleanupSchedule, DetectionAndTheRunWorkOnThreadsOfTheirOwnAtLoweredPriority) {
    ScheduleHome home;
    // The running applications are asked for on the working thread.
    std::mutex mutex;
    // Filled from the working threads and read here, hence the mutex around both. The hook is set
    // before on(), so the model is made with it.
    std::vector<std::pair<std::string, int>> askedOn;
    home.services.runningApps = [&]() -> std::optional<std::set<std::string>> {
        // The kernel writes at most 16 bytes for a thread's name, the closing zero included.
        char name[16] = {};
        ::prctl(PR_GET_NAME, name);
        errno = 0;
        // On Linux the nice value belongs to the thread, so asking with the thread's id gives this
        // thread's own value and not the main thread's.
        const int nice = ::getpriority(PRIO_PROCESS, static_cast<id_t>(::gettid()));
        std::lock_guard lock(mutex);
        askedOn.emplace_back(name, nice);
        return std::set<std::string>();
    };
    SmartCleanupModel& model = home.on();
    ASSERT_TRUE(home.checked());
    ASSERT_TRUE(test::settle(model.detect()));
    std::lock_guard lock(mutex);
    std::set<std::string> threads;
    for (const auto& [name, nice] : askedOn) {
        threads.insert(name);
        // A higher nice value means a lower priority.
        EXPECT_GE(nice, 10) << name;
    }
    // The set folds repeated questions from one thread together, and equality also shows that no
    // other thread asked, the main one included.
    EXPECT_EQ(threads, (std::set<std::string>{"brv-autoclean", "brv-detect"}));
}

TEST(SmartCleanupSchedule, AnotherCleanupHoldingTheJournalPostponesAndKeepsTheLastRun) {
    ScheduleHome home;
    // The folder has to exist before flock can create the lock file in it.
    home.tree.makeDirectory("home/.local/share/Brevanto/Cleanup", 0700);
    const std::string lock = home.journalFolder() + "/cleanup.lock";
    // With -n, flock gives up at once if it cannot have the lock, so "held" is printed only once
    // the lock is taken. The exec turns the shell into the sleep, which keeps the lock for up to
    // 60 seconds.
    test::RunningProgram holder({"/usr/bin/flock", "-n", lock, "/bin/sh", "-c", "echo held; exec sleep 60"});
    ASSERT_TRUE(holder.started());
    ASSERT_TRUE(holder.waitForOutput("held"));
    SmartCleanupModel& model = home.on();
    // Eight days back is more than the weekly interval, so the run is due and gets as far as the
    // lock.
    const Date before = home.clock->now().adding(-86'400 * 8);
    model.setLastScheduledRun(before);
    ASSERT_TRUE(home.checked());
    EXPECT_EQ(model.scheduleStatus(), QStringLiteral("Postponed: another cleanup was running."));
    // Unchanged, so the run is still due at the next check.
    EXPECT_EQ(model.lastScheduledRun(), before);
    EXPECT_TRUE(test::exists(home.wheel));
}

TEST(SmartCleanupSchedule, AFailedRunSaysWhyAndWaitsAFullInterval) {
    ScheduleHome home;
    // A journal folder that is a file: the job cannot be journalled.
    home.tree.makeDirectory("home/.local/share/Brevanto", 0700);
    home.tree.writeFile("home/.local/share/Brevanto/Cleanup", "not a folder");
    SmartCleanupModel& model = home.on();
    ASSERT_TRUE(home.checked());
    ASSERT_TRUE(model.scheduleStatus());
    EXPECT_TRUE(model.scheduleStatus()->startsWith("Last run did not finish: "))
        << model.scheduleStatus()->toStdString();
    // Unlike a postponement, a failure records its time. Otherwise the same failure would come
    // back with each check, every 900 seconds.
    EXPECT_EQ(model.lastScheduledRun(), home.clock->now());
    EXPECT_TRUE(test::exists(home.wheel));
}

} // namespace
} // namespace brevanto
