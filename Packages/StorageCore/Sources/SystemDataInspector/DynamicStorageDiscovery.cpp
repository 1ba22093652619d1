/*
 * Turns the large folders and files a scan found into a report of those the catalogue leaves out.
 * build() first brings the roots, the catalogue and each candidate's path to one form through
 * homeForm(), because its tests all compare paths by prefix and one folder may be known under two
 * names. Folders then pass a chain of filters and are linked to an ancestor accepted earlier,
 * while files are recorded wherever they lie and only marked when the catalogue covers them. The
 * candidates must come largest first: the limit, the choice among duplicates and the search for a
 * parent rest on that order.
 */
#include "SystemDataInspector/DynamicStorageDiscovery.h"

#include "StorageAccounting/StorageAttributionResolver.h"
#include "StorageAccounting/SystemDataClassifier.h"
#include "StorageDomain/Date.h"

#include <algorithm>
#include <unordered_set>

namespace brevanto::DynamicStorageDiscovery {

namespace {

// Order matters here: build() takes the first root that holds a folder and drops the folder if it
// is that root. With "Library" first, "Library/Caches" matches "Library" and can be listed; placed
// after it, "Library/Caches" would match itself and vanish.
constexpr std::string_view darwinFolders[] = {
    "Library",
    "Library/Application Support",
    "Library/Caches",
    "Library/Developer",
    "Library/Containers",
    "Library/Group Containers",
    ".cache",
    ".local",
    ".config",
    ".vscode",
    ".gradle",
    ".m2",
    ".cargo",
    ".rustup",
    ".npm",
    ".ollama",
    ".lmstudio",
};

// No entry lies inside another, so unlike the macOS list the order decides nothing, and a folder
// that is itself an entry is not listed.
constexpr std::string_view linuxFolders[] = {
    ".cache", ".local",  ".config",   ".vscode",  ".gradle", ".m2",      ".cargo", ".rustup",
    ".npm",   ".ollama", ".lmstudio", ".var/app", "snap",    ".mozilla", "go",     "Android",
};

/// The path with its components joined by single "/", absolute or relative as it was.
RawPath normalised(const RawPath& path) {
    std::string bytes;
    for (std::string_view component : path.components()) {
        // A relative path gets no slash before its first component: "/home//me/" becomes
        // "/home/me", and "a//b" becomes "a/b".
        if (!bytes.empty() || path.isAbsolute())
            bytes += '/';
        bytes += component;
    }
    // The root has no components, so the loop adds nothing and its slash is put in here; an empty
    // relative path stays empty.
    if (bytes.empty() && path.isAbsolute())
        bytes.push_back('/');
    return RawPath(std::move(bytes));
}

// Each being a prefix of the other means equal components, so "/home/me/" and "/home/me" match
// although their bytes differ.
bool samePlace(const RawPath& a, const RawPath& b) {
    return a.isPrefix(b) && b.isPrefix(a);
}

std::vector<RawPath> inHomeForm(const std::vector<RawPath>& paths, const RawPath& home,
                                const std::optional<RawPath>& homeTwin) {
    std::vector<RawPath> out;
    out.reserve(paths.size());
    for (const RawPath& path : paths)
        out.push_back(homeForm(path, home, homeTwin));
    return out;
}

} // namespace

std::span<const std::string_view> darwinRootFolders() {
    return darwinFolders;
}

std::span<const std::string_view> linuxRootFolders() {
    return linuxFolders;
}

std::span<const std::string_view> rootFolders() {
#ifdef __linux__
    return linuxRootFolders();
#else
    return darwinRootFolders();
#endif
}

std::vector<RawPath> discoveryRoots(const RawPath& home, std::span<const std::string_view> folders) {
    std::vector<RawPath> roots;
    roots.reserve(folders.size());
    for (std::string_view folder : folders)
        roots.push_back(home.appending(folder));
    return roots;
}

RawPath homeForm(const RawPath& path, const RawPath& home, const std::optional<RawPath>& homeTwin) {
    RawPath seen = normalised(SystemDataClassifier::firmlinked(path));
    if (!homeTwin || samePlace(*homeTwin, home))
        return seen;
    // With home "/home/me" and twin "/data/me", "/data/me/.cache/pip" leaves ".cache" and "pip",
    // which are appended to the home to give "/home/me/.cache/pip". A path outside the twin is
    // returned as it is.
    auto below = homeTwin->relativeComponents(seen);
    if (!below)
        return seen;
    RawPath moved = normalised(home);
    for (std::string_view component : *below)
        moved = moved.appending(component);
    return moved;
}

DynamicDiscoveryReport build(const std::vector<Candidate>& directories, const std::vector<Candidate>& files,
                             const std::vector<RawPath>& catalogRoots, const RawPath& home,
                             const std::vector<OwnedStorageClaim>& ownedPaths,
                             const std::vector<CleanupRule>& rules, std::int64_t limit,
                             const std::optional<RawPath>& homeTwin,
                             std::span<const std::string_view> folders) {
    // Raised to 1 before the cast, since a negative limit would turn into a huge unsigned one.
    // Folders and files are each held to this number separately.
    const size_t most = static_cast<size_t>(std::max<std::int64_t>(limit, 1));
    const std::vector<RawPath> roots = inHomeForm(discoveryRoots(home, folders), home, homeTwin);
    const std::vector<RawPath> catalogue = inHomeForm(catalogRoots, home, homeTwin);
    // A catalogued place that holds the home itself (a guest's home in /tmp, a service's
    // in /var/lib) says nothing of what lies in the home: the home's own locations do.
    const RawPath ownHome = normalised(home);
    // With "/tmp" catalogued and the home at "/tmp/guest", "/tmp/other" is covered but
    // "/tmp/guest/.cache" is not. A catalogued place equal to the home is treated the same way.
    auto covered = [&](const RawPath& path) {
        return std::any_of(catalogue.begin(), catalogue.end(), [&](const RawPath& root) {
            return root.isPrefix(path) && !(root.isPrefix(ownHome) && ownHome.isPrefix(path));
        });
    };

    DynamicDiscoveryReport report;
    std::unordered_set<RawPath> seen;
    for (const Candidate& candidate : directories) {
        const FileNode& node = candidate.node;
        if (node.kind != NodeKind::directory || !node.parentID)
            continue;
        // Either figure alone keeps a folder: one with files but no allocated bytes still goes on.
        if (node.measurement.fileCount == 0 && node.measurement.allocatedBytes == 0)
            continue;
        RawPath path = homeForm(candidate.path, home, homeTwin);
        if (path.components().empty())
            continue;
        // Only the first root that holds the folder counts, so that "Library/Developer"
        // stays listable below "Library", while no root is listed as a find of its own.
        auto root =
            std::find_if(roots.begin(), roots.end(), [&](const RawPath& r) { return r.isPrefix(path); });
        if (root == roots.end() || samePlace(*root, path))
            continue;
        // Must come before covered(), which is also true for the catalogued place itself: the
        // count is meant for folders inside such a place, not for the place.
        if (std::any_of(catalogue.begin(), catalogue.end(),
                        [&](const RawPath& c) { return samePlace(c, path); }))
            continue;
        if (covered(path)) {
            ++report.catalogCoveredCount;
            continue;
        }
        // The path is already in home form, so a folder recorded under both the home and its twin
        // is listed once, as the first and therefore larger candidate.
        if (!seen.insert(path).second)
            continue;

        std::optional<std::int64_t> parent;
        // Walks back from the latest accepted folder. A folder normally comes after the larger
        // ones that hold it, so the first match is the nearest: after "A" (9 GB) and "A/B" (5 GB),
        // "A/B/C" (3 GB) meets "A/B" first. Without a match the parent stays absent.
        for (auto accepted = report.directories.rbegin(); accepted != report.directories.rend(); ++accepted)
            if (accepted->path.isPrefix(path) && !samePlace(accepted->path, path)) {
                parent = accepted->nodeID;
                break;
            }
        DiscoveredDirectory directory;
        directory.nodeID = node.id;
        directory.title = DisplayName::render(path.lastComponent());
        directory.category = SystemDataClassifier::group(path, home);
        directory.allocatedBytes = node.measurement.allocatedBytes;
        directory.logicalBytes = node.measurement.logicalBytes;
        directory.fileCount = node.measurement.fileCount;
        directory.parentNodeID = parent;
        // One of the three flags is enough to mark the figures as partial.
        directory.isPartial = !node.flags.isDisjoint(
            NodeFlags{NodeFlags::incomplete, NodeFlags::unreadable, NodeFlags::coveredElsewhere});
        directory.modifiedAt = node.modificationTime;
        directory.attribution = StorageAttributionResolver::attribute(path, home, ownedPaths, rules);
        // Moved last, because the title, category and attribution above are still worked out from
        // the path.
        directory.path = std::move(path);
        report.directories.push_back(std::move(directory));
        // Candidates after this point are not looked at, so the covered count speaks only for
        // those met before the list was full.
        if (report.directories.size() == most)
            break;
    }

    for (const Candidate& candidate : files) {
        if (report.largestFiles.size() == most)
            break;
        if (candidate.node.kind != NodeKind::file)
            continue;
        RawPath path = homeForm(candidate.path, home, homeTwin);
        if (path.components().empty())
            continue;
        DiscoveredFile file;
        file.nodeID = candidate.node.id;
        file.allocatedBytes = candidate.node.measurement.allocatedBytes;
        file.logicalBytes = candidate.node.measurement.logicalBytes;
        file.category = SystemDataClassifier::group(path, home);
        // A covered file stays in the list with this mark, whereas a covered folder is left out
        // and counted.
        file.isInCatalog = covered(path);
        file.path = std::move(path);
        report.largestFiles.push_back(std::move(file));
    }
    report.observedAt = Date::now();
    return report;
}

} // namespace brevanto::DynamicStorageDiscovery
