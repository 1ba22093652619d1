// The tables' column titles: how the columns share the view's width (every column on
// screen down to the minimums, the filler taking what is left, a dragged column keeping
// its width) and the sort arrow pointing the way the rows run.

#include "Design/FittedColumns.h"
#include "Design/HeaderStyle.h"

#include <QApplication>
#include <QHeaderView>
#include <QImage>
#include <QPainter>
#include <QScrollBar>
#include <QStandardItemModel>
#include <QStyleOptionHeader>
#include <QTableView>
#include <gtest/gtest.h>
#include <numeric>

namespace brevanto {
namespace {

// Name (the filler), then four columns, as the drives table has them.
const std::vector<FittedColumn> columns{
    {160, 220, 0}, {96, 110, 0}, {70, 110, 0}, {90, 230, 0}, {90, 150, 0}};

int sum(const std::vector<int>& widths) {
    return std::accumulate(widths.begin(), widths.end(), 0);
}

TEST(FittedColumns, ColumnsGiveWidthInProportionToTheirRoomAndNeverGoBelowTheirMinimums) {
    struct Case {
        int available;
        std::vector<bool> shown;
        std::vector<int> widths;
    };
    const std::vector<bool> all(columns.size(), true);
    for (const Case& c : std::vector<Case>{
             // Room to spare: the filler takes it.
             {1000, all, {400, 110, 110, 230, 150}},
             // Exactly the preferred widths.
             {820, all, {220, 110, 110, 230, 150}},
             // 100 short of 820 with 314 of room: each gives 100 × its room / 314, and
             // the pixels the rounding left come off the first columns.
             {720, all, {200, 105, 98, 186, 131}},
             // Exactly the minimums, then less: the minimums, and the table scrolls.
             {506, all, {160, 96, 70, 90, 90}},
             {300, all, {160, 96, 70, 90, 90}},
             // A hidden column takes nothing and leaves its width to the others.
             {800, {true, true, false, true, true}, {310, 110, 0, 230, 150}},
         }) {
        SCOPED_TRACE(c.available);
        std::vector<int> widths = fitColumns(columns, c.shown, c.available, 0);
        EXPECT_EQ(widths, c.widths);
        if (c.available >= 506) {
            EXPECT_EQ(sum(widths), c.available);
        }
        for (size_t i = 0; i < columns.size(); ++i) {
            if (c.shown[i]) {
                EXPECT_GE(widths[i], columns[i].minimum) << i;
            }
        }
    }
    // A column being dragged keeps the width it is dragged to; the others give.
    std::vector<FittedColumn> dragged = columns;
    dragged[3].preferred = 300;
    std::vector<int> widths = fitColumns(dragged, all, 820, 0, 3);
    EXPECT_EQ(widths[3], 300);
    EXPECT_EQ(sum(widths), 820);
}

TEST(FittedColumns, AHeaderFollowsItsViewAndTakesADraggedWidthAsPreferred) {
    QStandardItemModel rows(3, static_cast<int>(columns.size()));
    QTableView table;
    table.setModel(&rows);
    table.verticalHeader()->hide();
    table.resize(1000, 300);
    QHeaderView& header = *table.horizontalHeader();
    header.setMinimumSectionSize(20);
    auto* fitted = new FittedColumns(header, columns, 0);
    table.show();
    QApplication::processEvents();
    auto sections = [&] {
        std::vector<int> widths;
        for (int i = 0; i < header.count(); ++i)
            widths.push_back(header.isSectionHidden(i) ? 0 : header.sectionSize(i));
        return widths;
    };
    int wide = header.width();
    EXPECT_EQ(sum(sections()), wide);
    EXPECT_EQ(sections()[1], 110);

    // Narrower than the preferred widths: every column still on screen.
    table.resize(700, 300);
    QApplication::processEvents();
    EXPECT_EQ(sum(sections()), header.width());
    EXPECT_GE(sections()[0], 160);

    // Narrower than the minimums: the minimums, scrolled sideways.
    table.resize(400, 300);
    QApplication::processEvents();
    EXPECT_EQ(sections(), (std::vector<int>{160, 96, 70, 90, 90}));
    EXPECT_GT(table.horizontalScrollBar()->maximum(), 0);

    // Hiding a column gives its width to the filler.
    table.resize(1000, 300);
    QApplication::processEvents();
    int name = sections()[0];
    header.setSectionHidden(2, true);
    QApplication::processEvents();
    EXPECT_EQ(sections()[0], name + 110);
    header.setSectionHidden(2, false);
    QApplication::processEvents();
    EXPECT_EQ(sections()[0], name);

    // A drag: the column keeps it, and the filler gives the room. Below its minimum it
    // stops at the minimum.
    header.resizeSection(1, 150);
    EXPECT_EQ(sections()[1], 150);
    EXPECT_EQ(sections()[0], name - 40);
    EXPECT_EQ(fitted->preferred()[1], 150);
    header.resizeSection(1, 30);
    EXPECT_EQ(sections()[1], 96);
    EXPECT_EQ(sum(sections()), header.width());
}

/// The arrow as `header`'s style draws it for `indicator`.
QImage arrow(QStyle& style, QStyleOptionHeader::SortIndicator indicator) {
    QImage image(16, 16, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QStyleOptionHeader option;
    option.rect = image.rect();
    option.sortIndicator = indicator;
    option.palette = QApplication::palette();
    QPainter painter(&image);
    style.drawPrimitive(QStyle::PE_IndicatorHeaderArrow, &option, &painter);
    return image;
}

TEST(HeaderStyle, TheSortArrowPointsDownWhileTheRowsRunFromTheLargest) {
    QTableView table;
    QHeaderView& header = *table.horizontalHeader();
    HeaderStyle* style = HeaderStyle::install(header, 6);
    EXPECT_EQ(header.style(), style);
    QStyle& plain = *QApplication::style();
    // Qt marks a descending column "SortUp"; the application's style draws that up.
    QImage descending = arrow(*style, QStyleOptionHeader::SortUp);
    QImage ascending = arrow(*style, QStyleOptionHeader::SortDown);
    EXPECT_NE(descending, ascending);
    EXPECT_EQ(descending, arrow(plain, QStyleOptionHeader::SortDown));
    EXPECT_EQ(ascending, arrow(plain, QStyleOptionHeader::SortUp));
    // A downward arrow is widest at its top, an upward one at its bottom.
    auto widths = [](const QImage& image) {
        std::vector<int> rows;
        for (int y = 0; y < image.height(); ++y) {
            int count = 0;
            for (int x = 0; x < image.width(); ++x)
                count += qAlpha(image.pixel(x, y)) > 0;
            if (count > 0)
                rows.push_back(count);
        }
        return rows;
    };
    std::vector<int> down = widths(descending), up = widths(ascending);
    ASSERT_GE(down.size(), 2u);
    ASSERT_GE(up.size(), 2u);
    EXPECT_GT(down.front(), down.back());
    EXPECT_LT(up.front(), up.back());
    EXPECT_EQ(style->pixelMetric(QStyle::PM_HeaderMargin), 6);
}

} // namespace
} // namespace brevanto
