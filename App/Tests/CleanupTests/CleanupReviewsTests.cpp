// What the application, leftover, manual and cache reviews ask the planner for.

#include "Cleanup/CleanupReviews.h"
#include "InventoryRecords.h"

#include <gtest/gtest.h>
#include <tuple>

namespace brevanto::test {
namespace {

using Kind = AssociatedItemKind;
using Share = FootprintItem::Share;
using Proposal = UninstallStep::Proposal;

const RawPath app("/home/u/Applications/Tool.AppImage");

// Shortens the tables below by building the footprint item and its step in one call. test:: is
// spelled out because this function has the same name as the helper it calls.
UninstallStep step(const char* path, Kind kind, Share share, Proposal proposal, bool selected,
                   std::string reason = "Because.") {
    return test::step(test::footprintItem(RawPath(path), kind, share), proposal, selected, std::move(reason));
}

TEST(CleanupReviews, OnlyAReviewablePlanIsReviewed) {
    UninstallPlan plan =
        test::uninstallPlan(test::application(app, "Tool"), UninstallPlan::Verdict::reviewable,
                            {step("/home/u/Applications/Tool.AppImage", Kind::bundle, Share::exclusive,
                                  Proposal::moveToTrash, true)});
    EXPECT_TRUE(CleanupReviews::uninstall(plan));
    // The same plan is asked again with the verdict changed, so its steps cannot be the reason for
    // the refusal.
    for (auto verdict : {UninstallPlan::Verdict::vendorWorkflow, UninstallPlan::Verdict::notRemovable}) {
        plan.verdict = verdict;
        EXPECT_FALSE(CleanupReviews::uninstall(plan));
    }
}

// Five steps give three requests, in the order of the steps. The shared folder and the report-only
// logs are dropped although both are marked selected, so the selected flag cannot bring such an
// item in.
TEST(CleanupReviews, AnUninstallOffersWhatIsNotReportOnlyOrSharedAndUncertainItemsStartDeselected) {
    const UninstallPlan plan = test::uninstallPlan(
        test::application(app, "Tool"), UninstallPlan::Verdict::reviewable,
        {
            step("/home/u/Applications/Tool.AppImage", Kind::bundle, Share::exclusive, Proposal::moveToTrash,
                 true, "The program itself."),
            step("/home/u/.config/tool", Kind::preferences, Share::exclusive, Proposal::preserveByDefault,
                 false),
            step("/home/u/.cache/tool", Kind::caches, Share::uncertain, Proposal::moveToTrash, true),
            step("/home/u/.local/share/shared", Kind::applicationSupport, Share::shared,
                 Proposal::moveToTrash, true),
            step("/home/u/.local/state/tool", Kind::logs, Share::exclusive, Proposal::reportOnly, true),
        });
    auto review = CleanupReviews::uninstall(plan);
    ASSERT_TRUE(review);
    EXPECT_EQ(review->title, "Uninstall Tool");
    EXPECT_TRUE(review->closesWhenDone);
    ASSERT_EQ(review->requests.size(), 3u);

    // The bundle's origin is the application itself, while its data carries the application's path
    // and the kind of item. The step's reason becomes the request's note.
    const CleanupRequest& bundle = review->requests[0];
    EXPECT_EQ(bundle.path, app);
    EXPECT_EQ(bundle.origin, CleanupOrigin{CleanupOrigin::ApplicationBundle{app}});
    EXPECT_EQ(bundle.risk, RiskLevel::reviewRequired);
    EXPECT_EQ(bundle.mustNotBeRunning, app);
    EXPECT_EQ(bundle.notes, std::vector<std::string>{"The program itself."});

    const CleanupRequest& settings = review->requests[1];
    EXPECT_EQ(settings.path, RawPath("/home/u/.config/tool"));
    EXPECT_EQ(settings.origin, (CleanupOrigin{CleanupOrigin::ApplicationData{app, Kind::preferences}}));
    EXPECT_EQ(settings.risk, RiskLevel::reviewRequired);
    // The risk follows the kind and not the share: the cache is rebuildable even though its
    // ownership is uncertain.
    EXPECT_EQ(review->requests[2].risk, RiskLevel::rebuildable);
    // Data requests name the application's path here as well, so it is not just the bundle that
    // has to wait until the program has quit.
    EXPECT_EQ(review->requests[2].mustNotBeRunning, app);

    // Not selected by default, and of uncertain ownership: both wait for the user.
    EXPECT_EQ(review->optIn,
              (std::set<RawPath>{RawPath("/home/u/.config/tool"), RawPath("/home/u/.cache/tool")}));
    EXPECT_EQ(review->guidance,
              (QStringList{
                  QStringLiteral(
                      "The app and the data you keep selected are moved to the Trash. Quit the app first."),
                  QStringLiteral("Data shared with other apps is not listed. Items with uncertain ownership "
                                 "start deselected."),
                  QStringLiteral("Restore everything from Cleanup History while it is still in the Trash."),
              }));
}

TEST(CleanupReviews, ALeftoverCarriesItsReasonsThenItsCaveats) {
    const OrphanCandidate candidate =
        test::leftover(RawPath("/home/u/.config/org.example.Gone"), Kind::preferences, "org.example.Gone",
                       {"Named after it.", "Not changed in a year."}, {"Another app may read it."});
    // A leftover always gives a review, unlike an uninstall, which may give none. There is one
    // request, and it starts selected because optIn is empty.
    const CleanupReview review = CleanupReviews::leftover(candidate);
    EXPECT_EQ(review.title, "Move org.example.Gone to the Trash");
    EXPECT_FALSE(review.closesWhenDone);
    EXPECT_TRUE(review.optIn.empty());
    ASSERT_EQ(review.requests.size(), 1u);
    EXPECT_EQ(review.requests[0].path, candidate.path);
    EXPECT_EQ(review.requests[0].origin, CleanupOrigin{CleanupOrigin::Leftover{"org.example.Gone"}});
    EXPECT_EQ(review.requests[0].risk, RiskLevel::reviewRequired);
    // The application is not installed, so there is no program that would have to quit first.
    EXPECT_FALSE(review.requests[0].mustNotBeRunning);
    // Two reasons and one caveat become three notes in a single list, with the caveat last.
    EXPECT_EQ(review.requests[0].notes, (std::vector<std::string>{"Named after it.", "Not changed in a year.",
                                                                  "Another app may read it."}));
    EXPECT_EQ(
        review.guidance,
        (QStringList{QStringLiteral("It is named after org.example.Gone, which is not installed. Check the "
                                    "notes before moving it."),
                     QStringLiteral("It goes to the Trash and can be restored from Cleanup History.")}));
}

TEST(CleanupReviews, AManualSelectionIsTitledByItsOneNameOrItsCount) {
    // The byte E9 standing alone is not valid UTF-8, and the title shows it as the four characters
    // \xE9 instead of losing it. An empty selection is counted like a plural one: 0 items.
    const std::pair<std::vector<RawPath>, const char*> cases[] = {
        {{}, "Move 0 items to the Trash"},
        {{RawPath("/home/u/r\xe9sum\xe9.pdf")}, "Move r\\xE9sum\\xE9.pdf to the Trash"},
        {{RawPath("/home/u/a"), RawPath("/home/u/b")}, "Move 2 items to the Trash"},
    };
    for (const auto& [paths, title] : cases) {
        const CleanupReview review = CleanupReviews::manualSelection(paths);
        EXPECT_EQ(review.title, title);
        // Fatal on a mismatch, because the loop below indexes the requests by the position of the
        // paths.
        ASSERT_EQ(review.requests.size(), paths.size());
        for (size_t i = 0; i < paths.size(); ++i) {
            EXPECT_EQ(review.requests[i].path, paths[i]);
            // A default CleanupOrigin is what marks a manual selection, so no application or
            // leftover name is attached to it.
            EXPECT_EQ(review.requests[i].origin, CleanupOrigin{});
            EXPECT_EQ(review.requests[i].risk, RiskLevel::reviewRequired);
            EXPECT_FALSE(review.requests[i].mustNotBeRunning);
            EXPECT_TRUE(review.requests[i].notes.empty());
        }
        EXPECT_FALSE(review.closesWhenDone);
        EXPECT_EQ(review.guidance.size(), 2);
    }
}

TEST(CleanupReviews, CachesAreTheRebuildableKindsTheApplicationAloneOwns) {
    const InstalledApplication tool = test::application(app, "Tool");
    ApplicationFootprint footprint;
    footprint.application = app;
    // Of the seven items three are offered. Shared and uncertain caches fall out by their share,
    // cookies and preferences by their kind. An uninstall treats uncertain items differently: it
    // offers them, deselected.
    for (const auto& [path, kind, share] : {
             std::tuple{"/home/u/.cache/tool", Kind::caches, Share::exclusive},
             std::tuple{"/home/u/.local/share/tool/cookies", Kind::cookies, Share::exclusive},
             std::tuple{"/home/u/.cache/shared", Kind::caches, Share::shared},
             std::tuple{"/home/u/.cache/maybe", Kind::caches, Share::uncertain},
             std::tuple{"/home/u/.local/state/tool", Kind::logs, Share::exclusive},
             std::tuple{"/home/u/.config/tool", Kind::preferences, Share::exclusive},
             std::tuple{"/home/u/.local/share/tool/web", Kind::webKitData, Share::exclusive},
         })
        footprint.items.push_back(test::footprintItem(RawPath(path), kind, share));
    const CleanupReview review = CleanupReviews::caches(tool, footprint);
    EXPECT_EQ(review.title, "Clean caches of Tool");
    std::vector<RawPath> offered;
    for (const CleanupRequest& request : review.requests) {
        offered.push_back(request.path);
        EXPECT_EQ(request.risk, RiskLevel::rebuildable);
        EXPECT_EQ(request.mustNotBeRunning, app);
        EXPECT_TRUE(std::holds_alternative<CleanupOrigin::ApplicationData>(request.origin.value));
    }
    // The offered paths keep the footprint's order. Logs and web data count as caches here, next
    // to the caches proper.
    EXPECT_EQ(offered,
              (std::vector<RawPath>{RawPath("/home/u/.cache/tool"), RawPath("/home/u/.local/state/tool"),
                                    RawPath("/home/u/.local/share/tool/web")}));
    // Nothing has to wait for the user's choice, because uncertain items were left out altogether.
    EXPECT_TRUE(review.optIn.empty());
    EXPECT_FALSE(review.closesWhenDone);
    EXPECT_EQ(review.guidance.size(), 2);
}

TEST(CleanupReviews, AnApplicationItemsRiskFollowsItsKind) {
    const std::set<Kind> rebuildable{Kind::caches,     Kind::savedState, Kind::httpStorage,
                                     Kind::webKitData, Kind::cookies,    Kind::logs};
    // Goes through the kinds listed in EnumNames, so a kind added there is tested as well and is
    // expected to need review unless it is also added to the set above.
    for (const auto& [kind, name] : EnumNames<Kind>::values)
        EXPECT_EQ(CleanupReviews::risk(kind),
                  rebuildable.contains(kind) ? RiskLevel::rebuildable : RiskLevel::reviewRequired)
            << name;
    // Cookies are rebuildable by risk and yet not a cache to clean, so the six kinds above come
    // down to five.
    EXPECT_FALSE(CleanupReviews::cacheKinds().contains(Kind::cookies));
    EXPECT_EQ(CleanupReviews::cacheKinds().size(), 5u);
}

} // namespace
} // namespace brevanto::test
