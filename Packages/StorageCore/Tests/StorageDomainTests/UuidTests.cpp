/*
 * Checks that identifiers are parsed in one strict shape, printed in upper case, and generated as
 * distinct random values.
 */
#include "StorageDomain/Uuid.h"

#include <gtest/gtest.h>
#include <unordered_set>

using namespace brevanto;

namespace {

TEST(Uuid, CanonicalTextIsUpperCase) {
    auto id = Uuid::parse("0a1b2c3d-4e5f-4071-8293-a4b5c6d7e8f9");
    ASSERT_TRUE(id);
    EXPECT_EQ(id->text(), "0A1B2C3D-4E5F-4071-8293-A4B5C6D7E8F9");
    EXPECT_EQ(encodeJson(*id), R"("0A1B2C3D-4E5F-4071-8293-A4B5C6D7E8F9")");
    EXPECT_EQ(decodeJson<Uuid>(encodeJson(*id)).value(), *id);
    EXPECT_EQ(Uuid::parse(id->text()), id);
}

TEST(Uuid, ParsingRefusesOtherShapes) {
    // Each string breaks one rule, such as a missing hyphen or a wrong length. The braced one has
    // the right length and hyphens, so only its characters give it away.
    for (const char* bad : {"", "0A1B2C3D4E5F40718293A4B5C6D7E8F9", "0A1B2C3D-4E5F-4071-8293-A4B5C6D7E8F",
                            "0A1B2C3D-4E5F-4071-8293-A4B5C6D7E8F90", "0A1B2C3D_4E5F-4071-8293-A4B5C6D7E8F9",
                            "GA1B2C3D-4E5F-4071-8293-A4B5C6D7E8F9", "{A1B2C3D-4E5F-4071-8293-A4B5C6D7E8F}"})
        EXPECT_FALSE(Uuid::parse(bad)) << bad;
    EXPECT_FALSE(decodeJson<Uuid>("12").has_value());
    EXPECT_FALSE(decodeJson<Uuid>(R"("not-a-uuid")").has_value());
}

TEST(Uuid, RandomIdentifiersAreVersion4AndDistinct) {
    std::unordered_set<Uuid> seen;
    for (int i = 0; i < 64; ++i) {
        Uuid id = Uuid::random();
        // The high half of byte 6 holds the version, and the top two bits of byte 8 must be 10.
        EXPECT_EQ(id.bytes[6] >> 4, 4);
        EXPECT_EQ(id.bytes[8] & 0xC0, 0x80);
        seen.insert(id);
    }
    EXPECT_EQ(seen.size(), 64u);
}

} // namespace
