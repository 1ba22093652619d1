// The automatic-cleanup card of the Cleanup page over the page's model in a temporary
// home, on the model's fake clock: its two lines in each state of the schedule (off,
// running, paused and why, due soon or later), a status left from an earlier check, the
// card following the model without a redraw of its own, and its way to Settings.

#include "CleanupPageFixture.h"
#include "Design/DateFormatting.h"
#include "Design/StyledButton.h"
#include "SmartCleanup/ScheduleFooter.h"

#include <future>

namespace brevanto {
namespace {

// Checks the two lines of the automatic-cleanup card against the model that decides them.
// FooterHome builds the page's model and then the card over it; tests change the schedule through
// the model, or let a real check run, and read the card's texts without asking it to refresh.
// Times are measured from the fixture's clock, so a last run is set as an offset from now and the
// expected wait follows by subtraction. The detail line has an order: a blocker comes before a
// stored status, and a status before the standard text.
constexpr double day = 86'400;
constexpr double week = 604'800;

// The callback that would open Settings only raises a counter here, so a test can tell how often
// it was asked for without a window.
struct FooterHome : test::CleanupPageFixture {
    int settingsOpened = 0;
    std::unique_ptr<ScheduleFooter> footer;

    // The model has to be made first, because the card keeps working from it. Anything the model
    // takes from the services must be set before this call.
    ScheduleFooter& makeFooter(bool safeMode = false) {
        makeSmart(safeMode);
        footer = std::make_unique<ScheduleFooter>(*smart, [this] { ++settingsOpened; });
        return *footer;
    }
    // The card goes while the model it follows is still alive; the model belongs to the base and
    // is destroyed after this body.
    ~FooterHome() { footer.reset(); }

    // Adds the eligible rules to those already off and assigns the set once. Rules the schedule
    // may not use keep their state, so the pause comes from the eligible ones alone.
    void turnOffEveryEligibleRule() {
        std::set<std::string> off = smart->disabledRules();
        for (const CleanupRule& rule : ScheduledCleanup::eligibleRules(smart->rules(), {}))
            off.insert(rule.id);
        smart->setDisabledRules(off);
    }
};

const QString offDetail = QStringLiteral(
    "It can move app caches and logs to the Trash on a schedule. Developer files, downloads and models are "
    "never included.");
const QString onDetail =
    QStringLiteral("Only app caches and logs untouched for a day; recorded in Cleanup History.");

// `arrange` runs after the card has been built, so a matching text also proves that the card
// followed the change. Safe mode is a field of its own because the model needs it at creation.
TEST(ScheduleFooter, EachStateOfTheScheduleHasItsTitleAndDetail) {
    struct Case {
        const char* what;
        bool safeMode;
        std::function<void(FooterHome&)> arrange;
        QString title;
        QString detail;
    } cases[] = {
        {"off", false, [](FooterHome&) {}, QStringLiteral("Automatic cleanup is off"), offDetail},
        {"off in safe mode", true, [](FooterHome&) {}, QStringLiteral("Automatic cleanup is off"), offDetail},
        {"on in safe mode", true, [](FooterHome& h) { h.smart->setScheduleEnabled(true); },
         QStringLiteral("Automatic cleanup is paused"),
         QStringLiteral("Moving items to the Trash is off (safe mode).")},
        {"on with every rule it may use off", false,
         [](FooterHome& h) {
             h.smart->setScheduleEnabled(true);
             h.turnOffEveryEligibleRule();
         },
         QStringLiteral("Automatic cleanup is paused"),
         QStringLiteral("Every rule it may use is turned off.")},
        {"never run", false, [](FooterHome& h) { h.smart->setScheduleEnabled(true); },
         QStringLiteral("Automatic cleanup: weekly, next soon"), onDetail},
        {"run exactly one week ago", false,
         [](FooterHome& h) {
             h.smart->setScheduleEnabled(true);
             // The boundary: the next run falls exactly on now, and that already reads as soon.
             h.smart->setLastScheduledRun(h.clock->now().adding(-week));
         },
         QStringLiteral("Automatic cleanup: weekly, next soon"), onDetail},
        {"run a day ago, weekly", false,
         [](FooterHome& h) {
             h.smart->setScheduleEnabled(true);
             // Seven days less the one that has passed leaves 6.
             h.smart->setLastScheduledRun(h.clock->now().adding(-day));
         },
         QStringLiteral("Automatic cleanup: weekly, next in 6 days"), onDetail},
        {"run three hours ago, daily", false,
         [](FooterHome& h) {
             h.smart->setScheduleEnabled(true);
             h.smart->setScheduleInterval(ScheduledCleanup::Interval::daily);
             // 24 hours less 3 leaves 21.
             h.smart->setLastScheduledRun(h.clock->now().adding(-3 * 3'600));
         },
         QStringLiteral("Automatic cleanup: daily, next in 21 hours"), onDetail},
        {"overdue, daily", false,
         [](FooterHome& h) {
             h.smart->setScheduleEnabled(true);
             h.smart->setScheduleInterval(ScheduledCleanup::Interval::daily);
             // Due two days ago; the text stays at soon and does not count backwards.
             h.smart->setLastScheduledRun(h.clock->now().adding(-3 * day));
         },
         QStringLiteral("Automatic cleanup: daily, next soon"), onDetail},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FooterHome home;
        ScheduleFooter& footer = home.makeFooter(c.safeMode);
        c.arrange(home);
        // The card follows the model by itself.
        EXPECT_EQ(footer.titleText(), c.title);
        EXPECT_EQ(footer.detailText(), c.detail);
        // The static functions must give the same texts as the card when called with the same
        // model and time.
        EXPECT_EQ(ScheduleFooter::title(*home.smart, home.clock->now()), c.title);
        EXPECT_EQ(ScheduleFooter::detail(*home.smart), c.detail);
    }
    // Never run, the next run is the model's own now, which may lie a moment after the
    // time the card was drawn for: still soon.
    FooterHome home;
    home.makeFooter();
    home.smart->setScheduleEnabled(true);
    // Drawn for a quarter of a second before the model's now, the next run lies 0.25 seconds
    // ahead.
    EXPECT_EQ(ScheduleFooter::title(*home.smart, home.clock->now().adding(-0.25)),
              QStringLiteral("Automatic cleanup: weekly, next soon"));
}

TEST(ScheduleFooter, ARunningCheckSaysSoAndItsOutcomeStaysOnceTheScheduleIsOff) {
    FooterHome home;
    // One file, 48 hours old, is past the day a file must lie untouched, so the run has exactly
    // one item to move.
    home.aged(".cache/pip/old.whl", 48, std::string(5'000, 'x'));
    // The run asks for the running applications first; held there, it stays under way.
    std::promise<void> release;
    // The promise is declared after the home and so destroyed before it. If an assertion ends the
    // test early, the abandoned promise makes the future ready and the held run can go on.
    std::shared_future<void> released = release.get_future().share();
    // Set before makeFooter(), which hands the services to the model. The wait blocks the thread
    // of the run while this one checks the card. The empty set returned afterwards means that no
    // application is running.
    home.services.runningApps = [released] {
        released.wait();
        return std::optional<std::set<std::string>>(std::set<std::string>{});
    };
    ScheduleFooter& footer = home.makeFooter();
    home.smart->setScheduleEnabled(true);
    QFuture<void> check = home.smart->runScheduleIfDue(home.clock->now());
    ASSERT_TRUE(test::eventually([&] { return home.smart->isScheduledRunActive(); }));
    EXPECT_EQ(footer.titleText(), QStringLiteral("Automatic cleanup is running\u2026"));
    EXPECT_EQ(footer.detailText(), onDetail);
    // Must come before settle(), which would otherwise wait for a run that is itself waiting.
    release.set_value();
    ASSERT_TRUE(test::settle(check));
    ASSERT_TRUE(home.smart->scheduleStatus());
    EXPECT_TRUE(home.smart->scheduleStatus()->startsWith(QStringLiteral("Last run moved 1 item ")))
        << home.smart->scheduleStatus()->toStdString();
    EXPECT_EQ(footer.detailText(), *home.smart->scheduleStatus());
    // The fake clock has not moved, so the run counts as made now and the next is one week from
    // now.
    EXPECT_EQ(footer.titleText(),
              QStringLiteral("Automatic cleanup: weekly, next ") +
                  DateFormatting::relative(home.clock->now().adding(week), home.clock->now()));

    // Copied before the schedule is turned off, to compare the card with the text as it was then.
    const QString status = *home.smart->scheduleStatus();
    home.smart->setScheduleEnabled(false);
    EXPECT_EQ(footer.titleText(), QStringLiteral("Automatic cleanup is off"));
    EXPECT_EQ(footer.detailText(), status);
}

TEST(ScheduleFooter, APostponementIsTheDetailAndABlockerGoesBeforeIt) {
    FooterHome home;
    // Set before the check, which reads the power state and gives up because of it.
    home.power->readCall.answer.powerSaver = true;
    ScheduleFooter& footer = home.makeFooter();
    home.smart->setScheduleEnabled(true);
    ASSERT_TRUE(test::settle(home.smart->runScheduleIfDue(home.clock->now())));
    const QString postponed =
        QStringLiteral("Postponed: the computer is in power-saver mode or running hot.");
    EXPECT_EQ(footer.detailText(), postponed);
    // A postponed check does not count as a run, so the schedule is still due.
    EXPECT_EQ(footer.titleText(), QStringLiteral("Automatic cleanup: weekly, next soon"));
    // Switching cleanup off adds a blocker, which hides the postponement without erasing it: the
    // same text is back below once the schedule is off.
    home.smart->cleanup().setEnabled(false);
    EXPECT_EQ(footer.titleText(), QStringLiteral("Automatic cleanup is paused"));
    EXPECT_EQ(footer.detailText(), QStringLiteral("Moving items to the Trash is off (safe mode)."));
    home.smart->setScheduleEnabled(false);
    EXPECT_EQ(footer.titleText(), QStringLiteral("Automatic cleanup is off"));
    EXPECT_EQ(footer.detailText(), postponed) << "no blocker while off";
}

TEST(ScheduleFooter, SettingsOpensTheWindowWithoutChoosingATab) {
    FooterHome home;
    ScheduleFooter& footer = home.makeFooter();
    EXPECT_EQ(footer.settingsButton().text(), QStringLiteral("Settings\u2026"));
    // Read before the click, so that the last check compares against whatever tab was chosen, not
    // an assumed one.
    const SettingsTab tab = home.app->settingsTab();
    QTest::mouseClick(&footer.settingsButton(), Qt::LeftButton);
    EXPECT_EQ(home.settingsOpened, 1);
    EXPECT_EQ(home.app->settingsTab(), tab);
}

} // namespace
} // namespace brevanto
