/*
 * Pins the models for what a cleanup might free and what it did free. RecoveryEstimate gives a
 * byte range, RecoveryMeasurement compares free space before, after and at a later recheck, and
 * RecoveryOpportunity carries an estimate with its paths and conditions. Absent figures must stay
 * apart from zero, both in the arithmetic and in JSON. Small builders supply fixed sample values
 * that the tests then vary one field at a time.
 */
#include "StorageDomain/RecoveryModels.h"
#include "SystemDataTestSupport.h"

#include <gtest/gtest.h>

using namespace brevanto;
using brevanto::test::expectRoundTrip;
using brevanto::test::jsonKeys;
using brevanto::test::without;

TEST(RecoveryEstimate, RangeNeedsBothBoundsInOrder) {
    struct Case {
        std::optional<std::int64_t> minimum;
        std::optional<std::int64_t> maximum;
        std::optional<Int64Range> expected;
    };
    // A range exists only when both bounds are set and the minimum isn't above the maximum. Equal
    // bounds and negative values are accepted, so 100 to 100 is a range while 200 to 100 is none.
    const Case cases[] = {
        {100, 100, Int64Range{100, 100}},
        {200, 100, {}},
        {{}, 100, {}},
        {100, {}, {}},
        {-10, 0, Int64Range{-10, 0}},
        {0, 5'000, Int64Range{0, 5'000}},
    };
    for (const auto& c : cases) {
        RecoveryEstimate e;
        e.minimumRecoverableBytes = c.minimum;
        e.maximumRecoverableBytes = c.maximum;
        EXPECT_EQ(e.range(), c.expected);
    }
}

TEST(RecoveryEstimate, JsonFormKeepsAbsentAndZeroApart) {
    // The six leading fields are optional byte figures. Left unset, they write no keys, which
    // leaves three.
    RecoveryEstimate absent{
        {}, {}, {}, {}, {}, {}, true, EvidenceConfidence::bounded, {"Part was unreadable."}};
    EXPECT_EQ(jsonKeys(absent), (std::set<std::string>{"isPartial", "confidence", "reasons"}));
    expectRoundTrip(absent);

    RecoveryEstimate zeros{0, 0, 0, 0, 0, 0, true, EvidenceConfidence::bounded, {"Part was unreadable."}};
    // Six figures at zero plus the three required keys make nine, so zero is written and not
    // dropped as if it were unset.
    EXPECT_EQ(jsonKeys(zeros).size(), 9u);
    expectRoundTrip(zeros);
    EXPECT_NE(absent, zeros);

    auto decoded = decodeJson<RecoveryEstimate>(
        R"({"minimumRecoverableBytes":10,"maximumRecoverableBytes":20,"isPartial":false,)"
        R"("confidence":"estimated","reasons":["a","b"]})");
    ASSERT_TRUE(decoded.has_value());
    EXPECT_EQ(decoded->range(), (Int64Range{10, 20}));
    EXPECT_EQ(decoded->reasons, (std::vector<std::string>{"a", "b"}));
    // These three have no default on decoding, so a payload lacking one is refused. The check
    // starts from a complete object and removes one key at a time, so nothing else can cause the
    // failure.
    for (const char* key : {"isPartial", "confidence", "reasons"})
        EXPECT_FALSE(decodeJsonValue<RecoveryEstimate>(without(zeros, key)).has_value()) << key;
}

TEST(RecoveryOpportunityGroup, CasesAndTitles) {
    // Rows stand in the order allCases returns, which the loop checks by index. A new group needs
    // a row at the matching place.
    const std::tuple<RecoveryOpportunityGroup, const char*, const char*> rows[] = {
        {RecoveryOpportunityGroup::safeToReview, "safeToReview", "Verified, ready to review"},
        {RecoveryOpportunityGroup::requiresApplicationQuit, "requiresApplicationQuit",
         "Requires the app to quit"},
        {RecoveryOpportunityGroup::requiresPersonalReview, "requiresPersonalReview", "Requires your review"},
        {RecoveryOpportunityGroup::managedByApplication, "managedByApplication",
         "Managed by its application"},
        {RecoveryOpportunityGroup::requiresPermissions, "requiresPermissions",
         "Requires additional permissions"},
        {RecoveryOpportunityGroup::protected_, "protected", "Protected"},
        {RecoveryOpportunityGroup::unidentified, "unidentified", "Unidentified allocation"},
    };
    // Must stop the test on a mismatch, since the loop indexes allCases by the number of rows.
    ASSERT_EQ(allCases<RecoveryOpportunityGroup>().size(), std::size(rows));
    for (std::size_t i = 0; i < std::size(rows); ++i) {
        auto [value, raw, text] = rows[i];
        EXPECT_EQ(allCases<RecoveryOpportunityGroup>()[i], value);
        EXPECT_EQ(rawValue(value), raw);
        EXPECT_EQ(enumFromRaw<RecoveryOpportunityGroup>(raw), value);
        EXPECT_EQ(title(value), text);
    }
    // The enumerator has a trailing underscore because protected is a C++ keyword. The stored text
    // has none, and its case must match exactly.
    EXPECT_EQ(enumFromRaw<RecoveryOpportunityGroup>("protected"), RecoveryOpportunityGroup::protected_);
    EXPECT_FALSE(enumFromRaw<RecoveryOpportunityGroup>("Protected").has_value());
}

namespace {

// Sets the last byte, so uuid(1) equals the text form that ends in 01, as the stored payload below
// relies on.
Uuid uuid(std::uint8_t last) {
    Uuid id;
    id.bytes[15] = last;
    return id;
}

// Varies just the free-space figures. Both available figures are always given, so a test that
// leaves out a free figure still has some evidence in the record.
RecoveryMeasurement measurement(std::optional<std::int64_t> freeBefore,
                                std::optional<std::int64_t> freeAfter) {
    return RecoveryMeasurement::afterCleanup(uuid(1), uuid(2), RawPath("/"), Date{100}, Date{200}, freeBefore,
                                             freeAfter, 900, 3'000'000, 2'000'000);
}

} // namespace

TEST(RecoveryMeasurement, ObservedChanges) {
    // The change is after minus before: 3,500,000 less 1,000,000 is 2,500,000. It turns negative
    // when free space shrank and isn't clamped to zero.
    EXPECT_EQ(measurement(1'000'000, 3'500'000).observedPhysicalFreeChange(), 2'500'000);
    EXPECT_EQ(measurement(1'000'000, 900'000).observedPhysicalFreeChange(), -100'000);

    // Without a starting figure neither change can be computed, even though the recheck itself has
    // a value.
    RecoveryMeasurement noBefore = measurement({}, 3'500'000).rechecked(Date{300}, 5'000'000, 5'000'000);
    EXPECT_FALSE(noBefore.observedPhysicalFreeChange().has_value());
    EXPECT_FALSE(noBefore.observedChangeSinceRecheck().has_value());

    // A missing figure right after the cleanup doesn't spoil the recheck, which is measured from
    // the start: 5,000,000 less 1,000,000.
    RecoveryMeasurement noAfter = measurement(1'000'000, {}).rechecked(Date{300}, 5'000'000, {});
    EXPECT_FALSE(noAfter.observedPhysicalFreeChange().has_value());
    EXPECT_EQ(noAfter.observedChangeSinceRecheck(), 4'000'000);

    RecoveryMeasurement plain = measurement(1'000'000, 3'500'000);
    EXPECT_FALSE(plain.observedChangeSinceRecheck().has_value());
    // Gives back a changed copy and leaves plain as it was, which the comparison at the end
    // depends on.
    RecoveryMeasurement rechecked = plain.rechecked(Date{300}, 5'000'000, 4'900'000);
    EXPECT_EQ(rechecked.observedChangeSinceRecheck(), 4'000'000); // from before the cleanup, not after
    EXPECT_EQ(rechecked.recheckedAt, Date{300});
    EXPECT_EQ(rechecked.id, plain.id);
    // Clears the three recheck fields again. Equality with the first record then shows that the
    // id, dates, confidence and earlier figures were carried over.
    RecoveryMeasurement back = rechecked;
    back.recheckedAt.reset();
    back.freeAfterRecheck.reset();
    back.availableAfterRecheck.reset();
    EXPECT_EQ(back, plain); // a recheck changes nothing else
}

TEST(RecoveryMeasurement, ConfidenceFollowsTheFiguresThatWereRead) {
    using C = EvidenceConfidence;
    using O = std::optional<std::int64_t>;
    struct Case {
        O freeBefore, freeAfter, availableBefore, availableAfter;
        C expected;
    };
    // Two free figures give measured, with or without the available ones. None of the four gives
    // unknown, and any other mix gives estimated, so {1, none, none, none} is estimated.
    const Case cases[] = {
        {1, 2, 3, 4, C::measured},     {1, 2, {}, {}, C::measured}, {{}, {}, {}, {}, C::unknown},
        {1, {}, {}, {}, C::estimated}, {{}, 2, 3, 4, C::estimated}, {{}, {}, 3, 4, C::estimated},
        {{}, {}, {}, 4, C::estimated},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(RecoveryMeasurement::confidenceOfFigures(c.freeBefore, c.freeAfter, c.availableBefore,
                                                           c.availableAfter),
                  c.expected);
        // The factory must reach the same confidence as the plain function, so the rule can't
        // drift between them.
        auto m =
            RecoveryMeasurement::afterCleanup(uuid(1), uuid(2), RawPath("/"), Date{}, Date{}, c.freeBefore,
                                              c.freeAfter, c.availableBefore, c.availableAfter, 10);
        EXPECT_EQ(m.confidence, c.expected);
        // Set even when all the figures were read, because other programs may use or free space on
        // the volume meanwhile.
        EXPECT_TRUE(m.possibleConcurrentChanges);
        EXPECT_FALSE(m.volumeID.has_value());
        EXPECT_FALSE(m.recheckedAt.has_value());
    }
}

TEST(RecoveryMeasurement, JsonForm) {
    RecoveryMeasurement m = measurement(1'000'000, 3'500'000);
    // A fresh record has neither a volume nor a recheck, so these four keys must be missing rather
    // than null.
    std::set<std::string> keys = jsonKeys(m);
    EXPECT_FALSE(keys.contains("recheckedAt"));
    EXPECT_FALSE(keys.contains("freeAfterRecheck"));
    EXPECT_FALSE(keys.contains("availableAfterRecheck"));
    EXPECT_FALSE(keys.contains("volumeID"));
    expectRoundTrip(m);
    // The quarter second checks that fractions of a date survive JSON.
    RecoveryMeasurement full = m.rechecked(Date{400.25}, 5, 6);
    full.volumeID = "vol";
    expectRoundTrip(full);

    // Each of these is required, including the flag and the confidence, which a reader might
    // otherwise be tempted to fill in with a default.
    for (const char* key : {"possibleConcurrentChanges", "confidence", "id", "cleanupReceiptID", "mountPath",
                            "observedBeforeAt", "observedAfterAt", "bytesMovedToTrash"})
        EXPECT_FALSE(decodeJsonValue<RecoveryMeasurement>(without(m, key)).has_value()) << key;
    Json badConfidence = json::write(m);
    // Enum texts match by exact case, so "Measured" is an error and doesn't fall back to unknown.
    badConfidence["confidence"] = "Measured";
    EXPECT_FALSE(decodeJsonValue<RecoveryMeasurement>(badConfidence).has_value());

    // A stored payload as the history store keeps it: dates in seconds since 2001.
    auto stored = decodeJson<RecoveryMeasurement>(
        R"({"id":"00000000-0000-0000-0000-000000000001","cleanupReceiptID":"00000000-0000-0000-0000-000000000002",)"
        R"("mountPath":[47],"observedBeforeAt":0,"observedAfterAt":-1.5,"freeBefore":1000000,)"
        R"("bytesMovedToTrash":0,"confidence":"measured","possibleConcurrentChanges":true})");
    ASSERT_TRUE(stored.has_value()) << stored.error().message;
    EXPECT_EQ(stored->id, uuid(1));
    // The path is stored as a byte array, and 47 is the slash.
    EXPECT_EQ(stored->mountPath, RawPath("/"));
    EXPECT_EQ(stored->observedBeforeAt, Date::fromSecondsSinceReferenceDate(0));
    // Dates before the reference point are negative and may have a fraction.
    EXPECT_EQ(stored->observedAfterAt, Date::fromSecondsSinceReferenceDate(-1.5));
    EXPECT_FALSE(stored->volumeID.has_value());
    // Optional keys missing from the payload decode as unset rather than failing or becoming zero.
    EXPECT_FALSE(stored->freeAfter.has_value());
}

namespace {

// A sample with its required fields filled in and the optional owner, rule and provider details
// left out. JsonForm depends on that, so setting one of them here would change its expected key
// set.
RecoveryOpportunity opportunity() {
    RecoveryOpportunity o;
    o.id = "rule:user-caches:/home/u/.cache";
    o.title = "Application caches";
    o.category = SystemDataCategory::caches;
    o.paths = {RawPath("/home/u/.cache/a"), RawPath("/home/u/.cache/b")};
    // Positional: the third and fourth figures are the bounds that range() reads, 1,500 and 2,000.
    // Inserting a field in the struct would shift these values.
    o.estimatedRecovery = RecoveryEstimate{{},
                                           2'000,
                                           1'500,
                                           2'000,
                                           500,
                                           {},
                                           true,
                                           EvidenceConfidence::bounded,
                                           {"500 bytes are shared with clones."}};
    o.disposition = CleanupDisposition::rebuildable;
    // Copied from the estimate so the two agree. They are separate fields, and this assignment is
    // what links them here.
    o.confidence = o.estimatedRecovery.confidence;
    o.explanation = "Apps rebuild their caches.";
    o.requiresApplicationQuit = false;
    o.requiresManualReview = true;
    o.isDefaultSelected = false;
    o.requiresInactiveApps = {};
    return o;
}

} // namespace

TEST(RecoveryOpportunity, BoundsAndLowerBoundMarkTravelWithTheEstimate) {
    RecoveryOpportunity o = opportunity();
    EXPECT_EQ(o.estimatedRecovery.range(), (Int64Range{1'500, 2'000}));
    EXPECT_TRUE(o.estimatedRecovery.isPartial);
    // The bounds and the partial mark sit in a nested object, so this checks that they come
    // through together. Losing the mark would make a lower bound look like a complete figure.
    auto back = decodeJson<RecoveryOpportunity>(encodeJson(o));
    ASSERT_TRUE(back.has_value()) << back.error().message;
    EXPECT_EQ(back->estimatedRecovery.range(), (Int64Range{1'500, 2'000}));
    EXPECT_TRUE(back->estimatedRecovery.isPartial);
    EXPECT_EQ(back->confidence, EvidenceConfidence::bounded);
}

TEST(RecoveryOpportunity, JsonForm) {
    RecoveryOpportunity bare = opportunity();
    // Flags set to false and the empty app list are still written. Just the unset optionals are
    // left out.
    EXPECT_EQ(jsonKeys(bare),
              (std::set<std::string>{"id", "title", "category", "paths", "estimatedRecovery", "disposition",
                                     "confidence", "explanation", "requiresApplicationQuit",
                                     "requiresManualReview", "isDefaultSelected", "requiresInactiveApps"}));
    expectRoundTrip(bare);

    RecoveryOpportunity noPaths = bare;
    noPaths.paths.clear();
    // No paths means an empty array, not a missing key, since decoding refuses an object without
    // paths.
    EXPECT_EQ(json::write(noPaths)["paths"], Json::array());
    expectRoundTrip(noPaths);

    // Sets the optional fields on top of the sample, so each one takes part in the round trip.
    RecoveryOpportunity full = bare;
    full.ownerDisplayName = "Example";
    full.ownerBundleIdentifier = "org.example";
    full.removalConsequences = "It is rebuilt.";
    full.providerID = "docker";
    full.cleanupRuleID = "user-caches";
    full.cleanupRuleVersion = 3;
    full.ruleRisk = RiskLevel::protected_;
    full.appleCategoryHint = AppleCategoryHint::systemData;
    full.appleCategoryConfidence = AppleCategoryConfidence::uncertain;
    full.contentType = StorageContentType::generatedCode;
    full.isDefaultSelected = true;
    full.requiresInactiveApps = {"org.example", "org.other"};
    full.mustNotBeRunning = "org.example";
    expectRoundTrip(full);
    // The written text drops the underscore that the C++ name needs.
    EXPECT_EQ(json::write(full)["ruleRisk"], "protected");

    // Missing selection or app conditions must be an error. Defaults would let an incomplete
    // record pass as one that has no inactive-app requirement.
    for (const char* key : {"isDefaultSelected", "requiresInactiveApps", "estimatedRecovery", "paths"})
        EXPECT_FALSE(decodeJsonValue<RecoveryOpportunity>(without(full, key)).has_value()) << key;
    for (const char* key : {"mustNotBeRunning", "contentType"}) {
        auto decoded = decodeJsonValue<RecoveryOpportunity>(without(full, key));
        // Confirms that decoding works without the key, so the two dereferences below have a value
        // to read.
        ASSERT_TRUE(decoded.has_value()) << key;
    }
    // The missing key must leave the field unset, not give it an empty or default value.
    EXPECT_FALSE(decodeJsonValue<RecoveryOpportunity>(without(full, "mustNotBeRunning"))->mustNotBeRunning);
    EXPECT_FALSE(decodeJsonValue<RecoveryOpportunity>(without(full, "contentType"))->contentType);

    // One field is spoiled in an otherwise valid object. "Caches" differs from the real value only
    // in its capital letter, while "deletable" is no known disposition.
    Json badCategory = json::write(full);
    badCategory["category"] = "Caches";
    EXPECT_FALSE(decodeJsonValue<RecoveryOpportunity>(badCategory).has_value());
    Json badDisposition = json::write(full);
    badDisposition["disposition"] = "deletable";
    EXPECT_FALSE(decodeJsonValue<RecoveryOpportunity>(badDisposition).has_value());
}

// Lists compare element by element, so the same paths or app identifiers in another order make an
// unequal opportunity. Code that wants to ignore order has to sort first.
TEST(RecoveryOpportunity, OrderOfListsCounts) {
    RecoveryOpportunity a = opportunity();
    RecoveryOpportunity b = a;
    std::swap(b.paths[0], b.paths[1]);
    EXPECT_NE(a, b);
    a.requiresInactiveApps = {"x", "y"};
    RecoveryOpportunity c = a;
    c.requiresInactiveApps = {"y", "x"};
    EXPECT_NE(a, c);
}
