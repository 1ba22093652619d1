// The settings window's content offscreen: the tab binding, the four panes of the
// application model's own settings, and what they write into a real preferences file.

#include "Design/StatRow.h"
#include "Design/SymbolImage.h"
#include "Design/WrappedText.h"
#include "Model/IniPreferences.h"
#include "Settings/ElidedPathLabel.h"
#include "Settings/GeneralSettings.h"
#include "Settings/PermissionSettings.h"
#include "Settings/PrivacySettings.h"
#include "Settings/ScanningSettings.h"
#include "Settings/SettingsView.h"
#include "SettingsFixture.h"
#include "TestSupport/TempTree.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QTabBar>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

namespace brevanto::test {
namespace {

// Searches all descendants, at any depth, and returns the first row with this label. The result is
// null when there is none, which the tests also use to show that a row is absent.
StatRow* statRow(QWidget& root, const QString& label) {
    for (StatRow* row : root.findChildren<StatRow*>())
        if (row->label() == label)
            return row;
    return nullptr;
}

struct SettingsViewTest : ::testing::Test {
    // Declared first, so that the fakes outlive the model and the view made over them.
    SettingsFixture fixture;
    std::unique_ptr<AppModel> model;

    SettingsView& make() {
        // A model that already exists is kept, so a test can prepare its state before the settings
        // are built over it. Calling this again gives a new view over the same model.
        if (!model)
            model = fixture.make();
        view = std::make_unique<SettingsView>(*model, SettingsServices{});
        return *view;
    }
    template <class Pane>
    Pane& pane(SettingsTab tab) {
        // Needs `make()` to have run, and `Pane` has to be the class that the tab really holds,
        // since the result of the cast is dereferenced at once.
        return *qobject_cast<Pane*>(view->pane(tab));
    }

    // Declared after `model`, so it is destroyed first: the view holds on to the model by
    // reference.
    std::unique_ptr<SettingsView> view;
};

TEST_F(SettingsViewTest, TheShownTabIsTheModelsBothWays) {
    model = fixture.make();
    // Set before the view exists, so this covers the tab the view opens on; the changes further
    // down cover a view that is already running.
    model->setSettingsTab(SettingsTab::permissions);
    SettingsView& settings = make();
    EXPECT_EQ(settings.size(), QSize(600, 480));
    ASSERT_EQ(settings.count(), 6);
    QStringList titles;
    // Qt reads a single ampersand in a tab's text as a shortcut mark, so a literal one is written
    // twice. The replacement turns "Privacy && Index" back into what a person sees.
    for (int i = 0; i < settings.count(); ++i)
        titles << settings.tabText(i).replace("&&", "&");
    EXPECT_EQ(titles,
              (QStringList{"General", "Scanning", "Cleanup", "Activity", "Permissions", "Privacy & Index"}));
    EXPECT_EQ(settings.currentWidget(), settings.pane(SettingsTab::permissions));

    // First the view leads and the model follows, then the other way round. Each change goes to a
    // different tab, so neither check can pass on a value left from before.
    settings.tabBar()->setCurrentIndex(0);
    EXPECT_EQ(model->settingsTab(), SettingsTab::general);
    model->setSettingsTab(SettingsTab::privacy);
    EXPECT_EQ(settings.currentWidget(), settings.pane(SettingsTab::privacy));
}

TEST_F(SettingsViewTest, WorkerThreadsAreTheProcessorsWithinTwoToEight) {
    // One case below the range, one inside it and one above: 1 processor is raised to 2, 4 stays
    // 4, and 10 is cut to 8.
    const std::pair<int, const char*> cases[] = {{1, "2"}, {4, "4"}, {10, "8"}};
    for (auto [processors, shown] : cases) {
        fixture.processorCount = [processors] { return processors; };
        model = fixture.make();
        make();
        StatRow* workers = statRow(pane<ScanningSettings>(SettingsTab::scanning), "Worker threads");
        ASSERT_TRUE(workers);
        EXPECT_EQ(workers->value(), QString::fromLatin1(shown)) << processors;
        // The view goes before the model it refers to. If it were left alive, the next round's
        // assignment to `model` would destroy the old model underneath it.
        view.reset();
        model.reset();
    }
}

TEST_F(SettingsViewTest, ScanningStatesTheFixedBehaviourWithoutCloudPlaceholders) {
    make();
    auto& scanning = pane<ScanningSettings>(SettingsTab::scanning);
    // Stops the test if the row is missing, because the next line reads its value through the
    // pointer.
    ASSERT_TRUE(statRow(scanning, "Other volumes inside a scan"));
    EXPECT_EQ(statRow(scanning, "Other volumes inside a scan")->value(), "Not crossed");
    EXPECT_EQ(statRow(scanning, "Symbolic links")->value(), "Never followed");
    EXPECT_FALSE(statRow(scanning, "iCloud placeholders"));
}

TEST_F(SettingsViewTest, ExclusionsShowTheHintUntilOneIsAddedAndEachRowRemovesItsOwn) {
    make();
    auto& scanning = pane<ScanningSettings>(SettingsTab::scanning);
    // Both lookups search the pane afresh at every call. Pointers kept from an earlier lookup
    // could belong to widgets that a change of the list has since deleted.
    auto hint = [&] { return scanning.findChild<WrappedText*>("exclusionsHint"); };
    auto rows = [&] { return scanning.findChildren<QWidget*>("exclusion"); };
    ASSERT_TRUE(hint());
    EXPECT_EQ(
        hint()->text(),
        QString::fromUtf8("No exclusions. Use \u201CExclude from Future Scans\u201D in Explore, or add one "
                          "here."));
    EXPECT_TRUE(rows().isEmpty());
    ASSERT_TRUE(scanning.addExclusion());
    EXPECT_EQ(scanning.addExclusion()->text(), QString::fromUtf8("Add Exclusion\u2026"));

    // With 300 characters in the middle, the path cannot fit on one line of a window 600 wide, so
    // it has to be shortened.
    std::string longPath = "/home/tester/" + std::string(300, 'x') + "/end";
    model->exclude(RawPath(longPath));
    model->exclude(RawPath("/home/tester/Downloads"));
    // Widgets taken out of the list are deleted later, through the event loop, and until then they
    // can still be found as children. Without this the hint would seem to be there still.
    flushDeletes();
    EXPECT_FALSE(hint());
    ASSERT_EQ(rows().size(), 2);

    // The long path keeps one line, shortened in its middle; copying gives it whole.
    view->resize(600, 480);
    // The label shortens its text to the width it has, so the pane must be the current one and the
    // window shown before the text is read.
    view->setCurrentWidget(&scanning);
    view->show();
    // The long path was excluded first but is expected in the second row, with the Downloads
    // folder above it.
    auto* label = rows()[1]->findChild<ElidedPathLabel*>();
    ASSERT_TRUE(label);
    EXPECT_EQ(label->path(), QString::fromStdString(longPath));
    EXPECT_TRUE(label->text().contains(QChar(0x2026))) << label->text().toStdString();
    EXPECT_TRUE(label->text().startsWith("/home/tester/"));
    EXPECT_TRUE(label->text().endsWith("/end"));
    // Wrapped text would need at least two line heights; up to that much is allowed for margins
    // around the single line.
    EXPECT_LE(label->height(), label->fontMetrics().height() * 2);
    // Four characters of the shown text are selected, yet the copy is expected to give the whole
    // path, not the selected part and not the shortened text.
    label->setSelection(0, 4);
    QTest::keySequence(label, QKeySequence::Copy);
    EXPECT_EQ(QApplication::clipboard()->text(), QString::fromStdString(longPath));

    auto* remove = rows()[0]->findChild<QToolButton*>();
    ASSERT_TRUE(remove);
    // The name carries the path, so that a screen reader can tell apart the otherwise equal
    // buttons of the rows.
    EXPECT_EQ(remove->accessibleName(), "Remove exclusion /home/tester/Downloads");
    remove->click();
    flushDeletes();
    ASSERT_EQ(rows().size(), 1);
    EXPECT_EQ(model->exclusions().items().size(), 1u);
    // The remaining item is compared by its path, since a button that removed the wrong row would
    // also leave exactly one.
    EXPECT_EQ(model->exclusions().items()[0].path, RawPath(longPath));
}

TEST_F(SettingsViewTest, ClearScanIndexWaitsForTheScanToEndAndTheLocationFollowsTheIndex) {
    make();
    auto& privacy = pane<PrivacySettings>(SettingsTab::privacy);
    EXPECT_EQ(privacy.location()->text(), "Unavailable");
    EXPECT_EQ(privacy.clearIndex()->text(), QString::fromUtf8("Clear Scan Index\u2026"));
    EXPECT_TRUE(privacy.clearIndex()->isEnabled());
    // A scan being cancelled still counts as running, so the button has to stay disabled until the
    // model is idle again.
    for (auto activity : {AppModel::Activity::scanning, AppModel::Activity::cancelling}) {
        model->setActivity(activity);
        EXPECT_FALSE(privacy.clearIndex()->isEnabled());
    }
    model->setActivity(AppModel::Activity::idle);
    EXPECT_TRUE(privacy.clearIndex()->isEnabled());

    // The location read "Unavailable" up to here because the model had no index; the pane that is
    // already built has to pick up the new one.
    model->setIndex(fixture.indexOpener->index);
    EXPECT_EQ(privacy.location()->text(), "/fake/Index/index.sqlite");
    EXPECT_TRUE(privacy.location()->textInteractionFlags() & Qt::TextSelectableByMouse);
    // With room to spare the path is one line at the trailing edge.
    view->setCurrentWidget(&privacy);
    view->show();
    // Lets the pending layout run, so that the label has its final size when it is measured.
    QApplication::processEvents();
    QLabel* location = privacy.location();
    // Less than two line spacings means one line, and a width of at least the text's own advance
    // means that nothing of it is cut off.
    EXPECT_LT(location->height(), location->fontMetrics().lineSpacing() * 2);
    EXPECT_GE(location->width(), location->fontMetrics().horizontalAdvance(location->text()));
}

TEST_F(SettingsViewTest, ClearIndexAsksFirstAndCancelChangesNothing) {
    make();
    model->setIndex(fixture.indexOpener->index);
    auto& privacy = pane<PrivacySettings>(SettingsTab::privacy);
    privacy.clearIndex()->click();
    Confirmation* confirmation = privacy.confirmation();
    ASSERT_TRUE(confirmation);
    EXPECT_EQ(confirmation->text(), "Clear all scan results from the index?");
    EXPECT_EQ(confirmation->informativeText(),
              "Your files are not affected. You will need to scan again to see sizes.");
    EXPECT_EQ(confirmation->destructiveButton()->text(), "Clear Index");
    confirmation->button(QMessageBox::Cancel)->click();
    // The closed dialog is deleted through the event loop, so the deletion is run by hand before
    // asking whether the confirmation is gone.
    flushDeletes();
    EXPECT_FALSE(privacy.confirmation());
    EXPECT_EQ(fixture.indexOpener->index->resetIndexCall.calls, 0);

    privacy.clearIndex()->click();
    ASSERT_TRUE(privacy.confirmation());
    privacy.confirmation()->destructiveButton()->click();
    flushDeletes();
    EXPECT_FALSE(privacy.confirmation());
    // The reset is not finished when the click returns, so the test lets the event loop run until
    // the fake has counted one call, for at most ten seconds.
    EXPECT_TRUE(
        QTest::qWaitFor([&] { return fixture.indexOpener->index->resetIndexCall.calls == 1; }, 10'000));
}

TEST_F(SettingsViewTest, FullDiskAccessFollowsTheModelAndIsCheckedEachTimeThePaneIsShown) {
    make();
    auto& permissions = pane<PermissionSettings>(SettingsTab::permissions);
    const std::tuple<AppModel::FullDiskAccessStatus, const char*, std::string> cases[] = {
        {AppModel::FullDiskAccessStatus::granted, "Granted", "checkmark.circle.fill"},
        {AppModel::FullDiskAccessStatus::denied, "Not granted", "lock"},
        // The one answer on Linux, which has no such permission.
        {AppModel::FullDiskAccessStatus::unknown, "Left out and listed after each scan", "lock"},
    };
    for (const auto& [status, text, symbol] : cases) {
        model->setFullDiskAccess(status);
        EXPECT_EQ(permissions.statusText()->text(), text);
        // Denied and unknown share the lock symbol, so it is the text that tells those two apart.
        EXPECT_EQ(permissions.statusSymbol()->symbol(), symbol);
    }
    EXPECT_EQ(
        permissions.findChild<WrappedText*>("footer")->text(),
        "Folders this account cannot read are left out of scans and listed in Coverage. Brevanto asks for "
        "no permissions.");
    EXPECT_FALSE(findText<QPushButton>(permissions, "Open Privacy & Security"));
    // Checking again could change nothing here.
    EXPECT_EQ(permissions.checkAgain(), nullptr);
    EXPECT_FALSE(findText<QPushButton>(permissions, "Check Again"));
    EXPECT_TRUE(findText<QLabel>(permissions, "Unreadable folders"));

    // Only the probe's answer changes here, not the model. The last status set was unknown, so
    // "Granted" can appear only if showing the pane asked the probe.
    fixture.probes->setAccess(AppModel::FullDiskAccessStatus::granted);
    view->setCurrentWidget(&permissions);
    view->show();
    EXPECT_TRUE(QTest::qWaitFor([&] { return permissions.statusText()->text() == "Granted"; }, 10'000));

    // Each showing of the tab checks again.
    fixture.probes->setAccess(AppModel::FullDiskAccessStatus::denied);
    // Leaving for the first tab and coming back is a second showing. The probe's answer differs
    // from the text now on display, so an old result cannot pass.
    view->setCurrentIndex(0);
    view->setCurrentWidget(&permissions);
    EXPECT_TRUE(QTest::qWaitFor([&] { return permissions.statusText()->text() == "Not granted"; }, 10'000));
}

TEST_F(SettingsViewTest, UnitsAndHiddenItemsWriteTheModel) {
    make();
    auto& general = pane<GeneralSettings>(SettingsTab::general);
    EXPECT_EQ(general.units()->itemText(0), "Decimal (GB)");
    EXPECT_EQ(general.units()->itemText(1), "Binary (GiB)");
    EXPECT_EQ(general.units()->currentIndex(), 0);
    // A combo box sends `activated` for a choice made by the user, not for a change of index made
    // in code, so the signal is emitted directly to stand for such a choice.
    emit general.units()->activated(1);
    EXPECT_EQ(model->unitStyle(), ByteUnitStyle::binary);
    // The click switches the setting over, so the expected false also shows that hidden items are
    // on to begin with.
    general.showHidden()->click();
    EXPECT_FALSE(model->showHiddenByDefault());
    // The opposite direction: a change made in the model has to move the selection back to the
    // first entry.
    model->setUnitStyle(ByteUnitStyle::decimal);
    EXPECT_EQ(general.units()->currentIndex(), 0);
}

struct PreferencesFileTest : SettingsViewTest {
    TempTree tree;
    // Built from `tree`, so it must stay declared after it. The tests start with no such file in
    // the temporary folder.
    RawPath file{tree.path("config/Brevanto/Brevanto.ini")};

    // The file-backed preferences go in before any model is made, because the model takes its
    // preferences from the fixture when `make()` builds it.
    PreferencesFileTest() { fixture.preferences = std::make_shared<IniPreferences>(file); }
    /// The file as a new run reads it.
    IniPreferences reread() const { return IniPreferences(file); }
    /// A model whose user finished onboarding, chose binary units, an exclusion and a
    /// folder target, and the settings over it.
    void makeWithUserSettings() {
        // The model is made and filled first; `make()` then finds it in place and builds the
        // settings over these values instead of over a fresh model.
        model = fixture.make();
        model->defaults().setValue(AppModel::onboardingCompletedKey, true);
        model->setUnitStyle(ByteUnitStyle::binary);
        model->exclude(RawPath("/home/tester/Videos"));
        model->addFolderTarget(RawPath("/home/tester/Projects"));
        make();
    }
};

TEST_F(PreferencesFileTest, ShowWelcomeAgainWritesFalseAndChangesNothingElse) {
    makeWithUserSettings();
    pane<GeneralSettings>(SettingsTab::general).showWelcome()->click();
    EXPECT_TRUE(model->showOnboarding());
    // Read through a second object over the same file, so the value has to have reached the disk
    // and not just the model's memory.
    EXPECT_EQ(reread().boolean(AppModel::onboardingCompletedKey), false);
    EXPECT_EQ(model->unitStyle(), ByteUnitStyle::binary);
    EXPECT_EQ(model->exclusions().items().size(), 1u);
    EXPECT_EQ(model->folderTargets().size(), 1u);
    EXPECT_EQ(reread().text(AppModel::unitStyleKey), "binary");
}

TEST_F(PreferencesFileTest, ResetPreferencesAsksFirstAndKeepsOnboardingCompleted) {
    makeWithUserSettings();
    auto& general = pane<GeneralSettings>(SettingsTab::general);
    EXPECT_EQ(general.reset()->text(), QString::fromUtf8("Reset Preferences\u2026"));
    general.reset()->click();
    ASSERT_TRUE(general.confirmation());
    EXPECT_EQ(general.confirmation()->text(), "Reset all preferences?");
    EXPECT_EQ(general.confirmation()->informativeText(),
              "Exclusions and the folder list will be cleared. The scan index is kept.");
    general.confirmation()->button(QMessageBox::Cancel)->click();
    flushDeletes();
    // The binary units stand for everything the user set: a cancelled reset must leave them as
    // they were.
    EXPECT_EQ(model->unitStyle(), ByteUnitStyle::binary);

    general.reset()->click();
    ASSERT_TRUE(general.confirmation());
    EXPECT_EQ(general.confirmation()->destructiveButton()->text(), "Reset Preferences");
    general.confirmation()->destructiveButton()->click();
    flushDeletes();
    EXPECT_FALSE(general.confirmation());
    EXPECT_EQ(model->unitStyle(), ByteUnitStyle::decimal);
    EXPECT_TRUE(model->exclusions().items().empty());
    EXPECT_TRUE(model->folderTargets().empty());
    // A single reading serves the three checks below, so they all describe the same state of the
    // file.
    IniPreferences stored = reread();
    // This key survives the reset, so a person who has finished onboarding is still recorded as
    // having done so. The two lists' keys have to be gone altogether, not stored as empty lists.
    EXPECT_EQ(stored.boolean(AppModel::onboardingCompletedKey), true);
    EXPECT_FALSE(stored.contains(AppModel::exclusionsKey));
    EXPECT_FALSE(stored.contains(AppModel::folderTargetsKey));
    // The combo box that was open during the reset has to follow it back to decimal.
    EXPECT_EQ(general.units()->currentIndex(), 0);
}

} // namespace
} // namespace brevanto::test
