// The bubble scene on hand-built visual trees: three levels, which bubbles can show more,
// top indices, folded circles named by node identifiers, and the innermost hit.

#include "VisualTreeBuilder.h"
#include "Visualization/BubbleScene.h"

#include <gtest/gtest.h>

using namespace brevanto;

namespace {

// Finds a bubble by the id of its node. Folded circles have no node, so they can't be found this
// way, and an id without a bubble gives null. The pointer leads into the scene's own list, which
// is why it can be compared with what hit() returns.
const BubbleScene::Bubble* bubbleOf(const BubbleScene& scene, std::int64_t id) {
    for (const auto& bubble : scene.bubbles())
        if (bubble.node && bubble.node->id == id)
            return &bubble;
    return nullptr;
}

} // namespace

TEST(BubbleScene, ShowsThreeLevelsAndOnlyTheUpperTwoHaveChildrenToShow) {
    VisualTreeBuilder tree("/data", 1000);
    const auto a = tree.folder(tree.rootID(), "a", 900);
    const auto file = tree.file(tree.rootID(), "f", 100);
    const auto b = tree.folder(a, "b", 900);
    const auto c = tree.folder(b, "c", 900);
    // This file is on the fourth level: a, b and c take depths 1 to 3. It makes c a folder that
    // does list a child, so the false expected for c comes from the depth limit and not from an
    // empty folder.
    const auto d = tree.file(c, "d", 900);
    const BubbleScene scene(tree.tree(), {400, 400});

    struct Case {
        std::int64_t id;
        int depth;
        bool hasChildren;
    };
    const Case cases[] = {
        {a, 1, true},
        {b, 2, true},
        {c, 3, false}, // the third level shows nothing below, whatever the tree lists
        {file, 1, false},
    };
    // The tree lists c's child, yet c must report nothing to show. The content check makes sure
    // each circle stands for a single item with its own id and not for a fold.
    for (const Case& expected : cases) {
        const auto* bubble = bubbleOf(scene, expected.id);
        ASSERT_NE(bubble, nullptr) << expected.id;
        EXPECT_EQ(bubble->circle.depth, expected.depth);
        EXPECT_EQ(bubble->hasChildren, expected.hasChildren) << expected.id;
        EXPECT_EQ(bubble->circle.content, (PackedCircle<std::int64_t>::Content{LayoutItem{expected.id}}));
    }
    EXPECT_EQ(bubbleOf(scene, d), nullptr);
    EXPECT_EQ(bubbleOf(scene, a)->title, QStringLiteral("a"));
}

TEST(BubbleScene, TopIndicesFollowTheListAndFoldedBubblesTheirParent) {
    EnglishLocale english;
    // x and y hold equal sizes, so their indices 0 and 1 come from the order in the list. One byte
    // of 2000000 is what makes y2 too small to draw.
    VisualTreeBuilder tree("/data", 2000000);
    const auto x = tree.folder(tree.rootID(), "x", 1000000);
    const auto y = tree.folder(tree.rootID(), "y", 1000000);
    const auto x1 = tree.file(x, "x1", 1000000);
    const auto y1 = tree.file(y, "y1", 999999);
    tree.file(y, "y2", 1); // far below 2.5 points: folded
    const BubbleScene scene(tree.tree(), {400, 400});

    EXPECT_EQ(bubbleOf(scene, x)->topIndex, 0);
    EXPECT_EQ(bubbleOf(scene, x1)->topIndex, 0);
    EXPECT_EQ(bubbleOf(scene, y)->topIndex, 1);
    EXPECT_EQ(bubbleOf(scene, y1)->topIndex, 1);
    // The folded circle has no node to look up, so it is taken by place, as the last of the list.
    // Its content names y as the parent with a count of 1, and its top index is y's.
    const auto& inside = scene.bubbles().back();
    EXPECT_FALSE(inside.node);
    EXPECT_EQ(inside.circle.content, (PackedCircle<std::int64_t>::Content{LayoutAggregate{y, 1}}));
    EXPECT_EQ(inside.topIndex, 1);
    EXPECT_EQ(inside.title, QStringLiteral("1 smaller item"));
    EXPECT_FALSE(inside.hasChildren);

    // On the first level the parent is the current folder, which lies in no child.
    VisualTreeBuilder flat("/data", 1000001);
    flat.file(flat.rootID(), "p", 1000000);
    flat.file(flat.rootID(), "q", 1);
    const BubbleScene first(flat.tree(), {400, 400});
    ASSERT_EQ(first.bubbles().size(), 2u);
    EXPECT_EQ(first.bubbles()[1].circle.content,
              (PackedCircle<std::int64_t>::Content{LayoutAggregate{flat.rootID(), 1}}));
    // The value is 0 although the folded file q was added second.
    EXPECT_EQ(first.bubbles()[1].topIndex, 0);
}

TEST(BubbleScene, HitsTheInnermostBubble) {
    VisualTreeBuilder tree("/data", 200);
    const auto a = tree.folder(tree.rootID(), "a", 200);
    const auto a1 = tree.file(a, "a1", 100);
    const auto a2 = tree.file(a, "a2", 100);
    const BubbleScene scene(tree.tree(), {300, 300});
    const auto& parent = bubbleOf(scene, a)->circle;
    const auto& child = bubbleOf(scene, a1)->circle;
    // Two equal children lie side by side, leaving gaps above and below them.
    ASSERT_NEAR(child.center.y, parent.center.y, 1e-9);

    // This point lies inside both a and a1, and the inner one must win.
    EXPECT_EQ(scene.hit({child.center.x, child.center.y}), bubbleOf(scene, a1));
    EXPECT_EQ(scene.hit({bubbleOf(scene, a2)->circle.center.x, parent.center.y}), bubbleOf(scene, a2));
    // Each child's radius is at most half the parent's, so a point 0.9 radii from the centre line
    // is beyond both children but still inside a.
    EXPECT_EQ(scene.hit({parent.center.x, parent.center.y + parent.radius * 0.9}), bubbleOf(scene, a));
    EXPECT_EQ(scene.hit({1, 1}), nullptr);
}

TEST(BubbleScene, NothingForAnEmptyFolderOrArea) {
    VisualTreeBuilder empty("/data", 0);
    // The folder has a child, but with 0 bytes there is no weight to give a circle.
    empty.file(empty.rootID(), "f", 0);
    EXPECT_TRUE(BubbleScene(empty.tree(), {300, 300}).bubbles().empty());
    VisualTreeBuilder tree("/data", 10);
    tree.file(tree.rootID(), "f", 10);
    // An inset of 4 points on each side uses up the width: 8 - 2 * 4 = 0.
    EXPECT_TRUE(BubbleScene(tree.tree(), {8, 300}).bubbles().empty());
    const BubbleScene scene(tree.tree(), {300, 300});
    ASSERT_EQ(scene.bubbles().size(), 1u);
    // The address is compared, so the hit must be the list's own element and not an equal copy.
    EXPECT_EQ(scene.hit({150, 150}), &scene.bubbles()[0]);
}
