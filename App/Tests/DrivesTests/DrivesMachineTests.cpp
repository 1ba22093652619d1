// The Drives page over real mount lists: this machine's, compared with what df and
// findmnt say of each mount, a mountinfo file of the test's own whose mount point holds
// an escaped space and a byte that is not UTF-8, and a tmpfs mounted and unmounted while
// the page is open, in a mount namespace of the test's own.

#include "DesignTests/Pictures.h"
#include "Drives/DriveRows.h"
#include "Drives/DrivesSortModel.h"
#include "Drives/DrivesTableModel.h"
#include "DrivesFixture.h"
#include "Scanner/VolumeInventory.h"
#include "TestSupport/OwnNamespaces.h"
#include "TestSupport/TempTree.h"
#include "TestSupport/TmpfsMount.h"
#include "TestSupport/ToolOutput.h"

#include <QCheckBox>
#include <QElapsedTimer>
#include <QMenu>
#include <algorithm>
#include <map>

namespace brevanto {
namespace {

struct Figures {
    std::int64_t size;
    std::int64_t available;
};

/// df's size and available bytes of each mount point; the last line of a mount point
/// shown twice is the visible mount.
std::optional<std::map<QString, Figures>> dfFigures() {
    std::optional<QString> output = test::toolOutput(
        QStringLiteral("df"), {QStringLiteral("-B1"), QStringLiteral("--output=target,size,avail")});
    if (!output)
        return std::nullopt;
    std::map<QString, Figures> figures;
    QStringList lines = output->split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    for (qsizetype i = 1; i < lines.size(); ++i) {
        // The target may hold spaces: the two numbers are the last fields.
        QStringList fields = lines[i].split(QLatin1Char(' '), Qt::SkipEmptyParts);
        if (fields.size() < 3)
            continue;
        bool sizeRead = false, availableRead = false;
        Figures row{fields[fields.size() - 2].toLongLong(&sizeRead),
                    fields.back().toLongLong(&availableRead)};
        if (sizeRead && availableRead)
            figures[fields.mid(0, fields.size() - 2).join(QLatin1Char(' '))] = row;
    }
    return figures;
}

/// What other programs may write to a shared file system between two readings; far less
/// than the blocks reserved for the administrator, which a wrong figure would count.
constexpr std::int64_t drift = std::int64_t{512} << 20;

QString bytes(std::int64_t count) {
    return QString::fromStdString(ByteFormatting::string(count, ByteUnitStyle::decimal));
}

using DrivesOnThisMachine = test::DrivesTest;

TEST_F(DrivesOnThisMachine, CapacityFreeAndFormatAreWhatDfAndFindmntSay) {
    std::optional<std::map<QString, Figures>> before = dfFigures();
    if (!before)
        GTEST_SKIP() << "df is not available";
    VolumeInventory inventory;
    std::expected<std::vector<Volume>, InterfaceError> all = inventory.mountedVolumes();
    ASSERT_TRUE(all.has_value());
    std::optional<std::map<QString, Figures>> after = dfFigures();
    ASSERT_TRUE(after);
    show(*all);

    auto view = page();
    view->showSystemVolumes()->setChecked(true);
    ASSERT_GT(view->sorted()->rowCount(), 0);
    int compared = 0;
    for (int row = 0; row < view->sorted()->rowCount(); ++row) {
        auto cell = [&](int column, int role = Qt::DisplayRole) {
            return view->sorted()->index(row, column).data(role).toString();
        };
        QString path = cell(DrivesTableModel::name, DrivesTableModel::mountPathRole);
        SCOPED_TRACE(path.toStdString());
        auto early = before->find(path), late = after->find(path);
        if (early == before->end() || late == after->end())
            continue;
        EXPECT_EQ(cell(DrivesTableModel::capacity), bytes(early->second.size));
        // Free space moves while others write to the same file system: the listing's
        // figure lies between df's before and after it, give or take what others wrote,
        // and the cell shows that figure.
        auto listed = std::find_if(all->begin(), all->end(), [&](const Volume& v) {
            return QString::fromStdString(v.mountPath.displayString()) == path;
        });
        ASSERT_NE(listed, all->end());
        std::int64_t free = listed->capacity.freeBytes;
        EXPECT_GE(free, std::min(early->second.available, late->second.available) - drift);
        EXPECT_LE(free, std::max(early->second.available, late->second.available) + drift);
        EXPECT_EQ(cell(DrivesTableModel::free), bytes(free));

        std::optional<QString> type =
            test::toolOutput(QStringLiteral("findmnt"), {QStringLiteral("-no"), QStringLiteral("FSTYPE"),
                                                         QStringLiteral("--mountpoint"), path});
        ASSERT_TRUE(type);
        QString visible = type->trimmed().split(QLatin1Char('\n')).back().trimmed();
        EXPECT_EQ(cell(DrivesTableModel::format).section(QStringLiteral(", "), 0, 0), visible.toUpper());
        ++compared;
    }
    // The startup volume is always listed, and df knows it.
    EXPECT_GE(compared, 1);
}

TEST_F(DrivesOnThisMachine, AMountPointsOwnBytesReachTheFileManager) {
    test::TempTree tree;
    tree.makeDirectory("sys");
    tree.makeDirectory("dev");
    // The kernel writes a space in a mount point as \040; \377 is the byte 0xFF.
    std::string mountInfo = tree.writeFile(
        "mountinfo", "30 1 8:17 / /media/ana/USB\\040Disk\\377 rw,nosuid,nodev - vfat /dev/sdb1 rw\n");
    VolumeInventory inventory(FirmlinkMap::empty(), false,
                              std::make_shared<LinuxVolumePlatform>(
                                  RawPath(tree.path("sys")), RawPath(tree.path("dev")), RawPath(mountInfo)));
    std::expected<std::vector<Volume>, InterfaceError> all = inventory.mountedVolumes();
    ASSERT_TRUE(all.has_value());
    ASSERT_EQ(all->size(), 1u);
    const RawPath mountPoint("/media/ana/USB Disk\xFF");
    ASSERT_EQ(all->front().mountPath, mountPoint);
    show(*all);

    auto view = page();
    ASSERT_EQ(view->sorted()->rowCount(), 1);
    EXPECT_EQ(view->sorted()->index(0, 0).data(DrivesTableModel::mountPathRole).toString(),
              QStringLiteral("/media/ana/USB Disk\\xFF"));
    auto menu = view->rowMenu({all->front().id});
    ASSERT_EQ(menu->actions().size(), 3);
    menu->actions()[1]->trigger();
    ASSERT_EQ(services->reveals.size(), 1u);
    ASSERT_EQ(services->reveals[0].size(), 1);
    const QUrl& shown = services->reveals[0][0];
    EXPECT_EQ(shown.toString(QUrl::FullyEncoded), QStringLiteral("file:///media/ana/USB%20Disk%FF"));
    EXPECT_EQ(rawPathOfFileURL(shown), mountPoint);

    // What a person copies is the text they see.
    menu->actions()[2]->trigger();
    EXPECT_EQ(services->clipboard, std::vector<QString>{QStringLiteral("/media/ana/USB Disk\\xFF")});
}

/// Whether the page lists a volume mounted at `path`.
bool lists(const DrivesView& view, const std::string& path) {
    const std::vector<Volume>& listed = view.rows()->volumes();
    return std::any_of(listed.begin(), listed.end(),
                       [&](const Volume& volume) { return volume.mountPath.bytes() == path; });
}

TEST(DrivesFollowTheMounts, AMountIsListedWithinASecondAndGoesWithinASecondOfItsUnmount) {
    if (!test::inOwnMountNamespace())
        return;
    test::ViewTestScope scope;
    test::AppModelFixture fixture;
    fixture.realSystem = true;
    std::unique_ptr<AppModel> model = fixture.make();
    ASSERT_TRUE(test::settle(model->refreshVolumes()));
    DrivesView view(*model, std::make_shared<test::FakeDesktopServices>());
    view.resize(900, 600);
    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    QTest::qWait(100);

    test::TempTree tree;
    const std::string at = tree.makeDirectory("Card");
    ASSERT_FALSE(lists(view, at));
    QElapsedTimer clock;
    clock.start();
    test::TmpfsMount card(at);
    if (!card.mounted())
        GTEST_SKIP() << "no tmpfs may be mounted here: " << card.error();
    EXPECT_TRUE(QTest::qWaitFor([&] { return lists(view, at); }, 1000)) << "not listed within a second";
    const qint64 listedMs = clock.elapsed();
    EXPECT_LT(listedMs, 1000);
    RecordProperty("listedMs", static_cast<int>(listedMs));
    EXPECT_EQ(view.windowSubtitle(), DrivesView::subtitle(view.rows()->volumes().size()));
    for (bool dark : {false, true}) {
        dark ? scope.desktop.dark() : scope.desktop.light();
        QTest::qWait(20);
        test::Pictures::grab(view, dark ? "drives-mounted-dark" : "drives-mounted-light");
    }
    scope.desktop.light();

    clock.restart();
    ASSERT_TRUE(card.unmount()) << card.error();
    EXPECT_TRUE(QTest::qWaitFor([&] { return !lists(view, at); }, 1000)) << "still listed a second later";
    const qint64 goneMs = clock.elapsed();
    EXPECT_LT(goneMs, 1000);
    RecordProperty("goneMs", static_cast<int>(goneMs));
}

} // namespace
} // namespace brevanto
