/*
 * Turns the property lists printed by diskutil and hdiutil into records of disks, containers, disk
 * images and snapshots. Each parser decodes the bytes, wraps the top dictionary in an Entry and
 * reads keys through it, so the rules for missing or mistyped values sit in one place. A bad
 * required value ends the parser with an error that names the command and the key, and nothing
 * parsed so far is returned. The snapshots function differs: it takes the command's whole result
 * and folds failures into an unavailable listing with a reason.
 */
#include "Scanner/StorageLayoutParser.h"

#include "PropertyList/PropertyList.h"
#include "Scanner/TextRepair.h"

#include <array>

namespace brevanto {

// Only commandFailed uses the status and message. A source "diskutil list" with status 1 and
// message "Busy" reads "diskutil list failed (1): Busy"; an empty message drops the colon as well.
std::string LayoutParseError::text() const {
    switch (kind) {
    case Kind::notAPropertyList:
        return source + ": output is not a property list";
    case Kind::missing:
        return source + ": missing or invalid " + key;
    case Kind::commandFailed:
        return source + " failed (" + std::to_string(status) + ")" + (message.empty() ? "" : ": " + message);
    case Kind::outputTruncated:
        return source + ": output exceeded the size limit";
    case Kind::timedOut:
        return source + ": timed out";
    }
    // Reached only if kind holds a value outside the cases above.
    return source;
}

namespace StorageLayoutParser {

namespace {

using Fail = std::unexpected<LayoutParseError>;

// The value rules every parser here shares: what counts as present, and of which type.
class Entry {
public:
    Entry(const PropertyList& dictionary, const std::string& source)
        : dictionary_(dictionary)
        , source_(source) {}

    // An empty string counts as missing here, while optionalText passes it on as present.
    std::expected<std::string, LayoutParseError> requiredText(std::string_view key) const {
        const PropertyList* value = dictionary_.find(key);
        if (!value || !value->text() || value->text()->empty())
            return Fail(LayoutParseError::missing(source_, std::string(key)));
        return *value->text();
    }
    // A value of another type reads as absent, so an unexpected type in an optional key does not
    // fail the parse.
    std::optional<std::string> optionalText(std::string_view key) const {
        const PropertyList* value = dictionary_.find(key);
        return value && value->text() ? std::optional<std::string>(*value->text()) : std::nullopt;
    }
    std::optional<std::int64_t> int64Value(std::string_view key) const {
        const PropertyList* value = dictionary_.find(key);
        return value && value->integer() ? std::optional<std::int64_t>(*value->integer()) : std::nullopt;
    }
    std::expected<std::int64_t, LayoutParseError> requiredInt64(std::string_view key) const {
        return nonNegative(key, std::string(key));
    }
    /// An integer of 0 or more, failing with `missing` of the given key text.
    std::expected<std::int64_t, LayoutParseError> nonNegative(std::string_view key,
                                                              std::string failureKey) const {
        // A negative number is treated like a missing one: 0 passes, -1 fails. The failure text is
        // passed in separately from the key that is looked up.
        std::optional<std::int64_t> value = int64Value(key);
        if (!value || *value < 0)
            return Fail(LayoutParseError::missing(source_, std::move(failureKey)));
        return *value;
    }
    std::optional<bool> boolValue(std::string_view key) const {
        const PropertyList* value = dictionary_.find(key);
        return value && value->boolean() ? std::optional<bool>(*value->boolean()) : std::nullopt;
    }
    /// Absent, or of another shape, is no array.
    std::optional<std::vector<Entry>> dictionaries(std::string_view key) const {
        const PropertyList* value = dictionary_.find(key);
        if (!value || !value->array())
            return std::nullopt;
        std::vector<Entry> entries;
        for (const PropertyList& item : *value->array()) {
            // One item of another type makes the whole array count as absent, so no shortened list
            // is handed out. An empty array is still an array and gives an empty vector, which
            // matters to callers that require the key.
            if (!item.dictionary())
                return std::nullopt;
            entries.emplace_back(item, source_);
        }
        return entries;
    }
    std::optional<std::vector<std::string>> texts(std::string_view key) const {
        const PropertyList* value = dictionary_.find(key);
        if (!value || !value->array())
            return std::nullopt;
        std::vector<std::string> texts;
        for (const PropertyList& item : *value->array()) {
            // The same all-or-nothing rule as in dictionaries, here for strings.
            if (!item.text())
                return std::nullopt;
            texts.push_back(*item.text());
        }
        return texts;
    }
    bool has(std::string_view key) const { return dictionary_.find(key) != nullptr; }

private:
    // Both are references, so the decoded list and the source string must outlive this entry and
    // the entries that dictionaries makes from it. The parsers keep both in locals for as long as
    // they read.
    const PropertyList& dictionary_;
    const std::string& source_;
};

// A property list whose top level is a dictionary, or nothing.
std::optional<PropertyList> decode(std::string_view bytes) {
    std::optional<PropertyList> list = PropertyList::parse(bytes);
    if (!list || !list->dictionary())
        return std::nullopt;
    return list;
}

std::expected<Partition, LayoutParseError> partition(const Entry& entry) {
    auto identifier = entry.requiredText("DeviceIdentifier");
    if (!identifier)
        return Fail(identifier.error());
    // A size of 0 is accepted; only a missing, mistyped or negative one fails the partition, and
    // with it the whole disk list.
    auto size = entry.nonNegative("Size", "Size");
    if (!size)
        return Fail(size.error());
    return Partition{*identifier, *size, entry.optionalText("Content")};
}

std::expected<APFSVolume, LayoutParseError> volume(const Entry& entry) {
    APFSVolume v;
    auto identifier = entry.requiredText("DeviceIdentifier");
    if (!identifier)
        return Fail(identifier.error());
    v.deviceIdentifier = *identifier;
    auto uuid = entry.requiredText("APFSVolumeUUID");
    if (!uuid)
        return Fail(uuid.error());
    v.uuid = *uuid;
    // A volume without a name or roles is still valid and gets an empty name and an empty role
    // list; the identifier, the UUID and the capacity in use have no such fallback.
    v.name = entry.optionalText("Name").value_or("");
    v.roles = entry.texts("Roles").value_or(std::vector<std::string>{});
    auto inUse = entry.requiredInt64("CapacityInUse");
    if (!inUse)
        return Fail(inUse.error());
    v.capacityInUse = *inUse;
    // 0 means "none set".
    if (auto quota = entry.int64Value("CapacityQuota"); quota && *quota > 0)
        v.capacityQuota = quota;
    if (auto reserve = entry.int64Value("CapacityReserve"); reserve && *reserve > 0)
        v.capacityReserve = reserve;
    // These three stay optional, so a flag that was not reported can be told apart from one
    // reported as false.
    v.isEncrypted = entry.boolValue("Encryption");
    v.isFileVault = entry.boolValue("FileVault");
    v.isLocked = entry.boolValue("Locked");
    return v;
}

std::expected<APFSContainer, LayoutParseError> container(const Entry& entry, const std::string& source) {
    APFSContainer c;
    // Read first because later errors use the reference to say which container was at fault.
    auto reference = entry.requiredText("ContainerReference");
    if (!reference)
        return Fail(reference.error());
    c.reference = *reference;
    // A container without a list of physical stores is accepted with none, but a store that is
    // listed must have an identifier and a size.
    for (const Entry& store : entry.dictionaries("PhysicalStores").value_or(std::vector<Entry>{})) {
        auto identifier = store.requiredText("DeviceIdentifier");
        if (!identifier)
            return Fail(identifier.error());
        auto size = store.nonNegative("Size", "Size");
        if (!size)
            return Fail(size.error());
        c.physicalStores.push_back(PhysicalStore{*identifier, *size});
    }
    std::optional<std::vector<Entry>> volumes = entry.dictionaries("Volumes");
    // Unlike the stores, the volume list must be present. An empty list passes and gives a
    // container without volumes.
    if (!volumes)
        return Fail(LayoutParseError::missing(source, "Volumes of " + c.reference));
    for (const Entry& v : *volumes) {
        auto parsed = volume(v);
        if (!parsed)
            return Fail(parsed.error());
        c.volumes.push_back(std::move(*parsed));
    }
    auto uuid = entry.requiredText("APFSContainerUUID");
    if (!uuid)
        return Fail(uuid.error());
    c.uuid = *uuid;
    auto ceiling = entry.requiredInt64("CapacityCeiling");
    if (!ceiling)
        return Fail(ceiling.error());
    c.capacityCeiling = *ceiling;
    auto free = entry.requiredInt64("CapacityFree");
    if (!free)
        return Fail(free.error());
    c.capacityFree = *free;
    // Free space may equal the ceiling but not exceed it: with a ceiling of 1000, 1000 free passes
    // and 1200 fails the whole parse.
    if (c.capacityFree > c.capacityCeiling)
        return Fail(LayoutParseError::missing(source, "CapacityFree of " + c.reference + " (out of range)"));
    return c;
}

// The first piece of the text between line breaks that is not empty, or nothing.
std::optional<std::string> firstPiece(std::string_view bytes) {
    // Only the first 1024 bytes are looked at, so long output stays cheap. The cut can split a
    // multi-byte character, which is one reason to repair the text after cutting and not before.
    std::string text = repairedUTF8(bytes.substr(0, 1024));
    constexpr std::array<std::string_view, 8> breaks{"\r\n", "\n",       "\v",           "\f",
                                                     "\r",   "\xC2\x85", "\xE2\x80\xA8", "\xE2\x80\xA9"};
    std::string_view rest = text;
    while (!rest.empty()) {
        size_t end = rest.size();
        size_t length = 0;
        // Finds the earliest break, and the longest one where two start at the same place. For
        // "\r\nDone" the pair wins at 0 with length 2, so the empty piece before it is skipped and
        // the next round returns "Done". When no break is left, the end stays at the full size and
        // the loop finishes after this piece.
        for (std::string_view b : breaks)
            if (size_t at = rest.find(b); at < end || (at == end && b.size() > length)) {
                end = at;
                length = b.size();
            }
        std::string_view piece = rest.substr(0, end);
        rest.remove_prefix(std::min(rest.size(), end + length));
        if (!piece.empty()) {
            // A first piece of only spaces and tabs ends the search, and later lines are not
            // tried: "  \nBusy" gives nothing.
            if (piece.find_first_not_of(" \t") == std::string_view::npos)
                return std::nullopt;
            return std::string(piece);
        }
    }
    return std::nullopt;
}

} // namespace

std::string firstLine(std::string_view bytes) {
    return firstPiece(bytes).value_or("No output");
}

// The error stream comes first. If it yields no line, the first line of normal output is used, and
// failing that "No output", so the message is never empty.
std::string failureMessage(const SystemCommandOutput& output) {
    if (std::optional<std::string> line = firstPiece(output.errorOutput))
        return *line;
    return firstLine(output.output);
}

std::expected<std::vector<PhysicalDisk>, LayoutParseError>
physicalDisks(std::string_view list, const std::map<std::string, std::string>& info) {
    const std::string source = "diskutil list -plist physical";
    std::optional<PropertyList> decoded = decode(list);
    if (!decoded)
        return Fail(LayoutParseError::notAPropertyList(source));
    Entry top(*decoded, source);
    std::optional<std::vector<Entry>> entries = top.dictionaries("AllDisksAndPartitions");
    // A missing array is an error, while an empty one gives an empty disk list.
    if (!entries)
        return Fail(LayoutParseError::missing(source, "AllDisksAndPartitions"));

    std::vector<PhysicalDisk> disks;
    for (const Entry& entry : *entries) {
        // An APFS container's synthesized disk, not a physical one.
        if (entry.has("APFSVolumes") || entry.has("APFSPhysicalStores"))
            continue;
        PhysicalDisk disk;
        auto identifier = entry.requiredText("DeviceIdentifier");
        if (!identifier)
            return Fail(identifier.error());
        disk.deviceIdentifier = *identifier;
        auto size = entry.requiredInt64("Size");
        if (!size)
            return Fail(size.error());
        disk.sizeBytes = *size;
        // A disk without a partition list is kept with no partitions.
        for (const Entry& p : entry.dictionaries("Partitions").value_or(std::vector<Entry>{})) {
            auto parsed = partition(p);
            if (!parsed)
                return Fail(parsed.error());
            disk.partitions.push_back(std::move(*parsed));
        }
        disk.content = entry.optionalText("Content");

        // The info map is keyed by device identifier. A disk with no entry there is still listed,
        // with its media name and both flags left unset.
        if (auto found = info.find(disk.deviceIdentifier); found != info.end()) {
            // Errors found in the details name the info command and the disk, not the list
            // command.
            const std::string infoSource = "diskutil info -plist " + disk.deviceIdentifier;
            std::optional<PropertyList> decodedInfo = decode(found->second);
            if (!decodedInfo)
                return Fail(LayoutParseError::notAPropertyList(infoSource));
            Entry details(*decodedInfo, infoSource);
            disk.mediaName = details.optionalText("MediaName");
            disk.isInternal = details.boolValue("Internal");
            disk.isSolidState = details.boolValue("SolidState");
            // The list and the details come from separate commands and must describe the same
            // disk. If the list says 500 bytes and the details say 1000, the whole parse fails;
            // details without a size are accepted.
            if (auto infoSize = details.int64Value("Size"); infoSize && *infoSize != disk.sizeBytes)
                return Fail(LayoutParseError::missing(infoSource, "Size (changed)"));
        }
        // Checked last because it needs the disk size and all partitions in place.
        if (disk.unpartitionedBytes() < 0)
            return Fail(LayoutParseError::missing(source, "Partitions of " + disk.deviceIdentifier +
                                                              " (larger than disk)"));
        disks.push_back(std::move(disk));
    }
    return disks;
}

std::expected<std::vector<APFSContainer>, LayoutParseError> containers(std::string_view apfsList) {
    const std::string source = "diskutil apfs list -plist";
    std::optional<PropertyList> decoded = decode(apfsList);
    if (!decoded)
        return Fail(LayoutParseError::notAPropertyList(source));
    // The temporary Entry may go at the end of this line: the entries it returns refer to the
    // decoded list and the source, not to it.
    std::optional<std::vector<Entry>> entries = Entry(*decoded, source).dictionaries("Containers");
    if (!entries)
        return Fail(LayoutParseError::missing(source, "Containers"));
    std::vector<APFSContainer> result;
    for (const Entry& entry : *entries) {
        // One bad container fails the whole list, so a caller does not mistake a partial layout
        // for a full one.
        auto parsed = container(entry, source);
        if (!parsed)
            return Fail(parsed.error());
        result.push_back(std::move(*parsed));
    }
    return result;
}

std::expected<std::vector<AttachedDiskImage>, LayoutParseError> diskImages(std::string_view hdiutilInfo) {
    const std::string source = "hdiutil info -plist";
    std::optional<PropertyList> decoded = decode(hdiutilInfo);
    if (!decoded)
        return Fail(LayoutParseError::notAPropertyList(source));
    std::vector<AttachedDiskImage> images;
    // No images key simply means no images here, whereas containers treats its missing array as an
    // error.
    for (const Entry& entry : Entry(*decoded, source).dictionaries("images").value_or(std::vector<Entry>{})) {
        AttachedDiskImage image;
        auto path = entry.requiredText("image-path");
        if (!path)
            return Fail(path.error());
        image.imagePath = *path;
        // A device entry and a mount point are each optional, so the two lists can differ in
        // length and their positions do not pair up.
        for (const Entry& entity : entry.dictionaries("system-entities").value_or(std::vector<Entry>{})) {
            if (std::optional<std::string> node = entity.optionalText("dev-entry"))
                image.deviceIdentifiers.push_back(APFSVolume::volumeIdentifier(*node));
            if (std::optional<std::string> mountPoint = entity.optionalText("mount-point"))
                image.mountPoints.push_back(*mountPoint);
        }
        image.isWritable = entry.boolValue("writeable");
        images.push_back(std::move(image));
    }
    return images;
}

// The order of the checks picks the reason shown: a timeout or cut-off output is reported as such,
// even if the exit status is also bad. Only output that passes all three checks is parsed.
SnapshotListing snapshots(const SystemCommandOutput& output) {
    if (output.timedOut)
        return SnapshotListing::unavailable("Timed out");
    if (output.truncated)
        return SnapshotListing::unavailable("Output exceeded the size limit");
    if (output.status != 0)
        return SnapshotListing::unavailable(failureMessage(output));
    const std::string source = "diskutil apfs listSnapshots";
    std::optional<PropertyList> decoded = decode(output.output);
    std::optional<std::vector<Entry>> entries;
    if (decoded)
        entries = Entry(*decoded, source).dictionaries("Snapshots");
    // Output that is not a property list, or has no snapshot array, is quoted by its first line as
    // the reason. An empty array is a successful listing with no snapshots.
    if (!entries)
        return SnapshotListing::unavailable(firstLine(output.output));
    std::vector<APFSSnapshot> listed;
    for (const Entry& entry : *entries) {
        std::optional<std::string> name = entry.optionalText("SnapshotName");
        // One nameless snapshot makes the whole listing unavailable, so the result does not
        // quietly come out one short. The UUID, the XID and the purgeable flag may be absent.
        if (!name)
            return SnapshotListing::unavailable("A snapshot without a name was listed");
        listed.emplace_back(*name, entry.optionalText("SnapshotUUID"), entry.int64Value("SnapshotXID"),
                            entry.boolValue("Purgeable"));
    }
    return SnapshotListing::listed(std::move(listed));
}

} // namespace StorageLayoutParser

} // namespace brevanto
