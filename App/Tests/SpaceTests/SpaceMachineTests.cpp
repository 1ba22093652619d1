// The Space page on this machine and as a person sees it (BREVANTO_KEEP_PICTURES=1):
// the disk and partition lines against lsblk, "Free" against df, and pictures of this
// machine's page with a folder scan and of a hand-written disk with a category line
// selected, in both appearances.

#include "Design/ColorContrast.h"
#include "Design/Metric.h"
#include "DesignTests/Pictures.h"
#include "Scanner/VolumeInventory.h"
#include "Space/CategoryLocationsView.h"
#include "Space/SpaceBreakdownModel.h"
#include "Space/SpaceLineDetail.h"
#include "Space/SpacePageRules.h"
#include "SpaceFixture.h"
#include "StorageDomain/Json.h"
#include "TestSupport/TempTree.h"
#include "TestSupport/ToolOutput.h"

#include <QLabel>
#include <QTreeView>
#include <map>
#include <sstream>
#include <sys/stat.h>

namespace brevanto {
namespace {

using test::SpaceTest;
using SpaceMachineTest = SpaceTest;

/// What a tool prints, as bytes.
std::optional<std::string> output(const QString& tool, const QStringList& arguments) {
    // A tool that gave no reading stays nullopt instead of turning into an empty string, so a
    // caller can skip or fail on it.
    std::optional<QString> text = test::toolOutput(tool, arguments);
    return text ? std::optional(text->toStdString()) : std::nullopt;
}

// The devices the layout leaves out: memory, loop, mapped and software-RAID devices.
bool isVirtual(const std::string& name) {
    // Compared with the start of the name, so "loop" covers loop0 and loop12, while sda matches
    // nothing. "ram" does not cover zram0, which is why both stand in the list.
    for (std::string_view prefix : {"zram", "loop", "dm-", "md", "ram", "nbd", "sr"})
        if (name.starts_with(prefix))
            return true;
    return false;
}

TEST_F(SpaceMachineTest, DiskAndPartitionLinesMatchLsblk) {
    // -b asks for whole bytes instead of rounded units, so the sizes can be read as integers and
    // compared exactly with the page's lines.
    std::optional<std::string> listed =
        output(QStringLiteral("lsblk"), {QStringLiteral("-J"), QStringLiteral("-b"), QStringLiteral("-o"),
                                         QStringLiteral("NAME,SIZE,TYPE")});
    if (!listed)
        GTEST_SKIP() << "lsblk is not available";
    // lsblk's disks and, under each, its partitions, by name.
    std::map<std::string, std::pair<std::int64_t, std::map<std::string, std::int64_t>>> disks;
    Json parsed = Json::parse(*listed);
    for (const Json& device : parsed.at("blockdevices")) {
        std::string name = device.at("name").get<std::string>();
        // lsblk gives compressed memory devices the type "disk" as well, so the type alone would
        // let them in; the name decides.
        if (device.at("type").get<std::string>() != "disk" || isVirtual(name))
            continue;
        // The lookup creates the entry and the names refer into it, so a disk without partitions
        // still gets its size and an empty partition map.
        auto& [size, partitions] = disks[name];
        size = device.at("size").get<std::int64_t>();
        // The key is missing for a disk without partitions. Only direct children of type "part"
        // are taken; what is mapped on top of a partition is not followed.
        if (device.contains("children"))
            for (const Json& child : device.at("children"))
                if (child.at("type").get<std::string>() == "part")
                    partitions[child.at("name").get<std::string>()] = child.at("size").get<std::int64_t>();
    }

    // This model is given no layout of its own, so it reads the machine and not the fixture's
    // prepared answer. Without a scan or volumes, its lines come from the disk layout alone.
    SpaceModel machine(*fixture.work);
    ASSERT_TRUE(test::settle(machine.refresh(std::nullopt, {})));
    ASSERT_TRUE(machine.breakdown());
    std::map<std::string, std::pair<std::int64_t, std::map<std::string, std::int64_t>>> lines;
    for (const SpaceLine& disk : machine.breakdown()->disks) {
        auto& [size, partitions] = lines[disk.id];
        size = disk.bytes;
        // A disk line can have children of other kinds; lsblk's map has partitions alone, so the
        // others would break the comparison.
        for (const SpaceLine& child : disk.children)
            if (child.kind == SpaceLine::Kind::partition)
                partitions[child.id] = child.bytes;
    }
    // Both maps are keyed by name, so the order of listing does not matter, but a missing disk, an
    // extra partition or one byte of difference fails.
    EXPECT_EQ(lines, disks);
    // Two empty maps are equal too; this keeps the test from passing when nothing was listed.
    EXPECT_FALSE(disks.empty());
}

/// A folder scan of a temporary folder, measured on the root file system's device.
ScanSession folderScan(const std::string& folder, std::uint64_t device) {
    // The device number comes from the caller's stat of "/", which ties these invented figures to
    // the real root file system.
    VolumeUsage usage(device);
    usage.deviceNode = "/dev/root";
    usage.mountPath = RawPath("/");
    usage.allocatedBytes = 40'960;
    // One category holds the whole allocated amount, so the found line and the temporary line
    // under it both stand for 40,960 bytes.
    usage.categoryBytes[SpaceCategory::temporary] = 40'960;
    ScanSession scan = test::storedScan(3, ScanState::completed,
                                        {ScanRoot{RawPath(folder), ScanRoot::Purpose::selected, {}}});
    scan.volumeUsage = std::vector<VolumeUsage>{usage};
    // A fixed time, so the date shown in the pictures does not change from run to run.
    scan.finishedAt = Date::fromSecondsSince1970(1'736'089'440);
    return scan;
}

/// What df says of "/": its Used and its Avail, in bytes.
std::optional<std::pair<std::int64_t, std::int64_t>> dfOfRoot() {
    // -B1 gives bytes, and naming the columns fixes their order, so the two numbers can be read by
    // position.
    std::optional<std::string> df =
        output(QStringLiteral("df"),
               {QStringLiteral("-B1"), QStringLiteral("--output=used,avail"), QStringLiteral("/")});
    if (!df)
        return std::nullopt;
    // Skips the heading: "Used Avail\n123 456" leaves "123 456". Without a line break find gives
    // npos, npos + 1 wraps to 0 and the whole text is read, so a lone heading fails as a number
    // below.
    std::istringstream lines(df->substr(df->find('\n') + 1));
    std::int64_t used = 0, available = 0;
    if (!(lines >> used >> available))
        return std::nullopt;
    return std::pair(used, available);
}

TEST_F(SpaceMachineTest, ThisMachinesPageWithAFolderScan) {
    std::optional<std::pair<std::int64_t, std::int64_t>> df = dfOfRoot();
    ASSERT_TRUE(df);
    // Supplies st_dev, the number by which the scan's usage is put on the root file system.
    struct stat root {};
    ASSERT_EQ(::stat("/", &root), 0);

    VolumeInventory inventory;
    std::expected<std::vector<Volume>, InterfaceError> volumes = inventory.mountedVolumes();
    ASSERT_TRUE(volumes.has_value());
    test::TempTree tree;
    // Declared before the view that shows it, so it is destroyed after the view.
    SpaceModel machine(*fixture.work);
    ASSERT_TRUE(test::settle(machine.refresh(folderScan(tree.root(), root.st_dev), *volumes)));
    ASSERT_TRUE(machine.startupVolume());

    SpaceView view(*model, machine, requests);
    view.resize(1100, 640);
    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    view.expandDefaults();
    ASSERT_FALSE(machine.breakdown()->disks.empty());
    // The folder's figures stand under the root file system, within the disk that holds
    // it, and not apart from every disk.
    const SpaceLine* disk =
        SpacePageRules::diskOf(*machine.breakdown(), machine.layout(), *machine.startupVolume());
    // Points into the model's breakdown, so it holds as long as no further refresh replaces that
    // breakdown; this test makes none.
    ASSERT_TRUE(disk);
    // Line ids under a file system are its mount path, a colon and the part, hence "/:found" for
    // the root.
    const SpaceLine* found = disk->first([](const SpaceLine& line) { return line.id == "/:found"; });
    ASSERT_TRUE(found) << "no file system at / under " << disk->id;
    EXPECT_EQ(found->title, "Found in the scanned folders");
    EXPECT_EQ(found->bytes, 40'960);
    // A usage that fits no file system of the layout would be listed here and not under a disk.
    EXPECT_TRUE(machine.breakdown()->unmatchedVolumes.empty());
    EXPECT_EQ(disk->sumViolations(), std::vector<std::string>{});
    // Selected before the picture is taken, so that the detail pane has a line to show; the events
    // must run first for the pane to be drawn with it.
    view.tree()->setCurrentIndex(view.lines()->indexOf("/:temporary"));
    QCoreApplication::processEvents();
    test::Pictures::grab(view, "space-machine");

    // "Used", "Reserved" and "Free" are df's Used, the rest of its free blocks and its
    // Avail, within what other programs write meanwhile on a shared machine.
    const VolumeCapacity& capacity = machine.startupVolume()->capacity;
    // The same formatter as the page's, so the texts can be compared exactly while the bytes
    // behind them are compared with df separately.
    auto shown = [&](std::int64_t bytes) {
        return QString::fromStdString(ByteFormatting::string(bytes, ByteUnitStyle::decimal));
    };
    // The views are read by position: total, used, reserved, free, available.
    EXPECT_EQ(view.figureViews()[0]->value(), shown(capacity.totalBytes))
        << "the file system's, as elsewhere";
    EXPECT_EQ(view.figureViews()[1]->value(), shown(capacity.usedBytes()));
    EXPECT_EQ(view.figureViews()[2]->value(), shown(capacity.reservedBytes()));
    // Asked relative to the view, so the answer is about this figure being hidden, not about the
    // window. A file system that reserves nothing shows no such figure.
    EXPECT_EQ(view.figureViews()[2]->isVisibleTo(&view), capacity.reservedBytes() > 0);
    EXPECT_EQ(view.figureViews()[3]->value(), shown(capacity.freeBytes));
    EXPECT_EQ(view.figureViews()[4]->value(), "Unknown");
    // 2 GB either way, whatever the size of the disk, because df ran before the volumes were
    // listed.
    constexpr double tolerance = 2e9;
    EXPECT_NEAR(static_cast<double>(capacity.usedBytes()), static_cast<double>(df->first), tolerance);
    EXPECT_NEAR(static_cast<double>(capacity.freeBytes), static_cast<double>(df->second), tolerance);
    // Exact, unlike the two checks above: all the numbers come from one reading, so nothing can be
    // written in between.
    EXPECT_EQ(capacity.usedBytes() + capacity.reservedBytes() + capacity.freeBytes, capacity.totalBytes);
    EXPECT_TRUE(view.windowSubtitle().startsWith(QString::fromStdString("Scan of " + tree.root())));
    // Shows that the selection made before the picture did reach the detail pane.
    EXPECT_EQ(view.detail()->line()->id, "/:temporary");
}

TEST_F(SpaceMachineTest, ACategoryLineSelectedInBothAppearances) {
    model->setVolumes(test::appleVolumes());
    model->setSession(test::appleScan(7, 26));
    // The gate's answer is what the fixture's model reads as its layout, so it has to be complete
    // before the refresh below.
    gate.answer = test::appleLayout();
    gate.answer.problems = {"The snapshots of disk3s5 could not be listed"};
    refresh(test::appleScan(7, 26));
    // One location with a node from the scan and one without, so the pictures have both kinds of
    // row.
    requests->locations.answer = {
        {RawPath("/home/tester/.cache"), FileNode{}},
        {RawPath("/var/cache"), std::nullopt},
    };
    // Entry 0 is the one that holds a node; entry 1 is nullopt and must not be dereferenced.
    requests->locations.answer[0].node->measurement.allocatedBytes = 1'900'000'000;
    requests->locations.answer[0].node->id = 41;
    for (int i = 0; i < 20; ++i)
        requests->unreadable.answer.paths.push_back(RawPath("/var/log/journal/private-" + std::to_string(i)));
    // Together with the twenty paths this stands for a list cut off at its limit, with further
    // locations left unnamed.
    requests->unreadable.answer.more = true;

    for (bool dark : {false, true}) {
        SCOPED_TRACE(dark ? "dark" : "light");
        // Set before the page is made, so each pass builds a new page in its appearance; switching
        // an open page is the next test's matter.
        dark ? scope.desktop.dark() : scope.desktop.light();
        auto view = page();
        view->resize(1100, 760);
        view->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(view.get()));
        view->expandDefaults();
        view->tree()->setCurrentIndex(view->lines()->indexOf("disk3s5:logs"));
        ASSERT_NE(view->detail()->locations(), nullptr);
        // The unreadable paths arrive after the selection. A picture taken without this wait could
        // show the list still empty.
        ASSERT_TRUE(
            test::waitFor([&] { return view->detail()->locations()->unreadable().paths.size() == 20; }));
        QCoreApplication::processEvents();
        test::Pictures::grab(*view, dark ? "space-category-dark" : "space-category-light");
        // The same open page is narrowed, with its selection kept, so the second picture shows how
        // it rearranges itself.
        view->resize(720, 760);
        QCoreApplication::processEvents();
        test::Pictures::grab(*view, dark ? "space-narrow-dark" : "space-narrow-light");
    }
}

// Switched while the page is open, the detail's texts take the new appearance's colours,
// the ones the user can select as well as the drawn ones.
TEST_F(SpaceMachineTest, TheDetailFollowsTheAppearanceWhileOpen) {
    model->setVolumes(test::appleVolumes());
    model->setSession(test::appleScan(7, 26));
    gate.answer = test::appleLayout();
    refresh(test::appleScan(7, 26));
    // The page is built in light, so the loop starts with dark: that way both passes are real
    // switches.
    scope.desktop.light();
    auto view = page();
    view->resize(1100, 720);
    view->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(view.get()));
    view->expandDefaults();
    view->tree()->setCurrentIndex(view->lines()->indexOf("disk3s5:logs"));
    QCoreApplication::processEvents();
    for (bool dark : {true, false}) {
        SCOPED_TRACE(dark ? "dark" : "light");
        dark ? scope.desktop.dark() : scope.desktop.light();
        QCoreApplication::processEvents();
        // Looked up again after each switch, so that labels the page replaced are not read through
        // old pointers.
        const QList<QLabel*> labels = view->detail()->findChildren<QLabel*>();
        // With no labels the loop below would check nothing and still pass.
        ASSERT_FALSE(labels.isEmpty());
        for (const QLabel* label : labels) {
            // Hidden and empty labels show no text, so their colours do not matter.
            if (!label->isVisibleTo(view.get()) || label->text().isEmpty())
                continue;
            SCOPED_TRACE(label->text().toStdString());
            // Measured against the sidebar colour of the appearance just switched to. A label that
            // kept its dark text from the light appearance would hardly stand out from the dark
            // sidebar and fall below 3.
            EXPECT_GE(
                colorContrast(label->palette().color(QPalette::WindowText), Theme::sidebar.resolve(dark)),
                3.0);
        }
    }
}

} // namespace
} // namespace brevanto
