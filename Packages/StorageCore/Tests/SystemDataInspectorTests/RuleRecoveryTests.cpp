// From the cleanup rules' findings on a real home folder to the opportunities offered
// for review, with the landed detector measuring from disk.

#include "CleanupEngine/CleanupDetector.h"
#include "CleanupEngine/CleanupRuleSet.h"
#include "CleanupEngineTests/ProcessHelpers.h"
#include "NamedSleep.h"
#include "SystemDataInspector/RecoveryRecommendationEngine.h"
#include "SystemDataInspector/RuleCandidateBuilder.h"
#include "TestSupport/TempTree.h"

#include <algorithm>
#include <gtest/gtest.h>

using namespace brevanto;
using test::TempTree;

namespace {

// Sets up a real home folder with two caches and the two bundled rules that cover them. The test
// needs a machine where the temporary folder is allowed as a home and no node is running, and is
// skipped elsewhere.
class RuleRecovery : public ::testing::Test {
protected:
    void SetUp() override {
        home = RawPath(tree.makeDirectory("home"));
        // Where the policy refuses this home, the detector could not offer anything below it, so
        // the test is skipped instead of failing.
        if (!ProtectedPathPolicy()
                 .evaluate(ScopedLocation{home, {"x"}}, AuthorizedRoot::Kind::home)
                 .isAllowed())
            GTEST_SKIP() << "the temporary folder lies in a system area";
        // The npm cache holds 400 KiB in two files and the cargo cache 50 KiB, a gap wide enough
        // to settle the order by size.
        tree.writeFile("home/.npm/_cacache/index-v5/aa/bb", std::string(100 << 10, 'i'));
        tree.writeFile("home/.npm/_cacache/content-v2/sha512/cc/dd", std::string(300 << 10, 'c'));
        tree.writeFile("home/.cargo/registry/cache/index.crates.io/serde.crate", std::string(50 << 10, 's'));
        auto catalogue = CleanupRuleSet::bundledLinux();
        ASSERT_TRUE(catalogue.has_value());
        // Keeps just the two rules under test; the count below fails if the catalogue loses or
        // renames one of them.
        for (const CleanupRule& rule : *catalogue)
            if (rule.id == "npm-cache" || rule.id == "cargo-registry-cache")
                rules.push_back(rule);
        ASSERT_EQ(rules.size(), 2u);
        // A node that is already running would keep the quit requirement alive in the second half
        // of the test. If the programs can't be listed, the set is empty and the test goes on.
        if (CleanupDetector::liveApps().value_or(std::set<std::string>{}).contains("node"))
            GTEST_SKIP() << "a program named node runs already";
    }

    // Runs the whole chain anew: detect on disk, build candidates, list the running programs,
    // recommend. Calling it again therefore picks up a program that has started or quit in
    // between.
    std::vector<RecoveryOpportunity> opportunities() {
        CleanupDetector detector(home, AuthorizedRoot::Kind::home, ProtectedPathPolicy(), Date::now());
        const std::vector<CleanupRuleResult> results = detector.detect(rules);
        const auto candidates = RuleCandidateBuilder::candidates(results, {});
        const std::set<std::string> running = CleanupDetector::liveApps().value_or(std::set<std::string>{});
        return RecoveryRecommendationEngine::opportunities(candidates, running, {}, {});
    }

    TempTree tree;
    RawPath home;
    std::vector<CleanupRule> rules;
};

TEST_F(RuleRecovery, TheNpmCacheWhileNodeRunsAndAfter) {
    const std::string cache = home.bytes() + "/.npm/_cacache";
    {
        // The process lives as long as this block, so the call after the closing brace sees the
        // same files without node.
        test::NamedSleep node(tree, "node");
        ASSERT_TRUE(node.listed()) << "the copy of sleep named node does not show as running";
        const auto found = opportunities();
        ASSERT_EQ(found.size(), 2u);
        EXPECT_EQ(found[0].cleanupRuleID, "cargo-registry-cache");
        EXPECT_FALSE(found[0].requiresApplicationQuit);
        const RecoveryOpportunity& npm = found[1];
        EXPECT_EQ(npm.id, "npm-cache:" + cache) << "sorted last: node must quit first";
        EXPECT_TRUE(npm.requiresApplicationQuit);
        EXPECT_EQ(npm.disposition, CleanupDisposition::reviewRequired);
        EXPECT_EQ(npm.mustNotBeRunning, "node");
        // With node running nothing is guaranteed to be recovered, so the range goes from 0 to
        // what du counts for the folder.
        EXPECT_EQ(npm.estimatedRecovery.minimumRecoverableBytes, 0);
        EXPECT_EQ(npm.estimatedRecovery.maximumRecoverableBytes, test::duBytes(cache));
        EXPECT_EQ(RecoveryRecommendationEngine::group(npm),
                  RecoveryOpportunityGroup::requiresApplicationQuit);
    }
    const auto found = opportunities();
    ASSERT_EQ(found.size(), 2u);
    // Looked up by rule, not by position, so a missing entry and a wrong order fail in separate
    // checks.
    const auto npm = std::find_if(found.begin(), found.end(), [](const RecoveryOpportunity& o) {
        return o.cleanupRuleID == "npm-cache";
    });
    ASSERT_NE(npm, found.end());
    EXPECT_EQ(npm, found.begin()) << "the larger of two measured opportunities once node has quit";
    EXPECT_FALSE(npm->requiresApplicationQuit);
    EXPECT_EQ(npm->disposition, CleanupDisposition::rebuildable);
    EXPECT_EQ(RecoveryRecommendationEngine::group(*npm), RecoveryOpportunityGroup::requiresPersonalReview);
}

} // namespace
