// The application detail offscreen: the header's marks and facts, each review button
// triggered against a recording cleanup model and held while a review is planned, the
// buttons by verdict and protection, reveal by the path's bytes, the measuring of the
// footprint after a refresh, and pictures light and dark (kept with
// BREVANTO_KEEP_PICTURES=1).

#include "Applications/ApplicationDetail.h"
#include "Applications/FootprintItemRow.h"
#include "Applications/StepEntry.h"
#include "ApplicationsFixture.h"
#include "Design/WrappedText.h"
#include "DesignTests/Pictures.h"
#include "TestSupport/FakeDesktopServices.h"
#include "TestSupport/RecordingPageModels.h"
#include "TestSupport/ViewTestScope.h"

#include <QAbstractButton>
#include <QLabel>
#include <QTest>
#include <gtest/gtest.h>

namespace brevanto::test {
namespace {

// Builds a detail view over a model fed by a fake source and checks what the view shows and which
// requests it sends out. The fixture fills the source's inventory and sizes, a test alters them as
// it needs, `refresh()` makes the model read them, and `setApplication` chooses by path what is
// drawn. Results are read back from the widget tree by object name, or from what the recording
// cleanup model and the fake desktop noted after a click. A change to the inventory reaches the
// view only through another refresh, so each test sets its data first and refreshes afterwards.
const RawPath sleeper("/home/u/Applications/Sleeper.AppImage");
const RawPath cache("/home/u/.cache/sleeper");
const RawPath odd(std::string("/home/u/.config/caf\xFF"));

class ApplicationDetailTest : public testing::Test {
protected:
    // Nothing is refreshed here, so a test can still change the inventory before the model first
    // reads it.
    void SetUp() override {
        InstalledApplication app = application("Sleeper", sleeper.bytes().data(), "org.example.Sleeper");
        app.version = "2.1";
        app.build = "77";
        // The copy shares the name and identifier of the first record but has another path, which
        // gives the header its "1 other copy installed" badge. It has no entry in `sizes`, so
        // measuring it yields nothing.
        InstalledApplication copy = application("Sleeper", "/opt/Sleeper.AppImage", "org.example.Sleeper");
        t.source->inventory.applications = {app, copy};
        // One item each of bundle, caches and preferences: the bundle makes the plan removable,
        // the caches item gives the cache button something to clean, and the preferences item
        // carries a path that is not valid UTF-8.
        t.source->inventory.graph.footprints[sleeper] = ApplicationFootprint{
            sleeper,
            {item(std::string(sleeper.bytes()), AssociatedItemKind::bundle, EvidenceStrength::strong),
             item(std::string(cache.bytes()), AssociatedItemKind::caches, EvidenceStrength::strong),
             item(std::string(odd.bytes()), AssociatedItemKind::preferences, EvidenceStrength::strong)}};
        t.source->inventory.takenAt = Date::fromSecondsSince1970(1000);
        t.source->sizes = {{sleeper, sized(40'000'000)}, {cache, sized(2'000'000)}, {odd, sized(4096)}};
    }

    // The view works on the fixture's model, cleanup model and desktop, so what a test later
    // changes in them shows in the view and what the view asks of them can be read there. The
    // fixed width keeps the wrapping of texts the same from run to run.
    std::unique_ptr<ApplicationDetail> detail() {
        auto view = std::make_unique<ApplicationDetail>(*t.model, cleanup, desktop, ByteUnitStyle::decimal);
        view->resize(340, 900);
        return view;
    }

    // Searches the whole tree below the content widget and gives null when no such part exists or
    // it is not a `T`. Tests use that null to prove that a button is not offered at all, as
    // opposed to being disabled.
    template <typename T = QWidget>
    static T* part(ApplicationDetail& view, const char* name) {
        return view.widget()->findChild<T*>(QString::fromUtf8(name));
    }

    // Compares the paths themselves and not the shown names, so a row whose name is not valid
    // UTF-8 is found as well. The pointer is good only until the view rebuilds its rows; look it
    // up again after a change.
    static FootprintItemRow* rowOf(ApplicationDetail& view, const RawPath& path) {
        for (auto* row : view.widget()->findChildren<FootprintItemRow*>(QStringLiteral("applications.item")))
            if (row->path() == path)
                return row;
        return nullptr;
    }

    // A missing row gives a text that no size has, so a comparison fails with a readable message
    // where a null pointer would crash.
    static QString sizeOf(ApplicationDetail& view, const RawPath& path) {
        FootprintItemRow* row = rowOf(view, path);
        return row ? row->texts().size : QStringLiteral("(no row)");
    }

    // Collects the wrapped text inside each widget of that name. A widget without a child named
    // `text` adds nothing, so it shows up as a list that is too short.
    static QStringList texts(QWidget* root, const char* name) {
        QStringList found;
        for (QWidget* widget : root->findChildren<QWidget*>(QString::fromUtf8(name)))
            if (auto* text = widget->findChild<WrappedText*>(QStringLiteral("text")))
                found.append(text->text());
        return found;
    }

    ViewTestScope scope;
    ModelUnderTest t;
    RecordingCleanupModel cleanup;
    std::shared_ptr<FakeDesktopServices> desktop = std::make_shared<FakeDesktopServices>();
};

TEST_F(ApplicationDetailTest, HeaderMarksAndFacts) {
    // The process has the same path as the bundle, which is what marks the application as running.
    // It leads both to the badge and to the blocker's count of one process.
    t.source->inventory.processes.all = {RunningProcess{7, RawPath(std::string(sleeper.bytes()))}};
    // A team identifier is given on purpose beside the ad-hoc signer: the facts below must leave
    // it out although it is there.
    t.source->inventory.applications[0].signing =
        CodeSigningInfo{.signer = CodeSigner::adHoc, .teamIdentifier = "TEAM1"};
    t.model->refresh();
    auto view = detail();
    view->setApplication(sleeper);
    EXPECT_EQ(view->objectName(), "applications.detail");
    EXPECT_EQ(part<WrappedText>(*view, "applications.header.version")->text(), "Version 2.1 (77)");
    EXPECT_EQ(texts(view->widget(), "applications.badge"),
              (QStringList{"Running", "1 other copy installed"}));

    QStringList facts;
    for (QWidget* fact : view->widget()->findChildren<QWidget*>(QStringLiteral("fact")))
        facts.append(fact->accessibleName());
    EXPECT_EQ(facts, (QStringList{"Identifier", "Signed by"})) << "an ad-hoc signature shows no team";

    // Running is a blocker the preview names; the review itself still may be asked for.
    EXPECT_NE(part(*view, "applications.uninstallCompletely"), nullptr);
    EXPECT_EQ(texts(view->widget(), "applications.blocker"),
              QStringList{"Running (1 process). Quit it before removing it."});

    // Without an identifier there is none to show: a desktop application is told by its
    // entry and its package.
    t.source->inventory.applications[0].bundleIdentifier.reset();
    // Each changed inventory gets a later date, 2000 after 1000 here, so that it stands as a new
    // reading and not as the one already on screen.
    t.source->inventory.takenAt = Date::fromSecondsSince1970(2000);
    t.model->refresh();
    // Reads each fact as "name: value". A value is either a plain label, whose text is taken, or
    // another kind of widget, which tells its text through its accessible name.
    auto factsShown = [&] {
        QStringList shown;
        for (QWidget* fact : view->widget()->findChildren<QWidget*>(QStringLiteral("fact"))) {
            QWidget* value = fact->findChild<QWidget*>(QStringLiteral("value"));
            auto* label = qobject_cast<QLabel*>(value);
            shown.append(fact->accessibleName() + QStringLiteral(": ") +
                         (label ? label->text() : value->accessibleName()));
        }
        return shown;
    };
    EXPECT_EQ(factsShown(), QStringList{"Signed by: Ad hoc (no identity)"});
    // With an entry and a package set, two facts come before the signature. The bundle identifier
    // is still absent from the step before, so no "Identifier" line appears.
    t.source->inventory.applications[0].desktop =
        InstalledApplication::Desktop{"gvim.desktop", RawPath("/usr/share/applications/gvim.desktop"),
                                      std::nullopt, InstalledApplication::Desktop::Manager::dpkg, "vim-gtk3"};
    t.source->inventory.takenAt = Date::fromSecondsSince1970(2500);
    t.model->refresh();
    EXPECT_EQ(factsShown(), (QStringList{"Desktop entry: gvim.desktop", "Package: vim-gtk3",
                                         "Signed by: Ad hoc (no identity)"}));

    // Linux applications carry no signature: no "Signed by Unknown" line.
    t.source->inventory.applications[0].signing.reset();
    t.source->inventory.applications[0].desktop.reset();
    t.source->inventory.applications[0].bundleIdentifier = "org.example.Sleeper";
    t.source->inventory.takenAt = Date::fromSecondsSince1970(3000);
    t.model->refresh();
    facts.clear();
    for (QWidget* fact : view->widget()->findChildren<QWidget*>(QStringLiteral("fact")))
        facts.append(fact->accessibleName());
    EXPECT_EQ(facts, QStringList{"Identifier"});
}

TEST_F(ApplicationDetailTest, APackagedAppNamesThePackageManagersCommand) {
    InstalledApplication& vim = t.source->inventory.applications[0];
    // The manager and the package name together make the command: dpkg with `vim` is shown as `apt
    // remove vim`, both in the verdict and in the blocker.
    vim.desktop =
        InstalledApplication::Desktop{"vim.desktop", RawPath("/usr/share/applications/vim.desktop"),
                                      std::nullopt, InstalledApplication::Desktop::Manager::dpkg, "vim"};
    t.source->inventory.locations = LibraryLocations::forXdg(
        RawPath("/home/u"),
        XdgFolders{RawPath("/home/u/.config"), RawPath("/home/u/.local/share"), RawPath("/home/u/.cache"),
                   RawPath("/home/u/.local/state"), std::nullopt});
    t.model->refresh();
    auto view = detail();
    view->setApplication(sleeper);
    // The full removal button is absent, not merely disabled, since this application has to be
    // removed by its package manager.
    EXPECT_EQ(part(*view, "applications.uninstallCompletely"), nullptr);
    EXPECT_EQ(texts(view->widget(), "applications.verdict"), QStringList{"Remove it with apt remove vim"});
    EXPECT_EQ(
        texts(view->widget(), "applications.blocker"),
        QStringList{
            "It is installed by the package vim; remove it with the package manager (apt remove vim)."});
}

TEST_F(ApplicationDetailTest, EachButtonAsksForItsReviewAndWaitsWhilePlanning) {
    t.model->refresh();
    auto view = detail();
    view->setApplication(sleeper);
    // The plan is drawn from the model separately, to compare with what the buttons hand over. The
    // two asserts make sure that it exists and can be reviewed; otherwise the buttons would be
    // missing for another reason than the one tested.
    const std::optional<UninstallPlan> drawn = t.model->plan(t.source->inventory.applications[0]);
    ASSERT_TRUE(drawn);
    ASSERT_EQ(drawn->verdict, UninstallPlan::Verdict::reviewable);
    const char* buttons[] = {"applications.uninstallCompletely", "applications.uninstall",
                             "applications.cleanCaches"};

    // While planning, the buttons stay in place but are disabled. `click()` on a disabled Qt
    // button does nothing, so the loop checks the state and also that no request gets through,
    // which the empty lists confirm afterwards.
    cleanup.setPlanning(true);
    for (const char* name : buttons) {
        SCOPED_TRACE(name);
        auto* button = part<QAbstractButton>(*view, name);
        ASSERT_NE(button, nullptr);
        EXPECT_FALSE(button->isEnabled());
        button->click();
    }
    EXPECT_TRUE(cleanup.uninstalls.empty());
    EXPECT_TRUE(cleanup.cacheCleanups.empty());
    cleanup.setPlanning(false);

    // The buttons are looked up again after planning ends, so the test does not depend on whether
    // the view kept the same widgets or built new ones.
    part<QAbstractButton>(*view, "applications.uninstallCompletely")->click();
    ASSERT_EQ(cleanup.uninstalls.size(), 1u);
    EXPECT_EQ(cleanup.uninstalls[0].application.path, sleeper);
    EXPECT_EQ(cleanup.uninstalls[0].steps, drawn->steps);
    part<QAbstractButton>(*view, "applications.uninstall")->click();
    ASSERT_EQ(cleanup.uninstalls.size(), 2u);
    // Both uninstall buttons send the same full list of steps; the second request is told from the
    // first only by its place in the record.
    EXPECT_EQ(cleanup.uninstalls[1].steps, drawn->steps);
    part<QAbstractButton>(*view, "applications.cleanCaches")->click();
    ASSERT_EQ(cleanup.cacheCleanups.size(), 1u);
    EXPECT_EQ(cleanup.cacheCleanups[0].first.path, sleeper);
    // The cache button sends the whole footprint with the application, not just the cache item.
    EXPECT_EQ(cleanup.cacheCleanups[0].second, t.model->footprint(t.source->inventory.applications[0]));
}

TEST_F(ApplicationDetailTest, AProtectedAppOffersNoRemovalNorCaches) {
    t.source->inventory.applications[0].protection = InstalledApplication::Protection::systemVolume;
    t.model->refresh();
    auto view = detail();
    view->setApplication(sleeper);
    // The preview has to be there before the absences are checked; an empty view would pass the
    // null checks below without proving anything.
    ASSERT_NE(part(*view, "applications.uninstallPreview"), nullptr);
    for (const char* name :
         {"applications.uninstallCompletely", "applications.uninstall", "applications.cleanCaches"})
        EXPECT_EQ(part(*view, name), nullptr) << name;
    EXPECT_EQ(texts(view->widget(), "applications.verdict"),
              QStringList{"Part of the system; cannot be removed"});
}

TEST_F(ApplicationDetailTest, RevealSendsThePathsBytes) {
    t.model->refresh();
    auto view = detail();
    view->setApplication(sleeper);
    // Opening the row adds its own reveal button to the one in the header, which makes two.
    view->setExpanded(odd, true);
    QList<QAbstractButton*> reveals =
        view->widget()->findChildren<QAbstractButton*>(QStringLiteral("applications.reveal"));
    ASSERT_EQ(reveals.size(), 2) << "the header's and the expanded row's";
    for (QAbstractButton* reveal : reveals)
        reveal->click();
    ASSERT_EQ(desktop->reveals.size(), 2u);
    // The clicks follow the order of `findChildren`, so the checks by index rely on the header's
    // button coming before the row's in the widget tree.
    EXPECT_EQ(desktop->reveals[0], QList<QUrl>{fileURL(sleeper)});
    ASSERT_EQ(desktop->reveals[1].size(), 1);
    // The path ends in the byte FF, which must arrive as `%FF`. Had it gone through a QString
    // decoded as UTF-8, the byte would have become the replacement character, encoded as
    // `%EF%BF%BD`, and the address would name another file.
    EXPECT_EQ(desktop->reveals[1][0].toEncoded(), "file:///home/u/.config/caf%FF");
}

TEST_F(ApplicationDetailTest, AnItemsRowOpensWhenPressedAndSaysWhatItIs) {
    t.model->refresh();
    auto view = detail();
    view->setApplication(sleeper);
    view->show();
    FootprintItemRow* row = rowOf(*view, cache);
    ASSERT_NE(row, nullptr);
    EXPECT_FALSE(row->isExpanded());
    // The accessible name joins name, kind, share and size with commas, so a screen reader gets
    // the whole row in one phrase.
    EXPECT_EQ(row->accessibleName(),
              QStringLiteral("sleeper, Caches, Only this app, ") +
                  QString::fromStdString(ByteFormatting::string(2'000'000, ByteUnitStyle::decimal)));
    EXPECT_EQ(row->toolTip(), QString::fromStdString(cache.bytes()));
    EXPECT_EQ(row->accessibleDescription(), "Show details");
    row->click();
    EXPECT_TRUE(view->isExpanded(cache));
    // The row is looked up again after the click, since opening it may have replaced the widget;
    // the old pointer must not be used further.
    row = rowOf(*view, cache);
    ASSERT_NE(row, nullptr);
    EXPECT_TRUE(row->isExpanded());
    EXPECT_EQ(view->widget()->findChildren<QAbstractButton*>(QStringLiteral("applications.reveal")).size(),
              2);
    // Space closes it again, as it does a disclosure button.
    row->setFocus();
    QTest::keyClick(row, Qt::Key_Space);
    EXPECT_FALSE(view->isExpanded(cache));
    EXPECT_EQ(view->widget()->findChildren<QAbstractButton*>(QStringLiteral("applications.reveal")).size(),
              1);

    // Where the kind and the share do not fit side by side, the share goes under the kind.
    row = rowOf(*view, odd);
    ASSERT_NE(row, nullptr);
    // The byte that cannot be decoded is shown as the four characters `\xFF`, so it stays visible
    // and distinct from other broken names.
    EXPECT_EQ(row->texts().name, "caf\\xFF");
    // The same row is asked about a wide and a narrow width. When the share moves under the kind
    // the row needs one more line, so its height has to grow along with the wrapping.
    EXPECT_FALSE(row->shareWraps(400));
    EXPECT_TRUE(row->shareWraps(120));
    EXPECT_GT(row->heightForWidth(120), row->heightForWidth(400));
}

TEST_F(ApplicationDetailTest, AStepsCaptionWrapsUnderItsName) {
    const QString caption =
        QStringLiteral("Installed by package · selected by default. Installed by the app's "
                       "package; its purpose is unknown.");
    // The entry is built alone, without a view or a model, because its wrapping depends only on
    // its texts and the width it is asked about.
    StepEntry entry(cache, QStringLiteral("sleeper"), caption);
    EXPECT_EQ(entry.objectName(), "applications.step");
    EXPECT_EQ(entry.accessibleName(), QStringLiteral("sleeper, ") + caption);
    EXPECT_EQ(entry.toolTip(), QString::fromStdString(cache.bytes()));
    EXPECT_EQ(entry.captionLines(2000).size(), 1u);
    EXPECT_GT(entry.captionLines(120).size(), 2u);
    EXPECT_GT(entry.heightForWidth(120), entry.heightForWidth(2000));
    // Wrapping drops the space at each break, so joining the lines with one space must give the
    // caption back exactly; a lost or doubled word would show.
    QString joined;
    for (const WrappedText::Line& line : entry.captionLines(120))
        joined += (joined.isEmpty() ? QString() : QStringLiteral(" ")) + line.text;
    EXPECT_EQ(joined, caption) << "no word lost to the wrapping";
}

TEST_F(ApplicationDetailTest, TheFootprintFillsInAgainAfterARefresh) {
    t.model->refresh();
    auto view = detail();
    view->setApplication(sleeper);
    // The size is there without running an event loop, because the fake source finishes its answer
    // before the call returns.
    EXPECT_EQ(sizeOf(*view, cache),
              QString::fromStdString(ByteFormatting::string(2'000'000, ByteUnitStyle::decimal)));

    // A cleanup's re-read empties the measurements; the shown application is measured again.
    t.source->inventory.takenAt = Date::fromSecondsSince1970(5000);
    // Zero bytes in zero files, but complete: a finished measurement of nothing. The row must show
    // it as a size of zero, and not keep the old 2 MB or look unmeasured.
    t.source->sizes[cache] = sized(0, true, 0);
    t.model->refresh();
    EXPECT_EQ(sizeOf(*view, cache),
              QString::fromStdString(ByteFormatting::string(0, ByteUnitStyle::decimal)));

    // Another application and back: what is measured already is not measured again.
    const size_t calls = t.source->measureCalls.size();
    view->setApplication(t.source->inventory.applications[1].path);
    view->setApplication(sleeper);
    EXPECT_EQ(t.source->measureCalls.size(), calls);
}

TEST_F(ApplicationDetailTest, PicturesLightAndDark) {
    // The last use lies 3 × 86400 seconds, three days, before the fake clock's present, so the
    // relative text in the picture does not change with the day of the run.
    t.source->dates = {{sleeper, Date::fromSecondsSince1970(t.clock->now().secondsSince1970 - 3 * 86400)}};
    t.source->inventory.receipts = {
        PackageReceipt{"org.example.sleeper", "2.1", Date::fromSecondsSince1970(1.7e9), {}}};
    // The link ties the receipt to the bundle's path; the receipt in the list above does not name
    // the application by path.
    t.source->inventory.graph.receiptLinks[sleeper] = {
        ReceiptLink{"org.example.sleeper", "2.1", EvidenceStrength::strong, sleeper}};
    for (bool dark : {false, true}) {
        SCOPED_TRACE(dark ? "dark" : "light");
        // The colour scheme is set before the view is built, so the widgets take their colours
        // from it from the start.
        dark ? scope.desktop.dark() : scope.desktop.light();
        t.model->refresh();
        auto view = detail();
        view->setApplication(sleeper);
        view->setExpanded(cache, true);
        view->show();
        // The window must be exposed and its pending events handled before the size hint is read;
        // until then the layout may not have settled.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(view.get()));
        QCoreApplication::processEvents();
        // The content is stretched to its full height at the viewport's width, so the picture
        // holds everything and not only the part that is scrolled into view.
        view->widget()->resize(view->viewport()->width(), view->widget()->sizeHint().height());
        QImage image =
            Pictures::grab(*view->widget(), dark ? "application-detail-dark" : "application-detail-light");
        EXPECT_FALSE(image.isNull());
    }
}

} // namespace
} // namespace brevanto::test
