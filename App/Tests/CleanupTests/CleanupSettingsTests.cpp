// The settings window's Cleanup tab: the switch writes the preference at once (to the
// file a new process reads), "What can change" in the user's scope and under a test
// fixture root, and the journal folder under "Records".

#include "Cleanup/CleanupSettings.h"
#include "Model/IniPreferences.h"
#include "SheetFixture.h"

#include <QCheckBox>
#include <QLabel>
#include <fstream>
#include <sstream>

namespace brevanto::test {
namespace {

/// The label and value of each row of "What can change".
std::vector<std::pair<QString, QString>> scopeRows(const CleanupSettings& pane) {
    std::vector<std::pair<QString, QString>> rows;
    // The label and the value are told apart by their order among the row's children. A row with
    // fewer than two labels gives empty strings, so it fails the comparison instead of reading
    // past the list.
    for (QWidget* row : pane.scopeRows()) {
        const auto labels = row->findChildren<QLabel*>();
        rows.emplace_back(labels.size() > 0 ? labels[0]->text() : QString(),
                          labels.size() > 1 ? labels[1]->text() : QString());
    }
    return rows;
}

// Reads the file in one go. A file that is missing or cannot be opened gives an empty string, so a
// search in it finds nothing and the check fails.
std::string fileText(const std::string& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

TEST(CleanupSettings, TheSwitchWritesThePreferenceAtOnceForTheNextRun) {
    CleanupHome world;
    ViewTestScope scope;
    const std::string file = world.tree.path("config/Brevanto/Brevanto.ini");
    // Real preferences over a file in the temporary tree, since this test looks at what reaches
    // the disk.
    auto stored = std::make_shared<IniPreferences>(RawPath(file));
    CleanupModel model(stored, *world.work, world.clock, CleanupSetup::forRun({}, RawPath(world.home)));
    CleanupSettings pane(model);
    EXPECT_FALSE(pane.allowMoving()->isChecked()) << "a fresh store is safe mode";
    EXPECT_EQ(pane.allowMoving()->text(), QStringLiteral("Allow moving items to the Trash"));
    EXPECT_EQ(pane.allowMoving()->objectName(), QStringLiteral("settings.cleanupEnabled"));
    EXPECT_TRUE(pane.allowMoving()->isEnabled());

    // No wait follows the click: both the model and the file must have the new value by the time
    // click() returns.
    pane.allowMoving()->click();
    EXPECT_TRUE(model.isEnabled());
    EXPECT_FALSE(model.scope().isSafeMode) << "the next plan and job";
    // On disk already, as the next start reads it.
    EXPECT_NE(fileText(file).find("CleanupAllowMovingToTrash=true"), std::string::npos) << fileText(file);
    // A separate preferences object and model over the same path play the part of the next start;
    // nothing but the path is handed from one to the other.
    CleanupModel next(std::make_shared<IniPreferences>(RawPath(file)), *world.work, world.clock,
                      CleanupSetup::forRun({}, RawPath(world.home)));
    EXPECT_TRUE(next.isEnabled());
    EXPECT_TRUE(CleanupSettings(next).allowMoving()->isChecked());

    pane.allowMoving()->click();
    EXPECT_FALSE(model.isEnabled());
    EXPECT_NE(fileText(file).find("CleanupAllowMovingToTrash=false"), std::string::npos);
    // The model's own changes show too.
    model.setEnabled(true);
    // The other direction: the box follows a change made in the model, without a click.
    EXPECT_TRUE(pane.allowMoving()->isChecked());
}

TEST(CleanupSettings, WhatCanChangeIsTheUsersScopeOrTheFixtureAloneAndTheRecordsAreTheJournal) {
    SheetFixture world;
    const std::string journal = world.tree.makeDirectory("journal");
    // Set before make(), which reads the launch keys; the last row below then has to name this
    // folder.
    world.arguments = {"-BrevantoCleanupJournalPath", journal};
    CleanupSettings pane(world.make());
    // The list is compared as a whole, so a row that is added, lost or moved fails as well as a
    // changed text.
    EXPECT_EQ(
        scopeRows(pane),
        (std::vector<std::pair<QString, QString>>{
            {"Your home folder", "Except protected folders, credentials and libraries"},
            {"App data", "App caches, settings, support files and logs in ~/.cache, ~/.config and ~/.local"},
            {"Applications",
             "Whole applications installed in your home folder; never those of a package manager"},
            {"Other disks and system folders", "Never"},
            {"Permanent deletion", "Never; the Trash is never emptied"},
            {"Records", QString::fromStdString(journal)},
        }));
    // Lets a person mark the journal's path and copy it.
    EXPECT_TRUE(pane.records()->textInteractionFlags().testFlag(Qt::TextSelectableByMouse));

    // A second world, because the launch keys count when the model is made and the first model is
    // already in use.
    SheetFixture fixture;
    const std::string root = fixture.tree.makeDirectory("BrevantoFixtures/root");
    fixture.arguments = {"-BrevantoCleanupFixtureRoot", root};
    CleanupSettings fixed(fixture.make());
    // The fixture row takes the place of the four rows about the home folder, app data,
    // applications and other disks. Deletion and records stay, the latter with the fixture's usual
    // journal folder since no journal key is given.
    EXPECT_EQ(scopeRows(fixed), (std::vector<std::pair<QString, QString>>{
                                    {"Test fixture only", QString::fromStdString(root)},
                                    {"Permanent deletion", "Never; the Trash is never emptied"},
                                    {"Records", QString::fromStdString(fixture.journalFolder())},
                                }));
    EXPECT_TRUE(fixed.allowMoving()->isEnabled()) << "also with a fixture root";
}

} // namespace
} // namespace brevanto::test
