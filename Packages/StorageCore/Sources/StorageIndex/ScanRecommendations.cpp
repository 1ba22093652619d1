/*
 * Picks out the places of one scan where space can be won back, by looking up folders and marker
 * files in the index. Known places come first; build folders are then found by name with one SQL
 * query and confirmed by the files around them. Candidates gather in a single list, from which
 * those lying inside another are dropped before the rest is sorted by size. A place the scan does
 * not hold is passed over, while a database error or a cancellation ends the run without a partial
 * list.
 */
#include "StorageIndex/ScanRecommendations.h"

#include "StorageDomain/SaturatingArithmetic.h"
#include "StorageIndex/ChildOrder.h"
#include "StorageIndex/IndexTreeQueries.h"
#include "StorageIndex/SQLiteCancellationScope.h"
#include "StorageIndex/StorageIndex.h"

#include <algorithm>
#include <functional>
#include <initializer_list>
#include <map>
#include <regex>

namespace brevanto {

namespace {

using Kind = ScanRecommendation::Kind;
using Recommendations = std::vector<ScanRecommendation>;

// Any one of these flags rules a folder out as a recommendation or as a marker.
constexpr NodeFlags unusablePlace{NodeFlags::dataless, NodeFlags::unreadable, NodeFlags::mountPointSkipped,
                                  NodeFlags::excluded};

// Folder names looked up directly below the editor's data folder; each one that holds bytes
// becomes a recommendation of its own.
constexpr std::string_view editorCaches[] = {"Cache",    "CachedData",        "Code Cache",
                                             "GPUCache", "DawnGraphiteCache", "DawnWebGPUCache"};

/// Byte sums of damaged rows stop at the largest figure instead of overflowing.
void addSaturating(int64_t& sum, int64_t bytes) {
    sum = saturatingAdd(sum, bytes);
}

// Changes A to Z only and leaves other bytes alone, so UTF-8 sequences stay whole and the locale
// has no say.
std::string asciiLowercased(std::string_view text) {
    std::string out(text);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return out;
}

/// The lookups every step makes, over one scan.
class Finder {
public:
    // The scan and the cancellation are kept by reference and must outlive the finder.
    Finder(const SQLiteConnection& connection, const ScanSession& scan, const QueryCancellation& cancellation)
        : tree_(connection)
        , scan_(scan)
        , cancellation_(cancellation) {}

    using Found = std::expected<std::optional<FileNode>, IndexQueryError>;

    /// The folder at `path` when the scan could look inside it.
    Found directory(const RawPath& path) const {
        auto node = lookup(path);
        // An error passes through untouched; a node that is no folder, or has one of the unusable
        // flags, is turned into an absent one. Callers thus need to tell only failure, absent and
        // usable apart.
        if (node && *node &&
            ((*node)->kind != NodeKind::directory || !(*node)->flags.isDisjoint(unusablePlace)))
            node->reset();
        return node;
    }

    std::expected<bool, IndexQueryError> file(const RawPath& path) const {
        auto node = lookup(path);
        if (!node)
            return std::unexpected(node.error());
        // An absent path, a folder and a dataless file all answer false, not an error.
        return *node && (*node)->kind == NodeKind::file && !(*node)->flags.contains(NodeFlags::dataless);
    }

    /// Appends a recommendation for the folder at `path` when it holds bytes.
    std::expected<void, IndexQueryError> add(Recommendations& out, const RawPath& path, Kind kind,
                                             std::vector<ScanRecommendation::Versions> versions = {}) const {
        auto node = directory(path);
        if (!node)
            return std::unexpected(node.error());
        // A folder that is absent, unusable or of zero bytes adds nothing and still counts as
        // success, so callers need not check for it beforehand.
        if (*node && (*node)->measurement.allocatedBytes > 0)
            out.push_back({scan_.id, (*node)->id, path, kind, (*node)->measurement.allocatedBytes,
                           isPartial(**node), std::move(versions)});
        return {};
    }

    const IndexTreeQueries& tree() const { return tree_; }

private:
    Found lookup(const RawPath& path) const {
        auto node = tree_.node(scan_.id, path);
        // An interrupt caused by the caller's cancellation is translated here, so users of the
        // finder can hand its errors on as they are.
        if (!node)
            return std::unexpected(queryFailure(node.error(), cancellation_));
        return std::move(*node);
    }

    bool isPartial(const FileNode& node) const {
        // A scan that did not complete makes each of its figures partial, even for a folder that
        // is not itself marked incomplete.
        return scan_.state != ScanState::completed || node.flags.contains(NodeFlags::incomplete);
    }

    IndexTreeQueries tree_;
    const ScanSession& scan_;
    const QueryCancellation& cancellation_;
};

/// Extensions found in more than one version, largest first.
std::expected<std::vector<ScanRecommendation::Versions>, IndexQueryError>
duplicateExtensions(const Finder& finder, const ScanSession& scan, const RawPath& folder, int64_t folderID,
                    const std::string& pattern, const QueryCancellation& cancellation) {
    std::regex folderName;
    try {
        // The pattern has to put the identifier in its first group and the version in its second.
        // One that does not compile gives an empty list, so the extensions folder can still be
        // recommended without version details.
        folderName = std::regex(pattern);
    } catch (const std::regex_error&) {
        return std::vector<ScanRecommendation::Versions>{};
    }
    // Identifier, then version, then bytes. If the pattern yields "Foo.Bar" with "1.0" for 10
    // bytes and "foo.bar" with "1.1" for 20, they share the key "foo.bar" and come out as 2
    // versions and 30 bytes.
    std::map<std::string, std::map<std::string, int64_t>> bytesByVersion;
    for (int64_t offset = 0;;) {
        if (cancellation.isCancelled())
            return std::unexpected(IndexQueryError::cancelled());
        auto page = finder.tree().children(scan.id, folderID, ChildOrder::largestFirst(), true,
                                           ScanRecommendations::extensionPageSize, offset, cancellation);
        if (!page)
            return std::unexpected(page.error());
        // Counts the whole page, including children skipped below, because the offset is a
        // position in the full listing.
        offset += static_cast<int64_t>(page->size());
        for (const auto& child : *page) {
            if (child.kind != NodeKind::directory || child.flags.contains(NodeFlags::dataless) ||
                !DisplayName::isValidUTF8(child.name))
                continue;
            std::smatch match;
            bool matched = false;
            // Matching can throw too, when an expression grows too complex for a name; that name
            // is then skipped and the others still count.
            try {
                matched = std::regex_match(child.name, match, folderName);
            } catch (const std::regex_error&) {
                matched = false;
            }
            if (!matched)
                continue;
            // A matching name is not enough: the folder must also hold a `package.json` file.
            auto manifest = finder.file(folder.appending(child.name).appending("package.json"));
            if (!manifest)
                return std::unexpected(manifest.error());
            if (!*manifest)
                continue;
            // Folders with the same identifier and version add up under one version, so by
            // themselves they do not make a duplicate.
            addSaturating(bytesByVersion[asciiLowercased(match[1].str())][match[2].str()],
                          child.measurement.allocatedBytes);
        }
        // A short page is the last one. With pages of 100, 250 children take three reads (100,
        // 100, 50); 200 children also take three, the last one empty.
        if (static_cast<int64_t>(page->size()) < ScanRecommendations::extensionPageSize)
            break;
    }
    std::vector<ScanRecommendation::Versions> duplicates;
    for (const auto& [identifier, versions] : bytesByVersion) {
        if (versions.size() < 2)
            continue;
        // The figure covers all versions found, not just the surplus ones; nothing here decides
        // which version is newest.
        int64_t bytes = 0;
        for (const auto& [version, sum] : versions)
            addSaturating(bytes, sum);
        duplicates.push_back({identifier, static_cast<int>(versions.size()), bytes});
    }
    std::sort(duplicates.begin(), duplicates.end(), [](const auto& a, const auto& b) {
        // Identifiers are unique map keys, so the tie-break leaves no two entries in doubtful
        // order.
        return a.bytes != b.bytes ? a.bytes > b.bytes : a.identifier < b.identifier;
    });
    return duplicates;
}

/// The recommendation a build-folder candidate at `path` (inside the home folder)
/// gives, appended to `out` when its markers are all there.
std::expected<void, IndexQueryError> addBuildFolder(const Finder& finder, Recommendations& out,
                                                    const RawPath& path, const RawPath& parent) {
    std::string_view name = path.lastComponent();
    if (!DisplayName::isValidUTF8(name))
        return {};
    // Each condition is looked up only when the ones before it held.
    auto all = [](std::initializer_list<std::function<std::expected<bool, IndexQueryError>()>> conditions)
        -> std::expected<bool, IndexQueryError> {
        for (const auto& condition : conditions) {
            auto held = condition();
            // A failure and a plain false both stop the chain; the caller tells them apart.
            if (!held || !*held)
                return held;
        }
        return true;
    };
    // The path is captured by value because the lookup runs later, after this helper's parameter
    // is gone.
    auto isFile = [&](RawPath p) { return [&finder, p] { return finder.file(p); }; };
    auto isDirectory = [&](RawPath p) {
        return [&finder, p]() -> std::expected<bool, IndexQueryError> {
            auto node = finder.directory(p);
            if (!node)
                return std::unexpected(node.error());
            return node->has_value();
        };
    };

    // Names are compared with their exact case here, whereas the query's list is in lower case; a
    // folder called "Target" therefore gives nothing.
    if (name == "target") {
        RawPath debug = path.appending("debug");
        auto held = all({isFile(parent.appending("Cargo.toml")), isFile(path.appending(".rustc_info.json")),
                         isDirectory(debug.appending("incremental")), isDirectory(debug.appending("build"))});
        if (!held)
            return std::unexpected(held.error());
        // Only `debug` is offered, not all of `target`, so other build profiles beside it are left
        // out of the figure.
        return *held ? finder.add(out, debug, Kind::rustDebug) : std::expected<void, IndexQueryError>{};
    }
    if (name == ".build") {
        // The package manifest lies beside the folder, the other two markers inside it.
        auto held =
            all({isFile(parent.appending("Package.swift")), isFile(path.appending("workspace-state.json")),
                 isDirectory(path.appending("checkouts"))});
        if (!held)
            return std::unexpected(held.error());
        return *held ? finder.add(out, path, Kind::swiftBuild) : std::expected<void, IndexQueryError>{};
    }
    if (name != "DerivedData" && name != "Verification" && name != "ReleaseDerivedData")
        return {};
    // These names count only directly inside a folder called `build`; `app/build/DerivedData` goes
    // on, `app/DerivedData` does not.
    if (parent.lastComponent() != "build")
        return {};
    auto held = all({isFile(path.appending("info.plist")), isDirectory(path.appending("Build"))});
    if (held && *held) {
        // Either of the two module folders will do, and the second is looked up only when the
        // first is absent.
        held = isDirectory(path.appending("ModuleCache.noindex"))();
        if (held && !*held)
            held = isDirectory(path.appending("SDKExplicitPrecompiledModules"))();
    }
    if (!held)
        return std::unexpected(held.error());
    if (!*held)
        return {};
    // For `DerivedData` only the test logs in `Logs/Test` are offered; the other two names are
    // offered whole.
    if (name == "DerivedData")
        return finder.add(out, path.appending("Logs").appending("Test"), Kind::testLogs);
    return finder.add(out, path, name == "Verification" ? Kind::verificationBuild : Kind::releaseBuild);
}

} // namespace

auto ScanRecommendations::recommendations(const ScanSession& scan, const RawPath& home,
                                          const QueryCancellation& cancellation) const
    -> std::expected<Recommendations, IndexQueryError> {
    // Fills in the places that apply to the running platform; the other overload takes them from
    // its caller.
    return recommendations(scan, home, RecommendationLocations::forRunningPlatform(home), cancellation);
}

auto ScanRecommendations::recommendations(const ScanSession& scan, const RawPath& home,
                                          const RecommendationLocations& locations,
                                          const QueryCancellation& cancellation) const
    -> std::expected<Recommendations, IndexQueryError> {
    Finder finder(connection_, scan, cancellation);
    Recommendations found;
    auto add = [&](const RawPath& path, Kind kind, std::vector<ScanRecommendation::Versions> versions = {}) {
        return finder.add(found, path, kind, std::move(versions));
    };

    const RawPath& code = locations.editorData;
    // Only a failed lookup leaves early; an absent folder lets the later steps go on.
    if (auto done = add(code.appending("CachedExtensionVSIXs"), Kind::installers); !done)
        return std::unexpected(done.error());
    if (auto done = add(code.appending("logs"), Kind::logs); !done)
        return std::unexpected(done.error());
    for (std::string_view cache : editorCaches)
        if (auto done = add(code.appending(cache), Kind::codeCache); !done)
            return std::unexpected(done.error());

    if (locations.systemAssets) {
        RawPath runtime = locations.systemAssets->appending("com_apple_MobileAsset_iOSSimulatorRuntime");
        // The runtime folder is recommended only when its XML file was scanned along with it.
        auto marker = finder.file(runtime.appending("com_apple_MobileAsset_iOSSimulatorRuntime.xml"));
        if (!marker)
            return std::unexpected(marker.error());
        if (*marker)
            if (auto done = add(runtime, Kind::simulatorRuntime); !done)
                return std::unexpected(done.error());
    }

    const RawPath& extensions = locations.editorExtensions;
    // Looked up here for its ID, which listing the children needs.
    auto extensionsFolder = finder.directory(extensions);
    if (!extensionsFolder)
        return std::unexpected(extensionsFolder.error());
    if (*extensionsFolder) {
        auto versions = duplicateExtensions(finder, scan, extensions, (*extensionsFolder)->id,
                                            locations.extensionFolderPattern, cancellation);
        if (!versions)
            return std::unexpected(versions.error());
        // The recommendation stands for the whole folder and is made even when no duplicates were
        // found; the versions are added detail.
        if (auto done = add(extensions, Kind::extensions, std::move(*versions)); !done)
            return std::unexpected(done.error());
    }

    {
        // The block ends the scope and finalizes the statement before the sorting starts.
        SQLiteCancellationScope interruptible(connection_, cancellation);
        // The names only narrow the candidates; markers decide later. NOT INDEXED keeps the
        // planner from using an index on `nodes`.
        auto statement = connection_.prepare(
            "SELECT id FROM nodes NOT INDEXED WHERE scan_id = ? AND kind = 2 AND allocated_bytes > 0\n"
            "AND search_key IN ('target','.build','deriveddata','releasederiveddata','verification')\n"
            "ORDER BY id");
        if (!statement)
            return std::unexpected(queryFailure(statement.error(), cancellation));
        statement->bindInt64(1, scan.id);
        while (true) {
            auto row = statement->step();
            if (!row)
                return std::unexpected(queryFailure(row.error(), cancellation));
            if (!*row)
                break;
            // Asked for each row as well, because a short step may end before the progress handler
            // is ever called, while each row costs several lookups.
            if (cancellation.isCancelled())
                return std::unexpected(IndexQueryError::cancelled());
            // Rebuilt from the ancestors; a chain that does not start at a root has no path.
            auto rebuilt = finder.tree().path(scan.id, statement->columnInt64(0));
            if (!rebuilt)
                return std::unexpected(queryFailure(rebuilt.error(), cancellation));
            if (!*rebuilt)
                continue;
            const RawPath& path = **rebuilt;
            auto parent = path.parent();
            // Markers are read from the parent too, so it must also lie within the home folder.
            // This rules out the home folder itself, whatever its name.
            if (!parent || !home.isPrefix(path) || !home.isPrefix(*parent))
                continue;
            auto folder = finder.directory(path);
            if (!folder)
                return std::unexpected(folder.error());
            if (!*folder)
                continue;
            if (auto added = addBuildFolder(finder, found, path, *parent); !added)
                return std::unexpected(added.error());
        }
    }

    // Puts a folder ahead of what lies inside it, which the loop below depends on: it compares a
    // candidate only with those already kept.
    std::stable_sort(found.begin(), found.end(),
                     [](const auto& a, const auto& b) { return a.path < b.path; });
    Recommendations outermost;
    for (auto& candidate : found) {
        // With `p/.build` kept, a candidate at `p/.build/checkouts/x/target/debug` is dropped, so
        // that no recommendation lies inside another.
        bool nested = std::any_of(outermost.begin(), outermost.end(),
                                  [&](const auto& kept) { return kept.path.isPrefix(candidate.path); });
        if (!nested)
            outermost.push_back(std::move(candidate));
    }
    // Largest first; equal sizes fall back to the path, so the order does not depend on how the
    // places were found.
    std::stable_sort(outermost.begin(), outermost.end(), [](const auto& a, const auto& b) {
        return a.bytes != b.bytes ? a.bytes > b.bytes : a.path < b.path;
    });
    return outermost;
}

std::expected<std::vector<ScanRecommendation>, IndexQueryError>
recommendations(StorageIndex& index, int64_t scanID, const RawPath& home,
                const QueryCancellation& cancellation) {
    auto scan = index.scan(scanID);
    if (!scan)
        return std::unexpected(scan.error());
    // An unknown scan ID gives an empty list, not an error.
    if (!*scan)
        return std::vector<ScanRecommendation>{};
    return index.withConnection([&](const SQLiteConnection& connection) {
        return ScanRecommendations(connection).recommendations(**scan, home, cancellation);
    });
}

} // namespace brevanto
