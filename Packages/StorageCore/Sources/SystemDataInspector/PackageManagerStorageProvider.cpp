/*
 * Reports the caches and toolchains of developer tools as storage resources, from a table of
 * folders for each platform. detect and inspect walk that table tool by tool and folder by folder,
 * resolving each folder against the home folder; inspect also measures those that exist. Whether a
 * row is marked as rebuildable decides the type of its resources and whether they carry a
 * recoverable size, and explain later reads that type back. previewRecovery works from the
 * resources it is given and measures nothing. The actions are text for the user; no code here runs
 * them.
 */
#include "SystemDataInspector/PackageManagerStorageProvider.h"

#include "SystemDataInspector/ProviderPaths.h"
#include "SystemDataInspector/ProviderShape.h"

namespace brevanto {

namespace {

using Tool = PackageManagerStorageProvider::Tool;

// The named texts are used by the tables of both platforms, so a change to one of them shows on
// macOS and on Linux alike.
constexpr std::string_view homebrewConsequence =
    "Downloaded bottles and archives; Homebrew downloads them again if needed. Installed software keeps "
    "working.";
constexpr std::string_view npmConsequence = "Packages npm downloaded; npm fetches them again.";
constexpr std::string_view yarnConsequence = "Packages Yarn downloaded; Yarn fetches them again.";
constexpr std::string_view pnpmConsequence =
    "Content-addressed package store shared by projects; pnpm reinstalls packages from it.";
constexpr std::string_view bunConsequence = "Packages Bun downloaded; Bun fetches them again.";
constexpr std::string_view pipConsequence = "Python packages pip downloaded; pip downloads them again.";
constexpr std::string_view uvConsequence = "Python packages uv downloaded; uv fetches them again.";
constexpr std::string_view poetryConsequence =
    "Python packages Poetry downloaded; Poetry fetches them again.";
constexpr std::string_view gradleConsequence =
    "Downloaded Gradle dependencies and build caches; Gradle downloads and rebuilds them.";
constexpr std::string_view gradleAction = "Gradle's own cache cleanup or the Cleanup page rule";
constexpr std::string_view mavenConsequence =
    "Downloaded Java artifacts; locally installed artifacts may need rebuilding.";
constexpr std::string_view cargoConsequence =
    "Downloaded Rust crates and git checkouts; Cargo fetches them again. Installed tools are elsewhere.";
constexpr std::string_view rustupConsequence =
    "Installed Rust toolchains; projects using them stop building until reinstalled.";
constexpr std::string_view androidConsequence =
    "Android SDK, emulator images and virtual devices; projects using them may need re-downloading.";
constexpr std::string_view androidAction = "Manage in Android Studio SDK Manager / Device Manager";

// Each row gives the name, the folders, the consequence of removal, the suggested action and
// whether the content is rebuildable. Every folder becomes a resource of its own, so Cargo can
// appear twice. The name goes into the resource identifiers, and "pnpm" is also compared in
// inspect, so renaming a row has effects beyond its title. The last value is false for Rustup and
// Android Studio, whose folders hold installed tools and devices and not just downloads.
constexpr Tool darwinRows[] = {
    {"Homebrew", {"Library/Caches/Homebrew"}, homebrewConsequence, "brew cleanup", true},
    {"npm", {".npm/_cacache"}, npmConsequence, "npm cache clean --force", true},
    {"Yarn", {"Library/Caches/Yarn", ".yarn/berry/cache"}, yarnConsequence, "yarn cache clean", true},
    {"pnpm", {".local/share/pnpm/store", "Library/pnpm"}, pnpmConsequence, "pnpm store prune", true},
    {"Bun", {".bun/install/cache"}, bunConsequence, "bun pm cache rm", true},
    {"pip", {"Library/Caches/pip"}, pipConsequence, "pip cache purge", true},
    {"uv", {".cache/uv"}, uvConsequence, "uv cache clean", true},
    {"Poetry", {"Library/Caches/pypoetry"}, poetryConsequence, "poetry cache clear", true},
    {"Gradle", {".gradle/caches"}, gradleConsequence, gradleAction, true},
    {"Maven", {".m2/repository"}, mavenConsequence, "Review in Cleanup (rule maven-repository)", true},
    {"Cargo", {".cargo/registry", ".cargo/git"}, cargoConsequence, "Review in Cleanup", true},
    {"CocoaPods",
     {"Library/Caches/CocoaPods", ".cocoapods"},
     "Pod specifications and caches; CocoaPods downloads pods again.",
     "pod cache clean --all",
     true},
    {"Rustup", {".rustup/toolchains"}, rustupConsequence, "rustup toolchain uninstall <toolchain>", false},
    {"Android Studio", {"Library/Android", ".android/avd"}, androidConsequence, androidAction, false},
};

// The caches that macOS keeps under ~/Library/Caches are under ~/.cache here; there is no
// CocoaPods, and Go's module and build caches join. Maven has no cleanup rule here, so
// its own command stands in for one.
constexpr Tool linuxRows[] = {
    {"Homebrew", {".cache/Homebrew"}, homebrewConsequence, "brew cleanup", true},
    {"npm", {".npm/_cacache"}, npmConsequence, "npm cache clean --force", true},
    {"Yarn", {".cache/yarn", ".yarn/berry/cache"}, yarnConsequence, "yarn cache clean", true},
    {"pnpm", {".local/share/pnpm/store"}, pnpmConsequence, "pnpm store prune", true},
    {"Bun", {".bun/install/cache"}, bunConsequence, "bun pm cache rm", true},
    {"pip", {".cache/pip"}, pipConsequence, "pip cache purge", true},
    {"uv", {".cache/uv"}, uvConsequence, "uv cache clean", true},
    {"Poetry", {".cache/pypoetry"}, poetryConsequence, "poetry cache clear", true},
    {"Gradle", {".gradle/caches"}, gradleConsequence, gradleAction, true},
    {"Maven", {".m2/repository"}, mavenConsequence, "mvn dependency:purge-local-repository", true},
    {"Cargo", {".cargo/registry", ".cargo/git"}, cargoConsequence, "Review in Cleanup", true},
    {"Rustup", {".rustup/toolchains"}, rustupConsequence, "rustup toolchain uninstall <toolchain>", false},
    {"Android Studio", {"Android/Sdk", ".android/avd"}, androidConsequence, androidAction, false},
    {"Go",
     {"go/pkg/mod", ".cache/go-build"},
     "Downloaded Go modules and compiled packages; the go command fetches and builds them again.",
     "go clean -modcache",
     true},
};

} // namespace

std::span<const Tool> PackageManagerStorageProvider::darwinTools() {
    return darwinRows;
}

std::span<const Tool> PackageManagerStorageProvider::linuxTools() {
    return linuxRows;
}

// The choice is made when compiling: every build for a system other than Linux gets the macOS
// table. The two functions above give either table on any system.
std::span<const Tool> PackageManagerStorageProvider::platformTools() {
#ifdef __linux__
    return linuxRows;
#else
    return darwinRows;
#endif
}

PackageManagerStorageProvider::PackageManagerStorageProvider(ProviderEnvironment environment,
                                                             std::span<const Tool> tools)
    : environment(std::move(environment))
    , tools_(tools) {}

ProviderAvailability PackageManagerStorageProvider::detect() {
    // One existing folder of any tool is enough; the search stops there and measures nothing.
    for (const Tool& tool : tools_)
        for (std::string_view folder : tool.paths())
            if (environment.exists(ProviderPaths::resolved(environment.home, folder)))
                return ProviderAvailability::available();
    return ProviderAvailability::notInstalled();
}

std::expected<ProviderStorageReport, InterfaceError> PackageManagerStorageProvider::inspect() {
    // The report starts as not installed and is changed at the end if at least one folder was
    // found, so the table is walked only once.
    ProviderStorageReport report =
        ProviderShape::report(identifier(), title(), environment.now, ProviderAvailability::notInstalled());
    for (const Tool& tool : tools_)
        for (std::string_view folder : tool.paths()) {
            RawPath path = ProviderPaths::resolved(environment.home, folder);
            // Folders are judged one by one: a tool with only one of its two folders present gives
            // one resource.
            if (!environment.exists(path))
                continue;
            // The size may be absent. The folder is still listed then, without a figure.
            std::optional<std::int64_t> size = environment.measure(path);
            ManagedStorageResource resource;
            // Built from the folder as the table spells it and not from the resolved path, for
            // example "packages:Cargo:.cargo/git". The identifier is thus the same whatever the
            // home folder is, and two folders of one tool stay distinct.
            resource.id = "packages:" + std::string(tool.name) + ":" + std::string(folder);
            resource.providerID = identifier();
            resource.title = std::string(tool.name) + " \u2014 " + std::string(folder);
            // explain compares this type by its exact text, so "downloadedDependency" must be
            // changed in both places.
            resource.resourceType = tool.rebuildable ? "downloadedDependency" : "toolchain";
            resource.path = std::move(path);
            resource.reportedSize = size;
            // A toolchain folder of 3 GB reports a size of 3 GB but leaves the recoverable size
            // unset, so that installed tools are not presented as space to be gained.
            if (tool.rebuildable)
                resource.estimatedRecoverableSize = size;
            // Projects install from pnpm's store by linking into it.
            resource.isShared = tool.name == "pnpm";
            resource.removalConsequences = std::string(tool.consequence);
            resource.supportedManagementAction = std::string(tool.action);
            resource.canExecute = false;
            report.resources.push_back(std::move(resource));
        }
    // Available means here that something was reported, which is the same condition as in detect:
    // at least one folder of the table exists.
    if (!report.resources.empty())
        report.availability = ProviderAvailability::available();
    // The notes are set even when no tool was found, so an empty report still says what was not
    // looked at.
    report.notes = {
        "Custom tool cache locations (set in shell profiles) are not read, because Brevanto never executes "
        "shell startup files.",
        "Installed toolchains, package store data shared by active projects and project sources are never "
        "offered automatically.",
        "No command here is executed; the listed actions are the tools' own documented commands.",
    };
    return report;
}

StorageExplanation PackageManagerStorageProvider::explain(const ManagedStorageResource& resource) {
    // The value after the consequences is true for rebuildable caches and false for toolchains. It
    // follows from the type of the resource alone, so the tool table is not consulted again.
    return StorageExplanation{resource.id, "Developer tool cache or toolchain measured from the scan index.",
                              resource.removalConsequences, resource.resourceType == "downloadedDependency",
                              false};
}

std::expected<ManagedRecoveryPlan, InterfaceError>
PackageManagerStorageProvider::previewRecovery(const std::vector<ManagedStorageResource>& resources) {
    // The estimate rests on the figures already in the resources, so it is as old as the report
    // they came from. The folders are not looked up again, and one that has been removed since
    // does not change the result.
    return ManagedRecoveryPlan{identifier(),
                               ProviderShape::resourceIDs(resources),
                               ProviderShape::estimateSum(resources),
                               {"Quit builds and package manager commands that are running.",
                                "Use each tool's documented cleanup command, or the Cleanup page rules."},
                               false,
                               {"Toolchains and Android SDK images are review-only."}};
}

} // namespace brevanto
