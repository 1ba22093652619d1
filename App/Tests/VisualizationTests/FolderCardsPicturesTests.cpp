// The folder cards over a real folder scanned into a real index, grabbed in both
// appearances so that a person can look at what the pane shows.

#include "Design/Theme.h"
#include "FakeDesktopSettings.h"
#include "FakePaneHost.h"
#include "Pictures.h"
#include "StorageIndex/IndexTreeQueries.h"
#include "TestSupport/EnglishTexts.h"
#include "TestSupport/RealScan.h"
#include "TestSupport/TempTree.h"
#include "Visualization/ColorByPicker.h"
#include "Visualization/FolderCardSurface.h"
#include "Visualization/FolderCardsPane.h"

#include <QAbstractButton>
#include <QApplication>
#include <QListView>
#include <QMouseEvent>
#include <algorithm>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace brevanto {
namespace {

constexpr double day = 86400;

/// Dates `path` (not following a link) `days` ago.
void age(const std::string& path, double days) {
    const auto seconds = static_cast<time_t>(Date::now().secondsSince1970 - days * day);
    const timespec times[2] = {{seconds, 0}, {seconds, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, AT_SYMLINK_NOFOLLOW), 0) << path;
}

struct ScannedFolder {
    /// A home folder's worth of items of every age, largest first when listed:
    /// ten folders and files, so that by folder the last cards take "other".
    ScannedFolder() {
        data = tree.makeDirectory("data");
        struct Item {
            const char* path;
            std::size_t bytes;
            double days;
        };
        const Item items[] = {
            {"data/Videos/holiday.mov", 2'400'000, 800},
            {"data/Videos/clip.mp4", 600'000, 400},
            {"data/Photos/2023/beach.jpg", 900'000, 500},
            {"data/Photos/2024/park.jpg", 700'000, 200},
            {"data/Projects/brevanto/main.cpp", 120'000, 2},
            {"data/Projects/brevanto/notes.md", 40'000, 1},
            {"data/backup-2021.tar", 1'100'000, 1500},
            {"data/Music/album/track01.flac", 450'000, 60},
            {"data/Music/album/track02.flac", 430'000, 60},
            {"data/Documents/taxes.pdf", 260'000, 20},
            {"data/Documents/letter.odt", 30'000, 10},
            {"data/installer.iso", 350'000, 100},
            {"data/Downloads/archive.zip", 180'000, 5},
            {"data/readme.txt", 2'000, 3},
            {"data/a file with a rather long name that must be shortened.txt", 1'000, 45},
        };
        for (const Item& item : items) {
            tree.writeFile(item.path, std::string(item.bytes, 'x'));
            age(tree.path(item.path), item.days);
        }
        // Writing into a folder makes it new; date each as its newest item.
        const std::pair<const char*, double> folders[] = {
            {"data/Videos", 400}, {"data/Photos", 200},   {"data/Projects", 1},
            {"data/Music", 60},   {"data/Documents", 10}, {"data/Downloads", 5},
        };
        for (const auto& [path, days] : folders)
            age(tree.path(path), days);
        scanned = test::scanInto(data, tree.path("index.sqlite"));
    }

    /// The scanned folder and its children, largest first.
    bool load() {
        if (!std::all_of(scanned.begin(), scanned.end(), ::isdigit) || scanned.empty())
            return false;
        const std::int64_t scan = std::stoll(scanned);
        auto opened = StorageIndex::open(RawPath(tree.path("index.sqlite")));
        if (!opened)
            return false;
        return (*opened)->withConnection([&](const SQLiteConnection& connection) {
            IndexTreeQueries queries(connection);
            auto roots = queries.rootNodes(scan);
            if (!roots || roots->size() != 1)
                return false;
            root = roots->front();
            auto children = queries.children(scan, root.id, SizeMetric::allocated, 1000, 0);
            if (!children)
                return false;
            rows = *children;
            return true;
        });
    }

    test::TempTree tree;
    std::string data;
    std::string scanned;
    FileNode root;
    std::vector<FileNode> rows;
};

TEST(FolderCardsPictures, AScannedFolderInBothAppearances) {
    test::EnglishTexts english;
    ScannedFolder folder;
    ASSERT_TRUE(folder.load()) << folder.scanned;
    ASSERT_GE(folder.rows.size(), 10u);

    test::DesktopScope desktop;
    desktop.reduceMotion(true); // the pictures show settled cards
    test::FakePaneHost host;
    host.setTrail({folder.root});
    host.setRows(folder.rows);
    FolderCardsPane pane(host);
    pane.setAutoFillBackground(true);
    pane.resize(920, 560);
    pane.show();
    QCoreApplication::processEvents();

    // The second card selected, the third under the pointer.
    host.setSelection({folder.rows[1].id});
    QListView& view = *pane.view();
    const QRect hovered = view.visualRect(view.model()->index(2, 0));
    QMouseEvent move(QEvent::MouseMove, QPointF(hovered.center()),
                     QPointF(view.viewport()->mapToGlobal(hovered.center())), Qt::NoButton, Qt::NoButton,
                     Qt::NoModifier);
    QApplication::sendEvent(view.viewport(), &move);
    ASSERT_TRUE(pane.surface(folder.rows[2].id)->hovered());

    for (ColorBy by : {ColorBy::folder, ColorBy::age}) {
        pane.picker()->setSelection(by);
        for (bool dark : {false, true}) {
            SCOPED_TRACE(dark ? "dark" : "light");
            dark ? desktop.dark() : desktop.light();
            QPalette palette = Theme::palette(dark);
            palette.setColor(QPalette::Window, Theme::canvas.resolve(dark));
            pane.setPalette(palette);
            const QString name = QStringLiteral("folder-cards-%1-%2")
                                     .arg(by == ColorBy::age ? "age" : "folder", dark ? "dark" : "light");
            const QImage image = test::Pictures::grab(pane, name);

            // The selected card's border is the accent, the hovered one's the accent at
            // 0.55 over the card, the others' the hairline: read on each left edge.
            const QPoint offset = view.viewport()->mapTo(&pane, QPoint());
            auto leftEdge = [&](int row) {
                const QRect card = view.visualRect(view.model()->index(row, 0)).translated(offset);
                return test::pixel(image, card.left(), card.center().y());
            };
            EXPECT_TRUE(test::near(leftEdge(1), Theme::accent.resolve(dark), 6));
            EXPECT_TRUE(
                test::near(leftEdge(2),
                           test::blend(Theme::accent.resolve(dark), FolderCardSurface::hoverBorderOpacity,
                                       Theme::card.resolve(dark)),
                           8));
            EXPECT_TRUE(test::near(leftEdge(0), Theme::hairline.resolve(dark), 6));
        }
    }
    EXPECT_FALSE(pane.picker()->legend()->isHidden());
}

} // namespace
} // namespace brevanto
