/*
 * Works out how an installed application can be removed and what happens to each item of its
 * footprint, without moving or deleting anything itself. plan first gathers blockers and the texts
 * of every workflow that should replace a plain removal: package manager, ownership rules, vendor
 * uninstaller, system extensions. The verdict follows from those texts and the app's protection,
 * so it can be settled only after all of them are known. step then turns each footprint item into
 * a proposal under that verdict, and a running app keeps its steps from being preselected.
 */
#include "AppInventory/UninstallPlanner.h"

#include "AppInventory/FileProbe.h"
#include "AppInventory/InventoryTexts.h"
#include "AppInventory/PlainText.h"

#include <algorithm>

namespace brevanto {

namespace {

using Kind = AssociatedItemKind;
using PlainText::lowered;
using Proposal = UninstallStep::Proposal;
using Verdict = UninstallPlan::Verdict;
using Share = FootprintItem::Share;

} // namespace

// Absent unless both the manager and a package name that is not empty are known. The result is
// text to show; nothing here runs it.
std::optional<std::string> UninstallPlanner::packageManagerCommand(const InstalledApplication& app) {
    using Manager = InstalledApplication::Desktop::Manager;
    if (!app.desktop || !app.desktop->manager || !app.desktop->package || app.desktop->package->empty())
        return std::nullopt;
    const std::string& p = *app.desktop->package;
    switch (*app.desktop->manager) {
    case Manager::dpkg:
        return "apt remove " + p;
    case Manager::flatpak:
        return "flatpak uninstall " + p;
    case Manager::flatpakUser:
        return "flatpak uninstall --user " + p;
    case Manager::snap:
        return "snap remove " + p;
    }
    return std::nullopt;
}

std::optional<std::string> UninstallPlanner::packageManagerText(const InstalledApplication& app) {
    using Manager = InstalledApplication::Desktop::Manager;
    const std::optional<std::string> command = packageManagerCommand(app);
    // A command exists only when desktop, manager and package are all set, so the dereferences
    // below rely on this check.
    if (!command)
        return std::nullopt;
    switch (*app.desktop->manager) {
    case Manager::dpkg:
        return "It is installed by the package " + *app.desktop->package +
               "; remove it with the package manager (" + *command + ").";
    case Manager::flatpak:
    case Manager::flatpakUser:
        return "It is a Flatpak; remove it with " + *command + ".";
    case Manager::snap:
        return "It is a Snap; remove it with " + *command + ".";
    }
    return std::nullopt;
}

// Looks beside the app for a folder named like an uninstaller. One whose name ends with the app's
// name wins at once; otherwise the first other candidate in sorted order is returned.
std::optional<RawPath> UninstallPlanner::vendorUninstaller(const InstalledApplication& app) {
    const std::optional<RawPath> folder = app.path.parent();
    // Directly in the discovery root the neighbours are other apps, so an uninstaller found there
    // would say nothing about this one.
    if (!folder || *folder == app.discoveryRoot)
        return std::nullopt;
    const std::string appName = lowered(app.name);
    // A folder that cannot be listed counts as empty. Sorting makes the fallback independent of
    // the order in which the names arrive.
    std::vector<std::string> names = FileProbe::names(*folder, 200).value_or(std::vector<std::string>{});
    std::sort(names.begin(), names.end());
    std::optional<RawPath> first;
    for (const std::string& name : names) {
        if (!DisplayName::isValidUTF8(name))
            continue;
        const std::string lower = lowered(name);
        // "Uninstall Foo.app" passes by its beginning and "Foo Uninstaller.app" by the longer
        // word, but "Foo Uninstall.app" does not pass.
        if (!lower.starts_with("uninstall") && lower.find("uninstaller") == std::string::npos)
            continue;
        RawPath path = folder->appending(name);
        // The app may itself be named like an uninstaller and must not be offered as its own.
        // Plain files are passed over too.
        if (path == app.path || FileProbe::kind(path) != FileProbe::Kind::directory)
            continue;
        std::string_view stem = lower;
        if (stem.ends_with(".app"))
            stem.remove_suffix(4);
        // For the app "Foo", "Uninstall Bar.app" is only remembered below, while "Uninstall
        // Foo.app" is returned even though it sorts later.
        if (stem.ends_with(appName))
            return path;
        if (!first)
            first = std::move(path);
    }
    return first;
}

// The tests go from the strongest reason to the weakest: the verdict, then who shares the item,
// then its kind. Only an exclusive item can be proposed for the Trash, and it is preselected only
// when no vendor workflow applies and the app is not running.
UninstallStep UninstallPlanner::step(const FootprintItem& item, Verdict verdict, bool blocked) const {
    auto make = [&](Proposal proposal, bool selected, std::string reason) {
        return UninstallStep{item, proposal, selected, std::move(reason)};
    };
    if (verdict == Verdict::notRemovable)
        return make(Proposal::reportOnly, false, std::string(InventoryTexts::partOfSystem.shown()));
    switch (item.share()) {
    case Share::shared:
        // otherOwners may be empty although the item is shared, and then the text gives no number.
        return make(Proposal::preserveByDefault, false,
                    "Shared with " +
                        (item.otherOwners.empty()
                             ? std::string("other software")
                             : std::to_string(item.otherOwners.size()) + " other app(s)") +
                        ".");
    case Share::uncertain:
        return make(Proposal::preserveByDefault, false, "Only a name match links it to this app.");
    case Share::exclusive:
        break;
    }
    switch (item.kind) {
    case Kind::bundle:
        // This comes before the running check because quitting the app would not make its bundle
        // removable by hand here.
        if (verdict == Verdict::vendorWorkflow)
            return make(Proposal::reportOnly, false, std::string(InventoryTexts::removeOtherwise.shown()));
        if (blocked)
            return make(Proposal::moveToTrash, false, "Quit the app first.");
        return make(Proposal::moveToTrash, true, "The application bundle.");
    case Kind::caches:
    case Kind::savedState:
    case Kind::logs:
        // The proposal stays the Trash in every case; a vendor workflow or a running app only
        // takes away the preselection.
        return make(Proposal::moveToTrash, verdict != Verdict::vendorWorkflow && !blocked,
                    "Caches, logs or window state the app recreates.");
    case Kind::groupContainer:
        return make(Proposal::preserveByDefault, false, "App Group data is never removed automatically.");
    case Kind::launchAgent: {
        // On Linux the system's own job folders lie below /etc and /usr.
        const bool systemWide =
            systemLibrary.isPrefix(item.path) || (home && RawPath("/usr").isPrefix(item.path));
        if (!systemWide)
            return make(Proposal::preserveByDefault, false,
                        "A background job for your account; review before removing.");
        [[fallthrough]];
    }
    case Kind::launchDaemon:
    case Kind::privilegedHelper:
        return make(Proposal::reportOnly, false, std::string(InventoryTexts::systemWide.shown()));
    case Kind::installedByPackage:
        return make(Proposal::preserveByDefault, false,
                    "Installed by the app's package; its purpose is unknown.");
    case Kind::applicationSupport:
    case Kind::preferences:
    case Kind::container:
    case Kind::applicationScripts:
    case Kind::httpStorage:
    case Kind::webKitData:
    case Kind::cookies:
    case Kind::toolData:
        // These kinds hold the user's own data and share the cautious answer after the switch.
        break;
    }
    return make(Proposal::preserveByDefault, false,
                "Settings or personal data; kept unless you choose otherwise.");
}

// The order of the sections fixes the order of blockers and notes, and some later sections apply
// only while vendorTexts is still empty.
UninstallPlan UninstallPlanner::plan(const InstalledApplication& app, const ApplicationFootprint& footprint,
                                     const std::vector<InstalledApplication>& allApplications,
                                     const ProcessSnapshot& processes,
                                     const std::vector<AppOwnershipRule>& rules, Date now) const {
    std::vector<UninstallBlocker> blockers;
    // The type of the payload selects the alternative of the variant. It is taken by value so that
    // decltype names the plain type and not a reference.
    auto block = [&](auto payload) {
        UninstallBlocker& blocker = blockers.emplace_back();
        blocker.value.emplace<decltype(payload)>(std::move(payload));
    };
    std::vector<std::string> notes;
    std::vector<std::string> vendorTexts;

    if (app.protection)
        block(UninstallBlocker::ProtectedSystemApp{
            std::string(*app.protection == InstalledApplication::Protection::systemVolume
                            ? InventoryTexts::protectedLocation.shown()
                            : InventoryTexts::signedAsSystem.shown())});
    const std::vector<RunningProcess> running = processes.processes(app.path);
    // The list is copied into the blocker because its emptiness is asked again when the steps are
    // made.
    if (!running.empty())
        block(UninstallBlocker::Running{running});
    if (processes.unreadableCount >= 1)
        notes.push_back(
            std::to_string(processes.unreadableCount) +
            " processes of other users or the system could not be checked, so a helper running as "
            "another user may be missed.");
    std::vector<RawPath> extensions;
    for (const NestedBundle& nested : app.systemExtensions())
        extensions.push_back(nested.path);
    if (!extensions.empty())
        block(UninstallBlocker::SystemExtensions{extensions});

    for (const AppOwnershipRule& rule : rules)
        if (rule.match(app) == AppOwnershipRule::Match::strong && rule.vendorWorkflow)
            vendorTexts.push_back(*rule.vendorWorkflow);
    // A package manager's records break when its files are moved: it removes what it
    // installed. What it installed for the system itself is not to be removed at all.
    if (home && !app.protection) {
        // The location counts only when no package manager claims the app, so a managed app
        // outside home gets one text and not two.
        if (std::optional<std::string> managed = packageManagerText(app))
            vendorTexts.push_back(std::move(*managed));
        else if (!home->isPrefix(app.path))
            vendorTexts.emplace_back(outsideHomeText);
    }
    if (std::optional<RawPath> uninstaller = vendorUninstaller(app))
        vendorTexts.push_back("The vendor provides an uninstaller: " + uninstaller->displayString() + ".");

    const bool systemHelpers =
        std::any_of(footprint.items.begin(), footprint.items.end(), [](const FootprintItem& i) {
            // Helpers that other software shares do not count, since removing this app should not
            // involve them.
            return i.share() == Share::exclusive &&
                   (i.kind == Kind::launchDaemon || i.kind == Kind::privilegedHelper);
        });
    // Any workflow found so far already covers the helpers, so an uninstaller inside the app is
    // looked for only without one.
    if (vendorTexts.empty() && systemHelpers) {
        const NestedBundle* own = nullptr;
        for (const NestedBundle& nested : app.nestedBundles) {
            const std::string_view last = nested.path.lastComponent();
            // The name is lowered only after it proved to be valid UTF-8. A bundle with an
            // unreadable name can still be found by its identifier.
            const bool byName =
                DisplayName::isValidUTF8(last) && lowered(last).find("uninstall") != std::string::npos;
            const bool byIdentifier =
                nested.bundleIdentifier &&
                lowered(*nested.bundleIdentifier).find("uninstall") != std::string::npos;
            if (byName || byIdentifier) {
                own = &nested;
                break;
            }
        }
        if (own) {
            const std::string_view last = own->path.lastComponent();
            vendorTexts.push_back(
                "The app installed system-wide helpers and contains its own uninstaller (" +
                (DisplayName::isValidUTF8(last) ? std::string(last) : std::string("uninstaller")) +
                "); use it, usually from the app's menu.");
        } else {
            notes.emplace_back(
                "The app installed system-wide helpers; removing them needs administrator rights.");
        }
    }
    // The general advice on extensions is the last resort, given only when nothing more specific
    // was found.
    if (!extensions.empty() && vendorTexts.empty())
        vendorTexts.emplace_back(InventoryTexts::systemExtensionsRemoval.shown());
    for (const std::string& text : vendorTexts)
        block(UninstallBlocker::VendorWorkflowRequired{text});

    std::vector<RawPath> others;
    // Without this test, two apps that both lack an identifier would compare equal and pass for
    // installations of the same app.
    if (app.bundleIdentifier)
        for (const InstalledApplication& other : allApplications)
            if (other.path != app.path && other.bundleIdentifier == app.bundleIdentifier)
                others.push_back(other.path);
    if (!others.empty())
        notes.emplace_back("Other installations of this app keep the data they share with it.");
    if (app.isMacAppStore)
        notes.emplace_back("Mac App Store apps can be reinstalled from the App Store; the purchase stays "
                           "with your Apple Account.");
    notes.emplace_back("Moving items to the Trash frees space only when the Trash is emptied.");

    // Protection outranks every workflow: a protected app that also matches a rule keeps the
    // rule's blocker but stays not removable.
    const Verdict verdict = app.protection         ? Verdict::notRemovable
                            : !vendorTexts.empty() ? Verdict::vendorWorkflow
                                                   : Verdict::reviewable;
    std::vector<UninstallStep> steps;
    const std::optional<std::string> command = home ? packageManagerCommand(app) : std::nullopt;
    for (const FootprintItem& item : footprint.items) {
        // Only running processes count as blocked here; the other blockers reach step through the
        // verdict.
        UninstallStep& made = steps.emplace_back(step(item, verdict, !running.empty()));
        // The workflow of a package manager is its command.
        if (command && verdict == Verdict::vendorWorkflow && item.kind == Kind::bundle &&
            made.proposal == Proposal::reportOnly)
            made.reason = "Remove it with " + *command + ".";
    }
    return UninstallPlan{
        app, now, verdict, std::move(blockers), std::move(steps), std::move(others), std::move(notes)};
}

} // namespace brevanto
