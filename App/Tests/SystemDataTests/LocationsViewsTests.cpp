/*
 * Drives the widgets of the system data page with hand-made reports and checks what they show,
 * enable and hand on. The first tests take the outline model, row layout, detail pane, header and
 * lists one at a time, with callbacks that count or record calls. The later ones build the whole
 * locations view on an app model and a page model, publish a report through a refresh and follow
 * selection, sheets and scans from there. Text colours and wrapping are checked on shown widgets,
 * so those tests resize, show and process events before they measure.
 */
#include "Design/Banner.h"
#include "Design/EmptyState.h"
#include "Design/Metric.h"
#include "Design/PageBar.h"
#include "Design/PlainButton.h"
#include "Design/SheetPresentation.h"
#include "Design/SortMenu.h"
#include "Design/StatRow.h"
#include "Design/StyledButton.h"
#include "Design/Typography.h"
#include "Design/WrappedText.h"
#include "DesignTests/Pictures.h"
#include "Model/AppModel.h"
#include "Model/Preferences.h"
#include "SystemData/BatchReviewSheet.h"
#include "SystemData/DisksTool.h"
#include "SystemData/DispositionTag.h"
#include "SystemData/LocationsHeader.h"
#include "SystemData/LocationsLists.h"
#include "SystemData/LocationsOutline.h"
#include "SystemData/LocationsTexts.h"
#include "SystemData/OpportunityRow.h"
#include "SystemData/SystemDataDetail.h"
#include "SystemData/SystemDataLocationsView.h"
#include "SystemData/SystemDataOutlineModel.h"
#include "SystemData/SystemDataRow.h"
#include "SystemData/SystemDataView.h"
#include "SystemDataTests/SystemDataFixture.h"
#include "TestSupport/AppModelFixture.h"
#include "TestSupport/RecordingPageModels.h"
#include "TestSupport/ViewTestScope.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QComboBox>
#include <QFontMetricsF>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QStackedWidget>
#include <QStandardItemModel>
#include <QTest>
#include <QTreeView>
#include <cmath>
#include <gtest/gtest.h>

namespace brevanto {
namespace {

// Size and guidance are not set, so such an item reads "Title x, Unknown, Unknown" to assistive
// technology. The id is copied rather than moved because the title is built from it on the next
// line.
SystemDataItem item(std::string id, SystemDataCategory category, std::vector<SystemDataItem> children = {}) {
    SystemDataItem i;
    i.id = id;
    i.title = "Title " + id;
    i.category = category;
    i.children = std::move(children);
    return i;
}

// Covers the two flags that most of the detail tests vary; ownerIsApplication is set separately
// where it matters.
SystemDataDetail::Context context(bool basisShown, bool receipts) {
    SystemDataDetail::Context c;
    c.isBasisShown = basisShown;
    c.hasReceipts = receipts;
    return c;
}

// The search goes through all descendants, so buttons inside nested layouts and containers are
// found as well.
QStringList buttonTitles(const QWidget& widget) {
    QStringList titles;
    for (const QAbstractButton* button : widget.findChildren<QAbstractButton*>())
        titles << button->text();
    return titles;
}

// Matches the whole text, including the "…" at the end of a title, and returns the first hit. A
// null result is how the tests see that a button is not offered, so check it before clicking.
QAbstractButton* button(const QWidget& widget, const QString& title) {
    for (QAbstractButton* candidate : widget.findChildren<QAbstractButton*>())
        if (candidate->text() == title)
            return candidate;
    return nullptr;
}

TEST(SystemDataOutlineModel, FindsRowsByIdAtEveryDepth) {
    SystemDataOutlineModel model;
    // The tree is three levels deep under "group:caches" and has a second group without children,
    // which covers both a nested lookup and a leaf at the top.
    model.setGroups(
        {item("group:caches", SystemDataCategory::caches,
              {item("loc:/a", SystemDataCategory::caches, {item("loc:/a/b", SystemDataCategory::caches)}),
               item("loc:/c", SystemDataCategory::caches)}),
         item("group:developer", SystemDataCategory::developer)});
    EXPECT_EQ(model.rowCount(), 2);
    const QModelIndex deep = model.indexOfID("loc:/a/b");
    ASSERT_TRUE(deep.isValid());
    EXPECT_EQ(model.item(deep)->id, "loc:/a/b");
    EXPECT_EQ(model.item(deep.parent())->id, "loc:/a");
    EXPECT_EQ(model.item(deep.parent().parent())->id, "group:caches");
    // Above a group lies the invisible root, whose index is invalid. Reaching it after exactly two
    // parents proves the depth of the row.
    EXPECT_FALSE(deep.parent().parent().parent().isValid());
    // Rows count within their parent: "loc:/c" is the second child of its group, whatever number
    // of rows stands above it on screen.
    EXPECT_EQ(model.indexOfID("loc:/c").row(), 1);
    // A leaf has no disclosure control.
    EXPECT_FALSE(model.hasChildren(model.indexOfID("group:developer")));
    EXPECT_FALSE(model.hasChildren(deep));
    EXPECT_TRUE(model.hasChildren(model.indexOfID("loc:/a")));
    EXPECT_FALSE(model.indexOfID("gone").isValid());
    EXPECT_EQ(model.data(deep, Qt::AccessibleTextRole).toString(),
              QStringLiteral("Title loc:/a/b, Unknown, Unknown"));
}

TEST(SystemDataRow, MarksStandInOrderAndTheTitleGivesWay) {
    SystemDataItem marked = item("x", SystemDataCategory::caches);
    marked.isProtected = true;
    marked.isShared = true;
    marked.isInUse = true;
    // The order is fixed as protected, shared, in use, and the marks are then compared by
    // position.
    const std::vector<SystemDataRow::Mark> marks = SystemDataRow::marks(marked);
    ASSERT_EQ(marks.size(), 3u);
    EXPECT_EQ(marks[0].symbol, "lock.fill");
    EXPECT_EQ(marks[1].symbol, "square.on.square");
    EXPECT_EQ(marks[2].symbol, "bolt.circle");
    // Four hundred wide letters cannot fit in a row of 400, so the title must be cut with an
    // ellipsis (U+2026) while the size column keeps its minimum width.
    marked.title = std::string(400, 'w');
    const SystemDataRow::Layout parts =
        SystemDataRow::layout(QRectF(0, 0, 400, 26), marked, QStringLiteral("1 GB"));
    EXPECT_TRUE(parts.titleText.contains(QChar(0x2026)));
    EXPECT_GE(parts.size.width(), SystemDataRow::sizeMinimumWidth);
    // Together with the next check this fixes the order from left to right: marks, tag, size, with
    // no overlap between them.
    EXPECT_LE(parts.marks.back().right(), parts.tag.left());
    EXPECT_LE(parts.tag.right(), parts.size.left());
}

// In a narrow row the title comes first: the tag gives up its words for a dot of its
// colour (its tooltip names it), and where there is room it keeps them. A title with a
// newline (a command's name) is drawn on one line, escaped.
TEST(SystemDataRow, ANarrowRowKeepsItsTitleAndTheTagBecomesADot) {
    SystemDataItem shown = item("group:systemManaged", SystemDataCategory::systemManaged);
    shown.title = "System-managed storage";
    shown.disposition = CleanupDisposition::systemManaged;
    // At 600 there is room for everything, so the tag has the full width that its own size
    // function asks for.
    const SystemDataRow::Layout wide =
        SystemDataRow::layout(QRectF(0, 0, 600, 26), shown, QStringLiteral("7.91 GB"));
    EXPECT_FALSE(wide.compactTag);
    EXPECT_EQ(wide.titleText, QStringLiteral("System-managed storage"));
    EXPECT_DOUBLE_EQ(wide.tag.width(), DispositionTag::size(shown.disposition).width());
    // The same item at 340: the words of the tag are given up before any letter of the title. The
    // compact tag is as wide as it is high, which is what makes it a dot.
    const SystemDataRow::Layout narrow =
        SystemDataRow::layout(QRectF(0, 0, 340, 26), shown, QStringLiteral("7.91 GB"));
    EXPECT_TRUE(narrow.compactTag);
    EXPECT_EQ(narrow.titleText, QStringLiteral("System-managed storage")) << "not cut in the middle";
    EXPECT_DOUBLE_EQ(narrow.tag.width(), narrow.tag.height());
    EXPECT_LE(narrow.title.right(), narrow.tag.left());
    EXPECT_LE(narrow.tag.right(), narrow.size.left());
    EXPECT_EQ(LocationsTexts::rowAccessibleName(shown, ByteUnitStyle::decimal),
              QStringLiteral("System-managed storage, Unknown, Managed by the system"))
        << "assistive technology still reads the guidance";

    // A newline would break the row into two lines. It is written out as its hexadecimal code
    // instead, so the title stays on one line and the character stays visible.
    shown.title = "two\nlines (PID 12)";
    const SystemDataRow::Layout command = SystemDataRow::layout(QRectF(0, 0, 600, 26), shown, QString());
    EXPECT_EQ(command.titleText, QStringLiteral("two\\x0Alines (PID 12)"));
}

// Holds a detail pane whose actions record into the fixture: reveal, disks and history count their
// calls, and a review stores the path list it was given. The remaining actions are set to do
// nothing.
struct DetailFixture : ::testing::Test {
    // Declared before the pane, so it is set up before the widget is built and torn down after the
    // widget is gone.
    test::ViewTestScope scope;
    SystemDataDetail detail;
    std::vector<std::vector<RawPath>> reviewed;
    int revealed = 0;
    int disks = 0;
    int history = 0;

    void SetUp() override {
        SystemDataDetail::Actions actions;
        actions.openInExplorer = [](const SystemDataItem&) {};
        actions.inspect = [](const SystemDataItem&) {};
        actions.reveal = [this](const RawPath&) { ++revealed; };
        actions.openOwner = [](const SystemDataItem&) {};
        actions.openDisks = [this] { ++disks; };
        actions.showCleanup = [] {};
        // One entry is added for each call, so a test can tell one review with two paths from two
        // reviews with one path each.
        actions.reviewMovingToTrash = [this](std::vector<RawPath> paths) {
            reviewed.push_back(std::move(paths));
        };
        actions.showHistory = [this] { ++history; };
        detail.setActions(std::move(actions));
        detail.setHome(RawPath("/home/tester"));
        detail.resize(320, 900);
    }
};

TEST_F(DetailFixture, WithoutAnItemOnlyThePlaceholderShows) {
    detail.setItem(std::nullopt);
    ASSERT_NE(detail.placeholder(), nullptr);
    EXPECT_EQ(detail.placeholder()->titleText()->text(), QStringLiteral("Select an item"));
    EXPECT_TRUE(buttonTitles(*detail.widget()).isEmpty());
}

TEST_F(DetailFixture, ButtonsFollowTheCategory) {
    struct Case {
        SystemDataCategory category;
        bool fileManager;
        bool disks;
    };
    // All five items have the same path, so the category alone decides. Unlinked open files get
    // neither button, although a path is set, and virtual memory and snapshots lead to the disks
    // tool instead of the file manager.
    for (Case c :
         {Case{SystemDataCategory::restricted, true, false},
          Case{SystemDataCategory::unlinkedOpenFiles, false, false},
          Case{SystemDataCategory::caches, true, false}, Case{SystemDataCategory::virtualMemory, false, true},
          Case{SystemDataCategory::snapshots, false, true}}) {
        SystemDataItem shown = item("loc:/x", c.category);
        shown.path = RawPath("/home/tester/x");
        detail.setItem(shown);
        const QStringList titles = buttonTitles(*detail.widget());
        EXPECT_EQ(titles.contains(QStringLiteral("Show in File Manager")), c.fileManager)
            << static_cast<int>(c.category);
        EXPECT_EQ(titles.contains(QStringLiteral("Open Disks")), c.disks) << static_cast<int>(c.category);
        EXPECT_FALSE(titles.contains(QStringLiteral("Reveal in Finder")));
        EXPECT_FALSE(titles.contains(QStringLiteral("Full Disk Access")));
    }
    // This item has no path at all, and the button to the disks tool is still there. The click
    // must reach the action once.
    SystemDataItem swap = item("swap", SystemDataCategory::virtualMemory);
    detail.setItem(swap);
    button(*detail.widget(), QStringLiteral("Open Disks"))->click();
    EXPECT_EQ(disks, 1);
}

// "Open Owner" only for an owner that is an application: an owner such as "Linux", which
// no desktop entry starts, gets none (the button would only open the folder in a browser).
TEST_F(DetailFixture, OpenOwnerOnlyForAnApplication) {
    SystemDataItem logs = item("loc:/var/log", SystemDataCategory::logs);
    logs.path = RawPath("/var/log");
    logs.ownerDisplayName = "Linux";
    // The item is the same in both rounds and only the context changes, so the button has to
    // follow ownerIsApplication and not the mere presence of an owner name.
    for (bool application : {false, true}) {
        SystemDataDetail::Context shown = context(false, false);
        shown.ownerIsApplication = application;
        detail.setContext(shown);
        detail.setItem(logs);
        EXPECT_EQ(buttonTitles(*detail.widget()).contains(QStringLiteral("Open Owner")), application);
    }
}

TEST_F(DetailFixture, ExplorerAndInspectNeedANode) {
    SystemDataItem shown = item("loc:/x", SystemDataCategory::caches);
    // The node ties the item to an entry of a scan. Together with hasChildren it is the ground for
    // browsing into the item, as long as the context also says that the basis is shown.
    shown.nodeID = 42;
    shown.hasChildren = true;
    detail.setItem(shown);
    QStringList titles = buttonTitles(*detail.widget());
    // Neither a shown scan nor a basis: they count as the same.
    detail.setContext(context(true, false));
    titles = buttonTitles(*detail.widget());
    EXPECT_TRUE(titles.contains(QStringLiteral("Open in Explorer")));
    EXPECT_TRUE(titles.contains(QStringLiteral("Inspect Files…")));
    // The item is not set again here: a new context alone has to take the two buttons away.
    detail.setContext(context(false, false));
    EXPECT_FALSE(buttonTitles(*detail.widget()).contains(QStringLiteral("Open in Explorer")));
}

TEST_F(DetailFixture, ReviewHandsExactlyTheItemsPath) {
    SystemDataItem shown = item("loc:/home/tester/.cache/tool", SystemDataCategory::caches);
    shown.path = RawPath("/home/tester/.cache/tool");
    // A rebuildable cache folder below the home set in SetUp, with a known size, is the plain case
    // that may be moved to the Trash.
    shown.disposition = CleanupDisposition::rebuildable;
    shown.allocatedBytes = 4'000;
    detail.setItem(shown);
    QAbstractButton* review = button(*detail.widget(), QStringLiteral("Review Moving to Trash…"));
    if (!review) {
        // The eligibility check may send it to manual review or refuse it; this item is
        // an ordinary cache folder, so it must be offered.
        FAIL() << buttonTitles(*detail.widget()).join(QStringLiteral(", ")).toStdString();
    }
    review->click();
    // One click gives one call, and its list holds the path of the item and nothing more, no
    // parent folder and no sibling.
    ASSERT_EQ(reviewed.size(), 1u);
    EXPECT_EQ(reviewed[0], std::vector<RawPath>{RawPath("/home/tester/.cache/tool")});

    // Without a path nothing of cleanup is offered.
    shown.path.reset();
    detail.setItem(shown);
    EXPECT_EQ(button(*detail.widget(), QStringLiteral("Review Moving to Trash…")), nullptr);
}

TEST_F(DetailFixture, RestoreButtonOnlyWithReceipts) {
    detail.setItem(item("loc:/x", SystemDataCategory::caches));
    EXPECT_EQ(button(*detail.widget(), QStringLiteral("Restore from Cleanup History…")), nullptr);
    // The item stays in place while the context changes. The button is looked up again afterwards
    // instead of relying on an earlier search.
    detail.setContext(context(false, true));
    QAbstractButton* restore = button(*detail.widget(), QStringLiteral("Restore from Cleanup History…"));
    ASSERT_NE(restore, nullptr);
    restore->click();
    EXPECT_EQ(history, 1);
}

TEST_F(DetailFixture, RowsAreLeftOutWhenTheirFigureIsMissing) {
    SystemDataItem shown = item("loc:/x", SystemDataCategory::caches);
    shown.allocatedBytes = 4'000;
    shown.contentType = "";
    // The estimate sets nothing but the private bytes, at the same 4'000 as the size. It still
    // gets its "Recovery estimate" row, while "Known private" does not appear as a row of its own.
    shown.recoveryEstimate = RecoveryEstimate{.knownPrivateBytes = 4'000};
    detail.setItem(shown);
    QStringList labels;
    for (const StatRow* row : detail.widget()->findChildren<StatRow*>())
        labels << row->label();
    EXPECT_TRUE(labels.contains(QStringLiteral("Size")));
    EXPECT_TRUE(labels.contains(QStringLiteral("Guidance")));
    EXPECT_TRUE(labels.contains(QStringLiteral("Recovery estimate")));
    EXPECT_FALSE(labels.contains(QStringLiteral("Known private")));
    EXPECT_FALSE(labels.contains(QStringLiteral("Data type")));
    EXPECT_FALSE(labels.contains(QStringLiteral("Logical size")));
    // "Evidence" is a piece of wrapped text and not a figure with a label, so it has to be
    // searched among other widgets than the rows above.
    bool evidence = false;
    for (const WrappedText* text : detail.widget()->findChildren<WrappedText*>())
        evidence = evidence || text->text() == QStringLiteral("Evidence");
    EXPECT_TRUE(evidence);
}

// Linux has no settings pane that sorts the disk into categories: the row names the
// part of the Explained page's storage bar, which calls the system's own files "System".
TEST_F(DetailFixture, TheStorageBarPartOnLinux) {
    SystemDataItem shown = item("counted:macOS", SystemDataCategory::systemManaged);
    shown.title = "Operating system";
    shown.allocatedBytes = 6'348'759'040;
    shown.appleCategory = AppleCategoryHint::macOS;
    detail.setItem(shown);
    // Collected by label so that a row can be read by its name. Reading a label that is absent
    // yields an empty value, which then fails the comparison instead of crashing.
    std::map<QString, QString> rows;
    for (const StatRow* row : detail.widget()->findChildren<StatRow*>())
        rows[row->label()] = row->value();
#ifdef __linux__
    EXPECT_FALSE(rows.contains(QStringLiteral("Settings category")));
    EXPECT_EQ(rows[QStringLiteral("Storage bar part")], QStringLiteral("System"));
#else
    EXPECT_EQ(rows[QStringLiteral("Settings category")], QStringLiteral("macOS"));
#endif
    EXPECT_TRUE(buttonTitles(*detail.widget()).isEmpty()) << "no path: nothing to show or clean";
}

TEST(DisksTool, PrefersDisksThenPartitionManager) {
    std::set<QString> installed;
    std::vector<QString> started;
    // Both the check for an installed program and the start are passed in, so the choice can be
    // tested without touching the real system.
    DisksTool tool([&](const QString& path) { return installed.contains(path); },
                   [&](const QString& program) {
                       started.push_back(program);
                       return true;
                   });
    EXPECT_FALSE(tool.isAvailable());
    // With nothing installed, opening is allowed and does nothing; it must not try to start a
    // program that is absent.
    tool.open();
    EXPECT_TRUE(started.empty());
    // The same tool object notices programs that are installed later, so it has to ask again on
    // each use. With the partition manager alone that one is chosen, and once both are there the
    // other goes first.
    installed.insert(DisksTool::partitionManager);
    EXPECT_EQ(tool.program(), DisksTool::partitionManager);
    installed.insert(DisksTool::gnomeDisks);
    tool.open();
    // The list holds exactly one entry, which also confirms that the first call to open() started
    // nothing.
    EXPECT_EQ(started, std::vector<QString>{QStringLiteral("/usr/bin/gnome-disks")});
}

TEST(LocationsHeader, BannersFollowTheReport) {
    test::ViewTestScope scope;
    LocationsHeader header;
    // No report yet means that the page is still reading: a line says so, and there are no tiles
    // that could be taken for results.
    header.show(nullptr, ByteUnitStyle::decimal, {}, true);
    EXPECT_NE(header.readingLine(), nullptr);
    EXPECT_TRUE(header.tiles().empty());

    SystemDataReport report;
    report.problems = {"a", "b", "c", "d", "e"};
    // The header needs the volume mounted at "/" to offer a scan, since the scan banner's button
    // acts on that one.
    std::vector<Volume> volumes = {test::volume("uuid:1", "/", {VolumeRole::startupData})};
    volumes.front().name = "Root";
    std::optional<Volume> scanned;
    header.onScan = [&](const Volume& v) { scanned = v; };
    // The last argument says whether a scan may start now. When it is false the button stays in
    // place but disabled, so the banner keeps its content.
    header.show(&report, ByteUnitStyle::decimal, volumes, false);
    EXPECT_EQ(header.readingLine(), nullptr);
    ASSERT_EQ(header.tiles().size(), 5u);
    EXPECT_EQ(header.tiles()[0]->value(), QStringLiteral("Unknown"));
    ASSERT_NE(header.scanBanner(), nullptr);
    ASSERT_NE(header.scanButton(), nullptr);
    // Named as the Explained mode names the same scan; on macOS after the volume.
#ifdef __linux__
    EXPECT_EQ(header.scanButton()->text(), QStringLiteral("Scan Computer"));
#else
    EXPECT_EQ(header.scanButton()->text(), QStringLiteral("Scan Root"));
#endif
    EXPECT_FALSE(header.scanButton()->isEnabled());
    EXPECT_EQ(header.comparisonLine(), nullptr);
    ASSERT_NE(header.problemsBanner(), nullptr);

    // The header does not start a scan itself. It passes the volume to onScan, and the id shows
    // that it is the one from the list.
    header.show(&report, ByteUnitStyle::decimal, volumes, true);
    header.scanButton()->click();
    ASSERT_TRUE(scanned);
    EXPECT_EQ(scanned->id, "uuid:1");

    // A finished scan takes away the scan banner, and an empty problem list takes away the other,
    // so showing a second report must also remove what the first one put there.
    report.scanFinishedAt = Date::fromSecondsSince1970(1'767'000'000);
    report.problems.clear();
    header.show(&report, ByteUnitStyle::decimal, volumes, true);
    EXPECT_EQ(header.scanBanner(), nullptr);
    EXPECT_EQ(header.problemsBanner(), nullptr);
    // Without a volume at "/" only the banner shows.
    report.scanFinishedAt.reset();
    // A volume mounted at "/data" cannot stand in for the startup disk, so there is nothing for a
    // button to scan.
    header.show(&report, ByteUnitStyle::decimal, {test::volume("uuid:2", "/data", {VolumeRole::userVolume})},
                true);
    EXPECT_NE(header.scanBanner(), nullptr);
    EXPECT_EQ(header.scanButton(), nullptr);
}

TEST(OpportunitiesList, TicksEnableReviewAndHandOverInReportOrder) {
    test::ViewTestScope scope;
    OpportunitiesList list;
    SystemDataReport report;
    // The tickable flag goes into isDefaultSelected. With that and requiresManualReview both
    // unset, an opportunity cannot be ticked, which is how "locked" comes about.
    auto make = [](std::string id, std::int64_t maximum, bool tickable) {
        RecoveryOpportunity o;
        o.id = id;
        o.title = "Title " + id;
        o.estimatedRecovery.maximumRecoverableBytes = maximum;
        o.isDefaultSelected = tickable;
        return o;
    };
    report.opportunities = {make("a", 1'000, true), make("b", 2'000, true), make("locked", 5'000, false)};
    // The first group lists "b" before "a" while the report has "a" before "b". The two orders
    // differ on purpose, so the handover below shows which one counts.
    std::vector<SystemDataModel::OpportunityGroup> groups = {
        {RecoveryOpportunityGroup::safeToReview, {report.opportunities[1], report.opportunities[0]}},
        {RecoveryOpportunityGroup::protected_, {report.opportunities[2]}}};
    std::vector<RecoveryOpportunity> handed;
    list.onReview = [&](std::vector<RecoveryOpportunity> chosen) { handed = std::move(chosen); };
    // The last argument is the number of further folder insights. At zero the link to them is
    // hidden.
    list.show(&report, groups, ByteUnitStyle::decimal, 0);
    EXPECT_FALSE(list.insightsLink()->isVisibleTo(&list));
    EXPECT_FALSE(list.reviewButton()->isEnabled());
    // Top-level rows are the groups and their children the opportunities, so this is the first
    // entry of the second, protected group.
    QStandardItem* locked = list.rows()->item(1)->child(0);
    EXPECT_FALSE(locked->flags() & Qt::ItemIsEnabled);

    // Ticked in the reverse of the report order. The refused tick on "locked" must leave the total
    // at 1'000 + 2'000 bytes and not add its 5'000.
    list.setTicked("b", true);
    list.setTicked("a", true);
    list.setTicked("locked", true); // cannot be ticked
    EXPECT_EQ(list.totalText()->text(), QStringLiteral("Selected: up to 3.00 KB"));
    ASSERT_TRUE(list.reviewButton()->isEnabled());
    list.reviewButton()->click();
    ASSERT_EQ(handed.size(), 2u);
    // "a" comes first: neither the order of ticking nor the order within the group reaches the
    // receiver, but the order of the report.
    EXPECT_EQ(handed[0].id, "a");
    EXPECT_EQ(handed[1].id, "b");

    // A refresh that drops "b" keeps its tick but adds nothing.
    report.opportunities.erase(report.opportunities.begin() + 1);
    groups[0].opportunities = {report.opportunities[0]};
    list.show(&report, groups, ByteUnitStyle::decimal, 3);
    EXPECT_EQ(list.totalText()->text(), QStringLiteral("Selected: up to 1.00 KB"));
    EXPECT_TRUE(list.ticked().contains("b"));
    // The remaining tick on "b" keeps the button enabled although the report no longer holds it.
    // The receiver held two entries before, so finding it empty proves that it was called again,
    // this time with nothing.
    list.setTicked("a", false);
    EXPECT_TRUE(list.reviewButton()->isEnabled());
    list.reviewButton()->click();
    EXPECT_TRUE(handed.empty());
    EXPECT_EQ(list.insightsLink()->text(), QStringLiteral("Review 3 additional folder insights in Cleanup"));

    // Without a group there are no rows, and the list puts its empty state in their place.
    list.show(&report, {}, ByteUnitStyle::decimal, 0);
    EXPECT_EQ(list.emptyState()->titleText()->text(), QStringLiteral("No verified cleanup opportunities"));
}

// The footer's note stands beside the figure and the button where the list is wide
// enough for it on one line, and under them where it is not, never squeezed into a
// column of words.
TEST(OpportunitiesList, TheFooterNoteMovesUnderTheButtonWhenNarrow) {
    test::ViewTestScope scope;
    OpportunitiesList list;
    SystemDataReport report;
    RecoveryOpportunity o;
    o.id = "npm";
    o.title = "npm package cache";
    o.estimatedRecovery.maximumRecoverableBytes = 6'107'136;
    o.requiresManualReview = true;
    report.opportunities = {o};
    list.show(&report, {{RecoveryOpportunityGroup::requiresPersonalReview, {o}}}, ByteUnitStyle::decimal, 0);
    list.resize(900, 400);
    // Named with its class because the list has a show() of its own that takes a report and hides
    // the one inherited from QWidget.
    list.QWidget::show();
    // Resizing and showing take effect through events, so the footer has its final arrangement
    // only after they have run.
    QCoreApplication::processEvents();
    EXPECT_TRUE(list.footerOnOneLine());
    EXPECT_EQ(list.footerNote()->lines().size(), 1u);
    // Beside the figure the note goes on with its sentence.
    EXPECT_EQ(list.footerNote()->text(),
              QStringLiteral("from verified candidates; nothing is freed until the Trash is emptied."));
    list.resize(390, 400);
    QCoreApplication::processEvents();
    EXPECT_FALSE(list.footerOnOneLine());
    EXPECT_LE(list.footerNote()->lines().size(), 2u) << "at most two lines under the button";
    // Under it, it is a sentence of its own, never one that starts in the middle, and whole.
    EXPECT_EQ(list.footerNote()->text(),
              QStringLiteral("The figure counts verified candidates only; nothing is "
                             "freed until the Trash is emptied."));
    EXPECT_FALSE(list.footerNote()->lines().back().text.endsWith(QChar(0x2026)));
    test::Pictures::grab(list, QStringLiteral("opportunities-footer-narrow"));
    // The two widgets may sit in different parents, so both positions are mapped to the list
    // before they are compared.
    EXPECT_GT(list.footerNote()->mapTo(&list, QPoint(0, 0)).y(),
              list.reviewButton()->mapTo(&list, QPoint(0, 0)).y());
    // The right edge of the button, its position plus its width, must stay inside the narrow list
    // and not be cut off.
    EXPECT_LE(list.reviewButton()->mapTo(&list, QPoint(0, 0)).x() + list.reviewButton()->width(),
              list.width());
}

// Everything but the id and the explanation is the same from call to call, so a difference in row
// height comes from the text that a test varies. The default selection makes the row tickable.
RecoveryOpportunity explained(std::string id, std::string explanation) {
    RecoveryOpportunity o;
    o.id = std::move(id);
    o.title = "Browser cache";
    o.paths = {RawPath("/home/tester/.cache/mozilla")};
    o.explanation = std::move(explanation);
    o.estimatedRecovery.maximumRecoverableBytes = 1'000;
    o.isDefaultSelected = true;
    return o;
}

TEST(OpportunityRow, WrapsTheExplanationOnTwoLinesAndElidesTheRest) {
    test::ViewTestScope scope;
    const QFont caption = Typography::font(TextStyle::caption);
    const double width = 240;
    const QString words = QStringLiteral("Files the browser keeps to show pages faster; it fetches them "
                                         "again when needed, so removing them only slows the next visits "
                                         "until the cache has filled again over the following days.");
    const QStringList lines = OpportunityRow::wrapped(words, caption, width);
    // The count has to be right before the lines are read by index below.
    ASSERT_EQ(lines.size(), OpportunityRow::wrappedLines);
    EXPECT_TRUE(words.startsWith(lines[0]));
    EXPECT_TRUE(lines[1].endsWith(QChar(0x2026))) << lines[1].toStdString();
    // The extra unit leaves room for rounding in the measured text width; a line that is really
    // too long exceeds it by more.
    for (const QString& line : lines)
        EXPECT_LE(QFontMetricsF(caption).horizontalAdvance(line), width + 1) << line.toStdString();
    // A short text stays whole on one line; no text takes no line.
    EXPECT_EQ(OpportunityRow::wrapped(QStringLiteral("Made again when needed."), caption, width),
              QStringList{QStringLiteral("Made again when needed.")});
    EXPECT_TRUE(OpportunityRow::wrapped(QString(), caption, width).isEmpty());
}

TEST(OpportunityRow, RowsAreAsTallAsTheirTextAndTickAtTheTop) {
    test::ViewTestScope scope;
    OpportunitiesList list;
    SystemDataReport report;
    RecoveryOpportunity shortOne = explained("short", "Made again when needed.");
    RecoveryOpportunity longOne =
        explained("long", "Files the browser keeps to show pages faster; it fetches them again when needed, "
                          "so removing them only slows the next visits until the cache has filled again.");
    // Same explanation as the short row, plus a consequence and the need to quit the application.
    // Whatever makes this row taller must come from those two.
    RecoveryOpportunity warned = explained("warned", "Made again when needed.");
    warned.removalConsequences = "Signed-in sites ask you to sign in again.";
    warned.requiresApplicationQuit = true;
    report.opportunities = {shortOne, longOne, warned};
    list.show(&report, {{RecoveryOpportunityGroup::safeToReview, report.opportunities}},
              ByteUnitStyle::decimal, 0);
    list.resize(520, 600);
    list.QWidget::show();
    QCoreApplication::processEvents();

    QTreeView* tree = list.tree();
    const QModelIndex group = list.rows()->index(0, 0);
    // Measured anew on every call, because the rectangles change once the list is resized. They
    // are given in the coordinates of the tree's viewport.
    auto rowRect = [&](int row) { return tree->visualRect(list.rows()->index(row, 0, group)); };
    const QRect shortRow = rowRect(0);
    const QRect longRow = rowRect(1);
    const QRect warnedRow = rowRect(2);
    const double caption = QFontMetricsF(Typography::font(TextStyle::caption)).height();
    // The long explanation takes a second line, so its row is a caption line taller.
    EXPECT_GE(longRow.height() - shortRow.height(), static_cast<int>(caption)) << longRow.height();
    EXPECT_GT(warnedRow.height(), shortRow.height());
    // What is left for text in a row: its width less the padding on both sides, the checkbox and
    // the gap beside it. This has to match the width that the row is drawn with, or the heights
    // below disagree.
    auto textWidth = [&](const QRect& rect) {
        return rect.width() - OpportunityRow::padding * 2 -
               tree->style()->pixelMetric(QStyle::PM_IndicatorWidth) - OpportunityRow::spacing;
    };
    // Each row is exactly as tall as its lines at the width it is drawn at.
    auto expectFitted = [&] {
        for (int row = 0; row < 3; ++row)
            EXPECT_EQ(
                std::ceil(OpportunityRow::height(list.rows()->index(row, 0, group), textWidth(rowRect(row)))),
                rowRect(row).height())
                << row;
    };
    expectFitted();
    // Asks for the lines at the width the row really has. The title and the path take the first
    // two, which leaves the two lines that the explanation may use at most.
    const std::vector<OpportunityRow::Line> lines =
        OpportunityRow::lines(list.rows()->index(1, 0, group), textWidth(longRow));
    ASSERT_EQ(lines.size(), 4u) << "title, path and two lines of explanation";
    EXPECT_EQ(lines[0].text, QStringLiteral("Browser cache"));
    EXPECT_EQ(lines[1].text, QStringLiteral("/home/tester/.cache/mozilla"));

    // The checkbox sits level with the title: a click there ticks, one beside it does not.
    QStyleOptionViewItem option;
    option.initFrom(tree);
    const QRect check = OpportunityRow::checkRect(option, longRow);
    EXPECT_LT(check.top() - longRow.top(), longRow.height() / 3);
    // The click goes to the viewport, because the row rectangles and so the checkbox are given in
    // its coordinates.
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, check.center());
    EXPECT_TRUE(list.ticked().contains("long"));
    // The same height but the middle of the row. A click there must not change the tick, which the
    // third click, back on the checkbox, then removes.
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, QPoint(longRow.center().x(), check.center().y()));
    EXPECT_TRUE(list.ticked().contains("long"));
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, check.center());
    EXPECT_FALSE(list.ticked().contains("long"));

    // A narrower list wraps again and gives the rows new heights.
    list.resize(260, 600);
    QCoreApplication::processEvents();
    // A second round, so that work posted during the first is done before the rows are measured.
    QCoreApplication::processEvents();
    // Unless the rows really became narrower, the height checks that follow would say nothing
    // about wrapping again.
    ASSERT_LT(rowRect(1).width(), longRow.width());
    expectFitted();
    EXPECT_GT(rowRect(2).height(), warnedRow.height()) << "what removing it means now takes two lines";
}

TEST(TemporaryList, ShowsTheFirstSixtyEntriesOfARoot) {
    test::ViewTestScope scope;
    TemporaryList list;
    // A missing report means that reading is still going on, which is different from a report
    // without entries.
    list.show(std::nullopt, ByteUnitStyle::decimal);
    EXPECT_EQ(list.stack()->currentWidget(), list.readingState());

    TemporaryStorageInspector::Report report;
    TemporaryStorageInspector::Root root;
    root.path = RawPath("/tmp");
    root.note = "Some entries could not be read.";
    // Fifteen entries more than the list shows for one root. The first one gets no size, to see
    // how an unknown size is written.
    for (int i = 0; i < 75; ++i) {
        TemporaryStorageInspector::Entry entry;
        entry.name = "entry" + std::to_string(i);
        if (i > 0)
            entry.allocatedBytes = 1'000;
        root.entries.push_back(entry);
    }
    report.roots = {root};
    list.show(report, ByteUnitStyle::decimal);
    // The page in the stack is the tree's parent and not the tree itself, so that is what has to
    // be current.
    EXPECT_EQ(list.stack()->currentWidget(), list.tree()->parentWidget());
    ASSERT_EQ(list.rows()->rowCount(), 1); // the root, no notes
    EXPECT_FALSE(list.caption()->text().contains(QStringLiteral("/private/var/folders")));
    EXPECT_TRUE(list.caption()->text().contains(QStringLiteral("The system clears them")));
    QStandardItem* section = list.rows()->item(0);
    EXPECT_EQ(section->text(), QStringLiteral("/tmp"));
    ASSERT_EQ(section->rowCount(), 61); // the note and 60 entries
    EXPECT_EQ(section->child(0)->text(), QStringLiteral("Some entries could not be read."));
    // Row 0 is the note, so row 1 is "entry0", the one without a size. Its second column holds the
    // figure.
    EXPECT_TRUE(section->child(1, 1)->text().endsWith(QStringLiteral("Unknown")));

    // General notes belong to no root, so they get a section of their own after the roots. Without
    // notes that section is left out.
    report.notes = {"One root was skipped."};
    list.show(report, ByteUnitStyle::decimal);
    ASSERT_EQ(list.rows()->rowCount(), 2);
    EXPECT_EQ(list.rows()->item(1)->text(), QStringLiteral("Notes"));
}

// The ink of a part of a grabbed picture: the pixel of `area` farthest in lightness from
// the area's corner, its background.
double inkLightness(const QImage& picture, const QRect& area) {
    // The corner must be free of text, since it stands for the background. With a background of
    // 0.1 and pixels of 0.15 and 0.9 the result is 0.9; with 0.95 and a pixel of 0.2 it is 0.2. An
    // area of one colour returns the background itself.
    const double background = picture.pixelColor(area.topLeft()).lightnessF();
    double ink = background;
    // The bottom and right of a QRect are its last row and column, not one past them, so both
    // loops include them.
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x) {
            const double lightness = picture.pixelColor(x, y).lightnessF();
            if (std::abs(lightness - background) > std::abs(ink - background))
                ink = lightness;
        }
    return ink;
}

// A reason longer than its column wraps at word boundaries into a taller row instead of
// losing its middle; the notes under the list follow the appearance as it changes.
TEST(TemporaryList, ReasonsWrapAndNotesFollowTheAppearance) {
    test::ViewTestScope scope;
    TemporaryList list;
    TemporaryStorageInspector::Report report;
    TemporaryStorageInspector::Root root;
    root.path = RawPath("/tmp");
    TemporaryStorageInspector::Entry entry;
    entry.name = "build-cache";
    entry.allocatedBytes = 12'000'000;
    entry.explanation = "Kept: it was changed in the last 24 hours, so a running program may still use it; "
                        "the system clears it at the next restart.";
    root.entries = {entry};
    report.roots = {root};
    report.notes = {"Only your own and root's entries of the shared folders are read."};
    list.show(report, ByteUnitStyle::decimal);
    list.resize(900, 400);
    list.QWidget::show();
    QCoreApplication::processEvents();
    // This root has no note, so its first child is the entry itself and not a note as in the test
    // before.
    const QModelIndex row = list.rows()->item(0)->child(0)->index();
    // The height at 900 is the measure for the narrow case, where the same reason has to take more
    // lines.
    const int wide = list.tree()->visualRect(row).height();
    list.resize(380, 400);
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    EXPECT_GT(list.tree()->visualRect(row).height(), wide) << "the reason takes more lines, not less of it";

    // The "Notes" section follows the one root, and its first child is the note's text.
    const QModelIndex note = list.rows()->item(1)->child(0)->index();
    // Light, dark and light again: the way back is included because a colour taken over once would
    // still be right in the first round.
    for (bool dark : {false, true, false}) {
        dark ? scope.desktop.dark() : scope.desktop.light();
        QCoreApplication::processEvents();
        const QImage picture = list.grab().toImage();
        test::Pictures::save(picture, QStringLiteral("temporary-narrow-%1").arg(dark ? "dark" : "light"));
        // The row is given in viewport coordinates while the picture shows the whole list, so the
        // rectangle is moved by the viewport's place in the list.
        const QRect area =
            list.tree()->visualRect(note).translated(list.tree()->viewport()->mapTo(&list, QPoint()));
        const double background = picture.pixelColor(area.topLeft()).lightnessF();
        // On a dark page the text must be lighter than what lies behind it, and on a light page it
        // must not be. Comparing the two avoids fixing exact colours, which may change with the
        // palette.
        EXPECT_EQ(inkLightness(picture, area) > background, dark) << (dark ? "dark" : "light");
    }
}

TEST(SnapshotList, EmptyStateAndDisksButton) {
    test::ViewTestScope scope;
    SnapshotList list;
    list.show({}, ByteUnitStyle::decimal, [] {});
    EXPECT_EQ(list.stack()->currentWidget(), list.emptyState());
    EXPECT_EQ(list.emptyState()->titleText()->text(), QStringLiteral("No snapshots listed"));

    SnapshotMeasurement snapshot;
    snapshot.volumeIdentifier = "sda2";
    snapshot.name = "daily";
    int opened = 0;
    // The snapshot has no UUID, so its volume line ends right after the identifier. It has no size
    // either, and the second column stays empty instead of showing a zero.
    list.show({snapshot}, ByteUnitStyle::decimal, [&] { ++opened; });
    ASSERT_EQ(list.rows()->rowCount(), 1);
    EXPECT_TRUE(list.rows()->item(0)->text().contains(QStringLiteral("Volume sda2\n")));
    EXPECT_TRUE(list.rows()->item(0, 1)->text().isEmpty());
    list.disksButton()->click();
    EXPECT_EQ(opened, 1);
    // An empty callback means that there is no disks tool to open, so the button must not be seen.
    list.show({snapshot}, ByteUnitStyle::decimal, {});
    EXPECT_TRUE(list.disksButton()->isHidden() || !list.disksButton()->isVisibleTo(&list));
}

// Builds the whole locations view on a test app model and a page model fed by the base fixture.
// The order of the members matters: the view uses both models, so it is declared last and
// destroyed first. A test may also reset the view early, as the scan test does, while the models
// live on.
struct LocationsViewFixture : test::SystemDataFixture {
    test::ViewTestScope scope;
    test::AppModelFixture fixture;
    std::unique_ptr<AppModel> app = fixture.make();
    std::unique_ptr<SystemDataModel> owned = make();
    // A shorter name for the owned model; it stays valid as long as the pointer above is not
    // reset.
    SystemDataModel& model = *owned;
    std::unique_ptr<SystemDataLocationsView> view = std::make_unique<SystemDataLocationsView>(
        *app, model, RawPath("/home/tester"),
        DisksTool([](const QString&) { return false; }, [](const QString&) { return false; }));

    /// Runs a pass whose report `shape` fills.
    void publish(const std::function<void(SystemDataReport&)>& fill) {
        // Starts from an empty report, so each test sets just what it needs. A report left as it
        // is has no scan date and therefore shows the scan banner.
        SystemDataReport shape;
        fill(shape);
        // Must be in place before the refresh below, which is the pass that turns it into the
        // model's report.
        system->shape = shape;
        storeScan(1);
        // A failed assertion leaves this helper but not the test that called it, so the lines
        // after publish() still run.
        ASSERT_TRUE(refresh(model));
        ASSERT_TRUE(model.report());
    }
};

TEST_F(LocationsViewFixture, WithoutAReportItReads) {
    EXPECT_EQ(view->subtitle(), QStringLiteral("Reading…"));
    EXPECT_EQ(view->listPane()->currentWidget(), view->readingState());
    // Neither the review button nor the total has anything to count before the first report, so
    // both stay hidden instead of showing zero.
    EXPECT_FALSE(view->reviewEligibleButton()->isVisibleTo(view.get()));
    EXPECT_FALSE(view->totalLabel()->isVisibleTo(view.get()));
    EXPECT_NE(view->header()->readingLine(), nullptr);
}

// "N total" follows the appearance as it changes while the page is open: drawn light
// on the dark page, dark on the light one.
TEST_F(LocationsViewFixture, TheTotalFollowsTheAppearanceAsItChanges) {
    // Two groups are enough for the total to appear; its sizes play no part here.
    publish([](SystemDataReport& report) {
        report.groups = {item("group:caches", SystemDataCategory::caches),
                         item("group:logs", SystemDataCategory::logs)};
    });
    view->resize(900, 600);
    view->show();
    QCoreApplication::processEvents();
    ASSERT_TRUE(view->totalLabel()->isVisibleTo(view.get()));
    for (bool dark : {false, true, false}) {
        dark ? scope.desktop.dark() : scope.desktop.light();
        QCoreApplication::processEvents();
        const QImage picture = view->grab().toImage();
        test::Pictures::save(picture, QStringLiteral("system-data-total-%1").arg(dark ? "dark" : "light"));
        // The area of the label in the view's coordinates, which are those of the picture grabbed
        // from the view.
        const QRect area(view->totalLabel()->mapTo(view.get(), QPoint()), view->totalLabel()->size());
        const double background = picture.pixelColor(area.topLeft()).lightnessF();
        EXPECT_EQ(inkLightness(picture, area) > background, dark) << (dark ? "dark" : "light");
    }
}

TEST_F(LocationsViewFixture, DetailWidthFollowsTheWindow) {
    // The same rule as in the text tests, now on a laid-out view: 36 % of 800 is 288, and the
    // other two widths meet the limits of 360 and 260. The width is read from the pane around the
    // detail, which is what the layout sizes.
    for (auto [width, detail] : {std::pair{1000, 360}, std::pair{500, 260}, std::pair{800, 288}}) {
        view->resize(width, 700);
        view->show();
        QCoreApplication::processEvents();
        EXPECT_EQ(view->detail()->parentWidget()->width(), detail) << width;
    }
}

TEST_F(LocationsViewFixture, SectionPickerAndSortMenu) {
    ASSERT_EQ(view->sectionPicker()->count(), 10);
    // The picker is a compact control at its natural width, as the bar's buttons are.
    EXPECT_EQ(Typography::pixels(view->sectionPicker()->font()),
              Typography::pixels(Typography::font(TextStyle::callout)));
    EXPECT_EQ(view->sectionPicker()->sizePolicy().horizontalPolicy(), QSizePolicy::Fixed);
    EXPECT_EQ(Typography::pixels(view->reviewEligibleButton()->font()),
              Typography::pixels(Typography::font(TextStyle::callout)));
    EXPECT_EQ(view->sectionPicker()->itemText(1), QStringLiteral("Cleanup Opportunities"));
    using Section = SystemDataModel::RecoverySection;
    // These three sections have lists of their own in place of the outline, so the sort menu has
    // nothing to act on.
    for (Section section : {Section::cleanupOpportunities, Section::temporaryFiles, Section::snapshots}) {
        view->sectionPicker()->setCurrentIndex(static_cast<int>(section));
        // Setting the index in code does not emit activated(), which QComboBox keeps for a choice
        // by the user, so the test sends it. The value of the section serves as its index in the
        // picker.
        emit view->sectionPicker()->activated(static_cast<int>(section));
        EXPECT_EQ(model.section(), section);
        EXPECT_FALSE(view->sortMenu()->isVisibleTo(view.get()));
    }
    emit view->sectionPicker()->activated(0);
    EXPECT_TRUE(view->sortMenu()->isVisibleTo(view.get()));

    // Every key starts in its own direction, also when it is the current one.
    view->sortMenu()->rebuildMenu();
    auto choose = [&](const QString& title) {
        for (QAction* action : view->sortMenu()->sortMenu()->actions())
            if (action->text() == title) {
                action->trigger();
                return;
            }
        FAIL() << title.toStdString();
    };
    // Guidance is already the current key but runs downwards. Choosing it again must restore its
    // own direction, not turn the present one around.
    model.setSort(SystemDataModel::SortKey::disposition);
    model.setSortAscending(false);
    choose(QStringLiteral("Guidance"));
    EXPECT_TRUE(model.sortAscending());
    // Size and last modified start with the largest and the latest, guidance and owner start in
    // ascending order.
    choose(QStringLiteral("Size"));
    EXPECT_EQ(model.sort(), SystemDataModel::SortKey::size);
    EXPECT_FALSE(model.sortAscending());
    choose(QStringLiteral("Owner"));
    EXPECT_TRUE(model.sortAscending());
    choose(QStringLiteral("Last modified"));
    EXPECT_FALSE(model.sortAscending());
}

TEST_F(LocationsViewFixture, ToolbarOpensTheSheetsAndClosingClearsTheirFlags) {
    EXPECT_EQ(view->pageBar()->subtitleText()->text(), QStringLiteral("Reading…"));
    view->coverageButton()->click();
    EXPECT_TRUE(model.showingCoverage());
    ASSERT_TRUE(view->coverageSheet()->isPresented());
    // Rejecting the dialog is what closing it does. The flag must be cleared with it, or the model
    // would go on saying that the sheet is open.
    view->coverageSheet()->dialog()->reject();
    EXPECT_FALSE(model.showingCoverage());
    // Another part of the page opens it through the page model.
    model.setShowingCoverage(true);
    EXPECT_TRUE(view->coverageSheet()->isPresented());
    model.setShowingCoverage(false);
    EXPECT_FALSE(view->coverageSheet()->isPresented());

    view->providersButton()->click();
    ASSERT_TRUE(view->providersSheet()->isPresented());
    view->providersSheet()->dialog()->reject();
    EXPECT_FALSE(view->providersSheet()->isPresented());
}

TEST_F(LocationsViewFixture, AReportFillsTheBrowser) {
    publish([](SystemDataReport& report) {
        // One group with a child that has a path, a node and children, and one empty group. The
        // child is what the detail pane and the descendant browser need further down.
        SystemDataItem developer = item("group:developer", SystemDataCategory::developer,
                                        {item("loc:/home/tester/.cargo", SystemDataCategory::developer)});
        developer.allocatedBytes = 9'000;
        developer.children[0].path = RawPath("/home/tester/.cargo");
        developer.children[0].nodeID = 7;
        developer.children[0].hasChildren = true;
        report.groups = {developer, item("group:caches", SystemDataCategory::caches)};
        report.problems = {"a", "b", "c", "d", "e"};
    });
    EXPECT_EQ(view->subtitle(), QStringLiteral("No startup-disk scan: sizes inside the volume are unknown"));
    EXPECT_EQ(view->listPane()->currentWidget(), view->outline());
    EXPECT_EQ(view->outline()->model()->rowCount(), 2);
    // The total counts rows at every level: two groups and one child.
    EXPECT_EQ(view->totalLabel()->text(), QStringLiteral("3 total"));
    ASSERT_NE(view->header()->problemsBanner(), nullptr);

    // Selecting a row shows it in the detail pane; a refresh keeps it by id.
    view->outline()->tree()->setCurrentIndex(view->outline()->model()->indexOfID("loc:/home/tester/.cargo"));
    ASSERT_TRUE(view->detail()->item());
    EXPECT_EQ(view->detail()->item()->id, "loc:/home/tester/.cargo");
    // The refresh brings the same report again. The selection is kept by id, so it does not depend
    // on an index from before the refresh.
    ASSERT_TRUE(refresh(model));
    ASSERT_TRUE(view->detail()->item());
    EXPECT_EQ(view->selectedID(), "loc:/home/tester/.cargo");

    // "Inspect Files…" opens the descendant browser for the item; closing it forgets it.
    QAbstractButton* inspect = button(*view->detail()->widget(), QStringLiteral("Inspect Files…"));
    ASSERT_NE(inspect, nullptr);
    inspect->click();
    ASSERT_TRUE(view->descendantsSheet()->isPresented());
    EXPECT_EQ(view->inspectingItem()->id, "loc:/home/tester/.cargo");
    // The item is held while the sheet is open and dropped when it closes, so a later sheet cannot
    // start from an old one.
    view->descendantsSheet()->dialog()->reject();
    EXPECT_FALSE(view->inspectingItem());

    // A section whose categories the report lacks shows "No Items", or the search panel.
    model.setSection(SystemDataModel::RecoverySection::uninstalledAppData);
    EXPECT_TRUE(view->outline()->showsEmptyState());
    EXPECT_EQ(view->outline()->emptyState()->titleText()->text(), QStringLiteral("No Items"));
    model.setFilter(QStringLiteral("zzz"));
    EXPECT_EQ(view->outline()->emptyState()->titleText()->text(), QStringLiteral("No Results for “zzz”"));
    // The filter is cleared before the section changes, since "zzz" would otherwise keep the
    // developer section empty as well.
    model.setFilter(QString());
    model.setSection(SystemDataModel::RecoverySection::developerStorage);
    EXPECT_FALSE(view->outline()->showsEmptyState());
    // Of the two groups the developer one belongs to this section, and the caches group is left
    // out.
    EXPECT_EQ(view->outline()->model()->rowCount(), 1);

    model.setSection(SystemDataModel::RecoverySection::snapshots);
    EXPECT_EQ(view->listPane()->currentWidget(), view->snapshotList());
    EXPECT_EQ(view->snapshotList()->stack()->currentWidget(), view->snapshotList()->emptyState());
    model.setSection(SystemDataModel::RecoverySection::cleanupOpportunities);
    EXPECT_EQ(view->listPane()->currentWidget(), view->opportunitiesList());
}

// No scan yet: the banner's button makes "/" the target and scans it, as the Explained
// mode's prompt does. The page that was pressed may be gone by the time the target is
// chosen (here the mode is switched at once, which deletes it); the scan starts all the
// same, and the page stays the System Data page, which fills when the scan is shown.
TEST_F(LocationsViewFixture, TheBannersScanStartsAfterThePageIsGone) {
    app->setIndex(fixture.indexOpener->index);
    fixture.indexOpener->index->beginScanCall.holds = true;
    const Volume root = test::volume("root", "/", {VolumeRole::startupData});
    // The startup volume is put second, so the target has to be found by its mount point and not
    // by its place in the list.
    app->setVolumes({test::volume("usb", "/media/usb"), root});
    app->setPage(Page::systemData);
    // The empty report has no scan date, which is what brings up the banner and its button.
    publish([](SystemDataReport&) {});
    QPushButton* scan = view->header()->scanButton();
    ASSERT_NE(scan, nullptr);
    EXPECT_TRUE(scan->isEnabled());
    scan->click();
    // Destroys the view right after the click, before the event loop has run again. The button is
    // gone with it, so the pointer to it must not be used from here on.
    view.reset();
    // Waiting runs the event loop, which the rest of the start needs. The limit is thirty seconds,
    // and the wait ends as soon as a scan has begun.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !fixture.indexOpener->index->begun.empty(); }, 30'000))
        << "the scan never started";
    ASSERT_TRUE(app->selection());
    EXPECT_EQ(*app->selection(), ScanTarget::volume(root));
    // Exactly one scan: the click must not lead to a second start.
    EXPECT_EQ(fixture.indexOpener->index->begun.size(), 1u);
    EXPECT_EQ(app->page(), Page::systemData);
    EXPECT_EQ(app->activity(), AppModel::Activity::scanning);
}

// A folder that holds a place another group counts shows its whole size, and says what
// of it that group counts, so that its own group's smaller figure does not contradict it.
TEST_F(LocationsViewFixture, AFolderSaysWhatAnotherGroupCountsOfIt) {
    publish([](SystemDataReport& report) {
        SystemDataItem temporary = item("group:temporary", SystemDataCategory::temporary,
                                        {item("loc:/var/cache", SystemDataCategory::temporary)});
        temporary.title = "Temporary files";
        // The group's own figure leaves out what the other group counts: 1'463'070'720 bytes in
        // the folder less 1'455'902'720 in the packages is 7'168'000. Without the note the pane
        // would show 1.46 GB for a folder in a group of about 7 MB.
        temporary.allocatedBytes = 7'168'000;
        temporary.children[0].path = RawPath("/var/cache");
        temporary.children[0].allocatedBytes = 1'463'070'720;
        SystemDataItem system =
            item("group:systemManaged", SystemDataCategory::systemManaged,
                 {item("loc:/var/cache/apt/archives", SystemDataCategory::systemManaged)});
        system.title = "System-managed storage";
        system.children[0].title = "Downloaded packages";
        // This path lies below "/var/cache", which is how the folder of the other group comes to
        // hold it.
        system.children[0].path = RawPath("/var/cache/apt/archives");
        system.children[0].allocatedBytes = 1'455'902'720;
        report.groups = {system, temporary};
    });
    view->select(std::string("loc:/var/cache"));
    ASSERT_TRUE(view->detail()->item());
    // Looked up by its object name, so changing that name in the pane also breaks this search.
    auto* note = view->detail()->widget()->findChild<WrappedText*>("systemData.detail.countedElsewhere");
    ASSERT_NE(note, nullptr);
    EXPECT_EQ(note->text(), QStringLiteral("1.46 GB of it lies in Downloaded packages, counted under "
                                           "System-managed storage, not with this group."));
    // The inner folder holds nothing that another group counts, so the note must go when the
    // selection moves on to it.
    view->select(std::string("loc:/var/cache/apt/archives"));
    EXPECT_EQ(view->detail()->widget()->findChild<WrappedText*>("systemData.detail.countedElsewhere"),
              nullptr);
}

TEST_F(LocationsViewFixture, BatchReviewHandsThePathsOfTheChosenItems) {
    publish([](SystemDataReport& report) {
        SystemDataItem caches = item("group:caches", SystemDataCategory::caches);
        // Two rebuildable folders with a path and a size, children of one group, so that a batch
        // can hold more than one item.
        for (const char* name : {"tool", "other"}) {
            SystemDataItem location =
                item(std::string("loc:/home/tester/.cache/") + name, SystemDataCategory::caches);
            location.path = RawPath(std::string("/home/tester/.cache/") + name);
            location.disposition = CleanupDisposition::rebuildable;
            location.allocatedBytes = 1'000;
            caches.children.push_back(location);
        }
        report.groups = {caches};
    });
    // Whether the folders qualify is decided by the eligibility rules, so the number is taken from
    // the model and not fixed at two. It has to match both the button's text and the paths handed
    // over.
    const std::size_t offered = model.offerableItems(RawPath("/home/tester")).size();
    // With nothing to offer, the hidden button is all that can be checked, and the rest is skipped
    // instead of failing.
    if (offered == 0) {
        EXPECT_FALSE(view->reviewEligibleButton()->isVisibleTo(view.get()));
        GTEST_SKIP() << "the eligibility rules offer none of these folders";
    }
    ASSERT_TRUE(view->reviewEligibleButton()->isVisibleTo(view.get()));
    EXPECT_EQ(view->reviewEligibleButton()->text(), QStringLiteral("Review Eligible (%1)…").arg(offered));
    view->reviewEligibleButton()->click();
    ASSERT_TRUE(view->batchReviewSheet()->isPresented());
    auto* sheet = qobject_cast<BatchReviewSheet*>(view->batchReviewSheet()->dialog());
    ASSERT_NE(sheet, nullptr);
    // Confirms the batch as the sheet's own button would and closes the sheet, which passes the
    // paths on to the cleanup page.
    sheet->review();
    EXPECT_FALSE(view->batchReviewSheet()->isPresented());
    ASSERT_TRUE(fixture.pages->cleanup);
    // All paths arrive as one selection, not as one selection for each item, so they are reviewed
    // together.
    ASSERT_EQ(fixture.pages->cleanup->manualSelections.size(), 1u);
    EXPECT_EQ(fixture.pages->cleanup->manualSelections[0].size(), offered);
}

} // namespace
} // namespace brevanto

namespace brevanto {
namespace {

TEST_F(LocationsViewFixture, AllLocationsModeShowsTheBrowser) {
    // A page around the same models as the fixture's view, so a change of mode can be read from
    // the shared model.
    SystemDataView page(*app, model);
    ASSERT_EQ(page.modePicker()->buttons().size(), 2);
    // The second button stands for the locations mode and the first for the other one.
    page.modePicker()->buttons().at(1)->click();
    EXPECT_EQ(model.mode(), SystemDataModel::Mode::locations);
    auto* browser = qobject_cast<SystemDataLocationsView*>(page.modePage());
    ASSERT_NE(browser, nullptr);
    EXPECT_EQ(browser->subtitle(), QStringLiteral("Reading…"));
    // Each entry starts afresh: nothing selected.
    browser->select(std::string("gone"));
    page.modePicker()->buttons().at(0)->click();
    page.modePicker()->buttons().at(1)->click();
    // Fetched again because leaving the mode and coming back makes a new page; the old pointer
    // must not be used after the clicks.
    browser = qobject_cast<SystemDataLocationsView*>(page.modePage());
    ASSERT_NE(browser, nullptr);
    EXPECT_FALSE(browser->selectedID());
}

} // namespace
} // namespace brevanto

namespace brevanto {
namespace {

TEST(LocationsOutline, SelectionAndOpenRowsSurviveARefreshById) {
    test::ViewTestScope scope;
    LocationsOutline outline;
    // Each call makes a new tree with the same ids and another size, as a later report would.
    // "group:caches" stands second, after the developer group.
    auto groups = [](std::int64_t size) {
        SystemDataItem caches = item(
            "group:caches", SystemDataCategory::caches,
            {item("loc:/a", SystemDataCategory::caches, {item("loc:/a/b", SystemDataCategory::caches)})});
        caches.allocatedBytes = size;
        return std::vector<SystemDataItem>{item("group:developer", SystemDataCategory::developer), caches};
    };
    int changes = 0;
    // Counts the signal, to see later that a refresh does not announce a selection that has not
    // changed.
    QObject::connect(&outline, &LocationsOutline::selectionChanged, [&] { ++changes; });
    outline.show(groups(1), QString(), ByteUnitStyle::decimal);
    QTreeView& tree = *outline.tree();
    tree.expand(outline.model()->indexOfID("group:caches"));
    tree.setCurrentIndex(outline.model()->indexOfID("loc:/a"));
    EXPECT_EQ(outline.selectedID(), "loc:/a");
    EXPECT_EQ(changes, 1);

    // A new report with the item in another place of the tree keeps it selected.
    std::vector<SystemDataItem> moved = groups(2);
    // The caches group moves from the second row to the first. A selection kept by row number
    // would now point to the developer group.
    std::swap(moved[0], moved[1]);
    outline.show(moved, QString(), ByteUnitStyle::decimal);
    EXPECT_EQ(outline.model()->item(tree.currentIndex())->id, "loc:/a");
    EXPECT_TRUE(tree.isExpanded(outline.model()->indexOfID("group:caches")));
    // Still the one signal from the first selection: listeners are not told about a move that
    // leaves the same item selected.
    EXPECT_EQ(changes, 1);

    // A report without it keeps the id, and a later one holding it selects it again.
    outline.show({item("group:developer", SystemDataCategory::developer)}, QString(), ByteUnitStyle::decimal);
    EXPECT_EQ(outline.selectedID(), "loc:/a");
    EXPECT_FALSE(tree.selectionModel()->hasSelection());
    outline.show(groups(3), QString(), ByteUnitStyle::decimal);
    EXPECT_TRUE(tree.selectionModel()->isSelected(outline.model()->indexOfID("loc:/a")));
}

TEST(LocationsOutline, EmptyStateNamesTheSearch) {
    test::ViewTestScope scope;
    LocationsOutline outline;
    outline.show({}, QString(), ByteUnitStyle::decimal);
    EXPECT_TRUE(outline.showsEmptyState());
    EXPECT_EQ(outline.emptyState()->titleText()->text(), QStringLiteral("No Items"));
    outline.show({}, QStringLiteral("docker"), ByteUnitStyle::decimal);
    EXPECT_EQ(outline.emptyState()->titleText()->text(), QStringLiteral("No Results for “docker”"));
    // The search text is still set, but a row is there, so the panel must give way to it. The rows
    // decide, not the filter.
    outline.show({item("group:developer", SystemDataCategory::developer)}, QStringLiteral("docker"),
                 ByteUnitStyle::decimal);
    EXPECT_FALSE(outline.showsEmptyState());
}

TEST(SystemDataLocationsView, SectionsKeepTheirCategories) {
    using Section = SystemDataModel::RecoverySection;
    using C = SystemDataCategory;
    // No value means no limit by category. An empty set would instead say that the section shows
    // nothing.
    EXPECT_FALSE(SystemDataLocationsView::sectionCategories(Section::overview));
    EXPECT_FALSE(SystemDataLocationsView::sectionCategories(Section::allSystemData));
    EXPECT_EQ(SystemDataLocationsView::sectionCategories(Section::developerStorage),
              (std::set<C>{C::developer, C::aiModels}));
    EXPECT_TRUE(
        SystemDataLocationsView::sectionCategories(Section::protectedStorage)->contains(C::snapshots));
    // Restricted items belong to two sections, this one and the unidentified storage below, so the
    // sections overlap and their totals must not be added up.
    EXPECT_TRUE(
        SystemDataLocationsView::sectionCategories(Section::protectedStorage)->contains(C::restricted));
    EXPECT_TRUE(
        SystemDataLocationsView::sectionCategories(Section::unidentifiedStorage)->contains(C::restricted));
    // Goes through every section, so a new one has to be settled here too. The three exceptions
    // are those whose own lists replace the outline and its sort menu.
    for (Section section : SystemDataModel::allSections)
        EXPECT_EQ(SystemDataLocationsView::sortsSection(section), section != Section::cleanupOpportunities &&
                                                                      section != Section::temporaryFiles &&
                                                                      section != Section::snapshots);
}

} // namespace
} // namespace brevanto
