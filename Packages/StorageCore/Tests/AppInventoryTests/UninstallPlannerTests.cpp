/*
 * Checks the plan that UninstallPlanner makes for one application: its verdict, blockers and
 * notes, and the step proposed for each footprint item. The tests build the application, its
 * footprint, the installed applications, a process snapshot and ownership rules by hand, call plan
 * and compare proposals and texts exactly; step and vendorUninstaller are also called on their
 * own. The planner is constructed with a system folder and, in some tests, the home folder, and
 * both influence which items count as system-wide or removable.
 */
#include "AppInventory/UninstallPlanner.h"
#include "AppInventoryTests/InventoryFixtures.h"

#include <gtest/gtest.h>

using namespace brevanto;
using test::FakeHome;
using Kind = AssociatedItemKind;
using Proposal = UninstallStep::Proposal;
using Verdict = UninstallPlan::Verdict;

namespace {

const Date now = Date::fromSecondsSince1970(1'800'000'000);
// Every list of notes compared here ends with this text, even when the footprint is empty.
const std::string trashNote = "Moving items to the Trash frees space only when the Trash is emptied.";

OwnershipEvidence strong() {
    return {OwnershipEvidence::Source::exactBundleIdentifier, EvidenceStrength::strong, "x"};
}
OwnershipEvidence weak() {
    return {OwnershipEvidence::Source::nameMatch, EvidenceStrength::weak, "y"};
}

// The defaults describe an item that only this application owns, by strong evidence, so that kind
// and path decide its step unless a test passes something else.
FootprintItem item(RawPath path, Kind kind, std::vector<RawPath> others = {}, bool declared = false,
                   std::vector<OwnershipEvidence> evidence = {strong()}) {
    return FootprintItem{std::move(path), kind, std::move(evidence), std::move(others), declared, {}};
}

// get_if gives null for the other kinds of blocker, so those are passed over; the texts keep the
// order of the blockers.
std::vector<std::string> vendorTexts(const UninstallPlan& plan) {
    std::vector<std::string> out;
    for (const UninstallBlocker& b : plan.blockers)
        if (const auto* v = std::get_if<UninstallBlocker::VendorWorkflowRequired>(&b.value))
            out.push_back(v->instructions);
    return out;
}

// Returns a reference into the plan, so the plan has to outlive its use. A missing step marks the
// test as failed but lets it go on, and the static empty step gives the reference something
// lasting to refer to.
const UninstallStep& stepAt(const UninstallPlan& plan, const RawPath& path) {
    for (const UninstallStep& s : plan.steps)
        if (s.item.path == path)
            return s;
    static const UninstallStep none{};
    ADD_FAILURE() << "no step for " << path.displayString();
    return none;
}

} // namespace

TEST(UninstallPlanner, ApplicationsOfAPackageManagerNameIt) {
    FakeHome h;
    const RawPath cache = h.home().appending(".var/app/org.x.App/cache");
    // The command shows up in three places that have to agree: the blocker's text, the reason of
    // the bundle's step and the result of packageManagerCommand. The two Flatpak rows differ only
    // in --user.
    const struct {
        test::Manager manager;
        const char* package;
        const char* text;
        const char* command;
    } cases[] = {
        {test::Manager::dpkg, "gimp",
         "It is installed by the package gimp; remove it with the package manager (apt remove gimp).",
         "apt remove gimp"},
        {test::Manager::flatpak, "org.x.App", "It is a Flatpak; remove it with flatpak uninstall org.x.App.",
         "flatpak uninstall org.x.App"},
        {test::Manager::flatpakUser, "org.x.App",
         "It is a Flatpak; remove it with flatpak uninstall --user org.x.App.",
         "flatpak uninstall --user org.x.App"},
        {test::Manager::snap, "firefox", "It is a Snap; remove it with snap remove firefox.",
         "snap remove firefox"},
    };
    for (const auto& c : cases) {
        const auto app =
            test::desktopApp(h.path("bundle"), "org.x.App.desktop", "org.x.App", c.manager, c.package);
        const ApplicationFootprint footprint{app.path,
                                             {item(app.path, Kind::bundle), item(cache, Kind::caches)}};
        const UninstallPlan plan =
            UninstallPlanner(h.path("etc"), h.home()).plan(app, footprint, {app}, ProcessSnapshot{}, {}, now);
        EXPECT_EQ(plan.verdict, Verdict::vendorWorkflow) << c.text;
        EXPECT_EQ(vendorTexts(plan), std::vector<std::string>{c.text});
        // The bundle is the package manager's to remove, so the plan only reports it, while the
        // cache in the home folder may still go to the Trash.
        EXPECT_EQ(stepAt(plan, app.path).proposal, Proposal::reportOnly);
        // The workflow is the manager's command.
        EXPECT_EQ(stepAt(plan, app.path).reason, "Remove it with " + std::string(c.command) + ".");
        EXPECT_EQ(UninstallPlanner::packageManagerCommand(app), c.command);
        EXPECT_EQ(stepAt(plan, cache).proposal, Proposal::moveToTrash);
        // Under a reviewable verdict a cache is selected by default; with a vendor workflow it is
        // proposed but left unselected.
        EXPECT_FALSE(stepAt(plan, cache).selectedByDefault);
        EXPECT_EQ(plan.notes, std::vector<std::string>{trashNote});
        EXPECT_EQ(plan.createdAt, now);
    }
}

TEST(UninstallPlanner, OnlyUnmanagedApplicationsInTheHomeAreReviewable) {
    FakeHome h;
    const RawPath appImage = h.file("Applications/Tool.AppImage");
    const RawPath cache = h.folder(".cache/tool");
    auto inHome = test::bundleApp(appImage, std::nullopt);
    auto outside = test::bundleApp(RawPath("/opt/tool/tool"), std::nullopt);
    ProcessSnapshot processes;
    // Process 41 runs the application's own file and 42 does not, so the blocker must name 41
    // alone.
    processes.all = {{41, appImage}, {42, RawPath("/usr/bin/other")}};
    const UninstallPlanner planner(h.path("etc"), h.home());

    const UninstallPlan running =
        planner.plan(inHome, {appImage, {item(appImage, Kind::bundle), item(cache, Kind::caches)}}, {inHome},
                     processes, {}, now);
    // A running application stays reviewable and keeps its Trash proposal. What changes is the
    // selection: neither the bundle nor the cache is selected while the process is there.
    EXPECT_EQ(running.verdict, Verdict::reviewable);
    ASSERT_EQ(running.blockers.size(), 1u);
    EXPECT_EQ(running.blockers[0], (UninstallBlocker{UninstallBlocker::Running{{{41, appImage}}}}));
    EXPECT_EQ(stepAt(running, appImage).proposal, Proposal::moveToTrash);
    EXPECT_FALSE(stepAt(running, appImage).selectedByDefault);
    EXPECT_EQ(stepAt(running, appImage).reason, "Quit the app first.");
    EXPECT_FALSE(stepAt(running, cache).selectedByDefault);

    // The arguments are the same but for the empty snapshot, so the new selection and reason can
    // only come from the process.
    const UninstallPlan idle =
        planner.plan(inHome, {appImage, {item(appImage, Kind::bundle), item(cache, Kind::caches)}}, {inHome},
                     ProcessSnapshot{}, {}, now);
    EXPECT_EQ(idle.verdict, Verdict::reviewable);
    EXPECT_TRUE(stepAt(idle, appImage).selectedByDefault);
    EXPECT_EQ(stepAt(idle, appImage).reason, "The application bundle.");
    EXPECT_TRUE(stepAt(idle, cache).selectedByDefault);

    // The application lies outside h.home(), which is enough for a vendor workflow even with an
    // empty footprint; the expected text names no command.
    const UninstallPlan elsewhere =
        planner.plan(outside, {outside.path, {}}, {outside}, ProcessSnapshot{}, {}, now);
    EXPECT_EQ(elsewhere.verdict, Verdict::vendorWorkflow);
    EXPECT_EQ(vendorTexts(elsewhere),
              std::vector<std::string>{"It was installed outside your home folder; remove it the way it was "
                                       "installed."});
}

TEST(UninstallPlanner, AProtectedApplicationIsNotRemovable) {
    FakeHome h;
    // The application is both protected and installed by dpkg. Protection wins: the verdict is
    // notRemovable and no apt command is offered.
    auto app =
        test::desktopApp(RawPath("/usr/bin/bash"), "bash.desktop", std::nullopt, test::Manager::dpkg, "bash");
    app.protection = InstalledApplication::Protection::systemVolume;
    ProcessSnapshot processes;
    // Three unreadable processes give a note with that number, placed before the one about the
    // Trash.
    processes.unreadableCount = 3;
    const UninstallPlan plan =
        UninstallPlanner(h.path("etc"), h.home())
            .plan(app, {app.path, {item(app.path, Kind::bundle), item(h.path("c"), Kind::caches)}}, {app},
                  processes, {}, now);
    EXPECT_EQ(plan.verdict, Verdict::notRemovable);
    ASSERT_EQ(plan.blockers.size(), 1u) << "no package manager text for a package the system needs";
    EXPECT_EQ(plan.blockers[0], (UninstallBlocker{UninstallBlocker::ProtectedSystemApp{
                                    "It belongs to a package the system needs."}}));
    // This covers the cache as well, which other verdicts would propose for the Trash: here the
    // verdict outranks the kind of item.
    for (const UninstallStep& s : plan.steps) {
        EXPECT_EQ(s.proposal, Proposal::reportOnly);
        EXPECT_FALSE(s.selectedByDefault);
        EXPECT_EQ(s.reason, "Part of the system.");
    }
    EXPECT_EQ(plan.notes,
              (std::vector<std::string>{"3 processes of other users or the system could not be checked, "
                                        "so a helper running as another user may be missed.",
                                        trashNote}));
}

TEST(UninstallPlanner, VendorTextsOfTheLibraryLayout) {
    FakeHome h;
    const RawPath daemon = h.path("Library/LaunchDaemons/com.x.helper.plist");
    const RawPath helper = h.path("Library/PrivilegedHelperTools/com.x.helper");
    auto base = test::bundleApp(h.path("Applications/X.app"), "com.x.App");
    AppOwnershipRule rule;
    rule.id = "x";
    rule.bundleIdentifiers = {"com.x.App"};
    rule.vendorWorkflow = "Use the X Remover.";
    // Copied from the first rule, so both name com.x.App and differ in the team and the text. The
    // application is given no such team here, so this rule must be passed over although its bundle
    // identifier matches.
    AppOwnershipRule teamRule = rule;
    teamRule.teamIdentifiers = {"TEAM000001"};
    teamRule.vendorWorkflow = "Never shown.";
    // The daemon has to stay the first item: the loop below picks these rows by the kind of
    // items[0] and then looks at steps[0].
    const ApplicationFootprint helpers{
        base.path, {item(daemon, Kind::launchDaemon), item(helper, Kind::privilegedHelper)}};

    struct Case {
        const char* name;
        std::vector<NestedBundle> nested;
        std::vector<AppOwnershipRule> rules;
        ApplicationFootprint footprint;
        Verdict verdict;
        std::vector<std::string> texts;
        std::vector<std::string> notes;
    };
    // In the uninstaller row the identifier com.x.UNINSTALL gives the bundle away, as the name
    // Remove.app does not, and its case is ignored. Once an uninstaller is found, the helpers move
    // from the notes into the blocker's text and the verdict turns from reviewable to
    // vendorWorkflow.
    const Case cases[] = {
        {"rule",
         {},
         {rule, teamRule},
         {base.path, {item(base.path, Kind::bundle)}},
         Verdict::vendorWorkflow,
         {"Use the X Remover."},
         {trashNote}},
        {"team mismatch", {}, {teamRule}, {base.path, {}}, Verdict::reviewable, {}, {trashNote}},
        {"helpers alone",
         {},
         {},
         helpers,
         Verdict::reviewable,
         {},
         {"The app installed system-wide helpers; removing them needs administrator rights.", trashNote}},
        {"helpers and an uninstaller inside",
         {{base.path.appending("Contents/Helpers/Remove.app"), "com.x.UNINSTALL",
           NestedBundle::Role::helperApplication}},
         {},
         helpers,
         Verdict::vendorWorkflow,
         {"The app installed system-wide helpers and contains its own uninstaller (Remove.app); use it, "
          "usually from "
          "the app's menu."},
         {trashNote}},
        {"system extensions",
         {{base.path.appending("Contents/Library/SystemExtensions/e.systemextension"), "com.x.e",
           NestedBundle::Role::systemExtension}},
         {},
         {base.path, {}},
         Verdict::vendorWorkflow,
         {"Its system extensions are removed by the system when the app removes them."},
         {trashNote}},
    };
    for (const Case& c : cases) {
        // Each row starts from a fresh copy, so the nested bundles of one row do not reach the
        // next.
        auto app = base;
        app.nestedBundles = c.nested;
        const UninstallPlan plan =
            UninstallPlanner(h.path("Library")).plan(app, c.footprint, {app}, {}, c.rules, now);
        EXPECT_EQ(plan.verdict, c.verdict) << c.name;
        EXPECT_EQ(vendorTexts(plan), c.texts) << c.name;
        EXPECT_EQ(plan.notes, c.notes) << c.name;
        if (!c.footprint.items.empty() && c.footprint.items[0].kind == Kind::launchDaemon) {
            EXPECT_EQ(plan.steps[0].proposal, Proposal::reportOnly) << c.name;
        }
    }
    auto withExtension = base;
    // Index 4 is the row of the system extensions; a row put in before it shifts the index.
    withExtension.nestedBundles = cases[4].nested;
    const UninstallPlan plan =
        UninstallPlanner(h.path("Library")).plan(withExtension, {base.path, {}}, {}, {}, {}, now);
    // System extensions give two blockers in a fixed order, and vendorTexts shows only the second,
    // so both are looked at here.
    ASSERT_EQ(plan.blockers.size(), 2u);
    EXPECT_TRUE(std::holds_alternative<UninstallBlocker::SystemExtensions>(plan.blockers[0].value));
    EXPECT_TRUE(std::holds_alternative<UninstallBlocker::VendorWorkflowRequired>(plan.blockers[1].value));
}

TEST(UninstallPlanner, AnUninstallerBesideTheApplication) {
    FakeHome h;
    // Two uninstallers share the application's folder. Uninstall Tool.app sorts before
    // Uninstaller.app, since a space comes before the letter e, so it is the answer both as the
    // one that names the app and as the first by name.
    h.tree.makeDirectory("Applications/Tool/Tool.app");
    h.tree.makeDirectory("Applications/Tool/Uninstaller.app");
    h.tree.makeDirectory("Applications/Tool/Uninstall Tool.app");
    h.tree.writeFile("Applications/Tool/Uninstall.txt", "x");
    h.tree.makeDirectory("Applications/Uninstall Direct.app");
    auto app = test::bundleApp(h.path("Applications/Tool/Tool.app"), "com.x.Tool");
    // The discovery root is one level above Applications/Tool, so that folder counts as the
    // application's own and is searched for an uninstaller.
    app.discoveryRoot = h.path("Applications");
    app.name = "Tool";
    EXPECT_EQ(UninstallPlanner::vendorUninstaller(app), h.path("Applications/Tool/Uninstall Tool.app"));
    app.name = "Other";
    EXPECT_EQ(UninstallPlanner::vendorUninstaller(app), h.path("Applications/Tool/Uninstall Tool.app"))
        << "the first by name when none names the app";
    // Uninstall Direct.app lies beside this application and fits its name, but in a folder that
    // other applications share, so it is not taken.
    auto direct = test::bundleApp(h.path("Applications/Direct.app"), "com.x.Direct");
    direct.name = "Direct";
    EXPECT_EQ(UninstallPlanner::vendorUninstaller(direct), std::nullopt) << "directly in a searched folder";
    const UninstallPlan plan = UninstallPlanner(h.path("Library")).plan(app, {app.path, {}}, {}, {}, {}, now);
    EXPECT_EQ(vendorTexts(plan),
              std::vector<std::string>{"The vendor provides an uninstaller: " +
                                       h.path("Applications/Tool/Uninstall Tool.app").bytes() + "."});
}

TEST(UninstallPlanner, OtherInstallationsOfTheSameApplication) {
    FakeHome h;
    const auto one = test::bundleApp(h.path("Applications/One/X.app"), "com.x.App");
    const auto two = test::bundleApp(h.path("Applications/Two/X.app"), "com.x.App");
    const auto none = test::bundleApp(h.path("Applications/Y.app"), std::nullopt);
    const auto other = test::bundleApp(h.path("Applications/Z.app"), std::nullopt);
    const UninstallPlanner planner(h.path("Library"));
    // The list holds the planned application itself, which must not come back as another
    // installation.
    const UninstallPlan plan = planner.plan(one, {one.path, {}}, {one, two, none}, {}, {}, now);
    EXPECT_EQ(plan.otherInstallations, std::vector<RawPath>{two.path});
    EXPECT_EQ(plan.notes,
              (std::vector<std::string>{"Other installations of this app keep the data they share with it.",
                                        trashNote}));
    // Here none and other both lack an identifier. Two empty optionals compare equal in C++, so a
    // missing identifier has to be ruled out before comparing, or unrelated applications would
    // count as copies of each other.
    EXPECT_TRUE(
        planner.plan(none, {none.path, {}}, {one, none, other}, {}, {}, now).otherInstallations.empty());
}

TEST(UninstallPlanner, TheStepOfEachItem) {
    FakeHome h;
    // This path is neither in the home folder nor below /etc or /usr, so the rows that use it test
    // kind, owners and evidence, not the place.
    const RawPath p("/x/item");
    const RawPath a("/A.app"), b("/B.app");
    // The first three rows are caches, which would otherwise go to the Trash like the logs: other
    // owners, a declared share or a mere name match outrank the kind and keep the item. The owners
    // a and b give the 2 in the text. A launch agent depends on its place, kept for review in the
    // home folder and only reported below /etc or /usr, while the daemon is reported even at the
    // neutral path.
    const struct {
        const char* name;
        FootprintItem item;
        RawPath systemLibrary;
        Proposal proposal;
        bool selected;
        std::string reason;
    } cases[] = {
        {"two owners", item(p, Kind::caches, {a, b}), RawPath("/etc"), Proposal::preserveByDefault, false,
         "Shared with 2 other app(s)."},
        {"declared", item(p, Kind::caches, {}, true), RawPath("/etc"), Proposal::preserveByDefault, false,
         "Shared with other software."},
        {"weak", item(p, Kind::caches, {}, false, {weak()}), RawPath("/etc"), Proposal::preserveByDefault,
         false, "Only a name match links it to this app."},
        {"logs", item(p, Kind::logs), RawPath("/etc"), Proposal::moveToTrash, true,
         "Caches, logs or window state the app recreates."},
        {"group", item(p, Kind::groupContainer), RawPath("/etc"), Proposal::preserveByDefault, false,
         "App Group data is never removed automatically."},
        {"user agent", item(h.home().appending(".config/autostart/x.desktop"), Kind::launchAgent),
         RawPath("/etc"), Proposal::preserveByDefault, false,
         "A background job for your account; review before removing."},
        {"agent below /etc", item(RawPath("/etc/xdg/autostart/x.desktop"), Kind::launchAgent),
         RawPath("/etc"), Proposal::reportOnly, false,
         "System-wide; needs administrator rights or its package manager."},
        {"agent below /usr", item(RawPath("/usr/lib/systemd/user/x.service"), Kind::launchAgent),
         RawPath("/etc"), Proposal::reportOnly, false,
         "System-wide; needs administrator rights or its package manager."},
        {"daemon", item(p, Kind::launchDaemon), RawPath("/etc"), Proposal::reportOnly, false,
         "System-wide; needs administrator rights or its package manager."},
        {"package", item(p, Kind::installedByPackage), RawPath("/etc"), Proposal::preserveByDefault, false,
         "Installed by the app's package; its purpose is unknown."},
        {"settings", item(p, Kind::preferences), RawPath("/etc"), Proposal::preserveByDefault, false,
         "Settings or personal data; kept unless you choose otherwise."},
    };
    for (const auto& c : cases) {
        const UninstallStep s =
            UninstallPlanner(c.systemLibrary, h.home()).step(c.item, Verdict::reviewable, false);
        EXPECT_EQ(s.item, c.item) << c.name;
        EXPECT_EQ(s.proposal, c.proposal) << c.name;
        EXPECT_EQ(s.selectedByDefault, c.selected) << c.name;
        EXPECT_EQ(s.reason, c.reason) << c.name;
    }
    // The Library layout: only the system Library's agents are system-wide.
    const FootprintItem usrAgent = item(RawPath("/usr/lib/x.plist"), Kind::launchAgent);
    EXPECT_EQ(UninstallPlanner(RawPath("/Library")).step(usrAgent, Verdict::reviewable, false).proposal,
              Proposal::preserveByDefault);
    // An agent below the folder the planner was given is still only reported, so the result above
    // comes from the place and not from the kind.
    EXPECT_EQ(UninstallPlanner(RawPath("/Library"))
                  .step(item(RawPath("/Library/LaunchAgents/x.plist"), Kind::launchAgent),
                        Verdict::reviewable, false)
                  .proposal,
              Proposal::reportOnly);
}
