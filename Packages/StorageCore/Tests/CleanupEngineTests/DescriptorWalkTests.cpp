/*
 * Tests the walk that opens a location folder by folder and records the identity of what it
 * opened, so that a later walk can tell whether a folder was swapped. The fixture builds
 * root/a/b/item in a temporary tree, and the tests then rename, link or replace parts of it
 * between walks. The fake file operations inject error numbers or change the tree in the middle of
 * a walk. Levels in the failures count from the root, which is 0, so a is 1 and b is 2.
 */
#include "CleanupEngine/DescriptorWalk.h"
#include "FakeFileOperations.h"
#include "TestSupport/TempTree.h"

#include <cerrno>
#include <cstdio>
#include <gtest/gtest.h>
#include <sys/stat.h>

using namespace brevanto;

namespace {

const std::string linkText = "is now a link or not a folder.";
const std::string replacedText = "was replaced or moved since the review.";

std::string detailOf(const std::expected<WalkedLocation, WalkFailure>& walked) {
    return walked ? std::string("(walked)") : walked.error().detail();
}

// Uses lstat, so a link would give its own identity and not that of its target. The check is an
// EXPECT because ASSERT cannot be used in a function that returns a value; after a failure the
// result is all zeros.
FileIdentity identityOf(const std::string& path) {
    struct stat st {};
    EXPECT_EQ(::lstat(path.c_str(), &st), 0) << path;
    return FileIdentity{st.st_dev, st.st_ino};
}

class DescriptorWalkTest : public ::testing::Test {
protected:
    void SetUp() override {
        tree.writeFile("root/a/b/item", "x");
        location = ScopedLocation{RawPath(tree.path("root")), {"a", "b", "item"}};
    }

    test::TempTree tree;
    ScopedLocation location;
};

} // namespace

TEST_F(DescriptorWalkTest, OpensEveryFolderButTheLastAndRecordsTheirIdentities) {
    test::FakeFileOperations operations;
    auto walked = walk(location, {}, operations);
    ASSERT_TRUE(walked) << detailOf(walked);
    EXPECT_EQ(walked->ancestors,
              (std::vector<FileIdentity>{identityOf(tree.path("root")), identityOf(tree.path("root/a")),
                                         identityOf(tree.path("root/a/b"))}));
    EXPECT_EQ(walked->directory.identity(), identityOf(tree.path("root/a/b")));
    auto state = walked->directory.state("item");
    ASSERT_TRUE(state);
    EXPECT_EQ(state->kind, NodeKind::file);
    // Two descriptors are enough for a folder and the one opened from it, so the number held open
    // must not grow with the depth of the location.
    EXPECT_LE(operations.mostOpenAtOnce, 2u);

    // Walking again with those identities passes.
    auto again = walk(location, walked->ancestors, operations);
    EXPECT_TRUE(again) << detailOf(again);

    // One component: the root itself and its identity.
    auto one = walk(ScopedLocation{RawPath(tree.path("root")), {"a"}});
    ASSERT_TRUE(one);
    EXPECT_EQ(one->ancestors, std::vector<FileIdentity>{identityOf(tree.path("root"))});
    EXPECT_EQ(one->directory.identity(), identityOf(tree.path("root")));

    // No component: the root, nothing compared.
    auto none = walk(ScopedLocation{RawPath(tree.path("root")), {}});
    ASSERT_TRUE(none);
    // The list is empty although the root was opened, unlike the walk with one component, which
    // records the root.
    EXPECT_TRUE(none->ancestors.empty());
}

TEST_F(DescriptorWalkTest, LinksAndFilesOnTheWayAreRefused) {
    tree.makeSymlink("through", tree.path("root"));
    tree.makeSymlink("parent", tree.path(""));
    struct Case {
        std::string root;
        int level;
    } roots[] = {
        {tree.path("through"), 0},          // the root is a link
        {tree.path("parent") + "/root", 0}, // the root passes through one
    };
    for (bool fallback : {false, true}) {
        test::FakeFileOperations operations;
        if (fallback)
            operations.openat2Error = ENOSYS; // the component walk must refuse links too
        for (const auto& c : roots) {
            ScopedLocation through{RawPath(c.root), location.components};
            auto walked = walk(through, {}, operations);
            ASSERT_FALSE(walked) << c.root;
            EXPECT_EQ(walked.error().level(), c.level);
            EXPECT_EQ(walked.error().detail(), "A folder on the way (level 0) " + linkText) << c.root;
        }
    }

    // A component swapped for a link after the review, and one turned into a file.
    auto reviewed = walk(location);
    ASSERT_TRUE(reviewed);
    std::vector<FileIdentity> expected = reviewed->ancestors;
    ASSERT_EQ(std::rename(tree.path("root/a").c_str(), tree.path("elsewhere").c_str()), 0);
    // The link leads to the very folder that was recorded, so following it would find matching
    // identities. The refusal has to come from the link itself.
    tree.makeSymlink("root/a", tree.path("elsewhere"));
    auto swapped = walk(location, expected);
    ASSERT_FALSE(swapped);
    EXPECT_EQ(swapped.error().detail(), "A folder on the way (level 1) " + linkText);

    // std::remove takes away the link and not the folder it points to, which frees the name for
    // the file.
    ASSERT_EQ(std::remove(tree.path("root/a").c_str()), 0);
    tree.writeFile("root/a", "now a file");
    auto file = walk(location, expected);
    ASSERT_FALSE(file);
    EXPECT_EQ(file.error().detail(), "A folder on the way (level 1) " + linkText);
}

TEST_F(DescriptorWalkTest, ARealFolderInPlaceOfTheReviewedOneIsReplaced) {
    auto reviewed = walk(location);
    ASSERT_TRUE(reviewed);
    std::vector<FileIdentity> expected = reviewed->ancestors;
    // The old folder is moved aside, not deleted. While it exists its inode number stays taken, so
    // the new folder is sure to get a different identity.
    ASSERT_EQ(std::rename(tree.path("root/a").c_str(), tree.path("old-a").c_str()), 0);
    tree.writeFile("root/a/b/item", "x");

    auto walked = walk(location, expected);
    ASSERT_FALSE(walked);
    EXPECT_EQ(walked.error(), WalkFailure{WalkFailure::Replaced{1}});
    EXPECT_EQ(walked.error().detail(), "A folder on the way (level 1) " + replacedText);
    // Without recorded identities the new folder is simply walked.
    EXPECT_TRUE(walk(location));
    // Levels beyond the recorded ones are not compared.
    EXPECT_TRUE(walk(location, std::span(expected).first(1)));
}

TEST_F(DescriptorWalkTest, FailuresCarryTheirLevelAndErrorNumber) {
    // The trailing x is needed because the last component is not opened: with {"a", "gone"} the
    // walk would stop at a and succeed. The missing folder is the second component, hence level 2.
    auto missing = walk(ScopedLocation{RawPath(tree.path("root")), {"a", "gone", "x"}});
    ASSERT_FALSE(missing);
    EXPECT_EQ(missing.error(), (WalkFailure{WalkFailure::OpenFailed{2, ENOENT}}));
    EXPECT_EQ(missing.error().detail(),
              "A folder on the way (level 2) could not be opened: " + FSError{ENOENT}.text() + ".");

    auto noRoot = walk(ScopedLocation{RawPath(tree.path("none")), {"x"}});
    ASSERT_FALSE(noRoot);
    EXPECT_EQ(noRoot.error(), (WalkFailure{WalkFailure::OpenFailed{0, ENOENT}}));

    // A status that cannot be read is reported as EIO, whatever the call said.
    test::FakeFileOperations operations;
    operations.statxError = [](const std::string& name) -> std::optional<int> {
        return name.empty() ? std::optional<int>(EACCES) : std::nullopt;
    };
    auto unstated = walk(location, {}, operations);
    ASSERT_FALSE(unstated);
    EXPECT_EQ(unstated.error(), (WalkFailure{WalkFailure::OpenFailed{0, EIO}}));

    // A name that is no plain name never reaches the kernel.
    auto dots = walk(ScopedLocation{RawPath(tree.path("root/a")), {"..", "a", "b"}});
    ASSERT_FALSE(dots);
    EXPECT_EQ(dots.error(), (WalkFailure{WalkFailure::OpenFailed{1, EINVAL}}));
    auto dottedRoot = walk(ScopedLocation{RawPath(tree.path("root/a/..")), {"a", "b"}});
    ASSERT_FALSE(dottedRoot);
    EXPECT_EQ(dottedRoot.error(), (WalkFailure{WalkFailure::OpenFailed{0, EINVAL}}));

    // A folder that may not be searched, refused through the fake so that root sees it too.
    test::FakeFileOperations denied;
    denied.beforeOpenat = [](const std::string& name) -> std::optional<int> {
        return name == "b" ? std::optional<int>(EACCES) : std::nullopt;
    };
    auto refused = walk(location, {}, denied);
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error(), (WalkFailure{WalkFailure::OpenFailed{2, EACCES}}));
}

TEST_F(DescriptorWalkTest, ATreeChangedBetweenTwoStepsIsCaught) {
    auto reviewed = walk(location);
    ASSERT_TRUE(reviewed);
    std::vector<FileIdentity> expected = reviewed->ancestors;
    // The folder "b" is swapped for another real folder just before the walk opens it.
    test::FakeFileOperations operations;
    operations.beforeOpenat = [&](const std::string& name) -> std::optional<int> {
        if (name == "b") {
            // The swap happens after root and a have been opened, so their identities still match
            // and level 2 is the first to differ. Returning nullopt then lets the real open go on
            // and find the new folder.
            std::rename(tree.path("root/a/b").c_str(), tree.path("old-b").c_str());
            tree.makeDirectory("root/a/b");
        }
        return std::nullopt;
    };
    auto walked = walk(location, expected, operations);
    ASSERT_FALSE(walked);
    EXPECT_EQ(walked.error(), WalkFailure{WalkFailure::Replaced{2}});
}
