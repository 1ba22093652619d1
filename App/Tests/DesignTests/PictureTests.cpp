// The components on real figures: a temporary tree scanned into a temporary index, its
// file-type totals drawn as a stacked bar with legend, the volume it lies on as a ring
// and a capacity bar, with an error banner and an "Undo" toast, in both appearances.
// The pictures are saved (see Pictures.h) for a person to look at; the test checks
// what a picture must show: the parts' colours where they are drawn, the texts, and
// that no text is cut off.

#include "Design/Banner.h"
#include "Design/CapacityBar.h"
#include "Design/Card.h"
#include "Design/DiskRing.h"
#include "Design/SectionLabel.h"
#include "Design/StackedBar.h"
#include "Design/StatRow.h"
#include "Design/StyledButton.h"
#include "Design/Theme.h"
#include "Design/ToastOverlay.h"
#include "Design/ToastView.h"
#include "Design/VolumeLabels.h"
#include "Design/WrappedText.h"
#include "FakeDesktopSettings.h"
#include "Model/AsyncWork.h"
#include "Model/StorageIndexAdapter.h"
#include "Pictures.h"
#include "Scanner/MountTable.h"
#include "Scanner/Scanner.h"
#include "Scanner/VolumeInventory.h"
#include "StorageAccounting/NumberText.h"
#include "TestSupport/FakeClock.h"
#include "TestSupport/TempTree.h"
#include "TestSupport/UnmeasuredIndexSpace.h"

#include <QHBoxLayout>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>

namespace brevanto {
namespace {

// Waiting with `qWaitFor` keeps the event loop running, so work that reports back through this
// thread's events can finish. Calling `result()` straight away would block the thread those events
// need. The limit is 60 seconds.
template <class T>
T await(QFuture<T> future) {
    EXPECT_TRUE(QTest::qWaitFor([&] { return future.isFinished(); }, 60'000));
    return future.result();
}

/// The colour each file type is drawn in on the overview.
DynamicColor typeColor(FileTypeGroup group) {
    // Without a `default` label the compiler can warn when a group is added and not given a
    // colour. `other` leaves the switch and takes the neutral colour after it.
    switch (group) {
    case FileTypeGroup::video:
        return Theme::seriesColor(4);
    case FileTypeGroup::audio:
        return Theme::seriesColor(6);
    case FileTypeGroup::image:
        return Theme::seriesColor(2);
    case FileTypeGroup::document:
        return Theme::seriesColor(1);
    case FileTypeGroup::archive:
        return Theme::seriesColor(3);
    case FileTypeGroup::diskImage:
        return Theme::seriesColor(7);
    case FileTypeGroup::code:
        return Theme::seriesColor(0);
    case FileTypeGroup::other:
        break;
    }
    return Theme::other;
}

// Holds plain values, so the index, its scanner and its worker can be gone before anything is
// drawn. `volume` keeps its default value when no mount fits, which the test checks before using
// it.
struct ScannedTree {
    std::vector<FileTypeTotal> totals;
    Volume volume;
};

/// Scans a tree of a few files of each type and reads the totals back from the index.
ScannedTree scanTree(test::TempTree& tree) {
    // The contents are one repeated letter, so only a name's extension can tell the type. The
    // sizes add up to 9,503,000 bytes and range from 9,000 to 3,200,000, which gives the bar both
    // wide and very narrow segments.
    const std::pair<const char*, size_t> files[] = {
        {"Movies/holiday.mp4", 3'200'000},  {"Movies/clip.mkv", 900'000},
        {"Music/album/one.mp3", 700'000},   {"Music/album/two.flac", 650'000},
        {"Pictures/a.png", 420'000},        {"Pictures/b.jpg", 380'000},
        {"Documents/report.pdf", 260'000},  {"Documents/notes.txt", 9'000},
        {"Archives/backup.zip", 1'100'000}, {"Images/installer.iso", 1'500'000},
        {"Code/main.cpp", 48'000},          {"Code/lib.rs", 36'000},
        {"misc/data.bin", 300'000},
    };
    for (const auto& [name, size] : files)
        tree.writeFile(std::string("data/") + name, std::string(size, 'x'));

    // Declared before the opener that is given it, so it is destroyed after the opener.
    AsyncWork work;
    StorageIndexAdapter::Opener opener(work);
    auto opened = await(opener.open(RawPath(tree.path("Index/index.sqlite"))));
    EXPECT_TRUE(opened.has_value());
    std::shared_ptr<StorageIndexInterface> index = *opened;
    // The scan starts at "data", while the index lies beside it in "Index". The database files,
    // which grow during the scan, are therefore not counted among the results.
    ScanOptions options({ScanRoot{RawPath(tree.path("data")), ScanRoot::Purpose::selected, {}}},
                        DirectoryReaderKind::bulk, 2, false, {});
    // The identifier from this call ties the steps together: the writer is made for it, the scan
    // fills that writer, and the totals are then asked for under the same identifier. They are
    // read only after `scan` has returned its summary.
    auto scanID = await(index->beginScan(options, std::nullopt));
    EXPECT_TRUE(scanID.has_value());
    auto writer = index->makeWriter(*scanID, test::unmeasuredIndexSpace(), [](const std::string&) {});
    EXPECT_TRUE(writer.has_value());
    ScanSummary summary = Scanner::scan(options, *writer, MountTable::current(FirmlinkMap::empty()),
                                        FirmlinkMap(), std::make_shared<ScanCancellation>());
    EXPECT_EQ(summary.state, ScanState::completed);
    auto totals = await(index->fileTypeTotals(*scanID));
    EXPECT_TRUE(totals.has_value());

    // The mounted volume holding the tree: the longest mount path above it.
    ScannedTree scanned{totals.value_or(std::vector<FileTypeTotal>{}), {}};
    VolumeInventory inventory;
    size_t longest = 0;
    for (const Volume& volume : inventory.mountedVolumes().value_or(std::vector<Volume>{})) {
        std::string mount = volume.mountPath.bytes();
        // A shared beginning is not enough, as the match must end at a path separator: "/tmp/a"
        // starts "/tmp/ab/x", but the next character is "b", so it is not above it. "/" is let
        // through by itself, because the character after it is already a letter. Equal lengths are
        // tested before the index is used, so it stays inside the string.
        bool above = tree.root().starts_with(mount) &&
                     (mount == "/" || tree.root().size() == mount.size() || tree.root()[mount.size()] == '/');
        // The deepest mount wins, and of two on the same path the later one, because of `>=`.
        // Mounts without a capacity are passed over, since the ring and the bar need a total to
        // measure against.
        if (above && mount.size() >= longest && volume.capacity.totalBytes > 0) {
            longest = mount.size();
            scanned.volume = volume;
        }
    }
    return scanned;
}

/// A text widget shows all of its text: no line of it was elided.
void expectWhole(const WrappedText& text) {
    for (const WrappedText::Line& line : text.lines())
        EXPECT_FALSE(line.text.contains(QChar(0x2026))) << text.text().toStdString();
}

TEST(Pictures, AScannedTreeDrawnInBothAppearances) {
    test::TempTree tree;
    ScannedTree scanned = scanTree(tree);
    // Fatal checks, since the rest would otherwise draw an empty bar and a ring without a total
    // and fail in ways that hide the cause.
    ASSERT_FALSE(scanned.totals.empty());
    ASSERT_GT(scanned.volume.capacity.totalBytes, 0);

    // Built once for both passes: the figures do not change with the appearance, and the segments
    // carry dynamic colours that are resolved only when needed. `total` is the sum of these same
    // segments, so together they account for the whole bar.
    std::vector<StackSegment> segments;
    int64_t total = 0;
    for (const FileTypeTotal& type : scanned.totals) {
        // The copies into `std::string` supply the terminating null that `c_str()` promises and a
        // string view would not.
        segments.push_back({QString::fromUtf8(std::string(rawValue(type.group)).c_str()),
                            QString::fromUtf8(std::string(title(type.group)).c_str()), type.bytes,
                            typeColor(type.group), false});
        total += type.bytes;
    }
    const Volume& volume = scanned.volume;
    // This one figure goes to the ring, the "Used" row and the capacity bar, and also to the tint
    // expected of the ring at the end, so they cannot disagree.
    int64_t used = volume.capacity.containerUsedBytes();

    for (bool dark : {false, true}) {
        SCOPED_TRACE(dark ? "dark" : "light");
        test::DesktopScope desktop;
        // Motion is left on here, unlike in the gallery, which is why the test waits for the toast
        // to settle before it takes the picture.
        dark ? desktop.dark() : desktop.light();

        QWidget window;
        window.setAutoFillBackground(true);
        QPalette palette = window.palette();
        palette.setColor(QPalette::Window, Theme::canvas.color());
        window.setPalette(palette);
        window.resize(760, 620);
        auto* page = new QVBoxLayout(&window);
        // The page has no margins so that the banner reaches the window's edges; the cards get
        // theirs from the inner `content` layout.
        page->setContentsMargins(0, 0, 0, 0);
        page->setSpacing(16);
        auto* banner =
            new Banner(Banner::Kind::error,
                       QStringLiteral("Scan failed: the folder \u201CArchives\u201D could not be read "
                                      "(Permission denied). The figures below leave it out."),
                       std::nullopt, [] {});
        page->addWidget(banner);

        auto* content = new QVBoxLayout();
        content->setContentsMargins(16, 0, 16, 16);
        content->setSpacing(16);
        page->addLayout(content);

        auto* types = new Card(16, false);
        types->addWidget(
            new SectionLabel(QStringLiteral("File types"),
                             QString::fromStdString(ByteFormatting::string(total, ByteUnitStyle::decimal))));
        auto* bar = new StackedBar(segments, total, ByteUnitStyle::decimal, 14, true);
        types->addWidget(bar);
        content->addWidget(types);

        auto* disk = new Card(16, false);
        auto* row = new QHBoxLayout();
        row->setSpacing(16);
        auto* ring = new DiskRing(used, volume.capacity.totalBytes, 96, 10);
        row->addWidget(ring, 0, Qt::AlignTop);
        auto* figures = new QVBoxLayout();
        figures->setSpacing(6);
        figures->addWidget(
            new SectionLabel(QString::fromStdString(volume.name.empty() ? "Volume" : volume.name),
                             VolumeLabels::kindDescription(volume)));
        figures->addWidget(new StatRow(QStringLiteral("Used"), QString::fromStdString(ByteFormatting::string(
                                                                   used, ByteUnitStyle::decimal))));
        figures->addWidget(new StatRow(
            QStringLiteral("Available"),
            QString::fromStdString(ByteFormatting::string(volume.capacity.freeBytes, ByteUnitStyle::decimal)),
            Theme::safe));
        figures->addWidget(new StatRow(QStringLiteral("Capacity"),
                                       QString::fromStdString(ByteFormatting::string(
                                           volume.capacity.totalBytes, ByteUnitStyle::decimal))));
        auto* capacity = new CapacityBar(used, volume.capacity.totalBytes, 0.9);
        capacity->setFixedHeight(6);
        figures->addWidget(capacity);
        row->addLayout(figures, 1);
        disk->addLayout(row);
        content->addWidget(disk);
        content->addStretch(1);

        ToastCenter center(std::make_shared<test::FakeClock>());
        // Declared after the window and the toast center, so it is destroyed before both and does
        // not outlast either of the objects it was given.
        ToastOverlay overlay(center, &window);
        Toast toast;
        toast.kind = Toast::Kind::success;
        toast.title = QStringLiteral("Moved 3 items to the Trash");
        toast.detail = QStringLiteral("1.20 MB can be won back by emptying it.");
        toast.actionTitle = QStringLiteral("Undo");
        toast.action = [] {};
        center.show(toast, 10);

        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        // The toast's entrance has finished.
        QTest::qWait(300);
        QImage picture =
            test::Pictures::grab(window, dark ? QStringLiteral("scan-dark") : QStringLiteral("scan-light"));

        // Each segment's colour is where the bar draws it.
        std::vector<double> widths =
            StackedBarRules::widths(bar->visibleSegments(), total, bar->bar()->width());
        // The bar is nested in a card, so its corner is converted to window coordinates, in which
        // the picture is sampled. The expected widths are worked out from the bar's width after
        // layout, not from a fixed number.
        QPoint barOrigin = bar->bar()->mapTo(&window, QPoint(0, 0));
        double left = 0;
        for (size_t i = 0; i < widths.size(); ++i) {
            // In a segment narrower than 6 pixels the middle is too close to the edges for a clean
            // colour, so it is not sampled. Its width still counts towards `left`: after widths of
            // 200 and 4, the third segment starts at 204 plus two gaps.
            if (widths[i] >= 6) {
                QColor drawn = test::pixel(picture, barOrigin.x() + static_cast<int>(left + widths[i] / 2),
                                           barOrigin.y() + bar->bar()->height() / 2);
                EXPECT_TRUE(test::near(drawn, bar->visibleSegments()[i].color.resolve(dark)))
                    << bar->visibleSegments()[i].title.toStdString() << " " << drawn.name().toStdString();
            }
            left += widths[i] + StackedBar::gap;
        }
        EXPECT_EQ(bar->legendItems().size(), bar->visibleSegments().size());
        // The legend has an entry for a segment however narrow it is, so this also covers the ones
        // the colour check skipped.
        for (QAbstractButton* item : bar->legendItems()) {
            EXPECT_GE(item->width(), item->sizeHint().width());
            EXPECT_TRUE(item->isVisible());
        }

        // The cards on their surface, the ring in its tint.
        QPoint cardPoint = types->mapTo(&window, QPoint(6, types->height() - 6));
        EXPECT_TRUE(
            test::near(test::pixel(picture, cardPoint.x(), cardPoint.y()), Theme::card.resolve(dark)));
        // The ring is 96 wide with a stroke of 10, so (48, 5) is halfway across and in the middle
        // of the stroke at the top. The sample so keeps clear of the smoothed edges on both sides.
        QPoint ringTop = ring->mapTo(&window, QPoint(48, 5));
        EXPECT_TRUE(test::near(test::pixel(picture, ringTop.x(), ringTop.y()),
                               DiskRing::tint(used, volume.capacity.totalBytes).resolve(dark), 6));

        // The banner's and the toast's texts are whole.
        expectWhole(*banner->textView());
        ToastView* view = overlay.currentView();
        // Fatal, because the view is used through the pointer from here on; the action button gets
        // the same treatment below.
        ASSERT_NE(view, nullptr);
        // Searching the children covers the title and the detail without naming them, and also a
        // text added to the toast later.
        for (auto* text : view->findChildren<WrappedText*>())
            expectWhole(*text);
        ASSERT_NE(view->actionButton(), nullptr);
        EXPECT_EQ(view->actionButton()->text(), QStringLiteral("Undo"));
        EXPECT_GE(view->actionButton()->width(), view->actionButton()->sizeHint().width());
        // Halfway across and 3 pixels below the top edge, above the toast's texts, so the sample
        // is its plain background.
        QPoint toastPoint = view->mapTo(&window, QPoint(view->width() / 2, 3));
        EXPECT_TRUE(
            test::near(test::pixel(picture, toastPoint.x(), toastPoint.y()), Theme::card.resolve(dark)));
    }
}

} // namespace
} // namespace brevanto
