/*
 * Checks the volume record, its capacity arithmetic and the raw names of its roles. One sample
 * volume, with values chosen to be hard to carry through JSON, is encoded, altered and decoded by
 * most of the volume tests. The capacity tests feed tables of figures, including negative and
 * extreme ones, to the derived sizes. Together they fix which members may be missing from stored
 * JSON and what a missing one means.
 */
#include "StorageDomain/Volume.h"

#include <gtest/gtest.h>
#include <limits>
#include <unordered_set>

using namespace brevanto;

namespace {

// The mount path ends in a byte that is not valid UTF-8, and the device number is the first whole
// number a double cannot hold exactly. The optional flags are left unset, so tests can check how
// absence is written.
Volume sampleVolume() {
    return Volume{.id = "uuid:0A1B2C3D-0000-4000-8000-000000000001",
                  .name = "Data",
                  .mountPath = RawPath(std::string("/media/d\xff", 9)),
                  .deviceNode = "/dev/nvme0n1p2",
                  .filesystemType = "ext4",
                  .deviceID = (1ull << 53) + 1,
                  .capacity = {500'000'000'000, 100'000'000'000, std::nullopt, std::nullopt},
                  .roles = {VolumeRole::userVolume},
                  .isReadOnly = false,
                  .isLocal = true,
                  .isBrowsable = true,
                  .observedAt = Date::fromSecondsSinceReferenceDate(800'000'000.25)};
}

TEST(Volume, JsonRoundTripWithAbsentOptionals) {
    auto volume = sampleVolume();
    auto text = encodeJson(volume);
    EXPECT_EQ(decodeJson<Volume>(text), volume) << text;
    auto j = Json::parse(text);
    for (const char* key :
         {"isInternal", "isRemovable", "isEjectable", "isEncrypted", "supportsHardLinks", "isCaseSensitive"})
        EXPECT_FALSE(j.contains(key)) << key;
    // Read as an integer, since passing through a double would lose the final 1.
    EXPECT_EQ(j["deviceID"].get<std::uint64_t>(), (1ull << 53) + 1);
    EXPECT_EQ(j["observedAt"].get<double>(), 800'000'000.25);
    EXPECT_EQ(j["capacity"].dump(), R"({"freeBytes":100000000000,"totalBytes":500000000000})");
    // Paths are written as arrays of byte values, which keeps the closing 255 that a JSON string
    // could not carry.
    EXPECT_EQ(j["mountPath"].dump(), "[47,109,101,100,105,97,47,100,255]");
}

// Sets every optional flag, some to false, and one capacity figure to 0. These must come back as
// set values and not turn into absent ones.
TEST(Volume, JsonRoundTripWithEveryField) {
    auto volume = sampleVolume();
    volume.deviceID = std::numeric_limits<std::uint64_t>::max();
    volume.roles = {VolumeRole::startupData, VolumeRole::pseudo};
    volume.isInternal = true;
    volume.isRemovable = false;
    volume.isEjectable = false;
    volume.isEncrypted = true;
    volume.supportsHardLinks = true;
    volume.isCaseSensitive = false;
    volume.capacity.availableForImportantUsage = 7;
    volume.capacity.availableForOpportunisticUsage = 0;
    EXPECT_EQ(decodeJson<Volume>(encodeJson(volume)), volume);

    volume.roles = {VolumeRole::startupData};
    EXPECT_EQ(Json::parse(encodeJson(volume))["roles"].dump(), R"(["startupData"])");
}

TEST(Volume, JsonReading) {
    auto j = Json::parse(encodeJson(sampleVolume()));
    j["unknownMember"] = {1, 2};
    j["isEncrypted"] = nullptr;
    // An unknown member is ignored and null means absent. This also shows that `j` decodes as it
    // stands, so the failures below come from the single change made to each copy.
    EXPECT_EQ(decodeJsonValue<Volume>(j), sampleVolume());

    for (const char* required : {"id", "name", "mountPath", "deviceNode", "filesystemType", "deviceID",
                                 "capacity", "roles", "isReadOnly", "isLocal", "isBrowsable", "observedAt"}) {
        auto missing = j;
        missing.erase(required);
        EXPECT_FALSE(decodeJsonValue<Volume>(missing).has_value()) << required;
    }
    auto badRole = j;
    // Differs from the valid name only in its capital letter. An unrecognised role rejects the
    // whole volume and is not dropped from the list.
    badRole["roles"] = {"UserVolume"};
    EXPECT_FALSE(decodeJsonValue<Volume>(badRole).has_value());
    auto badFlag = j;
    // A flag must be a JSON boolean, and the number 1 is not converted.
    badFlag["isLocal"] = 1;
    EXPECT_FALSE(decodeJsonValue<Volume>(badFlag).has_value());
}

// Two readings of one volume share an id but are unequal if taken at different times. Code that
// wants to know whether it is the same volume has to compare ids.
TEST(Volume, EqualityCoversTheReadingTime) {
    auto later = sampleVolume();
    later.observedAt = later.observedAt.adding(1);
    EXPECT_NE(later, sampleVolume());
    EXPECT_EQ(later.id, sampleVolume().id);
    // The two identical samples collapse into one, and the later reading stays separate.
    std::unordered_set<Volume> set{sampleVolume(), later, sampleVolume()};
    EXPECT_EQ(set.size(), 2u);
}

// Used is total minus free, held within range: 1000 with 1500 free gives 0, not -500. Subtracting
// -1 from the largest value would overflow, so the result stops at that maximum.
TEST(VolumeCapacity, ContainerUsedBytes) {
    const std::tuple<std::int64_t, std::int64_t, std::int64_t> cases[] = {
        {1000, 400, 600},
        {1000, 1000, 0},
        {1000, 1500, 0},
        {0, 0, 0},
        {std::numeric_limits<std::int64_t>::max(), -1, std::numeric_limits<std::int64_t>::max()},
    };
    for (const auto& [total, free, used] : cases)
        EXPECT_EQ((VolumeCapacity{total, free, std::nullopt, std::nullopt}.containerUsedBytes()), used)
            << total;
}

// With free space limited to between 0 and the total, used, reserved and free add up to the total.
// For 1000 with 250 free and 300 in use, 450 is reserved. Without an in-use figure everything not
// free counts as used, giving 750 and no reserve.
TEST(VolumeCapacity, UsedReservedAndFreeMakeUpTheTotal) {
    // total, free, in use as read (absent: not read), then Used and Reserved.
    const struct {
        std::int64_t total, free;
        std::optional<std::int64_t> inUse;
        std::int64_t used, reserved;
    } cases[] = {
        {1000, 250, 300, 300, 450},        // an ext4 reserve: free blocks ordinary programs may not use
        {1000, 700, 300, 300, 0},          // no reserve
        {1000, 250, std::nullopt, 750, 0}, // stored before the in-use figure was read
        {1000, 1500, 0, 0, 0},             // free above the total
        {1000, 250, -5, 0, 750},           // a negative in-use figure counts as nothing
        {1000, -10, 300, 300, 700},        // so does a negative free figure
        {std::numeric_limits<std::int64_t>::max(), 0, std::numeric_limits<std::int64_t>::max(),
         std::numeric_limits<std::int64_t>::max(), 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.total);
        VolumeCapacity capacity{c.total, c.free, std::nullopt, std::nullopt, c.inUse};
        EXPECT_EQ(capacity.usedBytes(), c.used);
        EXPECT_EQ(capacity.reservedBytes(), c.reserved);
    }
}

// Total and free are required. The other figures may be missing or null, and both read as absent.
TEST(VolumeCapacity, JsonOptionalFigures) {
    EXPECT_EQ(decodeJson<VolumeCapacity>(R"({"totalBytes":10,"freeBytes":4})"),
              (VolumeCapacity{10, 4, std::nullopt, std::nullopt}));
    EXPECT_EQ(
        decodeJson<VolumeCapacity>(
            R"({"totalBytes":10,"freeBytes":4,"availableForImportantUsage":3,"availableForOpportunisticUsage":null})"),
        (VolumeCapacity{10, 4, 3, std::nullopt}));
    // The in-use figure is new: values stored without it read back without it.
    VolumeCapacity withInUse{10, 4, std::nullopt, std::nullopt, 7};
    EXPECT_EQ(encodeJson(withInUse), R"({"freeBytes":4,"inUseBytes":7,"totalBytes":10})");
    EXPECT_EQ(decodeJson<VolumeCapacity>(encodeJson(withInUse)), withInUse);
    EXPECT_FALSE(decodeJson<VolumeCapacity>(R"({"totalBytes":10})").has_value());

    // Figures that could not be read say so; every value stored before was read.
    VolumeCapacity unknown;
    // The flag is written only when false, as the earlier expected text without it shows. Its
    // absence therefore has to read as true, which keeps older values valid.
    unknown.isKnown = false;
    EXPECT_EQ(encodeJson(unknown), R"({"freeBytes":0,"isKnown":false,"totalBytes":0})");
    EXPECT_EQ(decodeJson<VolumeCapacity>(encodeJson(unknown)), unknown);
    EXPECT_TRUE(decodeJson<VolumeCapacity>(R"({"totalBytes":10,"freeBytes":4})")->isKnown);
}

// Pins the stored names and the order of the cases. The size check fails when a role is added
// without its name here, and it stops the test before the loop could index past the table.
TEST(VolumeRole, RawValues) {
    const char* raws[] = {"systemSealed", "startupData",    "systemSupport",
                          "userVolume",   "osManagedImage", "pseudo"};
    auto all = allCases<VolumeRole>();
    ASSERT_EQ(all.size(), std::size(raws));
    for (std::size_t i = 0; i < all.size(); ++i) {
        EXPECT_EQ(rawValue(all[i]), raws[i]);
        EXPECT_EQ(enumFromRaw<VolumeRole>(raws[i]), all[i]);
        EXPECT_EQ(encodeJson(all[i]), std::string("\"") + raws[i] + "\"");
    }
    // Names match by exact case.
    EXPECT_FALSE(enumFromRaw<VolumeRole>("Pseudo"));
    EXPECT_FALSE(decodeJson<VolumeRole>(R"("external")").has_value());
}

} // namespace
