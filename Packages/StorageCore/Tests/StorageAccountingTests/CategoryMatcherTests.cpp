/*
 * Checks that a matcher built from path patterns gives a path the category of the deepest pattern
 * it reaches. The matchers come from the macOS table, short literal lists, the platform's standard
 * one or a given home, and are asked either for a whole path at once or name by name from the
 * position of "/". Both ways must end at the same position, which holds a category and a tree
 * node; the node is null once a name has led out of the pattern tree, and the category then stays
 * as it was.
 */
#include "StorageAccounting/CategoryMatcher.h"
#include "TestSupport/EnvironmentScope.h"

#include <gtest/gtest.h>
#include <thread>
#include <vector>

namespace brevanto {

namespace {

using Pattern = SpaceCategoryRules::Pattern;

// Keeps the order of the table, which matters: of two patterns with the same pieces the later one
// wins.
std::vector<Pattern> rowsOf(const SpaceCategoryTable& table) {
    std::vector<Pattern> out;
    for (const SpaceCategoryPatternRow& row : table.rows)
        out.push_back(Pattern{std::string(row.path), row.category});
    return out;
}

// Built on the first call and kept until the program ends, so tests can hold the reference and
// compare addresses of its nodes. The second argument is the prefix folded away before matching:
// /System/Volumes/Data/Users/anna/Music is placed like /Users/anna/Music.
const CategoryMatcher& macOSMatcher() {
    static const CategoryMatcher matcher(rowsOf(SpaceCategoryRules::macOSTable()), "/System/Volumes/Data");
    return matcher;
}

SpaceCategory categoryOf(const CategoryMatcher& matcher, const char* path) {
    return matcher.position(RawPath(path)).category;
}

// `child` name by name from the position of "/".
CategoryMatcher::Position walked(const CategoryMatcher& matcher, const char* path) {
    CategoryMatcher::Position position = matcher.position(RawPath("/"));
    const RawPath whole(path); // the components are views into it
    // Needs no early exit: from a position without a node, `child` returns the same position for
    // whatever name follows.
    for (std::string_view component : whole.components())
        position = matcher.child(position, component);
    return position;
}

} // namespace

TEST(CategoryMatcher, MacOSTablePlacesPathsByTheDeepestPattern) {
    struct Case {
        const char* path;
        SpaceCategory category;
        // True when the path ends on a node, so that a deeper name could still change the
        // category. /Users/anna/Library/Preferences ends on one; Keychains has no branch there, so
        // the path leaves the tree and keeps the category of the Library above it. DataX shows
        // that the data volume prefix is matched by whole names, not by characters.
        bool insideTree;
    } cases[] = {
        {"/Users/anna/Library/Caches/com.example/x", SpaceCategory::userCaches, false},
        {"/Users/anna/Library/Preferences", SpaceCategory::appData, true},
        {"/Users/anna/Library/Keychains", SpaceCategory::userLibraryOther, false},
        {"/Users/anna", SpaceCategory::homeOther, true},
        {"/Users", SpaceCategory::homeOther, true},
        {"/System/Volumes/Data/Users/anna/Music", SpaceCategory::media, true},
        {"/Users/anna/Music", SpaceCategory::media, true},
        {"/System/Volumes/Preboot", SpaceCategory::macOS, false},
        {"/Library/Caches", SpaceCategory::temporary, true},
        {"/Volumes/External/Movies", SpaceCategory::other, false},
        {"/", SpaceCategory::other, true},
        {"/System/Volumes/Data", SpaceCategory::other, true},
        {"/System/Volumes/DataX", SpaceCategory::macOS, false},
    };
    for (const Case& c : cases) {
        CategoryMatcher::Position p = macOSMatcher().position(RawPath(c.path));
        EXPECT_EQ(p.category, c.category) << c.path;
        EXPECT_EQ(p.node != nullptr, c.insideTree) << c.path;
    }
}

TEST(CategoryMatcher, ChildStepsAgreeWithWholePaths) {
    for (const char* path : {"/Users/anna/Library/Caches/com.example/x", "/Users/anna/Library/Keychains",
                             "/Users/bob/Music/a.mp3", "/Library/Caches/x", "/Applications/Foo.app/Contents",
                             "/Volumes/External/Movies", "/private/var/folders/ab", "/usr/local/bin"}) {
        EXPECT_EQ(walked(macOSMatcher(), path), macOSMatcher().position(RawPath(path))) << path;
        // The platform's own table may know few of these paths. Only the agreement of the two ways
        // is checked here, not which category comes out.
        EXPECT_EQ(walked(CategoryMatcher::standard(), path),
                  CategoryMatcher::standard().position(RawPath(path)))
            << path;
    }
}

TEST(CategoryMatcher, ChildTakesTheExactNameThenTheWildcard) {
    const CategoryMatcher& m = macOSMatcher();
    CategoryMatcher::Position users = m.position(RawPath("/Users"));
    CategoryMatcher::Position anna = m.child(users, "anna");
    ASSERT_NE(anna.node, nullptr);
    // No pattern names anna, so the step must land on the wildcard node below Users.
    EXPECT_EQ(anna.node, users.node->wildcard());
    EXPECT_EQ(anna.category, SpaceCategory::homeOther);

    // Without a node there is nothing to look up: the lookup must not start again at the root,
    // even for "Users", which is a name the root does know. The empty name is no exception.
    CategoryMatcher::Position outside{SpaceCategory::media, nullptr};
    for (std::string_view name : {"Users", "anything", ""})
        EXPECT_EQ(m.child(outside, name), outside);

    // Names are bytes: case and normalisation matter.
    EXPECT_EQ(m.position(RawPath("/users/anna/Music")).category, SpaceCategory::other);
}

TEST(CategoryMatcher, NoBacktrackingOnceAnExactChildIsTaken) {
    // In /a/c/z the name c has no exact branch, so the wildcard is taken and z below it gives
    // logs. In /a/b/z the exact b is taken; it has no z, so the path leaves the tree there with
    // b's media.
    CategoryMatcher m({{"a/*/z", SpaceCategory::logs}, {"a/b", SpaceCategory::media}});
    EXPECT_EQ(categoryOf(m, "/a/c/z"), SpaceCategory::logs);
    EXPECT_EQ(categoryOf(m, "/a/b/z"), SpaceCategory::media) << "the wildcard branch is not tried after b";
}

TEST(CategoryMatcher, BuildingRules) {
    // Leading, trailing and doubled slashes add no pieces, so the first two patterns are both x, y
    // and meet on one node.
    CategoryMatcher m({{"x/y", SpaceCategory::logs},
                       {"/x//y/", SpaceCategory::trash}, // same pieces: last wins
                       {"", SpaceCategory::media},       // the root's own category
                       {"p/*", SpaceCategory::developer}});
    EXPECT_EQ(categoryOf(m, "/x/y/z"), SpaceCategory::trash);
    EXPECT_EQ(categoryOf(m, "/x"), SpaceCategory::other) << "an intermediate node has no category";
    EXPECT_EQ(categoryOf(m, "/nowhere"), SpaceCategory::other) << "the root's category is never consulted";
    EXPECT_EQ(m.root().category(), SpaceCategory::media);
    // The wildcard takes "anything"; "else" has no branch below it and inherits the category.
    EXPECT_EQ(categoryOf(m, "/p/anything/else"), SpaceCategory::developer);
    EXPECT_EQ(categoryOf(m, "/p"), SpaceCategory::other);
}

// Several rows have a shallower pattern that would answer differently: huggingface lies inside
// .cache, and /usr/local inside /usr. They fail if the deeper pattern stops winning.
TEST(CategoryMatcher, StandardIsThisPlatformsTable) {
    const CategoryMatcher& m = CategoryMatcher::standard();
    EXPECT_EQ(&m, &CategoryMatcher::standard());
    struct Case {
        const char* path;
        SpaceCategory category;
    } cases[] = {
        {"/home/anna/.cache/pip/x", SpaceCategory::userCaches},
        {"/home/anna/.cache/huggingface/hub", SpaceCategory::aiModels},
        {"/home/anna/Music", SpaceCategory::media},
        {"/home/anna", SpaceCategory::homeOther},
        {"/var/log/syslog", SpaceCategory::logs},
        {"/var/lib/docker/overlay2", SpaceCategory::virtualMachines},
        {"/usr/bin/ls", SpaceCategory::macOS},
        {"/usr/local/bin", SpaceCategory::developer},
        {"/tmp/x", SpaceCategory::temporary},
        {"/media/usb", SpaceCategory::other},
        {"/System/Volumes/Data/home/anna/Music", SpaceCategory::other}, // no data volume to fold away here
    };
    for (const Case& c : cases)
        EXPECT_EQ(categoryOf(m, c.path), c.category) << c.path;
}

// A home that lies in a folder of the system keeps its own files in the user's
// categories: a guest's home under /tmp is not temporary files.
TEST(CategoryMatcher, TheRunningHomeIsAHomeWhereverItLies) {
    const RawPath home("/tmp/t.1/home");
    const CategoryMatcher& m = CategoryMatcher::forHome(home);
    EXPECT_EQ(&m, &CategoryMatcher::forHome(home)) << "built once per home";
    // The added home must not disturb what lies around it: /tmp/t.1/other/x passes the same t.1
    // and keeps the category of /tmp, and home-old is a different name, not a home with a suffix.
    // Homes under /home keep working beside it.
    struct Case {
        const char* path;
        SpaceCategory category;
    } cases[] = {
        {"/tmp/t.1/home/Documents/report.odt", SpaceCategory::documents},
        {"/tmp/t.1/home/Videos/film.mkv", SpaceCategory::media},
        {"/tmp/t.1/home/.cache/thumbnails/x", SpaceCategory::userCaches},
        {"/tmp/t.1/home/.local/share/Trash/files/y", SpaceCategory::trash},
        {"/tmp/t.1/home/notes.txt", SpaceCategory::homeOther},
        {"/tmp/t.1/home", SpaceCategory::homeOther},
        {"/tmp/t.1/other/x", SpaceCategory::temporary},
        {"/tmp/t.1/home-old/Documents/x", SpaceCategory::temporary},
        {"/tmp/x", SpaceCategory::temporary},
        {"/home/anna/Documents/x", SpaceCategory::documents},
        {"/var/log/syslog", SpaceCategory::logs},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(categoryOf(m, c.path), c.category) << c.path;
        EXPECT_EQ(walked(m, c.path), m.position(RawPath(c.path))) << c.path;
    }
    {
        // Other tests may already have called `standard` with another $HOME, so it has to look at
        // the variable on each call and not keep its first answer. The inner block ends the scope
        // before the next check.
        test::EnvironmentScope scope("HOME", home.bytes());
        EXPECT_EQ(&CategoryMatcher::standard(), &m) << "the standard matcher follows $HOME";
    }
    // Without a home the same path is just a folder under /tmp.
    EXPECT_EQ(categoryOf(CategoryMatcher::forHome(std::nullopt), "/tmp/t.1/home/Documents/x"),
              SpaceCategory::temporary);
}

TEST(CategoryMatcher, ManyThreadsShareOneMatcher) {
    const CategoryMatcher& m = CategoryMatcher::standard();
    std::vector<std::jthread> threads;
    // One slot for each thread, allocated before the threads start, so that no two threads write
    // the same element and the vector never moves under them.
    std::vector<int> wrong(8, 0);
    for (int t = 0; t < 8; ++t)
        threads.emplace_back([&, t] {
            for (int i = 0; i < 2000; ++i) {
                // The names u0 to u1999 go through the wildcard below /home. The temporary string
                // lives until the end of the whole expression, so the view of it holds through
                // both `child` calls.
                auto p = m.child(m.child(m.position(RawPath("/home")), "u" + std::to_string(i)), ".cache");
                wrong[t] += p.category != SpaceCategory::userCaches;
            }
        });
    // Destroying a jthread joins it. This must come before the counts are read, and before `wrong`
    // goes: it is declared after `threads` and so would be destroyed first.
    threads.clear();
    EXPECT_EQ(wrong, std::vector<int>(8, 0));
}

TEST(CategoryMatcher, CopiesShareTheTree) {
    CategoryMatcher copy = macOSMatcher();
    // The same root address means that positions from a copy and from the original hold the same
    // node pointers and can be compared.
    EXPECT_EQ(&copy.root(), &macOSMatcher().root());
    EXPECT_EQ(copy.position(RawPath("/Users/anna")), macOSMatcher().position(RawPath("/Users/anna")));
}

} // namespace brevanto
