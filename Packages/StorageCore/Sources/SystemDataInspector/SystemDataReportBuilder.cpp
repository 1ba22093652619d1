/*
 * Turns the inputs of one System Data pass into the groups of the report, each an item with
 * children, evidence, an explanation and a cleanup disposition. fileGroups sums the scan's space
 * categories per group and hangs the catalogue locations from locationItems below them; the other
 * group builders each work from inputs of their own, and those returning an optional leave it
 * empty when there is no input to tell of. They share no changing state, so their order matters
 * only to the reader of the report. A size nobody could measure is left absent, with evidence of
 * unknown confidence, instead of being shown as zero. Leftovers and discoveries repeat bytes that
 * other groups already hold, so their figures must not be added to a total.
 */
#include "SystemDataInspector/SystemDataReportBuilder.h"

#include "AppInventory/PlainText.h"
#include "StorageAccounting/SpaceReconciliation.h"
#include "StorageAccounting/StorageAttributionResolver.h"
#include "StorageAccounting/SystemDataClassifier.h"
#include "StorageDomain/ByteFormatting.h"
#include "StorageDomain/SaturatingArithmetic.h"
#include "StorageDomain/Sentence.h"
#include "SystemDataInspector/SystemDataSummaryBuilder.h"

#include <algorithm>
#include <set>
#include <utility>

namespace brevanto::SystemDataReportBuilder {

namespace {

// The values go into StorageEvidence by position. Without bytes the evidence states a fact but no
// figure, and without a date it does not say when it was observed.
StorageEvidence evidence(MeasurementSource source, EvidenceConfidence confidence, std::string summary,
                         std::optional<std::int64_t> bytes = std::nullopt,
                         std::optional<Date> observedAt = std::nullopt) {
    return {source, confidence, std::move(summary), bytes, observedAt};
}

// The -1 keeps an unknown size apart from a known 0 and puts it behind: 5, absent and 0 sort as 5,
// 0, absent.
std::int64_t sortBytes(const SystemDataItem& item) {
    return item.allocatedBytes.value_or(-1);
}

/// Larger first, an absent figure as -1, then by title in the given direction.
void sortItems(std::vector<SystemDataItem>& items, bool titleAscending = true) {
    // The size must be compared through sortBytes on both sides, or the order would not be
    // consistent for absent figures. Items equal in size and title keep the order they came in.
    std::stable_sort(items.begin(), items.end(), [&](const SystemDataItem& a, const SystemDataItem& b) {
        if (sortBytes(a) != sortBytes(b))
            return sortBytes(a) > sortBytes(b);
        return titleAscending ? a.title < b.title : a.title > b.title;
    });
}

// The identifier of a file group, which the items from countedElsewhere carry as their parent. The
// groups built apart write theirs out as literals.
std::string groupID(SystemDataCategory category) {
    return "group:" + std::string(rawValue(category));
}

// Absent both without a scan and with a scan that has no finishing date, so evidence dated with it
// makes no claim about the time in either case.
std::optional<Date> scanFinishedAt(const SystemDataInputs& inputs) {
    return inputs.scan ? inputs.scan->finishedAt : std::nullopt;
}

// The separator stands between parts only, so one part comes back unchanged and an empty list
// gives an empty string, as for a leftover without caveats.
std::string joined(const std::vector<std::string>& parts, std::string_view separator) {
    std::string out;
    for (std::size_t i = 0; i < parts.size(); ++i) {
        if (i > 0)
            out += separator;
        out += parts[i];
    }
    return out;
}

/// The measured evidence of a scanned path, shared by locations and leftovers.
StorageEvidence measuredEvidence(const LocationMeasurement& measurement, const SystemDataInputs& inputs) {
    // An incomplete measurement still carries bytes, but as a lower bound. Callers must sort out
    // unreadable measurements first, because this function would state their bytes as if the scan
    // had seen them: item tests for them before calling, and leftoversGroup drops them.
    if (measurement.isIncomplete)
        return evidence(MeasurementSource::scan, EvidenceConfidence::bounded,
                        "Measured by the scan; part of it could not be read, so this is a lower bound.",
                        measurement.allocatedBytes, scanFinishedAt(inputs));
    return evidence(MeasurementSource::scan, EvidenceConfidence::measured,
                    "Measured by the scan (" + std::to_string(measurement.fileCount) + " files).",
                    measurement.allocatedBytes, scanFinishedAt(inputs));
}

// A path without components, such as the root, has no last one and is shown whole. Otherwise the
// component goes through DisplayName, so that a title is text fit for display and not the raw
// bytes of the name.
std::string lastComponentText(const RawPath& path) {
    std::vector<std::string_view> components = path.components();
    if (components.empty())
        return path.displayString();
    return DisplayName::render(components.back());
}

// Attributes the path from its place and the home folder alone, with the two other arguments
// empty. An unknown type becomes absent unless the caller wants it kept, so an item then carries
// no content type instead of one that says nothing.
std::optional<std::string> contentTypeOf(const RawPath& path, const RawPath& home, bool keepUnknown) {
    StorageContentType type = StorageAttributionResolver::attribute(path, home, {}, {}).storageType;
    if (type == StorageContentType::unknown && !keepUnknown)
        return std::nullopt;
    return std::string(rawValue(type));
}

// Categories fileGroups must pass over because a builder of their own makes the group; without
// this the report could show two groups for one category. Leftovers and discoveries are not listed
// here: fileGroups skips them as long as no bytes, no location and no unreadable count falls to
// them.
const std::set<SystemDataCategory> separatelyBuilt{
    SystemDataCategory::snapshots,        SystemDataCategory::virtualMemory,
    SystemDataCategory::protectedVolumes, SystemDataCategory::unlinkedOpenFiles,
    SystemDataCategory::restricted,       SystemDataCategory::unidentified,
};

bool isRestricted(const StorageCoverageGap& gap) {
    return isGap(gap.reason);
}

// Counts with the same test restrictedGroup filters by, so that the number of unreadable folders
// told under Unidentified agrees with that group. Gaps that were dropped and not recorded are not
// in it; the caller adds them.
std::int64_t restrictedCount(const SystemDataInputs& inputs) {
    return std::count_if(inputs.coverageGaps.begin(), inputs.coverageGaps.end(), isRestricted);
}

} // namespace

// MARK: - File groups

std::string groupExplanation(SystemDataCategory category, const Texts& texts) {
    // Sentences that hold on both platforms are written here, the others come from the platform's
    // texts. The groups built apart end in the empty default, since their builders write their own
    // explanation.
    switch (category) {
    case SystemDataCategory::applicationData:
        return std::string(texts.applicationDataExplanation);
    case SystemDataCategory::caches:
        return "Data apps keep to work faster; usually rebuilt when removed.";
    case SystemDataCategory::logs:
        return std::string(texts.logsExplanation);
    case SystemDataCategory::developer:
        return std::string(texts.developerExplanation);
    case SystemDataCategory::aiModels:
        return "Locally stored AI models. They are your downloads, not caches.";
    case SystemDataCategory::virtualMachines:
        return "Disk images of container and virtual-machine tools. Manage them in their apps.";
    case SystemDataCategory::deviceBackups:
        return std::string(texts.deviceBackupsExplanation);
    case SystemDataCategory::mailAndMessages:
        return std::string(texts.mailExplanation);
    case SystemDataCategory::systemManaged:
        return std::string(texts.systemManagedExplanation);
    case SystemDataCategory::temporary:
        return std::string(texts.temporaryExplanation);
    case SystemDataCategory::userContent:
        return std::string(texts.userContentExplanation);
    default:
        return {};
    }
}

/// The parts of a System Data group that the storage bar shows in another segment (on
/// Linux the operating system's own files of the system-managed group, which the bar
/// calls "System"): one item each, so that the group lists them and no figure counts
/// them as System Data. Groups that never count as System Data have none.
std::vector<SystemDataItem> countedElsewhere(const SystemDataItem& group, const VolumeUsage& usage,
                                             const SystemDataInputs& inputs, const Texts& texts) {
    using Kind = SystemDataSummary::AppleSegment::Kind;
    // The parts only describe a share of the group: the group's own figure is not lowered here. If
    // 8 GB of a 12 GB group belong to another segment of the bar, the group still says 12 GB and
    // lists an item of 8 GB, which a reader of the report has to take off for the System Data
    // share.
    std::vector<SystemDataItem> parts;
    if (group.category == SystemDataCategory::applicationData ||
        group.category == SystemDataCategory::userContent)
        return parts;
    for (const auto& [space, bytes] : usage.categoryBytes) {
        // Three kinds of space category are passed over: those without bytes, those that belong to
        // another group, and, below, those the bar itself counts as System Data.
        if (bytes < 1 || systemDataCategory(space) != group.category)
            continue;
        const Kind kind = SystemDataSummaryBuilder::barKind(space);
        if (kind == Kind::systemData)
            continue;
        const std::string segment(SystemDataSummaryBuilder::title(kind, texts.barPlatform));
        SystemDataItem part;
        // Named as the storage bar of the platform names it ("counted:system" on Linux).
        const bool linuxSystem =
            texts.barPlatform == SystemDataSummaryBuilder::Platform::linux_ && space == SpaceCategory::macOS;
        part.id =
            std::string(countedElsewherePrefix) + (linuxSystem ? "system" : std::string(rawValue(space)));
        part.title = std::string(title(space));
        part.category = group.category;
        part.allocatedBytes = bytes;
        part.isProtected = true;
        // Partiality, category and parent are copied from the group, so the caller has to fill in
        // those fields of the group before it asks for the parts.
        part.isPartial = group.isPartial;
        part.parentID = group.id;
        part.disposition = CleanupDisposition::protected_;
        part.appleCategory = SystemDataClassifier::appleCategory(space);
        part.appleCategoryConfidence = AppleCategoryConfidence::observed;
        part.evidence.push_back(
            evidence(MeasurementSource::scan, EvidenceConfidence::measured,
                     "Allocation of every scanned folder whose location rule is " + part.title + ".", bytes,
                     scanFinishedAt(inputs)));
        part.explanation = std::string(explanation(space)) + " The storage bar counts it as " + segment +
                           ", not as System Data.";
        parts.push_back(std::move(part));
    }
    return parts;
}

// Builds the groups that rest on the scan's space categories. The figure of a group is the sum of
// its categories, not of its children, because the catalogue locations below it are only the
// places known by name within that sum. Without usage of the startup volume the groups come from
// the locations alone and carry no figure.
std::vector<SystemDataItem> fileGroups(const SystemDataInputs& inputs,
                                       const std::optional<VolumeUsage>& dataUsage, const Texts& texts) {
    std::map<SystemDataCategory, std::int64_t> bytes;
    std::map<SystemDataCategory, std::set<AppleCategoryHint>> appleCategories;
    std::map<SystemDataCategory, std::int64_t> unreadable;
    if (dataUsage) {
        // Several space categories can fall in one group and add up there: 3 GB and 2 GB make 5
        // GB. The Apple hints of those categories are collected beside them, since user content
        // takes its own hint from that set.
        for (const auto& [space, count] : dataUsage->categoryBytes) {
            SystemDataCategory category = systemDataCategory(space);
            bytes[category] += count;
            appleCategories[category].insert(SystemDataClassifier::appleCategory(space));
        }
        for (const auto& [space, count] : dataUsage->unreadableItems)
            if (count >= 1)
                unreadable[systemDataCategory(space)] += count;
    }
    std::map<SystemDataCategory, std::vector<SystemDataItem>> locations = locationItems(inputs, texts);

    std::vector<SystemDataItem> groups;
    // Walks the categories in the order of the enumeration, so the result does not depend on which
    // inputs came in; build sorts the groups afterwards.
    for (const auto& [category, name] : EnumNames<SystemDataCategory>::values) {
        if (separatelyBuilt.contains(category))
            continue;
        std::vector<SystemDataItem> children;
        if (auto found = locations.find(category); found != locations.end())
            children = std::move(found->second);
        // A group appears with a figure when the usage has an entry for it, even one of 0 bytes.
        // Without an entry it still appears, its figure absent, when a catalogue location exists
        // there or folders could not be read. With none of these it is skipped.
        const std::int64_t unreadableCount = unreadable.contains(category) ? unreadable.at(category) : 0;
        std::optional<std::int64_t> allocated;
        if (bytes.contains(category))
            allocated = bytes.at(category);
        else if (children.empty() && unreadableCount < 1)
            continue;

        SystemDataItem group;
        group.id = groupID(category);
        group.title = std::string(texts.categoryTitle(category));
        group.category = category;
        group.allocatedBytes = allocated;
        // Any unreadable folder turns the sum into a lower bound, so the same 5 GB is bounded
        // evidence with one such folder and measured evidence with none.
        if (allocated)
            group.evidence.push_back(evidence(
                MeasurementSource::scan,
                unreadableCount >= 1 ? EvidenceConfidence::bounded : EvidenceConfidence::measured,
                "Allocation of every scanned folder whose most specific location rule falls in this group.",
                allocated, scanFinishedAt(inputs)));
        else
            // With a scan the group had nothing readable in it; saying no scan exists
            // would be wrong then.
            group.evidence.push_back(evidence(MeasurementSource::scan, EvidenceConfidence::unknown,
                                              inputs.scan ? "The scan could read nothing here."
                                                          : "No scan of the startup disk yet."));
        group.explanation = groupExplanation(category, texts);
        if (unreadableCount >= 1)
            group.explanation += " " + std::to_string(unreadableCount) +
                                 " folders here could not be read, so the total is at least this size.";
        // Looser than the evidence: a scan that did not finish makes the group partial even if no
        // folder in it was unreadable, because the scan may not have reached all of it.
        group.isPartial = unreadableCount >= 1 || !inputs.scan || !inputs.scan->isComplete;

        // The group takes the disposition its locations agree on; two different ones, or no
        // locations, fall back to system managed for that category and to review for the others.
        // User content is up for review whatever its locations say. This runs before the parts
        // counted elsewhere are appended, as their protected mark would otherwise spoil the
        // agreement.
        std::set<CleanupDisposition> dispositions;
        for (const SystemDataItem& child : children)
            dispositions.insert(child.disposition);
        if (category == SystemDataCategory::userContent)
            group.disposition = CleanupDisposition::reviewRequired;
        else if (dispositions.size() == 1)
            group.disposition = *dispositions.begin();
        else
            group.disposition = category == SystemDataCategory::systemManaged
                                    ? CleanupDisposition::systemManaged
                                    : CleanupDisposition::reviewRequired;

        switch (category) {
        case SystemDataCategory::developer:
            group.appleCategory = AppleCategoryHint::developer;
            break;
        case SystemDataCategory::deviceBackups:
            group.appleCategory = AppleCategoryHint::iOSFiles;
            break;
        case SystemDataCategory::mailAndMessages:
            group.appleCategory = AppleCategoryHint::mailAndMessages;
            break;
        // User content spans several Apple categories. It takes a hint only when all its space
        // categories share one; with photos and documents in it, say, no single hint would be
        // right and the field keeps its default.
        case SystemDataCategory::userContent: {
            const std::set<AppleCategoryHint>& hints = appleCategories[category];
            if (hints.size() == 1)
                group.appleCategory = *hints.begin();
            break;
        }
        default:
            group.appleCategory = AppleCategoryHint::systemData;
        }
        // Only a group shown as System Data needs parts set apart, and only a scan can supply
        // their bytes. The group's identifier, category and partial mark are set by now, as
        // countedElsewhere copies them.
        if (dataUsage && group.appleCategory == AppleCategoryHint::systemData)
            for (SystemDataItem& counted : countedElsewhere(group, *dataUsage, inputs, texts))
                children.push_back(std::move(counted));
        group.children = std::move(children);
        groups.push_back(std::move(group));
    }
    return groups;
}

// MARK: - Snapshots

std::optional<SystemDataItem> snapshotGroup(const SystemDataInputs& inputs, const Texts& texts) {
    // A volume whose snapshots could not be listed contributes its reason. The group is shown for
    // such a reason alone, so that no snapshots found is not mistaken for no snapshots there; it
    // is left out only when there is neither a snapshot nor a reason.
    std::vector<std::string> unlisted;
    for (const auto& [volume, listing] : inputs.layout.snapshots)
        if (const std::string* reason = listing.unavailableReason())
            unlisted.push_back(Sentence::value(volume) + ": " + *reason);
    if (inputs.snapshots.empty() && unlisted.empty())
        return std::nullopt;

    SystemDataItem group;
    group.id = "group:snapshots";
    group.title = std::string(texts.categoryTitle(SystemDataCategory::snapshots));
    group.category = SystemDataCategory::snapshots;
    // The group is partial in every case and gets no byte figure, even when the private bytes of
    // all its snapshots are known. Those figures stand at the items and are not summed.
    group.isPartial = true;
    group.disposition = CleanupDisposition::systemManaged;
    group.appleCategory = AppleCategoryHint::systemData;
    group.evidence.push_back(evidence(MeasurementSource::diskutil, EvidenceConfidence::unknown,
                                      std::string(texts.snapshotsEvidence)));
    group.recommendedAction = std::string(texts.snapshotsAction);

    std::int64_t purgeable = 0;
    for (const SnapshotMeasurement& snapshot : inputs.snapshots) {
        // For the tally an unknown purgeable state counts as not purgeable, while the item below
        // keeps it unknown. The sentence about purgeable snapshots therefore gives a number that
        // was actually reported.
        if (snapshot.isPurgeable.value_or(false))
            ++purgeable;
        SystemDataItem item;
        item.id = "snapshot:" + snapshot.id();
        item.title = snapshot.name;
        item.volumeUUID = snapshot.volumeUUID;
        item.category = SystemDataCategory::snapshots;
        item.allocatedBytes = snapshot.privateBytes;
        // Without private bytes the size is absent and the item partial; the note of the snapshot,
        // used as its explanation, is then what tells the reader about the size.
        item.isPartial = !snapshot.privateBytes;
        item.isPurgeable = snapshot.isPurgeable;
        // Snapshots of a system update are the one kind that is protected and advised against
        // removing. The other kinds are left to the system's own management, with the loss of
        // restore points as the consequence.
        if (snapshot.kind == SnapshotKind::osUpdate) {
            item.isProtected = true;
            item.disposition = CleanupDisposition::protected_;
            item.removalConsequences = std::string(texts.osUpdateConsequences);
            item.recommendedAction = "Never remove.";
        } else {
            item.disposition = CleanupDisposition::systemManaged;
            item.removalConsequences = "Restore points kept in it are lost.";
            item.recommendedAction = std::string(texts.snapshotAction);
        }
        item.appleCategory = AppleCategoryHint::systemData;
        item.explanation = snapshot.sizeNote;
        std::string kind;
        switch (snapshot.kind) {
        case SnapshotKind::timeMachine:
            kind = texts.timeMachineKind;
            break;
        case SnapshotKind::osUpdate:
            kind = texts.osUpdateKind;
            break;
        case SnapshotKind::thirdPartyBackup:
            kind = "Backup app";
            break;
        case SnapshotKind::other:
            kind = "Other snapshot";
            break;
        }
        // The transaction and the UUID are added only when known. For a backup app's snapshot with
        // transaction 42 and no UUID the sentence is Backup app snapshot on, the volume, then XID
        // 42 and a full stop. The evidence carries no bytes: the size stays at the item.
        std::string summary = kind + " snapshot on " + Sentence::value(snapshot.volumeIdentifier);
        if (snapshot.transactionID)
            summary += ", XID " + std::to_string(*snapshot.transactionID);
        if (snapshot.snapshotUUID)
            summary += ", UUID " + Sentence::value(*snapshot.snapshotUUID);
        item.evidence.push_back(
            evidence(snapshot.source, snapshot.confidence, summary + ".", std::nullopt, snapshot.observedAt));
        group.children.push_back(std::move(item));
    }

    // The count is that of the listed snapshots, so it can be 0 when the group exists only for its
    // reasons. Those come last, each with its volume, separated by semicolons.
    group.explanation = std::to_string(inputs.snapshots.size()) +
                        " snapshots. Blocks they keep are inside their volume's in-use figure, " +
                        std::string(texts.snapshotsNoSize);
    if (purgeable >= 1)
        group.explanation += " " + std::to_string(purgeable) + std::string(texts.snapshotsPurgeableTail);
    if (!unlisted.empty())
        group.explanation += " Not listed: " + joined(unlisted, "; ");
    return group;
}

// MARK: - Volumes and virtual memory

SystemDataItem volumeItem(const ProtectedVolumeUsage& usage, SystemDataCategory category,
                          const std::optional<ProtectedVolumeContent>& content, const Texts& texts) {
    // Describes one protected volume for either the virtual memory group or the protected volumes
    // group; the category says which. The item is protected without regard to its role.
    const APFSVolume& volume = usage.volume;
    // The first role names the volume, picks its explanation and decides the Apple category.
    // hasRole looks through all roles instead, so a volume can be grouped by a role that is not
    // the one in its title.
    const std::string role = volume.roles.empty() ? "Volume" : volume.roles.front();
    SystemDataItem item;
    // Up to three pieces of evidence stand side by side: what the disk tool reported, what the
    // mounted volume itself said or why it could not be read, and what a walk of its content
    // found. They measure the same blocks and are not to be added.
    item.evidence.push_back(evidence(MeasurementSource::diskutil, EvidenceConfidence::measured,
                                     "CapacityInUse reported by diskutil.", volume.capacityInUse));
    if (usage.attributeUsage)
        item.evidence.push_back(evidence(MeasurementSource::volumeSpaceUsed, EvidenceConfidence::measured,
                                         "Consumption read from the mounted volume.",
                                         usage.attributeUsage->usedBytes, usage.attributeUsage->observedAt));
    else if (usage.problem)
        item.evidence.push_back(
            evidence(MeasurementSource::volumeSpaceUsed, EvidenceConfidence::unknown, *usage.problem));
    if (content)
        item.evidence.push_back(
            evidence(MeasurementSource::scan,
                     content->allocatedBytes ? EvidenceConfidence::bounded : EvidenceConfidence::unknown,
                     content->note, content->allocatedBytes));
    item.id = "volume:" + volume.deviceIdentifier;
    item.title = volume.name + " (" + role + ")";
    item.category = category;
    item.path = usage.mountPath;
    item.volumeUUID = volume.uuid;
    // The mounted volume's own reading wins over the disk tool's. With 3.2 GB from the tool and
    // 3.1 GB from the volume the item says 3.1 GB, and both stay visible as evidence. The bytes a
    // walk found do not replace either, as they are a lower bound at best.
    item.allocatedBytes = usage.attributeUsage ? usage.attributeUsage->usedBytes : volume.capacityInUse;
    item.isProtected = true;
    item.disposition = CleanupDisposition::protected_;
    item.appleCategory = role == "System" ? AppleCategoryHint::macOS : AppleCategoryHint::systemData;
    // A role without an entry in the table, the placeholder Volume among them, gets the platform's
    // general sentence.
    const auto& roles = SpaceReconciliation::roleExplanations();
    auto found = roles.find(role);
    item.explanation = found != roles.end() ? found->second : std::string(texts.volumeFallbackExplanation);
    if (content)
        item.explanation += " " + content->note;
    item.removalConsequences = std::string(texts.volumeConsequences);
    item.recommendedAction = std::string(texts.volumeAction);
    return item;
}

namespace {

// Divides the protected volumes between two groups: virtualMemoryGroup looks for the VM role and
// protectedVolumeGroup takes the volumes without it. Both must ask the same question, or a volume
// would be counted in both.
bool hasRole(const ProtectedVolumeUsage& usage, std::string_view role) {
    return std::find(usage.volume.roles.begin(), usage.volume.roles.end(), role) != usage.volume.roles.end();
}

// Absent when the content of that volume was not walked, which leaves the item without the third
// piece of evidence and without the note in its explanation.
std::optional<ProtectedVolumeContent> contentOf(const SystemDataInputs& inputs,
                                                const ProtectedVolumeUsage& usage) {
    auto found = inputs.protectedVolumeContent.find(usage.volume.deviceIdentifier);
    if (found == inputs.protectedVolumeContent.end())
        return std::nullopt;
    return found->second;
}

} // namespace

std::optional<SystemDataItem> virtualMemoryGroup(const SystemDataInputs& inputs, const Texts& texts) {
    // Points into inputs, which outlives this call, so no copy of the volume is needed.
    const ProtectedVolumeUsage* vm = nullptr;
    for (const ProtectedVolumeUsage& usage : inputs.protectedVolumes)
        if (hasRole(usage, "VM")) {
            vm = &usage;
            break;
        }
    // From here on there is a VM volume or a swap reading. The choice of the group's figure
    // further down relies on it: without a volume it reads the swap without asking again.
    if (!vm && !inputs.swap)
        return std::nullopt;

    SystemDataItem group;
    if (vm)
        group.children.push_back(
            volumeItem(*vm, SystemDataCategory::virtualMemory, contentOf(inputs, *vm), texts));
    if (const std::optional<SwapUsage>& swap = inputs.swap) {
        SystemDataItem item;
        item.id = "swap";
        item.title = "Swap in use";
        item.category = SystemDataCategory::virtualMemory;
        item.allocatedBytes = swap->usedBytes;
        item.isProtected = true;
        item.isInUse = true;
        // The swap is listed beside the volume in the children, but its parent identifier says
        // that it lies within it. This needs the volume's item to be the first child, which is why
        // that one is added before.
        if (vm)
            item.parentID = group.children.front().id;
        item.disposition = CleanupDisposition::protected_;
        item.appleCategory = AppleCategoryHint::systemData;
        const auto text = [](std::int64_t bytes) {
            return ByteFormatting::string(bytes, ByteUnitStyle::decimal);
        };
        // The sentence gives total, used and free in decimal units, while the evidence itself
        // carries the used bytes, the same figure as the item.
        item.evidence.push_back(evidence(MeasurementSource::swapUsage, EvidenceConfidence::measured,
                                         "Swap total " + text(swap->totalBytes) + ", used " +
                                             text(swap->usedBytes) + ", free " + text(swap->availableBytes) +
                                             (swap->isEncrypted ? ", encrypted." : "."),
                                         swap->usedBytes, swap->observedAt));
        item.explanation = std::string(texts.swapExplanation);
        item.removalConsequences = "Never removed: running apps would lose memory.";
        item.recommendedAction = "Quit memory-heavy apps or restart to shrink it.";
        group.children.push_back(std::move(item));
    }
    group.id = "group:virtualMemory";
    group.title = std::string(texts.categoryTitle(SystemDataCategory::virtualMemory));
    // The group's figure is chosen, not summed. With a VM volume of 4 GB and 3 GB of swap in use
    // the group says 4 GB and not 7; without such a volume it says 3 GB.
    group.category = SystemDataCategory::virtualMemory;
    // The swap lies inside the VM volume: never added to it. Without such a volume (on
    // Linux) the swap in use is the group's figure, 0 included: it is known.
    if (vm)
        group.allocatedBytes = group.children.front().allocatedBytes;
    else
        group.allocatedBytes = inputs.swap->usedBytes;
    group.isProtected = true;
    group.disposition = CleanupDisposition::protected_;
    group.appleCategory = AppleCategoryHint::systemData;
    // The group has no measurement of its own, so it repeats the evidence of its children and a
    // reader who does not open it still sees where the figure comes from.
    for (const SystemDataItem& child : group.children)
        group.evidence.insert(group.evidence.end(), child.evidence.begin(), child.evidence.end());
    group.explanation = std::string(texts.virtualMemoryExplanation);
    return group;
}

std::optional<SystemDataItem> protectedVolumeGroup(const SystemDataInputs& inputs, const Texts& texts) {
    SystemDataItem group;
    std::int64_t total = 0;
    for (const ProtectedVolumeUsage& usage : inputs.protectedVolumes)
        if (!hasRole(usage, "VM")) {
            group.children.push_back(
                volumeItem(usage, SystemDataCategory::protectedVolumes, contentOf(inputs, usage), texts));
            // Adds the figure volumeItem settled on, so the total agrees with the children shown:
            // 6 GB and 1 GB make 7 GB. A volume without a figure adds nothing.
            total += group.children.back().allocatedBytes.value_or(0);
        }
    if (group.children.empty())
        return std::nullopt;
    sortItems(group.children);
    group.id = "group:protectedVolumes";
    group.title = std::string(texts.categoryTitle(SystemDataCategory::protectedVolumes));
    group.category = SystemDataCategory::protectedVolumes;
    group.allocatedBytes = total;
    group.isProtected = true;
    group.disposition = CleanupDisposition::protected_;
    group.evidence.push_back(
        evidence(MeasurementSource::volumeSpaceUsed, EvidenceConfidence::measured,
                 "Each volume's own consumption; separate volumes, so their figures do not overlap."));
    group.explanation = std::string(texts.protectedVolumesExplanation);
    return group;
}

// MARK: - Locations

std::optional<AppOwnedPath> claimedPath(const RawPath& path, const SystemDataInputs& inputs) {
    // Finds the installed application that owns a path or a folder above it. Without an ownership
    // snapshot there is no claim, and the item then says nothing of an owner beyond what the
    // catalogue knows.
    if (!inputs.appOwnership)
        return std::nullopt;
    // Both the path and each owned path go through the same firmlink conversion, as two spellings
    // of one place would otherwise not be seen as one lying in the other.
    const RawPath target = SystemDataClassifier::firmlinked(path);
    const AppOwnedPath* best = nullptr;
    std::size_t bestDepth = 0;
    for (const AppOwnedPath& owned : inputs.appOwnership->ownedPaths) {
        const RawPath ownedPath = SystemDataClassifier::firmlinked(owned.path);
        if (!ownedPath.isPrefix(target))
            continue;
        // The deepest owned path wins, being the most specific. For /home/u/.config/tool/logs a
        // claim on /home/u/.config/tool, four components, beats one on /home/u/.config with three.
        // Of two equally deep claims the earlier one stays, because only a greater depth replaces
        // it.
        const std::size_t depth = ownedPath.components().size();
        if (!best || depth > bestDepth) {
            best = &owned;
            bestDepth = depth;
        }
    }
    return best ? std::optional<AppOwnedPath>(*best) : std::nullopt;
}

// Turns one catalogue location into an item by combining four sources: the catalogue's own facts,
// the scan's measurement, the claim of an installed application and the recovery candidates. Where
// the catalogue and the claim both name an owner, the catalogue wins.
SystemDataItem item(const SystemDataLocation& location, const RawPath& path,
                    const std::optional<LocationMeasurement>& measurement, const SystemDataInputs& inputs,
                    const Texts& texts) {
    // Three states: the owner runs, it does not, or nobody can tell because the location has no
    // owner or the running applications are unknown. The third must stay absent, since a false
    // would say that the owner was checked.
    std::optional<bool> runningByOwner;
    if (location.ownerBundleIdentifier && inputs.runningBundleIdentifiers)
        runningByOwner =
            inputs.runningBundleIdentifiers->contains(std::string(*location.ownerBundleIdentifier));
    // A location without a measurement is not unreadable: nobody has tried to read it yet.
    const bool unreadable = measurement && measurement->isUnreadable;
    CleanupDisposition disposition =
        SystemDataClassifier::disposition(SystemDataClassifier::facts(location, unreadable, runningByOwner));
    const std::optional<AppOwnedPath> claim = claimedPath(path, inputs);

    // Identifier and name are filled separately, so a location that knows only its owner's name
    // can take the identifier from the claim.
    SystemDataItem item;
    if (location.ownerBundleIdentifier)
        item.ownerBundleIdentifier = std::string(*location.ownerBundleIdentifier);
    else if (claim)
        item.ownerBundleIdentifier = claim->ownerBundleIdentifier;
    if (location.ownerName)
        item.ownerDisplayName = std::string(*location.ownerName);
    else if (claim)
        item.ownerDisplayName = claim->ownerDisplayName;

    // What is known of the catalogue's owner is used even when it is false; the claim's state
    // fills in only when nothing is known.
    if (runningByOwner)
        item.isInUse = runningByOwner;
    else if (claim)
        item.isInUse = claim->isRunning;
    // The disposition above was settled without the claim. If the claim's application is running,
    // data that could be rebuilt is lowered to review, because removing it under a running
    // application is a decision for the user.
    if (item.isInUse.value_or(false) && disposition == CleanupDisposition::rebuildable)
        disposition = CleanupDisposition::reviewRequired;

    std::string identified = "Identified by its location";
    if (location.ownerName)
        identified += "; owner: " + std::string(*location.ownerName);
    item.evidence.push_back(
        evidence(MeasurementSource::locationRule, EvidenceConfidence::inferred, identified + "."));
    // The cases go from the least known to the best known. A mount that did not answer is tested
    // before the general unreadable case, since its evidence names the real reason; the other
    // order would hide it behind the plainer sentence.
    if (!measurement)
        item.evidence.push_back(evidence(MeasurementSource::scan, EvidenceConfidence::unknown,
                                         "Exists, but no scan measured it yet."));
    else if (inputs.unansweredLocations.contains(path))
        // What did not answer is the mount's own space figures, asked just now.
        item.evidence.push_back(
            evidence(MeasurementSource::volumeSpaceUsed, EvidenceConfidence::unknown,
                     "Its file system did not answer in time (a network or FUSE mount whose server is not "
                     "responding), so it could not be read; its size is unknown."));
    else if (measurement->isUnreadable)
        item.evidence.push_back(evidence(MeasurementSource::scan, EvidenceConfidence::unknown,
                                         "The scan could not read it; its size is unknown."));
    else
        item.evidence.push_back(measuredEvidence(*measurement, inputs));
    // The catalogue's owner is a name of the system's; an installed app's is the machine's.
    if (item.isInUse.value_or(false) && item.ownerDisplayName)
        item.evidence.push_back(
            evidence(MeasurementSource::locationRule, EvidenceConfidence::measured,
                     (location.ownerName ? *item.ownerDisplayName : Sentence::value(*item.ownerDisplayName)) +
                         " is running."));
    // A path shared by several applications is only inferred to belong to the one named, while a
    // path with a single owner counts as measured.
    if (claim)
        item.evidence.push_back(
            evidence(MeasurementSource::appInventory,
                     claim->isShared ? EvidenceConfidence::inferred : EvidenceConfidence::measured,
                     (claim->isShared ? "Owned with other apps or shared: " : "Owned by the installed app ") +
                         Sentence::value(claim->ownerDisplayName) + ". " + claim->evidence));
    // Of a place that could not be read, nothing was seen either way.
    if (measurement && !measurement->isUnreadable && measurement->fileCount == 0 &&
        measurement->allocatedBytes == 0)
        item.evidence.push_back(evidence(MeasurementSource::scan, EvidenceConfidence::measured,
                                         "The scan saw no files below this location (it may not exist)."));

    // An unreadable location keeps both sizes absent. Copying the measurement's bytes would show a
    // size for something the scan never saw into.
    if (measurement && !measurement->isUnreadable) {
        item.allocatedBytes = measurement->allocatedBytes;
        item.logicalBytes = measurement->logicalBytes;
    }
    // Candidates are matched byte for byte with the path as the catalogue resolved it, and the
    // first match is used. A candidate written in another spelling of the same place finds no
    // item.
    for (const RecoveryEstimator::Candidate& candidate : inputs.recoveryCandidates)
        if (candidate.path.bytes() == path.bytes()) {
            item.recoveryEstimate = RecoveryEstimator::estimate(candidate);
            break;
        }
    const std::optional<std::int64_t> maximum =
        item.recoveryEstimate ? item.recoveryEstimate->maximumRecoverableBytes : std::nullopt;
    // Bytes to reclaim are offered only where the disposition allows a cleanup. Elsewhere a
    // maximum of exactly 0 is still passed on, as it promises nothing, but any other maximum is
    // left out: a protected location with up to 2 GB shows no figure, one with 0 shows 0.
    if (mayOfferCleanup(disposition))
        item.estimatedReclaimableBytes = maximum;
    else if (maximum == 0)
        item.estimatedReclaimableBytes = 0;
    // The lower end is 0 because the estimate is a maximum. A negative estimate is raised to 0, so
    // the range cannot run backwards.
    if (item.estimatedReclaimableBytes)
        item.reclaimableRange = Int64Range{0, std::max<std::int64_t>(*item.estimatedReclaimableBytes, 0)};

    // Built from the path, and locationItems uses it to link children to parents, so it has to
    // differ between the locations of one report.
    item.id = "loc:" + path.displayString();
    item.title = std::string(location.title);
    // The group comes from the path and the home folder, not from the location's entry. A location
    // can therefore land in another group than the one that contains it, which locationItems has
    // to allow for.
    item.category = SystemDataClassifier::group(path, inputs.home);
    item.path = path;
    item.isProtected = disposition == CleanupDisposition::protected_;
    item.isShared = location.isShared || (claim && claim->isShared);
    item.isPartial = !measurement || measurement->isIncomplete;
    if (measurement) {
        item.modifiedAt = measurement->modifiedAt;
        item.nodeID = measurement->nodeID;
    }
    item.disposition = disposition;
    item.cleanupRuleID = location.cleanupRuleID();
    item.appleCategory = location.appleCategory;
    // Without a readable measurement the Apple category is unknown. With one, System Data is just
    // likely, being a collective category, while a more specific category counts as observed.
    item.appleCategoryConfidence =
        !measurement || measurement->isUnreadable                 ? AppleCategoryConfidence::unknown
        : location.appleCategory == AppleCategoryHint::systemData ? AppleCategoryConfidence::likely
                                                                  : AppleCategoryConfidence::observed;
    item.contentType = contentTypeOf(path, inputs.home, false);
    // The item can be opened only when the scan saw files in it and knows its node; without the
    // node there would be nothing to look the contents up by.
    item.hasChildren = measurement && measurement->fileCount > 0 && measurement->nodeID.has_value();
    item.explanation = std::string(location.explanation);
    if (location.consequences)
        item.removalConsequences = std::string(*location.consequences);
    // Where the platform has no such permission, the location's own advice stands.
    if (disposition == CleanupDisposition::blockedByPermissions && !texts.blockedLocationAction.empty())
        item.recommendedAction = std::string(texts.blockedLocationAction);
    else if (location.action)
        item.recommendedAction = std::string(*location.action);
    return item;
}

// Builds the items of the catalogue locations as trees per group, in three steps: make an item for
// each location that is present, link each to the nearest location above it, then nest those links
// that stay within one group.
std::map<SystemDataCategory, std::vector<SystemDataItem>> locationItems(const SystemDataInputs& inputs,
                                                                        const Texts& texts) {
    struct Entry {
        RawPath firmlinked;
        SystemDataItem item;
    };
    std::vector<Entry> entries;
    for (const SystemDataLocation& location : texts.catalog()) {
        RawPath path = location.resolved(inputs.home);
        // A location missing from the map is skipped altogether. One that is present without a
        // measurement exists but was not scanned, and it still gets an item that says so.
        auto found = inputs.locations.find(path);
        if (found == inputs.locations.end())
            continue;
        entries.push_back(
            {SystemDataClassifier::firmlinked(path), item(location, path, found->second, inputs, texts)});
    }
    // Every pair of locations is compared, and the deepest other location that contains this one
    // becomes its parent. With /a, /a/b and /a/b/c in the catalogue, the last is linked to /a/b
    // with two components and not to /a with one. The paths are compared in firmlinked form, like
    // the claims.
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const Entry* parent = nullptr;
        std::size_t parentDepth = 0;
        for (std::size_t j = 0; j < entries.size(); ++j) {
            if (i == j || !entries[j].firmlinked.isPrefix(entries[i].firmlinked))
                continue;
            const std::size_t depth = entries[j].firmlinked.components().size();
            if (!parent || depth > parentDepth) {
                parent = &entries[j];
                parentDepth = depth;
            }
        }
        if (parent)
            entries[i].item.parentID = parent->item.id;
    }
    const auto categoryOf = [&](const std::string& id) -> std::optional<SystemDataCategory> {
        for (const Entry& entry : entries)
            if (entry.item.id == id)
                return entry.item.category;
        return std::nullopt;
    };
    // Collects the children of one item within one group, and theirs in turn. The lambda is handed
    // to itself as the first argument because it has no name to call itself by. Each level is
    // sorted on its own.
    const auto children = [&](auto& self, const std::string& id,
                              SystemDataCategory category) -> std::vector<SystemDataItem> {
        std::vector<SystemDataItem> out;
        for (const Entry& entry : entries)
            if (entry.item.parentID == id && entry.item.category == category) {
                // Works on a copy: the entries must stay whole, as they are searched again for
                // every other parent.
                SystemDataItem child = entry.item;
                child.children = self(self, child.id, category);
                out.push_back(std::move(child));
            }
        sortItems(out);
        return out;
    };
    std::map<SystemDataCategory, std::vector<SystemDataItem>> result;
    for (const Entry& entry : entries) {
        // An item is nested only when its parent is in the same group; otherwise it starts a tree
        // of its own and keeps its parent identifier. For a caches folder holding a logs folder
        // holding another caches folder, all three become top items, since each link crosses a
        // group.
        if (entry.item.parentID && categoryOf(*entry.item.parentID) == entry.item.category)
            continue;
        SystemDataItem top = entry.item;
        top.children = children(children, top.id, top.category);
        result[top.category].push_back(std::move(top));
    }
    for (auto& [category, items] : result)
        sortItems(items);
    return result;
}

// MARK: - Deleted files still open

// How one process holds a deleted file: ", 2 descriptors", ", mapped in memory", ", as its
// program", or several of them.
std::string holdText(const UnlinkedOpenFile::Holder& holder) {
    // The descriptor count is told when there is one, and also when nothing else is known, so the
    // text is never empty. Two descriptors and a mapping give ", 2 descriptors, mapped in memory";
    // a mapping alone gives ", mapped in memory"; none of the three gives ", 0 descriptors".
    const std::size_t count = holder.descriptors.size();
    std::string how = count > 0 || (!holder.memoryMapped && !holder.runningProgram)
                          ? ", " + std::to_string(count) + " descriptor" + (count == 1 ? "" : "s")
                          : "";
    if (holder.memoryMapped)
        how += ", mapped in memory";
    if (holder.runningProgram)
        how += ", as its program";
    return how;
}

// Shows the deleted files that still take space, arranged under the processes that hold them. No
// report means no group, while a report without files still makes one that says how many processes
// were looked at.
std::optional<SystemDataItem> unlinkedGroup(const SystemDataInputs& inputs, const Texts& texts) {
    if (!inputs.unlinked)
        return std::nullopt;
    const UnlinkedOpenFileReport& report = *inputs.unlinked;
    // `who` is a holder's name as a sentence carries it, or the system's "the app".
    const auto quitAction = [](const std::string& who) {
        return "Quit " + who + " when convenient. Brevanto never ends processes on its own.";
    };

    std::vector<SystemDataItem> files;
    // Only the first files of the report, up to the limit, become items. The sums further down run
    // over the whole report and do not depend on this limit.
    for (std::size_t i = 0; i < report.files.size() && i < maxUnlinkedFiles; ++i) {
        const UnlinkedOpenFile& file = report.files[i];
        // A file may come without a holder; then the item has no owner and no process, and its
        // advice speaks of the app in general.
        const UnlinkedOpenFile::Holder* first = file.holders.empty() ? nullptr : &file.holders.front();
        std::vector<std::string> holders;
        for (const UnlinkedOpenFile::Holder& holder : file.holders)
            holders.push_back(Sentence::value(holder.command) + " (PID " + std::to_string(holder.pid) +
                              holdText(holder) + ")");
        SystemDataItem item;
        item.id = "unlinked:" + file.id();
        if (file.displayPath) {
            RawPath path(*file.displayPath);
            item.title = std::string(path.lastComponent());
        } else {
            // Without a last known path the inode number is the only name the file has left.
            item.title = "inode " + std::to_string(file.inode);
        }
        item.category = SystemDataCategory::unlinkedOpenFiles;
        if (first) {
            item.ownerDisplayName = first->command;
            item.processID = first->pid;
        }
        item.logicalBytes = file.logicalBytes;
        item.allocatedBytes = file.allocatedBytes;
        item.isInUse = true;
        // The item stands under its first holder and shows that process: its descriptors,
        // not all holders' (the evidence names every holder and how it holds the file).
        if (first && !first->descriptors.empty())
            item.descriptorCount = static_cast<std::int64_t>(first->descriptors.size());
        item.disposition = CleanupDisposition::appManaged;
        item.appleCategory = AppleCategoryHint::systemData;
        item.evidence.push_back(evidence(
            file.source, file.allocatedBytes ? EvidenceConfidence::measured : EvidenceConfidence::unknown,
            "Deleted (no links), held open by " + joined(holders, ", ") + ".", file.allocatedBytes,
            report.observedAt));
        item.explanation =
            "Removed from its folder, but a running process still has it open, so its blocks stay "
            "allocated.";
        if (file.displayPath)
            item.explanation += " Last path: " + Sentence::value(*file.displayPath) + ".";
        if (first)
            item.explanation += " Held by " + Sentence::value(first->command) + ", PID " +
                                std::to_string(first->pid) + holdText(*first) + ".";
        item.removalConsequences = "Its space is released when the process closes it or quits.";
        item.recommendedAction = quitAction(first ? Sentence::value(first->command) : "the app");
        files.push_back(std::move(item));
    }

    // The bytes of the files each process holds first (absent where one is unknown).
    std::map<std::int32_t, std::optional<std::int64_t>> firstHeld;
    for (const UnlinkedOpenFile& file : report.files) {
        if (file.holders.empty())
            continue;
        // Each file is charged to its first holder alone. The entry starts at 0 and grows with
        // saturating sums; one file of unknown size makes it absent, and it stays absent whatever
        // follows, since a sum with an unknown part is not a figure.
        auto [held, added] = firstHeld.try_emplace(file.holders.front().pid, std::int64_t{0});
        held->second = held->second && file.allocatedBytes
                           ? std::optional(saturatingAdd(*held->second, *file.allocatedBytes))
                           : std::nullopt;
    }
    std::vector<SystemDataItem> processes;
    const std::vector<UnlinkedOpenFileReport::ProcessSummary> summaries = report.processSummaries();
    // The limit applies to the processes shown. Files held first by a process beyond it are not
    // listed below any process, but they remain in the group's total, which comes from the report.
    for (std::size_t i = 0; i < summaries.size() && i < maxUnlinkedProcesses; ++i) {
        const UnlinkedOpenFileReport::ProcessSummary& summary = summaries[i];
        SystemDataItem item;
        item.id = "unlinked-process:" + std::to_string(summary.pid);
        item.title = summary.command + " (PID " + std::to_string(summary.pid) + ")";
        item.category = SystemDataCategory::unlinkedOpenFiles;
        item.ownerDisplayName = summary.command;
        item.allocatedBytes = summary.allocatedBytes;
        item.isInUse = true;
        item.processID = summary.pid;
        // A process that only maps its deleted files, or runs one, holds no descriptor.
        if (summary.descriptorCount > 0)
            item.descriptorCount = summary.descriptorCount;
        item.disposition = CleanupDisposition::appManaged;
        item.appleCategory = AppleCategoryHint::systemData;
        item.evidence.push_back(evidence(
            MeasurementSource::processDescriptors,
            summary.allocatedBytes ? EvidenceConfidence::measured : EvidenceConfidence::unknown,
            std::to_string(summary.fileCount) +
                (summary.descriptorCount > 0
                     ? " deleted file(s) held open with " + std::to_string(summary.descriptorCount) +
                           " descriptor(s)."
                     : " deleted file(s) held without a descriptor: mapped in memory or run as its program."),
            summary.allocatedBytes, report.observedAt));
        item.explanation =
            "The process keeps these deleted files open; their blocks remain allocated until it "
            "closes them or quits.";
        item.recommendedAction = quitAction(Sentence::value(summary.command));
        // A file is listed under its first holder only.
        for (const SystemDataItem& file : files)
            if (file.processID == summary.pid)
                item.children.push_back(file);
        // And counted there: a process's figure leaves out the files it shares with an
        // earlier holder, so that the processes add up to the group, each file once.
        if (summary.allocatedBytes)
            if (auto held = firstHeld.find(summary.pid);
                held == firstHeld.end() || (held->second && *held->second < *summary.allocatedBytes)) {
                // Say a 10 MB file is held by processes 100 and 200 in that order, and a 5 MB file
                // by 200 alone. Process 200 holds 15 MB in all but is first only for 5, so it is
                // shown with 5 and process 100 with 10, which adds up to the 15 MB on disk. A
                // process that is first for no file shows 0.
                item.allocatedBytes = held == firstHeld.end() ? 0 : *held->second;
                item.explanation += " It shares deleted files with another process that holds them too; "
                                    "they are counted there.";
            }
        processes.push_back(std::move(item));
    }

    SystemDataItem group;
    group.id = "group:unlinked";
    group.title = std::string(texts.categoryTitle(SystemDataCategory::unlinkedOpenFiles));
    group.category = SystemDataCategory::unlinkedOpenFiles;
    // Taken from the report and not summed from the children, so the limits on files and processes
    // do not lower it. It is absent when the report cannot give a full sum, and the group is then
    // partial.
    group.allocatedBytes = report.allocatedBytes();
    group.isInUse = true;
    group.isPartial = report.problem.has_value() || !group.allocatedBytes;
    group.disposition = CleanupDisposition::appManaged;
    group.appleCategory = AppleCategoryHint::systemData;
    group.evidence.push_back(
        evidence(MeasurementSource::processDescriptors,
                 group.allocatedBytes ? EvidenceConfidence::measured : EvidenceConfidence::unknown,
                 "Allocated blocks of distinct inodes.", group.allocatedBytes, report.observedAt));
    group.explanation = std::to_string(report.files.size()) + " deleted files from " +
                        std::to_string(report.processesInspected) + " of your processes";
    if (!processes.empty())
        group.explanation += " (" + std::to_string(processes.size()) + " processes)";
    group.explanation +=
        ". Each inode is counted once. Snapshots or clones may keep some of these blocks too, so "
        "they are not subtracted from Unidentified storage.";
    if (report.problem)
        group.explanation += " " + *report.problem;
    // The files already stand below their processes, so the plain list serves only when no process
    // could be summed up; showing both would list each file twice.
    group.children = processes.empty() ? std::move(files) : std::move(processes);
    return group;
}

// MARK: - Unreadable folders

std::optional<SystemDataItem> restrictedGroup(const SystemDataInputs& inputs, const Texts& texts) {
    // Pointers to the gaps that count as unreadable, in the order of the inputs; they stay valid
    // because the inputs do not change here.
    std::vector<const StorageCoverageGap*> gaps;
    for (const StorageCoverageGap& gap : inputs.coverageGaps)
        if (isRestricted(gap))
            gaps.push_back(&gap);
    // Dropped gaps are reason enough for the group even when none was recorded, as folders are
    // missing from the measurement all the same.
    if (gaps.empty() && inputs.droppedCoverageGaps < 1)
        return std::nullopt;

    SystemDataItem group;
    std::map<CoverageReason, std::int64_t> perReason;
    for (std::size_t i = 0; i < gaps.size(); ++i) {
        const StorageCoverageGap& gap = *gaps[i];
        // Counted before the limit is tested, so the reasons in the explanation cover every
        // recorded gap while the children stop at the limit. With the two steps swapped, the
        // numbers per reason would no longer add up to the total.
        ++perReason[gap.reason];
        if (i >= maxRestrictedGaps)
            continue;
        SystemDataItem item;
        item.id = "gap:" + gap.id();
        item.title = lastComponentText(gap.path);
        item.category = SystemDataCategory::restricted;
        item.path = gap.path;
        // An estimate of the subtree's size where the gap has one, otherwise absent. The item is
        // partial in both cases, as the folder itself was not measured.
        item.allocatedBytes = gap.estimatedSubtreeBytes;
        item.isProtected = gap.isProtected;
        item.isPartial = true;
        item.nodeID = gap.nodeID;
        item.disposition = CleanupDisposition::blockedByPermissions;
        if (gap.category)
            item.appleCategory = SystemDataClassifier::appleCategory(*gap.category);
        const std::string reason(texts.reasonTitle(gap.reason));
        // The reason comes first, followed by the gap's own observations, so the evidence begins
        // with what the reader needs most.
        std::vector<std::string> summary{reason};
        summary.insert(summary.end(), gap.evidence.begin(), gap.evidence.end());
        item.evidence.push_back(evidence(MeasurementSource::scan, gap.confidence, joined(summary, ". ")));
        item.explanation =
            "Not measured: " + PlainText::lowered(reason) + ". Its size is unknown, never zero.";
        item.recommendedAction = std::string(texts.actionTitle(gap.suggestedAction));
        group.children.push_back(std::move(item));
    }
    // The map cannot be ordered by count, so its pairs are copied and sorted with the most
    // frequent reason first. Reasons that are equally frequent keep the map's order, which makes
    // the sentence the same on every run.
    std::vector<std::pair<CoverageReason, std::int64_t>> counts(perReason.begin(), perReason.end());
    std::stable_sort(counts.begin(), counts.end(),
                     [](const auto& a, const auto& b) { return a.second > b.second; });
    std::vector<std::string> reasons;
    for (const auto& [reason, count] : counts)
        reasons.push_back(std::to_string(count) + " " + PlainText::lowered(texts.reasonTitle(reason)));

    // The total includes the dropped gaps: 40 recorded and 10 dropped are told as 50 folders. The
    // counts per reason cover just the 40, since nothing is known of why the others failed.
    const std::int64_t total = static_cast<std::int64_t>(gaps.size()) + inputs.droppedCoverageGaps;
    group.explanation = std::to_string(total) + " folders could not be measured (" + joined(reasons, ", ") +
                        "). Their contents are part of Unidentified storage.";
    if (inputs.droppedCoverageGaps >= 1)
        group.explanation +=
            " " + std::to_string(inputs.droppedCoverageGaps) + " more were not recorded individually.";
    // The advice on Full Disk Access is given only on a platform that has this permission, and as
    // long as it is not known to be granted. An undetermined state counts as a reason to advise,
    // with its own wording.
    const bool advise = texts.hasFullDiskAccess && inputs.fullDiskAccess != FullDiskAccessStatus::granted;
    if (advise)
        group.explanation +=
            std::string(" Full Disk Access is ") +
            (inputs.fullDiskAccess == FullDiskAccessStatus::denied ? "not granted" : "undetermined") +
            std::string(texts.restrictedAccessTail);
    group.id = "group:restricted";
    group.title = std::string(texts.categoryTitle(SystemDataCategory::restricted));
    group.category = SystemDataCategory::restricted;
    group.isPartial = true;
    group.disposition = CleanupDisposition::blockedByPermissions;
    group.appleCategory = AppleCategoryHint::systemData;
    group.evidence.push_back(evidence(MeasurementSource::scan, EvidenceConfidence::unknown,
                                      "Sizes of unreadable folders are unknown."));
    if (advise)
        group.recommendedAction = std::string(texts.actionTitle(CoverageAction::grantFullDiskAccess));
    return group;
}

// MARK: - Leftovers

std::optional<SystemDataItem> leftoversGroup(const SystemDataInputs& inputs, const Texts& texts) {
    // Lists data named after applications that are no longer installed. The list comes from the
    // application inventory and not from the scan, which merely supplies the sizes, so a leftover
    // can be known without one.
    if (!inputs.appOwnership || inputs.appOwnership->leftovers.empty())
        return std::nullopt;
    const AppOwnershipSnapshot& ownership = *inputs.appOwnership;

    std::vector<SystemDataItem> items;
    std::int64_t measured = 0;
    std::int64_t measuredBytes = 0;
    for (std::size_t i = 0; i < ownership.leftovers.size() && i < maxLeftovers; ++i) {
        const OrphanCandidate& leftover = ownership.leftovers[i];
        // An unreadable measurement is treated like none at all. Everything below can then rely on
        // a measurement that is present having usable bytes.
        std::optional<LocationMeasurement> measurement;
        if (auto found = inputs.leftoverMeasurements.find(leftover.path);
            found != inputs.leftoverMeasurements.end() && !found->second.isUnreadable)
            measurement = found->second;
        const StorageAttribution attribution =
            StorageAttributionResolver::attribute(leftover.path, inputs.home, {}, {});
        // Content types to be handled as possibly personal. Unknown is among them on purpose of
        // the check below: what was not recognised gets the cautious wording and not the milder
        // one.
        static const std::set<StorageContentType> personalTypes{
            StorageContentType::applicationDatabase,
            StorageContentType::applicationPreferences,
            StorageContentType::personalDocument,
            StorageContentType::offlineMedia,
            StorageContentType::backup,
            StorageContentType::credential,
            StorageContentType::unknown,
        };
        const bool personal =
            attribution.containsPersonalData || personalTypes.contains(attribution.storageType);

        SystemDataItem item;
        // The first evidence joins the statement that the identifier is unknown to the system with
        // the inventory's own reasons. Only high confidence in the inventory counts as measured;
        // anything less is inferred.
        std::vector<std::string> first{std::string(texts.leftoverUnknownTo) +
                                       Sentence::value(leftover.bundleIdentifier) + "."};
        first.insert(first.end(), leftover.reasons.begin(), leftover.reasons.end());
        item.evidence.push_back(evidence(MeasurementSource::appInventory,
                                         leftover.confidence == OrphanCandidate::Confidence::high
                                             ? EvidenceConfidence::measured
                                             : EvidenceConfidence::inferred,
                                         joined(first, " "), std::nullopt, ownership.observedAt));
        if (measurement)
            item.evidence.push_back(measuredEvidence(*measurement, inputs));
        else
            item.evidence.push_back(evidence(MeasurementSource::appInventory, EvidenceConfidence::unknown,
                                             "No scan measured this location yet; its size is unknown."));
        RecoveryEstimate estimate;
        if (measurement) {
            estimate.logicalBytes = measurement->logicalBytes;
            estimate.allocatedBytes = measurement->allocatedBytes;
        }
        // Both ends are 0 although the size may be known. The estimate says what can be promised,
        // and for data that may be personal that is nothing; a leftover of 2 GB shows 2 GB
        // allocated and 0 recoverable.
        estimate.minimumRecoverableBytes = 0;
        estimate.maximumRecoverableBytes = 0;
        estimate.isPartial = !measurement || measurement->isIncomplete;
        estimate.confidence = EvidenceConfidence::unknown;
        estimate.reasons.push_back(
            std::string("Review only: ") +
            (personal ? "it may contain personal data" : "contents are not verified as generated") +
            " and nothing is selected automatically.");

        item.id = "leftover:" + leftover.path.displayString();
        item.title = lastComponentText(leftover.path);
        item.category = SystemDataCategory::appLeftovers;
        item.path = leftover.path;
        item.ownerBundleIdentifier = leftover.bundleIdentifier;
        if (measurement) {
            item.logicalBytes = measurement->logicalBytes;
            item.allocatedBytes = measurement->allocatedBytes;
            item.isPartial = measurement->isIncomplete;
            item.modifiedAt = measurement->modifiedAt;
            item.nodeID = measurement->nodeID;
            // Counts and sums only the leftovers with a usable measurement, so that the group can
            // tell how many of its items its figure stands for.
            ++measured;
            measuredBytes += measurement->allocatedBytes;
        }
        item.estimatedReclaimableBytes = 0;
        // The personal mark is no sharing: it shows in the estimate's reason and the
        // content type, and the pages would otherwise call the leftover shared.
        item.isShared = false;
        item.disposition = CleanupDisposition::reviewRequired;
        item.appleCategory = AppleCategoryHint::systemData;
        item.appleCategoryConfidence = AppleCategoryConfidence::uncertain;
        item.contentType = std::string(rawValue(attribution.storageType));
        item.recoveryEstimate = std::move(estimate);
        item.explanation =
            "Data named after an application that is not installed. It may belong to an app on a "
            "disconnected drive or in another account, and it may hold personal data, databases or "
            "licenses.";
        item.removalConsequences = joined(leftover.caveats, " ");
        item.recommendedAction = "Review it in Cleanup; nothing here is selected automatically.";
        items.push_back(std::move(item));
    }
    // Leftovers of equal size run from Z to A, unlike the other sorted lists. This mostly shows
    // among the unmeasured ones, which all compare as -1.
    sortItems(items, false);

    SystemDataItem group;
    group.id = "group:appLeftovers";
    group.title = std::string(texts.categoryTitle(SystemDataCategory::appLeftovers));
    group.category = SystemDataCategory::appLeftovers;
    // With no leftover measured the figure stays absent, since 0 would claim that they take no
    // space. With three of five measured it is the sum of the three, and the group is partial.
    if (measured >= 1)
        group.allocatedBytes = measuredBytes;
    group.isPartial = !ownership.problems.empty() || measured < static_cast<std::int64_t>(items.size());
    group.disposition = CleanupDisposition::reviewRequired;
    group.appleCategory = AppleCategoryHint::systemData;
    group.appleCategoryConfidence = AppleCategoryConfidence::uncertain;
    // The number of items named here is that of the whole inventory, while the measured count
    // covers those shown, so the two can differ by more than the unmeasured ones once the limit
    // cuts the list.
    group.evidence.push_back(evidence(MeasurementSource::appInventory, EvidenceConfidence::inferred,
                                      std::to_string(ownership.leftovers.size()) +
                                          " items named after applications that are no longer installed; " +
                                          std::to_string(measured) + " measured.",
                                      std::nullopt, ownership.observedAt));
    group.explanation =
        "Leftovers of removed applications, found by exact bundle identifiers and versioned "
        "ownership rules. These bytes are already inside Application Support, Caches or "
        "Containers, so they are an alternative view and never added to System Data totals. They "
        "are not counted as identified System Data and are never removed automatically.";
    group.children = std::move(items);
    return group;
}

// MARK: - Discoveries

std::optional<SystemDataItem> dynamicGroup(const SystemDataInputs& inputs, const Texts& texts) {
    // Shows the large directories and files the scan found beyond the catalogue. All of them are
    // offered for review only, with an uncertain Apple category, as no catalogue entry vouches for
    // what they are.
    const DynamicDiscoveryReport& discovery = inputs.discovery;
    if (discovery.directories.empty() && discovery.largestFiles.empty())
        return std::nullopt;
    SystemDataItem group;
    for (const DiscoveredDirectory& directory : discovery.directories) {
        const StorageAttribution& attribution = directory.attribution;
        SystemDataItem item;
        item.id = "discovered:" + directory.path.displayString();
        item.title = directory.title;
        item.category = SystemDataCategory::discovered;
        item.path = directory.path;
        item.ownerBundleIdentifier = attribution.ownerBundleIdentifier;
        item.ownerDisplayName = attribution.ownerDisplayName;
        item.logicalBytes = directory.logicalBytes;
        item.allocatedBytes = directory.allocatedBytes;
        // Owner, sharing, content type and cleanup rule come from the attribution the discovery
        // made; this function does not attribute the path again.
        item.isShared = attribution.isShared;
        item.isPartial = directory.isPartial;
        item.modifiedAt = directory.modifiedAt;
        item.nodeID = directory.nodeID;
        item.disposition = CleanupDisposition::reviewRequired;
        item.cleanupRuleID = attribution.cleanupRuleID;
        item.appleCategory = AppleCategoryHint::systemData;
        item.appleCategoryConfidence = AppleCategoryConfidence::uncertain;
        item.contentType = std::string(rawValue(attribution.storageType));
        item.hasChildren = directory.fileCount > 0;
        // The estimate states the sizes but sets no recoverable range, because the total of a
        // directory includes files that no rule has checked.
        RecoveryEstimate estimate;
        estimate.logicalBytes = directory.logicalBytes;
        estimate.allocatedBytes = directory.allocatedBytes;
        estimate.isPartial = directory.isPartial;
        estimate.confidence = EvidenceConfidence::unknown;
        estimate.reasons.push_back(
            "This directory total includes files that have not been verified for cleanup.");
        item.recoveryEstimate = std::move(estimate);
        item.evidence.push_back(
            evidence(MeasurementSource::scan,
                     directory.isPartial ? EvidenceConfidence::bounded : EvidenceConfidence::measured,
                     "Measured directory outside the System Data catalog; parent directories include it.",
                     directory.allocatedBytes));
        // A second piece of evidence keeps the attribution apart from the measurement: the size
        // was seen, but what the directory is was inferred from its place.
        item.evidence.push_back(
            evidence(MeasurementSource::locationRule, EvidenceConfidence::inferred, attribution.explanation));
        item.explanation = attribution.explanation;
        item.removalConsequences = attribution.removalConsequences;
        item.recommendedAction =
            attribution.cleanupRuleID ? "Review in Cleanup." : "Inspect it; no verified rule covers it yet.";
        group.children.push_back(std::move(item));
    }
    for (const DiscoveredFile& file : discovery.largestFiles) {
        // A file inside a catalogue location is already covered by that location's item and would
        // be shown twice.
        if (file.isInCatalog)
            continue;
        SystemDataItem item;
        // Files are identified by their node in the scan index, directories by path, and the two
        // prefixes keep the identifiers apart.
        item.id = "discovered-file:" + std::to_string(file.nodeID);
        item.title = lastComponentText(file.path);
        item.category = SystemDataCategory::discovered;
        item.path = file.path;
        item.logicalBytes = file.logicalBytes;
        item.allocatedBytes = file.allocatedBytes;
        item.isPartial = true;
        item.nodeID = file.nodeID;
        item.disposition = CleanupDisposition::reviewRequired;
        item.appleCategory = AppleCategoryHint::systemData;
        item.appleCategoryConfidence = AppleCategoryConfidence::uncertain;
        item.evidence.push_back(evidence(
            MeasurementSource::scan, EvidenceConfidence::measured,
            "A large individual file outside the catalog; inspect it before deciding.", file.allocatedBytes));
        item.explanation = "A large file the catalog does not name. Its contents are not read by Brevanto.";
        item.recommendedAction = std::string(texts.discoveredFileAction);
        group.children.push_back(std::move(item));
    }
    group.id = "group:discovered";
    group.title = std::string(texts.categoryTitle(SystemDataCategory::discovered));
    group.category = SystemDataCategory::discovered;
    // The group carries no figure. A discovered file can lie in a discovered directory, and that
    // in another, so a sum of the children could count the same bytes several times.
    group.isPartial = true;
    group.disposition = CleanupDisposition::reviewRequired;
    group.appleCategory = AppleCategoryHint::systemData;
    group.appleCategoryConfidence = AppleCategoryConfidence::uncertain;
    group.evidence.push_back(evidence(MeasurementSource::scan, EvidenceConfidence::measured,
                                      std::to_string(discovery.directories.size()) +
                                          " large directories and " +
                                          std::to_string(discovery.largestFiles.size()) +
                                          " large files found dynamically beyond the catalog."));
    group.explanation =
        "Directories and files discovered from the scan index beyond the predefined catalog. Their "
        "bytes are inside the directories that contain them, so they are an alternative view and "
        "never added to System Data totals.";
    return group;
}

// MARK: - The remainder

SystemDataItem unidentifiedGroup(const SystemDataInputs& inputs, const PhysicalLedger& ledger,
                                 const Texts& texts) {
    // Explains what remains of a volume's reported use after the files the scan measured. The
    // children are possible causes and not parts: their figures may overlap and are not subtracted
    // from the residual. The group is built even when the residual is unknown.
    SystemDataItem group;
    // Adds one possible cause as a child. Only a few causes have bytes; the others leave them
    // absent, and each is partial unless the caller says otherwise.
    const auto cause = [&](std::string id, std::string title, std::string explanation,
                           MeasurementSource source, EvidenceConfidence confidence,
                           std::optional<std::int64_t> bytes = std::nullopt, bool partial = true) {
        SystemDataItem item;
        item.id = "unidentified:" + id;
        item.title = std::move(title);
        item.category = SystemDataCategory::unidentified;
        item.disposition = CleanupDisposition::unknown;
        item.allocatedBytes = bytes;
        item.isPartial = partial;
        // The evidence copies the explanation, so this has to come before the explanation is moved
        // into the item on the next line.
        item.evidence.push_back(evidence(source, confidence, explanation, bytes));
        item.explanation = std::move(explanation);
        group.children.push_back(std::move(item));
    };

    // Recorded and dropped gaps together, the same total restrictedGroup tells. It also decides on
    // the advice at the end.
    const std::int64_t unreadable = restrictedCount(inputs) + inputs.droppedCoverageGaps;
    if (unreadable >= 1)
        cause("restricted", "Unreadable folders: " + std::to_string(unreadable),
              "Folders the scan could not read. Their contents are inside the residual; their sizes are "
              "unknown.",
              MeasurementSource::scan, EvidenceConfidence::unknown);
    // Only snapshots on the ledger's own volume can explain its residual; those of other volumes
    // keep blocks elsewhere.
    const std::int64_t snapshots =
        std::count_if(inputs.snapshots.begin(), inputs.snapshots.end(), [&](const SnapshotMeasurement& s) {
            return s.volumeIdentifier == ledger.deviceIdentifier;
        });
    if (snapshots >= 1)
        cause("snapshots", "Snapshots on this volume: " + std::to_string(snapshots),
              std::string(texts.unidentifiedSnapshots), MeasurementSource::diskutil,
              EvidenceConfidence::unknown);
    if (inputs.unlinked && !inputs.unlinked->files.empty()) {
        // Absent as soon as one file's allocation is unknown. The lower bound is then shown
        // instead, with bounded confidence and a sentence that says so, and the item is partial;
        // with all sizes known the exact sum is shown as measured.
        const std::optional<std::int64_t> all = inputs.unlinked->allocatedBytes();
        std::string explanation = "Allocated by deleted files your processes hold open";
        if (!all)
            explanation += " (some allocations are unknown; the figure is a lower bound)";
        explanation += ". Shown as evidence, not subtracted: snapshots may hold the same blocks.";
        cause("unlinked", "Deleted files still open", explanation, MeasurementSource::processDescriptors,
              all ? EvidenceConfidence::measured : EvidenceConfidence::bounded,
              all ? *all : inputs.unlinked->allocatedBytesLowerBound(), !all);
    }
    // Told when at least one folder changed between the two scans. Folders that became readable or
    // unreadable move bytes between the measured files and the residual, so the residual can
    // change without any change on the disk.
    if (const std::optional<CoverageComparison>& comparison = inputs.coverageComparison;
        comparison && comparison->resolvedCount + comparison->newCount >= 1)
        cause("coverageChange", "Unreadable folders since the previous scan",
              std::to_string(comparison->resolvedCount) + " folders became readable and " +
                  std::to_string(comparison->newCount) + " became unreadable since scan " +
                  std::to_string(comparison->olderScanID) +
                  "; see Scan Coverage for the before-and-after comparison.",
              MeasurementSource::scan, EvidenceConfidence::inferred);
    // This cause alone passes false for partial, its figure being complete. Its bytes lie in the
    // measured files and so outside the residual; they are shown as a hint and must not be taken
    // off it.
    if (inputs.scannedPurgeableBytes.value_or(0) > 0)
        cause("purgeable", std::string(texts.purgeableTitle),
              std::to_string(inputs.scannedPurgeableFiles.value_or(0)) + std::string(texts.purgeableMiddle) +
                  "They are inside the measured live files, so this is overlapping evidence, not additional "
                  "storage.",
              MeasurementSource::scan, EvidenceConfidence::measured, inputs.scannedPurgeableBytes, false);
    // Needs a measured figure in the ledger. Without one there is no residual for the folders not
    // reached to lie in.
    if (!ledger.isScanComplete && ledger.measuredUpperBytes)
        cause("partial", "Scan did not finish", "Folders the scan never reached are inside the residual.",
              MeasurementSource::scan, EvidenceConfidence::unknown);
    // This cause and the next are added without a condition, so the group has at least two
    // children even when nothing specific was found.
    cause("changes", "Changes since the scan",
          "Files written or removed after the scan move the residual in either direction.",
          MeasurementSource::derived, EvidenceConfidence::unknown);
    cause("metadata", std::string(texts.metadataTitle), std::string(texts.metadataExplanation),
          MeasurementSource::derived, EvidenceConfidence::unknown);

    StorageEvidence residual =
        evidence(MeasurementSource::derived, EvidenceConfidence::unknown,
                 "Residual = reported − measured (range for clones).", std::nullopt, ledger.observedAt);
    // Files that share blocks as clones leave the measured size open between two ends, so the
    // residual is a range as well. If 400 GB are reported and between 350 and 360 measured, 40 to
    // 50 GB remain. The evidence then quotes the upper end, 50, as bounded; when both ends are
    // equal the figure counts as measured.
    if (ledger.residualRange) {
        group.explanation = "In use on " + Sentence::value(ledger.volumeName) +
                            " but not in any file the scan measured: reported " +
                            ByteFormatting::string(ledger.reportedBytes, ByteUnitStyle::decimal) +
                            " minus measured live files. " + std::string(texts.residualIsNot);
        residual.confidence = ledger.residualRange->lower != ledger.residualRange->upper
                                  ? EvidenceConfidence::bounded
                                  : EvidenceConfidence::measured;
        residual.bytes = ledger.residualRange->upper;
    } else {
        // Without a range the ledger's last note is taken as the reason, and a general sentence
        // when it has no notes. All notes also follow as evidence of their own.
        group.explanation =
            ledger.notes.empty() ? "No compatible scan; the residual is unknown." : ledger.notes.back();
    }
    group.evidence.push_back(std::move(residual));
    for (const std::string& note : ledger.notes)
        group.evidence.push_back(evidence(MeasurementSource::derived, EvidenceConfidence::inferred, note));
    group.id = "group:unidentified";
    group.title = std::string(texts.categoryTitle(SystemDataCategory::unidentified));
    group.category = SystemDataCategory::unidentified;
    group.volumeUUID = ledger.volumeUUID;
    // The residual is handed on as a range and allocatedBytes stays unset, so a reader of the
    // report has to look at the range to find this group's size.
    group.allocatedRange = ledger.residualRange;
    group.isPartial = true;
    group.disposition = CleanupDisposition::unknown;
    group.appleCategory = AppleCategoryHint::systemData;
    // Folders that could not be read are the one cause with an advice of its own, because making
    // them readable turns part of the residual into measured files.
    if (unreadable >= 1)
        group.recommendedAction = "Investigate Restricted locations first.";
    return group;
}

} // namespace brevanto::SystemDataReportBuilder
