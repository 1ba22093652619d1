/*
 * Checks how the findings of cleanup rules become recovery candidates, and how a rule's protected
 * patterns are matched against a path. Candidates come out in the order of the rules and, within a
 * rule, of its findings, so the tests reach them by index. The first two tests build candidates
 * from whole rule results; the last one calls the pattern check directly with a table of cases.
 */
#include "SystemDataInspector/RuleCandidateBuilder.h"

#include <gtest/gtest.h>

using namespace brevanto;
using RecoveryEstimator::Candidate;
using RecoveryEstimator::Kind;

namespace {

CleanupRule rule(std::string id, CleanupRule::Selection selection = CleanupRule::Selection::children,
                 std::vector<std::string> patterns = {}) {
    CleanupRule r;
    r.id = std::move(id);
    r.version = 1;
    r.selection = selection;
    r.protectedDescendantPatterns = std::move(patterns);
    return r;
}

// The three sizes differ, 1,000 allocated, 1,200 logical and 900 private, so a value copied into
// the wrong field shows up in the checks.
CleanupFinding finding(std::string path, NodeKind kind = NodeKind::directory, bool complete = true) {
    CleanupFinding f(RawPath(std::move(path)), "r", kind, 1'000, complete, Date::fromSecondsSince1970(5));
    f.logicalBytes = 1'200;
    f.privateBytes = 900;
    f.identity = FileIdentity{3, 4};
    f.linkCount = 2;
    return f;
}

std::vector<std::string> paths(const std::vector<Candidate>& candidates) {
    std::vector<std::string> out;
    for (const Candidate& c : candidates)
        out.push_back(c.path.bytes());
    return out;
}

TEST(RuleCandidateBuilder, EachPathOnceAndOnlyFilesAndFolders) {
    const CleanupRuleResult first{rule("first"),
                                  {finding("/h/a"), finding("/h/link", NodeKind::symlink),
                                   finding("/h/pipe", NodeKind::other), finding("/h/file", NodeKind::file)},
                                  {},
                                  false};
    // Here /h/link is a directory, which would normally be accepted. It still gives nothing,
    // because the symlink of the first rule took the path already.
    const CleanupRuleResult second{
        rule("second"),
        {finding("/h/a"), finding("/h/link"), finding("/h/known"), finding("/h/b")},
        {},
        false};
    const std::set<RawPath> existing{RawPath("/h/known")};
    const auto made = RuleCandidateBuilder::candidates({first, second}, existing);
    // From the first rule /h/a and /h/file remain, as the symlink and the pipe are neither files
    // nor folders. From the second only /h/b is new: /h/a and /h/link are taken and /h/known was
    // passed in as existing.
    EXPECT_EQ(paths(made), (std::vector<std::string>{"/h/a", "/h/file", "/h/b"}))
        << "a link gives nothing and still claims its path; a known path gives nothing";
    ASSERT_EQ(made.size(), 3u);
    EXPECT_EQ(made[0].rule->id, "first");
    EXPECT_EQ(made[2].rule->id, "second");
    EXPECT_EQ(existing.size(), 1u);

    // Follows one finding through field by field. The shared size stays unknown; it is not worked
    // out from the 100 bytes between allocated and private.
    const Candidate& c = made[0];
    EXPECT_EQ(c.allocatedBytes, 1'000);
    EXPECT_EQ(c.logicalBytes, 1'200);
    EXPECT_TRUE(c.isComplete);
    EXPECT_EQ(c.identity, (FileIdentity{3, 4}));
    EXPECT_EQ(c.linkCount, 2u);
    EXPECT_EQ(c.sharedBytes, std::nullopt);
    EXPECT_EQ(c.privateBytes, 900);
    EXPECT_FALSE(c.isProtectedDescendant);
    EXPECT_FALSE(c.requiresQuit);
    EXPECT_EQ(c.kind, Kind::item());
    EXPECT_EQ(c.modificationTime, Date::fromSecondsSince1970(5));
}

TEST(RuleCandidateBuilder, CompletenessKindsAndProtection) {
    using S = CleanupRule::Selection;
    // The last value of each result tells whether the rule's search was cut short. It is true for
    // the first rule only, which makes even its complete finding incomplete, while in the second
    // rule each finding keeps its own flag.
    const auto made = RuleCandidateBuilder::candidates(
        {
            {rule("partial"),
             {finding("/h/complete"), finding("/h/incomplete", NodeKind::directory, false)},
             {},
             true},
            {rule("whole"), {finding("/h/fine"), finding("/h/short", NodeKind::file, false)}, {}, false},
            {rule("profiles", S::profiles), {finding("/p/Default/Cache"), finding("/top")}, {}, false},
            {rule("artifacts", S::projectArtifact), {finding("/src/app/target")}, {}, false},
            {rule("guarded", S::location, {"Keep*"}),
             {finding("/h/keepsake/cache"), finding("/h/other")},
             {},
             false},
        },
        {});
    ASSERT_EQ(made.size(), 9u);
    // In the order of the candidates: two from the partial rule, /h/fine, /h/short, and then five
    // that are complete.
    const std::vector<bool> complete{false, false, true, false, true, true, true, true, true};
    for (size_t i = 0; i < complete.size(); ++i)
        EXPECT_EQ(made[i].isComplete, complete[i]) << made[i].path.bytes();
    // A profile finding carries its parent folder in its kind, here /p/Default for
    // /p/Default/Cache.
    EXPECT_EQ(made[4].kind, Kind::profileChild(RawPath("/p/Default")));
    EXPECT_EQ(made[5].kind, Kind::profileChild(RawPath("/"))) << "one component below the root";
    // The parent takes part in the comparison, so the check above can't pass merely because both
    // are profile children.
    EXPECT_NE(made[5].kind, Kind::profileChild(RawPath("/p")));
    EXPECT_EQ(made[6].kind, Kind::projectArtifact());
    EXPECT_EQ(made[2].kind, Kind::item());
    // Keep* matches the middle component keepsake despite the capital letter, which protects the
    // cache below it. The sibling /h/other matches nothing.
    EXPECT_TRUE(made[7].isProtectedDescendant);
    EXPECT_FALSE(made[8].isProtectedDescendant);
}

TEST(RuleCandidateBuilder, ProtectedPatternsMatchFoldedWholeCharacters) {
    // The same letter can be stored as one code point or as a base letter with a combining accent.
    // The bytes differ, so patterns and names have to be brought to one form before they are
    // compared.
    const std::string composedE = "\xC3\x89";       // É
    const std::string decomposedE = "E\xCC\x81";    // E and a combining acute accent
    const std::string decomposedLowE = "e\xCC\x81"; // é, decomposed
    struct Case {
        std::vector<std::string> patterns;
        std::string path;
        bool expected;
        const char* why;
    };
    // A pattern must match a whole component, and a star stands for a run of characters that may
    // be empty. For "ab*ba" the fixed ends need four characters and "aba" has three. In "acb" the
    // c is not at the end, so "a*b*c" fails. A decomposed é counts as one character, so "*e"
    // doesn't match its base letter. The literals with \xff are split because a B right after it
    // would be read as another hex digit.
    const Case cases[] = {
        {{}, "/h/anything", false, "no patterns"},
        {{"COOKIES"}, "/h/cookies", true, "letter case"},
        {{"Cookies"}, "/h/Cookies-journal", false, "without a star the whole name"},
        {{composedE + "crits"}, "/h/" + decomposedE + "crits", true, "a decomposed name, a composed pattern"},
        {{decomposedE + "crits"}, "/h/" + composedE + "CRITS", true, "a composed name, a decomposed pattern"},
        {{"e*"},
         "/h/" + decomposedLowE + "t" + decomposedLowE,
         false,
         "\"e\" is not the first character of \"été\""},
        {{"e*"}, "/h/et" + decomposedLowE, true, "a plain first e"},
        {{"*e"}, "/h/caf" + decomposedLowE, false, "nor the last of \"café\""},
        {{"*e"}, "/h/cafe", true, "a plain last e"},
        {{"*t*"}, "/h/" + decomposedLowE + "t" + decomposedLowE, true, "a whole character inside"},
        {{"a**b"}, "/h/axxb", true, "two stars as one"},
        {{"a**b"}, "/h/ab", true, "two stars as one, the empty run"},
        {{"a**b"}, "/h/ba", false, "two stars as one, order kept"},
        {{"*"}, "/h/x", true, "a star alone"},
        {{"*cache"}, "/h/mycache", true, "a leading star anchors the end"},
        {{"*cache"}, "/h/cachex", false, "a leading star anchors the end"},
        {{"cache*"}, "/h/cachex", true, "a trailing star anchors the start"},
        {{"a*b*c"}, "/h/aXbYc", true, "segments in order"},
        {{"a*b*c"}, "/h/acb", false, "segments in order"},
        {{"ab*ba"}, "/h/aba", false, "the start and the end may not overlap"},
        {{"a?b"},
         "/h/A\xff"
         "B",
         true,
         "a byte that is not UTF-8 folds to \"?\""},
        {{"a*b"},
         "/h/A\xff"
         "B",
         true,
         "and is one character"},
        {{"cookies"}, "/h/Cookies/Default/x", true, "any component, not only the last"},
        {{"nothing", "x"}, "/h/Cookies/Default/x", true, "any pattern"},
    };
    for (const Case& c : cases) {
        CleanupRule r = rule("r", CleanupRule::Selection::children, c.patterns);
        EXPECT_EQ(RuleCandidateBuilder::isProtectedDescendant(r, RawPath(c.path)), c.expected) << c.why;
    }
}

} // namespace
