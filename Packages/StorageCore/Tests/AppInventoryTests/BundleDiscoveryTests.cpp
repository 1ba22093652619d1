/*
 * Runs application discovery over folder trees that each test builds in a temporary folder, with a
 * stub answering for code signatures. An application exists here as soon as an Info.plist is
 * written below its folder; the tests then walk a root, read one bundle or list what lies nested
 * in it. The fixture hands the same stub to the discoveries it makes, so its counter shows whether
 * reading a set of bundles asked for a signature at all. Identifier and folder-name rules are
 * checked on plain text, with no tree.
 */
#include "AppInventory/BundleDiscovery.h"
#include "AppInventory/FileProbe.h"
#include "TestSupport/TempTree.h"

#include <atomic>
#include <cerrno>
#include <gtest/gtest.h>
#include <unistd.h>

using namespace brevanto;

namespace {

// Answers one signer for every bundle and counts the questions.
class FixedSignatures final : public CodeSignatureReading {
public:
    // The default signer brings no protection with it, so tests that expect none can use the
    // fixture's stub as it is.
    explicit FixedSignatures(CodeSigner signer = CodeSigner::developerID)
        : signer(signer) {}
    // The path is ignored: a missing or malformed bundle would get the same good answer, so only
    // the counter can show that discovery held back.
    CodeSigningInfo signingInfo(const RawPath&) const override {
        ++asked;
        return CodeSigningInfo{signer, "TEAM", "id", {}, std::nullopt};
    }
    CodeSigner signer;
    // Mutable because the interface asks through a const method, atomic so that the count holds
    // even if the questions come from several threads.
    mutable std::atomic<int> asked = 0;
};

// Identifier and version go into the XML unescaped, so callers must pass text without markup
// characters. CFBundleName differs on purpose from the folder names used here: a reader that took
// the name from the dictionary would show at once.
std::string infoList(std::string_view identifier, std::string_view version = "1.0") {
    return R"(<?xml version="1.0" encoding="UTF-8"?><plist version="1.0"><dict>)"
           "<key>CFBundleIdentifier</key><string>" +
           std::string(identifier) + "</string><key>CFBundleShortVersionString</key><string>" +
           std::string(version) +
           "</string><key>CFBundleVersion</key><string>77</string>"
           "<key>CFBundleExecutable</key><string>Tool</string>"
           "<key>LSMinimumSystemVersion</key><string>14.0</string>"
           "<key>CFBundleName</key><string>Not the name</string></dict></plist>";
}

class BundleTree : public ::testing::Test {
protected:
    // Writing the plist also creates the folders above it, so a path such as A/B/Deep.app needs no
    // preparation. Returns the absolute path, ready for a RawPath.
    std::string app(std::string_view relative, std::string_view identifier = "com.example.tool") {
        tree.writeFile(std::string(relative) + "/Contents/Info.plist", infoList(identifier));
        return tree.path(relative);
    }
    // Returns the paths in the order of the walk, unsorted, so that comparisons check the order
    // too.
    std::vector<std::string> found(int maxDepth, std::string_view root = "") const {
        std::vector<std::string> paths;
        for (const RawPath& p : discovery(maxDepth).bundlePaths(RawPath(tree.path(root))))
            paths.push_back(p.bytes().substr(tree.root().size() + 1));
        // Each path has lost the tree's root and one slash: with the root /tmp/t, 7 bytes go and
        // /tmp/t/a.app becomes a.app.
        return paths;
    }
    // Makes a new discovery per call around the shared stub, so the count of questions adds up
    // over a whole test.
    BundleDiscovery discovery(int maxDepth = 3) const { return BundleDiscovery(maxDepth, signatures); }

    test::TempTree tree;
    std::shared_ptr<FixedSignatures> signatures = std::make_shared<FixedSignatures>();
};

} // namespace

TEST_F(BundleTree, DefaultRootsKeepOnlyFolders) {
    const RawPath home(tree.path("home"));
    const RawPath applications = home.appending("Applications");
    // Compares the path as spelled, without resolving links, so a linked Applications would be
    // noticed if it were kept.
    auto holds = [&](const std::vector<RawPath>& roots) {
        return std::find(roots.begin(), roots.end(), applications) != roots.end();
    };
    tree.makeDirectory("home");
    EXPECT_FALSE(holds(BundleDiscovery::defaultRoots(home)));
    tree.makeDirectory("elsewhere");
    // The target is read relative to home/ and reaches a real folder. The refusal therefore comes
    // from the link itself, not from a dangling target.
    tree.makeSymlink("home/Applications", "../elsewhere");
    EXPECT_FALSE(holds(BundleDiscovery::defaultRoots(home)));
    ::unlink(applications.bytes().c_str());
    // The name must be free before a real folder can take it, hence the unlink just before.
    tree.makeDirectory("home/Applications");
    EXPECT_TRUE(holds(BundleDiscovery::defaultRoots(home)));
    // Covers the roots outside the home as well, which differ from machine to machine: whichever
    // are returned must be folders.
    for (const RawPath& root : BundleDiscovery::defaultRoots(home))
        EXPECT_EQ(FileProbe::kind(root), FileProbe::Kind::directory) << root.bytes();
}

TEST_F(BundleTree, WhatTheWalkFinds) {
    // The extension counts in any letter case, and the path keeps the case it has on disk.
    app("Tool.APP");
    tree.writeFile("File.app", "not a folder");
    // No Info.plist is written here, and the walk still lists the folder: it goes by name and
    // kind, and leaves the contents to the reading step.
    tree.makeDirectory("Real.app");
    tree.makeSymlink("Link.app", "Real.app");
    app(".Hidden.app");
    // Depth counts path components below the root: A, B and Deep.app make 3, so a limit of 3 just
    // reaches it, while A/B/C/TooDeep.app needs 4.
    app("A/B/Deep.app");
    app("A/B/C/TooDeep.app");
    // Package-like folders are not entered, though Inside.app would be well within the depth.
    app("Kit.framework/Inside.app");
    app("Suite.bundle/Inside.app");
    // An application found ends the walk on that branch; what lies inside it is the business of
    // nestedBundles.
    app("Outer.app/Contents/Applications/Inner.app");
    // In byte order a lower-case a (0x61) follows T (0x54), so this one comes after Tool.APP.
    app("a.app");
    // Folders are read in byte order, breadth first.
    EXPECT_EQ(found(3),
              (std::vector<std::string>{"Outer.app", "Real.app", "Tool.APP", "a.app", "A/B/Deep.app"}));
    EXPECT_EQ(found(1), (std::vector<std::string>{"Outer.app", "Real.app", "Tool.APP", "a.app"}));
    // A depth of 0 acts as 1: the root's own children are still looked at.
    EXPECT_EQ(found(0), found(1));
    EXPECT_EQ(found(4).back(), "A/B/C/TooDeep.app");
    // A root that does not exist gives an empty list, not an error.
    EXPECT_TRUE(discovery().bundlePaths(RawPath(tree.path("missing"))).empty());
}

TEST_F(BundleTree, DiscoverReadsEachBundleOnceAndSortsByName) {
    app("one/Item 10.app", "com.example.ten");
    app("one/Item 2.app", "com.example.two");
    app("one/same/Tool.app", "com.example.a");
    app("one/other/Tool.app", "com.example.b");
    app("one/apple.app", "com.example.apple");
    // The second root lies inside the first, so one/same/Tool.app can be reached from both and
    // must still appear once.
    const RawPath one(tree.path("one")), nested(tree.path("one/same"));
    std::vector<InstalledApplication> apps = discovery().discover({nested, one});
    std::vector<std::pair<std::string, std::string>> seen;
    for (const InstalledApplication& a : apps)
        seen.emplace_back(a.name, a.path.bytes().substr(tree.root().size() + 1));
    // Names sort without regard to case (apple before Item) and digits by value (2 before 10).
    // Equal names fall back to the path, which puts one/other before one/same.
    EXPECT_EQ(seen, (std::vector<std::pair<std::string, std::string>>{{"apple", "one/apple.app"},
                                                                      {"Item 2", "one/Item 2.app"},
                                                                      {"Item 10", "one/Item 10.app"},
                                                                      {"Tool", "one/other/Tool.app"},
                                                                      {"Tool", "one/same/Tool.app"}}));
    // Found first under the nested root, it belongs to that root.
    EXPECT_EQ(apps.back().discoveryRoot, nested);
    EXPECT_EQ(apps[3].discoveryRoot, one);
    EXPECT_EQ(discovery().discoverApplications({one}).value(), discovery().discover({one}));
}

TEST_F(BundleTree, ReadsWhatInfoPlistSays) {
    const RawPath tool(app("Tool.app", "com.example.tool"));
    // The stub signs as developerID, so isMacAppStore can come only from the presence of this
    // receipt.
    tree.writeFile("Tool.app/Contents/_MASReceipt/receipt", "r");
    const InstalledApplication read = discovery().readApplication(tool, RawPath(tree.root()));
    EXPECT_EQ(read.name, "Tool"); // from the folder, never the dictionary
    EXPECT_EQ(read.bundleIdentifier, "com.example.tool");
    EXPECT_EQ(read.version, "1.0");
    EXPECT_EQ(read.build, "77");
    EXPECT_EQ(read.executableName, "Tool");
    EXPECT_EQ(read.minimumSystemVersion, "14.0");
    EXPECT_TRUE(read.isMacAppStore);
    EXPECT_TRUE(read.problems.empty());
    ASSERT_TRUE(read.signing);
    EXPECT_EQ(read.signing->signer, CodeSigner::developerID);
    EXPECT_EQ(read.protection, std::nullopt);
    EXPECT_EQ(read.desktop, std::nullopt);

    // Text from the plist is cut, not refused: 150 characters come back as the first 100.
    tree.writeFile("Long.app/Contents/Info.plist", infoList("com.example.long", std::string(150, 'x')));
    EXPECT_EQ(discovery().readApplication(RawPath(tree.path("Long.app")), RawPath(tree.root())).version,
              std::string(100, 'x'));
}

TEST_F(BundleTree, ProblemsAndProtection) {
    tree.makeDirectory("Empty.app/Contents");
    // Well-formed XML whose top level is an array: the file can be read but is no dictionary,
    // which is reported as unreadable with EINVAL rather than as missing.
    tree.writeFile("Array.app/Contents/Info.plist",
                   R"(<?xml version="1.0"?><plist version="1.0"><array><string>x</string></array></plist>)");
    tree.writeFile("Bad.app/Contents/Info.plist", infoList("com..example"));
    // The member signed_ has its underscore because signed is a keyword. The last case names a
    // bundle that is not there: its protection follows from the path alone.
    const struct {
        std::string bundle;
        std::vector<std::string> problems;
        bool signed_;
        std::optional<InstalledApplication::Protection> protection;
    } cases[] = {
        {tree.path("Empty.app"), {"Info.plist could not be read (missing)."}, false, std::nullopt},
        {tree.path("Array.app"),
         {"Info.plist could not be read (unreadable(" + std::to_string(EINVAL) + "))."},
         false,
         std::nullopt},
        {tree.path("Bad.app"), {"The bundle has no valid identifier in Info.plist."}, false, std::nullopt},
        {"/System/Applications/Gone.app",
         {"Info.plist could not be read (missing)."},
         false,
         InstalledApplication::Protection::systemVolume},
    };
    for (const auto& c : cases) {
        const InstalledApplication read = discovery().readApplication(RawPath(c.bundle), RawPath("/"));
        EXPECT_EQ(read.problems, c.problems) << c.bundle;
        EXPECT_EQ(read.bundleIdentifier, std::nullopt) << c.bundle;
        EXPECT_EQ(read.signing.has_value(), c.signed_) << c.bundle;
        EXPECT_EQ(read.protection, c.protection) << c.bundle;
    }
    // None of these bundles yielded an identifier, and without one the signature is never asked
    // for.
    EXPECT_EQ(signatures->asked, 0);

    const RawPath platform(app("Platform.app"));
    EXPECT_EQ(BundleDiscovery(3, std::make_shared<FixedSignatures>(CodeSigner::applePlatform))
                  .readApplication(platform, RawPath("/"))
                  .protection,
              InstalledApplication::Protection::applePlatform);
    // The same bundle under the developerID stub has no protection, so the value above came from
    // the signer and not from the path.
    EXPECT_EQ(discovery().readApplication(platform, RawPath("/")).protection, std::nullopt);
}

TEST(BundleDiscovery, Identifiers) {
    // Length is counted in bytes: "a." with 252 letters makes 254 and passes, with 254 letters it
    // makes 256 and fails. At least one dot is needed, and no part may be empty.
    const struct {
        std::string text;
        bool valid;
    } cases[] = {
        {"com.example.app", true},
        {"com.Example-1_x.app", true},
        {"example", false},
        {".com.example", false},
        {"com.example.", false},
        {"com..example", false},
        {"com.exa mple", false},
        {"com.exämple", false},
        {"", false},
        {"a." + std::string(252, 'b'), true},
        {"a." + std::string(254, 'b'), false}, // 256 bytes
    };
    for (const auto& c : cases)
        EXPECT_EQ(BundleDiscovery::bundleIdentifier(c.text).has_value(), c.valid) << c.text;
    // The pointer overload takes a property list value that may be of the wrong type or absent;
    // both give no identifier instead of an error.
    const PropertyList number(PropertyList::Value{std::int64_t{5}});
    EXPECT_EQ(BundleDiscovery::bundleIdentifier(&number), std::nullopt);
    EXPECT_EQ(BundleDiscovery::bundleIdentifier(nullptr), std::nullopt);
    EXPECT_EQ(BundleDiscovery::shortString(&number), std::nullopt);
    // An empty string counts as absent, so callers need not tell the two apart.
    const PropertyList empty(PropertyList::Value{std::string()});
    EXPECT_EQ(BundleDiscovery::shortString(&empty), std::nullopt);
    for (const char* name : {"Kit.framework", "X.BUNDLE", "a.pkg", "Lib.photoslibrary"})
        EXPECT_TRUE(BundleDiscovery::isPackageLike(name)) << name;
    // The extension must match as a whole and needs a name before it. Tool.app is refused because
    // applications are found, not skipped, by the walk.
    for (const char* name : {".framework", "Tool.app", "frameworks", "Kit.framework2"})
        EXPECT_FALSE(BundleDiscovery::isPackageLike(name)) << name;
}

TEST_F(BundleTree, NestedBundlesInTableOrder) {
    const RawPath tool(app("Tool.app"));
    app("Tool.app/Contents/Library/LoginItems/Agent.app", "com.example.agent");
    // A bundle without an Info.plist is still listed, only without an identifier.
    tree.makeDirectory("Tool.app/Contents/Library/SystemExtensions/Filter.systemextension");
    tree.writeFile("Tool.app/Contents/Library/LaunchServices/com.example.helper", "x");
    tree.writeFile("Tool.app/Contents/Library/LaunchServices/not an identifier", "x");
    // LaunchServices holds plain files, so a folder there is passed over even with a valid name;
    // for PlugIns it is the other way round, and a file is passed over.
    tree.makeDirectory("Tool.app/Contents/Library/LaunchServices/com.example.folder");
    tree.writeFile("Tool.app/Contents/PlugIns/File.appex", "a file, not a bundle");
    tree.makeDirectory("Tool.app/Contents/XPCServices/.xpc");
    // Writes a plist only for Deeper.app. Helper.app exists merely as its parent folder, so it has
    // no identifier, and Deeper.app is not listed because the search does not descend into a
    // nested bundle.
    app("Tool.app/Contents/Helpers/Helper.app/Contents/Helpers/Deeper.app");

    using Role = NestedBundle::Role;
    // The order is that of the roles: Contents/Helpers comes before LaunchServices, which neither
    // the alphabet nor the order of creation would give.
    const std::vector<NestedBundle> expected{
        {tool.appending("Contents/Library/LoginItems/Agent.app"), "com.example.agent", Role::loginItem},
        {tool.appending("Contents/Library/SystemExtensions/Filter.systemextension"), std::nullopt,
         Role::systemExtension},
        {tool.appending("Contents/Helpers/Helper.app"), std::nullopt, Role::helperApplication},
        {tool.appending("Contents/Library/LaunchServices/com.example.helper"), "com.example.helper",
         Role::launchServicesHelper},
        {tool.appending("Contents/Library/LaunchServices/not an identifier"), std::nullopt,
         Role::launchServicesHelper},
    };
    EXPECT_EQ(discovery().nestedBundles(tool), expected);
}
