#pragma once
// The fixed tables of the protected-path policy: which roots are system areas, which
// names and paths are never touched, and the sentence for each refusal. One table for
// macOS and one for Linux; the running platform uses its own. Names are lower case and
// compared with folded names; only the system prefixes are compared byte by byte with
// the root's own components. A change to a table goes with a new version number, so
// plans checked against the old table are refused as stale.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

namespace brevanto {

/// Why the policy refuses a location; each reason has one sentence per platform.
enum class PolicyReason {
    notPlain,
    ownRecords,
    startupDisk,
    systemArea,
    managedBySystem,
    managedByItsApp,
    standardFolder,
    credentials,
    applicationsFolder,
    developerTools,
    belongsToSystem,
    personalSyncData,
    libraryFolder,
    insideApplication,
    notABundle,
    wholeBundlesOnly,
    // A folder that is none of these itself but holds one: its other items may go.
    holdsStandardFolder,
    holdsProtected,
    managedByPackageTool,
    namesStandardFolders,
};

struct PolicyText {
    PolicyReason reason;
    std::string_view darwinText;
    std::string_view linuxText; // the same unless the sentence names macOS
};

inline constexpr std::array<PolicyText, 20> policyTexts{{
    {PolicyReason::notPlain, "The path is not a plain absolute path.",
     "The path is not a plain absolute path."},
    {PolicyReason::ownRecords, "It holds Brevanto's own records.", "It holds Brevanto's own records."},
    {PolicyReason::startupDisk, "The startup disk itself is never changed.",
     "The startup disk itself is never changed."},
    {PolicyReason::systemArea, "It is part of macOS or shared by every user.",
     "It is part of the system or shared by every user."},
    {PolicyReason::managedBySystem, "macOS manages it (Trash, Spotlight, versions or backups).",
     "The system manages it (Trash or backups)."},
    {PolicyReason::managedByItsApp,
     "It is a library, keychain or backup that must be managed by its own app.",
     "It is a library, keychain or backup that must be managed by its own app."},
    {PolicyReason::standardFolder, "It is a standard folder of your account; select items inside it instead.",
     "It is a standard folder of your account; select items inside it instead."},
    {PolicyReason::credentials, "It holds credentials or keys.", "It holds credentials or keys."},
    {PolicyReason::applicationsFolder,
     "Applications are removed as whole bundles from the Applications folder.",
     "Applications are removed as whole bundles from the Applications folder."},
    {PolicyReason::developerTools, "It is a folder developer tools rely on; select items inside it instead.",
     "It is a folder developer tools rely on; select items inside it instead."},
    {PolicyReason::belongsToSystem, "It belongs to macOS.", "It belongs to the system."},
    {PolicyReason::personalSyncData, "It holds device backups, contacts, call history or synced data.",
     "It holds device backups, contacts, call history or synced data."},
    {PolicyReason::libraryFolder, "macOS or your accounts depend on this part of the Library folder.",
     "The system or your accounts depend on this part of the Library folder."},
    {PolicyReason::insideApplication, "It is inside another application; remove the application instead.",
     "It is inside another application; remove the application instead."},
    {PolicyReason::notABundle, "It is not an application bundle (a link or a file).",
     "It is not an application bundle (a link or a file)."},
    {PolicyReason::wholeBundlesOnly, "Only whole application bundles can be removed from Applications.",
     "Only whole application bundles can be removed from Applications."},
    {PolicyReason::holdsStandardFolder,
     "It holds a standard folder of your account; select items inside it instead.",
     "It holds a standard folder of your account; select items inside it instead."},
    {PolicyReason::holdsProtected, "It holds items that are never moved; select items inside it instead.",
     "It holds items that are never moved; select items inside it instead."},
    {PolicyReason::managedByPackageTool, "Its package tool manages it; only items inside it can be moved.",
     "Snap manages this folder; only items inside it can be moved."},
    {PolicyReason::namesStandardFolders, "It names the standard folders of your account.",
     "It names the standard folders of your account."},
}};

/// Hash set of names looked up by view.
struct NameHash {
    using is_transparent = void;
    size_t operator()(std::string_view name) const noexcept { return std::hash<std::string_view>{}(name); }
};
using NameSet = std::unordered_set<std::string, NameHash, std::equal_to<>>;

/// A list of folded names below a root, outermost first. In the credential rows a name
/// "*" stands for any one name (a browser's profile folder).
using NamePath = std::vector<std::string>;
inline constexpr std::string_view anyName = "*";

/// A place inside one of the user's XDG base folders, wherever the user put that folder,
/// and why it is refused: `managedBySystem` (with everything inside), `credentials` (with
/// everything inside) or `ownRecords` (with everything inside and every folder that
/// holds it).
struct XdgPlace {
    enum class Base {
        data,   // $XDG_DATA_HOME
        config, // $XDG_CONFIG_HOME
    };
    Base base;
    NamePath names; // below the base folder
    PolicyReason reason;
};

/// The folders of one kind in which an application keeps its own copy of a home: a
/// Flatpak application's folder, each folder of a snap (a revision, "current" and
/// "common"). What the credential rows refuse in the home they refuse in each of these,
/// where some folders go by other names. The folders on the way to one, and the folder
/// itself, are judged by what they hold on disk, since most hold no credentials.
struct AppHome {
    NamePath prefix; // below the home folder, "*" for any one name
    /// The names an application's home uses for folders of the home, and the home's.
    std::vector<std::pair<NamePath, NamePath>> renames;
    /// Refused with everything inside, in the home's names, besides the home's rows.
    std::vector<NamePath> credentialPaths;
};

struct PolicyTable {
    std::int64_t version = 0;
    bool linuxTexts = false;

    /// Roots at or below one of these are system areas. A last component ending in "*"
    /// stands for every name that begins with what comes before it ("lib*").
    std::vector<NamePath> systemPrefixes;
    /// A root that is never a system area although a prefix might say so.
    NamePath applicationsRoot;

    NameSet protectedNames;
    std::vector<std::string> protectedNamePrefixes;
    std::vector<std::string> protectedSuffixes;
    /// Runs of consecutive names, anywhere below the root, that the system manages.
    std::vector<NamePath> protectedRuns;

    NameSet standardFolders;
    NameSet credentialFolders;
    std::vector<std::string> configCredentialTools; // below ".config"
    /// Folders below the home folder that hold credentials, with everything inside.
    std::vector<NamePath> credentialPaths;
    /// Credentials kept in a folder beside other things: they, everything in them and
    /// every folder that holds them are refused, while the rest of that folder (a
    /// registry cache, a browser profile's caches) may go.
    std::vector<NamePath> credentialFiles;
    /// Folders below the home folder that hold Brevanto's records: they, everything in
    /// them and every folder that holds them are refused.
    std::vector<NamePath> ownRecordPaths;
    /// Files that name the standard folders: refused, and so is every folder that holds them.
    std::vector<NamePath> standardFolderFiles;
    /// The applications' own homes, each with its credential rows.
    std::vector<AppHome> appHomes;
    /// Folders a package tool keeps for its applications: never moved whole, while the
    /// items inside them are judged as themselves.
    std::vector<NamePath> managedFolders;
    /// The places the rows above name at their default folders, for a user's own XDG
    /// folders (`ProtectedPathPolicy::forUser`).
    std::vector<XdgPlace> xdgPlaces;

    NameSet libraryAllowList;
    std::vector<NamePath> libraryDeepAllowList;
    NameSet applicationSupportDenyList;

    std::string_view text(PolicyReason reason) const;

    static const PolicyTable& darwin();
    static const PolicyTable& linuxTable();
    /// The table of the platform this program runs on.
    static const PolicyTable& running();
};

} // namespace brevanto
