#include "CleanupEngine/ScheduledCleanup.h"

#include <functional>
#include <gtest/gtest.h>

using namespace brevanto;

TEST(ScheduledCleanup, WhenARunIsDue) {
    const Date now = Date::fromSecondsSince1970(1'700'000'000);
    using I = ScheduledCleanup::Interval;
    struct Case {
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
    for (const char* text : {"Daily", "WEEKLY", "monthly", ""})
        EXPECT_FALSE(enumFromRaw<I>(text)) << text;
}

TEST(ScheduledCleanup, OnlyRoutineValidRulesRunUnattended) {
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
        auto kept = ScheduledCleanup::eligibleRules({rule}, {"off"});
        EXPECT_EQ(kept.size(), c.eligible ? 1u : 0u) << c.what;
    }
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
