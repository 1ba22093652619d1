/*
 * Measures the volume holding a path in one pass through `read`: the mount found for the path
 * decides whether the figures are asked directly or under a time limit, `spaceFigures` turns block
 * counts into bytes, and `checked` refuses numbers that contradict each other. The volume's
 * identity is gathered after the figures have passed, so a refused measurement costs no
 * block-device lookup. Each failure travels back as one variant, which `description` puts into
 * words and the hash reduces to its kind and payload.
 */
#include "Scanner/VolumeUsageProbe.h"

#include "Scanner/BlockArithmetic.h"
#include "Scanner/BoundedStatistics.h"
#include "Scanner/FileSystemTypeTable.h"
#include "Scanner/MountTable.h"
#include "StorageDomain/ValueHash.h"

#include <cerrno>
#include <string_view>
#include <system_error>

namespace brevanto::VolumeUsageProbe {

namespace {

// The figures were first read with another platform's attribute-list call, whose name
// the text gave; here the call is statvfs, and the text names that.
struct CallText {
    std::string_view otherPlatform;
    std::string_view onLinux;
};
constexpr CallText callFailedText{"getattrlist failed: ", "statvfs failed: "};

} // namespace

std::string Failure::description() const {
    return std::visit(
        [](const auto& failure) -> std::string {
            using T = std::decay_t<decltype(failure)>;
            // The final `else` takes whatever the three tests leave, which is `Implausible`. A new
            // alternative that also has a `detail` member would compile and borrow this wording,
            // so it needs a branch of its own.
            if constexpr (std::is_same_v<T, Call>)
                return std::string(callFailedText.onLinux) +
                       std::system_category().message(failure.errorNumber);
            else if constexpr (std::is_same_v<T, ShortBuffer>)
                return "getattrlist returned " + std::to_string(failure.byteCount) +
                       " bytes, fewer than requested";
            else if constexpr (std::is_same_v<T, AttributeMissing>)
                return "the volume did not return " + failure.name;
            else
                return "implausible volume figures: " + failure.detail;
        },
        value);
}

// With 4096-byte fragments, 1000 blocks, 300 free and 250 available, size is 4096000, free
// 1228800, available 1024000 and used 2867200 (700 blocks). Used comes from the free count, so
// used plus available may fall short of the size.
SpaceFigures spaceFigures(const FileSystemFigures& figures) {
    using namespace BlockArithmetic;
    return {
        .size = bytes(figures.fragmentSize, figures.totalBlocks),
        .free = bytes(figures.fragmentSize, figures.freeBlocks),
        .available = bytes(figures.fragmentSize, figures.availableBlocks),
        .used = bytes(figures.fragmentSize, BlockArithmetic::used(figures.totalBlocks, figures.freeBlocks)),
    };
}

std::expected<SpaceFigures, Failure> checked(const SpaceFigures& f) {
    // A size of 0 is refused along with negative figures, so a file system that reports no blocks
    // yields a failure, not an empty volume.
    if (f.size <= 0 || f.free < 0 || f.available < 0 || f.used < 0)
        return std::unexpected(Failure{Failure::Implausible{
            "size " + std::to_string(f.size) + ", free " + std::to_string(f.free) + ", available " +
            std::to_string(f.available) + ", used " + std::to_string(f.used)}});
    if (f.used > f.size || f.free > f.size)
        return std::unexpected(Failure{Failure::Implausible{"used " + std::to_string(f.used) + " or free " +
                                                            std::to_string(f.free) + " exceeds size " +
                                                            std::to_string(f.size)}});
    return f;
}

std::expected<VolumeUsageMeasurement, Failure> read(const RawPath& path, Date now,
                                                    const std::shared_ptr<const VolumePlatform>& platform,
                                                    std::chrono::milliseconds liveQueryTimeout) {
    MountTable table(platform->mountEntries(), FirmlinkMap::empty());
    const MountEntry* mount = table.mount(path);

    std::expected<FileSystemFigures, int> figures = std::unexpected(0);
    // `mount` is null when the table has no mount for the path; the figures are then asked
    // directly, like those of a local mount.
    if (mount && (fileSystemTypeFacts(mount->filesystemType).mayHang() || !mount->isLocal())) {
        BoundedFigures answer = boundedStatistics(platform, {path}, liveQueryTimeout).front();
        // No answer in time becomes ETIMEDOUT, so callers meet it as an ordinary `Call` failure.
        figures = answer ? *answer : std::unexpected(ETIMEDOUT);
    } else {
        figures = platform->statistics(path);
    }
    if (!figures)
        return std::unexpected(Failure{Failure::Call{figures.error()}});
    std::expected<SpaceFigures, Failure> space = checked(spaceFigures(*figures));
    if (!space)
        return std::unexpected(space.error());

    VolumeUsageMeasurement measurement;
    std::expected<PathStatus, int> status = platform->status(path);
    // A failed lstat does not fail the measurement: the device stays 0 and the mount, which can't
    // be compared without a status, is kept.
    measurement.device = status ? status->device : 0;
    // The mount list names the file system; a path that is itself a link to another file
    // system must not borrow the name of the one its link lives on.
    if (mount && status && mount->deviceID != status->device)
        mount = nullptr;
    if (mount) {
        measurement.mountPath = mount->mountPath;
        measurement.fileSystem = mount->filesystemType;
        measurement.deviceNode = mount->deviceNode;
        measurement.uuid = platform->blockDevices().facts(mount->deviceID, mount->deviceNode).uuid;
    } else {
        // Without a mount the path stands in for the mount point, and the file-system type and
        // device node keep their defaults.
        measurement.mountPath = path;
        if (status)
            measurement.uuid = platform->blockDevices().facts(status->device, {}).uuid;
    }
    measurement.sizeBytes = space->size;
    measurement.freeBytes = space->free;
    measurement.availableBytes = space->available;
    measurement.usedBytes = space->used;
    // The time is the caller's, not a clock reading taken here.
    measurement.observedAt = now;
    return measurement;
}

} // namespace brevanto::VolumeUsageProbe

size_t std::hash<brevanto::VolumeUsageProbe::Failure>::operator()(
    const brevanto::VolumeUsageProbe::Failure& failure) const noexcept {
    using namespace brevanto::VolumeUsageProbe;
    // The index keeps kinds apart: `Call` with 5 and `ShortBuffer` with 5 hash different inputs.
    size_t kind = failure.value.index();
    return std::visit(
        [&](const auto& f) -> size_t {
            using T = std::decay_t<decltype(f)>;
            if constexpr (std::is_same_v<T, Failure::Call>)
                return brevanto::hashValues(kind, f.errorNumber);
            else if constexpr (std::is_same_v<T, Failure::ShortBuffer>)
                return brevanto::hashValues(kind, f.byteCount);
            else if constexpr (std::is_same_v<T, Failure::AttributeMissing>)
                return brevanto::hashValues(kind, f.name);
            else
                return brevanto::hashValues(kind, f.detail);
        },
        failure.value);
}
