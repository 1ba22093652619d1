/*
 * Tests for three parts of rule-based cleanup: which owner of a cache folder counts as verified,
 * which folder trees may be taken whole, and which programs count as running. Most tests build a
 * real temporary tree and a detector over it, then replace the detector's collaborators through
 * its public fields. The state of a folder is read from the real tree and handed to verifiedOwners
 * or safeTree, while faked statx results and open errors supply what a plain tree cannot show. The
 * bind mount test makes real mounts in a private namespace and reports its failures as bits of one
 * number.
 */
#include "CleanupEngine/CleanupDetector.h"
#include "CleanupEngine/DirectoryHandle.h"
#include "CleanupEngine/RunningApplications.h"
#include "FakeFileOperations.h"
#include "ProcessHelpers.h"
#include "TestSupport/TempTree.h"

#include <cerrno>
#include <functional>
#include <gtest/gtest.h>
#include <map>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace brevanto;

namespace {

using Selection = CleanupRule::Selection;

// A registry answered from a map. The test keeps its own shared pointer to it, so entries changed
// after the detector was set up count in the next call.
class FakeRegistry final : public ApplicationRegistry {
public:
    // Maps the identifier that is asked for to a bundle path and its signature. The signature
    // carries an identifier of its own, so a test can make the two disagree.
    std::map<std::string, std::pair<RawPath, CodeSigningInfo>> applications;

    std::optional<RawPath> applicationPath(std::string_view id) const override {
        auto found = applications.find(std::string(id));
        return found == applications.end() ? std::nullopt : std::optional(found->second.first);
    }
    // Searches by bundle path, because the caller passes no identifier here. If two entries shared
    // a path, the first in key order would answer for both.
    CodeSigningInfo signingInfo(const RawPath& bundle) const override {
        for (const auto& [id, app] : applications)
            if (app.first == bundle)
                return app.second;
        return {};
    }
};

// The id is more than a label: under "user-app-caches" verifiedOwners takes the owner from the
// folder's name, while under the default id it does not.
CleanupRule cacheRule(const char* id = "caches") {
    CleanupRule r;
    r.id = id;
    r.version = 1;
    r.title = "t";
    r.impact = "i";
    r.selection = Selection::children;
    r.relativeComponents = {".cache"};
    return r;
}

// Reads the state through a handle on the parent, so the path needs a parent and a last component
// that exists.
ObjectState stateOf(const std::string& path) {
    auto parent = DirectoryHandle::open(*RawPath(path).parent());
    EXPECT_TRUE(parent);
    auto state = parent->state(RawPath(path).lastComponent());
    EXPECT_TRUE(state) << path;
    return *state;
}

// The fixed date keeps results independent of the clock. The kind matters to verifiedOwners: a
// home root asks the registry, a fixture root accepts the names as given.
CleanupDetector detectorFor(const std::string& home, AuthorizedRoot::Kind kind = AuthorizedRoot::Kind::home) {
    return CleanupDetector(RawPath(home), kind, ProtectedPathPolicy(), Date::fromSecondsSince1970(0));
}

} // namespace

// Rule, folder and folder state stay the same through the table and only the registry entry
// changes, so a different answer can come only from the installation or its signature.
TEST(VerifiedOwners, OnlyAnInstalledGenuinelySignedOwnerVerifies) {
    test::TempTree tree;
    tree.makeDirectory("Apps/Example.app");
    tree.makeDirectory("Apps/Other.app");
    tree.makeDirectory("home/Library/Caches/com.example.app");
    auto registry = std::make_shared<FakeRegistry>();
    const RawPath example(tree.path("Apps/Example.app"));
    CleanupDetector d = detectorFor(tree.path("home"));
    d.applications = registry;

    CleanupRule appCaches = cacheRule("user-app-caches");
    const RawPath cache(tree.path("home/Library/Caches/com.example.app"));
    ObjectState folder = stateOf(cache.bytes());
    struct Case {
        const char* what;
        std::optional<CodeSigningInfo> installed; // absent: not installed
        bool verified;
    } cases[] = {
        {"not installed", std::nullopt, false},
        {"platform", CodeSigningInfo{CodeSigner::applePlatform, std::nullopt, "com.example.app"}, true},
        {"developer with team", CodeSigningInfo{CodeSigner::developerID, "TEAM", "com.example.app"}, true},
        {"store with team", CodeSigningInfo{CodeSigner::macAppStore, "TEAM", "com.example.app"}, true},
        {"other certificate with team", CodeSigningInfo{CodeSigner::otherCertificate, "T", "com.example.app"},
         true},
        {"developer without team", CodeSigningInfo{CodeSigner::developerID, std::nullopt, "com.example.app"},
         false},
        {"ad hoc", CodeSigningInfo{CodeSigner::adHoc, "TEAM", "com.example.app"}, false},
        {"unsigned", CodeSigningInfo{CodeSigner::unsigned_, "TEAM", "com.example.app"}, false},
        {"unreadable", CodeSigningInfo{CodeSigner::invalidOrUnreadable, "TEAM", "com.example.app"}, false},
        {"other letter case", CodeSigningInfo{CodeSigner::applePlatform, std::nullopt, "com.Example.app"},
         false},
    };
    for (const auto& c : cases) {
        // Without this the entry of the case before would stay, and a case without an application
        // would find one.
        registry->applications.clear();
        if (c.installed)
            registry->applications["com.example.app"] = {example, *c.installed};
        auto owners = d.verifiedOwners(appCaches, cache, folder);
        // No value means not verified. That differs from a present but empty list, which the plain
        // rule below gets because it asks for no verification.
        if (c.verified)
            EXPECT_EQ(owners, std::vector<std::string>{"com.example.app"}) << c.what;
        else
            EXPECT_FALSE(owners) << c.what;
    }

    // An installed application whose bundle is not a folder reached without links.
    registry->applications["com.example.app"] = {
        RawPath(tree.path("Apps/gone.app")),
        CodeSigningInfo{CodeSigner::applePlatform, {}, "com.example.app"}};
    // The signature and identifier here would pass, so the missing bundle folder alone causes the
    // refusal.
    EXPECT_FALSE(d.verifiedOwners(appCaches, cache, folder));

    // Folder names that are no bundle identifiers, and files, are never verified.
    for (const char* name : {"Example Cache", "com.example_app"}) {
        // The folders are really made, so it is the space or the underscore in the name that
        // refuses them, not a missing folder.
        tree.makeDirectory(std::string("home/Library/Caches/") + name);
        const RawPath path(tree.path(std::string("home/Library/Caches/") + name));
        EXPECT_FALSE(d.verifiedOwners(appCaches, path, stateOf(path.bytes()))) << name;
    }
    // A copy of the folder's state with only the kind changed; path and registry would otherwise
    // lead to a verified owner.
    ObjectState file = folder;
    file.kind = NodeKind::file;
    EXPECT_FALSE(d.verifiedOwners(appCaches, cache, file));

    // Other rules: no verification asked, owners named or not, the first verified wins.
    CleanupRule plain = cacheRule();
    EXPECT_EQ(d.verifiedOwners(plain, cache, folder), std::vector<std::string>{});
    // Asking for verification while naming no owner cannot succeed, so the answer turns from an
    // empty list to no value.
    plain.requiresOwnerVerification = true;
    EXPECT_FALSE(d.verifiedOwners(plain, cache, folder));
    // The order of this list decides. "org.absent" is not installed and is passed over,
    // "com.other" verifies, and "com.example.app" is not added although it would verify too. In
    // the registry's map "com.example.app" sorts first, so map order plays no part.
    plain.ownerBundleIdentifiers = {"org.absent", "com.other", "com.example.app"};
    registry->applications.clear();
    registry->applications["com.other"] = {RawPath(tree.path("Apps/Other.app")),
                                           CodeSigningInfo{CodeSigner::developerID, "T", "com.other"}};
    registry->applications["com.example.app"] = {
        example, CodeSigningInfo{CodeSigner::applePlatform, {}, "com.example.app"}};
    EXPECT_EQ(d.verifiedOwners(plain, cache, folder), std::vector<std::string>{"com.other"});

    // Under a fixture root the owners are taken as they are.
    CleanupDetector fixture = detectorFor(tree.path("home"), AuthorizedRoot::Kind::fixture);
    // The registry is empty, yet the whole list comes back, even "org.absent": nothing is looked
    // up under this kind of root.
    fixture.applications = std::make_shared<FakeRegistry>();
    EXPECT_EQ(fixture.verifiedOwners(plain, cache, folder), plain.ownerBundleIdentifiers);
    EXPECT_EQ(fixture.verifiedOwners(appCaches, cache, folder), std::vector<std::string>{"com.example.app"});

    // This system's registry finds no application.
    CleanupDetector live = detectorFor(tree.path("home"));
    EXPECT_FALSE(live.verifiedOwners(appCaches, cache, folder));
    EXPECT_FALSE(ApplicationRegistry::live()->applicationPath("com.example.app"));
}

TEST(SafeTree, RefusesFoldersThatHoldAnythingProtected) {
    test::TempTree tree;
    CleanupDetector d = detectorFor(tree.path(""));
    CleanupRule rule = cacheRule();
    // Written in capitals on purpose. "Index.sqlite" below still matches, so case is ignored,
    // while "Index.sqlite-wal" does not, so the pattern has to cover the whole name.
    rule.protectedDescendantPatterns = {"*.SQLITE"};
    auto safe = [&](const std::string& relative, FileOperations* fake = nullptr) {
        // Works on a copy, so a fake set for one check does not stay in the detector for the next.
        CleanupDetector checked = d;
        if (fake)
            checked.operations = fake;
        return checked.safeTree(RawPath(tree.path(relative)), stateOf(tree.path(relative)), &rule);
    };

    tree.writeFile("plain/a/b/c.txt");
    // A link inside does not spoil the folder, even though its target lies outside the tree.
    tree.makeSymlink("plain/a/link", "/etc");
    EXPECT_TRUE(safe("plain"));
    EXPECT_TRUE(safe("plain/a/b/c.txt")); // not a folder

    // The rule's own pattern does not cover this name or the ".Trash-1000" below, so these
    // refusals come without the rule's help, and from levels deep in the tree.
    tree.writeFile("keychain/a/b/login.keychain-db");
    EXPECT_FALSE(safe("keychain"));
    tree.makeDirectory("trash/x/.Trash-1000");
    EXPECT_FALSE(safe("trash"));
    tree.writeFile("pattern/deep/Index.sqlite");
    EXPECT_FALSE(safe("pattern"));
    tree.writeFile("pattern-ok/Index.sqlite-wal");
    EXPECT_TRUE(safe("pattern-ok"));

    tree.writeFile("locked/a/file");
    test::FakeFileOperations locked;
    // In statx the mask says which attributes the filesystem reports and the attribute field says
    // which are set. Setting the bit in both makes the answer the same on whatever filesystem
    // holds the temporary tree.
    locked.adjustStatx = [](int, const std::string& name, struct statx& out) {
        if (name == "file") {
            out.stx_attributes_mask |= STATX_ATTR_APPEND;
            out.stx_attributes |= STATX_ATTR_APPEND;
        }
    };
    EXPECT_FALSE(safe("locked", &locked));

    tree.makeDirectory("unlistable/a/b");
    test::FakeFileOperations unlistable;
    // The returned number stands in for the errno of the open. A folder that cannot be listed may
    // hold anything, so the whole tree is refused.
    unlistable.beforeOpenat2 = [](const std::string& path) -> std::optional<int> {
        return path.ends_with("/a/b") ? std::optional<int>(EACCES) : std::nullopt;
    };
    EXPECT_FALSE(safe("unlistable", &unlistable));

    tree.makeDirectory("other-device/sub");
    test::FakeFileOperations otherDevice;
    otherDevice.adjustStatx = [](int, const std::string& name, struct statx& out) {
        if (name == "sub")
            out.stx_dev_minor += 1;
    };
    EXPECT_FALSE(safe("other-device", &otherDevice));

    tree.makeDirectory("mounted/sub");
    test::FakeFileOperations mountRoot;
    mountRoot.adjustStatx = [](int, const std::string& name, struct statx& out) {
        if (name == "sub") {
            out.stx_attributes_mask |= STATX_ATTR_MOUNT_ROOT;
            out.stx_attributes |= STATX_ATTR_MOUNT_ROOT;
        }
    };
    EXPECT_FALSE(safe("mounted", &mountRoot));
    test::FakeFileOperations otherMount;
    // The device number is left as it is and only the mount id differs, which is how a bind mount
    // from the same filesystem looks.
    otherMount.adjustStatx = [](int, const std::string& name, struct statx& out) {
        if (name == "sub")
            out.stx_mnt_id += 1;
    };
    EXPECT_FALSE(safe("mounted", &otherMount));
    test::FakeFileOperations noMountFacts;
    // Clears the bits that say the mount id and the mount root attribute are known. With neither
    // fact available, a mount cannot be ruled out and the folder is refused.
    noMountFacts.adjustStatx = [](int, const std::string& name, struct statx& out) {
        if (name == "sub") {
            out.stx_mask &= ~STATX_MNT_ID;
            out.stx_attributes_mask &= ~STATX_ATTR_MOUNT_ROOT;
        }
    };
    EXPECT_FALSE(safe("mounted", &noMountFacts));
}

TEST(SafeTree, LooksAtAQuarterMillionEntriesAtMost) {
    test::TempTree tree;
    tree.writeFile("big/model");
    CleanupDetector d = detectorFor(tree.path(""));
    test::FakeFileOperations operations;
    // Made-up entries, each answered with the status of the one real file.
    operations.answerStatx = [&](int dirfd, const std::string& name, struct statx& out) {
        return name.starts_with("made-up-") &&
               FileOperations::real().statx(dirfd, "model", AT_SYMLINK_NOFOLLOW,
                                            STATX_BASIC_STATS | STATX_MNT_ID, out) == 0;
    };
    d.operations = &operations;
    const RawPath big(tree.path("big"));
    const ObjectState state = stateOf(big.bytes());

    // Counts from 1 because "model" is an entry as well: a total of 3 gives made-up-1, made-up-2
    // and the real file. The budget itself still passes and one more entry fails.
    auto withEntries = [&](std::int64_t total) {
        operations.extraNames.clear();
        for (std::int64_t i = 1; i < total; ++i) // the real file is one of them
            operations.extraNames.push_back("made-up-" + std::to_string(i));
        return d.safeTree(big, state, nullptr);
    };
    EXPECT_TRUE(withEntries(CleanupDetector::treeEntryBudget));
    EXPECT_FALSE(withEntries(CleanupDetector::treeEntryBudget + 1));
}

TEST(SafeTree, ABindMountInsideIsRefusedAndNotSearched) {
    test::TempTree tree;
    tree.makeDirectory("home/Projects/cache/bound");
    tree.writeFile("home/Projects/cache/own-file");
    // Laid out as a complete project, so a search that entered the bound folder would have
    // something to find.
    tree.writeFile("outside/package.json");
    tree.makeDirectory("outside/node_modules");
    tree.writeFile("home/Projects/app/package.json");
    tree.makeDirectory("home/Projects/app/node_modules");
    const std::string home = tree.path("home");

    auto result = test::inPrivateMountNamespace([&] {
        if (::mount(tree.path("outside").c_str(), (home + "/Projects/cache/bound").c_str(), nullptr, MS_BIND,
                    nullptr) != 0 ||
            ::mount(tree.path("outside").c_str(), (home + "/Projects/app/node_modules").c_str(), nullptr,
                    MS_BIND, nullptr) != 0)
            return 99;
        CleanupDetector d = detectorFor(home);
        // Measuring and the list of running programs are replaced with empty answers, so the
        // findings depend on the tree alone.
        d.measure = [](const std::vector<RawPath>&) { return std::map<RawPath, ItemMeasurement>{}; };
        d.runningApps = [] { return std::set<std::string>{}; };
        int failures = 0;
        const RawPath cache(home + "/Projects/cache");
        // Same device as the folder, but another mount.
        if (d.safeTree(cache, stateOf(cache.bytes()), nullptr))
            failures |= 1;
        CleanupRule node;
        node.id = "node";
        node.version = 1;
        node.title = node.impact = "x";
        node.selection = Selection::projectArtifact;
        node.artifactName = "node_modules";
        node.markerFiles = {"package.json"};
        auto found = d.detect({node});
        // Neither the project inside the bound folder nor the bound artifact itself.
        if (!found[0].findings.empty())
            failures |= 2;
        return failures;
    });
    if (!result)
        GTEST_SKIP() << "this system allows no private mount namespace";
    // Has to come before the bit checks: 99 is 64 + 32 + 2 + 1, so it would read as both failures
    // at once.
    ASSERT_NE(*result, 99) << "the bind mounts could not be made";
    EXPECT_EQ(*result & 1, 0) << "a folder holding a bind mount was taken as safe";
    EXPECT_EQ(*result & 2, 0) << "the project search entered or offered a bind mount";
}

TEST(RunningApplications, TheUsersExecutablesByFoldedName) {
    // This very test runs, under its own name.
    auto live = CleanupDetector::liveApps();
    ASSERT_TRUE(live);
    EXPECT_TRUE(live->contains("cleanupenginetests"));

    test::TempTree proc;
    proc.makeDirectory("101");
    proc.makeSymlink("101/exe", "/usr/lib/firefox/firefox");
    proc.makeDirectory("102");
    // The kernel adds " (deleted)" to the link once the program's file is gone. The suffix is cut
    // and the name folded to lower case, giving "nvim".
    proc.makeSymlink("102/exe", "/usr/bin/NVim (deleted)");
    proc.makeDirectory("103"); // a kernel thread: no executable
    proc.makeDirectory("self");
    proc.makeSymlink("self/exe", "/usr/bin/not-a-process");
    auto names = runningExecutableNames(RawPath(proc.path("")), ::getuid());
    EXPECT_EQ(names, (std::set<std::string>{"firefox", "nvim"}));
    // The process folders belong to the user running the test, so another user id gives an empty
    // set. A process folder that cannot be read, as in the next check, gives no value instead.
    EXPECT_EQ(runningExecutableNames(RawPath(proc.path("")), ::getuid() + 1), std::set<std::string>{});
    EXPECT_FALSE(runningExecutableNames(RawPath(proc.path("none")), ::getuid()));
}
