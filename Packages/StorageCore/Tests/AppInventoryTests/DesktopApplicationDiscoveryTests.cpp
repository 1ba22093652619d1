/*
 * Tests how desktop entries, Flatpaks, snaps, AppImages and packages become one list of installed
 * applications. The fixture lays out a home and system folders in a temporary tree, points the
 * locations at them, and replaces the flatpak command and the package database with tables. Each
 * test writes entries and programs, runs discover over the roots that exist, and checks which
 * path, name, version and manager every application got, and which entries were merged or left
 * out. The parsers and the search for a program are tested directly; one last test reads the real
 * Vim package where there is one.
 */
#include "AppInventory/DesktopApplicationDiscovery.h"
#include "AppInventory/DpkgDatabase.h"
#include "AppInventory/FileProbe.h"
#include "Scanner/PlatformIO.h"
#include "ScannerTests/FakeCommandRunner.h"
#include "TestSupport/Programs.h"
#include "TestSupport/TempTree.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <map>
#include <sys/stat.h>

using namespace brevanto;
using Manager = InstalledApplication::Desktop::Manager;

namespace {

// The returned function owns the table, so it may outlive the call. A name not in the table is
// unset, and the real environment is never consulted.
XdgFolders::Environment environmentOf(std::map<std::string, std::string, std::less<>> variables) {
    return [variables = std::move(variables)](std::string_view name) -> std::optional<std::string> {
        // Looking up a string_view without building a string needs the map's transparent
        // std::less<>.
        auto found = variables.find(name);
        return found == variables.end() ? std::nullopt : std::optional<std::string>(found->second);
    };
}

// Both parts are written as they are: rest may hold several key lines, and a backslash in the name
// reaches the file as an escape for the entry parser.
std::string entry(std::string_view name, std::string_view rest) {
    return "[Desktop Entry]\nType=Application\nName=" + std::string(name) + "\n" + std::string(rest) + "\n";
}

// Owners from a table, as a package database would answer them.
class TableOwnership final : public PackageOwnership {
public:
    std::map<RawPath, PackageOwner> owners;
    std::optional<PackageOwner> owner(const RawPath& path) const override {
        // Only the exact path has an owner; a folder in the table does not answer for the files
        // below it.
        auto found = owners.find(path);
        return found == owners.end() ? std::nullopt : std::optional(found->second);
    }
};

// Returns the first application of that name, or null. The pointer leads into the vector, so the
// vector must stay alive and unchanged while it is used.
const InstalledApplication* named(const std::vector<InstalledApplication>& apps, std::string_view name) {
    auto found =
        std::find_if(apps.begin(), apps.end(), [&](const InstalledApplication& a) { return a.name == name; });
    return found == apps.end() ? nullptr : &*found;
}

// A home, a system data folder, Flatpak installations and snaps, all in a temporary tree.
class DesktopTree : public ::testing::Test {
protected:
    void SetUp() override {
        // Only these two roots exist in every test; the others come into being when a test writes
        // into them.
        tree.makeDirectory("home/.local/share/applications");
        tree.makeDirectory("share/applications");
        // LANG asks for German, so an entry with Name[de] is listed under that name.
        locations = DesktopApplicationDiscovery::Locations::forHome(
            RawPath(tree.path("home")),
            environmentOf({{"XDG_DATA_DIRS", tree.path("share")}, {"LANG", "de_DE.UTF-8"}}));
        // forHome sets these to fixed system paths. Without the change the tests would read the
        // Flatpaks and snaps of the machine they run on.
        locations.systemFlatpak = RawPath(tree.path("flatpak"));
        locations.snapDesktop = RawPath(tree.path("snapd/desktop"));
        locations.snapMount = RawPath(tree.path("snap"));
        // The answer is found by the complete command line, so a change to the arguments in
        // discovery needs one here. The second line ends after its tab: an application listed
        // without a version.
        runner->answers["flatpak list --app --columns=application,version"] =
            test::outputOf("org.example.Tool\t1.4.2\norg.example.Sys\t\n");
    }

    // A Flatpak installed as flatpak installs it: the export is a link into the
    // deployed app, whose "current" and "active" are links too.
    void flatpak(std::string_view installation, std::string_view id, std::string_view entryText) {
        const std::string app = std::string(installation) + "/app/" + std::string(id);
        // The only real file of the layout; everything else leads here through links.
        tree.writeFile(app + "/x86_64/stable/0123abcd/export/share/applications/" + std::string(id) +
                           ".desktop",
                       entryText);
        // The links are relative, each read from its own folder: current leads to x86_64/stable,
        // and active from there to 0123abcd.
        tree.makeSymlink(app + "/x86_64/stable/active", "0123abcd");
        tree.makeSymlink(app + "/current", "x86_64/stable");
        tree.makeDirectory(std::string(installation) + "/exports/share/applications");
        // Three steps up from exports/share/applications is the installation, from where the link
        // goes through app, current and active to the entry. Discovery has to follow all of it to
        // read the text.
        tree.makeSymlink(std::string(installation) + "/exports/share/applications/" + std::string(id) +
                             ".desktop",
                         "../../../app/" + std::string(id) + "/current/active/export/share/applications/" +
                             std::string(id) + ".desktop");
    }

    // The execute bit is what sets this apart from writeFile: TryExec and the openers' targets
    // depend on it.
    std::string program(std::string_view relative) {
        const std::string path = tree.writeFile(relative, "#!/bin/sh\n");
        ::chmod(path.c_str(), 0755);
        return path;
    }

    std::vector<InstalledApplication>
    discover(std::shared_ptr<const PackageOwnership> packages = nullptr) const {
        // Without packages no path has an owner, so versions and managers can come only from
        // Flatpak, snap or nothing.
        DesktopApplicationDiscovery discovery(locations, std::move(packages), runner);
        std::vector<RawPath> roots;
        // Folders that do not exist are left out here, before discover sees them. The paths are
        // moved out of a temporary vector, so locations itself stays intact.
        for (RawPath& root : locations.roots())
            if (FileProbe::kind(root) == FileProbe::Kind::directory)
                roots.push_back(std::move(root));
        return discovery.discover(roots);
    }

    RawPath at(std::string_view relative) const { return RawPath(tree.path(relative)); }

    test::TempTree tree;
    DesktopApplicationDiscovery::Locations locations;
    std::shared_ptr<test::FakeCommandRunner> runner = std::make_shared<test::FakeCommandRunner>();
};

} // namespace

TEST_F(DesktopTree, FlatpaksAtTheirAppFolders) {
    // Installed for the user, below the home's data folder; the next one is installed for the
    // system. The two must come back with different managers.
    flatpak("home/.local/share/flatpak", "org.example.Tool",
            entry("Tool",
                  "Name[de]=Werkzeug\nIcon=org.example.Tool\nExec=/usr/bin/flatpak run org.example.Tool\n"
                  "X-Flatpak=org.example.Tool"));
    flatpak("flatpak", "org.example.Sys",
            entry("Sys", "Exec=/usr/bin/flatpak run org.example.Sys\nX-Flatpak=org.example.Sys"));
    // The entry names a Flatpak, but neither installation has an app folder for it.
    tree.writeFile("share/applications/org.example.Gone.desktop",
                   entry("Gone", "Exec=/usr/bin/flatpak run org.example.Gone\nX-Flatpak=org.example.Gone"));

    const std::vector<InstalledApplication> apps = discover();
    ASSERT_EQ(apps.size(), 3u);
    const InstalledApplication* tool = named(apps, "Werkzeug"); // in the user's language
    ASSERT_TRUE(tool);
    // The application is the app folder, not the exported link or the deployment it leads to, so
    // the path stays the same over updates.
    EXPECT_EQ(tool->path, at("home/.local/share/flatpak/app/org.example.Tool"));
    EXPECT_EQ(tool->bundleIdentifier, "org.example.Tool");
    EXPECT_EQ(tool->version, "1.4.2");
    // The root is the folder in which the entry was found, which is not a parent of the
    // application's path.
    EXPECT_EQ(tool->discoveryRoot, at("home/.local/share/flatpak/exports/share/applications"));
    EXPECT_EQ(tool->desktop,
              (InstalledApplication::Desktop{
                  "org.example.Tool.desktop",
                  at("home/.local/share/flatpak/exports/share/applications/org.example.Tool.desktop"),
                  "org.example.Tool", Manager::flatpakUser, "org.example.Tool"}));
    // Signatures belong to bundles; applications from desktop entries carry none.
    EXPECT_EQ(tool->signing, std::nullopt);
    EXPECT_EQ(tool->protection, std::nullopt);
    EXPECT_TRUE(tool->problems.empty());

    const InstalledApplication* sys = named(apps, "Sys");
    ASSERT_TRUE(sys);
    EXPECT_EQ(sys->path, at("flatpak/app/org.example.Sys"));
    EXPECT_EQ(sys->desktop->manager, Manager::flatpak);
    EXPECT_EQ(sys->version, std::nullopt); // flatpak lists it without one

    // An entry of a Flatpak that no installation has is only its entry.
    const InstalledApplication* gone = named(apps, "Gone");
    ASSERT_TRUE(gone);
    EXPECT_EQ(gone->path, at("share/applications/org.example.Gone.desktop"));
    EXPECT_EQ(gone->desktop->manager, std::nullopt);
    // The identifier survives without an installation, as it does not depend on the app folder.
    EXPECT_EQ(gone->bundleIdentifier, "org.example.Gone");

    // One run serves all the Flatpaks: the versions are fetched as a list, not application by
    // application.
    EXPECT_EQ(runner->calls(), std::vector<std::string>{"flatpak list --app --columns=application,version"});
}

TEST_F(DesktopTree, SnapsAtTheirFolders) {
    // This entry and the next give the same instance name, so they belong to one snap and must end
    // up as one application.
    tree.writeFile("snapd/desktop/applications/tool_tool.desktop",
                   entry("Snap Tool", "Exec=/usr/bin/snap run tool\nX-SnapInstanceName=tool"));
    tree.writeFile("snapd/desktop/applications/tool_other.desktop",
                   entry("Other", "Exec=/usr/bin/snap run tool.other\nX-SnapInstanceName=tool"));
    tree.writeFile("snap/tool/12/meta/snap.yaml", "name: tool\nversion: '1.2'\nsummary: x\n");
    // The version is read through current, here revision 12. The application's path stays
    // snap/tool, above the revisions.
    tree.makeSymlink("snap/tool/current", "12");
    // There is no snap/lost, so this entry cannot be traced to a folder.
    tree.writeFile("snapd/desktop/applications/lost_lost.desktop",
                   entry("Lost", "Exec=/usr/bin/snap run lost\nX-SnapInstanceName=lost"));

    const std::vector<InstalledApplication> apps = discover();
    // Three entries make two applications, as the two of the tool snap are joined.
    ASSERT_EQ(apps.size(), 2u);
    const InstalledApplication* tool = named(apps, "Snap Tool");
    ASSERT_TRUE(tool);
    EXPECT_EQ(tool->path, at("snap/tool"));
    EXPECT_EQ(tool->version, "1.2");
    EXPECT_EQ(tool->desktop->manager, Manager::snap);
    EXPECT_EQ(tool->desktop->package, "tool");
    EXPECT_EQ(tool->desktop->desktopID, "tool_tool.desktop");
    // The entry that does not lead is kept as a nested helper, so no entry of the snap is lost
    // from the result.
    ASSERT_EQ(tool->nestedBundles.size(), 1u);
    EXPECT_EQ(tool->nestedBundles[0], (NestedBundle{at("snapd/desktop/applications/tool_other.desktop"),
                                                    std::nullopt, NestedBundle::Role::helperApplication}));
    EXPECT_EQ(named(apps, "Lost")->path, at("snapd/desktop/applications/lost_lost.desktop"));
    EXPECT_TRUE(runner->calls().empty()); // no Flatpak: flatpak is not run
}

TEST_F(DesktopTree, EntriesOfOneProgramAreOneApplication) {
    // Lies in the home's .local/bin, one of the program folders, so entries can start it by its
    // bare name.
    const std::string editor = program("home/.local/bin/brv-editor");
    // Comes before brv-editor.desktop in byte order (a hyphen is 0x2D, a dot 0x2E), and yet the
    // plain entry has to lead. The first file read does not simply win.
    tree.writeFile("share/applications/brv-editor-new.desktop",
                   entry("Editor (new window)", "Exec=brv-editor --new %F"));
    tree.writeFile("share/applications/brv-editor.desktop",
                   entry("Editor", "Icon=editor\nTryExec=brv-editor\nExec=brv-editor %F"));
    // Starts the same program by its absolute path and with another argument; entries are joined
    // by the program found, not by the text of Exec.
    tree.writeFile("share/applications/org.example.Edit.desktop",
                   entry("Edit", "Exec=" + editor + " --edit"));
    // The program word is a shell, which would make all scripts one application; the script after
    // it is what counts.
    tree.writeFile("share/applications/script.desktop",
                   entry("Script", "Exec=sh " + tree.path("home/run.sh")));
    program("home/run.sh");
    // A program that cannot be found does not hide the entry, as there is no TryExec.
    tree.writeFile("share/applications/missing.desktop", entry("Missing", "Exec=not-installed-anywhere"));

    const std::vector<InstalledApplication> apps = discover();
    std::vector<std::string> names;
    for (const InstalledApplication& a : apps)
        names.push_back(a.name);
    // Sorted by name. The two other entries of the editor do not appear, as they have become its
    // nested bundles.
    EXPECT_EQ(names, (std::vector<std::string>{"Editor", "Missing", "Script"}));

    const InstalledApplication& one = apps[0];
    EXPECT_EQ(one.path, RawPath(editor));
    EXPECT_EQ(one.executableName, "brv-editor");
    EXPECT_EQ(one.bundleIdentifier, std::nullopt); // no reverse-DNS name: no problem either
    EXPECT_TRUE(one.problems.empty());
    EXPECT_EQ(one.discoveryRoot, at("share/applications"));
    EXPECT_EQ(one.desktop->icon, "editor");
    EXPECT_EQ(one.desktop->manager, std::nullopt);
    // Only org.example.Edit has a reverse-DNS name and so an identifier; brv-editor-new is listed
    // without one.
    EXPECT_EQ(one.nestedBundles,
              (std::vector<NestedBundle>{{at("share/applications/brv-editor-new.desktop"), std::nullopt,
                                          NestedBundle::Role::helperApplication},
                                         {at("share/applications/org.example.Edit.desktop"),
                                          "org.example.Edit", NestedBundle::Role::helperApplication}}));
    EXPECT_EQ(apps[1].path, at("share/applications/missing.desktop")); // no program: the entry
    EXPECT_EQ(apps[2].path, at("home/run.sh"));                        // the script, not sh
}

TEST_F(DesktopTree, PrecedenceHiddenAndInvisibleEntries) {
    // The user's file of the same name stands for this one: Hidden=true there removes the
    // application, though this entry is complete.
    tree.writeFile("share/applications/tool.desktop", entry("Tool", "Exec=tool"));
    tree.writeFile("home/.local/share/applications/tool.desktop", "[Desktop Entry]\nHidden=true\n");
    tree.writeFile("share/applications/other.desktop", entry("Other", "Exec=tool2"));
    // A file that is no entry at all does not count as the user's choice, so the system's Other
    // stays listed.
    tree.writeFile("home/.local/share/applications/other.desktop", "Not an entry at all\n");
    tree.writeFile("share/applications/mine.desktop", entry("System's", "Exec=mine"));
    // Both files are good and share a desktop ID; the one in the home wins, in name and in
    // discovery root.
    tree.writeFile("home/.local/share/applications/mine.desktop", entry("Mine", "Exec=mine"));
    // This entry, the link and the nameless one are well placed but describe nothing to list: one
    // asks not to be shown, one is no application, one has no name.
    tree.writeFile("share/applications/quiet.desktop", entry("Quiet", "NoDisplay=true\nExec=tool"));
    tree.writeFile("share/applications/link.desktop",
                   "[Desktop Entry]\nType=Link\nName=Link\nURL=https://x\n");
    tree.writeFile("share/applications/nameless.desktop", "[Desktop Entry]\nType=Application\nExec=tool\n");
    // The subfolder becomes part of the desktop ID, with a hyphen for the slash: kde/kate.desktop
    // is kde-kate.desktop.
    tree.writeFile("share/applications/kde/kate.desktop", entry("Kate", "Exec=kate"));
    // A name starting with a dot is skipped, as is a file without the .desktop suffix, whatever
    // the text inside.
    tree.writeFile("share/applications/.hidden.desktop", entry("Dot", "Exec=dot"));
    tree.writeFile("share/applications/notes.txt", entry("Text", "Exec=text"));

    const std::vector<InstalledApplication> apps = discover();
    std::vector<std::pair<std::string, std::string>> seen;
    for (const InstalledApplication& a : apps)
        seen.emplace_back(a.name, a.desktop->desktopID);
    // None of these programs is installed; the entries are listed all the same, which keeps this
    // test about the entries alone.
    EXPECT_EQ(seen, (std::vector<std::pair<std::string, std::string>>{
                        {"Kate", "kde-kate.desktop"}, {"Mine", "mine.desktop"}, {"Other", "other.desktop"}}));
    EXPECT_EQ(named(apps, "Mine")->discoveryRoot, at("home/.local/share/applications"));
}

TEST_F(DesktopTree, AppImages) {
    // Written without the execute bit and without a real image inside: the file name is enough to
    // be listed.
    tree.writeFile("home/Applications/Tool-1.0-x86_64.AppImage", "ELF");
    // The byte E9 alone is not valid UTF-8. The path must keep it as it is, or the file could not
    // be opened again; only the name shown is escaped.
    tree.writeFile("home/Applications/caf\xE9.AppImage", "ELF");
    tree.writeFile("home/Applications/lower.appimage", "ELF");
    tree.writeFile("home/Applications/notes.txt", "x");
    // Neither a folder nor a link counts as an AppImage. The link leads to one already listed,
    // which would otherwise appear twice.
    tree.makeDirectory("home/Applications/Folder.AppImage");
    tree.makeSymlink("home/Applications/Link.AppImage", "Tool-1.0-x86_64.AppImage");
    // Downloads is itself a root, so this file can be found both directly and through the entry
    // below. It must appear once, with the name and the root of its entry.
    const std::string started = program("home/Downloads/Started.AppImage");
    tree.writeFile("home/.local/share/applications/appimagekit-started.desktop",
                   entry("Started App", "Exec=" + started + " %U"));

    const std::vector<InstalledApplication> apps = discover();
    std::vector<std::pair<std::string, RawPath>> seen;
    for (const InstalledApplication& a : apps)
        seen.emplace_back(a.name, a.path);
    // The order ignores case: with plain byte order the names in capitals would come before caf
    // and lower.
    EXPECT_EQ(seen, (std::vector<std::pair<std::string, RawPath>>{
                        {"caf\\xE9", at("home/Applications/caf\xE9.AppImage")}, // its name escaped
                        {"lower", at("home/Applications/lower.appimage")},
                        {"Started App", RawPath(started)},
                        {"Tool-1.0-x86_64", at("home/Applications/Tool-1.0-x86_64.AppImage")}}));
    EXPECT_EQ(apps[3].discoveryRoot, at("home/Applications"));
    // An AppImage without an entry has no desktop details at all, not empty ones.
    EXPECT_EQ(apps[3].desktop, std::nullopt);
    EXPECT_EQ(apps[2].discoveryRoot, at("home/.local/share/applications"));
}

TEST_F(DesktopTree, PackagesOwnPrograms) {
    const std::string tool = program("home/.local/bin/brv-tool");
    const std::string shell = program("home/.local/bin/brv-shell");
    tree.writeFile("share/applications/org.example.Tool.desktop", entry("Tool", "Exec=brv-tool"));
    tree.writeFile("share/applications/shell.desktop", entry("Shell", "Exec=brv-shell"));
    tree.writeFile("share/applications/doc.desktop", entry("Doc", "Exec=nowhere"));
    auto packages = std::make_shared<TableOwnership>();
    // The last value is the path the application gets, here a folder above the program. The
    // version is passed on whole, with its epoch and revision.
    packages->owners[RawPath(tool)] = PackageOwner{"tool", "1:2.0-1", false, at("home/.local")};
    // The third value is true only here, and it is what makes Shell protected below.
    packages->owners[RawPath(shell)] = PackageOwner{"shell", "5.2", true, RawPath(shell)};
    // The entry's program does not exist, so the owner can be found only by the path of the entry
    // itself.
    packages->owners[at("share/applications/doc.desktop")] =
        PackageOwner{"doc", "1", false, at("share/applications/doc.desktop")};

    const std::vector<InstalledApplication> apps = discover(packages);
    ASSERT_EQ(apps.size(), 3u);
    const InstalledApplication* tool_ = named(apps, "Tool");
    EXPECT_EQ(tool_->path, at("home/.local")); // the top-level path of its package
    EXPECT_EQ(tool_->version, "1:2.0-1");
    // The identifier still comes from the entry's name, not from the package.
    EXPECT_EQ(tool_->bundleIdentifier, "org.example.Tool");
    EXPECT_EQ(tool_->desktop->manager, Manager::dpkg);
    EXPECT_EQ(tool_->desktop->package, "tool");
    EXPECT_EQ(tool_->protection, std::nullopt);
    EXPECT_EQ(named(apps, "Shell")->protection, InstalledApplication::Protection::systemVolume);
    EXPECT_EQ(named(apps, "Doc")->desktop->package, "doc");
}

TEST_F(DesktopTree, EntriesOfALauncherAreWhatTheyStart) {
    // The openers are put among the tree's programs so that their names can be resolved on a
    // machine that has neither.
    program("home/.local/bin/gio");
    program("home/.local/bin/xdg-open");
    const std::string manual = tree.writeFile("home/Documents/manual.pdf", "%PDF");
    ::chmod(manual.c_str(), 0644);
    // A drive that marks every file executable: the document is still no program.
    const std::string marked = tree.writeFile("media/usb/slides.odp", "PK");
    ::chmod(marked.c_str(), 0755);
    tree.writeFile("share/applications/slides.desktop", entry("Slides", "Exec=xdg-open " + marked));
    const std::string notes = tree.writeFile("home/Documents/My Notes.md", "# notes");
    // Lies outside the program folders, so only the absolute path given to gio can lead to it.
    const std::string tool = program("opt/tool/run");
    tree.makeDirectory("home/Projects");
    tree.writeFile("share/applications/chat.desktop",
                   entry("Chat", "Exec=gio open https://example.org/chat"));
    tree.writeFile("share/applications/manual.desktop", entry("Manual", "Exec=gio open " + manual));
    // The space in the file's name is percent-encoded, as a URL needs it, so the target is not
    // literally a path.
    tree.writeFile("share/applications/notes.desktop",
                   entry("Notes", "Exec=xdg-open file://" + tree.path("home/Documents/My%20Notes.md")));
    tree.writeFile("share/applications/projects.desktop",
                   entry("Projects", "Exec=xdg-open " + tree.path("home/Projects")));
    tree.writeFile("share/applications/opened-tool.desktop", entry("Opened Tool", "Exec=gio open " + tool));
    // There is no X-Flatpak key, so the ID has to come from Exec, past the words run and
    // --branch=stable.
    tree.writeFile("share/applications/maps.desktop",
                   entry("Maps", "Exec=flatpak run --branch=stable org.example.Maps"));
    // Creates the app folder with its current below the system installation, which is what makes
    // this Flatpak count as installed.
    tree.writeFile("flatpak/app/org.example.Maps/current/x", "");
    // "gio launch" starts another entry: that entry's program, else that entry.
    const std::string editor = program("home/.local/bin/brv-editor");
    tree.writeFile("share/applications/brv-editor.desktop", entry("Editor", "Exec=brv-editor %F"));
    // Leads through the launched entry to brv-editor, so this entry and Editor share a program and
    // are joined.
    tree.writeFile(
        "share/applications/launch-editor.desktop",
        entry("Launch Editor", "Exec=gio launch " + tree.path("share/applications/brv-editor.desktop")));
    // Lies outside every root, so it is reached only through the launch; its own program does not
    // exist.
    tree.writeFile("home/other.desktop", "[Desktop Entry]\nType=Application\nName=O\nExec=gone-program\n");
    tree.writeFile("share/applications/launch-other.desktop",
                   entry("Launch Other", "Exec=gio launch " + tree.path("home/other.desktop")));
    auto packages = std::make_shared<TableOwnership>();
    // The launcher's own package owns no application it starts.
    packages->owners[at("home/.local/bin/gio")] =
        PackageOwner{"libglib2.0-bin", "2.74", false, at("home/.local/bin/gio")};

    const std::vector<InstalledApplication> apps = discover(packages);
    std::map<std::string, RawPath> paths;
    for (const InstalledApplication& app : apps) {
        // Keyed by name, which works because no two entries here share one. Reading an absent name
        // below gives an empty path, so the comparison fails instead of the test crashing.
        paths[app.name] = app.path;
        EXPECT_NE(app.desktop->package, "libglib2.0-bin") << app.name;
    }
    // A URL, a document or a folder an opener opens is never the application: the entry
    // alone is.
    EXPECT_EQ(paths["Chat"], at("share/applications/chat.desktop"));
    EXPECT_EQ(paths["Manual"], at("share/applications/manual.desktop"));
    EXPECT_EQ(paths["Notes"], at("share/applications/notes.desktop"));
    EXPECT_EQ(paths["Projects"], at("share/applications/projects.desktop"));
    EXPECT_EQ(paths["Slides"], at("share/applications/slides.desktop"));
    // The document must not be the path of any application, not only of Notes, whatever name it
    // might be listed under.
    for (const InstalledApplication& app : apps)
        EXPECT_NE(app.path, RawPath(notes)) << app.name;
    // A program it opens is.
    EXPECT_EQ(paths["Opened Tool"], RawPath(tool));
    EXPECT_EQ(named(apps, "Opened Tool")->executableName, "run");
    EXPECT_EQ(paths["Editor"], RawPath(editor));
    // Asked with contains, since looking the name up with [] would add it.
    EXPECT_FALSE(paths.contains("Launch Editor")) << "one application with the entry it launches";
    EXPECT_EQ(paths["Launch Other"], at("home/other.desktop"));
    // The entry stands in for a program that was not found, so there is no executable to name.
    EXPECT_EQ(named(apps, "Launch Other")->executableName, std::nullopt);
    const InstalledApplication* maps = named(apps, "Maps");
    // Comes out at the app folder, as for an exported Flatpak, though the entry is an ordinary one
    // in share/applications.
    EXPECT_EQ(maps->path, at("flatpak/app/org.example.Maps"));
    EXPECT_EQ(maps->desktop->manager, Manager::flatpak);
}

TEST_F(DesktopTree, WrappersAreNotTheApplication) {
    // Real programs as far as the search can tell, so discovery has to know them as wrappers:
    // otherwise each would be taken for the application.
    program("home/.local/bin/nohup");
    program("home/.local/bin/timeout");
    program("home/.local/bin/nice");
    const std::string x = program("home/.local/bin/brv-x");
    const std::string y = program("home/.local/bin/brv-y");
    // Two wrappers in a row, and the 5 is the operand of timeout: all three words must be passed
    // over to reach brv-x.
    tree.writeFile("share/applications/x.desktop", entry("X", "Exec=nohup timeout 5 brv-x"));
    // Here the wrapper has an option with a value of its own; taking 10 for the program would find
    // nothing.
    tree.writeFile("share/applications/y.desktop", entry("Y", "Exec=nice -n 10 brv-y --quiet"));
    tree.writeFile("share/applications/z.desktop", entry("Z", "Exec=timeout 30 brv-x --other"));

    const std::vector<InstalledApplication> apps = discover();
    // X and Z use different wrappers and arguments but end at the same program, so three entries
    // make two applications.
    ASSERT_EQ(apps.size(), 2u) << "X and Z run the same program";
    EXPECT_EQ(named(apps, "X")->path, RawPath(x));
    EXPECT_EQ(named(apps, "Y")->path, RawPath(y));
    // The executable's name is that of the program reached, not of the wrapper.
    EXPECT_EQ(named(apps, "Y")->executableName, "brv-y");
}

TEST_F(DesktopTree, AMissingTryExecProgramHidesTheEntry) {
    program("home/.local/bin/brv-present");
    // Found in a program folder but without the execute bit, which for TryExec is as good as
    // missing.
    tree.writeFile("home/.local/bin/brv-not-executable", "data");
    tree.writeFile("share/applications/present.desktop",
                   entry("Present", "TryExec=brv-present\nExec=brv-present %F"));
    // Exec would work; TryExec alone decides that the entry is not shown.
    tree.writeFile("share/applications/absent.desktop",
                   entry("Absent", "TryExec=brv-absent\nExec=brv-present --absent"));
    // An absolute TryExec is checked at that path and not searched for in the program folders.
    tree.writeFile("share/applications/absolute.desktop",
                   entry("Absolute", "TryExec=" + tree.path("nowhere/tool") + "\nExec=brv-present --x"));
    tree.writeFile("share/applications/data.desktop",
                   entry("Data", "TryExec=brv-not-executable\nExec=brv-present --y"));
    tree.writeFile("share/applications/none.desktop", entry("No TryExec", "Exec=brv-absent"));
    // An entry hidden so still decides its desktop ID.
    tree.writeFile("home/.local/share/applications/shadow.desktop",
                   entry("Shadow mine", "TryExec=brv-absent\nExec=brv-absent"));
    // Would be listed on its own, as brv-present exists. Its absence below shows that the user's
    // entry still stands in front of it although it is itself hidden.
    tree.writeFile("share/applications/shadow.desktop", entry("Shadow system's", "Exec=brv-present --s"));

    std::vector<std::string> names;
    for (const InstalledApplication& app : discover())
        names.push_back(app.name);
    // A missing program in Exec does not hide an entry; only a missing TryExec does.
    EXPECT_EQ(names, (std::vector<std::string>{"No TryExec", "Present"}));
}

TEST_F(DesktopTree, NamesAreOneShortLineAndWindowClassesAreKept) {
    // A million bytes, far beyond textLimit, to show that an overlong name is shortened and the
    // entry still kept.
    const std::string huge(1'000'000, 'N');
    tree.writeFile("share/applications/huge.desktop", entry(huge, "Exec=/nowhere/huge"));
    // U+202E makes the text after it display from right to left, so the name could seem to end
    // differently than it does. Its three UTF-8 bytes are E2 80 AE, which the name has to show as
    // escapes.
    tree.writeFile(
        "share/applications/rlo.desktop",
        entry("invoice\u202Etxt.exe", "Exec=/nowhere/rlo\nStartupWMClass= Rlo-Window \nStartupWMClass=x"));
    // The doubled backslashes put \n and \t into the file as escapes, while \x01 is a real control
    // byte. Each of the three must become a space, which leaves one line.
    tree.writeFile("share/applications/lines.desktop",
                   entry("Two\\nLines\\tand\x01more", "Exec=/nowhere/lines"));

    const std::vector<InstalledApplication> apps = discover();
    ASSERT_EQ(apps.size(), 3u);
    // Keyed by the entry's path, as the names are the very thing that gets changed. The pointers
    // lead into apps, which must not change from here on.
    std::map<RawPath, const InstalledApplication*> byEntry;
    for (const InstalledApplication& app : apps)
        byEntry[app.desktop->entry] = &app;
    // A missing entry makes at throw, which ends the test rather than dereferencing a null
    // pointer.
    const InstalledApplication* longest = byEntry.at(at("share/applications/huge.desktop"));
    EXPECT_EQ(longest->name, std::string(DesktopApplicationDiscovery::textLimit, 'N'));
    const InstalledApplication* rlo = byEntry.at(at("share/applications/rlo.desktop"));
    EXPECT_EQ(rlo->name, "invoice\\xE2\\x80\\xAEtxt.exe") << "the override cannot turn the name round";
    EXPECT_EQ(rlo->desktop->windowClasses, std::vector<std::string>{"x"}) << "the later value counts";
    EXPECT_EQ(byEntry.at(at("share/applications/lines.desktop"))->name, "Two Lines and more");
}

TEST(DesktopApplicationDiscovery, LocationsOfAHome) {
    const RawPath home("/home/ann");
    // With no variables set, the folders are the defaults of the XDG specification.
    const DesktopApplicationDiscovery::Locations defaults =
        DesktopApplicationDiscovery::Locations::forHome(home, environmentOf({}));
    std::vector<std::string> roots;
    for (const RawPath& root : defaults.roots())
        roots.push_back(root.bytes());
    // The order carries meaning: the user's data folder precedes the system's, so an entry there
    // wins over one with the same ID. The folders for AppImages come last.
    EXPECT_EQ(roots, (std::vector<std::string>{"/home/ann/.local/share/applications",
                                               "/usr/local/share/applications", "/usr/share/applications",
                                               "/home/ann/.local/share/flatpak/exports/share/applications",
                                               "/var/lib/flatpak/exports/share/applications",
                                               "/var/lib/snapd/desktop/applications",
                                               "/home/ann/Applications", "/home/ann/AppImages",
                                               "/home/ann/.local/bin", "/home/ann/Downloads"}));
    EXPECT_EQ(defaults.programFolders,
              (std::vector<RawPath>{RawPath("/usr/local/bin"), RawPath("/usr/bin"), RawPath("/bin"),
                                    RawPath("/home/ann/.local/bin")}));
    // Without a language variable there is no locale, and entries keep their plain Name.
    EXPECT_TRUE(defaults.locales.empty());

    const DesktopApplicationDiscovery::Locations set = DesktopApplicationDiscovery::Locations::forHome(
        home,
        environmentOf({{"XDG_DATA_HOME", "/data"},
                       {"XDG_DATA_DIRS", "relative:/opt/share:/var/lib/flatpak/exports/share:/opt/share"},
                       {"LANGUAGE", "fr:de"},
                       {"LC_MESSAGES", "pt_BR.UTF-8"},
                       {"LANG", "en_US.UTF-8"}}));
    EXPECT_EQ(set.dataHome, RawPath("/data"));
    // The relative folder is dropped and the repeated /opt/share kept once, at its first place.
    EXPECT_EQ(set.dataDirs,
              (std::vector<RawPath>{RawPath("/opt/share"), RawPath("/var/lib/flatpak/exports/share")}));
    // Follows XDG_DATA_HOME; a path fixed to the home's .local/share would miss the user's
    // Flatpaks here.
    EXPECT_EQ(set.userFlatpak, RawPath("/data/flatpak"));
    // Index 0 is the data home and 1 is /opt/share, so the Flatpak export keeps the place that
    // XDG_DATA_DIRS gives it.
    EXPECT_EQ(set.roots()[2], RawPath("/var/lib/flatpak/exports/share/applications"));
    // The list in LANGUAGE comes first, one by one, then LC_MESSAGES. LANG is not added, as
    // LC_MESSAGES overrides it.
    EXPECT_EQ(set.locales, (std::vector<std::string>{"fr", "de", "pt_BR.UTF-8"}));
    // $PATH's folders come first, as a desktop looks there; relative ones name nothing.
    EXPECT_EQ(
        DesktopApplicationDiscovery::Locations::forHome(
            home, environmentOf({{"PATH", "/home/ann/bin:bin::/usr/bin:/opt/x/bin"}}))
            .programFolders,
        (std::vector<RawPath>{RawPath("/home/ann/bin"), RawPath("/usr/bin"), RawPath("/opt/x/bin"),
                              RawPath("/usr/local/bin"), RawPath("/bin"), RawPath("/home/ann/.local/bin")}));
    // The C locale asks for untranslated text, so LANGUAGE is ignored altogether, even though it
    // names French.
    EXPECT_TRUE(DesktopApplicationDiscovery::Locations::forHome(
                    home, environmentOf({{"LC_ALL", "C.UTF-8"}, {"LANGUAGE", "fr"}}))
                    .locales.empty());
}

TEST(DesktopApplicationDiscovery, SmallParsers) {
    // The first line for an ID counts, so the later 2.0 is ignored. An empty version leaves the ID
    // out, as do blank lines. Without a tab the first space divides, so 3 beta stays whole.
    EXPECT_EQ(DesktopApplicationDiscovery::flatpakVersions("org.a.A\t1.0\norg.b.B\t\norg.a.A\t2.0\n"
                                                           "org.c.C 3 beta\n\n"),
              (std::map<std::string, std::string, std::less<>>{{"org.a.A", "1.0"}, {"org.c.C", "3 beta"}}));
    // Only a version at the start of a line is the snap's own. Quotes of either kind and a
    // carriage return at the end are removed, and a key without a value gives none.
    const struct {
        std::string_view yaml;
        std::optional<std::string> version;
    } snaps[] = {
        {"name: x\nversion: 1.2.3\n", "1.2.3"},
        {"version: '4.5'\n", "4.5"},
        {"version: \"6\"\r\n", "6"},
        {"apps:\n  x:\n    version: 9\n", std::nullopt}, // not the snap's own
        {"version:\n", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& s : snaps)
        EXPECT_EQ(DesktopApplicationDiscovery::snapVersion(s.yaml), s.version) << s.yaml;
    // Dots alone do not make an identifier: python3.11 and display-im6.q16 have them and are
    // refused, as are an empty part and a part that starts with a digit, as in org.7zip.App.
    const struct {
        std::string_view stem;
        bool reverseDNS;
    } stems[] = {
        {"org.gnome.Calculator", true},
        {"com.visualstudio.code", true},
        {"firefox-esr", false},
        {"vim", false},
        {"display-im6.q16", false},
        {"org.7zip.App", false},
        {"python3.11", false},
        {"io.github.Tool", true},
        {"org..x", false},
    };
    for (const auto& s : stems)
        EXPECT_EQ(DesktopApplicationDiscovery::reverseDNSIdentifier(s.stem).has_value(), s.reverseDNS)
            << s.stem;
}

TEST(DesktopApplicationDiscovery, ProgramPaths) {
    test::TempTree tree;
    tree.writeFile("bin/tool", "x");
    // Links are resolved, so linked and tool give the same path. Joining the entries of one
    // program relies on this.
    tree.makeSymlink("bin/linked", "tool");
    // A link to nothing does not end the search: the next folder is tried, where a file of the
    // same name exists.
    tree.makeSymlink("bin/dangling", "nothing");
    tree.makeDirectory("bin/folder");
    tree.writeFile("later/dangling", "found later");
    // The order of the folders is the order of the search.
    const std::vector<RawPath> folders{RawPath(tree.path("bin")), RawPath(tree.path("later"))};
    // A word is either a bare name, searched for in the folders, or an absolute path, taken as it
    // is. A relative path with a slash such as bin/tool is neither and finds nothing. The files
    // have no execute bit, so finding one does not depend on it.
    const struct {
        std::string word;
        std::optional<std::string> path;
    } cases[] = {
        {"tool", tree.path("bin/tool")},
        {"linked", tree.path("bin/tool")},
        {"dangling", tree.path("later/dangling")},
        {"folder", std::nullopt},
        {tree.path("bin/linked"), tree.path("bin/tool")},
        {tree.path("bin/none"), std::nullopt},
        {"bin/tool", std::nullopt},
        {"..", std::nullopt},
        {"", std::nullopt},
        {"missing", std::nullopt},
    };
    for (const auto& c : cases) {
        std::optional<RawPath> found = DesktopApplicationDiscovery::programPath(c.word, folders);
        // Compared as bytes, so that no result and an empty path stay different.
        EXPECT_EQ(found ? std::optional(found->bytes()) : std::nullopt, c.path) << c.word;
    }
}

// This machine's own entries: Vim, where dpkg installed it, hidden by the user.
TEST(DesktopApplicationDiscovery, VimOnThisSystem) {
    // Depends on the machine, so the test is skipped where the entry or the dpkg database is
    // missing, not failed.
    if (!FileProbe::exists(RawPath("/usr/share/applications/vim.desktop")) ||
        !FileProbe::exists(RawPath("/var/lib/dpkg/status")))
        GTEST_SKIP() << "Vim is not installed from a package here";
    // The expected version comes from dpkg itself, not from a constant, so updates of Vim do not
    // break the test. The format has no line break, so the output can be compared as it is.
    std::optional<test::ProgramRun> version =
        test::runProgram({"/usr/bin/dpkg-query", "-W", "-f=${Version}", "vim"});
    // On a dpkg system /usr/bin/vim is usually a chain of links. Discovery reports the resolved
    // program, so the expected path has to be resolved too.
    std::optional<RawPath> realVim = PlatformIO::realPath(RawPath("/usr/bin/vim"));
    ASSERT_TRUE(version && version->exitStatus == 0 && realVim);

    test::TempTree tree;
    tree.makeDirectory("home/.local/share/applications");
    DesktopApplicationDiscovery::Locations locations = DesktopApplicationDiscovery::Locations::forHome(
        RawPath(tree.path("home")), environmentOf({{"XDG_DATA_DIRS", "/usr/share"}}));
    // No command runner is given, as this test asks only about a dpkg package.
    const DesktopApplicationDiscovery discovery(locations, DpkgDatabase::live(), nullptr);
    // The roots are listed by hand, with the home's folder first, so that the entry written there
    // later takes precedence over the one in /usr/share.
    const std::vector<RawPath> roots{locations.dataHome.appending("applications"),
                                     RawPath("/usr/share/applications")};

    std::vector<InstalledApplication> apps = discovery.discover(roots);
    const InstalledApplication* vim = named(apps, "Vim");
    ASSERT_TRUE(vim);
    // The program itself is the path here, while the entry and the icon are kept in the desktop
    // details.
    EXPECT_EQ(vim->path, *realVim);
    EXPECT_EQ(vim->version, version->output);
    EXPECT_EQ(vim->desktop->manager, Manager::dpkg);
    EXPECT_EQ(vim->desktop->package, "vim");
    EXPECT_EQ(vim->desktop->entry, RawPath("/usr/share/applications/vim.desktop"));
    EXPECT_EQ(vim->desktop->icon, "gvim");
    EXPECT_EQ(vim->bundleIdentifier, std::nullopt);

    // Written between two runs of the same discovery object, so the second run must read the
    // folders again and not reuse what it found before.
    tree.writeFile("home/.local/share/applications/vim.desktop", "[Desktop Entry]\nHidden=true\n");
    // The assignment replaces the vector that vim leads into, so that pointer must not be used
    // after this line.
    apps = discovery.discover(roots);
    EXPECT_EQ(named(apps, "Vim"), nullptr);
}
