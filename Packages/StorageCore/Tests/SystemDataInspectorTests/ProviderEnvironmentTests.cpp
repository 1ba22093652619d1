/*
 * Checks how providers look at the disk: listing a folder, testing that a path exists, and finding
 * the size of a folder. The listing tests and one measuring test use a real temporary tree, while
 * the others replace the walk with a callback that records the paths it was asked for. A size
 * comes from the index when that knows the path, otherwise from a walk, and a walk that is not
 * complete gives no size.
 */
#include "ProviderFakes.h"
#include "ScannerTests/Unprivileged.h"
#include "SystemDataInspector/ProviderBoundedMeasurement.h"
#include "SystemDataInspector/ProviderEnvironment.h"
#include "TestSupport/Programs.h"
#include "TestSupport/TempTree.h"

#include <gtest/gtest.h>
#include <set>
#include <string>
#include <vector>

namespace brevanto {

TEST(ProviderEnvironment, DefaultListAndExists) {
    test::TempTree tree;
    const std::string many = tree.makeDirectory("many");
    // 3000 entries exceed the 2000 at which the listing stops, and a folder above that limit still
    // lists successfully.
    for (int i = 0; i < 3000; ++i)
        tree.writeFile("many/" + std::to_string(i));
    auto listed = ProviderEnvironment::defaultList(RawPath(many));
    ASSERT_TRUE(listed.has_value());
    EXPECT_EQ(listed->size(), 2000u);
    // A set drops duplicates, so its size shows that no name came back twice. Which 2000 names are
    // returned is left open, since the order of a folder depends on the file system.
    EXPECT_EQ(std::set<std::string>(listed->begin(), listed->end()).size(), 2000u);

    // Names that are no text are left out; the rest keep the folder's order.
    tree.writeFile("mixed/plain");
    tree.writeFile("mixed/caf\xC3\xA9");
    // The byte FF cannot occur in UTF-8, while C3 A9 above is a valid two-byte character and has
    // to be kept.
    tree.writeFile("mixed/bad\xFF");
    auto mixed = ProviderEnvironment::defaultList(RawPath(tree.path("mixed")));
    ASSERT_TRUE(mixed.has_value());
    EXPECT_EQ(std::set<std::string>(mixed->begin(), mixed->end()),
              (std::set<std::string>{"plain", "caf\xC3\xA9"}));

    tree.writeFile("file");
    tree.makeSymlink("dangling", tree.path("nowhere"));
    tree.makeSymlink("linked", tree.path("mixed"));
    // The link points to a folder that was listed just above, so its refusal shows that a link is
    // not followed. All three give no list, which differs from an empty one.
    for (const char* unreadable : {"missing", "file", "linked"})
        EXPECT_FALSE(ProviderEnvironment::defaultList(RawPath(tree.path(unreadable)))) << unreadable;

    struct Case {
        std::string path;
        bool exists;
    };
    // A dangling link exists because the link itself is looked at, not its target. A relative path
    // is refused, and a path below a plain file does not exist.
    const std::vector<Case> cases{
        {tree.path("dangling"), true}, {tree.path("file"), true}, {many, true},
        {tree.path("missing"), false}, {"relative/path", false},  {tree.path("file/below"), false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ProviderEnvironment::defaultExists(RawPath(c.path)), c.exists) << c.path;
}

TEST(ProviderEnvironment, LookupAndRunWithoutRunner) {
    // A known size of 0 has to come back as 0, distinct from the absent value of a path that is
    // not in the table.
    ProviderEnvironment::Measure measure =
        ProviderEnvironment::lookup({{RawPath("/a"), 5}, {RawPath("/b"), 0}});
    EXPECT_EQ(measure(RawPath("/a")), 5);
    EXPECT_EQ(measure(RawPath("/b")), 0);
    EXPECT_EQ(measure(RawPath("/c")), std::nullopt);

    ProviderEnvironment environment;
    EXPECT_EQ(environment.measure(RawPath("/a")), std::nullopt);
    EXPECT_EQ(environment.xcrunExecutable, "/usr/bin/xcrun");
    // Without a runner the call answers as a command that did not start, even for a program that
    // most systems have.
    EXPECT_EQ(environment.run("/bin/true", {}, 1), ProviderCommandOutput::notStarted());
}

TEST(ProviderBoundedMeasurement, OnlyACompleteWalkGivesASize) {
    struct Case {
        const char* label;
        std::map<RawPath, ItemMeasurement> answer;
        std::optional<std::int64_t> bytes;
    };
    const RawPath path("/data/tool");
    // The second case differs in its last two fields and loses its size, although 8192 bytes were
    // counted. In the last case the answer is for the parent folder, which must not stand in for
    // the path asked.
    const std::vector<Case> cases{
        {"complete", {{path, ItemMeasurement{8192, 100, 2, true, 0}}}, 8192},
        {"a lower bound", {{path, ItemMeasurement{8192, 100, 2, false, 1}}}, std::nullopt},
        {"not measured", {}, std::nullopt},
        {"another path", {{RawPath("/data"), ItemMeasurement{8192, 100, 2, true, 0}}}, std::nullopt},
    };
    for (const Case& c : cases) {
        std::vector<std::vector<RawPath>> asked;
        ProviderBoundedMeasurement walk([&](const std::vector<RawPath>& paths) {
            asked.push_back(paths);
            return c.answer;
        });
        EXPECT_EQ(walk.measure(path), c.bytes) << c.label;
        // One request with one path, in the failing cases too: an incomplete or missing answer is
        // not asked for again.
        EXPECT_EQ(asked, (std::vector<std::vector<RawPath>>{{path}})) << c.label;
    }
}

TEST(ProviderBoundedMeasurement, RealWalkBesideDu) {
    test::TempTree tree;
    tree.writeFile("tool/a", std::string(100'000, 'a'));
    tree.writeFile("tool/deep/b", std::string(30'000, 'b'));
    // A second name for the same file. du counts its blocks once, so a walk that added them for
    // each name would come out about 100'000 bytes too high.
    tree.makeHardLink("tool/a", "tool/a-again");
    // With -B1 du prints allocated space in bytes, so the walk is compared by blocks on disk and
    // not by file length.
    auto du = test::runProgram({"/usr/bin/du", "-s", "-B1", tree.path("tool")});
    ASSERT_TRUE(du && du->exitStatus == 0);
    std::optional<std::int64_t> bytes = ProviderBoundedMeasurement().measure(RawPath(tree.path("tool")));
    ASSERT_TRUE(bytes.has_value());
    // stoll stops at the tab that du prints between the number and the path.
    EXPECT_EQ(*bytes, std::stoll(du->output));

    // A folder below that cannot be read leaves the walk incomplete: no size at all.
    tree.writeFile("locked/inside/secret", std::string(50'000, 's'));
    test::makeRefusingFolder(tree, "locked/inside");
    // A privileged user could read the folder despite its mode, so the walk runs with those rights
    // given up. The result comes back as text, hence the word for a missing size.
    std::optional<std::string> walked = test::runUnprivileged([&] {
        auto measured = ProviderBoundedMeasurement().measure(RawPath(tree.path("locked")));
        return measured ? std::to_string(*measured) : std::string("absent");
    });
    if (!walked)
        GTEST_SKIP() << "the permission overrides cannot be given up here";
    EXPECT_EQ(*walked, "absent");
}

TEST(ProviderBoundedMeasurement, TheIndexFirstThenAWalkOfWhatItLacks) {
    const std::vector<RawPath> candidates{RawPath("/h/a"), RawPath("/h/b"), RawPath("/h/c"), RawPath("/h/d")};
    // Collects the paths of every request in order. The callback answers 1 for /h/a, 2 for the
    // others and nothing for /h/d, and the index below answers 40, so each figure tells where it
    // came from.
    std::vector<RawPath> walked;
    ProviderBoundedMeasurement walk([&](const std::vector<RawPath>& paths) {
        walked.insert(walked.end(), paths.begin(), paths.end());
        std::map<RawPath, ItemMeasurement> measured;
        for (const RawPath& path : paths)
            if (path != RawPath("/h/d"))
                measured[path] = ItemMeasurement{path == RawPath("/h/a") ? 1 : 2, 0, 1, true, 0};
        return measured;
    });

    // Without an open index every candidate is walked, one after another, in list order.
    EXPECT_EQ(
        providerSizes(candidates, nullptr, walk),
        (std::map<RawPath, std::int64_t>{{RawPath("/h/a"), 1}, {RawPath("/h/b"), 2}, {RawPath("/h/c"), 2}}));
    // /h/d was asked for as well; it is missing from the sizes because its walk gave no answer.
    EXPECT_EQ(walked, candidates);

    // The callback appends to this list, so the first round has to be cleared out before the
    // second is compared.
    walked.clear();
    IndexedSize indexed = [](const RawPath& path) -> std::optional<std::int64_t> {
        if (path == RawPath("/h/a") || path == RawPath("/h/c"))
            return 40;
        return std::nullopt;
    };
    EXPECT_EQ(providerSizes(candidates, indexed, walk),
              (std::map<RawPath, std::int64_t>{
                  {RawPath("/h/a"), 40}, {RawPath("/h/b"), 2}, {RawPath("/h/c"), 40}}));
    // The two paths the index knows are not walked. /h/d is in neither source, so it is walked and
    // then left out of the result, not entered as 0.
    EXPECT_EQ(walked, (std::vector<RawPath>{RawPath("/h/b"), RawPath("/h/d")}));
}

} // namespace brevanto
