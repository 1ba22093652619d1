// The bubbles and mind-map panes as the explorer shows them, over a real folder scanned
// into a real index: pictured light and dark, and the mind map's centre going up only
// from below the scan's top folder.

#include "ExplorerTests/ExplorerViewFixture.h"
#include "FakeDesktopSettings.h"
#include "PanePointer.h"
#include "Pictures.h"
#include "TestSupport/RealScan.h"
#include "Visualization/BubblesPane.h"
#include "Visualization/ColorByPicker.h"
#include "Visualization/MindMapPane.h"
#include "Visualization/VisualizationPanes.h"

#include <QMouseEvent>
#include <algorithm>
#include <cctype>
#include <ctime>
#include <fcntl.h>
#include <memory>
#include <sys/stat.h>

namespace brevanto::test {
namespace {

// Fixture that writes a folder tree to disk, scans it into an index file and opens an explorer on
// that scan, so the panes get their data by way of the index and not from a hand-built tree. Tests
// switch modes and send pointer input through its helpers, which wait until loading has ended
// before they return.
class PanesOverARealScan : public ViewFixtureBase {
protected:
    // The steps depend on each other: the files must exist before the scan, the scan must end
    // before the index is opened, and the explorer needs both the opened index and the scan's
    // number.
    void SetUp() override {
        struct Folder {
            const char* path;
            const char* name;
            int count;
            int bytes;
            /// How many days ago its files were last modified.
            int days;
        };
        // Sizes vary within a folder so that the circles and discs differ.
        for (const Folder& folder : {
                 Folder{"Photos/2024", "IMG_%04d.jpg", 7, 420'000, 20},
                 Folder{"Photos/2023", "IMG_%04d.jpg", 5, 380'000, 400},
                 Folder{"Photos/Raw", "DSC_%04d.dng", 2, 1'400'000, 800},
                 Folder{"Music/Albums/Blue Train", "Track %02d.mp3", 6, 350'000, 100},
                 Folder{"Music/Podcasts", "Episode %03d.m4a", 3, 600'000, 50},
                 Folder{"Documents/Letters", "Letter %d.docx", 6, 40'000, 1500},
                 Folder{"Documents", "Report %d.pdf", 2, 700'000, 3},
                 Folder{"Videos", "Holiday %d.mkv", 2, 1'600'000, 200},
                 Folder{"Code/brevanto/src", "module%02d.cpp", 12, 24'000, 1},
                 Folder{"Code/brevanto/build", "module%02d.o", 8, 110'000, 1},
                 Folder{"Archive", "backup-%d.tar.gz", 3, 900'000, 2200},
             })
            for (int i = 0; i < folder.count; ++i) {
                char name[64];
                // The table's name is the format string, and numbers start at 1: the first file of
                // Photos/2024 is IMG_0001.jpg.
                std::snprintf(name, sizeof name, folder.name, i + 1);
                // The size steps through 100, 110, 120 and 130 percent of the folder's figure and
                // then starts again. For 420'000 that is 420'000, 462'000, 504'000, 546'000, and
                // the fifth file is back at 420'000.
                const std::string file = tree.writeFile(
                    std::string("data/") + folder.path + "/" + name,
                    std::string(static_cast<std::size_t>(folder.bytes * (10 + i % 4) / 10), 'x'));
                // The time is set after the file is written, because writing would set it to the
                // present again. 20 days become 20 * 86'400 = 1'728'000 seconds before now, used
                // for both access and modification time.
                const timespec modified{::time(nullptr) - static_cast<time_t>(folder.days) * 86'400, 0};
                const timespec times[2] = {modified, modified};
                ASSERT_EQ(::utimensat(AT_FDCWD, file.c_str(), times, 0), 0) << file;
            }
        // A file directly in the top folder, so that the first level holds a file beside the
        // folders. It keeps its present modification time.
        tree.writeFile("data/notes.txt", std::string(18'000, 'n'));

        const std::string scanned = scanInto(tree.path("data"), tree.path("index.sqlite"));
        // A result made only of digits is the scan's number. Anything else is taken as a failure
        // and printed, and the check has to come before std::stoll below, which would throw on
        // other text.
        ASSERT_TRUE(!scanned.empty() && std::all_of(scanned.begin(), scanned.end(), ::isdigit)) << scanned;
        auto opened = await(opener.open(RawPath(tree.path("index.sqlite"))));
        ASSERT_TRUE(opened.has_value());
        storage = *opened;
        // The application model gets a factory for its explorer. The factory wraps whichever index
        // is opened by asking this fixture's opener, so the opener has to outlive the model.
        makeApp([this] {
            return std::make_unique<ExplorerModel>(
                ExplorerServices{clock, desktop, [this](const std::shared_ptr<StorageIndexInterface>& index) {
                                     return opener.explorerIndex(index);
                                 }});
        });
        // The trail has one entry after opening, the top folder of the scan. The tests of going up
        // start from this state.
        await(explorer->open(storage, std::stoll(scanned), app->metric()));
        settle();
        ASSERT_EQ(explorer->trail().size(), 1u);
    }
    // The application model and its explorer go before the index and the pool they read.
    void TearDown() override { app.reset(); }

    // Waits for two things, since loading may be over while there is still no visual tree. The
    // last settle lets work queued by the tree's arrival run.
    void setMode(Mode mode) {
        explorer->setMode(mode);
        settleUntil([&] { return !explorer->isLoading() && explorer->visual(); });
        settle();
    }
    // The mode is set first, so the visual tree is there when the pane is built. The pane has no
    // parent and belongs to the caller, and the fixed size gives the pictures the same dimensions.
    std::unique_ptr<QWidget> make(Mode mode) {
        setMode(mode);
        std::unique_ptr<QWidget> pane(VisualizationPanes::make(*app, *explorer, mode, nullptr));
        EXPECT_NE(pane, nullptr);
        pane->resize(900, 600);
        return pane;
    }
    // Opening is queued by the gesture and not done inside it. The first settle lets it start;
    // without it, isLoading() could still be false from before and the wait would end too early.
    void doubleClick(QWidget& widget, QPointF point) {
        PanePointer{widget}.doubleClick(point);
        settle();
        settleUntil([&] { return !explorer->isLoading(); });
        settle();
    }

    // Members are destroyed from the last to the first: the index, then the opener, then the work
    // it was built on, and the temporary folder with the index file at the end.
    TempTree tree;
    AsyncWork work;
    StorageExplorerIndex::Opener opener{work};
    std::shared_ptr<StorageIndexInterface> storage;
};

TEST_F(PanesOverARealScan, Pictures) {
    for (const bool dark : {false, true}) {
        DesktopScope desktopScope;
        if (dark)
            desktopScope.dark();
        const QString appearance = dark ? QStringLiteral("dark") : QStringLiteral("light");

        auto bubblesPane = make(Mode::bubbles);
        auto* bubbles = qobject_cast<BubblesPane*>(bubblesPane.get());
        ASSERT_NE(bubbles, nullptr);
        bubbles->show();
        settle();
        BubblesCanvas& circles = *bubbles->bubbles();
        ASSERT_TRUE(circles.cache().cached);
        const auto& scene = circles.cache().cached->bubbles();
        // The largest file selected, the second first-level circle under the pointer.
        const auto file = std::max_element(scene.begin(), scene.end(), [](const auto& a, const auto& b) {
            // Folders and folded circles count as 0, so a large folder can't win over the files
            // inside it.
            const auto weight = [](const auto& x) {
                return x.node && x.node->kind == NodeKind::file ? x.circle.weight : 0;
            };
            return weight(a) < weight(b);
        });
        explorer->setSelection({file->node->id});
        // The search starts after the first element, or it would find that circle again.
        const auto second =
            std::find_if(scene.begin() + 1, scene.end(), [](const auto& b) { return b.circle.depth == 1; });
        // Circle positions are relative to the canvas, while the pointer needs widget coordinates,
        // hence the added corner. Aiming at 0.9 of the radius above the centre lands near the rim,
        // away from the circles in the folder's middle.
        PanePointer{circles}.move(
            circles.canvasRect().topLeft() +
            QPointF(second->circle.center.x, second->circle.center.y - 0.9 * second->circle.radius));
        Pictures::grab(*bubbles, QStringLiteral("bubbles-") + appearance);
        bubbles->setColorBy(ColorBy::age);
        Pictures::grab(*bubbles, QStringLiteral("bubbles-age-") + appearance);
        // The scene reference taken earlier is still good here, because changing the colours
        // repaints without building a new scene.
        EXPECT_TRUE(std::any_of(scene.begin(), scene.end(), [](const auto& b) {
            return b.circle.depth == 3;
        })) << "circles three levels deep";
        ASSERT_FALSE(circles.labels().empty());
        // Label rectangles are relative to the canvas, so the bounds start at the origin and take
        // only the canvas's size.
        const QRectF canvas(QPointF(), circles.canvasRect().size());
        for (const auto& label : circles.labels())
            EXPECT_TRUE(canvas.contains(label.rect)) << label.text.toStdString();

        auto mindMapPane = make(Mode::mindMap);
        auto* mindMap = qobject_cast<MindMapPane*>(mindMapPane.get());
        ASSERT_NE(mindMap, nullptr);
        mindMap->setColorBy(ColorBy::type);
        mindMap->show();
        settle();
        MindMapCanvas& discs = *mindMap->mindMap();
        ASSERT_TRUE(discs.cache().cached);
        // The item at the front is the centre disc. The first ring therefore begins at items[1],
        // and the search for its second disc begins one further on.
        const auto& items = discs.cache().cached->items();
        // The first disc of the first ring selected, the second under the pointer.
        explorer->setSelection({items[1].file->id});
        const auto ring =
            std::find_if(items.begin() + 2, items.end(), [](const auto& i) { return i.node.depth == 1; });
        PanePointer{discs}.move(discs.canvasRect().topLeft() +
                                QPointF(ring->node.position.x, ring->node.position.y));
        Pictures::grab(*mindMap, QStringLiteral("mind-map-") + appearance);
        EXPECT_TRUE(std::any_of(items.begin(), items.end(), [](const auto& i) { return i.node.depth == 3; }));
        ASSERT_FALSE(discs.labels().empty());
        // The rectangle measured on the bubbles canvas is used again, so both panes need canvases
        // of the same size.
        for (const auto& label : discs.labels())
            EXPECT_TRUE(canvas.contains(label.rect)) << label.text.toStdString();
        EXPECT_EQ(mindMap->picker()->selection(), ColorBy::type);
    }
}

TEST_F(PanesOverARealScan, TheCentreGoesUpOnlyBelowTheTopFolder) {
    auto pane = make(Mode::mindMap);
    pane->show();
    settle();
    MindMapCanvas& canvas = *static_cast<MindMapPane*>(pane.get())->mindMap();
    // Works out the centre disc's place anew at each call, since opening another folder replaces
    // the scene. ensureScene() comes first because the cache is read without a check.
    const auto centre = [&] {
        canvas.ensureScene();
        const auto& position = canvas.cache().cached->items().front().node.position;
        return canvas.canvasRect().topLeft() + QPointF(position.x, position.y);
    };
    const int64_t top = explorer->trail().back().id;
    doubleClick(canvas, centre());
    ASSERT_EQ(explorer->trail().size(), 1u) << "a trail of one entry has nowhere to go";
    EXPECT_EQ(explorer->trail().back().id, top);
    // A double-click on the centre at the top is simply ignored: the folder stays and no message
    // appears.
    EXPECT_FALSE(explorer->message());

    const auto& rows = explorer->rows();
    const auto photos =
        std::find_if(rows.begin(), rows.end(), [](const FileNode& n) { return n.name == "Photos"; });
    ASSERT_NE(photos, rows.end());
    // The row is copied because its id is still needed after the explorer has moved into the
    // folder and on to other rows.
    const FileNode folder = *photos;
    await(explorer->activate(folder));
    // Waiting for just any visual tree could end at once on the one of the top folder, so the
    // root's id has to match the opened folder.
    settleUntil([&] {
        return !explorer->isLoading() && explorer->visual() && explorer->visual()->root.id == folder.id;
    });
    settle();
    ASSERT_EQ(explorer->trail().size(), 2u);
    // The same gesture that did nothing at the top now shortens the trail from two entries to one.
    doubleClick(canvas, centre());
    ASSERT_EQ(explorer->trail().size(), 1u);
    EXPECT_EQ(explorer->trail().back().id, top);
    EXPECT_EQ(explorer->selection(), std::set<int64_t>{folder.id}) << "the folder left is selected";
}

} // namespace
} // namespace brevanto::test
