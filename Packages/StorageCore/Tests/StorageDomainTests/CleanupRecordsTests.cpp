/*
 * Checks the records of a cleanup, from the plan of items through its confirmation to the receipt,
 * along with their JSON forms and the base64 text used inside them. Small builders make items and
 * moved entries that differ only in the values a test cares about, and each test then compares
 * totals, states or encoded text with literal expectations. Object identity runs through these
 * tests: two entries with the same device and inode are one object, so its bytes count once. The
 * JSON tests go both ways, first whole records written and read back, then exact text, then
 * malformed input that must be refused.
 */
#include "StorageDomain/CleanupRecords.h"

#include <gtest/gtest.h>
#include <string>
#include <unordered_set>

using namespace brevanto;

namespace {

// The parse result is dereferenced without a check, so callers must pass well-formed text.
Uuid uuid(std::string_view text) {
    return *Uuid::parse(text);
}

// Everything but the inode is fixed, so two states are equal exactly when their inodes are. The
// fraction 12.25 has an exact binary form, which lets the round trips compare with plain equality.
ObjectState state(std::uint64_t inode) {
    return ObjectState{FileIdentity{7, inode}, NodeKind::directory, 1, 0, 4096, 12.25, 501};
}

// The id decides the name, for example "thing4", while the inode decides which object it is. Two
// calls with different ids and one inode therefore give one object under two paths, which the byte
// totals rely on. Passing nullopt for the bytes makes an unmeasured item.
CleanupItem item(std::int64_t id, std::uint64_t inode, std::optional<std::int64_t> bytes,
                 bool complete = true) {
    CleanupItem i;
    i.id = id;
    i.location = ScopedLocation{RawPath("/home/ann"), {".cache", "thing" + std::to_string(id)}};
    i.ancestors = {FileIdentity{7, 2}, FileIdentity{7, 3}};
    i.expected = state(inode);
    i.measuredBytes = bytes;
    i.measurementComplete = complete;
    return i;
}

// The entry starts as moved to the Trash, with item id 0 each time. Tests that need another
// outcome overwrite it afterwards, and the restores are the attempts made since the move.
CleanupReceipt::Entry movedEntry(std::uint64_t inode, std::optional<std::int64_t> bytes,
                                 std::vector<RestoreOutcome> restores = {}) {
    return CleanupReceipt::Entry{
        item(0, inode, bytes),
        ItemOutcome{ItemOutcome::MovedToTrash{RawPath("/home/ann/.local/share/Trash/files"), {7, 99}, "x"}},
        false, std::move(restores)};
}

// Writes the value, reads it back and compares both the value and its hash, because equal values
// with different hashes would break the unordered sets. The ASSERT keeps a failed decode from
// being dereferenced, but it only leaves this helper, so the calling test goes on.
template <class T>
void expectRoundTrip(const T& value) {
    auto decoded = decodeJson<T>(encodeJson(value));
    ASSERT_TRUE(decoded) << decoded.error().message;
    EXPECT_EQ(*decoded, value);
    EXPECT_EQ(std::hash<T>{}(*decoded), std::hash<T>{}(value));
}

} // namespace

// MARK: Locations

TEST(ScopedLocation, PathJoinsRootAndComponentsWithoutDoubledSlashes) {
    // The roots cover the joins that could go wrong: "/" and "/x/" already end in a slash and must
    // not gain a second, and an empty root still gives an absolute path. Without components the
    // path is the root itself and the name is empty.
    struct Case {
        const char* root;
        std::vector<std::string> components;
        const char* path;
        std::string_view name;
    } cases[] = {
        {"/", {"a", "b"}, "/a/b", "b"},
        {"/x/", {"a"}, "/x/a", "a"},
        {"/x", {}, "/x", ""},
        {"", {"tmp"}, "/tmp", "tmp"},
        {"/Users/ann", {"Library", "Caches"}, "/Users/ann/Library/Caches", "Caches"},
    };
    for (const auto& c : cases) {
        ScopedLocation location{RawPath(c.root), c.components};
        EXPECT_EQ(location.path(), RawPath(c.path)) << c.root;
        EXPECT_EQ(location.name(), c.name) << c.root;
    }
}

// A plain name is one that can stand as a single path component: 1 to 255 bytes, neither "." nor
// "..", without a slash or a zero byte. Bytes that are not valid UTF-8 are allowed, since file
// names on disk may hold them. The name with the zero byte is built with an explicit length, as
// the literal alone would end at "a" and pass as plain.
TEST(ScopedLocation, PlainNames) {
    struct Case {
        std::string name;
        bool plain;
    } cases[] = {
        {std::string(255, 'a'), true},
        {std::string(256, 'a'), false},
        {"...", true},
        {".hidden", true},
        {".", false},
        {"..", false},
        {"", false},
        {"a/b", false},
        {std::string("a\0b", 3), false},
        {"\xff\xfe", true},
    };
    // A failure prints the size rather than the name, which may hold unprintable bytes.
    for (const auto& c : cases)
        EXPECT_EQ(ScopedLocation::isPlainName(c.name), c.plain) << c.name.size();
    // An empty component list is not valid, even though path() gives the root for it, and one bad
    // component spoils the whole list.
    EXPECT_FALSE((ScopedLocation{RawPath("/h"), {}}).hasValidComponents());
    EXPECT_FALSE((ScopedLocation{RawPath("/h"), {"a", ".."}}).hasValidComponents());
    EXPECT_TRUE((ScopedLocation{RawPath("/h"), {"a", "b"}}).hasValidComponents());
}

// MARK: Plans and receipts

TEST(CleanupPlan, MeasuredBytesCountEachObjectOnceAndMarkTheLowerBound) {
    CleanupPlan plan;
    EXPECT_EQ(plan.measuredBytes(), 0);
    EXPECT_FALSE(plan.measuredBytesIsLowerBound());

    // Both items are inode 5, so only the first figure counts: 10, not 20 and not 30.
    plan.items = {item(0, 5, 10), item(1, 5, 20)};
    EXPECT_EQ(plan.measuredBytes(), 10);
    EXPECT_FALSE(plan.measuredBytesIsLowerBound());

    plan.items[1].measuredBytes.reset(); // a repeated object still marks the bound
    EXPECT_EQ(plan.measuredBytes(), 10);
    EXPECT_TRUE(plan.measuredBytesIsLowerBound());

    // Unmeasured items add 0, so the total is a true figure only together with the lower bound
    // mark.
    plan.items = {item(0, 5, std::nullopt), item(1, 6, std::nullopt)};
    EXPECT_EQ(plan.measuredBytes(), 0);
    EXPECT_TRUE(plan.measuredBytesIsLowerBound());

    // A figure can be present and still be incomplete, and that alone marks the bound.
    plan.items = {item(0, 5, 10, false)};
    EXPECT_TRUE(plan.measuredBytesIsLowerBound());

    // Two distinct objects would add up to INT64_MAX + 1. The sum has to stop at the maximum,
    // since signed overflow is undefined in C++.
    plan.items = {item(0, 5, INT64_MAX), item(1, 6, 1)};
    EXPECT_EQ(plan.measuredBytes(), INT64_MAX);
}

// Being in the Trash is worked out from the outcome and the list of restore attempts, not stored.
// Failed attempts leave the item there, and one success anywhere in the list takes it out, even
// under a new name.
TEST(CleanupReceipt, StillInTheTrashUntilARestoreSucceedsOrFindsItGone) {
    const RestoreOutcome restored{RestoreOutcome::Restored{RawPath("/a")}};
    const RestoreOutcome restoredAs{RestoreOutcome::RestoredAs{RawPath("/a 2")}};
    const RestoreOutcome unavailable{RestoreOutcome::Unavailable{"gone"}};
    const RestoreOutcome failed{RestoreOutcome::Failed{13, "denied"}};
    EXPECT_TRUE(movedEntry(1, 1).isInTrash());
    EXPECT_FALSE(movedEntry(1, 1, {restored}).isInTrash());
    EXPECT_FALSE(movedEntry(1, 1, {failed, restoredAs}).isInTrash());
    // Unavailable by itself does not mean gone: the detail "gone" used here is ordinary text. Only
    // the exact goneFromTrash text counts, so changing that constant would change how receipts
    // already written are read.
    EXPECT_TRUE(movedEntry(1, 1, {unavailable, failed}).isInTrash());
    EXPECT_FALSE(movedEntry(1, 1, {unavailable, failed}).isGoneFromTrash());
    // A restore that found the Trash no longer holds it: it is shown gone, not in the Trash.
    const RestoreOutcome gone{RestoreOutcome::Unavailable{std::string(RestoreOutcome::goneFromTrash)}};
    EXPECT_FALSE(movedEntry(1, 1, {failed, gone}).isInTrash());
    EXPECT_TRUE(movedEntry(1, 1, {failed, gone}).isGoneFromTrash());
    EXPECT_FALSE(movedEntry(1, 1).isGoneFromTrash());

    // Both states require that the item was moved in the first place. Even a restore that reports
    // it gone changes nothing for an item that was skipped, failed or has an unknown outcome.
    for (const ItemOutcome& other :
         {ItemOutcome{ItemOutcome::Skipped{SkipReason::missing, "gone"}},
          ItemOutcome{ItemOutcome::Failed{1, "no"}}, ItemOutcome{ItemOutcome::Unknown{"?"}}}) {
        auto entry = movedEntry(1, 1);
        entry.outcome = other;
        EXPECT_FALSE(entry.isInTrash());
        entry.restores = {gone};
        EXPECT_FALSE(entry.isGoneFromTrash());
        EXPECT_FALSE(other.isMoved());
        // An entry without an outcome is not in the Trash either.
        entry.outcome.reset();
        EXPECT_FALSE(entry.isInTrash());
    }
}

TEST(CleanupReceipt, MovedCountAndBytes) {
    CleanupReceipt receipt;
    EXPECT_EQ(receipt.movedCount(), 0);
    EXPECT_EQ(receipt.bytesMovedToTrash(), 0);

    // The count goes by entries and the bytes go by objects. Both entries are inode 1, so two
    // moves are counted but only the first 100 bytes.
    receipt.entries = {movedEntry(1, 100), movedEntry(1, 300)};
    EXPECT_EQ(receipt.movedCount(), 2);
    EXPECT_EQ(receipt.bytesMovedToTrash(), 100);

    // Restores do not reduce either figure; an unmeasured move adds 0 bytes and 1 item.
    receipt.entries = {movedEntry(2, 100, {RestoreOutcome{RestoreOutcome::Restored{RawPath("/a")}}}),
                       movedEntry(3, std::nullopt)};
    // The measured 500 bytes of a skipped item must stay out of the total, because they never left
    // their place.
    auto skipped = movedEntry(4, 500);
    skipped.outcome = ItemOutcome{ItemOutcome::Skipped{SkipReason::running, "it runs"}};
    receipt.entries.push_back(skipped);
    EXPECT_EQ(receipt.movedCount(), 2);
    EXPECT_EQ(receipt.bytesMovedToTrash(), 100);
}

TEST(SpaceObservation, ChangeNeedsBothAvailableFigures) {
    // The last two figures are the available space before and after, so the change is 1500 - 1000
    // = 500. The free figures are set later to very different values to show that they play no
    // part, and they are not a fallback when an available figure is absent.
    SpaceObservation o{std::nullopt, std::nullopt, RawPath("/"), 1000, 1500};
    EXPECT_EQ(o.change(), 500);
    o.freeBefore = 1;
    o.freeAfter = 1'000'000;
    EXPECT_EQ(o.change(), 500);
    o.availableBefore.reset();
    EXPECT_EQ(o.change(), std::nullopt);
    o.availableBefore = 1000;
    o.availableAfter.reset();
    EXPECT_EQ(o.change(), std::nullopt);
}

// MARK: JSON forms

TEST(CleanupRecordsJson, EveryRecordRoundTrips) {
    // One origin for each of six cases. The digest includes 0, 0xFE and 0xFF, so that it would not
    // survive being treated as text.
    std::vector<CleanupOrigin> origins{
        CleanupOrigin{CleanupOrigin::ManualSelection{}},
        CleanupOrigin{
            CleanupOrigin::Duplicate{RawPath("/home/ann/keep"), {1, 2}, {1, 3}, {0, 1, 2, 0xFE, 0xFF}}},
        CleanupOrigin{CleanupOrigin::ApplicationBundle{RawPath("/Applications/Tool.app")}},
        CleanupOrigin{
            CleanupOrigin::ApplicationData{RawPath("/Applications/Tool.app"), AssociatedItemKind::toolData}},
        CleanupOrigin{CleanupOrigin::Leftover{"com.example.gone"}},
        CleanupOrigin{CleanupOrigin::Rule{"user-cache", 3}},
    };
    for (const auto& origin : origins)
        expectRoundTrip(origin);

    CleanupPlan plan;
    plan.id = uuid("E621E1F8-C36C-495A-93FC-0C247A3E6E5F");
    plan.createdAt = Date::fromSecondsSince1970(1'700'000'000.5);
    plan.policyVersion = 3;
    plan.title = "Caches / logs";
    // Each origin gets an item of its own. Even positions have measured bytes and odd ones none,
    // and only position 1 names an application that must not be running, so present and absent
    // optionals both pass through one plan.
    for (size_t k = 0; k < origins.size(); ++k) {
        auto i =
            item(static_cast<std::int64_t>(k), 10 + k, k % 2 ? std::nullopt : std::optional<std::int64_t>(k));
        i.origin = origins[k];
        // These bytes are not valid UTF-8, which a JSON string cannot carry. Components are
        // therefore written as arrays of byte values.
        i.location.components.back() = "\x80\x81 raw";
        if (k == 1)
            i.mustNotBeRunning = RawPath("/Applications/Tool.app");
        i.notes = {"one", "two"};
        plan.items.push_back(i);
    }
    plan.blocked = {BlockedItem{RawPath("/etc"), "It is part of the system or shared by every user."}};
    expectRoundTrip(plan);
    expectRoundTrip(
        CleanupConfirmation{plan.id, std::string(64, 'a'), Date::fromSecondsSince1970(5), {3, 1}, true});

    // The Trash name ends in the byte 0xFF and the error code is negative, to show that neither is
    // cleaned up or clamped on the way.
    std::vector<ItemOutcome> outcomes{
        ItemOutcome{ItemOutcome::MovedToTrash{RawPath("/t"), {1, 9}, std::string("n\xff", 2)}},
        ItemOutcome{ItemOutcome::Skipped{SkipReason::stoppedAfterError, "stopped"}},
        ItemOutcome{ItemOutcome::Failed{-5, "I/O"}},
        ItemOutcome{ItemOutcome::Unknown{"cannot tell"}},
    };
    std::vector<RestoreOutcome> restores{
        RestoreOutcome{RestoreOutcome::Restored{RawPath("/a")}},
        RestoreOutcome{RestoreOutcome::RestoredAs{RawPath("/a 2")}},
        RestoreOutcome{RestoreOutcome::Unavailable{"gone"}},
        RestoreOutcome{RestoreOutcome::Failed{13, "denied"}},
    };
    CleanupReceipt receipt;
    receipt.id = uuid("00000000-0000-4000-8000-0000000000AB");
    receipt.plan = plan;
    receipt.startedAt = Date::fromSecondsSince1970(10);
    receipt.wasInterrupted = true;
    receipt.space = {SpaceObservation{1, std::nullopt, RawPath("/"), 3, std::nullopt}};
    receipt.problems = {"2 damaged lines"};
    // Entry k takes the first k restores, so the lists run from empty to three long, and only the
    // last entry is reconciled.
    for (size_t k = 0; k < outcomes.size(); ++k)
        receipt.entries.push_back(CleanupReceipt::Entry{
            plan.items[k], outcomes[k], k == 3, {restores.begin(), restores.begin() + k}});
    // An entry whose outcome is still absent has to come back that way, not as some default
    // outcome.
    receipt.entries.push_back(CleanupReceipt::Entry{plan.items[4], std::nullopt, false, {}});
    // The receipt is checked twice, first without an end time as an interrupted run leaves it,
    // then with one.
    expectRoundTrip(receipt);
    receipt.finishedAt = Date::fromSecondsSince1970(11);
    receipt.isScheduled = true;
    expectRoundTrip(receipt);
}

TEST(CleanupRecordsJson, FormsOnTheWire) {
    // A default origin is a manual selection, and a case without values is still written as an
    // empty object.
    EXPECT_EQ(encodeJson(CleanupOrigin{}), R"({"manualSelection":{}})");
    EXPECT_EQ(encodeJson(CleanupOrigin{CleanupOrigin::Rule{"r", 1}}), R"({"rule":{"id":"r","version":1}})");
    // Keys come out in alphabetical order, which keeps the text the same for equal values. The
    // path "/k" becomes its bytes 47 and 107, and the digest bytes 1, 2, 3, 4 become base64.
    EXPECT_EQ(
        encodeJson(CleanupOrigin{CleanupOrigin::Duplicate{RawPath("/k"), {1, 2}, {3, 4}, {1, 2, 3, 4}}}),
        R"({"duplicate":{"digest":"AQIDBA==","extra":{"device":3,"inode":4},"keep":[47,107],)"
        R"("retained":{"device":1,"inode":2}}})");
    // The reason has no label of its own and is stored under "_0". Renaming that key would make
    // stored receipts unreadable.
    EXPECT_EQ(encodeJson(ItemOutcome{ItemOutcome::Skipped{SkipReason::missing, "gone"}}),
              R"({"skipped":{"_0":"missing","detail":"gone"}})");
    EXPECT_EQ(encodeJson(ScopedLocation{RawPath("/a"), {"b", "c"}}),
              R"({"components":[[98],[99]],"root":[47,97]})");

    // Time stamps are seconds since 1970 whatever the thread's date style; absent
    // optionals are left out; the confirmation always writes isScheduled.
    JsonDateStyleScope style(JsonDateStyle::iso8601);
    CleanupConfirmation confirmation{Uuid{}, "d", Date::fromSecondsSince1970(12.5), {}, false};
    EXPECT_EQ(encodeJson(confirmation),
              R"({"confirmedAt":12.5,"excludedItems":[],"isScheduled":false,)"
              R"("planDigest":"d","planID":"00000000-0000-0000-0000-000000000000"})");
    // The check is for the key itself, as a key holding null would also read as absent but would
    // change the text.
    Json entry = json::write(CleanupReceipt::Entry{});
    EXPECT_FALSE(entry.contains("outcome"));
    Json itemForm = json::write(CleanupItem{});
    EXPECT_FALSE(itemForm.contains("measuredBytes"));
    EXPECT_FALSE(itemForm.contains("mustNotBeRunning"));
}

// The reader counts the known case names in the object and accepts exactly one. The three texts
// give it none, two, and one name it does not know, and they all fail with the same message.
TEST(CleanupRecordsJson, CaseObjectsNeedExactlyOneKnownCase) {
    const std::string invalid = "Invalid number of keys found, expected one.";
    for (const char* text :
         {R"({})", R"({"rule":{"id":"r","version":1},"leftover":{"bundleIdentifier":"x"}})",
          R"({"extra":{}})"}) {
        auto origin = decodeJson<CleanupOrigin>(text);
        ASSERT_FALSE(origin) << text;
        EXPECT_EQ(origin.error().message, invalid);
    }
    auto outcome =
        decodeJson<ItemOutcome>(R"({"failed":{"errorCode":1,"detail":""},"unknown":{"detail":""}})");
    ASSERT_FALSE(outcome);
    EXPECT_EQ(outcome.error().message, invalid);

    // Unknown names beside one known case are ignored, since only known names are counted.
    auto rule = decodeJson<CleanupOrigin>(R"({"rule":{"id":"r","version":2},"extra":{}})");
    ASSERT_TRUE(rule);
    EXPECT_EQ(*rule, (CleanupOrigin{CleanupOrigin::Rule{"r", 2}}));
    // Even a case without values needs an object after its name, so true is refused.
    EXPECT_EQ(*decodeJson<CleanupOrigin>(R"({"manualSelection":{}})"), CleanupOrigin{});
    EXPECT_FALSE(decodeJson<CleanupOrigin>(R"({"manualSelection":true})"));

    // An enclosing record fails with the inner failure.
    Json plan = json::write(CleanupPlan{});
    // The plan is valid until its only item loses its origin. The message is searched for, not
    // compared whole, so outer records may add context around it.
    plan["items"] = Json::array({json::write(item(0, 1, 1))});
    plan["items"][0]["origin"] = Json::object();
    auto nested = decodeJsonValue<CleanupPlan>(plan);
    ASSERT_FALSE(nested);
    EXPECT_NE(nested.error().message.find(invalid), std::string::npos);
}

TEST(CleanupRecordsJson, ReadingIsStrict) {
    // The valid form comes first, so that the refusals below can be put down to the one thing each
    // changes: an unknown reason, then a missing one.
    auto skip = decodeJson<ItemOutcome>(R"({"skipped":{"_0":"running","detail":"it runs"}})");
    ASSERT_TRUE(skip);
    EXPECT_EQ(*skip, (ItemOutcome{ItemOutcome::Skipped{SkipReason::running, "it runs"}}));
    EXPECT_FALSE(decodeJson<ItemOutcome>(R"({"skipped":{"_0":"busy","detail":""}})"));
    EXPECT_FALSE(decodeJson<ItemOutcome>(R"({"skipped":{"detail":""}})"));
    EXPECT_FALSE(decodeJson<CleanupOrigin>(R"({"duplicate":{"keep":[47],"retained":{"device":1,"inode":2},)"
                                           R"("extra":{"device":1,"inode":2},"digest":"not base64!"}})"));
    EXPECT_FALSE(decodeJson<CleanupOrigin>(R"({"applicationData":{"application":[47],"kind":"plugins"}})"));
    EXPECT_FALSE(
        decodeJson<ObjectState>(R"({"identity":{"device":1,"inode":2},"kind":5,"linkCount":1,)"
                                R"("bsdFlags":0,"logicalBytes":0,"modificationTime":0,"ownerID":0})"));

    // A confirmation without isScheduled reads as false, while one without excludedItems is
    // refused, so a lost list of exclusions cannot pass for an empty one. The ids may come in any
    // order, as they are kept in a set.
    auto confirmation = decodeJson<CleanupConfirmation>(
        R"({"planID":"E621E1F8-C36C-495A-93FC-0C247A3E6E5F","planDigest":"x","confirmedAt":1,"excludedItems":[3,1,2]})");
    ASSERT_TRUE(confirmation) << confirmation.error().message;
    EXPECT_FALSE(confirmation->isScheduled);
    EXPECT_EQ(confirmation->excludedItems, (std::set<std::int64_t>{1, 2, 3}));
    EXPECT_FALSE(decodeJson<CleanupConfirmation>(R"({"planID":"E621E1F8-C36C-495A-93FC-0C247A3E6E5F",)"
                                                 R"("planDigest":"x","confirmedAt":1})"));

    // Unlike the confirmation, a receipt must say whether it was scheduled. It is decoded once
    // before the key is erased, to show that the absent end time is not what makes it fail.
    Json receipt = json::write(CleanupReceipt{});
    EXPECT_FALSE(receipt.contains("finishedAt"));
    ASSERT_TRUE(decodeJsonValue<CleanupReceipt>(receipt));
    receipt.erase("isScheduled");
    EXPECT_FALSE(decodeJsonValue<CleanupReceipt>(receipt));

    // Members the reader does not know are ignored, but a missing list is an error even when it
    // would have been empty.
    Json plan = json::write(CleanupPlan{});
    plan["unknown"] = 1;
    EXPECT_TRUE(decodeJsonValue<CleanupPlan>(plan));
    plan.erase("blocked");
    EXPECT_FALSE(decodeJsonValue<CleanupPlan>(plan));

    Json entry = json::write(CleanupReceipt::Entry{});
    entry["outcome"] = nullptr; // null reads as absent
    auto decoded = decodeJsonValue<CleanupReceipt::Entry>(entry);
    ASSERT_TRUE(decoded);
    EXPECT_FALSE(decoded->outcome);
}

TEST(Base64, EncodesWithPaddingAndReadsOnlyCanonicalText) {
    struct Case {
        std::vector<std::uint8_t> bytes;
        const char* text;
    } cases[] = {
        {{}, ""},
        {{'f'}, "Zg=="},
        {{'f', 'o'}, "Zm8="},
        {{'f', 'o', 'o'}, "Zm9v"},
        {{0xFB, 0xFF, 0xBF}, "+/+/"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(base64Encode(c.bytes), c.text);
        EXPECT_EQ(base64Decode(c.text), c.bytes) << c.text;
    }
    // Each byte sequence has exactly one accepted text. "Zh==" would give the same byte as "Zg=="
    // but has a nonzero bit among those left over, and "Zm9=" likewise; the others have wrong
    // padding, text after the padding, or white space.
    for (const char* bad : {"Zg=", "Zg", "Z===", "Zh==", "Zm9=", "Zg==Zg==", "Zm 9", "Zm9v\n"})
        EXPECT_FALSE(base64Decode(bad)) << bad;
}

TEST(CleanupRecords, EqualityAndHashingCoverTheFields) {
    ObjectState a = state(1);
    ObjectState b = a;
    b.modificationTime = 12.5;
    EXPECT_NE(a, b);
    std::unordered_set<ObjectState> states{a, b, a};
    EXPECT_EQ(states.size(), 2u);

    // The text "a" is the same throughout, so the three survivors differ only by version or by
    // case. The repeated rule falls together with the first.
    std::unordered_set<CleanupOrigin> origins{
        CleanupOrigin{CleanupOrigin::Rule{"a", 1}}, CleanupOrigin{CleanupOrigin::Rule{"a", 2}},
        CleanupOrigin{CleanupOrigin::Leftover{"a"}}, CleanupOrigin{CleanupOrigin::Rule{"a", 1}}};
    EXPECT_EQ(origins.size(), 3u);

    std::unordered_set<ItemOutcome> outcomes{ItemOutcome{ItemOutcome::Skipped{SkipReason::missing, "x"}},
                                             ItemOutcome{ItemOutcome::Skipped{SkipReason::running, "x"}},
                                             ItemOutcome{ItemOutcome::Skipped{SkipReason::missing, "x"}}};
    EXPECT_EQ(outcomes.size(), 2u);

    // The copies differ from the first receipt only deep inside an entry, one in a flag and one in
    // its restores. Comparing or hashing ids alone would not tell them apart, as all share one.
    CleanupReceipt r1;
    r1.entries = {movedEntry(1, 1)};
    CleanupReceipt r2 = r1;
    r2.entries[0].reconciled = true;
    CleanupReceipt r3 = r1;
    r3.entries[0].restores.push_back(RestoreOutcome{RestoreOutcome::Failed{1, "x"}});
    std::unordered_set<CleanupReceipt> receipts{r1, r2, r3, r1};
    EXPECT_EQ(receipts.size(), 3u);
}
