/*
 * Checks how a Mac's storage layout is assembled from the property lists that diskutil and hdiutil
 * print, without starting either tool. The fixtures describe one machine and refer to each other:
 * container disk3 is stored on disk0s2, container disk5 on disk4s1 of an attached image, so an
 * identifier changed in one has to change in the others. A fake runner maps command lines to
 * canned outputs and records the calls made by the reader that is given it. One test reads the
 * intact machine, two more break or withhold answers, and the rest call the parser and the
 * identifier check directly.
 */
#include "Scanner/StorageLayoutParser.h"
#include "Scanner/StorageLayoutReader.h"
#include "ScannerTests/FakeCommandRunner.h"

#include <gtest/gtest.h>

namespace brevanto {

namespace {

using test::FakeCommandRunner;
using test::outputOf;

// The literal opens directly with the XML declaration, since nothing may precede it in a document.
// That declaration is therefore the first line of the output, which SnapshotListings expects back
// word for word as a message.
std::string plist(std::string_view body) {
    return R"(<?xml version="1.0" encoding="UTF-8"?>
<!DOCTYPE plist PUBLIC "-//Apple//DTD PLIST 1.0//EN" "http://www.apple.com/DTDs/PropertyList-1.0.dtd">
<plist version="1.0">)" +
           std::string(body) + "</plist>\n";
}

// Works on its own copy, so the shared fixture stays intact, and changes the first match alone. A
// pattern that occurs several times must be written so that its first occurrence is the intended
// one.
std::string replaced(std::string text, std::string_view from, std::string_view to) {
    size_t at = text.find(from);
    // A fixture edited without its table row would otherwise leave the text unbroken and the row
    // testing nothing. EXPECT is used because ASSERT returns without a value, which a function
    // returning a string does not allow.
    EXPECT_NE(at, std::string::npos) << from;
    // std::string::replace throws out_of_range for npos, so a failed search returns the text
    // unchanged.
    if (at != std::string::npos)
        text.replace(at, from.size(), to);
    return text;
}

// A Mac with one internal disk holding an APFS container, and an attached disk image
// with a container of its own.
const std::string apfsList = plist(R"(<dict><key>Containers</key><array>
  <dict>
    <key>ContainerReference</key><string>disk3</string>
    <key>APFSContainerUUID</key><string>C-UUID</string>
    <key>CapacityCeiling</key><integer>494384795648</integer>
    <key>CapacityFree</key><integer>100000000000</integer>
    <key>PhysicalStores</key><array><dict>
      <key>DeviceIdentifier</key><string>disk0s2</string><key>Size</key><integer>494384795648</integer>
    </dict></array>
    <key>Volumes</key><array>
      <dict><key>DeviceIdentifier</key><string>disk3s1</string><key>APFSVolumeUUID</key><string>V1</string>
        <key>Name</key><string>Macintosh HD</string><key>Roles</key><array><string>System</string></array>
        <key>CapacityInUse</key><integer>11000000000</integer><key>CapacityQuota</key><integer>0</integer>
        <key>Encryption</key><integer>1</integer><key>Locked</key><false/></dict>
      <dict><key>DeviceIdentifier</key><string>disk3s5</string><key>APFSVolumeUUID</key><string>V5</string>
        <key>Roles</key><array><string>Data</string></array>
        <key>CapacityInUse</key><integer>300000000000</integer><key>CapacityReserve</key><integer>4096</integer>
        <key>Encryption</key><true/><key>FileVault</key><true/></dict>
    </array>
  </dict>
  <dict>
    <key>ContainerReference</key><string>disk5</string>
    <key>APFSContainerUUID</key><string>I-UUID</string>
    <key>CapacityCeiling</key><integer>1000</integer>
    <key>CapacityFree</key><integer>10</integer>
    <key>PhysicalStores</key><array><dict>
      <key>DeviceIdentifier</key><string>disk4s1</string><key>Size</key><integer>1000</integer>
    </dict></array>
    <key>Volumes</key><array>
      <dict><key>DeviceIdentifier</key><string>disk5s1</string><key>APFSVolumeUUID</key><string>V9</string>
        <key>Roles</key><array><string>Data</string></array><key>CapacityInUse</key><integer>990</integer></dict>
    </array>
  </dict>
</array></dict>)");

// Holds two entries that must not become physical disks: "sda" is listed as a whole disk but has
// no entry below and is no disk identifier, while disk3 has an entry but is missing from
// WholeDisks. Neither may cause a problem or an info command.
const std::string physicalList = plist(R"(<dict>
  <key>WholeDisks</key><array><string>disk0</string><string>disk4</string><string>sda</string></array>
  <key>AllDisksAndPartitions</key><array>
    <dict><key>DeviceIdentifier</key><string>disk0</string><key>Size</key><integer>500277790720</integer>
      <key>Content</key><string>GUID_partition_scheme</string>
      <key>Partitions</key><array>
        <dict><key>DeviceIdentifier</key><string>disk0s1</string><key>Size</key><integer>524288000</integer>
          <key>Content</key><string>EFI</string></dict>
        <dict><key>DeviceIdentifier</key><string>disk0s2</string><key>Size</key><integer>494384795648</integer>
          <key>Content</key><string>Apple_APFS</string></dict>
      </array></dict>
    <dict><key>DeviceIdentifier</key><string>disk3</string><key>Size</key><integer>494384795648</integer>
      <key>APFSVolumes</key><array/></dict>
    <dict><key>DeviceIdentifier</key><string>disk4</string><key>Size</key><integer>1000</integer></dict>
  </array>
</dict>)");

// Size repeats the value physicalList gives for disk0. The two are compared, so they must be
// changed together.
const std::string info0 = plist(R"(<dict><key>MediaName</key><string>APPLE SSD</string>
  <key>Internal</key><true/><key>SolidState</key><true/><key>Size</key><integer>500277790720</integer></dict>)");
// No "Size" at all is accepted; an integer where a boolean belongs is no value.
const std::string info4 = plist(R"(<dict><key>Internal</key><integer>0</integer></dict>)");

// Device entries carry the /dev/ prefix here but are expected without it in the layout, where they
// can be matched with identifiers such as disk4s1, the physical store of container disk5.
const std::string hdiutilInfo = plist(R"(<dict><key>images</key><array><dict>
  <key>image-path</key><string>/Users/a/Disk.dmg</string><key>writeable</key><false/>
  <key>system-entities</key><array>
    <dict><key>dev-entry</key><string>/dev/disk4</string></dict>
    <dict><key>dev-entry</key><string>/dev/disk4s1</string><key>mount-point</key><string>/Volumes/Disk</string></dict>
  </array></dict></array></dict>)");

// The second entry has an empty name and nothing else. It is still a valid snapshot, with its
// other values unset; a name that is not a string is what makes a listing unusable.
const std::string snapshotList = plist(R"(<dict><key>Snapshots</key><array>
  <dict><key>SnapshotName</key><string>com.apple.TimeMachine.2024-01-01-000000.local</string>
    <key>SnapshotUUID</key><string>S1</string><key>SnapshotXID</key><integer>-3</integer>
    <key>Purgeable</key><true/></dict>
  <dict><key>SnapshotName</key><string></string></dict>
</array></dict>)");

// Each call builds a new runner, so a test can overwrite an answer without touching another test.
// The keys have to equal the reader's command lines to the letter, because a command without an
// answer is reported as "No such file or directory".
std::shared_ptr<FakeCommandRunner> macRunner() {
    auto runner = std::make_shared<FakeCommandRunner>();
    runner->answers["diskutil apfs list -plist"] = outputOf(apfsList);
    runner->answers["diskutil list -plist physical"] = outputOf(physicalList);
    runner->answers["diskutil info -plist disk0"] = outputOf(info0);
    runner->answers["diskutil info -plist disk4"] = outputOf(info4);
    runner->answers["hdiutil info -plist"] = outputOf(hdiutilInfo);
    runner->answers["diskutil apfs listSnapshots disk3s5 -plist"] = outputOf(snapshotList);
    return runner;
}

} // namespace

// Reads the intact machine with the default choice of snapshot volumes, so all four kinds of
// result are filled in one pass.
TEST(StorageLayoutReader, ReadsTheWholeLayoutStepByStep) {
    auto runner = macRunner();
    StorageLayout layout = StorageLayoutReader(runner).read();
    EXPECT_EQ(layout.problems, std::vector<std::string>{});
    // The order follows from the data: info can be asked for a disk once the physical list has
    // named it, and the snapshot volumes are chosen from a layout that has already been read.
    EXPECT_EQ(runner->calls(), (std::vector<std::string>{
                                   "diskutil apfs list -plist", "diskutil list -plist physical",
                                   "diskutil info -plist disk0", "diskutil info -plist disk4",
                                   "hdiutil info -plist", "diskutil apfs listSnapshots disk3s5 -plist"}));

    // ASSERT stops the test here, as indexing a shorter vector below would be undefined.
    ASSERT_EQ(layout.disks.size(), 2u); // the container's synthesized disk3 is no physical disk
    EXPECT_EQ(layout.disks[0], (PhysicalDisk{"disk0",
                                             500277790720,
                                             "GUID_partition_scheme",
                                             "APPLE SSD",
                                             true,
                                             true,
                                             {Partition{"disk0s1", 524288000, "EFI"},
                                              Partition{"disk0s2", 494384795648, "Apple_APFS"}}}));
    // The size comes from the physical list, since info4 has none. Internal stays unset rather
    // than false, because info4 gives the integer 0.
    EXPECT_EQ(layout.disks[1],
              (PhysicalDisk{"disk4", 1000, std::nullopt, std::nullopt, std::nullopt, std::nullopt, {}}));

    ASSERT_EQ(layout.containers.size(), 2u);
    const APFSContainer& c = layout.containers[0];
    EXPECT_EQ(c.reference, "disk3");
    EXPECT_EQ(c.physicalStores, (std::vector<PhysicalStore>{{"disk0s2", 494384795648}}));
    // Three kinds of unset value meet here: a quota of 0 means no quota, Encryption given as the
    // integer 1 is not taken for true, and the reserve and FileVault keys are absent. Locked is
    // present as a real boolean and so is false, not unset.
    EXPECT_EQ(c.volumes[0], (APFSVolume{"disk3s1",
                                        "V1",
                                        "Macintosh HD",
                                        {"System"},
                                        11000000000,
                                        std::nullopt,
                                        std::nullopt,
                                        std::nullopt,
                                        std::nullopt,
                                        false}));
    // A missing Name gives an empty string, unlike the missing quota and Locked, which stay unset.
    EXPECT_EQ(
        c.volumes[1],
        (APFSVolume{
            "disk3s5", "V5", "", {"Data"}, 300000000000, std::nullopt, 4096, true, true, std::nullopt}));

    EXPECT_EQ(layout.diskImages, (std::vector<AttachedDiskImage>{
                                     {"/Users/a/Disk.dmg", {"disk4", "disk4s1"}, {"/Volumes/Disk"}, false}}));
    // Only the data volume of the real disk, not the one inside the image.
    EXPECT_EQ(StorageLayoutReader::defaultSnapshotVolumes(layout), std::vector<std::string>{"disk3s5"});
    ASSERT_EQ(layout.snapshots.size(), 1u);
    // The listing hands out a pointer, which is checked before it is dereferenced below.
    const std::vector<APFSSnapshot>* snapshots = layout.snapshots.at("disk3s5").snapshots();
    ASSERT_TRUE(snapshots);
    EXPECT_EQ(*snapshots, (std::vector<APFSSnapshot>{
                              APFSSnapshot("com.apple.TimeMachine.2024-01-01-000000.local", "S1", -3, true),
                              APFSSnapshot("", std::nullopt, std::nullopt, std::nullopt)}));
    // The kind is not among the constructor arguments above, so it is checked separately.
    EXPECT_EQ((*snapshots)[0].kind, APFSSnapshot::Kind::timeMachine);
}

// Replaces one answer of the intact machine per row. A single bad value discards the whole result
// of its step, while the other steps must still deliver theirs.
TEST(StorageLayoutReader, OneBrokenRuleEmptiesItsStepWithOneProblem) {
    SystemCommandOutput failedQuietly = outputOf("", 1);
    // Usage text on standard output must not end up in the problem. The message comes from
    // standard error, whose empty first line is skipped and whose later lines are dropped.
    SystemCommandOutput failedLoudly = outputOf("usage: diskutil list\n", 1);
    failedLoudly.errorOutput = "\nCould not find disk: disk9\nmore\n";
    // The text itself is complete and would parse, so the flags alone must cause the rejection.
    // With both set, the time-out is the one reported.
    SystemCommandOutput late = outputOf(physicalList);
    late.timedOut = late.truncated = true;
    SystemCommandOutput cut = outputOf(physicalList);
    cut.truncated = true;

    // The command is both the answer to overwrite and the key to which step is expected to be
    // empty.
    struct Case {
        const char* label;
        std::string command;
        SystemCommandOutput answer;
        std::string problem;
    };
    // Values sit close to their limits. Free space of 494384795649 is one byte above the ceiling
    // of 494384795648. In the partition row, 6000000000 + 494384795648 = 500384795648 exceeds the
    // disk's 500277790720, though neither partition does alone, so the sum is what counts.
    const std::vector<Case> cases{
        {"free space above the ceiling", "diskutil apfs list -plist",
         outputOf(replaced(apfsList, "<integer>100000000000</integer>", "<integer>494384795649</integer>")),
         "diskutil apfs list -plist: missing or invalid CapacityFree of disk3 (out of range)"},
        {"negative space in use", "diskutil apfs list -plist",
         outputOf(replaced(apfsList, "<integer>990</integer>", "<integer>-1</integer>")),
         "diskutil apfs list -plist: missing or invalid CapacityInUse"},
        {"volumes of another shape", "diskutil apfs list -plist",
         outputOf(
             replaced(apfsList, "<key>Volumes</key><array>", "<key>Volumes</key><array><string>x</string>")),
         "diskutil apfs list -plist: missing or invalid Volumes of disk3"},
        {"not a property list", "diskutil apfs list -plist", outputOf("Unknown verb"),
         "diskutil apfs list -plist: output is not a property list"},
        {"a top level that is no dictionary", "hdiutil info -plist", outputOf(plist("<array/>")),
         "hdiutil info -plist: output is not a property list"},
        {"an image without its path", "hdiutil info -plist",
         outputOf(replaced(hdiutilInfo, "<string>/Users/a/Disk.dmg</string>", "<string></string>")),
         "hdiutil info -plist: missing or invalid image-path"},
        {"partitions larger than the disk", "diskutil list -plist physical",
         outputOf(replaced(physicalList, "<integer>524288000</integer>", "<integer>6000000000</integer>")),
         "diskutil list -plist physical: missing or invalid Partitions of disk0 (larger than disk)"},
        {"a partition without its size", "diskutil list -plist physical",
         outputOf(replaced(physicalList, "<integer>524288000</integer>", "<real>524288000</real>")),
         "diskutil list -plist physical: missing or invalid Size"},
        {"info of another size", "diskutil info -plist disk0",
         outputOf(replaced(info0, "500277790720", "500277790721")),
         "diskutil info -plist disk0: missing or invalid Size (changed)"},
        {"info that is no property list", "diskutil info -plist disk4", outputOf("garbage"),
         "diskutil info -plist disk4: output is not a property list"},
        {"failed without a word", "diskutil list -plist physical", failedQuietly,
         "diskutil list -plist physical failed (1): No output"},
        {"failed with a message on standard error", "diskutil list -plist physical", failedLoudly,
         "diskutil list -plist physical failed (1): Could not find disk: disk9"},
        {"one info that failed", "diskutil info -plist disk4", failedQuietly,
         "diskutil info -plist disk4 failed (1): No output"},
        {"timed out and cut", "diskutil list -plist physical", late,
         "diskutil list -plist physical: timed out"},
        {"cut", "diskutil list -plist physical", cut,
         "diskutil list -plist physical: output exceeded the size limit"},
    };
    // The callback chooses no snapshot volumes, which keeps the snapshot step out of the result.
    for (const Case& c : cases) {
        auto runner = macRunner();
        runner->answers[c.command] = c.answer;
        StorageLayout layout =
            StorageLayoutReader(runner).read([](const StorageLayout&) { return std::vector<std::string>{}; });
        EXPECT_EQ(layout.problems, std::vector<std::string>{c.problem}) << c.label;
        // The remaining commands, the physical list and the info calls, form one disk step. A
        // failed info for disk4 therefore removes disk0 as well.
        bool containersStep = c.command.starts_with("diskutil apfs");
        bool imagesStep = c.command.starts_with("hdiutil");
        // Comparing emptiness with a flag tests both directions: the broken step is empty and the
        // intact ones are not.
        EXPECT_EQ(layout.containers.empty(), containersStep) << c.label;
        EXPECT_EQ(layout.diskImages.empty(), imagesStep) << c.label;
        EXPECT_EQ(layout.disks.empty(), !containersStep && !imagesStep) << c.label;
    }
}

TEST(StorageLayoutReader, WithoutTheDiskToolsEveryStepSaysSoAndOnlyDiskIdentifiersRun) {
    // As on Linux: diskutil cannot be started at all.
    auto runner = std::make_shared<FakeCommandRunner>();
    // hdiutil still answers, which shows that the image step does not depend on the two before it.
    runner->answers["hdiutil info -plist"] = outputOf(hdiutilInfo);
    StorageLayout layout = StorageLayoutReader(runner).read([](const StorageLayout&) {
        return std::vector<std::string>{"/dev/disk3s5", "Data", "sda1", "disk3s5"};
    });
    // Two problems stand for the two diskutil lists. No info call follows, as no disk was found,
    // and the failed snapshot command is recorded in its own listing instead.
    EXPECT_EQ(layout.problems,
              (std::vector<std::string>{"No such file or directory", "No such file or directory"}));
    EXPECT_TRUE(layout.containers.empty());
    EXPECT_TRUE(layout.disks.empty());
    EXPECT_EQ(layout.diskImages.size(), 1u);
    ASSERT_EQ(layout.snapshots.size(), 1u);
    EXPECT_EQ(layout.snapshots.at("disk3s5"), SnapshotListing::unavailable("No such file or directory"));
    EXPECT_EQ(runner->calls().size(), 4u); // the three steps and the one real identifier

    auto counted = std::make_shared<FakeCommandRunner>();
    StorageLayoutReader reader(counted);
    // A name that is no identifier gives no listing at all, which differs from an unavailable
    // listing: there the command was tried and failed.
    EXPECT_EQ(reader.snapshotListing("/dev/disk3s5"), std::nullopt);
    EXPECT_EQ(reader.snapshotListing("Data"), std::nullopt);
    // Has to come before the next call, which does reach the runner and is recorded.
    EXPECT_TRUE(counted->calls().empty());
    EXPECT_EQ(reader.snapshotListing("disk3s5"), SnapshotListing::unavailable("No such file or directory"));
}

// Covers how one command output becomes either a list or a reason for its absence. Unlike the
// layout's problems, these reasons carry no command name or exit code.
TEST(StorageLayoutParser, SnapshotListings) {
    SystemCommandOutput late = outputOf(snapshotList);
    late.timedOut = true;
    SystemCommandOutput cut = outputOf(snapshotList);
    cut.truncated = true;
    SystemCommandOutput refused = outputOf("", 1);
    refused.errorOutput = "Error: -69808\n";
    struct Case {
        const char* label;
        SystemCommandOutput output;
        SnapshotListing listing;
    };
    // Output that cannot be used is quoted by its first line, hence the XML declaration when the
    // Snapshots key is missing. An empty array is a successful listing of nothing, not a failure.
    const std::vector<Case> cases{
        {"timed out", late, SnapshotListing::unavailable("Timed out")},
        {"cut", cut, SnapshotListing::unavailable("Output exceeded the size limit")},
        {"failed", refused, SnapshotListing::unavailable("Error: -69808")},
        {"not a property list", outputOf("  \nNo snapshots here\n"),
         SnapshotListing::unavailable("No output")},
        {"no Snapshots array", outputOf(plist("<dict/>")),
         SnapshotListing::unavailable("<?xml version=\"1.0\" "
                                      "encoding=\"UTF-8\"?>")},
        {"empty", outputOf(plist("<dict><key>Snapshots</key><array/></dict>")), SnapshotListing::listed({})},
        {"a snapshot without a name",
         outputOf(plist("<dict><key>Snapshots</key><array><dict><key>SnapshotName</key><integer>1</integer>"
                        "</dict></array></dict>")),
         SnapshotListing::unavailable("A snapshot without a name was listed")},
    };
    for (const Case& c : cases)
        EXPECT_EQ(StorageLayoutParser::snapshots(c.output), c.listing) << c.label;
}

// Leading line breaks are skipped, but a first line of mere blanks ends the search with "No
// output" even if text follows. Spaces around real text are kept.
TEST(StorageLayoutParser, FirstLine) {
    // Vertical tab, U+2028 and U+0085 end a line too, an invalid byte becomes U+FFFD, and 1500
    // characters are cut to 1024. Two literals are split before "b" because it is a hexadecimal
    // digit and would be read as part of the escape.
    const std::vector<std::pair<std::string, std::string>> cases{
        {"", "No output"},
        {"\n\n", "No output"},
        {" \t \nlater text", "No output"},
        {"\r\n  first  \r\nsecond", "  first  "},
        {"a\vb", "a"},
        {"a\xE2\x80\xA8"
         "b",
         "a"},
        {"a\xC2\x85"
         "b",
         "a"},
        {"bad \xFF byte", "bad \xEF\xBF\xBD byte"},
        {std::string(1500, 'x'), std::string(1024, 'x')},
    };
    for (const auto& [bytes, line] : cases)
        EXPECT_EQ(StorageLayoutParser::firstLine(bytes), line) << bytes;
}

// Accepted names are "disk", a number, then optional parts of "s" and a number, matched over the
// whole text and in lower case.
TEST(StorageLayoutReader, IsDiskIdentifier) {
    for (const char* text : {"disk0", "disk3s1", "disk3s1s1", "disk12"})
        EXPECT_TRUE(StorageLayoutReader::isDiskIdentifier(text)) << text;
    // The last name has the accepted pattern throughout and is refused for its length or its
    // number of parts, so the pattern is not open-ended.
    for (const char* text : {"disk", "disks1", "disk0p1", "/dev/disk0", "sda", "nvme0n1p2", "disk0 ", "Disk0",
                             "disk0s1s1s1s1s1s1s1s1s1s1s1s1s1s1"})
        EXPECT_FALSE(StorageLayoutReader::isDiskIdentifier(text)) << text;
}

} // namespace brevanto
