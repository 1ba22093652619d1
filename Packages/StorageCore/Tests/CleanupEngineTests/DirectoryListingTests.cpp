/*
 * Checks the listing of a folder, which gives each entry's name along with its status and mount
 * details, on a real temporary tree. A listing is all or nothing: too many entries or a failing
 * status call gives an error and no partial result, except that an entry which vanishes midway is
 * skipped. Fake file operations inject those failures by entry name at the moment of the call.
 */
#include "CleanupEngine/DirectoryListing.h"
#include "FakeFileOperations.h"
#include "TestSupport/TempTree.h"

#include <algorithm>
#include <cerrno>
#include <gtest/gtest.h>
#include <unistd.h>

using namespace brevanto;

namespace {

// Sorted, because the file system returns entries in no promised order.
std::vector<std::string> names(const std::vector<ListedEntry>& entries) {
    std::vector<std::string> out;
    for (const auto& entry : entries)
        out.push_back(entry.name);
    std::sort(out.begin(), out.end());
    return out;
}

} // namespace

TEST(ListEntries, EveryEntryWithItsStatus) {
    test::TempTree tree;
    tree.writeFile("d/file", "12345");
    tree.makeDirectory("d/sub");
    tree.makeSymlink("d/link", "sub");
    auto entries = listEntries(RawPath(tree.path("d")), unlimitedEntries);
    ASSERT_TRUE(entries) << entries.error().text();
    EXPECT_EQ(names(*entries), (std::vector<std::string>{"file", "link", "sub"}));
    for (const auto& entry : *entries) {
        EXPECT_TRUE(entry.mount.mountID.has_value());
        // An unknown answer passes as well; only a definite claim to be a mount root fails.
        EXPECT_FALSE(entry.mount.isMountRoot.value_or(false));
        if (entry.name == "file") {
            EXPECT_EQ(entry.state.logicalBytes, 5);
        }
        if (entry.name == "link") {
            EXPECT_EQ(entry.state.kind, NodeKind::symlink);
        }
    }
}

TEST(ListEntries, FailuresAndTheLimit) {
    test::TempTree tree;
    tree.writeFile("d/a");
    tree.writeFile("d/b");
    tree.writeFile("d/c");
    tree.makeSymlink("through", tree.path("d"));
    const RawPath folder(tree.path("d"));

    // The limit is inclusive: three entries fit a limit of 3, while a limit of 2 gives E2BIG and
    // not the first two names.
    EXPECT_TRUE(listEntries(folder, 3));
    EXPECT_EQ(listEntries(folder, 2).error(), FSError{E2BIG});
    EXPECT_EQ(listEntries(folder, 0).error(), FSError{E2BIG});
    EXPECT_EQ(listEntries(RawPath(tree.path("through")), unlimitedEntries).error(), FSError{ELOOP});
    EXPECT_EQ(listEntries(RawPath(tree.path("none")), unlimitedEntries).error(), FSError{ENOENT});
    EXPECT_EQ(listEntries(RawPath(tree.path("d/a")), unlimitedEntries).error(), FSError{ENOTDIR});

    // An entry removed between the read and its status is left out; the rest is listed.
    test::FakeFileOperations losing;
    // The hook deletes `b` just before its status is taken, and returning nothing lets the real
    // call run and find it gone.
    losing.statxError = [&](const std::string& name) -> std::optional<int> {
        if (name == "b")
            ::unlink(tree.path("d/b").c_str());
        return std::nullopt;
    };
    auto rest = listEntries(folder, unlimitedEntries, losing);
    ASSERT_TRUE(rest) << rest.error().text();
    EXPECT_EQ(names(*rest), (std::vector<std::string>{"a", "c"}));

    // Any other failure fails the whole listing.
    test::FakeFileOperations denied;
    denied.statxError = [](const std::string& name) -> std::optional<int> {
        return name == "c" ? std::optional<int>(EACCES) : std::nullopt;
    };
    EXPECT_EQ(listEntries(folder, unlimitedEntries, denied).error(), FSError{EACCES});
    test::FakeFileOperations unreadable;
    // The name "." is how the listing opens the folder again for reading, so this fails the read
    // and not the first open.
    unreadable.beforeOpenat = [](const std::string& name) -> std::optional<int> {
        return name == "." ? std::optional<int>(EACCES) : std::nullopt;
    };
    EXPECT_EQ(listEntries(folder, unlimitedEntries, unreadable).error(), FSError{EACCES});
}
