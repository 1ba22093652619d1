// The whole window over a scan of a home the test makes, as the application builds it,
// at the sizes a person uses, light and dark (kept with BREVANTO_KEEP_PICTURES=1): the
// explorer's picture modes, and its list with Coverage open and the item inspector shown,
// where no figure is cut into another number.

#include "Design/Metric.h"
#include "DesignTests/FakeDesktopSettings.h"
#include "DesignTests/Pictures.h"
#include "Explorer/ExplorerView.h"
#include "Explorer/NodeTable.h"
#include "Explorer/NodeTableDelegate.h"
#include "Explorer/NodeTableModel.h"
#include "Model/AsyncWork.h"
#include "Shell/ApplicationEntry.h"
#include "Shell/BrevantoApp.h"
#include "Shell/ContentView.h"
#include "Shell/MainWindow.h"
#include "Shell/ShellViews.h"
#include "Shell/SystemTray.h"
#include "Shell/ViewContext.h"
#include "TestSupport/FakeDesktopServices.h"
#include "TestSupport/RealScan.h"
#include "TestSupport/ScopedEnvironment.h"
#include "TestSupport/SqlStatements.h"
#include "TestSupport/TempTree.h"

#include <QHeaderView>
#include <QSplitter>
#include <QTest>
#include <gtest/gtest.h>

namespace brevanto {
namespace {

// In milliseconds, the most that a wait for the model or the window may take; a condition met
// earlier ends the wait at once.
constexpr int deadline = 60'000;

// A desktop without a tray: it reports itself unavailable and ignores the menu and the visibility
// it is given.
class NoTray final : public SystemTray {
public:
    bool isAvailable() const override { return false; }
    void setVisible(bool) override {}
    bool isVisible() const override { return false; }
    void setMenu(QMenu*) override {}
};

/// Each size in the list as wide as its text needs, the header's title too, the table at
/// least its minimum, the item inspector beside it only where it fits, and each figure of
/// the status bar whole.
void expectFiguresWhole(MainWindow& window) {
    auto* view = window.findChild<ExplorerView*>();
    auto* table = window.findChild<NodeTable*>();
    // A failed assertion leaves only this function; the calling test goes on with its next size
    // and theme.
    ASSERT_TRUE(view && table && table->isVisible());
    EXPECT_GE(table->width(), table->minimumSizeHint().width());
    // Checked before the width is read, since a hidden section has a size of 0 and every
    // comparison below would fail for the wrong reason.
    ASSERT_TRUE(table->isColumnShown(NodeTableModel::primarySize));
    QHeaderView* header = table->view()->horizontalHeader();
    const int section = header->sectionSize(NodeTableModel::primarySize);
    const QAbstractItemModel* rows = table->view()->model();
    // Without rows the loop below would check nothing and pass.
    ASSERT_GT(rows->rowCount(), 3);
    for (int row = 0; row < rows->rowCount(); ++row) {
        const QString text = rows->index(row, NodeTableModel::primarySize).data().toString();
        // One section width serves all rows, so the widest text decides. The needed width comes
        // from the delegate's own measure, not from plain font metrics as for the title.
        EXPECT_GE(section, NodeTableDelegate::textCellWidth(text)) << text.toStdString();
    }
    const QString title = rows->headerData(NodeTableModel::primarySize, Qt::Horizontal).toString();
    EXPECT_GE(section, header->fontMetrics().horizontalAdvance(title)) << title.toStdString();
    // This holds in one direction only: a shown inspector must fit beside the table's minimum,
    // while a hidden one is no failure even where there is room.
    if (view->inspectorShown()) {
        EXPECT_TRUE(ExplorerView::inspectorFits(view->width(), table->minimumSizeHint().width()));
    }
    // The search goes through the whole window at any depth, so figures on hidden pages turn up as
    // well; they are passed over, as their width says nothing about the picture.
    for (Metric* metric : window.findChildren<Metric*>()) {
        if (metric->isVisible()) {
            EXPECT_GE(metric->width(), metric->sizeHint().width()) << metric->value().toStdString();
        }
    }
}

TEST(WindowPictures, ExploreWithCoverageAndTheInspector) {
    test::TempTree tree;
    test::ScopedEnvironment config("XDG_CONFIG_HOME", tree.makeDirectory("config", 0700));
    test::ScopedEnvironment data("XDG_DATA_HOME", tree.makeDirectory("data", 0700));
    std::string home = tree.makeDirectory("home", 0700);
    // The environment is set before the services are made, and `tree` is declared first, so that
    // its folders outlast the variables that point into them.
    test::ScopedEnvironment homeVariable("HOME", home);
    // Sizes in bytes that the index then reads as megabytes.
    tree.writeFile("home/Downloads/disk.iso", std::string(1100, 'd'));
    tree.writeFile("home/Downloads/setup.tar.gz", std::string(90, 's'));
    tree.writeFile("home/Videos/holiday.mkv", std::string(16300, 'v'));
    // Seven files of 101 bytes make 707 for the folder, which reads as 707 MB after the scaling
    // below; the seventeen modules of 100 bytes make 1.7 GB. The figures thus differ in length and
    // unit.
    for (int i = 0; i < 7; ++i)
        tree.writeFile("home/opt/tool/libpart" + std::to_string(i) + ".so", std::string(101, 'o'));
    for (int i = 0; i < 17; ++i)
        tree.writeFile("home/lib/python3/mod" + std::to_string(i) + ".py", std::string(100, 'p'));
    tree.writeFile("home/etc/conf", std::string(31, 'c'));
    tree.writeFile("home/src/project/Makefile", "all:\n");
    tree.writeFile("home/.cache/thumbnails/cache.db", std::string(50, 't'));
    tree.makeDirectory("index", 0700);
    std::string index = tree.path("index/index.sqlite");
    std::string scanned = test::scanInto(home, index);
    // A scan that worked gives its number in digits; other text fails the test and is printed as
    // the reason.
    ASSERT_EQ(scanned.find_first_not_of("0123456789"), std::string::npos) << scanned;
    // SQL evaluates the right-hand sides with the row's old values, so `allocated_bytes` is scaled
    // once, not twice: 1100 bytes become 1,100,000,000 in both columns. The scan's totals take the
    // same factor to stay in step with its nodes. This is done before the model opens the index.
    ASSERT_TRUE(test::executeOn(index, "UPDATE nodes SET logical_bytes = logical_bytes * 1000000,"
                                       " allocated_bytes = logical_bytes * 1000000;"
                                       "UPDATE scans SET logical_bytes = logical_bytes * 1000000,"
                                       " logical_bytes_all_paths = logical_bytes_all_paths * 1000000,"
                                       " allocated_bytes = logical_bytes * 1000000;"));

    // The entries point into `index` and `home`, so both strings stay unchanged until the keys are
    // parsed.
    const char* argv[] = {"brevanto",   "-BrevantoIndexPath",      index.c_str(), "-BrevantoSelectFolder",
                          home.c_str(), "-BrevantoSkipOnboarding", "true",        "-BrevantoOpenPage",
                          "explorer"};
    test::DesktopScope desktop;
    AsyncWork work;
    auto services = std::make_shared<test::FakeDesktopServices>();
    AppModel model(
        applicationServices(LaunchKeys::parse(static_cast<int>(std::size(argv)), argv), work, services));
    // `start` does nothing because the test starts the model itself below and keeps the future to
    // wait on. The application refers to the model and, being declared after it, is destroyed
    // first.
    BrevantoApp app(
        model, applicationViews(services),
        BrevantoApp::Services{
            .start = [] {}, .tray = std::make_unique<NoTray>(), .endEventLoop = [] {}, .quitting = {}});
    QFuture<void> started = model.start();
    ASSERT_TRUE(QTest::qWaitFor([&] { return started.isFinished(); }, deadline));
    MainWindow& window = app.window();
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    ASSERT_TRUE(QTest::qWaitFor([&] { return model.session().has_value(); }, deadline));
    model.setPage(Page::explorer);
    // The table may come into being only after the page change, once events have run; the checks
    // further down need it.
    ASSERT_TRUE(QTest::qWaitFor([&] { return window.findChild<NodeTable*>() != nullptr; }, deadline));

    // The ending of a picture's name: 900 by 600 in dark gives "900x600-dark".
    auto name = [](QSize size, bool dark) {
        return QStringLiteral("%1x%2-%3")
            .arg(size.width())
            .arg(size.height())
            .arg(dark ? QStringLiteral("dark") : QStringLiteral("light"));
    };
    // Three modes, two sizes and two themes give twelve pictures. Nothing is measured here, as the
    // width checks need the list's table to be visible.
    for (auto mode : {ExplorerModelInterface::Mode::treemap, ExplorerModelInterface::Mode::sunburst,
                      ExplorerModelInterface::Mode::mindMap})
        for (QSize size : {QSize(900, 600), QSize(1100, 720)})
            for (bool dark : {false, true}) {
                dark ? desktop.dark() : desktop.light();
                model.explorer().setMode(mode);
                window.resize(size);
                // There is no single condition to wait for, so the event loop runs for a fixed
                // time in which layout and painting catch up with the new theme, mode and size.
                QTest::qWait(300);
                // The mode appears as its enumerator's number, so reordering the enumeration
                // renames the pictures.
                test::Pictures::grab(window,
                                     QStringLiteral("mode-%1-%2").arg(int(mode)).arg(name(size, dark)));
            }

    // `expectFiguresWhole` requires a visible table, which the picture modes above do not promise.
    model.explorer().setMode(ExplorerModelInterface::Mode::list);
    app.context().setShowCoverage(true);
    // The width goes from 1100 down to 900 and then up to 1400, so the layout is reached both by
    // shrinking and by growing.
    for (QSize size : {QSize(1100, 720), QSize(900, 600), QSize(1400, 900)})
        for (bool dark : {false, true}) {
            SCOPED_TRACE(name(size, dark).toStdString());
            dark ? desktop.dark() : desktop.light();
            window.resize(size);
            QTest::qWait(300);
            ASSERT_TRUE(QTest::qWaitFor([&] { return window.content().inspectorColumn()->isVisible(); }));
            // The picture is taken before the checks, so that a layout that fails them can still
            // be looked at.
            test::Pictures::grab(window, QStringLiteral("explore-coverage-") + name(size, dark));
            expectFiguresWhole(window);
            // The coverage is a column no narrower than its minimum beside a page that keeps
            // its own, or it lies over the page.
            ContentView& content = window.content();
            EXPECT_GE(content.inspectorColumn()->width(), ContentView::inspectorMinimum);
            // When the coverage lies over the page, the two do not share the width, and the page's
            // own minimum is not asked for.
            if (!content.inspectorOverlaid()) {
                EXPECT_GE(content.detailColumn()->width(), content.detailColumn()->minimumSizeHint().width());
            }
        }
    // Coverage is still switched on from the loop above. The overview is only pictured, in the
    // smallest of the sizes, since the figure checks belong to the explorer's list.
    for (bool dark : {false, true}) {
        dark ? desktop.dark() : desktop.light();
        model.setPage(Page::overview);
        window.resize(900, 600);
        QTest::qWait(300);
        test::Pictures::grab(window, QStringLiteral("overview-coverage-") + name({900, 600}, dark));
    }
}

} // namespace
} // namespace brevanto
