/*
 * Checks which files and folders are attributed to an application, on what evidence, and whether
 * that makes them exclusive, shared or uncertain. A typical test creates paths in a temporary
 * tree, builds an OwnershipResolver from locations, rules, receipts and jobs, and calls resolve
 * with the applications. The resulting graph keeps footprints, receipt links and matched rules by
 * application path, next to one set of claimed paths. The helpers itemAt and details pick single
 * items and their evidence out of that graph. Some tests need no graph and call the resolver's
 * static functions or the JSON coding directly.
 */
#include "AppInventory/OwnershipResolver.h"
#include "AppInventoryTests/InventoryFixtures.h"
#include "StorageDomain/Sentence.h"

#include <gtest/gtest.h>

using namespace brevanto;
using test::FakeHome;
using Kind = AssociatedItemKind;
using Share = FootprintItem::Share;

namespace {

// Returns null both when the application has no footprint and when its footprint lacks the path.
// Otherwise the pointer leads into the graph, which has to stay alive while the item is read.
const FootprintItem* itemAt(const OwnershipGraph& graph, const RawPath& app, const RawPath& path) {
    auto footprint = graph.footprints.find(app);
    if (footprint == graph.footprints.end())
        return nullptr;
    for (const FootprintItem& item : footprint->second.items)
        if (item.path == path)
            return &item;
    return nullptr;
}

/// The evidence as read: without the marks around the values it names.
std::vector<std::string> details(const FootprintItem& item) {
    // The order of the evidence is kept, so the comparisons below also check which claim came
    // first.
    std::vector<std::string> out;
    for (const OwnershipEvidence& e : item.evidence)
        out.push_back(Sentence::plain(e.detail));
    return out;
}

// Version and name are fixed, which is why evidence from these rules reads "v2". Without teams the
// rule is not pinned to a signer, and its evidence says so.
AppOwnershipRule ruleOf(std::string id, std::string identifier, std::vector<AppOwnershipRule::Item> items,
                        std::vector<std::string> teams = {}) {
    AppOwnershipRule rule;
    rule.id = std::move(id);
    rule.version = 2;
    rule.name = "Example";
    rule.bundleIdentifiers = {std::move(identifier)};
    rule.teamIdentifiers = std::move(teams);
    rule.items = std::move(items);
    return rule;
}

} // namespace

// The identifier org.gimp.GIMP leads to three places in the home, and with the installed folder
// that makes four items. No rule, receipt or job is involved.
TEST(OwnershipResolver, AFlatpakClaimsItsSandboxFolderAndItsCache) {
    FakeHome h;
    const RawPath bundle(h.tree.makeDirectory("flatpak/app/org.gimp.GIMP"));
    const RawPath sandbox = h.folder(".var/app/org.gimp.GIMP");
    // Lies inside the sandbox, yet it is an item of its own, so the cache can be told apart from
    // the data around it.
    const RawPath cache = h.folder(".var/app/org.gimp.GIMP/cache");
    const RawPath config = h.folder(".config/org.gimp.GIMP");
    const auto app = test::desktopApp(bundle, "org.gimp.GIMP.desktop", "org.gimp.GIMP",
                                      test::Manager::flatpakUser, "org.gimp.GIMP");
    const OwnershipGraph graph = OwnershipResolver(h.xdg(), {}, {}, {}).resolve({app});

    const std::vector<FootprintItem>& items = graph.footprints.at(bundle).items;
    ASSERT_EQ(items.size(), 4u);
    // Bundle first, then by kind's order, within a kind by path.
    EXPECT_EQ(items[0].path, bundle);
    EXPECT_EQ(items[0].kind, Kind::bundle);
    EXPECT_EQ(items[1].path, cache);
    EXPECT_EQ(items[1].kind, Kind::caches);
    EXPECT_EQ(items[2].path, config);
    EXPECT_EQ(items[2].kind, Kind::preferences);
    EXPECT_EQ(items[3].path, sandbox);
    EXPECT_EQ(items[3].kind, Kind::container);
    for (const FootprintItem& item : items)
        EXPECT_EQ(item.share(), Share::exclusive) << item.path.displayString();
    // A single piece of evidence: the identifier reaches the sandbox once, even though the desktop
    // entry and the Flatpak both carry it.
    EXPECT_EQ(details(items[3]),
              std::vector<std::string>{"Named by the app's bundle identifier org.gimp.GIMP."});
    // The identifier is the machine's, marked as a value inside the sentence.
    EXPECT_EQ(items[3].evidence[0].detail,
              "Named by the app's bundle identifier " + Sentence::value("org.gimp.GIMP") + ".");
    // The set holds the bundle as well as what was found for it, and an item inside another, like
    // the cache, has its own entry.
    EXPECT_EQ(graph.claimedPaths, (std::set<RawPath>{bundle, cache, config, sandbox}));
}

// The application has no identifier, so the snap's name firefox is what leads to the data folder.
TEST(OwnershipResolver, ASnapClaimsItsOwnDataFolder) {
    FakeHome h;
    // Two different folders with the same ending: the installed snap lies in the tree outside the
    // home, its data in the home's own snap folder.
    const RawPath bundle(h.tree.makeDirectory("snap/firefox"));
    const RawPath data = h.folder("snap/firefox");
    const auto app =
        test::desktopApp(bundle, "firefox_firefox.desktop", std::nullopt, test::Manager::snap, "firefox");
    const OwnershipGraph graph = OwnershipResolver(h.xdg(), {}, {}, {}).resolve({app});
    const FootprintItem* item = itemAt(graph, bundle, data);
    ASSERT_TRUE(item);
    EXPECT_EQ(item->kind, Kind::container);
    EXPECT_EQ(details(*item), std::vector<std::string>{"The snap's own data folder."});
    EXPECT_EQ(item->share(), Share::exclusive);
}

// Desktop entries are claimed by where they lie: those in the user's home belong to the
// application, those in system folders do not.
TEST(OwnershipResolver, TheOwnDesktopEntriesInTheHomeArePartOfTheApp) {
    FakeHome h;
    const RawPath program = h.file("bin/tool", "#!");
    const RawPath entry = h.file(".local/share/applications/tool.desktop");
    const RawPath second = h.file(".local/share/applications/tool-new-window.desktop");
    auto app = test::desktopApp(program, "tool.desktop", std::nullopt);
    app.desktop->entry = entry;
    // The second entry has no identifier and is claimed through its path.
    app.nestedBundles = {{second, std::nullopt, NestedBundle::Role::helperApplication}};
    auto system =
        test::desktopApp(RawPath(h.tree.writeFile("usr/bin/sys", "#!")), "sys.desktop", std::nullopt);
    // This entry exists too, so its place outside the home is the reason it stays out of the
    // footprint.
    system.desktop->entry = RawPath(h.tree.writeFile("usr/share/applications/sys.desktop", "x"));
    const OwnershipGraph graph = OwnershipResolver(h.xdg(), {}, {}, {}).resolve({app, system});
    const std::vector<FootprintItem>& items = graph.footprints.at(program).items;
    // The program, its entry and the second entry, in that sense three parts of one application
    // and so of one kind.
    ASSERT_EQ(items.size(), 3u);
    for (const FootprintItem& item : items)
        EXPECT_EQ(item.kind, Kind::bundle);
    EXPECT_EQ(details(*itemAt(graph, program, entry)),
              std::vector<std::string>{"The app's own desktop entry."});
    EXPECT_TRUE(itemAt(graph, program, second));
    EXPECT_EQ(graph.footprints.at(system.path).items.size(), 1u) << "only entries in the home";
}

// The package lists the application's own path, which is strong evidence, so its other existing
// paths join the footprint. The five paths of the tool receipt show the exceptions: one is the
// bundle, one lies inside it, one is missing and one is shared.
TEST(OwnershipResolver, ADpkgReceiptListingTheBundleLinksStrongly) {
    FakeHome h;
    const RawPath bundle(h.tree.makeDirectory("opt/tool"));
    const RawPath doc(h.tree.makeDirectory("usr/share/doc/tool"));
    // Listed by both packages, so removing it with tool would take it from other as well.
    const RawPath shared(h.tree.writeFile("usr/share/tool.conf", "x"));
    const RawPath gone = h.path("usr/share/missing");
    const auto app = test::desktopApp(bundle, "tool.desktop", std::nullopt, test::Manager::dpkg, "tool");
    const std::vector<PackageReceipt> receipts = {
        {"other", "1", std::nullopt, {shared}},
        {"tool", "2.0", std::nullopt, {bundle, bundle.appending("bin"), doc, shared, gone}},
    };
    const OwnershipGraph graph = OwnershipResolver(h.xdg(), {}, receipts, {}).resolve({app});

    ASSERT_TRUE(graph.receiptLinks.contains(bundle));
    // The last value of the link is the path in the receipt that led to the application, in this
    // case the bundle itself.
    EXPECT_EQ(graph.receiptLinks.at(bundle),
              (std::vector<ReceiptLink>{{"tool", "2.0", EvidenceStrength::strong, bundle}}));
    const FootprintItem* docItem = itemAt(graph, bundle, doc);
    ASSERT_TRUE(docItem);
    EXPECT_EQ(docItem->kind, Kind::installedByPackage);
    EXPECT_EQ(details(*docItem), std::vector<std::string>{"Installed by package tool."});
    EXPECT_EQ(docItem->share(), Share::exclusive);
    const FootprintItem* sharedItem = itemAt(graph, bundle, shared);
    ASSERT_TRUE(sharedItem);
    EXPECT_TRUE(sharedItem->declaredShared);
    // Notes are compared as stored, so the other package's name has to carry the marks that
    // details removes from evidence.
    EXPECT_EQ(sharedItem->notes,
              std::vector<std::string>{"Also installed by " + Sentence::value("other") + "."});
    EXPECT_EQ(sharedItem->share(), Share::shared);
    EXPECT_FALSE(itemAt(graph, bundle, gone));                    // only what exists
    EXPECT_FALSE(itemAt(graph, bundle, bundle.appending("bin"))); // inside the bundle
    // The bundle is claimed as itself, never through the receipt.
    EXPECT_EQ(details(*itemAt(graph, bundle, bundle)),
              std::vector<std::string>{"The application bundle itself."});
}

// One application and one receipt are resolved in both layouts. The receipt has a program of the
// same file name at another path: the Library layout takes that as a weak link, the other takes
// nothing from it.
TEST(OwnershipResolver, AReceiptOfAnAppOfTheSameNameLinksWeaklyOnlyInTheLibraryLayout) {
    FakeHome h;
    const RawPath bundle = h.file("Applications/tool", "#!");
    const RawPath doc(h.tree.makeDirectory("usr/share/doc/tool"));
    const auto app = test::bundleApp(bundle, std::nullopt);
    const std::vector<PackageReceipt> receipts = {
        {"tool", std::nullopt, std::nullopt, {RawPath("/usr/bin/tool"), doc}},
    };
    const OwnershipGraph graph = OwnershipResolver(h.library(), {}, receipts, {}).resolve({app});
    ASSERT_TRUE(graph.receiptLinks.contains(bundle));
    // The link names /usr/bin/tool, the path that had the matching name, and not the application's
    // own path. The receipt has no version, and the link leaves it empty.
    EXPECT_EQ(
        graph.receiptLinks.at(bundle),
        (std::vector<ReceiptLink>{{"tool", std::nullopt, EvidenceStrength::weak, RawPath("/usr/bin/tool")}}));
    const FootprintItem* item = itemAt(graph, bundle, doc);
    ASSERT_TRUE(item);
    EXPECT_EQ(details(*item),
              std::vector<std::string>{"Package tool installed an app with the same name at /usr/bin/tool."});
    // Weak evidence is not enough for a claim of ownership, so the item is listed as uncertain.
    EXPECT_EQ(item->share(), Share::uncertain);

    // On Linux a file name is shared by every program of that name: a program in the
    // home takes nothing of the package that ships a program so named elsewhere.
    const OwnershipGraph linux = OwnershipResolver(h.xdg(), {}, receipts, {}).resolve({app});
    EXPECT_FALSE(linux.receiptLinks.contains(bundle));
    // Without the link the package's documentation folder goes too, though it exists on disk.
    EXPECT_EQ(linux.footprint(bundle).items.size(), 1u) << "only the program itself";
}

// A program in the home that happens to be called nl must not inherit the files of the package
// that ships /usr/bin/nl. If names were enough, ls and the documentation folder would end up in
// its footprint.
TEST(OwnershipResolver, AHomeProgramTakesNoPackageByItsFileName) {
    FakeHome h;
    const RawPath nl = h.file("bin/nl", "#!");
    const RawPath coreutilsDoc(h.tree.makeDirectory("usr/share/doc/coreutils"));
    const RawPath ls = RawPath(h.tree.writeFile("usr/bin/ls", "x"));
    // ls and the documentation folder exist in the tree, so their absence from the footprint shows
    // a missing link and not a missing file.
    PackageReceipt coreutils{"coreutils", "9.1-1", std::nullopt, {RawPath("/usr/bin/nl"), ls, coreutilsDoc}};
    auto app = test::desktopApp(nl, "nl.desktop", std::nullopt);
    // The program name matches as well, and even that must not tie the application to the package.
    app.executableName = "nl";
    const OwnershipGraph graph = OwnershipResolver(h.xdg(), {}, {coreutils}, {}).resolve({app});
    EXPECT_FALSE(graph.receiptLinks.contains(nl));
    EXPECT_EQ(itemAt(graph, nl, ls), nullptr);
    EXPECT_EQ(itemAt(graph, nl, coreutilsDoc), nullptr);
    // The package's own program, by its path, still links strongly.
    auto packaged = test::desktopApp(ls, "ls.desktop", std::nullopt, test::Manager::dpkg, "coreutils");
    // The same receipt, now with an application whose path it lists exactly.
    const OwnershipGraph own = OwnershipResolver(h.xdg(), {}, {coreutils}, {}).resolve({packaged});
    ASSERT_TRUE(own.receiptLinks.contains(ls));
    EXPECT_EQ(own.receiptLinks.at(ls).front().strength, EvidenceStrength::strong);
    // The counterpart of the check above: once the link holds, the documentation folder is
    // claimed.
    EXPECT_NE(itemAt(own, ls, coreutilsDoc), nullptr);
}

// None of these applications has an identifier, so the rules can match only by name. The names
// come from the package, the desktop file, the program and the window class, one source for each
// row.
TEST(OwnershipResolver, ARuleNamesAnApplicationByWhatItsDesktopEntriesAndPackageCallIt) {
    FakeHome h;
    // Both folders exist in every round, so each row shows what is claimed and also that the other
    // rule stays silent.
    const RawPath profile = h.folder(".mozilla/firefox");
    const RawPath editor = h.folder(".config/Code");
    using Item = AppOwnershipRule::Item;
    using Root = AppOwnershipRule::Root;
    AppOwnershipRule firefox =
        ruleOf("firefox", "org.mozilla.firefox",
               {Item{Root::userHome, {".mozilla", "firefox"}, Kind::applicationSupport, {}}});
    // Written with capitals, while the package and the desktop file say firefox-esr: the
    // comparison has to ignore case.
    firefox.names = {"firefox", "Firefox-ESR"};
    AppOwnershipRule code = ruleOf("code", "com.visualstudio.code",
                                   {Item{Root::userPreferences, {"Code"}, Kind::applicationSupport, {}}});
    code.names = {"code"};
    // The package row carries an architecture, "firefox-esr:amd64", which has to be cut off before
    // its name can match. An empty claimed means that neither folder may be attributed.
    const struct {
        const char* why;
        InstalledApplication app;
        std::optional<RawPath> claimed;
    } cases[] = {
        {"by its package",
         test::desktopApp(RawPath("/usr/lib/firefox-esr"), "browser.desktop", std::nullopt,
                          test::Manager::dpkg, "firefox-esr:amd64"),
         profile},
        {"by its desktop-file id", test::desktopApp(RawPath("/opt/ff"), "firefox-esr.desktop", std::nullopt),
         profile},
        {"by its program, a generic name",
         [] {
             auto app = test::desktopApp(RawPath("/usr/share/code"), "editor.desktop", std::nullopt);
             // Only the program's name can match, since the path's owner, the desktop file
             // editor.desktop and the identifier give no "code". A rule may use this generic name,
             // although a folder match on the name alone skips it.
             app.executableName = "code";
             return app;
         }(),
         editor},
        {"by its window class",
         [] {
             auto app = test::desktopApp(RawPath("/opt/editor"), "editor.desktop", std::nullopt);
             // The window class "Code" meets the rule's "code" without regard to case.
             app.desktop->windowClasses = {"Code"};
             return app;
         }(),
         editor},
        {"by nothing", test::desktopApp(RawPath("/opt/other"), "other.desktop", std::nullopt), std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        const OwnershipGraph graph = OwnershipResolver(h.xdg(), {firefox, code}, {}, {}).resolve({c.app});
        // An empty optional is unequal to any path, so the row "by nothing" expects no item at
        // either folder without needing a branch of its own.
        for (const RawPath& path : {profile, editor}) {
            const FootprintItem* item = itemAt(graph, c.app.path, path);
            EXPECT_EQ(item != nullptr, c.claimed == path) << path.bytes();
            if (item) {
                // A match through a rule's name gives an exclusive item, whereas a folder that is
                // merely named like the application is uncertain.
                EXPECT_EQ(item->share(), Share::exclusive);
            }
        }
    }
}

// Without identifier, rule or receipt, the application's name is the last thing left to go by. It
// finds folders in any letter case, but it is weak evidence, so generic and very short names are
// passed over.
TEST(OwnershipResolver, NameMatchesIgnoreLetterCaseAndSkipGenericNames) {
    FakeHome h;
    const RawPath gimpConfig = h.folder(".config/GIMP");
    const RawPath gimpCache = h.folder(".cache/gimp");
    h.folder(".config/Code");
    h.folder(".config/go");
    // The programs themselves are not created, so no footprint has a bundle item and the counts
    // below are name matches alone.
    const auto gimp = test::desktopApp(h.path("bin/gimp"), "gimp.desktop", std::nullopt);
    const auto code = test::desktopApp(h.path("bin/code"), "code.desktop", std::nullopt);
    const auto go = test::desktopApp(h.path("bin/go"), "go.desktop", std::nullopt);
    const OwnershipGraph graph = OwnershipResolver(h.xdg(), {}, {}, {}).resolve({gimp, code, go});

    const std::vector<FootprintItem>& items = graph.footprints.at(gimp.path).items;
    // The caches come before the settings because items are sorted by kind first; by path alone
    // the order would happen to be the same.
    ASSERT_EQ(items.size(), 2u);
    EXPECT_EQ(items[0].path, gimpCache);
    EXPECT_EQ(items[0].kind, Kind::caches);
    EXPECT_EQ(items[1].path, gimpConfig);
    EXPECT_EQ(items[1].kind, Kind::preferences);
    // The quoted name is the application's, gimp, and not the folder's spelling, GIMP.
    EXPECT_EQ(
        details(items[1]),
        std::vector<std::string>{"Folder named like the app (\u201cgimp\u201d); not proof of ownership."});
    EXPECT_EQ(items[1].share(), Share::uncertain);
    EXPECT_TRUE(graph.footprints.at(code.path).items.empty()); // "Code" is generic
    EXPECT_TRUE(graph.footprints.at(go.path).items.empty());   // too short
}

// A job belongs to an application if its program lies inside the bundle or if it declares an
// identifier of the application or of a nested bundle. Four jobs cover both ways, a system daemon,
// and a stranger that fits neither.
TEST(OwnershipResolver, LaunchJobsBelongToTheAppTheyRunOrDeclare) {
    FakeHome h;
    const RawPath bundle(h.tree.makeDirectory("opt/sync"));
    const RawPath inside = h.file(".config/autostart/sync.desktop");
    const RawPath declared = h.file(".config/systemd/user/sync-helper.service");
    const RawPath daemon(h.tree.writeFile("usr/lib/systemd/system/syncd.service", "x"));
    const RawPath other = h.file(".config/autostart/other.desktop");
    auto app = test::desktopApp(bundle, "org.example.Sync.desktop", "org.example.Sync");
    // The job for the helper declares this identifier, not the application's, so nested
    // identifiers have to be searched too.
    app.nestedBundles.push_back(
        {RawPath("/x/helper.desktop"), "org.example.SyncHelper", NestedBundle::Role::helperApplication});
    // The last list holds the identifiers a job declares. The first job satisfies both conditions,
    // as its program is bin/sync in the bundle and it declares org.example.Sync, yet one piece of
    // evidence is expected, and the program's place wins.
    const std::vector<LaunchdJob> jobs = {
        {inside,
         LaunchdJob::Domain::userAgent,
         "sync",
         bundle.appending("bin").appending("sync"),
         {"org.example.Sync"}},
        {declared,
         LaunchdJob::Domain::userAgent,
         std::nullopt,
         RawPath("/usr/bin/flatpak"),
         {"org.example.SyncHelper"}},
        {daemon, LaunchdJob::Domain::systemDaemon, "syncd", RawPath("/usr/bin/syncd"), {"org.example.Sync"}},
        {other, LaunchdJob::Domain::userAgent, "other", RawPath("/usr/bin/other"), {"org.other.App"}},
    };
    const OwnershipGraph graph = OwnershipResolver(h.xdg(), {}, {}, jobs).resolve({app});
    // An empty kind marks a job that must not be claimed.
    const struct {
        RawPath path;
        std::optional<Kind> kind;
        std::string detail;
    } cases[] = {
        {inside, Kind::launchAgent, "The job sync runs a program inside the bundle."},
        {declared, Kind::launchAgent, "The job declares org.example.SyncHelper as its associated bundle."},
        {daemon, Kind::launchDaemon, "The job declares org.example.Sync as its associated bundle."},
        {other, std::nullopt, ""},
    };
    for (const auto& c : cases) {
        const FootprintItem* item = itemAt(graph, bundle, c.path);
        // Stops the test when an item is missing or unexpected; after it, a null item can only be
        // the row that expects none.
        ASSERT_EQ(item != nullptr, c.kind.has_value()) << c.path.displayString();
        if (!item)
            continue;
        EXPECT_EQ(item->kind, *c.kind);
        EXPECT_EQ(details(*item), std::vector<std::string>{c.detail});
    }
}

// The kind is read from the path alone, so nothing in the table has to exist on disk. What matches
// no known folder is simply something a package installed.
TEST(OwnershipResolver, TheKindOfAnInstalledItemFollowsWhereItLies) {
    FakeHome h;
    // The rows use the machine's own /etc, while the etc folder of h.xdg() lies in the temporary
    // tree, as the next test shows.
    const LibraryLocations xdg = LibraryLocations::forXdg(h.home(), h.xdg().xdg.value());
    const LibraryLocations library = h.library();
    const RawPath s = library.systemLibrary;
    // The rows point at the two locals above, which have to outlive the table. A unit counts by
    // its folder and not by its ending, so the drop-in folder x.service.d is a daemon too, and
    // /lib is treated like /usr/lib. The Application Support row is the folder itself, without
    // anything below it.
    const struct {
        const LibraryLocations* locations;
        RawPath item;
        Kind kind;
    } cases[] = {
        {&xdg, RawPath("/usr/lib/systemd/system/x.service"), Kind::launchDaemon},
        {&xdg, RawPath("/lib/systemd/system/x.service"), Kind::launchDaemon},
        {&xdg, RawPath("/etc/systemd/system/x.service.d"), Kind::launchDaemon},
        {&xdg, RawPath("/usr/lib/systemd/user/x.service"), Kind::launchAgent},
        {&xdg, RawPath("/etc/systemd/user/x.service"), Kind::launchAgent},
        {&xdg, RawPath("/etc/xdg/autostart/x.desktop"), Kind::launchAgent},
        {&xdg, RawPath("/var/lib/x"), Kind::applicationSupport},
        {&xdg, RawPath("/usr/share/doc/x"), Kind::installedByPackage},
        {&library, s.appending("LaunchDaemons").appending("x.plist"), Kind::launchDaemon},
        {&library, s.appending("LaunchAgents").appending("x.plist"), Kind::launchAgent},
        {&library, s.appending("PrivilegedHelperTools").appending("x"), Kind::privilegedHelper},
        {&library, s.appending("Application Support"), Kind::applicationSupport},
        {&library, RawPath("/usr/local/bin/x"), Kind::installedByPackage},
    };
    for (const auto& c : cases)
        EXPECT_EQ(OwnershipResolver::kind(c.item, *c.locations), c.kind) << c.item.displayString();
}

// Lists where an identifier could have data, whether or not anything is there: the test creates
// none of these paths. The order matters, because the resolver's callers and this test see the
// places in sequence.
TEST(OwnershipResolver, IdentifierLocationsOfBothLayouts) {
    FakeHome h;
    const auto library = OwnershipResolver::identifierLocations("com.x.App", h.library());
    ASSERT_EQ(library.size(), 15u);
    // The preferences entry is a file, so the identifier gets the ending .plist; the last entry
    // lies in the system Library and not in the home's.
    EXPECT_EQ(library[2].path,
              h.home().appending("Library").appending("Preferences").appending("com.x.App.plist"));
    EXPECT_EQ(library[14].path, h.path("Library").appending("Logs").appending("com.x.App"));
    const auto xdg = OwnershipResolver::identifierLocations("org.x.App", h.xdg());
    // Pairs of path and kind let one comparison check the places, their kinds and their order
    // together.
    std::vector<std::pair<std::string, Kind>> got;
    for (const auto& l : xdg)
        got.emplace_back(l.path.bytes(), l.kind);
    const std::string home = h.home().bytes();
    const std::vector<std::pair<std::string, Kind>> expected = {
        {home + "/.local/share/org.x.App", Kind::applicationSupport},
        {home + "/.cache/org.x.App", Kind::caches},
        {home + "/.config/org.x.App", Kind::preferences},
        {home + "/.var/app/org.x.App", Kind::container},
        {home + "/.var/app/org.x.App/cache", Kind::caches},
        {home + "/.local/state/org.x.App", Kind::applicationSupport}, // histories and state, kept
        {"/var/lib/org.x.App", Kind::applicationSupport},
        {"/var/cache/org.x.App", Kind::caches},
        {h.path("etc/org.x.App").bytes(), Kind::preferences},
        {"/var/log/org.x.App", Kind::logs},
    };
    // The sandbox is followed by its own cache folder, which makes that cache a separate place
    // with another kind. After the home's six places come the four of the system.
    EXPECT_EQ(got, expected);
}

// A name matches when the identifier is followed by a dot, at least eight hexadecimal digits or
// hyphens, and the ending .plist with nothing behind it.
TEST(OwnershipResolver, ByHostNames) {
    // The full-width row has three wide characters and five plain ones, eight in all, so
    // characters are counted and not the 14 bytes. Its literal is split in two because a hex
    // escape takes in every hex digit that follows, and "\x86" would swallow the 01234.
    const struct {
        const char* name;
        bool claimed;
    } cases[] = {
        {"com.x.App.0123456789AB.plist", true},
        {"com.x.App.01234567-89ab-CDEF.plist", true},
        {"com.x.App.\xEF\xBC\x90\xEF\xBC\x91\xEF\xBD\x86"
         "01234.plist",
         true},                              // full-width digits and letter
        {"com.x.App.0123456.plist", false},  // 7 characters
        {"com.x.App.0123456g.plist", false}, // a letter beyond f
        {"com.x.Apps.01234567.plist", false},
        {"com.x.App.01234567.plist.bak", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(OwnershipResolver::isByHostName(c.name, "com.x.App"), c.claimed) << c.name;
}

// One application passes through most ways of claiming in the Library layout: identifier,
// host-specific preferences, privileged helper, rule and folder name. Paths that must stay out lie
// next to those that belong in, and the total count guards against extras.
TEST(OwnershipResolver, TheLibraryLayoutsPasses) {
    FakeHome h;
    const RawPath bundle(h.tree.makeDirectory("Applications/Viewer.app"));
    const RawPath prefs = h.file("Library/Preferences/com.x.Viewer.plist");
    // The same file name in the Library outside the home: the identifier is looked up in both
    // places, and both files are claimed.
    const RawPath systemPrefs(h.tree.writeFile("Library/Preferences/com.x.Viewer.plist", "x"));
    const RawPath byHost = h.file("Library/Preferences/ByHost/com.x.Viewer.0123456789AB.plist");
    // Four digits after the identifier are too few for a host-specific file.
    h.file("Library/Preferences/ByHost/com.x.Viewer.0123.plist");
    const RawPath group = h.folder("Library/Group Containers/group.x.viewer");
    const RawPath nameMatch = h.folder("Library/Caches/Viewer");
    const RawPath logs = h.folder("Library/Logs/Viewer");
    const RawPath ruleLogs = h.folder("Library/Logs/ViewerTool");
    const RawPath helper(h.tree.writeFile("Library/PrivilegedHelperTools/com.x.Viewer.helper", "x"));
    const RawPath helperDaemon(h.tree.writeFile("Library/LaunchDaemons/com.x.Viewer.helper.plist", "x"));
    auto app = test::bundleApp(bundle, "com.x.Viewer");
    // The first nested bundle repeats the application's own identifier, which must not add a
    // second piece of evidence to its preferences. The other two share the helper's identifier but
    // differ in role, and the evidence is worded for the privileged helper.
    app.nestedBundles = {
        {bundle.appending("a"), "com.x.Viewer", NestedBundle::Role::loginItem},
        {bundle.appending("b"), "com.x.Viewer.helper", NestedBundle::Role::launchServicesHelper},
        {bundle.appending("c"), "com.x.Viewer.helper", NestedBundle::Role::xpcService}};
    app.signing =
        CodeSigningInfo{CodeSigner::adHoc, "TEAM123456", std::nullopt, {"group.x.viewer"}, std::nullopt};
    // The team differs from the one in the application's signing data. The rule still matches by
    // identifier, but its claims become weak.
    const AppOwnershipRule mismatch =
        ruleOf("viewer", "com.x.Viewer",
               {{AppOwnershipRule::Root::userLogs, {"Viewer"}, Kind::logs, std::nullopt},
                {AppOwnershipRule::Root::userLogs, {"ViewerTool"}, Kind::logs, true}},
               {"TEAM999999"});
    const OwnershipGraph graph = OwnershipResolver(h.library(), {mismatch}, {}, {}).resolve({app});

    ASSERT_TRUE(itemAt(graph, bundle, prefs));
    EXPECT_EQ(details(*itemAt(graph, bundle, prefs)),
              std::vector<std::string>{"Named by the app's bundle identifier com.x.Viewer."});
    EXPECT_TRUE(itemAt(graph, bundle, systemPrefs));
    ASSERT_TRUE(itemAt(graph, bundle, byHost));
    EXPECT_EQ(itemAt(graph, bundle, byHost)->kind, Kind::preferences);
    // The nine are the bundle, two preferences files, the host-specific one, the helper, its
    // launchd file, two log folders and the cache folder named like the application.
    EXPECT_EQ(graph.footprints.at(bundle).items.size(), 9u)
        << "no short ByHost name, no group of an ad hoc app";
    EXPECT_FALSE(itemAt(graph, bundle, group));
    // The helper's paths: one evidence though two nested bundles name it.
    ASSERT_TRUE(itemAt(graph, bundle, helper));
    EXPECT_EQ(details(*itemAt(graph, bundle, helper)),
              std::vector<std::string>{"The app contains the privileged helper com.x.Viewer.helper."});
    // The helper's identifier leads to two places, the tool itself and the launchd file that
    // starts it, and each gets the kind of its folder.
    EXPECT_EQ(itemAt(graph, bundle, helperDaemon)->kind, Kind::launchDaemon);
    // A rule whose team does not match: weak, still listed; the name match's folder keeps
    // its first kind and gains the rule's evidence.
    ASSERT_EQ(graph.matchedRules.at(bundle).size(), 1u);
    const FootprintItem* logItem = itemAt(graph, bundle, logs);
    ASSERT_TRUE(logItem);
    EXPECT_EQ(logItem->evidence.size(), 1u) << "the rule claims it before the name match, which skips it";
    EXPECT_EQ(details(*logItem),
              std::vector<std::string>{
                  "Rule viewer v2 names this app, but its signature is not from the rule's team."});
    EXPECT_EQ(logItem->share(), Share::uncertain);
    // The true in the rule's second item arrives as declaredShared, even though the rule's team
    // does not match.
    EXPECT_TRUE(itemAt(graph, bundle, ruleLogs)->declaredShared);
    // The rule does not mention this folder, so the name match is free to claim it.
    EXPECT_EQ(itemAt(graph, bundle, nameMatch)->kind, Kind::caches);
}

// Two applications meet at one log folder, and the first also has a package that lists it. This
// shows how claims on the same path merge: evidence adds up, a specific kind replaces the
// package's generic one, and each owner learns of the other.
TEST(OwnershipResolver, AReceiptsGenericKindGivesWayAndSharedOwnersListEachOther) {
    FakeHome h;
    const RawPath one(h.tree.makeDirectory("Applications/One.app"));
    const RawPath two(h.tree.makeDirectory("Applications/Two.app"));
    const RawPath logs = h.folder("Library/Logs/com.x.shared");
    const RawPath caches = h.folder("Library/Caches/com.x.One");
    const auto a = test::bundleApp(one, "com.x.One");
    const auto b = test::bundleApp(two, "com.x.Two");
    // Listing One.app ties the receipt to the first application; the second gets nothing from it.
    const std::vector<PackageReceipt> receipts = {
        {"com.x.pkg", std::nullopt, std::nullopt, {one, logs, caches}}};
    // The second item gives the cache folder the kind logs, which conflicts with what its place
    // says, so the check further down can tell which claim decided the kind.
    const AppOwnershipRule rule =
        ruleOf("one", "com.x.One",
               {{AppOwnershipRule::Root::userLogs, {"com.x.shared"}, Kind::logs, std::nullopt},
                {AppOwnershipRule::Root::userCaches, {"com.x.One"}, Kind::logs, std::nullopt}});
    const AppOwnershipRule ruleTwo = ruleOf(
        "two", "com.x.Two", {{AppOwnershipRule::Root::userLogs, {"com.x.shared"}, Kind::logs, std::nullopt}});
    const OwnershipGraph graph =
        OwnershipResolver(h.library(), {rule, ruleTwo}, receipts, {}).resolve({a, b});

    const FootprintItem* logItem = itemAt(graph, one, logs);
    ASSERT_TRUE(logItem);
    EXPECT_EQ(logItem->kind, Kind::logs);
    // The receipt's evidence precedes the rule's, so receipts are worked through before rules.
    // Both remain, although the kind now comes from the rule.
    EXPECT_EQ(details(*logItem), (std::vector<std::string>{"Installed by package com.x.pkg.",
                                                           "Rule one v2 (team not pinned)."}));
    // An owner does not list itself, only the others.
    EXPECT_EQ(logItem->otherOwners, std::vector<RawPath>{two});
    EXPECT_EQ(itemAt(graph, two, logs)->otherOwners, std::vector<RawPath>{one});
    EXPECT_EQ(itemAt(graph, one, caches)->kind, Kind::caches); // the identifier location came first

    const RawPath unknown("/nowhere/Else.app");
    // An application the graph does not know gets an empty footprint under its own path, so
    // callers need no lookup first, whereas footprints.at would throw.
    EXPECT_EQ(graph.footprint(unknown), (ApplicationFootprint{unknown, {}}));
    EXPECT_EQ(graph.footprint(one), graph.footprints.at(one));
}

// A missing bundle is no item and no claimed path, but the identifier still leads to the cache.
// The footprint stays filed under the missing path.
TEST(OwnershipResolver, AnAppWhoseBundleIsGoneKeepsItsOtherClaims) {
    FakeHome h;
    const RawPath gone = h.path("Applications/Gone.app");
    const RawPath cache = h.folder("Library/Caches/com.x.Gone");
    const OwnershipGraph graph =
        OwnershipResolver(h.library(), {}, {}, {}).resolve({test::bundleApp(gone, "com.x.Gone")});
    ASSERT_EQ(graph.footprints.at(gone).items.size(), 1u);
    EXPECT_EQ(graph.footprints.at(gone).items[0].path, cache);
    EXPECT_FALSE(graph.claimedPaths.contains(gone));
}

// An empty version is left out of the text and comes back as empty, so its absence is no error.
// The path is required: the last text has a package and a strength but no path, and decoding it
// yields nothing.
TEST(OwnershipResolver, AReceiptLinkInJson) {
    const ReceiptLink link{"tool", std::nullopt, EvidenceStrength::weak, RawPath("/usr/bin/tool")};
    const std::string text = encodeJson(link);
    EXPECT_EQ(text.find("version"), std::string::npos);
    EXPECT_EQ(decodeJson<ReceiptLink>(text), link);
    EXPECT_FALSE(decodeJson<ReceiptLink>(R"({"packageIdentifier":"x","strength":"weak"})"));
}
