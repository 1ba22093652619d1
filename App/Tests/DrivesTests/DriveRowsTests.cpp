// The texts of the Drives table's columns and which volumes it lists.

#include "Drives/DriveRows.h"
#include "DrivesFixture.h"
#include "Scanner/VolumeInventory.h"

namespace brevanto {
namespace {

using test::volume;

// The start is a fixed instant, so the expected texts don't depend on when the tests run. Fields
// not set here keep their defaults.
ScanSession scan(ScanState state, std::int64_t gaps = 0) {
    ScanSession session;
    session.state = state;
    session.gapCount = gaps;
    session.startedAt = Date::fromSecondsSince1970(1'736'089'440); // 2025-01-05 15:04 UTC
    return session;
}

// The number of unreadable items appears only after a completed scan: a running one with 4 gaps
// reads just "Running", and a failed one with 3 reads "failed". Cancelled and interrupted scans
// both read "partial".
TEST(DriveRows, LastScanFollowsTheLatestScanOfTheDrive) {
    test::ViewTestScope scope;
    Volume usb = volume({.name = "USB", .path = "/media/usb"});
    Volume boot = volume({.name = "boot", .path = "/boot", .role = VolumeRole::systemSupport});
    // Only the USB drive is in this list. That is what separates the last two cases: with no scan,
    // a drive that can be scanned reads "Never" and one that can't gets a dash.
    std::vector<Volume> scannable{usb};
    // A fixed text in place of the real formatting keeps locale and time zone out of this test;
    // startDate() has its own below.
    DriveRows::DateText date = [](Date) { return QStringLiteral("Jan 5, 2025, 3:04 PM"); };
    struct Case {
        std::optional<ScanSession> latest;
        // A reference to one of the volumes above, which outlive the table.
        const Volume& volume;
        const char* text;
    } cases[] = {
        {scan(ScanState::running, 4), usb, "Running"},
        {scan(ScanState::completed), usb, "Jan 5, 2025, 3:04 PM"},
        {scan(ScanState::completed, 3), usb, "Jan 5, 2025, 3:04 PM, 3 unreadable"},
        {scan(ScanState::completed, 12'345), usb, "Jan 5, 2025, 3:04 PM, 12,345 unreadable"},
        {scan(ScanState::failed, 3), usb, "Jan 5, 2025, 3:04 PM, failed"},
        {scan(ScanState::cancelled), usb, "Jan 5, 2025, 3:04 PM, partial"},
        {scan(ScanState::interrupted), usb, "Jan 5, 2025, 3:04 PM, partial"},
        {std::nullopt, usb, "Never"},
        {std::nullopt, boot, "\u2014"},
    };
    for (const Case& c : cases) {
        std::map<std::string, ScanSession> latest;
        // Scans are looked up by the volume's id. A case without a scan leaves the map empty, as
        // for a drive that was not scanned.
        if (c.latest)
            latest[c.volume.id] = *c.latest;
        // The dash is outside ASCII, so the text is read as UTF-8.
        EXPECT_EQ(DriveRows::lastScan(c.volume, latest, scannable, date), QString::fromUtf8(c.text))
            << c.text;
    }
}

TEST(DriveRows, StartDateIsTheAbbreviatedDateAndShortTime) {
    Date date = Date::fromSecondsSince1970(1'736'089'440);
    QString text = DriveRows::startDate(date, "en_US", "UTC");
    // ICU puts a narrow no-break space before the day period.
    text.replace(QChar(0x202F), QLatin1Char(' '));
    EXPECT_EQ(text, QStringLiteral("Jan 5, 2025, 3:04 PM"));
    // The same instant in another zone: Berlin is one hour ahead of UTC in January, so 15:04
    // becomes 16:04. The German format uses 24 hours and has no day period, so no space needs
    // replacing.
    EXPECT_EQ(DriveRows::startDate(date, "de_DE", "Europe/Berlin"), QStringLiteral("05.01.2025, 16:04"));
}

// A sealed volume is described together with the data volume found in the list passed beside it.
// Encryption has three values: true and false each have their wording, while unknown adds nothing,
// so a read-only volume of unknown encryption reads just "Read-only".
TEST(DriveRows, StateFromTheVolumesOwnFlagsOrItsPairedDataVolume) {
    Volume sealed =
        volume({.name = "System", .path = "/", .role = VolumeRole::systemSealed, .readOnly = true});
    Volume dataWritableEncrypted = volume({.name = "Data",
                                           .path = "/data",
                                           .role = VolumeRole::startupData,
                                           .readOnly = false,
                                           .encrypted = true});
    // Encryption is left unset, so the pair's text stops after "data read-only".
    Volume dataReadOnlyUnknown =
        volume({.name = "Data", .path = "/data", .role = VolumeRole::startupData, .readOnly = true});
    Volume external = volume({.name = "USB", .path = "/media/usb", .encrypted = false});
    Volume readOnlyUnknown = volume({.name = "CD", .path = "/media/cd", .readOnly = true});
    Volume encryptedWritable = volume({.name = "Vault", .path = "/media/vault", .encrypted = true});
    struct Case {
        const Volume& volume;
        // The list in which the data volume is looked for. The sealed volume appears with a
        // writable one, a read-only one and none, giving three different texts.
        std::vector<Volume> all;
        const char* text;
    } cases[] = {
        {sealed, {sealed, dataWritableEncrypted}, "Sealed system \u00B7 data writable \u00B7 encrypted"},
        {sealed, {sealed, dataReadOnlyUnknown}, "Sealed system \u00B7 data read-only"},
        // No data volume to speak for: the sealed volume's own flags.
        {sealed, {sealed, external}, "Read-only"},
        {external, {external}, "Writable \u00B7 Not encrypted"},
        {readOnlyUnknown, {readOnlyUnknown}, "Read-only"},
        {encryptedWritable, {encryptedWritable}, "Writable \u00B7 Encrypted"},
        // Linux gives "/" the data role: it is described by its own flags.
        {dataWritableEncrypted, {dataWritableEncrypted}, "Writable \u00B7 Encrypted"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(DriveRows::state(c.volume, c.all), QString::fromUtf8(c.text)) << c.text;
}

TEST(DriveRows, FormatInCapitalsWithCaseSensitivityWhenKnown) {
    // Only a file system known to be case-sensitive gets the suffix. False and unknown look alike,
    // both showing the type alone.
    EXPECT_EQ(DriveRows::format(volume({.name = "a", .path = "/a", .type = "ext4", .caseSensitive = true})),
              QStringLiteral("EXT4, case-sensitive"));
    EXPECT_EQ(DriveRows::format(volume({.name = "a", .path = "/a", .type = "vfat", .caseSensitive = false})),
              QStringLiteral("VFAT"));
    // The spec's default is true, so unknown has to be asked for with an empty value. The capitals
    // apply to the whole type, including the part after the dot.
    EXPECT_EQ(
        DriveRows::format(volume({.name = "a", .path = "/a", .type = "fuse.sshfs", .caseSensitive = {}})),
        QStringLiteral("FUSE.SSHFS"));
}

// Without system volumes, "usb disk 9" comes before "USB Disk 10" although the fixture lists them
// the other way round: 9 sorts below 10 as a number, and capitals don't decide. With system
// volumes the fixture's own order is kept, and /proc is left out.
TEST(DriveRows, SystemVolumesAddAllButPseudoFileSystems) {
    std::vector<Volume> all = test::machineVolumes();
    std::vector<Volume> offered = VolumeInventory::scannableVolumes(all);
    auto paths = [](const std::vector<Volume>& volumes) {
        std::vector<std::string> shown;
        for (const Volume& v : volumes)
            shown.push_back(v.mountPath.bytes());
        return shown;
    };
    EXPECT_EQ(paths(DriveRows::visible(offered, all, false)),
              (std::vector<std::string>{"/", "/media/ana/usb disk 9", "/media/ana/USB Disk 10"}));
    // In the inventory's order, as it listed them.
    EXPECT_EQ(paths(DriveRows::visible(offered, all, true)),
              (std::vector<std::string>{"/", "/home", "/boot", "/snap/core22/1380", "/media/ana/USB Disk 10",
                                        "/media/ana/usb disk 9"}));
}

// The indexes follow the order of machineVolumes(): 0 is "/", 1 is /proc and 2 is /home.
// Reordering that list changes what is tested here.
TEST(DriveRows, OnlyListedVolumesCanBeExploredAndOnlyWhileIdle) {
    std::vector<Volume> all = test::machineVolumes();
    std::vector<Volume> offered = VolumeInventory::scannableVolumes(all);
    EXPECT_TRUE(DriveRows::isScannable(all[0], offered, AppModel::Activity::idle));
    EXPECT_FALSE(DriveRows::isScannable(all[0], offered, AppModel::Activity::scanning));
    EXPECT_FALSE(DriveRows::isScannable(all[0], offered, AppModel::Activity::cancelling));
    // /home has the same role as "/" and the model is idle, so what rules it out is its absence
    // from the offered list.
    EXPECT_FALSE(DriveRows::isScannable(all[2], offered, AppModel::Activity::idle)); // /home
}

} // namespace
} // namespace brevanto
