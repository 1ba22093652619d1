// The node context menu: which entries a list of nodes gets and which are enabled, and
// what choosing them does to the explorer and the application model.

#include "Explorer/NodeContextMenu.h"
#include "ExplorerViewFixture.h"

#include <QMenu>

namespace brevanto::test {
namespace {

using Action = NodeContextMenu::Action;
using State = NodeContextMenu::State;

// Checks the node context menu first as plain data and then through its effects. A table of cases
// pairs nodes and a state with the full list of entries expected, and one test walks it without
// any explorer. The fixture tests open a scan on a fake index, build a real `QMenu` or perform an
// action, and read the outcome from the explorer, the fake desktop and the recorded `staged` and
// `reviewed` sets. The scan has to be opened before an action is performed, and effects that
// arrive later are settled for before they are checked.
struct Expected {
    Action action;
    bool enabled;
};

struct MenuCase {
    const char* what;
    std::vector<FileNode> nodes;
    State state;
    // The complete list in menu order, compared index by index, so an extra or misplaced entry
    // fails too.
    std::vector<Expected> entries;
    // Compared with the text of the first entry, so set it only for a case that begins with Open.
    // Null skips the check.
    const char* openText = nullptr;
};

// The nodes of the cases all belong to scan 1 and differ in kind, flags and parent, which is what
// the expected entries vary with.
const FileNode folder = makeNode(1, 2, 1, "a", NodeKind::directory, 10);
const FileNode file = makeNode(1, 3, 1, "f.txt", NodeKind::file, 10);
const FileNode unreadable = makeNode(1, 4, 1, "locked", NodeKind::directory, 0, NodeFlags::unreadable);
const FileNode dataless = makeNode(1, 5, 1, "cloud.pdf", NodeKind::file, 0, NodeFlags::dataless);
const FileNode mount = makeNode(1, 6, 1, "mnt", NodeKind::directory, 0, NodeFlags::mountPointSkipped);
// The missing parent is what makes this node a root. With it among the nodes, exclude, add and
// Trash are expected to be disabled.
const FileNode root = makeNode(1, 1, std::nullopt, "/data", NodeKind::directory, 100);
const FileNode link = makeNode(1, 7, 1, "latest", NodeKind::symlink, 0);

/// The entries of a case: those for a single node, then reveal and copy (enabled with
/// any node), exclude (`excludes`: folders only), add (`adds`) and move to the Trash
/// (`trash`).
std::vector<Expected> entriesOf(std::vector<Expected> single, bool any, bool excludes, bool adds,
                                bool trash) {
    // `single` is a copy, so the caller's list is left alone and can serve several cases. Two
    // entries for one file become seven here, and an empty list becomes the five that every menu
    // has.
    single.insert(single.end(), {{Action::reveal, any},
                                 {Action::copyPath, any},
                                 {Action::exclude, excludes},
                                 {Action::addToCleanup, adds},
                                 {Action::moveToTrash, trash}});
    return single;
}

// The flags passed to `entriesOf` spell out the rules. Exclude needs folders only, so a folder
// together with a file disables it; one root disables exclude, add and Trash for the whole list; a
// plan being made disables Trash but still lets items be added.
std::vector<MenuCase> cases() {
    // The default state is plain browsing. The states below set one field each and keep the
    // defaults for the rest.
    State browsing{};
    State searching{.searching = true};
    State planning{.planning = true};
    // A folder, a link or a special file has nothing to preview: only a file offers it.
    std::vector<Expected> opens{{Action::open, true}};
    std::vector<Expected> previews{{Action::open, true}, {Action::quickLook, true}};
    // Search results and All Files list items away from their folder, so a single file there also
    // gets the entry that leads to it.
    std::vector<Expected> found{
        {Action::open, true}, {Action::quickLook, true}, {Action::showInEnclosingFolder, true}};
    // An entry that applies to the kind of node but cannot work now stays in the list disabled:
    // Open for an unreadable folder or a skipped mount point, Quick Look for a dataless file.
    // Entries for a single node are left out altogether when there are several.
    return {
        {"nothing", {}, browsing, entriesOf({}, false, false, false, false)},
        {"one folder", {folder}, browsing, entriesOf(opens, true, true, true, true), "Open"},
        {"one file", {file}, browsing, entriesOf(previews, true, false, true, true), "Open with Default App"},
        {"one link", {link}, browsing, entriesOf(opens, true, false, true, true), "Open with Default App"},
        {"one file found by a search",
         {file},
         searching,
         entriesOf(found, true, false, true, true),
         "Open with Default App"},
        {"one file in All Files",
         {file},
         State{.mode = ExplorerModel::Mode::largestFiles},
         entriesOf(found, true, false, true, true)},
        {"one unreadable folder",
         {unreadable},
         browsing,
         entriesOf({{Action::open, false}}, true, true, true, true)},
        {"a dataless file",
         {dataless},
         browsing,
         entriesOf({{Action::open, true}, {Action::quickLook, false}}, true, false, true, true),
         "Open with Default App"},
        {"a skipped mount point",
         {mount},
         browsing,
         entriesOf({{Action::open, false}}, true, true, true, true)},
        {"two folders", {folder, unreadable}, browsing, entriesOf({}, true, true, true, true)},
        {"the root alone while searching", {root}, searching, entriesOf(opens, true, false, false, false)},
        {"a root among several nodes",
         {folder, root, file},
         searching,
         entriesOf({}, true, false, false, false)},
        {"a plan being made", {folder, file}, planning, entriesOf({}, true, false, true, false)},
    };
}

TEST(NodeContextMenuRules, EntriesAndTheirEnablingFollowTheNodesAndTheState) {
    for (const MenuCase& c : cases()) {
        SCOPED_TRACE(c.what);
        std::vector<NodeContextMenu::Entry> entries = NodeContextMenu::entries(c.nodes, c.state);
        // Equal sizes are required before the loop, which indexes both lists with the same `i`.
        ASSERT_EQ(entries.size(), c.entries.size());
        for (size_t i = 0; i < entries.size(); ++i) {
            EXPECT_EQ(entries[i].action, c.entries[i].action) << i;
            EXPECT_EQ(entries[i].enabled, c.entries[i].enabled) << i;
        }
        if (c.openText) {
            EXPECT_EQ(entries.front().text, QString::fromUtf8(c.openText));
        }
    }
}

// Adds nothing to the fixture; it gives the action tests a suite name of their own.
class NodeContextMenuActions : public FakeIndexViews {};

TEST_F(NodeContextMenuActions, TheMenuHasItsTextsADividerAndFollowsThePlanningFlag) {
    openScan();
    QWidget host;
    // Declared after `host`, so the menu is destroyed first. A child still alive when its parent
    // goes would be deleted by both owners.
    std::unique_ptr<QMenu> menu(NodeContextMenu::make(*app, *explorer, {nodeOf(3)}, &host));
    QStringList texts;
    for (QAction* action : menu->actions())
        texts.push_back(action->isSeparator() ? QStringLiteral("—") : action->text());
    // A single file while browsing has seven entries, and the divider, written as a dash, makes
    // eight. Comparing the whole list also fixes where the divider stands.
    EXPECT_EQ(texts,
              (QStringList{"Open with Default App", "Preview", "Show in File Manager", "Copy Path", "—",
                           "Exclude from Future Scans", "Add to Cleanup List", "Move to Trash\u2026"}));
    EXPECT_TRUE(menu->actions().last()->isEnabled());

    // The flag is changed between two menus, and the second one shows it. Its last entry is Trash,
    // now disabled, and the one before it is the cleanup list, still enabled.
    cleanup->setPlanning(true);
    std::unique_ptr<QMenu> planning(NodeContextMenu::make(*app, *explorer, {nodeOf(3)}, &host));
    EXPECT_FALSE(planning->actions().last()->isEnabled());
    EXPECT_TRUE(planning->actions()[planning->actions().size() - 2]->isEnabled());
}

TEST_F(NodeContextMenuActions, TheCleanupActionsMakeTheMenusNodesTheSelectionFirst) {
    openScan();
    // Starts from a node that is not in the menu, so the checks below can tell a replaced
    // selection from an extended one.
    explorer->setSelection({2});
    NodeContextMenu::perform(Action::moveToTrash, *explorer, {nodeOf(3), nodeOf(4)});
    EXPECT_EQ(explorer->selection(), (std::set<int64_t>{3, 4}));
    // Choosing Trash hands one set of ids to be reviewed, not one request for each node.
    ASSERT_EQ(reviewed.size(), 1u);
    EXPECT_EQ(reviewed[0], (std::set<int64_t>{3, 4}));

    NodeContextMenu::perform(Action::addToCleanup, *explorer, {nodeOf(2)});
    ASSERT_EQ(staged.size(), 1u);
    // Only node 2 is staged: the selection of 3 and 4 left by the first action was replaced, not
    // joined.
    EXPECT_EQ(staged[0], (std::set<int64_t>{2}));
}

TEST_F(NodeContextMenuActions, QuickLookPreviewsTheClickedNodeAndEnclosingFolderSelectsTheResult) {
    openScan();
    explorer->setSelection({2});
    NodeContextMenu::perform(Action::quickLook, *explorer, {nodeOf(3)});
    EXPECT_EQ(explorer->selection(), (std::set<int64_t>{3}));
    // The selection has changed by the time `perform` returns, but the preview's URL arrives later
    // and has to be waited for.
    settleUntil([&] { return explorer->quickLookURL().has_value(); });
    EXPECT_EQ(rawPathOfFileURL(*explorer->quickLookURL()), RawPath("/data/big.iso"));

    loadAfter(*explorer, [&] {
        explorer->setSearchText(QStringLiteral("deep"));
        clock->advance(0.2);
    });
    // The search must have found node 8 alone, or the steps below would not start from a search
    // result.
    ASSERT_EQ(rowIDs(), (std::vector<int64_t>{8}));
    loadAfter(*explorer,
              [&] { NodeContextMenu::perform(Action::showInEnclosingFolder, *explorer, {nodeOf(8)}); });
    // Node 8 lies in folder 5. Showing it there ends the search, selects it and leaves a step
    // back.
    EXPECT_EQ(explorer->trail().back().id, 5);
    EXPECT_EQ(explorer->selection(), (std::set<int64_t>{8}));
    EXPECT_TRUE(explorer->canGoBack());
    EXPECT_FALSE(explorer->isSearching());
}

TEST_F(NodeContextMenuActions, RevealAndCopyActOnEveryNodeAndExcludeOnEveryFolder) {
    openScan();
    std::vector<RawPath> excluded;
    explorer->setOnExclude([&](const RawPath& path) { excluded.push_back(path); });
    // The file comes before the folder on purpose: the copied paths must keep this order, one to a
    // line.
    std::vector<FileNode> nodes{nodeOf(3), nodeOf(2)};
    NodeContextMenu::perform(Action::reveal, *explorer, nodes);
    NodeContextMenu::perform(Action::copyPath, *explorer, nodes);
    NodeContextMenu::perform(Action::exclude, *explorer, nodes);
    // The three actions finish at their own pace, so the wait covers the effects of all of them
    // before the first is checked.
    settleUntil(
        [&] { return excluded.size() == 1 && !desktop->clipboard.empty() && !desktop->reveals.empty(); });
    ASSERT_EQ(desktop->reveals.size(), 1u);
    // Both nodes go to the file manager in one call.
    EXPECT_EQ(desktop->reveals[0].size(), 2);
    ASSERT_EQ(desktop->clipboard.size(), 1u);
    EXPECT_EQ(desktop->clipboard[0], QStringLiteral("/data/big.iso\n/data/a"));
    // Two nodes were passed but only the folder is excluded; the file is passed over without
    // stopping the action.
    EXPECT_EQ(excluded, (std::vector<RawPath>{RawPath("/data/a")}));
}

TEST_F(NodeContextMenuActions, AMenuOnAnEarlierScansNodeDoesNothingOnceAnotherScanIsShownAndSaysSo) {
    // Scan 2 has the same identifiers for other items: its node 3 is "wrong.iso".
    for (FileNode node : smallScan()) {
        // `node` is a copy, so the nodes of scan 1 stay as they are and the index ends up holding
        // both scans under the same ids.
        node.scanID = 2;
        if (node.id == 3)
            node = makeNode(2, 3, 1, "wrong.iso", NodeKind::file, 300);
        index->nodes.push_back(node);
    }
    openScan();
    // Taken while scan 1 is on screen, as an open menu would hold it. Once scan 2 is shown, its id
    // 3 also names another file, and only `scanID` tells the two apart.
    FileNode shown = nodeOf(3);
    ASSERT_EQ(shown.scanID, 1);
    explorer->setOnExclude([&](const RawPath&) { ADD_FAILURE() << "nothing is excluded"; });
    // A background rescan attaches scan 2 while the menu stays open.
    await(explorer->open(storage, 2, app->metric()));
    settle();
    // Goes through all eight actions, because each of them could otherwise act on the wrong item
    // by its id.
    for (Action action : {Action::open, Action::quickLook, Action::showInEnclosingFolder, Action::reveal,
                          Action::copyPath, Action::exclude, Action::addToCleanup, Action::moveToTrash}) {
        SCOPED_TRACE(static_cast<int>(action));
        // Clears the message of the round before, so that each action has to raise it again to
        // pass.
        explorer->dismissMessage();
        std::set<int64_t> selected = explorer->selection();
        NodeContextMenu::perform(action, *explorer, {shown});
        // Gives a wrongly started action the time to show its effect before the checks that
        // nothing happened.
        settle();
        EXPECT_EQ(explorer->message(), ExplorerModel::staleSelectionMessage);
        EXPECT_EQ(explorer->selection(), selected);
        EXPECT_FALSE(explorer->quickLookURL().has_value()) << "wrong.iso is not previewed";
        EXPECT_EQ(explorer->trail().back().id, 1);
    }
    // These records gather over the whole loop, so one check after it covers all eight actions.
    EXPECT_TRUE(staged.empty());
    EXPECT_TRUE(reviewed.empty());
    EXPECT_TRUE(desktop->reveals.empty());
    EXPECT_TRUE(desktop->opened.empty());
    EXPECT_TRUE(desktop->clipboard.empty());

    // Its own nodes it acts on.
    NodeContextMenu::perform(Action::quickLook, *explorer, {nodeOf(3, 2)});
    settleUntil([&] { return explorer->quickLookURL().has_value(); });
    EXPECT_EQ(rawPathOfFileURL(*explorer->quickLookURL()), RawPath("/data/wrong.iso"));
}

} // namespace
} // namespace brevanto::test
