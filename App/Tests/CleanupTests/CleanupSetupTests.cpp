// Where a run's cleanups may change anything: the launch keys of the fixtures and the
// journal, the scope, and Brevanto's own records, which no plan may take in.

#include "Cleanup/CleanupSetup.h"
#include "CleanupHome.h"

#include <unistd.h>

namespace brevanto::test {
namespace {

// Checks how launch keys and a home folder become a CleanupSetup: its scope, its Trash locator,
// its journal folder and the list of Brevanto's own records. Most tests build the setup directly
// with setupOf(), and those that depend on the data folder set XDG_DATA_HOME first through a
// ScopedEnvironment kept for the rest of the test. The last one goes through a real review, to see
// that the same list reaches the planner and comes back as refusals with the reason below.
const std::string ownRecords = "It holds Brevanto's own records.";

// Passing std::nullopt as the home gives a run for which no home folder is known.
CleanupSetup setupOf(std::vector<std::string> arguments, std::optional<RawPath> home) {
    return CleanupSetup::forRun(LaunchKeys::fromArguments(arguments), std::move(home));
}

// Compares whole paths. A listed folder does not answer for the files in it, so a test has to ask
// for the exact path it expects.
bool holds(const std::vector<RawPath>& paths, const std::string& path) {
    return std::find(paths.begin(), paths.end(), RawPath(path)) != paths.end();
}

TEST(CleanupSetup, AFixtureRootReplacesTheUsersScopeAndItsTrashCountsOnlyWithIt) {
    const RawPath home("/home/tester");
    CleanupSetup fixture = setupOf({"-BrevantoCleanupFixtureRoot", "/tmp/x/BrevantoFixtures/root",
                                    "-BrevantoCleanupTrashPath", "/tmp/x/trash"},
                                   home);
    EXPECT_EQ(fixture.fixtureRoot, RawPath("/tmp/x/BrevantoFixtures/root"));
    EXPECT_EQ(fixture.fixtureTrash, RawPath("/tmp/x/trash"));
    // The closing true is safe mode: a new setup is not enabled until isEnabled is set, as the
    // next step does.
    EXPECT_EQ(fixture.scope(), (MutationScope{{AuthorizedRoot{RawPath("/tmp/x/BrevantoFixtures/root"),
                                                              AuthorizedRoot::Kind::fixture}},
                                              true}));
    fixture.isEnabled = true;
    EXPECT_FALSE(fixture.scope().isSafeMode);
    // The locator comes back by its base type, so the cast is what shows which kind was chosen; a
    // null result means the other one.
    auto trash = std::dynamic_pointer_cast<const FixedTrashLocator>(fixture.trash());
    ASSERT_TRUE(trash);
    EXPECT_EQ(trash->folder(), RawPath("/tmp/x/trash"));

    // The same Trash key without a fixture root is dropped: the user's own files go to the
    // system's Trash and not to a folder named at launch.
    CleanupSetup user = setupOf({"-BrevantoCleanupTrashPath", "/tmp/x/trash"}, home);
    EXPECT_FALSE(user.fixtureRoot);
    EXPECT_FALSE(user.fixtureTrash);
    EXPECT_EQ(user.scope(), MutationScope::user(home, true));
    EXPECT_TRUE(std::dynamic_pointer_cast<const SystemTrashLocator>(user.trash()));
}

TEST(CleanupSetup, WithoutAHomeNothingIsInScope) {
    test::TempTree tree;
    ScopedEnvironment data("XDG_DATA_HOME", tree.path("data"));
    CleanupSetup setup = setupOf({}, std::nullopt);
    // Enabled on purpose, so that the empty scope below comes from the missing home and not from
    // safe mode.
    setup.isEnabled = true;
    EXPECT_TRUE(setup.scope().roots.empty());
    // The file asked about lies in the data folder, which is known here, and still no Trash folder
    // is given for it.
    EXPECT_FALSE(setup.trash()->trashFolder(RawPath(tree.path("data/file"))));
    // The journal still lives in the data folder, where the history finds earlier jobs.
    EXPECT_EQ(setup.journal.directory, RawPath(tree.path("data/Brevanto/Cleanup")));
}

TEST(CleanupSetup, TheJournalIsTheLaunchKeysFolderElseTheUsersStandardOne) {
    test::TempTree tree;
    ScopedEnvironment data("XDG_DATA_HOME", tree.path("data"));
    // The launch key wins although XDG_DATA_HOME is set too.
    EXPECT_EQ(setupOf({"-BrevantoCleanupJournalPath", "/tmp/j"}, RawPath(tree.root())).journal.directory,
              RawPath("/tmp/j"));
    CleanupSetup standard = setupOf({}, RawPath(tree.root()));
    EXPECT_EQ(standard.journal.directory, RawPath(tree.path("data/Brevanto/Cleanup")));
    EXPECT_EQ(standard.journal.minimumFreeBytes, 20'000'000);
}

TEST(CleanupSetup, OwnRecordsAreTheJournalTheDataFolderAndANamedIndexWithEverythingBesideIt) {
    test::TempTree tree;
    tree.makeDirectory("elsewhere/data");
    // The data folder is reached through a link, so the records have two paths. Both must be
    // listed, or a plan that takes the other path could move them.
    tree.makeSymlink("home/linked-data", tree.path("elsewhere/data"));
    ScopedEnvironment data("XDG_DATA_HOME", tree.path("home/linked-data"));
    CleanupSetup setup = setupOf({"-BrevantoIndexPath", tree.path("home/db/index.sqlite"),
                                  "-BrevantoCleanupJournalPath", tree.path("home/jobs")},
                                 RawPath(tree.path("home")));
    // None of the listed databases exist in this tree, so the list has to be made from names. That
    // way a side file such as index.sqlite-wal is covered even if it appears later.
    const std::vector<RawPath> own = setup.ownData();
    for (const char* path :
         {"home/jobs", "home/linked-data/Brevanto", "elsewhere/data/Brevanto", "home/db/index.sqlite",
          "home/db/index.sqlite-wal", "home/db/index.sqlite-shm", "home/db/index.sqlite-journal",
          "home/db/index.sqlite.lock", "home/db/history.sqlite", "home/db/history.sqlite-wal",
          "home/db/history.sqlite-shm", "home/db/history.sqlite-journal"})
        EXPECT_TRUE(holds(own, tree.path(path))) << path;
    // The index's folder itself stays the user's.
    EXPECT_FALSE(holds(own, tree.path("home/db")));
    // The planner gets its rules from policy(), so the list must arrive there unchanged.
    EXPECT_EQ(setup.policy().ownData(), own);
}

TEST(CleanupSetup, APlanTakesInNoneOfBrevantosOwnRecordsWhereverTheyAre) {
    CleanupHome world;
    world.arguments = {"-BrevantoIndexPath", world.homePath("db/index.sqlite")};
    for (const char* name :
         {"index.sqlite", "index.sqlite-wal", "index.sqlite-shm", "history.sqlite", "notes.txt"})
        world.file(std::string("db/") + name);
    // A data folder the protection table does not know by name.
    ScopedEnvironment data("XDG_DATA_HOME", world.homePath("xdg"));
    const std::string ownIndex = world.file("xdg/Brevanto/Index/index.sqlite-wal");
    // Made after the index key and XDG_DATA_HOME are set, since both decide what counts as
    // Brevanto's own.
    world.make();

    const CleanupSession& session =
        world.reviewed({world.homePath("db/index.sqlite-wal"), world.homePath("db/history.sqlite"),
                        world.homePath("db/index.sqlite"), world.homePath("db/notes.txt"), ownIndex});
    // Of five paths one is left: notes.txt lies beside the index but is not a record, so sharing
    // the folder is not enough to be refused.
    ASSERT_EQ(session.plan.items.size(), 1u);
    EXPECT_EQ(session.plan.items[0].path(), RawPath(world.homePath("db/notes.txt")));
    ASSERT_EQ(session.plan.blocked.size(), 4u);
    for (const BlockedItem& blocked : session.plan.blocked)
        EXPECT_EQ(blocked.reason, ownRecords) << blocked.path.displayString();
}

} // namespace
} // namespace brevanto::test
