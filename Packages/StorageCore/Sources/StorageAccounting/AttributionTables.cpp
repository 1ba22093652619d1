/*
 * Holds the constant tables that tie application folders to owners, content types and cleaning
 * rules, in one layout for macOS and one for Linux. Each layout gathers its lists into a single
 * `Tables` value, and `platformTables` picks one at compile time, while the other two accessors
 * hand out a named layout on any system. Cache folder names, protected profile names and personal
 * names are shared by both layouts. Nothing here changes after it is built, so the returned
 * references and spans stay valid for the life of the process.
 */
#include "StorageAccounting/StorageAttributionResolver.h"

namespace brevanto::StorageAttributionResolver {

namespace {

using Type = StorageContentType;

// One list feeds two readers: `chromiumCacheFolders` hands it out as spelled and in this order,
// `electronCacheTypes` as a map with folded keys. A row added here reaches both.
constexpr CacheFolderRow cacheFolderRows[] = {
    {"Cache", Type::applicationCache},
    {"Cache_Data", Type::applicationCache},
    {"Code Cache", Type::generatedCode},
    {"GPUCache", Type::shaderCache},
    {"DawnGraphiteCache", Type::shaderCache},
    {"DawnWebGPUCache", Type::shaderCache},
    {"DawnCache", Type::shaderCache},
    {"GrShaderCache", Type::shaderCache},
    {"ShaderCache", Type::shaderCache},
    {"CachedData", Type::generatedCode},
    {"CachedExtensions", Type::downloadedDependency},
    {"CachedExtensionVSIXs", Type::downloadedDependency},
    {"Crashpad", Type::diagnosticLog},
    {"GPUPersistentCache", Type::shaderCache},
};

// Spelled with capitals and handed out unfolded, unlike `personalNames` below, whose entries are
// in lower case.
constexpr std::string_view protectedProfileNames[] = {
    "Bookmarks",
    "History",
    "Login Data",
    "Login Data For Account",
    "Cookies",
    "Preferences",
    "Secure Preferences",
    "Local State",
    "Extensions",
    "IndexedDB",
    "Local Storage",
    "Session Storage",
    "Service Worker",
    "WebStorage",
    "Sync Data",
    "Web Data",
    "Network",
    "Network Persistent State",
    "TransportSecurity",
    "Sessions",
    "Shared Storage",
};

// Entries must be in lower case: they go into the set unchanged and its comparison is exact, so
// "login data" is found there and "Login Data" is not. A lookup has to fold its name first.
constexpr std::string_view personalNames[] = {
    "bookmarks",      "history",      "login data", "cookies",   "preferences", "secure preferences",
    "local state",    "web data",     "keychain",   "password",  "passwords",   "login keychain",
    "wallet",         "certificates", "cert9.db",   "key4.db",   "logins.json", "places.sqlite",
    "cookies.sqlite", "sessionstore", "backups",    "user data",
};

// MARK: macOS, under ~/Library

constexpr BrowserRow darwinBrowsers[] = {
    {"Library/Application Support/Google/Chrome", "com.google.Chrome", "Google Chrome"},
    {"Library/Application Support/BraveSoftware/Brave-Browser", "com.brave.Browser", "Brave Browser"},
    {"Library/Application Support/Microsoft Edge", "com.microsoft.edgemac", "Microsoft Edge"},
    {"Library/Application Support/Chromium", "org.chromium.Chromium", "Chromium"},
    {"Library/Application Support/Vivaldi", "com.vivaldi.Vivaldi", "Vivaldi"},
    {"Library/Application Support/Arc", "company.thebrowser.Browser", "Arc"},
};

// Roots repeat those of `darwinBrowsers` letter for letter. Vivaldi and Arc are known as browsers
// but have no row here, so a browser without a rule is a normal case.
constexpr RootRule darwinBrowserRules[] = {
    {"Library/Application Support/Google/Chrome", "chrome-browser-caches"},
    {"Library/Application Support/BraveSoftware/Brave-Browser", "brave-browser-caches"},
    {"Library/Application Support/Microsoft Edge", "edge-browser-caches"},
    {"Library/Application Support/Chromium", "chromium-browser-caches"},
};

// Each row gives a folder below the home, the application's identifier and its display name. Being
// listed here names the owner; a cleaning rule needs a further row in `darwinElectronRules`, which
// Windsurf, ChatGPT and Notion, for example, do not have.
constexpr ElectronAppRow darwinElectronApps[] = {
    {"Library/Application Support/Code", "com.microsoft.VSCode", "Visual Studio Code"},
    {"Library/Application Support/Cursor", "com.todesktop.230313mzl4w4u92", "Cursor"},
    {"Library/Application Support/Windsurf", "com.exafunction.windsurf", "Windsurf"},
    {"Library/Application Support/Claude", "com.anthropic.claudefordesktop", "Claude"},
    {"Library/Application Support/ChatGPT", "com.openai.chat", "ChatGPT"},
    {"Library/Application Support/discord", "com.hnc.Discord", "Discord"},
    {"Library/Application Support/Slack", "com.tinyspeck.slackmacgap", "Slack"},
    {"Library/Application Support/Notion", "notion.id", "Notion"},
    {"Library/Application Support/obsidian", "md.obsidian", "Obsidian"},
    {"Library/Application Support/Microsoft Teams", "com.microsoft.teams2", "Microsoft Teams"},
    {"Library/Application Support/Docker Desktop", "com.docker.docker", "Docker Desktop"},
};

// The length is part of the type: a seventh name does not compile until the 6 is raised, and
// removing one without lowering it leaves an empty name at the end.
constexpr std::array<std::string_view, 6> editorCaches{
    "Cache", "Code Cache", "GPUCache", "DawnGraphiteCache", "DawnWebGPUCache", "CachedData"};
// Differs from `editorCaches` in its last entry alone: "GPUPersistentCache" in place of
// "CachedData".
constexpr std::array<std::string_view, 6> claudeCaches{
    "Cache", "Code Cache", "GPUCache", "DawnGraphiteCache", "DawnWebGPUCache", "GPUPersistentCache"};
// "Crashpad" is included although `cacheFolderRows` types it as a diagnostic log, so one rule of
// this kind covers content of more than one type.
constexpr std::array<std::string_view, 6> chatCaches{
    "Cache", "Code Cache", "GPUCache", "DawnGraphiteCache", "DawnWebGPUCache", "Crashpad"};

// The third column limits a rule to named folders inside the application's root, since the same
// root also holds settings and user data. Code and Cursor share one list, discord and Slack
// another.
constexpr ElectronRuleRow darwinElectronRules[] = {
    {"Library/Application Support/Code", "vscode-caches", editorCaches},
    {"Library/Application Support/Cursor", "cursor-caches", editorCaches},
    {"Library/Application Support/Claude", "claude-caches", claudeCaches},
    {"Library/Application Support/discord", "discord-caches", chatCaches},
    {"Library/Application Support/Slack", "slack-caches", chatCaches},
};

// One path component per element, in lower case, whereas the roots above are whole paths written
// "Library/...". Components have to be folded before they are compared with these.
constexpr std::string_view darwinUserCaches[] = {"library", "caches"};
constexpr std::string_view darwinUserLogs[] = {"library", "logs"};

// The "com.apple." row has no display name, so finding it tells a reader something other than
// finding no row at all.
constexpr CacheDisplayNameRow darwinCacheNames[] = {
    {"com.google.Chrome", "Google Chrome"},      {"com.brave.Browser", "Brave Browser"},
    {"com.microsoft.edgemac", "Microsoft Edge"}, {"com.microsoft.VSCode", "Visual Studio Code"},
    {"com.spotify.client", "Spotify"},           {"com.apple.", std::nullopt},
};

constexpr CacheFallbackRule darwinCacheFallbacks[] = {
    {"CocoaPods", "cocoapods-cache"},
    {"pypoetry", "poetry-cache"},
};

// The initializers must keep the order in which `Tables` declares its members, or this does not
// compile. The lists differ in length between the layouts, so a row added to an array above needs
// no change here.
constexpr Tables darwinLayout{.chromiumBrowsers = darwinBrowsers,
                              .browserRuleIDs = darwinBrowserRules,
                              .electronApps = darwinElectronApps,
                              .electronRuleFolders = darwinElectronRules,
                              .userCaches = darwinUserCaches,
                              .userLogs = darwinUserLogs,
                              .cacheDisplayNames = darwinCacheNames,
                              .cacheFallbackRules = darwinCacheFallbacks,
                              .systemCachePrefix = "com.apple.",
                              .userCachesRule = "user-app-caches",
                              .userLogsRule = "user-logs"};

// MARK: Linux, under ~/.config and ~/.cache

// Chromium keeps a profile's settings under ~/.config and its "Cache" folder under
// ~/.cache, in a profile folder of the same name: both are the browser's.
constexpr BrowserRow linuxBrowsers[] = {
    {".config/google-chrome", "com.google.Chrome", "Google Chrome"},
    {".cache/google-chrome", "com.google.Chrome", "Google Chrome"},
    {".config/BraveSoftware/Brave-Browser", "com.brave.Browser", "Brave Browser"},
    {".cache/BraveSoftware/Brave-Browser", "com.brave.Browser", "Brave Browser"},
    {".config/microsoft-edge", "com.microsoft.edgemac", "Microsoft Edge"},
    {".cache/microsoft-edge", "com.microsoft.edgemac", "Microsoft Edge"},
    {".config/chromium", "org.chromium.Chromium", "Chromium"},
    {".cache/chromium", "org.chromium.Chromium", "Chromium"},
    {".config/vivaldi", "com.vivaldi.Vivaldi", "Vivaldi"},
    {".cache/vivaldi", "com.vivaldi.Vivaldi", "Vivaldi"},
};

// Each half of a profile has its own rule: the graphics caches beside the settings under
// ~/.config, the web cache under ~/.cache.
constexpr RootRule linuxBrowserRules[] = {
    {".config/google-chrome", "chrome-browser-caches"},
    {".cache/google-chrome", "chrome-cache"},
    {".config/BraveSoftware/Brave-Browser", "brave-browser-caches"},
    {".cache/BraveSoftware/Brave-Browser", "brave-cache"},
    {".config/microsoft-edge", "edge-browser-caches"},
    {".cache/microsoft-edge", "edge-cache"},
    {".config/chromium", "chromium-browser-caches"},
    {".cache/chromium", "chromium-cache"},
};

// Identifiers and display names equal those of the macOS rows, so ".config/Code" and
// "Library/Application Support/Code" both lead to com.microsoft.VSCode. Keep the two tables in
// step when an identifier changes.
constexpr ElectronAppRow linuxElectronApps[] = {
    {".config/Code", "com.microsoft.VSCode", "Visual Studio Code"},
    {".config/Cursor", "com.todesktop.230313mzl4w4u92", "Cursor"},
    {".config/Windsurf", "com.exafunction.windsurf", "Windsurf"},
    {".config/discord", "com.hnc.Discord", "Discord"},
    {".config/Slack", "com.tinyspeck.slackmacgap", "Slack"},
    {".config/obsidian", "md.obsidian", "Obsidian"},
};

// Rule identifiers and folder lists are shared with macOS, so an edit to `editorCaches` or
// `chatCaches` changes the reach of the rules on both systems.
constexpr ElectronRuleRow linuxElectronRules[] = {
    {".config/Code", "vscode-caches", editorCaches},
    {".config/Cursor", "cursor-caches", editorCaches},
    {".config/discord", "discord-caches", chatCaches},
    {".config/Slack", "slack-caches", chatCaches},
};

// A single component, where macOS needs two, so code that uses this list cannot assume a fixed
// depth.
constexpr std::string_view linuxUserCaches[] = {".cache"};

// Keyed by a plain folder name, not by a reverse-domain identifier such as the macOS table's
// "com.spotify.client".
constexpr CacheDisplayNameRow linuxCacheNames[] = {
    {"spotify", "Spotify"},
};

// CocoaPods does not run here.
constexpr CacheFallbackRule linuxCacheFallbacks[] = {
    {"pypoetry", "poetry-cache"},
};

// No folder of user logs: programs write them into their own data folders or the journal.
constexpr Tables linuxLayout{.chromiumBrowsers = linuxBrowsers,
                             .browserRuleIDs = linuxBrowserRules,
                             .electronApps = linuxElectronApps,
                             .electronRuleFolders = linuxElectronRules,
                             .userCaches = linuxUserCaches,
                             .userLogs = {},
                             .cacheDisplayNames = linuxCacheNames,
                             .cacheFallbackRules = linuxCacheFallbacks,
                             .systemCachePrefix = {},
                             .userCachesRule = "user-cache",
                             .userLogsRule = {}};

} // namespace

// Compiled on every system, as is `linuxTables`, so either layout can be examined on a machine of
// the other kind.
const Tables& darwinTables() {
    return darwinLayout;
}

const Tables& linuxTables() {
    return linuxLayout;
}

// Every target other than Linux gets the macOS layout.
const Tables& platformTables() {
#ifdef __linux__
    return linuxLayout;
#else
    return darwinLayout;
#endif
}

std::span<const CacheFolderRow> chromiumCacheFolders() {
    return cacheFolderRows;
}

std::span<const std::string_view> browserProfileProtectedNames() {
    return protectedProfileNames;
}

// Keys have passed through `canonicalFold`, so a lookup must fold its name the same way. The
// transparent comparator lets a `std::string_view` be looked up without building a string.
const std::map<std::string, StorageContentType, std::less<>>& electronCacheTypes() {
    // Built once, safely under concurrent first use.
    static const std::map<std::string, StorageContentType, std::less<>> types = [] {
        std::map<std::string, StorageContentType, std::less<>> out;
        // `emplace` keeps the first entry: of two rows whose names fold alike, the earlier one
        // decides the type.
        for (const CacheFolderRow& row : cacheFolderRows)
            out.emplace(canonicalFold(row.name), row.type);
        return out;
    }();
    return types;
}

const std::set<std::string, std::less<>>& personalFileNames() {
    static const std::set<std::string, std::less<>> names(std::begin(personalNames), std::end(personalNames));
    return names;
}

} // namespace brevanto::StorageAttributionResolver
