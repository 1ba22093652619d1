/*
 * Turns one stored scan into the figures the System Data report works from, by querying the index
 * and pairing the nodes it returns with their paths. `basis` is the main path: it gathers the
 * scan's issues, then the earlier scan and its issues, then the large folders and files, and
 * assembles them only once the issue lookups have succeeded. The node lists all pass through
 * `withPaths`, which filters and looks up paths, while the path lookups all go through `measure`.
 * Failures travel as `std::expected` values up to `basis`; the plain list and measurement methods
 * turn them into empty or shorter results. The only state is the index pointer, the session and
 * the twin function, none of which a method here changes.
 */
#include "SystemDataInspector/SystemDataIndexSource.h"

#include "StorageIndex/IndexTreeQueries.h"
#include "StorageIndex/SystemDataIndexQueries.h"

#include <algorithm>
#include <unordered_set>

namespace brevanto {

namespace {

// Counts only the kinds that `isGap` accepts, because `issuesOf` subtracts the result from a
// scan's `gapCount`, and issues of other kinds would make that difference too small.
std::int64_t gapsAmong(const std::vector<CoverageIssue>& issues) {
    return std::count_if(issues.begin(), issues.end(),
                         [](const CoverageIssue& issue) { return isGap(issue.kind); });
}

} // namespace

SystemDataIndexSource::SystemDataIndexSource(StorageIndex& index, ScanSession session, HomeTwin homeTwin)
    : index_(&index)
    , session_(std::move(session))
    , homeTwin_(std::move(homeTwin)) {}

auto SystemDataIndexSource::basis(const std::vector<Volume>& volumes, const std::optional<RawPath>& home,
                                  const QueryCancellation& cancellation) const
    -> std::expected<std::optional<SystemDataInspector::ScanBasis>, IndexQueryError> {
    // This check must stay first: the optional is dereferenced without a further test when
    // `measured` is filled in below.
    if (!session_.volumeUsage)
        return std::nullopt;
    // Checked between the steps as well as inside the long queries, so that a caller who
    // gave up never receives a basis, whichever query was running when it did.
    auto cancelled = [&] { return cancellation.isCancelled(); };
    if (cancelled())
        return std::unexpected(IndexQueryError::cancelled());

    auto issues = issuesOf(session_);
    if (!issues)
        return std::unexpected(IndexQueryError(issues.error()));
    auto previous = previousScan();
    if (!previous)
        return std::unexpected(IndexQueryError(previous.error()));
    // Stays empty, with zero dropped, when there is no earlier scan; the previous fields of the
    // basis are then left at their defaults.
    Issues previousIssues;
    if (*previous) {
        auto fetched = issuesOf(**previous);
        if (!fetched)
            return std::unexpected(IndexQueryError(fetched.error()));
        previousIssues = std::move(*fetched);
    }
    if (cancelled())
        return std::unexpected(IndexQueryError::cancelled());

    SystemDataInspector::ScanBasis basis;
    basis.scanID = session_.id;
    basis.startedAt = session_.startedAt;
    basis.measured = MeasuredScan{
        .volumes = *session_.volumeUsage,
        .wholeVolumes = MeasuredScan::wholeVolumesOf(session_.roots, volumes),
        .isComplete = session_.state == ScanState::completed,
        .finishedAt = session_.finishedAt,
    };
    basis.issues = std::move(issues->issues);
    basis.droppedIssues = issues->dropped;
    if (*previous) {
        basis.previousScanID = (*previous)->id;
        basis.previousFinishedAt = (*previous)->finishedAt;
        basis.previousGapCount = (*previous)->gapCount;
        basis.previousDroppedIssues = previousIssues.dropped;
        basis.previousIssues = std::move(previousIssues.issues);
    }

    // Both start as successful empty lists. If the folder search fails, the file search is skipped
    // and `files` still counts as a success, so the error returned is the one from the folders.
    Listed directories, files;
    if (home) {
        std::vector<RawPath> roots = DynamicStorageDiscovery::discoveryRoots(*home);
        // The twin function may be empty, and calling an empty `std::function` throws, hence the
        // test before the call.
        if (std::optional<RawPath> twin = homeTwin_ ? homeTwin_(*home) : std::nullopt) {
            std::vector<RawPath> twinRoots = DynamicStorageDiscovery::discoveryRoots(*twin);
            // Both forms of the home go into one search, so the limits cover them together: at
            // most 60 folders in total, not 60 for each form.
            roots.insert(roots.end(), twinRoots.begin(), twinRoots.end());
            basis.homeTwin = std::move(*twin);
        }
        directories = scopedSearch(roots, NodeKind::directory, discoveredDirectoryLimit, cancellation);
        if (directories)
            files = scopedSearch(roots, NodeKind::file, discoveredFileLimit, cancellation);
    } else {
        directories = wholeScanDirectories(discoveredDirectoryLimit, cancellation);
        if (directories)
            files = wholeScanFiles(discoveredFileLimit, cancellation);
    }
    if (!directories)
        return std::unexpected(directories.error());
    if (!files)
        return std::unexpected(files.error());
    // Needed although the lists check too: `withPaths` polls once per node, so an empty list
    // passes through it without noticing a cancellation.
    if (cancelled())
        return std::unexpected(IndexQueryError::cancelled());
    basis.discoveredDirectories = std::move(*directories);
    basis.discoveredFiles = std::move(*files);
    return basis;
}

auto SystemDataIndexSource::previousScan() const -> std::expected<std::optional<ScanSession>, SQLiteError> {
    const std::string scope = StorageIndex::scopeKey(session_.roots);
    auto scans = index_->scans(previousScanSearch);
    if (!scans)
        return std::unexpected(scans.error());
    // Returns the first match, so the answer is the newest one only as long as the index lists
    // scans newest first. The id comparison leaves out this session itself and any scan made after
    // it.
    for (ScanSession& scan : *scans)
        if (scan.id < session_.id && scan.state != ScanState::running &&
            StorageIndex::scopeKey(scan.roots) == scope)
            return std::move(scan);
    return std::nullopt;
}

auto SystemDataIndexSource::issuesOf(const ScanSession& scan) const -> std::expected<Issues, SQLiteError> {
    auto issues = index_->issues(scan.id, std::nullopt, issueLimit);
    if (!issues)
        return std::unexpected(issues.error());
    // The fetch stops at `issueLimit`, so gaps beyond it show up only in the count. With a
    // `gapCount` of 12,000 and 9,500 gaps among 10,000 fetched issues, 2,500 are dropped. The
    // floor of zero covers a stored count below the gaps fetched: 3 against 5 gives 0, not -2. The
    // count is taken before the next line moves the issues away.
    const std::int64_t dropped = std::max<std::int64_t>(0, scan.gapCount - gapsAmong(*issues));
    return Issues{std::move(*issues), dropped};
}

// Looks up one path per accepted node, each in its own `withConnection` call. `keep` runs first,
// so a rejected node costs no query.
auto SystemDataIndexSource::withPaths(std::vector<FileNode> nodes, bool strict,
                                      const std::function<bool(const FileNode&)>& keep,
                                      const QueryCancellation& cancellation) const -> Listed {
    std::vector<Candidate> out;
    for (FileNode& node : nodes) {
        if (cancellation.isCancelled())
            return std::unexpected(IndexQueryError::cancelled());
        if (!keep(node))
            continue;
        auto path = index_->withConnection([&](const SQLiteConnection& connection) {
            return IndexTreeQueries(connection).path(session_.id, node.id);
        });
        if (!path && strict)
            return std::unexpected(IndexQueryError(path.error()));
        // A lookup that succeeds but finds no path drops the node even when `strict`; only a
        // failed query ends a strict list.
        if (path && *path)
            out.push_back(Candidate{std::move(node), std::move(**path)});
    }
    return out;
}

auto SystemDataIndexSource::scopedSearch(std::span<const RawPath> roots, NodeKind kind, std::int64_t limit,
                                         const QueryCancellation& cancellation) const -> Listed {
    auto nodes = index_->withConnection([&](const SQLiteConnection& connection) {
        return SystemDataIndexQueries(connection).descendants(session_.id, roots, kind, limit, cancellation);
    });
    if (!nodes)
        return std::unexpected(nodes.error());
    return withPaths(
        std::move(*nodes), true, [](const FileNode&) { return true; }, cancellation);
}

// The folder query takes no cancellation, so a request made while it runs is noticed only
// afterwards, in `withPaths`.
auto SystemDataIndexSource::wholeScanDirectories(std::int64_t limit,
                                                 const QueryCancellation& cancellation) const -> Listed {
    auto folders = index_->withConnection([&](const SQLiteConnection& connection) {
        return SystemDataIndexQueries(connection).largestDirectories(session_.id, limit, 0);
    });
    if (!folders)
        return std::vector<Candidate>{};
    // Without the roots the filter is off; the query leaves roots out already.
    auto roots = index_->withConnection([&](const SQLiteConnection& connection) {
        return IndexTreeQueries(connection).rootNodes(session_.id);
    });
    std::unordered_set<std::int64_t> rootIDs;
    if (roots)
        for (const FileNode& root : *roots)
            rootIDs.insert(root.id);
    // Roots are filtered after the limit was applied, so a root among the results shortens the
    // list instead of being replaced by the next folder.
    return withPaths(
        std::move(*folders), false, [&](const FileNode& folder) { return !rootIDs.contains(folder.id); },
        cancellation);
}

auto SystemDataIndexSource::wholeScanFiles(std::int64_t limit, const QueryCancellation& cancellation) const
    -> Listed {
    auto files = index_->withConnection([&](const SQLiteConnection& connection) {
        return IndexTreeQueries(connection)
            .largestFiles(session_.id, SizeMetric::allocated, true, limit, cancellation);
    });
    if (!files) {
        // Cancellation is told apart from other failures so that a caller who gave up gets an
        // error, not an empty list that looks like a scan without large files.
        if (files.error().isCancelled())
            return std::unexpected(files.error());
        return std::vector<Candidate>{};
    }
    return withPaths(
        std::move(*files), false, [](const FileNode& file) { return file.kind == NodeKind::file; },
        cancellation);
}

std::vector<SystemDataIndexSource::Candidate>
SystemDataIndexSource::discoveryDirectories(std::int64_t limit) const {
    return wholeScanDirectories(limit, {}).value_or(std::vector<Candidate>{});
}

std::vector<SystemDataIndexSource::Candidate>
SystemDataIndexSource::discoveryFiles(std::int64_t limit) const {
    return wholeScanFiles(limit, {}).value_or(std::vector<Candidate>{});
}

std::vector<RawPath> SystemDataIndexSource::largestFiles(std::int64_t limit) const {
    std::vector<RawPath> out;
    for (Candidate& file : discoveryFiles(limit))
        out.push_back(std::move(file.path));
    return out;
}

std::optional<LocationMeasurement> SystemDataIndexSource::measure(const RawPath& path) const {
    auto node = index_->withConnection([&](const SQLiteConnection& connection) {
        return IndexTreeQueries(connection).node(session_.id, path);
    });
    // Two levels are tested: the lookup may fail, or succeed without finding a node. Both come out
    // as absent.
    if (!node || !*node)
        return std::nullopt;
    return LocationMeasurement::of(**node, session_.state == ScanState::completed);
}

auto SystemDataIndexSource::measured(std::span<const RawPath> paths, bool keepUnreadable) const
    -> Measurements {
    Measurements out;
    // A path listed twice is looked up once, also when its first lookup found nothing.
    std::unordered_set<RawPath> asked;
    for (const RawPath& path : paths) {
        // For the paths A, B, A the second A is skipped here, before any query.
        if (!asked.insert(path).second)
            continue;
        std::optional<LocationMeasurement> measurement = measure(path);
        if (measurement && (keepUnreadable || !measurement->isUnreadable))
            out.emplace(path, *measurement);
    }
    return out;
}

auto SystemDataIndexSource::leftoverMeasurements(std::span<const RawPath> paths) const -> Measurements {
    // `first` requires a count no larger than the span, hence the minimum. The cut comes before
    // duplicates are removed, so 500 entries with 100 repeats give 400 lookups, and later paths do
    // not fill the gap.
    return measured(paths.first(std::min(paths.size(), leftoverLimit)), false);
}

auto SystemDataIndexSource::measurements(std::span<const RawPath> paths) const -> Measurements {
    return measured(paths, true);
}

} // namespace brevanto
