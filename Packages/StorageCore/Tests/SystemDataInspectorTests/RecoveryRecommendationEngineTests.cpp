/*
 * Checks how measured candidates become recovery opportunities: which candidates are dropped, how
 * the fields are filled from the rule, how the list is sorted and which group an opportunity falls
 * in. Two makers build a plain rule and a plain candidate, and a test then changes the fields it
 * is about. The engine receives the candidates, the set of running programs, display names by app
 * identifier and owner names by path, in that order. An opportunity's identifier is the rule's
 * identifier, a colon and the path, so an expected list names both at once.
 */
#include "SystemDataInspector/RecoveryRecommendationEngine.h"

#include <gtest/gtest.h>

using namespace brevanto;
using RecoveryEstimator::Candidate;

namespace {

// The defaults, rebuildable risk in the safe-to-clear group, lead to a rebuildable disposition as
// long as no app in inactiveApps is running. A test that wants reviewRequired changes the risk or
// the group afterwards.
CleanupRule rule(std::string id, std::vector<std::string> inactiveApps = {}) {
    CleanupRule r;
    r.id = std::move(id);
    r.version = 3;
    r.title = "Caches of " + r.id;
    r.summary = "What it is.";
    r.impact = "What it costs.";
    r.risk = RiskLevel::rebuildable;
    r.group = CleanupRule::Group::safeToClear;
    r.requiresInactiveApps = std::move(inactiveApps);
    return r;
}

// Both sizes get the same value, so nullopt leaves the candidate unmeasured in both. Shared and
// private bytes, link count, protection and the quit flag keep their defaults until a test sets
// them.
Candidate candidate(std::string path, std::optional<CleanupRule> r, std::optional<std::int64_t> allocated,
                    bool complete = true) {
    Candidate c;
    c.path = RawPath(std::move(path));
    c.rule = std::move(r);
    c.allocatedBytes = allocated;
    c.logicalBytes = allocated;
    c.isComplete = complete;
    return c;
}

// Keeps the engine's order, so comparing the result with a list checks the sorting as well as the
// selection.
std::vector<std::string> ids(const std::vector<RecoveryOpportunity>& opportunities) {
    std::vector<std::string> out;
    for (const RecoveryOpportunity& o : opportunities)
        out.push_back(o.id);
    return out;
}

TEST(RecoveryRecommendationEngine, OnlyMeasuredRuleCoveredCandidatesWorthAByte) {
    // All 100 bytes are shared with something else, so removing this path would free nothing and
    // no opportunity may come of it.
    Candidate shared = candidate("/h/shared", rule("a"), 100);
    shared.sharedBytes = 100;
    // With a second hard link the blocks stay in use after this name is removed, so the 100 bytes
    // can't be promised.
    Candidate linked = candidate("/h/linked", rule("a"), 100);
    linked.linkCount = 2;
    Candidate guarded = candidate("/h/guarded", rule("a"), 100);
    guarded.isProtectedDescendant = true;
    // Nine candidates go in and two come out. Those without a rule, without a measurement or with
    // zero bytes are dropped, as are the shared, linked and protected ones. The file inside
    // /h/folder goes too, although another rule covers it; otherwise its 5 bytes could be offered
    // twice.
    const auto found = RecoveryRecommendationEngine::opportunities(
        {candidate("/h/none", std::nullopt, 100), candidate("/h/unmeasured", rule("a"), std::nullopt),
         candidate("/h/empty", rule("a"), 0), shared, linked, guarded,
         candidate("/h/partial", rule("a"), 50, false), candidate("/h/folder", rule("a"), 10),
         candidate("/h/folder/inside", rule("b"), 5)},
        {}, {}, {});
    EXPECT_EQ(ids(found), (std::vector<std::string>{"a:/h/folder", "a:/h/partial"}))
        << "the measured one first, though smaller; the folder stands for what is inside";
    ASSERT_EQ(found.size(), 2u);
    const RecoveryEstimate& partial = found[1].estimatedRecovery;
    // A folder that was not read to the end gives no lower bound: the 50 bytes counted become the
    // maximum, and the confidence falls from measured to bounded.
    EXPECT_EQ(partial.minimumRecoverableBytes, std::nullopt);
    EXPECT_EQ(partial.maximumRecoverableBytes, 50);
    EXPECT_EQ(found[1].confidence, EvidenceConfidence::bounded);
}

TEST(RecoveryRecommendationEngine, FillsTheOpportunityFromTheRule) {
    // Two apps and two bundle identifiers are given so that the checks below show the first of
    // each being used for the owner.
    CleanupRule r = rule("npm-cache", {"node", "npm"});
    r.ownerBundleIdentifiers = {"org.nodejs", "com.npmjs"};
    const std::string path = "/h/.npm/_cacache";
    // Only npm has a display name here. The owner is taken from node, the first app listed, so the
    // fallback to the bare identifier is what gets tested.
    const auto found =
        RecoveryRecommendationEngine::opportunities({candidate(path, r, 4'096)}, {}, {{"npm", "npm"}}, {});
    ASSERT_EQ(found.size(), 1u);
    const RecoveryOpportunity& o = found[0];
    EXPECT_EQ(o.id, "npm-cache:/h/.npm/_cacache");
    // The title is the rule's title, a colon and the last component of the path, which tells apart
    // several finds of one rule.
    EXPECT_EQ(o.title, "Caches of npm-cache: _cacache");
    EXPECT_EQ(o.ownerDisplayName, "node") << "no display name known: the identifier";
    EXPECT_EQ(o.ownerBundleIdentifier, "org.nodejs");
    EXPECT_EQ(o.paths, (std::vector<RawPath>{RawPath(path)}));
    // The engine must pass on the estimator's answer for this candidate unchanged.
    EXPECT_EQ(o.estimatedRecovery, RecoveryEstimator::estimate(candidate(path, r, 4'096)));
    EXPECT_EQ(o.disposition, CleanupDisposition::rebuildable);
    EXPECT_EQ(o.confidence, EvidenceConfidence::measured);
    EXPECT_EQ(o.explanation, "What it is.");
    EXPECT_EQ(o.removalConsequences, "What it costs.");
    EXPECT_FALSE(o.requiresApplicationQuit);
    EXPECT_TRUE(o.requiresManualReview);
    EXPECT_EQ(o.providerID, std::nullopt);
    EXPECT_EQ(o.cleanupRuleID, "npm-cache");
    EXPECT_EQ(o.cleanupRuleVersion, 3);
    EXPECT_EQ(o.ruleRisk, RiskLevel::rebuildable);
    EXPECT_EQ(o.appleCategoryHint, AppleCategoryHint::systemData);
    EXPECT_EQ(o.appleCategoryConfidence, AppleCategoryConfidence::likely);
    EXPECT_FALSE(o.isDefaultSelected);
    EXPECT_EQ(o.requiresInactiveApps, (std::vector<std::string>{"node", "npm"}));
    EXPECT_EQ(o.mustNotBeRunning, "node") << "the identifier, not a display name";
    // No program is running and the opportunity is not preselected, so even a measured,
    // rebuildable cache waits for personal review.
    EXPECT_EQ(RecoveryRecommendationEngine::group(o), RecoveryOpportunityGroup::requiresPersonalReview);
}

TEST(RecoveryRecommendationEngine, OwnerNamesCategoriesAndRawNames) {
    // The byte 0xFF can't occur in valid UTF-8. The path keeps it raw, while the identifier and
    // the title must show it as the four characters \xFF.
    const RawPath odd("/h/caches/bad\xff");
    const auto found = RecoveryRecommendationEngine::opportunities(
        {candidate("/h/a", rule("x", {"node"}), 10), candidate("/h/b", rule("y", {"node"}), 10),
         candidate("/h/c", rule("z"), 10), candidate(odd.bytes(), rule("w"), 10),
         candidate("/Documents/letter.odt", rule("v"), 10)},
        {}, {{"node", "Node.js"}}, {{RawPath("/h/b"), "Owner of b"}});
    ASSERT_EQ(found.size(), 5u);
    // The map holds pointers into found, which stays unchanged for the rest of the test, so they
    // remain valid.
    std::map<std::string, const RecoveryOpportunity*> byID;
    for (const auto& o : found)
        byID[o.id] = &o;
    EXPECT_EQ(byID.at("x:/h/a")->ownerDisplayName, "Node.js");
    // Both an owner for this path and a display name for node are known; the one for the path
    // wins.
    EXPECT_EQ(byID.at("y:/h/b")->ownerDisplayName, "Owner of b");
    // A rule that lists no apps, on a path without a known owner, leaves both the owner and the
    // program to quit unset.
    EXPECT_EQ(byID.at("z:/h/c")->ownerDisplayName, std::nullopt);
    EXPECT_EQ(byID.at("z:/h/c")->mustNotBeRunning, std::nullopt);
    // Asserted first, because at() would throw on a missing key and end the test with a less
    // telling message.
    ASSERT_TRUE(byID.contains("w:/h/caches/bad\\xFF"));
    EXPECT_EQ(byID.at("w:/h/caches/bad\\xFF")->title, "Caches of w: bad\\xFF");
    // What a path holds, judged from the path alone, decides the category.
    const RecoveryOpportunity& letter = *byID.at("v:/Documents/letter.odt");
    EXPECT_EQ(letter.contentType, StorageContentType::personalDocument);
    EXPECT_EQ(letter.category, SystemDataCategory::applicationData);
    for (const auto& o : found) {
        if (o.contentType != StorageContentType::personalDocument) {
            EXPECT_EQ(o.category, SystemDataCategory::caches) << o.id;
        }
    }
}

TEST(RecoveryRecommendationEngine, OrderAndTheQuitRequirement) {
    // A risk of reviewRequired and a group of worthALook each turn the disposition into
    // reviewRequired on their own; the two rules differ from the default in one field each.
    CleanupRule risky = rule("risky");
    risky.risk = RiskLevel::reviewRequired;
    CleanupRule look = rule("look");
    look.group = CleanupRule::Group::worthALook;
    // This rule names no apps, so the quit requirement can come only from the candidate's own
    // flag.
    Candidate quitFirst = candidate("/h/flagged", rule("flagged"), 500);
    quitFirst.requiresQuit = true;
    // Only 900 of the 1,000 bytes are private, which makes the estimate a range. It therefore
    // sorts after the measured 10 bytes of /h/small.
    Candidate linkedOnce = candidate("/h/bounded", rule("bounded"), 1'000);
    linkedOnce.privateBytes = 900;
    const auto found = RecoveryRecommendationEngine::opportunities(
        {candidate("/h/node", rule("node-cache", {"node"}), 9'000), quitFirst, linkedOnce,
         candidate("/h/small", rule("small"), 10), candidate("/h/big", risky, 700),
         candidate("/h/tie-b", look, 300), candidate("/h/tie-a", look, 300)},
        {"node"}, {}, {});
    // The measured ones come as 700, 300, 300 and 10, with tie-a before tie-b by identifier. The
    // bounded 1,000 follows, and then the two that need a quit, 9,000 before 500, although 9,000
    // is the largest of all.
    EXPECT_EQ(ids(found),
              (std::vector<std::string>{"risky:/h/big", "look:/h/tie-a", "look:/h/tie-b", "small:/h/small",
                                        "bounded:/h/bounded", "node-cache:/h/node", "flagged:/h/flagged"}))
        << "no quit first, then measured, then larger, then by identifier";
    std::map<std::string, const RecoveryOpportunity*> byID;
    for (const auto& o : found)
        byID[o.id] = &o;
    EXPECT_EQ(byID.at("risky:/h/big")->disposition, CleanupDisposition::reviewRequired);
    EXPECT_EQ(byID.at("look:/h/tie-a")->disposition, CleanupDisposition::reviewRequired);
    EXPECT_EQ(byID.at("small:/h/small")->disposition, CleanupDisposition::rebuildable);
    // The requirement arises in two ways, from a running program the rule names and from the
    // candidate's flag. Either one raises a rebuildable item to reviewRequired.
    for (const char* id : {"node-cache:/h/node", "flagged:/h/flagged"}) {
        EXPECT_TRUE(byID.at(id)->requiresApplicationQuit) << id;
        EXPECT_EQ(byID.at(id)->disposition, CleanupDisposition::reviewRequired) << id;
        EXPECT_EQ(RecoveryRecommendationEngine::group(*byID.at(id)),
                  RecoveryOpportunityGroup::requiresApplicationQuit);
    }

    // Some other program running makes no difference; only one named by the rule counts.
    const auto idle = RecoveryRecommendationEngine::opportunities(
        {candidate("/h/node", rule("node-cache", {"node"}), 9'000)}, {"firefox"}, {}, {});
    ASSERT_EQ(idle.size(), 1u);
    EXPECT_FALSE(idle[0].requiresApplicationQuit);
}

TEST(RecoveryRecommendationEngine, Groups) {
    struct Case {
        bool quit;
        CleanupDisposition disposition;
        bool selected;
        RecoveryOpportunityGroup expected;
    };
    using D = CleanupDisposition;
    using G = RecoveryOpportunityGroup;
    // The quit requirement comes before the disposition, as the first row shows with a protected
    // item. Rebuildable and systemManaged appear with both values of selected: preselected they
    // are safeToReview, otherwise they need personal review.
    const Case cases[] = {
        {true, D::protected_, true, G::requiresApplicationQuit},
        {false, D::appManaged, true, G::managedByApplication},
        {false, D::blockedByPermissions, false, G::requiresPermissions},
        {false, D::protected_, false, G::protected_},
        {false, D::unknown, true, G::unidentified},
        {false, D::rebuildable, true, G::safeToReview},
        {false, D::reviewRequired, true, G::safeToReview},
        {false, D::systemManaged, true, G::safeToReview},
        {false, D::rebuildable, false, G::requiresPersonalReview},
        {false, D::systemManaged, false, G::requiresPersonalReview},
    };
    for (const Case& c : cases) {
        RecoveryOpportunity o;
        o.requiresApplicationQuit = c.quit;
        o.disposition = c.disposition;
        o.isDefaultSelected = c.selected;
        EXPECT_EQ(RecoveryRecommendationEngine::group(o), c.expected)
            << static_cast<int>(c.disposition) << " quit " << c.quit << " selected " << c.selected;
    }
}

} // namespace
