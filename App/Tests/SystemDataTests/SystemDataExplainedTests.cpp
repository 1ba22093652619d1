// The Explained page offscreen over a summary the test gives: placeholders without a
// report, the storage card's figures, the scan prompt and its button, the free-up card,
// the sections and their rows opening, the largest locations, the action controls that
// change the application model, and pictures of it light and dark (kept with
// BREVANTO_KEEP_PICTURES=1).

#include "CleanupEngine/CleanupPlanner.h"
#include "Design/Card.h"
#include "Design/EmptyState.h"
#include "Design/Pill.h"
#include "Design/PlainButton.h"
#include "Design/RowButton.h"
#include "Design/SectionLabel.h"
#include "Design/SheetPresentation.h"
#include "Design/SizeBar.h"
#include "Design/SkeletonRow.h"
#include "Design/StackedBar.h"
#include "Design/StatRow.h"
#include "Design/StyledButton.h"
#include "Design/WrappedText.h"
#include "DesignTests/Pictures.h"
#include "ExplainedFixture.h"
#include "SystemData/BucketRow.h"
#include "TestSupport/TempTree.h"

#include <QDialog>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

namespace brevanto::test {
namespace {

using Status = SystemDataSummary::Status;
using Action = SystemDataSummary::Action;

/// The cards and sections of the column, top to bottom.
std::vector<QWidget*> parts(const SystemDataExplained& page) {
    // children() also returns objects that are no widgets, such as layouts, which the cast drops.
    // isHidden() is true only for widgets hidden explicitly, so the parts count even if the page
    // itself is not on screen.
    std::vector<QWidget*> shown;
    for (QObject* child : page.column()->children())
        if (auto* widget = qobject_cast<QWidget*>(child); widget && !widget->isHidden())
            shown.push_back(widget);
    return shown;
}

QString statValue(QWidget& root, const QString& label) {
    for (StatRow* row : root.findChildren<StatRow*>())
        if (row->label() == label)
            return row->value();
    return QStringLiteral("<none>");
}

// A section without a trailing text ends in " | ", so an expected title must keep that ending.
std::vector<QString> sectionTitles(QWidget& root) {
    std::vector<QString> titles;
    for (SectionLabel* label : root.findChildren<SectionLabel*>())
        if (label->isVisibleTo(&root))
            titles.push_back(label->shownTitle() + QStringLiteral(" | ") +
                             label->trailing().value_or(QString()));
    return titles;
}

// Lists StyledButton widgets; the "Show" buttons of the locations are PlainButton and do not
// appear here. Visibility is judged relative to `root`, which need not be on screen.
std::vector<QString> buttonTexts(QWidget& root) {
    std::vector<QString> texts;
    for (StyledButton* button : root.findChildren<StyledButton*>())
        if (button->isVisibleTo(&root))
            texts.push_back(button->text());
    return texts;
}

// Compares the whole text, so a figure inside a longer sentence is not found by the figure alone.
// Null means that no visible text matches.
WrappedText* findText(QWidget& root, const QString& text) {
    for (WrappedText* shown : root.findChildren<WrappedText*>())
        if (shown->text() == text && shown->isVisibleTo(&root))
            return shown;
    return nullptr;
}

/// Draws the page again and lets the new content show.
void redraw(SystemDataExplained& page) {
    // The page does not notice a change to the fixture's summary until it is refreshed. Look rows
    // and other widgets up again afterwards rather than keep pointers from before.
    page.refresh();
    settleLayout();
}

// The fixture's summary is left absent, which is the page's state before the first report.
TEST(SystemDataExplained, WithoutAReportOneCardOfFivePlaceholders) {
    ExplainedFixture t;
    auto page = t.page();
    std::vector<QWidget*> shown = parts(*page);
    ASSERT_EQ(shown.size(), 1u) << "no hero, no sections, no footnote";
    EXPECT_NE(qobject_cast<Card*>(shown[0]), nullptr);
    EXPECT_EQ(shown[0]->findChildren<SkeletonRow*>().size(), 5);
    EXPECT_TRUE(sectionTitles(*page).empty());
}

// One summary is changed step by step, and each step builds on the ones before: whatever is not
// reset stays in force for the later checks.
TEST(SystemDataExplained, TheStorageCardsFigures) {
    ExplainedFixture t;
    t.summary = scannedSummary();
    auto page = t.page();

    // With no volumes set, the card falls back to a general name.
    EXPECT_NE(findText(*page, "Startup disk"), nullptr) << "no startup volume is listed";
    WrappedText* used = page->findChild<WrappedText*>("systemData.used");
    ASSERT_NE(used, nullptr);
    EXPECT_EQ(used->text(), "176 GB of 500 GB used");
    auto* bar = page->findChild<StackedBar*>("systemData.storageBar");
    ASSERT_NE(bar, nullptr);
    // The bar's whole is the disk size while that is known.
    EXPECT_EQ(bar->total(), 500 * GB);
    EXPECT_EQ(bar->visibleSegments().size(), 7u);
    EXPECT_EQ(page->findChild<WrappedText*>("systemData.figure")->text(), "50.0 GB");
    // Explained and untied parts add up to the figure: 42 + 8 = 50 GB.
    EXPECT_EQ(statValue(*page, "Explained below"), "42.0 GB");
    EXPECT_EQ(statValue(*page, "Not tied to a file"), "8.00 GB");
    EXPECT_EQ(statValue(*page, "Safe to clean"), "3.20 GB");
    EXPECT_EQ(page->findChild<WrappedText*>("systemData.method")->text(),
              "Brevanto takes your used space and subtracts every other category it measured in your files.");
    EXPECT_EQ(findText(*page, "Compare with System Settings\u2026"), nullptr);
    EXPECT_EQ(page->findChild<Pill*>("systemData.partialScan"), nullptr) << "a complete scan";
    EXPECT_EQ(page->findChild<WrappedText*>("systemData.partialNote"), nullptr) << "a complete scan";

    EXPECT_EQ(page->findChild<WrappedText*>("systemData.scanOlderThanDisk"), nullptr);

    // A scan that holds more than the disk uses now says so under the bar.
    t.summary->scanExcessBytes = 3 * GB;
    redraw(*page);
    auto* older = page->findChild<WrappedText*>("systemData.scanOlderThanDisk");
    ASSERT_NE(older, nullptr);
    EXPECT_EQ(older->text(),
              "The scan is older than the disk: it counted 3.00 GB more than is in use now, so the "
              "categories other than System Data are shown reduced to fit. Scan again to bring "
              "them up to date.");
    // Cleared here so that the next redraw no longer shows the note about an older scan.
    t.summary->scanExcessBytes.reset();

    // The startup volume names the card; explained beyond derived leaves nothing untied;
    // without a disk size the bar's whole is its segments and the used line goes.
    t.app->setVolumes(
        {volume("home", "/home", {VolumeRole::startupData}), volume("root", "/", {VolumeRole::startupData})});
    // More than the 50 GB derived. The difference would be -10 GB, and the row is expected to show
    // 0 instead.
    t.summary->explainedSystemDataBytes = 60 * GB;
    t.summary->diskSizeBytes.reset();
    // Sets the sum of the segments, which serves as the bar's whole now that the disk size is
    // absent: 176 GB in the others plus 4 GB here make the 180 GB expected below.
    t.summary->appleSegments.back().bytes = 4 * GB;
    t.summary->isScanComplete = false;
    redraw(*page);
    // Both volumes have the startup role and "/home" is listed first, yet the card takes the name
    // of the one mounted at "/".
    EXPECT_NE(findText(*page, "Root"), nullptr);
    // A scan that did not finish: its figures are lower bounds, and the page says so.
    EXPECT_EQ(statValue(*page, "Not tied to a file"),
              QStringLiteral("\u2265 ") + ExplainedRules::bytes(0, ByteUnitStyle::decimal));
    EXPECT_EQ(page->findChild<WrappedText*>("systemData.figure")->text(), QStringLiteral("\u2265 50.0 GB"));
    EXPECT_EQ(sectionTitles(*page).front(), QStringLiteral("WHAT'S IN SYSTEM DATA | \u2265 50.0 GB"));
    ASSERT_NE(page->findChild<WrappedText*>("systemData.partialNote"), nullptr);
    EXPECT_EQ(page->findChild<WrappedText*>("systemData.partialNote")->text(),
              "The scan did not finish: System Data may be larger.");
    // With the unreached amount known, the note names it instead of saying only that System Data
    // may be larger. Units are decimal, so 35,300,000,000 bytes read 35.3 GB.
    t.summary->unscannedBytes = 35'300'000'000;
    redraw(*page);
    EXPECT_EQ(page->findChild<WrappedText*>("systemData.partialNote")->text(),
              "The scan did not finish: 35.3 GB it never reached is left out of System Data.");
    // The used line needs the disk size, which was cleared above.
    EXPECT_EQ(page->findChild<WrappedText*>("systemData.used"), nullptr);
    EXPECT_EQ(page->findChild<StackedBar*>("systemData.storageBar")->total(), 180 * GB);
    EXPECT_NE(page->findChild<Pill*>("systemData.partialScan"), nullptr);

    // Absent figures read "Unknown".
    t.summary->derivedSystemDataBytes.reset();
    redraw(*page);
    // Both figures depend on the derived amount, so both become unknown although the explained 60
    // GB are still there.
    EXPECT_EQ(page->findChild<WrappedText*>("systemData.figure")->text(), "Unknown");
    EXPECT_EQ(statValue(*page, "Not tied to a file"), "Unknown");
    EXPECT_EQ(page->findChild<WrappedText*>("systemData.partialNote"), nullptr) << "no figure to qualify";
    EXPECT_EQ(sectionTitles(*page).front(), "WHAT'S IN SYSTEM DATA | ") << "no total without the figure";
}

// Walks one page through three states: a scan with something to clean, a scan with nothing counted
// or cleanable, and no scan. The changes add up from state to state.
TEST(SystemDataExplained, SectionsAndTheFreeUpCard) {
    ExplainedFixture t;
    t.summary = scannedSummary();
    auto page = t.page();
    // The second title has no total after the bar, while the first repeats the page's figure.
    EXPECT_EQ(sectionTitles(*page), (std::vector<QString>{"WHAT'S IN SYSTEM DATA | 50.0 GB",
                                                          "COUNTED IN OTHER CATEGORIES BY THE SYSTEM | "}));
    EXPECT_NE(page->row("caches"), nullptr);
    EXPECT_NE(page->row("applicationData"), nullptr);
    EXPECT_NE(findText(*page, "Up to 3.20 GB can be cleaned safely"), nullptr);
    auto* review = page->findChild<StyledButton*>("systemData.reviewSafe");
    ASSERT_NE(review, nullptr);
    EXPECT_EQ(review->text(), "Review 3.20 GB");

    // No category counted: the first section stays, empty, and the second goes.
    for (SystemDataSummary::Bucket& bucket : t.summary->buckets)
        bucket.countsAsSystemData = false;
    // With nothing verified as reclaimable, the card and its review button go.
    t.summary->verifiedReclaimableBytes = 0;
    redraw(*page);
    EXPECT_EQ(sectionTitles(*page), (std::vector<QString>{"WHAT'S IN SYSTEM DATA | 50.0 GB"}));
    // A category that is no longer counted loses its row instead of moving to the other section.
    EXPECT_EQ(page->row("caches"), nullptr);
    EXPECT_EQ(page->findChild<StyledButton*>("systemData.reviewSafe"), nullptr);

    // Without a scan: the prompt, what is known without one, and the footnote alone.
    t.summary->hasScan = false;
    // The scan is marked incomplete as well, to show below that this alone does not bring up the
    // partial-scan pill; it also takes a scan.
    t.summary->isScanComplete = false;
    redraw(*page);
    EXPECT_EQ(sectionTitles(*page), (std::vector<QString>{"KNOWN RIGHT NOW | "}));
    EXPECT_NE(page->row("snapshots"), nullptr) << "its note is known without a scan";
    EXPECT_NE(page->row("unidentified"), nullptr);
    // Its size comes from a scan, so it is not listed among what is known now, though its bucket
    // is still in the summary.
    EXPECT_EQ(page->row("virtualMachines"), nullptr);
    EXPECT_EQ(page->findChild<Pill*>("systemData.partialScan"), nullptr) << "never without a scan";
    EXPECT_NE(page->findChild<QWidget*>("systemData.footnote"), nullptr);
}

TEST(SystemDataExplained, TheScanPromptScansTheStartupDisk) {
    ExplainedFixture t;
    t.summary = scannedSummary();
    t.summary->hasScan = false;
    // Buckets and reclaimable bytes are emptied so that only the prompt and the footnote are left
    // to count.
    t.summary->buckets.clear();
    t.summary->verifiedReclaimableBytes = 0;
    auto page = t.page();
    auto* scan = page->findChild<StyledButton*>("systemData.scanMac");
    ASSERT_NE(scan, nullptr);
    EXPECT_NE(page->findChild<EmptyState*>(), nullptr);
    EXPECT_NE(findText(*page, "Scan your computer to explain System Data"), nullptr);
    EXPECT_EQ(scan->text(), "Scan Computer");
    EXPECT_FALSE(scan->isEnabled()) << "no startup volume";
    EXPECT_EQ(parts(*page).size(), 2u) << "the prompt and the footnote";

    const Volume root = volume("root", "/", {VolumeRole::startupData});
    // The USB volume comes first, so choosing by position would pick the wrong one; the selection
    // checked below must be the volume with the startup role.
    t.app->setVolumes({volume("usb", "/media/usb"), root});
    // Setting the volumes updates the page without redraw(), so the button is looked up again.
    scan = page->findChild<StyledButton*>("systemData.scanMac");
    ASSERT_TRUE(scan->isEnabled());
    // Leaves the System Data page first; otherwise arriving there would not prove that the click
    // did anything.
    t.app->setPage(Page::overview);
    QTest::mouseClick(scan, Qt::LeftButton);
    // The click's effect is awaited with the event loop running, up to 30 seconds.
    ASSERT_TRUE(QTest::qWaitFor([&] { return t.app->page() == Page::systemData; }, 30'000));
    ASSERT_TRUE(t.app->selection());
    EXPECT_EQ(*t.app->selection(), ScanTarget::volume(root));

    // A running scan disables the button although a startup volume is there.
    t.app->setActivity(AppModel::Activity::scanning);
    scan = page->findChild<StyledButton*>("systemData.scanMac");
    EXPECT_EQ(scan->text(), QString::fromUtf8("Scanning…"));
    EXPECT_FALSE(scan->isEnabled());
}

// The fixture starts with reduced motion, so the first half sees rows jump open and shut; the
// second half turns motion on.
TEST(SystemDataExplained, RowsOpenAtOnceUnderReducedMotionAndEasedOtherwise) {
    ExplainedFixture t;
    t.summary = scannedSummary();
    auto page = t.page();
    BucketRow* caches = page->row("caches");
    ASSERT_NE(caches, nullptr);
    EXPECT_EQ(caches->sizeText(), "6.00 GB");
    EXPECT_EQ(caches->header()->accessibleDescription(), "Show why it grows and where it is");
    QTest::mouseClick(caches->header(), Qt::LeftButton);
    // The open state is kept by the page under the category's name, apart from the row widget,
    // which is how it outlasts a redraw.
    EXPECT_TRUE(page->expanded().contains("caches"));
    EXPECT_TRUE(caches->isOpen());
    EXPECT_DOUBLE_EQ(caches->openness(), 1.0) << "at once under reduced motion";
    ASSERT_NE(caches->openPart(), nullptr);
    EXPECT_NE(findText(*caches->openPart(), "Why caches grows."), nullptr);
    EXPECT_EQ(caches->header()->accessibleDescription(), "Collapse");

    // A redraw keeps the row open.
    redraw(*page);
    // The row is fetched anew after the redraw and must already be open.
    caches = page->row("caches");
    EXPECT_TRUE(caches->isOpen());
    QTest::mouseClick(caches->header(), Qt::LeftButton);
    EXPECT_FALSE(page->expanded().contains("caches"));
    // A closed row has no open part at all, so callers have to check for null.
    EXPECT_EQ(caches->openPart(), nullptr);

    // Applies to the row that already exists; the page is not built again.
    t.scope.desktop.reduceMotion(false);
    QTest::mouseClick(caches->header(), Qt::LeftButton);
    EXPECT_TRUE(caches->isOpen());
    // Read directly after the click, before the event loop can finish the easing. The row already
    // counts as open while it is still growing.
    EXPECT_LT(caches->openness(), 1.0) << "eased";
    ASSERT_TRUE(QTest::qWaitFor([&] { return caches->openness() >= 1.0; }, 30'000));
    EXPECT_TRUE(caches->openPart()->isVisible());
}

TEST(SystemDataExplained, LargestLocationsAndTheirShowButton) {
    ExplainedFixture t;
    t.summary = scannedSummary();
    // A category of 0 bytes, needed for the check of the absent bar below.
    t.summary->buckets.push_back(summaryBucket(SystemDataCategory::logs, 0, Status::review, Action::review));
    // The children are given as 2, 1 and 11 GB, so the list must sort them itself to show 11, 2
    // and 1.
    SystemDataItem group;
    group.id = "group:virtualMachines";
    SystemDataItem withPath;
    withPath.title = "Docker";
    withPath.path = RawPath("/home/tester/.local/share/docker");
    withPath.allocatedBytes = 1 * GB;
    withPath.ownerDisplayName = "Docker";
    SystemDataItem pathless;
    pathless.title = "Image";
    pathless.allocatedBytes = 2 * GB;
    // Makes the size a lower bound, shown as "≥ 2.00 GB".
    pathless.isPartial = true;
    // The largest place's owner is no application: no desktop entry starts "Linux", and
    // the owner offered is the next one's.
    SystemDataItem systemOwned;
    systemOwned.title = "Disk images of the system";
    systemOwned.path = RawPath("/var/lib/images");
    systemOwned.allocatedBytes = 11 * GB;
    systemOwned.ownerDisplayName = "Linux";
    group.children = {pathless, withPath, systemOwned};
    // The page asks for a group by its ID, so the key must equal the group's own ID.
    t.groups["group:virtualMachines"] = group;
    TempTree entries;
    // The Name has to match the owner's display name "Docker" for the button to be offered.
    // "Linux" has no entry here.
    entries.writeFile("applications/docker.desktop",
                      "[Desktop Entry]\nType=Application\nName=Docker\nExec=docker-desktop\n");
    // Set before the row is opened, since opening it starts the search for entries.
    t.entryFolders = {RawPath(entries.path("applications"))};
    auto page = t.page();

    // The fraction is optional: absent means no bar, which is not the same as a bar of length 0.
    EXPECT_FALSE(page->row("logs")->bar()->fraction()) << "a 0-byte category has no bar";
    // Its 20 GB fill the bar although System Data is 50 GB, so the bar's whole is not the page's
    // figure.
    EXPECT_DOUBLE_EQ(*page->row("virtualMachines")->bar()->fraction(), 1.0);
    page->toggle("virtualMachines");
    settleLayout();
    // The owners' entries are looked for off the GUI thread; the row shows their answer.
    ASSERT_TRUE(QTest::qWaitFor([&] {
        // The open part is fetched on each try, because the answer may arrive in a new one, and it
        // is checked for null before its buttons are read.
        QWidget* part = page->row("virtualMachines")->openPart();
        return part && buttonTexts(*part) == std::vector<QString>{"Open Docker"};
    }));
    settleLayout();
    QWidget* open = page->row("virtualMachines")->openPart();
    ASSERT_NE(open, nullptr);
    QList<PlainButton*> shows = open->findChildren<PlainButton*>("systemData.showLocation");
    // In order of size: 11 GB with a path, 2 GB without one, 1 GB with a path. That gives enabled,
    // disabled, enabled.
    ASSERT_EQ(shows.size(), 3u);
    EXPECT_TRUE(shows[0]->isEnabled()) << "the largest first";
    EXPECT_FALSE(shows[1]->isEnabled()) << "no path";
    EXPECT_TRUE(shows[2]->isEnabled());
    EXPECT_NE(findText(*open, QString::fromUtf8("≥ 2.00 GB")), nullptr);
    EXPECT_EQ(buttonTexts(*open), (std::vector<QString>{"Open Docker"}));
    // The row's 20 GB are its places' 14 GB and a line for the 6 GB they leave out.
    QWidget* elsewhere = open->findChild<QWidget*>("systemData.elsewhere");
    ASSERT_NE(elsewhere, nullptr);
    EXPECT_NE(findText(*elsewhere, "Elsewhere"), nullptr);
    EXPECT_NE(findText(*elsewhere, "Not in a place listed above"), nullptr);
    EXPECT_NE(findText(*elsewhere, "6.00 GB"), nullptr);
}

// A place that holds another category's place is listed with what this row counts of
// it, and says how large it is in all; its size is not counted twice across the rows.
TEST(SystemDataExplained, APlaceHoldingAnotherCategorysPlaceShowsItsShare) {
    ExplainedFixture t;
    t.summary = scannedSummary();
    t.summary->buckets.push_back(
        summaryBucket(SystemDataCategory::temporary, 708'448'256, Status::managedByMacOS, Action::none));
    // Builds a location whose ID follows from its path.
    auto place = [](std::string path, SystemDataCategory category, std::int64_t bytes, std::string title) {
        SystemDataItem item;
        item.id = "loc:" + path;
        item.title = std::move(title);
        item.path = RawPath(path);
        item.category = category;
        item.allocatedBytes = bytes;
        return item;
    };
    const SystemDataItem cache =
        place("/var/cache", SystemDataCategory::temporary, 1'463'070'720, "System-wide caches");
    const SystemDataItem tmp = place("/tmp", SystemDataCategory::temporary, 701'284'352, "Temporary files");
    // Lies inside "/var/cache" but belongs to another category, so its bytes have to be taken off
    // the cache's share in this row.
    const SystemDataItem archives = place("/var/cache/apt/archives", SystemDataCategory::systemManaged,
                                          1'455'902'720, "Downloaded packages");
    SystemDataItem group;
    group.id = "group:temporary";
    group.category = SystemDataCategory::temporary;
    group.children = {cache, tmp};
    t.groups["group:temporary"] = group;
    // The places of every category are needed to find nested ones: the archives are not in the
    // temporary group and are known only from here.
    t.places = {cache, archives, tmp};
    auto page = t.page();
    page->toggle("temporary");
    settleLayout();
    QWidget* open = page->row("temporary")->openPart();
    ASSERT_NE(open, nullptr);
    EXPECT_NE(findText(*open, "701 MB"), nullptr);
    // 1,463,070,720 - 1,455,902,720 = 7,168,000 bytes, shown as 7.17 MB.
    EXPECT_NE(findText(*open, "7.17 MB"), nullptr) << "the caches less the package archive";
    // The full size must not stand alone as the place's figure; it appears only in the sentence
    // checked next.
    EXPECT_EQ(findText(*open, "1.46 GB"), nullptr);
    EXPECT_NE(findText(*open, "1.46 GB in all; the rest is counted in other categories"), nullptr);
    // The shares add up to 7,168,000 + 701,284,352 = 708,452,352 bytes, which is 4,096 more than
    // the row's 708,448,256, so no remainder is left to list.
    EXPECT_EQ(open->findChild<QWidget*>("systemData.elsewhere"), nullptr) << "they leave nothing out";
}

// "Safe to clean" needs no review; what the candidates that need one could give back is
// said under it, as All locations' "Recommended cleanup" counts it.
TEST(SystemDataExplained, SafeToCleanSaysWhatIsLeftToReview) {
    ExplainedFixture t;
    t.summary = scannedSummary();
    // Nothing is verified as safe, so the line below has to come from the candidates' bytes alone.
    t.summary->verifiedReclaimableBytes = 0;
    t.summary->verifiedOpportunityIDs.clear();
    // 6,107,136 bytes round to 6.11 MB in decimal units.
    t.candidateBytes = 6'107'136;
    auto page = t.page();
    auto* more = page->findChild<WrappedText*>("systemData.toReview");
    ASSERT_NE(more, nullptr);
    EXPECT_EQ(more->text(),
              QString::fromUtf8("Up to 6.11 MB more to review in All locations › Cleanup Opportunities"));
    // An absent amount removes the line rather than showing it with a zero.
    t.candidateBytes.reset();
    redraw(*page);
    EXPECT_EQ(page->findChild<WrappedText*>("systemData.toReview"), nullptr);
}

TEST(SystemDataExplained, ActionControls) {
    ExplainedFixture t;
    t.summary = scannedSummary();
    // The added buckets bring in two actions, reviewing leftovers and quitting apps, and are in
    // place before the page is made.
    t.summary->buckets.push_back(
        summaryBucket(SystemDataCategory::appLeftovers, 3 * GB, Status::review, Action::reviewLeftovers));
    t.summary->buckets.push_back(
        summaryBucket(SystemDataCategory::unlinkedOpenFiles, GB, Status::managedByApp, Action::quitApps));
    auto page = t.page();
    // Action controls are in a row's open part, which exists only after the row is opened.
    for (const char* id : {"applicationData", "unidentified", "appLeftovers", "unlinkedOpenFiles"})
        page->toggle(id);
    settleLayout();

    // Without locations a review is only a hint.
    QWidget* review = page->row("applicationData")->openPart();
    // No group is set for this category, so there is no location to open and a text takes the
    // button's place.
    EXPECT_TRUE(buttonTexts(*review).empty());
    EXPECT_NE(findText(*review, "Scan your computer to see where it is."), nullptr);
    // Investigating offers only what could not be read; the sheet says it is not built.
    std::vector<QString> investigate = buttonTexts(*page->row("unidentified")->openPart());
    EXPECT_EQ(investigate, (std::vector<QString>{"What Brevanto Couldn't Read"}));

    // "Review in Apps" writes the section and the page, each once.
    QSignalSpy sections(&t.app->applications(), &ApplicationsModelInterface::sectionChanged);
    QSignalSpy pages(t.app.get(), &AppModel::pageChanged);
    // Moving to the System Data page emits pageChanged itself; clearing the spy leaves just the
    // changes made by the clicks.
    t.app->setPage(Page::systemData);
    pages.clear();
    auto* inApps = page->row("appLeftovers")->openPart()->findChild<StyledButton*>("systemData.action");
    ASSERT_NE(inApps, nullptr);
    EXPECT_EQ(inApps->text(), "Review in Apps");
    QTest::mouseClick(inApps, Qt::LeftButton);
    EXPECT_EQ(t.app->applications().section(), ApplicationsModelInterface::Section::leftovers);
    EXPECT_EQ(t.app->page(), Page::applications);
    // The second click asks for the section and page that are already set. Neither signal is sent
    // again, so both counts stay at 1.
    QTest::mouseClick(inApps, Qt::LeftButton);
    EXPECT_EQ(sections.count(), 1);
    EXPECT_EQ(pages.count(), 1);
}

TEST(SystemDataExplained, DrawsThePageModelsReportAndHandsItsActionsOver) {
    ExplainedFixture t;
    // Built on the fixture's page model instead of its summary, to cover the way from a published
    // report to the page. The two factories make plain dialogs with the presenter as parent, so Qt
    // deletes them along with it.
    SystemDataExplained page(*t.app, *t.model,
                             {.openFiles = [](QWidget* presenter) { return new QDialog(presenter); },
                              .coverage = [](QWidget* presenter) { return new QDialog(presenter); }});
    page.resize(1000, 900);
    page.show();
    EXPECT_EQ(page.findChildren<SkeletonRow*>().size(), 5) << "no report yet";

    const RawPath cache("/home/tester/.cache/thumbnails");
    // The smallest report the actions need: one group with one location, and one opportunity with
    // the same path, so that a review can be traced back to that path.
    SystemDataReport report;
    SystemDataItem group;
    group.id = "group:caches";
    group.category = SystemDataCategory::caches;
    SystemDataItem location;
    location.id = "loc:thumbnails";
    location.title = "thumbnails";
    location.path = cache;
    location.allocatedBytes = 2 * GB;
    group.children = {location};
    report.groups = {group};
    RecoveryOpportunity opportunity;
    opportunity.id = "opportunity:caches";
    opportunity.category = SystemDataCategory::caches;
    opportunity.cleanupRuleID = "rule.caches";
    opportunity.paths = {cache};
    report.opportunities = {opportunity};
    // Publishing alone must redraw the page; no refresh is called here.
    t.publish(report);
    settleLayout();
    ASSERT_TRUE(t.model->report());
    EXPECT_TRUE(page.findChildren<SkeletonRow*>().isEmpty()) << "the report's summary is drawn";
    EXPECT_NE(page.findChild<StyledButton*>("systemData.scanMac"), nullptr) << "a report without a scan";

    // The summary drawn from here on names the report's opportunity and group.
    SystemDataExplained::Source source = t.source();
    // Groups now come from the page model, so a location shown in a row is the one in the
    // published report. The lambda refers to `t`, which is declared before the page and outlives
    // it.
    source.group = [&t](std::string_view id) { return t.model->group(id); };
    t.summary = scannedSummary();
    // This reference is used only before the push_back calls below, which may move the buckets and
    // leave it dangling.
    SystemDataSummary::Bucket& caches = t.summary->buckets[2];
    caches.groupID = "group:caches";
    SystemDataSummary::Bucket review =
        summaryBucket(SystemDataCategory::logs, GB, Status::review, Action::review);
    // Points the logs row at the caches group, which gives it a location with a path to open and
    // show.
    review.groupID = "group:caches";
    t.summary->buckets.push_back(review);
    t.summary->buckets.push_back(
        summaryBucket(SystemDataCategory::unlinkedOpenFiles, GB, Status::managedByApp, Action::quitApps));
    // From here on the page draws the test's summary instead of the one made from the report.
    page.setSource(source);
    for (const char* id : {"caches", "logs", "unidentified", "unlinkedOpenFiles"})
        page.toggle(id);
    settleLayout();

    std::vector<std::vector<RawPath>> reviewed;
    // Records the paths of each review handed over. If the list held requests of another type,
    // as() would give null and an empty entry would be recorded, which fails the comparison below.
    t.model->setOnReview([&](CleanupRequestList requests) {
        std::vector<RawPath> paths;
        if (const auto* list = requests.as<CleanupRequest>())
            for (const CleanupRequest& request : *list)
                paths.push_back(request.path);
        reviewed.push_back(paths);
    });
    // The card's button and the row's own button must hand over the same request, hence two equal
    // entries.
    QTest::mouseClick(page.findChild<StyledButton*>("systemData.reviewSafe"), Qt::LeftButton);
    auto* cleanUp = page.row("caches")->openPart()->findChild<StyledButton*>("systemData.action");
    ASSERT_NE(cleanUp, nullptr);
    // The amount comes from the summary; the report's only location is 2 GB.
    EXPECT_EQ(cleanUp->text(), QString::fromUtf8("Clean up 3.20 GB…"));
    QTest::mouseClick(cleanUp, Qt::LeftButton);
    EXPECT_EQ(reviewed, (std::vector<std::vector<RawPath>>{{cache}, {cache}}))
        << "exactly those items, each time";

    // "Open largest in Explore" and "Show": no scan is shown, so the path is revealed.
    auto* largest = page.row("logs")->openPart()->findChild<StyledButton*>("systemData.action");
    ASSERT_NE(largest, nullptr);
    EXPECT_EQ(largest->text(), "Open largest in Explore");
    QTest::mouseClick(largest, Qt::LeftButton);
    auto* show = page.row("logs")->openPart()->findChild<PlainButton*>("systemData.showLocation");
    QTest::mouseClick(show, Qt::LeftButton);
    // One reveal from "Open largest in Explore" and one from "Show". They are awaited, since they
    // need not have happened when the clicks return.
    ASSERT_TRUE(QTest::qWaitFor([&] { return t.desktop->reveals.size() == 2; }, 30'000));
    EXPECT_EQ(t.desktop->reveals[0], QList<QUrl>{QUrl::fromLocalFile("/home/tester/.cache/thumbnails")});

    // The sheets: presented by their buttons, and presented again after closing.
    auto* seeApps = page.row("unlinkedOpenFiles")->openPart()->findChild<StyledButton*>("systemData.action");
    QTest::mouseClick(seeApps, Qt::LeftButton);
    ASSERT_TRUE(page.openFilesSheet().isPresented());
    // Closing the dialog from inside must also reset the sheet's state, or the next click could
    // not present it again.
    page.openFilesSheet().dialog()->reject();
    EXPECT_FALSE(page.openFilesSheet().isPresented());
    QTest::mouseClick(seeApps, Qt::LeftButton);
    EXPECT_TRUE(page.openFilesSheet().isPresented());
    auto* couldNotRead = page.row("unidentified")->openPart()->findChild<StyledButton*>("systemData.action");
    EXPECT_EQ(couldNotRead->text(), "What Brevanto Couldn't Read");
    EXPECT_TRUE(couldNotRead->isEnabled());
    QTest::mouseClick(couldNotRead, Qt::LeftButton);
    // The open files sheet was left presented, so each sheet keeps its own state.
    EXPECT_TRUE(page.coverageSheet().isPresented());
}

// Grabs six pictures for each of the two appearances: the full page, a partial scan, an older scan
// at two widths, the scan prompt and the placeholders.
TEST(SystemDataExplained, Pictures) {
    for (bool dark : {false, true}) {
        ExplainedFixture t;
        // The appearance is chosen before the page is made, so the page starts out with its
        // colours.
        if (dark)
            t.scope.desktop.dark();
        t.summary = scannedSummary();
        t.app->setVolumes({volume("root", "/", {VolumeRole::startupData})});
        auto page = t.page();
        page->toggle("virtualMachines");
        page->resize(1000, 1400);
        QImage picture = Pictures::grab(*page, dark ? "explained-dark" : "explained-light");
        EXPECT_FALSE(picture.isNull());

        // A scan that did not finish, at the window's narrowest page width: its figures
        // are lower bounds and the note of what it never reached wraps under the figure.
        t.summary->isScanComplete = false;
        t.summary->unscannedBytes = 35'300'000'000;
        redraw(*page);
        page->resize(640, 1400);
        // Lets the resize reach the layout, so that the note is measured at its new width.
        QApplication::processEvents();
        Pictures::grab(*page, dark ? "explained-partial-dark" : "explained-partial-light");
        auto* note = page->findChild<WrappedText*>("systemData.partialNote");
        ASSERT_NE(note, nullptr);
        // A height below what the wrapped text needs at this width would cut off its last lines.
        EXPECT_GE(note->height(), note->heightForWidth(note->width()));
        // Width and summary are put back so that the next pictures show their own state alone. The
        // values take effect with the next redraw.
        page->resize(1000, 1400);
        t.summary->isScanComplete = true;
        t.summary->unscannedBytes.reset();

        // Older than the disk, in the narrowest window and a wider one.
        t.summary->scanExcessBytes = 3 * GB;
        // The width is part of the picture's name, as in "explained-older-900-light", so one does
        // not replace the other.
        for (int width : {900, 1100}) {
            page->resize(width, 1400);
            redraw(*page);
            Pictures::grab(*page, QStringLiteral("explained-older-%1-%2")
                                      .arg(width)
                                      .arg(dark ? QStringLiteral("dark") : QStringLiteral("light")));
        }
        t.summary->scanExcessBytes.reset();
        page->resize(1000, 1400);

        // The buckets stay in the summary, so the picture shows the prompt together with what is
        // known without a scan.
        t.summary->hasScan = false;
        redraw(*page);
        Pictures::grab(*page, dark ? "explained-prompt-dark" : "explained-prompt-light");
        // This state comes last: after the reset there is no summary left whose fields could be
        // changed.
        t.summary.reset();
        redraw(*page);
        Pictures::grab(*page, dark ? "explained-loading-dark" : "explained-loading-light");
    }
}

} // namespace
} // namespace brevanto::test
