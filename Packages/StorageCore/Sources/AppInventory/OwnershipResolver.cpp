/*
 * Works out which files belong to which installed application and why. One resolution first lists
 * the shared folders and indexes the package receipts, then takes the applications one by one
 * through passes that each look for a different kind of proof: identifiers, desktop entries,
 * signed groups, background jobs, receipts, rules and finally folder names. The passes meet only
 * in a store of claims, keyed by item and then by application, and a claim is kept only for a path
 * that exists. When the last application is done, the store is turned into one sorted footprint
 * per application, where each item also names the other applications that claim it. The order of
 * passes matters: the first specific kind given to an item stays, and the name pass skips what the
 * application already holds.
 */
#include "AppInventory/OwnershipResolver.h"

#include "AppInventory/BundleDiscovery.h"
#include "AppInventory/DpkgDatabase.h"
#include "AppInventory/FileProbe.h"
#include "AppInventory/PlainText.h"
#include "StorageDomain/Sentence.h"

#include <algorithm>
#include <unordered_map>

namespace brevanto {

namespace {

using Kind = AssociatedItemKind;
using PlainText::lowered;
using Source = OwnershipEvidence::Source;
using Strength = EvidenceStrength;

// Passed to each folder listing made in prepare. A listing that gives no value is treated there as
// an empty folder, so the passes then find no candidates in it and the resolution goes on.
constexpr std::int64_t folderNameLimit = 100'000;

// The number of code points of valid UTF-8 text.
size_t characterCount(std::string_view text) {
    // Counts the bytes that are not continuation bytes (binary 10xxxxxx). "é" is C3 A9: C3 masked
    // with C0 gives C0 and counts, A9 gives 80 and does not, so the result is 1. Text that is not
    // valid UTF-8 would give a meaningless number, so callers validate first.
    return static_cast<size_t>(std::count_if(
        text.begin(), text.end(), [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }));
}

// Whether valid UTF-8 text holds only hexadecimal digits (ASCII or full-width) and "-",
// and how many characters it has.
std::optional<size_t> hexadecimalLength(std::string_view text) {
    size_t count = 0;
    // The count goes up once per character, while i moves by one byte for ASCII and by three for a
    // full-width character. Empty text never enters the loop and gives 0, not nullopt, so the
    // caller has to check for a minimum length itself.
    for (size_t i = 0; i < text.size(); ++count) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        if (c < 0x80) {
            if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F') || c == '-'))
                return std::nullopt;
            ++i;
            continue;
        }
        // Full-width digits and letters are U+FF10…FF19, U+FF21…FF26 and U+FF41…FF46:
        // EF BC 90…99, EF BC A1…A6 and EF BD 81…86.
        if (i + 3 > text.size() || c != 0xEF)
            return std::nullopt;
        // Reading two bytes ahead stays inside the text because the check above has already turned
        // away a sequence with fewer than three bytes left.
        const unsigned char b = static_cast<unsigned char>(text[i + 1]);
        const unsigned char d = static_cast<unsigned char>(text[i + 2]);
        const bool digit = b == 0xBC && d >= 0x90 && d <= 0x99;
        const bool upper = b == 0xBC && d >= 0xA1 && d <= 0xA6;
        const bool lower = b == 0xBD && d >= 0x81 && d <= 0x86;
        if (!digit && !upper && !lower)
            return std::nullopt;
        i += 3;
    }
    return count;
}

bool under(const RawPath& folder, const RawPath& path) {
    return folder.isPrefix(path);
}

// Under `folder` in either spelling of the merged /usr ("/lib/systemd/system" is
// "/usr/lib/systemd/system").
bool underEitherSpelling(const RawPath& folder, const RawPath& path) {
    if (under(folder, path))
        return true;
    // The second spelling is tried only when the first fails, and a path that has no other
    // spelling is simply not under the folder.
    const std::optional<std::string> other = DpkgDatabase::otherSpelling(path.bytes());
    return other && under(folder, RawPath(*other));
}

OwnershipEvidence evidence(Source source, Strength strength, std::string detail) {
    return OwnershipEvidence{source, strength, std::move(detail)};
}

// The signers whose entitlements groupPass accepts as evidence. For any other signer value the
// application groups in the signature are ignored, so a new signer kind yields no group claims
// until it is added here.
bool trustedSigner(CodeSigner signer) {
    return signer == CodeSigner::applePlatform || signer == CodeSigner::macAppStore ||
           signer == CodeSigner::developerID || signer == CodeSigner::otherCertificate;
}

} // namespace

void to_json(Json& j, const ReceiptLink& value) {
    j = Json::object();
    json::put(j, "packageIdentifier", value.packageIdentifier);
    json::put(j, "version", value.version);
    json::put(j, "strength", value.strength);
    json::put(j, "installedPath", value.installedPath);
}

// Has to stay in step with to_json: the same four keys, with the version as the only one that may
// be absent.
void from_json(const Json& j, ReceiptLink& value) {
    json::require(j, "packageIdentifier", value.packageIdentifier);
    json::optional(j, "version", value.version);
    json::require(j, "strength", value.strength);
    json::require(j, "installedPath", value.installedPath);
}

// An application that was not part of the resolution gets an empty footprint under its own path
// rather than an error, so a caller cannot tell it from an application without items.
ApplicationFootprint OwnershipGraph::footprint(const RawPath& application) const {
    if (auto found = footprints.find(application); found != footprints.end())
        return found->second;
    return ApplicationFootprint{application, {}};
}

// Names too common to show ownership; nameMatchPass gives up when the application's name is one of
// them. The Library layout compares them exactly, the XDG layout without regard to case, so a
// desktop entry "code.desktop" is stopped by "Code" there. The set is built once and lives until
// the program ends, so the reference stays valid.
const std::set<std::string, std::less<>>& OwnershipResolver::genericNames() {
    static const std::set<std::string, std::less<>> names{"Google",
                                                          "Microsoft",
                                                          "Apple",
                                                          "Adobe",
                                                          "JetBrains",
                                                          "Mozilla",
                                                          "Oracle",
                                                          "Electron",
                                                          "CEF",
                                                          "Chromium",
                                                          "Caches",
                                                          "Logs",
                                                          "Application Support",
                                                          "Preferences",
                                                          "Containers",
                                                          "Developer",
                                                          "Library",
                                                          "Code",
                                                          "Python",
                                                          "Java",
                                                          "Steam",
                                                          "Updater",
                                                          "Helper",
                                                          "Installer",
                                                          "Uninstaller",
                                                          "Shared",
                                                          "Default"};
    return names;
}

// Lists candidates only, without looking at the disk: claim drops those that do not exist. The
// identifier is used as a whole path component, with a suffix where the folder calls for one, so
// "com.acme.app" yields "Preferences/com.acme.app.plist" but "Caches/com.acme.app".
std::vector<OwnershipResolver::Location> OwnershipResolver::identifierLocations(std::string_view id,
                                                                                const LibraryLocations& l) {
    if (l.xdg) {
        const XdgFolders& x = *l.xdg;
        // The sandbox folder is listed as a container and its "cache" subfolder once more as
        // caches, so the part that is only cache appears as an item of its own kind next to the
        // whole.
        const RawPath container = l.containers().appending(id);
        return {{x.dataHome.appending(id), Kind::applicationSupport},
                {x.cacheHome.appending(id), Kind::caches},
                {x.configHome.appending(id), Kind::preferences},
                {container, Kind::container},
                {container.appending("cache"), Kind::caches},
                {x.stateHome.appending(id), Kind::applicationSupport}, // histories and state, not logs
                {LibraryLocations::systemApplicationSupport().appending(id), Kind::applicationSupport},
                {RawPath("/var/cache").appending(id), Kind::caches},
                {l.systemLibrary.appending(id), Kind::preferences},
                {RawPath("/var/log").appending(id), Kind::logs}};
    }
    const std::string plist = std::string(id) + ".plist";
    const RawPath& u = l.userLibrary;
    const RawPath& s = l.systemLibrary;
    return {
        {u.appending("Application Support").appending(id), Kind::applicationSupport},
        {u.appending("Caches").appending(id), Kind::caches},
        {u.appending("Preferences").appending(plist), Kind::preferences},
        {u.appending("Containers").appending(id), Kind::container},
        {u.appending("Application Scripts").appending(id), Kind::applicationScripts},
        {u.appending("Saved Application State").appending(std::string(id) + ".savedState"), Kind::savedState},
        {u.appending("HTTPStorages").appending(id), Kind::httpStorage},
        {u.appending("HTTPStorages").appending(std::string(id) + ".binarycookies"), Kind::httpStorage},
        {u.appending("WebKit").appending(id), Kind::webKitData},
        {u.appending("Cookies").appending(std::string(id) + ".binarycookies"), Kind::cookies},
        {u.appending("Logs").appending(id), Kind::logs},
        {s.appending("Application Support").appending(id), Kind::applicationSupport},
        {s.appending("Caches").appending(id), Kind::caches},
        {s.appending("Preferences").appending(plist), Kind::preferences},
        {s.appending("Logs").appending(id), Kind::logs}};
}

// Gives receiptPass a kind for an item of which only the path is known. The first folder that
// contains the item decides. What fits none becomes installedByPackage, which claim treats as
// provisional and replaces when another pass knows a more specific kind.
AssociatedItemKind OwnershipResolver::kind(const RawPath& item, const LibraryLocations& l) {
    if (l.xdg) {
        for (const LaunchdJob::Folder& folder : LaunchdJob::folders(l)) {
            if (folder.domain == LaunchdJob::Domain::userAgent)
                continue; // no package installs into the home
            if (underEitherSpelling(folder.path, item))
                return folder.domain == LaunchdJob::Domain::systemDaemon ? Kind::launchDaemon
                                                                         : Kind::launchAgent;
        }
        if (underEitherSpelling(LibraryLocations::systemApplicationSupport(), item))
            return Kind::applicationSupport;
        return Kind::installedByPackage;
    }
    const RawPath& s = l.systemLibrary;
    if (under(s.appending("LaunchDaemons"), item))
        return Kind::launchDaemon;
    if (under(s.appending("LaunchAgents"), item))
        return Kind::launchAgent;
    if (under(s.appending("PrivilegedHelperTools"), item))
        return Kind::privilegedHelper;
    if (under(s.appending("Application Support"), item))
        return Kind::applicationSupport;
    return Kind::installedByPackage;
}

// The order is part of the contract: prepare fills folderNames by walking this list, and
// nameMatchPass reads folderNames[i] for the i-th folder of a second call. Both calls must
// therefore give the same folders in the same order.
std::vector<OwnershipResolver::Location> OwnershipResolver::nameMatchFolders(const LibraryLocations& l) {
    if (l.xdg)
        return {{l.xdg->dataHome, Kind::applicationSupport},
                {l.xdg->cacheHome, Kind::caches},
                {l.xdg->stateHome, Kind::applicationSupport},
                {l.xdg->configHome, Kind::preferences}};
    return {{l.userLibrary.appending("Application Support"), Kind::applicationSupport},
            {l.userLibrary.appending("Caches"), Kind::caches},
            {l.userLibrary.appending("Logs"), Kind::logs}};
}

// The name an application's folders might carry: "org.acme.Draw.desktop" gives "org.acme.Draw",
// "Draw.AppImage" and "Draw.app" both give "Draw", and another file name stays whole. A desktop
// entry takes precedence over the path. Invalid UTF-8 gives nothing, because the result is counted
// in characters and quoted in a sentence.
std::optional<std::string> OwnershipResolver::nameMatchBase(const InstalledApplication& app) {
    if (app.desktop) {
        std::string_view id = app.desktop->desktopID;
        // The numbers removed here and below are the lengths of the suffixes just tested: 8 for
        // ".desktop", 9 for ".AppImage" and 4 for ".app". They have to change together with the
        // text.
        if (id.ends_with(".desktop"))
            id.remove_suffix(8);
        if (!DisplayName::isValidUTF8(id))
            return std::nullopt;
        return std::string(id);
    }
    std::string_view name = app.path.lastComponent();
    if (!DisplayName::isValidUTF8(name))
        return std::nullopt;
    if (hasSuffixIgnoringCase(name, ".AppImage"))
        name.remove_suffix(9);
    else if (name.ends_with(".app"))
        name.remove_suffix(4);
    return std::string(name);
}

// Accepts "<identifier>.<host>.plist", where the host is at least eight hexadecimal digits or
// hyphens. For "com.acme.app" and "com.acme.app.0123ABCD.plist", head is 13, the name has 27
// bytes, and 27 - 13 - 6 leaves the 8 characters "0123ABCD", which is just enough.
bool OwnershipResolver::isByHostName(std::string_view name, std::string_view identifier) {
    const size_t head = identifier.size() + 1;
    // The length test has to come first: it makes the access to the byte after the identifier
    // valid and keeps the unsigned subtraction below from wrapping around.
    if (name.size() < head + 6 || !name.starts_with(identifier) || name[identifier.size()] != '.' ||
        !name.ends_with(".plist"))
        return false;
    // The hexadecimal test also keeps longer identifiers apart: for "com.acme.app", the file
    // "com.acme.app.helper.0123ABCD.plist" leaves "helper.0123ABCD", whose "h" is refused, so the
    // file is left to "com.acme.app.helper".
    const std::optional<size_t> length = hexadecimalLength(name.substr(head, name.size() - head - 6));
    return length && *length >= 8;
}

// What one resolution keeps while it runs.
struct OwnershipResolver::Run {
    // What one application has to say about one item. Several passes may add to the same claim;
    // evidence and notes gather in the order found, without repeats.
    struct Claim {
        Kind kind;
        std::vector<OwnershipEvidence> evidence;
        bool declaredShared = false;
        std::vector<std::string> notes;
    };

    const OwnershipResolver& resolver;
    // Item → application bundle → claim.
    std::map<RawPath, std::map<RawPath, Claim>> store;
    // Remembers the answer for each path during one resolution, so a path that many applications
    // and passes ask about is probed once, and a file that appears or vanishes midway cannot make
    // two passes disagree.
    std::unordered_map<RawPath, bool> existing;
    // By receipt, its items in the /usr spelling, and the packages that list each of them.
    std::vector<std::vector<RawPath>> usrItems;
    // Keyed by the /usr spelling, so a package that lists "/bin/ls" and another that lists
    // "/usr/bin/ls" count as owners of the same item.
    std::unordered_map<RawPath, std::set<std::string>> receiptOwners;
    std::vector<std::string> byHostNames;
    // Per name-match folder of the XDG layout: its entries by their lower-cased name.
    std::vector<std::unordered_map<std::string, std::vector<std::string>>> folderNames;

    bool exists(const RawPath& path) {
        auto [at, added] = existing.try_emplace(path, false);
        if (added)
            at->second = FileProbe::exists(path);
        return at->second;
    }

    // One path for both spellings of the merged /usr: its /usr form where that exists, so
    // that "/bin/ls" and "/usr/bin/ls" are one item of whichever applications claim it.
    RawPath spelled(const RawPath& path) {
        if (!resolver.locations.xdg)
            return path;
        std::string usr = DpkgDatabase::usrSpelling(path.bytes());
        if (usr == path.bytes())
            return path;
        RawPath other(std::move(usr));
        // Where the /usr form does not exist, the path stays as given and the caller's own
        // existence check decides about it.
        return exists(other) ? other : path;
    }

    // Looks the path up under the same spelling that claim stores it with; a lookup by the raw
    // path would miss items recorded in their /usr form.
    bool holds(const RawPath& app, const RawPath& path) {
        auto item = store.find(spelled(path));
        return item != store.end() && item->second.contains(app);
    }

    // The one way into the store. Repeating a claim is harmless: a second call for the same item
    // and application merges into the first, so passes need not know what others have found.
    void claim(const RawPath& app, const RawPath& given, Kind kind, const OwnershipEvidence& reason,
               bool shared = false, const std::optional<std::string>& note = std::nullopt) {
        const RawPath path = spelled(given);
        // Has to come before store[path], which creates an entry: a missing file would otherwise
        // end up in claimedPaths with no owner.
        if (!exists(path))
            return;
        std::map<RawPath, Claim>& claims = store[path];
        auto [at, added] = claims.try_emplace(app, Claim{kind, {}, shared, {}});
        Claim& c = at->second;
        if (!added) {
            // The first kind stays unless it was the provisional one from a receipt. A file that a
            // package installed and a rule later calls caches becomes caches, while one already
            // known as caches is not turned back by a receipt.
            if (c.kind == Kind::installedByPackage)
                c.kind = kind;
            // Once one pass has declared the item shared, a later claim that does not say so
            // cannot undo it.
            c.declaredShared = c.declaredShared || shared;
        }
        // Equal reasons do occur, for example when two nested bundles carry the same identifier
        // and so produce the same sentence for the same folder.
        if (std::find(c.evidence.begin(), c.evidence.end(), reason) == c.evidence.end())
            c.evidence.push_back(reason);
        if (note && std::find(c.notes.begin(), c.notes.end(), *note) == c.notes.end())
            c.notes.push_back(*note);
    }

    // Has to run once before the first pass. It leaves usrItems with one list per receipt and one
    // entry per item, in the receipts' own order; receiptPass relies on those positions.
    void prepare() {
        const LibraryLocations& l = resolver.locations;
        if (!l.xdg) {
            // Settings kept per computer; the XDG layout has no such folder.
            const RawPath byHost = l.userLibrary.appending("Preferences").appending("ByHost");
            for (std::string& name :
                 FileProbe::names(byHost, folderNameLimit).value_or(std::vector<std::string>{}))
                if (DisplayName::isValidUTF8(name))
                    byHostNames.push_back(std::move(name));
        } else {
            // The XDG folders hold many applications' data under names in any letter case:
            // each is listed once for all applications.
            for (const Location& folder : nameMatchFolders(l)) {
                auto& names = folderNames.emplace_back();
                // Names that differ only in case are separate folders on a case-sensitive file
                // system, so "Draw" and "draw" are both kept under the key "draw" and both become
                // candidates.
                for (std::string& name :
                     FileProbe::names(folder.path, folderNameLimit).value_or(std::vector<std::string>{}))
                    if (DisplayName::isValidUTF8(name))
                        names[lowered(name)].push_back(std::move(name));
                for (auto& [key, found] : names)
                    std::sort(found.begin(), found.end());
            }
        }
        for (const PackageReceipt& receipt : resolver.receipts) {
            std::vector<RawPath>& items = usrItems.emplace_back();
            for (const RawPath& item : receipt.items) {
                // The converted spelling is stored even where no such file exists, because it
                // serves only to compare items between receipts and with the application's path.
                // The claim itself is made with the item as the receipt lists it.
                items.emplace_back(DpkgDatabase::usrSpelling(item.bytes()));
                receiptOwners[items.back()].insert(receipt.packageIdentifier);
            }
        }
    }

    void identifierPasses(const InstalledApplication& app) {
        const LibraryLocations& l = resolver.locations;
        // Each identifier travels with its own sentence, so an item's evidence tells whether the
        // application itself or a bundle inside it gave the name. A nested bundle that repeats the
        // application's identifier is left out, as it would only add a second reason for the same
        // places.
        std::vector<std::pair<std::string, OwnershipEvidence>> identifiers;
        if (app.bundleIdentifier)
            identifiers.emplace_back(*app.bundleIdentifier,
                                     evidence(Source::exactBundleIdentifier, Strength::strong,
                                              "Named by the app's bundle identifier " +
                                                  Sentence::value(*app.bundleIdentifier) + "."));
        for (const NestedBundle& nested : app.nestedBundles)
            if (nested.bundleIdentifier && nested.bundleIdentifier != app.bundleIdentifier)
                identifiers.emplace_back(*nested.bundleIdentifier,
                                         evidence(Source::nestedBundleIdentifier, Strength::strong,
                                                  "Named by " + Sentence::value(*nested.bundleIdentifier) +
                                                      ", a bundle inside the app."));
        for (const auto& [id, reason] : identifiers) {
            for (const Location& location : identifierLocations(id, l))
                claim(app.path, location.path, location.kind, reason);
            for (const std::string& name : byHostNames)
                if (isByHostName(name, id))
                    claim(app.path,
                          l.userLibrary.appending("Preferences").appending("ByHost").appending(name),
                          Kind::preferences, reason);
        }
        // A snap keeps its data in ~/snap/<name>, named by the snap rather than an identifier.
        if (l.xdg && app.desktop && app.desktop->manager == InstalledApplication::Desktop::Manager::snap &&
            app.desktop->package && !app.desktop->package->empty())
            claim(app.path, l.home.appending("snap").appending(*app.desktop->package), Kind::container,
                  evidence(Source::exactBundleIdentifier, Strength::strong, "The snap's own data folder."));
    }

    // An application kept in the home is listed by its own desktop entries there: removed
    // without them, it would leave menu entries that start nothing.
    void entryPass(const InstalledApplication& app) {
        const LibraryLocations& l = resolver.locations;
        if (!l.xdg || !app.desktop)
            return;
        const OwnershipEvidence reason =
            evidence(Source::exactBundleIdentifier, Strength::strong, "The app's own desktop entry.");
        std::vector<RawPath> entries{app.desktop->entry};
        for (const NestedBundle& nested : app.nestedBundles)
            if (nested.path.lastComponent().ends_with(".desktop"))
                entries.push_back(nested.path);
        // An entry outside the home is not claimed by this pass; it can still be claimed through a
        // receipt that lists it.
        for (const RawPath& entry : entries)
            if (l.home.isPrefix(entry))
                claim(app.path, entry, Kind::bundle, reason);
    }

    void groupPass(const InstalledApplication& app) {
        const LibraryLocations& l = resolver.locations;
        if (l.xdg || !app.signing || !trustedSigner(app.signing->signer))
            return; // sandboxes on Linux share no group folders
        // Several applications may name the same group. Each of them then claims the folder, and
        // each one's footprint lists the rest as other owners.
        for (const std::string& group : app.signing->applicationGroups)
            claim(app.path, l.userLibrary.appending("Group Containers").appending(group),
                  Kind::groupContainer,
                  evidence(Source::entitlementGroup, Strength::strong,
                           "App Group " + Sentence::value(group) + " in the app's signed entitlements."));
    }

    void jobPass(const InstalledApplication& app) {
        const LibraryLocations& l = resolver.locations;
        const std::set<std::string> identifiers = app.allBundleIdentifiers();
        for (const LaunchdJob& job : resolver.jobs) {
            std::optional<OwnershipEvidence> reason;
            // A program inside the bundle is the more direct link and is tested first; the
            // identifiers a job declares are consulted only when that fails. A job without a
            // program can still be linked through them.
            if (job.program && app.path.isPrefix(*job.program)) {
                reason = evidence(Source::launchdProgram, Strength::strong,
                                  (job.label ? "The job " + Sentence::value(*job.label)
                                             : std::string("The job without a label")) +
                                      " runs a program inside the bundle.");
            } else {
                auto declared = std::find_if(job.associatedBundleIdentifiers.begin(),
                                             job.associatedBundleIdentifiers.end(),
                                             [&](const std::string& id) { return identifiers.contains(id); });
                if (declared == job.associatedBundleIdentifiers.end())
                    continue;
                reason =
                    evidence(Source::launchdProgram, Strength::strong,
                             "The job declares " + Sentence::value(*declared) + " as its associated bundle.");
            }
            claim(app.path, job.plistPath,
                  job.domain == LaunchdJob::Domain::systemDaemon ? Kind::launchDaemon : Kind::launchAgent,
                  *reason);
            // Privileged helpers live in a folder of the Library layout only.
            const RawPath helpers = l.systemLibrary.appending("PrivilegedHelperTools");
            // Applies to a job linked by a declared identifier whose program lies in the helper
            // folder: the helper is then claimed along with the job file, under the same reason.
            if (!l.xdg && job.program && !app.path.isPrefix(*job.program) && helpers.isPrefix(*job.program))
                claim(app.path, *job.program, Kind::privilegedHelper, *reason);
        }
        if (l.xdg)
            return;
        // Covers helpers for which no job in the list led here. A helper "com.acme.helper" points
        // to "PrivilegedHelperTools/com.acme.helper" and "LaunchDaemons/com.acme.helper.plist";
        // whichever is not on disk is dropped by claim.
        for (const NestedBundle& nested : app.nestedBundles) {
            if (nested.role != NestedBundle::Role::launchServicesHelper || !nested.bundleIdentifier)
                continue;
            const std::string& id = *nested.bundleIdentifier;
            const OwnershipEvidence reason =
                evidence(Source::nestedBundleIdentifier, Strength::strong,
                         "The app contains the privileged helper " + Sentence::value(id) + ".");
            claim(app.path, l.systemLibrary.appending("PrivilegedHelperTools").appending(id),
                  Kind::privilegedHelper, reason);
            claim(app.path, l.systemLibrary.appending("LaunchDaemons").appending(id + ".plist"),
                  Kind::launchDaemon, reason);
        }
    }

    // Does two things for each receipt that fits: it returns a link from the application to the
    // package, and it claims the package's other items for the application. A receipt that does
    // not fit contributes neither.
    std::vector<ReceiptLink> receiptPass(const InstalledApplication& app) {
        const LibraryLocations& l = resolver.locations;
        std::vector<ReceiptLink> links;
        const std::string_view bundleName = app.path.lastComponent();
        // A receipt lists the program in either spelling of the merged /usr.
        const RawPath bundle(DpkgDatabase::usrSpelling(app.path.bytes()));
        for (size_t r = 0; r < resolver.receipts.size(); ++r) {
            const PackageReceipt& receipt = resolver.receipts[r];
            const std::vector<RawPath>& spelled = usrItems[r];
            std::optional<OwnershipEvidence> reason;
            RawPath installed;
            Strength strength = Strength::strong;
            if (std::find(spelled.begin(), spelled.end(), bundle) != spelled.end()) {
                installed = app.path;
                reason = evidence(Source::packageReceipt, Strength::strong,
                                  "Installed by package " + Sentence::value(receipt.packageIdentifier) + ".");
            } else {
                // A program's file name is shared by every program of that name ("~/bin/nl"
                // and coreutils' "/usr/bin/nl"): on Linux a receipt links only by the path.
                auto same =
                    l.xdg
                        ? receipt.items.end()
                        : std::find_if(receipt.items.begin(), receipt.items.end(), [&](const RawPath& item) {
                              return item != app.path && item.lastComponent() == bundleName &&
                                     !bundleName.empty();
                          });
                if (same == receipt.items.end())
                    continue;
                // On the Library layout, a copy at "~/Applications/Draw.app" is linked weakly to a
                // receipt that lists "/Applications/Draw.app". The link records the receipt's
                // path, not the copy's, and the items claimed through it carry the same weak
                // reason.
                installed = *same;
                strength = Strength::weak;
                reason =
                    evidence(Source::nameMatch, Strength::weak,
                             "Package " + Sentence::value(receipt.packageIdentifier) +
                                 " installed an app with the same name at " + Sentence::value(*same) + ".");
            }
            links.push_back(ReceiptLink{receipt.packageIdentifier, receipt.version, strength, installed});
            for (size_t i = 0; i < receipt.items.size(); ++i) {
                const RawPath& item = receipt.items[i];
                // Both spellings are tested, since the receipt may list "/usr/bin/tool" while the
                // application was found as "/bin/tool", or the other way round. The index i
                // addresses the same item in both lists.
                if (app.path.isPrefix(item) || bundle.isPrefix(spelled[i]))
                    continue; // the bundle and what lies inside it are the bundle's
                std::vector<std::string> others;
                // Another package that lists the item makes the claim shared, and the note names
                // those packages. With owners "a", "b" and "c" and the receipt of "b" at hand, the
                // note names "a" and "c".
                if (auto owners = receiptOwners.find(spelled[i]); owners != receiptOwners.end())
                    for (const std::string& other : owners->second)
                        if (other != receipt.packageIdentifier)
                            others.push_back(other); // a std::set: already ascending
                std::optional<std::string> note;
                if (!others.empty()) {
                    std::string joined;
                    for (const std::string& other : others)
                        joined += (joined.empty() ? "" : ", ") + Sentence::value(other);
                    note = "Also installed by " + joined + ".";
                }
                claim(app.path, item, OwnershipResolver::kind(item, l), *reason, !others.empty(), note);
            }
        }
        return links;
    }

    void rulePass(const InstalledApplication& app, OwnershipGraph& graph) {
        for (const AppOwnershipRule& rule : resolver.rules) {
            const AppOwnershipRule::Match match = rule.match(app);
            if (match == AppOwnershipRule::Match::none)
                continue;
            // Recorded for a weak match as well, so matchedRules tells which rules apply to the
            // application but not how strongly; the strength is found only in the evidence of the
            // items.
            graph.matchedRules[app.path].push_back(rule);
            const std::string head = "Rule " + rule.id + " v" + std::to_string(rule.version);
            const OwnershipEvidence reason =
                match == AppOwnershipRule::Match::strong
                    ? evidence(Source::versionedRule, Strength::strong,
                               head + " (" +
                                   (rule.teamIdentifiers.empty() ? "team not pinned" : "team verified") +
                                   ").")
                    : evidence(Source::versionedRule, Strength::weak,
                               head + " names this app, but its signature is not from the rule's team.");
            // A rule may name files this computer does not have, which claim ignores. An
            // application can therefore match a rule and still gain no item from it.
            for (const AppOwnershipRule::Item& item : rule.items)
                claim(app.path, item.path(resolver.locations), item.kind, reason, item.isShared());
        }
    }

    void nameMatchPass(const InstalledApplication& app) {
        const LibraryLocations& l = resolver.locations;
        const std::optional<std::string> base = nameMatchBase(app);
        // Short names coincide too easily: "vi" is refused and "vim" is let through. The length is
        // in characters, so a name of two Chinese characters, six bytes long, is refused too.
        if (!base || characterCount(*base) < 3)
            return;
        if (l.xdg) {
            const std::string key = lowered(*base);
            for (const std::string& generic : genericNames())
                if (lowered(generic) == key)
                    return;
        } else if (genericNames().contains(*base)) {
            return;
        }
        const OwnershipEvidence reason =
            evidence(Source::nameMatch, Strength::weak,
                     "Folder named like the app (\u201c" + Sentence::value(*base) +
                         "\u201d); not proof of ownership.");
        const std::vector<Location> folders = nameMatchFolders(l);
        for (size_t i = 0; i < folders.size(); ++i) {
            std::vector<RawPath> paths;
            if (l.xdg) {
                if (auto found = folderNames[i].find(lowered(*base)); found != folderNames[i].end())
                    for (const std::string& name : found->second)
                        paths.push_back(folders[i].path.appending(name));
            } else {
                paths.push_back(folders[i].path.appending(*base));
            }
            // A name is the weakest sign, so it is used only where this application has no claim
            // on the path yet. This is why the pass runs last. A claim by another application does
            // not stop it; both then appear as owners.
            for (const RawPath& path : paths)
                if (!holds(app.path, path))
                    claim(app.path, path, folders[i].kind, reason);
        }
    }
};

// Applications are handled in the order given, but the items and other owners come out sorted,
// because the store is ordered by path.
OwnershipGraph OwnershipResolver::resolve(const std::vector<InstalledApplication>& applications) const {
    // The working state lives in this local object, so nothing learned here, such as which files
    // exist, is carried over to the next resolution.
    Run run{*this, {}, {}, {}, {}, {}, {}};
    run.prepare();
    OwnershipGraph graph;
    for (const InstalledApplication& app : applications) {
        // Comes first so that the application's own path gets the kind bundle, which later passes
        // then leave alone. If the path no longer exists, this claim is dropped like any other.
        run.claim(
            app.path, app.path, Kind::bundle,
            evidence(Source::exactBundleIdentifier, Strength::strong, "The application bundle itself."));
        run.entryPass(app);
        run.identifierPasses(app);
        run.groupPass(app);
        run.jobPass(app);
        std::vector<ReceiptLink> links = run.receiptPass(app);
        if (!links.empty())
            graph.receiptLinks[app.path] = std::move(links);
        run.rulePass(app, graph);
        run.nameMatchPass(app);
    }

    std::map<RawPath, std::vector<FootprintItem>> items;
    for (const auto& [path, claims] : run.store) {
        graph.claimedPaths.insert(path);
        for (const auto& [owner, c] : claims) {
            FootprintItem item{path, c.kind, c.evidence, {}, c.declaredShared, c.notes};
            // With claims by A, B and C on one item, three footprint items arise: A's names B and
            // C, B's names A and C, and C's names A and B.
            for (const auto& [other, unused] : claims)
                if (other != owner)
                    item.otherOwners.push_back(other); // the map is in ascending path order
            items[owner].push_back(std::move(item));
        }
    }
    // Goes through the applications rather than the claims, so one without a single item still
    // gets an empty footprint. The list is copied, not moved, so an application given twice ends
    // with the same result.
    for (const InstalledApplication& app : applications) {
        std::vector<FootprintItem>& own = items[app.path];
        // Groups the items by kind in the order the enumeration declares them, then by path.
        // Reordering AssociatedItemKind therefore changes the order of the footprints.
        std::stable_sort(own.begin(), own.end(), [](const FootprintItem& a, const FootprintItem& b) {
            if (a.kind != b.kind)
                return static_cast<int>(a.kind) < static_cast<int>(b.kind);
            return a.path < b.path;
        });
        graph.footprints[app.path] = ApplicationFootprint{app.path, own};
    }
    return graph;
}

} // namespace brevanto
