/*
 * Checks how the model turns a finished report into what the page lists and hands on: groups that
 * are filtered and sorted, recovery opportunities under headings, and paths sent to cleanup
 * review. Most tests build a report by hand and pass it to showing(), which gives it to the fake
 * machine and refreshes a new model, so the report takes the same way in as a real one. Filter and
 * sort order are state of the model, and visibleGroups() applies them to the report it is given.
 * The review tests install callbacks and inspect what arrives there.
 */
#include "CleanupEngine/CleanupPlanner.h"
#include "SystemDataFixture.h"

namespace brevanto::test {
namespace {

using SortKey = SystemDataModel::SortKey;

// Without `bytes` the item has no size at all, which sorts differently from a size of zero.
SystemDataItem item(std::string id, std::string title, std::optional<std::int64_t> bytes = std::nullopt,
                    std::vector<SystemDataItem> children = {}) {
    SystemDataItem made;
    made.id = std::move(id);
    made.title = std::move(title);
    made.allocatedBytes = bytes;
    made.children = std::move(children);
    return made;
}

// The defaults describe an opportunity that lands under the first heading; `maximum` is the figure
// that orders it there, and it may be absent.
RecoveryOpportunity opportunity(std::string id, std::vector<RawPath> paths,
                                std::optional<std::int64_t> maximum,
                                CleanupDisposition disposition = CleanupDisposition::rebuildable,
                                bool selected = true) {
    RecoveryOpportunity made;
    made.id = std::move(id);
    made.paths = std::move(paths);
    made.estimatedRecovery.maximumRecoverableBytes = maximum;
    made.disposition = disposition;
    made.isDefaultSelected = selected;
    return made;
}

// Reduces items to their titles so that order and membership can be compared in one check.
std::vector<std::string> titles(const std::vector<SystemDataItem>& items) {
    std::vector<std::string> out;
    for (const SystemDataItem& i : items)
        out.push_back(i.title);
    return out;
}

struct SystemDataLocations : SystemDataFixture {
    /// A model showing a report of this shape.
    std::unique_ptr<SystemDataModel> showing(SystemDataReport report) {
        // The shape must be in place before the refresh, which builds the report from it. A later
        // change to the caller's copy does not reach the model.
        system->shape = std::move(report);
        auto model = make();
        EXPECT_TRUE(refresh(*model, false));
        return model;
    }
};

TEST_F(SystemDataLocations, OpportunitiesByIdentifierAndUnderTheirHeadings) {
    // A model that has not been refreshed has no report, and both queries must cope with that.
    auto empty = make();
    EXPECT_TRUE(empty->opportunities({"a"}).empty());
    EXPECT_TRUE(empty->groupedOpportunities().empty());

    SystemDataReport report;
    report.opportunities = {
        opportunity("small", {RawPath("/home/tester/.cache/a")}, 10),
        opportunity("unknown size", {RawPath("/home/tester/.cache/b")}, std::nullopt),
        opportunity("large", {RawPath("/home/tester/.cache/c")}, 900),
        opportunity("personal", {RawPath("/home/tester/.cache/d")}, 50, CleanupDisposition::reviewRequired,
                    false),
        opportunity("equal", {RawPath("/home/tester/.cache/e")}, 10),
    };
    auto model = showing(report);
    // The request names "large" first and twice, and also an unknown identifier. The result
    // follows the report's order, holds each match once and skips the unknown one, giving "small"
    // and then "large".
    std::vector<RecoveryOpportunity> picked = model->opportunities({"large", "small", "large", "missing"});
    ASSERT_EQ(picked.size(), 2u);
    EXPECT_EQ(picked[0].id, "small");
    EXPECT_EQ(picked[1].id, "large");

    std::vector<SystemDataModel::OpportunityGroup> groups = model->groupedOpportunities();
    // Only headings that have opportunities are returned: four of the five fall under the first
    // and "personal" under the second.
    ASSERT_EQ(groups.size(), 2u);
    EXPECT_EQ(groups[0].group, RecoveryOpportunityGroup::safeToReview);
    std::vector<std::string> order;
    for (const RecoveryOpportunity& o : groups[0].opportunities)
        order.push_back(o.id);
    // Largest first; equal figures keep report order; an absent figure comes last.
    EXPECT_EQ(order, (std::vector<std::string>{"large", "small", "equal", "unknown size"}));
    EXPECT_EQ(groups[1].group, RecoveryOpportunityGroup::requiresPersonalReview);
    ASSERT_EQ(groups[1].opportunities.size(), 1u);
}

TEST_F(SystemDataLocations, ReviewHandsOneRequestAPathWithTheRulesNotes) {
    // The rule's version goes into the origin of each request, and its title and impact are joined
    // into the first note.
    CleanupRule cache{.id = "tool-cache", .version = 3, .title = "Tool cache"};
    cache.risk = RiskLevel::lowRiskTransient;
    cache.impact = "Rebuilt on next use";
    rules = std::vector<CleanupRule>{cache};
    auto model = make();
    // Collects one element per call of the callback, so the size also tells how often it was
    // called.
    std::vector<CleanupRequestList> handed;
    model->setOnReview([&](CleanupRequestList requests) { handed.push_back(std::move(requests)); });

    RecoveryOpportunity first = opportunity("first", {RawPath("/home/tester/.cache/tool")}, 10);
    first.cleanupRuleID = "tool-cache";
    // Shares its first path with `first` and adds "/x", to show that a path gets one request even
    // when two opportunities name it.
    RecoveryOpportunity second =
        opportunity("second", {RawPath("/home/tester/.cache/tool"), RawPath("/x")}, 10);
    second.cleanupRuleID = "tool-cache";
    second.removalConsequences = "Sign in again";
    RecoveryOpportunity unknownRule = opportunity("third", {RawPath("/y")}, 10);
    unknownRule.cleanupRuleID = "gone";
    RecoveryOpportunity noRule = opportunity("fourth", {RawPath("/z")}, 10);

    // One opportunity has no rule and the other names a rule that is not loaded. Neither yields a
    // request, and the callback is then not called, not even with an empty list.
    model->reviewOpportunities({noRule, unknownRule});
    EXPECT_TRUE(handed.empty());
    model->reviewOpportunities({first, second, unknownRule});
    ASSERT_EQ(handed.size(), 1u);
    const std::vector<CleanupRequest>* requests = handed[0].as<CleanupRequest>();
    ASSERT_TRUE(requests);
    // Three paths come from the opportunities with a known rule, but two are the same, which
    // leaves two requests. The unknown rule is dropped without holding back the others.
    ASSERT_EQ(requests->size(), 2u);
    const CleanupRequest& shared = (*requests)[0];
    EXPECT_EQ(shared.path, RawPath("/home/tester/.cache/tool"));
    EXPECT_EQ(shared.origin, (CleanupOrigin{CleanupOrigin::Rule{"tool-cache", 3}}));
    EXPECT_EQ(shared.risk, RiskLevel::lowRiskTransient);
    // The first opportunity to name a path supplies its notes. That is why "Sign in again", which
    // belongs to the second, is missing here and appears only on "/x".
    EXPECT_EQ(shared.notes, std::vector<std::string>{"Tool cache: Rebuilt on next use"});
    // The registry knows no application by identifier here: the executor's own check stands.
    EXPECT_EQ(shared.mustNotBeRunning, std::nullopt);
    EXPECT_EQ((*requests)[1].path, RawPath("/x"));
    EXPECT_EQ((*requests)[1].notes,
              (std::vector<std::string>{"Tool cache: Rebuilt on next use", "Sign in again"}));
}

TEST_F(SystemDataLocations, GroupsByIdentifierAndRuleTitles) {
    // Two rules share an identifier on purpose: the title of the first one counts.
    rules = std::vector<CleanupRule>{CleanupRule{.id = "a", .title = "First"},
                                     CleanupRule{.id = "a", .title = "Second"}};
    SystemDataReport report;
    report.groups = {item("group:caches", "Caches", 5, {item("loc:/x", "X")}), item("group:logs", "Logs")};
    auto model = showing(report);
    EXPECT_EQ(model->ruleTitle("a"), "First");
    EXPECT_EQ(model->ruleTitle("b"), std::nullopt);
    ASSERT_TRUE(model->group("group:logs"));
    EXPECT_EQ(model->group("group:logs")->title, "Logs");
    // Only the top level is searched.
    EXPECT_FALSE(model->group("loc:/x"));
}

// An empty `childrenOfFirst` means the children are not checked, not that none are expected.
struct FilterCase {
    const char* name;
    const char* filter;
    std::vector<std::string> groups;
    std::vector<std::string> childrenOfFirst;
};

TEST_F(SystemDataLocations, TheFilterKeepsTheWayToEachMatch) {
    // Sits two levels below the group, so a match here has to keep both Pip and Developer visible.
    SystemDataItem grandchild = item("loc:/home/tester/.cache/pip/wheels", "Wheels", 1);
    SystemDataItem pip = item("loc:/home/tester/.cache/pip", "Pip", 3, {grandchild});
    SystemDataItem npm = item("loc:/home/tester/.npm", "Npm", 2);
    // The word "node" occurs in the owner fields and not in the title, so finding Npm by it proves
    // that owners are searched.
    npm.ownerDisplayName = "Node";
    npm.ownerBundleIdentifier = "node";
    SystemDataReport report;
    report.groups = {item("group:developer", "Developer", 5, {npm, pip}), item("group:logs", "Logs", 9)};
    auto model = showing(report);
    // Logs with 9 comes before Developer with 5 although the report lists them the other way
    // round. A filter of blanks and line breaks acts like an empty one, case is ignored, and "npm
    // node" matches although the words stand in different fields.
    const std::vector<FilterCase> cases = {
        {"empty", "", {"Logs", "Developer"}, {}},
        {"spaces and breaks", "  \n\t ", {"Logs", "Developer"}, {}},
        {"a grandchild", "WHEELS", {"Developer"}, {"Pip"}},
        {"an owner", "node", {"Developer"}, {"Npm"}},
        {"across fields", "npm node", {"Developer"}, {"Npm"}},
        {"nothing", "zzz", {}, {}},
    };
    for (const FilterCase& c : cases) {
        SCOPED_TRACE(c.name);
        model->setFilter(QString::fromUtf8(c.filter));
        // The filter is applied to a copy, so each case starts again from the full report.
        std::vector<SystemDataItem> groups = model->visibleGroups(*model->report());
        EXPECT_EQ(titles(groups), c.groups);
        if (!c.childrenOfFirst.empty()) {
            EXPECT_EQ(titles(groups[0].children), c.childrenOfFirst);
            // Being kept as the way to a match is not enough: the matching grandchild must still
            // hang below Pip.
            if (c.childrenOfFirst.front() == "Pip") {
                EXPECT_EQ(titles(groups[0].children[0].children), std::vector<std::string>{"Wheels"});
            }
        }
    }
    // The last case filtered everything out, so the filter has to be reset before the order of the
    // children can be seen.
    model->setFilter(QString());
    // Every level is sorted, larger first.
    std::vector<SystemDataItem> all = model->visibleGroups(*model->report());
    // Index 1 is Developer, since Logs is larger. Its children went in as Npm and Pip and come out
    // by size, 3 before 2.
    EXPECT_EQ(titles(all[1].children), (std::vector<std::string>{"Pip", "Npm"}));
}

struct SortCase {
    const char* name;
    SortKey key;
    bool ascending;
    std::vector<std::string> order;
};

TEST_F(SystemDataLocations, SortKeysAndDirections) {
    SystemDataItem ranged = item("r", "Ranged");
    // An item with a range sorts by its upper end: 500 puts it before the items of 100 when larger
    // ones come first, and after them when smaller ones do. The lower end, 10, would turn both
    // around.
    ranged.allocatedRange = Int64Range{10, 500};
    ranged.disposition = CleanupDisposition::protected_;
    ranged.modifiedAt = Date::fromSecondsSince1970(300);
    SystemDataItem sized = item("s", "sized", 100);
    sized.disposition = CleanupDisposition::rebuildable;
    // Has an identifier but no display name; sorting by owner then uses the identifier, so it
    // follows "Alpha" and comes before the items without an owner.
    sized.ownerBundleIdentifier = "org.example.Beta";
    sized.modifiedAt = Date::fromSecondsSince1970(100);
    SystemDataItem none = item("n", "Nothing");
    none.disposition = CleanupDisposition::appManaged;
    SystemDataItem alpha = item("a", "alpha b", 100);
    alpha.ownerDisplayName = "Alpha";
    alpha.disposition = CleanupDisposition::rebuildable;
    SystemDataItem alpha2 = item("a2", "Alpha a", 100);
    alpha2.disposition = CleanupDisposition::unknown;
    SystemDataReport report;
    report.groups = {none, sized, ranged, alpha, alpha2};
    auto model = showing(report);
    // Three items have the size 100 and stand as "Alpha a", "alpha b", "sized" in both directions:
    // reversing the sort turns the keys around but not the titles that break ties.
    const std::vector<SortCase> cases = {
        // An item without the key's value comes last in both directions; ties go by title,
        // whatever its case.
        {"size, larger first", SortKey::size, false, {"Ranged", "Alpha a", "alpha b", "sized", "Nothing"}},
        {"size, smaller first", SortKey::size, true, {"Alpha a", "alpha b", "sized", "Ranged", "Nothing"}},
        {"disposition", SortKey::disposition, true, {"Nothing", "Ranged", "Alpha a", "alpha b", "sized"}},
        {"owner", SortKey::owner, true, {"alpha b", "sized", "Alpha a", "Nothing", "Ranged"}},
        {"modified, newer first",
         SortKey::modified,
         false,
         {"Ranged", "sized", "Alpha a", "alpha b", "Nothing"}},
    };
    for (const SortCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Key and direction are set separately and both stay in the model, so each case sets the
        // two of them.
        model->setSort(c.key);
        model->setSortAscending(c.ascending);
        EXPECT_EQ(titles(model->visibleGroups(*model->report())), c.order);
    }
}

TEST_F(SystemDataLocations, OfferableItemsAreReviewableOncePerPathLargestFirst) {
    // The other items are copies of this one or of `big`, so each differs only in the fields set
    // after the copy.
    SystemDataItem small = item("loc:small", "Small", 10);
    small.path = RawPath("/home/tester/Projects/build-output");
    small.category = SystemDataCategory::developer;
    small.disposition = CleanupDisposition::rebuildable;
    SystemDataItem big = small;
    big.id = "loc:big";
    big.title = "Big";
    big.path = RawPath("/home/tester/Projects/old-output");
    big.allocatedBytes = 900;
    // Has the same path and size as `big`. Only one item per path is offered, and the one listed
    // first, "Big", is kept.
    SystemDataItem twin = big;
    twin.id = "loc:twin";
    twin.title = "Twin";
    // Lies outside the home folder passed below, and that alone keeps it from being offered.
    SystemDataItem outside = small;
    outside.id = "loc:outside";
    outside.path = RawPath("/var/cache/thing");
    SystemDataItem evidence = small;
    evidence.id = "snapshot";
    evidence.category = SystemDataCategory::snapshots;
    SystemDataReport report;
    report.groups = {item("group:developer", "Developer", 1000, {small, big, twin, outside, evidence})};
    auto model = showing(report);
    // The order is by size, 900 before 10, although the report lists Small first. The group itself
    // is not offered, only items below it.
    EXPECT_EQ(titles(model->offerableItems(RawPath("/home/tester"))),
              (std::vector<std::string>{"Big", "Small"}));
    // A home folder that is not known offers nothing; it never stands for "/".
    EXPECT_TRUE(model->offerableItems(RawPath()).empty());
}

TEST_F(SystemDataLocations, ReviewingByHandGoesToTheInstalledCallback) {
    auto model = make();
    // No callback is installed yet; the returned future must still finish, or a caller waiting for
    // it would hang.
    EXPECT_TRUE(finished(model->reviewManual({RawPath("/a")})));
    std::vector<RawPath> given;
    // The callback answers with a future of its own, here one that is already finished, so the
    // wait below does not depend on further work.
    model->setOnManual([&](std::vector<RawPath> paths) {
        given = std::move(paths);
        return readyFuture();
    });
    EXPECT_TRUE(finished(model->reviewManual({})));
    EXPECT_TRUE(given.empty());
    // The paths must arrive together in one list and in the order given.
    EXPECT_TRUE(finished(model->reviewManual({RawPath("/home/tester/a"), RawPath("/home/tester/b")})));
    EXPECT_EQ(given, (std::vector<RawPath>{RawPath("/home/tester/a"), RawPath("/home/tester/b")}));
}

} // namespace
} // namespace brevanto::test
