/*
 * Pins down the enum tables and value types that describe what a stored item is and who owns it.
 * The enum tests walk a table by index, so row order and count must agree with allCases, and they
 * check that raw strings are case-sensitive. The attribution tests build values through one helper
 * and follow the personal-data mark from its default at construction, through later edits, into
 * JSON and back. The last test covers equality and hashing of an ownership claim.
 */
#include "StorageDomain/StorageAttribution.h"
#include "SystemDataTestSupport.h"

#include <gtest/gtest.h>

using namespace brevanto;
using brevanto::test::expectRoundTrip;
using brevanto::test::jsonKeys;
using brevanto::test::without;

TEST(StorageContentType, TableRowByRow) {
    // One expected row per enum case, in declaration order. Adding, removing or reordering a case
    // means changing this table in step, because rows are matched to allCases by position.
    struct Row {
        StorageContentType value;
        const char* raw;
        const char* title;
        bool personal;
    };
    const Row rows[] = {
        {StorageContentType::browserCache, "browserCache", "Browser cache", false},
        {StorageContentType::applicationCache, "applicationCache", "Application cache", false},
        {StorageContentType::generatedCode, "generatedCode", "Generated code cache", false},
        {StorageContentType::shaderCache, "shaderCache", "Shader cache", false},
        {StorageContentType::buildArtifact, "buildArtifact", "Build artifact", false},
        {StorageContentType::downloadedDependency, "downloadedDependency", "Downloaded dependency", false},
        {StorageContentType::temporaryFile, "temporaryFile", "Temporary file", false},
        {StorageContentType::diagnosticLog, "diagnosticLog", "Diagnostic log", false},
        {StorageContentType::applicationDatabase, "applicationDatabase", "Application database", true},
        {StorageContentType::applicationPreferences, "applicationPreferences", "Application preferences",
         true},
        {StorageContentType::personalDocument, "personalDocument", "Personal document", true},
        {StorageContentType::offlineMedia, "offlineMedia", "Offline media", true},
        {StorageContentType::localModel, "localModel", "Local model", false},
        {StorageContentType::backup, "backup", "Backup", true},
        {StorageContentType::credential, "credential", "Credential", true},
        {StorageContentType::sharedContainer, "sharedContainer", "Shared container", false},
        {StorageContentType::systemManaged, "systemManaged", "System-managed", false},
        {StorageContentType::unknown, "unknown", "Unknown", false},
    };
    // Fatal on purpose: the loop indexes allCases with the row number, so a shorter list would
    // otherwise be read past its end.
    ASSERT_EQ(allCases<StorageContentType>().size(), std::size(rows));
    for (std::size_t i = 0; i < std::size(rows); ++i) {
        SCOPED_TRACE(rows[i].raw);
        EXPECT_EQ(allCases<StorageContentType>()[i], rows[i].value);
        EXPECT_EQ(rawValue(rows[i].value), rows[i].raw);
        EXPECT_EQ(enumFromRaw<StorageContentType>(rows[i].raw), rows[i].value);
        EXPECT_EQ(title(rows[i].value), rows[i].title);
        EXPECT_EQ(containsPersonalData(rows[i].value), rows[i].personal);
        // The JSON trip goes through text, so the encoded form of each case must be one that
        // decoding accepts.
        EXPECT_EQ(decodeJson<StorageContentType>(encodeJson(rows[i].value)), rows[i].value);
    }
    // A single wrong capital is enough to be refused, both by the raw lookup and by JSON decoding,
    // where the result is empty rather than the unknown case.
    EXPECT_FALSE(enumFromRaw<StorageContentType>("BrowserCache").has_value());
    EXPECT_FALSE(decodeJson<StorageContentType>(R"("BrowserCache")").has_value());
}

TEST(AttributionConfidence, CasesAndTitles) {
    const std::tuple<AttributionConfidence, const char*, const char*> rows[] = {
        {AttributionConfidence::strong, "strong", "Strong"},
        {AttributionConfidence::moderate, "moderate", "Moderate"},
        {AttributionConfidence::weak, "weak", "Weak"},
        {AttributionConfidence::unknown, "unknown", "Unknown"},
    };
    ASSERT_EQ(allCases<AttributionConfidence>().size(), std::size(rows));
    for (std::size_t i = 0; i < std::size(rows); ++i) {
        auto [value, raw, text] = rows[i];
        EXPECT_EQ(allCases<AttributionConfidence>()[i], value);
        EXPECT_EQ(rawValue(value), raw);
        EXPECT_EQ(title(value), text);
        // Titles differ from raw strings only in their capital, as with Strong and strong, so this
        // shows that display text cannot be used as a stored value.
        EXPECT_FALSE(enumFromRaw<AttributionConfidence>(text).has_value());
    }
}

namespace {

// Varies only the type and the personal-data mark. An empty mark leaves the choice to the
// constructor, while true or false is passed on as an explicit answer. The other optional
// arguments stay empty, which the JSON test relies on for its minimal key set.
StorageAttribution attribution(StorageContentType type, std::optional<bool> personal) {
    return StorageAttribution(RawPath("/home/u/.cache/x"), {}, {}, type, AttributionConfidence::moderate, {},
                              false, {}, personal, "A cache.", {});
}

} // namespace

TEST(StorageAttribution, PersonalDataMarkFollowsTheTypeUnlessGiven) {
    // The first three rows leave the mark out and get the type's own answer. The last two
    // contradict the type: a browser cache is marked personal and a credential is not, and the
    // given value wins both times.
    const std::tuple<StorageContentType, std::optional<bool>, bool> cases[] = {
        {StorageContentType::backup, {}, true},           {StorageContentType::localModel, {}, false},
        {StorageContentType::sharedContainer, {}, false}, {StorageContentType::browserCache, true, true},
        {StorageContentType::credential, false, false},
    };
    for (const auto& [type, given, expected] : cases)
        EXPECT_EQ(attribution(type, given).containsPersonalData, expected) << rawValue(type);

    // The mark is settled once, in the constructor. Code that changes storageType afterwards must
    // set containsPersonalData itself if the two are to agree.
    StorageAttribution a = attribution(StorageContentType::backup, {});
    a.storageType = StorageContentType::browserCache; // not recomputed
    EXPECT_TRUE(a.containsPersonalData);
}

TEST(StorageAttribution, JsonForm) {
    StorageAttribution bare = attribution(StorageContentType::browserCache, {});
    // Unset optionals such as isInUse are left out of the object altogether, so exactly these six
    // keys remain.
    EXPECT_EQ(jsonKeys(bare), (std::set<std::string>{"path", "storageType", "ownershipConfidence", "isShared",
                                                     "containsPersonalData", "explanation"}));
    expectRoundTrip(bare);

    // The path holds the byte 0x80, which is not valid UTF-8 by itself, so the encoding has to
    // carry raw path bytes without loss. The mark is false although a credential defaults to true,
    // so a decoder that derived it again would fail the round trip.
    StorageAttribution full(RawPath("/x\x80"), "org.example.App", "Example", StorageContentType::credential,
                            AttributionConfidence::strong, "rule.id", true, false, false, "Keys.",
                            "You sign out.");
    expectRoundTrip(full);

    // A missing mark is an error when decoding. The fallback to the type exists only in the
    // constructor.
    EXPECT_FALSE(decodeJsonValue<StorageAttribution>(without(bare, "containsPersonalData")).has_value());
    // The stored mark is read as it stands, not derived from the type.
    Json stored = json::write(bare);
    stored["storageType"] = "backup";
    stored["containsPersonalData"] = false;
    auto decoded = decodeJsonValue<StorageAttribution>(stored);
    ASSERT_TRUE(decoded.has_value());
    EXPECT_FALSE(decoded->containsPersonalData);

    // Unset and false are different answers for isInUse, and both equality and the hash must tell
    // them apart.
    StorageAttribution inUseFalse = bare;
    inUseFalse.isInUse = false;
    EXPECT_NE(inUseFalse, bare);
    EXPECT_NE(std::hash<StorageAttribution>{}(inUseFalse), std::hash<StorageAttribution>{}(bare));
}

TEST(OwnedStorageClaim, EqualityCoversEveryField) {
    OwnedStorageClaim a{RawPath("/p"), "id", "App", false, true, "Listed by the app's rules.", true};
    OwnedStorageClaim b = a;
    EXPECT_EQ(a, b);
    // Equal values must hash alike, or unordered containers would fail to find them.
    EXPECT_EQ(std::hash<OwnedStorageClaim>{}(a), std::hash<OwnedStorageClaim>{}(b));
    // Only the explanatory text changes here, which shows that evidence counts towards equality
    // just as the identifiers do.
    b.evidence = "Another reason.";
    EXPECT_NE(a, b);
}
