/*
 * Tests for cleanup that runs unattended. The first tests call static functions with fixed times:
 * when a run is due, which rules may take part, and how findings become move requests. The later
 * ones run detector, planner and executor together over a home folder in a temporary tree, with
 * files aged backwards from the real clock. A run ends in an error, in success without a receipt
 * when there is nothing to do, or in a receipt, and the tests keep these three apart.
 */
#include "AppInventory/ProcessListing.h"
#include "CleanupEngine/CleanupRuleSet.h"
#include "CleanupEngine/ScheduledCleanup.h"
#include "CleanupEngine/TrashLocating.h"
#include "CleanupJobFixture.h"
#include "ProcessHelpers.h"
#include "TestSupport/EnvironmentScope.h"
#include "TestSupport/Programs.h"
#include "TestSupport/TempTree.h"

#include <fcntl.h>
#include <functional>
#include <gtest/gtest.h>
#include <map>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace brevanto;

// The limit itself counts as due: 86,399 seconds after a daily run is too early and 86,400 is
// enough. Without an earlier run, a run is due at once.
TEST(ScheduledCleanup, WhenARunIsDue) {
    const Date now = Date::fromSecondsSince1970(1'700'000'000);
    using I = ScheduledCleanup::Interval;
    struct Case {
        // Time from the last run to now. A negative value puts the last run in the future: -3,600
        // gives now plus one hour. That counts as due, so a clock that was turned back does not
        // hold up the schedule.
        std::optional<double> secondsAgo;
        I interval;
        bool due;
    } cases[] = {
        {std::nullopt, I::daily, true}, {86'399, I::daily, false},      {86'400, I::daily, true},
        {-3'600, I::daily, true},       {6 * 86'400, I::weekly, false}, {7 * 86'400, I::weekly, true},
        {0, I::weekly, false},
    };
    for (const auto& c : cases) {
        std::optional<Date> lastRun;
        if (c.secondsAgo)
            lastRun = now.adding(-*c.secondsAgo);
        EXPECT_EQ(ScheduledCleanup::isDue(lastRun, c.interval, now), c.due) << c.secondsAgo.value_or(-1);
    }
    EXPECT_EQ(ScheduledCleanup::seconds(I::daily), 86'400);
    EXPECT_EQ(ScheduledCleanup::seconds(I::weekly), 604'800);
    EXPECT_EQ(ScheduledCleanup::quietPeriod, 86'400);
    EXPECT_EQ(allCases<I>(), (std::vector<I>{I::daily, I::weekly}));
    EXPECT_EQ(enumFromRaw<I>("daily"), I::daily);
    // Raw names match exactly. Another letter case, an unknown word or an empty text gives no
    // value rather than a default interval.
    for (const char* text : {"Daily", "WEEKLY", "monthly", ""})
        EXPECT_FALSE(enumFromRaw<I>(text)) << text;
}

TEST(ScheduledCleanup, OnlyRoutineValidRulesRunUnattended) {
    // A rule that meets every condition. Each failing case below spoils one aspect of a fresh
    // copy, which shows that this aspect alone is enough to leave the rule out.
    auto eligible = [] {
        CleanupRule rule;
        rule.id = "thumbnails";
        rule.version = 1;
        rule.title = "Thumbnails";
        rule.impact = "Made again.";
        rule.group = CleanupRule::Group::safeToClear;
        rule.risk = RiskLevel::rebuildable;
        rule.relativeComponents = {".cache", "thumbnails"};
        rule.selection = CleanupRule::Selection::children;
        rule.preselected = true;
        rule.scheduleEligible = true;
        return rule;
    };
    struct Case {
        const char* what;
        std::function<void(CleanupRule&)> change;
        bool eligible;
    } cases[] = {
        {"routine", [](CleanupRule&) {}, true},
        {"low risk", [](CleanupRule& r) { r.risk = RiskLevel::lowRiskTransient; }, true},
        {"not pre-ticked", [](CleanupRule& r) { r.preselected = false; }, false},
        {"not schedule eligible", [](CleanupRule& r) { r.scheduleEligible = false; }, false},
        {"worth a look", [](CleanupRule& r) { r.group = CleanupRule::Group::worthALook; }, false},
        {"review required", [](CleanupRule& r) { r.risk = RiskLevel::reviewRequired; }, false},
        {"project artifact",
         [](CleanupRule& r) {
             r.selection = CleanupRule::Selection::projectArtifact;
             // The artifact name and marker are filled in, so their absence is not what keeps the
             // project rule out.
             r.artifactName = "node_modules";
             r.markerFiles = {"package.json"};
         },
         false},
        {"invalid", [](CleanupRule& r) { r.title = ""; }, false},
        {"disabled", [](CleanupRule& r) { r.id = "off"; }, false},
    };
    for (const auto& c : cases) {
        CleanupRule rule = eligible();
        c.change(rule);
        // The same disabled set goes into every case; it matters only to the one that renames its
        // rule to "off", as the others keep "thumbnails".
        auto kept = ScheduledCleanup::eligibleRules({rule}, {"off"});
        EXPECT_EQ(kept.size(), c.eligible ? 1u : 0u) << c.what;
    }
    // Given as c, b, a, the result is c, a: the order of the input is kept, not sorted by id, and
    // the rule that is not preselected drops out of the middle.
    CleanupRule a = eligible(), b = eligible(), c = eligible();
    a.id = "a";
    b.id = "b";
    b.preselected = false;
    c.id = "c";
    auto kept = ScheduledCleanup::eligibleRules({c, b, a}, {});
    ASSERT_EQ(kept.size(), 2u);
    EXPECT_EQ(kept[0].id, "c");
    EXPECT_EQ(kept[1].id, "a");
}

// MARK: Requests

namespace {

constexpr double hour = 3'600;
// A fixed moment for findings and requests alike, so ages near the one-day limit come out the same
// on every run.
const Date requestTime = Date::fromSecondsSince1970(1'700'000'000);

// The id also names the folder below .cache, and finding() builds its paths the same way. The
// default version 3 is what the version case below differs from.
CleanupRule cacheRule(const char* id, std::int64_t version = 3) {
    CleanupRule rule;
    rule.id = id;
    rule.version = version;
    rule.title = "Tool cache";
    rule.impact = "Made again.";
    rule.group = CleanupRule::Group::safeToClear;
    rule.risk = RiskLevel::rebuildable;
    rule.relativeComponents = {".cache", id};
    rule.selection = CleanupRule::Selection::children;
    rule.preselected = true;
    rule.scheduleEligible = true;
    return rule;
}

// Makes a finding without any file on disk. An age of 25 hours becomes requestTime minus 90,000
// seconds; without an age the finding carries no date.
CleanupFinding finding(const CleanupRule& rule, const std::string& name, std::optional<double> hoursAgo) {
    std::optional<Date> modified;
    if (hoursAgo)
        modified = requestTime.adding(-*hoursAgo * hour);
    return CleanupFinding(RawPath("/home/u/.cache/" + rule.id + "/" + name), rule.id, NodeKind::directory, 10,
                          true, modified);
}

std::vector<std::string> names(const std::vector<CleanupRequest>& requests) {
    std::vector<std::string> out;
    for (const CleanupRequest& request : requests)
        out.emplace_back(request.path.lastComponent());
    return out;
}

} // namespace

// The quiet period is 86,400 seconds, so 23 hours (82,800) is too young and 25 hours (90,000)
// passes. A finding without a date cannot be shown to be quiet and is left out. The running name
// is compared without regard to case and covers itself and names that continue after a dot, so
// "com.example.editor.agent" goes while "com.example.editorial" stays.
TEST(ScheduledCleanupRequests, OnlyQuietFindingsOfEligibleRulesNotNamedAfterARunningApplication) {
    const CleanupRule rule = cacheRule("tool");
    const CleanupRuleResult result{rule,
                                   {
                                       finding(rule, "young", 23),
                                       finding(rule, "old", 25),
                                       finding(rule, "undated", std::nullopt),
                                       finding(rule, "com.example.editor", 48),
                                       finding(rule, "com.example.editor.agent", 48),
                                       finding(rule, "com.example.editorial", 48),
                                   },
                                   {"a note that stays behind"},
                                   true};
    // Records each identifier that is looked up. The check at the end shows that only findings
    // which passed the other filters cause a lookup, each of them once.
    std::vector<std::string> asked;
    const auto applicationPath = [&asked](std::string_view id) -> std::optional<RawPath> {
        asked.emplace_back(id);
        if (id == "old")
            return RawPath("/opt/old");
        return std::nullopt;
    };
    const auto requests =
        ScheduledCleanup::requests({result}, {rule}, requestTime, {"com.example.Editor"}, applicationPath);
    EXPECT_EQ(names(requests), (std::vector<std::string>{"old", "com.example.editorial"}));
    ASSERT_EQ(requests.size(), 2u);
    for (const CleanupRequest& request : requests) {
        EXPECT_EQ(request.origin, (CleanupOrigin{CleanupOrigin::Rule{"tool", 3}}));
        EXPECT_EQ(request.risk, RiskLevel::rebuildable);
        EXPECT_EQ(request.notes, std::vector<std::string>{"Scheduled cleanup"});
    }
    // An item named after an installed application is not moved while it runs.
    EXPECT_EQ(requests[0].mustNotBeRunning, RawPath("/opt/old"));
    EXPECT_FALSE(requests[1].mustNotBeRunning);
    EXPECT_EQ(asked, (std::vector<std::string>{"old", "com.example.editorial"}));
}

TEST(ScheduledCleanupRequests, AResultIsLeftOutWholeWhenItsRuleChangedIsNotEligibleOrNeedsARunningApp) {
    struct Case {
        const char* what;
        // Gets both the rule as it was when the findings were made and the rules eligible now,
        // because a request needs the two to agree on id and version.
        std::function<void(CleanupRule& found, std::vector<CleanupRule>& eligible)> change;
        std::set<std::string> running;
        bool kept;
    } cases[] = {
        {"as found", [](CleanupRule&, std::vector<CleanupRule>&) {}, {}, true},
        {"another version now",
         [](CleanupRule& found, std::vector<CleanupRule>&) { found.version = 2; },
         {},
         false},
        {"not eligible",
         [](CleanupRule&, std::vector<CleanupRule>& eligible) { eligible.clear(); },
         {},
         false},
        {"its application runs",
         [](CleanupRule& found, std::vector<CleanupRule>&) { found.requiresInactiveApps = {"go"}; },
         {"go"},
         false},
        {"its application runs, named in capitals",
         [](CleanupRule& found, std::vector<CleanupRule>&) { found.requiresInactiveApps = {"Go"}; },
         {"go"},
         false},
        {"another application runs",
         [](CleanupRule& found, std::vector<CleanupRule>&) { found.requiresInactiveApps = {"go"}; },
         {"gopls"},
         true},
    };
    for (const Case& c : cases) {
        CleanupRule found = cacheRule("tool");
        std::vector<CleanupRule> eligible{cacheRule("tool")};
        c.change(found, eligible);
        const CleanupRuleResult result{found, {finding(found, "old", 48)}, {}, false};
        // The finding is 48 hours old, so age never decides here. No application lookup is passed,
        // and the kept cases show that requests come out without one.
        const auto requests = ScheduledCleanup::requests({result}, eligible, requestTime, c.running, {});
        EXPECT_EQ(requests.size(), c.kept ? 1u : 0u) << c.what;
    }
}

// MARK: A run over a home folder

namespace {

/// A home folder in a temporary tree with its data folder, journal and Trash, the
/// program's own rules, and a run of the real engine built as the application builds
/// it.
class ScheduledRunTest : public ::testing::Test {
protected:
    // Runs after the members below are initialised, so the home folder already exists. The tests
    // add the individual caches themselves.
    ScheduledRunTest() { tree.makeDirectory("home/.cache"); }

    // Builds a fresh set of parts for one run. Planner and executor share one scope and one
    // policy, so both judge a path by the same rules. Safe mode enters only through the scope, and
    // the policy is also given the journal folder.
    ScheduledCleanup cleanup(bool safeMode = false, Date now = Date::now()) const {
        const RawPath root(home);
        const ProtectedPathPolicy policy = ProtectedPathPolicy::forUser(root, {RawPath(journal)});
        const MutationScope scope = MutationScope::user(root, safeMode);
        CleanupDetector detector(root, AuthorizedRoot::Kind::home, policy, now);
        detector.runningApps = [] { return CleanupDetector::liveApps(); };
        return ScheduledCleanup(
            std::move(detector), CleanupPlanner(scope, policy),
            CleanupExecutor(scope, policy, CleanupJournal(RawPath(journal), 0),
                            std::make_shared<SystemTrashLocator>(SystemTrashLocator::forHome(root)),
                            std::make_shared<ProcProcessListing>(), ApplicationRegistry::live()));
    }

    // Uses the bundled rules and the programs really running, or an empty set if those cannot be
    // read. The lookup finds no installed application, and the cancellation is never triggered.
    ScheduledCleanup::Outcome run(ScheduledCleanup scheduled, std::set<std::string> disabled = {}) const {
        ScanCancellation never;
        return scheduled.run(
            *CleanupRuleSet::bundledLinux(), disabled, Date::now(),
            CleanupDetector::liveApps().value_or(std::set<std::string>()),
            [](std::string_view) { return std::optional<RawPath>(); }, never);
    }

    /// A file in the home folder, last changed `hoursAgo`.
    std::string file(const std::string& relative, double hoursAgo) const {
        // The age is set after writing, since writing gives the file the present time. Only the
        // file is aged; the folders made for it keep their own times.
        std::string path = tree.writeFile("home/" + relative, "cached bytes");
        age(path, hoursAgo);
        return path;
    }
    // Returns nothing because ASSERT_EQ leaves the function it stands in with a plain return. That
    // ends this helper only, not the test that called it.
    static void age(const std::string& path, double hoursAgo) {
        const auto when = static_cast<time_t>(Date::now().secondsSince1970 - hoursAgo * hour);
        // Sets access and modification time alike. With AT_SYMLINK_NOFOLLOW a link gets the time
        // itself, not its target.
        struct timespec times[2] = {{when, 0}, {when, 0}};
        ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, AT_SYMLINK_NOFOLLOW), 0) << path;
    }

    // Each job leaves one .jsonl file, so the number of paths is the number of jobs. Other files
    // in the folder, such as cleanup.lock, are passed over.
    std::vector<std::string> jobFiles() const {
        std::vector<std::string> files;
        for (const std::string& name : test::namesIn(journal))
            if (name.ends_with(".jsonl"))
                files.push_back(journal + "/" + name);
        return files;
    }

    // The order of these members counts: home and data are made inside the tree, journal is built
    // from data, and the environment variables take home and data.
    test::TempTree tree;
    std::string home = tree.makeDirectory("home");
    std::string data = tree.makeDirectory("home/.local/share");
    // Only a path; the folder is not made here, so a test can tell from its absence that a run
    // wrote nothing.
    std::string journal = data + "/Brevanto/Cleanup";
    test::EnvironmentScope homeVariable{"HOME", home};
    test::EnvironmentScope dataVariable{"XDG_DATA_HOME", data};
    test::EnvironmentScope configVariable{"XDG_CONFIG_HOME", std::nullopt};
    test::EnvironmentScope cacheVariable{"XDG_CACHE_HOME", std::nullopt};
};

} // namespace

TEST_F(ScheduledRunTest, SafeModeFailsBeforeAnythingIsReadEvenWithoutAnEligibleRule) {
    const std::string old = file(".cache/pip/old.whl", 25);
    ScanCancellation never;
    // With no rules there would be nothing to move, and the run could have ended quietly. The
    // error shows that safe mode is checked before the rules are looked at.
    auto none = cleanup(true).run({}, {}, Date::now(), {}, {}, never);
    ASSERT_FALSE(none);
    EXPECT_EQ(none.error(), CleanupError::safeMode());
    auto all = run(cleanup(true));
    ASSERT_FALSE(all);
    EXPECT_EQ(all.error(), CleanupError::safeMode());
    EXPECT_TRUE(test::entryExists(old));
    EXPECT_FALSE(test::entryExists(journal)) << "nothing written";
}

// The ages of 23 and 25 hours lie on either side of the quiet day. The folder "http" covers the
// harder case, where its own time and the time of its contents disagree.
TEST_F(ScheduledRunTest, AnItemQuietForADayGoesToTheTrashAndAYoungerOneStays) {
    const std::string young = file(".cache/pip/young.whl", 23);
    const std::string old = file(".cache/pip/old.whl", 25);
    // Its folder's own time is old, but what it holds changed an hour ago.
    const std::string fresh = file(".cache/pip/http/fresh", 1);
    // Must follow the writing of the file inside, because adding an entry sets the folder's time
    // to the present again.
    age(home + "/.cache/pip/http", 48);

    auto outcome = run(cleanup());
    ASSERT_TRUE(outcome) << outcome.error().description();
    // The outcome has two layers: the first check rules out an error, this one that the run found
    // nothing to move.
    ASSERT_TRUE(*outcome);
    const CleanupReceipt& receipt = **outcome;
    EXPECT_TRUE(receipt.isScheduled);
    EXPECT_EQ(receipt.plan.title, "Scheduled cleanup");
    EXPECT_EQ(receipt.movedCount(), 1);
    // The young file is no request; the old folder is planned on its own time, and the
    // check before the move finds what changed inside it.
    std::map<RawPath, const CleanupReceipt::Entry*> entries;
    for (const CleanupReceipt::Entry& entry : receipt.entries)
        entries.emplace(entry.item.path(), &entry);
    ASSERT_EQ(entries.size(), 2u);
    ASSERT_TRUE(entries.contains(RawPath(old)));
    EXPECT_TRUE(entries[RawPath(old)]->isInTrash());
    EXPECT_EQ(entries[RawPath(old)]->item.notes, std::vector<std::string>{"Scheduled cleanup"});
    // Tied to the version of the bundled rule: raising the version of pip-cache means changing the
    // number here.
    EXPECT_EQ(entries[RawPath(old)]->item.origin, (CleanupOrigin{CleanupOrigin::Rule{"pip-cache", 1}}));
    ASSERT_TRUE(entries.contains(RawPath(home + "/.cache/pip/http")));
    // The folder still has its entry in the receipt although it was not moved, so a refused item
    // is reported rather than dropped.
    EXPECT_FALSE(entries[RawPath(home + "/.cache/pip/http")]->isInTrash());
    EXPECT_FALSE(test::entryExists(old));
    EXPECT_TRUE(test::entryExists(young));
    EXPECT_TRUE(test::entryExists(fresh));

    // Journalled as a scheduled job from its first line on.
    const std::vector<std::string> jobs = jobFiles();
    ASSERT_EQ(jobs.size(), 1u);
    const std::string started = test::contentsOf(jobs[0]).substr(0, test::contentsOf(jobs[0]).find('\n'));
    EXPECT_NE(started.find("\"started\""), std::string::npos) << started;
    EXPECT_NE(started.find("\"isScheduled\":true"), std::string::npos) << started;

    // Everything up to here holds without the tool. Only the comparison with an independent reader
    // of the Trash is skipped.
    if (!test::outputOf({"trash-list", "--version"}))
        GTEST_SKIP() << "trash-cli is not installed (scripts/install-deps)";
    auto listed = test::outputOf(
        {"trash-list"}, {"HOME=" + home, "XDG_DATA_HOME=" + data, "PATH=/usr/bin:/bin", "LANG=C.UTF-8"});
    ASSERT_TRUE(listed);
    // The space before the path and the line break after it tie the match to a whole path at the
    // end of a line.
    EXPECT_NE(listed->find(" " + old + "\n"), std::string::npos) << *listed;
    EXPECT_EQ(listed->find("young.whl"), std::string::npos) << *listed;
}

TEST_F(ScheduledRunTest, WhileGoRunsTheGoBuildCacheGivesNothing) {
    // At 48 hours the file is old enough to be moved, so only the running program can hold it
    // back.
    const std::string build = file(".cache/go-build/ab", 48);
    const std::string program = tree.path("bin/go");
    tree.makeDirectory("bin");
    // Running programs are known by the file name of their executable, so a copy of sleep named
    // "go" counts as Go without Go being installed.
    ASSERT_TRUE(test::outputOf({"cp", "/bin/sleep", program}));
    test::RunningProgram go({program, "600"});
    ASSERT_TRUE(go.started());
    // The kernel names the process once it has executed the program.
    std::set<std::string> running;
    // Waits at most 600 times 50 ms, about 30 seconds, and stops as soon as the name shows up. The
    // program itself sleeps for 600 seconds, so it outlasts the wait.
    for (int tries = 0; tries < 600 && !running.contains("go"); ++tries) {
        running = CleanupDetector::liveApps().value_or(std::set<std::string>());
        if (!running.contains("go"))
            ::usleep(50'000);
    }
    // If the name never appeared, the run would rightly move the cache, and the checks below would
    // fail for a misleading reason.
    ASSERT_TRUE(running.contains("go"));

    auto outcome = run(cleanup());
    ASSERT_TRUE(outcome) << outcome.error().description();
    // A successful run without a receipt, not an error: a rule held back by its application is an
    // ordinary result.
    EXPECT_FALSE(*outcome) << "nothing to move";
    EXPECT_TRUE(test::entryExists(build));
    EXPECT_TRUE(jobFiles().empty());
}

TEST_F(ScheduledRunTest, NothingOldEnoughDisabledOrBlockedEndsWithoutAJob) {
    struct Case {
        const char* what;
        // Called just before the case's own run. What it creates stays for the cases after it, so
        // the young thumbnail and the link are still there in the last one.
        std::function<void()> arrange;
        std::set<std::string> disabled;
    } cases[] = {
        {"nothing found", [] {}, {}},
        {"only young items", [this] { file(".cache/thumbnails/normal/a.png", 2); }, {}},
        // A link the policy never follows: the planner blocks it.
        {"blocked by the planner",
         [this] {
             tree.makeDirectory("home/.cache/pip");
             tree.makeSymlink("home/.cache/pip/link", "/etc");
             // A time far beyond the quiet day, so the link is not left out as too young and
             // reaches the planner. It is set on the link itself, never on /etc.
             struct timespec times[2] = {{1'000'000'000, 0}, {1'000'000'000, 0}};
             ::utimensat(AT_FDCWD, (home + "/.cache/pip/link").c_str(), times, AT_SYMLINK_NOFOLLOW);
         },
         {}},
        // Last: the cases share one home folder.
        {"its rule turned off", [this] { file(".cache/pip/old.whl", 48); }, {"pip-cache"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.arrange();
        auto outcome = run(cleanup(), c.disabled);
        ASSERT_TRUE(outcome) << outcome.error().description();
        EXPECT_FALSE(*outcome);
        EXPECT_TRUE(jobFiles().empty()) << "the executor is not called";
    }
}

TEST_F(ScheduledRunTest, AnotherJobHoldingTheJournalIsPassedOnAndACancelledRunMovesNothing) {
    const std::string old = file(".cache/pip/old.whl", 48);
    // The lock file below is opened before any run could make this folder, so the test has to make
    // it.
    tree.makeDirectory("home/.local/share/Brevanto/Cleanup");
    {
        // Another job's lock: an open file of its own, as another process has.
        const int lock = ::open((journal + "/cleanup.lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
        ASSERT_GE(lock, 0);
        // An flock lock belongs to the open file, not to the process. The run opens the file anew
        // and so meets the lock although both are in one process.
        ASSERT_EQ(::flock(lock, LOCK_EX | LOCK_NB), 0);
        auto held = run(cleanup());
        ::close(lock);
        // The lock is closed before the checks because a failing ASSERT leaves the test at once
        // and would skip the close.
        ASSERT_FALSE(held);
        EXPECT_EQ(held.error(), CleanupError::anotherJobRunning());
        EXPECT_TRUE(test::entryExists(old));
    }

    ScanCancellation quitting;
    quitting.cancel();
    // Calls run directly, since the helper of the fixture makes a cancellation of its own that is
    // never triggered. Cancelled before it starts, the run ends as a success without a receipt,
    // and the old file that would otherwise be moved stays.
    auto cancelled = cleanup().run(*CleanupRuleSet::bundledLinux(), {}, Date::now(), {}, {}, quitting);
    ASSERT_TRUE(cancelled);
    EXPECT_FALSE(*cancelled);
    EXPECT_TRUE(test::entryExists(old));
    EXPECT_TRUE(jobFiles().empty());
}
