// The Cleanup page's model: its preferences as stored and read back by another process,
// the rules it loads, detection over a temporary home, staging and ticking, the totals
// (each path once), the review it opens and what a finished cleanup changes.

#include "CleanupEngine/CleanupRuleSet.h"
#include "Model/IniPreferences.h"
#include "SmartCleanupHome.h"

#include <QFile>
#include <QSignalSpy>
#include <map>

namespace brevanto {
namespace {

using test::SmartCleanupHome;

// Tests the page's model from its stored settings through detection and ticking to the receipt of
// a finished cleanup. Tests write files of a chosen age into a temporary home, make the model over
// it and wait for its asynchronous work before they look. Two sources feed one set of ticked
// paths: findings from a detection and items the user staged. The totals and the plan are both
// worked out from that set, with a path in both sources taken once and a path below a ticked
// folder left to the folder.
constexpr double hours = 3'600;

// MARK: Preferences

TEST(SmartCleanupPreferences, StoredValuesAreReadAsTheirTypesAndTheRestFallsBack) {
    // The same moment as the `Date` expected by the "everything stored" case, written here in the
    // type the store holds.
    const QDateTime stored = QDateTime::fromSecsSinceEpoch(1'700'000'000, Qt::UTC);
    // A value of the wrong type or an unknown word must give the default and not an error.
    // `lastRun` serves twice: it is the value the model should report, and its presence tells
    // whether the key may still be in the store afterwards.
    struct Case {
        const char* what;
        std::vector<std::pair<QString, QVariant>> values;
        std::set<std::string> disabled;
        bool enabled;
        ScheduledCleanup::Interval interval;
        std::optional<Date> lastRun;
    } cases[] = {
        {"nothing stored", {}, {}, false, ScheduledCleanup::Interval::weekly, std::nullopt},
        {"everything stored",
         {{"CleanupDisabledRules", QStringList{"pip-cache", "go-build-cache"}},
          {"CleanupScheduleEnabled", true},
          {"CleanupScheduleInterval", "daily"},
          {"CleanupScheduleLastRun", stored}},
         {"go-build-cache", "pip-cache"},
         true,
         ScheduledCleanup::Interval::daily,
         Date::fromSecondsSince1970(1'700'000'000)},
        {"daily in capitals",
         {{"CleanupScheduleInterval", "Daily"}},
         {},
         false,
         ScheduledCleanup::Interval::weekly,
         std::nullopt},
        {"an empty interval",
         {{"CleanupScheduleInterval", ""}},
         {},
         false,
         ScheduledCleanup::Interval::weekly,
         std::nullopt},
        {"a number for the interval",
         {{"CleanupScheduleInterval", 1}},
         {},
         false,
         ScheduledCleanup::Interval::weekly,
         std::nullopt},
        {"weekly",
         {{"CleanupScheduleInterval", "weekly"}},
         {},
         false,
         ScheduledCleanup::Interval::weekly,
         std::nullopt},
        {"a text for the last run",
         {{"CleanupScheduleLastRun", "yesterday"}},
         {},
         false,
         ScheduledCleanup::Interval::weekly,
         std::nullopt},
        {"a number for the disabled rules",
         {{"CleanupDisabledRules", 3}},
         {},
         false,
         ScheduledCleanup::Interval::weekly,
         std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SmartCleanupHome home;
        for (const auto& [key, value] : c.values)
            home.preferences->setValue(key, value);
        // The model reads the store when it is made, so the values have to be in place before this
        // line.
        SmartCleanupModel& model = home.makeSmart();
        EXPECT_EQ(model.disabledRules(), c.disabled);
        EXPECT_EQ(model.isScheduleEnabled(), c.enabled);
        EXPECT_EQ(model.scheduleInterval(), c.interval);
        EXPECT_EQ(model.lastScheduledRun(), c.lastRun);
        // Status, detection and staged items are not among the stored settings; a new model starts
        // without them.
        EXPECT_FALSE(model.scheduleStatus());
        EXPECT_FALSE(model.isScheduledRunActive());
        EXPECT_FALSE(model.detectedAt());
        EXPECT_TRUE(model.staged().empty());
        // A last run that is no date is gone from the store after start-up.
        EXPECT_EQ(home.preferences->contains("CleanupScheduleLastRun"), c.lastRun.has_value());
    }
}

TEST(SmartCleanupPreferences, EachSettingIsWrittenAtOnceAndAnotherProcessReadsItFromTheFile) {
    test::TempTree tree;
    const RawPath file(tree.path("config/Brevanto/Brevanto.ini"));
    SmartCleanupHome home;
    {
        // The store and the first model end with this block, so what the second model knows can
        // come only from the file.
        auto ini = std::make_shared<IniPreferences>(file);
        // Makes the cleanup model alone. makeSmart() would build the page's model over the home's
        // own preferences and not over this file.
        home.make();
        SmartCleanupServices services;
        services.work = home.work.get();
        services.clock = home.clock;
        SmartCleanupModel model(*home.model, ini, services);
        // Without rules the rest would mean little, so the test stops here and prints the reason
        // loading gave.
        ASSERT_FALSE(model.rules().empty()) << model.rulesProblem().value_or("").toStdString();
        // One rule: an INI file keeps a one-item list in a form of its own.
        model.setDisabledRules({"pip-cache"});
        model.setScheduleEnabled(true);
        model.setScheduleInterval(ScheduledCleanup::Interval::daily);
        // The half second is there to show that the fraction survives the trip through the file.
        model.setLastScheduledRun(Date::fromSecondsSince1970(1'700'000'123.5));
        EXPECT_EQ(ini->value("CleanupScheduleInterval"), QVariant("daily"));
    }
    // Another process parses the file afresh: a copy that this process's settings cache
    // has never seen.
    const std::string copy = tree.path("config/Brevanto/copy.ini");
    // An assertion, because a missing copy would read as an empty store and fail below as a
    // confusing set of defaults.
    ASSERT_TRUE(QFile::copy(QString::fromStdString(file.bytes()), QString::fromStdString(copy)));
    auto reread = std::make_shared<IniPreferences>(RawPath(copy));
    SmartCleanupServices services;
    services.work = home.work.get();
    services.clock = home.clock;
    // Uses the same cleanup model as before; the preference store is the only thing that has
    // changed.
    SmartCleanupModel model(*home.model, reread, services);
    EXPECT_EQ(model.disabledRules(), std::set<std::string>{"pip-cache"});
    EXPECT_TRUE(model.isScheduleEnabled());
    EXPECT_EQ(model.scheduleInterval(), ScheduledCleanup::Interval::daily);
    EXPECT_EQ(model.lastScheduledRun(), Date::fromSecondsSince1970(1'700'000'123.5));

    // Sorted, written at every assignment; absent removes the key.
    model.setDisabledRules({"b", "a", "c"});
    EXPECT_EQ(reread->value("CleanupDisabledRules").toStringList(), (QStringList{"a", "b", "c"}));
    model.setLastScheduledRun(std::nullopt);
    EXPECT_FALSE(reread->contains("CleanupScheduleLastRun"));
    // Weekly is also the fallback for a missing key, yet it is written out like any other choice.
    model.setScheduleInterval(ScheduledCleanup::Interval::weekly);
    EXPECT_EQ(reread->value("CleanupScheduleInterval"), QVariant("weekly"));
}

// Turns off one rule and expects exactly one fewer among the enabled ones, then tries the
// application lookup with names it must refuse and the list of running ones with a name known to
// be there.
TEST(SmartCleanupPreferences, TheRulesAreTheShippedCatalogueAndTheTwoLookupsKeepTheirGuards) {
    SmartCleanupHome home;
    SmartCleanupModel& model = home.makeSmart();
    EXPECT_FALSE(model.rulesProblem());
    EXPECT_EQ(model.rules(), *CleanupRuleSet::bundled());
    model.setDisabledRules({"pip-cache"});
    for (const CleanupRule& rule : model.enabledRules())
        EXPECT_NE(rule.id, "pip-cache");
    EXPECT_EQ(model.enabledRules().size() + 1, model.rules().size());

    // An empty name, one without a dot, one that starts with a dot, and a well-formed one that
    // belongs to nothing installed: each has to give no path.
    for (const char* name : {"", "go", ".hidden", "com.example.NotInstalledAnywhere"})
        EXPECT_FALSE(SmartCleanupModel::applicationPath(name)) << name;
    // This test runs: its own executable's name is among the running ones.
    const std::set<std::string> running = SmartCleanupModel::runningBundleIDs();
    // The set holds folded names, so a name must go through the same fold before it is looked up.
    EXPECT_TRUE(running.contains(ProtectedPathPolicy::fold("SmartCleanupTests"))) << running.size();
}

// MARK: Detection and selection

TEST(SmartCleanupSelection, ADetectionTicksPreselectedFindingsAndStagedItemsAndNothingElse) {
    SmartCleanupHome home;
    // Two days old, so that the pip cache rule reports it.
    const std::string wheel = home.aged(".cache/pip/old.whl", 48, std::string(10'000, 'x'));
    SmartCleanupModel& model = home.makeSmart();
    // No rule reports this file; it enters the list only because it is staged.
    const std::string own = home.file("Downloads/big.iso");
    // Staging also ticks the item, which is why it is among the selected paths after the
    // detection.
    model.stage({{RawPath(own), 4'096}});
    model.toggle(RawPath(wheel)); // ticked before the detection: the detection decides
    QSignalSpy results(&model.summary(), &CleanupSummarySource::changed);
    ASSERT_TRUE(home.detected());
    // At least one signal: the test needs the summary to announce the results, not a certain
    // number of announcements.
    EXPECT_GE(results.count(), 1);
    const CleanupRuleResult* pip = home.result("pip-cache");
    ASSERT_NE(pip, nullptr);
    ASSERT_EQ(pip->findings.size(), 1u);
    EXPECT_EQ(pip->findings[0].path, RawPath(wheel));
    EXPECT_TRUE(pip->rule.preselected);
    // The wheel is ticked because its rule is preselected, and the other file because it is
    // staged. The earlier toggle does not count: had it been combined with the preselection, the
    // wheel would have ended up unticked.
    EXPECT_EQ(model.selected(), (std::set<RawPath>{RawPath(own), RawPath(wheel)}));
    EXPECT_EQ(model.ruleSelection(*pip), std::optional<bool>(true));
    EXPECT_TRUE(model.freeBytes().has_value());
    EXPECT_EQ(model.summary().detectedAt(), model.detectedAt());
    EXPECT_EQ(model.summary().stagedCount(), 1);
    EXPECT_EQ(model.summary().results(CleanupRule::Group::safeToClear),
              model.results(CleanupRule::Group::safeToClear));
    // A group lists just the rules that found something.
    for (const CleanupRuleResult& result : model.results(CleanupRule::Group::safeToClear))
        EXPECT_FALSE(result.findings.empty()) << result.rule.id;
    // The pip rule is the only one with bytes in this group in the temporary home, so the group's
    // total equals its figure.
    EXPECT_EQ(model.total(CleanupRule::Group::safeToClear).first, pip->allocatedBytes());

    // Unticks the findings of this rule and leaves the staged file's tick alone.
    model.setRule(*pip, false);
    EXPECT_EQ(model.ruleSelection(*pip), std::optional<bool>(false));
    EXPECT_EQ(model.selected(), std::set<RawPath>{RawPath(own)});

    // Turning the rule off changes nothing until the next detection leaves it out.
    model.setRule(*pip, true);
    model.setDisabledRules({"pip-cache"});
    EXPECT_NE(home.result("pip-cache"), nullptr);
    EXPECT_TRUE(model.selected().contains(RawPath(wheel)));
    // This detection runs without the rule, so its result goes and the wheel's tick with it. The
    // staged file stays ticked.
    ASSERT_TRUE(home.detected());
    EXPECT_EQ(home.result("pip-cache"), nullptr);
    EXPECT_EQ(model.selected(), std::set<RawPath>{RawPath(own)});
}

TEST(SmartCleanupSelection, StagingKeepsTheFirstSizeAndTickAndUnstagingUnticksAFindingToo) {
    SmartCleanupHome home;
    const std::string wheel = home.aged(".cache/pip/old.whl", 48);
    SmartCleanupModel& model = home.makeSmart();
    ASSERT_TRUE(home.detected());
    // Attached after the detection, so that it counts staging alone.
    QSignalSpy staged(&model, &SmartCleanupModelInterface::stagedChanged);

    // Two items in one call make one signal.
    model.stage({{RawPath("/data/a.iso"), 100}, {RawPath("/data/b.iso"), std::nullopt}});
    EXPECT_EQ(staged.count(), 1);
    // Unticks the item that staging had ticked. Staging it again with 999 bytes must neither tick
    // it again nor replace the 100 it was given first.
    model.toggle(RawPath("/data/a.iso"));
    model.stage({{RawPath("/data/a.iso"), 999}});
    model.stage({});
    EXPECT_EQ(staged.count(), 1) << "nothing new";
    ASSERT_EQ(model.staged().size(), 2u);
    EXPECT_EQ(model.staged()[0], (SmartCleanupModel::StagedItem{RawPath("/data/a.iso"), 100}));
    EXPECT_FALSE(model.selected().contains(RawPath("/data/a.iso"))) << "left as the user left it";
    // Only the finding adds bytes: a.iso is unticked and b.iso has no size. The second member is
    // true because a ticked item is missing from the sum.
    EXPECT_EQ(model.selectedBytes(),
              (SmartCleanupModel::Size{home.result("pip-cache")->allocatedBytes(), true}))
        << "a staged item without a size makes the total a lower bound";

    model.unstage(RawPath("/data/b.iso"));
    EXPECT_EQ(model.staged(), (std::vector<SmartCleanupModel::StagedItem>{{RawPath("/data/a.iso"), 100}}));
    EXPECT_FALSE(model.selected().contains(RawPath("/data/b.iso")));
    // A path that is not staged: its finding is unticked all the same.
    model.unstage(RawPath(wheel));
    EXPECT_FALSE(model.selected().contains(RawPath(wheel)));
    EXPECT_EQ(model.staged().size(), 1u);
    // The wheel and a.iso are unticked and b.iso is gone, so nothing is left to count. With no
    // unknown size among the ticks, the total is exact again.
    EXPECT_EQ(model.selectedBytes(), (SmartCleanupModel::Size{0, false}));
}

// Nests three ticked paths, the wheel inside .cache/pip inside .cache, and then unticks from the
// outside in, so that the counting moves one level down each time.
TEST(SmartCleanupSelection, EachTickedPathCountsOnceAndNothingInsideATickedFolderCounts) {
    SmartCleanupHome home;
    const std::string wheel = home.aged(".cache/pip/old.whl", 48, std::string(20'000, 'x'));
    SmartCleanupModel& model = home.makeSmart();
    ASSERT_TRUE(home.detected());
    // A copy, so that the figure does not depend on the model's list staying as it is.
    const CleanupFinding finding = home.result("pip-cache")->findings.at(0);
    ASSERT_TRUE(finding.allocatedBytes);
    // The space a file takes on disk depends on the file system and need not be the 20'000 bytes
    // written, so the expected figure is read from the finding.
    const std::int64_t found = *finding.allocatedBytes;

    // Staged and found: the finding's own figure, once.
    model.stage({{RawPath(wheel), 1}});
    // The staged size of 1 is ignored: the total is the finding's figure, not that figure plus 1.
    EXPECT_EQ(model.selectedBytes().first, found);
    // Inside a ticked folder: the folder's figure alone.
    model.stage({{RawPath(home.homePath(".cache/pip")), 50'000}, {RawPath(home.homePath(".cache")), 80'000}});
    // 80'000 alone, without the 50'000 of the inner folder or the wheel's own bytes. The outer
    // folder was staged last, so the order of staging does not decide this.
    EXPECT_EQ(model.selectedBytes().first, 80'000);
    model.toggle(RawPath(home.homePath(".cache")));
    EXPECT_EQ(model.selectedBytes().first, 50'000);
    model.toggle(RawPath(home.homePath(".cache/pip")));
    // With both folders unticked, the wheel is no longer covered and counts for itself again.
    EXPECT_EQ(model.selectedBytes().first, found);
}

TEST(SmartCleanupSelection, TheReviewAsksOncePerPathRuleFirstAndNothingInsideATickedFolder) {
    SmartCleanupHome home;
    const std::string wheel = home.aged(".cache/pip/old.whl", 48);
    const std::string other = home.aged(".cache/pip/other.whl", 48);
    const std::string own = home.file("Downloads/own.bin");
    const std::string inside = home.file("Downloads/old/inside.bin");
    SmartCleanupModel& model = home.makeSmart();
    // With nothing ticked the call still returns a future that settles, but no session is opened.
    EXPECT_TRUE(test::settle(model.reviewSelected()));
    EXPECT_FALSE(home.model->session()) << "nothing ticked, no review";

    ASSERT_TRUE(home.detected());
    // The detection has ticked this finding, so the toggle unticks it and it must stay out of the
    // plan.
    model.toggle(RawPath(other));
    // Four staged paths are ticked, yet the plan gets three items: the wheel takes its place as a
    // finding, own.bin and the folder Downloads/old come as staged, and inside.bin is covered by
    // that folder.
    model.stage({{RawPath(wheel), 1},
                 {RawPath(own), 1},
                 {RawPath(home.homePath("Downloads/old")), 1},
                 {RawPath(inside), 1}});
    ASSERT_TRUE(test::settle(model.reviewSelected()));
    ASSERT_TRUE(home.model->session());
    // A reference into the model's session, good only until dismiss() below.
    const CleanupSession& session = *home.model->session();
    EXPECT_EQ(session.plan.title, "Clean up 3 items");
    // The plan lists its items by path.
    std::map<RawPath, const CleanupItem*> items;
    // The map holds pointers into the plan and shares its lifetime. emplace() keeps the first of
    // two equal paths, so the count that follows shows that the three paths are distinct.
    for (const CleanupItem& item : session.plan.items)
        items.emplace(item.path(), &item);
    ASSERT_EQ(items.size(), 3u);
    ASSERT_TRUE(items.contains(RawPath(wheel)));
    ASSERT_TRUE(items.contains(RawPath(own)));
    ASSERT_TRUE(items.contains(RawPath(home.homePath("Downloads/old"))));
    EXPECT_TRUE(std::holds_alternative<CleanupOrigin::Rule>(items[RawPath(wheel)]->origin.value))
        << "the finding before the staged item of the same path";
    // The note of a finding names its rule and gives the impact; a staged item is just marked as
    // added by the user.
    EXPECT_EQ(items[RawPath(wheel)]->notes,
              std::vector<std::string>{"pip download cache: " + home.result("pip-cache")->rule.impact});
    EXPECT_TRUE(std::holds_alternative<CleanupOrigin::ManualSelection>(items[RawPath(own)]->origin.value));
    EXPECT_EQ(items[RawPath(own)]->notes, std::vector<std::string>{"Added by you"});
    EXPECT_EQ(session.guidance.size(), 3);
    // Neither the ticks nor the staged list change with a review.
    EXPECT_EQ(model.staged().size(), 4u);
    // Closes the first session, so that the one found later must come from the second call.
    home.model->dismiss();

    // One item: no "s".
    for (const RawPath& path : std::set<RawPath>(model.selected()))
        if (path != RawPath(own))
            model.toggle(path);
    // Only own.bin is still ticked. The loop above walks a copy of the set because toggle()
    // changes the original, which must not happen while it is being iterated.
    ASSERT_TRUE(test::settle(model.reviewSelected()));
    ASSERT_TRUE(home.model->session());
    EXPECT_EQ(home.model->session()->plan.title, "Clean up 1 item");
}

// MARK: A finished cleanup

CleanupReceiptSummary receiptOf(std::vector<std::pair<RawPath, CleanupReceiptSummary::Outcome>> entries,
                                bool scheduled) {
    // Fills in only what the tests vary, which is the paths with their outcomes and whether the
    // cleanup was scheduled; the other fields keep their defaults.
    CleanupReceiptSummary receipt;
    receipt.isScheduled = scheduled;
    for (auto& [path, outcome] : entries)
        receipt.entries.push_back({path, false, outcome});
    return receipt;
}

// Receipts are handed to the model directly, without a real cleanup, to separate two effects:
// moved paths leave the list and the ticks at once, while a new detection starts only for a
// scheduled receipt or when an earlier detection exists.
TEST(SmartCleanupFinished, MovedItemsLeaveTheListAndTheTicksAndOnlyAScheduledOneDetectsFirst) {
    using Outcome = CleanupReceiptSummary::Outcome;
    SmartCleanupHome home;
    SmartCleanupModel& model = home.makeSmart();
    // The paths need not exist on disk; the receipt alone says what became of them.
    const RawPath moved("/data/moved.iso");
    const RawPath skipped("/data/skipped.iso");
    model.stage({{moved, 10}, {skipped, 20}});

    // Nothing moved: nothing changes.
    model.cleanupFinished(receiptOf({{moved, Outcome::failed}, {skipped, Outcome::skipped}}, false));
    // A failed item is treated like a skipped one: it stays staged and ticked, so the user can try
    // again.
    EXPECT_EQ(model.staged().size(), 2u);
    EXPECT_EQ(model.selected().size(), 2u);

    // Before any detection: the moved path is no longer ticked either, and nothing detects.
    model.cleanupFinished(receiptOf({{moved, Outcome::movedToTrash}, {skipped, Outcome::skipped}}, false));
    EXPECT_EQ(model.staged(), (std::vector<SmartCleanupModel::StagedItem>{{skipped, 20}}));
    EXPECT_EQ(model.selected(), std::set<RawPath>{skipped});
    // The 10 bytes of the moved item have left the total with its tick, and the 20 of the skipped
    // one remain.
    EXPECT_EQ(model.selectedBytes(), (SmartCleanupModel::Size{20, false}));
    EXPECT_FALSE(model.isDetecting());
    EXPECT_FALSE(model.detectedAt());

    // A scheduled cleanup's receipt starts the first detection.
    model.cleanupFinished(receiptOf({}, true));
    // True as soon as the call returns, even though the receipt has no entries: it is the
    // scheduled flag that starts the detection.
    EXPECT_TRUE(model.isDetecting());
    // The time of detection is empty until the first one has finished, so its appearance marks the
    // end.
    ASSERT_TRUE(test::eventually([&] { return model.detectedAt().has_value(); }));

    // After a first detection every receipt detects again.
    model.cleanupFinished(receiptOf({}, false));
    EXPECT_TRUE(model.isDetecting());
    // The time of detection is already set from before and cannot mark the end of this one, so the
    // test waits for the running state to clear.
    ASSERT_TRUE(test::eventually([&] { return !model.isDetecting(); }));
}

} // namespace
} // namespace brevanto
