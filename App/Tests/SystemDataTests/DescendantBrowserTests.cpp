// The browser of indexed descendants offscreen, over the page model and a fake index:
// the placeholder when the folder is not in the scan on screen, pages of 200 with "Show
// more items" while more exist, folders that open in place from the model's pages, and
// a new report that leaves no folder with more.

#include "Design/ElidedLine.h"
#include "Design/EmptyState.h"
#include "Design/WrappedText.h"
#include "SheetFixture.h"
#include "SystemData/DescendantBrowser.h"

#include <QPushButton>
#include <QTreeView>

namespace brevanto {
namespace {

struct DescendantBrowserTest : test::SheetTest {
    DescendantBrowserTest() { model->setIndex(index); }

    static SystemDataItem folder() {
        SystemDataItem item;
        item.id = "loc:/home/tester/.cache";
        item.title = "Caches";
        item.category = SystemDataCategory::caches;
        item.path = RawPath("/home/tester/.cache");
        item.nodeID = 10;
        item.hasChildren = true;
        return item;
    }

    static FileNode node(std::int64_t id, NodeKind kind = NodeKind::file, std::int64_t descendants = 0) {
        return FileNode(1, id, 10, "child-" + std::to_string(id), kind, {},
                        StorageMeasurement{.logicalBytes = 100,
                                           .allocatedBytes = 4096 * (1000 - id),
                                           .descendantCount = descendants,
                                           .fileCount = 1},
                        {}, 1, Date::fromSecondsSince1970(1000), std::nullopt, 1);
    }
    static StorageIndexInterface::NodeList page(std::int64_t first, std::int64_t count) {
        StorageIndexInterface::NodeList nodes;
        for (std::int64_t id = first; id < first + count; ++id)
            nodes.push_back(node(id));
        return nodes;
    }

    /// The rows under `parent` as shown: titles, and the rows after them by their text
    /// ("Show more items", "No indexed descendants.", "…" while loading).
    static QStringList rows(const DescendantModel& entries, const QModelIndex& parent = {}) {
        QStringList texts;
        for (int row = 0; row < entries.rowCount(parent); ++row) {
            QModelIndex index = entries.index(row, 0, parent);
            texts << (entries.kind(index) == DescendantModel::RowKind::loading ? QStringLiteral("\u2026")
                                                                               : index.data().toString());
        }
        return texts;
    }

    std::unique_ptr<DescendantBrowser> browser(SystemDataItem item = folder()) {
        auto sheet = std::make_unique<DescendantBrowser>(*model, *systemData, std::move(item));
        sheet->show();
        return sheet;
    }
    static bool settled(const DescendantModel& entries, const QModelIndex& parent = {}) {
        for (int row = 0; row < entries.rowCount(parent); ++row)
            if (entries.kind(entries.index(row, 0, parent)) == DescendantModel::RowKind::loading)
                return false;
        return true;
    }
};

// Not in the scan on screen: no basis scan, no index open, or an item without a node.
TEST_F(DescendantBrowserTest, NotInTheCurrentScan) {
    auto before = browser();
    EXPECT_TRUE(before->placeholder()->isVisibleTo(before.get())) << "no basis scan";
    EXPECT_EQ(before->placeholder()->titleText()->text(), QStringLiteral("Not in the current scan"));
    EXPECT_EQ(before->tree(), nullptr);
    EXPECT_EQ(before->titleText()->text(), QStringLiteral("Caches"));
    EXPECT_EQ(before->pathText()->toolTip(), QStringLiteral("/home/tester/.cache"));

    publish({});
    EXPECT_TRUE(before->tree() && before->tree()->isVisibleTo(before.get())) << "the basis came";
    SystemDataItem withoutNode = folder();
    withoutNode.nodeID.reset();
    auto noNode = browser(withoutNode);
    EXPECT_TRUE(noNode->placeholder()->isVisibleTo(noNode.get()));
    model->setIndex(nullptr);
    auto noIndex = browser();
    EXPECT_TRUE(noIndex->placeholder()->isVisibleTo(noIndex.get()));
    test::picture(*noIndex, QStringLiteral("descendants-not-in-scan"));
}

// A folder of exactly 200 shows them all and no "Show more items"; of none, the text.
TEST_F(DescendantBrowserTest, AFullFirstPageAndAnEmptyFolder) {
    publish({});
    index->childrenCall.answer = page(1, 200);
    auto sheet = browser();
    ASSERT_TRUE(sheet->entries());
    EXPECT_TRUE(QTest::qWaitFor([&] { return settled(*sheet->entries()); }, 30'000));
    QStringList shown = rows(*sheet->entries());
    EXPECT_EQ(shown.size(), 200);
    EXPECT_FALSE(shown.contains(QStringLiteral("Show more items")));

    SystemDataItem empty = folder();
    empty.id = "loc:/home/tester/empty";
    index->childrenCall.answer = StorageIndexInterface::NodeList{};
    auto none = browser(empty);
    EXPECT_TRUE(QTest::qWaitFor([&] { return settled(*none->entries()); }, 30'000));
    EXPECT_EQ(rows(*none->entries()), QStringList{QStringLiteral("No indexed descendants.")});
    SystemDataItem pathless = folder();
    pathless.id = "loc:pathless";
    pathless.path.reset();
    auto withoutPath = browser(pathless);
    EXPECT_TRUE(QTest::qWaitFor([&] { return settled(*withoutPath->entries()); }, 30'000));
    EXPECT_EQ(rows(*withoutPath->entries()), QStringList{QStringLiteral("No indexed descendants.")});
}

// 201 children: 200 and "Show more items"; pressing it twice quickly adds the one more
// page once and the row goes; a new report leaves no "Show more items" anywhere.
TEST_F(DescendantBrowserTest, ShowMoreItems) {
    publish({});
    index->childrenCall.answer = page(1, 201);
    auto sheet = browser();
    DescendantModel& entries = *sheet->entries();
    EXPECT_TRUE(QTest::qWaitFor([&] { return settled(entries); }, 30'000));
    QStringList shown = rows(entries);
    ASSERT_EQ(shown.size(), 201);
    EXPECT_EQ(shown.back(), QStringLiteral("Show more items"));
    EXPECT_EQ(shown.front(), QStringLiteral("child-1"));
    EXPECT_EQ(entries.index(0, 0).data(DescendantModel::SizeRole).toString(), QStringLiteral("4.09 MB"));
    EXPECT_EQ(entries.index(0, 0).data(DescendantModel::SymbolRole).toString(), QStringLiteral("doc"));
    test::picture(*sheet, QStringLiteral("descendants"));

    index->childrenCall.answer = StorageIndexInterface::NodeList{node(201)};
    index->childrenCall.holds = true;
    const QModelIndex more = entries.index(200, 0);
    sheet->tree()->setCurrentIndex(more);
    QTest::keyClick(sheet->tree(), Qt::Key_Return);
    entries.activate(entries.index(200, 0));
    EXPECT_EQ(index->childrenCall.calls, 3) << "each press asks the model";
    index->childrenCall.release();
    index->childrenCall.holds = false;
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return rows(entries).size() == 201 && rows(entries).back() == "child-201"; }, 30'000))
        << rows(entries).join(QLatin1Char(',')).toStdString();
    QCoreApplication::processEvents();
    EXPECT_EQ(rows(entries).size(), 201) << "one page added, and the button gone";

    // Model pages stay; a new report empties the set of folders with more.
    index->childrenCall.answer = page(1, 201);
    SystemDataItem other = folder();
    other.id = "loc:/home/tester/other";
    auto second = browser(other);
    EXPECT_TRUE(QTest::qWaitFor([&] { return settled(*second->entries()); }, 30'000));
    ASSERT_EQ(rows(*second->entries()).back(), QStringLiteral("Show more items"));
    SystemDataReport newer;
    newer.problems = {"a report of its own"};
    publish(newer);
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return !rows(*second->entries()).contains(QStringLiteral("Show more items")); }, 30'000));
    EXPECT_FALSE(rows(entries).contains(QStringLiteral("Show more items")));
}

// A folder opens in place: its first page is read once; closed and opened again, the
// model's pages come back without a new read. An empty directory does not open; the
// sizes follow the unit style.
TEST_F(DescendantBrowserTest, FoldersOpenInPlace) {
    publish({});
    index->childrenCall.answer = StorageIndexInterface::NodeList{node(1, NodeKind::directory, 3),
                                                                 node(2, NodeKind::directory, 0), node(3)};
    auto sheet = browser();
    DescendantModel& entries = *sheet->entries();
    EXPECT_TRUE(QTest::qWaitFor([&] { return settled(entries); }, 30'000));
    ASSERT_EQ(rows(entries), (QStringList{"child-1", "child-2", "child-3"}));
    const QModelIndex full = entries.index(0, 0);
    EXPECT_EQ(full.data(DescendantModel::SymbolRole).toString(), QStringLiteral("folder"));
    EXPECT_TRUE(entries.hasChildren(full));
    EXPECT_EQ(entries.index(1, 0).data(DescendantModel::SymbolRole).toString(), QStringLiteral("doc"));
    EXPECT_FALSE(entries.hasChildren(entries.index(1, 0))) << "an empty directory";
    EXPECT_FALSE(entries.hasChildren(entries.index(2, 0)));

    index->childrenCall.answer = StorageIndexInterface::NodeList{node(4), node(5)};
    const int reads = index->childrenCall.calls;
    sheet->tree()->expand(full);
    EXPECT_TRUE(QTest::qWaitFor([&] { return rows(entries, entries.index(0, 0)).size() == 2; }, 30'000));
    EXPECT_EQ(rows(entries, entries.index(0, 0)), (QStringList{"child-4", "child-5"}));
    EXPECT_EQ(index->childrenCall.calls, reads + 1);
    sheet->tree()->collapse(entries.index(0, 0));
    EXPECT_EQ(entries.rowCount(entries.index(0, 0)), 0) << "a closed folder holds no entries";
    sheet->tree()->expand(entries.index(0, 0));
    EXPECT_TRUE(QTest::qWaitFor([&] { return rows(entries, entries.index(0, 0)).size() == 2; }, 30'000));
    EXPECT_EQ(index->childrenCall.calls, reads + 1) << "the model's pages, not a new read";

    model->setUnitStyle(ByteUnitStyle::binary);
    EXPECT_EQ(entries.index(0, 0).data(DescendantModel::SizeRole).toString(),
              QString::fromStdString(ByteFormatting::string(4096 * 999, ByteUnitStyle::binary)));
    QTest::keyClick(sheet.get(), Qt::Key_Return);
    EXPECT_FALSE(sheet->isVisible()) << "Return is \"Done\"";
}

} // namespace
} // namespace brevanto
