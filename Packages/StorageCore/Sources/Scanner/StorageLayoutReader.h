#pragma once
// The disk layout as the macOS disk tools describe it: runs diskutil and hdiutil through
// the command runner, one step after another, and never fails as a whole: a step that
// fails leaves its part of the layout empty and adds one problem text. On Linux these
// tools do not exist, so every step reports that it could not start them; the layout
// of this machine comes from LinuxStorageLayoutReader.

#include "Scanner/SystemCommandRunner.h"
#include "StorageDomain/StorageLayout.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace brevanto {

class StorageLayoutReader {
public:
    using VolumeChooser = std::function<std::vector<std::string>(const StorageLayout&)>;

    /// The disk tools with the limits they are always run with: 20 seconds and 8 MiB.
    static std::shared_ptr<const SystemCommandRunning> standardRunner();

    explicit StorageLayoutReader(std::shared_ptr<const SystemCommandRunning> runner = standardRunner())
        : runner(std::move(runner)) {}

    /// Disks, containers and disk images, then the snapshots of the volumes that
    /// `snapshotVolumes` picks from them (by default `defaultSnapshotVolumes`).
    StorageLayout read(const VolumeChooser& snapshotVolumes = defaultSnapshotVolumes) const;
    /// One volume's snapshots; absent, and nothing run, when `device` is no disk identifier.
    std::optional<SnapshotListing> snapshotListing(std::string_view device) const;

    /// The data volumes of every container that is not stored on an attached disk image.
    static std::vector<std::string> defaultSnapshotVolumes(const StorageLayout& layout);
    /// "disk" followed by a digit and then only digits and "s", 32 characters at most:
    /// the only texts ever put on a command line. Linux names (sda, nvme0n1p2) never pass.
    static bool isDiskIdentifier(std::string_view text);

    std::shared_ptr<const SystemCommandRunning> runner;

private:
    std::expected<std::string, std::string> runLayoutCommand(SystemTool tool,
                                                             const std::vector<std::string>& arguments) const;
    SnapshotListing listSnapshots(const std::string& device) const;
};

} // namespace brevanto
