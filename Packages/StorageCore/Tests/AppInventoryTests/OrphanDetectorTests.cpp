/*
 * Runs leftover detection against temporary folder trees and checks which paths come back, and
 * with what kind, confidence, reasons and caveats. Most tests create folders through FakeHome,
 * fill a Detection with applications, receipts, jobs, rules and a registry, and call its run,
 * which resolves ownership first and then hands that graph to the detector. The candidates are
 * then indexed by path, so a size check on the map also catches a find nobody expected. That map
 * holds pointers into the candidate vector, which is why the tests keep the vector in a local of
 * its own. A few tests call the detector's static helpers or the registry directly.
 */
#include "AppInventory/OrphanDetector.h"
#include "AppInventoryTests/InventoryFixtures.h"
#include "StorageDomain/Sentence.h"

#include <gtest/gtest.h>
#include <map>
#include <sys/stat.h>

using namespace brevanto;
using test::FakeHome;
using Kind = AssociatedItemKind;
using Confidence = OrphanCandidate::Confidence;

namespace {

// A registry that knows fixed paths under fixed identifiers, and counts the questions.
class FixedRegistry final : public BundleRegistry {
public:
    // The lookup is by exact spelling, so an identifier has to be entered the way the detector
    // asks for it, capitals included.
    std::map<std::string, std::vector<RawPath>> known;
    // Mutable because applicationPaths is const in the interface but still has to count.
    mutable std::map<std::string, int> asked;

    // Counts before it looks, so a question about an unknown identifier is counted too. An unknown
    // identifier gives an empty list, which stands for "not installed".
    std::vector<RawPath> applicationPaths(std::string_view id) const override {
        ++asked[std::string(id)];
        auto found = known.find(std::string(id));
        return found == known.end() ? std::vector<RawPath>{} : found->second;
    }
};

// The result points into the argument, so the vector has to outlive the map and must not be
// changed meanwhile. Two candidates with the same path would collapse into the later one, so the
// map's size counts distinct paths.
std::map<std::string, const OrphanCandidate*> byPath(const std::vector<OrphanCandidate>& candidates) {
    std::map<std::string, const OrphanCandidate*> out;
    // The loop variable has to be a reference: the address of a copy would dangle after its round.
    for (const OrphanCandidate& c : candidates)
        out[c.path.bytes()] = &c;
    return out;
}

// The inputs of one detection, empty by default, so that a test sets just the ones it is about. A
// null registry means there is nobody to ask about applications missing from the list.
struct Detection {
    std::vector<InstalledApplication> applications{};
    std::vector<PackageReceipt> receipts{};
    std::vector<LaunchdJob> jobs{};
    std::vector<AppOwnershipRule> rules{};
    std::shared_ptr<const BundleRegistry> registry{};
    ProcessSnapshot processes{};
    std::vector<RawPath> programFolders{};

    // Rules, receipts and jobs go both into the ownership graph and into the detector, so the two
    // judge the same facts. Passing different lists would let the detector report something the
    // graph had already given to an application.
    std::vector<OrphanCandidate> run(const LibraryLocations& locations) const {
        const OwnershipGraph graph =
            OwnershipResolver(locations, rules, receipts, jobs).resolve(applications);
        OrphanDetector detector(locations, rules, registry);
        // These two are fields and not constructor arguments, so they have to be set before detect
        // for running programs and program folders to count.
        detector.processes = processes;
        detector.programFolders = programFolders;
        return detector.detect(applications, graph, receipts, jobs);
    }
};

// The first caveat in the lists that the tests below compare in full.
const std::string elsewhere =
    "It may belong to an app on a disconnected drive or in another user's home folder.";

} // namespace

// Eight entries are created in the home and four are expected back. The two org.gone.App folders
// support each other, org.gone is reported from the sandboxes, and org.gone.Other stands alone in
// the settings.
TEST(OrphanDetector, LeftoversInTheXdgFoldersAndTheSandboxes) {
    FakeHome h;
    const RawPath sandbox = h.folder(".var/app/org.gone.App");
    const RawPath cache = h.folder(".cache/org.gone.App");
    // A two-part name in the caches is not among the expected finds, while the same org.gone under
    // .var/app is.
    h.folder(".cache/org.gone");
    const RawPath twoParts = h.folder(".var/app/org.gone");
    h.file(".config/monitors.xml");         // a settings file, no identifier
    h.folder(".config/org.gone.Other");     // alone in the settings: medium
    h.folder(".var/app/org.flat.App");      // an installed Flatpak's sandbox
    h.folder(".var/app/org.elsewhere.App"); // a Flatpak installed without an entry
    // No application in the list has this identifier, so the registry, which looks into the
    // installation folder, is what keeps the sandbox org.elsewhere.App out of the result.
    const RawPath installation(h.tree.makeDirectory("flatpak/app/org.elsewhere.App"));
    h.tree.makeDirectory("flatpak/app/org.flat.App");
    const auto flatpak = test::desktopApp(h.path("flatpak/app/org.flat.App"), "org.flat.App.desktop",
                                          "org.flat.App", test::Manager::flatpakUser, "org.flat.App");
    Detection d;
    d.applications = {flatpak};
    // knowing takes the applications as they are at this moment, so the list has to be filled
    // first.
    d.registry = DesktopEntryRegistry({h.path("flatpak")}).knowing(d.applications);
    const std::vector<OrphanCandidate> candidates = d.run(h.xdg());
    const auto found = byPath(candidates);

    // Left out are .cache/org.gone, monitors.xml and the sandboxes of org.flat.App and
    // org.elsewhere.App.
    ASSERT_EQ(found.size(), 4u);
    const OrphanCandidate* s = found.at(sandbox.bytes());
    EXPECT_EQ(s->kind, Kind::container);
    EXPECT_EQ(s->confidence, Confidence::high);
    EXPECT_EQ(s->bundleIdentifier, "org.gone.App");
    // The count of 2 comes from .var/app/org.gone.App and .cache/org.gone.App, one container and
    // one cache. org.gone and org.gone.Other are other identifiers and do not add to it.
    EXPECT_EQ(s->reasons,
              (std::vector<std::string>{"Named by the identifier " + Sentence::value("org.gone.App") +
                                            ", which no installed app or desktop entry has.",
                                        "No desktop entry or Flatpak installation has this identifier.",
                                        "The same identifier names 2 kinds of app data here."}));
    // The second caveat follows the kind: a sandbox may hold the user's own data, while the cache
    // below is said to be recreated.
    EXPECT_EQ(s->caveats,
              (std::vector<std::string>{elsewhere,
                                        "It may contain documents, settings or sign-ins you want to keep."}));
    const OrphanCandidate* c = found.at(cache.bytes());
    EXPECT_EQ(c->kind, Kind::caches);
    EXPECT_EQ(c->confidence, Confidence::high);
    EXPECT_EQ(c->caveats,
              (std::vector<std::string>{elsewhere, "The app recreates it if it is installed again."}));
    EXPECT_EQ(found.at(twoParts.bytes())->confidence, Confidence::high);
    const OrphanCandidate* other =
        found.at(h.home().appending(".config").appending("org.gone.Other").bytes());
    EXPECT_EQ(other->kind, Kind::preferences);
    EXPECT_EQ(other->confidence, Confidence::medium);
    EXPECT_EQ(
        other->reasons.back(),
        "Command-line tools and frameworks also create this kind of item; no app-only data has this name.");
    (void)installation;
}

// The first part needs 2 to 10 lower-case letters: "ab" and the ten letters of "abcdefghij" pass,
// one letter, eleven letters, a capital or a digit fail. At least one more part has to follow,
// none may be empty or hold a space, but later parts may have capitals, hyphens and underscores.
TEST(OrphanDetector, WhichNamesAreIdentifiers) {
    const struct {
        const char* name;
        bool identifier;
    } cases[] = {
        {"ab.x", true},       {"abcdefghij.x", true},  {"a.x.y", false}, {"abcdefghijk.x", false},
        {"Com.x.y", false},   {"c0m.x.y", false},      {"com", false},   {"com..x", false},
        {"com.x y.z", false}, {"com.x-y_z.App", true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(OrphanDetector::reverseDNSIdentifier(c.name).has_value(), c.identifier) << c.name;
    // The prefix is the first two parts in lower case, so that vendors compare without regard to
    // case. A name has to have a part beyond those two, which is why com.vendor alone gives
    // nothing.
    EXPECT_EQ(OrphanDetector::vendorPrefix("Com.Vendor.App"), "com.vendor");
    EXPECT_EQ(OrphanDetector::vendorPrefix("com.vendor"), std::nullopt);
    // Empty parts are dropped before counting: "com..vendor.App" leaves com, vendor and App, which
    // is enough for a prefix. reverseDNSIdentifier is stricter and refuses "com..x".
    EXPECT_EQ(OrphanDetector::vendorPrefix("com..vendor.App"), "com.vendor");
}

// Many folders go through a single detection, and each row that is not reported is held back by a
// different source: an installed or nested identifier, a receipt, a job, a known prefix or the
// form of the name. The rows expected back show that the filters do not swallow everything.
TEST(OrphanDetector, WhatIsInstalledOrEmbeddedIsNoLeftover) {
    FakeHome h;
    const struct {
        const char* folder;
        bool reported;
    } cases[] = {
        {"Library/Application Support/com.x.Nested", false}, // a nested bundle's identifier
        {"Library/Caches/com.x.installed.extra", false},     // extends an installed one
        {"Library/Logs/COM.X", false},                       // an installed one extends it (case ignored)
        {"Library/Caches/com.pkg.tool", false},              // a receipt's identifier
        {"Library/Caches/com.apple.Safari.x", false},
        {"Library/Caches/group.com.x.y", false},
        {"Library/Caches/com.google.firebase.x", false},
        {"Library/Containers/com.Google.FIREBASE.y", false}, // prefixes ignore case
        {"Library/Containers/org.sparkle-project.Sparkle", false},
        {"Library/Caches/com.running.agent", false},          // a job whose program exists
        {"Library/Application Support/com.x.plist.d", false}, // names with ".plist" anywhere
        {"Library/Containers/com.other", true},
        {"Library/Caches/com.vendor.Gone", true},
    };
    for (const auto& c : cases)
        h.folder(c.folder);
    // The identifier is the file name without its ending, com.other.Prefs, although a folder with
    // ".plist" inside its name is passed over above.
    const RawPath prefs = h.file("Library/Preferences/com.other.Prefs.plist");
    auto app = test::bundleApp(RawPath(h.tree.makeDirectory("Applications/X.app")), "com.x.installed");
    // The nested bundle's path is not created on disk; its identifier alone is enough to keep
    // com.x.Nested from being reported.
    app.nestedBundles = {{app.path.appending("n"), "com.x.Nested", NestedBundle::Role::xpcService}};
    // Shares the vendor prefix com.vendor with the folder com.vendor.Gone. That does not hide the
    // folder, but it lowers its confidence to medium.
    auto vendorApp = test::bundleApp(RawPath(h.tree.makeDirectory("Applications/V.app")), "com.vendor.Other");
    // The program has to exist: a job vouches for its label com.running.agent because what it runs
    // is still there.
    const RawPath program = h.file("bin/agent");
    Detection d;
    d.applications = {app, vendorApp};
    d.receipts = {{"com.pkg.tool", std::nullopt, std::nullopt, {}}};
    d.jobs = {{h.path("none.plist"), LaunchdJob::Domain::userAgent, "com.running.agent", program, {}}};
    const std::vector<OrphanCandidate> candidates = d.run(h.library());
    const auto found = byPath(candidates);
    for (const auto& c : cases)
        EXPECT_EQ(found.contains(h.home().bytes() + "/" + c.folder), c.reported) << c.folder;
    ASSERT_TRUE(found.contains(prefs.bytes()));
    EXPECT_EQ(found.at(prefs.bytes())->bundleIdentifier, "com.other.Prefs"); // the path keeps ".plist"
    const OrphanCandidate* sameVendor = found.at(h.home().bytes() + "/Library/Caches/com.vendor.Gone");
    EXPECT_EQ(sameVendor->confidence, Confidence::medium);
    EXPECT_EQ(sameVendor->reasons.back(), "Another app from the same vendor is installed and might use it.");
    // The two rows marked as reported plus the preferences file.
    EXPECT_EQ(found.size(), 3u);
}

// Three rules: the application of the first is gone, that of the second is known to the registry
// alone, and that of the third is in the list under another letter case. Just the first may turn
// its items into leftovers.
TEST(OrphanDetector, RuleItemsOfAGoneApplication) {
    FakeHome h;
    const RawPath kept = h.folder(".config/gone-app");
    h.folder(".config/gone-shared");
    const RawPath first = h.folder(".var/app/com.Gone.App");
    const RawPath elsewhereItem = h.folder(".config/known-app");
    using Item = AppOwnershipRule::Item;
    using Root = AppOwnershipRule::Root;
    AppOwnershipRule gone;
    gone.id = "gone";
    gone.version = 3;
    gone.name = "Gone";
    gone.bundleIdentifiers = {"com.Gone.App"};
    // The last value tells whether the item is shared. gone-shared exists but is marked true and
    // is not reported, since other programs may use it; gone-missing is marked false but is not on
    // disk. That leaves gone-app and the sandbox.
    gone.items = {Item{Root::userPreferences, {"gone-app"}, Kind::applicationSupport, std::nullopt},
                  Item{Root::userPreferences, {"gone-shared"}, Kind::applicationSupport, true},
                  Item{Root::userPreferences, {"gone-missing"}, Kind::applicationSupport, false},
                  Item{Root::userContainers, {"com.Gone.App"}, Kind::container, std::nullopt}};
    AppOwnershipRule known = gone;
    known.id = "known";
    known.bundleIdentifiers = {"com.known.App"};
    known.items = {Item{Root::userPreferences, {"known-app"}, Kind::applicationSupport, std::nullopt}};
    // A copy of known, so both rules claim .config/known-app, and the folder stays out only if
    // neither application counts as gone. COM.INSTALLED.app has to match com.installed.App without
    // regard to case.
    AppOwnershipRule installed = known;
    installed.id = "installed";
    installed.bundleIdentifiers = {"COM.INSTALLED.app"};
    auto registry = std::make_shared<FixedRegistry>();
    // This application is not in d.applications, so the registry's answer is the only sign that it
    // is installed.
    registry->known["com.known.App"] = {RawPath(h.tree.makeDirectory("elsewhere/Known"))};
    Detection d;
    d.rules = {gone, known, installed};
    d.registry = registry;
    d.applications = {test::bundleApp(h.path("apps/Installed"), "com.installed.App")};
    const std::vector<OrphanCandidate> candidates = d.run(h.xdg());
    const auto found = byPath(candidates);

    ASSERT_EQ(found.size(), 2u);
    const OrphanCandidate* item = found.at(kept.bytes());
    EXPECT_EQ(item->confidence, Confidence::high);
    EXPECT_EQ(item->bundleIdentifier, "com.Gone.App");
    EXPECT_EQ(item->reasons,
              (std::vector<std::string>{"Rule gone v3 says this belongs to Gone, which is not installed.",
                                        "No desktop entry or Flatpak installation has Gone."}));
    // The Library pass found the sandbox first and keeps its own candidate.
    EXPECT_EQ(found.at(first.bytes())->reasons.front(), "Named by the identifier " +
                                                            Sentence::value("com.Gone.App") +
                                                            ", which no installed app or desktop entry has.");
    EXPECT_FALSE(found.contains(elsewhereItem.bytes()));
    // The sandbox's name and the rule both lead to com.Gone.App, so the answer to the first
    // question has to be kept and used again.
    EXPECT_EQ(registry->asked["com.Gone.App"], 1) << "one question per identifier";
}

// One rule and one profile folder are judged under seven situations. A linked or unpacked program,
// a desktop entry or a package shows that the application is still present and clears the folder;
// a running program merely lowers the confidence to medium.
TEST(OrphanDetector, ARulesApplicationInstalledOrRunningInAnyForm) {
    FakeHome h;
    const RawPath profile = h.folder(".mozilla/firefox");
    using Item = AppOwnershipRule::Item;
    using Root = AppOwnershipRule::Root;
    AppOwnershipRule firefox;
    firefox.id = "firefox";
    firefox.version = 2;
    firefox.name = "Firefox";
    firefox.bundleIdentifiers = {"org.mozilla.firefox"};
    firefox.names = {"firefox", "firefox-esr"};
    firefox.items = {Item{Root::userHome, {".mozilla", "firefox"}, Kind::applicationSupport, std::nullopt}};
    // The entry has no identifier, so it can meet the rule only through its file name, which
    // matches firefox-esr in the rule's names.
    auto entryOnly = test::desktopApp(RawPath("/usr/share/applications/firefox-esr.desktop"),
                                      "firefox-esr.desktop", std::nullopt);
    // Firefox unpacked from its tarball, linked from a program folder, without an entry.
    h.tree.writeFile("opt/firefox/firefox", "ELF");
    h.tree.writeFile("opt/firefox/libxul.so", "ELF");
    h.tree.makeDirectory("opt/other/bin");
    h.tree.makeDirectory("usr-local-bin");
    // The link leads to a file that exists, which makes the program present although no entry or
    // package mentions it.
    h.tree.makeSymlink("usr-local-bin/firefox", h.tree.path("opt/firefox/firefox"));
    h.tree.makeSymlink("usr-local-bin/dangling", h.tree.path("opt/none/firefox-esr"));
    // Three fixed folders come first, then each folder in opt followed by its bin, in name order.
    // Whether bin exists is not checked: opt/firefox/bin is in the list although the tree has
    // none.
    std::vector<RawPath> unpacked = OrphanDetector::programFoldersOf(h.home(), h.path("opt"));
    EXPECT_EQ(unpacked, (std::vector<RawPath>{RawPath("/usr/local/bin"), h.home().appending(".local/bin"),
                                              h.home().appending("bin"), h.path("opt/firefox"),
                                              h.path("opt/firefox/bin"), h.path("opt/other"),
                                              h.path("opt/other/bin")}));
    const std::vector<RawPath> linked{h.path("usr-local-bin")};
    // The folder without Firefox comes first, so the search has to go on past a folder that has no
    // match.
    const std::vector<RawPath> inOpt{h.path("opt/other"), h.path("opt/firefox")};
    const std::vector<RawPath> dangling{h.path("usr-local-bin/dangling")};
    // An empty reported means the profile must not be found. programFolders comes last with a
    // default, so rows that do not need it can leave it out. In the package row the architecture
    // has to be cut off: "firefox-esr:amd64" matches the rule as firefox-esr.
    const struct {
        const char* why;
        std::vector<InstalledApplication> applications;
        std::vector<PackageReceipt> receipts;
        std::vector<RunningProcess> running;
        std::optional<Confidence> reported; // none: not a leftover
        std::vector<RawPath> programFolders = {};
    } cases[] = {
        {"gone in every form", {}, {}, {}, Confidence::high},
        {"its program is linked from a program folder", {}, {}, {}, std::nullopt, linked},
        {"its program is unpacked in /opt", {}, {}, {}, std::nullopt, inOpt},
        {"a folder holds only a link to nothing", {}, {}, {}, Confidence::high, dangling},
        {"a desktop entry names it", {entryOnly}, {}, {}, std::nullopt},
        {"a package of that name is installed",
         {},
         {{"firefox-esr:amd64", std::nullopt, std::nullopt, {}}},
         {},
         std::nullopt},
        {"a program of that name runs", {}, {}, {{41, RawPath("/opt/firefox/firefox")}}, Confidence::medium},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        Detection d;
        d.rules = {firefox};
        d.applications = c.applications;
        d.receipts = c.receipts;
        d.processes.all = c.running;
        d.programFolders = c.programFolders;
        const std::vector<OrphanCandidate> candidates = d.run(h.xdg());
        const auto found = byPath(candidates);
        // A failure ends the whole test, not just this round, and so protects the at() calls
        // below, which throw for a missing path.
        ASSERT_EQ(found.contains(profile.bytes()), c.reported.has_value());
        if (c.reported) {
            EXPECT_EQ(found.at(profile.bytes())->confidence, *c.reported);
            if (!c.running.empty()) {
                EXPECT_EQ(found.at(profile.bytes())->reasons.back(),
                          "A program named firefox is running now.");
            }
        }
    }
}

// The application is neither in the list nor known to a registry, so its sandbox is a leftover by
// name. The process path is the one sign of life, and it holds the confidence at medium.
TEST(OrphanDetector, DataOfARunningFlatpakIsNeverHigh) {
    FakeHome h;
    const RawPath sandbox = h.folder(".var/app/org.runs.App");
    Detection d;
    d.processes.all = {{9, RawPath("/var/lib/flatpak/app/org.runs.App/x86_64/stable/abc/files/bin/runs")}};
    const std::vector<OrphanCandidate> candidates = d.run(h.xdg());
    const auto found = byPath(candidates);
    ASSERT_TRUE(found.contains(sandbox.bytes()));
    EXPECT_EQ(found.at(sandbox.bytes())->confidence, Confidence::medium);
    EXPECT_EQ(found.at(sandbox.bytes())->reasons.back(), "A program with this identifier is running now.");
    // One process gives two names in lower case: the identifier that follows flatpak/app in its
    // path, and its file name runs.
    EXPECT_EQ(OrphanDetector::runningNames(d.processes),
              (std::set<std::string, std::less<>>{"org.runs.app", "runs"}));
}

// Six jobs point at programs that do not exist, and three are reported. The other three are held
// back by the com.apple name, by a receipt that lists the unit itself, and by a receipt that lists
// a folder around it.
TEST(OrphanDetector, JobsWhoseProgramIsGone) {
    FakeHome h;
    const RawPath autostart = h.file(
        ".config/autostart/org.gone.Tray.desktop",
        "[Desktop Entry]\nType=Application\nName=Tray\nExec=" + h.path("gone/tray").bytes() + " --quiet\n");
    // No program folders are passed, because Exec holds an absolute path and needs no search.
    const auto jobs = LaunchdJob::read({{h.home().appending(".config").appending("autostart"),
                                         LaunchdJob::Domain::userAgent, LaunchdJob::Format::autostartEntry}},
                                       {});
    ASSERT_EQ(jobs.size(), 1u);
    // These job files are not written to disk; the detector judges the job records it is handed.
    const RawPath daemon = h.path("etc/systemd/system/gone.service");
    const RawPath agent = h.path("etc/xdg/autostart/has space.desktop");
    const RawPath apple = h.path("etc/xdg/autostart/com.apple.x.desktop");
    Detection d;
    d.jobs = jobs;
    d.jobs.push_back({daemon, LaunchdJob::Domain::systemDaemon, "gone", h.path("gone/daemon"), {}});
    d.jobs.push_back({agent, LaunchdJob::Domain::systemAgent, "has space", h.path("gone/agent"), {}});
    d.jobs.push_back({apple, LaunchdJob::Domain::systemAgent, "com.apple.x", h.path("gone/x"), {}});
    // A unit an installed package ships, under either spelling of the merged /usr, whose
    // program is optional: the package's, not a leftover.
    d.jobs.push_back({RawPath("/usr/lib/systemd/system/optional.service"),
                      LaunchdJob::Domain::systemDaemon,
                      "optional",
                      h.path("gone/optional"),
                      {}});
    // The receipt does not name this unit, only the folder opt/pkg above it, so lying inside a
    // listed folder has to count too.
    d.jobs.push_back(
        {h.path("opt/pkg/units/x.service"), LaunchdJob::Domain::systemDaemon, "x", h.path("gone/x2"), {}});
    d.receipts = {{"systemd",
                   std::nullopt,
                   std::nullopt,
                   {RawPath("/lib/systemd/system/optional.service"), h.path("opt/pkg")}}};
    const std::vector<OrphanCandidate> candidates = d.run(h.xdg());
    const auto found = byPath(candidates);

    ASSERT_EQ(found.size(), 3u);
    const OrphanCandidate* tray = found.at(autostart.bytes());
    EXPECT_EQ(tray->kind, Kind::launchAgent);
    EXPECT_EQ(tray->bundleIdentifier, "org.gone.Tray");
    EXPECT_EQ(tray->reasons, std::vector<std::string>{"The job runs " + Sentence::value(h.path("gone/tray")) +
                                                      ", which no longer exists."});
    EXPECT_EQ(tray->caveats,
              (std::vector<std::string>{elsewhere, "It starts again at every login until it is removed."}));
    EXPECT_EQ(found.at(daemon.bytes())->kind, Kind::launchDaemon);
    // The general caveat and the login one, as for the tray job, plus one for a system-wide place.
    // The system agent below also gets three, though its kind is the same as the tray's.
    EXPECT_EQ(found.at(daemon.bytes())->caveats.size(), 3u);
    EXPECT_EQ(found.at(daemon.bytes())->caveats.back(),
              "It is system-wide; removing it needs administrator rights.");
    EXPECT_EQ(found.at(agent.bytes())->kind, Kind::launchAgent);
    // "has space" is no identifier, and the candidate says "unknown" instead of carrying the job's
    // label.
    EXPECT_EQ(found.at(agent.bytes())->bundleIdentifier, "unknown");
    EXPECT_EQ(found.at(agent.bytes())->caveats.size(), 3u);
}

// Jobs that start a Flatpak are judged by whether that Flatpak is installed, and jobs with a bare
// program name by whether a program folder holds it. Six jobs are read and four are leftovers;
// org.kept.App and present-app remain.
TEST(OrphanDetector, JobsOfRemovedFlatpaksAndOfBareNames) {
    FakeHome h;
    // The bare names flatpak and present-app are looked up in this bin folder, so the outcome does
    // not depend on what the machine has installed. Both files are made executable, as a program
    // found on a search path has to be.
    h.tree.writeFile("bin/flatpak", "#!/bin/sh\n");
    ::chmod(h.tree.path("bin/flatpak").c_str(), 0755);
    h.tree.writeFile("bin/present-app", "#!/bin/sh\n");
    ::chmod(h.tree.path("bin/present-app").c_str(), 0755);
    h.tree.makeDirectory("flatpak/app/org.kept.App");
    // This path is not created, so the job that uses it lacks both its Flatpak and the flatpak
    // program.
    const std::string noFlatpak = h.tree.path("nowhere/flatpak");
    const RawPath removed =
        h.file(".config/autostart/org.removed.App.desktop",
               "[Desktop Entry]\nType=Application\nName=R\nExec=flatpak run org.removed.App\n");
    const RawPath kept = h.file(".config/autostart/org.kept.App.desktop",
                                "[Desktop Entry]\nType=Application\nName=K\nExec=flatpak run org.kept.App\n");
    const RawPath withoutFlatpak =
        h.file(".config/autostart/org.other.App.desktop",
               "[Desktop Entry]\nType=Application\nName=O\nExec=" + noFlatpak + " run org.other.App\n");
    const RawPath unit = h.file(".local/share/systemd/user/org.unit.App.service",
                                "[Service]\nExecStart=" + h.tree.path("bin/flatpak") + " run org.unit.App\n");
    const RawPath bare = h.file(".config/autostart/gone.desktop",
                                "[Desktop Entry]\nType=Application\nName=G\nExec=gone-app\n");
    h.file(".config/autostart/present.desktop",
           "[Desktop Entry]\nType=Application\nName=P\nExec=present-app --tray\n");
    const LibraryLocations locations = h.xdg();
    const std::vector<RawPath> programFolders{h.path("bin")};
    // Program names are looked up while the jobs are read, so the folders go in at this point and
    // not through d.programFolders.
    const auto jobs = LaunchdJob::read({{locations.xdg->configHome.appending("autostart"),
                                         LaunchdJob::Domain::userAgent, LaunchdJob::Format::autostartEntry},
                                        {locations.xdg->dataHome.appending("systemd").appending("user"),
                                         LaunchdJob::Domain::userAgent, LaunchdJob::Format::systemdUnit}},
                                       programFolders);
    ASSERT_EQ(jobs.size(), 6u);
    Detection d;
    d.jobs = jobs;
    d.registry = std::make_shared<DesktopEntryRegistry>(std::vector<RawPath>{h.path("flatpak")});
    const std::vector<OrphanCandidate> candidates = d.run(locations);
    const auto found = byPath(candidates);

    ASSERT_EQ(found.size(), 4u);
    EXPECT_FALSE(found.contains(kept.bytes())) << "its Flatpak is installed";
    EXPECT_EQ(found.at(removed.bytes())->reasons,
              std::vector<std::string>{"The job starts the Flatpak " + Sentence::value("org.removed.App") +
                                       ", which is not installed."});
    EXPECT_EQ(found.at(removed.bytes())->bundleIdentifier, "org.removed.App");
    EXPECT_EQ(found.at(removed.bytes())->confidence, Confidence::high);
    // Without flatpak the reason is still the Flatpak, not flatpak's program.
    EXPECT_EQ(found.at(withoutFlatpak.bytes())->reasons,
              std::vector<std::string>{"The job starts the Flatpak " + Sentence::value("org.other.App") +
                                       ", which is not installed."});
    EXPECT_EQ(found.at(unit.bytes())->reasons,
              std::vector<std::string>{"The job starts the Flatpak " + Sentence::value("org.unit.App") +
                                       ", which is not installed."});
    EXPECT_EQ(found.at(bare.bytes())->reasons,
              std::vector<std::string>{"The job runs " + Sentence::value("gone-app") +
                                       ", which no folder of the program search path (PATH) holds."});
    // The file name gone has a single part, so it gives no identifier.
    EXPECT_EQ(found.at(bare.bytes())->bundleIdentifier, "unknown");

    // Without a registry nothing tells which Flatpaks are installed: their jobs are kept.
    d.registry = nullptr;
    // What remains is the bare gone-app and the job whose flatpak program is itself missing; those
    // two need no registry to be judged.
    EXPECT_EQ(byPath(d.run(locations)).size(), 2u);
}

// The registry answers from two sources: the applications given to knowing, and the folders under
// app in a Flatpak installation.
TEST(OrphanDetector, TheDesktopEntryRegistry) {
    FakeHome h;
    const RawPath installation(h.tree.makeDirectory("flatpak"));
    h.tree.makeDirectory("flatpak/app/org.flat.App");
    // The link leads to an existing folder, yet org.link.App is expected to give no path: a link
    // does not count as an installation.
    h.tree.makeSymlink("flatpak/app/org.link.App", h.tree.path("flatpak/app/org.flat.App"));
    auto app = test::desktopApp(RawPath("/usr/bin/tool"), "org.tool.Tool.desktop", "org.tool.Tool");
    // A nested entry's identifier is answered with the application's own path, /usr/bin/tool, not
    // with the path of the entry.
    app.nestedBundles = {{RawPath("/usr/share/applications/org.tool.Viewer.desktop"), "org.tool.Viewer",
                          NestedBundle::Role::helperApplication}};
    const DesktopEntryRegistry empty({installation});
    const auto registry = empty.knowing({app});
    const struct {
        const char* id;
        std::vector<RawPath> paths;
    } cases[] = {
        {"org.tool.Tool", {RawPath("/usr/bin/tool")}},
        {"org.tool.Viewer", {RawPath("/usr/bin/tool")}},
        {"org.flat.App", {installation.appending("app").appending("org.flat.App")}},
        {"org.link.App", {}},
        {"../flatpak", {}},
        {"org.none.App", {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(registry->applicationPaths(c.id), c.paths) << c.id;
    // knowing returns a new registry and leaves the one it was called on as it was.
    EXPECT_TRUE(empty.applicationPaths("org.tool.Tool").empty());
}
