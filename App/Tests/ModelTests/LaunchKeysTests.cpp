/*
 * Checks how command-line arguments become launch settings, first as key and value pairs and then
 * read as a boolean, integer, path, page word or explorer mode title. The parsing tests use the
 * key object alone, while the page and mode tests also build a whole model from the same
 * arguments, so both the lookup and its effect are checked. An unusable page word or mode title
 * gives an empty optional, and the model then falls back to its default page or mode.
 */
#include "Model/LaunchKeys.h"
#include "Model/Page.h"
#include "TestSupport/AppModelFixture.h"

#include <gtest/gtest.h>
#include <unistd.h>

namespace brevanto {
namespace {

using Mode = ExplorerModelInterface::Mode;

TEST(LaunchKeys, PairsComeFromTheRawArguments) {
    // Pairs are taken from left to right: the folder key takes the path, "stray" has no hyphen and
    // is passed over, and the first page key takes "-explorer" as its value. Were "-explorer" read
    // as a key, it would swallow the second page key and "drives" would be lost.
    const char* argv[] = {"brevanto",
                          "-BrevantoSelectFolder",
                          "/tmp/caf\xc3\xa9\xff",
                          "stray",
                          "-BrevantoOpenPage",
                          "-explorer",
                          "-BrevantoOpenPage",
                          "drives",
                          "-BrevantoIndexPath"};
    LaunchKeys keys = LaunchKeys::parse(9, argv);
    // The final 0xFF byte can never occur in UTF-8, so this holds only if the argument is kept as
    // raw bytes.
    EXPECT_EQ(keys.folderOverride(), RawPath(std::string("/tmp/caf\xc3\xa9\xff")));
    // A value may begin with a hyphen; a key given twice takes its last value; a key
    // without a value is no key.
    EXPECT_EQ(keys.text("BrevantoOpenPage"), "drives");
    EXPECT_EQ(keys.text("BrevantoIndexPath"), std::nullopt);
    EXPECT_EQ(keys.text("stray"), std::nullopt);
    EXPECT_EQ(LaunchKeys::fromArguments({"-BrevantoOpenPage", "-explorer"}).text("BrevantoOpenPage"),
              "-explorer");
}

TEST(LaunchKeys, BooleanValues) {
    struct Case {
        const char* value;
        bool expected;
    };
    // A present but unrecognised or empty value is false, not missing; only an absent key gives
    // nullopt. Numbers other than zero count as true, as "-3" shows.
    const Case cases[] = {{"YES", true}, {"yes", true}, {"true", true}, {"TRUE", true},   {"1", true},
                          {"-3", true},  {"NO", false}, {"0", false},   {"maybe", false}, {"", false}};
    for (const Case& c : cases)
        EXPECT_EQ(LaunchKeys::fromArguments({"-K", c.value}).boolean("K"), c.expected) << c.value;
    EXPECT_EQ(LaunchKeys().boolean("K"), std::nullopt);
}

TEST(LaunchKeys, IntegerValues) {
    struct Case {
        const char* value;
        std::optional<long long> expected;
    };
    // The whole text must be a number: a trailing letter, a leading plus or a leading space
    // refuses it. The last value exceeds the range of long long and gives nullopt instead of being
    // clamped.
    const Case cases[] = {{"3", 3},
                          {"-5", -5},
                          {"0", 0},
                          {"3s", std::nullopt},
                          {"", std::nullopt},
                          {"+3", std::nullopt},
                          {" 3", std::nullopt},
                          {"99999999999999999999", std::nullopt}};
    for (const Case& c : cases)
        EXPECT_EQ(LaunchKeys::fromArguments({"-K", c.value}).integer("K"), c.expected) << c.value;
    EXPECT_EQ(LaunchKeys().integer("K"), std::nullopt);
}

TEST(LaunchKeys, ARelativeIndexPathIsTakenFromTheWorkingFolder) {
    std::vector<char> folder(4096);
    ASSERT_NE(::getcwd(folder.data(), folder.size()), nullptr);
    EXPECT_EQ(LaunchKeys::fromArguments({"-BrevantoIndexPath", "x/index.sqlite"}).indexOverride(),
              RawPath(std::string(folder.data()) + "/x/index.sqlite"));
    EXPECT_EQ(LaunchKeys::fromArguments({"-BrevantoIndexPath", "/a/index.sqlite"}).indexOverride(),
              RawPath("/a/index.sqlite"));
}

TEST(LaunchKeys, PageWordsAreExact) {
    struct Case {
        const char* word;
        std::optional<Page> page;
    };
    const Case cases[] = {
        {"overview", Page::overview},
        {"explore", Page::explorer},
        {"explorer", Page::explorer},
        {"drives", Page::drives},
        {"space", Page::space},
        {"system-data", Page::systemData},
        {"apps", Page::applications},
        {"applications", Page::applications},
        {"cleanup", Page::cleanup},
        {"history", Page::history},
        {"activity", Page::activity},
        {"monitor", Page::monitor},
        {"duplicates", Page::duplicates},
        {"Explorer", std::nullopt},
        {"systemData", std::nullopt},
        {"explorer ", std::nullopt},
        {"", std::nullopt},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(pageForLaunchWord(c.word), c.page) << c.word;
        // The model falls back to the overview for an unknown word, so its page cannot tell
        // "overview" from a bad word; the direct lookup above does.
        test::AppModelFixture fixture;
        fixture.arguments = {"-BrevantoOpenPage", c.word};
        EXPECT_EQ(fixture.make()->page(), c.page.value_or(Page::overview)) << c.word;
    }
}

TEST(LaunchKeys, ExplorerModesByTitleWithoutCaseOrSpaces) {
    struct Case {
        const char* title;
        std::optional<Mode> mode;
    };
    // Case and spaces are dropped before comparing, so "Age  Map" matches despite its two spaces.
    // Hyphens and tabs stay and prevent a match, and enumerator names such as "largestFiles" are
    // not titles.
    const Case cases[] = {
        {"top sizes", Mode::topSizes},  {"TopSizes", Mode::topSizes},   {"allfiles", Mode::largestFiles},
        {"FOLDER CARDS", Mode::cards},  {"Age  Map", Mode::ageMap},     {"List", Mode::list},
        {"folder-cards", std::nullopt}, {"largestFiles", std::nullopt}, {"cards", std::nullopt},
        {"top\tsizes", std::nullopt},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ExplorerModelInterface::modeForLaunchTitle(c.title), c.mode) << c.title;
        test::AppModelFixture fixture;
        fixture.arguments = {"-BrevantoExplorerMode", c.title};
        auto model = fixture.make();
        // No match leaves the explorer in its own first mode.
        EXPECT_EQ(model->explorer().mode(), c.mode.value_or(Mode::list)) << c.title;
    }
}

} // namespace
} // namespace brevanto
