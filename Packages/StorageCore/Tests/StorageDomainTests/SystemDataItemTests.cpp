/*
 * Checks how a tree of storage items is searched, compared and turned into JSON and back. Small
 * builders make the trees: one gives a plain item, one fills in the optional members, and two nest
 * items to a chosen depth, as objects or as JSON text. The later tests use that nesting to pin the
 * decoder's depth limit and its error texts, and one of them repeats the work on a thread with a
 * small stack.
 */
#include "StorageDomain/SystemDataItem.h"
#include "SystemDataTestSupport.h"

#include <gtest/gtest.h>
#include <pthread.h>

using namespace brevanto;
using brevanto::test::expectRoundTrip;
using brevanto::test::jsonKeys;
using brevanto::test::without;

namespace {

// Sets only the members that have no natural empty value, so whatever a test doesn't touch
// afterwards stays absent. The texts derive from the id, which makes items with different ids
// unequal.
SystemDataItem item(std::string id, std::vector<SystemDataItem> children = {}) {
    SystemDataItem i;
    i.id = id;
    i.title = "Item " + id;
    i.category = SystemDataCategory::caches;
    i.disposition = CleanupDisposition::rebuildable;
    i.explanation = "What " + id + " is.";
    i.children = std::move(children);
    return i;
}

SystemDataItem fullItem() {
    SystemDataItem i = item("full", {item("child")});
    i.path = RawPath("/home/u/.cache");
    i.volumeUUID = "UUID";
    i.ownerBundleIdentifier = "org.example";
    i.ownerDisplayName = "Example";
    i.logicalBytes = 10;
    i.allocatedBytes = 20;
    i.allocatedRange = Int64Range{100, 200};
    i.privateBytes = 5;
    i.estimatedReclaimableBytes = 15;
    i.reclaimableRange = Int64Range{0, 20};
    i.isProtected = true;
    i.isShared = true;
    // An optional set to false is still present: this member counts among the 35 keys expected of
    // the full item, while the minimal item has no such key.
    i.isInUse = false;
    i.isPurgeable = true;
    i.isPartial = true;
    i.parentID = "caches";
    i.modifiedAt = Date{1000.5};
    i.nodeID = 77;
    i.processID = 123;
    i.descriptorCount = 2;
    i.cleanupRuleID = "user-caches";
    i.appleCategory = AppleCategoryHint::systemData;
    i.appleCategoryConfidence = AppleCategoryConfidence::likely;
    i.contentType = "applicationCache";
    i.recoveryEstimate = RecoveryEstimate{10, 20, 0, 20, 0, 5, true, EvidenceConfidence::bounded, {"why"}};
    i.hasChildren = true;
    i.evidence = {StorageEvidence{MeasurementSource::scan, EvidenceConfidence::measured, "Scanned.", 20, {}}};
    i.removalConsequences = "Apps rebuild it.";
    i.recommendedAction = "Review it.";
    return i;
}

} // namespace

TEST(SystemDataItem, OptionalChildren) {
    EXPECT_FALSE(item("a").optionalChildren().has_value());
    auto one = item("a", {item("b")}).optionalChildren();
    ASSERT_TRUE(one.has_value());
    EXPECT_EQ(one->size(), 1u);
    // An item can be known to have children before they are loaded. The empty list then gives no
    // value, just as for a leaf, so callers must read hasChildren to tell the two apart.
    SystemDataItem notYetRead = item("a");
    notYetRead.hasChildren = true;
    EXPECT_FALSE(notYetRead.optionalChildren().has_value());
}

TEST(SystemDataItem, FirstWhereSearchesInPreOrder) {
    // A(B(C), D), where C and D pass.
    SystemDataItem a = item("A", {item("B", {item("C")}), item("D")});
    auto passes = [](const SystemDataItem& i) { return i.id == "C" || i.id == "D"; };
    // The visiting order is A, B, C, D, so the deeper C wins over D. A search level by level would
    // reach D first and fail here.
    EXPECT_EQ(a.firstWhere(passes)->id, "C");

    auto selfAndChild = [](const SystemDataItem& i) { return i.id == "A" || i.id == "B"; };
    auto found = a.firstWhere(selfAndChild);
    ASSERT_TRUE(found.has_value());
    EXPECT_EQ(*found, a); // the item itself, with its whole subtree

    EXPECT_FALSE(a.firstWhere([](const SystemDataItem&) { return false; }).has_value());
    EXPECT_EQ(a.firstWhere([](const SystemDataItem& i) { return i.id == "B"; })->children.size(), 1u);
}

TEST(SystemDataItem, EqualityCoversTheWholeSubtree) {
    SystemDataItem a = item("A", {item("B", {item("C")})});
    SystemDataItem b = a;
    EXPECT_EQ(a, b);
    EXPECT_EQ(std::hash<SystemDataItem>{}(a), std::hash<SystemDataItem>{}(b));
    // The change sits two levels down, so a comparison that stopped at the direct children or at
    // their ids would still call the trees equal.
    b.children[0].children[0].title = "Other";
    EXPECT_NE(a, b);
}

TEST(SystemDataItem, JsonFormOfAMinimalItem) {
    SystemDataItem bare = item("bare");
    // These ten keys are written even when their value is false, empty or an empty list; the
    // optional members leave no key at all.
    EXPECT_EQ(jsonKeys(bare),
              (std::set<std::string>{"id", "title", "category", "isProtected", "isShared", "isPartial",
                                     "disposition", "evidence", "explanation", "children"}));
    expectRoundTrip(bare);
    // An empty list of children is accepted below, but a missing one is an error: the key itself
    // is required.
    EXPECT_FALSE(decodeJsonValue<SystemDataItem>(without(bare, "children")).has_value());
    auto noChildren = decodeJson<SystemDataItem>(
        R"({"id":"x","title":"X","category":"logs","isProtected":false,"isShared":false,"isPartial":false,)"
        R"("disposition":"protected","evidence":[],"explanation":"","children":[]})");
    ASSERT_TRUE(noChildren.has_value()) << noChildren.error().message;
    EXPECT_TRUE(noChildren->children.empty());
    EXPECT_EQ(noChildren->disposition, CleanupDisposition::protected_);
}

TEST(SystemDataItem, JsonFormOfAFullItem) {
    SystemDataItem full = fullItem();
    // Ten required keys plus 25 optional ones. A new member in the JSON form must be set in
    // fullItem and counted here.
    EXPECT_EQ(jsonKeys(full).size(), 35u);
    EXPECT_EQ(json::write(full)["allocatedRange"], Json::parse("[100,200]"));
    expectRoundTrip(full);

    Json reversed = json::write(full);
    // A range is a list of lower and upper bound. With the lower bound above the upper, decoding
    // fails instead of swapping the two.
    reversed["allocatedRange"] = Json::parse("[200,100]");
    EXPECT_FALSE(decodeJsonValue<SystemDataItem>(reversed).has_value());

    for (const char* key : {"id", "title", "category", "isProtected", "isShared", "isPartial", "disposition",
                            "evidence", "explanation", "children"})
        EXPECT_FALSE(decodeJsonValue<SystemDataItem>(without(full, key)).has_value()) << key;
}

namespace {

SystemDataItem chain(int levels) {
    SystemDataItem root = item("level1");
    SystemDataItem* tip = &root;
    for (int level = 2; level <= levels; ++level) {
        // The push may move the elements of this one vector, so the pointer is taken after it.
        // Earlier vectors are not touched again, which keeps the path from the root to the tip
        // valid.
        tip->children.push_back(item("level" + std::to_string(level)));
        tip = &tip->children.back();
    }
    return root;
}

// Repeats an opening that ends inside the list of children, then closes every list and object. For
// 2 levels that is head, head, "]}", "]}", and the innermost list is empty. Building text avoids
// needing an item tree as deep as the document.
std::string nestedDocument(int levels) {
    const std::string head =
        R"({"id":"x","title":"X","category":"logs","isProtected":false,"isShared":false,)"
        R"("isPartial":false,"disposition":"unknown","evidence":[],"explanation":"",)"
        R"("children":[)";
    std::string text;
    text.reserve(levels * (head.size() + 3));
    for (int i = 0; i < levels; ++i)
        text += head;
    for (int i = 0; i < levels; ++i)
        text += "]}";
    return text;
}

// Runs `body` on a thread with a stack of `bytes`, the size the project's own worker
// threads have, and waits for it.
void onThreadWithStack(std::size_t bytes, void (*body)()) {
    pthread_attr_t attributes;
    ASSERT_EQ(pthread_attr_init(&attributes), 0);
    ASSERT_EQ(pthread_attr_setstacksize(&attributes, bytes), 0);
    pthread_t thread;
    ASSERT_EQ(pthread_create(
                  &thread, &attributes,
                  [](void* run) -> void* {
                      // The function pointer travels through the void pointer argument of the
                      // thread, so the body must be a lambda without captures.
                      reinterpret_cast<void (*)()>(run)();
                      return nullptr;
                  },
                  reinterpret_cast<void*>(body)),
              0);
    pthread_attr_destroy(&attributes);
    // Joining makes the checks made on the thread finish before the calling test ends.
    pthread_join(thread, nullptr);
}

} // namespace

TEST(SystemDataItem, DeepDocumentsAreReadOnASmallStack) {
    onThreadWithStack(1 << 20, [] {
        constexpr int limit = SystemDataItem::maximumDecodingDepth;
        const std::string deepest = nestedDocument(limit);
        auto decoded = decodeJson<SystemDataItem>(deepest);
        ASSERT_TRUE(decoded.has_value()) << decoded.error().message;
        // Walking, copying, comparing and destroying the item fit as well.
        SystemDataItem copy = *decoded;
        EXPECT_EQ(copy, *decoded);
        // Starts at 1 because the root is itself a level, the same way the decoder counts.
        int levels = 1;
        for (const SystemDataItem* tip = &copy; !tip->children.empty(); tip = &tip->children.front())
            ++levels;
        EXPECT_EQ(levels, limit);

        // Beyond the limit, and far beyond it, a typed error, not a crash.
        for (int levels : {limit + 1, 100 * limit}) {
            // Both depths, 1001 and 100000, give the same message: decoding stops at the first
            // level past the limit and never learns how deep the document goes. The texts spell
            // out 1000, so a new limit means editing them too.
            auto tooDeep = decodeJson<SystemDataItem>(nestedDocument(levels));
            ASSERT_FALSE(tooDeep.has_value()) << levels;
            EXPECT_EQ(tooDeep.error().message,
                      "member \"children\" at level 1001: items are nested deeper than 1000 levels");
        }
    });
}

TEST(SystemDataItem, AFaultDeepInsideNamesItsLevel) {
    Json document = Json::parse(nestedDocument(3));
    // The message gives the level of the item at fault, counting the root as 1, and then the
    // member inside it. It does not list each step on the way down.
    document["children"][0]["children"][0]["title"] = 5;
    auto failed = decodeJsonValue<SystemDataItem>(document);
    ASSERT_FALSE(failed.has_value());
    EXPECT_EQ(failed.error().message, "member \"children\" at level 3: member \"title\": expected a text");
    document["children"][0]["children"] = Json::object();
    EXPECT_EQ(decodeJsonValue<SystemDataItem>(document).error().message,
              "member \"children\" at level 2: member \"children\": expected a list");
    // The second element is faulty too, but elements are read in order and the first fault ends
    // decoding, so the missing id is what gets reported.
    document["children"] = Json::array({Json::object(), 1});
    EXPECT_EQ(decodeJsonValue<SystemDataItem>(document).error().message,
              "member \"children\" at level 2: missing member \"id\"");
}

TEST(SystemDataItem, DecodingDepthIsLimited) {
    constexpr int limit = SystemDataItem::maximumDecodingDepth;
    SystemDataItem deepest = chain(limit);
    expectRoundTrip(deepest);
    EXPECT_TRUE(decodeJson<SystemDataItem>(nestedDocument(limit)).has_value());

    auto tooDeep = decodeJson<SystemDataItem>(nestedDocument(limit + 1));
    ASSERT_FALSE(tooDeep.has_value());
    EXPECT_NE(tooDeep.error().message.find("nested deeper than 1000 levels"), std::string::npos);

    // A damaged export nested far beyond any real tree fails cleanly instead of
    // exhausting the stack; the thread can decode again afterwards.
    EXPECT_FALSE(decodeJson<SystemDataItem>(nestedDocument(4 * limit)).has_value());
    EXPECT_TRUE(decodeJson<SystemDataItem>(nestedDocument(3)).has_value());
    // The limit is on nesting, not on the number of items read.
    const std::string sibling = nestedDocument(limit * 3 / 5);
    // Each sibling is 600 levels deep, so together they hold 1200 items, more than the limit,
    // without nesting past it. A counter that was not lowered on leaving an item would fail here.
    EXPECT_TRUE(decodeJson<std::vector<SystemDataItem>>("[" + sibling + "," + sibling + "]").has_value());
}
