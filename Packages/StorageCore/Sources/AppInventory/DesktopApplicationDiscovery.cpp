/*
 * Builds the application list of a desktop from its desktop entries and AppImage files. `discover`
 * splits the roots into entry folders and AppImage folders; `listedEntries` settles which file
 * decides a desktop ID, and `bundleOf` resolves an entry to a Flatpak or snap folder, a packaged
 * item, a program or the entry file itself. Entries that resolve to one path become one
 * application, with one of them naming it and the others as nested helpers. AppImages follow,
 * because a path already claimed by an entry is skipped, and Flatpak versions are filled in last
 * from a single run of the tool.
 */
#include "AppInventory/DesktopApplicationDiscovery.h"

#include "AppInventory/BundleDiscovery.h"
#include "AppInventory/FileProbe.h"
#include "AppInventory/PlainText.h"
#include "Scanner/PlatformIO.h"
#include "StorageDomain/DisplayText.h"

#include <algorithm>
#include <deque>
#include <set>
#include <tuple>

namespace brevanto {

namespace {

constexpr std::string_view entrySuffix = ".desktop";
constexpr std::string_view appImageSuffix = ".AppImage";

// A folder that cannot be listed gives no names. Sorting makes the results independent of the
// order in which the disk returns them.
std::vector<std::string> sortedNames(const RawPath& folder) {
    std::vector<std::string> names =
        FileProbe::names(folder, DesktopApplicationDiscovery::nameLimit).value_or(std::vector<std::string>{});
    std::sort(names.begin(), names.end());
    return names;
}

using PlainText::trimmed;

// The ID must end with ".desktop", or the subtraction wraps round; `listedEntries` lets no other
// name through. "org.gimp.GIMP.desktop" gives "org.gimp.GIMP".
std::string_view stemOf(std::string_view desktopID) {
    return desktopID.substr(0, desktopID.size() - entrySuffix.size());
}

// A snap's instance name: small letters, digits and "-", with an optional "_key".
bool isSnapName(std::string_view name) {
    return !name.empty() && name.size() <= 64 && std::all_of(name.begin(), name.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '_';
    });
}

// Keeps the first position of a repeated path, because the order of these lists is an order of
// precedence.
void addOnce(std::vector<RawPath>& paths, RawPath path) {
    if (std::find(paths.begin(), paths.end(), path) == paths.end())
        paths.push_back(std::move(path));
}

} // namespace

// One visible entry that won its desktop ID.
struct DesktopApplicationDiscovery::Listed {
    std::string desktopID;
    // Where the entry was found: for a link this is the link itself, though `entry` was read from
    // the file it leads to.
    RawPath path;
    // The root of the search, even when the entry lies in a subfolder of it; it becomes the
    // application's discovery root.
    RawPath folder; // the entry folder it was found in
    DesktopEntry entry;
};

// What an entry's application is, before the entries of one bundle are joined.
struct DesktopApplicationDiscovery::Bundle {
    // Entries with equal paths are joined into one application, so this is the identity of the
    // bundle. It stays the entry's own path when nothing better is found.
    RawPath path;
    // Set for a valid Flatpak ID even when no installation holds the app; `manager` is then
    // absent, and `discover` asks for both before it trusts the ID.
    std::optional<std::string> flatpakID;
    std::optional<InstalledApplication::Desktop::Manager> manager;
    std::optional<std::string> package;
    std::optional<std::string> version;
    bool isPartOfSystem = false;
    std::optional<std::string> executableName;
};

// Reads the environment through the function given, which may be empty; a variable set to the
// empty string is treated like one that is not set.
DesktopApplicationDiscovery::Locations
DesktopApplicationDiscovery::Locations::forHome(const RawPath& home,
                                                const XdgFolders::Environment& environment) {
    // The download folder is the one the user chose in user-dirs.dirs, found below the
    // configuration folder.
    const RawPath userDirs =
        XdgFolders::forHome(home, environment, std::nullopt).configHome.appending("user-dirs.dirs");
    // The folders are worked out twice: the first pass finds the configuration folder, where this
    // file lies, and the second uses its text. When the file cannot be read, the second pass goes
    // without it.
    std::expected<std::string, FileProbe::ReadFailure> userDirsText =
        FileProbe::readSmallFile(userDirs, 65'536);
    const XdgFolders folders = XdgFolders::forHome(
        home, environment, userDirsText ? std::optional<std::string>(*userDirsText) : std::nullopt);
    auto variable = [&](std::string_view name) -> std::string {
        std::optional<std::string> value = environment ? environment(name) : std::nullopt;
        return value.value_or("");
    };

    Locations l;
    l.home = home;
    l.dataHome = folders.dataHome;
    std::string dataDirs = variable("XDG_DATA_DIRS");
    if (dataDirs.empty())
        dataDirs = "/usr/local/share:/usr/share";
    // Splits at colons and keeps the order. "/a::b:/c" gives "/a" and "/c", as the empty part and
    // the relative "b" fail the test for a leading slash.
    for (size_t start = 0; start <= dataDirs.size();) {
        size_t colon = dataDirs.find(':', start);
        if (colon == std::string::npos)
            colon = dataDirs.size();
        const std::string_view dir = std::string_view(dataDirs).substr(start, colon - start);
        if (dir.starts_with('/')) // relative folders are invalid here
            addOnce(l.dataDirs, RawPath(dir));
        start = colon + 1;
    }
    l.userFlatpak = folders.dataHome.appending("flatpak");
    l.programFolders = programFoldersOf(home, environment);
    // "Applications" with a capital differs from the "applications" that `discover` looks for in a
    // root's last component, so this folder is searched for AppImages and not for entries.
    l.appImageFolders = {home.appending("Applications"), home.appending("AppImages"),
                         home.appending(".local").appending("bin")};
    if (folders.downloadFolder)
        addOnce(l.appImageFolders, *folders.downloadFolder);

    // The first variable that is not empty wins: LC_ALL, then LC_MESSAGES, then LANG.
    std::string locale = variable("LC_ALL");
    if (locale.empty())
        locale = variable("LC_MESSAGES");
    if (locale.empty())
        locale = variable("LANG");
    // The plain "C" and "POSIX" locales, and forms such as "C.UTF-8", leave the list empty, and
    // LANGUAGE is not consulted for them. With LANGUAGE "de:fr" and LANG "en_US.UTF-8" the list is
    // "de", "fr", "en_US.UTF-8".
    if (!locale.empty() && locale != "C" && locale != "POSIX" && !locale.starts_with("C.")) {
        // $LANGUAGE lists languages in the order wanted, ahead of the locale's own.
        const std::string languages = variable("LANGUAGE");
        for (size_t start = 0; start < languages.size();) {
            size_t colon = languages.find(':', start);
            if (colon == std::string::npos)
                colon = languages.size();
            if (colon > start)
                l.locales.push_back(languages.substr(start, colon - start));
            start = colon + 1;
        }
        l.locales.push_back(locale);
    }
    return l;
}

// The folders of PATH in their order, then the usual program folders that PATH did not name.
// `programPath` takes the first match, so PATH has precedence, and a process started with a bare
// PATH still finds common programs.
std::vector<RawPath>
DesktopApplicationDiscovery::Locations::programFoldersOf(const RawPath& home,
                                                         const XdgFolders::Environment& environment) {
    std::vector<RawPath> folders;
    const std::string path = environment ? environment("PATH").value_or("") : std::string();
    for (size_t start = 0; start < path.size();) {
        size_t colon = path.find(':', start);
        if (colon == std::string::npos)
            colon = path.size();
        const std::string_view folder = std::string_view(path).substr(start, colon - start);
        if (folder.starts_with('/')) // an empty or relative entry names the working folder
            addOnce(folders, RawPath(folder));
        start = colon + 1;
    }
    for (RawPath folder : {RawPath("/usr/local/bin"), RawPath("/usr/bin"), RawPath("/bin"),
                           home.appending(".local").appending("bin")})
        addOnce(folders, std::move(folder));
    return folders;
}

// The order decides which of two entries with the same desktop ID counts, since `listedEntries`
// lets the first folder win: the user's data folder comes before the shared ones, then the Flatpak
// exports, then the snaps. The AppImage folders hold no entries and come last.
std::vector<RawPath> DesktopApplicationDiscovery::Locations::roots() const {
    std::vector<RawPath> roots;
    addOnce(roots, dataHome.appending("applications"));
    for (const RawPath& dir : dataDirs)
        addOnce(roots, dir.appending("applications"));
    for (const RawPath& installation : {userFlatpak, systemFlatpak})
        addOnce(roots, installation.appending("exports").appending("share").appending("applications"));
    addOnce(roots, snapDesktop.appending("applications"));
    for (const RawPath& folder : appImageFolders)
        addOnce(roots, folder);
    return roots;
}

// A root that is missing, or is anything but a folder, is dropped here, so callers get paths that
// existed at the time of the call.
std::vector<RawPath> DesktopApplicationDiscovery::defaultRoots(const RawPath& homeFolder) {
    std::vector<RawPath> roots;
    for (RawPath& root : Locations::forHome(homeFolder, XdgFolders::processEnvironment()).roots())
        if (FileProbe::kind(root) == FileProbe::Kind::directory)
            roots.push_back(std::move(root));
    return roots;
}

// Resolves a command word to the real path of a regular file, as a shell would look it up. Links
// are followed first, so two names of one program give one path and their entries are joined
// later. It does not ask whether the file can be executed.
std::optional<RawPath> DesktopApplicationDiscovery::programPath(std::string_view word,
                                                                std::span<const RawPath> folders) {
    auto regularFile = [](const RawPath& candidate) -> std::optional<RawPath> {
        std::optional<RawPath> real = PlatformIO::realPath(candidate);
        if (real && FileProbe::kind(*real) == FileProbe::Kind::file)
            return real;
        return std::nullopt;
    };
    // A zero byte would end the path early in a system call and so name another file.
    if (word.empty() || word.find('\0') != std::string_view::npos)
        return std::nullopt;
    if (word.front() == '/')
        return regularFile(RawPath(word));
    if (word.find('/') != std::string_view::npos || word == "." || word == "..")
        return std::nullopt; // relative to a working folder no desktop defines
    for (const RawPath& folder : folders)
        if (std::optional<RawPath> found = regularFile(folder.appending(word)))
            return found;
    return std::nullopt;
}

// Finds the file that stands for the application behind a command; nothing means that the caller
// keeps the entry's own path. The way the program is started decides how far its file may be taken
// as the application.
std::optional<RawPath> DesktopApplicationDiscovery::commandPath(const DesktopEntry::Command& command,
                                                                std::span<const RawPath> folders) {
    using Via = DesktopEntry::Command::Via;
    std::optional<RawPath> target = programPath(command.program, folders);
    switch (command.via) {
    case Via::direct:
        return target;
    case Via::opener:
        // What an opener opens is a program only when it is one: a document or a folder
        // is the user's, never part of an application.
        return target && FileProbe::isProgramFile(*target) ? target : std::nullopt;
    case Via::entry: {
        if (!target || !target->lastComponent().ends_with(entrySuffix))
            return std::nullopt;
        // The entry's own program, as far as it names one without launching yet another.
        std::expected<DesktopEntry, FileProbe::ReadFailure> entry = DesktopEntry::read(*target);
        std::optional<DesktopEntry::Command> started = entry ? entry->command() : std::nullopt;
        // Following stops after one step: a started entry that itself launches an entry is not
        // pursued, so two entries that name each other cannot recurse without end. The first
        // target, the entry file, is then the answer.
        if (started && started->via != Via::entry)
            if (std::optional<RawPath> program = commandPath(*started, folders))
                return program;
        return target;
    }
    }
    return std::nullopt;
}

// Stricter than `programPath`: the file found must also be executable, otherwise the entry counts
// as not installed.
bool DesktopApplicationDiscovery::isInstalled(std::string_view tryExec, std::span<const RawPath> folders) {
    const std::optional<RawPath> program = programPath(tryExec, folders);
    return program && FileProbe::isExecutableFile(*program);
}

// Reads one application per line, the ID up to the first tab or space and the version after it:
// "org.gimp.GIMP", a tab and "2.10.36" map that ID to "2.10.36". A line without a version is left
// out, and the first line for an ID stands.
std::map<std::string, std::string, std::less<>>
DesktopApplicationDiscovery::flatpakVersions(std::string_view output) {
    std::map<std::string, std::string, std::less<>> versions;
    while (!output.empty()) {
        const std::string_view line = PlainText::nextLine(output);
        const size_t split = line.find_first_of("\t ");
        const std::string_view id = trimmed(line.substr(0, split));
        const std::string_view version =
            split == std::string_view::npos ? std::string_view() : trimmed(line.substr(split + 1));
        if (!id.empty() && !version.empty() && !versions.contains(id))
            versions.emplace(std::string(id), firstCharacters(FileProbe::string(version), textLimit));
    }
    return versions;
}

// Looks for the one top-level key without parsing the YAML. The key must begin its line, so an
// indented "version:" inside another section is not taken.
std::optional<std::string> DesktopApplicationDiscovery::snapVersion(std::string_view snapYaml) {
    while (!snapYaml.empty()) {
        const std::string_view line = PlainText::nextLine(snapYaml);
        if (!line.starts_with("version:"))
            continue;
        // Skips the 8 characters of "version:". One pair of equal quotes is removed, so '2.10' in
        // quotes gives 2.10; the size test keeps a lone quote from being taken for a pair.
        std::string_view value = trimmed(line.substr(8));
        if (value.size() >= 2 && (value.front() == '\'' || value.front() == '"') &&
            value.back() == value.front())
            value = value.substr(1, value.size() - 2);
        // An empty value ends the search: a later line is not tried.
        if (value.empty())
            return std::nullopt;
        return firstCharacters(FileProbe::string(value), textLimit);
    }
    return std::nullopt;
}

// Makes an entry's or file's name fit for one line on screen: a newline or tab inside it becomes a
// space before the text is rendered.
std::string DesktopApplicationDiscovery::shownName(std::string_view text) {
    // Cut first, so that a name of a megabyte costs no more than one of a hundred
    // characters from here on; each control becomes one space.
    std::string line = firstCharacters(FileProbe::string(text.substr(0, textLimit * 16)), textLimit);
    for (char& c : line)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F)
            c = ' ';
    return DisplayName::render(line);
}

// Accepts a desktop file's stem as an identifier when it reads like a domain turned round.
// "org.gnome.Nautilus" passes; "firefox" fails for want of a dot.
std::optional<std::string> DesktopApplicationDiscovery::reverseDNSIdentifier(std::string_view stem) {
    std::optional<std::string> identifier = BundleDiscovery::bundleIdentifier(stem);
    if (!identifier)
        return std::nullopt;
    // The first part is a domain's top level ("org", "io"): "python3.11" and
    // "display-im6.q16" are names with dots, not domains turned round.
    const std::string_view top = std::string_view(*identifier).substr(0, identifier->find('.'));
    if (!std::all_of(top.begin(), top.end(),
                     [](char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }))
        return std::nullopt;
    // Visits the first character of each part and refuses a digit there, so "org.7zip.App" gives
    // nothing. A valid identifier has no empty part and no dot at its end, so `start` points at a
    // real character each time round.
    for (size_t start = 0; start < identifier->size();) {
        if ((*identifier)[start] >= '0' && (*identifier)[start] <= '9')
            return std::nullopt;
        const size_t dot = identifier->find('.', start);
        start = dot == std::string::npos ? identifier->size() : dot + 1;
    }
    return identifier;
}

// Walks the folders in the order given, breadth first and by sorted name, and returns the entries
// a desktop would show. The first readable entry with a given desktop ID decides it for the later
// folders too.
std::vector<DesktopApplicationDiscovery::Listed>
DesktopApplicationDiscovery::listedEntries(const std::vector<RawPath>& folders) const {
    std::vector<Listed> listed;
    std::set<std::string, std::less<>> taken; // desktop IDs an earlier entry decided
    for (const RawPath& root : folders) {
        // Entries in subfolders have IDs with "-" for "/": "kde4/kate.desktop" is
        // "kde4-kate.desktop".
        std::deque<std::tuple<RawPath, std::string, int>> queue{{root, "", 0}};
        while (!queue.empty()) {
            auto [folder, prefix, depth] = std::move(queue.front());
            queue.pop_front();
            for (const std::string& name : sortedNames(folder)) {
                if (name.starts_with('.'))
                    continue;
                RawPath path = folder.appending(name);
                const std::optional<FileProbe::Kind> kind = FileProbe::kind(path);
                if (kind == FileProbe::Kind::directory) {
                    // The root is depth 0, and folders are entered while their depth stays below
                    // `entryDepth`. A link to a folder has the kind of a link and is not entered,
                    // so links cannot lead the walk in a circle.
                    if (depth + 1 < entryDepth)
                        queue.emplace_back(std::move(path), prefix + name + "-", depth + 1);
                    continue;
                }
                if (!name.ends_with(entrySuffix) || name.size() == entrySuffix.size())
                    continue;
                std::string desktopID = prefix + name;
                if (taken.contains(desktopID))
                    continue;
                // Entries are often links (a Flatpak's export, an alternative): the
                // entry is the file the link leads to, read as any other small file.
                const std::optional<RawPath> target = kind == FileProbe::Kind::symlink
                                                          ? PlatformIO::realPath(path)
                                                          : std::optional<RawPath>(path);
                std::expected<DesktopEntry, FileProbe::ReadFailure> entry =
                    target ? DesktopEntry::read(*target) : std::unexpected(FileProbe::ReadFailure::missing());
                if (!entry || !entry->hasGroup(DesktopEntry::mainGroup))
                    continue; // a file no desktop reads decides nothing
                // The ID is taken before the tests for visibility below. A user's copy with Hidden
                // or NoDisplay set thus also suppresses the system's entry of the same ID; taking
                // it later would bring the hidden application back.
                taken.insert(desktopID);
                const std::optional<std::string> title = entry->localeString("Name", locations_.locales);
                // An absent Type differs from "Application" and so drops the entry. The title must
                // exist and not be empty, which `discover` relies on when it reads the name again.
                if (entry->string("Type") != "Application" || !title || title->empty() ||
                    entry->boolean("NoDisplay").value_or(false) || entry->boolean("Hidden").value_or(false))
                    continue;
                // An entry whose TryExec program is missing is not shown, as desktops do.
                if (std::optional<std::string> tryExec = entry->tryExec();
                    tryExec && !isInstalled(*tryExec, locations_.programFolders))
                    continue;
                listed.push_back(Listed{std::move(desktopID), std::move(path), root, std::move(*entry)});
            }
        }
    }
    return listed;
}

// Gives the installation folder that holds the app, with true when it is the user's. An ID alone
// does not settle it, as the same app may be installed in both places.
std::optional<std::pair<RawPath, bool>>
DesktopApplicationDiscovery::flatpakInstallation(const RawPath& entry, std::string_view id) const {
    const std::pair<RawPath, bool> installations[] = {{locations_.userFlatpak, true},
                                                      {locations_.systemFlatpak, false}};
    auto hasApp = [&](const RawPath& installation) {
        return FileProbe::kind(installation.appending("app").appending(id)) == FileProbe::Kind::directory;
    };
    // The installation whose exports list the entry, else the first that has the app.
    for (const auto& [installation, isUser] : installations)
        if (installation.appending("exports").isPrefix(entry) && hasApp(installation))
            return std::pair{installation, isUser};
    // Reached for an entry outside both export folders, such as a copy in the user's own
    // applications folder; the user's installation is tried first.
    for (const auto& [installation, isUser] : installations)
        if (hasApp(installation))
            return std::pair{installation, isUser};
    return std::nullopt;
}

// The version from the metadata of the revision in use, or nothing when any step fails; the snap
// is then listed without one.
std::optional<std::string> DesktopApplicationDiscovery::installedSnapVersion(std::string_view name) const {
    const RawPath snap = locations_.snapMount.appending(name);
    // "current" links to the revision in use; it must stay inside the snap's folder.
    std::optional<RawPath> revision = PlatformIO::realPath(snap.appending("current"));
    // Both paths are resolved before they are compared, since the snap's folder may itself be
    // reached through a link. A revision equal to the folder is refused as well: it has to lie
    // below it.
    std::optional<RawPath> realSnap = PlatformIO::realPath(snap);
    if (!revision || !realSnap || !realSnap->isPrefix(*revision) || *realSnap == *revision)
        return std::nullopt;
    auto yaml = FileProbe::readSmallFile(revision->appending("meta").appending("snap.yaml"), snapYamlLimit);
    return yaml ? snapVersion(*yaml) : std::nullopt;
}

// Tries the kinds in a fixed order: Flatpak, snap, then an ordinary command. The first two come
// first because their commands start the packaging tool, and resolving those would join unrelated
// applications under that one program.
DesktopApplicationDiscovery::Bundle DesktopApplicationDiscovery::bundleOf(const Listed& listed) const {
    using Manager = InstalledApplication::Desktop::Manager;
    Bundle bundle;
    bundle.path = listed.path;
    const bool flatpakEntry =
        listed.entry.rawValue("X-Flatpak").has_value() || listed.entry.flatpakApplication().has_value();
    if (flatpakEntry) {
        // Started through flatpak: the program is flatpak's, the application its folder.
        std::optional<std::string> valid = listed.entry.flatpakApplication();
        if (valid)
            if (auto installation = flatpakInstallation(listed.path, *valid)) {
                bundle.path = installation->first.appending("app").appending(*valid);
                bundle.manager = installation->second ? Manager::flatpakUser : Manager::flatpak;
                bundle.package = valid;
            }
        // Kept when no installation was found, so that the entry can still be matched by its ID;
        // `path` is then the entry file.
        bundle.flatpakID = std::move(valid);
        return bundle;
    }
    if (std::optional<std::string> name = listed.entry.string("X-SnapInstanceName")) {
        // The name comes from a file and becomes part of a path, so it is checked first: the
        // allowed characters include neither "/" nor ".", and it cannot lead out of the mount
        // folder.
        const std::string_view snap = trimmed(*name);
        if (isSnapName(snap) &&
            FileProbe::kind(locations_.snapMount.appending(snap)) == FileProbe::Kind::directory) {
            bundle.path = locations_.snapMount.appending(snap);
            bundle.manager = Manager::snap;
            bundle.package = std::string(snap);
            bundle.version = installedSnapVersion(snap);
        }
        // An entry that carries the snap key ends here even when its snap is not found, and is
        // listed as the entry alone.
        return bundle;
    }
    // A launcher given a document is the entry alone: the document stays the user's.
    std::optional<DesktopEntry::Command> command = listed.entry.command();
    std::optional<RawPath> program =
        command ? commandPath(*command, locations_.programFolders) : std::nullopt;
    if (program) {
        bundle.path = *program;
        // A launcher that starts another entry may resolve to a ".desktop" file, which is no
        // program and gives no executable name.
        if (!program->lastComponent().ends_with(entrySuffix))
            bundle.executableName = FileProbe::string(program->lastComponent());
    }
    // Asked about the program when one was found, else about the entry file. The owner's item
    // replaces the path, so entries whose files have the same item are joined, while
    // `executableName` still names the program started.
    if (std::optional<PackageOwner> owner = packages_ ? packages_->owner(bundle.path) : std::nullopt) {
        bundle.path = owner->item;
        bundle.manager = Manager::dpkg;
        bundle.package = owner->package;
        bundle.version = owner->version;
        bundle.isPartOfSystem = owner->isPartOfSystem;
    }
    return bundle;
}

// Works in steps that depend on their order: list the entries, group them by bundle path, build an
// application from each group, add the AppImages left over, fill in Flatpak versions and sort by
// name.
std::vector<InstalledApplication>
DesktopApplicationDiscovery::discover(const std::vector<RawPath>& roots) const {
    std::vector<RawPath> entryFolders, appImageFolders;
    // The last component alone sorts the roots, with case respected: "/usr/share/applications" is
    // searched for entries, "Applications" in the home for AppImages.
    for (const RawPath& root : roots)
        (root.lastComponent() == "applications" ? entryFolders : appImageFolders).push_back(root);

    // The entries of one bundle, in desktop-ID order, with what their bundle is.
    std::vector<Listed> listed = listedEntries(entryFolders);
    std::sort(listed.begin(), listed.end(),
              [](const Listed& a, const Listed& b) { return a.desktopID < b.desktopID; });
    // The groups point into `listed`, which must not be changed or sorted again from here on.
    std::map<RawPath, std::pair<Bundle, std::vector<const Listed*>>> bundles;
    for (const Listed& one : listed) {
        Bundle bundle = bundleOf(one);
        RawPath key = bundle.path;
        // The first entry of a path supplies its bundle facts; later ones find the key present and
        // add just their pointer. The key is a separate copy because the bundle is moved in the
        // same call.
        auto [at, added] =
            bundles.try_emplace(std::move(key), std::move(bundle), std::vector<const Listed*>{});
        at->second.second.push_back(&one);
    }

    std::vector<InstalledApplication> applications;
    bool anyFlatpak = false;
    for (auto& [path, found] : bundles) {
        const Bundle& bundle = found.first;
        const std::vector<const Listed*>& entries = found.second;
        const std::string bundleName(path.lastComponent());
        // The entry named as the application is its own: the Flatpak's id, the bundle's
        // name, or a snap's "name_name"; else the first.
        const Listed* naming = entries.front();
        for (const Listed* entry : entries) {
            const std::string_view stem = stemOf(entry->desktopID);
            if ((bundle.flatpakID && stem == *bundle.flatpakID) || stem == bundleName ||
                (bundle.manager == InstalledApplication::Desktop::Manager::snap &&
                 stem == bundleName + "_" + bundleName)) {
                naming = entry;
                break;
            }
        }
        InstalledApplication app;
        app.path = path;
        app.discoveryRoot = naming->folder;
        // The name is present here: `listedEntries` dropped entries without a title, looked up
        // with the same locales.
        app.name = shownName(*naming->entry.localeString("Name", locations_.locales));
        // A Flatpak's ID is used once its installation was found; otherwise the desktop ID has to
        // look like a domain turned round, or the application has no identifier.
        app.bundleIdentifier = bundle.flatpakID && bundle.manager
                                   ? bundle.flatpakID
                                   : reverseDNSIdentifier(stemOf(naming->desktopID));
        app.version = bundle.version;
        app.executableName = bundle.executableName;
        if (bundle.isPartOfSystem)
            app.protection = InstalledApplication::Protection::systemVolume;
        std::optional<std::string> icon = naming->entry.string("Icon");
        // An icon value that is empty or longer than `iconLimit` is left out rather than cut,
        // since a shortened name or path would point to something else.
        app.desktop = InstalledApplication::Desktop{FileProbe::string(naming->desktopID), naming->path,
                                                    icon && !icon->empty() && icon->size() <= iconLimit
                                                        ? std::optional<std::string>(FileProbe::string(*icon))
                                                        : std::nullopt,
                                                    bundle.manager, bundle.package};
        // Collects the window classes of the whole group, so a window opened by a helper entry can
        // also be matched to this application. Repeated, empty and overlong values are skipped.
        for (const Listed* entry : entries)
            if (std::optional<std::string> windowClass = entry->entry.string("StartupWMClass")) {
                const std::string_view trimmedClass = trimmed(*windowClass);
                if (!trimmedClass.empty() && trimmedClass.size() <= windowClassLimit &&
                    std::find(app.desktop->windowClasses.begin(), app.desktop->windowClasses.end(),
                              trimmedClass) == app.desktop->windowClasses.end())
                    app.desktop->windowClasses.emplace_back(FileProbe::string(trimmedClass));
            }
        for (const Listed* entry : entries)
            if (entry != naming)
                app.nestedBundles.push_back(NestedBundle{entry->path,
                                                         reverseDNSIdentifier(stemOf(entry->desktopID)),
                                                         NestedBundle::Role::helperApplication});
        anyFlatpak = anyFlatpak || (bundle.flatpakID && bundle.manager);
        applications.push_back(std::move(app));
    }

    // AppImages that no entry starts stand on their own, named by their files.
    for (const RawPath& folder : appImageFolders)
        for (const std::string& name : sortedNames(folder)) {
            // The suffix test also requires a longer name, so the stem below is not empty. It
            // ignores case, and the cut by length therefore fits "Tool.appimage" too.
            if (name.starts_with('.') || !hasSuffixIgnoringCase(name, appImageSuffix))
                continue;
            RawPath path = folder.appending(name);
            if (bundles.contains(path) || FileProbe::kind(path) != FileProbe::Kind::file)
                continue;
            const std::string_view stem =
                std::string_view(name).substr(0, name.size() - appImageSuffix.size());
            InstalledApplication app;
            app.name = shownName(DisplayName::render(stem)); // bytes that are no text shown escaped
            app.path = path;
            app.discoveryRoot = folder;
            // Records the path, so a folder given twice as a root does not list the same AppImage
            // twice.
            bundles.try_emplace(std::move(path));
            applications.push_back(std::move(app));
        }

    // The tool is run once for the whole list, and not at all when no installed Flatpak was found
    // or no runner was given.
    if (anyFlatpak && runner_) {
        auto listedVersions =
            runner_->run(SystemTool::flatpak, {"list", "--app", "--columns=application,version"});
        // Output of a run that failed or timed out may be incomplete and is ignored; the
        // applications then stay without a version.
        if (listedVersions && listedVersions->status == 0 && !listedVersions->timedOut) {
            const auto versions = flatpakVersions(listedVersions->output);
            for (InstalledApplication& app : applications)
                if (app.desktop && app.desktop->package &&
                    (app.desktop->manager == InstalledApplication::Desktop::Manager::flatpak ||
                     app.desktop->manager == InstalledApplication::Desktop::Manager::flatpakUser))
                    if (auto version = versions.find(*app.desktop->package); version != versions.end())
                        app.version = version->second;
        }
    }

    sortByName(applications);
    return applications;
}

std::expected<std::vector<InstalledApplication>, InterfaceError>
DesktopApplicationDiscovery::discoverApplications(const std::vector<RawPath>& roots) {
    return discover(roots);
}

} // namespace brevanto
