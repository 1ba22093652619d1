/*
 * Checks the rule that decides whether a docker program may be run, first on bare owner and mode
 * values, then on real files. The pure rule is isTrustedEntry; isTrusted applies it along a path
 * and through symbolic links, and firstTrusted picks from a list of candidates. The test on real
 * folders runs again in a mount namespace of its own, and it must mount, check "/" and build its
 * tree in that order.
 */
#include "SystemDataInspector/ProviderEnvironment.h"
#include "SystemDataInspector/TrustedExecutable.h"
#include "TestSupport/OwnNamespaces.h"
#include "TestSupport/TempTree.h"

#include <array>
#include <cerrno>
#include <cstring>
#include <gtest/gtest.h>
#include <string>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace brevanto {

TEST(TrustedExecutable, OwnerAndModeRule) {
    // Differs from both 0 and 1001, so the table can tell root, the user and a stranger apart.
    constexpr uid_t user = 1000;
    struct Case {
        uid_t owner;
        mode_t mode;
        bool trusted;
    };
    // An entry passes when its owner is root or the user and neither the group nor others may
    // write. For mode 02775, the bits shared with 022 are 020, so it fails; 0755 leaves 0 and
    // passes. For a link just the owner counts.
    const std::vector<Case> cases{
        {0, S_IFDIR | 0755, true},
        {user, S_IFDIR | 0700, true},
        {0, S_IFREG | 0555, true},
        {0, S_IFDIR | 01777, false}, // a shared folder like /tmp, sticky or not
        {0, S_IFDIR | 0777, false},
        {0, S_IFDIR | 02775, false}, // writable by a group (/usr/local of old
                                     // Debian)
        {0, S_IFREG | 0757, false},
        {1001, S_IFDIR | 0755, false},
        {1001, S_IFREG | 0555, false},
        {0, S_IFLNK | 0777, true}, // a link's mode means nothing; its folder counts
        {1001, S_IFLNK | 0777, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(TrustedExecutable::isTrustedEntry(c.owner, c.mode, user), c.trusted)
            << c.owner << " " << std::oct << c.mode;
}

TEST(TrustedExecutable, PlatformCandidates) {
    // The whole list is compared, order included, because firstTrusted returns the earliest
    // candidate that passes.
    EXPECT_EQ(std::vector<std::string_view>(ProviderEnvironment::linuxDockerCandidates().begin(),
                                            ProviderEnvironment::linuxDockerCandidates().end()),
              (std::vector<std::string_view>{"/usr/local/bin/docker", "/usr/bin/docker"}));
    EXPECT_EQ(ProviderEnvironment::darwinDockerCandidates().size(), 4u);
    EXPECT_EQ(ProviderEnvironment::darwinDockerCandidates()[3], "/Users/Shared/OrbStack/bin/docker");
}

// The walk on real folders. /tmp is writable by all, so nothing below it could ever be
// trusted: the test runs in a mount namespace of its own with a tmpfs of mode 0755 on
// /tmp, so its own folders are the only shared ones.
TEST(TrustedExecutable, CandidatesUnderFoldersOthersCanWriteAreSkipped) {
    // The same test body runs in both roles: the caller starts the run in the namespaces and
    // returns, and the child goes on to the mount below.
    switch (test::namespaceRole(test::mountNamespace)) {
    case test::NamespaceRole::caller:
        // Private propagation keeps the tmpfs from spreading back to the caller's mounts. The set
        // with -r also maps the user to root in a user namespace, which lets an ordinary user
        // mount.
        test::runInOwnNamespaces(
            {{"-m", "--propagation", "private"}, {"-r", "-m", "--propagation", "private"}});
        return;
    case test::NamespaceRole::refused:
        // FAIL returns from the test, so control cannot fall through to the child's case and
        // mount.
        FAIL() << "would mount on /tmp in the caller's mount namespace";
    case test::NamespaceRole::child:
        break;
    }
    if (::mount("tmpfs", "/tmp", "tmpfs", MS_NOSUID | MS_NODEV, "mode=0755") != 0)
        GTEST_SKIP() << "cannot mount a tmpfs on /tmp: " << std::strerror(errno);
    // Read in the child, where -r makes it 0.
    const uid_t me = ::geteuid();
    struct stat root {};
    ASSERT_EQ(::lstat("/", &root), 0);
    // The walk starts at "/", so an untrusted root would turn each expected true into false. In a
    // user namespace that maps one uid, a "/" of the real root shows up as the overflow uid, and
    // the test is skipped.
    if (!TrustedExecutable::isTrustedEntry(root.st_uid, root.st_mode, me))
        GTEST_SKIP() << "\"/\" is not this user's or root's here";

    test::TempTree tree;
    // The explicit chmod gives exactly 0755 whatever the umask is.
    auto tool = [&](const std::string& relative) {
        std::string path = tree.writeFile(relative, "#!/bin/sh\necho docker\n");
        ::chmod(path.c_str(), 0755);
        return path;
    };
    const std::string good = tool("bin/docker");
    const std::string plain = tree.writeFile("bin/plain", "not a program");
    tree.makeDirectory("shared", 01777);
    const std::string shared = tool("shared/docker");
    tree.makeDirectory("group", 0775);
    const std::string group = tool("group/docker");
    // Its folder is good, so here the file's own mode alone must cause the refusal.
    const std::string writable = tool("bin/writable");
    ::chmod(writable.c_str(), 0777);
    // A relative target is resolved from the link's folder, so this leads to bin/docker.
    const std::string relativeLink = tree.makeSymlink("bin/relative", "docker");
    const std::string absoluteLink = tree.makeSymlink("bin/absolute", good);
    const std::string throughParent = tree.makeSymlink("bin/parent", "../bin/./docker");
    // This link and the next test both directions: a good link to a bad folder, and a link in a
    // bad folder to a good program. Either one must be refused.
    const std::string intoShared = tree.makeSymlink("bin/into-shared", "../shared/docker");
    const std::string fromShared = tree.makeSymlink("shared/link", good);
    // Points to itself, so the walk has to give up instead of following it forever.
    const std::string loop = tree.makeSymlink("bin/loop", "loop");
    const std::string folderLink = tree.makeSymlink("binlink", tree.path("bin"));

    struct Case {
        std::string path;
        bool trusted;
    };
    std::vector<Case> cases{
        {good, true},
        {relativeLink, true},
        {absoluteLink, true},
        {throughParent, true},
        {folderLink + "/docker", true},
        {tree.path("bin/../bin/docker"), true},
        {plain, false},
        {shared, false},
        {group, false},
        {writable, false},
        {intoShared, false},
        {fromShared, false},
        {loop, false},
        {tree.path("bin/missing"), false},
        {tree.path("bin"), false},
        {good + "/", false},
        {"bin/docker", false},
        {"", false},
    };
    // Another uid's program, or a folder of another uid on the way.
    constexpr uid_t stranger = 65534;
    const std::string foreign = tool("bin/foreign");
    tree.makeDirectory("theirs", 0755);
    const std::string inTheirs = tool("theirs/docker");
    // Changing the owner needs privilege and a mapped uid. Where it fails, these cases are left
    // out and the rest still run.
    if (::chown(foreign.c_str(), stranger, stranger) == 0 &&
        ::chown(tree.path("theirs").c_str(), stranger, stranger) == 0) {
        cases.push_back({foreign, false});
        cases.push_back({inTheirs, false});
        // For that uid itself, its own program and its own folder are trusted.
        EXPECT_TRUE(TrustedExecutable::isTrusted(foreign, stranger));
        // The folders above belong to root here, since the chown succeeded, and root's entries are
        // accepted for any user.
        EXPECT_TRUE(TrustedExecutable::isTrusted(inTheirs, stranger));
    }
    for (const Case& c : cases)
        EXPECT_EQ(TrustedExecutable::isTrusted(c.path, me), c.trusted) << c.path;

    const std::array<std::string_view, 4> candidates{shared, group, good, relativeLink};
    // The first two are refused, and good wins over relativeLink, which is trusted too but comes
    // later.
    EXPECT_EQ(TrustedExecutable::firstTrusted(candidates, me), good);
    const std::array<std::string_view, 2> none{shared, plain};
    EXPECT_EQ(TrustedExecutable::firstTrusted(none, me), std::nullopt);
}

} // namespace brevanto
