/*
 * Checks two decisions: which verdict an item gets when it is considered for cleanup, and which
 * paths a cleanup rule covers. Small builders produce a plain cache item, its children, rules and
 * expected verdicts. The verdict table changes one fresh item and context per case and compares
 * the whole verdict, text included, so a reworded message fails here too. The coverage table asks
 * about a rule and a path alone, without policy or context. The last test covers what callers read
 * from a verdict and its use in a hash set.
 */
#include "CleanupEngine/SystemDataCleanupEligibility.h"

#include <functional>
#include <gtest/gtest.h>
#include <unordered_set>

using namespace brevanto;
namespace E = SystemDataCleanupEligibility;

namespace {

// The home folder handed to every evaluation and coverage check below. Paths under /home/bob or
// /var stand for places outside it.
const RawPath home("/home/ann");

// The defaults matter: a rebuildable cache with no further marks is reviewable when its path is
// /home/ann/.cache/tool, so each case has to set just what moves it away from that verdict.
SystemDataItem item(const char* path, CleanupDisposition disposition = CleanupDisposition::rebuildable) {
    SystemDataItem i;
    i.path = RawPath(path);
    i.category = SystemDataCategory::caches;
    i.disposition = disposition;
    return i;
}

// All children get the same path, so the cases that use them depend on disposition, content type
// and flags, not on where a child lies.
SystemDataItem child(CleanupDisposition disposition, std::optional<std::string> contentType = std::nullopt) {
    SystemDataItem c = item("/home/ann/.cache/tool/x", disposition);
    c.contentType = std::move(contentType);
    return c;
}

// The title is derived from the id, so the rule "user-cache" is called "Rule user-cache" in the
// refusal text for a path it does not cover. Profile names, protected patterns and required
// inactive apps stay unset here; tests that need them fill them in afterwards.
CleanupRule rule(const char* id, CleanupRule::Selection selection, std::vector<std::string> components) {
    CleanupRule r;
    r.id = id;
    r.version = 1;
    r.title = std::string("Rule ") + id;
    r.impact = "i";
    r.risk = RiskLevel::rebuildable;
    r.selection = selection;
    r.relativeComponents = std::move(components);
    return r;
}

// The text is part of the verdict's value, so an expected refusal matches just when its wording is
// the same.
E::Verdict refused(std::string text) {
    return E::Verdict{E::Verdict::Refused{std::move(text)}};
}
E::Verdict manual(std::string text) {
    return E::Verdict{E::Verdict::ManualReview{std::move(text)}};
}
// Carries the id of the rule, not its title: an item covered by "user-cache" is expected as
// byRule("user-cache").
E::Verdict byRule(std::string id) {
    return E::Verdict{E::Verdict::Rule{std::move(id)}};
}
const E::Verdict reviewable{E::Verdict::Reviewable{}};

} // namespace

// Several cases meet more than one condition on purpose, and the expected verdict then shows which
// condition wins. Keep such combinations when changing a case, or the precedence is no longer
// tested.
TEST(SystemDataCleanupEligibility, Verdicts) {
    using S = CleanupRule::Selection;
    // Children selection covers the location and its direct entries: .cache and .cache/tool are
    // covered, .cache/tool/deeper is not.
    CleanupRule caches = rule("user-cache", S::children, {".cache"});
    CleanupRule npm = rule("npm-cache", S::location, {".npm", "_cacache"});
    // Its location is the Trash, whatever the id says. The rule covers that path exactly, so the
    // refusal expected below must come from the protected path policy.
    CleanupRule firefox = rule("firefox-cache", S::location, {".local", "share", "Trash"});
    CleanupRule browser = rule("browser", S::children, {".cache", "browser"});
    // The rule is held back while this app runs. The cases reach that in two ways: through the
    // context's list of running apps, and through an item owned by the app and marked as in use.
    browser.requiresInactiveApps = {"firefox"};
    const std::vector<CleanupRule> rules{caches, npm, firefox, browser};
    const ProtectedPathPolicy policy;

    struct Case {
        const char* what;
        std::function<void(SystemDataItem&, E::Context&)> setUp;
        E::Verdict verdict;
    } cases[] = {
        {"reviewable", [](SystemDataItem&, E::Context&) {}, reviewable},
        {"managed by its app",
         [](SystemDataItem& i, E::Context&) {
             // The rule named on the next line would cover this path, so the case shows that the
             // app-managed disposition is decided before any rule is looked at.
             i.disposition = CleanupDisposition::appManaged;
             i.cleanupRuleID = "user-cache";
         },
         refused("Managed by its app: Brevanto does not remove it.")},
        {"unknown disposition",
         [](SystemDataItem& i, E::Context&) { i.disposition = CleanupDisposition::unknown; },
         refused("Unknown: Brevanto does not remove it.")},
        {"protected", [](SystemDataItem& i, E::Context&) { i.isProtected = true; },
         refused("Protected: Brevanto never removes it.")},
        {"no path", [](SystemDataItem& i, E::Context&) { i.path.reset(); },
         refused("It is not a file or folder.")},
        {"snapshots", [](SystemDataItem& i, E::Context&) { i.category = SystemDataCategory::snapshots; },
         refused("It is allocation evidence, not a removable item.")},
        {"the home folder", [](SystemDataItem& i, E::Context&) { i.path = home; },
         refused("Only items inside your home folder can be reviewed for cleanup.")},
        {"outside", [](SystemDataItem& i, E::Context&) { i.path = RawPath("/var/cache/x"); },
         refused("Only items inside your home folder can be reviewed for cleanup.")},
        {"dot dot", [](SystemDataItem& i, E::Context&) { i.path = RawPath("/home/ann/../bob/x"); },
         refused("Only items inside your home folder can be reviewed for cleanup.")},
        {"changed identity",
         [](SystemDataItem&, E::Context& c) {
             // Same device, another inode: 1,2 at the scan and 1,3 now. A path that now leads to a
             // different file must not be cleaned on the strength of the old scan.
             c.scanIdentity = FileIdentity{1, 2};
             c.currentIdentity = FileIdentity{1, 3};
         },
         refused("It changed since the scan (different filesystem identity); scan again before cleaning.")},
        {"same identity",
         [](SystemDataItem&, E::Context& c) {
             // With both identities present and equal the item stays reviewable, as it does in the
             // cases that leave both unset.
             c.scanIdentity = FileIdentity{1, 2};
             c.currentIdentity = FileIdentity{1, 2};
         },
         reviewable},
        {"one protected child",
         [](SystemDataItem& i, E::Context&) {
             // The child's disposition is harmless; the flag set on the next line is enough to
             // refuse the parent.
             i.children = {child(CleanupDisposition::rebuildable)};
             i.children[0].isProtected = true;
         },
         refused(
             "It contains a protected item; a folder holding protected data is never removed as a whole.")},
        {"system-managed child",
         [](SystemDataItem& i, E::Context&) { i.children = {child(CleanupDisposition::systemManaged)}; },
         refused(
             "It contains a protected item; a folder holding protected data is never removed as a whole.")},
        {"protected grandchild",
         [](SystemDataItem& i, E::Context&) {
             i.children = {child(CleanupDisposition::rebuildable)};
             i.children[0].children = {child(CleanupDisposition::protected_)};
         },
         reviewable},
        {"rule not available", [](SystemDataItem& i, E::Context&) { i.cleanupRuleID = "gone"; },
         refused("Its cleanup rule gone is not available.")},
        {"rule covers a child", [](SystemDataItem& i, E::Context&) { i.cleanupRuleID = "user-cache"; },
         byRule("user-cache")},
        {"rule covers its location",
         [](SystemDataItem& i, E::Context&) {
             // The path is the rule's own location rather than an entry in it, and children
             // selection accepts that as well.
             i.cleanupRuleID = "user-cache";
             i.path = RawPath("/home/ann/.cache");
         },
         byRule("user-cache")},
        {"rule does not cover a grandchild",
         [](SystemDataItem& i, E::Context&) {
             // Two levels below .cache. The uncovered path is refused outright instead of falling
             // back to reviewable, because the item names a rule that does not fit it.
             i.cleanupRuleID = "user-cache";
             i.path = RawPath("/home/ann/.cache/tool/deeper");
         },
         refused("The rule \u201cRule user-cache\u201d does not cover this exact path; rule-backed cleanup "
                 "is refused "
                 "and the item stays report-only.")},
        {"app running",
         [](SystemDataItem& i, E::Context& c) {
             // The rule covers this path, being a direct child of .cache/browser, so the running
             // app is what leads to the refusal.
             i.cleanupRuleID = "browser";
             i.path = RawPath("/home/ann/.cache/browser/x");
             c.runningBundleIdentifiers = {"firefox"};
         },
         refused("Quit firefox first: the rule never touches data of a running application.")},
        {"owner in use",
         [](SystemDataItem& i, E::Context&) {
             // The list of running apps stays empty here. The owner is one of the rule's required
             // inactive apps and the item is in use, which counts as the app running.
             i.cleanupRuleID = "browser";
             i.path = RawPath("/home/ann/.cache/browser/x");
             i.ownerBundleIdentifier = "firefox";
             i.isInUse = true;
         },
         refused("Quit firefox first: the rule never touches data of a running application.")},
        {"owner not in use",
         [](SystemDataItem& i, E::Context&) {
             // Differs from the case before in isInUse alone, so ownership by a required inactive
             // app does not block the rule by itself.
             i.cleanupRuleID = "browser";
             i.path = RawPath("/home/ann/.cache/browser/x");
             i.ownerBundleIdentifier = "firefox";
             i.isInUse = false;
         },
         byRule("browser")},
        {"location rule denied by the policy",
         [](SystemDataItem& i, E::Context&) {
             i.cleanupRuleID = "firefox-cache";
             i.path = RawPath("/home/ann/.local/share/Trash");
         },
         refused("The system manages it (Trash or backups).")},
        {"mixed under a rule",
         [](SystemDataItem& i, E::Context&) {
             // The second child has a content type of application data although its disposition is
             // rebuildable. The mix turns a verdict that would be by rule into manual review.
             i.cleanupRuleID = "user-cache";
             i.children = {child(CleanupDisposition::rebuildable),
                           child(CleanupDisposition::rebuildable, "applicationDatabase")};
         },
         manual("It mixes generated data with other content; review the rule's individual candidates in "
                "Cleanup.")},
        {"personal under a rule",
         [](SystemDataItem& i, E::Context&) {
             // The path is covered by the rule, yet the content type of the item itself is enough
             // to ask for manual review.
             i.cleanupRuleID = "user-cache";
             i.contentType = "personalDocument";
         },
         manual("It may contain personal data; only individual items you pick are reviewed manually.")},
        {"denied without a rule",
         [](SystemDataItem& i, E::Context&) { i.path = RawPath("/home/ann/.ssh/id_rsa"); },
         refused("It holds credentials or keys.")},
        {"mixed, not selected",
         [](SystemDataItem& i, E::Context&) {
             // A mix needs both sorts of children: rebuildable together with unknown gives manual
             // review, while the later case with a single unknown child stays reviewable.
             i.children = {child(CleanupDisposition::rebuildable), child(CleanupDisposition::unknown)};
         },
         manual("It may hold personal data; only individual items you explicitly select can be reviewed "
                "manually.")},
        {"personal, selected",
         [](SystemDataItem& i, E::Context& c) {
             // Selecting the item explicitly changes the wording, not the outcome: a backup still
             // needs manual review and a confirmation.
             i.contentType = "backup";
             c.isExplicitlySelected = true;
         },
         manual("Personal or mixed data you selected: it is moved to the Trash only after you confirm the "
                "individual "
                "item.")},
        {"unknown content type", [](SystemDataItem& i, E::Context&) { i.contentType = "somethingNew"; },
         reviewable},
        {"one rebuildable child only",
         [](SystemDataItem& i, E::Context&) { i.children = {child(CleanupDisposition::unknown)}; },
         reviewable},
        {"leftovers", [](SystemDataItem& i, E::Context&) { i.category = SystemDataCategory::appLeftovers; },
         manual("Left by an application that is not installed; it may hold documents, databases or licenses. "
                "Select "
                "individual items if you are sure.")},
        {"shared", [](SystemDataItem& i, E::Context&) { i.isShared = true; },
         manual(
             "Shared with another application or account; review individual items before moving anything.")},
        {"partial", [](SystemDataItem& i, E::Context&) { i.isPartial = true; },
         manual("Part of it could not be read; its size is a lower bound. Review individual items.")},
    };
    // Each case starts from a new item and an empty context, so nothing set by one case reaches
    // the next and their order does not matter.
    for (const auto& c : cases) {
        // A direct child of .cache, so the cases that just set the rule "user-cache" are covered
        // without changing the path.
        SystemDataItem i = item("/home/ann/.cache/tool");
        E::Context context;
        c.setUp(i, context);
        EXPECT_EQ(E::evaluate(i, home, rules, policy, context), c.verdict) << c.what;
    }
}

// Coverage is decided from the rule, the path and the home folder alone. The tables compare paths
// that differ by one level, one letter case or one leading dot.
TEST(SystemDataCleanupEligibility, RuleCoverage) {
    using S = CleanupRule::Selection;
    // The component is spelled "Browser" while the paths say "browser": components are matched
    // without regard to letter case.
    CleanupRule profiles = rule("browser", S::profiles, {".cache", "Browser"});
    // Names that count inside a profile folder. For a path like Default/Cache the first part is
    // the profile and the second must be one of these.
    profiles.profileChildNames = {"Cache", "Code Cache"};
    // Matches "Cache" too, so the pattern takes back a child name that the list above allows.
    profiles.protectedDescendantPatterns = {"cache*"};
    // Files selection reaches the location and what lies directly in it: state/a.log is covered,
    // state/nvim/a.log is one level too deep.
    CleanupRule files = rule("logs", S::files, {".local", "state"});
    // Has no components to compare, and the expected answer for a node_modules folder is that a
    // path alone does not make this rule apply.
    CleanupRule artifact = rule("node", S::projectArtifact, {});
    struct Case {
        const CleanupRule* rule;
        const char* path;
        bool applies;
    } cases[] = {
        {&files, "/home/ann/.local/state", true},
        {&files, "/home/ann/.LOCAL/State/a.log", true},
        {&files, "/home/ann/.local/state/nvim/a.log", false},
        {&files, "/home/bob/.local/state/a.log", false},
        {&profiles, "/home/ann/.cache/browser", true},
        {&profiles, "/home/ann/.cache/browser/Default", true},
        {&profiles, "/home/ann/.cache/browser/.hidden", false},
        {&profiles, "/home/ann/.cache/browser/Default/Cache2", false},
        {&profiles, "/home/ann/.cache/browser/Default/.Cache", false},
        {&profiles, "/home/ann/.cache/browser/Default/Cache/x", false},
        {&artifact, "/home/ann/x/node_modules", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(E::applies(*c.rule, RawPath(c.path), home), c.applies) << c.rule->id << " " << c.path;
    // A child name that matches a protected pattern is never covered.
    EXPECT_FALSE(E::applies(profiles, RawPath("/home/ann/.cache/browser/Default/Cache"), home));
    // With the patterns gone the same path becomes covered, which proves that the pattern was the
    // sole reason for the refusal above.
    profiles.protectedDescendantPatterns.clear();
    EXPECT_TRUE(E::applies(profiles, RawPath("/home/ann/.cache/browser/Default/Cache"), home));
    EXPECT_TRUE(E::applies(profiles, RawPath("/home/ann/.cache/browser/Default/code cache"), home));
}

// Offered and manual-only are separate questions: a manual verdict is both, a rule verdict is
// offered without being manual-only, and a refusal is not offered.
TEST(SystemDataCleanupEligibility, VerdictValues) {
    EXPECT_TRUE(reviewable.isOffered());
    EXPECT_TRUE(byRule("x").isOffered());
    EXPECT_TRUE(manual("x").isOffered());
    EXPECT_TRUE(manual("x").isManualOnly());
    EXPECT_FALSE(refused("x").isOffered());
    EXPECT_FALSE(byRule("x").isManualOnly());
    // Three kinds share the text "x" and must stay distinct, while the two equal refusals collapse
    // into one: five values go in, four remain.
    std::unordered_set<E::Verdict> set{reviewable, byRule("x"), manual("x"), refused("x"), refused("x")};
    EXPECT_EQ(set.size(), 4u);
}
