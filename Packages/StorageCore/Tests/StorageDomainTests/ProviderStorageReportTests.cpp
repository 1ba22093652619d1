/*
 * Checks the JSON form, equality and wording of the storage provider models. Each model is built
 * in memory, written to JSON and read back through expectRoundTrip, while jsonKeys pins which keys
 * appear when optional fields are unset. ProviderAvailability gets two tables, one for values that
 * are written and one for texts that must decode or fail. The reports and resources build on it,
 * so a bad availability has to fail the whole report.
 */
#include "StorageDomain/ProviderStorageReport.h"
#include "StorageDomain/Sentence.h"
#include "SystemDataTestSupport.h"

#include <gtest/gtest.h>
#include <unordered_set>

using namespace brevanto;
using brevanto::test::expectRoundTrip;
using brevanto::test::jsonKeys;

TEST(ProviderAvailability, DescriptionsAndForms) {
    struct Case {
        ProviderAvailability value;
        std::string description;
        const char* json;
        // Holds for available() with or without a version and is false for the other three kinds.
        bool available;
    };
    // Seven distinct values. The description joins kind and detail, so unsupported("old") reads
    // "Unsupported: old", and the detail part stays even when it has no text.
    const Case cases[] = {
        {ProviderAvailability::available(), "Available", R"({"available":{}})", true},
        // The version is what the tool printed: a value inside the sentence.
        {ProviderAvailability::available("24.0.7"), "Available (" + Sentence::value("24.0.7") + ")",
         R"({"available":{"version":"24.0.7"}})", true},
        {ProviderAvailability::available(""), "Available (" + Sentence::value("") + ")",
         R"({"available":{"version":""}})", true},
        {ProviderAvailability::notInstalled(), "Not installed", R"({"notInstalled":{}})", false},
        {ProviderAvailability::unsupported("old"), "Unsupported: old", R"({"unsupported":{"reason":"old"}})",
         false},
        {ProviderAvailability::unsupported(""), "Unsupported: ", R"({"unsupported":{"reason":""}})", false},
        {ProviderAvailability::blocked("timed out"), "Blocked: timed out",
         R"({"blocked":{"reason":"timed out"}})", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.json);
        EXPECT_EQ(c.value.description(), c.description);
        EXPECT_EQ(c.value.isAvailable(), c.available);
        // Both sides are compared as parsed JSON, so spacing and key order in the table's text
        // don't matter.
        EXPECT_EQ(json::write(c.value), Json::parse(c.json));
        EXPECT_EQ(decodeJson<ProviderAvailability>(c.json), c.value);
        expectRoundTrip(c.value);
    }
    // A missing version and a version with no text are different values: the first writes no
    // version key, the second does. Merging them would also break the set count below.
    EXPECT_NE(ProviderAvailability::available(), ProviderAvailability::available(""));
    // The same reason under two kinds must not compare equal, so equality has to look at the kind
    // as well as the text.
    EXPECT_NE(ProviderAvailability::blocked("x"), ProviderAvailability::unsupported("x"));
    std::unordered_set<ProviderAvailability> set;
    for (const auto& c : cases)
        set.insert(c.value);
    // No two table rows may collapse into one. The set works only while hash and equality agree,
    // so a new row must differ from the existing ones.
    EXPECT_EQ(set.size(), std::size(cases));
}

TEST(ProviderAvailability, DecodingTheOneCase) {
    // An empty optional marks text that must fail to decode. Exactly one known case key is
    // required, yet an unknown key beside it, such as "note", is ignored. The payload must be an
    // object, blocked needs its reason, a null version counts as none, and case names are
    // case-sensitive.
    const std::pair<const char*, std::optional<ProviderAvailability>> cases[] = {
        {R"({"available":{},"blocked":{"reason":"x"}})", {}},
        {R"({})", {}},
        {R"({"available":{},"note":"ignored"})", ProviderAvailability::available()},
        {R"({"available":{"version":null}})", ProviderAvailability::available()},
        {R"({"notInstalled":{}})", ProviderAvailability::notInstalled()},
        {R"({"notInstalled":{"anything":1}})", ProviderAvailability::notInstalled()},
        {R"({"blocked":{}})", {}},
        {R"({"notInstalled":true})", {}},
        {R"({"Available":{}})", {}},
        {R"("available")", {}},
    };
    for (const auto& [text, expected] : cases) {
        auto decoded = decodeJson<ProviderAvailability>(text);
        if (expected) {
            // Stops the test on failure, because the next line dereferences the result.
            ASSERT_TRUE(decoded.has_value()) << text << ": " << decoded.error().message;
            EXPECT_EQ(*decoded, *expected) << text;
        } else {
            EXPECT_FALSE(decoded.has_value()) << text;
        }
    }
    // Two case keys and no case key give the same message, so its exact text is part of what is
    // pinned here.
    EXPECT_EQ(
        decodeJson<ProviderAvailability>(R"({"available":{},"blocked":{"reason":"x"}})").error().message,
        "Invalid number of keys found, expected one.");
    EXPECT_EQ(decodeJson<ProviderAvailability>("{}").error().message,
              "Invalid number of keys found, expected one.");
}

namespace {

ManagedStorageResource bareResource() {
    // Leaves the optional fields unset, so the tests below can tell required keys from optional
    // ones.
    return ManagedStorageResource{.id = "docker:image:abc",
                                  .providerID = "docker",
                                  .title = "ubuntu:22.04",
                                  .resourceType = "image",
                                  .removalConsequences = "Docker downloads it again when needed.",
                                  .canExecute = false};
}

} // namespace

TEST(ManagedStorageResource, JsonForm) {
    ManagedStorageResource bare = bareResource();
    // Unset optionals are left out of the object rather than written as null.
    EXPECT_EQ(jsonKeys(bare), (std::set<std::string>{"id", "providerID", "title", "resourceType",
                                                     "removalConsequences", "canExecute"}));
    expectRoundTrip(bare);
    ManagedStorageResource full = bare;
    full.path = RawPath("/var/lib/docker");
    full.reportedSize = 1;
    // Zero and false are real answers here and must survive the round trip instead of turning into
    // absent values.
    full.estimatedRecoverableSize = 0;
    full.isInUse = false;
    full.isShared = true;
    full.supportedManagementAction = "docker image rm ubuntu:22.04";
    expectRoundTrip(full);
    EXPECT_NE(full, bare);
}

TEST(ProviderStorageReport, IdentityAndJsonForm) {
    ProviderStorageReport a{"docker",
                            "Docker",
                            ProviderAvailability::available("24"),
                            {bareResource()},
                            {"Figures come from docker system df."},
                            Date{1}};
    ProviderStorageReport b = a;
    b.observedAt = Date{2};
    // The id comes from the provider, so two reports taken at different times share it while still
    // comparing unequal.
    EXPECT_EQ(a.id(), b.id());
    EXPECT_EQ(a.id(), "docker");
    EXPECT_NE(a, b);
    expectRoundTrip(a);
    // Empty lists still write their keys, as the key set below shows.
    ProviderStorageReport empty{"xcode", "Xcode", ProviderAvailability::notInstalled(), {}, {}, Date{}};
    expectRoundTrip(empty);
    EXPECT_EQ(jsonKeys(empty), (std::set<std::string>{"providerID", "title", "availability", "resources",
                                                      "notes", "observedAt"}));
    // The other five keys are present and well-formed, so the failure comes from the availability
    // object, which names no case.
    EXPECT_FALSE(
        decodeJson<ProviderStorageReport>(
            R"({"providerID":"x","title":"X","availability":{},"resources":[],"notes":[],"observedAt":0})")
            .has_value());
}

TEST(StorageExplanationAndPlan, JsonForms) {
    StorageExplanation e{"r", "What it is.", "What removal means.", {}, false};
    // The unset rebuildable flag writes no key, while canExecute is written even when false.
    EXPECT_EQ(jsonKeys(e),
              (std::set<std::string>{"resourceID", "explanation", "removalConsequences", "canExecute"}));
    expectRoundTrip(e);
    e.rebuildable = true;
    expectRoundTrip(e);

    ManagedRecoveryPlan empty{"docker", {}, {}, {"Open Docker."}, false, {}};
    Json j = json::write(empty);
    // An empty list is written as an empty array, but an unknown byte estimate has no key at all.
    // A reader can thus tell "no resources" from "size not known".
    EXPECT_EQ(j["resourceIDs"], Json::array());
    EXPECT_FALSE(j.contains("estimatedRecoverableBytes"));
    expectRoundTrip(empty);
    expectRoundTrip(ManagedRecoveryPlan{"docker", {"a", "b"}, 123, {"1", "2"}, false, {"n"}});
}
