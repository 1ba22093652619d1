// The mind-map scene on hand-built visual trees: the root item, folded nodes with short
// titles and their parent's identifier, top indices and the hit test of small markers.

#include "VisualTreeBuilder.h"
#include "Visualization/MindMapScene.h"

#include <cmath>
#include <gtest/gtest.h>

using namespace brevanto;

using Content = RadialTreeNode<std::int64_t>::Content;

TEST(MindMapScene, TheRootComesFirstWithItsFile) {
    VisualTreeBuilder tree("/home/me", 100);
    const MindMapScene scene(tree.tree(), {400, 300});
    ASSERT_EQ(scene.items().size(), 1u);
    const auto& root = scene.items()[0];
    EXPECT_EQ(root.node.content, (Content{LayoutRoot{tree.rootID()}}));
    ASSERT_TRUE(root.file);
    EXPECT_EQ(root.file->id, tree.rootID());
    EXPECT_EQ(root.title, QStringLiteral("/home/me"));
    EXPECT_EQ(root.topIndex, 0);
    EXPECT_TRUE(MindMapScene(tree.tree(), {120, 300}).items().empty()); // no room after the insets
}

TEST(MindMapScene, FoldsPastTwelveChildrenWithAShortGroupedTitle) {
    EnglishLocale english;
    struct Case {
        int equal; // children of 1,000 bytes each
        int tiny;  // children of 1 byte each
        std::int64_t folded;
        QString title;
    };
    const Case cases[] = {
        {13, 0, 1, QStringLiteral("1 smaller")}, // the 13th child folds whatever its size
        {12, 1234, 1234, QStringLiteral("1,234 smaller")},
    };
    for (const Case& c : cases) {
        VisualTreeBuilder tree("/data", 0);
        std::int64_t total = 0;
        for (int i = 0; i < c.equal; ++i)
            total += 1000, tree.file(tree.rootID(), "e" + std::to_string(i), 1000);
        for (int i = 0; i < c.tiny; ++i)
            total += 1, tree.file(tree.rootID(), "t" + std::to_string(i), 1);
        tree.tree().root.measurement.allocatedBytes = total;
        const MindMapScene scene(tree.tree(), {800, 600});

        ASSERT_EQ(scene.items().size(), 14u) << c.title.toStdString();
        const auto& folded = scene.items().back();
        EXPECT_FALSE(folded.file);
        EXPECT_EQ(folded.title, c.title);
        EXPECT_EQ(folded.node.content, (Content{LayoutAggregate{tree.rootID(), c.folded}}));
        // First-level nodes, the folded one included, are numbered as they come.
        for (std::size_t i = 1; i < scene.items().size(); ++i)
            EXPECT_EQ(scene.items()[i].topIndex, static_cast<int>(i - 1));
    }
}

TEST(MindMapScene, DeeperItemsTakeTheirFirstLevelNodesIndex) {
    VisualTreeBuilder tree("/data", 300);
    tree.file(tree.rootID(), "a", 200);
    const auto b = tree.folder(tree.rootID(), "b", 100);
    const auto b1 = tree.folder(b, "b1", 100);
    const auto b11 = tree.file(b1, "b11", 100);
    const MindMapScene scene(tree.tree(), {800, 600});
    ASSERT_EQ(scene.items().size(), 5u);
    const std::int64_t ids[] = {b, b1, b11};
    for (std::size_t i = 0; i < 3; ++i) {
        const auto& item = scene.items()[i + 2];
        EXPECT_EQ(item.node.content, (Content{LayoutItem{ids[i]}}));
        EXPECT_EQ(item.file->id, ids[i]);
        EXPECT_EQ(item.topIndex, 1);
        EXPECT_EQ(item.node.parentIndex, i == 0 ? 0 : static_cast<std::int64_t>(i + 1));
    }
}

TEST(MindMapScene, SmallMarkersAreHitWithinEightPoints) {
    VisualTreeBuilder tree("/data", 1000);
    tree.file(tree.rootID(), "big", 990);
    const auto small = tree.file(tree.rootID(), "small", 10); // 1 %: over 0.05 radians
    const MindMapScene scene(tree.tree(), {800, 600});
    ASSERT_EQ(scene.items().size(), 3u);
    const auto& marker = scene.items()[2];
    ASSERT_EQ(marker.file->id, small);
    ASSERT_EQ(marker.node.radius, 3);

    // Straight out from the centre, where nothing else lies.
    const double angle = marker.node.angle;
    const auto away = [&](double distance) {
        return QPointF(marker.node.position.x + distance * std::sin(angle),
                       marker.node.position.y - distance * std::cos(angle));
    };
    EXPECT_EQ(scene.hit(away(0)), 2u);
    EXPECT_EQ(scene.hit(away(7.9)), 2u);
    EXPECT_EQ(scene.hit(away(8.1)), std::nullopt);
    EXPECT_EQ(scene.hit({400, 300}), 0u); // the root's marker
}
