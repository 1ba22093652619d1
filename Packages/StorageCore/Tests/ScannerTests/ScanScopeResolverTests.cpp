/*
 * Checks how a scan request, whether the startup volume, another volume or a folder path, becomes
 * a list of scan roots, each with a path, a purpose and the paths under it left to other roots.
 * Volume tests feed the resolver a fake mount table and compare whole root lists, so order,
 * purpose and covered paths all count. Folder tests keep the fake mounts but resolve real files,
 * folders and links in a temporary tree. Failures are checked twice, as a typed error value and as
 * the text shown for it.
 */
#include "Scanner/ScanScopeResolver.h"
#include "ScannerTests/FakeVolumePlatform.h"
#include "TestSupport/TempTree.h"

#include <cerrno>
#include <gtest/gtest.h>
#include <sys/sysmacros.h>

namespace brevanto {
namespace {

using Purpose = ScanRoot::Purpose;
using Error = ScanScopeResolver::ResolutionError;

ScanRoot root(const char* path, Purpose purpose, std::vector<RawPath> covered = {}) {
    return ScanRoot{RawPath(path), purpose, std::move(covered)};
}

// Entries keep the order of the argument, which matters when two specs share a mount path: the
// later one counts as mounted on top.
std::shared_ptr<test::FakeVolumePlatform> platformWith(std::vector<test::MountSpec> mounts) {
    auto platform = std::make_shared<test::FakeVolumePlatform>();
    for (const test::MountSpec& spec : mounts)
        platform->entries.push_back(test::mountEntry(spec));
    return platform;
}

TEST(ScanScopeResolver, TheStartupVolumeAloneIsOneRoot) {
    // /boot is a separate ext4 mount, yet it must appear neither as a root of its own nor among
    // the covered paths of "/".
    ScanScopeResolver resolver(FirmlinkMap::empty(), platformWith({{"/", "ext4"}, {"/boot", "ext4"}}));
    EXPECT_EQ(resolver.startupVolumeGroupRoots(),
              (std::vector<ScanRoot>{root("/", Purpose::startupVolumeRoot)}));
}

TEST(ScanScopeResolver, ASeparateHomeJoinsTheStartupGroupAndTheRootLeavesItToItsOwnRoot) {
    ScanScopeResolver resolver(FirmlinkMap::empty(),
                               platformWith({{"/", "ext4"}, {"/home", "ext4"}, {"/media/u/usb", "vfat"}}));
    // /home is listed twice on purpose: as covered by "/" and as a root itself. Without the
    // covered entry, a walk from "/" would also be expected to take in /home, and its contents
    // would count twice.
    std::vector<ScanRoot> expected = {root("/", Purpose::startupVolumeRoot, {RawPath("/home")}),
                                      root("/home", Purpose::dataVolumeRemainder)};
    EXPECT_EQ(resolver.startupVolumeGroupRoots(), expected);

    // Both the startup volume and the home volume resolve to the whole group.
    Volume system;
    system.mountPath = RawPath("/");
    system.roles = {VolumeRole::startupData};
    Volume home;
    home.mountPath = RawPath("/home");
    home.roles = {VolumeRole::startupData};
    EXPECT_EQ(resolver.roots(system), expected);
    EXPECT_EQ(resolver.roots(home), expected);

    // A volume outside the startup group yields just its own mount path, marked as selected and
    // covering nothing.
    Volume stick;
    stick.mountPath = RawPath("/media/u/usb");
    stick.roles = {VolumeRole::userVolume};
    EXPECT_EQ(resolver.roots(stick), (std::vector<ScanRoot>{root("/media/u/usb", Purpose::selected)}));
}

TEST(ScanScopeResolver, AHomeHiddenUnderAnotherMountIsNotARoot) {
    ScanScopeResolver resolver(FirmlinkMap::empty(),
                               platformWith({{"/", "ext4"}, {"/home", "ext4"}, {"/home", "tmpfs"}}));
    // The later /home is on top; it is the one a walk reaches, and it is a root once.
    std::vector<ScanRoot> roots = resolver.startupVolumeGroupRoots();
    // Stops the test here on a wrong count, since roots[1] below would otherwise read past the
    // end.
    ASSERT_EQ(roots.size(), 2u);
    EXPECT_EQ(roots[1], root("/home", Purpose::dataVolumeRemainder));
}

TEST(ScanScopeResolver, FirmlinksAddTheDataVolumeWithWhatTheyReach) {
    // Each line pairs a path with a target, separated by a tab. The target is joined to the data
    // volume's mount path, so "Users" becomes /System/Volumes/Data/Users in the covered list, in
    // map order. The mount table holds only "/", so the second root comes from the map.
    FirmlinkMap firmlinks(std::string_view("/Users\tUsers\n/Applications\tApplications\n"),
                          FirmlinkMap::dataVolumeMountPath());
    ScanScopeResolver resolver(firmlinks, platformWith({{"/", "ext4"}}));
    EXPECT_EQ(resolver.startupVolumeGroupRoots(),
              (std::vector<ScanRoot>{root("/", Purpose::startupVolumeRoot),
                                     root("/System/Volumes/Data", Purpose::dataVolumeRemainder,
                                          {RawPath("/System/Volumes/Data/Users"),
                                           RawPath("/System/Volumes/Data/Applications")})}));
}

struct FolderFixture : ::testing::Test {
    test::TempTree tree;
    ScanScopeResolver resolver{FirmlinkMap::empty(), platformWith({{"/", "ext4"}})};
};

TEST_F(FolderFixture, ALinkToAFolderResolvesToTheFolder) {
    std::string folder = tree.makeDirectory("real/folder");
    tree.makeSymlink("link", "real/folder");
    auto roots = resolver.roots(RawPath(tree.path("link")));
    ASSERT_TRUE(roots.has_value());
    EXPECT_EQ(*roots, (std::vector<ScanRoot>{ScanRoot{RawPath(folder), Purpose::selected, {}}}));

    // The dot segments collapse: real/./folder/../folder ends at real/folder, the same root the
    // link gave.
    auto dotted = resolver.roots(RawPath(tree.path("real/./folder/../folder")));
    ASSERT_TRUE(dotted.has_value());
    EXPECT_EQ(dotted->front().path, RawPath(folder));
}

TEST_F(FolderFixture, AFileIsNotAFolder) {
    std::string file = tree.writeFile("notes.txt", "x");
    tree.makeSymlink("notes-link", "notes.txt");
    // Both spellings must report the real file, so the error for notes-link names notes.txt, the
    // link's target.
    for (const char* given : {"notes.txt", "notes-link"}) {
        SCOPED_TRACE(given);
        auto roots = resolver.roots(RawPath(tree.path(given)));
        ASSERT_FALSE(roots.has_value());
        EXPECT_EQ(roots.error(), Error{Error::NotADirectory{file}});
        EXPECT_EQ(roots.error().description(), file + " is not a folder");
    }
}

TEST_F(FolderFixture, AMissingPathCannotBeAccessed) {
    std::string missing = tree.path("gone/away");
    auto roots = resolver.roots(RawPath(missing));
    ASSERT_FALSE(roots.has_value());
    // The extra parentheses keep the comma inside the braces from splitting the macro's arguments.
    EXPECT_EQ(roots.error(), (Error{Error::PathNotFound{missing, ENOENT}}));
    EXPECT_EQ(roots.error().description(), "Cannot access " + missing + ": No such file or directory");
}

TEST_F(FolderFixture, APathWithANulByteIsRefused) {
    // The explicit length of 6 keeps the NUL and the x after it; built from the literal alone, the
    // string would end at /tmp, a path that may well exist. The error spells the NUL as the
    // visible characters \x00.
    auto roots = resolver.roots(RawPath(std::string("/tmp\0x", 6)));
    ASSERT_FALSE(roots.has_value());
    EXPECT_EQ(roots.error(), (Error{Error::PathNotFound{"/tmp\\x00x", EINVAL}}));
    EXPECT_EQ(roots.error().description(), "Cannot access /tmp\\x00x: Invalid argument");
}

TEST_F(FolderFixture, AFolderThatIsTheRootGivesTheStartupRoots) {
    // The link's target decides the outcome: reaching "/" through a chosen folder gives the
    // startup roots, not a single selected root.
    tree.makeSymlink("to-root", "/");
    auto roots = resolver.roots(RawPath(tree.path("to-root")));
    ASSERT_TRUE(roots.has_value());
    EXPECT_EQ(*roots, resolver.startupVolumeGroupRoots());
}

TEST(ScanScopeResolverErrors, DescriptionsFollowTheirCase) {
    // Building the errors by hand covers a permission failure without having to provoke one, which
    // would depend on the user running the tests.
    EXPECT_EQ((Error{Error::PathNotFound{"/x", EACCES}}).description(),
              "Cannot access /x: Permission denied");
    EXPECT_EQ((Error{Error::NotADirectory{"/dev/null"}}).description(), "/dev/null is not a folder");
}

} // namespace
} // namespace brevanto
