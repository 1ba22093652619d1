/*
 * Checks which known folders, such as build output, caches, logs and editor extensions,
 * ScanRecommendations reports for a scan. A test describes a tree in a FixtureScan, writes it to
 * the index of a QueryFixture and then asks for recommendations; the write must come first, since
 * the answer is read from the index. The session's id selects the scan, while the home folder and
 * the table of locations decide where to look. The checks cover kind, path and order, and where it
 * matters also bytes, extension versions and the partial mark.
 */
#include "FixtureScan.h"
#include "QueryFixture.h"
#include "StorageIndex/ScanRecommendations.h"

#include <gtest/gtest.h>

namespace brevanto {
namespace {

using test::FixtureScan;
using test::QueryFixture;
using Kind = ScanRecommendation::Kind;
using Versions = ScanRecommendation::Versions;

// What the tests below expect of these bits: a package.json marked dataless doesn't count as an
// installed extension, an incomplete folder is reported as partial, and an excluded folder is not
// reported.
constexpr uint32_t datalessFlag = 0x8;
constexpr uint32_t incompleteFlag = 0x200;
constexpr uint32_t excludedFlag = 0x1000;

const RawPath home("/home/u");

// The id 1 must match the first argument of the FixtureScan, or the query finds no nodes.
ScanSession session(ScanState state = ScanState::completed) {
    ScanSession scan;
    scan.id = 1;
    scan.state = state;
    return scan;
}

RecommendationLocations linuxLocations() {
    return RecommendationLocations::linuxTable(home, XdgFolders::forHome(home, {}, std::nullopt));
}

/// A Cargo project at `project` (below the root) with every marker of its target folder.
void addCargoProject(FixtureScan& scan, const std::string& project) {
    scan.add(project + "/Cargo.toml", 4096);
    scan.add(project + "/target/.rustc_info.json", 4096);
    scan.add(project + "/target/debug/incremental/a", 100'000);
    scan.add(project + "/target/debug/build/b", 50'000);
    // Release output lies beside debug, so its 70'000 bytes must not appear in the size of the
    // debug folder, which is 100'000 + 50'000.
    scan.add(project + "/target/release/app", 70'000);
}

// Package.swift lies outside .build, so the reported folder holds 4096 + 30'000 = 34'096 bytes.
void addSwiftPackage(FixtureScan& scan, const std::string& package) {
    scan.add(package + "/Package.swift", 4096);
    scan.add(package + "/.build/workspace-state.json", 4096);
    scan.add(package + "/.build/checkouts/dep/x.swift", 30'000);
}

// Keeps the order of the results, so comparing summaries checks the ranking as well as the
// contents.
std::vector<std::pair<Kind, std::string>> summary(const std::vector<ScanRecommendation>& found) {
    std::vector<std::pair<Kind, std::string>> out;
    for (const auto& r : found)
        out.emplace_back(r.kind, r.path.bytes());
    return out;
}

TEST(ScanRecommendations, CargoSwiftAndLinuxExtensionVersionsOutermostOnly) {
    QueryFixture index;
    FixtureScan scan(1, "/home/u");
    addCargoProject(scan, "src/engine");
    addSwiftPackage(scan, "src/kit");
    // A Swift package inside the Cargo target is reported through its outermost folder.
    addSwiftPackage(scan, "src/engine/target/debug/build/pkg");
    // An extension folder is named as identifier, version and an optional platform suffix, for
    // example "ms-python.python", "2024.1.0" and "linux-x64". It must be split from the right
    // parts, because identifiers such as "rust-lang.rust-analyzer" contain hyphens too.
    const std::string ext = ".vscode/extensions/";
    scan.add(ext + "ms-python.python-2024.1.0-linux-x64/package.json", 4096);
    scan.add(ext + "ms-python.python-2024.1.0-linux-x64/lib", 200'000);
    scan.add(ext + "ms-python.python-2024.2.0-linux-x64/package.json", 4096);
    scan.add(ext + "ms-python.python-2024.2.0-linux-x64/lib", 300'000);
    // The same version without a suffix, its identifier in other letter case.
    scan.add(ext + "MS-Python.python-2024.2.0/package.json", 4096);
    scan.add(ext + "MS-Python.python-2024.2.0/lib", 10'000);
    // Both linux and alpine suffixes count on the Linux table, so these two folders form two
    // versions of one extension.
    scan.add(ext + "rust-lang.rust-analyzer-0.3.1-linux-arm64/package.json", 4096);
    scan.add(ext + "rust-lang.rust-analyzer-0.3.1-linux-arm64/server", 80'000);
    scan.add(ext + "rust-lang.rust-analyzer-0.4.0-alpine-x64/package.json", 4096);
    scan.add(ext + "rust-lang.rust-analyzer-0.4.0-alpine-x64/server", 90'000);
    // Not versions of an extension on this platform, or not installed completely.
    scan.add(ext + "foo.bar-1.0.0-darwin-arm64/package.json", 4096);
    // Of the three foo.bar folders this alone counts: one has a darwin suffix and the other has no
    // version. A single version is not worth listing, so foo.bar is missing from the expected
    // result.
    scan.add(ext + "foo.bar-1.1.0/package.json", 4096);
    scan.add(ext + "foo.bar/package.json", 4096);
    // No package.json here and a dataless one in 1.1.0, so 1.2.0 is the only baz.qux version left
    // and nothing is listed for it.
    scan.add(ext + "baz.qux-1.0.0/readme", 4096);
    scan.add(ext + "baz.qux-1.1.0/package.json", 4096, std::nullopt, datalessFlag);
    scan.add(ext + "baz.qux-1.2.0/package.json", 4096);
    // A Cargo build inside the extensions folder is part of the extensions place.
    addCargoProject(scan, ".vscode/extensions/vendor.tool-2.0.0");
    scan.write(index);

    ScanRecommendations recommendations(index.connection());
    auto found = recommendations.recommendations(session(), home, linuxLocations());
    ASSERT_TRUE(found) << found.error().text();
    // The larger folder comes first: the extensions, then 188'192 bytes of debug output, then
    // 34'096 bytes of Swift build.
    std::vector<std::pair<Kind, std::string>> expected{
        {Kind::extensions, "/home/u/.vscode/extensions"},
        {Kind::rustDebug, "/home/u/src/engine/target/debug"},
        {Kind::swiftBuild, "/home/u/src/kit/.build"},
    };
    EXPECT_EQ(summary(*found), expected);
    ASSERT_EQ(found->size(), 3u);
    const auto& extensions = (*found)[0];
    // Three ms-python folders make two versions, because 2024.2.0 is there twice, with and without
    // a suffix; the bytes still add up all three, 522'288. Letter case is ignored when folders are
    // grouped, and the identifier is given in lower case.
    EXPECT_EQ(extensions.versions, (std::vector<Versions>{{"ms-python.python", 2, 204'096 + 304'096 + 14'096},
                                                          {"rust-lang.rust-analyzer", 2, 84'096 + 94'096}}));
    EXPECT_EQ(extensions.id, scan.id(".vscode/extensions"));
    // The nested Swift package counts in full towards the debug folder: 150'000 for the Cargo
    // files, 4096 each for Package.swift and workspace-state.json, and 30'000 for the checkout.
    EXPECT_EQ((*found)[1].bytes, 150'000 + 4096 + 4096 + 30'000);
    EXPECT_EQ((*found)[1].id, scan.id("src/engine/target/debug"));
    // Just the .build folder: the 4096 bytes of Package.swift beside it are left out.
    EXPECT_EQ((*found)[2].bytes, 4096 + 30'000);
    for (const auto& r : *found) {
        EXPECT_EQ(r.scanID, 1);
        EXPECT_FALSE(r.partial);
        if (r.kind != Kind::extensions) {
            EXPECT_TRUE(r.versions.empty());
        }
    }
}

TEST(ScanRecommendations, DarwinExtensionSuffixesOnTheDarwinTable) {
    QueryFixture index;
    FixtureScan scan(1, "/home/u");
    const std::string ext = ".vscode/extensions/";
    scan.add(ext + "pub.name-1.2.3/package.json", 1000);
    scan.add(ext + "pub.name-1.3.0-darwin-arm64/package.json", 2000);
    scan.add(ext + "pub.name-1.2.3-darwin-x64/package.json", 3000);
    scan.add(ext + "pub.name-1.4.0-linux-x64/package.json", 4000);
    scan.write(index);
    ScanRecommendations recommendations(index.connection());
    auto found = recommendations.recommendations(session(), home, RecommendationLocations::darwinTable(home));
    ASSERT_TRUE(found) << found.error().text();
    ASSERT_EQ(found->size(), 1u);
    // The Darwin table takes both darwin suffixes and the plain folder. Versions 1.2.3 (twice) and
    // 1.3.0 make two, with 1000 + 2000 + 3000 = 6000 bytes; the linux folder and its 4000 bytes
    // are ignored.
    EXPECT_EQ(found->front().versions, (std::vector<Versions>{{"pub.name", 2, 6000}}));
}

TEST(ScanRecommendations, OneVersionStillGivesTheExtensionsFolder) {
    QueryFixture index;
    FixtureScan scan(1, "/home/u");
    scan.add(".vscode/extensions/pub.name-1.2.3/package.json", 1000);
    scan.write(index);
    ScanRecommendations recommendations(index.connection());
    auto found = recommendations.recommendations(session(), home, linuxLocations());
    ASSERT_TRUE(found);
    ASSERT_EQ(found->size(), 1u);
    EXPECT_EQ(found->front().kind, Kind::extensions);
    // The folder itself is recommended however few versions it holds; the list inside it needs at
    // least two versions of one extension.
    EXPECT_TRUE(found->front().versions.empty());
}

TEST(ScanRecommendations, ExtensionFoldersArePagedPastTheFirstPage) {
    QueryFixture index;
    FixtureScan scan(1, "/home/u");
    // Sizes fall from 100'000 to 99'551, so these 450 folders sort ahead of the two small ones by
    // size. With one version each, they add nothing to the list.
    for (int i = 0; i < 450; ++i)
        scan.add(".vscode/extensions/p.e" + std::to_string(i) + "-1.0.0/package.json", 100'000 - i);
    // The two versions are the smallest folders, on the third page.
    scan.add(".vscode/extensions/p.late-1.0.0/package.json", 10);
    scan.add(".vscode/extensions/p.late-2.0.0/package.json", 20);
    scan.write(index);
    ScanRecommendations recommendations(index.connection());
    auto found = recommendations.recommendations(session(), home, linuxLocations());
    ASSERT_TRUE(found) << found.error().text();
    ASSERT_EQ(found->size(), 1u);
    // Reading stops too early if this list is empty: both p.late folders, 10 and 20 bytes, lie
    // behind the 450 others.
    EXPECT_EQ(found->front().versions, (std::vector<Versions>{{"p.late", 2, 30}}));
}

TEST(ScanRecommendations, CargoTargetNeedsEveryMarker) {
    const char* markers[] = {"src/p/Cargo.toml", "src/p/target/.rustc_info.json",
                             "src/p/target/debug/incremental/a", "src/p/target/debug/build/b"};
    // Round -1 keeps all four markers and must find the folder; rounds 0 to 3 leave out one marker
    // each and must find nothing.
    for (int missing = -1; missing < 4; ++missing) {
        // A fresh index per round, so a marker written in an earlier round can't satisfy a later
        // one.
        QueryFixture index;
        FixtureScan scan(1, "/home/u");
        for (int i = 0; i < 4; ++i)
            if (i != missing)
                scan.add(markers[i], 1000);
        // Not a marker. It keeps target/debug present and non-empty even when one of the markers
        // below it is left out, so a missing result is due to the marker and not to a missing
        // folder.
        scan.add("src/p/target/debug/deps/x", 1000);
        scan.write(index);
        ScanRecommendations recommendations(index.connection());
        auto found = recommendations.recommendations(session(), home, linuxLocations());
        ASSERT_TRUE(found);
        if (missing < 0) {
            EXPECT_EQ(summary(*found), (std::vector<std::pair<Kind, std::string>>{
                                           {Kind::rustDebug, "/home/u/src/p/target/debug"}}));
        } else {
            EXPECT_TRUE(found->empty()) << markers[missing];
        }
    }
}

TEST(ScanRecommendations, NamesAreComparedExactlyAndFoldersMustLieInsideHome) {
    QueryFixture index;
    // The scan starts at /home, one level above the home folder /home/u, so it can hold projects
    // that belong to someone else's folder.
    FixtureScan scan(1, "/home");
    // Selected by its folded name, refused by the exact comparison.
    scan.add("u/p/Cargo.toml", 1000);
    // "Target" with a capital matches "target" once names are folded for the search. On a
    // case-sensitive file system it is another folder, so the exact name has to decide.
    scan.add("u/p/Target/.rustc_info.json", 1000);
    scan.add("u/p/Target/debug/incremental/a", 1000);
    scan.add("u/p/Target/debug/build/b", 1000);
    // Both projects have all their markers and fail solely because /home/other is not inside
    // /home/u.
    addCargoProject(scan, "other/p");
    addSwiftPackage(scan, "other/s");
    scan.write(index);
    ScanRecommendations recommendations(index.connection());
    auto found = recommendations.recommendations(session(), home, linuxLocations());
    ASSERT_TRUE(found) << found.error().text();
    EXPECT_TRUE(found->empty());
}

TEST(ScanRecommendations, XcodeBuildFolders) {
    QueryFixture index;
    FixtureScan scan(1, "/home/u");
    // This DerivedData has what marks an Xcode build folder, but only its test logs are reported,
    // 5000 bytes, and not the folder around them.
    scan.add("app/build/DerivedData/info.plist", 100);
    scan.add("app/build/DerivedData/Build/x", 100);
    scan.add("app/build/DerivedData/ModuleCache.noindex/m", 100);
    scan.add("app/build/DerivedData/Logs/Test/run.xcresult", 5000);
    scan.add("app/build/ReleaseDerivedData/info.plist", 100);
    scan.add("app/build/ReleaseDerivedData/Build/x", 100);
    // Either kind of module cache will do: this folder has no ModuleCache.noindex and is still
    // recognised, and it is reported as a whole.
    scan.add("app/build/ReleaseDerivedData/SDKExplicitPrecompiledModules/m", 100);
    scan.add("app/build/Verification/info.plist", 100);
    scan.add("app/build/Verification/Build/x", 100);
    // Neither module cache: nothing.
    // Not below a folder named build: nothing.
    scan.add("app/out/ReleaseDerivedData/info.plist", 100);
    // Same contents as a folder that would be accepted, so the parent's name "out" is the one
    // thing that rules it out.
    scan.add("app/out/ReleaseDerivedData/Build/x", 100);
    scan.add("app/out/ReleaseDerivedData/ModuleCache.noindex/m", 100);
    // Without its test logs DerivedData gives nothing.
    scan.add("lib/build/DerivedData/info.plist", 100);
    scan.add("lib/build/DerivedData/Build/x", 100);
    scan.add("lib/build/DerivedData/ModuleCache.noindex/m", 100);
    scan.write(index);
    ScanRecommendations recommendations(index.connection());
    auto found = recommendations.recommendations(session(), home, linuxLocations());
    ASSERT_TRUE(found) << found.error().text();
    std::vector<std::pair<Kind, std::string>> expected{
        {Kind::testLogs, "/home/u/app/build/DerivedData/Logs/Test"},
        {Kind::releaseBuild, "/home/u/app/build/ReleaseDerivedData"},
    };
    EXPECT_EQ(summary(*found), expected);
}

TEST(ScanRecommendations, EditorDataUnderTheXdgConfigFolder) {
    QueryFixture index;
    FixtureScan scan(1, "/home/u");
    scan.add(".config/Code/CachedExtensionVSIXs/a.vsix", 9000);
    scan.add(".config/Code/logs/20240101/main.log", 8000);
    scan.add(".config/Code/Cache/data_0", 7000);
    scan.add(".config/Code/Code Cache/js/x", 7000);
    scan.add(".config/Code/GPUCache/data_1", 5000, std::nullopt, 0);
    // The flag is set on a folder whose file was added before; the folder is still reported, with
    // the partial mark.
    scan.folder(".config/Code/GPUCache", incompleteFlag);
    scan.add(".config/Code/CachedData/x", 4000);
    // Excluded folders are dropped even though the index holds 4000 bytes below this one.
    scan.folder(".config/Code/CachedData", excludedFlag);
    // An empty folder: the name fits a cache, but with nothing in it there is nothing to
    // recommend.
    scan.folder(".config/Code/DawnWebGPUCache");
    // The other platform's editor folder is not looked at here.
    scan.add("Library/Application Support/Code/logs/x", 6000);
    scan.write(index);
    ScanRecommendations recommendations(index.connection());
    auto found = recommendations.recommendations(session(), home, linuxLocations());
    ASSERT_TRUE(found) << found.error().text();
    std::vector<std::pair<Kind, std::string>> expected{
        {Kind::installers, "/home/u/.config/Code/CachedExtensionVSIXs"},
        {Kind::logs, "/home/u/.config/Code/logs"},
        // Equal sizes come in path byte order.
        {Kind::codeCache, "/home/u/.config/Code/Cache"},
        {Kind::codeCache, "/home/u/.config/Code/Code Cache"},
        {Kind::codeCache, "/home/u/.config/Code/GPUCache"},
    };
    EXPECT_EQ(summary(*found), expected);
    ASSERT_EQ(found->size(), 5u);
    // Index 4 is GPUCache, the incomplete one; index 3, "Code Cache", shows that the mark doesn't
    // spread to its neighbours.
    EXPECT_TRUE((*found)[4].partial);
    EXPECT_FALSE((*found)[3].partial);
}

TEST(ScanRecommendations, SimulatorRuntimesOnlyWhereTheAssetsFolderExists) {
    QueryFixture index;
    // The scan covers the whole disk, since the runtime assets lie under /System and outside the
    // home folder.
    FixtureScan scan(1, "/");
    const std::string runtime = "System/Library/AssetsV2/com_apple_MobileAsset_iOSSimulatorRuntime";
    scan.add(runtime + "/com_apple_MobileAsset_iOSSimulatorRuntime.xml", 1000);
    scan.add(runtime + "/abc.asset/image", 9'000'000);
    scan.add("home/u/Library/Application Support/Code/logs/l", 500);
    scan.write(index);
    ScanRecommendations recommendations(index.connection());

    auto darwin =
        recommendations.recommendations(session(), home, RecommendationLocations::darwinTable(home));
    ASSERT_TRUE(darwin) << darwin.error().text();
    // The assets folder is reported although it is not inside /home/u: that limit doesn't hold for
    // this fixed system location.
    EXPECT_EQ(summary(*darwin), (std::vector<std::pair<Kind, std::string>>{
                                    {Kind::simulatorRuntime, "/" + runtime},
                                    {Kind::logs, "/home/u/Library/Application Support/Code/logs"},
                                }));

    // Same index and same session as before; the table of locations is all that differs, and the
    // Linux one names neither folder.
    auto linuxFound = recommendations.recommendations(session(), home, linuxLocations());
    ASSERT_TRUE(linuxFound);
    EXPECT_TRUE(linuxFound->empty());
}

TEST(ScanRecommendations, EveryRecommendationOfAnUnfinishedScanIsPartial) {
    QueryFixture index;
    FixtureScan scan(1, "/home/u");
    addCargoProject(scan, "p");
    addSwiftPackage(scan, "s");
    // Marks just the Swift build as incomplete, so the completed scan gives one full and one
    // partial result.
    scan.folder("s/.build", incompleteFlag);
    scan.write(index);
    ScanRecommendations recommendations(index.connection());
    struct Case {
        ScanState state;
        std::vector<bool> partial; // Cargo debug, then Swift build
    };
    // In a completed scan the folder's own flag decides. In the other three states sizes may still
    // be short of the truth, so both results are partial whatever their flags say.
    const Case cases[] = {{ScanState::completed, {false, true}},
                          {ScanState::interrupted, {true, true}},
                          {ScanState::running, {true, true}},
                          {ScanState::cancelled, {true, true}}};
    for (const auto& c : cases) {
        // The index stays the same in all rounds; the state comes from the session that is passed
        // in.
        auto found = recommendations.recommendations(session(c.state), home, linuxLocations());
        ASSERT_TRUE(found);
        ASSERT_EQ(found->size(), 2u);
        EXPECT_EQ((std::vector<bool>{(*found)[0].partial, (*found)[1].partial}), c.partial)
            << rawValue(c.state);
    }
}

TEST(ScanRecommendations, RepeatedPlacesCollapseToOne) {
    QueryFixture index;
    FixtureScan scan(1, "/home/u");
    scan.add("tools/Code/logs/pub.name-1.0.0/package.json", 100);
    scan.write(index);
    auto locations = linuxLocations();
    // The logs folder is now reached twice: as "logs" below the editor data and as the extensions
    // folder itself. One path must give one recommendation, and the logs kind wins over the
    // extensions kind.
    locations.editorData = RawPath("/home/u/tools/Code");
    locations.editorExtensions = RawPath("/home/u/tools/Code/logs");
    ScanRecommendations recommendations(index.connection());
    auto found = recommendations.recommendations(session(), home, locations);
    ASSERT_TRUE(found);
    ASSERT_EQ(found->size(), 1u);
    EXPECT_EQ(found->front().kind, Kind::logs);
}

TEST(ScanRecommendations, CanBeCancelled) {
    QueryFixture index;
    FixtureScan scan(1, "/home/u");
    addCargoProject(scan, "p");
    scan.write(index);
    ScanRecommendations recommendations(index.connection());
    // Cancelled before the call, so it must stop at the first poll and give an error that can be
    // told from a real failure, not an empty list.
    test::FlagToken cancelled{.cancelled = true};
    auto stopped = recommendations.recommendations(session(), home, linuxLocations(), cancelled);
    ASSERT_FALSE(stopped);
    EXPECT_TRUE(stopped.error().isCancelled());

    // A second scan in the same index, this time with an extensions folder and no Cargo project,
    // so that cancellation is also tried on a tree of extensions.
    FixtureScan withExtensions(2, "/home/u");
    withExtensions.add(".vscode/extensions/a.b-1.0.0/package.json", 10);
    withExtensions.write(index);
    auto session2 = session();
    // Must follow the id of the second FixtureScan, or the query would look at the Cargo tree
    // again.
    session2.id = 2;
    auto stoppedAgain = recommendations.recommendations(session2, home, linuxLocations(), cancelled);
    ASSERT_FALSE(stoppedAgain);
    EXPECT_TRUE(stoppedAgain.error().isCancelled());
}

TEST(ScanRecommendations, AScanWithoutNodesGivesNothing) {
    QueryFixture index;
    ScanRecommendations recommendations(index.connection());
    auto found = recommendations.recommendations(session(), home, linuxLocations());
    // A scan id with no rows, not even a root, is a valid question with an empty answer and not an
    // error.
    ASSERT_TRUE(found);
    EXPECT_TRUE(found->empty());
}

} // namespace
} // namespace brevanto
