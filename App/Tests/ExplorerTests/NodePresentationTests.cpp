// The symbol, badges and spoken summary of nodes over the combinations of flags that
// decide them.

#include "Explorer/NodePresentation.h"
#include "ExplorerFixture.h"

#include <gtest/gtest.h>

namespace brevanto::test {
namespace {

using Tint = NodeBadge::Tint;

// Runs `symbolName` and `badges` over a table of kinds and flag combinations and compares the
// symbol and the ordered badges with what each case expects. Each case becomes one node that
// differs from the others only in kind and flags, so a failure points at the rule for that
// combination. A second test builds the spoken summary of two nodes whose allocated and logical
// sizes differ, which shows the size it speaks.
struct Case {
    const char* what;
    NodeKind kind;
    NodeFlags flags;
    const char* symbol;
    // In the order they are shown. Empty means that no badge may appear, not that the check is
    // skipped.
    std::vector<std::pair<const char*, Tint>> badges;
};

// Several cases set flags that compete. Unreadable wins the symbol over a skipped mount point and
// hides Partial, though not Other volume. Dataless hides both Compressed and Sparse, Compressed
// hides Sparse, and a folder below its length gets neither.
const Case cases[] = {
    {"plain file", NodeKind::file, {}, "doc", {}},
    {"plain folder", NodeKind::directory, {}, "folder.fill", {}},
    {"package", NodeKind::directory, NodeFlags::package, "shippingbox", {}},
    {"link", NodeKind::symlink, {}, "arrow.turn.up.right", {}},
    {"other object", NodeKind::other, {}, "questionmark.square", {}},
    {"unreadable and incomplete folder",
     NodeKind::directory,
     {NodeFlags::unreadable, NodeFlags::incomplete},
     "lock.fill",
     {{"No access", Tint::orange}}},
    {"incomplete folder",
     NodeKind::directory,
     NodeFlags::incomplete,
     "folder.fill",
     {{"Partial", Tint::orange}}},
    {"unreadable skipped mount point",
     NodeKind::directory,
     {NodeFlags::unreadable, NodeFlags::mountPointSkipped},
     "lock.fill",
     {{"No access", Tint::orange}, {"Other volume", Tint::secondary}}},
    {"skipped mount point",
     NodeKind::directory,
     NodeFlags::mountPointSkipped,
     "externaldrive",
     {{"Other volume", Tint::secondary}}},
    {"dataless file below its length",
     NodeKind::file,
     {NodeFlags::dataless, NodeFlags::allocatedBelowLogical, NodeFlags::compressed},
     "icloud",
     {{"iCloud", Tint::blue}}},
    {"compressed file",
     NodeKind::file,
     {NodeFlags::allocatedBelowLogical, NodeFlags::compressed},
     "doc",
     {{"Compressed", Tint::secondary}}},
    {"sparse file", NodeKind::file, NodeFlags::allocatedBelowLogical, "doc", {{"Sparse", Tint::secondary}}},
    {"folder below its length", NodeKind::directory, NodeFlags::allocatedBelowLogical, "folder.fill", {}},
    {"every secondary flag",
     NodeKind::file,
     {NodeFlags::excluded, NodeFlags::coveredElsewhere, NodeFlags::hardLinkSecondary},
     "doc",
     {{"Excluded", Tint::secondary}, {"Counted elsewhere", Tint::secondary}, {"Hard link", Tint::secondary}}},
    {"flags without badges",
     NodeKind::file,
     {NodeFlags::hidden, NodeFlags::hardLinked, NodeFlags::changedDuringScan, NodeFlags::purgeable,
      NodeFlags::systemRestricted, NodeFlags::mayShareBlocks, NodeFlags::cloneDuplicate},
     "doc",
     {}},
};

TEST(NodePresentation, SymbolAndBadgesFollowTheFlagsInTheirOrder) {
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FileNode node = makeNode(1, 2, 1, "item", c.kind, 10, c.flags);
        EXPECT_EQ(symbolName(node), c.symbol);
        std::vector<NodeBadge> shown = badges(node);
        // Guards the indexing of `c.badges` in the loop below.
        ASSERT_EQ(shown.size(), c.badges.size());
        for (size_t i = 0; i < shown.size(); ++i) {
            EXPECT_EQ(shown[i].text, QString::fromUtf8(c.badges[i].first));
            EXPECT_EQ(shown[i].tint, c.badges[i].second);
            // The help text may be reworded freely, but a badge without one fails.
            EXPECT_FALSE(shown[i].help.isEmpty());
        }
    }
}

TEST(NodePresentation, TheSummarySpeaksTheAllocatedSizeInDecimalUnits) {
    // Allocated is 0 and logical is 5000, so the spoken "0 bytes" can only come from the allocated
    // size. The incomplete flag adds the badge's word in lower case at the end.
    FileNode folder = makeNode(1, 2, 1, "Photos", NodeKind::directory, 0, NodeFlags::incomplete, 5000);
    EXPECT_EQ(accessibilitySummary(folder), QStringLiteral("Photos, folder, 0 bytes allocated, partial"));
    // 1,500,000 bytes read as 1.50 MB because a unit is 1000 of the one below; in steps of 1024 it
    // would be about 1.43. A link is spoken as a file.
    FileNode link = makeNode(1, 3, 1, "latest", NodeKind::symlink, 1'500'000, {}, 9);
    EXPECT_EQ(accessibilitySummary(link), QStringLiteral("latest, file, 1.50 MB allocated"));
}

} // namespace
} // namespace brevanto::test
