/*
 * Describes each space category for people and turns a table of path patterns into the forms
 * callers need. Titles, explanations and policies come from one array indexed by the category's
 * enum value. The pattern functions expand a table's rows into root-relative patterns for
 * matching, adding rows for homes that lie outside the usual folder. `locations` and `paths` read
 * the same rows the other way, from a category to readable places or to absolute paths for one
 * home. Overloads without a table use the one for the platform built for, and the two cached
 * results are built from it once.
 */
#include "StorageDomain/SpaceCategory.h"

#include <algorithm>

namespace brevanto {

namespace {

// Columns: category, title, policy, explanation, then the Linux title and explanation
// where the macOS text names a place or facility this platform lacks.
constexpr SpaceCategoryInfo categoryInfos[] = {
    {SpaceCategory::macOS, "macOS", SpaceCategoryPolicy::protected_,
     "The sealed, signed operating system and its built-in apps. Read-only; macOS updates replace it.",
     "Operating system",
     "The operating system's programs and libraries. The package manager installs and updates them."},
    {SpaceCategory::downloadedSystemAssets, "Downloaded system assets", SpaceCategoryPolicy::protected_,
     "Components macOS downloads on demand: simulator runtimes, fonts, voices, language and machine-learning "
     "models. Managed by macOS.",
     "", "Shared runtimes Flatpak downloads for the apps that need them. Managed by Flatpak."},
    {SpaceCategory::osManaged, "macOS-managed data", SpaceCategoryPolicy::protected_,
     "Databases, update staging and other data macOS maintains under /private/var and /Library. Not for "
     "manual removal.",
     "System-managed data",
     "Databases, package state and other data the system maintains under /var and /etc. Not for manual "
     "removal."},
    {SpaceCategory::systemIndexes, "Filesystem indexes and metadata", SpaceCategoryPolicy::protected_,
     "Search indexes and filesystem event history maintained by macOS. Their measured allocation is not a "
     "cleanup recommendation.",
     "",
     "Search indexes maintained by the system and the desktop (locate, Baloo, Tracker). Their measured "
     "allocation is not a cleanup recommendation."},
    {SpaceCategory::documentVersions, "Document version history", SpaceCategoryPolicy::protected_,
     "Stored revisions of documents maintained by macOS. They may contain the only copy of an earlier "
     "version.",
     "File-system snapshots",
     "Snapshots of the file system kept by Snapper. They may contain the only copy of an earlier version."},
    {SpaceCategory::systemServiceData, "System service data", SpaceCategoryPolicy::protected_,
     "Persistent databases, models, and data maintained by macOS services, including app usage and system "
     "diagnostics.",
     "",
     "Persistent databases and data maintained by system services, including crash reports and system "
     "diagnostics."},
    {SpaceCategory::updateStaging, "Software update staging", SpaceCategoryPolicy::protected_,
     "Downloaded or staged macOS updates. Managed by Software Update; never removed by this application.", "",
     "Downloaded or staged system updates and packages. Managed by the package manager; never removed by "
     "this application."},
    {SpaceCategory::temporary, "Temporary files and shared caches", SpaceCategoryPolicy::protected_,
     "Per-user temporary items and system-wide caches. macOS clears much of this on its own, for example at "
     "restart.",
     "",
     "Temporary items and system-wide caches. The system clears much of this on its own, for example at "
     "restart."},
    {SpaceCategory::userCaches, "App caches", SpaceCategoryPolicy::usuallyRebuildable,
     "Data apps keep to work faster. Apps usually rebuild it, at the cost of time or downloads.", "", ""},
    {SpaceCategory::logs, "Logs", SpaceCategoryPolicy::usuallyRebuildable,
     "Diagnostic logs written by apps and macOS.", "", "Diagnostic logs written by apps and the system."},
    {SpaceCategory::applications, "Applications", SpaceCategoryPolicy::reviewRequired,
     "App bundles in the Applications folders.", "",
     "Apps in /opt, Flatpak and Snap apps, and AppImages in ~/Applications."},
    {SpaceCategory::appData, "App data and settings", SpaceCategoryPolicy::reviewRequired,
     "Application Support, preferences and saved state. Often contains settings and personal data.", "",
     "App data, settings and state in ~/.config, ~/.local/share and ~/.local/state. Often contains settings "
     "and personal data."},
    {SpaceCategory::appContainers, "App containers", SpaceCategoryPolicy::reviewRequired,
     "Sandboxed apps keep all their data here: settings, caches and documents together.", "",
     "Flatpak and Snap apps keep all their data here: settings, caches and documents together."},
    {SpaceCategory::developer, "Developer tools and data", SpaceCategoryPolicy::reviewRequired,
     "Xcode, simulators, package managers and build caches (Homebrew, npm, Cargo, Gradle, Maven…).", "",
     "Toolchains, package managers and build caches (npm, Cargo, Gradle, Maven, Go…)."},
    {SpaceCategory::virtualMachines, "Virtual machines and containers", SpaceCategoryPolicy::reviewRequired,
     "Disk images of Docker, OrbStack, Parallels, UTM and similar tools.", "",
     "Disk images of Docker, Podman, libvirt, VirtualBox and similar tools."},
    {SpaceCategory::aiModels, "AI models", SpaceCategoryPolicy::reviewRequired,
     "Locally stored models (Ollama, LM Studio, Hugging Face cache).", "", ""},
    {SpaceCategory::deviceBackups, "iPhone and iPad backups", SpaceCategoryPolicy::reviewRequired,
     "Local backups of iPhone and iPad. Manage them in Finder; they cannot be recreated once removed.", "",
     "Local backups of iPhone and iPad. They cannot be recreated once removed."},
    {SpaceCategory::mailMessages, "Mail and Messages", SpaceCategoryPolicy::reviewRequired,
     "Mail and Messages databases and attachments. Manage them in those apps.", "Mail",
     "Mail databases and attachments (Thunderbird, Evolution, system mailboxes). Manage them in those apps."},
    {SpaceCategory::documents, "Documents, Desktop and Downloads", SpaceCategoryPolicy::reviewRequired,
     "Your own files in Documents, Desktop and Downloads.", "", ""},
    {SpaceCategory::media, "Pictures, music and movies", SpaceCategoryPolicy::reviewRequired,
     "Pictures, Music and Movies folders, including Photos and Music libraries.",
     "Pictures, music and videos", "Pictures, Music and Videos folders."},
    {SpaceCategory::cloudStorage, "Cloud storage (local copies)", SpaceCategoryPolicy::reviewRequired,
     "Downloaded copies of iCloud Drive and other cloud files. Files that are only in the cloud take no "
     "space and are not counted.",
     "",
     "Synced copies of Dropbox, Nextcloud and other cloud files. Files that are only in the cloud take no "
     "space and are not counted."},
    {SpaceCategory::trash, "Trash", SpaceCategoryPolicy::reviewRequired,
     "Items in the Trash still use space until it is emptied.", "", ""},
    {SpaceCategory::userLibraryOther, "Other Library data", SpaceCategoryPolicy::reviewRequired,
     "Other folders in your Library.", "Other ~/.local data", "Other folders in your ~/.local folder."},
    {SpaceCategory::homeOther, "Other files in home folders", SpaceCategoryPolicy::reviewRequired,
     "Other files and hidden folders in home folders, and the Shared folder.", "",
     "Other files and hidden folders in home folders."},
    {SpaceCategory::libraryOther, "Other shared app files", SpaceCategoryPolicy::reviewRequired,
     "Other system-wide app files in /Library (plug-ins, extensions, frameworks).", "",
     "Other system-wide app files."},
    {SpaceCategory::other, "Other", SpaceCategoryPolicy::reviewRequired, "Everything else that was scanned.",
     "", ""},
};

// This checks the number of rows but not their order. `info` uses the enum value as an index, so
// the rows must also stand in the order of the enum's values: two swapped rows would still compile
// and give each category the other's title and policy.
static_assert(std::size(categoryInfos) == EnumNames<SpaceCategory>::values.size());

// The macOS table. Patterns are relative to the startup volume group's root; the
// category matcher gives a path the category of the deepest pattern covering it.
constexpr SpaceCategoryPatternRow macOSRows[] = {
    {"System", SpaceCategory::macOS},
    {"bin", SpaceCategory::macOS},
    {"sbin", SpaceCategory::macOS},
    {"usr", SpaceCategory::macOS},
    {"System/Library/AssetsV2", SpaceCategory::downloadedSystemAssets},
    {"private/var", SpaceCategory::osManaged},
    {"private/etc", SpaceCategory::osManaged},
    {"Library/Updates", SpaceCategory::updateStaging},
    {"Library/Apple", SpaceCategory::osManaged},
    {"private/var/MobileSoftwareUpdate", SpaceCategory::updateStaging},
    {"cores", SpaceCategory::osManaged},
    {".DocumentRevisions-V100", SpaceCategory::documentVersions},
    {".Spotlight-V100", SpaceCategory::systemIndexes},
    {".fseventsd", SpaceCategory::systemIndexes},
    {".TemporaryItems", SpaceCategory::temporary},
    {"private/var/db/Spotlight-V100", SpaceCategory::systemIndexes},
    {"private/var/db/diagnostics", SpaceCategory::systemServiceData},
    {"private/var/db/uuidtext", SpaceCategory::systemServiceData},
    {"private/var/db/analyticsd", SpaceCategory::systemServiceData},
    {"Users/*/Library/Biome", SpaceCategory::systemServiceData},
    {"Users/*/Library/DuetExpertCenter", SpaceCategory::systemServiceData},
    {"Users/*/Library/Daemon Containers", SpaceCategory::systemServiceData},
    {"Users/*/Library/Trial", SpaceCategory::systemServiceData},
    {"private/var/folders", SpaceCategory::temporary},
    {"private/tmp", SpaceCategory::temporary},
    {"private/var/tmp", SpaceCategory::temporary},
    {"Library/Caches", SpaceCategory::temporary},
    {"private/var/log", SpaceCategory::logs},
    {"Library/Logs", SpaceCategory::logs},
    {"Users/*/Library/Logs", SpaceCategory::logs},
    {"Users/*/Library/Caches", SpaceCategory::userCaches},
    {"Applications", SpaceCategory::applications},
    {"Users/*/Applications", SpaceCategory::applications},
    {"Library/Application Support", SpaceCategory::appData},
    {"Users/*/Library/Application Support", SpaceCategory::appData},
    {"Users/*/Library/Preferences", SpaceCategory::appData},
    {"Users/*/Library/Saved Application State", SpaceCategory::appData},
    {"Users/*/Library/HTTPStorages", SpaceCategory::appData},
    {"Users/*/Library/WebKit", SpaceCategory::appData},
    {"Users/*/Library/Containers", SpaceCategory::appContainers},
    {"Users/*/Library/Group Containers", SpaceCategory::appContainers},
    {"Library/Developer", SpaceCategory::developer},
    {"Users/*/Library/Developer", SpaceCategory::developer},
    {"opt/homebrew", SpaceCategory::developer},
    {"usr/local", SpaceCategory::developer},
    {"Users/*/.npm", SpaceCategory::developer},
    {"Users/*/.pnpm-store", SpaceCategory::developer},
    {"Users/*/.yarn", SpaceCategory::developer},
    {"Users/*/.cargo", SpaceCategory::developer},
    {"Users/*/.rustup", SpaceCategory::developer},
    {"Users/*/.gradle", SpaceCategory::developer},
    {"Users/*/.m2", SpaceCategory::developer},
    {"Users/*/.cocoapods", SpaceCategory::developer},
    {"Users/*/.android", SpaceCategory::developer},
    {"Users/*/Library/Android", SpaceCategory::developer},
    {"Users/*/go", SpaceCategory::developer},
    {"Users/*/.bun", SpaceCategory::developer},
    {"Users/*/.local/share/pnpm", SpaceCategory::developer},
    {"Users/*/Library/pnpm", SpaceCategory::developer},
    {"Users/*/Library/Containers/com.docker.docker", SpaceCategory::virtualMachines},
    {"Users/*/Library/Containers/com.utmapp.UTM", SpaceCategory::virtualMachines},
    {"Users/*/Library/Group Containers/HUAQ24HBR6.dev.orbstack", SpaceCategory::virtualMachines},
    {"Users/*/.orbstack", SpaceCategory::virtualMachines},
    {"Users/*/.colima", SpaceCategory::virtualMachines},
    {"Users/*/.docker", SpaceCategory::virtualMachines},
    {"Users/*/Parallels", SpaceCategory::virtualMachines},
    {"Users/*/.lima", SpaceCategory::virtualMachines},
    {"Users/*/.local/share/containers", SpaceCategory::virtualMachines},
    {"Users/*/Virtual Machines.localized", SpaceCategory::virtualMachines},
    {"Users/*/.ollama", SpaceCategory::aiModels},
    {"Users/*/.lmstudio", SpaceCategory::aiModels},
    {"Users/*/.cache/huggingface", SpaceCategory::aiModels},
    {"Users/*/.cache/lm-studio", SpaceCategory::aiModels},
    {"Users/*/Library/Application Support/LM Studio", SpaceCategory::aiModels},
    {"Users/*/Library/Application Support/MobileSync/Backup", SpaceCategory::deviceBackups},
    {"Users/*/Library/Mail", SpaceCategory::mailMessages},
    {"Users/*/Library/Messages", SpaceCategory::mailMessages},
    {"Users/*/Documents", SpaceCategory::documents},
    {"Users/*/Desktop", SpaceCategory::documents},
    {"Users/*/Downloads", SpaceCategory::documents},
    {"Users/*/Pictures", SpaceCategory::media},
    {"Users/*/Music", SpaceCategory::media},
    {"Users/*/Movies", SpaceCategory::media},
    {"Users/*/Library/Mobile Documents", SpaceCategory::cloudStorage},
    {"Users/*/Library/CloudStorage", SpaceCategory::cloudStorage},
    {"Users/*/.Trash", SpaceCategory::trash},
    {"Users/*/Library", SpaceCategory::userLibraryOther},
    {"Users", SpaceCategory::homeOther},
    {"Library", SpaceCategory::libraryOther},
};

// Pins the row count, so a row that is added or lost by accident stops the build. Change the
// number together with the table.
static_assert(std::size(macOSRows) == 89);

// Each name must be spelled exactly as its row's path above, since `isDataRootOnly` compares whole
// strings. A name that matched no row would have no effect here, and its row would be listed
// directly under "/" instead of under the data root.
constexpr std::string_view macOSDataRootOnly[] = {".DocumentRevisions-V100", ".Spotlight-V100", ".fseventsd",
                                                  ".TemporaryItems"};

// The last member, the list of other homes, is empty, so expanding this table gives exactly one
// pattern per row. The data root is absolute and has no trailing slash; the code below relies on
// that when it strips it from a path or joins a name to it.
constexpr SpaceCategoryTable macOSRulesTable{
    macOSRows, "Users", macOSDataRootOnly, "/System/Volumes/Data", {}};

bool isHomePattern(std::string_view pattern, std::string_view homesFolder) {
    return pattern.size() >= homesFolder.size() + 2 && pattern.starts_with(homesFolder) &&
           pattern.substr(homesFolder.size(), 2) == "/*";
}

// Compares the whole pattern, not a prefix: a row below one of these names would not count unless
// it were listed itself.
bool isDataRootOnly(std::string_view pattern, const SpaceCategoryTable& table) {
    for (auto name : table.dataRootOnly)
        if (name == pattern)
            return true;
    return false;
}

// Splits on "/" and drops empty pieces, so "/a//b/" gives "a" and "b", and both "" and "/" give
// nothing. The pieces are views into `text`, which must outlive them.
std::vector<std::string_view> pieces(std::string_view text) {
    std::vector<std::string_view> out;
    size_t start = 0;
    while (start <= text.size()) {
        size_t end = text.find('/', start);
        if (end == std::string_view::npos)
            end = text.size();
        if (end > start)
            out.push_back(text.substr(start, end - start));
        // When no slash is left, `end` is the text's size, so this step moves `start` past it and
        // ends the loop.
        start = end + 1;
    }
    return out;
}

} // namespace

// Declared outside the unnamed namespace to give it external linkage; inside, the name would be
// local to this translation unit. `linuxTable` calls it on every platform, so the definition has
// to be linked into macOS builds too.
const SpaceCategoryTable& linuxSpaceCategoryTable();

// The span views an array with static storage, so it stays valid for the whole run and copies
// nothing.
std::span<const SpaceCategoryInfo> spaceCategoryInfos() {
    return categoryInfos;
}

// The index is not checked, so `category` must be one of the enum's declared values; a number cast
// from outside has to be validated before it gets here.
const SpaceCategoryInfo& info(SpaceCategory category) {
    return categoryInfos[static_cast<size_t>(category)];
}

std::string_view title(SpaceCategory category) {
    const auto& i = info(category);
#ifdef __linux__
    // An empty Linux title means that the common one fits. On Linux `SpaceCategory::macOS` is
    // titled "Operating system", while `appContainers` keeps "App containers".
    if (!i.linuxTitle.empty())
        return i.linuxTitle;
#endif
    return i.title;
}

std::string_view explanation(SpaceCategory category) {
    const auto& i = info(category);
#ifdef __linux__
    // Falls back separately from the title, so a row can replace one text and keep the other:
    // `appContainers` has its own Linux explanation but no Linux title.
    if (!i.linuxExplanation.empty())
        return i.linuxExplanation;
#endif
    return i.explanation;
}

// Unlike the texts, the policy has no Linux column: a change to it applies to both platforms.
SpaceCategoryPolicy policy(SpaceCategory category) {
    return info(category).policy;
}

const SpaceCategoryTable& SpaceCategoryRules::macOSTable() {
    return macOSRulesTable;
}

const SpaceCategoryTable& SpaceCategoryRules::linuxTable() {
    return linuxSpaceCategoryTable();
}

// Chosen when compiling, not at run time. Both tables can still be reached by name in any build
// through the two functions above.
const SpaceCategoryTable& SpaceCategoryRules::platformTable() {
#ifdef __linux__
    return linuxTable();
#else
    return macOSTable();
#endif
}

// Keeps the rows' order and puts the copies for other homes right behind the row they come from.
// The "*" row itself is kept as well, since it still covers the homes in the usual folder.
std::vector<SpaceCategoryRules::Pattern> SpaceCategoryRules::patterns(const SpaceCategoryTable& table) {
    std::vector<Pattern> out;
    for (const auto& row : table.rows) {
        out.push_back(Pattern{std::string(row.path), row.category});
        if (!isHomePattern(row.path, table.homesFolder))
            continue;
        // "home/*/.cache" below "root" is "root/.cache".
        auto below = row.path.substr(table.homesFolder.size() + 2);
        // These homes are written relative to the root, like the rows, and `below` brings its own
        // slash, so no separator is added.
        for (auto home : table.otherHomes)
            out.push_back(Pattern{std::string(home) + std::string(below), row.category});
    }
    return out;
}

// Adds patterns for a home outside the homes' folder. With the macOS table, "/Volumes/Work/ann"
// becomes "Volumes/Work/ann"; that path is added as `homeOther`, and
// "Volumes/Work/ann/Library/Caches" follows as `userCaches`, with one more pattern for each other
// home row. A home that cannot be placed, is covered already or would clash with a system row gets
// the table's plain patterns and no error.
std::vector<SpaceCategoryRules::Pattern> SpaceCategoryRules::patterns(const SpaceCategoryTable& table,
                                                                      const RawPath& home) {
    std::vector<Pattern> out = patterns(table);
    std::string_view relative = home.bytes();
    // A home reached through the data root is the same home: "/System/Volumes/Data/Users/ann"
    // becomes "/Users/ann". The test for the end or a slash stops "/System/Volumes/Database" from
    // losing its first part in the middle of a name.
    if (!table.dataRoot.empty() && relative.starts_with(table.dataRoot) &&
        (relative.size() == table.dataRoot.size() || relative[table.dataRoot.size()] == '/'))
        relative.remove_prefix(table.dataRoot.size());
    // Patterns have no slash at either end. Without this trimming, "/data/ann/" would never equal
    // a row or one of `otherHomes`, and joining it to "/Library" would double the slash.
    while (relative.starts_with('/'))
        relative.remove_prefix(1);
    while (relative.ends_with('/'))
        relative.remove_suffix(1);
    const std::vector<std::string_view> parts = pieces(relative);
    // The home becomes a literal prefix of patterns, so only a plain absolute path will do. "/"
    // leaves no parts and is turned away, as its patterns would claim the whole volume. The search
    // for "//" is needed because `pieces` drops empty parts and would hide it.
    if (!home.isAbsolute() || parts.empty() || relative.find("//") != std::string_view::npos ||
        std::ranges::any_of(parts, [](std::string_view part) { return part == "." || part == ".."; }))
        return out;
    // A home in the homes' folder, or one of the table's own, is placed already.
    if ((parts.size() == 2 && parts[0] == table.homesFolder) ||
        std::ranges::find(table.otherHomes, relative) != table.otherHomes.end())
        return out;
    // A home that is itself a row, or that lies above one, is left alone. With "/private" as home,
    // "private/var" lies below it, so nothing is added; adding "Library" would give that folder a
    // second, conflicting category. A home below a row is fine: "private/var/root" is deeper than
    // "private/var" and so wins there.
    for (const auto& row : table.rows) {
        if (isHomePattern(row.path, table.homesFolder))
            continue;
        // The order of the tests matters. Once equality is ruled out, a row that starts with
        // `relative` is longer than it, so reading the character at `relative.size()` stays in
        // range. That character must be a slash, or the home "/opt/home" would count as lying
        // above "opt/homebrew".
        if (row.path == relative || (row.path.starts_with(relative) && row.path[relative.size()] == '/'))
            return out;
    }
    // Catches whatever in this home no deeper pattern covers, as the "Users" row does for homes in
    // the usual folder. Without it those files would fall to some shallower pattern or to none.
    out.push_back(Pattern{std::string(relative), SpaceCategory::homeOther});
    for (const auto& row : table.rows)
        if (isHomePattern(row.path, table.homesFolder))
            out.push_back(
                Pattern{std::string(relative) + std::string(row.path.substr(table.homesFolder.size() + 2)),
                        row.category});
    return out;
}

// Holds the platform's table without any particular home. A caller whose home may lie elsewhere
// needs the overload that takes one, which builds a new list on each call.
const std::vector<SpaceCategoryRules::Pattern>& SpaceCategoryRules::patterns() {
    // A function-local static is initialised once, thread-safely, on first use.
    static const std::vector<Pattern> built = patterns(platformTable());
    return built;
}

// `std::less<>` lets callers look up a `std::string_view` without first building a string. Filling
// the set inside a lambda allows the static itself to be const.
const std::set<std::string, std::less<>>& SpaceCategoryRules::dataRootOnly() {
    static const std::set<std::string, std::less<>> built = [] {
        std::set<std::string, std::less<>> out;
        for (auto name : platformTable().dataRootOnly)
            out.emplace(name);
        return out;
    }();
    return built;
}

std::vector<std::string> locations(SpaceCategory category, const SpaceCategoryTable& table) {
    std::vector<std::string> out;
    for (const auto& row : table.rows) {
        if (row.category != category)
            continue;
        if (isHomePattern(row.path, table.homesFolder))
            out.push_back("~" + std::string(row.path.substr(table.homesFolder.size() + 2)));
        else if (isDataRootOnly(row.path, table))
            out.push_back(std::string(table.dataRoot) + "/" + std::string(row.path));
        else
            out.push_back("/" + std::string(row.path));
    }
    return out;
}

std::vector<std::string> locations(SpaceCategory category) {
    return locations(category, SpaceCategoryRules::platformTable());
}

std::vector<RawPath> paths(SpaceCategory category, const RawPath& homeFolder,
                           const SpaceCategoryTable& table) {
    std::vector<RawPath> out;
    for (const auto& row : table.rows) {
        if (row.category != category)
            continue;
        auto parts = pieces(row.path);
        std::string path;
        size_t first = 0;
        if (parts.size() >= 2 && parts[0] == table.homesFolder && parts[1] == "*") {
            path = homeFolder.bytes();
            // Skips the homes' folder and the "*", which `homeFolder` already stands for.
            first = 2;
        } else if (isDataRootOnly(row.path, table)) {
            path = std::string(table.dataRoot);
        } else {
            path = "/";
        }
        for (size_t i = first; i < parts.size(); ++i) {
            // Adds a slash only where one is lacking, so neither the start "/" nor a home with a
            // trailing slash leads to "//". The test for empty comes first because `back()` must
            // not be called on an empty string.
            if (path.empty() || path.back() != '/')
                path.push_back('/');
            path.append(parts[i]);
        }
        out.emplace_back(std::move(path));
    }
    return out;
}

std::vector<RawPath> paths(SpaceCategory category, const RawPath& homeFolder) {
    return paths(category, homeFolder, SpaceCategoryRules::platformTable());
}

} // namespace brevanto
