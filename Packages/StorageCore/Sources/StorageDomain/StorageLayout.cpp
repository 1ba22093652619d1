/*
 * Works out byte figures for disks, containers and mounted file systems, finds which of them a
 * device belongs to, and converts the whole layout to and from JSON. The lookups walk the lists
 * held by the layout and return the first match, or nothing. The container lookup first reduces a
 * device name to its volume, so the device of a mounted snapshot leads to the same container as
 * the volume itself. Derived figures are computed on each call and never stored; only the measured
 * values they rest on reach the JSON.
 */
#include "StorageDomain/StorageLayout.h"

#include "StorageDomain/SaturatingArithmetic.h"

#include <algorithm>
#include <cstdint>
#include <unicode/uchar.h>
#include <unicode/utf8.h>

namespace brevanto {

namespace {

// Numeric in the Unicode sense: any code point with a numeric type (digits of every
// script, and other numerals), not only 0 to 9.
bool isNumericText(std::string_view text) {
    // Empty text is not a number. This keeps a name such as "disks1s2", whose first piece is
    // empty, from being taken for a snapshot device.
    if (text.empty())
        return false;
    // The ICU macro below reads unsigned bytes and counts with 32-bit indexes, hence the casts.
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(text.data());
    int32_t length = static_cast<int32_t>(text.size());
    int32_t i = 0;
    while (i < length) {
        UChar32 c;
        // Moves `i` past one whole code point and sets `c` negative when the bytes are not valid
        // UTF-8, so malformed text fails the test below.
        U8_NEXT(bytes, i, length, c);
        if (c < 0 || u_getIntPropertyValue(c, UCHAR_NUMERIC_TYPE) == U_NT_NONE)
            return false;
    }
    return true;
}

// Byte sums and differences are not clamped at zero, but they saturate instead of
// overflowing on absurd figures.
constexpr auto add = saturatingAdd;
constexpr auto subtract = saturatingSubtract;

} // namespace

// A disk of 500 bytes with partitions of 200 and 250 leaves 50. If the partitions add up to more
// than the disk, the result is negative, and callers must expect that.
std::int64_t PhysicalDisk::unpartitionedBytes() const {
    std::int64_t rest = sizeBytes;
    for (const auto& p : partitions)
        rest = subtract(rest, p.sizeBytes);
    return rest;
}

std::int64_t APFSContainer::usedBytes() const {
    return subtract(capacityCeiling, capacityFree);
}

std::int64_t APFSContainer::volumesInUseBytes() const {
    std::int64_t sum = 0;
    for (const auto& v : volumes)
        sum = add(sum, v.capacityInUse);
    return sum;
}

// What the container uses beyond its volumes. With a ceiling of 1000 and 400 free, 600 are used;
// volumes of 350 and 200 account for 550, so the overhead is 50. It turns negative when the
// volumes report more than the container does.
std::int64_t APFSContainer::containerOverheadBytes() const {
    return subtract(usedBytes(), volumesInUseBytes());
}

// Space that is neither in use nor free: 100 in size, 60 in use and 35 free give 5. Unlike the
// container figures this one never drops below zero. The inner limits count a negative input as
// zero; otherwise -10 in use would add 10 to the reserve.
std::int64_t MountedFileSystem::reservedBytes() const {
    return std::max<std::int64_t>(subtract(subtract(sizeBytes, std::max<std::int64_t>(inUseBytes, 0)),
                                           std::max<std::int64_t>(freeBytes, 0)),
                                  0);
}

// One file system may answer to several device numbers, so the whole list is searched; an empty
// list holds nothing.
bool MountedFileSystem::holds(std::uint64_t device) const {
    return std::ranges::find(devices, device) != devices.end();
}

// Turns the device of a mounted snapshot into the device of its volume: "/dev/disk3s1s1" becomes
// "disk3s1". Any other name comes back unchanged except for a leading "/dev/", so "disk3s1" stays
// as it is and "/dev/sda1" becomes "sda1".
std::string APFSVolume::volumeIdentifier(std::string_view deviceNode) {
    std::string_view text = deviceNode;
    if (text.starts_with("/dev/"))
        text.remove_prefix(5);
    if (!text.starts_with("disk"))
        return std::string(text);
    // Skips "disk" before splitting, because the "s" in that word would otherwise count as a
    // separator.
    std::string_view rest = text.substr(4);
    std::vector<std::string_view> pieces;
    size_t start = 0;
    // Splits at each "s" and keeps empty pieces: "3s1s1" gives "3", "1", "1", and "3s1s" gives
    // "3", "1" and an empty piece, which the number test then turns away.
    for (;;) {
        size_t s = rest.find('s', start);
        pieces.push_back(
            rest.substr(start, s == std::string_view::npos ? std::string_view::npos : s - start));
        if (s == std::string_view::npos)
            break;
        start = s + 1;
    }
    // Exactly three pieces mean disk, volume and snapshot. Two pieces already name a volume or
    // partition, and one names a whole disk.
    if (pieces.size() != 3)
        return std::string(text);
    for (auto piece : pieces)
        if (!isNumericText(piece))
            return std::string(text);
    // Leaves out the third piece, the number of the snapshot.
    return "disk" + std::string(pieces[0]) + "s" + std::string(pieces[1]);
}

// The kind is taken from `this->name` because the parameter has been moved from by then. Members
// are initialized in the order they are declared, so `name` must stay declared ahead of `kind`.
APFSSnapshot::APFSSnapshot(std::string name, std::optional<std::string> uuid, std::optional<std::int64_t> xid,
                           std::optional<bool> isPurgeable)
    : name(std::move(name))
    , uuid(std::move(uuid))
    , xid(xid)
    , isPurgeable(isPurgeable)
    , kind(kindForName(this->name)) {}

// Compares the start of the name exactly, including upper and lower case; a name with neither
// prefix, or an empty one, is `other`.
APFSSnapshot::Kind APFSSnapshot::kindForName(std::string_view name) {
    if (name.starts_with("com.apple.TimeMachine."))
        return Kind::timeMachine;
    if (name.starts_with("com.apple.os.update-"))
        return Kind::osUpdate;
    return Kind::other;
}

// Null means the listing was not available, which differs from a pointer to an empty list, where
// the volume simply has no snapshots. The pointer refers into this object and lasts only as long
// as the listed value does.
const std::vector<APFSSnapshot>* SnapshotListing::snapshots() const {
    const auto* listed = std::get_if<Listed>(&value);
    return listed ? &listed->snapshots : nullptr;
}

const std::string* SnapshotListing::unavailableReason() const {
    const auto* unavailable = std::get_if<Unavailable>(&value);
    return unavailable ? &unavailable->reason : nullptr;
}

// Accepts a device node, a volume or a snapshot device, since the name is reduced first. The
// volumes must hold the short form, without "/dev/", to be found. The result is a copy, so
// changing it leaves the layout untouched.
std::optional<APFSContainer> StorageLayout::container(std::string_view ofVolume) const {
    auto identifier = APFSVolume::volumeIdentifier(ofVolume);
    for (const auto& c : containers)
        for (const auto& v : c.volumes)
            if (v.deviceIdentifier == identifier)
                return c;
    return std::nullopt;
}

// Compares names exactly as given: unlike the container lookup it neither strips "/dev/" nor drops
// a snapshot number, so callers pass the identifier in the form the image lists.
std::optional<AttachedDiskImage> StorageLayout::diskImage(std::string_view backing) const {
    for (const auto& image : diskImages)
        for (const auto& device : image.deviceIdentifiers)
            if (device == backing)
                return image;
    return std::nullopt;
}

// Returns a pointer into `fileSystems` and not a copy; it becomes invalid when that vector is
// changed or the layout goes away.
const MountedFileSystem* StorageLayout::fileSystem(std::uint64_t device) const {
    for (const auto& fileSystem : fileSystems)
        if (fileSystem.holds(device))
            return &fileSystem;
    return nullptr;
}

// Answers for a whole disk as well as for one of its partitions: given "disk0" or a partition
// "disk0s2" listed under it, the result is "disk0". Volumes of containers are not searched here.
std::optional<std::string> StorageLayout::diskHolding(std::string_view device) const {
    for (const auto& disk : disks) {
        if (disk.deviceIdentifier == device)
            return disk.deviceIdentifier;
        for (const auto& partition : disk.partitions)
            if (partition.deviceIdentifier == device)
                return disk.deviceIdentifier;
    }
    return std::nullopt;
}

void to_json(Json& j, const Partition& v) {
    j = Json::object();
    json::put(j, "deviceIdentifier", v.deviceIdentifier);
    json::put(j, "sizeBytes", v.sizeBytes);
    json::put(j, "content", v.content);
}

void from_json(const Json& j, Partition& v) {
    json::require(j, "deviceIdentifier", v.deviceIdentifier);
    json::require(j, "sizeBytes", v.sizeBytes);
    json::optional(j, "content", v.content);
}

void to_json(Json& j, const PhysicalDisk& v) {
    j = Json::object();
    json::put(j, "deviceIdentifier", v.deviceIdentifier);
    json::put(j, "sizeBytes", v.sizeBytes);
    json::put(j, "content", v.content);
    json::put(j, "mediaName", v.mediaName);
    json::put(j, "isInternal", v.isInternal);
    json::put(j, "isSolidState", v.isSolidState);
    json::put(j, "partitions", v.partitions);
}

// A disk without partitions still needs the `partitions` member as an empty list; descriptive
// details such as media name or solid state may be missing.
void from_json(const Json& j, PhysicalDisk& v) {
    json::require(j, "deviceIdentifier", v.deviceIdentifier);
    json::require(j, "sizeBytes", v.sizeBytes);
    json::optional(j, "content", v.content);
    json::optional(j, "mediaName", v.mediaName);
    json::optional(j, "isInternal", v.isInternal);
    json::optional(j, "isSolidState", v.isSolidState);
    json::require(j, "partitions", v.partitions);
}

void to_json(Json& j, const PhysicalStore& v) {
    j = Json::object();
    json::put(j, "deviceIdentifier", v.deviceIdentifier);
    json::put(j, "sizeBytes", v.sizeBytes);
}

void from_json(const Json& j, PhysicalStore& v) {
    json::require(j, "deviceIdentifier", v.deviceIdentifier);
    json::require(j, "sizeBytes", v.sizeBytes);
}

void to_json(Json& j, const MountedFileSystem& v) {
    j = Json::object();
    json::put(j, "deviceIdentifier", v.deviceIdentifier);
    json::put(j, "devices", v.devices);
    json::put(j, "stores", v.stores);
    json::put(j, "mountPath", v.mountPath);
    json::put(j, "filesystemType", v.filesystemType);
    json::put(j, "sizeBytes", v.sizeBytes);
    json::put(j, "inUseBytes", v.inUseBytes);
    json::put(j, "freeBytes", v.freeBytes);
}

// All members are required, as the reserve is worked out from size, use and free space and would
// mislead if one were silently zero.
void from_json(const Json& j, MountedFileSystem& v) {
    json::require(j, "deviceIdentifier", v.deviceIdentifier);
    json::require(j, "devices", v.devices);
    json::require(j, "stores", v.stores);
    json::require(j, "mountPath", v.mountPath);
    json::require(j, "filesystemType", v.filesystemType);
    json::require(j, "sizeBytes", v.sizeBytes);
    json::require(j, "inUseBytes", v.inUseBytes);
    json::require(j, "freeBytes", v.freeBytes);
}

void to_json(Json& j, const APFSVolume& v) {
    j = Json::object();
    json::put(j, "deviceIdentifier", v.deviceIdentifier);
    json::put(j, "uuid", v.uuid);
    json::put(j, "name", v.name);
    json::put(j, "roles", v.roles);
    json::put(j, "capacityInUse", v.capacityInUse);
    json::put(j, "capacityQuota", v.capacityQuota);
    json::put(j, "capacityReserve", v.capacityReserve);
    json::put(j, "isEncrypted", v.isEncrypted);
    json::put(j, "isFileVault", v.isFileVault);
    json::put(j, "isLocked", v.isLocked);
}

// Quota, reserve and the encryption flags are optional, whereas the capacity in use is required
// because the container's overhead is computed from it.
void from_json(const Json& j, APFSVolume& v) {
    json::require(j, "deviceIdentifier", v.deviceIdentifier);
    json::require(j, "uuid", v.uuid);
    json::require(j, "name", v.name);
    json::require(j, "roles", v.roles);
    json::require(j, "capacityInUse", v.capacityInUse);
    json::optional(j, "capacityQuota", v.capacityQuota);
    json::optional(j, "capacityReserve", v.capacityReserve);
    json::optional(j, "isEncrypted", v.isEncrypted);
    json::optional(j, "isFileVault", v.isFileVault);
    json::optional(j, "isLocked", v.isLocked);
}

// Used and overhead bytes are left out, since they follow from ceiling, free space and volumes.
void to_json(Json& j, const APFSContainer& v) {
    j = Json::object();
    json::put(j, "reference", v.reference);
    json::put(j, "uuid", v.uuid);
    json::put(j, "capacityCeiling", v.capacityCeiling);
    json::put(j, "capacityFree", v.capacityFree);
    json::put(j, "physicalStores", v.physicalStores);
    json::put(j, "volumes", v.volumes);
}

void from_json(const Json& j, APFSContainer& v) {
    json::require(j, "reference", v.reference);
    json::require(j, "uuid", v.uuid);
    json::require(j, "capacityCeiling", v.capacityCeiling);
    json::require(j, "capacityFree", v.capacityFree);
    json::require(j, "physicalStores", v.physicalStores);
    json::require(j, "volumes", v.volumes);
}

void to_json(Json& j, const AttachedDiskImage& v) {
    j = Json::object();
    json::put(j, "imagePath", v.imagePath);
    json::put(j, "deviceIdentifiers", v.deviceIdentifiers);
    json::put(j, "mountPoints", v.mountPoints);
    json::put(j, "isWritable", v.isWritable);
}

void from_json(const Json& j, AttachedDiskImage& v) {
    json::require(j, "imagePath", v.imagePath);
    json::require(j, "deviceIdentifiers", v.deviceIdentifiers);
    json::require(j, "mountPoints", v.mountPoints);
    json::optional(j, "isWritable", v.isWritable);
}

// The kind is written although the name implies it, because reading does not go through the
// constructor that would derive it.
void to_json(Json& j, const APFSSnapshot& v) {
    j = Json::object();
    json::put(j, "name", v.name);
    json::put(j, "uuid", v.uuid);
    json::put(j, "xid", v.xid);
    json::put(j, "isPurgeable", v.isPurgeable);
    json::put(j, "kind", v.kind);
}

void from_json(const Json& j, APFSSnapshot& v) {
    json::require(j, "name", v.name);
    json::optional(j, "uuid", v.uuid);
    json::optional(j, "xid", v.xid);
    json::optional(j, "isPurgeable", v.isPurgeable);
    // The stored kind stands, even when the name would give another.
    json::require(j, "kind", v.kind);
}

namespace {
// The case names accepted on reading; they must match the names `to_json` writes below.
constexpr std::string_view listingCases[] = {"listed", "unavailable"};
}

void to_json(Json& j, const SnapshotListing& v) {
    Json payload = Json::object();
    if (const auto* list = v.snapshots()) {
        json::put(payload, "_0", *list);
        j = json::taggedCase("listed", std::move(payload));
    } else {
        // The dereference relies on `Unavailable` being the only alternative to `Listed`. A third
        // alternative would make this pointer null and needs a branch of its own.
        json::put(payload, "reason", *v.unavailableReason());
        j = json::taggedCase("unavailable", std::move(payload));
    }
}

void from_json(const Json& j, SnapshotListing& v) {
    // Passes the accepted names along, so the `else` branch below can take any name but "listed"
    // to be "unavailable". A new case needs both an entry in the list and a branch here.
    auto [name, payload] = json::readTaggedCase(j, listingCases);
    if (name == "listed") {
        // Filled as a local and moved in at the end, so a read that throws leaves `v` as it was.
        SnapshotListing::Listed listed;
        json::require(*payload, "_0", listed.snapshots);
        v.value = std::move(listed);
    } else {
        SnapshotListing::Unavailable unavailable;
        json::require(*payload, "reason", unavailable.reason);
        v.value = std::move(unavailable);
    }
}

void to_json(Json& j, const StorageLayout& v) {
    j = Json::object();
    json::put(j, "disks", v.disks);
    json::put(j, "containers", v.containers);
    json::put(j, "diskImages", v.diskImages);
    // Left out where there are none, as on macOS, whose form stays as it was.
    if (!v.fileSystems.empty())
        json::put(j, "fileSystems", v.fileSystems);
    // Built by hand as one object keyed by volume. It is written even when empty, because the
    // reader refuses a layout without this member.
    Json snapshots = Json::object();
    for (const auto& [volume, listing] : v.snapshots)
        snapshots[volume] = json::write(listing);
    j["snapshots"] = std::move(snapshots);
    json::put(j, "problems", v.problems);
    json::put(j, "observedAt", v.observedAt);
}

void from_json(const Json& j, StorageLayout& v) {
    json::require(j, "disks", v.disks);
    json::require(j, "containers", v.containers);
    json::require(j, "diskImages", v.diskImages);
    // Goes through an optional because the writer omits an empty list: a missing member then gives
    // an empty vector, which also replaces whatever `v` held before.
    std::optional<std::vector<MountedFileSystem>> fileSystems;
    json::optional(j, "fileSystems", fileSystems);
    v.fileSystems = std::move(fileSystems).value_or(std::vector<MountedFileSystem>{});
    // Checked by hand, presence first and then type, because the iterator may not be used before
    // it is known to point at a member.
    auto it = j.find("snapshots");
    if (it == j.end())
        throw JsonReadFailure("missing member \"snapshots\"");
    if (!it->is_object())
        throw JsonReadFailure("member \"snapshots\": expected an object");
    // Needed when `v` is reused: `emplace` does not overwrite an existing key, so old listings
    // would otherwise survive.
    v.snapshots.clear();
    for (auto entry = it->begin(); entry != it->end(); ++entry) {
        SnapshotListing listing;
        try {
            json::read(entry.value(), listing);
        } catch (const JsonReadFailure& failure) {
            // Adds the volume to the message, so a failure for the key "disk3s1" begins with
            // member "snapshots".disk3s1 and tells which entry was at fault.
            throw JsonReadFailure("member \"snapshots\"." + entry.key() + ": " + failure.what());
        }
        v.snapshots.emplace(entry.key(), std::move(listing));
    }
    json::require(j, "problems", v.problems);
    json::require(j, "observedAt", v.observedAt);
}

} // namespace brevanto
