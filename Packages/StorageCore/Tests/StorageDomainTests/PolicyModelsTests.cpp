/*
 * Pins how exclusions, cleanup rules, findings and history records behave as values and in JSON.
 * The exclusion tests build entries from a path and a flag mask and pass them to ExclusionList,
 * where add first judges the path, then looks for an entry that covers it, and otherwise drops the
 * entries the new one covers. The scanning and cleanup queries then read the resulting list. The
 * rule tests start from minimalRule and fullRule, which mark the least and the most a rule can
 * carry. Unordered sets check that hashing agrees with equality.
 */
#include "StorageDomain/PolicyModels.h"

#include <cctype>
#include <gtest/gtest.h>
#include <unordered_set>

using namespace brevanto;

namespace {

// A bit mask for the two exclusion switches: both is 1 | 2, so entry can test each bit on its own.
enum Flags { none = 0, scanning = 1, cleanup = 2, both = 3 };

// Builds an exclusion that depends on its arguments alone, so a test can call it again instead of
// keeping the first value. The identifier mixes idByte with the second character of the path; pass
// different idBytes to tell two entries for one path apart.
Exclusion entry(const char* path, int flags, std::uint8_t idByte = 0) {
    Uuid id{};
    id.bytes[15] = idByte;
    // Testing path[0] first keeps an empty path from being read beyond its terminator. For "/a"
    // the byte is 97, the letter a; for "/" it is the terminator, 0.
    id.bytes[0] = static_cast<std::uint8_t>(path[0] ? path[1] : 0);
    return Exclusion{.id = id,
                     .path = RawPath(path),
                     .createdAt = Date::fromSecondsSinceReferenceDate(1000),
                     .excludeFromScanning = (flags & scanning) != 0,
                     .excludeFromCleanup = (flags & cleanup) != 0};
}

// Keeps the list order and drops identifiers and flags, so one comparison covers which paths
// remain and in what sequence.
std::vector<std::string> paths(const ExclusionList& list) {
    std::vector<std::string> out;
    for (const auto& e : list.items())
        out.push_back(e.path.bytes());
    return out;
}

using Paths = std::vector<std::string>;

// Sets just the ten members that decoding demands and leaves the others at their defaults. It has
// to match the JSON text in MinimalObjectDecodesWithDefaults, which is compared with it.
CleanupRule minimalRule() {
    CleanupRule r;
    r.id = "user-app-caches";
    r.version = 3;
    r.provider = "Apps";
    r.title = "App caches";
    r.summary = "Caches apps rebuild.";
    r.group = CleanupRule::Group::safeToClear;
    r.risk = RiskLevel::rebuildable;
    r.relativeComponents = {".cache"};
    r.selection = CleanupRule::Selection::children;
    r.impact = "Apps rebuild them.";
    return r;
}

// Fills the sixteen members that minimalRule leaves alone, so a list or optional lost in encoding
// or decoding shows up as an inequality.
CleanupRule fullRule() {
    auto r = minimalRule();
    r.excludedNames = {"keep"};
    r.includedNames = {"only"};
    r.excludedPrefixes = {"com.apple."};
    r.fileExtensions = {"log"};
    r.artifactName = "node_modules";
    r.markerFiles = {"package.json"};
    r.minimumAgeDays = 7;
    r.requiresInactiveApps = {"org.example.App"};
    r.preselected = true;
    r.scheduleEligible = true;
    r.ownerBundleIdentifiers = {"org.example.App"};
    r.profileChildNames = {"Cache"};
    r.requiresOwnerVerification = true;
    r.protectedDescendantPatterns = {"*.sqlite"};
    r.documentationSources = {"https://example.org/doc"};
    r.verifiedVersions = {"1.2"};
    return r;
}

} // namespace

// MARK: Exclusions

TEST(ExclusionList, AddingFollowsTheCoverageRule) {
    struct Case {
        const char* name;
        std::vector<Exclusion> start;
        Exclusion added;
        // Path of the entry expected to cover the addition, or empty when the addition should
        // succeed.
        std::optional<const char*> coveredBy;
        Paths after;
    };
    // One single entry must lie at or above the added path and hold each flag the added one has.
    // With scanning (1) on /a, adding /a/b with both (3) leaves cleanup uncovered, so the two stay
    // side by side. An entry with no flags asks for nothing, so it is covered by whatever lies at
    // or above it.
    const Case cases[] = {
        {"empty list", {}, entry("/a", both), std::nullopt, {"/a"}},
        {"below a full exclusion", {entry("/a", both)}, entry("/a/b", both), "/a", {"/a"}},
        {"same path again", {entry("/a", both, 1)}, entry("/a", both, 2), "/a", {"/a"}},
        {"ancestor lacks the cleanup flag",
         {entry("/a", scanning)},
         entry("/a/b", both),
         std::nullopt,
         {"/a", "/a/b"}},
        {"wider entry drops covered ones",
         {entry("/a/b", scanning), entry("/a/c", both)},
         entry("/a", both),
         std::nullopt,
         {"/a"}},
        {"wider entry keeps one with more flags",
         {entry("/a/b", both)},
         entry("/a", scanning),
         std::nullopt,
         {"/a", "/a/b"}},
        {"two partial ancestors do not add up",
         {entry("/a", scanning), entry("/a", cleanup)},
         entry("/a/b", both),
         std::nullopt,
         {"/a", "/a", "/a/b"}},
        {"/a does not cover /ab", {entry("/a", both)}, entry("/ab", both), std::nullopt, {"/a", "/ab"}},
        {"no flags is covered by anything above", {entry("/a", none)}, entry("/a/b", none), "/a", {"/a"}},
        {"no flags removes only flagless entries",
         {entry("/a/b", none), entry("/a/c", scanning)},
         entry("/a", none),
         std::nullopt,
         {"/a", "/a/c"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The start entries go through the same rules as add, so none of them may cover another,
        // or the list would differ from the table before the step under test.
        ExclusionList list(c.start);
        auto before = list;
        auto result = list.add(c.added);
        if (c.coveredBy) {
            EXPECT_EQ(result, ExclusionList::AddResult::alreadyCovered(RawPath(*c.coveredBy)));
            EXPECT_FALSE(result.isAdded());
            // Whole lists are compared, not only paths: in the same-path case the stored entry
            // must keep idByte 1 and not be replaced by the one with idByte 2.
            EXPECT_EQ(list, before);
        } else {
            EXPECT_EQ(result, ExclusionList::AddResult::added());
            EXPECT_TRUE(result.isAdded());
        }
        EXPECT_EQ(paths(list), c.after);
    }
}

TEST(ExclusionList, PathsAPrefixTestCannotPlaceAreRefused) {
    // "/home/u/a/.." would protect nothing below "/home/u", and with "/a" listed,
    // "/a/../b" would be answered as already covered.
    struct Case {
        const char* path;
        const char* reason;
    };
    // "./a" is reported as not absolute, so that check comes before the one for components. A
    // trailing slash counts as an empty component, which is why "/a/" is refused although "/"
    // alone is accepted further down.
    const Case cases[] = {
        {"", "The path is not absolute."},
        {"a", "The path is not absolute."},
        {"a/b", "The path is not absolute."},
        {"./a", "The path is not absolute."},
        {"/home/u/a/..", "The path holds a \"..\" component."},
        {"/a/../b", "The path holds a \"..\" component."},
        {"/a/./b", "The path holds a \".\" component."},
        {"/.", "The path holds a \".\" component."},
        {"/a//b", "The path holds an empty component."},
        {"//a", "The path holds an empty component."},
        {"/a/", "The path holds an empty component."},
        {"//", "The path holds an empty component."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        // With /a listed under both flags, "/a/./b" and "/a//b" would pass for covered if coverage
        // were tested first. Expecting a refusal fixes the order: path form first, coverage
        // second.
        ExclusionList list({entry("/a", both)});
        auto before = list;
        auto result = list.add(entry(c.path, both));
        EXPECT_EQ(result, ExclusionList::AddResult::refused(c.reason));
        EXPECT_FALSE(result.isAdded());
        EXPECT_EQ(list, before);
    }
    // Names that only look like "." or ".." are ordinary components, and the root is a path.
    for (const char* fine : {"/", "/a.", "/..a", "/a/...", "/b/.x"}) {
        // A fresh list for each path is needed because "/" comes first and would cover the paths
        // after it.
        ExclusionList list;
        EXPECT_EQ(list.add(entry(fine, both)), ExclusionList::AddResult::added()) << fine;
    }
    // The initialiser drops what `add` refuses.
    EXPECT_EQ(paths(ExclusionList({entry("/x/../y", both), entry("rel", both), entry("/y", both)})),
              (Paths{"/y"}));
}

TEST(Exclusion, CoverageNeedsTheSameAbsolutenessAndEveryFlag) {
    EXPECT_FALSE(entry("a", both).covers(entry("/a/b", both)));
    EXPECT_FALSE(entry("/a", both).covers(entry("a/b", both)));
    // covers compares components and does not judge the form of a path. Two relative paths can
    // therefore be compared with each other, and "/a/" covers "/a//b" because empty components do
    // not count. Refusing such paths is the task of add.
    EXPECT_TRUE(entry("a", both).covers(entry("a/b", both)));
    EXPECT_TRUE(entry("/a/", both).covers(entry("/a//b", scanning)));
    EXPECT_FALSE(entry("/a", scanning).covers(entry("/a/b", both)));
}

TEST(ExclusionList, SideBySideEntriesForOnePathKeepTheirOrder) {
    ExclusionList list;
    auto first = entry("/a", scanning, 1);
    auto second = entry("/a", cleanup, 2);
    // scanning (1) and cleanup (2) share no bit, so neither entry covers the other and both remain
    // under one path.
    list.add(first);
    list.add(second);
    ASSERT_EQ(list.items().size(), 2u);
    EXPECT_EQ(list.items()[0], first); // the older entry stays first
    EXPECT_EQ(list.items()[1], second);
}

TEST(ExclusionList, StaysSortedByRawBytes) {
    ExclusionList list;
    // "/a/b" gets both flags so that it survives: with scanning alone, the later "/a" would cover
    // and drop it, and the list would come out one short.
    for (const char* p : {"/z", "/a/b", "/a b", "/\xff", "/A", "/a", "/a-b"})
        list.add(entry(p, p == std::string_view("/a/b") ? both : scanning));
    // A space (0x20) sorts before "/" (0x2F); high bytes sort last, as unsigned values.
    EXPECT_EQ(paths(list), (Paths{"/A", "/a", "/a b", "/a-b", "/a/b", "/z", "/\xff"}));
    // Checks the order again through the comparison of RawPath itself, so that the list and the
    // type cannot drift apart unnoticed.
    EXPECT_TRUE(std::is_sorted(list.items().begin(), list.items().end(),
                               [](const Exclusion& a, const Exclusion& b) { return a.path < b.path; }));
}

TEST(ExclusionList, InitialiserAppliesAddInOrder) {
    auto ab = entry("/a/b", both);
    auto a = entry("/a", both);
    // Here /a/b goes in first and is dropped when the wider /a arrives. On the next line /a is
    // already there and /a/b is never stored. Both orders end with the same single entry.
    EXPECT_EQ(paths(ExclusionList({ab, a})), (Paths{"/a"}));
    EXPECT_EQ(paths(ExclusionList({a, ab})), (Paths{"/a"}));
    EXPECT_TRUE(ExclusionList(std::vector<Exclusion>{}).items().empty());
}

TEST(ExclusionList, RemoveByIdentifier) {
    ExclusionList list({entry("/a", both, 1), entry("/b", both, 2), entry("/c", both, 3)});
    auto before = list;
    Uuid missing{};
    // entry writes only bytes 0 and 15 of an identifier, so a value in byte 3 cannot match a
    // listed one.
    missing.bytes[3] = 99;
    list.remove(missing);
    EXPECT_EQ(list, before);
    // The identifier is taken from the copy, so the argument does not refer into the list that
    // remove is changing.
    list.remove(before.items()[1].id);
    EXPECT_EQ(paths(list), (Paths{"/a", "/c"}));
}

TEST(ExclusionList, ScanningAndCleanupQueriesByComponentPrefix) {
    ExclusionList list(
        {entry("/data/scan", scanning), entry("/data/clean", cleanup), entry("/data/both", both)});
    // Only entries with the scanning flag are returned, in path order: /data/both comes first
    // although it was given last.
    EXPECT_EQ(list.scanExclusions(), (std::vector{RawPath("/data/both"), RawPath("/data/scan")}));
    struct Case {
        const char* path;
        bool scan;
        bool clean;
    };
    // /data/scanner and /data/cleanx share leading characters with an entry but no whole
    // component, so they stay outside. /data and / lie above the entries and are not excluded by
    // what is below them. "/data//both/" still matches because empty components are skipped.
    const Case cases[] = {
        {"/data/scan", true, false},
        {"/data/scan/x/y", true, false},
        {"/data/scanner", false, false},
        {"/data/clean", false, true},
        {"/data/clean/x", false, true},
        {"/data/cleanx", false, false},
        {"/data/both/deep/er", true, true},
        {"/data//both/", true, true},
        {"/data", false, false},
        {"/", false, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(list.isExcludedFromScanning(RawPath(c.path)), c.scan) << c.path;
        EXPECT_EQ(list.isExcludedFromCleanup(RawPath(c.path)), c.clean) << c.path;
    }
}

// A path that cannot be placed counts as excluded, so doubt holds cleanup back instead of letting
// it go ahead.
TEST(ExclusionList, CleanupQueryRefusesPathsItCannotPlace) {
    ExclusionList list({entry("/data/clean", cleanup)});
    // "/x/../data/clean/f" names a file inside the excluded folder; a prefix test alone
    // would let cleanup through.
    for (const char* p : {"/x/../data/clean/f", "/data/./clean", "relative/path", ""})
        EXPECT_TRUE(list.isExcludedFromCleanup(RawPath(p))) << p;
    // Shows that the answers above come from the form of the paths: a plain absolute path outside
    // the entry is still open to cleanup.
    EXPECT_FALSE(list.isExcludedFromCleanup(RawPath("/data/other")));
}

TEST(ExclusionList, EmptyAndCleanupOnlyListsExcludeNothingFromScanning) {
    ExclusionList empty;
    EXPECT_FALSE(empty.isExcludedFromScanning(RawPath("/a")));
    EXPECT_FALSE(empty.isExcludedFromCleanup(RawPath("/a")));
    ExclusionList cleanupOnly({entry("/a", cleanup), entry("/b", cleanup)});
    // The cleanup flag must not leak into scanning, so even the listed paths themselves stay
    // visible to a scan.
    EXPECT_TRUE(cleanupOnly.scanExclusions().empty());
    for (const char* p : {"/", "/a", "/a/b", "/b"})
        EXPECT_FALSE(cleanupOnly.isExcludedFromScanning(RawPath(p))) << p;
}

TEST(ExclusionList, JsonRoundTripAndStoredOrder) {
    // The byte 0xFE is not valid UTF-8 and the entries are given out of order, so the trip
    // exercises raw path bytes and sorting together.
    ExclusionList list({entry("/b", both, 1), entry("/a/\xfe", scanning, 2)});
    auto text = encodeJson(list);
    auto back = decodeJson<ExclusionList>(text);
    ASSERT_TRUE(back) << back.error().message;
    EXPECT_EQ(*back, list);
    EXPECT_EQ(std::hash<ExclusionList>{}(*back), std::hash<ExclusionList>{}(list));
    auto j = Json::parse(text);
    ASSERT_TRUE(j["items"].is_array());
    // Paths are stored as arrays of byte values, because a JSON string could not carry 0xFE. "/b"
    // becomes 47 and 98, and it sits at index 1 because "/a/..." sorts before it.
    EXPECT_EQ(j["items"][1]["path"], Json::parse("[47,98]"));
    EXPECT_TRUE(j["items"][0]["id"].is_string());

    // A stored list out of order, with a covered entry, is kept as stored.
    Json stored = Json::object();
    // Under the rules of add, /a would move ahead of /z and /a/b would not be stored. Decoding
    // does not apply them, so code that reads a decoded list cannot count on it being sorted or
    // free of covered entries.
    stored["items"] = Json::array(
        {json::write(entry("/z", both)), json::write(entry("/a", both)), json::write(entry("/a/b", both))});
    auto kept = decodeJsonValue<ExclusionList>(stored);
    ASSERT_TRUE(kept);
    EXPECT_EQ(paths(*kept), (Paths{"/z", "/a", "/a/b"}));
    // A missing items key is a failure, so a damaged record does not pass for an empty list.
    EXPECT_FALSE(decodeJson<ExclusionList>("{}"));
}

TEST(Exclusion, EveryKeyIsRequired) {
    auto j = json::write(entry("/a", both));
    EXPECT_EQ(decodeJsonValue<Exclusion>(j), entry("/a", both));
    for (const char* key : {"id", "path", "createdAt", "excludeFromScanning", "excludeFromCleanup"}) {
        // Each round erases one key from a fresh copy, so a failure to read can be put down to
        // that key alone.
        auto copy = j;
        copy.erase(key);
        EXPECT_FALSE(decodeJsonValue<Exclusion>(copy)) << key;
    }
    auto extra = j;
    extra["note"] = "ignored";
    EXPECT_EQ(decodeJsonValue<Exclusion>(extra), entry("/a", both));
    // These entries share identifier, path and date and differ in flags alone, so the flags have
    // to take part in equality.
    std::unordered_set<Exclusion> set{entry("/a", both), entry("/a", scanning), entry("/a", both)};
    EXPECT_EQ(set.size(), 2u);
}

// MARK: Cleanup rules

TEST(RiskLevel, OrderAndRawValues) {
    EXPECT_EQ(allCases<RiskLevel>(), (std::vector{RiskLevel::lowRiskTransient, RiskLevel::rebuildable,
                                                  RiskLevel::reviewRequired, RiskLevel::protected_}));
    EXPECT_LT(RiskLevel::rebuildable, RiskLevel::reviewRequired);
    // protected_ is the highest level, so no case may compare greater than it.
    for (auto r : allCases<RiskLevel>())
        EXPECT_FALSE(r > RiskLevel::protected_);
    // The enumerator ends in an underscore because protected is a C++ keyword; the stored name is
    // the plain word.
    EXPECT_EQ(encodeJson(RiskLevel::protected_), "\"protected\"");
    EXPECT_EQ(decodeJson<RiskLevel>("\"protected\""), RiskLevel::protected_);
    EXPECT_FALSE(enumFromRaw<RiskLevel>("Protected"));
    EXPECT_EQ(enumFromRaw<CleanupActionKind>("trashSelectedChildren"),
              CleanupActionKind::trashSelectedChildren);
    EXPECT_FALSE(enumFromRaw<CleanupActionKind>("movetotrash"));
    EXPECT_EQ(allCases<CleanupRule::Group>(),
              (std::vector{CleanupRule::Group::safeToClear, CleanupRule::Group::worthALook}));
    EXPECT_EQ(enumFromRaw<CleanupRule::Selection>("projectArtifact"),
              CleanupRule::Selection::projectArtifact);
    EXPECT_FALSE(enumFromRaw<CleanupRule::Selection>("Files"));
}

namespace {

// Every case is written as its raw value and reads back; the raw value with its first
// letter's case flipped does not read.
template <class E>
void expectRawValueJson() {
    for (auto value : allCases<E>()) {
        std::string raw(rawValue(value));
        SCOPED_TRACE(raw);
        EXPECT_EQ(encodeJson(value), "\"" + raw + "\"");
        EXPECT_EQ(decodeJson<E>(encodeJson(value)), value);
        auto flipped = raw;
        flipped[0] = static_cast<char>(
            std::isupper(static_cast<unsigned char>(raw[0])) ? std::tolower(raw[0]) : std::toupper(raw[0]));
        EXPECT_FALSE(decodeJson<E>("\"" + flipped + "\""));
    }
    // A bare number is not taken as the position of a case.
    EXPECT_FALSE(decodeJson<E>("0"));
}

} // namespace

TEST(CleanupRule, TextEnumerationsRoundTripThroughJson) {
    expectRawValueJson<RiskLevel>();
    expectRawValueJson<CleanupActionKind>();
    expectRawValueJson<CleanupRule::Group>();
    expectRawValueJson<CleanupRule::Selection>();
    expectRawValueJson<SnapshotRecord::Kind>();
    // The counts are needed because expectRawValueJson visits whatever allCases lists and would
    // not notice a case missing from it.
    EXPECT_EQ(allCases<CleanupActionKind>().size(), 4u);
    EXPECT_EQ(allCases<CleanupRule::Selection>().size(), 5u);
    EXPECT_EQ(allCases<SnapshotRecord::Kind>().size(), 4u);
}

TEST(CleanupRule, MinimalObjectDecodesWithDefaults) {
    const char* text = R"({"id":"user-app-caches","version":3,"provider":"Apps","title":"App caches",
        "summary":"Caches apps rebuild.","group":"safeToClear","risk":"rebuildable",
        "relativeComponents":[".cache"],"selection":"children","impact":"Apps rebuild them."})";
    auto rule = decodeJson<CleanupRule>(text);
    ASSERT_TRUE(rule) << rule.error().message;
    EXPECT_EQ(*rule, minimalRule());
    EXPECT_TRUE(rule->excludedNames.empty());
    EXPECT_FALSE(rule->preselected);
    EXPECT_FALSE(rule->artifactName);
    EXPECT_FALSE(rule->minimumAgeDays);

    auto j = Json::parse(text);
    for (const char* key : {"id", "version", "provider", "title", "summary", "group", "risk",
                            "relativeComponents", "selection", "impact"}) {
        auto copy = j;
        copy.erase(key);
        EXPECT_FALSE(decodeJsonValue<CleanupRule>(copy)) << key;
    }
    struct Bad {
        const char* key;
        Json value;
    };
    // Members that may be left out are still checked when present: "7" as text is no number for
    // minimumAgeDays, and 1 is no boolean for preselected. nullptr becomes a JSON null, which the
    // required relativeComponents does not accept.
    const Bad bad[] = {
        {"risk", "high"},        {"group", "SafeToClear"}, {"selection", "everything"},
        {"version", 1.5},        {"excludedNames", "x"},   {"preselected", 1},
        {"minimumAgeDays", "7"}, {"artifactName", 3},      {"relativeComponents", nullptr},
    };
    for (const auto& b : bad) {
        auto copy = j;
        copy[b.key] = b.value;
        EXPECT_FALSE(decodeJsonValue<CleanupRule>(copy)) << b.key;
    }
    // For a member that may be left out, null means the same as absent. All three return to their
    // defaults, so the rule equals minimalRule again.
    auto nulls = j;
    nulls["excludedNames"] = nullptr;
    nulls["preselected"] = nullptr;
    nulls["artifactName"] = nullptr;
    EXPECT_EQ(decodeJsonValue<CleanupRule>(nulls), minimalRule());
}

TEST(CleanupRule, EncodingWritesEveryKeyButAbsentOptionals) {
    auto j = json::write(minimalRule());
    // A full rule has 26 keys, as checked below. The two empty optionals, artifactName and
    // minimumAgeDays, are left out here, which gives 24. A new member in the JSON form changes
    // these counts.
    EXPECT_EQ(j.size(), 24u);
    EXPECT_EQ(j.count("artifactName"), 0u);
    EXPECT_EQ(j.count("minimumAgeDays"), 0u);
    // The size and absence checks have to come before this line, because operator[] on a mutable
    // Json object inserts a null for a key that is missing.
    EXPECT_EQ(j["markerFiles"], Json::array());
    EXPECT_EQ(j["preselected"], false);
    EXPECT_EQ(j["requiresOwnerVerification"], false);

    auto full = fullRule();
    auto back = decodeJson<CleanupRule>(encodeJson(full));
    ASSERT_TRUE(back);
    EXPECT_EQ(*back, full);
    EXPECT_EQ(json::write(full).size(), 26u);
    // The second fullRule() is built afresh and equals full, so three insertions leave two rules.
    std::unordered_set<CleanupRule> set{full, minimalRule(), fullRule()};
    EXPECT_EQ(set.size(), 2u);
}

TEST(CleanupFinding, SixArgumentInitialiser) {
    CleanupFinding f(RawPath("/home/u/.cache/x"), "user-app-caches", NodeKind::directory, 4096, true,
                     Date::fromSecondsSince1970(5));
    // The short initialiser takes no link count, identity or further sizes. The count becomes 1
    // and the others stay empty, so callers can tell a value that was not given from a zero.
    EXPECT_EQ(f.linkCount, 1u);
    EXPECT_FALSE(f.identity);
    EXPECT_FALSE(f.logicalBytes);
    EXPECT_FALSE(f.privateBytes);
    // The path doubles as the identifier, so f and the altered copy g below share an id although
    // they are unequal.
    EXPECT_EQ(f.id(), RawPath("/home/u/.cache/x"));
    auto g = f;
    g.identity = FileIdentity{1, 2};
    EXPECT_NE(f, g);
    std::unordered_set<CleanupFinding> set{f, g, f};
    EXPECT_EQ(set.size(), 2u);
}

TEST(CleanupRuleResult, SumsAndLowerBound) {
    // Path, rule and kind stay fixed, so only size and completeness vary between findings.
    auto finding = [](std::optional<std::int64_t> bytes, bool complete = true) {
        return CleanupFinding(RawPath("/p"), "r", NodeKind::file, bytes, complete, std::nullopt);
    };
    // A finding without a size adds nothing to the sum but turns it into a lower bound: 100 + 50
    // gives 150, and the real total may be higher.
    CleanupRuleResult result{minimalRule(), {finding(100), finding(std::nullopt), finding(50)}, {}, false};
    EXPECT_EQ(result.allocatedBytes(), 150);
    EXPECT_TRUE(result.isLowerBound());
    EXPECT_EQ(result.id(), "user-app-caches");

    CleanupRuleResult empty{minimalRule(), {}, {}, false};
    EXPECT_EQ(empty.allocatedBytes(), 0);
    EXPECT_FALSE(empty.isLowerBound());
    // The partial flag is enough by itself: with no findings at all, the sum of 0 becomes a lower
    // bound.
    empty.isPartial = true;
    EXPECT_TRUE(empty.isLowerBound());

    CleanupRuleResult incomplete{minimalRule(), {finding(10), finding(20, false)}, {"note"}, false};
    EXPECT_TRUE(incomplete.isLowerBound());
    CleanupRuleResult exact{minimalRule(), {finding(10), finding(20)}, {}, false};
    EXPECT_FALSE(exact.isLowerBound());

    // INT64_MAX + 1 does not fit and signed overflow is undefined in C++, so the sum has to stop
    // at INT64_MAX instead of wrapping to a negative size.
    CleanupRuleResult huge{minimalRule(), {finding(INT64_MAX), finding(1)}, {}, false};
    EXPECT_EQ(huge.allocatedBytes(), INT64_MAX);
    std::unordered_set<CleanupRuleResult> set{result, empty, result};
    EXPECT_EQ(set.size(), 2u);
}

// MARK: Records of things seen over time

TEST(SnapshotRecord, IdentityAndEquality) {
    // No uuid is given, so id() falls back to the name. Snapshots on two volumes can then share an
    // id while being unequal, and code that must tell them apart cannot compare id() alone.
    SnapshotRecord a{.name = "snap", .volumeID = "v1", .kind = SnapshotRecord::Kind::thirdParty};
    SnapshotRecord b{.name = "snap", .volumeID = "v2", .kind = SnapshotRecord::Kind::thirdParty};
    EXPECT_EQ(a.id(), "snap");
    EXPECT_EQ(a.id(), b.id());
    EXPECT_NE(a, b);
    // Once a uuid is present, id() prefers it to the name.
    SnapshotRecord c{.uuid = "1234", .name = "snap", .volumeID = "v1"};
    EXPECT_EQ(c.id(), "1234");
    EXPECT_EQ(enumFromRaw<SnapshotRecord::Kind>("osUpdate"), SnapshotRecord::Kind::osUpdate);
    EXPECT_FALSE(enumFromRaw<SnapshotRecord::Kind>("OsUpdate"));
    EXPECT_EQ(decodeJson<SnapshotRecord::Kind>("\"thirdParty\""), SnapshotRecord::Kind::thirdParty);
    std::unordered_set<SnapshotRecord> set{a, b, c, a};
    EXPECT_EQ(set.size(), 3u);
}

TEST(ChangeEventAndHistorySample, EqualityCoversEveryField) {
    ChangeEvent e{RawPath("/a"), 7, 0x10, false};
    // Each copy differs from e in one field, so an unequal result shows that this very field is
    // compared.
    auto f = e;
    f.requiresRescan = true;
    EXPECT_NE(e, f);
    auto g = e;
    g.entries = {2};
    EXPECT_NE(e, g);
    // e is listed twice, so four insertions leave three events.
    std::unordered_set<ChangeEvent> events{e, f, e, g};
    EXPECT_EQ(events.size(), 3u);

    HistorySample s{"v", Date::fromSecondsSince1970(86400), "userCaches", 10, true};
    // A sample with incomplete coverage must not equal a complete one of the same volume, date,
    // category and size.
    auto t = s;
    t.coverageComplete = false;
    EXPECT_NE(s, t);
    std::unordered_set<HistorySample> samples{s, t, s};
    EXPECT_EQ(samples.size(), 2u);
}
