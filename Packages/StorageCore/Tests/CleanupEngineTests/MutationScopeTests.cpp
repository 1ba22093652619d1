/*
 * Checks how mutation scopes are built, which of their roots holds a path, and how roots are
 * encoded and compared. A user scope comes from a home folder, a fixture scope from a list of
 * folders; root() then picks one root for a path, or none. The table names the expected root by
 * its index, so it depends on the order in which the scope lists its roots.
 */
#include "CleanupEngine/MutationScope.h"

#include <gtest/gtest.h>
#include <unordered_set>

using namespace brevanto;

TEST(MutationScope, UserScopeAndTheRootThatHoldsAPath) {
    MutationScope scope = MutationScope::user(RawPath("/home/ann"), true);
    ASSERT_EQ(scope.roots.size(), 3u);
    EXPECT_EQ(scope.roots[0], (AuthorizedRoot{RawPath("/home/ann"), AuthorizedRoot::Kind::home}));
    EXPECT_EQ(scope.roots[1], (AuthorizedRoot{RawPath("/Applications"), AuthorizedRoot::Kind::applications}));
    EXPECT_EQ(scope.roots[2],
              (AuthorizedRoot{RawPath("/home/ann/Applications"), AuthorizedRoot::Kind::applications}));
    EXPECT_TRUE(scope.isSafeMode);

    // A root holds only what lies strictly below it, and the deepest one wins:
    // /home/ann/Applications/Tool.app goes to root 2 although root 0 holds it too, while
    // /home/ann/Applications itself falls to root 0. Relative paths and those with . or ..
    // components get none.
    struct Case {
        const char* path;
        int root; // -1: none
    } cases[] = {
        {"/home/ann", -1},
        {"/home/ann/", -1},
        {"/home/ann/.cache/x", 0},
        {"/home/ann/Applications/Tool.app", 2},
        {"/home/ann/Applications", 0},
        {"/Applications/Tool.app", 1},
        {"/home/annex/x", -1},
        {"/etc/passwd", -1},
        {"/home/ann/../bob/x", -1},
        {"/home/ann/./x", -1},
        {"home/ann/x", -1},
    };
    for (const auto& c : cases) {
        auto root = scope.root(RawPath(c.path));
        if (c.root < 0)
            EXPECT_FALSE(root) << c.path;
        else
            EXPECT_EQ(root, scope.roots[c.root]) << c.path;
    }

    // On a tie the earlier root stays.
    MutationScope twice{{AuthorizedRoot{RawPath("/f"), AuthorizedRoot::Kind::fixture},
                         AuthorizedRoot{RawPath("/f"), AuthorizedRoot::Kind::home}},
                        false};
    EXPECT_EQ(twice.root(RawPath("/f/x"))->kind, AuthorizedRoot::Kind::fixture);
    // An empty home gives roots that hold nothing.
    EXPECT_FALSE(MutationScope::user(RawPath(""), false).root(RawPath("/x")));
}

TEST(MutationScope, FixturesAndJson) {
    MutationScope scope = MutationScope::fixtures({RawPath("/tmp/BrevantoFixtures/a"), RawPath("/tmp/b")});
    EXPECT_FALSE(scope.isSafeMode);
    ASSERT_EQ(scope.roots.size(), 2u);
    EXPECT_EQ(scope.roots[1].kind, AuthorizedRoot::Kind::fixture);
    // The path is written as byte values, 47 being the slash.
    EXPECT_EQ(encodeJson(scope.roots[1]), R"({"kind":"fixture","path":[47,116,109,112,47,98]})");
    auto decoded = decodeJson<AuthorizedRoot>(encodeJson(scope.roots[0]));
    ASSERT_TRUE(decoded);
    EXPECT_EQ(*decoded, scope.roots[0]);
    EXPECT_FALSE(decodeJson<AuthorizedRoot>(R"({"kind":"volume","path":[47]})"));
    EXPECT_FALSE(enumFromRaw<AuthorizedRoot::Kind>("Home"));
    // Both roots have the same kind, so they must stay distinct by path.
    std::unordered_set<AuthorizedRoot> set(scope.roots.begin(), scope.roots.end());
    EXPECT_EQ(set.size(), 2u);
}
