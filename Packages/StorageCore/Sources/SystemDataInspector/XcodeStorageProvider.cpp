/*
 * Builds a storage report for Xcode from two sources: a fixed table of folders under the home
 * directory, measured through the environment, and the simulator runtimes that simctl lists as
 * JSON. The installed check comes first, and without it neither source is consulted. A listing
 * that fails becomes a note in the report, so the folder results survive it. Explaining and
 * previewing work only from the resources passed in and read nothing from the disk. Every resource
 * is marked as not executable, so the provider describes storage and leaves removal to the user.
 */
#include "SystemDataInspector/XcodeStorageProvider.h"

#include "StorageDomain/Json.h"
#include "SystemDataInspector/ProviderShape.h"

#include <algorithm>
#include <array>

namespace brevanto {

namespace {

// These strings must match the types given in the folder table. "archive", "simulatorDevices" and
// "simulatorRuntime" are left out, so they are explained as not rebuildable.
constexpr std::array<std::string_view, 4> rebuildableTypes{"buildArtifact", "deviceSupport", "documentation",
                                                           "simulatorCache"};

// Build data the running tools may be writing to.
bool isBuildData(std::string_view type) {
    // "simulatorCache" is rebuildable but not listed here, so a running Xcode does not mark the
    // simulator caches in use and their estimate stays.
    return type == "buildArtifact" || type == "deviceSupport" || type == "documentation";
}

constexpr std::string_view runtimesNote =
    "Simulator runtime images are managed by Xcode; Brevanto never edits them. "
    "Use Xcode > Settings > Components or xcrun simctl.";
constexpr std::string_view archivesNote =
    "Xcode archives are personal project artifacts and are never selected automatically.";
constexpr std::string_view runningNote = "Xcode is running; build data is marked in use.";
// Added only when the report ends with no resource at all, so a single listed runtime is enough to
// suppress it.
constexpr std::string_view emptyNote =
    "No Xcode storage folders were measured yet; scan the startup disk first.";

} // namespace

XcodeStorageProvider::XcodeStorageProvider(ProviderEnvironment environment)
    : environment(std::move(environment)) {}

// Each row gives path, title, type, consequence, optional manual action, and whether the size may
// count as recoverable. The row order is the order of the folders in the report. The type also
// steers the in-use, shared and rebuildable decisions, so a new type has to be considered in those
// places too.
std::vector<XcodeStorageProvider::Folder> XcodeStorageProvider::folders(const RawPath& home) {
    const RawPath developer = home.appending("Library").appending("Developer");
    const RawPath xcode = developer.appending("Xcode");
    const RawPath simulator = developer.appending("CoreSimulator");
    return {
        {xcode.appending("DerivedData"), "DerivedData", "buildArtifact",
         "Build intermediates, indexes and compiled products. Xcode rebuilds them; the next build and "
         "indexing "
         "take longer.",
         std::nullopt, true},
        {xcode.appending("Archives"), "Archives", "archive",
         "Archived builds and debug symbols. You can no longer symbolicate crash reports or resubmit those "
         "builds.",
         "Manage in Xcode > Organizer.", false},
        {xcode.appending("iOS DeviceSupport"), "iOS DeviceSupport", "deviceSupport",
         "Symbols copied from connected iOS devices; Xcode copies them again from the device.", std::nullopt,
         true},
        {xcode.appending("macOS DeviceSupport"), "macOS DeviceSupport", "deviceSupport",
         "Symbols copied from connected macOS devices; Xcode copies them again.", std::nullopt, true},
        {xcode.appending("watchOS DeviceSupport"), "watchOS DeviceSupport", "deviceSupport",
         "Symbols copied from connected watchOS devices; Xcode copies them again.", std::nullopt, true},
        {xcode.appending("DocumentationCache"), "Documentation cache", "documentation",
         "Downloaded documentation archives; Xcode downloads them again when needed.", std::nullopt, true},
        {xcode.appending("DocumentationIndex"), "Documentation index", "documentation",
         "Search index built from documentation; Xcode rebuilds it.", std::nullopt, true},
        {simulator.appending("Caches"), "Simulator caches", "simulatorCache",
         "Simulator caches; simulators rebuild them on next launch. Simulator devices and their data are "
         "untouched.",
         std::nullopt, true},
        {simulator.appending("Devices"), "Simulator devices", "simulatorDevices",
         "Simulator devices with their installed apps and data. They may hold testing data you need.",
         "Manage in Xcode > Window > Devices and Simulators, or xcrun simctl delete unavailable.", false},
    };
}

bool XcodeStorageProvider::isRebuildable(std::string_view resourceType) {
    return std::find(rebuildableTypes.begin(), rebuildableTypes.end(), resourceType) !=
           rebuildableTypes.end();
}

// The presence of one fixed path decides this; neither the folders nor a running Xcode is taken as
// proof.
bool XcodeStorageProvider::isInstalled() const {
    return environment.exists(RawPath(applicationPath));
}

ProviderAvailability XcodeStorageProvider::detect() {
    return isInstalled() ? ProviderAvailability::available() : ProviderAvailability::notInstalled();
}

// The error branch of the result is not used here: a missing Xcode gives a report with that
// availability, and a failed runtime listing gives a note.
std::expected<ProviderStorageReport, InterfaceError> XcodeStorageProvider::inspect() {
    if (!isInstalled())
        return ProviderShape::report(identifier(), title(), environment.now,
                                     ProviderAvailability::notInstalled());
    ProviderStorageReport report =
        ProviderShape::report(identifier(), title(), environment.now, ProviderAvailability::available());

    // Read once before the loop, so all folders and the closing note agree on whether Xcode runs.
    const bool running = environment.runningBundleIDs.contains(std::string(runningIdentifier));
    for (const Folder& folder : folders(environment.home)) {
        if (!environment.exists(folder.path))
            continue;
        // The size may be absent. The folder is still reported then, with neither a size nor an
        // estimate.
        std::optional<std::int64_t> size = environment.measure(folder.path);
        bool inUse = running && isBuildData(folder.type);
        ManagedStorageResource resource;
        // The path is part of the id because several folders share a type: the three device
        // support folders would otherwise all be "xcode:deviceSupport:".
        resource.id = "xcode:" + folder.type + ":" + folder.path.displayString();
        resource.providerID = identifier();
        resource.title = folder.title;
        resource.resourceType = folder.type;
        resource.path = folder.path;
        resource.reportedSize = size;
        // For a DerivedData folder of 5000 bytes, both the reported size and the estimate are 5000
        // while Xcode is closed. While it runs, only the reported size is set. Archives and
        // simulator devices get no estimate in either case.
        if (folder.recoverable && !inUse)
            resource.estimatedRecoverableSize = size;
        resource.isInUse = inUse;
        resource.isShared = folder.type == "simulatorDevices";
        resource.removalConsequences = folder.consequence;
        resource.supportedManagementAction = folder.action;
        resource.canExecute = false;
        report.resources.push_back(std::move(resource));
    }

    // This assignment replaces the whole list of notes, so it has to come before the notes
    // appended below.
    report.notes = {std::string(runtimesNote), std::string(archivesNote)};
    // Runs even when no folder was found, since runtimes are reported independently of the
    // folders.
    ProviderCommandOutput listing = environment.run(
        environment.xcrunExecutable, {"simctl", "list", "-j", "runtimes"}, runtimeListingTimeout);
    // An empty list is still a successful reading: it adds no resources and no "unknown" note.
    if (std::optional<std::vector<SimulatorRuntime>> runtimes = parseRuntimes(listing)) {
        for (const SimulatorRuntime& runtime : *runtimes) {
            ManagedStorageResource resource;
            resource.id = "xcode:runtime:" + runtime.identifier;
            resource.providerID = identifier();
            resource.title = runtime.name;
            resource.resourceType = "simulatorRuntime";
            resource.reportedSize = runtime.sizeBytes;
            // An available runtime counts as in use whether or not Xcode is running. No
            // recoverable estimate is set for runtimes, only the reported size.
            resource.isInUse = runtime.isAvailable;
            resource.isShared = true;
            resource.removalConsequences =
                "Simulators of that platform version stop working until the runtime is downloaded again.";
            resource.supportedManagementAction = "Manage in Xcode > Settings > Components.";
            resource.canExecute = false;
            report.resources.push_back(std::move(resource));
        }
    } else if (listing.timedOut) {
        // The timeout is tested before the status, so a listing that timed out is described that
        // way whatever status came with it.
        report.notes.emplace_back("xcrun simctl list runtimes timed out; runtimes are unknown.");
    } else if (listing.status != 0) {
        report.notes.push_back("xcrun simctl list runtimes returned status " +
                               std::to_string(listing.status) + "; runtimes are unknown.");
    } else {
        // A listing that ended normally but does not read (or was cut at the output cap)
        // says as little about the runtimes as a failed one.
        report.notes.emplace_back("xcrun simctl list runtimes gave unreadable output; runtimes are unknown.");
    }
    if (running)
        report.notes.emplace_back(runningNote);
    if (report.resources.empty())
        report.notes.emplace_back(emptyNote);
    return report;
}

// Rebuildability is looked up again from the resource's type string, so a resource with an unknown
// type is explained as not rebuildable.
StorageExplanation XcodeStorageProvider::explain(const ManagedStorageResource& resource) {
    return StorageExplanation{resource.id, "Xcode storage measured from the scan index.",
                              resource.removalConsequences, isRebuildable(resource.resourceType), false};
}

std::expected<ManagedRecoveryPlan, InterfaceError>
XcodeStorageProvider::previewRecovery(const std::vector<ManagedStorageResource>& resources) {
    // The plan carries the ids and summed estimates of the given resources, with written steps for
    // the user to follow. The same steps are returned whichever resources were chosen, even for an
    // empty list.
    return ManagedRecoveryPlan{
        identifier(),
        ProviderShape::resourceIDs(resources),
        ProviderShape::estimateSum(resources),
        {"Quit Xcode before removing build or device support data.",
         "Remove DerivedData and device support folders through the Cleanup page rules.",
         "Manage simulator devices and runtimes in Xcode > Window > Devices and Simulators / Settings > "
         "Components."},
        false,
        {"Archives and simulator devices are never preselected."}};
}

// No value means the listing cannot be relied on; an empty vector means it was read and held no
// usable runtime. The caller words its notes by that difference.
std::optional<std::vector<XcodeStorageProvider::SimulatorRuntime>>
XcodeStorageProvider::parseRuntimes(const ProviderCommandOutput& output) {
    if (output.status != 0 || output.timedOut)
        return std::nullopt;
    // With exceptions switched off, malformed text comes back as a discarded value, which the next
    // check turns into no value.
    Json listing = Json::parse(output.output, nullptr, false);
    if (listing.is_discarded() || !listing.is_object())
        return std::nullopt;
    auto found = listing.find("runtimes");
    if (found == listing.end() || !found->is_array())
        return std::nullopt;
    std::vector<SimulatorRuntime> runtimes;
    for (const Json& element : *found) {
        // An element that is not an object rejects the whole listing, while an object without a
        // usable identifier is only skipped. So [{"identifier":"a"}, {}] gives one runtime, and
        // [{"identifier":"a"}, 3] gives no value.
        if (!element.is_object())
            return std::nullopt;
        auto identifier = element.find("identifier");
        // The type test must precede get_ref, which throws when the value is not a string.
        if (identifier == element.end() || !identifier->is_string() ||
            identifier->get_ref<const std::string&>().empty())
            continue;
        SimulatorRuntime runtime;
        runtime.identifier = identifier->get<std::string>();
        auto name = element.find("name");
        // A missing or non-string name falls back to the identifier, so a runtime with only the
        // identifier "a" is titled "a".
        runtime.name =
            name != element.end() && name->is_string() ? name->get<std::string>() : runtime.identifier;
        auto available = element.find("isAvailable");
        // Anything but a JSON true, including a missing key or the string "true", counts as not
        // available.
        runtime.isAvailable = available != element.end() && available->is_boolean() && available->get<bool>();
        // A negative size is no count of bytes: it stays absent, as a missing one.
        if (auto size = element.find("sizeBytes"); size != element.end())
            if (std::optional<std::int64_t> bytes = ProviderShape::jsonCount(*size); bytes && *bytes >= 0)
                runtime.sizeBytes = bytes;
        runtimes.push_back(std::move(runtime));
    }
    return runtimes;
}

} // namespace brevanto
