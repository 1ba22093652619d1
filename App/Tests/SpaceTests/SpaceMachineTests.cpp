// The Space page on this machine and as a person sees it (BREVANTO_KEEP_PICTURES=1):
// the disk and partition lines against lsblk, "Free" against df, and pictures of this
// machine's page with a folder scan and of a hand-written disk with a category line
// selected, in both appearances.

#include "Design/Metric.h"
#include "DesignTests/Pictures.h"
#include "Scanner/VolumeInventory.h"
#include "Space/CategoryLocationsView.h"
#include "Space/SpaceBreakdownModel.h"
#include "Space/SpaceLineDetail.h"
#include "SpaceFixture.h"
#include "StorageDomain/Json.h"
#include "TestSupport/TempTree.h"
#include "TestSupport/ToolOutput.h"

#include <QTreeView>
#include <map>

namespace brevanto {
namespace {

using test::SpaceTest;
using SpaceMachineTest = SpaceTest;

/// What a tool prints, as bytes.
std::optional<std::string> output(const QString& tool, const QStringList& arguments) {
    std::optional<QString> text = test::toolOutput(tool, arguments);
    return text ? std::optional(text->toStdString()) : std::nullopt;
}

// The devices the layout leaves out: memory, loop, mapped and software-RAID devices.
bool isVirtual(const std::string& name) {
    for (std::string_view prefix : {"zram", "loop", "dm-", "md", "ram", "nbd", "sr"})
        if (name.starts_with(prefix))
            return true;
    return false;
}

TEST_F(SpaceMachineTest, DiskAndPartitionLinesMatchLsblk) {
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
        if (device.at("type").get<std::string>() != "disk" || isVirtual(name))
            continue;
        auto& [size, partitions] = disks[name];
        size = device.at("size").get<std::int64_t>();
        if (device.contains("children"))
            for (const Json& child : device.at("children"))
                if (child.at("type").get<std::string>() == "part")
                    partitions[child.at("name").get<std::string>()] = child.at("size").get<std::int64_t>();
    }

    SpaceModel machine(*fixture.work);
    ASSERT_TRUE(test::settle(machine.refresh(std::nullopt, {})));
    ASSERT_TRUE(machine.breakdown());
    std::map<std::string, std::pair<std::int64_t, std::map<std::string, std::int64_t>>> lines;
    for (const SpaceLine& disk : machine.breakdown()->disks) {
        auto& [size, partitions] = lines[disk.id];
        size = disk.bytes;
        for (const SpaceLine& child : disk.children)
            if (child.kind == SpaceLine::Kind::partition)
                partitions[child.id] = child.bytes;
    }
    EXPECT_EQ(lines, disks);
    EXPECT_FALSE(disks.empty());
}

/// A folder scan of a temporary folder that measured the root file system's device.
ScanSession folderScan(const std::string& folder) {
    VolumeUsage usage(1);
    usage.deviceNode = "/dev/root";
    usage.mountPath = RawPath("/");
    usage.allocatedBytes = 40'960;
    ScanSession scan = test::storedScan(3, ScanState::completed,
                                        {ScanRoot{RawPath(folder), ScanRoot::Purpose::selected, {}}});
    scan.volumeUsage = std::vector<VolumeUsage>{usage};
    scan.finishedAt = Date::fromSecondsSince1970(1'736'089'440);
    return scan;
}

TEST_F(SpaceMachineTest, ThisMachinesPageWithAFolderScan) {
    std::optional<std::string> df = output(
        QStringLiteral("df"), {QStringLiteral("-B1"), QStringLiteral("--output=avail"), QStringLiteral("/")});
    ASSERT_TRUE(df);
    std::int64_t available = std::stoll(df->substr(df->find('\n') + 1));

    VolumeInventory inventory;
    std::expected<std::vector<Volume>, InterfaceError> volumes = inventory.mountedVolumes();
    ASSERT_TRUE(volumes.has_value());
    test::TempTree tree;
    SpaceModel machine(*fixture.work);
    ASSERT_TRUE(test::settle(machine.refresh(folderScan(tree.root()), *volumes)));
    ASSERT_TRUE(machine.startupVolume());

    SpaceView view(*model, machine, requests);
    view.resize(1100, 640);
    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    view.expandDefaults();
    ASSERT_FALSE(machine.breakdown()->disks.empty());
    const SpaceLine& disk = machine.breakdown()->disks.front();
    view.tree()->setCurrentIndex(view.lines()->indexOf(disk.id));
    QCoreApplication::processEvents();
    test::Pictures::grab(view, "space-machine");

    // The page's "Free" is the root file system's available space, within what changes
    // on a shared machine between the two readings.
    EXPECT_EQ(view.figureViews()[2]->value(),
              QString::fromStdString(ByteFormatting::string(machine.startupVolume()->capacity.freeBytes,
                                                            ByteUnitStyle::decimal)));
    EXPECT_NEAR(static_cast<double>(machine.startupVolume()->capacity.freeBytes),
                static_cast<double>(available), 1e9);
    // "Used" is what df counts as used, without the administrator's reserve.
    const VolumeCapacity& capacity = machine.startupVolume()->capacity;
    ASSERT_TRUE(capacity.inUseBytes);
    EXPECT_EQ(view.figureViews()[1]->value(),
              QString::fromStdString(ByteFormatting::string(*capacity.inUseBytes, ByteUnitStyle::decimal)));
    EXPECT_EQ(view.figureViews()[3]->value(), "Unknown");
    EXPECT_TRUE(view.windowSubtitle().startsWith(QString::fromStdString("Scan of " + tree.root())));
    EXPECT_EQ(view.detail()->line()->id, disk.id);
}

TEST_F(SpaceMachineTest, ACategoryLineSelectedInBothAppearances) {
    model->setVolumes(test::appleVolumes());
    model->setSession(test::appleScan(7, 26));
    gate.answer = test::appleLayout();
    gate.answer.problems = {"The snapshots of disk3s5 could not be listed"};
    refresh(test::appleScan(7, 26));
    requests->locations.answer = {
        {RawPath("/home/tester/.cache"), FileNode{}},
        {RawPath("/var/cache"), std::nullopt},
    };
    requests->locations.answer[0].node->measurement.allocatedBytes = 1'900'000'000;
    requests->locations.answer[0].node->id = 41;
    for (int i = 0; i < 20; ++i)
        requests->unreadable.answer.paths.push_back(RawPath("/var/log/journal/private-" + std::to_string(i)));
    requests->unreadable.answer.more = true;

    for (bool dark : {false, true}) {
        SCOPED_TRACE(dark ? "dark" : "light");
        dark ? scope.desktop.dark() : scope.desktop.light();
        auto view = page();
        view->resize(1100, 760);
        view->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(view.get()));
        view->expandDefaults();
        view->tree()->setCurrentIndex(view->lines()->indexOf("disk3s5:logs"));
        ASSERT_NE(view->detail()->locations(), nullptr);
        ASSERT_TRUE(
            test::waitFor([&] { return view->detail()->locations()->unreadable().paths.size() == 20; }));
        QCoreApplication::processEvents();
        test::Pictures::grab(*view, dark ? "space-category-dark" : "space-category-light");
        view->resize(720, 760);
        QCoreApplication::processEvents();
        test::Pictures::grab(*view, dark ? "space-narrow-dark" : "space-narrow-light");
    }
}

} // namespace
} // namespace brevanto
