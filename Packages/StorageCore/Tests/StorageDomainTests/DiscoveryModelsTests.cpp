/*
 * Checks how a discovery report picks its outermost folders, and the JSON forms of the report and
 * of the folders and files in it. A builder makes complete folder records from an id and a path,
 * so that the selection depends on paths alone. The JSON tests read each record back, then take
 * out single members to find which ones the reader insists on.
 */
#include "StorageDomain/DiscoveryModels.h"
#include "SystemDataTestSupport.h"

#include <gtest/gtest.h>

using namespace brevanto;
using brevanto::test::expectRoundTrip;
using brevanto::test::jsonKeys;
using brevanto::test::without;

namespace {

// No parent id is set even when one test folder lies inside another, so nesting can only be found
// from the paths. The title and the attribution use the same path.
DiscoveredDirectory directory(std::int64_t nodeID, const char* path) {
    return DiscoveredDirectory{
        .nodeID = nodeID,
        .path = RawPath(path),
        .title = RawPath(path).displayString(),
        .category = SystemDataCategory::discovered,
        .allocatedBytes = 1 << 30,
        .logicalBytes = 1 << 29,
        .fileCount = 12,
        .parentNodeID = {},
        .isPartial = false,
        .modifiedAt = {},
        .attribution =
            StorageAttribution(RawPath(path), {}, {}, StorageContentType::unknown,
                               AttributionConfidence::unknown, {}, false, {}, {}, "Unknown folder.", {}),
    };
}

// Returns the raw bytes of each path, so that "/x/" and "/x" stay distinct in the expectations
// although they name one folder.
std::vector<std::string> paths(const std::vector<DiscoveredDirectory>& dirs) {
    std::vector<std::string> out;
    for (const auto& d : dirs)
        out.push_back(d.path.bytes());
    return out;
}

} // namespace

TEST(DynamicDiscoveryReport, TopLevelDirectories) {
    struct Case {
        std::vector<const char*> input;
        std::vector<std::string> expected;
    };
    // A folder is dropped when another one in the list lies strictly above it, wherever that one
    // stands: "/a" removes "/a/b/c" before or after it. The comparison goes by whole components,
    // so "/ab" is not inside "/a". A folder is not above itself, so repeated ones all stay, and
    // the order and spelling of the input are kept.
    const Case cases[] = {
        {{}, {}},
        {{"/a", "/a/b/c", "/c"}, {"/a", "/c"}},
        {{"/a/b/c", "/a"}, {"/a"}},
        {{"/a", "/ab"}, {"/a", "/ab"}},
        {{"/x", "/x"}, {"/x", "/x"}},
        {{"/x", "/x", "/x/y"}, {"/x", "/x"}},
        {{"/", "/var"}, {"/"}},
        // Paths with the same components are one folder, however they are spelled.
        {{"/x/", "/x"}, {"/x/", "/x"}},
        {{"/x", "//x//", "/x/y"}, {"/x", "//x//"}},
        {{"/x/", "/x/y/"}, {"/x/"}},
        {{"/", "//"}, {"/", "//"}},
    };
    for (const auto& c : cases) {
        DynamicDiscoveryReport r;
        std::int64_t id = 0;
        // The ids count up from 1, so repeated paths are still separate records.
        for (const char* p : c.input)
            r.directories.push_back(directory(++id, p));
        EXPECT_EQ(paths(r.topLevelDirectories()), c.expected);
    }
}

TEST(DiscoveredDirectory, JsonForm) {
    DiscoveredDirectory bare = directory(4, "/var/lib/thing");
    EXPECT_EQ(bare.id(), 4);
    EXPECT_FALSE(jsonKeys(bare).contains("parentNodeID"));
    EXPECT_FALSE(jsonKeys(bare).contains("modifiedAt"));
    expectRoundTrip(bare);

    // Keys are left out when writing, but an explicit null is read as absent too, giving a record
    // equal to the bare one.
    Json nulls = json::write(bare);
    nulls["parentNodeID"] = nullptr;
    nulls["modifiedAt"] = nullptr;
    EXPECT_EQ(decodeJsonValue<DiscoveredDirectory>(nulls), bare);

    // Sets both optionals and the partial flag, so that the round trip covers the values the bare
    // record lacks. The attribution, by contrast, is required.
    DiscoveredDirectory full = bare;
    full.parentNodeID = 3;
    full.modifiedAt = Date{1.5};
    full.isPartial = true;
    expectRoundTrip(full);
    EXPECT_FALSE(decodeJsonValue<DiscoveredDirectory>(without(full, "attribution")).has_value());
}

TEST(DiscoveredFile, JsonForm) {
    DiscoveredFile f{9, RawPath("/var/big.img"), 100, 200, SystemDataCategory::virtualMachines, true};
    EXPECT_EQ(f.id(), 9);
    expectRoundTrip(f);
    // The flag has no default when reading: its absence is an error, not false.
    EXPECT_FALSE(decodeJsonValue<DiscoveredFile>(without(f, "isInCatalog")).has_value());
}

TEST(DynamicDiscoveryReport, JsonForm) {
    // The whole key set is compared, so adding or renaming a member of the report fails here even
    // if the round trip still passes.
    DynamicDiscoveryReport empty{{}, {}, 0, Date{7}};
    EXPECT_EQ(jsonKeys(empty),
              (std::set<std::string>{"directories", "largestFiles", "catalogCoveredCount", "observedAt"}));
    expectRoundTrip(empty);
    DynamicDiscoveryReport r{{directory(1, "/a"), directory(2, "/a/b")},
                             {DiscoveredFile{3, RawPath("/a/f"), 1, 1, SystemDataCategory::caches, false}},
                             5,
                             Date{7}};
    expectRoundTrip(r);
    // Empty lists are fine, as the first report shows, but each key has to be there.
    for (const char* key : {"directories", "largestFiles", "catalogCoveredCount", "observedAt"})
        EXPECT_FALSE(decodeJsonValue<DynamicDiscoveryReport>(without(r, key)).has_value()) << key;
}
