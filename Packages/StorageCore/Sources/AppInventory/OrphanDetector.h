#pragma once
// Leftovers of applications that are no longer installed: items of the user's Library
// folders (on Linux the XDG folders and the sandboxes' folders) named by an identifier no
// installed application has, items an ownership rule names for an application that is
// gone, and background jobs that start nothing any more (their program is gone, or the
// Flatpak they start is not installed) and that no installed package lists.
// Each comes with a confidence, the reasons that make it a leftover and what to weigh
// before removing it; what belongs to something that runs now is never of high
// confidence. Only reads.

#include "AppInventory/AppOwnershipRules.h"
#include "AppInventory/DesktopEntryRegistry.h"
#include "AppInventory/LaunchdJob.h"
#include "AppInventory/LibraryLocations.h"
#include "AppInventory/OwnershipResolver.h"
#include "AppInventory/PackageOwnership.h"
#include "AppInventory/ProcessListing.h"
#include "StorageDomain/AppInventoryRecords.h"

#include <array>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace brevanto {

class OrphanDetector {
public:
    /// A folder whose entries are examined, the suffix an entry must carry (empty: any)
    /// and the kind a leftover there gets.
    struct ScannedFolder {
        RawPath folder;
        std::string_view suffix;
        AssociatedItemKind kind;
        bool operator==(const ScannedFolder&) const = default;
    };

    /// Identifiers of frameworks and kits embedded in many applications, never one
    /// application's: compared with the lower-cased identifier's beginning.
    static constexpr std::array<std::string_view, 14> frameworkPrefixes{"org.sparkle-project.",
                                                                        "com.segment.",
                                                                        "io.sentry",
                                                                        "io.branch",
                                                                        "com.plausiblelabs.",
                                                                        "com.hackemist.",
                                                                        "com.datadoghq",
                                                                        "com.crashlytics",
                                                                        "com.google.firebase",
                                                                        "com.microsoft.appcenter",
                                                                        "org.swift.",
                                                                        "com.bugsnag",
                                                                        "io.realm",
                                                                        "net.hockeyapp"};

    static constexpr std::int64_t nameLimit = 100'000;

    OrphanDetector(LibraryLocations locations, std::vector<AppOwnershipRule> rules,
                   std::shared_ptr<const BundleRegistry> registry)
        : locations(std::move(locations))
        , rules(std::move(rules))
        , registry(std::move(registry)) {}

    LibraryLocations locations;
    std::vector<AppOwnershipRule> rules;
    std::shared_ptr<const BundleRegistry> registry; // null: no application is known elsewhere
    /// Which files the installed packages list; null: a job file is a package's when a
    /// receipt has it as an item.
    std::shared_ptr<const PackageOwnership> packages{};
    /// What runs now; empty: nothing is known to run.
    ProcessSnapshot processes{};
    /// Where programs installed outside any package are looked for by a rule's names, as
    /// `programFoldersOf` gives them; empty: nowhere.
    std::vector<RawPath> programFolders{};

    /// The leftovers, sorted by path. Only `graph.claimedPaths` is read. Never fails.
    std::vector<OrphanCandidate> detect(const std::vector<InstalledApplication>& applications,
                                        const OwnershipGraph& graph,
                                        const std::vector<PackageReceipt>& receipts,
                                        const std::vector<LaunchdJob>& jobs) const;

    /// The folders examined, in order. The Library layout's 11 below the user Library
    /// (Application Support, Caches, Containers, Application Scripts, Saved Application
    /// State ".savedState", HTTPStorages, HTTPStorages ".binarycookies", WebKit,
    /// Preferences ".plist", Cookies ".binarycookies", Logs); the XDG layout's
    /// $XDG_DATA_HOME, $XDG_CACHE_HOME, ~/.var/app, $XDG_CONFIG_HOME and $XDG_STATE_HOME.
    static std::vector<ScannedFolder> scannedFolders(const LibraryLocations& locations);
    /// Kinds whose folders other software fills too, where a name needs three components:
    /// support files, caches and logs, and on Linux also settings ($XDG_CONFIG_HOME holds
    /// every program's "name.ext" files).
    static bool isSharedNamespace(AssociatedItemKind kind, const LibraryLocations& locations);
    /// Kinds only an application creates.
    static bool isAppOnly(AssociatedItemKind kind);
    /// The name when it can be an identifier an application wrote: a valid bundle
    /// identifier whose first component is 2 to 10 ASCII lower-case letters.
    static std::optional<std::string> reverseDNSIdentifier(std::string_view name);
    /// The first two of three or more "."-separated pieces, lower-cased.
    static std::optional<std::string> vendorPrefix(std::string_view identifier);
    /// What to weigh before removing an item of this kind.
    static std::vector<std::string> caveats(AssociatedItemKind kind);
    /// The folders that hold programs unpacked or built outside any package: /usr/local/bin,
    /// ~/.local/bin, ~/bin, and each folder of `opt` ("/opt") with its "bin".
    static std::vector<RawPath> programFoldersOf(const RawPath& home, const RawPath& opt = RawPath("/opt"));
    /// The names of what runs, lower-cased: each program's file name, and a Flatpak's
    /// application id ("…/flatpak/app/<id>/…").
    static std::set<std::string, std::less<>> runningNames(const ProcessSnapshot& processes);
};

} // namespace brevanto
