// The Applications page offscreen: its widths, the first read when it is shown, Refresh
// triggered and disabled while reading, the subtitle and measuring line, and pictures
// of it light and dark (kept with BREVANTO_KEEP_PICTURES=1).

#include "AppInventory/DesktopApplicationDiscovery.h"
#include "Applications/ApplicationDetail.h"
#include "Applications/ApplicationIcon.h"
#include "Applications/ApplicationTable.h"
#include "Applications/ApplicationsView.h"
#include "Applications/LeftoverDetail.h"
#include "Applications/LeftoverTable.h"
#include "ApplicationsFixture.h"
#include "Design/EmptyState.h"
#include "Design/StyledButton.h"
#include "Design/Theme.h"
#include "Design/WrappedText.h"
#include "DesignTests/Pictures.h"
#include "Model/AsyncWork.h"
#include "TestSupport/AppModelFixture.h"
#include "TestSupport/FakeDesktopServices.h"
#include "TestSupport/RecordingPageModels.h"
#include "TestSupport/TempTree.h"
#include "TestSupport/ViewTestScope.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QHBoxLayout>
#include <QScrollBar>
#include <QTest>
#include <gtest/gtest.h>
#include <set>
#include <sys/stat.h>

namespace brevanto::test {
namespace {

// The detail pane takes 36 % of the width, kept between 230 and 340, and the left side gets the
// rest less 1 for the divider. 800 gives 288 and 800 - 288 - 1 = 511. 500 would give 180 and is
// raised to 230, 1000 would give 360 and is lowered to 340. At 100 the left side would be negative
// and becomes 0.
TEST(ApplicationsViewTests, DetailWidth) {
    struct Case {
        int width, detail, left;
    };
    for (const Case& c :
         std::vector<Case>{{500, 230, 269}, {800, 288, 511}, {1000, 340, 659}, {100, 230, 0}}) {
        SCOPED_TRACE(c.width);
        EXPECT_EQ(ApplicationsView::detailWidth(c.width), c.detail);
        EXPECT_EQ(ApplicationsView::leftWidth(c.width), c.left);
    }
}

// Every text shown is whole (no line elided, as tall as its lines need) and every shown
// part of the detail pane lies inside it.
void expectNothingCut(ApplicationsView& view) {
    // The search is recursive and also finds texts on pages that are not showing. Those have no
    // settled layout, so hidden and empty texts are skipped.
    for (WrappedText* text : view.findChildren<WrappedText*>()) {
        if (!text->isVisibleTo(&view) || text->text().isEmpty())
            continue;
        SCOPED_TRACE(text->text().toStdString());
        // U+2026 is the ellipsis, the mark of a line that was shortened to fit.
        for (const WrappedText::Line& line : text->lines())
            EXPECT_FALSE(line.text.contains(QChar(0x2026)));
        // Catches text that wraps onto more lines than its widget has room for, which leaves no
        // ellipsis behind.
        EXPECT_GE(text->height(), text->heightForWidth(text->width()));
    }
    // The pane and its parts are both mapped to the view's coordinates, because a nested widget's
    // own position is relative to its parent and could not be compared directly.
    const QRect pane(view.detailPane()->mapTo(&view, QPoint(0, 0)), view.detailPane()->size());
    for (QWidget* part : view.detailPane()->findChildren<QWidget*>()) {
        if (!part->isVisibleTo(&view) || part->width() == 0 || qobject_cast<QScrollBar*>(part))
            continue;
        const QRect at(part->mapTo(&view, QPoint(0, 0)), part->size());
        // The right edge is the one compared. QRect::right() is the last column inside a
        // rectangle, so a part that exactly fills the pane passes. The streamed names identify the
        // widget when one sticks out.
        EXPECT_LE(at.right(), pane.right())
            << part->metaObject()->className() << " " << part->objectName().toStdString() << " "
            << part->accessibleName().toStdString();
    }
}

class ApplicationsPage : public testing::Test {
protected:
    // Fills the source but does not refresh: the view is to start the first read itself when it is
    // shown, and a test can set its holds before that.
    void SetUp() override {
        app = fixture.make();
        t.source->inventory.applications = {
            application("Vim", "/usr/bin/vim", std::nullopt, InstalledApplication::Protection::systemVolume),
            application("Calculator", "/var/lib/flatpak/app/org.gnome.Calculator", "org.gnome.Calculator"),
            application("Notes", "/home/u/Applications/Notes.AppImage")};
        t.source->inventory.applications[1].version = "46.1";
        t.source->inventory.applications[2].version = "2.3";
        t.source->inventory.orphans = {OrphanCandidate{RawPath("/home/u/.config/Slack"),
                                                       AssociatedItemKind::preferences, "com.slack.Slack"}};
        t.source->inventory.processes.all = {RunningProcess{7, RawPath("/usr/bin/vim")}};
        const RawPath calc = t.source->inventory.applications[1].path;
        t.source->inventory.graph.footprints[calc] = ApplicationFootprint{
            calc,
            {item(calc.bytes(), AssociatedItemKind::bundle, EvidenceStrength::strong),
             item("/home/u/.var/app/org.gnome.Calculator", AssociatedItemKind::container,
                  EvidenceStrength::strong),
             item("/home/u/.cache/calc", AssociatedItemKind::caches, EvidenceStrength::strong)}};
        // Notes has no size, so its measurement fails and yet counts as done. Calculator is the
        // largest, which puts it in row 0 of the table once the sizes are in; several tests select
        // that row.
        t.source->sizes = {{RawPath("/usr/bin/vim"), sized(4'100'000)},
                           {calc, sized(52'000'000)},
                           {RawPath("/home/u/.var/app/org.gnome.Calculator"), sized(1'200'000)},
                           {RawPath("/home/u/.cache/calc"), sized(300'000)}};
    }

    // The page is returned unshown, since showing it starts the read. A width of 900 gives a
    // detail pane of 324.
    std::unique_ptr<ApplicationsView> page() {
        auto view = std::make_unique<ApplicationsView>(*app, *t.model);
        view->resize(900, 420);
        return view;
    }

    // Members are destroyed in reverse order, so the app model goes before the fixture that made
    // it, and the view scope goes last. The views are locals of the tests and are gone before any
    // of these.
    ViewTestScope scope;
    AppModelFixture fixture;
    std::unique_ptr<AppModel> app;
    ModelUnderTest t;
};

// Covers the page's three ways to the inventory: the first showing reads, a later showing with a
// snapshot does not, and the Refresh button always asks again but is disabled for as long as a
// read runs.
TEST_F(ApplicationsPage, ReadsWhenFirstShownAndRefreshIsDisabledWhileReading) {
    // Must come before show(), which starts the read within the call. Without the hold, the
    // reading subtitle and the disabled button would be over before they could be checked.
    t.source->holdsInventory = true;
    auto view = page();
    EXPECT_EQ(t.source->inventoryReads, 0);
    view->show();
    EXPECT_EQ(t.source->inventoryReads, 1);
    EXPECT_EQ(view->windowSubtitle(), QString::fromUtf8("Reading applications…"));
    EXPECT_FALSE(view->refreshButton()->isEnabled());
    // Linux has no code signatures to read: the line does not name them.
    QStringList shownTexts;
    // The text is looked for among everything visible, so a loading text that exists but is hidden
    // does not satisfy the check.
    for (WrappedText* text : view->findChildren<WrappedText*>())
        if (text->isVisibleTo(view.get()))
            shownTexts.append(text->text());
    EXPECT_TRUE(shownTexts.contains(QString::fromUtf8("Reading applications and installer receipts…")));

    t.source->releaseInventory();
    EXPECT_TRUE(view->refreshButton()->isEnabled());
    EXPECT_EQ(view->windowSubtitle(), "3 applications, 1 possible leftovers");
    EXPECT_EQ(view->table()->model()->rowCount(), 3);

    // Shown again with a snapshot: no read.
    view->hide();
    view->show();
    EXPECT_EQ(t.source->inventoryReads, 1);

    // Refresh reads again, and stays disabled until the snapshot arrives.
    t.source->inventory.applications.pop_back();
    // The hold on the inventory is still set, so this read waits as well, and the shortened
    // inventory stays out of the table until it is released.
    view->refreshButton()->click();
    EXPECT_EQ(t.source->inventoryReads, 2);
    EXPECT_FALSE(view->refreshButton()->isEnabled());
    EXPECT_EQ(view->table()->model()->rowCount(), 3) << "the old rows stay while reading";
    t.source->releaseInventory();
    EXPECT_TRUE(view->refreshButton()->isEnabled());
    EXPECT_EQ(view->windowSubtitle(), "2 applications, 1 possible leftovers");
}

// Walks through what the page shows while sizes are measured and after, then through what the
// scope, the filter and a selection do to the table and the pane.
TEST_F(ApplicationsPage, MeasuringLineScopeAndDetail) {
    // Only the measuring is held. The inventory is read inside show(), and the pass stops at its
    // first chunk, 0 of 3.
    t.source->holdsMeasure = true;
    auto view = page();
    view->show();
    EXPECT_TRUE(view->measuringLine()->isVisible());
    EXPECT_EQ(view->measuringLine()->text(), "Measuring application sizes: 0 of 3");

    // The measuring goes on in the background. The line and the scope picker belong to the
    // applications and are hidden with that section.
    t.model->setSection(ApplicationsModel::Section::leftovers);
    EXPECT_FALSE(view->measuringLine()->isVisible());
    EXPECT_FALSE(view->scopePicker()->isVisible());
    // With nothing selected the pane holds an EmptyState, which the cast relies on. Its title
    // differs between the two sections, so it also tells which one is active.
    EXPECT_EQ(static_cast<EmptyState*>(view->shownDetail())->titleText()->text(), "Select an Item");
    // The button ids are the values of Section. The click goes through the page this time, so the
    // model changing shows that the picker is connected.
    view->sectionPicker()->button(static_cast<int>(ApplicationsModel::Section::applications))->click();
    EXPECT_EQ(t.model->section(), ApplicationsModel::Section::applications);
    EXPECT_TRUE(view->scopePicker()->isVisible());

    // Three bundles fit in one chunk, so a single release ends the whole pass and the line
    // disappears.
    t.source->releaseMeasure();
    EXPECT_FALSE(view->measuringLine()->isVisible());
    EXPECT_EQ(static_cast<EmptyState*>(view->shownDetail())->titleText()->text(), "Select an App");

    // The Linux wording of the protected scope; choosing it filters the table.
    ASSERT_EQ(view->scopePicker()->count(), 3);
    EXPECT_EQ(view->scopePicker()->itemText(2), "System");
    view->scopePicker()->setCurrentIndex(2);
    // QComboBox emits activated only for a user's choice and not for setCurrentIndex, so the test
    // emits it to stand in for the user.
    emit view->scopePicker()->activated(2);
    EXPECT_EQ(t.model->scope(), ApplicationsModel::Scope::system);
    EXPECT_EQ(view->table()->model()->rowCount(), 1);

    // A selection hidden by the filter still fills the pane.
    t.model->setScope(ApplicationsModel::Scope::all);
    // Row 0 is Calculator only after the scope is back to all; under the system scope the table
    // holds nothing but Vim.
    view->table()->selectRow(0);
    t.model->setFilterText("zzz");
    EXPECT_EQ(view->table()->model()->rowCount(), 0);
    // The pane follows the model's selection and not the table's rows, so an empty table does not
    // clear it.
    EXPECT_EQ(view->shownDetail(), view->applicationDetail());
    EXPECT_EQ(view->applicationDetail()->application(), t.source->inventory.applications[1].path);
}

TEST_F(ApplicationsPage, TheDetailsInThePaneAskTheAppsCleanupModel) {
    auto desktop = std::make_shared<FakeDesktopServices>();
    auto view = std::make_unique<ApplicationsView>(*app, *t.model, desktop);
    view->resize(900, 420);
    view->show();
    RecordingCleanupModel& cleanup = *fixture.pages->cleanup;

    view->table()->selectRow(0); // Calculator, the largest
    // Checked before searching for the button, because the detail widget exists even when the pane
    // shows something else.
    ASSERT_EQ(view->shownDetail(), view->applicationDetail());
    // Buttons are found by object name, so these names have to stay in step with the detail
    // widgets. The check for null below ends the test before a missing button is clicked.
    auto* uninstall = view->applicationDetail()->widget()->findChild<QAbstractButton*>(
        QStringLiteral("applications.uninstallCompletely"));
    ASSERT_NE(uninstall, nullptr);
    uninstall->click();
    ASSERT_EQ(cleanup.uninstalls.size(), 1u);
    EXPECT_EQ(cleanup.uninstalls[0].application.name, "Calculator");

    t.model->setSection(ApplicationsModel::Section::leftovers);
    ASSERT_TRUE(view->leftoverTable()->isVisible());
    // The application selected a moment ago does not carry over: each section has its own
    // selection, and this one is still empty.
    EXPECT_EQ(static_cast<EmptyState*>(view->shownDetail())->titleText()->text(), "Select an Item");
    view->leftoverTable()->selectRow(0);
    ASSERT_EQ(view->shownDetail(), view->leftoverDetail());
    auto* trash = view->leftoverDetail()->widget()->findChild<QAbstractButton*>(
        QStringLiteral("applications.leftoverTrash"));
    ASSERT_NE(trash, nullptr);
    trash->click();
    ASSERT_EQ(cleanup.leftovers.size(), 1u);
    EXPECT_EQ(cleanup.leftovers[0].path, RawPath("/home/u/.config/Slack"));
    view->leftoverDetail()
        ->widget()
        ->findChild<QAbstractButton*>(QStringLiteral("applications.reveal"))
        ->click();
    // Reveal goes to the desktop services handed to the view and not to the cleanup model, and it
    // passes the leftover's path as a file URL.
    ASSERT_EQ(desktop->reveals.size(), 1u);
    EXPECT_EQ(desktop->reveals[0], QList<QUrl>{fileURL(RawPath("/home/u/.config/Slack"))});
}

TEST_F(ApplicationsPage, PicturesLightAndDark) {
    // Three hours before the model's own clock and not the machine's, so the age shown for Vim
    // does not depend on when the test runs.
    t.source->dates = {
        {RawPath("/usr/bin/vim"), Date::fromSecondsSince1970(t.clock->now().secondsSince1970 - 3 * 3600)}};
    // A new view is built for each appearance, after the desktop has been switched. Following a
    // switch while the page is open is checked in the last test.
    for (bool dark : {false, true}) {
        SCOPED_TRACE(dark ? "dark" : "light");
        dark ? scope.desktop.dark() : scope.desktop.light();
        auto view = page();
        view->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(view.get()));
        // The bundle pass measures only bundles, so the two support items are asked for here to
        // give the detail pane its sizes. In the second round they are already measured and the
        // call does nothing.
        t.model->measure({RawPath("/home/u/.var/app/org.gnome.Calculator"), RawPath("/home/u/.cache/calc")});
        view->table()->selectRow(0);
        QCoreApplication::processEvents();
        QImage image = Pictures::grab(*view, dark ? "applications-dark" : "applications-light");
        EXPECT_FALSE(image.isNull());
        t.model->setSection(ApplicationsModel::Section::leftovers);
        view->leftoverTable()->selectRow(0);
        QCoreApplication::processEvents();
        EXPECT_FALSE(
            Pictures::grab(*view, dark ? "applications-leftovers-dark" : "applications-leftovers-light")
                .isNull());
        // The model outlives each view, so the section is put back; otherwise the dark round would
        // open on the leftovers. The pane's width is 36 % of 900.
        t.model->setSection(ApplicationsModel::Section::applications);
        EXPECT_EQ(view->detailPane()->width(), 324);
    }
}

// What a desktop entry can hold that must not stop the window: an icon that is a FIFO, a
// name of a megabyte, a name that turns the text after it round. The images are read on
// a pool as the running application reads them; the page shows and selects each.
TEST(ApplicationsPageHostile, EntriesThatWouldHoldTheWindowAreShownAndSelected) {
    ViewTestScope scope;
    AppModelFixture fixture;
    std::unique_ptr<AppModel> app = fixture.make();
    TempTree tree;
    const std::string fifo = tree.root() + "/icon.png";
    // Opening a FIFO for reading normally blocks until something opens it for writing, and nothing
    // here ever does. An image reader that opened it on the window's thread would freeze the page.
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    auto source = std::make_shared<FakeApplicationsSource>();
    // Takes the application by value and returns the copy with a desktop entry added. An entry
    // without an icon is passed as nullopt.
    auto withEntry = [](InstalledApplication a, std::optional<std::string> icon) {
        a.desktop =
            InstalledApplication::Desktop{"x.desktop", RawPath("/usr/share/applications/x.desktop"), icon};
        return a;
    };
    // The fake source does no discovery, so the test passes the two difficult names through
    // shownName itself before they reach the model.
    source->inventory.applications = {
        withEntry(application("Fifo", "/opt/fifo"), fifo),
        withEntry(
            application(DesktopApplicationDiscovery::shownName(std::string(1'000'000, 'N')), "/opt/huge"),
            std::nullopt),
        withEntry(application(DesktopApplicationDiscovery::shownName("invoice\u202Etxt.exe\nsecond line"),
                              "/opt/rlo"),
                  std::nullopt)};
    // Declared before the model and the view so that it outlives both: the icon function handed to
    // the model keeps a reference to it. That function copies the application into the job,
    // because the job runs on another thread after the call has returned.
    AsyncWork work;
    ApplicationsModel model(
        source, std::make_shared<FakeClock>(), std::nullopt,
        [&work](const InstalledApplication& a) { return work.run([a] { return applicationImage(a, {}); }); });
    ApplicationsView view(*app, model);
    view.resize(900, 600);
    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    ASSERT_EQ(view.table()->model()->rowCount(), 3);
    // A set, so the checks below do not depend on the order in which the table sorts the three
    // entries.
    std::set<QString> shown;
    for (int row = 0; row < 3; ++row) {
        view.table()->selectRow(row);
        QCoreApplication::processEvents();
        ASSERT_EQ(view.shownDetail(), view.applicationDetail());
        auto* name = view.applicationDetail()->widget()->findChild<WrappedText*>(
            QStringLiteral("applications.header.name"));
        ASSERT_NE(name, nullptr);
        // However long the name is, the header keeps to two lines, so the rest of the detail is
        // not pushed out of sight.
        EXPECT_LE(name->lines().size(), 2u);
        shown.insert(name->text());
    }
    EXPECT_TRUE(shown.contains(QStringLiteral("Fifo")));
    // Of the million letters, shownName leaves 100.
    EXPECT_TRUE(shown.contains(QString(100, QLatin1Char('N'))));
    // The override shows as its escape, and the line break as a space.
    EXPECT_TRUE(shown.contains(QStringLiteral("invoice\\xE2\\x80\\xAEtxt.exe second line")));
    for (const QString& text : shown)
        EXPECT_FALSE(text.contains(QChar(0x202E)) || text.contains(QLatin1Char('\n')));
    Pictures::grab(view, QStringLiteral("applications-hostile"));
}

// The page and a leftover's detail in a 900 × 600 window, light, then dark
// with the page open, then light again: what is drawn follows, nothing is cut.
TEST_F(ApplicationsPage, At900By600TheAppearanceIsFollowedWhileOpen) {
    // Long sentences on purpose: the reason and the two notes have to wrap in a pane little wider
    // than its minimum. Added before the view is shown, since showing it reads the inventory.
    t.source->inventory.orphans.push_back(
        OrphanCandidate{RawPath("/home/u/.config/autostart/gone.desktop"),
                        AssociatedItemKind::launchAgent,
                        "unknown",
                        OrphanCandidate::Confidence::high,
                        {"The job runs /home/u/opt/a-program-with-a-rather-long-name/bin/gone-tray-helper, "
                         "which no longer exists."},
                        {"It may belong to an app on a disconnected drive or in another user's home folder.",
                         "It starts again at every login until it is removed."}});
    auto view = std::make_unique<ApplicationsView>(*app, *t.model);
    // What a 900 × 600 window leaves the page: the sidebar at its ideal 250 and its
    // divider, the window's toolbar above.
    view->resize(900 - 250 - 1, 600 - 52);
    view->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(view.get()));
    t.model->measure({RawPath("/home/u/.var/app/org.gnome.Calculator"), RawPath("/home/u/.cache/calc")});
    // Grabs the page afresh on each call, so it sees the colour as drawn at that moment. The point
    // lies 3 pixels in from the pane's corner, clear of the divider and the content.
    auto paneColour = [&] { return pixel(view->grab().toImage(), view->detailPane()->x() + 3, 3); };
    // Light comes twice because going back is a separate change: a colour stored during the dark
    // round would show only in the third.
    for (bool dark : {false, true, false}) {
        SCOPED_TRACE(dark ? "dark" : "light");
        dark ? scope.desktop.dark() : scope.desktop.light();
        // Lets the change of appearance reach the widgets before anything is selected or drawn.
        QCoreApplication::processEvents();
        // The round before ended on the leftovers, and the page is the same one throughout.
        t.model->setSection(ApplicationsModel::Section::applications);
        view->table()->selectRow(0);
        QCoreApplication::processEvents();
        const QString look = dark ? QStringLiteral("dark") : QStringLiteral("light");
        Pictures::grab(*view, QStringLiteral("applications-900-") + look);
        // A difference of up to 3 is allowed between the drawn colour and the theme's.
        EXPECT_TRUE(near(paneColour(), Theme::sidebar.resolve(dark), 3)) << "the detail pane's background";
        expectNothingCut(*view);

        t.model->setSection(ApplicationsModel::Section::leftovers);
        view->leftoverTable()->selectRow(0);
        QCoreApplication::processEvents();
        Pictures::grab(*view, QStringLiteral("applications-900-leftover-") + look);
        // Both sections share the pane's background, so the same colour is expected behind the
        // leftover's detail.
        EXPECT_TRUE(near(paneColour(), Theme::sidebar.resolve(dark), 3));
        expectNothingCut(*view);
    }
}

} // namespace
} // namespace brevanto::test
