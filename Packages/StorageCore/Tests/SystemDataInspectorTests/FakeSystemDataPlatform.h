/*
 * Stands in for the machine by returning preset public members, while a private log notes which
 * calls were made. A test fills the members, runs the pass, then reads `calls`, `readPaths` and
 * `ownershipRunning`. One mutex guards the log, so calls may come from several threads; the preset
 * members have no lock and must stay unchanged while a pass runs.
 */
#pragma once
// A System Data platform for tests: every facility answers what the test set, and each
// call is recorded by name in the order the pass made it.

#include "SystemDataInspector/SystemDataPlatform.h"

#include <mutex>
#include <string>
#include <vector>

namespace brevanto::test {

class FakeSystemDataPlatform : public SystemDataPlatform {
public:
    FullDiskAccessStatus access = FullDiskAccessStatus::unknown;
    std::vector<MountEntry> mountList{};
    RawPath dataMount{"/"};
    Layout passLayout{};
    std::optional<SnapshotListing> rootListing{};
    /// Volume readings by mount path; a path without one fails as implausible.
    std::map<std::string, VolumeUsageMeasurement> readings{};
    std::vector<ProtectedVolumeUsage> protectedList{};
    AppOwnershipSnapshot owned{};
    UnlinkedOpenFileReport openDeleted{};
    UnlinkedFileReport lsofReport{};
    std::optional<SwapUsage> swapUsage{};
    std::map<std::string, ExtentMeasurement> extentMeasurements{};
    /// What `look` answers, whatever it is asked: `silent` its silent mounts and
    /// `lookedStatuses` its statuses; not recorded among the calls.
    std::set<RawPath> silent{};
    std::map<RawPath, std::expected<PathStatus, int>> lookedStatuses{};

    /// The names of the calls made, in order; `hasVolumeFigures` and `dataMountPath`
    /// are not recorded.
    std::vector<std::string> calls() const {
        std::lock_guard lock(mutex_);
        return calls_;
    }
    /// Mount paths of the volume readings asked for.
    std::vector<std::string> readPaths() const {
        std::lock_guard lock(mutex_);
        return readPaths_;
    }
    // The set last handed to `ownership`. It is empty both before any such call and after a call
    // that passed none; `calls` tells the two apart.
    std::optional<std::set<std::string>> ownershipRunning() const {
        std::lock_guard lock(mutex_);
        return ownershipRunning_;
    }

    FullDiskAccessStatus fullDiskAccess(const RawPath&) const override {
        note("fullDiskAccess");
        return access;
    }
    std::vector<MountEntry> mounts() const override {
        note("mounts");
        return mountList;
    }
    RawPath dataMountPath() const override { return dataMount; }
    BoundedLook look(const std::vector<MountEntry>&, const std::vector<RawPath>&) const override {
        return BoundedLook{silent, lookedStatuses};
    }
    Layout layout(const std::vector<MountEntry>&) const override {
        note("layout");
        return passLayout;
    }
    // The device becomes part of the recorded name, as in "rootSnapshots:sda1", so a test can
    // check which device was asked about.
    std::optional<SnapshotListing> rootSnapshots(const MountEntry&, std::string_view device) const override {
        note("rootSnapshots:" + std::string(device));
        return rootListing;
    }
    // Decided by the filesystem type alone: a mount needs "ext4" here to count as having figures,
    // whatever `readings` holds.
    bool hasVolumeFigures(const MountEntry& entry) const override { return entry.filesystemType == "ext4"; }
    std::expected<VolumeUsageMeasurement, VolumeUsageProbe::Failure> volumeUsage(const RawPath& mountPath,
                                                                                 Date) const override {
        note("volumeUsage");
        {
            // The lock covers just this block and is taken after `note` has released it. Paths are
            // recorded before the lookup, so failed readings are listed as well.
            std::lock_guard lock(mutex_);
            readPaths_.push_back(mountPath.bytes());
        }
        // The key has to match the mount path's bytes exactly; "/media/usb/" would not find a
        // reading set for "/media/usb".
        if (auto found = readings.find(mountPath.bytes()); found != readings.end())
            return found->second;
        return std::unexpected(VolumeUsageProbe::Failure{VolumeUsageProbe::Failure::Implausible{"none set"}});
    }
    std::vector<ProtectedVolumeUsage>
    protectedVolumes(const StorageLayout&, const std::vector<MountEntry>&,
                     const std::optional<std::set<std::string>>&) const override {
        note("protectedVolumes");
        return protectedList;
    }
    // Answers with an empty map whatever it is given; only the call is recorded.
    std::map<std::string, ProtectedVolumeContent> protectedContents(const std::vector<ProtectedVolumeUsage>&,
                                                                    const ScanCancellation*) const override {
        note("protectedContents");
        return {};
    }
    AppOwnershipSnapshot ownership(const RawPath&,
                                   const std::optional<std::set<std::string>>& running) const override {
        // Must come before the lock below: `note` takes the same mutex, and a std::mutex can't be
        // locked twice by one thread.
        note("ownership");
        std::lock_guard lock(mutex_);
        ownershipRunning_ = running;
        return owned;
    }
    std::vector<StorageCoverageGap> coverageGaps(const RawPath&, FullDiskAccessStatus,
                                                 const std::vector<CoverageIssue>& issues) const override {
        // Records how many issues arrived, so two issues give "coverageGaps:2"; their contents are
        // not kept.
        note("coverageGaps:" + std::to_string(issues.size()));
        return {};
    }
    UnlinkedOpenFileReport openDeletedFiles(Date) const override {
        note("openDeletedFiles");
        return openDeleted;
    }
    UnlinkedFileReport listedDeletedFiles() const override {
        note("lsof");
        return lsofReport;
    }
    std::optional<SwapUsage> swap(Date) const override {
        note("swap");
        return swapUsage;
    }
    CapacityEstimate capacity(const RawPath& path, Date) const override {
        // The path is part of the name, so asking about "/" is recorded as "capacity:/". The
        // estimate returned is a default one.
        note("capacity:" + path.bytes());
        return {};
    }
    ExtentMeasurement extents(const RawPath& path, const PhysicalExtentProbe::Limits&,
                              const ScanCancellation*) const override {
        note("extents:" + path.bytes());
        if (auto found = extentMeasurements.find(path.bytes()); found != extentMeasurements.end())
            return found->second;
        // A path with no preset measurement is not an error: the result names the path and leaves
        // the rest at its defaults.
        ExtentMeasurement none;
        none.path = path;
        return none;
    }

private:
    // Const because the overrides that call it are const, which is why the log members are
    // mutable. Callers must not hold the mutex.
    void note(std::string call) const {
        std::lock_guard lock(mutex_);
        calls_.push_back(std::move(call));
    }

    mutable std::mutex mutex_;
    mutable std::vector<std::string> calls_;
    mutable std::vector<std::string> readPaths_;
    mutable std::optional<std::set<std::string>> ownershipRunning_;
};

} // namespace brevanto::test
