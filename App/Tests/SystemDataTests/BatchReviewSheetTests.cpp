// The batch review sheet offscreen: every offered item ticked when it is shown, the count
// and the review button following the ticks, the hand-off in the order offered, and its
// keys.

#include "Design/EmptyState.h"
#include "Design/WrappedText.h"
#include "SheetFixture.h"
#include "SystemData/BatchReviewSheet.h"

#include <QPushButton>

namespace brevanto {
namespace {

using BatchReviewSheetTest = test::SheetTest;

SystemDataItem offered(std::string id, const char* path, std::optional<std::int64_t> bytes,
                       CleanupDisposition disposition = CleanupDisposition::rebuildable) {
    SystemDataItem item;
    item.title = "Item " + id;
    item.id = std::move(id);
    if (path)
        item.path = RawPath(path);
    item.allocatedBytes = bytes;
    item.disposition = disposition;
    return item;
}

std::vector<std::string> ids(const std::vector<SystemDataItem>& items) {
    std::vector<std::string> out;
    for (const SystemDataItem& item : items)
        out.push_back(item.id);
    return out;
}

TEST_F(BatchReviewSheetTest, NothingEligible) {
    int reviews = 0;
    BatchReviewSheet sheet(*model, {}, [&](std::vector<SystemDataItem>) { ++reviews; });
    sheet.show();
    EXPECT_TRUE(sheet.placeholder()->isVisibleTo(&sheet));
    EXPECT_EQ(sheet.placeholder()->titleText()->text(), QStringLiteral("Nothing eligible"));
    EXPECT_EQ(sheet.countLabel()->text(), QStringLiteral("0 of 0 ticked"));
    EXPECT_EQ(sheet.reviewButton()->text(), QStringLiteral("Review 0 Items\u2026"));
    EXPECT_FALSE(sheet.reviewButton()->isEnabled());
    QTest::keyClick(&sheet, Qt::Key_Return);
    EXPECT_EQ(reviews, 0);
    EXPECT_TRUE(sheet.isVisible()) << "Return with nothing ticked does nothing";
}

// Shown, every item with a path is ticked; the rows name the disposition and the size
// ("size unknown" without one); the button's form follows the count; the hand-off keeps
// the order offered whatever order the ticks came in; Return presses it, the sheet
// stays for the presenter to close.
TEST_F(BatchReviewSheetTest, TicksAndTheHandOff) {
    std::vector<std::vector<std::string>> handed;
    BatchReviewSheet sheet(*model,
                           {offered("a", "/home/tester/.cache/a", 3'000'000),
                            offered("b", "/home/tester/.cache/b", std::nullopt),
                            offered("c", "/home/tester/.cache/c", 1'000, CleanupDisposition::reviewRequired),
                            offered("d", nullptr, 5)},
                           [&](std::vector<SystemDataItem> items) { handed.push_back(ids(items)); });
    sheet.resize(BatchReviewSheet::idealSize);
    sheet.show();
    EXPECT_EQ(sheet.ticked().size(), 3u);
    EXPECT_EQ(sheet.countLabel()->text(), QStringLiteral("3 of 4 ticked"));
    EXPECT_EQ(test::shownRows(*sheet.list()->rows()),
              (QStringList{
                  QStringLiteral("Item a | /home/tester/.cache/a | Usually rebuildable \u00B7 3.00 MB"),
                  QStringLiteral("Item b | /home/tester/.cache/b | Usually rebuildable \u00B7 size unknown"),
                  QStringLiteral("Item c | /home/tester/.cache/c | Review required \u00B7 1.00 KB"),
                  QStringLiteral("Item d |  | Usually rebuildable \u00B7 5 bytes"),
              }));
    EXPECT_EQ(sheet.list()->rows()->index(3).data(Qt::CheckStateRole), QVariant(Qt::Unchecked))
        << "an item without a path shows off";
    test::picture(sheet, QStringLiteral("batch-review"));

    // Unticking by the row (a click, Space) and ticking in another order.
    sheet.list()->activate(sheet.list()->rows()->index(0));
    sheet.list()->setCurrentIndex(sheet.list()->rows()->index(2));
    QTest::keyClick(sheet.list(), Qt::Key_Space);
    EXPECT_EQ(sheet.countLabel()->text(), QStringLiteral("1 of 4 ticked"));
    EXPECT_EQ(sheet.reviewButton()->text(), QStringLiteral("Review 1 Item\u2026"));
    sheet.list()->activate(sheet.list()->rows()->index(3));
    EXPECT_EQ(sheet.ticked().size(), 1u) << "an item without a path changes nothing";
    sheet.list()->activate(sheet.list()->rows()->index(0));
    EXPECT_EQ(sheet.reviewButton()->text(), QStringLiteral("Review 2 Items\u2026"));
    EXPECT_EQ(sheet.list()->rows()->index(0).data(Qt::CheckStateRole), QVariant(Qt::Checked));

    sheet.cancelButton()->setFocus();
    QTest::keyClick(sheet.cancelButton(), Qt::Key_Return);
    ASSERT_EQ(handed.size(), 1u) << "Return is the review button, whichever has the keyboard";
    EXPECT_EQ(handed.front(), (std::vector<std::string>{"a", "b"}));
    EXPECT_TRUE(sheet.isVisible());

    // Unticking everything disables the button; Return then does nothing.
    sheet.list()->activate(sheet.list()->rows()->index(0));
    sheet.list()->activate(sheet.list()->rows()->index(1));
    EXPECT_FALSE(sheet.reviewButton()->isEnabled());
    QTest::keyClick(&sheet, Qt::Key_Return);
    EXPECT_EQ(handed.size(), 1u);

    // Shown again, every item is ticked again.
    sheet.hide();
    sheet.show();
    EXPECT_EQ(sheet.countLabel()->text(), QStringLiteral("3 of 4 ticked"));
    sheet.reviewButton()->click();
    EXPECT_EQ(handed.back(), (std::vector<std::string>{"a", "b", "c"}));

    // Escape is "Cancel": the sheet closes without a hand-off.
    QTest::keyClick(&sheet, Qt::Key_Escape);
    EXPECT_FALSE(sheet.isVisible());
    EXPECT_EQ(handed.size(), 2u);
}

TEST_F(BatchReviewSheetTest, SizesFollowTheUnitStyle) {
    BatchReviewSheet sheet(*model, {offered("a", "/home/tester/a", 2'048)}, {});
    sheet.show();
    model->setUnitStyle(ByteUnitStyle::binary);
    EXPECT_EQ(test::shownRows(*sheet.list()->rows()),
              QStringList{QStringLiteral("Item a | /home/tester/a | Usually rebuildable \u00B7 2.00 KiB")});
}

} // namespace
} // namespace brevanto
