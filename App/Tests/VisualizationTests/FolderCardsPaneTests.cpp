/*
 * Checks the folder cards from the inside out: first the pure functions for share, denominator,
 * card contents, card width and look, then a live pane over a fake host. The fixture sends mouse
 * events straight to the list's viewport, and the tests compare the pane's cards and surfaces with
 * what the host recorded. Clicks are held back until delivered by hand, so no test waits for a
 * double-click interval.
 */
#include "Design/SizeBar.h"
#include "Design/Theme.h"
#include "FakeDesktopSettings.h"
#include "FakePaneHost.h"
#include "Pictures.h"
#include "TestSupport/EnglishTexts.h"
#include "VisualTreeBuilder.h"
#include "Visualization/ColorByPicker.h"
#include "Visualization/FolderCardSurface.h"
#include "Visualization/FolderCardsPane.h"

#include <QAbstractButton>
#include <QApplication>
#include <QContextMenuEvent>
#include <QItemSelectionModel>
#include <QListView>
#include <QMouseEvent>
#include <QTest>
#include <gtest/gtest.h>

namespace brevanto {
namespace {

using test::FakePaneHost;

// Leaving out the logical size passes nullopt on, so a test that measures by the logical metric
// gives both sizes.
FileNode node(std::int64_t id, std::string name, NodeKind kind, std::int64_t allocated,
              std::optional<std::int64_t> logical = std::nullopt) {
    return VisualTreeBuilder::node(id, 1, std::move(name), kind, allocated, logical, std::nullopt);
}

TEST(FolderCardsShare, WritesTheShareOfTheFolder) {
    test::EnglishTexts english;
    struct Case {
        double share;
        const char* text;
    };
    // Over a folder of 10,000,000 bytes, so each share is an exact byte count.
    constexpr std::int64_t total = 10'000'000;
    // Below a tenth one decimal is kept, from a tenth on none: 999,000 bytes read "10.0%" and
    // 1,000,000 read "10%". 9,000 bytes are 0.09%, under the smallest share written out.
    for (const Case& c : {Case{0, "0%"}, Case{0.0009, "< 0.1%"}, Case{0.0523, "5.2%"}, Case{0.0999, "10.0%"},
                          Case{0.1, "10%"}, Case{1.5, "150%"}}) {
        // Rounded, not cut, because a product such as 0.0523 * 10,000,000 may land a hair under
        // 523,000 in floating point and lose a byte.
        const auto bytes = static_cast<std::int64_t>(std::llround(c.share * total));
        EXPECT_EQ(FolderCardsPane::share(bytes, total), QString::fromUtf8(c.text)) << c.share;
    }
    // A sliver of one byte above nothing is not "0%".
    EXPECT_EQ(FolderCardsPane::share(1, total), "< 0.1%");
}

// The last node of the trail is the current folder: with root and Photos the result is 4000, not
// the root's 9000. An empty trail or an empty folder gives 1, which keeps the division for a share
// defined.
TEST(FolderCardsShare, TheDenominatorIsTheCurrentFolderByTheMetricAndNeverBelowOne) {
    EXPECT_EQ(FolderCardsPane::denominator({}, SizeMetric::allocated), 1);
    const FileNode empty = node(1, "empty", NodeKind::directory, 0);
    EXPECT_EQ(FolderCardsPane::denominator({empty}, SizeMetric::allocated), 1);
    const FileNode root = node(1, "/data", NodeKind::directory, 9000);
    const FileNode folder = node(2, "Photos", NodeKind::directory, 4000, 3000);
    EXPECT_EQ(FolderCardsPane::denominator({root, folder}, SizeMetric::allocated), 4000);
    EXPECT_EQ(FolderCardsPane::denominator({root, folder}, SizeMetric::logical), 3000);
}

TEST(FolderCardsCard, ShowsWhatTheNodeIs) {
    test::EnglishTexts english;
    FileNode folder = node(2, "Photos", NodeKind::directory, 523'000);
    folder.measurement.descendantCount = 1204;
    // This flag is what puts the "at least" sign before the size below.
    folder.flags = NodeFlags::incomplete;
    FolderCardsPane::Card card = FolderCardsPane::card(folder, ExploreColor::series(0), 10'000'000,
                                                       SizeMetric::allocated, ByteUnitStyle::decimal);
    EXPECT_EQ(card.symbol, "folder.fill");
    EXPECT_EQ(card.share, "5.2%");
    EXPECT_EQ(card.size, QStringLiteral("\u2265 523 KB"));
    ASSERT_TRUE(card.itemCount);
    EXPECT_EQ(*card.itemCount, "1,204 items");
    folder.measurement.descendantCount = 1;
    EXPECT_EQ(*FolderCardsPane::card(folder, ExploreColor::series(0), 10'000'000, SizeMetric::allocated,
                                     ByteUnitStyle::decimal)
                   .itemCount,
              "1 item");
    // 523,000 of 10,000,000, unrounded: the bar uses this fraction while the text shows 5.2%.
    EXPECT_DOUBLE_EQ(card.fraction, 0.0523);
    EXPECT_EQ(card.toolTip, "Double-click to open");
    // A folder a stopped scan never reached was not measured: no size, no count.
    folder.measurement.descendantCount = 0;
    // The node is the same in both passes, still incomplete and now with no descendants. Only the
    // stopped argument decides: while it is false the partial size and a count are shown, when
    // true neither is.
    for (bool stopped : {false, true}) {
        FolderCardsPane::Card unreached =
            FolderCardsPane::card(folder, ExploreColor::series(0), 10'000'000, SizeMetric::allocated,
                                  ByteUnitStyle::decimal, stopped);
        EXPECT_EQ(unreached.size, stopped ? QStringLiteral("Not measured") : QStringLiteral("\u2265 523 KB"));
        EXPECT_EQ(unreached.itemCount.has_value(), !stopped);
    }

    struct Case {
        NodeKind kind;
        const char* name;
    };
    for (const Case& c :
         {Case{NodeKind::file, "file"}, Case{NodeKind::symlink, "link"}, Case{NodeKind::other, "other"}}) {
        FolderCardsPane::Card item =
            FolderCardsPane::card(node(3, "x", c.kind, 0), ExploreColor::other(), 1000, SizeMetric::allocated,
                                  ByteUnitStyle::decimal);
        EXPECT_EQ(item.symbol, "doc.fill") << c.name;
        EXPECT_FALSE(item.itemCount) << c.name;
        EXPECT_EQ(item.toolTip, "Double-click to show in the file manager") << c.name;
        EXPECT_EQ(item.share, "0%") << c.name;
        // A zero fraction yields no width at all rather than a width of 0, so callers have to test
        // the result before using it.
        EXPECT_FALSE(SizeBar::fillWidth(200, 4, item.fraction)) << c.name; // the track alone
    }

    // An item larger than the folder reads above 100 % and fills its bar.
    FolderCardsPane::Card larger =
        FolderCardsPane::card(node(4, "big", NodeKind::file, 1500, 1000), ExploreColor::other(), 1000,
                              SizeMetric::allocated, ByteUnitStyle::decimal);
    EXPECT_EQ(larger.share, "150%");
    // A fraction of 1.5 would be 300 wide; the fill stops at the 200 of the track.
    EXPECT_EQ(SizeBar::fillWidth(200, 4, larger.fraction), 200);
    // The logical metric measures the size, the share and the bar.
    FolderCardsPane::Card logical =
        FolderCardsPane::card(node(4, "big", NodeKind::file, 1500, 1000), ExploreColor::other(), 1000,
                              SizeMetric::logical, ByteUnitStyle::decimal);
    EXPECT_EQ(logical.share, "100%");
    EXPECT_EQ(logical.size, "1.00 KB");
}

// Each column takes its card plus a 12 gap, after one leading gap, so the column count is (width -
// 12) / 202 rounded down, at least one. Width 416 gives exactly two columns of 190. At 617 there
// is still room for only two, 290.5 each, cut to 280; one more pixel would make three of 190.
// Width 150 leaves 126 and is raised to 190.
TEST(FolderCardsGrid, ColumnsOfAtLeast190SharingTheWidthUpTo280) {
    struct Case {
        double width;
        double card;
    };
    // Width 900: four columns, (900 - 12) / 4 - 12 = 210 each; one column of 276 in 300;
    // never below 190, even where it does not fit.
    for (const Case& c : {Case{900, 210}, Case{12 + 2 * 202, 190}, Case{300, 276}, Case{150, 190},
                          Case{610, 280}, Case{12 + 3 * 202 - 1, 280}}) {
        EXPECT_DOUBLE_EQ(FolderCardsPane::cardWidth(c.width), c.card) << c.width;
    }
}

TEST(FolderCardSurfaceLook, SelectedBeatsHoveredBeatsRest) {
    using Look = FolderCardSurface::Look;
    struct Case {
        double selected, hovered;
        Look look;
    };
    for (bool dark : {false, true}) {
        test::DesktopScope desktop;
        dark ? desktop.dark() : desktop.light();
        // The expected colours are built after the appearance is switched, so they are read under
        // the same appearance as the look they are compared with.
        for (const Case& c : {
                 Case{0, 0, {Theme::card.color(), Theme::hairline.color(), 1}},
                 Case{0, 1, {Theme::card.color(), Theme::accent.color(0.55), 1}},
                 Case{1, 0, {Theme::wash.color(), Theme::accent.color(), 2}},
                 Case{1, 1, {Theme::wash.color(), Theme::accent.color(), 2}},
             }) {
            EXPECT_EQ(FolderCardSurface::look(c.selected, c.hovered), c.look)
                << c.selected << " " << c.hovered << (dark ? " dark" : " light");
        }
    }
}

// Shows a pane over a 10,000 byte folder with three rows, which makes the shares easy to check:
// 60%, 30% and 0.05%. Ids are 2, 3 and 4 for rows 0, 1 and 2; tests address the view by row but
// surfaces and host logs by id.
struct CardsFixture : ::testing::Test {
    CardsFixture() {
        folder = node(1, "/data", NodeKind::directory, 10'000);
        rows = {node(2, "Photos", NodeKind::directory, 6000), node(3, "notes.txt", NodeKind::file, 3000),
                node(4, "tiny", NodeKind::file, 5)};
        host.setTrail({folder});
        host.setRows(rows);
        // The view needs a size and a pass through the event loop before visualRect gives the
        // rectangles that centreOf relies on.
        pane.resize(900, 600);
        pane.show();
        QCoreApplication::processEvents();
    }

    // The point is in viewport coordinates, as the event helpers expect.
    QPoint centreOf(int row) const {
        return pane.view()->visualRect(pane.view()->model()->index(row, 0)).center();
    }
    // Delivered synchronously, so a test can check the result on the next line. A release reports
    // no button as still held, matching what Qt sends for a real one.
    void send(QEvent::Type type, QPoint point) {
        QMouseEvent event(type, QPointF(point), QPointF(pane.view()->viewport()->mapToGlobal(point)),
                          Qt::LeftButton, type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton,
                          Qt::NoModifier);
        QApplication::sendEvent(pane.view()->viewport(), &event);
    }
    void click(QPoint point) {
        send(QEvent::MouseButtonPress, point);
        send(QEvent::MouseButtonRelease, point);
    }
    // A move with no button down, so it counts as hovering and not as a drag. The real pointer is
    // not moved.
    void hover(QPoint point) {
        QMouseEvent event(QEvent::MouseMove, QPointF(point),
                          QPointF(pane.view()->viewport()->mapToGlobal(point)), Qt::NoButton, Qt::NoButton,
                          Qt::NoModifier);
        QApplication::sendEvent(pane.view()->viewport(), &event);
    }

    test::EnglishTexts english;
    test::DesktopScope desktop;
    // Declared before the pane, which is built from a reference to it; members are destroyed in
    // reverse, so the pane goes first.
    FakePaneHost host;
    FolderCardsPane pane{host};
    FileNode folder;
    std::vector<FileNode> rows;
};

TEST_F(CardsFixture, OneCardPerRowUpTo400InTheRowsOrder) {
    EXPECT_EQ(pane.objectName(), "explorer.cards");
    ASSERT_EQ(pane.cards().size(), 3u);
    EXPECT_EQ(pane.view()->model()->rowCount(), 3);
    EXPECT_EQ(pane.cards()[0].node.id, 2);
    EXPECT_EQ(pane.cards()[0].share, "60%");
    EXPECT_EQ(pane.cards()[2].share, "< 0.1%");

    std::vector<FileNode> many;
    // One row past the limit: ids run from 100 to 500, and the last card kept is 499.
    for (int i = 0; i < 401; ++i)
        many.push_back(node(100 + i, "f" + std::to_string(i), NodeKind::file, 10));
    host.setRows(many);
    ASSERT_EQ(pane.cards().size(), 400u);
    EXPECT_EQ(pane.view()->model()->rowCount(), 400);
    EXPECT_EQ(pane.cards().back().node.id, 100 + 399);

    host.setRows({});
    EXPECT_TRUE(pane.cards().empty());
    EXPECT_TRUE(pane.picker()->isVisible()); // the bar stays, with an empty grid
}

// Ten rows cover both sides of the limit: positions 0 to 7 take the series colours, 8 and 9 share
// the colour for the rest.
TEST_F(CardsFixture, ByFolderEachCardTakesTheColourOfItsPositionAndTheNinthIsOther) {
    std::vector<FileNode> many;
    for (int i = 0; i < 10; ++i)
        many.push_back(node(100 + i, "d" + std::to_string(i), NodeKind::directory, 10));
    host.setRows(many);
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(pane.cards()[static_cast<size_t>(i)].color, ExploreColor::series(i)) << i;
    EXPECT_EQ(pane.cards()[8].color, ExploreColor::other());
    EXPECT_EQ(pane.cards()[9].color, ExploreColor::other());

    // Choosing another colouring recolours every card; the host is asked for nothing new.
    pane.picker()->segment(ColorBy::type)->click();
    EXPECT_EQ(pane.colorBy(), ColorBy::type);
    for (const FolderCardsPane::Card& card : pane.cards())
        EXPECT_EQ(card.color, ExploreColor::other()); // folders by type
}

TEST_F(CardsFixture, WhileSearchingTheSharesAreStillOfTheCurrentFolder) {
    host.setRows({node(9, "found.iso", NodeKind::file, 15'000)});
    EXPECT_EQ(pane.cards()[0].share, "150%");
    // Only the trail changes here, so the pane has to recompute its shares on figuresChanged
    // without new rows. The denominator falls to 1, and 15,000 / 1 is 1,500,000%.
    host.setTrail({});
    EXPECT_EQ(pane.cards()[0].share, "1,500,000%"); // no folder open: shares of 1 byte
}

TEST_F(CardsFixture, ACardsTooltipSaysWhatADoubleClickDoesAndOneElementReadsTheCard) {
    auto* model = pane.view()->model();
    EXPECT_EQ(model->data(model->index(0, 0), Qt::ToolTipRole).toString(), "Double-click to open");
    EXPECT_EQ(model->data(model->index(1, 0), Qt::ToolTipRole).toString(),
              "Double-click to show in the file manager");
    // The spoken text joins name, size, share and count. The fixture's folder has no descendants
    // set, hence "0 items"; a file has no count and its text ends at the share.
    EXPECT_EQ(model->data(model->index(0, 0), Qt::AccessibleTextRole).toString(),
              "Photos, 6.00 KB, 60%, 0 items");
    EXPECT_EQ(model->data(model->index(1, 0), Qt::AccessibleTextRole).toString(), "notes.txt, 3.00 KB, 30%");
}

TEST_F(CardsFixture, AClickSelectsTheCardAndADoubleClickOnlyActivates) {
    click(centreOf(1));
    EXPECT_TRUE(pane.clickPending());
    EXPECT_EQ(host.selectionWrites, 0); // it waits to see whether a second click follows
    // Ends the wait by hand, so the test does not depend on the desktop's double-click interval.
    pane.deliverPendingClick();
    EXPECT_EQ(host.selection(), (std::set<std::int64_t>{3}));
    EXPECT_TRUE(pane.surface(3)->selected());
    EXPECT_FALSE(pane.surface(2)->selected());
    // Assistive technologies see the selected card as selected.
    EXPECT_EQ(pane.view()->selectionModel()->selectedIndexes(),
              QModelIndexList{pane.view()->model()->index(1, 0)});

    // The full sequence Qt sends for a double click: press, release, double click, release. The
    // first release leaves a click pending, and the double click must drop it, or card 2 would
    // replace the selection made above.
    click(centreOf(0));
    send(QEvent::MouseButtonDblClick, centreOf(0));
    send(QEvent::MouseButtonRelease, centreOf(0));
    EXPECT_FALSE(pane.clickPending());
    EXPECT_EQ(host.activated, (std::vector<std::int64_t>{2}));
    EXPECT_EQ(host.selection(), (std::set<std::int64_t>{3}));

    // A click between the cards selects nothing.
    click(QPoint(2, 2));
    EXPECT_FALSE(pane.clickPending());
}

TEST_F(CardsFixture, ASecondaryClickOffersTheMenuForThatCardAloneAndKeepsTheSelection) {
    host.setSelection({2});
    // Taken after the set-up write, which is counted too, so that only writes caused by the menu
    // would show.
    const int writes = host.selectionWrites;
    const QPoint at = centreOf(1);
    QContextMenuEvent event(QContextMenuEvent::Mouse, at, pane.view()->viewport()->mapToGlobal(at));
    // Returns only if the pane opens the menu without blocking; a menu run in its own loop would
    // hold the test here.
    QApplication::sendEvent(pane.view()->viewport(), &event);
    ASSERT_EQ(host.menus.size(), 1u);
    EXPECT_EQ(host.menus[0], (std::vector<std::int64_t>{3}));
    EXPECT_NE(pane.lastMenu(), nullptr);
    EXPECT_EQ(host.selectionWrites, writes);
    EXPECT_EQ(host.selection(), (std::set<std::int64_t>{2}));
    pane.lastMenu()->close();
}

// Surfaces are matched by node id, so new rows with the same ids keep the same objects and
// whatever hover or selection state they hold. An id that leaves the rows has no surface, and the
// lookup gives null.
TEST_F(CardsFixture, ReloadingTheSameRowsKeepsEachCardsSurface) {
    FolderCardSurface* surface = pane.surface(2);
    host.setRows(rows);
    EXPECT_EQ(pane.surface(2), surface);
    host.setRows({rows[1]});
    EXPECT_EQ(pane.surface(2), nullptr);
}

TEST_F(CardsFixture, HoverAndSelectionEaseAndSwitchAtOnceUnderReducedMotion) {
    using Look = FolderCardSurface::Look;
    const Look rest = FolderCardSurface::look(0, 0);
    // With motion allowed a change starts from where the card was.
    hover(centreOf(0));
    // The hovered state flips at once, while the look lags behind. Nothing runs the event loop
    // between the move and the next check, so the easing has had no time to advance.
    ASSERT_TRUE(pane.surface(2)->hovered());
    EXPECT_EQ(pane.surface(2)->look(), rest);
    host.setSelection({3});
    EXPECT_EQ(pane.surface(3)->look(), rest);

    desktop.reduceMotion(true); // a running change lands at its end
    EXPECT_EQ(pane.surface(2)->look(), FolderCardSurface::look(0, 1));
    EXPECT_EQ(pane.surface(3)->look(), FolderCardSurface::look(1, 0));

    // One move changes two cards: the old one must let go of its hover as the new one takes it.
    // Card 3 is selected already, so its look is that of a selected card.
    hover(centreOf(1));
    EXPECT_EQ(pane.surface(2)->look(), rest);
    EXPECT_EQ(pane.surface(3)->look(), FolderCardSurface::look(1, 1));
    host.setSelection({});
    EXPECT_EQ(pane.surface(3)->look(), FolderCardSurface::look(0, 1));
    // Leaving the viewport brings no further mouse move, so the hover has to be cleared on this
    // event.
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(pane.view()->viewport(), &leave);
    EXPECT_EQ(pane.surface(3)->look(), rest);
}

} // namespace
} // namespace brevanto
