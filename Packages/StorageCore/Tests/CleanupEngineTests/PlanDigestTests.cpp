/*
 * Pins the canonical JSON text of a cleanup plan, the digest computed from it, and the
 * confirmation that ties a user's approval to that digest. The tests start from one fixed plan,
 * built anew on each call, and change copies of it. A confirmation counts only while the plan's id
 * and content are what they were when it was given, and a plan that has no canonical text cannot
 * be confirmed.
 */
#include "CleanupEngine/PlanDigest.h"

#include <cmath>
#include <functional>
#include <gtest/gtest.h>
#include <limits>

using namespace brevanto;

namespace {

// The item behind the expected text and digest below: changing a value here means both must be
// updated.
CleanupItem fixedItem() {
    CleanupItem item;
    item.id = 0;
    item.location = ScopedLocation{RawPath("/home/ann"), {".cache", "tool"}};
    item.ancestors = {FileIdentity{2049, 2}, FileIdentity{2049, 3}};
    item.expected = ObjectState{FileIdentity{2049, 77}, NodeKind::directory, 1, 0, 4096, 12.25, 1000};
    item.origin = CleanupOrigin{CleanupOrigin::Rule{"user-cache", 1}};
    item.risk = RiskLevel::rebuildable;
    item.measuredBytes = 8192;
    item.measurementComplete = true;
    item.notes = {"a\"b\\c/d\n\x01"};
    return item;
}

// Returns a new plan with fixed id and date on every call, so callers may change theirs freely and
// digests can be compared between calls.
CleanupPlan fixedPlan() {
    CleanupPlan plan;
    plan.id = *Uuid::parse("E621E1F8-C36C-495A-93FC-0C247A3E6E5F");
    plan.createdAt = Date::fromSecondsSince1970(1700000000);
    plan.policyVersion = 3;
    plan.title = "Caches / logs";
    plan.items = {fixedItem()};
    plan.blocked = {BlockedItem{RawPath("/etc"), "It is part of the system or shared by every user."}};
    return plan;
}

// What planDigest gives for a plan that has no canonical text.
const std::string emptyDigest = "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855";

} // namespace

TEST(PlanDigest, CanonicalTextOfAFixedPlan) {
    // Sorted members at every depth, no spaces, "\/" for slashes, whole seconds without
    // a fraction, the item's 12.25 as it is.
    const std::string expected =
        R"({"blocked":[{"path":[47,101,116,99],"reason":"It is part of the system or shared by every user."}],)"
        R"("createdAt":1700000000,"id":"E621E1F8-C36C-495A-93FC-0C247A3E6E5F","items":[{"ancestors":)"
        R"([{"device":2049,"inode":2},{"device":2049,"inode":3}],"expected":{"bsdFlags":0,"identity":)"
        R"({"device":2049,"inode":77},"kind":2,"linkCount":1,"logicalBytes":4096,"modificationTime":12.25,)"
        R"("ownerID":1000},"id":0,"location":{"components":[[46,99,97,99,104,101],[116,111,111,108]],)"
        R"("root":[47,104,111,109,101,47,97,110,110]},"measuredBytes":8192,"measurementComplete":true,)"
        R"("notes":["a\"b\\c\/d\n\u0001"],"origin":{"rule":{"id":"user-cache","version":1}},)"
        R"("risk":"rebuildable"}],"policyVersion":3,"title":"Caches \/ logs"})";
    EXPECT_EQ(canonicalPlanText(fixedPlan()), expected);
    // printf '%s' "<the text above>" | sha256sum
    EXPECT_EQ(planDigest(fixedPlan()), "7e2f645d24ca4b24ae66327e9d59bee1130d372455a0acc2881372e76b636d17");
}

TEST(PlanDigest, NumbersInTheirShortestForm) {
    CleanupPlan plan = fixedPlan();
    plan.createdAt = Date::fromSecondsSince1970(12);
    std::string text = *canonicalPlanText(plan);
    EXPECT_NE(text.find(R"("createdAt":12,)"), std::string::npos) << text;
    EXPECT_NE(text.find(R"("modificationTime":12.25,)"), std::string::npos) << text;
    plan.createdAt = Date::fromSecondsSince1970(1700000000.123456789);
    text = *canonicalPlanText(plan);
    // The 12 skips the key itself: two quotes, nine letters and the colon. The number starts right
    // after it, and stod stops at the comma that follows.
    auto at = text.find("\"createdAt\":") + 12;
    // Exact equality is meant: the text must hold enough digits to read back as the same double.
    EXPECT_EQ(std::stod(text.substr(at)), 1700000000.123456789);
}

TEST(PlanDigest, EveryFieldChangesTheDigest) {
    const std::string base = planDigest(fixedPlan());
    EXPECT_EQ(base.size(), 64u);
    EXPECT_EQ(base.find_first_not_of("0123456789abcdef"), std::string::npos);
    // The plan is built a second time, so the digest depends on content and not on the object.
    EXPECT_EQ(planDigest(fixedPlan()), base);

    // Differs from the fixed item in its id and in its last path component, so that adding it and
    // swapping the two both give a different text.
    CleanupItem second = fixedItem();
    second.id = 1;
    second.location.components.back() = "other";
    struct Change {
        const char* what;
        std::function<void(CleanupPlan&)> apply;
    } changes[] = {
        {"id", [](CleanupPlan& p) { p.id.bytes[15] ^= 1; }},
        {"createdAt", [](CleanupPlan& p) { p.createdAt = p.createdAt.adding(0.001); }},
        {"policyVersion", [](CleanupPlan& p) { p.policyVersion = 2; }},
        {"title", [](CleanupPlan& p) { p.title += "."; }},
        {"one note", [](CleanupPlan& p) { p.items[0].notes[0] += " "; }},
        {"an identity", [](CleanupPlan& p) { p.items[0].expected.identity.device = 2050; }},
        {"an ancestor", [](CleanupPlan& p) { p.items[0].ancestors.pop_back(); }},
        {"the origin", [](CleanupPlan& p) { p.items[0].origin = CleanupOrigin{}; }},
        {"absent bytes", [](CleanupPlan& p) { p.items[0].measuredBytes.reset(); }},
        {"a new item", [&](CleanupPlan& p) { p.items.push_back(second); }},
        {"blocked", [](CleanupPlan& p) { p.blocked.clear(); }},
    };
    for (const auto& change : changes) {
        // Each change gets a fresh plan; otherwise an earlier change would still be there and hide
        // one that has no effect.
        CleanupPlan plan = fixedPlan();
        change.apply(plan);
        EXPECT_NE(planDigest(plan), base) << change.what;
    }

    CleanupPlan twoItems = fixedPlan();
    twoItems.items.push_back(second);
    CleanupPlan swapped = twoItems;
    // The same two items in another order are another plan: items are not sorted before hashing,
    // unlike the members of an object.
    std::swap(swapped.items[0], swapped.items[1]);
    EXPECT_NE(planDigest(twoItems), planDigest(swapped));
}

TEST(PlanDigest, AConfirmationApprovesOnlyThePlanItWasGivenFor) {
    CleanupPlan plan = fixedPlan();
    // Item 0 is excluded, yet the confirmation still approves the plan: exclusions are carried
    // beside the digest and do not alter it.
    CleanupConfirmation confirmation = confirmationOf(plan, Date::fromSecondsSince1970(5), {0}, true);
    EXPECT_EQ(confirmation.planID, plan.id);
    EXPECT_EQ(confirmation.planDigest, planDigest(plan));
    EXPECT_EQ(confirmation.excludedItems, std::set<std::int64_t>{0});
    EXPECT_TRUE(confirmation.isScheduled);
    EXPECT_TRUE(confirms(confirmation, plan));

    CleanupPlan changed = plan;
    // The id stays the same here, so only the digest can reveal the change.
    changed.items[0].notes.push_back("later");
    EXPECT_FALSE(confirms(confirmation, changed));
    CleanupPlan other = plan;
    other.id.bytes[0] ^= 1;
    // This confirmation is valid for its own plan, whose id differs in a single bit; it must not
    // carry over to the first one.
    CleanupConfirmation forOther = confirmationOf(other, Date::fromSecondsSince1970(5), {}, false);
    EXPECT_FALSE(confirms(forOther, plan));
}

TEST(PlanDigest, APlanWithoutCanonicalTextIsNeverApproved) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    // Each copy breaks in one place: a date that is not a number, an infinite modification time, a
    // title with a byte that UTF-8 never uses, and a note that ends after the first byte of a
    // two-byte character.
    std::vector<CleanupPlan> plans(4, fixedPlan());
    plans[0].createdAt = Date::fromSecondsSince1970(nan);
    plans[1].items[0].expected.modificationTime = inf;
    plans[2].title = "\xff not text";
    plans[3].items[0].notes = {"\xc3"};
    for (const auto& plan : plans) {
        EXPECT_FALSE(canonicalPlanText(plan));
        // The fingerprint stays 64 digits, but it is the same for every such plan, so a
        // confirmation of one would confirm any other.
        EXPECT_EQ(planDigest(plan), emptyDigest);
        EXPECT_FALSE(confirms(confirmationOf(plan, Date::fromSecondsSince1970(1), {}, false), plan));
    }
    // Built by hand with the plan's own id and the very digest planDigest returns for it.
    // Comparing those two fields would accept it, so confirms must also refuse a plan without
    // canonical text.
    CleanupConfirmation forced{plans[0].id, emptyDigest, Date::fromSecondsSince1970(1), {}, false};
    EXPECT_FALSE(confirms(forced, plans[0]));
}
