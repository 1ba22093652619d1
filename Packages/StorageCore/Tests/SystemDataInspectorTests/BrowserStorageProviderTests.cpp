/*
 * Checks which cache folders the browser provider finds under a home directory, and what it says
 * about them. A FakeHome is given folder listings, sizes and running applications; the environment
 * made from it goes into a BrowserStorageProvider together with a macOS or Linux layout, and the
 * tests read the results of detect, inspect, explain and previewRecovery. Browser caches sit
 * inside profiles, while Electron caches sit directly in the application's folder. A running
 * application keeps its caches in the report but loses the recoverable estimate. Two fixed notes
 * open the notes of a report, and a third follows when a known application is running.
 */
#include "ProviderFakes.h"
#include "SystemDataInspector/BrowserStorageProvider.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace brevanto {

namespace {

using test::FakeHome;
using test::titles;

// Expected first in the notes, even for a home where nothing was found.
const std::string profileNote =
    "Only named cache folders inside profiles are listed. Profile databases (Bookmarks, History, Login Data, "
    "Cookies, Preferences, Local State, IndexedDB, Local Storage, Session Storage, Service Worker, "
    "WebStorage, "
    "Extensions, Sync Data) are never selected.";
// The Linux reports are expected to carry this same text, despite the constant's name.
const std::string darwinElectronNote =
    "Each Electron application has its own rule; one global rule is never used for all of them.";
// Relative to the home folder; the provider's identifiers and paths are absolute, under /home/ann
// in these tests.
const std::string chrome = "Library/Application Support/Google/Chrome";

// Unwraps the result directly, so it suits cases where the inspection itself must succeed, even if
// it finds nothing.
ProviderStorageReport inspect(const FakeHome& home, const BrowserStorageProvider::Layout& layout) {
    return BrowserStorageProvider(home.environment(), layout).inspect().value();
}

} // namespace

TEST(BrowserStorageProvider, NamedCachesOfAChromeProfile) {
    FakeHome home;
    // Four names, but only two count as profiles: ".hidden" is skipped and "Local State" adds
    // nothing to the report.
    home.folder(chrome, {"Default", ".hidden", "Local State", "Profile 1"});
    home.folder(chrome + "/Default", {"Cache", "Code Cache", "History", "Local Storage"});
    // This folder holds a cache that would show up in the titles if hidden names were entered.
    home.folder(chrome + "/.hidden", {"Cache"});
    // Cache names match whatever their case, and the title keeps the spelling found on disk:
    // "Profile 1 · cache". "Network" is not a listed name.
    home.folder(chrome + "/Profile 1", {"cache", "Network"});
    home.size(chrome + "/Default/Cache", 2'000);
    // The profile's own size must not leak into the cache's, which stays at 2'000.
    home.size(chrome + "/Default", 1'000'000);
    const auto& darwin = BrowserStorageProvider::darwinLayout();
    BrowserStorageProvider provider(home.environment(), darwin);
    EXPECT_EQ(provider.identifier(), "browsers");
    EXPECT_EQ(provider.title(), "Browsers");
    EXPECT_EQ(provider.detect(), ProviderAvailability::available());
    ProviderStorageReport report = provider.inspect().value();
    EXPECT_EQ(report.providerID, "browsers");
    EXPECT_EQ(report.title, "Browsers");
    // A fixed instant, so the report's time has to come from the environment, not from the system
    // clock.
    EXPECT_EQ(report.observedAt, Date::fromSecondsSince1970(1'700'000'000));
    EXPECT_EQ(report.availability, ProviderAvailability::available());
    EXPECT_EQ(titles(report), (std::vector<std::string>{"Google Chrome \u00B7 Default \u00B7 Cache",
                                                        "Google Chrome \u00B7 Default \u00B7 Code Cache",
                                                        "Google Chrome \u00B7 Profile 1 \u00B7 cache"}));
    EXPECT_EQ(report.notes, (std::vector<std::string>{profileNote, darwinElectronNote}));

    const ManagedStorageResource& cache = report.resources[0];
    // Provider identifier, colon, absolute path: two profiles with a folder of the same name still
    // get different identifiers.
    EXPECT_EQ(cache.id, "browsers:/home/ann/" + chrome + "/Default/Cache");
    EXPECT_EQ(cache.providerID, "browsers");
    EXPECT_EQ(cache.resourceType, "browserCache");
    EXPECT_EQ(cache.path, home.at(chrome + "/Default/Cache"));
    EXPECT_EQ(cache.reportedSize, 2'000);
    EXPECT_EQ(cache.estimatedRecoverableSize, 2'000);
    // A definite false, not an empty value: the provider knows the running applications and Chrome
    // is not among them.
    EXPECT_EQ(cache.isInUse, false);
    EXPECT_EQ(cache.isShared, false);
    EXPECT_EQ(
        cache.removalConsequences,
        "Google Chrome rebuilds this cache; bookmarks, history, passwords, cookies and extensions are not "
        "touched.");
    EXPECT_EQ(cache.supportedManagementAction,
              "Review in Cleanup (rule chrome-browser-caches, brave-browser-caches, edge-browser-caches or "
              "chromium-browser-caches).");
    EXPECT_FALSE(cache.canExecute);
    // No size was given for "Code Cache". An unmeasured folder stays without a value rather than
    // counting as 0 bytes, and is still listed.
    EXPECT_EQ(report.resources[1].reportedSize, std::nullopt);
    EXPECT_EQ(report.resources[1].estimatedRecoverableSize, std::nullopt);

    // The explanation reuses the resource's identifier and its removal text, so a change to that
    // text shows in both places.
    EXPECT_EQ(provider.explain(cache),
              (StorageExplanation{cache.id,
                                  "Generated browser or Electron cache folder inside an application profile.",
                                  cache.removalConsequences, true, false}));
    auto plan = provider.previewRecovery(report.resources);
    ASSERT_TRUE(plan.has_value());
    // Three resources are selected but one has an estimate: 2'000 plus two unknowns gives 2'000.
    // The unknowns neither add to the total nor make it empty.
    EXPECT_EQ(plan->estimatedRecoverableBytes, 2'000);
    EXPECT_EQ(plan->steps,
              (std::vector<std::string>{"Quit the browsers and apps whose caches are selected.",
                                        "Review the named cache folders in Cleanup; profile data is "
                                        "never included."}));
    EXPECT_EQ(plan->notes,
              (std::vector<std::string>{"Apps may run slower on next launch while caches refill."}));
    EXPECT_FALSE(plan->canExecute);
}

TEST(BrowserStorageProvider, RunningApplicationsOnMacOS) {
    FakeHome home;
    home.folder(chrome, {"Default"});
    home.folder(chrome + "/Default", {"Cache"});
    // No profile level here: the cache names are looked up directly in the application's folder,
    // and "User" is passed over.
    home.folder("Library/Application Support/Code", {"Code Cache", "User", "CachedData"});
    home.size(chrome + "/Default/Cache", 2'000);
    home.size("Library/Application Support/Code/Code Cache", 500);
    // macOS applications are matched by bundle identifier. Slack has no folder in this home but
    // must still appear in the running note.
    home.running = {"com.tinyspeck.slackmacgap", "com.google.Chrome"};
    BrowserStorageProvider provider(home.environment(), BrowserStorageProvider::darwinLayout());
    ProviderStorageReport report = provider.inspect().value();
    EXPECT_EQ(titles(report), (std::vector<std::string>{"Google Chrome \u00B7 Default \u00B7 Cache",
                                                        "Visual Studio Code \u00B7 Code Cache",
                                                        "Visual Studio Code \u00B7 CachedData"}));
    const ManagedStorageResource& cache = report.resources[0];
    // Chrome's cache was measured at 2'000, yet while Chrome runs the estimate is empty and the
    // advice changes from reviewing to quitting.
    EXPECT_EQ(cache.isInUse, true);
    EXPECT_EQ(cache.estimatedRecoverableSize, std::nullopt);
    EXPECT_EQ(cache.supportedManagementAction, "Quit Google Chrome before removing its caches.");
    const ManagedStorageResource& code = report.resources[1];
    EXPECT_EQ(code.resourceType, "electronCache");
    // Use is decided per application: Chrome and Slack are running, and Visual Studio Code's
    // caches keep their estimate.
    EXPECT_EQ(code.isInUse, false);
    EXPECT_EQ(code.estimatedRecoverableSize, 500);
    EXPECT_EQ(code.removalConsequences,
              "Visual Studio Code rebuilds this cache; settings, workspaces, extensions "
              "and history are not touched.");
    EXPECT_EQ(code.supportedManagementAction, "Review in Cleanup (rule vscode-caches, cursor-caches, "
                                              "claude-caches, discord-caches or slack-caches).");
    EXPECT_EQ(report.notes.back(), "Running: Google Chrome, Slack. Quit an app before cleaning its caches.")
        << "browsers first, then Electron applications, whether their folders exist or not";
    // Chrome's 2'000 is left out because it is in use, and "CachedData" has no size, which leaves
    // the 500 of "Code Cache".
    EXPECT_EQ(provider.previewRecovery(report.resources)->estimatedRecoverableBytes, 500);
}

TEST(BrowserStorageProvider, ElectronApplicationsAloneAreNoBrowser) {
    FakeHome home;
    home.folder("Library/Application Support/Slack", {"Cache", "storage"});
    BrowserStorageProvider provider(home.environment(), BrowserStorageProvider::darwinLayout());
    // detect and inspect differ on purpose in these expectations: detect asks whether a browser is
    // there, while a report that found an Electron cache is available all the same.
    EXPECT_EQ(provider.detect(), ProviderAvailability::notInstalled());
    ProviderStorageReport report = provider.inspect().value();
    EXPECT_EQ(report.availability, ProviderAvailability::available());
    EXPECT_EQ(titles(report), (std::vector<std::string>{"Slack \u00B7 Cache"}));

    // An empty home is not an error: inspect still succeeds, with no resources and both fixed
    // notes.
    FakeHome empty;
    ProviderStorageReport nothing = inspect(empty, BrowserStorageProvider::darwinLayout());
    EXPECT_EQ(nothing.availability, ProviderAvailability::notInstalled());
    EXPECT_TRUE(nothing.resources.empty());
    EXPECT_EQ(nothing.notes, (std::vector<std::string>{profileNote, darwinElectronNote}));
    // An empty selection gives a total of 0, not an empty value.
    EXPECT_EQ(BrowserStorageProvider(empty.environment()).previewRecovery({})->estimatedRecoverableBytes, 0);
}

TEST(BrowserStorageProvider, ChromeAndFirefoxOnLinux) {
    FakeHome home;
    // On Linux Chrome has two roots, settings in .config and caches in .cache. Both are searched
    // under the same profile name, .config first, which fixes the order of the first three titles.
    home.folder(".config/google-chrome", {"Default", "Local State"});
    home.folder(".config/google-chrome/Default", {"GPUCache", "History", "Cookies"});
    home.folder(".cache/google-chrome", {"Default"});
    home.folder(".cache/google-chrome/Default", {"Cache", "Code Cache"});
    // ".parentlock" is not taken for a profile, and "safebrowsing" inside the real one is not
    // among the listed cache names.
    home.folder(".cache/mozilla/firefox", {"x.default-esr", ".parentlock"});
    home.folder(".cache/mozilla/firefox/x.default-esr",
                {"cache2", "startupCache", "thumbnails", "safebrowsing"});
    home.folder(".config/Code", {"Cache", "User", "logs"});
    home.size(".cache/mozilla/firefox/x.default-esr/cache2", 300);
    // No layout is passed, so the expectations below rely on the default layout being the Linux
    // one.
    BrowserStorageProvider provider(home.environment());
    ProviderStorageReport report = provider.inspect().value();
    EXPECT_EQ(titles(report), (std::vector<std::string>{
                                  "Google Chrome \u00B7 Default \u00B7 GPUCache",
                                  "Google Chrome \u00B7 Default \u00B7 Cache",
                                  "Google Chrome \u00B7 Default \u00B7 Code Cache",
                                  "Firefox \u00B7 x.default-esr \u00B7 cache2",
                                  "Firefox \u00B7 x.default-esr \u00B7 startupCache",
                                  "Firefox \u00B7 x.default-esr \u00B7 thumbnails",
                                  "Visual Studio Code \u00B7 Cache",
                              }));
    EXPECT_EQ(report.resources[0].path, home.at(".config/google-chrome/Default/GPUCache"));
    EXPECT_EQ(report.resources[1].path, home.at(".cache/google-chrome/Default/Cache"));
    // Index 3 is the first Firefox entry, after Chrome's three; the checks below depend on this
    // order.
    const ManagedStorageResource& firefox = report.resources[3];
    EXPECT_EQ(firefox.resourceType, "browserCache");
    EXPECT_EQ(firefox.estimatedRecoverableSize, 300);
    EXPECT_EQ(firefox.removalConsequences,
              "Firefox rebuilds this cache; bookmarks, history, passwords, cookies "
              "and extensions are not touched.");
    // Indices 0 to 5 are browser caches and share one advice text that names the rules of all the
    // browsers; index 6 is the Electron cache with its own text.
    for (std::size_t i = 0; i < 6; ++i)
        EXPECT_EQ(
            report.resources[i].supportedManagementAction,
            "Review in Cleanup (rule chrome-cache, chrome-browser-caches, brave-cache, brave-browser-caches, "
            "edge-cache, edge-browser-caches, chromium-cache, chromium-browser-caches or firefox-cache).");
    EXPECT_EQ(report.resources[6].resourceType, "electronCache");
    // Unlike the macOS text, this one has no claude-caches rule.
    EXPECT_EQ(report.resources[6].supportedManagementAction,
              "Review in Cleanup (rule vscode-caches, cursor-caches, discord-caches or slack-caches).");
    EXPECT_EQ(report.notes, (std::vector<std::string>{profileNote, darwinElectronNote}));

    // Each application runs under its executable's name; Chrome's two folders name it once.
    struct Case {
        std::set<std::string> running;
        // One flag per resource, in the order of the titles above. An empty note means that no
        // running note is expected.
        std::vector<bool> inUse;
        std::string note;
    };
    // "chrome" marks indices 0 to 2, and Slack is named although it has no folder here. In the
    // last case a macOS bundle identifier and the name of Chrome's folder are running, neither of
    // which is the executable's name, so nothing is in use.
    const std::vector<Case> cases{
        {{"chrome", "slack"},
         {true, true, true, false, false, false, false},
         "Running: Google Chrome, Slack. Quit an app before cleaning its caches."},
        {{"firefox-esr", "code"},
         {false, false, false, true, true, true, true},
         "Running: Firefox, Visual Studio Code. Quit an app before cleaning its caches."},
        {{"com.google.Chrome", "google-chrome"}, {false, false, false, false, false, false, false}, ""},
    };
    for (const Case& c : cases) {
        // Set before the environment is made, so every round builds a new provider that sees its
        // own set of running names.
        home.running = c.running;
        ProviderStorageReport running = BrowserStorageProvider(home.environment()).inspect().value();
        ASSERT_EQ(running.resources.size(), c.inUse.size());
        for (std::size_t i = 0; i < c.inUse.size(); ++i) {
            EXPECT_EQ(running.resources[i].isInUse, c.inUse[i]) << running.resources[i].title;
            // The check bites for Firefox's "cache2" in the second case: its size of 300 would
            // otherwise give an estimate. The other folders have no size and no estimate anyway.
            if (c.inUse[i]) {
                EXPECT_EQ(running.resources[i].estimatedRecoverableSize, std::nullopt);
            }
        }
        EXPECT_EQ(running.notes.size(), c.note.empty() ? 2u : 3u);
        if (!c.note.empty()) {
            EXPECT_EQ(running.notes.back(), c.note);
        }
    }
    // Firefox answers to two executable names, plain "firefox" here and "firefox-esr" in the cases
    // above.
    home.running = {"firefox"};
    EXPECT_EQ(BrowserStorageProvider(home.environment()).inspect()->resources[3].supportedManagementAction,
              "Quit Firefox before removing its caches.");
}

TEST(BrowserStorageProvider, FirefoxAloneIsABrowserOnLinux) {
    FakeHome home;
    // The profile is named but holds no caches; the folder is enough for detect. The macOS layout
    // looks elsewhere, so the same home has no browser under it.
    home.folder(".cache/mozilla/firefox", {"p.default"});
    EXPECT_EQ(BrowserStorageProvider(home.environment()).detect(), ProviderAvailability::available());
    EXPECT_EQ(BrowserStorageProvider(home.environment(), BrowserStorageProvider::darwinLayout()).detect(),
              ProviderAvailability::notInstalled());

    // As with Slack on macOS: no browser is detected, but the cache found makes the report
    // available.
    FakeHome electron;
    electron.folder(".config/discord", {"Cache"});
    EXPECT_EQ(BrowserStorageProvider(electron.environment()).detect(), ProviderAvailability::notInstalled());
    EXPECT_EQ(BrowserStorageProvider(electron.environment()).inspect()->availability,
              ProviderAvailability::available());
}

// Firefox with a profile is installed, whether or not it has made a cache yet, with its
// profile in ~/.mozilla or in the XDG settings folder, and its caches in the XDG cache
// folder, wherever those are set.
TEST(BrowserStorageProvider, FirefoxWithAProfileIsInstalledWhereverItsFoldersAre) {
    struct Case {
        const char* label;
        // Paths beginning with "/" stand outside the home folder; the others are relative to it.
        std::vector<std::string> folders;
        // An empty value stands for the default, ~/.config here and ~/.cache below. A set value
        // replaces the default instead of adding to it, as the case with /srv/conf and a profile
        // in ~/.config shows.
        std::optional<RawPath> configFolder;
        std::optional<RawPath> cacheFolder;
        ProviderAvailability availability;
        std::vector<std::string> resources;
    };
    const ProviderAvailability installed = ProviderAvailability::available();
    const std::vector<Case> cases{
        {"nothing of it", {}, std::nullopt, std::nullopt, ProviderAvailability::notInstalled(), {}},
        {"a profile in ~/.mozilla", {".mozilla/firefox"}, std::nullopt, std::nullopt, installed, {}},
        {"a profile in ~/.config", {".config/mozilla/firefox"}, std::nullopt, std::nullopt, installed, {}},
        {"a profile in XDG_CONFIG_HOME",
         {"/srv/conf/mozilla/firefox"},
         RawPath("/srv/conf"),
         std::nullopt,
         installed,
         {}},
        {"~/.config is not the settings folder then",
         {".config/mozilla/firefox"},
         RawPath("/srv/conf"),
         std::nullopt,
         ProviderAvailability::notInstalled(),
         {}},
        {"caches in XDG_CACHE_HOME",
         {"/srv/conf/mozilla/firefox", "/srv/cache/mozilla/firefox"},
         RawPath("/srv/conf"),
         RawPath("/srv/cache"),
         installed,
         {"Firefox \u00B7 p.default-esr \u00B7 cache2"}},
    };
    for (const Case& c : cases) {
        // The checks below print no label of their own, so the trace tells which case failed.
        SCOPED_TRACE(c.label);
        FakeHome home;
        // Only the cache root lists a profile; the settings folders are left empty, since their
        // existence alone must count as installed.
        for (const std::string& folder : c.folders)
            home.folder(folder, folder.ends_with("/srv/cache/mozilla/firefox")
                                    ? std::vector<std::string>{"p.default-esr"}
                                    : std::vector<std::string>{});
        if (c.cacheFolder) {
            // "places.sqlite" sits beside the cache and must not appear in the resources.
            home.folder("/srv/cache/mozilla/firefox/p.default-esr", {"cache2", "places.sqlite"});
        }
        // The two folders are changed on the environment before the provider is built from it. The
        // layout is passed explicitly, so this test does not depend on the platform's default.
        ProviderEnvironment environment = home.environment();
        environment.configFolder = c.configFolder;
        environment.cacheFolder = c.cacheFolder;
        BrowserStorageProvider provider(environment, BrowserStorageProvider::linuxLayout());
        EXPECT_EQ(provider.detect(), c.availability);
        auto report = provider.inspect();
        ASSERT_TRUE(report.has_value());
        // Unlike the Electron cases, detect and the report must agree here, even when the profile
        // has no caches and the resource list is empty.
        EXPECT_EQ(report->availability, c.availability);
        EXPECT_EQ(titles(*report), c.resources);
    }
}

} // namespace brevanto
