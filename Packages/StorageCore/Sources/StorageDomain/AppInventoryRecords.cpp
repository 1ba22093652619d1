/*
 * Derives facts from the application inventory records, converts those records to and from JSON,
 * and hashes uninstall blockers. The derived values are computed from stored fields on demand and
 * are not written out, so a record read back gives the same answers as long as its fields survive
 * the round trip. Each to_json has a from_json that must agree with it on member names and on
 * which members may be missing. Nested records go through the same pair of functions for their own
 * type, so a plan pulls in its application, steps, footprint items and evidence. Nothing here
 * keeps state between calls.
 */
#include "StorageDomain/AppInventoryRecords.h"

#include <algorithm>

namespace brevanto {

// MARK: Derived values

std::optional<std::string> CodeSigningInfo::verifiedTeamIdentifier() const {
    // The signers are listed one by one with no default label, so a compiler that warns about
    // unhandled enumerators points here when a signer is added. Whoever adds one must decide
    // whether its team identifier counts as vouched for.
    switch (signer) {
    case CodeSigner::applePlatform:
    case CodeSigner::macAppStore:
    case CodeSigner::developerID:
    case CodeSigner::otherCertificate:
        return teamIdentifier;
    case CodeSigner::adHoc:
    case CodeSigner::unsigned_:
    case CodeSigner::invalidOrUnreadable:
        break;
    }
    // Reached for signers without a vouching certificate even when teamIdentifier holds a value. A
    // vouched signer can also yield an absent result, when no team was recorded.
    return std::nullopt;
}

// Collects into a set, so the result is in ascending order and not in bundle order. An application
// "a.b" with nested bundles "a.b.helper", "a.b" and one without an identifier gives two entries.
// The set is empty when no bundle has an identifier.
std::set<std::string> InstalledApplication::allBundleIdentifiers() const {
    std::set<std::string> identifiers;
    if (bundleIdentifier)
        identifiers.insert(*bundleIdentifier);
    for (const NestedBundle& nested : nestedBundles)
        if (nested.bundleIdentifier)
            identifiers.insert(*nested.bundleIdentifier);
    return identifiers;
}

// Returns copies, so the result stays valid after the application record changes or goes away.
// Bundles without an identifier are kept, since only the role is tested.
std::vector<NestedBundle> InstalledApplication::systemExtensions() const {
    std::vector<NestedBundle> extensions;
    std::copy_if(
        nestedBundles.begin(), nestedBundles.end(), std::back_inserter(extensions),
        [](const NestedBundle& nested) { return nested.role == NestedBundle::Role::systemExtension; });
    return extensions;
}

// Maps each kind to one nature. The groups decide what is reported as rebuildable, so a kind moved
// into that group is declared to cost the user nothing lasting when it is lost.
DataNature nature(AssociatedItemKind kind) {
    switch (kind) {
    case AssociatedItemKind::bundle:
        return DataNature::application;
    case AssociatedItemKind::caches:
    case AssociatedItemKind::savedState:
    case AssociatedItemKind::logs:
        return DataNature::rebuildable;
    case AssociatedItemKind::applicationSupport:
    case AssociatedItemKind::preferences:
    case AssociatedItemKind::container:
    case AssociatedItemKind::groupContainer:
    case AssociatedItemKind::applicationScripts:
    case AssociatedItemKind::httpStorage:
    case AssociatedItemKind::webKitData:
    case AssociatedItemKind::cookies:
    case AssociatedItemKind::toolData:
        return DataNature::userDataOrSettings;
    case AssociatedItemKind::launchAgent:
    case AssociatedItemKind::launchDaemon:
    case AssociatedItemKind::privilegedHelper:
        return DataNature::systemIntegration;
    // A package receipt says that a path was installed, not what it holds, so this kind gets no
    // nature of its own and ends as unknown.
    case AssociatedItemKind::installedByPackage:
        break;
    }
    return DataNature::unknown;
}

namespace {

// Scans for the maximum by comparing enumerators, which relies on EvidenceStrength declaring weak
// before strong. Weak, strong, weak gives strong; an empty list gives no value, and the two
// callers below treat that case differently.
std::optional<EvidenceStrength> strongest(const std::vector<OwnershipEvidence>& evidence) {
    std::optional<EvidenceStrength> best;
    for (const OwnershipEvidence& e : evidence)
        if (!best || e.strength > *best)
            best = e.strength;
    return best;
}

} // namespace

// Passes the absent value on, so a caller can tell an edge without evidence from one with weak
// evidence. FootprintItem::strength merges these two cases.
std::optional<EvidenceStrength> OwnershipEdge::strongestEvidence() const {
    return strongest(evidence);
}

// An item without evidence counts as weakly tied, which makes share() report it as uncertain and
// never as exclusive.
EvidenceStrength FootprintItem::strength() const {
    return strongest(evidence).value_or(EvidenceStrength::weak);
}

// The order of the tests matters: weak evidence wins over everything else. An item with only a
// name match and two other owners is uncertain, not shared; with one strong piece of evidence
// added it becomes shared, and without other owners or a sharing rule it would be exclusive.
FootprintItem::Share FootprintItem::share() const {
    if (strength() == EvidenceStrength::weak)
        return Share::uncertain;
    if (!otherOwners.empty() || declaredShared)
        return Share::shared;
    return Share::exclusive;
}

// MARK: Applications

void to_json(Json& j, const CodeSigningInfo& value) {
    // Starting from an empty object discards whatever j held and makes the result an object even
    // when members are left out. The other writers here begin the same way.
    j = Json::object();
    json::put(j, "signer", value.signer);
    // Written as recorded, whoever signed. A reader of the JSON has to weigh it together with the
    // signer, as verifiedTeamIdentifier does.
    json::put(j, "teamIdentifier", value.teamIdentifier);
    json::put(j, "signingIdentifier", value.signingIdentifier);
    json::put(j, "applicationGroups", value.applicationGroups);
    json::put(j, "isSandboxed", value.isSandboxed);
}

void from_json(const Json& j, CodeSigningInfo& value) {
    json::require(j, "signer", value.signer);
    json::optional(j, "teamIdentifier", value.teamIdentifier);
    json::optional(j, "signingIdentifier", value.signingIdentifier);
    json::require(j, "applicationGroups", value.applicationGroups);
    // Three states are kept apart: true, false, and absent when the entitlement gave no Boolean.
    // Reading a missing member as false would lose the last one.
    json::optional(j, "isSandboxed", value.isSandboxed);
}

void to_json(Json& j, const NestedBundle& value) {
    j = Json::object();
    json::put(j, "path", value.path);
    json::put(j, "bundleIdentifier", value.bundleIdentifier);
    json::put(j, "role", value.role);
}

void from_json(const Json& j, NestedBundle& value) {
    json::require(j, "path", value.path);
    json::optional(j, "bundleIdentifier", value.bundleIdentifier);
    json::require(j, "role", value.role);
}

void to_json(Json& j, const InstalledApplication::Desktop& value) {
    j = Json::object();
    json::put(j, "desktopID", value.desktopID);
    json::put(j, "entry", value.entry);
    json::put(j, "icon", value.icon);
    json::put(j, "manager", value.manager);
    json::put(j, "package", value.package);
    // Written only when there is something to list, unlike the other lists in these records, which
    // appear even when empty. The reader below has to accept its absence for that reason.
    if (!value.windowClasses.empty())
        json::put(j, "windowClasses", value.windowClasses);
}

void from_json(const Json& j, InstalledApplication::Desktop& value) {
    json::require(j, "desktopID", value.desktopID);
    json::require(j, "entry", value.entry);
    json::optional(j, "icon", value.icon);
    json::optional(j, "manager", value.manager);
    json::optional(j, "package", value.package);
    // Tested by hand because the member may be missing although the field is a plain list. When it
    // is missing the list keeps what it held, so a freshly made Desktop ends with an empty one;
    // when present it must be readable as a list of texts.
    if (j.contains("windowClasses"))
        json::require(j, "windowClasses", value.windowClasses);
}

void to_json(Json& j, const InstalledApplication& value) {
    j = Json::object();
    json::put(j, "path", value.path);
    json::put(j, "discoveryRoot", value.discoveryRoot);
    json::put(j, "bundleIdentifier", value.bundleIdentifier);
    json::put(j, "name", value.name);
    json::put(j, "version", value.version);
    json::put(j, "build", value.build);
    json::put(j, "executableName", value.executableName);
    json::put(j, "minimumSystemVersion", value.minimumSystemVersion);
    json::put(j, "isMacAppStore", value.isMacAppStore);
    // Left out when the signature was not read. A signature that was looked at but could not be
    // read is present instead, with the signer invalidOrUnreadable.
    json::put(j, "signing", value.signing);
    json::put(j, "nestedBundles", value.nestedBundles);
    json::put(j, "protection", value.protection);
    json::put(j, "problems", value.problems);
    json::put(j, "desktop", value.desktop);
}

// The lists nestedBundles and problems must be present even when empty, while a missing signing,
// protection or desktop reads as absent. A missing protection therefore means that isProtected()
// is false.
void from_json(const Json& j, InstalledApplication& value) {
    json::require(j, "path", value.path);
    json::require(j, "discoveryRoot", value.discoveryRoot);
    json::optional(j, "bundleIdentifier", value.bundleIdentifier);
    json::require(j, "name", value.name);
    json::optional(j, "version", value.version);
    json::optional(j, "build", value.build);
    json::optional(j, "executableName", value.executableName);
    json::optional(j, "minimumSystemVersion", value.minimumSystemVersion);
    json::require(j, "isMacAppStore", value.isMacAppStore);
    json::optional(j, "signing", value.signing);
    json::require(j, "nestedBundles", value.nestedBundles);
    json::optional(j, "protection", value.protection);
    json::require(j, "problems", value.problems);
    json::optional(j, "desktop", value.desktop);
}

void to_json(Json& j, const RunningProcess& value) {
    j = Json::object();
    json::put(j, "pid", value.pid);
    json::put(j, "executablePath", value.executablePath);
}

void from_json(const Json& j, RunningProcess& value) {
    json::require(j, "pid", value.pid);
    json::require(j, "executablePath", value.executablePath);
}

void to_json(Json& j, const PackageReceipt& value) {
    j = Json::object();
    json::put(j, "packageIdentifier", value.packageIdentifier);
    json::put(j, "version", value.version);
    // Dates go through the time stamp helpers rather than json::put, to get the seconds-since-1970
    // number. Since that bypasses put's handling of optionals, absence is checked here.
    if (value.installDate)
        j["installDate"] = json::timeStamp(*value.installDate);
    json::put(j, "items", value.items);
}

void from_json(const Json& j, PackageReceipt& value) {
    json::require(j, "packageIdentifier", value.packageIdentifier);
    json::optional(j, "version", value.version);
    json::optionalTimeStamp(j, "installDate", value.installDate);
    json::require(j, "items", value.items);
}

// MARK: Ownership and footprints

void to_json(Json& j, const OwnershipEvidence& value) {
    j = Json::object();
    json::put(j, "source", value.source);
    json::put(j, "strength", value.strength);
    json::put(j, "detail", value.detail);
}

void from_json(const Json& j, OwnershipEvidence& value) {
    json::require(j, "source", value.source);
    json::require(j, "strength", value.strength);
    json::require(j, "detail", value.detail);
}

// The evidence is written in list order, which the JSON array preserves. Its strongest value is
// not stored and is worked out again from the list after reading.
void to_json(Json& j, const OwnershipEdge& value) {
    j = Json::object();
    json::put(j, "applicationPath", value.applicationPath);
    json::put(j, "itemPath", value.itemPath);
    json::put(j, "kind", value.kind);
    json::put(j, "evidence", value.evidence);
}

void from_json(const Json& j, OwnershipEdge& value) {
    json::require(j, "applicationPath", value.applicationPath);
    json::require(j, "itemPath", value.itemPath);
    json::require(j, "kind", value.kind);
    json::require(j, "evidence", value.evidence);
}

// Neither strength nor share is written. Both follow from evidence, otherOwners and
// declaredShared, so these three must all survive for share() to give the same answer after
// reading.
void to_json(Json& j, const FootprintItem& value) {
    j = Json::object();
    json::put(j, "path", value.path);
    json::put(j, "kind", value.kind);
    json::put(j, "evidence", value.evidence);
    json::put(j, "otherOwners", value.otherOwners);
    json::put(j, "declaredShared", value.declaredShared);
    json::put(j, "notes", value.notes);
}

void from_json(const Json& j, FootprintItem& value) {
    json::require(j, "path", value.path);
    json::require(j, "kind", value.kind);
    json::require(j, "evidence", value.evidence);
    json::require(j, "otherOwners", value.otherOwners);
    json::require(j, "declaredShared", value.declaredShared);
    json::require(j, "notes", value.notes);
}

void to_json(Json& j, const ItemMeasurement& value) {
    j = Json::object();
    json::put(j, "allocatedBytes", value.allocatedBytes);
    json::put(j, "logicalBytes", value.logicalBytes);
    json::put(j, "files", value.files);
    json::put(j, "isComplete", value.isComplete);
    json::put(j, "unreadableFolders", value.unreadableFolders);
}

void from_json(const Json& j, ItemMeasurement& value) {
    json::require(j, "allocatedBytes", value.allocatedBytes);
    json::require(j, "logicalBytes", value.logicalBytes);
    json::require(j, "files", value.files);
    json::require(j, "isComplete", value.isComplete);
    json::require(j, "unreadableFolders", value.unreadableFolders);
}

void to_json(Json& j, const ApplicationFootprint::Totals& value) {
    j = Json::object();
    Json bytes = Json::array();
    // Each map entry becomes two neighbouring elements, the share's name and then its bytes, in
    // the order of the Share enumerators. 100 exclusive and 40 uncertain bytes give ["exclusive",
    // 100, "uncertain", 40]; a share missing from the map adds nothing.
    for (const auto& [share, count] : value.bytes) {
        bytes.push_back(json::write(share));
        bytes.push_back(count);
    }
    j["bytes"] = std::move(bytes);
    json::put(j, "unmeasuredItems", value.unmeasuredItems);
    json::put(j, "isLowerBound", value.isLowerBound);
}

void from_json(const Json& j, ApplicationFootprint::Totals& value) {
    // Tested before the lookup so that a value of the wrong type gets its own message and is not
    // reported as a missing member.
    if (!j.is_object())
        throw JsonReadFailure("expected an object");
    auto bytes = j.find("bytes");
    if (bytes == j.end())
        throw JsonReadFailure("missing member \"bytes\"");
    if (!bytes->is_array())
        throw JsonReadFailure("member \"bytes\": expected a list");
    // A map whose keys are not texts is written as its pairs in a row; a later pair
    // for the same share replaces an earlier one.
    if (bytes->size() % 2 != 0)
        throw JsonReadFailure(
            "member \"bytes\": Unkeyed container reached end before value in key-value pair.");
    // Cleared only after the shape checks, so a failure in those leaves the old totals in place. A
    // bad pair found later leaves the map holding just the pairs read before it.
    value.bytes.clear();
    try {
        // Steps over whole pairs. The check for an even length above is what keeps i + 1 inside
        // the array.
        for (size_t i = 0; i < bytes->size(); i += 2) {
            FootprintItem::Share share{};
            std::int64_t count = 0;
            json::read((*bytes)[i], share);
            json::read((*bytes)[i + 1], count);
            value.bytes[share] = count;
        }
    } catch (const JsonReadFailure& failure) {
        // Rethrown with the member's name in front, so the message says where in the record the
        // bad share or count was found.
        throw JsonReadFailure(std::string("member \"bytes\": ") + failure.what());
    }
    json::require(j, "unmeasuredItems", value.unmeasuredItems);
    json::require(j, "isLowerBound", value.isLowerBound);
}

// Totals are not part of this form. They depend on measurements that the footprint does not hold
// and are computed from them when asked for.
void to_json(Json& j, const ApplicationFootprint& value) {
    j = Json::object();
    json::put(j, "application", value.application);
    json::put(j, "items", value.items);
}

void from_json(const Json& j, ApplicationFootprint& value) {
    json::require(j, "application", value.application);
    json::require(j, "items", value.items);
}

void to_json(Json& j, const OrphanCandidate& value) {
    j = Json::object();
    json::put(j, "path", value.path);
    json::put(j, "kind", value.kind);
    json::put(j, "bundleIdentifier", value.bundleIdentifier);
    json::put(j, "confidence", value.confidence);
    json::put(j, "reasons", value.reasons);
    json::put(j, "caveats", value.caveats);
}

void from_json(const Json& j, OrphanCandidate& value) {
    json::require(j, "path", value.path);
    json::require(j, "kind", value.kind);
    // Required here, although the identifier is optional for applications and nested bundles: a
    // leftover is recorded under the identifier it is named after.
    json::require(j, "bundleIdentifier", value.bundleIdentifier);
    json::require(j, "confidence", value.confidence);
    json::require(j, "reasons", value.reasons);
    json::require(j, "caveats", value.caveats);
}

// MARK: Removing an application

namespace {

// The order must match the alternatives of UninstallBlocker's variant, because to_json picks the
// name by the variant's index. Running is alternative 1 and so is written as "running"; swapping
// two names would label payloads wrongly without a compile error.
constexpr std::array<std::string_view, 4> blockerCases{"protectedSystemApp", "running",
                                                       "vendorWorkflowRequired", "systemExtensions"};

// A case whose one value has no label: {"_0": value}.
template <class T>
Json unlabelled(const T& payload) {
    Json j = Json::object();
    json::put(j, "_0", payload);
    return j;
}

} // namespace

void to_json(Json& j, const UninstallBlocker& value) {
    Json payload = std::visit(
        [](const auto& c) -> Json {
            using T = std::decay_t<decltype(c)>;
            // The payload member has a different name in each alternative, so the choice must be
            // made at compile time; an ordinary if would not compile. The last branch stands for
            // SystemExtensions, and a new alternative needs its own branch before it.
            if constexpr (std::is_same_v<T, UninstallBlocker::ProtectedSystemApp>)
                return unlabelled(c.reason);
            else if constexpr (std::is_same_v<T, UninstallBlocker::Running>)
                return unlabelled(c.processes);
            else if constexpr (std::is_same_v<T, UninstallBlocker::VendorWorkflowRequired>)
                return unlabelled(c.instructions);
            else
                return unlabelled(c.bundles);
        },
        value.value);
    // The index is a valid position in blockerCases here, since std::visit above throws if the
    // variant holds no value.
    j = json::taggedCase(blockerCases[value.value.index()], std::move(payload));
}

// Chooses the alternative by name, not by position. The final branch does not test for
// "systemExtensions"; it relies on readTaggedCase letting through only the names in blockerCases.
void from_json(const Json& j, UninstallBlocker& value) {
    auto [name, payload] = json::readTaggedCase(j, blockerCases);
    const Json& p = *payload;
    if (name == "protectedSystemApp") {
        // The payload is read into a local and moved in afterwards, so the blocker keeps its
        // earlier value if reading throws. The other branches do the same.
        UninstallBlocker::ProtectedSystemApp c;
        json::require(p, "_0", c.reason);
        value.value = std::move(c);
    } else if (name == "running") {
        UninstallBlocker::Running c;
        json::require(p, "_0", c.processes);
        value.value = std::move(c);
    } else if (name == "vendorWorkflowRequired") {
        UninstallBlocker::VendorWorkflowRequired c;
        json::require(p, "_0", c.instructions);
        value.value = std::move(c);
    } else {
        UninstallBlocker::SystemExtensions c;
        json::require(p, "_0", c.bundles);
        value.value = std::move(c);
    }
}

// The whole footprint item is embedded, not just its path, so a stored step can be shown with its
// evidence and notes without the original footprint.
void to_json(Json& j, const UninstallStep& value) {
    j = Json::object();
    json::put(j, "item", value.item);
    json::put(j, "proposal", value.proposal);
    json::put(j, "selectedByDefault", value.selectedByDefault);
    json::put(j, "reason", value.reason);
}

void from_json(const Json& j, UninstallStep& value) {
    json::require(j, "item", value.item);
    json::require(j, "proposal", value.proposal);
    json::require(j, "selectedByDefault", value.selectedByDefault);
    json::require(j, "reason", value.reason);
}

void to_json(Json& j, const UninstallPlan& value) {
    j = Json::object();
    json::put(j, "application", value.application);
    j["createdAt"] = json::timeStamp(value.createdAt);
    json::put(j, "verdict", value.verdict);
    json::put(j, "blockers", value.blockers);
    json::put(j, "steps", value.steps);
    json::put(j, "otherInstallations", value.otherInstallations);
    json::put(j, "notes", value.notes);
}

void from_json(const Json& j, UninstallPlan& value) {
    json::require(j, "application", value.application);
    // Unlike a receipt's install date, the creation time is not optional, so a plan without it is
    // refused.
    json::requireTimeStamp(j, "createdAt", value.createdAt);
    json::require(j, "verdict", value.verdict);
    json::require(j, "blockers", value.blockers);
    json::require(j, "steps", value.steps);
    json::require(j, "otherInstallations", value.otherInstallations);
    json::require(j, "notes", value.notes);
}

} // namespace brevanto

// Equal blockers have the same index and an equal payload and so hash alike, as unordered
// containers need. The blocker must hold a value: std::visit throws otherwise, and noexcept turns
// that into std::terminate.
size_t std::hash<brevanto::UninstallBlocker>::operator()(const brevanto::UninstallBlocker& b) const noexcept {
    return std::visit(
        [&](const auto& c) -> size_t {
            using T = std::decay_t<decltype(c)>;
            using namespace brevanto;
            // The index is mixed in because two alternatives carry a plain string. Without it, a
            // protected-app reason and vendor instructions with the same text would always
            // collide.
            if constexpr (std::is_same_v<T, UninstallBlocker::ProtectedSystemApp>)
                return hashValues(b.value.index(), c.reason);
            else if constexpr (std::is_same_v<T, UninstallBlocker::Running>)
                return hashValues(b.value.index(), c.processes);
            else if constexpr (std::is_same_v<T, UninstallBlocker::VendorWorkflowRequired>)
                return hashValues(b.value.index(), c.instructions);
            else
                return hashValues(b.value.index(), c.bundles);
        },
        b.value);
}
