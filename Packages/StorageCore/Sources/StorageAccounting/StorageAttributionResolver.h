#pragma once
// Who owns a path and what it holds: the owning application, the kind of content, how
// sure that is, the cleanup rule that covers it, whether it is shared, in use or
// personal, a sentence of explanation and what removing it costs. Pure functions over
// constant tables of well-known browser, Electron and cache folders; nothing is read
// from disk. Every name is compared in its folded form (`canonicalFold`).

#include "StorageDomain/PolicyModels.h"
#include "StorageDomain/RawPath.h"
#include "StorageDomain/StorageAttribution.h"

#include <array>
#include <map>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace brevanto::StorageAttributionResolver {

/// A Chromium-family browser by its support folder, relative to the home folder.
struct BrowserRow {
    std::string_view root;
    std::string_view bundleIdentifier;
    std::string_view displayName;
};

/// The cleanup rule of the caches inside one support folder.
struct RootRule {
    std::string_view root;
    std::string_view ruleID;
};

/// A folder name Chromium and Electron give their caches, and what it holds.
struct CacheFolderRow {
    std::string_view name;
    StorageContentType type;
};

/// An Electron application by its support folder, relative to the home folder. Every
/// row reads its cache folders with `electronCacheTypes`.
struct ElectronAppRow {
    std::string_view root;
    std::string_view bundleIdentifier;
    std::string_view displayName;
};

/// The rule that covers some cache folders of one Electron application.
struct ElectronRuleRow {
    std::string_view root;
    std::string_view ruleID;
    std::array<std::string_view, 6> folderNames;
};

/// The name shown for a user cache folder whose folded name starts with `prefix`;
/// no name for caches of the system itself.
struct CacheDisplayNameRow {
    std::string_view prefix;
    std::optional<std::string_view> displayName;
};

/// The rule of a user cache folder no catalogue rule covers, by its exact folded name.
struct CacheFallbackRule {
    std::string_view name;
    std::string_view ruleID;
};

/// The tables of one platform: where its browsers, Electron applications, user caches
/// and user logs live relative to the home folder.
struct Tables {
    std::span<const BrowserRow> chromiumBrowsers;
    std::span<const RootRule> browserRuleIDs;
    std::span<const ElectronAppRow> electronApps;
    std::span<const ElectronRuleRow> electronRuleFolders;
    /// The user caches folder, as folded components below the home folder.
    std::span<const std::string_view> userCaches;
    /// The user logs folder likewise; empty where there is none.
    std::span<const std::string_view> userLogs;
    std::span<const CacheDisplayNameRow> cacheDisplayNames;
    std::span<const CacheFallbackRule> cacheFallbackRules;
    /// Folded prefix of cache folders of the system itself; empty where there is none.
    std::string_view systemCachePrefix;
    /// The rule of a user cache folder that neither a catalogue rule nor a fallback names.
    std::string_view userCachesRule;
    /// The rule of the user logs folder; empty where there is none.
    std::string_view userLogsRule;
};

/// The tables as macOS lays the folders out, under ~/Library.
const Tables& darwinTables();
/// The same applications and caches where Linux keeps them, under ~/.config and ~/.cache.
const Tables& linuxTables();
/// The tables of the running platform.
const Tables& platformTables();

/// The cache folder names of Chromium-based programs, the same on every platform.
std::span<const CacheFolderRow> chromiumCacheFolders();
/// Folded cache folder name → content type, for every Electron application; built once.
const std::map<std::string, StorageContentType, std::less<>>& electronCacheTypes();
/// Names inside a browser profile that are never treated as cache.
std::span<const std::string_view> browserProfileProtectedNames();
/// Folded names that mark personal data.
const std::set<std::string, std::less<>>& personalFileNames();

/// Valid UTF-8 is decomposed (NFD) and lower-cased in full; other bytes have their ASCII
/// letters lower-cased and every byte of 0x80 or above replaced by "?".
std::string canonicalFold(std::string_view bytes);
/// The content type of the Chromium cache folder of this name, in any letter case.
std::optional<StorageContentType> matchesCacheFolder(std::string_view name);
/// The name as the cache folder table writes it, or the name itself.
std::string foldCacheName(std::string_view name);
/// The name shown for a user cache folder (already folded); none for the system's own.
std::optional<std::string> cacheDisplayName(std::string_view foldedName,
                                            const Tables& tables = platformTables());
/// The first rule, in catalogue order, that may select within the location of the key.
const CleanupRule* matchingRule(std::string_view key, const std::vector<CleanupRule>& rules);
/// What the locations a rule selects hold, from its location and identifier.
StorageContentType ruleType(const CleanupRule& rule);

/// Who owns the path and what it holds. Never fails.
StorageAttribution attribute(const RawPath& path, const RawPath& homeFolder,
                             const std::vector<OwnedStorageClaim>& ownedPaths,
                             const std::vector<CleanupRule>& rules, const Tables& tables = platformTables());

} // namespace brevanto::StorageAttributionResolver
