// Pictures of the browser's parts over a report like one of a real machine, for a person
// to look at (BREVANTO_KEEP_PICTURES=1 keeps them), and the colours that must show.

#include "Design/WrappedText.h"
#include "DesignTests/Pictures.h"
#include "SystemData/DispositionTag.h"
#include "SystemData/LocationsHeader.h"
#include "SystemData/LocationsLists.h"
#include "SystemData/LocationsTexts.h"
#include "SystemData/OpportunityRow.h"
#include "SystemData/SystemDataDetail.h"
#include "SystemData/SystemDataOutlineModel.h"
#include "SystemData/SystemDataRow.h"
#include "TestSupport/ViewTestScope.h"

#include <QAbstractButton>
#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QStandardItemModel>
#include <QTreeView>
#include <QVBoxLayout>
#include <gtest/gtest.h>

namespace brevanto {
namespace {

// Builds a measured caches location for the samples. The same byte count goes into the item and
// its evidence, so the figures in the detail pane agree with each other.
SystemDataItem location(std::string path, std::int64_t bytes, CleanupDisposition disposition) {
    SystemDataItem item;
    item.id = "loc:" + path;
    // The title is the part after the last slash, "mozilla" for "/home/tester/.cache/mozilla".
    // Without a slash rfind gives npos, and adding 1 wraps to 0, so the whole path becomes the
    // title.
    item.title = path.substr(path.rfind('/') + 1);
    item.category = SystemDataCategory::caches;
    item.path = RawPath(path);
    item.allocatedBytes = bytes;
    item.disposition = disposition;
    item.explanation = "Files programs keep to start faster; they are made again when needed.";
    item.evidence = {{MeasurementSource::scan, EvidenceConfidence::measured, "Measured by the scan.", bytes,
                      Date::fromSecondsSince1970(1'767'000'000)}};
    return item;
}

// One report with a row of each kind the outline has to draw: a sized group with children, a
// partial one without a size, and one with a range. The ids are used by the picture test to find
// its rows.
SystemDataReport sampleReport() {
    SystemDataReport report;
    PhysicalLedger ledger;
    ledger.isStartupData = true;
    ledger.reportedBytes = 245'000'000'000;
    ledger.volumeSizeBytes = 494'000'000'000;
    ledger.measuredLowerBytes = 231'400'000'000;
    ledger.measuredUpperBytes = 233'900'000'000;
    // Reported use less the measured bounds: 245.0 - 233.9 = 11.1 GB and 245.0 - 231.4 = 13.6 GB.
    // Change one of these figures and the range has to follow.
    ledger.residualRange = Int64Range{11'100'000'000, 13'600'000'000};
    report.ledgers = {ledger};
    report.scanFinishedAt = Date::fromSecondsSince1970(1'767'000'000);
    report.isScanComplete = true;
    report.problems = {"The snapshot list could not be read."};

    SystemDataItem caches;
    caches.id = "group:caches";
    caches.title = "Caches";
    caches.category = SystemDataCategory::caches;
    // More than the two children's 3.1 + 1.2 = 4.3 GB, so the group's own figure is not simply the
    // sum of the rows below it.
    caches.allocatedBytes = 6'420'000'000;
    caches.disposition = CleanupDisposition::rebuildable;
    caches.children = {
        location("/home/tester/.cache/mozilla", 3'100'000'000, CleanupDisposition::rebuildable),
        location("/home/tester/.cache/pip", 1'200'000'000, CleanupDisposition::rebuildable)};
    caches.children[1].isInUse = true;
    SystemDataItem restricted;
    restricted.id = "group:restricted";
    restricted.title = "Restricted locations";
    restricted.category = SystemDataCategory::restricted;
    restricted.disposition = CleanupDisposition::blockedByPermissions;
    restricted.isPartial = true;
    SystemDataItem swap;
    swap.id = "swap";
    swap.title = "Swap in use";
    swap.category = SystemDataCategory::virtualMemory;
    // A range instead of a single figure, so allocatedBytes stays unset for this item.
    swap.allocatedRange = Int64Range{1'000'000'000, 2'000'000'000};
    swap.disposition = CleanupDisposition::systemManaged;
    swap.isProtected = true;
    // The groups are copied in here, so changes to the local items after this line would be lost.
    // Caches must stay first: the picture test measures its tag through groups[0].
    report.groups = {caches, restricted, swap};
    return report;
}

// The parameter chooses the desktop's appearance: true runs a test in dark, false in light.
class LocationsPictures : public ::testing::TestWithParam<bool> {};

TEST_P(LocationsPictures, HeaderOutlineAndDetail) {
    test::ViewTestScope scope;
    const bool dark = GetParam();
    // Set before any widget exists, so all of them are built under the appearance that the picture
    // should show.
    if (dark)
        scope.desktop.dark();
    // Declared before the window, because the header is given its address; locals are destroyed in
    // reverse order, so the report outlives the header.
    const SystemDataReport report = sampleReport();
    QWidget window;
    auto* panes = new QHBoxLayout(&window);
    panes->setContentsMargins(0, 0, 0, 0);
    auto* left = new QVBoxLayout;
    auto* header = new LocationsHeader;
    header->show(&report, ByteUnitStyle::decimal, {}, true);
    left->addWidget(header);
    SystemDataOutlineModel model;
    model.setGroups(report.groups);
    auto* outline = new QTreeView;
    outline->setModel(&model);
    outline->setItemDelegate(new SystemDataRow(model, outline));
    outline->setHeaderHidden(true);
    applySelectionColors(*outline);
    // The selected location is a child of the caches group, so its row is visible only once the
    // group is open.
    outline->expandAll();
    const QModelIndex selected = model.indexOfID("loc:/home/tester/.cache/mozilla");
    outline->setCurrentIndex(selected);
    left->addWidget(outline, 1);
    // Attaching the nested layout hands its widgets to the window as children, which then deletes
    // them; that is why they are created with new and never deleted here.
    panes->addLayout(left, 1);
    auto* detail = new SystemDataDetail;
    detail->setHome(RawPath("/home/tester"));
    SystemDataDetail::Actions actions;
    actions.reveal = [](const RawPath&) {};
    actions.reviewMovingToTrash = [](std::vector<RawPath>) {};
    detail->setActions(actions);
    // The lookup must reach into the groups' children, since this id belongs to a child of caches.
    // The result is dereferenced unchecked, so the id has to match the sample report.
    detail->setItem(*report.item("loc:/home/tester/.cache/mozilla"));
    detail->setFixedWidth(360);
    panes->addWidget(detail);
    window.resize(1000, 700);
    // The name depends on the appearance, so the second run does not overwrite the picture of the
    // first.
    const QImage picture = test::Pictures::grab(window, dark ? QStringLiteral("system-data-locations-dark")
                                                             : QStringLiteral("system-data-locations"));

    // The first row's tag is drawn in its green at the tag's opacity.
    const QRect row = outline->visualRect(model.indexOfID("group:caches"));
    // Computes where the tag is from the row's rectangle, item and size text instead of searching
    // the picture. The text must be the one the row shows for 6'420'000'000 bytes.
    const SystemDataRow::Layout parts =
        SystemDataRow::layout(QRectF(row), report.groups[0], QStringLiteral("6.42 GB"));
    // The rectangle is in the viewport's coordinates, but the picture is of the whole window, so
    // the point has to be mapped before it can be sampled.
    const QPoint corner = outline->viewport()->mapTo(&window, parts.tag.topLeft().toPoint());
    // Samples two pixels in from the tag's left edge at half its height, within the fill.
    const QColor fill =
        test::pixel(picture, corner.x() + 2, corner.y() + static_cast<int>(parts.tag.height() / 2));
    const QColor green = DispositionTag::color(CleanupDisposition::rebuildable);
    // Two checks bracket the tint: greener than red means the colour is there at all, and not near
    // the full green means it is drawn see-through. They hold for both appearances without naming
    // an exact colour.
    EXPECT_GT(fill.green(), fill.red()) << fill.name().toStdString();
    EXPECT_FALSE(test::near(fill, green, 10)) << "the fill is a tint, not the full colour";
}

TEST_P(LocationsPictures, OpportunitiesWithTheirExplanations) {
    test::ViewTestScope scope;
    const bool dark = GetParam();
    if (dark)
        scope.desktop.dark();
    SystemDataReport report;
    // Gives every opportunity the same size, confidence and preselection; the entries that should
    // differ are changed by index afterwards.
    auto opportunity = [](std::string id, std::string title, std::string path, std::string explanation) {
        RecoveryOpportunity o;
        o.id = std::move(id);
        o.title = std::move(title);
        o.paths = {RawPath(std::move(path))};
        o.explanation = std::move(explanation);
        o.estimatedRecovery.maximumRecoverableBytes = 1'240'000'000;
        o.confidence = EvidenceConfidence::measured;
        o.isDefaultSelected = true;
        return o;
    };
    report.opportunities = {
        opportunity("pip", "pip download cache", "/home/tester/.cache/pip", "Made again when needed."),
        opportunity("mozilla", "Firefox cache",
                    "/home/tester/.cache/mozilla/firefox/abcd1234.default-release/cache2",
                    "Pages and pictures the browser keeps to show sites faster. It fetches them again when "
                    "needed, so removing them only slows the next visits to each site until the cache has "
                    "filled again, which usually takes a few days of ordinary browsing."),
        opportunity("thumbnails", "Thumbnails", "/home/tester/.cache/thumbnails",
                    "Small previews of pictures and documents that file managers made.")};
    // These changes must come before show(), because the groups passed to it are built from copies
    // of the opportunities.
    report.opportunities[1].removalConsequences = "Sites you are signed in to keep you signed in.";
    report.opportunities[1].requiresApplicationQuit = true;
    report.opportunities[2].isDefaultSelected = false;
    // No recoverable size at all, which lets the picture show a row without a figure beside the
    // sized ones.
    report.opportunities[2].estimatedRecovery.maximumRecoverableBytes.reset();
    report.opportunities[2].confidence = EvidenceConfidence::estimated;
    OpportunitiesList list;
    // The first group lists the Firefox entry before pip, the reverse of the report's order. The
    // row picked below relies on this.
    list.show(&report,
              {{RecoveryOpportunityGroup::safeToReview, {report.opportunities[1], report.opportunities[0]}},
               {RecoveryOpportunityGroup::protected_, {report.opportunities[2]}}},
              ByteUnitStyle::decimal, 2);
    list.setTicked("mozilla", true);
    list.resize(560, 460);
    const QImage picture = test::Pictures::grab(list, dark ? QStringLiteral("system-data-opportunities-dark")
                                                           : QStringLiteral("system-data-opportunities"));

    // The long explanation's second line carries text: some pixel along it is not the row's
    // background.
    QTreeView* tree = list.tree();
    // The first child of the first group: the Firefox entry, the only one whose explanation is
    // long enough to be sure to wrap.
    const QModelIndex row = list.rows()->index(0, 0, list.rows()->index(0, 0));
    const QRect rect = tree->visualRect(row);
    // Rebuilds the row's left text edge: padding, then the tick box at the width the style gives
    // it, then the gap. The style is asked because that width differs between styles.
    const double textLeft = OpportunityRow::padding + tree->style()->pixelMetric(QStyle::PM_IndicatorWidth) +
                            OpportunityRow::spacing;
    // The width decides where the text wraps, so it has to be the space that is left in the row
    // after the tick box and both paddings.
    const std::vector<OpportunityRow::Line> lines =
        OpportunityRow::lines(row, rect.width() - textLeft - OpportunityRow::padding);
    // Line index 3 is read below, so a shorter result has to stop the test here.
    ASSERT_GE(lines.size(), 4u);
    double y = rect.top() + OpportunityRow::padding;
    // Steps over the three lines above the wanted one, adding each line's own font height, as the
    // lines may differ in font, and the spacing after it.
    for (int i = 0; i < 3; ++i)
        y += QFontMetricsF(lines[static_cast<size_t>(i)].font).height() + OpportunityRow::lineSpacing;
    // Half a line's height is added to reach the middle of the text, and the point is mapped from
    // the viewport into the picture of the whole list.
    const QPoint start = tree->viewport()->mapTo(
        &list, QPoint(rect.left() + static_cast<int>(textLeft),
                      static_cast<int>(y + QFontMetricsF(lines[3].font).height() / 2)));
    // Taken just left of the text at the same height, so the comparison uses the row's real
    // background in either appearance, selected or not.
    const QColor background = test::pixel(picture, start.x() - 4, start.y());
    bool ink = false;
    // Scans the left half of the row over five pixel rows, because a single row may pass between
    // the strokes of the letters. The first pixel that clearly differs from the background ends
    // both loops.
    for (int x = start.x(); x < start.x() + rect.width() / 2 && !ink; ++x)
        for (int dy = -2; dy <= 2 && !ink; ++dy)
            ink = !test::near(test::pixel(picture, x, start.y() + dy), background, 30);
    EXPECT_TRUE(ink) << "no text on the explanation's second line";
}

// The detail pane of a /tmp location (four buttons) and of a running program that holds
// a deleted file (a command with a newline in its name), in the pane's narrowest and
// widest column: everything fits the column's width, the buttons flow onto further
// lines, and the command stays on one line.
TEST_P(LocationsPictures, TheDetailPaneFitsItsColumn) {
    // Runs two items through two widths, so each appearance gives four pictures.
    test::ViewTestScope scope;
    const bool dark = GetParam();
    if (dark)
        scope.desktop.dark();
    // Starts from the shared location and overrides its title, category and explanation; the path
    // /tmp and the size in the evidence stay from the helper.
    SystemDataItem temporary = location("/tmp", 701'284'352, CleanupDisposition::systemManaged);
    temporary.title = "Temporary files";
    temporary.category = SystemDataCategory::temporary;
    temporary.nodeID = 12;
    temporary.hasChildren = true;
    temporary.ownerDisplayName = "Linux";
    temporary.logicalBytes = 1'888'128'958;
    temporary.appleCategory = AppleCategoryHint::systemData;
    temporary.appleCategoryConfidence = AppleCategoryConfidence::likely;
    temporary.modifiedAt = Date::fromSecondsSince1970(1'767'000'000);
    temporary.explanation = "Temporary files of running programs, usually cleared at every start.";
    temporary.removalConsequences = "Running programs may lose work they keep there.";
    temporary.recommendedAction = "Managed by the system; a restart clears it.";
    // Built without the helper, because a process has no path. Its name holds a newline in the
    // title, the owner and the recommended action, so each text that shows it is put to the test.
    SystemDataItem program;
    program.id = "unlinked-process:1139";
    program.title = "two\nlines (PID 1139)";
    program.category = SystemDataCategory::unlinkedOpenFiles;
    program.ownerDisplayName = "two\nlines";
    program.allocatedBytes = 3'002'368;
    program.isInUse = true;
    program.processID = 1139;
    program.descriptorCount = 1;
    program.disposition = CleanupDisposition::appManaged;
    program.appleCategory = AppleCategoryHint::systemData;
    program.explanation =
        "The process keeps these deleted files open; their blocks remain allocated until it "
        "closes them or quits.";
    program.recommendedAction = "Quit two\nlines when convenient. Brevanto never ends processes on its own.";
    program.evidence = {{MeasurementSource::processDescriptors, EvidenceConfidence::measured,
                         "1 deleted file(s) held open with 1 descriptor(s).", 3'002'368,
                         Date::fromSecondsSince1970(1'767'000'000)}};

    // Both names decay to const char*, so the two pairs have one type and can share the list. The
    // pairs hold copies of the items.
    for (const auto& [shown, name] : {std::pair{temporary, "tmp"}, std::pair{program, "program"}})
        for (int width : {LocationsTexts::detailMinimum, LocationsTexts::detailMaximum}) {
            // Four combinations pass through the same checks; the trace tells which item and width
            // failed.
            SCOPED_TRACE(std::string(name) + " " + std::to_string(width));
            // A new pane for each combination, so no layout or content is left over from the
            // previous width.
            SystemDataDetail detail;
            detail.setHome(RawPath("/home/tester"));
            // Every action gets an empty handler: the test needs the buttons to exist, not to do
            // something.
            SystemDataDetail::Actions actions;
            actions.openInExplorer = [](const SystemDataItem&) {};
            actions.inspect = [](const SystemDataItem&) {};
            actions.reveal = [](const RawPath&) {};
            actions.openOwner = [](const SystemDataItem&) {};
            actions.reviewMovingToTrash = [](std::vector<RawPath>) {};
            actions.showHistory = [] {};
            detail.setActions(actions);
            SystemDataDetail::Context context;
            context.isBasisShown = true;
            context.hasReceipts = true;
            // Every button the pane may have, "Open Owner" among them.
            context.ownerIsApplication = true;
            detail.setContext(context);
            detail.setItem(shown);
            detail.resize(width, 1400);
            const QImage picture =
                test::Pictures::grab(detail, QStringLiteral("system-data-detail-%1-%2%3")
                                                 .arg(QString::fromLatin1(name))
                                                 .arg(width)
                                                 .arg(dark ? QStringLiteral("-dark") : QString()));
            EXPECT_FALSE(picture.isNull());
            QWidget* content = detail.widget();
            ASSERT_NE(content, nullptr);
            // Measured at the viewport and not at the pane, so a frame or a vertical scroll bar is
            // already taken off the room.
            const int room = detail.viewport()->width();
            EXPECT_LE(content->width(), room) << "wider than its column";
            int buttons = 0;
            for (QWidget* part : content->findChildren<QWidget*>()) {
                // Asks whether the part would show if the content were shown, which works whether
                // or not the pane itself is on screen. Parts hidden on purpose have no say in the
                // width.
                if (!part->isVisibleTo(content))
                    continue;
                // Mapped to the content's coordinates, as a nested part's own position is relative
                // to its direct parent. QRect::right() is left + width - 1, so a part at 0 that
                // fills the room ends at room - 1.
                const QRect at(part->mapTo(content, QPoint(0, 0)), part->size());
                EXPECT_LE(at.right(), room)
                    << part->metaObject()->className() << " " << part->objectName().toStdString();
                if (qobject_cast<QAbstractButton*>(part))
                    ++buttons;
            }
            // Guards the checks above, which an empty pane would pass too. The name is wrapped in
            // std::string so that the characters are compared and not the pointers.
            EXPECT_GE(buttons, std::string(name) == "tmp" ? 5 : 2);
            // The command's newline is shown escaped, on one line.
            for (WrappedText* text : content->findChildren<WrappedText*>())
                EXPECT_FALSE(text->text().contains(QLatin1Char('\n'))) << text->text().toStdString();
            if (std::string(name) == "program") {
                // Found by its object name, so renaming the title widget makes the next assertion
                // fail.
                auto* title = content->findChild<WrappedText*>(QStringLiteral("systemData.detail.title"));
                ASSERT_NE(title, nullptr);
                // The doubled backslash makes the expected text contain the four visible
                // characters \x0A in place of the line break.
                EXPECT_EQ(title->text(), QStringLiteral("two\\x0Alines (PID 1139)"));
                // One line even in the narrowest column, so the escaped title neither breaks nor
                // wraps.
                EXPECT_EQ(title->lines().size(), 1u);
            }
        }
}

// Bool() supplies false and true, so each of the three tests runs once in light and once in dark.
INSTANTIATE_TEST_SUITE_P(Appearances, LocationsPictures, ::testing::Bool());

} // namespace
} // namespace brevanto
