/*
 * Finds what applications that are gone have left behind, with the reasons for each suspicion and
 * how strong it is. detect() first gathers what counts as installed, then makes three passes: over
 * folder names that read as identifiers, over the items of ownership rules, and over background
 * jobs that start nothing any more. Each pass leaves out paths the ownership graph claims. The
 * passes share one map keyed by path, so their order matters: the rule pass yields to what the
 * first found, while the job pass replaces it. The disk is only looked at, never changed.
 */
#include "AppInventory/OrphanDetector.h"

#include "AppInventory/BundleDiscovery.h"
#include "AppInventory/DesktopApplicationDiscovery.h"
#include "AppInventory/DpkgDatabase.h"
#include "AppInventory/FileProbe.h"
#include "AppInventory/InventoryTexts.h"
#include "AppInventory/PlainText.h"
#include "StorageDomain/Sentence.h"

#include <algorithm>
#include <map>
#include <unordered_map>
#include <unordered_set>

namespace brevanto {

namespace {

using Kind = AssociatedItemKind;
using PlainText::lowered;

// Splits at dots and drops empty pieces: "com..acme." gives "com" and "acme". Callers count the
// pieces, so stray dots cannot make a name look longer than it is.
std::vector<std::string> pieces(std::string_view text) {
    std::vector<std::string> out;
    for (size_t start = 0; start <= text.size();) {
        size_t dot = text.find('.', start);
        if (dot == std::string_view::npos)
            dot = text.size();
        if (dot > start)
            out.emplace_back(text.substr(start, dot - start));
        start = dot + 1;
    }
    return out;
}

// The prefixes are compared with the lowered identifier, so an entry of `frameworkPrefixes` has to
// be in lower case to match at all. The dot in "com.apple." keeps a vendor such as
// "com.applesauce" out of that test.
bool isFrameworkOrSystem(std::string_view identifier) {
    const std::string l = lowered(identifier);
    if (l.starts_with("com.apple.") || l.starts_with("group."))
        return true;
    return std::any_of(OrphanDetector::frameworkPrefixes.begin(), OrphanDetector::frameworkPrefixes.end(),
                       [&](std::string_view prefix) { return l.starts_with(prefix); });
}

std::vector<std::string> withElsewhere(std::vector<std::string> kindCaveats) {
    kindCaveats.insert(kindCaveats.begin(), std::string(InventoryTexts::elsewhere.shown()));
    return kindCaveats;
}

} // namespace

// An empty suffix takes the whole file name as the identifier; any other suffix is required and
// cut off first. HTTPStorages has two rows because it holds both forms, and detect() lets a name
// through for only one of them.
std::vector<OrphanDetector::ScannedFolder> OrphanDetector::scannedFolders(const LibraryLocations& l) {
    if (l.xdg)
        return {{l.xdg->dataHome, "", Kind::applicationSupport},
                {l.xdg->cacheHome, "", Kind::caches},
                {l.containers(), "", Kind::container},
                {l.xdg->configHome, "", Kind::preferences},
                {l.xdg->stateHome, "", Kind::applicationSupport}};
    const RawPath& u = l.userLibrary;
    return {{u.appending("Application Support"), "", Kind::applicationSupport},
            {u.appending("Caches"), "", Kind::caches},
            {u.appending("Containers"), "", Kind::container},
            {u.appending("Application Scripts"), "", Kind::applicationScripts},
            {u.appending("Saved Application State"), ".savedState", Kind::savedState},
            {u.appending("HTTPStorages"), "", Kind::httpStorage},
            {u.appending("HTTPStorages"), ".binarycookies", Kind::httpStorage},
            {u.appending("WebKit"), "", Kind::webKitData},
            {u.appending("Preferences"), ".plist", Kind::preferences},
            {u.appending("Cookies"), ".binarycookies", Kind::cookies},
            {u.appending("Logs"), "", Kind::logs}};
}

// In these folders two-part names are not taken as evidence of an application; detect() asks for
// at least three parts there. Preferences join them only in the XDG layout, where they stand for
// the whole configuration folder.
bool OrphanDetector::isSharedNamespace(Kind kind, const LibraryLocations& locations) {
    return kind == Kind::applicationSupport || kind == Kind::caches || kind == Kind::logs ||
           (locations.xdg && kind == Kind::preferences);
}

// Not the opposite of isSharedNamespace(): the Library layout's preferences are in neither group.
// One such kind under an identifier strengthens every item of that identifier.
bool OrphanDetector::isAppOnly(Kind kind) {
    return kind == Kind::container || kind == Kind::savedState || kind == Kind::httpStorage ||
           kind == Kind::webKitData || kind == Kind::cookies || kind == Kind::applicationScripts;
}

// Beyond what BundleDiscovery accepts, the first part must be 2 to 10 lower-case ASCII letters, as
// in "com" or "org". This turns away dotted names such as "Backup.old.data" or "v2.cache.files".
std::optional<std::string> OrphanDetector::reverseDNSIdentifier(std::string_view name) {
    std::optional<std::string> identifier = BundleDiscovery::bundleIdentifier(name);
    if (!identifier)
        return std::nullopt;
    const std::string_view first = std::string_view(*identifier).substr(0, identifier->find('.'));
    if (first.size() < 2 || first.size() > 10 ||
        !std::all_of(first.begin(), first.end(), [](char c) { return c >= 'a' && c <= 'z'; }))
        return std::nullopt;
    return identifier;
}

// "Com.Acme.Tool" gives "com.acme". Two parts give none, since nothing would be left to tell the
// product from the vendor.
std::optional<std::string> OrphanDetector::vendorPrefix(std::string_view identifier) {
    const std::vector<std::string> p = pieces(identifier);
    if (p.size() < 3)
        return std::nullopt;
    return lowered(p[0] + "." + p[1]);
}

// The switch has no default, so a compiler that warns about unhandled enumerators can point out a
// new kind; the last return serves values outside the enumeration.
std::vector<std::string> OrphanDetector::caveats(Kind kind) {
    switch (kind) {
    case Kind::applicationSupport:
    case Kind::preferences:
    case Kind::container:
    case Kind::groupContainer:
    case Kind::applicationScripts:
    case Kind::httpStorage:
    case Kind::webKitData:
    case Kind::cookies:
    case Kind::toolData:
        return {"It may contain documents, settings or sign-ins you want to keep."};
    case Kind::caches:
    case Kind::savedState:
    case Kind::logs:
        return {"The app recreates it if it is installed again."};
    case Kind::bundle:
    case Kind::launchAgent:
    case Kind::launchDaemon:
    case Kind::privilegedHelper:
    case Kind::installedByPackage:
        return {};
    }
    return {};
}

std::vector<RawPath> OrphanDetector::programFoldersOf(const RawPath& home, const RawPath& opt) {
    std::vector<RawPath> folders{RawPath("/usr/local/bin"), home.appending(".local").appending("bin"),
                                 home.appending("bin")};
    // A folder that cannot be read counts as empty. Sorting makes the search order independent of
    // the order in which the folder lists its names.
    std::vector<std::string> names = FileProbe::names(opt, nameLimit).value_or(std::vector<std::string>{});
    std::sort(names.begin(), names.end());
    for (const std::string& name : names) {
        const RawPath folder = opt.appending(name);
        // The kind is that of the entry itself, so a link in this folder is passed over even when
        // it leads to a directory.
        if (name.starts_with('.') || FileProbe::kind(folder) != FileProbe::Kind::directory)
            continue;
        // Programs may lie at the top of an unpacked folder or in its "bin": "/opt/firefox" adds
        // itself and "/opt/firefox/bin". The latter is added without a look at whether it exists.
        folders.push_back(folder);
        folders.push_back(folder.appending("bin"));
    }
    return folders;
}

std::set<std::string, std::less<>> OrphanDetector::runningNames(const ProcessSnapshot& processes) {
    std::set<std::string, std::less<>> names;
    for (const RunningProcess& process : processes.all) {
        const std::vector<std::string_view> parts = process.executablePath.components();
        if (!parts.empty())
            names.insert(lowered(parts.back()));
        // A Flatpak's program also counts under its application's identifier:
        // ".../flatpak/app/org.gimp.GIMP/.../bin/gimp" gives "gimp" and "org.gimp.gimp". The
        // bounds keep both neighbours of `i` inside the list.
        for (size_t i = 1; i + 1 < parts.size(); ++i)
            if (parts[i] == "app" && parts[i - 1] == "flatpak")
                names.insert(lowered(parts[i + 1]));
    }
    return names;
}

std::vector<OrphanCandidate> OrphanDetector::detect(const std::vector<InstalledApplication>& applications,
                                                    const OwnershipGraph& graph,
                                                    const std::vector<PackageReceipt>& receipts,
                                                    const std::vector<LaunchdJob>& jobs) const {
    // What is installed, by lower-cased identifier and by vendor.
    std::unordered_set<std::string> installed;
    for (const InstalledApplication& app : applications) {
        for (const std::string& id : app.allBundleIdentifiers())
            installed.insert(lowered(id));
        if (app.signing && app.signing->signingIdentifier)
            installed.insert(lowered(*app.signing->signingIdentifier));
    }
    std::unordered_map<std::string, bool> knownElsewhereCache;
    // The registry is asked once for each spelling of an identifier; the false stored first also
    // remembers a fruitless search. A registered path counts only while a directory is really
    // there, so a stale entry does not keep leftovers hidden. Without a registry the answer is
    // false.
    auto knownElsewhere = [&](const std::string& identifier) {
        auto [at, added] = knownElsewhereCache.try_emplace(identifier, false);
        if (added && registry)
            for (const RawPath& path : registry->applicationPaths(identifier))
                if (FileProbe::kind(path) == FileProbe::Kind::directory) {
                    at->second = true;
                    break;
                }
        return at->second;
    };
    // A job that starts a Flatpak starts something while that Flatpak is installed,
    // whatever flatpak itself; without a registry that cannot be told.
    auto startsFlatpak = [&](const LaunchdJob& job) { return job.flatpakApplication && registry; };
    auto flatpakInstalled = [&](const std::string& id) {
        return installed.contains(lowered(id)) || knownElsewhere(id);
    };
    // The labels are gathered apart and added to `installed` only after the loop.
    // flatpakInstalled() reads that set, so adding them at once would let one job's label vouch
    // for a later job and make the result depend on the order of the jobs.
    std::vector<std::string> liveJobLabels;
    for (const LaunchdJob& job : jobs) {
        // For a Flatpak job the presence of its program proves nothing, since that is the
        // launcher; the application it starts decides.
        const bool alive = startsFlatpak(job) ? flatpakInstalled(*job.flatpakApplication)
                                              : job.program && FileProbe::exists(*job.program);
        if (job.label && alive)
            liveJobLabels.push_back(lowered(*job.label));
    }
    installed.insert(liveJobLabels.begin(), liveJobLabels.end());
    // Kept apart from `installed`: a receipt covers only its exact identifier, and neither covers
    // longer or shorter ones nor makes its vendor count as present.
    std::unordered_set<std::string> receiptIdentifiers;
    for (const PackageReceipt& receipt : receipts)
        receiptIdentifiers.insert(lowered(receipt.packageIdentifier));
    // The names a desktop entry, a package or a program gives what is installed, for rules
    // that name applications without identifiers.
    std::set<std::string, std::less<>> installedNames;
    for (const InstalledApplication& app : applications)
        installedNames.merge(AppOwnershipRule::desktopNames(app));
    for (const PackageReceipt& receipt : receipts)
        installedNames.insert(AppOwnershipRule::packageName(receipt.packageIdentifier));
    // A program unpacked outside any package ("/opt/firefox", linked from /usr/local/bin)
    // is installed too.
    auto hasProgram = [&](const AppOwnershipRule& rule) {
        return std::any_of(rule.names.begin(), rule.names.end(), [&](const std::string& name) {
            return DesktopApplicationDiscovery::programPath(name, programFolders).has_value();
        });
    };
    // Running programs do not count as installed. They only lower the confidence of a candidate
    // and add a reason to it.
    const std::set<std::string, std::less<>> running = runningNames(processes);
    std::unordered_set<std::string> vendors;
    // Has to follow the insertion of the live job labels, so that their vendors count too.
    for (const std::string& id : installed)
        if (std::optional<std::string> vendor = vendorPrefix(id))
            vendors.insert(*vendor);

    // Relatives count in both directions: with "com.acme.tool" installed, "com.acme.tool.helper"
    // and "com.acme" belong to it. The added dot keeps "com.acme.toolbox" apart.
    auto belongsToInstalled = [&](std::string_view identifier) {
        const std::string l = lowered(identifier);
        if (installed.contains(l) || receiptIdentifiers.contains(l))
            return true;
        return std::any_of(installed.begin(), installed.end(), [&](const std::string& i) {
            return l.starts_with(i + ".") || i.starts_with(l + ".");
        });
    };

    // The Library pass.
    struct Found {
        RawPath path;
        Kind kind;
        std::string identifier;
    };
    std::vector<Found> found;
    for (const ScannedFolder& row : scannedFolders(locations)) {
        for (const std::string& name :
             FileProbe::names(row.folder, nameLimit).value_or(std::vector<std::string>{})) {
            if (!DisplayName::isValidUTF8(name))
                continue;
            std::string_view rest = name;
            if (!row.suffix.empty()) {
                if (!rest.ends_with(row.suffix))
                    continue;
                rest.remove_suffix(row.suffix.size());
            } else if (rest.find(".plist") != std::string_view::npos ||
                       rest.find(".savedState") != std::string_view::npos ||
                       rest.find(".binarycookies") != std::string_view::npos) {
                // Names with these endings are left to the rows that cut them off. Otherwise
                // "com.acme.Tool.binarycookies" in HTTPStorages would pass as an identifier of its
                // own that nothing installed has. The text is looked for anywhere in the name, not
                // just at its end.
                continue;
            }
            const std::optional<std::string> identifier = reverseDNSIdentifier(rest);
            if (!identifier || isFrameworkOrSystem(*identifier))
                continue;
            // "com.acme" in Caches is dropped here, while the same name in Containers goes on.
            if (isSharedNamespace(row.kind, locations) && pieces(*identifier).size() < 3)
                continue;
            RawPath path = row.folder.appending(name);
            // The lookups in memory come first; the registry and the disk are asked only about
            // names that nothing else explains.
            if (graph.claimedPaths.contains(path) || belongsToInstalled(*identifier) ||
                knownElsewhere(*identifier))
                continue;
            found.push_back(Found{std::move(path), row.kind, *identifier});
        }
    }

    // The Library pass's candidates, judged by every kind their identifier names.
    std::map<std::string, std::set<Kind>> kindsByIdentifier;
    // Needs a loop of its own, since the judgement of one item depends on all the others with its
    // identifier. Kinds are counted, not items: the same name in the XDG data and state folders is
    // one kind, application support.
    for (const Found& f : found)
        kindsByIdentifier[lowered(f.identifier)].insert(f.kind);
    std::map<RawPath, OrphanCandidate> candidates;
    for (const Found& f : found) {
        const std::set<Kind>& kinds = kindsByIdentifier[lowered(f.identifier)];
        // Judged over the identifier, not the item: a cache folder "com.acme.Tool" gains from a
        // container of that name, and alone it stays at medium confidence.
        const bool noAppOnlyKind = std::none_of(kinds.begin(), kinds.end(), isAppOnly);
        const std::optional<std::string> vendor = vendorPrefix(f.identifier);
        const bool sameVendor = vendor && vendors.contains(*vendor);
        std::vector<std::string> reasons{std::string(InventoryTexts::namedByIdentifier.shown()) +
                                             Sentence::value(f.identifier) +
                                             std::string(InventoryTexts::namedByIdentifierEnd.shown()),
                                         std::string(InventoryTexts::unknownIdentifier.shown())};
        if (kinds.size() >= 2)
            reasons.push_back("The same identifier names " + std::to_string(kinds.size()) +
                              " kinds of app data here.");
        if (noAppOnlyKind)
            reasons.emplace_back("Command-line tools and frameworks also create this kind of item; no "
                                 "app-only data has this name.");
        if (sameVendor)
            reasons.emplace_back("Another app from the same vendor is installed and might use it.");
        const bool runs = running.contains(lowered(f.identifier));
        if (runs)
            reasons.emplace_back("A program with this identifier is running now.");
        // High confidence takes all three: some app-only data under the identifier, no other
        // application of the vendor, and no running program of that name. The number of kinds adds
        // a reason but does not change the level.
        candidates[f.path] =
            OrphanCandidate{f.path,
                            f.kind,
                            f.identifier,
                            noAppOnlyKind || sameVendor || runs ? OrphanCandidate::Confidence::medium
                                                                : OrphanCandidate::Confidence::high,
                            std::move(reasons),
                            withElsewhere(caveats(f.kind))};
    }

    // The rule pass: items a rule names for an application that is gone. An application
    // a desktop entry, a package or a Flatpak still names is installed, whatever its
    // identifier; one that runs may be installed in a way no list shows.
    for (const AppOwnershipRule& rule : rules) {
        // One sign is enough to call the application present: a name from a desktop entry or
        // receipt, a program in the program folders, or an identifier that is installed or known
        // to the registry.
        const bool present = rule.isNamedBy(installedNames) || hasProgram(rule) ||
                             std::any_of(rule.bundleIdentifiers.begin(), rule.bundleIdentifiers.end(),
                                         [&](const std::string& id) {
                                             return installed.contains(lowered(id)) || knownElsewhere(id);
                                         });
        // A rule without identifiers ends here too, because the candidates below take the first
        // one as theirs.
        if (present || rule.bundleIdentifiers.empty())
            continue;
        const auto runningName =
            std::find_if(rule.names.begin(), rule.names.end(),
                         [&](const std::string& name) { return running.contains(lowered(name)); });
        for (const AppOwnershipRule::Item& item : rule.items) {
            // An item shared with other applications says nothing about this one being gone.
            if (item.isShared())
                continue;
            const RawPath path = item.path(locations);
            // A path the first pass already found keeps the reasons and confidence given there.
            if (!FileProbe::exists(path) || graph.claimedPaths.contains(path) || candidates.contains(path))
                continue;
            std::vector<std::string> reasons{
                "Rule " + rule.id + " v" + std::to_string(rule.version) + " says this belongs to " +
                    rule.name + ", which is not installed.",
                std::string(InventoryTexts::unknownApplication.shown()) + rule.name + "."};
            if (runningName != rule.names.end())
                reasons.push_back("A program named " + *runningName + " is running now.");
            candidates[path] =
                OrphanCandidate{path,
                                item.kind,
                                rule.bundleIdentifiers.front(),
                                runningName != rule.names.end() ? OrphanCandidate::Confidence::medium
                                                                : OrphanCandidate::Confidence::high,
                                std::move(reasons),
                                withElsewhere(caveats(item.kind))};
        }
    }

    // Jobs whose program is gone. A job file an installed package lists is that package's
    // (its program may be optional, as for many of systemd's own units): the package
    // manager removes it with the package, so it is no leftover. Only the file itself
    // counts: a package that lists a folder ("/home", "/tmp") says nothing of the files
    // later put in it. Without the lists, a receipt's item holds the files the package
    // put inside it, and a folder it lists alone is no item.
    std::unordered_set<RawPath> packagedItems;
    // Filled only when there are no package lists; isPackaged() then falls back to these items.
    if (!packages)
        for (const PackageReceipt& receipt : receipts)
            packagedItems.insert(receipt.items.begin(), receipt.items.end());
    auto inItem = [&](std::optional<RawPath> at) {
        // Climbs from the path through its parents, so an item "/opt/acme" covers
        // "/opt/acme/lib/acme.service". It stops before the root, so a receipt that lists "/" does
        // not cover every file.
        for (; at && !at->components().empty(); at = at->parent())
            if (packagedItems.contains(*at))
                return true;
        return false;
    };
    auto isPackaged = [&](const RawPath& path) {
        if (packages)
            return packages->lists(path);
        // A receipt may record the file under its other spelling, so a match of either one is
        // enough.
        const std::optional<std::string> other = DpkgDatabase::otherSpelling(path.bytes());
        return inItem(path) || (other && inItem(RawPath(*other)));
    };
    for (const LaunchdJob& job : jobs) {
        std::string reason;
        // Asked before `program`: the launcher may well exist while the application it should
        // start is gone. Without a registry such a job falls through and is judged by its program
        // like the others.
        if (startsFlatpak(job)) {
            if (flatpakInstalled(*job.flatpakApplication))
                continue;
            reason = "The job starts the Flatpak " + Sentence::value(*job.flatpakApplication) +
                     ", which is not installed.";
        } else if (job.program) {
            if (FileProbe::exists(*job.program))
                continue;
            reason = "The job runs " + Sentence::value(*job.program) + ", which no longer exists.";
        } else if (job.unfoundProgram) {
            reason = "The job runs " + Sentence::value(*job.unfoundProgram) +
                     ", which no folder of the program search path (PATH) holds.";
        } else {
            // With no application and no program known there is no evidence that the job is dead.
            continue;
        }
        if (graph.claimedPaths.contains(job.plistPath) || isPackaged(job.plistPath))
            continue;
        // A Flatpak job is named by the application it starts, any other by its label when that
        // reads as an identifier. "unknown" stands in otherwise, so the candidate is still
        // reported.
        const std::string identifier =
            job.flatpakApplication
                ? *job.flatpakApplication
                : (job.label ? BundleDiscovery::bundleIdentifier(*job.label).value_or("unknown") : "unknown");
        if (isFrameworkOrSystem(identifier))
            continue;
        std::vector<std::string> jobCaveats{std::string(InventoryTexts::elsewhere.shown()),
                                            std::string(InventoryTexts::restartingJob.shown())};
        if (job.domain != LaunchdJob::Domain::userAgent)
            jobCaveats.emplace_back("It is system-wide; removing it needs administrator rights.");
        // Replaces a candidate an earlier pass made for this file, so the reason shown is the
        // job's own. Only a machine-wide daemon gets the daemon kind; agents of the user and of
        // the system share the other.
        candidates[job.plistPath] = OrphanCandidate{
            job.plistPath,
            job.domain == LaunchdJob::Domain::systemDaemon ? Kind::launchDaemon : Kind::launchAgent,
            identifier,
            OrphanCandidate::Confidence::high,
            {std::move(reason)},
            std::move(jobCaveats)};
    }

    std::vector<OrphanCandidate> result;
    result.reserve(candidates.size());
    // The map gives each path once and in path order, so the result does not depend on the order
    // of folders, rules or jobs.
    for (auto& [path, candidate] : candidates)
        result.push_back(std::move(candidate));
    return result;
}

} // namespace brevanto
