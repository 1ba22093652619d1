/*
 * Checks a fixed table of folders under the home folder and reports those that exist, each
 * measured and paired with the table's own warning and advice. The table is chosen at
 * construction, and detection and inspection both walk it in order without depending on each
 * other. Every resource is marked as not executable and carries no recoverable estimate, so the
 * recovery plan offers guidance and no figure.
 */
#include "SystemDataInspector/CreativeStorageProvider.h"

#include "StorageAccounting/PlatformText.h"
#include "SystemDataInspector/ProviderPaths.h"
#include "SystemDataInspector/ProviderShape.h"

#include <set>

namespace brevanto {

namespace {

using Item = CreativeStorageProvider::Item;

// The DaVinci Resolve and Steam texts are named constants because the rows of both platforms use
// them.
constexpr std::string_view resolveConsequence =
    "Databases, caches and configuration; projects and settings can be lost.";
constexpr std::string_view resolveAction = "Manage in DaVinci Resolve";
constexpr std::string_view steamConsequence =
    "Installed games and downloads; uninstalling games from Steam keeps saves where Steam stores them.";
constexpr std::string_view steamAction = "Uninstall games from Steam";
constexpr std::string_view proxyNote = "Proxy media, optimized media and original assets are never assumed "
                                       "disposable; manage them inside the application.";
// Adobe's applications are not made for Linux.
constexpr PlatformText preselectionNote{
    "No creative cache is preselected; Adobe apps rebuild caches only when they next open a project.",
    "No creative cache is preselected; DaVinci Resolve and Steam rebuild their caches only when they next "
    "need them."};

// Rows may nest: "Adobe/Common" contains both media cache rows, and "Blackmagic Design" contains
// the shared data row. Their sizes overlap, so adding them up would count the same files twice.
// The relative path also forms the resource identifier, and inspect() recognises the shared Adobe
// folder by the ending "Adobe/Common", so editing a path changes more than where it looks.
constexpr Item darwinRows[] = {
    {"Adobe media cache", "Library/Application Support/Adobe/Common/Media Cache Files",
     "Conformed audio and preview cache; Adobe apps rebuild it when a project opens. Project files and "
     "original media are untouched.",
     "Clear caches inside the Adobe app or review rule adobe-media-cache"},
    {"Adobe media cache database", "Library/Application Support/Adobe/Common/Media Cache",
     "Cache database used by Adobe media cache; rebuilt on next open.", "Clear inside the Adobe app"},
    {"Adobe Premiere/After Effects user caches", "Library/Application Support/Adobe/Common",
     "Shared settings, presets and caches; settings and presets can be lost.", "Manage in each Adobe app"},
    {"DaVinci Resolve data", "Library/Application Support/Blackmagic Design", resolveConsequence,
     resolveAction},
    {"DaVinci Resolve shared data", "Library/Application Support/Blackmagic Design/DaVinci Resolve",
     "Shared databases and caches; projects can be lost.", resolveAction},
    {"Final Cut Pro data", "Library/Application Support/ProApps",
     "Settings, plug-ins and caches; settings and plug-ins can be lost.", "Manage in Final Cut Pro"},
    {"Final Cut Pro libraries and render files", "Movies/Final Cut Pro",
     "Libraries, original media, proxies and render files. Removing render files only is safe inside Final "
     "Cut Pro; never delete this folder wholesale.",
     "Delete render files inside Final Cut Pro"},
    {"Logic Pro data", "Library/Application Support/Logic",
     "Sound libraries, settings and project data; sound libraries are downloads.", "Manage in Logic Pro"},
    {"Steam library", "Library/Application Support/Steam/steamapps", steamConsequence, steamAction},
};

// Of these applications only DaVinci Resolve and Steam are made for Linux; both keep
// their data under ~/.local/share.
constexpr Item linuxRows[] = {
    {"DaVinci Resolve data", ".local/share/DaVinciResolve", resolveConsequence, resolveAction},
    {"Steam library", ".local/share/Steam/steamapps", steamConsequence, steamAction},
};

} // namespace

std::span<const Item> CreativeStorageProvider::darwinItems() {
    return darwinRows;
}

std::span<const Item> CreativeStorageProvider::linuxItems() {
    return linuxRows;
}

// Serves as the platform's choice at compile time; the tables have static storage, so the returned
// span stays valid for the life of the program.
std::span<const Item> CreativeStorageProvider::platformItems() {
#ifdef __linux__
    return linuxRows;
#else
    return darwinRows;
#endif
}

// The span is kept, not the rows, so an array passed in must outlive the provider.
CreativeStorageProvider::CreativeStorageProvider(ProviderEnvironment environment, std::span<const Item> items)
    : environment(std::move(environment))
    , items_(items) {}

// One existing folder is enough, and the walk stops there without measuring anything.
ProviderAvailability CreativeStorageProvider::detect() {
    for (const Item& item : items_)
        if (environment.exists(ProviderPaths::resolved(environment.home, item.relativePath)))
            return ProviderAvailability::available();
    return ProviderAvailability::notInstalled();
}

// The report starts as not installed and is raised at the end if a row was found. That gives the
// answer detect() would give without walking the table a second time.
std::expected<ProviderStorageReport, InterfaceError> CreativeStorageProvider::inspect() {
    ProviderStorageReport report =
        ProviderShape::report(identifier(), title(), environment.now, ProviderAvailability::notInstalled());
    std::set<RawPath> reported;
    for (const Item& item : items_) {
        RawPath path = ProviderPaths::resolved(environment.home, item.relativePath);
        // The order of the two tests matters: a path is recorded only once it is known to exist.
        // When two rows resolve to the same path, the first one supplies the title and texts and
        // the later one is dropped; a folder nested in another is a different path and is kept.
        if (!environment.exists(path) || !reported.insert(path).second)
            continue;
        ManagedStorageResource resource;
        // Built from the table's relative path, so it does not vary with the home folder: Steam on
        // Linux is "creative:.local/share/Steam/steamapps".
        resource.id = "creative:" + std::string(item.relativePath);
        resource.providerID = identifier();
        resource.title = std::string(item.title);
        resource.resourceType = "creativeData";
        // Measured before the path is moved into the resource on the next line.
        resource.reportedSize = environment.measure(path);
        resource.path = std::move(path);
        // Adobe's applications share the folder that holds their caches.
        resource.isShared = item.relativePath.ends_with("Adobe/Common");
        resource.removalConsequences = std::string(item.consequence);
        resource.supportedManagementAction = std::string(item.action);
        resource.canExecute = false;
        report.resources.push_back(std::move(resource));
    }
    // Missing folders make no resource, so an empty list means that no row was found.
    if (!report.resources.empty())
        report.availability = ProviderAvailability::available();
    // Set even when nothing was found, so the advice on proxy media and preselection accompanies
    // an empty report too.
    report.notes = {std::string(proxyNote), std::string(preselectionNote.shown())};
    return report;
}

StorageExplanation CreativeStorageProvider::explain(const ManagedStorageResource& resource) {
    return StorageExplanation{resource.id, "Creative application storage measured from the scan index.",
                              resource.removalConsequences, std::nullopt, false};
}

std::expected<ManagedRecoveryPlan, InterfaceError>
CreativeStorageProvider::previewRecovery(const std::vector<ManagedStorageResource>& resources) {
    // The estimate is left out on purpose of the plan, whatever is selected: these folders can
    // hold projects and original media, so their size does not tell what could be recovered.
    return ManagedRecoveryPlan{
        identifier(), ProviderShape::resourceIDs(resources),
        std::nullopt, {"Use each application's own cache management and project cleanup."},
        false,        {"Review only: generated and original media can live in the same folder."}};
}

} // namespace brevanto
