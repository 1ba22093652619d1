/*
 * Checks how a firmlink list, lines of an absolute path, a tab and a relative target, becomes
 * links into the data volume, and how a path on that volume is turned back into its aliases. Most
 * cases parse text given directly, with `data` as the volume the targets are joined to. On Linux
 * the startup disk's map stays empty whatever the list holds.
 */
#include "Scanner/FirmlinkMap.h"
#include "TestSupport/TempTree.h"

#include <gtest/gtest.h>

namespace brevanto {

namespace {
const RawPath data = FirmlinkMap::dataVolumeMountPath();

std::vector<RawPath> paths(std::initializer_list<const char*> texts) {
    std::vector<RawPath> out;
    for (const char* t : texts)
        out.emplace_back(t);
    return out;
}
} // namespace

TEST(FirmlinkMap, DataVolumeMountIsTheTwentyByteConstant) {
    EXPECT_EQ(data.bytes(), "/System/Volumes/Data");
    EXPECT_EQ(data.bytes().size(), 20u);
    EXPECT_TRUE(FirmlinkMap::empty().links.empty());
}

TEST(FirmlinkMap, KeepsOnlyLinesThatFollowEveryRule) {
    // Two of six lines survive. The others fail for a relative source, an absolute target, a ".."
    // component and a missing target. Several tabs in a row count as one separator, so "/z" is
    // kept.
    std::string contents = "/Applications\tApplications\n"
                           "Library\tLibrary\n"
                           "/x\t/abs\n"
                           "/y\ta/../b\n"
                           "/z\t\t\tz\n"
                           "/w\n";
    FirmlinkMap map(contents, data);
    ASSERT_EQ(map.links.size(), 2u);
    EXPECT_EQ(map.links[0],
              (FirmlinkMap::Link{RawPath("/Applications"), RawPath("/System/Volumes/Data/Applications")}));
    EXPECT_EQ(map.links[1], (FirmlinkMap::Link{RawPath("/z"), RawPath("/System/Volumes/Data/z")}));
}

TEST(FirmlinkMap, ParsesBytesWithoutDecoding) {
    // The explicit length of 8 keeps the NUL inside the text; as a plain literal it would end at
    // "/nul\ta" and make a valid link. Doubled and trailing slashes in a target are dropped, but a
    // "." component or a third field rejects the line.
    struct Case {
        std::string contents;
        std::vector<FirmlinkMap::Link> links;
    } cases[] = {
        {"/Users\tUsers", {{RawPath("/Users"), RawPath("/System/Volumes/Data/Users")}}},
        {"/d\ta//b/\n", {{RawPath("/d"), RawPath("/System/Volumes/Data/a/b")}}},
        {"/c\tc\r\n", {{RawPath("/c"), RawPath("/System/Volumes/Data/c\r")}}}, // a carriage return stays
        {"/n\tx\xff\n\n\n", {{RawPath("/n"), RawPath("/System/Volumes/Data/x\xff")}}},
        {std::string("/nul\ta\0b", 8), {}},
        {"/dot\t./a", {}},
        {"/three\ta\tb", {}},
        {"", {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FirmlinkMap(c.contents, data).links, c.links) << DisplayName::render(c.contents);
}

TEST(FirmlinkMap, AliasesFollowEveryMatchingLinkInOrder) {
    FirmlinkMap map(std::vector<FirmlinkMap::Link>{
        {RawPath("/Users"), RawPath("/System/Volumes/Data/Users")},
        {RawPath("/Shared"), RawPath("/System/Volumes/Data/Users")},
        {RawPath("/Applications"), RawPath("/System/Volumes/Data/Applications")},
    });
    EXPECT_EQ(map.aliases(RawPath("/System/Volumes/Data/Users/anna/x")),
              paths({"/Users/anna/x", "/Shared/anna/x"}));
    EXPECT_EQ(map.aliases(RawPath("/System/Volumes/Data/Applications")), paths({"/Applications"}));
    // "UsersX" shares its first bytes with "Users" but is another component, so no link matches.
    EXPECT_TRUE(map.aliases(RawPath("/System/Volumes/Data/UsersX")).empty());
    // Two links with the same target give it twice; the list is not made unique.
    EXPECT_EQ(map.dataVolumeTargets(), paths({"/System/Volumes/Data/Users", "/System/Volumes/Data/Users",
                                              "/System/Volumes/Data/Applications"}));
}

TEST(FirmlinkMap, StartupDiskHasNoFirmlinksOnLinux) {
    test::TempTree tree;
    // The list exists and holds a valid line, so the empty map below does not come from a missing
    // or malformed file.
    std::string list = tree.writeFile("firmlinks", "/Users\tUsers\n");
    FirmlinkMap map = FirmlinkMap::startupDisk(list);
    EXPECT_EQ(map, FirmlinkMap::empty());
    EXPECT_TRUE(map.dataVolumeTargets().empty());
    EXPECT_EQ(FirmlinkMap::startupDisk(tree.path("missing")), FirmlinkMap::empty());
}

TEST(FirmlinkMap, EqualMapsHashAlike) {
    FirmlinkMap a("/Users\tUsers", data), b("/Users\tUsers", data);
    EXPECT_EQ(a, b);
    EXPECT_EQ(std::hash<FirmlinkMap>{}(a), std::hash<FirmlinkMap>{}(b));
}

} // namespace brevanto
