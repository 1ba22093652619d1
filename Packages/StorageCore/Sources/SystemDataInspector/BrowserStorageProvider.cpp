/*
 * Turns the rows of a platform layout into a list of applications, each with its resolved cache
 * root, its running state and a test for cache folder names. Detection and inspection each build
 * that list afresh from the environment, so neither relies on the other having run before.
 * Inspection then lists the roots, keeps the folders whose names pass the test and makes one
 * measured resource of each. Explanation and recovery preview work only from the resources handed
 * to them and do not look at the disk again.
 */
#include "SystemDataInspector/BrowserStorageProvider.h"

#include "StorageAccounting/PlatformText.h"
#include "SystemDataInspector/ProviderShape.h"

#include <algorithm>
#include <functional>

namespace brevanto {

namespace {

namespace Resolver = StorageAttributionResolver;
using Layout = BrowserStorageProvider::Layout;

/// The Linux wording of a text, which is the macOS one where they do not differ.
constexpr std::string_view linuxWording(PlatformText text) {
    // Lets a text with a single wording, such as electronNote, serve both platforms without being
    // repeated.
    return text.linuxText.empty() ? text.darwinText : text.linuxText;
}

// The rules that select these caches, as each platform's rule file names them.
constexpr PlatformText browserAction{
    "Review in Cleanup (rule chrome-browser-caches, brave-browser-caches, edge-browser-caches or "
    "chromium-browser-caches).",
    "Review in Cleanup (rule chrome-cache, chrome-browser-caches, brave-cache, brave-browser-caches, "
    "edge-cache, edge-browser-caches, chromium-cache, chromium-browser-caches or firefox-cache)."};
constexpr PlatformText electronAction{
    "Review in Cleanup (rule vscode-caches, cursor-caches, claude-caches, discord-caches or slack-caches).",
    "Review in Cleanup (rule vscode-caches, cursor-caches, discord-caches or slack-caches)."};
constexpr PlatformText electronNote{
    "Each Electron application has its own rule; one global rule is never used for all of them."};

constexpr std::string_view profileNote =
    "Only named cache folders inside profiles are listed. Profile databases (Bookmarks, History, Login Data, "
    "Cookies, Preferences, Local State, IndexedDB, Local Storage, Session Storage, Service Worker, "
    "WebStorage, Extensions, Sync Data) are never selected.";

// Linux knows an application by the name of its executable.
constexpr BrowserStorageProvider::ProcessNames linuxProcessNames[] = {
    {"com.google.Chrome", {"chrome"}},
    {"com.brave.Browser", {"brave"}},
    {"com.microsoft.edgemac", {"msedge"}},
    {"org.chromium.Chromium", {"chromium"}},
    {"com.vivaldi.Vivaldi", {"vivaldi-bin"}},
    {"com.microsoft.VSCode", {"code"}},
    {"com.todesktop.230313mzl4w4u92", {"cursor"}},
    {"com.exafunction.windsurf", {"windsurf"}},
    {"com.hnc.Discord", {"discord"}},
    {"com.tinyspeck.slackmacgap", {"slack"}},
    {"md.obsidian", {"obsidian"}},
};

// Firefox keeps each profile's caches under ~/.cache, apart from its data under
// ~/.mozilla (or, in its newer releases, in the XDG settings folder), in a folder named
// as the profile.
constexpr BrowserStorageProvider::ProfileBrowser linuxProfileBrowsers[] = {
    {".cache/mozilla/firefox",
     {".mozilla/firefox", ".config/mozilla/firefox"},
     "Firefox",
     {"firefox", "firefox-esr"},
     {"cache2", "startupCache", "thumbnails"}},
};

// The kind decides how deep inspect() looks: electron caches lie directly in the root, while the
// other two kinds have a profile folder in between. It also decides whether the application counts
// in detect().
enum class Kind { chromium, profileBrowser, electron };

/// One application whose caches are looked for, in the order they are reported.
struct Application {
    Kind kind;
    RawPath root;
    std::string_view displayName;
    // Taken from the environment's set of running identifiers when the list is built; it is not
    // refreshed while the list is in use.
    bool running = false;
    /// Whether a folder of a profile is one of the application's caches.
    std::function<bool(std::string_view)> isCache;
    /// Where else its profiles may be (the root aside), which tells it is installed.
    std::vector<RawPath> profiles{};
};

// The name arrays have a fixed size of two, so a row with one name, such as "chrome", leaves an
// empty second entry. Skipping it keeps an empty string in the running set from marking the
// application as running.
bool runsUnder(const std::set<std::string>& running, std::span<const std::string_view> names) {
    return std::any_of(names.begin(), names.end(), [&](std::string_view name) {
        return !name.empty() && running.contains(std::string(name));
    });
}

// Without process names the running set is expected to hold bundle identifiers; with them it is
// expected to hold executable names, and the identifier serves only to find the row.
bool runs(const Layout& layout, const std::set<std::string>& running, std::string_view bundleIdentifier) {
    if (layout.processNames.empty())
        return running.contains(std::string(bundleIdentifier));
    for (const BrowserStorageProvider::ProcessNames& row : layout.processNames)
        if (row.bundleIdentifier == bundleIdentifier)
            return runsUnder(running, row.names);
    // An identifier without a row counts as not running, and its caches then carry an estimate. An
    // application added to the attribution tables therefore needs a row in linuxProcessNames for
    // its running state to be seen on Linux.
    return false;
}

// The order built here, Chromium family, then profile browsers, then Electron applications, is the
// order of the resources and of the running note. The result borrows from the layout: display
// names are views and one matcher refers to its row, so the tables and arrays behind the layout
// must outlive the list.
std::vector<Application> applications(const Layout& layout, const ProviderEnvironment& environment) {
    std::vector<Application> out;
    // These rows leave the extra profile folders empty, so for detect() the root alone tells
    // whether the browser is there.
    for (const Resolver::BrowserRow& row : layout.tables->chromiumBrowsers)
        out.push_back({Kind::chromium, environment.homePath(row.root), row.displayName,
                       runs(layout, environment.runningBundleIDs, row.bundleIdentifier),
                       [](std::string_view name) { return Resolver::matchesCacheFolder(name).has_value(); }});
    for (const BrowserStorageProvider::ProfileBrowser& row : layout.profileBrowsers) {
        // Capturing the row by reference outlives the loop because the loop variable is itself a
        // reference to an element of the layout's array, not a copy of it.
        Application browser{
            Kind::profileBrowser, environment.homePath(row.root), row.displayName,
            runsUnder(environment.runningBundleIDs, row.processNames), [&row](std::string_view name) {
                // Both sides are folded before they are compared, so the spelling in the row need
                // not be in folded form.
                std::string folded = Resolver::canonicalFold(name);
                return std::any_of(row.cacheFolders.begin(), row.cacheFolders.end(),
                                   [&](std::string_view cache) {
                                       // A row with fewer than three cache folders leaves empty
                                       // entries, which must not match anything.
                                       return !cache.empty() && Resolver::canonicalFold(cache) == folded;
                                   });
            }};
        for (std::string_view profiles : row.profileRoots)
            if (!profiles.empty())
                browser.profiles.push_back(environment.homePath(profiles));
        out.push_back(std::move(browser));
    }
    // The name is folded before the lookup, so electronCacheTypes() has to hold its names in the
    // same folded form.
    for (const Resolver::ElectronAppRow& row : layout.tables->electronApps)
        out.push_back({Kind::electron, environment.homePath(row.root), row.displayName,
                       runs(layout, environment.runningBundleIDs, row.bundleIdentifier),
                       [](std::string_view name) {
                           return Resolver::electronCacheTypes().contains(Resolver::canonicalFold(name));
                       }});
    return out;
}

} // namespace

// Built once on first use and alive until the program ends, which lets a provider keep just its
// address. The two empty spans mean that applications are matched by bundle identifier and that no
// browser outside the Chromium family is looked for.
const Layout& BrowserStorageProvider::darwinLayout() {
    static const Layout layout{
        &Resolver::darwinTables(), {}, {}, browserAction.darwinText, electronAction.darwinText,
        electronNote.darwinText};
    return layout;
}

const Layout& BrowserStorageProvider::linuxLayout() {
    // The spans point at the constexpr arrays above, which have static storage, so nothing here
    // depends on a temporary.
    static const Layout layout{&Resolver::linuxTables(),     linuxProcessNames,
                               linuxProfileBrowsers,         linuxWording(browserAction),
                               linuxWording(electronAction), linuxWording(electronNote)};
    return layout;
}

// Chosen at compile time, but only as the default: both layouts exist in every build and either
// can be passed to the constructor.
const Layout& BrowserStorageProvider::platformLayout() {
#ifdef __linux__
    return linuxLayout();
#else
    return darwinLayout();
#endif
}

// Only the address of the layout is stored, so a layout passed in must live at least as long as
// the provider.
BrowserStorageProvider::BrowserStorageProvider(ProviderEnvironment environment, const Layout& layout)
    : environment(std::move(environment))
    , layout_(&layout) {}

// Firefox with a folder at ~/.mozilla/firefox but nothing yet under ~/.cache/mozilla/firefox is
// available, through its profile folders. Inspection of the same home finds no Firefox resources,
// since it walks only the cache root.
ProviderAvailability BrowserStorageProvider::detect() {
    // A browser is installed once it has a profile, before it has made a cache.
    for (const Application& application : applications(*layout_, environment))
        if (application.kind != Kind::electron &&
            (environment.exists(application.root) ||
             std::ranges::any_of(application.profiles, environment.exists)))
            return ProviderAvailability::available();
    return ProviderAvailability::notInstalled();
}

std::expected<ProviderStorageReport, InterfaceError> BrowserStorageProvider::inspect() {
    ProviderStorageReport report = ProviderShape::report(identifier(), title(), environment.now, detect());
    // For a Firefox profile folder named "work" holding "cache2", this makes a resource titled
    // "Firefox · work · cache2", whose identifier is "browsers:" followed by the full path.
    auto add = [&](const Application& application, RawPath path, std::string title) {
        const bool electron = application.kind == Kind::electron;
        const std::string name(application.displayName);
        ManagedStorageResource resource;
        resource.id = "browsers:" + path.displayString();
        resource.providerID = identifier();
        resource.title = std::move(title);
        resource.resourceType = electron ? "electronCache" : "browserCache";
        // The identifier and the size are read from the path first, because the next statement
        // moves it away.
        resource.reportedSize = environment.measure(path);
        resource.path = std::move(path);
        // A running application's cache still shows its measured size; only the recoverable
        // estimate stays unset, which keeps it out of the sum in previewRecovery().
        if (!application.running)
            resource.estimatedRecoverableSize = resource.reportedSize;
        resource.isInUse = application.running;
        resource.isShared = false;
        resource.removalConsequences =
            name +
            (electron ? " rebuilds this cache; settings, workspaces, extensions and history are not touched."
                      : " rebuilds this cache; bookmarks, history, passwords, cookies and extensions are "
                        "not touched.");
        resource.supportedManagementAction =
            application.running ? "Quit " + name + " before removing its caches."
                                : std::string(electron ? layout_->electronAction : layout_->browserAction);
        resource.canExecute = false;
        report.resources.push_back(std::move(resource));
    };

    std::vector<Application> all = applications(*layout_, environment);
    const std::string dot = " \u00B7 ";
    for (const Application& application : all) {
        // A missing root skips only the search. The application stays in the list and can still be
        // named in the running note below.
        if (!environment.exists(application.root))
            continue;
        // A listing that fails is treated as an empty folder, so one unreadable root costs its own
        // resources and not the whole report.
        std::vector<std::string> names =
            environment.list(application.root).value_or(std::vector<std::string>{});
        if (application.kind == Kind::electron) {
            for (const std::string& name : names)
                if (application.isCache(name))
                    add(application, application.root.appending(name),
                        std::string(application.displayName) + dot + name);
            continue;
        }
        for (const std::string& profile : names) {
            // Hidden entries are passed over as profiles only; the folders inside a profile and
            // those in an Electron root go straight to the name test.
            if (profile.starts_with('.'))
                continue;
            RawPath profilePath = application.root.appending(profile);
            // A file among the profiles lists nothing.
            for (const std::string& folder :
                 environment.list(profilePath).value_or(std::vector<std::string>{}))
                if (application.isCache(folder))
                    add(application, profilePath.appending(folder),
                        std::string(application.displayName) + dot + profile + dot + folder);
        }
    }
    // Electron applications do not count in detect(), so a home with an Electron cache and no
    // browser starts out as not installed. A report that lists resources must not say so, and is
    // raised to available here.
    if (!report.resources.empty())
        report.availability = ProviderAvailability::available();

    // This assignment replaces the whole list of notes, so it has to come before the running note
    // is appended.
    report.notes = {std::string(profileNote), std::string(layout_->electronNote)};
    // An application of two folders (Chrome's settings and caches on Linux) is named once.
    std::vector<std::string_view> running;
    // The search through the names already collected keeps them in list order, which a sorted set
    // would not. The list is short enough for a linear search.
    for (const Application& application : all)
        if (application.running &&
            std::find(running.begin(), running.end(), application.displayName) == running.end())
            running.push_back(application.displayName);
    if (!running.empty()) {
        std::string note = "Running: ";
        // Two names A and B give "Running: A, B", with the separator before every name but the
        // first.
        for (std::size_t i = 0; i < running.size(); ++i)
            note += (i ? ", " : "") + std::string(running[i]);
        report.notes.push_back(note + ". Quit an app before cleaning its caches.");
    }
    return report;
}

// The consequences are repeated from the resource as inspect() worded them, so the explanation
// names the right application without looking it up.
StorageExplanation BrowserStorageProvider::explain(const ManagedStorageResource& resource) {
    return StorageExplanation{resource.id,
                              "Generated browser or Electron cache folder inside an application profile.",
                              resource.removalConsequences, true, false};
}

std::expected<ManagedRecoveryPlan, InterfaceError>
BrowserStorageProvider::previewRecovery(const std::vector<ManagedStorageResource>& resources) {
    // The estimate is summed from the resources as given, so it is as old as the inspection that
    // measured them.
    return ManagedRecoveryPlan{identifier(),
                               ProviderShape::resourceIDs(resources),
                               ProviderShape::estimateSum(resources),
                               {"Quit the browsers and apps whose caches are selected.",
                                "Review the named cache folders in Cleanup; profile data is never included."},
                               false,
                               {"Apps may run slower on next launch while caches refill."}};
}

} // namespace brevanto
