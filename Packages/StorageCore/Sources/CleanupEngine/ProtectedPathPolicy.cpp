/*
 * Judges a location by its names, not by what the folder contains. Evaluation runs from plain
 * names and own records to system areas, managed names and the rules of the root's family, where
 * credential rows are tested against both home and application-home names. A refusal is either a
 * plain denial of the thing itself or a "holding" one, which lets callers judge the items inside
 * separately; tests for the former mostly run first, so that a protected folder is not split.
 * Names must be folded before any row is compared, and the "with" methods return extended copies,
 * leaving the original policy unchanged.
 */
#include "CleanupEngine/ProtectedPathPolicy.h"

#include "CleanupEngine/PlainPath.h"

#include <algorithm>
#include <unicode/locid.h>
#include <unicode/normalizer2.h>
#include <unicode/unistr.h>

namespace brevanto {

namespace {

// A text shorter than the prefix yields a shorter substring and so compares unequal; an empty
// prefix matches any text.
bool startsWith(std::string_view text, std::string_view prefix) {
    return text.substr(0, prefix.size()) == prefix;
}

// The size test must come first: for a shorter text the subtraction would wrap around and substr
// would throw.
bool endsWith(std::string_view text, std::string_view suffix) {
    return text.size() >= suffix.size() && text.substr(text.size() - suffix.size()) == suffix;
}

/// A name of a row against a folded name: "*" takes any name.
bool sameName(const std::string& row, const std::string& name) {
    // The wildcard works only on the row's side, so callers must pass the row's range first to
    // std::equal. A folder literally called "*" does not match an ordinary row.
    return row == anyName || row == name;
}

/// Whether `names` begins with the names of `path`.
bool beginsWith(const std::vector<std::string>& names, const NamePath& path) {
    // The size test keeps std::equal from reading past the end of names. An empty path matches
    // every location, so an empty row here would refuse everything.
    return names.size() >= path.size() && std::equal(path.begin(), path.end(), names.begin(), sameName);
}

/// Whether one of the two lies inside the other or they are equal.
bool nested(const std::vector<std::string>& names, const NamePath& path) {
    // Comparing only the shorter length makes the test work in both directions: {"a"} and {"a",
    // "b"} nest, {"a", "c"} and {"a", "b"} do not. Empty names nest with any path.
    size_t n = std::min(names.size(), path.size());
    return std::equal(path.begin(), path.begin() + static_cast<std::ptrdiff_t>(n), names.begin(), sameName);
}

/// Whether `names` lies strictly above the end of `path` (the folders that hold it).
bool holds(const std::vector<std::string>& names, const NamePath& path) {
    // The strict comparison leaves the equal case to beginsWith, so a location never both holds a
    // row and lies at it: {".config"} holds {".config", "gh"}, while {".config", "gh"} does not.
    return names.size() < path.size() && nested(names, path);
}

/// The names below an application's home (from `first` on) in the home's own names.
std::vector<std::string> inHomeNames(const std::vector<std::string>& names, size_t first,
                                     const AppHome& home) {
    // Needs first to be no larger than names.size(); homeVerdict ensures this by requiring more
    // names than the home's prefix has.
    std::vector<std::string> rest(names.begin() + static_cast<std::ptrdiff_t>(first), names.end());
    // The first matching rename wins, so the order of the table's rows counts.
    for (const auto& [own, homes] : home.renames)
        if (beginsWith(rest, own)) {
            // With a rename from {"config"} to {".config"}, the names {"config", "gh",
            // "hosts.yml"} become {".config", "gh", "hosts.yml"}, which the rows written for the
            // user's home can then match.
            std::vector<std::string> renamed(homes.begin(), homes.end());
            renamed.insert(renamed.end(), rest.begin() + static_cast<std::ptrdiff_t>(own.size()), rest.end());
            return renamed;
        }
    // Without a matching rename the application's names are compared as they stand.
    return rest;
}

/// Whether the run of names ends at `names[end]`.
bool runEndsAt(const std::vector<std::string>& names, size_t end, const NamePath& run) {
    // end + 1 is the number of names up to and including names[end]; a run of two cannot end at
    // index 0. An empty run is refused because it would match at every name.
    if (run.empty() || end + 1 < run.size())
        return false;
    // With end = 3 and a run of two names, the comparison starts at index 2 and covers indexes 2
    // and 3.
    return std::equal(run.begin(), run.end(),
                      names.begin() + static_cast<std::ptrdiff_t>(end + 1 - run.size()));
}

// Compares the root's names as spelled, without folding, unlike the tests below the root. Roots
// deeper than the prefix match as well.
bool isSystemArea(const std::vector<std::string_view>& root, const NamePath& prefix) {
    if (root.size() < prefix.size())
        return false;
    for (size_t i = 0; i < prefix.size(); ++i) {
        std::string_view want = prefix[i];
        // A star counts only at the end of the prefix's last name: {"lib*"} takes a root starting
        // with "lib64". In an earlier name it is compared literally.
        if (i + 1 == prefix.size() && endsWith(want, "*")) {
            if (!startsWith(root[i], want.substr(0, want.size() - 1)))
                return false;
        } else if (root[i] != want) {
            return false;
        }
    }
    // An empty prefix gets here without a comparison and would make every root a system area.
    return true;
}

/// The folded names of `folder` below `home`; absent when it does not lie there (the
/// home folder itself gives no names).
std::optional<NamePath> foldedBelow(const RawPath& home, const RawPath& folder) {
    // The later tests compare names and resolve nothing, so both paths must be plain before their
    // names are taken.
    if (!isPlainAbsolutePath(home) || !isPlainAbsolutePath(folder))
        return std::nullopt;
    auto below = home.relativeComponents(folder);
    if (!below)
        return std::nullopt;
    // Folded the same way as the components in evaluate, since the two are compared for equality.
    NamePath path;
    for (std::string_view name : *below)
        path.push_back(ProtectedPathPolicy::fold(name));
    return path;
}

} // namespace

// The table is kept by pointer, so it must outlive this policy and every copy made from it.
// Equality of policies compares that pointer, not the table's contents.
ProtectedPathPolicy::ProtectedPathPolicy(std::vector<RawPath> ownData, const PolicyTable& table)
    : ownData_(std::move(ownData))
    , table_(&table) {}

ProtectedPathPolicy ProtectedPathPolicy::withStandardFolders(const RawPath& home,
                                                             const std::vector<RawPath>& folders) const {
    // Starting from a copy lets calls be chained, each adding to the folders already there.
    ProtectedPathPolicy policy = *this;
    for (const auto& folder : folders) {
        std::optional<NamePath> path = foldedBelow(home, folder);
        if (!path || path->empty())
            continue; // outside the home folder, or the home folder itself
        // Repeated folders are kept; they change no verdict, but operator== compares these lists
        // element by element.
        policy.standardPaths_.push_back(std::move(*path));
    }
    return policy;
}

// Two places count as the same only when path, reason and withHolders all agree, so one path can
// be stored for two reasons.
void ProtectedPathPolicy::addPlace(UserPlace place) {
    if (std::find(userPlaces_.begin(), userPlaces_.end(), place) == userPlaces_.end())
        userPlaces_.push_back(std::move(place));
}

ProtectedPathPolicy ProtectedPathPolicy::withCredentialPlaces(const RawPath& home,
                                                              const std::vector<RawPath>& places) const {
    ProtectedPathPolicy policy = *this;
    for (const RawPath& place : places) {
        std::optional<NamePath> path = foldedBelow(home, place);
        // An empty path, the home folder itself, would match every location below home and refuse
        // them all. The final true also refuses the folders above the place.
        if (path && !path->empty())
            policy.addPlace(UserPlace{std::move(*path), PolicyReason::credentials, true});
    }
    return policy;
}

ProtectedPathPolicy ProtectedPathPolicy::withUserHome(const RawPath& home,
                                                      const std::vector<RawPath>& dataFolders,
                                                      const std::vector<RawPath>& configFolders) const {
    ProtectedPathPolicy policy = *this;
    // With "/" as home, home_ would be a prefix of every root and switch off the system area test
    // in judge, so the policy is returned unchanged.
    if (!isPlainAbsolutePath(home) || home.components().empty())
        return policy;
    // Replaces an earlier home, whereas the places below are added to those already stored.
    policy.home_ = home;
    for (const XdgPlace& place : table_->xdgPlaces) {
        // A place is added once for each folder of its base, so several data folders give several
        // entries.
        for (const RawPath& folder : place.base == XdgPlace::Base::data ? dataFolders : configFolders) {
            std::optional<NamePath> path = foldedBelow(home, folder);
            if (!path)
                continue;
            // For home "/home/u", data folder "/home/u/.local/share" and names {"trash"}, the path
            // becomes {".local", "share", "trash"}. The table's names are appended unfolded, so
            // they must already be in folded form. An empty path is fine here, since the place's
            // names follow it.
            path->insert(path->end(), place.names.begin(), place.names.end());
            // withHolders stays false, so credentialVerdict refuses such a place and its insides
            // but not the folders above it.
            policy.addPlace(UserPlace{std::move(*path), place.reason});
        }
    }
    return policy;
}

std::string ProtectedPathPolicy::fold(std::string_view name) {
    std::string out(name);
    // Bytes that are not UTF-8 cannot be decomposed, so they are folded one by one. Names that
    // differ only in their high bytes come out equal.
    if (!DisplayName::isValidUTF8(name)) {
        for (auto& c : out) {
            auto b = static_cast<unsigned char>(c);
            if (b >= 'A' && b <= 'Z')
                c = static_cast<char>(b + 0x20);
            else if (b >= 0x80)
                c = '?';
        }
        return out;
    }
    // Canonical decomposition leaves ASCII unchanged, so this shortcut gives the same result as
    // the ICU path below.
    if (std::all_of(out.begin(), out.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; })) {
        for (auto& c : out)
            if (c >= 'A' && c <= 'Z')
                c = static_cast<char>(c + 0x20);
        return out;
    }
    UErrorCode status = U_ZERO_ERROR;
    const icu::Normalizer2* nfd = icu::Normalizer2::getNFDInstance(status);
    if (U_FAILURE(status))
        return out;
    // Decomposition makes both spellings of an accented letter equal: U+00C9 and "E" followed by
    // U+0301 both end as "e" followed by U+0301.
    icu::UnicodeString decomposed = nfd->normalize(icu::UnicodeString::fromUTF8(name), status);
    if (U_FAILURE(status))
        return out;
    // The root locale keeps the result independent of the user's language; Turkish rules would
    // turn "I" into a dotless i and miss rows written with "i".
    decomposed.toLower(icu::Locale::getRoot());
    // toUTF8String appends, so the original spelling has to be cleared first.
    out.clear();
    decomposed.toUTF8String(out);
    return out;
}

PolicyVerdict ProtectedPathPolicy::evaluate(const ScopedLocation& location, AuthorizedRoot::Kind rootKind,
                                            std::optional<NodeKind> objectKind) const {
    const PolicyTable& t = *table_;

    // 1. Only plain names below a plain absolute root can be judged by their names.
    if (!isPlainAbsolutePath(location.root) || !location.hasValidComponents())
        return denied(PolicyReason::notPlain);

    std::vector<std::string> folded;
    folded.reserve(location.components.size());
    for (const auto& component : location.components)
        folded.push_back(fold(component));

    // 2. Own records, whatever the root: the folders, what is inside them and every
    // folder that holds them.
    const RawPath path = location.path();
    // Only remembered at first: another own folder may still contain the location, and that plain
    // denial must win over a holding one.
    bool holdsOwn = false;
    for (const auto& own : ownData_) {
        // Refuses the own folder and everything in it; the reverse test below notes a location
        // that lies above one.
        if (own.isPrefix(path))
            return denied(PolicyReason::ownRecords);
        holdsOwn = holdsOwn || path.isPrefix(own);
    }
    if (rootKind == AuthorizedRoot::Kind::home) {
        // Returns true only at or inside an own path; for a folder above one it sets holdsOwn as a
        // side effect and lets the search go on.
        auto ownAt = [&](const NamePath& own) {
            if (beginsWith(folded, own))
                return true;
            holdsOwn = holdsOwn || holds(folded, own);
            return false;
        };
        for (const auto& own : t.ownRecordPaths)
            if (ownAt(own))
                return denied(PolicyReason::ownRecords);
        for (const auto& place : userPlaces_)
            if (place.reason == PolicyReason::ownRecords && ownAt(place.path))
                return denied(PolicyReason::ownRecords);
    }
    // A folder that holds them is refused for that first; it is split into its items
    // only when nothing else refuses it itself (a standard folder stays whole).
    if (holdsOwn) {
        // The refusal is already certain here; judge runs only to choose its form. If it allows
        // the folder or merely finds something held, the items inside may be judged separately,
        // but any denial of the folder itself keeps it whole.
        const PolicyVerdict otherwise = judge(location, rootKind, objectKind, folded);
        return otherwise.isAllowed() || otherwise.holdsProtected ? holding(PolicyReason::ownRecords)
                                                                 : denied(PolicyReason::ownRecords);
    }
    return judge(location, rootKind, objectKind, folded);
}

// Relies on evaluate for plain paths and for one folded name per component, and does not look at
// own records that contain or lie inside the location.
PolicyVerdict ProtectedPathPolicy::judge(const ScopedLocation& location, AuthorizedRoot::Kind rootKind,
                                         std::optional<NodeKind> objectKind,
                                         const std::vector<std::string>& folded) const {
    const PolicyTable& t = *table_;
    // 3. System areas, judged by the root alone; fixture roots lie wherever tests put
    // them, and the user's home is the user's wherever the system keeps it ("/var/home").
    const bool inHome = home_ && home_->isPrefix(location.root);
    // The root is tested, not the location below it, so a fixture root or a root inside the user's
    // home skips both the disk and the system area checks.
    if (rootKind != AuthorizedRoot::Kind::fixture && !inHome) {
        auto root = location.root.components();
        if (root.empty())
            return denied(PolicyReason::startupDisk);
        // Only the exact applications folder is exempt from the system prefixes; a root one folder
        // deeper is tested against them.
        bool isApplicationsRoot = root.size() == t.applicationsRoot.size() &&
                                  std::equal(root.begin(), root.end(), t.applicationsRoot.begin());
        if (!isApplicationsRoot)
            for (const auto& prefix : t.systemPrefixes)
                if (isSystemArea(root, prefix))
                    return denied(PolicyReason::systemArea);
    }

    // 4. Every name below the root, so that the insides of a protected object are refused too.
    for (size_t i = 0; i < folded.size(); ++i) {
        // Goes from the outermost name inwards, so the reason given is that of the outermost
        // protected name.
        const std::string& name = folded[i];
        bool managed = t.protectedNames.contains(name) ||
                       std::any_of(t.protectedNamePrefixes.begin(), t.protectedNamePrefixes.end(),
                                   [&](const std::string& p) { return startsWith(name, p); }) ||
                       std::any_of(t.protectedRuns.begin(), t.protectedRuns.end(),
                                   [&](const NamePath& run) { return runEndsAt(folded, i, run); }) ||
                       (rootKind == AuthorizedRoot::Kind::home &&
                        std::any_of(userPlaces_.begin(), userPlaces_.end(), [&](const UserPlace& place) {
                            // The size condition makes a place match exactly at its own last name:
                            // {".local", "share", "trash"} matches at i = 2, both for that folder
                            // and for anything inside it.
                            return place.reason == PolicyReason::managedBySystem &&
                                   place.path.size() == i + 1 && beginsWith(folded, place.path);
                        }));
        if (managed)
            return denied(PolicyReason::managedBySystem);
        if (std::any_of(t.protectedSuffixes.begin(), t.protectedSuffixes.end(),
                        [&](const std::string& s) { return endsWith(name, s); }))
            return denied(PolicyReason::managedByItsApp);
    }

    // 5. The family of the root.
    switch (rootKind) {
    case AuthorizedRoot::Kind::home:
        // Credentials and standard folders are tested only on this branch.
        return homeVerdict(folded);
    case AuthorizedRoot::Kind::applications:
        return applicationsVerdict(folded, objectKind);
    case AuthorizedRoot::Kind::fixture:
        break;
    }
    // A fixture root has no rules of its own, so whatever passed the name tests is allowed.
    return PolicyVerdict::allowed();
}

// Gives a denial, a holding verdict or nothing. homeVerdict calls it for the names below home and
// again for names inside an application's home, where the user's own places do not apply.
std::optional<PolicyVerdict> ProtectedPathPolicy::credentialVerdict(const std::vector<std::string>& c,
                                                                    const std::vector<NamePath>& extraPaths,
                                                                    bool userHome) const {
    const PolicyTable& t = *table_;
    const size_t n = c.size();
    // c[0] is read below, and without names holds would be true of every row that is not empty.
    if (n == 0)
        return std::nullopt;
    auto anyRow = [](const std::vector<NamePath>& rows, auto test) {
        return std::any_of(rows.begin(), rows.end(), test);
    };
    auto inRow = [&](const NamePath& p) { return beginsWith(c, p); };
    auto holdsRow = [&](const NamePath& p) { return holds(c, p); };
    // What is a store, or lies inside one, first: it is never split.
    if (t.credentialFolders.contains(c[0]) || anyRow(t.credentialPaths, inRow) || anyRow(extraPaths, inRow) ||
        anyRow(t.credentialFiles, inRow) ||
        (userHome && std::any_of(userPlaces_.begin(), userPlaces_.end(), [&](const UserPlace& place) {
             return place.reason == PolicyReason::credentials && beginsWith(c, place.path);
         })))
        return denied(PolicyReason::credentials);
    // Needs a second name, so ".config" alone is not refused by this rule, while a listed tool's
    // folder is refused with all it contains.
    if (n >= 2 && c[0] == ".config" &&
        std::find(t.configCredentialTools.begin(), t.configCredentialTools.end(), c[1]) !=
            t.configCredentialTools.end())
        return denied(PolicyReason::credentials);
    // Only this name is refused here; its neighbours in ".docker" go on to the later tests.
    if (n >= 2 && c[0] == ".docker" && c[1] == "config.json")
        return denied(PolicyReason::credentials);
    // Then the folders that hold one: moving one would take the store along.
    if (anyRow(t.credentialPaths, holdsRow) || anyRow(extraPaths, holdsRow) ||
        anyRow(t.credentialFiles, holdsRow) ||
        (userHome && std::any_of(userPlaces_.begin(), userPlaces_.end(), [&](const UserPlace& place) {
             // True for places from withCredentialPlaces, not for those from withUserHome.
             return place.reason == PolicyReason::credentials && place.withHolders && holds(c, place.path);
         })))
        return holding(PolicyReason::credentials);
    // Absent means that no credential row applies, not that the location is allowed; the caller
    // has to go on testing.
    return std::nullopt;
}

// Serves as the gate before protectedInside lists folders. For a prefix {".var", "app", "*"}, both
// ".var" and ".var/app/x" give true and ".var/app/x/cache" gives false; the root itself gives true
// when the table has any application home.
bool ProtectedPathPolicy::mayHold(const ScopedLocation& location, AuthorizedRoot::Kind rootKind) const {
    if (rootKind != AuthorizedRoot::Kind::home || !location.hasValidComponents())
        return false;
    std::vector<std::string> c;
    for (const auto& component : location.components)
        c.push_back(fold(component));
    return std::any_of(table_->appHomes.begin(), table_->appHomes.end(), [&](const AppHome& home) {
        return c.size() <= home.prefix.size() && nested(c, home.prefix);
    });
}

PolicyVerdict ProtectedPathPolicy::holderOf(const PolicyVerdict& inside) const {
    // Both forms can be passed on unchanged; past this point deniedReason is known to have a
    // value.
    if (inside.isAllowed() || inside.holdsProtected)
        return inside;
    // A verdict carries only its sentence, so the reason is found by comparing texts. This works
    // only for verdicts made with the same table.
    for (PolicyReason reason : {PolicyReason::credentials, PolicyReason::ownRecords})
        if (*inside.deniedReason == table_->text(reason))
            return holding(reason);
    // A standard folder inside becomes "holds a standard folder" for the folder above, whichever
    // of the two reasons was found.
    for (PolicyReason reason : {PolicyReason::standardFolder, PolicyReason::holdsStandardFolder})
        if (*inside.deniedReason == table_->text(reason))
            return holding(PolicyReason::holdsStandardFolder);
    // Other denials, such as a name managed by the system, get the general reason.
    return holding(PolicyReason::holdsProtected);
}

PolicyVerdict ProtectedPathPolicy::homeVerdict(const std::vector<std::string>& c) const {
    const PolicyTable& t = *table_;
    const size_t n = c.size();
    // The home folder itself is refused, which also guarantees that c[0] exists below.
    if (n == 0)
        return denied(PolicyReason::notPlain);

    // What is protected itself, or lies inside what is, first; then the folders that only
    // hold something protected, whose other items may go.
    if (n == 1 && t.standardFolders.contains(c[0]))
        return denied(PolicyReason::standardFolder);
    // The user's own standard folders, wherever the desktop put them.
    for (const auto& standard : standardPaths_)
        if (n == standard.size() && nested(c, standard))
            return denied(PolicyReason::standardFolder);

    // Computed once and used twice: a plain denial is returned at once, while a holding verdict
    // waits until the later tests for plain denials and standard folders have run.
    std::optional<PolicyVerdict> credentials = credentialVerdict(c, {}, true);
    if (credentials && !credentials->holdsProtected)
        return *credentials;
    auto namesStandardFolders = [&](const NamePath& file) { return beginsWith(c, file); };
    if (std::any_of(t.standardFolderFiles.begin(), t.standardFolderFiles.end(), namesStandardFolders) ||
        std::any_of(userPlaces_.begin(), userPlaces_.end(), [&](const UserPlace& place) {
            return place.reason == PolicyReason::namesStandardFolders && beginsWith(c, place.path);
        }))
        return denied(PolicyReason::namesStandardFolders);
    // Inside an application's own home, what the home's rows say there.
    for (const AppHome& home : t.appHomes)
        if (n > home.prefix.size() && beginsWith(c, home.prefix))
            if (auto inApp =
                    credentialVerdict(inHomeNames(c, home.prefix.size(), home), home.credentialPaths, false))
                return *inApp;
    // The equal size limits this to the managed folder itself; the items in it are judged by the
    // remaining tests.
    for (const NamePath& managed : t.managedFolders)
        if (n == managed.size() && beginsWith(c, managed))
            return holding(PolicyReason::managedByPackageTool);

    // Moving a folder that holds a standard folder would move the standard folder with it.
    for (const auto& standard : standardPaths_)
        if (holds(c, standard))
            return holding(PolicyReason::holdsStandardFolder);
    // Comes after the standard folder loop, so a folder that holds both a standard folder and
    // credentials is refused with the standard folder's reason.
    if (credentials)
        return *credentials;
    // The files themselves were refused above; this catches the folders over them. With a row
    // {".config", "user-dirs.dirs"}, ".config" is held back but can still be split.
    if (std::any_of(t.standardFolderFiles.begin(), t.standardFolderFiles.end(),
                    [&](const NamePath& file) { return holds(c, file); }) ||
        std::any_of(userPlaces_.begin(), userPlaces_.end(), [&](const UserPlace& place) {
            return place.reason == PolicyReason::namesStandardFolders && holds(c, place.path);
        }))
        return holding(PolicyReason::holdsProtected);
    // Refuses the home's applications folder with everything in it when reached through a home
    // root.
    if (c[0] == "applications")
        return denied(PolicyReason::applicationsFolder);
    // Outside the library folder, what no test refused is allowed; inside it the default is
    // reversed and only listed places pass.
    if (c[0] != "library")
        return PolicyVerdict::allowed();

    // The library rows are written relative to that folder, so its own name is dropped.
    const std::vector<std::string> rest(c.begin() + 1, c.end());
    // The first matching row decides, ahead of the allow list below. For a row of three names,
    // exactly three names are refused and a fourth makes the location allowed.
    for (const auto& row : t.libraryDeepAllowList)
        if (beginsWith(rest, row))
            return rest.size() > row.size() ? PolicyVerdict::allowed() : denied(PolicyReason::developerTools);

    // An allow-listed folder itself has only two names, so it falls through to the final denial;
    // what lies in it can pass.
    if (n >= 3 && t.libraryAllowList.contains(c[1])) {
        // Compares lower-case beginnings because the names are folded; ".globalpreferences" also
        // covers names with an extension after it.
        auto belongsToSystem = [](std::string_view name) {
            return startsWith(name, "com.apple.") || startsWith(name, ".globalpreferences");
        };
        // Tests the item directly inside the allow-listed folder, so everything deeper within a
        // system item is refused too.
        if (belongsToSystem(c[2]))
            return denied(PolicyReason::belongsToSystem);
        if (c[1] == "application support" && t.applicationSupportDenyList.contains(c[2]))
            return denied(PolicyReason::personalSyncData);
        // Only the "byhost" folder itself is refused here; the entries in it are judged by their
        // own names below.
        if (c[1] == "preferences" && c[2] == "byhost" && n == 3)
            return denied(PolicyReason::belongsToSystem);
        // Outside preferences any depth is allowed from here on; in preferences this covers just
        // the items directly inside.
        if (c[1] != "preferences" || n == 3)
            return PolicyVerdict::allowed();
        // At least four names are present, so c[3] exists: "byhost/com.apple.x.plist" is refused
        // and "byhost/org.example.plist" is allowed.
        return belongsToSystem(c[3]) ? denied(PolicyReason::belongsToSystem) : PolicyVerdict::allowed();
    }
    // Also reached by the library folder itself and by any folder in it that is not on the allow
    // list.
    return denied(PolicyReason::libraryFolder);
}

PolicyVerdict ProtectedPathPolicy::applicationsVerdict(const std::vector<std::string>& c,
                                                       std::optional<NodeKind> objectKind) const {
    const size_t n = c.size();
    // Takes a bundle directly in the root or one folder down, such as "tool.app" or
    // "utilities/tool.app". The count is tested first because back() needs a name.
    if (n >= 1 && n <= 2 && endsWith(c.back(), ".app")) {
        // "a.app/b.app" has the right ending and depth but is part of another bundle, so it gets
        // its own reason.
        if (n == 2 && endsWith(c[0], ".app"))
            return denied(PolicyReason::insideApplication);
        // An unknown kind is allowed like a directory; only a kind known to be something else is
        // refused.
        if (!objectKind || *objectKind == NodeKind::directory)
            return PolicyVerdict::allowed();
        return denied(PolicyReason::notABundle);
    }
    // Covers the root itself, names without the ending, and anything deeper, including
    // "tool.app/contents".
    return denied(PolicyReason::wholeBundlesOnly);
}

} // namespace brevanto
