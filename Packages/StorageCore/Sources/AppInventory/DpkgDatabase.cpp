/*
 * Turns dpkg's status file and package lists into an index that tells which installed package owns
 * a path. `load` has `installedPackages` parse the status text, adds each package's files and
 * passes the result to the constructor, which sorts the packages and builds `paths_`, the facts
 * about each listed path. `lists` and `owner` look a path up as given and then in its other merged
 * /usr spelling, while `isStandardFolder` marks the folders no package can own. The entries of
 * `paths_` refer to `packages_` by index and by string view, so the packages must stay unchanged
 * after construction.
 */
#include "AppInventory/DpkgDatabase.h"

#include "AppInventory/FileProbe.h"
#include "AppInventory/PlainText.h"
#include "AppInventory/ReceiptItems.h"

#include <algorithm>
#include <array>

namespace brevanto {

namespace {

using PlainText::trimmed;

// The third word of "install ok installed": the package's state.
bool isInstalled(std::string_view status) {
    std::array<std::string_view, 3> words{};
    size_t count = 0;
    // Counting goes on to a fourth word without storing it, so "install ok installed extra" ends
    // with a count of 4 and is rejected instead of passing on its first three words.
    for (size_t i = 0; i < status.size() && count <= 3;) {
        const size_t start = status.find_first_not_of(" \t", i);
        if (start == std::string_view::npos)
            break;
        // The last word has no blank after it, so `find_first_of` gives npos; the minimum turns
        // that into the end of the text.
        const size_t end = std::min(status.find_first_of(" \t", start), status.size());
        if (count < 3)
            words[count] = status.substr(start, end - start);
        ++count;
        i = end;
    }
    return count == 3 && words[2] == "installed";
}

// The folders merged into /usr, which either spelling names.
constexpr std::array<std::string_view, 6> mergedFolders{"bin", "sbin", "lib", "lib32", "lib64", "libx32"};

// "x86_64-linux-gnu", "arm-linux-gnueabihf", "i386-gnu": a multiarch folder's name.
bool isMultiarchName(std::string_view name) {
    return name.find("-linux-") != std::string_view::npos || name.ends_with("-gnu");
}

} // namespace

std::vector<DpkgDatabase::Package> DpkgDatabase::installedPackages(std::string_view status) {
    // These views point into the caller's status text; whatever outlives the call is copied into a
    // `Package` further down.
    struct Paragraph {
        std::string_view package, status, architecture, multiArch, version, essential, priority;
    };
    std::vector<Paragraph> paragraphs;
    Paragraph current;
    bool open = false;
    // Does nothing but reset when no paragraph is open, so several blank lines in a row add no
    // empty paragraphs.
    auto close = [&] {
        if (open)
            paragraphs.push_back(current);
        current = {};
        open = false;
    };
    while (!status.empty()) {
        const std::string_view line = PlainText::nextLine(status);
        if (trimmed(line).empty()) {
            close();
            continue;
        }
        open = true;
        if (line.front() == ' ' || line.front() == '\t')
            continue; // a continuation of a field no question here needs
        const size_t colon = line.find(':');
        if (colon == std::string_view::npos)
            continue;
        const std::string_view field = line.substr(0, colon);
        const std::string_view value = trimmed(line.substr(colon + 1));
        // Field names match in any case, and a field given twice in one paragraph keeps its later
        // value.
        const std::pair<std::string_view, std::string_view*> fields[] = {
            {"Package", &current.package},           {"Status", &current.status},
            {"Architecture", &current.architecture}, {"Multi-Arch", &current.multiArch},
            {"Version", &current.version},           {"Essential", &current.essential},
            {"Priority", &current.priority},
        };
        for (const auto& [name, slot] : fields)
            if (PlainText::equalsIgnoringCase(field, name))
                *slot = value;
    }
    // The last paragraph may end with the file rather than with a blank line.
    close();

    // dpkg is always of the native architecture.
    std::string_view native;
    // Needs a pass of its own: dpkg's paragraph may come after packages whose identifiers depend
    // on the native architecture.
    for (const Paragraph& p : paragraphs)
        if (p.package == "dpkg" && isInstalled(p.status))
            native = p.architecture;

    std::vector<Package> packages;
    for (const Paragraph& p : paragraphs) {
        if (p.package.empty() || !isInstalled(p.status))
            continue;
        Package package;
        package.name = std::string(p.package);
        package.architecture = std::string(p.architecture);
        package.multiArchSame = p.multiArch == "same";
        // With amd64 native, an i386 package "foo" becomes "foo:i386", while one of architecture
        // "all" stays "foo". When no installed dpkg paragraph was found, nothing counts as foreign
        // and only "Multi-Arch: same" packages get a suffix.
        const bool foreign =
            !native.empty() && !p.architecture.empty() && p.architecture != native && p.architecture != "all";
        package.identifier = package.name;
        if (!p.architecture.empty() && (package.multiArchSame || foreign))
            package.identifier += ":" + package.architecture;
        if (!p.version.empty())
            package.version = FileProbe::string(p.version); // text, as every record holds it
        package.isPartOfSystem =
            p.essential == "yes" || p.priority == "required" || p.priority == "important";
        packages.push_back(std::move(package));
    }
    return packages;
}

std::shared_ptr<const DpkgDatabase> DpkgDatabase::load(const RawPath& root) {
    const RawPath statusPath = root.appending("status");
    if (!FileProbe::exists(statusPath))
        return nullptr;
    std::expected<std::string, FileProbe::ReadFailure> status =
        FileProbe::readSmallFile(statusPath, statusLimit);
    // Null is kept for a root without a status file; a file that exists but fails to read gives an
    // empty database carrying a problem, so callers can tell the two apart.
    if (!status)
        return std::make_shared<const DpkgDatabase>(
            std::vector<Package>{}, std::vector<std::string>{"The package receipt list could not be read."});

    std::vector<Package> packages = installedPackages(*status);
    const RawPath info = root.appending("info");
    for (Package& package : packages) {
        // A list is named by the package, with its architecture only where several may be
        // installed side by side.
        std::string listName = package.name;
        if (package.multiArchSame && !package.architecture.empty())
            listName += ":" + package.architecture;
        // The names differ only for a foreign package that is not "Multi-Arch: same":
        // "foo:i386.list" is tried first, then "foo.list". When neither can be read, the package
        // stays in the result without files or install date.
        for (const std::string& name : {package.identifier, listName}) {
            const RawPath list = info.appending(name + ".list");
            std::expected<std::string, FileProbe::ReadFailure> bytes =
                FileProbe::readSmallFile(list, listLimit);
            if (!bytes)
                continue;
            std::vector<std::string> files;
            std::string_view rest = *bytes;
            while (!rest.empty()) {
                const std::string_view line = PlainText::nextLine(rest);
                if (!line.empty())
                    files.emplace_back(line);
            }
            package.files = std::move(files);
            package.installDate = FileProbe::modificationTime(list);
            // The first list that can be read settles both the files and the date.
            break;
        }
    }
    return std::make_shared<const DpkgDatabase>(
        std::move(packages), std::vector<std::string>{},
        [](std::string_view path) { return FileProbe::kind(RawPath(path)) == FileProbe::Kind::directory; });
}

std::shared_ptr<const DpkgDatabase> DpkgDatabase::live() {
    return load(RawPath(liveRoot));
}

DpkgDatabase::DpkgDatabase(std::vector<Package> packages, std::vector<std::string> problems,
                           const FolderCheck& isFolder)
    : packages_(std::move(packages))
    , problems_(std::move(problems))
    , folderCheck_(isFolder) {
    // Sorting has to come before indexing, because `PathFacts` stores positions in `packages_`. It
    // also makes the lowest index, kept as `firstOwner`, the first package by identifier.
    std::stable_sort(packages_.begin(), packages_.end(),
                     [](const Package& a, const Package& b) { return a.identifier < b.identifier; });
    for (std::uint32_t index = 0; index < packages_.size(); ++index) {
        if (!packages_[index].files)
            continue;
        for (const std::string& file : *packages_[index].files) {
            // A path listed by packages 0 and 3 ends with `listedBy` 2, `firstOwner` 0 and
            // `lastOwner` 3. A package that repeats a path finds its own index in `lastOwner` and
            // is not counted again. The key views the string stored in `packages_`, not a copy.
            auto [at, added] = paths_.try_emplace(file, PathFacts{1, index, index, false, false});
            if (!added && at->second.lastOwner != index) {
                ++at->second.listedBy;
                at->second.lastOwner = index;
            }
        }
    }
    // Only the direct parent is marked, and only if it is listed itself: "/usr/bin/vim" marks
    // "/usr/bin". Running this before the folder check spares a check for each path already known
    // to be a folder. Paths directly under "/" mark nothing.
    for (auto& [path, facts] : paths_) {
        const size_t slash = path.rfind('/');
        if (slash == 0 || slash == std::string_view::npos)
            continue;
        if (auto parent = paths_.find(path.substr(0, slash)); parent != paths_.end())
            parent->second.hasListedChild = parent->second.isFolder = true;
    }
    // Asked once here of the paths several packages list, as every listed folder on the
    // way down every path is asked whether it is shared.
    if (folderCheck_)
        for (auto& [path, facts] : paths_)
            if (facts.listedBy >= 2 && !facts.isFolder)
                facts.isFolder = folderCheck_(path);
}

bool DpkgDatabase::isSystemFolder(std::string_view path) {
    // Both spellings of the merged folders are written out: this is asked of every
    // folder on the way down every listed path.
    static constexpr std::array<std::string_view, 21> folders{
        "/",
        "/usr",
        "/usr/bin",
        "/bin",
        "/usr/lib",
        "/lib",
        "/usr/lib/systemd",
        "/lib/systemd",
        "/usr/lib/systemd/system",
        "/lib/systemd/system",
        "/usr/lib/systemd/user",
        "/lib/systemd/user",
        "/usr/share",
        "/usr/share/applications",
        "/etc",
        "/etc/systemd",
        "/etc/systemd/system",
        "/etc/systemd/user",
        "/var",
        "/var/lib",
        "/opt",
    };
    if (std::find(folders.begin(), folders.end(), path) != folders.end())
        return true;
    // Accepts the multiarch folder itself but nothing below it: "/usr/lib/x86_64-linux-gnu"
    // passes, "/usr/lib/x86_64-linux-gnu/foo" has a further slash and does not.
    for (std::string_view lib : {std::string_view("/usr/lib/"), std::string_view("/lib/")})
        if (path.starts_with(lib) && path.find('/', lib.size()) == std::string_view::npos &&
            isMultiarchName(path.substr(lib.size())))
            return true;
    return false;
}

std::optional<std::string> DpkgDatabase::otherSpelling(std::string_view path) {
    for (std::string_view folder : mergedFolders) {
        const std::string top = "/" + std::string(folder);
        const std::string merged = "/usr" + top;
        auto under = [&](std::string_view base) {
            // The slash test keeps "/lib64/x" from matching "/lib", so it goes on to its own entry
            // "lib64". Equality is tested first, which keeps the index inside the path.
            return path == base || (path.starts_with(base) && path[base.size()] == '/');
        };
        // "/usr/bin/sh" gives "/bin/sh", and below "/bin/sh" gives "/usr/bin/sh";
        // "/usr/local/bin/x" matches neither form.
        if (under(merged))
            return top + std::string(path.substr(merged.size()));
        if (under(top))
            return merged + std::string(path.substr(top.size()));
    }
    return std::nullopt;
}

std::string DpkgDatabase::usrSpelling(std::string_view path) {
    // Without this early return `otherSpelling` would turn "/usr/bin/ls" into "/bin/ls", the wrong
    // way round.
    if (path.starts_with("/usr/"))
        return std::string(path);
    return otherSpelling(path).value_or(std::string(path));
}

const DpkgDatabase::PathFacts* DpkgDatabase::facts(std::string_view path) const {
    auto found = paths_.find(path);
    // The pointer stays valid as long as the database, since the map does not change after
    // construction.
    return found == paths_.end() ? nullptr : &found->second;
}

bool DpkgDatabase::isShared(std::string_view path) const {
    const PathFacts* f = facts(path);
    // Two packages listing the same path is not enough: a plain file listed twice still has an
    // owner, its `firstOwner`.
    return f && f->listedBy >= 2 && f->isFolder;
}

bool DpkgDatabase::isStandardFolder(std::string_view path) const {
    if (isSystemFolder(path) || isShared(path))
        return true;
    // Only the shared test needs the second spelling, as `isSystemFolder` already knows both.
    std::optional<std::string> other = otherSpelling(path);
    return other && isShared(*other);
}

bool DpkgDatabase::isEmptyFolder(std::string_view path) const {
    const PathFacts* f = facts(path);
    if (!f || f->hasListedChild)
        return false;
    // Paths with several listers were checked in the constructor; one with a single lister is
    // checked now, so this answer can follow changes on disk.
    if (f->listedBy >= 2)
        return f->isFolder;
    return folderCheck_ && folderCheck_(path);
}

std::vector<RawPath> DpkgDatabase::items(const Package& package) const {
    if (!package.files)
        return {};
    std::vector<RawPath> items = ReceiptItems::collapse(
        *package.files, [this](std::string_view path) { return isStandardFolder(path); });
    // An owned path with nothing listed inside it is the listed path itself: a file, or a
    // folder listed alone.
    std::erase_if(items, [this](const RawPath& item) { return isEmptyFolder(item.bytes()); });
    return items;
}

// Unlike `owner`, this is also true for standard folders, such as a listed "/usr/share".
bool DpkgDatabase::lists(const RawPath& path) const {
    if (facts(path.bytes()))
        return true;
    const std::optional<std::string> other = otherSpelling(path.bytes());
    return other && facts(*other);
}

std::optional<PackageOwner> DpkgDatabase::owner(const RawPath& path) const {
    const PathFacts* found = facts(path.bytes());
    std::optional<std::string> other;
    // The other spelling is tried only when the path as given is not listed, so "/bin/ls" finds an
    // entry for "/usr/bin/ls". A path in neither spelling has no owner, even if it lies inside a
    // package's folder.
    if (!found && (other = otherSpelling(path.bytes())))
        found = facts(*other);
    if (!found)
        return std::nullopt;
    // Works on the path as the caller spelled it, even when the facts came from the other
    // spelling.
    std::optional<std::string> item =
        ReceiptItems::ownedPath(path.bytes(), [this](std::string_view p) { return isStandardFolder(p); });
    if (!item)
        return std::nullopt; // a folder no package owns
    const Package& package = packages_[found->firstOwner];
    return PackageOwner{package.identifier, package.version, package.isPartOfSystem,
                        RawPath(std::move(*item))};
}

} // namespace brevanto
