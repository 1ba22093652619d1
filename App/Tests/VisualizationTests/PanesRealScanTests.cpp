// The treemap and sunburst panes over a real scan: a folder made in a temporary tree
// (nested folders, many small files, a folder the scan may not enter) is scanned by a
// child that gives up the rights which bypass permissions, stored in a real index, and
// opened by the explorer model as the application opens it. Both panes are pictured at
// 900 × 600, light and dark, and what a person must see is checked on the pixels.

#include "Design/Theme.h"
#include "Explorer/ExplorerFormatting.h"
#include "Explorer/ExplorerModel.h"
#include "Explorer/StorageExplorerIndex.h"
#include "FakeDesktopSettings.h"
#include "Pictures.h"
#include "ScannerTests/Unprivileged.h"
#include "TestSupport/AppModelFixture.h"
#include "TestSupport/EnglishTexts.h"
#include "TestSupport/FakeDesktopServices.h"
#include "TestSupport/RealScan.h"
#include "TestSupport/TempTree.h"
#include "Visualization/SunburstPane.h"
#include "Visualization/TreemapPane.h"
#include "Visualization/VisualizationPanes.h"

#include <QMouseEvent>
#include <QSignalSpy>
#include <algorithm>
#include <cmath>
#include <gtest/gtest.h>
#include <memory>
#include <numbers>

namespace brevanto {
namespace {

using Mode = ExplorerModel::Mode;

/// A home-like folder of about 9 MB:
///
///   data/
///   ├── Photos/2024/  30 pictures of 40–150 KB; Photos/2023/ 20 of 30–120 KB; cover.jpg
///   ├── Projects/app/src/  140 sources of 1–6 KB; Projects/app/README.md
///   ├── Documents/    90 small letters (more than a folder's listed children)
///   ├── Music/        12 tracks of 120–340 KB
///   ├── Videos/       clip.mp4 1.6 MB, trailer.mp4 900 KB
///   ├── locked/       a folder the scan may not enter
///   ├── archive.zip   700 KB
///   └── notes.txt     40 KB
void makeHome(const test::TempTree& tree) {
    auto bytes = [](std::size_t size, char fill) { return std::string(size, fill); };
    for (int i = 0; i < 30; ++i)
        tree.writeFile("data/Photos/2024/IMG_" + std::to_string(4000 + i) + ".jpg",
                       bytes(40'000 + 3'700 * static_cast<std::size_t>(i), 'p'));
    for (int i = 0; i < 20; ++i)
        tree.writeFile("data/Photos/2023/IMG_" + std::to_string(3000 + i) + ".jpg",
                       bytes(30'000 + 4'500 * static_cast<std::size_t>(i), 'q'));
    tree.writeFile("data/Photos/cover.jpg", bytes(200'000, 'c'));
    for (int i = 0; i < 140; ++i)
        tree.writeFile("data/Projects/app/src/module" + std::to_string(i) + ".cpp",
                       bytes(1'000 + 37 * static_cast<std::size_t>(i), 's'));
    tree.writeFile("data/Projects/app/README.md", bytes(12'000, 'r'));
    for (int i = 0; i < 90; ++i)
        tree.writeFile("data/Documents/letter-" + std::to_string(i) + ".txt",
                       bytes(500 + 60 * static_cast<std::size_t>(i), 'l'));
    for (int i = 0; i < 12; ++i)
        tree.writeFile("data/Music/track-" + std::to_string(i + 1) + ".flac",
                       bytes(120'000 + 18'000 * static_cast<std::size_t>(i), 'm'));
    tree.writeFile("data/Videos/clip.mp4", bytes(1'600'000, 'v'));
    tree.writeFile("data/Videos/trailer.mp4", bytes(900'000, 'w'));
    test::makeRefusingFolder(tree, "data/locked");
    tree.writeFile("data/locked/secret.bin", bytes(64'000, 'x'));
    tree.writeFile("data/archive.zip", bytes(700'000, 'z'));
    tree.writeFile("data/notes.txt", bytes(40'000, 'n'));
}

class PanesRealScan : public ::testing::Test {
protected:
    void SetUp() override {
        makeHome(tree);
        // The scan runs before the pool and the application exist: the child is forked
        // from a process that has no threads of its own yet.
        const std::optional<std::string> scanned = test::runUnprivileged(
            [&] { return test::scanInto(tree.path("data"), tree.path("index.sqlite")); });
        if (!scanned)
            GTEST_SKIP() << "the rights that bypass permissions cannot be given up here";
        ASSERT_TRUE(!scanned->empty() && std::all_of(scanned->begin(), scanned->end(), ::isdigit))
            << *scanned;
        scanID = std::stoll(*scanned);

        work = std::make_unique<AsyncWork>();
        opener = std::make_unique<StorageExplorerIndex::Opener>(*work);
        auto opened = test::await(opener->open(RawPath(tree.path("index.sqlite"))));
        ASSERT_TRUE(opened.has_value());
        storage = *opened;
        fixture.pages->makeExplorerModel = [this] {
            return std::make_unique<ExplorerModel>(ExplorerServices{
                fixture.clock, desktop, [this](const std::shared_ptr<StorageIndexInterface>& index) {
                    return opener->explorerIndex(index);
                }});
        };
        app = fixture.make();
        explorer = qobject_cast<ExplorerModel*>(&app->explorer());
        ASSERT_NE(explorer, nullptr);
        ASSERT_TRUE(test::settle(explorer->open(storage, scanID, app->metric())));
        ASSERT_FALSE(explorer->trail().empty());
    }
    // The application model and its explorer go before the index and the pool they read.
    void TearDown() override {
        app.reset();
        storage.reset();
    }

    /// Shows `mode` and waits until its tree is loaded.
    void setMode(Mode mode) {
        QSignalSpy loading(explorer, &ExplorerModel::isLoadingChanged);
        explorer->setMode(mode);
        ASSERT_TRUE(QTest::qWaitFor([&] { return loading.count() >= 2 && !explorer->isLoading(); }, 30'000));
        ASSERT_TRUE(explorer->visual());
    }

    /// The pane of `mode`, as the explorer view places it.
    std::unique_ptr<PaintedPane> makePane(Mode mode) {
        std::unique_ptr<PaintedPane> pane(
            qobject_cast<PaintedPane*>(VisualizationPanes::make(*app, *explorer, mode, nullptr)));
        EXPECT_NE(pane, nullptr);
        if (pane) {
            pane->resize(900, 600);
            pane->ensureScene();
        }
        return pane;
    }

    static void hover(QWidget& pane, QPointF point) {
        QMouseEvent move(QEvent::MouseMove, point, pane.mapToGlobal(point), Qt::NoButton, Qt::NoButton,
                         Qt::NoModifier);
        QApplication::sendEvent(&pane, &move);
    }

    /// The colour the pane's own background shows: a corner of its padding.
    static QColor background(const QImage& image) { return test::pixel(image, 2, 2); }

    test::EnglishTexts english;
    test::TempTree tree;
    int64_t scanID = 0;
    std::unique_ptr<AsyncWork> work;
    std::unique_ptr<StorageExplorerIndex::Opener> opener;
    std::shared_ptr<StorageIndexInterface> storage;
    std::shared_ptr<test::FakeDesktopServices> desktop = std::make_shared<test::FakeDesktopServices>();
    test::AppModelFixture fixture;
    std::unique_ptr<AppModel> app;
    ExplorerModel* explorer = nullptr;
};

const TreemapTileShape* tileTitled(const std::vector<TreemapTileShape>& tiles, const QString& title) {
    for (const TreemapTileShape& tile : tiles)
        if (tile.item.title == title)
            return &tile;
    return nullptr;
}

TEST_F(PanesRealScan, TheTreemapLabelsHeadersAndLeavesAndGraysWhatIsFolded) {
    setMode(Mode::treemap);
    for (bool dark : {false, true}) {
        test::DesktopScope desktopScope;
        if (dark)
            desktopScope.dark();
        SCOPED_TRACE(dark ? "dark" : "light");
        auto owned = makePane(Mode::treemap);
        auto* pane = qobject_cast<TreemapPane*>(owned.get());
        ASSERT_NE(pane, nullptr);
        ASSERT_TRUE(pane->cache().cached);
        const std::vector<TreemapTileShape>& tiles = *pane->cache().cached;
        const QPointF origin = pane->canvasRect().topLeft();

        // Hovering a video shows it in the status line.
        const TreemapTileShape* photo = tileTitled(tiles, QStringLiteral("clip.mp4"));
        ASSERT_NE(photo, nullptr);
        hover(*pane, origin + QPointF(photo->rect.x + photo->rect.width / 2,
                                      photo->rect.y + photo->rect.height / 2));
        const QImage image =
            test::Pictures::grab(*pane, QStringLiteral("treemap-real-scan-%1").arg(dark ? "dark" : "light"));
        EXPECT_EQ(image.size(), QSize(900, 600) * image.devicePixelRatio());

        // Folder tiles tall enough for a header band read "name  size"; the large leaves
        // take two lines, the name above the size.
        int headers = 0, twoLineLeaves = 0;
        for (const TreemapTileShape& tile : tiles) {
            const auto label = pane->labelText(tile);
            const QString size = ExplorerFormatting::bytes(tile.item.bytes, ByteUnitStyle::decimal);
            if (tile.headerHeight == 16.0) {
                ASSERT_TRUE(label) << tile.item.title.toStdString();
                if (tile.rect.width > 200) {
                    EXPECT_EQ(*label, tile.item.title + QStringLiteral("  ") + size);
                    ++headers;
                }
            } else if (!tile.headerHeight && tile.item.node && tile.rect.width > 120 &&
                       tile.rect.height > 60) {
                ASSERT_TRUE(label) << tile.item.title.toStdString();
                EXPECT_EQ(*label, tile.item.title + QLatin1Char('\n') + size);
                ++twoLineLeaves;
            }
        }
        EXPECT_GE(headers, 3);
        EXPECT_GE(twoLineLeaves, 2);

        // Documents lists 60 of its 90 letters: the rest are one gray tile over the
        // folder's colour, as are the sources too small to draw.
        const TreemapTileShape* documents = tileTitled(tiles, QStringLiteral("Documents"));
        ASSERT_NE(documents, nullptr);
        const QColor bg = background(image);
        int folded = 0;
        for (const TreemapTileShape& tile : tiles) {
            if (tile.item.node || tile.item.depth != 2 || tile.rect.width < 12 || tile.rect.height < 12)
                continue;
            const TreemapTileShape* parent = nullptr;
            for (const TreemapTileShape& candidate : tiles)
                if (candidate.item.depth == 1 && candidate.item.colorIndex == tile.item.colorIndex)
                    parent = &candidate;
            ASSERT_NE(parent, nullptr);
            const QColor folder = test::blend(colorOf(PaneRules::treemapFill(parent->item)), 1, bg);
            const QColor expected = test::blend(QColor(Qt::gray), 0.22, folder);
            // The tile's lower right corner, clear of its label and outline.
            const QPointF corner =
                origin + QPointF(tile.rect.x + tile.rect.width - 4, tile.rect.y + tile.rect.height - 4);
            const QColor seen = test::pixel(image, qRound(corner.x()), qRound(corner.y()));
            EXPECT_TRUE(test::near(seen, expected, 3))
                << tile.item.title.toStdString() << ": " << seen.name().toStdString() << " not "
                << expected.name().toStdString();
            ++folded;
        }
        EXPECT_GE(folded, 1);
        for (const TreemapTileShape& tile : tiles) {
            if (!tile.item.node) {
                EXPECT_EQ(PaneRules::treemapFill(tile.item).role, PaneFill::Role::gray);
            }
        }
    }
}

TEST_F(PanesRealScan, TheSunburstShowsItsRingGapsAndTheFolderInItsDisc) {
    setMode(Mode::sunburst);
    for (bool dark : {false, true}) {
        test::DesktopScope desktopScope;
        if (dark)
            desktopScope.dark();
        SCOPED_TRACE(dark ? "dark" : "light");
        auto owned = makePane(Mode::sunburst);
        auto* pane = qobject_cast<SunburstPane*>(owned.get());
        ASSERT_NE(pane, nullptr);
        ASSERT_TRUE(pane->cache().cached);
        const SunburstScene& scene = *pane->cache().cached;
        const SunburstRings& rings = scene.rings();
        const QPointF origin = pane->canvasRect().topLeft();
        const QPointF centre = origin + QPointF(rings.center.x, rings.center.y);
        auto at = [&](double distance, double angle) {
            return centre + QPointF(distance * std::sin(angle), -distance * std::cos(angle));
        };

        // The third ring: a picture of 2024 inside Photos.
        const SunburstScene::Arc* photo = nullptr;
        for (const SunburstScene::Arc& arc : scene.arcs())
            if (arc.item.title == QStringLiteral("IMG_4029.jpg"))
                photo = &arc;
        ASSERT_NE(photo, nullptr);
        ASSERT_EQ(photo->item.depth, 3);
        const double angle = (photo->start + photo->end) / 2;
        hover(*pane, at(rings.innerRadius + 2.5 * rings.ringWidth, angle));
        EXPECT_EQ(pane->hovered(), photo->item.id);
        const QImage image =
            test::Pictures::grab(*pane, QStringLiteral("sunburst-real-scan-%1").arg(dark ? "dark" : "light"));
        const QColor bg = background(image);
        auto seen = [&](QPointF point) { return test::pixel(image, qRound(point.x()), qRound(point.y())); };

        // Along a straight line from the centre (right, down, left or up) through an arc of
        // the third ring, the three rings are painted and the 2-point gaps between them are
        // left empty: a pixel there shows the background, but for the faint edge of an
        // outline where the gap does not fall on whole pixels.
        std::optional<double> axis;
        for (double a : {0.5, 1.0, 1.5, 0.0})
            for (const SunburstScene::Arc& arc : scene.arcs())
                if (!axis && arc.item.depth == 3 && arc.start <= a * std::numbers::pi &&
                    a * std::numbers::pi < arc.end)
                    axis = a * std::numbers::pi;
        ASSERT_TRUE(axis);
        // The pixel whose centre lies nearest `distance` along the axis.
        auto along = [&](double distance) {
            const QPointF p = at(distance, *axis);
            return test::pixel(image, static_cast<int>(std::floor(p.x())),
                               static_cast<int>(std::floor(p.y())));
        };
        for (int ring = 0; ring < 3; ++ring) {
            SCOPED_TRACE(ring);
            EXPECT_FALSE(test::near(along(rings.innerRadius + (ring + 0.5) * rings.ringWidth), bg, 30));
            if (ring == 0)
                continue;
            const double gap = rings.innerRadius + ring * rings.ringWidth;
            bool clear = false;
            for (double d = gap - 1; d <= gap + 1; d += 0.25)
                clear = clear || test::near(along(d), bg, 10);
            EXPECT_TRUE(clear) << "no gap at " << gap;
        }

        // The disc is the secondary colour at 0.12 and names the folder and its size.
        QColor secondary = Foreground::secondary();
        const QColor disc = test::blend(secondary, 0.12, bg);
        const QPointF inDisc = centre + QPointF(0, 0.85 * rings.innerRadius);
        EXPECT_TRUE(test::near(seen(inDisc), disc, 3))
            << seen(inDisc).name().toStdString() << " not " << disc.name().toStdString();
        EXPECT_EQ(pane->centerText(),
                  QStringLiteral("data\n") + ExplorerFormatting::bytes(PaneRules::total(*explorer->visual()),
                                                                       ByteUnitStyle::decimal));
    }
}

} // namespace
} // namespace brevanto
