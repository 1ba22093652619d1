// The Space page offscreen: its header by what the figures rest on, the tree's default
// expansion, the toolbar's Refresh, the detail pane per line, and the category
// locations with their two loads.

#include "Design/Banner.h"
#include "Design/ElidedLine.h"
#include "Design/EmptyState.h"
#include "Design/Metric.h"
#include "Design/PlainButton.h"
#include "Design/SheetPresentation.h"
#include "Design/StatRow.h"
#include "Design/StyledButton.h"
#include "Design/WrappedText.h"
#include "OpenFiles/UnlinkedFilesSheet.h"
#include "Space/CategoryLocationsView.h"
#include "Space/SpaceBreakdownModel.h"
#include "Space/SpaceGuidanceBar.h"
#include "Space/SpaceLineDetail.h"
#include "Space/SpaceLineRow.h"
#include "SpaceFixture.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStackedWidget>
#include <QTreeView>
#include <algorithm>
#include <tuple>

namespace brevanto {
namespace {

using test::SpaceTest;
using SpaceViewTest = SpaceTest;
using Kind = SpaceLine::Kind;

/// Every text shown inside `root`, top to bottom and left to right.
QStringList shownTexts(const QWidget& root) {
    // Widgets added to a shown layout show on the next turn of the event loop.
    QCoreApplication::processEvents();
    // The tuple holds the middle's height first, then the left edge, then the text, so the plain
    // sort below orders by height without a comparator of its own.
    std::vector<std::tuple<int, int, QString>> found;
    for (QWidget* child : root.findChildren<QWidget*>()) {
        // isVisibleTo leaves out children hidden inside `root` without needing `root` itself to be
        // on screen, so a test can read a widget that was never mapped.
        if (!child->isVisibleTo(&root))
            continue;
        QString text;
        if (auto* wrapped = qobject_cast<WrappedText*>(child))
            text = wrapped->text();
        else if (auto* line = qobject_cast<ElidedLine*>(child))
            text = line->text();
        else if (auto* row = qobject_cast<StatRow*>(child))
            text = row->label() + ": " + row->value();
        else
            continue;
        // The vertical middle is taken because texts of different heights in one row, such as a
        // label beside a button, have different tops but nearly the same middle.
        QPoint at = child->mapTo(&root, QPoint(0, child->height() / 2));
        found.emplace_back(at.y(), at.x(), text);
    }
    // Texts whose middles lie within a few pixels share a line, read left to right.
    std::ranges::stable_sort(found);
    QStringList texts;
    for (size_t start = 0; start < found.size();) {
        size_t end = start;
        // The distance is measured from the first text of the group, not from the previous one.
        // With middles at 100, 104 and 109 the first two share a line (4 is below 8), while 109 is
        // 9 away and starts the next. The first text is 0 away from itself, so a group is never
        // empty and the outer loop moves on.
        while (end < found.size() && std::get<0>(found[end]) - std::get<0>(found[start]) < 8)
            ++end;
        std::stable_sort(found.begin() + start, found.begin() + end,
                         [](const auto& a, const auto& b) { return std::get<1>(a) < std::get<1>(b); });
        for (size_t i = start; i < end; ++i)
            texts << std::get<2>(found[i]);
        start = end;
    }
    return texts;
}

/// The figures on screen: a figure the volume does not have (no reserved blocks) is not.
std::vector<QString> figureValues(const SpaceView& view) {
    // The values keep the order of figureViews(), so a test compares position as well as content,
    // and a hidden figure shortens the list instead of leaving a blank.
    std::vector<QString> values;
    for (Metric* metric : view.figureViews())
        if (metric->isVisibleTo(&view))
            values.push_back(metric->value());
    return values;
}

// Holding the gate keeps the layout read pending, so the page is built and checked in the middle
// of a read. The hold has to come before the refresh; otherwise the answer could arrive before the
// reading state was looked at.
TEST_F(SpaceViewTest, WhileTheFirstLayoutIsRead) {
    gate.hold();
    QFuture<void> reading = space->refresh(std::nullopt, test::appleVolumes());
    auto view = page();
    view->resize(1000, 700);
    view->show();
    EXPECT_TRUE(view->readingNote()->isVisibleTo(view.get()));
    EXPECT_EQ(view->findChild<QStackedWidget*>()->currentWidget(), view->emptyState());
    EXPECT_EQ(view->emptyState()->titleText()->text(), "Reading the disk layout");
    EXPECT_FALSE(view->guidanceBar()->isVisibleTo(view.get()));
    EXPECT_FALSE(view->figuresRow()->isVisibleTo(view.get()));
    EXPECT_FALSE(view->refreshButton()->isEnabled());
    EXPECT_EQ(view->windowSubtitle(), "Disk layout only");
    // Opening the gate lets the pending read finish. The wait is an ASSERT because the two checks
    // after it mean nothing while the read is still running.
    gate.open();
    ASSERT_TRUE(test::settle(reading));
    EXPECT_TRUE(view->refreshButton()->isEnabled());
    EXPECT_FALSE(view->readingNote()->isVisibleTo(view.get()));
}

// One page is taken through three states in turn: no scan, a scan without volume usage, and a
// complete scan. Keeping the same view also proves that each refresh takes back the notes of the
// state before it.
TEST_F(SpaceViewTest, HeaderByWhatTheFiguresRestOn) {
    model->setVolumes(test::appleVolumes());
    gate.answer = test::appleLayout();
    auto view = page();
    view->resize(1400, 800);
    view->show();

    refresh(std::nullopt);
    EXPECT_EQ(figureValues(*view), (std::vector<QString>{"500 GB", "300 GB", "200 GB", "230 GB"}));
    EXPECT_TRUE(view->noScanNote()->isVisibleTo(view.get()));
    EXPECT_EQ(view->scanButton()->text(), "Scan Macintosh HD");
    EXPECT_FALSE(view->earlierVersionBanner()->isVisibleTo(view.get()));
    EXPECT_FALSE(view->guidanceBar()->isVisibleTo(view.get()));

    ScanSession legacy = test::appleScan(7, 5);
    // Without volumeUsage the scan counts as one from an earlier version. That banner then takes
    // the place of the permission note, although this scan too has unmeasured locations (5).
    legacy.volumeUsage.reset();
    refresh(legacy);
    EXPECT_TRUE(view->earlierVersionBanner()->isVisibleTo(view.get()));
    EXPECT_FALSE(view->noScanNote()->isVisibleTo(view.get()));
    EXPECT_FALSE(view->permissionGap()->isVisibleTo(view.get()));

    // The second argument is the number of locations not measured. 1234 is large enough to show
    // that the text groups its digits.
    refresh(test::appleScan(7, 1234));
    EXPECT_FALSE(view->earlierVersionBanner()->isVisibleTo(view.get()));
    EXPECT_FALSE(view->noScanNote()->isVisibleTo(view.get()));
    EXPECT_TRUE(view->permissionGap()->isVisibleTo(view.get()));
    EXPECT_EQ(
        view->permissionGapText()->text(),
        "1,234 locations were not measured. Some system or other-user locations may remain restricted.");
    // No permission to grant on Linux; the sealed system is the scannable startup volume.
    EXPECT_EQ(view->fullDiskAccessButton(), nullptr);
    EXPECT_TRUE(view->rescanButton()->isVisibleTo(view.get()));
    EXPECT_TRUE(view->guidanceBar()->isVisibleTo(view.get()));
    EXPECT_EQ(view->guidanceBar()->totalsText()->text(),
              QString::fromUtf8("Protected 11.0 GB \u00B7 Review item by item 200 GB \u00B7 Usually rebuilt "
                                "\u2265 50.0 GB"));
    // Without problems this banner does not exist at all, unlike the notes above, which exist and
    // are hidden. Its pointer therefore has to be asked for again after a refresh and checked for
    // null before use.
    EXPECT_EQ(view->problemsBanner(), nullptr);

    // Two problems are needed to see the separator: they are joined by a semicolon into one
    // sentence. The scan that follows is made without a count of unmeasured locations, so the
    // permission note goes away again.
    gate.answer.problems = {"lsblk timed out", "sysfs unreadable"};
    refresh(test::appleScan());
    ASSERT_NE(view->problemsBanner(), nullptr);
    EXPECT_EQ(view->problemsBanner()->textView()->text(),
              "Part of the layout could not be read: lsblk timed out; sysfs unreadable");
    EXPECT_FALSE(view->permissionGap()->isVisibleTo(view.get()));
}

// The tree is laid out at three widths, and the row geometry is computed again for every line that
// can be seen. A title may wrap, but it may not be cut, and its row has to be tall enough for the
// wrapped lines.
TEST_F(SpaceViewTest, NoLineTitleIsCutInANarrowWindow) {
    gate.answer = test::appleLayout();
    auto view = page();
    view->show();
    refresh(test::appleScan());
    view->expandDefaults();
    // The page of a window 1100 and 900 wide beside the sidebar, and of the narrowest
    // window (820).
    for (int width : {870, 650, 589}) {
        SCOPED_TRACE(width);
        view->resize(width, 700);
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
        QTreeView& tree = *view->tree();
        int lines = 0, wrapped = 0;
        // A std::function is used because the lambda calls itself. It goes down only into expanded
        // lines: for a child of a collapsed line visualRect returns an empty rectangle, and the
        // checks would fail on a row nobody sees.
        std::function<void(const QModelIndex&)> visit = [&](const QModelIndex& parent) {
            for (int row = 0; row < view->lines()->rowCount(parent); ++row) {
                QModelIndex index = view->lines()->index(row, 0, parent);
                if (const SpaceLine* line = view->lines()->line(index)) {
                    QRectF cell(tree.visualRect(index));
                    SpaceLineRow::Widths widths =
                        SpaceLineRow::widths(*line, index.data(SpaceBreakdownModel::SizeTextRole).toString());
                    // The title gets less than the whole cell: 4 pixels on the left and the row
                    // spacing on the right are taken off before the widths are shared out.
                    SpaceLineRow::Geometry geometry =
                        SpaceLineRow::geometry(cell.adjusted(4, 0, -SpaceLineRow::spacing, 0), widths);
                    EXPECT_FALSE(SpaceLineRow::isCut(*line, geometry)) << line->title;
                    // If the cell were lower than the wrapped title, the extra lines would run
                    // into the row below.
                    EXPECT_GE(cell.height(), geometry.title.height()) << line->title;
                    ++lines;
                    wrapped += geometry.titleLines > 1;
                }
                if (tree.isExpanded(index))
                    visit(index);
            }
        };
        visit(QModelIndex());
        // This guards the visit itself. With an empty or collapsed tree none of the checks inside
        // would run, and the test would pass without having looked at anything.
        EXPECT_GT(lines, 5);
        // The narrowest width must really force a wrap; otherwise the checks above would hold
        // merely because every title fits on one line.
        if (width == 589) {
            EXPECT_GT(wrapped, 0) << "a title too long for one line takes more";
        }
    }
}

TEST(SpaceLineRowTitle, ATitleTooLongForOneLineTakesTwoBeforeItIsCut) {
    // Without the tag and the bar a row needs 114 beside its title.
    SpaceLineRow::Widths widths{.title = 100, .lock = 0, .tag = 40, .size = 60};
    EXPECT_EQ(SpaceLineRow::titleLines(214, widths), 1);
    EXPECT_EQ(SpaceLineRow::titleLines(213, widths), 2);
    EXPECT_EQ(SpaceLineRow::height(214, widths), SpaceLineRow::rowHeight);
    EXPECT_GT(SpaceLineRow::height(213, widths), SpaceLineRow::rowHeight);

    SpaceLine line;
    line.title = "Temporary files and shared caches";
    SpaceLineRow::Widths real = SpaceLineRow::widths(line, QStringLiteral("197 MB"));
    // Here the title is measured from real text, and the row is made 40 too narrow for it. The
    // break falls between words, which is why "caches" moves down whole.
    double width = real.title + 114 - 40;
    SpaceLineRow::Geometry geometry = SpaceLineRow::geometry(QRectF(0, 0, width, 60), real);
    EXPECT_EQ(geometry.titleLines, 2);
    EXPECT_EQ(SpaceLineRow::titleText(line, geometry), (QStringList{"Temporary files and shared", "caches"}));
    EXPECT_FALSE(SpaceLineRow::isCut(line, geometry));
    // Narrower, a third line; too narrow even for three, the last is cut, and says so.
    double third = real.title * 0.45;
    geometry = SpaceLineRow::geometry(QRectF(0, 0, 114 + third, 80), real);
    EXPECT_EQ(geometry.titleLines, 3);
    EXPECT_EQ(SpaceLineRow::titleText(line, geometry).join(QLatin1Char(' ')),
              QString::fromStdString(line.title));
    EXPECT_FALSE(SpaceLineRow::isCut(line, geometry));
    EXPECT_GT(SpaceLineRow::height(114 + third, real), SpaceLineRow::height(width, real));
    // With 40 for each line the title would need more lines than are allowed, so the count stops
    // at the maximum and isCut has to report the loss.
    geometry = SpaceLineRow::geometry(QRectF(0, 0, 114 + 40, 80), real);
    EXPECT_EQ(geometry.titleLines, SpaceLineRow::maximumTitleLines);
    EXPECT_TRUE(SpaceLineRow::isCut(line, geometry));
}

// The default expansion is applied when the set of top-level lines changes, not on every refresh.
// The test closes a line, refreshes with the same layout, then with one container fewer, and
// watches whether the closed line stays closed.
TEST_F(SpaceViewTest, TreeOpensByDefaultWhenTheTopLevelLinesChange) {
    gate.answer = test::appleLayout();
    auto view = page();
    view->show();
    refresh(test::appleScan());
    // The ids lead down one path as well as across the top level: disk3s5:found lies inside
    // disk3s5, so the default opens nested lines too. disk7 shows that not every line is opened.
    for (const char* id : {"disk0", "disk0s2", "disk3", "disk3s5", "disk3s5:found"})
        EXPECT_TRUE(view->expanded().contains(id)) << id;
    EXPECT_FALSE(view->expanded().contains("disk7"));
    EXPECT_TRUE(view->tree()->isExpanded(view->lines()->indexOf("disk3")));
    EXPECT_FALSE(view->tree()->isExpanded(view->lines()->indexOf("disk7")));

    // Closing a line is kept through a refresh with the same top-level lines...
    view->tree()->collapse(view->lines()->indexOf("disk3s5"));
    // The collapse was made on the tree widget, so this checks that the view's own set follows
    // what the user does there. That set is what a refresh restores from.
    EXPECT_FALSE(view->expanded().contains("disk3s5"));
    refresh(test::appleScan());
    EXPECT_FALSE(view->expanded().contains("disk3s5"));
    EXPECT_FALSE(view->tree()->isExpanded(view->lines()->indexOf("disk3s5")));
    // Another unit keeps the open lines and the selection working.
    model->setUnitStyle(ByteUnitStyle::binary);
    // The index is looked up by id after each change. A QModelIndex must not be kept across
    // changes of its model, while the id stays the same.
    EXPECT_TRUE(view->tree()->isExpanded(view->lines()->indexOf("disk3")));
    view->tree()->setCurrentIndex(view->lines()->indexOf("disk3"));
    EXPECT_EQ(view->selectedID(), "disk3");
    EXPECT_EQ(view->detail()->line()->id, "disk3");
    // ...and reset when they change.
    gate.answer.containers.pop_back();
    // Dropping the last container changes the top-level lines, so the defaults apply again and
    // disk3s5 opens although it had been closed by hand.
    refresh(test::appleScan());
    EXPECT_TRUE(view->expanded().contains("disk3s5"));
}

// The picker narrows the lines of the tree but leaves the totals and the open lines alone. The
// test sets one guidance, then returns to the first entry, and looks up lines by id to see which
// are present.
TEST_F(SpaceViewTest, TheGuidanceFilter) {
    gate.answer = test::appleLayout();
    auto view = page();
    view->resize(1400, 800);
    view->show();
    refresh(test::appleScan());
    QComboBox* picker = view->guidanceBar()->picker();
    QStringList entries;
    for (int i = 0; i < picker->count(); ++i)
        entries << picker->itemText(i);
    EXPECT_EQ(entries,
              (QStringList{"All categories", "Protected", "Review item by item", "Usually rebuilt"}));
    EXPECT_FALSE(view->guidanceBar()->noteText()->isVisibleTo(view.get()));

    // Entry 2 is "Review item by item" in the list checked above, so the order of the entries
    // matters here. Documents match the filter, user caches do not, and the notFound line stays
    // although it is no ordinary match.
    picker->setCurrentIndex(2);
    EXPECT_EQ(view->guidance(), SpaceCategoryPolicy::reviewRequired);
    EXPECT_TRUE(view->guidanceBar()->noteText()->isVisibleTo(view.get()));
    EXPECT_TRUE(view->lines()->indexOf("disk3s5:documents").isValid());
    EXPECT_FALSE(view->lines()->indexOf("disk3s5:userCaches").isValid());
    EXPECT_TRUE(view->lines()->indexOf("disk3s5:notFound").isValid());
    // The open lines stay open through the filter.
    EXPECT_TRUE(view->tree()->isExpanded(view->lines()->indexOf("disk3s5:found")));
    // The totals stay over every category.
    EXPECT_TRUE(view->guidanceBar()->totalsText()->text().startsWith("Protected 11.0 GB"));

    // Entry 0 stands for no filter and is kept as an empty optional rather than as a guidance
    // value of its own.
    picker->setCurrentIndex(0);
    EXPECT_EQ(view->guidance(), std::nullopt);
    EXPECT_TRUE(view->lines()->indexOf("disk3s5:userCaches").isValid());
}

TEST_F(SpaceViewTest, TheScanButtonScansOnTheOverview) {
    // The volumes have to be set first, since the button names and selects one of them: the first
    // volume becomes the scan target below.
    model->setVolumes(test::appleVolumes());
    model->setPage(Page::space);
    auto view = page();
    view->show();
    refresh(std::nullopt);
    ASSERT_TRUE(view->scanButton()->isVisibleTo(view.get()));
    view->scanButton()->click();
    // One click has two effects: it changes the page, and it selects the volume in the model. The
    // selection is asserted before it is dereferenced.
    EXPECT_EQ(model->page(), Page::overview);
    ASSERT_TRUE(model->selection());
    EXPECT_EQ(*model->selection(), ScanTarget::volume(test::appleVolumes()[0]));
    // Disabled while a scan runs.
    model->setActivity(AppModel::Activity::scanning);
    EXPECT_FALSE(view->scanButton()->isEnabled());
}

TEST_F(SpaceViewTest, RefreshAsksTheApplicationAndMovesToTheToolbar) {
    // The page is chosen before the view is shown, because showing it on the Space page is what
    // makes the first request.
    model->setPage(Page::space);
    auto view = page();
    view->show();
    EXPECT_EQ(requests->refresh.calls, 1); // shown on the Space page
    view->refreshButton()->click();
    EXPECT_EQ(requests->refresh.calls, 2);

    QWidget toolbar;
    new QHBoxLayout(&toolbar);
    // The button is moved, not copied: its parent becomes the toolbar, and its click has to go on
    // reaching the same request. The toolbar is declared after the view and so is destroyed first,
    // together with the buttons it then owns, while the view still exists.
    view->placeToolbarItems(&toolbar);
    EXPECT_EQ(view->refreshButton()->parentWidget(), &toolbar);
    view->refreshButton()->click();
    EXPECT_EQ(requests->refresh.calls, 3);
}

// "Open Files" sits beside Refresh in the toolbar and presents the sheet of deleted files
// still in use over the page's window; closing it by "Done" or Escape clears the flag.
TEST_F(SpaceViewTest, OpenFilesPresentsTheSheetOfDeletedFilesInUse) {
    auto view = page();
    QWidget toolbar;
    new QHBoxLayout(&toolbar);
    view->placeToolbarItems(&toolbar);
    StyledButton* openFiles = view->openFilesButton();
    ASSERT_TRUE(openFiles);
    EXPECT_EQ(openFiles->parentWidget(), &toolbar);
    EXPECT_EQ(toolbar.layout()->indexOf(openFiles), toolbar.layout()->indexOf(view->refreshButton()) + 1);
    EXPECT_EQ(openFiles->text(), QStringLiteral("Open Files"));
    EXPECT_EQ(openFiles->symbol(), std::optional<std::string>("doc.badge.clock"));
    EXPECT_EQ(openFiles->toolTip(),
              QStringLiteral("Inspect deleted files still held open by your processes"));
    view->show();
    EXPECT_FALSE(view->showingOpenFiles());

    // Two rounds cover the two ways of closing. The second round also proves that the sheet can be
    // presented again once it has been closed.
    for (bool byEscape : {false, true}) {
        openFiles->click();
        EXPECT_TRUE(view->showingOpenFiles());
        auto* sheet = qobject_cast<UnlinkedFilesSheet*>(view->openFilesSheet()->dialog());
        ASSERT_TRUE(sheet);
        EXPECT_EQ(sheet->parentWidget(), view.get());
        EXPECT_EQ(sheet->windowModality(), Qt::WindowModal);
        EXPECT_TRUE(sheet->isVisible());
        EXPECT_TRUE(sheet->loading()) << "it inspects as it opens";
        // click() calls the button directly and is not stopped by the sheet's window modality, so
        // it is the view that has to refuse a second sheet. Comparing the pointer shows that the
        // first one was kept, not replaced.
        openFiles->click();
        EXPECT_EQ(view->openFilesSheet()->dialog(), sheet) << "one sheet at a time";
        if (byEscape)
            QTest::keyClick(sheet, Qt::Key_Escape);
        else
            sheet->doneButton()->click();
        EXPECT_FALSE(view->showingOpenFiles());
    }
    // The flag works in both directions: setting it presents the sheet without a click, and
    // clearing it closes the sheet, after which dialog() returns null.
    view->setShowingOpenFiles(true);
    EXPECT_TRUE(view->openFilesSheet()->dialog());
    view->setShowingOpenFiles(false);
    EXPECT_FALSE(view->openFilesSheet()->dialog());
}

TEST_F(SpaceViewTest, SelectingALineShowsItsDetail) {
    gate.answer = test::appleLayout();
    auto view = page();
    view->resize(1000, 700);
    view->show();
    refresh(test::appleScan());
    EXPECT_EQ(view->detail()->width(), 320);
    EXPECT_TRUE(shownTexts(*view->detail()).contains("Select an Item"));

    view->tree()->setCurrentIndex(view->lines()->indexOf("disk3s5:userCaches"));
    EXPECT_EQ(view->selectedID(), "disk3s5:userCaches");
    ASSERT_TRUE(view->detail()->line());
    EXPECT_EQ(view->detail()->line()->id, "disk3s5:userCaches");
    // The pointer is kept so that a later comparison can tell a kept view from a new one with the
    // same content.
    CategoryLocationsView* first = view->detail()->locations();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->category(), SpaceCategory::userCaches);

    // A refresh keeping the line keeps its locations; another line gets new ones.
    refresh(test::appleScan());
    EXPECT_EQ(view->detail()->locations(), first);
    view->tree()->setCurrentIndex(view->lines()->indexOf("disk3s5:documents"));
    ASSERT_NE(view->detail()->locations(), nullptr);
    EXPECT_EQ(view->detail()->locations()->category(), SpaceCategory::documents);
    // The record of requests confirms it: one question for each of the two lines. Had the refresh
    // built the locations anew, userCaches would appear twice.
    EXPECT_EQ(requests->locationCategories,
              (std::vector<SpaceCategory>{SpaceCategory::userCaches, SpaceCategory::documents}));

    // A selected line that goes away leaves the pane without a line.
    gate.answer = StorageLayout{};
    refresh(std::nullopt);
    EXPECT_EQ(view->selectedID(), "disk3s5:documents");
    EXPECT_FALSE(view->detail()->line());
}

// The detail pane alone.

SpaceLine category(SpaceCategory which, std::int64_t unreadable = 0) {
    SpaceLine l;
    // The id is made from the category's number, so lines of different categories count as
    // different lines to the pane.
    l.id = "data:" + std::to_string(static_cast<int>(which));
    l.kind = Kind::category;
    l.title = "Category";
    l.bytes = 2'000'000'000;
    l.source = SpaceLine::Source::scan;
    l.category = which;
    l.unreadableItems = unreadable;
    l.notes = {"A note that is long enough to wrap over more than one line of the narrow pane."};
    return l;
}

TEST_F(SpaceViewTest, DetailSections) {
    // The pane is built without a page or a model and given its lines directly. It talks to the
    // recorded requests of the fixture.
    SpaceLineDetail detail(*requests);
    detail.resize(320, 900);
    detail.show();
    EXPECT_TRUE(shownTexts(detail).contains("See how Brevanto measured its size."));

    struct Case {
        SpaceCategory category;
        const char* guidance;
    };
    for (Case c : {Case{SpaceCategory::userCaches, "Usually rebuilt by its app"},
                   Case{SpaceCategory::macOS, "Protected \u2014 report only"},
                   Case{SpaceCategory::documents, "Review item by item"}}) {
        // The same pane is given one line after another, so each case also has to replace the
        // guidance of the one before.
        detail.setLine(category(c.category));
        EXPECT_TRUE(
            shownTexts(detail).contains(QStringLiteral("Guidance: ") + QString::fromUtf8(c.guidance)));
    }

    // This line has a byte count, a range and a lower bound at once, to show which of them wins.
    // The headline uses the lower end of the range, 10.0 GB with the sign for "at least", and not
    // the 11.0 GB of the count.
    SpaceLine bounded;
    bounded.id = "bounded";
    bounded.kind = Kind::foundByScan;
    bounded.title = "Found by the scan";
    bounded.bytes = 11'000'000'000;
    bounded.range = Int64Range{10'000'000'000, 12'000'000'000};
    bounded.isLowerBound = true;
    bounded.isProtected = true;
    bounded.deviceIdentifier = "sda2";
    bounded.source = SpaceLine::Source::diskutil;
    detail.setLine(bounded);
    QStringList texts = shownTexts(detail);
    EXPECT_TRUE(texts.contains(QString::fromUtf8("\u2265 10.0 GB")));
    EXPECT_TRUE(
        texts.contains("Between 10.0 GB and 12.0 GB; the exact figure is not exposed by the system."));
    EXPECT_TRUE(texts.contains("Source: System"));
    EXPECT_TRUE(texts.contains("Reported by the system (sysfs, statvfs)."));
    EXPECT_TRUE(texts.contains("Protected by the system. Shown for information only."));
    // The line has no category, so it gets neither guidance nor a list of locations.
    EXPECT_FALSE(texts.contains(QStringLiteral("Guidance: Review item by item")));
    EXPECT_EQ(detail.locations(), nullptr);
    // The exact count and the device can be selected and copied.
    QStringList selectable;
    // Looking at the interaction flag rather than at known labels means that any further label
    // made selectable would break the comparison below.
    for (QLabel* label : detail.findChildren<QLabel*>())
        if (label->textInteractionFlags().testFlag(Qt::TextSelectableByMouse))
            selectable << label->text();
    EXPECT_EQ(selectable, (QStringList{"11,000,000,000 bytes", "sda2"}));
}

TEST_F(SpaceViewTest, InvestigateOnlyOnTheShownBasis) {
    SpaceLineDetail detail(*requests);
    detail.show();
    SpaceLine notFound;
    notFound.id = "notFound";
    notFound.kind = Kind::notFound;
    detail.setLine(notFound);
    struct Case {
        std::optional<ScanSession> basis;
        std::optional<ScanSession> shown;
        bool offered;
    };
    // The button is offered only when both scans are present and match. The two scans with 7 are
    // built separately, so they are matched by value, not by being the same object.
    for (const Case& c :
         {Case{test::appleScan(7), test::appleScan(7), true},
          Case{test::appleScan(7), test::appleScan(8), false}, Case{test::appleScan(7), std::nullopt, false},
          Case{std::nullopt, test::appleScan(7), false}}) {
        detail.setScans(c.basis, c.shown);
        EXPECT_EQ(detail.investigateButton() != nullptr, c.offered);
    }
    // The last case left the pane without a button, so matching scans are set again before the
    // pointer is used.
    detail.setScans(test::appleScan(7), test::appleScan(7));
    detail.investigateButton()->click();
    EXPECT_EQ(requests->investigations, 1);
}

// Only the id, the allocated size and the flags are filled in; everything else keeps its default.
// The id is what the test of the buttons later expects back.
FileNode node(std::int64_t id, std::int64_t bytes, NodeFlags flags = {}) {
    FileNode n;
    n.id = id;
    n.measurement.allocatedBytes = bytes;
    n.flags = flags;
    return n;
}

TEST_F(SpaceViewTest, LocationsWithAndWithoutNodes) {
    // Four kinds of answer: a complete node, an incomplete one whose size is shown as a lower
    // bound, a path without a node, and a path whose last byte is not valid UTF-8 and is shown as
    // an escape.
    requests->locations.answer = {
        {RawPath("/home/tester/.cache"), node(41, 2'000'000'000)},
        {RawPath("/var/cache"), node(42, 3'000'000, NodeFlags{NodeFlags::incomplete})},
        {RawPath("/home/tester/.thumbnails"), std::nullopt},
        {RawPath(std::string("/home/tester/bad\xff")), std::nullopt},
    };
    CategoryLocationsView view(*requests, ByteUnitStyle::decimal, SpaceCategory::userCaches, 0);
    view.resize(300, 400);
    view.show();
    ASSERT_TRUE(test::waitFor([&] { return view.locations().size() == 4; }));
    QStringList texts = shownTexts(view);
    EXPECT_EQ(
        texts,
        (QStringList{"Where", "/home/tester/.cache", "2.00 GB", "/var/cache",
                     QString::fromUtf8("\u2265 3.00 MB"), "/home/tester/.thumbnails", "Not in scan",
                     "/home/tester/bad\\xFF", "Not in scan",
                     "Folder sizes include everything inside, even subfolders that belong to a more specific "
                     "category."}));
    // Nothing unread: no second question and no unreadable block.
    EXPECT_TRUE(requests->unreadableAsked.empty());

    // Four locations give two buttons, because a path without a node has nothing to open in
    // Explore. The second button belongs to /var/cache and has to pass on node 42.
    QList<PlainButton*> buttons = view.findChildren<PlainButton*>();
    ASSERT_EQ(buttons.size(), 2);
    EXPECT_EQ(buttons[1]->accessibleName(), "Show /var/cache in Explore");
    EXPECT_EQ(buttons[1]->toolTip(), "Show in Explore");
    buttons[1]->click();
    EXPECT_EQ(requests->shownNodes, std::vector<std::int64_t>{42});
}

TEST_F(SpaceViewTest, UnreadablePlacesOfACategory) {
    struct Case {
        std::int64_t unreadable;
        int listed;
        bool more;
        bool pointsToCoverage;
    };
    // The pointer to Scan Coverage depends on more than the flag. With 3 unread and 1 listed there
    // is no "more" in the answer, yet 2 are missing from the list, so the hint appears; with 2 of
    // 2 listed it does not.
    for (Case c : {Case{25, 20, true, true}, Case{3, 1, false, true}, Case{2, 2, false, false}}) {
        SCOPED_TRACE(c.unreadable);
        // The requests object is shared by the rounds, so the record is emptied first. The answers
        // have to be in place, and the first one held, before the view is built and begins to ask.
        requests->unreadableAsked.clear();
        requests->locations.holds = true;
        requests->unreadable.answer = {};
        for (int i = 0; i < c.listed; ++i)
            requests->unreadable.answer.paths.push_back(RawPath("/var/log/private" + std::to_string(i)));
        requests->unreadable.answer.more = c.more;
        CategoryLocationsView view(*requests, ByteUnitStyle::decimal, SpaceCategory::logs, c.unreadable);
        view.show();
        // The heading shows at once; the second question waits for the first answer.
        QString heading = "Could not be read (" + QString::number(c.unreadable) + ")";
        EXPECT_TRUE(shownTexts(view).contains(heading));
        EXPECT_TRUE(requests->unreadableAsked.empty());
        requests->locations.release();
        ASSERT_TRUE(
            test::waitFor([&] { return view.unreadable().paths.size() == static_cast<size_t>(c.listed); }));
        // Exactly one question was asked, with a limit of 20. That is why the case with 25 unread
        // places lists 20.
        EXPECT_EQ(requests->unreadableAsked,
                  (std::vector<std::pair<SpaceCategory, std::int64_t>>{{SpaceCategory::logs, 20}}));
        QStringList texts = shownTexts(view);
        EXPECT_EQ(texts.filter("/var/log/private").size(), c.listed);
        EXPECT_EQ(texts.contains("More are listed in Scan Coverage."), c.pointsToCoverage);
    }
    // The heading in the loop is built without digit grouping, which is right for small counts
    // only, so a count above a thousand is checked on its own.
    CategoryLocationsView grouped(*requests, ByteUnitStyle::decimal, SpaceCategory::logs, 1234);
    grouped.show();
    EXPECT_TRUE(shownTexts(grouped).contains("Could not be read (1,234)"));
}

} // namespace
} // namespace brevanto
