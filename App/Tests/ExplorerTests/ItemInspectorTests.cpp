// The item inspector: its rules (kinds, shares, titles, sums), its three presentations
// and their actions, and the details it loads for one item, shown only while they are
// the current item's under the present settings.

#include "Design/EmptyState.h"
#include "Design/RowButton.h"
#include "Design/StyledButton.h"
#include "Design/WrappedText.h"
#include "Explorer/ExplorerFormatting.h"
#include "Explorer/ItemInspector.h"
#include "Explorer/SelectableText.h"
#include "ExplorerViewFixture.h"
#include "StorageDomain/FileTypeGroup.h"
#include "StorageIndex/KindLabel.h"

#include <QTest>
#include <limits>

namespace brevanto::test {
namespace {

using Presentation = ItemInspector::Presentation;

/// What a test reads of the panel on screen.
struct Panel {
    // Each lookup below searches the inspector's present widgets, so one Panel stays usable after
    // the inspector rebuilds them.
    ItemInspector& inspector;

    // Finds a child by type and object name, or gives null.
    template <class T>
    T* named(const char* name) const {
        return inspector.widget()->findChild<T*>(QString::fromUtf8(name));
    }
    // An absent text and an empty one both read as an empty string.
    QString text(const char* name) const {
        auto* found = named<WrappedText>(name);
        return found ? found->text() : QString();
    }
    // Unlike `text`, this tells a missing path line from an empty one, which the tests for the
    // left-out line need.
    std::optional<QString> path() const {
        auto* found = named<SelectableText>("path");
        return found ? std::optional<QString>(found->text()) : std::nullopt;
    }
    // Goes by the exact title and gives null if there is no such button, which is how tests check
    // that an action isn't offered.
    StyledButton* button(const QString& title) const {
        for (auto* button : inspector.widget()->findChildren<StyledButton*>())
            if (button->text() == title)
                return button;
        return nullptr;
    }
    // Node IDs of the "largest" rows, in the order the widget tree holds them.
    std::vector<int64_t> largest() const {
        std::vector<int64_t> ids;
        for (auto* row : inspector.widget()->findChildren<RowButton*>(QStringLiteral("largest")))
            ids.push_back(row->property("nodeID").toLongLong());
        return ids;
    }
};

TEST(ItemInspectorRules, SymbolsAndKindsGoByKindAndTypeGroup) {
    struct Case {
        NodeKind kind;
        const char* name;
        const char* symbol;
        const char* text;
    };
    // The .app ending is matched by case: "Mail.app" is an app, "Mail.APP" a plain folder. Files
    // go by their type group, and one without a group falls back to its extension in capitals, or
    // to "File" if it has none.
    for (Case c :
         {Case{NodeKind::directory, "Mail.app", "app", "App"},
          Case{NodeKind::directory, "Mail.APP", "folder.fill", "Folder"},
          Case{NodeKind::symlink, "latest", "arrow.turn.up.right", "Link"},
          Case{NodeKind::other, "fifo", "questionmark.square.dashed", "Other"},
          Case{NodeKind::file, "a.mov", "film", "Video"}, Case{NodeKind::file, "a.flac", "waveform", "Audio"},
          Case{NodeKind::file, "a.png", "photo", "Images"},
          Case{NodeKind::file, "a.pdf", "doc.text", "Documents"},
          Case{NodeKind::file, "a.zip", "archivebox", "Archives"},
          Case{NodeKind::file, "a.iso", "opticaldiscdrive", "Disk images & installers"},
          Case{NodeKind::file, "a.cpp", "chevron.left.forwardslash.chevron.right", "Code & developer"},
          // A file of no known type is named as the Kind column names it.
          Case{NodeKind::file, "Makefile", "doc", "File"},
          Case{NodeKind::file, "db.sqlite-wal", "doc", "SQLITE-WAL"}}) {
        FileNode node = makeNode(1, 2, 1, c.name, c.kind, 1);
        EXPECT_EQ(ItemInspector::symbol(node), c.symbol) << c.name;
        EXPECT_EQ(ItemInspector::kind(node), QString::fromUtf8(c.text)) << c.name;
        // Only files outside the known groups, and nodes that are neither file, folder nor link,
        // have to agree with the index's own label; a .mov reads "Video" here.
        bool untyped =
            node.kind == NodeKind::file && fileTypeGroupOf(node.displayName) == FileTypeGroup::other;
        if (untyped || node.kind == NodeKind::other) {
            EXPECT_EQ(ItemInspector::kind(node).toStdString(), indexedKind(node)) << c.name;
        }
    }
}

TEST(ItemInspectorRules, SharesReadAsTheLocalePercentages) {
    struct Case {
        int64_t part;
        int64_t total;
        const char* text;
    };
    // A share that is not zero but tiny reads "< 0.1%", so it can't be taken for nothing, while a
    // true zero is "0.0%". Small shares keep one decimal (53 of 1,000 is 5.3%), larger ones none
    // (420 of 1,000 is 42%), and a part bigger than the total isn't held at 100%.
    for (Case c : {Case{1, 1'000'000'000, "< 0.1%"}, Case{0, 1'000, "0.0%"}, Case{53, 1'000, "5.3%"},
                   Case{50, 1'000, "5.0%"}, Case{420, 1'000, "42%"}, Case{1'500, 1'000, "150%"}})
        EXPECT_EQ(ItemInspector::percent(c.part, c.total, "en_US"), QString::fromUtf8(c.text)) << c.part;
    // German puts a comma in the number and a no-break space before the sign.
    EXPECT_EQ(ItemInspector::percent(53, 1'000, "de_DE"), QStringLiteral("5,3\u00A0%"));
}

TEST(ItemInspectorRules, TheOnlyRootIsTitledByTheTargetAndSumsStopAtTheLimit) {
    FileNode root = makeNode(1, 1, std::nullopt, "/home/me/Projects", NodeKind::directory, 10);
    FileNode child = makeNode(1, 2, 1, "src", NodeKind::directory, 5);
    FileNode other = makeNode(1, 3, std::nullopt, "/srv", NodeKind::directory, 5);
    Volume volume;
    volume.name = "Data Disk";
    // The folder's last byte is not valid UTF-8, so the title spells it out as a backslash, x, F
    // and F.
    auto folder = ScanTarget::folder(RawPath("/home/me/Proj\xFF"));
    EXPECT_EQ(ItemInspector::title(root, {root}, folder), QStringLiteral("Proj\\xFF"));
    EXPECT_EQ(ItemInspector::title(root, {root}, ScanTarget::volume(volume)), QStringLiteral("Data Disk"));
    // Without a target, the root keeps its own stored name.
    EXPECT_EQ(ItemInspector::title(root, {root}, std::nullopt), QStringLiteral("/home/me/Projects"));
    // With two roots the target no longer stands for this one, so each goes by its own name; a
    // child does so in any case.
    EXPECT_EQ(ItemInspector::title(root, {root, other}, folder), QStringLiteral("/home/me/Projects"));
    EXPECT_EQ(ItemInspector::title(child, {root}, folder), QStringLiteral("src"));

    int64_t most = std::numeric_limits<int64_t>::max();
    FileNode huge = makeNode(1, 4, 1, "huge", NodeKind::file, most - 1);
    // The first size is one below the 64-bit maximum, so adding the next would overflow. The sum
    // stops at the maximum instead of wrapping to a negative number.
    EXPECT_EQ(ItemInspector::total(std::vector<FileNode>{huge, child, huge}, SizeMetric::allocated), most);
    // The scale is at least 1, for sizes of zero and for an empty list alike, so it can be used as
    // a divisor.
    EXPECT_EQ(ItemInspector::barScale({makeNode(1, 5, 1, "zero", NodeKind::file, 0)}, SizeMetric::allocated),
              1);
    EXPECT_EQ(ItemInspector::barScale({}, SizeMetric::allocated), 1);
}

class ItemInspectorTest : public RealIndexViews {
protected:
    // `tree` is a member, so it is complete before this body runs and its scan can be opened here.
    ItemInspectorTest() { openScan(tree.scan); }

    // Gives the panel its real width and lets pending events run. The details may still be loading
    // afterwards, so tests that read them wait for `currentDetails` too.
    void show(ItemInspector& inspector) {
        inspector.resize(ItemInspector::panelWidth, 700);
        inspector.show();
        settle();
    }

    ListingTree tree;
};

TEST(ItemInspectorRules, AnIncompleteNodeOfAStoppedScanNamesTheStop) {
    // Sets just what the wording depends on: the kind, the number of descendants and the
    // incomplete flag.
    auto node = [](NodeKind kind, int64_t descendants, bool incomplete) {
        FileNode made;
        made.kind = kind;
        made.measurement.descendantCount = descendants;
        if (incomplete)
            made.flags = NodeFlags::incomplete;
        return made;
    };
    struct Case {
        FileNode node;
        bool stopped;
        bool notMeasured;
        const char* text;
    };
    // Two facts decide the text. If the scan wasn't stopped, an incomplete folder couldn't be
    // read, whatever its count. If it was stopped, 12 descendants mean it was partly measured, and
    // none means the scan never got to it; only that last case counts as not measured.
    const Case cases[] = {
        {node(NodeKind::directory, 12, true), false, false, "Part of it couldn't be read"},
        {node(NodeKind::directory, 0, true), false, false, "Part of it couldn't be read"},
        {node(NodeKind::directory, 12, true), true, false,
         "The scan was stopped before all of it was measured."},
        {node(NodeKind::directory, 0, true), true, true,
         "The scan was stopped before it reached this folder."},
        // Finished before the stop: nothing to say.
        {node(NodeKind::directory, 0, false), true, false, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text ? c.text : "complete");
        EXPECT_EQ(ExplorerFormatting::notMeasured(c.node, c.stopped), c.notMeasured);
        // The size column must agree: it reads "Not measured" in just the cases where
        // `notMeasured` holds, and a size otherwise.
        EXPECT_EQ(ExplorerFormatting::size(c.node, SizeMetric::allocated, ByteUnitStyle::decimal,
                                           c.stopped) == QStringLiteral("Not measured"),
                  c.notMeasured);
        // A complete folder has no such text to compare.
        if (c.text) {
            EXPECT_EQ(ItemInspector::incompleteText(c.node, c.stopped), QString::fromUtf8(c.text));
        }
    }
}

TEST_F(ItemInspectorTest, NothingOpenAndNothingSelectedSaysSo) {
    // Drops the scan the fixture opened, so there is neither a selection nor a current folder to
    // fall back on.
    explorer->clear();
    ItemInspector inspector(*app);
    show(inspector);
    EXPECT_EQ(inspector.presentation(), Presentation::nothing);
    auto* empty = inspector.widget()->findChild<EmptyState*>();
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(empty->titleText()->text(), QStringLiteral("Nothing selected"));
    EXPECT_EQ(empty->messageText()->text(), QStringLiteral("Select an item to see its details."));
    EXPECT_EQ(inspector.width(), 280);
    EXPECT_EQ(inspector.objectName(), QStringLiteral("explorer.inspector"));
}

TEST_F(ItemInspectorTest, TheCurrentFolderShowsItsLargestChildrenAndAChildPressedIsSelectedThere) {
    // Navigation ends before the inspector is made. With nothing selected, the panel then shows
    // the folder the explorer is in.
    await(explorer->navigate(tree.backups, true, std::nullopt, 1000));
    ItemInspector inspector(*app);
    show(inspector);
    Panel panel{inspector};
    ASSERT_EQ(inspector.presentation(), Presentation::single);
    EXPECT_EQ(panel.text("title"), QStringLiteral("Backups"));
    EXPECT_EQ(panel.text("size"), QStringLiteral("53.0 MB"));
    // 53 MB of a scan of 1,000 MB is 5.3%.
    EXPECT_EQ(panel.text("share"), QStringLiteral("5.3% of this scan"));
    // The explorer is already in this folder, so there is nothing to focus on. A folder has no
    // preview either, and the current folder isn't offered for cleanup.
    EXPECT_FALSE(panel.button("Preview")->isEnabled());
    EXPECT_FALSE(panel.button("Focus")->isEnabled());
    EXPECT_EQ(panel.button("Add to Cleanup"), nullptr);
    // Title, size and share come from the node at hand; the path and the largest children have to
    // be loaded. The settling after it lets the panel show them.
    settleUntil([&] { return inspector.currentDetails(); });
    settle();
    EXPECT_EQ(panel.path(), QStringLiteral("/scan/Backups"));
    ASSERT_EQ(panel.largest().size(), 3u);
    EXPECT_EQ(panel.largest()[0], tree.backups + 1); // 2024.tar

    auto rows = inspector.widget()->findChildren<RowButton*>(QStringLiteral("largest"));
    EXPECT_EQ(rows[1]->toolTip(), QStringLiteral("Show 2023.tar"));
    // Pressing a row selects the child where it is: the trail still ends at Backups, so the child
    // isn't opened.
    loadAfter(*explorer, [&] { QTest::mouseClick(rows[1], Qt::LeftButton); });
    EXPECT_EQ(explorer->trail().back().id, tree.backups);
    EXPECT_EQ(explorer->selection(), (std::set<int64_t>{tree.backups + 2}));
}

TEST_F(ItemInspectorTest, AMetricChangeHidesTheLargestListUntilItsOwnLoadEnds) {
    await(explorer->navigate(tree.backups, true, std::nullopt, 1000));
    ItemInspector inspector(*app);
    show(inspector);
    Panel panel{inspector};
    settleUntil([&] { return inspector.currentDetails(); });
    settle();
    ASSERT_EQ(panel.largest().size(), 3u);

    // Loaded details belong to one node under one set of settings. The new metric makes them
    // outdated at once, before the panel has been rebuilt.
    app->setMetric(SizeMetric::logical);
    // Sizes change at once; what was loaded for the other metric is no longer current.
    EXPECT_EQ(inspector.currentDetails(), nullptr);
    // Rebuilding directly, without running the event loop, catches the panel between the two
    // loads. The list and the path are gone, while the size already reads 92.0 MB, since it needs
    // no load.
    inspector.rebuild();
    EXPECT_TRUE(panel.largest().empty());
    EXPECT_FALSE(panel.path());
    EXPECT_EQ(panel.text("size"), QStringLiteral("92.0 MB"));
    settleUntil([&] { return inspector.currentDetails(); });
    settle();
    // By logical size 2023.tar comes before 2024.tar, so the order proves the list was loaded
    // again and not merely shown again.
    EXPECT_EQ(panel.largest(), (std::vector<int64_t>{tree.backups + 2, tree.backups + 1, tree.backups + 3}));
    EXPECT_EQ(panel.path(), QStringLiteral("/scan/Backups"));
}

TEST_F(ItemInspectorTest, AnEarlierNodesAnswerNeverShows) {
    ItemInspector inspector(*app);
    show(inspector);
    settleUntil([&] { return inspector.currentDetails(); });
    // Records the node of each set of details the inspector stores, so an outdated one would be
    // seen even if it were replaced right away.
    std::vector<int64_t> stored;
    QObject::connect(&inspector, &ItemInspector::detailsChanged, &inspector,
                     [&] { stored.push_back(inspector.details()->request.nodeID); });
    // Both selections are made and rebuilt without running events in between, so the first load is
    // outdated before its answer can be taken in. Only the second node may appear in the record.
    explorer->setSelection({tree.big});
    inspector.rebuild();
    explorer->setSelection({tree.five});
    inspector.rebuild();
    settleUntil([&] { return inspector.currentDetails(); });
    settle();
    EXPECT_EQ(stored, (std::vector<int64_t>{tree.five}));
    EXPECT_EQ(Panel{inspector}.path(), QStringLiteral("/scan/five.zip"));

    // Back to the first node: its own load runs again.
    explorer->setSelection({tree.big});
    inspector.rebuild();
    // The first node's load was given up, so nothing is kept for it and its details start out
    // missing.
    EXPECT_EQ(inspector.currentDetails(), nullptr);
    settleUntil([&] { return inspector.currentDetails(); });
    EXPECT_EQ(stored.back(), tree.big);
}

TEST_F(ItemInspectorTest, OneFileOrFolderGetsItsActionsAndSeveralTheirSum) {
    ItemInspector inspector(*app);
    show(inspector);
    Panel panel{inspector};
    explorer->setSelection({tree.five});
    settle();
    EXPECT_EQ(panel.text("share"), QStringLiteral("5.0% of this scan"));
    explorer->setSelection({tree.big});
    settle();
    EXPECT_EQ(panel.text("share"), QStringLiteral("42% of this scan"));
    // A file can be previewed but not focused on; for the folder further down it is the other way
    // round.
    EXPECT_TRUE(panel.button("Preview")->isEnabled());
    EXPECT_FALSE(panel.button("Focus")->isEnabled());
    EXPECT_EQ(panel.button("Reveal")->toolTip(), QStringLiteral("Show in the file manager"));
    ASSERT_NE(panel.button("Add to Cleanup"), nullptr);
    QTest::mouseClick(panel.button("Add to Cleanup"), Qt::LeftButton);
    // The button asks for exactly the selected node to be staged; `staged` is the fixture's record
    // of such requests.
    EXPECT_EQ(staged, (std::vector<std::set<int64_t>>{{tree.big}}));

    explorer->setSelection({tree.partial});
    settle();
    EXPECT_FALSE(panel.button("Preview")->isEnabled());
    EXPECT_TRUE(panel.button("Focus")->isEnabled());
    // What couldn't be read isn't counted, so 4.00 KB is a lower bound and the size carries the
    // "at least" sign.
    EXPECT_EQ(panel.text("size"), QStringLiteral("\u2265 4.00 KB"));
    EXPECT_EQ(panel.text("partial"), QStringLiteral("Part of it couldn't be read"));
    EXPECT_EQ(panel.text("share"), QStringLiteral("< 0.1% of this scan"));
    // The same scan, stopped: the panel says so.
    ScanSession stopped;
    // The session carries the open scan's ID, which makes its cancelled state apply to the items
    // shown here.
    stopped.id = scanID;
    stopped.state = ScanState::cancelled;
    app->setSession(stopped);
    settle();
    EXPECT_EQ(panel.text("partial"), QStringLiteral("The scan was stopped before all of it was measured."));
    // Takes the stopped session away again, so the steps below run without it.
    app->setSession(std::nullopt);
    settle();

    // With several items the panel shows their sum. The tiny file is too small to change the
    // rounded 420 MB.
    explorer->setSelection({tree.tiny, tree.big});
    settle();
    ASSERT_EQ(inspector.presentation(), Presentation::multiple);
    EXPECT_EQ(panel.text("title"), QStringLiteral("2 items selected"));
    EXPECT_EQ(panel.text("size"), QStringLiteral("420 MB"));
    ASSERT_NE(panel.button("Copy Paths"), nullptr);
    ASSERT_NE(panel.button("Add 2 to Cleanup"), nullptr);
    QTest::mouseClick(panel.button("Copy Paths"), Qt::LeftButton);
    // The paths reach the clipboard some time after the click, so the test waits for them. They
    // are joined one to a line.
    settleUntil([&] { return !desktop->clipboard.empty(); });
    EXPECT_EQ(desktop->clipboard.back(), QStringLiteral("/scan/big.mov\n/scan/tiny.txt"));
}

TEST_F(ItemInspectorTest, AnItemOnTheCleanupListIsOfferedToBeTakenOffInsteadOfAddedAgain) {
    ItemInspector inspector(*app);
    show(inspector);
    Panel panel{inspector};
    explorer->setSelection({tree.big});
    // The cleanup list is given paths, not node IDs, and the item's path arrives with its details,
    // so these are awaited first.
    settleUntil([&] { return inspector.currentDetails(); });
    settle();
    ASSERT_NE(panel.button("Add to Cleanup"), nullptr);
    EXPECT_EQ(panel.button("Remove from Cleanup"), nullptr);

    SmartCleanupModelInterface& list = app->smartCleanup();
    // Puts the item on the list from outside the panel, which has to notice the change by itself
    // and swap its button.
    list.stage({{RawPath("/scan/big.mov"), 400}});
    settle();
    EXPECT_EQ(panel.button("Add to Cleanup"), nullptr) << "it is on the list";
    ASSERT_NE(panel.button("Remove from Cleanup"), nullptr);
    EXPECT_EQ(panel.button("Remove from Cleanup")->toolTip(),
              QStringLiteral("On the Cleanup list. Taking it off changes nothing on disk."));
    QTest::mouseClick(panel.button("Remove from Cleanup"), Qt::LeftButton);
    EXPECT_TRUE(list.staged().empty());
    settle();
    EXPECT_NE(panel.button("Add to Cleanup"), nullptr);
    // `staged` records what the panel asks to add, and `list.staged()` is the list itself. Taking
    // an item off must empty the list without sending an add request.
    EXPECT_TRUE(staged.empty()) << "nothing was staged by the panel";

    // Another item on the list does not change this one's button.
    list.stage({{RawPath("/scan/tiny.txt"), 20}});
    settle();
    EXPECT_NE(panel.button("Add to Cleanup"), nullptr);
}

TEST_F(ItemInspectorTest, TheRootOfAFolderScanIsTitledByTheFolderAndItsPathLineIsLeftOut) {
    // Makes the scanned folder the target, so the root's title is the folder's name, "scan", and
    // the full path moves to the tooltip.
    app->setSelection(ScanTarget::folder(RawPath("/scan")));
    ItemInspector inspector(*app);
    show(inspector);
    settleUntil([&] { return inspector.currentDetails(); });
    settle();
    Panel panel{inspector};
    EXPECT_EQ(panel.text("title"), QStringLiteral("scan"));
    EXPECT_EQ(panel.named<WrappedText>("title")->toolTip(), QStringLiteral("/scan"));
    // The path "/scan" is the root's display name: no line repeats it.
    EXPECT_FALSE(panel.path());
    EXPECT_FALSE(panel.button("Focus")->isEnabled());
}

TEST_F(ItemInspectorTest, HiddenThePanelLetsItsDetailsGoAndLoadsThemAgainWhenShown) {
    ItemInspector inspector(*app);
    show(inspector);
    settleUntil([&] { return inspector.currentDetails(); });
    inspector.hide();
    // Hiding releases the details at once, so a hidden panel doesn't hold on to what it loaded.
    EXPECT_FALSE(inspector.details());
    // The spy is made after hiding, so it counts only what showing the panel again sets off: one
    // load, not two.
    QSignalSpy loads(&inspector, &ItemInspector::detailsChanged);
    inspector.show();
    settleUntil([&] { return inspector.currentDetails(); });
    EXPECT_EQ(loads.count(), 1);
}

class ItemInspectorHeldAnswers : public FakeIndexViews {};

// The fake index can hold its answers back, which lets the test choose the order in which they
// arrive instead of depending on timing.
TEST_F(ItemInspectorHeldAnswers, AnAnswerForANodeNoLongerShownIsDropped) {
    openScan();
    ItemInspector inspector(*app);
    inspector.resize(ItemInspector::panelWidth, 600);
    inspector.show();
    settleUntil([&] { return inspector.currentDetails(); });
    // Holding starts after the first load is done, so just the two loads below are caught, each
    // waiting for its path.
    index->holding = true;
    explorer->setSelection({3});
    inspector.rebuild();
    explorer->setSelection({2});
    inspector.rebuild();
    settleUntil([&] { return index->heldCount() == 2; });
    // The later node's path comes first, then the earlier one's.
    index->release(1);
    // With its path answered, the later load asks its next question, which is held too. That
    // brings the count back to two, one being the earlier node's path.
    settleUntil([&] { return index->heldCount() == 2; });
    // Holding is switched off before the release, so that any question asked in reply is answered
    // directly and the load can finish.
    index->holding = false;
    index->releaseAll();
    settleUntil([&] { return inspector.currentDetails(); });
    settle();
    ASSERT_TRUE(inspector.details());
    // Node 3's late answer must leave no trace: the request, the path and the largest children all
    // belong to node 2.
    EXPECT_EQ(inspector.details()->request.nodeID, 2);
    EXPECT_EQ(inspector.details()->path, RawPath("/data/a"));
    EXPECT_EQ(ids(inspector.details()->largest), (std::vector<int64_t>{5, 6, 7}));
}

} // namespace
} // namespace brevanto::test
