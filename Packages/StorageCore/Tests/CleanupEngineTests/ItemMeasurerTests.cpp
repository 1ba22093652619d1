/*
 * Measures small trees with the scanner and compares the allocated bytes with what du reports for
 * the same paths. The tree mixes the cases where a plain sum of file sizes goes wrong: a hard
 * link, a sparse file, a symbolic link and an empty folder. A detector without a measurement of
 * its own then has to arrive at the same figures.
 */
#include "CleanupEngine/CleanupDetector.h"
#include "CleanupEngine/ItemMeasurer.h"
#include "ProcessHelpers.h"
#include "TestSupport/TempTree.h"

#include <gtest/gtest.h>
#include <string>

using namespace brevanto;

TEST(ItemMeasurer, MeasuresWhatDuMeasures) {
    test::TempTree tree;
    tree.writeFile("home/.cache/a/one", std::string(10'000, 'x'));
    tree.writeFile("home/.cache/a/deeper/two", std::string(100'000, 'y'));
    // Two names for one file inside the same item: its blocks may count only once.
    tree.makeHardLink("home/.cache/a/one", "home/.cache/a/deeper/one-again");
    // Large in length but not in blocks, so adding up lengths would overshoot du.
    tree.makeSparseFile("home/.cache/a/sparse", 50'000'000);
    tree.makeSymlink("home/.cache/a/link", "/usr");
    tree.makeDirectory("home/.cache/empty");
    tree.writeFile("home/.cache/file", std::string(5'000, 'z'));

    const std::vector<std::string> items{"a", "empty", "file"};
    std::vector<RawPath> paths;
    for (const auto& item : items)
        paths.push_back(RawPath(tree.path("home/.cache/" + item)));
    paths.push_back(paths.front()); // measured once
    paths.push_back(RawPath(tree.path("home/.cache/none")));
    auto measured = measureWithScanner(paths);
    // Five paths go in; the repeated one and the missing one add nothing.
    EXPECT_EQ(measured.size(), 3u); // the missing path is left out

    for (const auto& item : items) {
        const std::string path = tree.path("home/.cache/" + item);
        auto expected = test::duBytes(path);
        ASSERT_TRUE(expected) << "du could not run";
        auto m = measured.find(RawPath(path));
        ASSERT_NE(m, measured.end()) << item;
        EXPECT_EQ(m->second.allocatedBytes, *expected) << item;
        EXPECT_TRUE(m->second.isComplete) << item;
        EXPECT_EQ(m->second.unreadableFolders, 0);
    }
    // Index 2 is "file". Its logical size is the 5,000 bytes written, whatever number of blocks
    // they occupy.
    EXPECT_EQ(measured[paths[2]].logicalBytes, 5'000);
    EXPECT_EQ(measured[paths[2]].files, 1);

    // The detector measures its findings so when nobody gives it a measurement.
    CleanupRule rule;
    rule.id = "cache";
    rule.version = 1;
    rule.title = rule.impact = "x";
    rule.selection = CleanupRule::Selection::children;
    rule.relativeComponents = {".cache"};
    CleanupDetector detector(RawPath(tree.path("home")), AuthorizedRoot::Kind::fixture, ProtectedPathPolicy(),
                             Date::now());
    // An empty set means that no application is running.
    detector.runningApps = [] { return std::set<std::string>{}; };
    auto results = detector.detect({rule});
    // The rule selects children, so ".cache" yields its three entries and not itself.
    ASSERT_EQ(results[0].findings.size(), 3u);
    for (const auto& finding : results[0].findings) {
        EXPECT_EQ(finding.allocatedBytes, test::duBytes(finding.path.bytes()))
            << finding.path.displayString();
        EXPECT_TRUE(finding.measurementComplete);
    }
}
