#pragma once
// What the System Data explanation reads of one stored scan: which volumes it measured,
// where it fell short and how the scan before it of the same folders did, the largest
// folders and files below the user's tool and data folders, and the stored size of any
// path. It only reads, from the index, one query at a time on the index's connection,
// and never touches the file system (but to learn where a linked home folder leads).

#include "StorageDomain/RawPath.h"
#include "StorageDomain/ScanModels.h"
#include "StorageDomain/Volume.h"
#include "StorageIndex/QueryCancellation.h"
#include "StorageIndex/SQLiteError.h"
#include "StorageIndex/StorageIndex.h"
#include "SystemDataInspector/DynamicStorageDiscovery.h"
#include "SystemDataInspector/HomeTwin.h"
#include "SystemDataInspector/LocationMeasurement.h"
#include "SystemDataInspector/ScanBasis.h"

#include <cstddef>
#include <cstdint>
#include <expected>
#include <functional>
#include <map>
#include <optional>
#include <span>
#include <vector>

namespace brevanto {

class SystemDataIndexSource {
public:
    using Candidate = DynamicStorageDiscovery::Candidate;
    using Measurements = std::map<RawPath, LocationMeasurement>;
    /// The second form of the home folder a scan may have recorded; `resolvedHomeTwin`
    /// in the application.
    using HomeTwin = std::function<std::optional<RawPath>(const RawPath& home)>;

    /// Coverage issues fetched per scan.
    static constexpr std::int64_t issueLimit = 10'000;
    /// Newest scans looked through for the previous one.
    static constexpr std::int64_t previousScanSearch = 80;
    static constexpr std::int64_t discoveredDirectoryLimit = 60;
    static constexpr std::int64_t discoveredFileLimit = 40;
    /// Paths `leftoverMeasurements` looks at, from the start of its list.
    static constexpr std::size_t leftoverLimit = 500;

    /// Reads `session` from `index`, which must outlive the source and its copies.
    SystemDataIndexSource(StorageIndex& index, ScanSession session, HomeTwin homeTwin = resolvedHomeTwin);

    StorageIndex& index() const { return *index_; }
    const ScanSession& session() const { return session_; }

    /// The scan's basis; absent when the scan recorded no per-volume usage (then nothing
    /// is asked of the index). With a home folder the large folders and files are those
    /// below its discovery roots (in both forms of the home folder), without one those
    /// of the whole scan. A failing query, or `cancellation` (polled inside the long
    /// queries too), fails the whole basis: none is ever returned in part.
    std::expected<std::optional<SystemDataInspector::ScanBasis>, IndexQueryError>
    basis(const std::vector<Volume>& volumes, const std::optional<RawPath>& home,
          const QueryCancellation& cancellation = {}) const;

    /// The newest earlier scan of the same folders that is not running, among the newest
    /// `previousScanSearch` scans.
    std::expected<std::optional<ScanSession>, SQLiteError> previousScan() const;

    /// The largest folders of the whole scan other than its roots. Never fails: a failed
    /// query gives fewer or no folders.
    std::vector<Candidate> discoveryDirectories(std::int64_t limit) const;
    /// The largest files of the whole scan, hidden ones included. Never fails.
    std::vector<Candidate> discoveryFiles(std::int64_t limit) const;
    /// The paths of `discoveryFiles`.
    std::vector<RawPath> largestFiles(std::int64_t limit) const;

    /// The stored measurement of the path; absent when the scan does not hold it or the
    /// lookup fails.
    std::optional<LocationMeasurement> measure(const RawPath& path) const;
    /// The measurements of the first `leftoverLimit` paths, each measured once; paths the
    /// scan does not hold, or could not read, are left out.
    Measurements leftoverMeasurements(std::span<const RawPath> paths) const;
    /// The measurements of every path, each measured once, unreadable ones included.
    Measurements measurements(std::span<const RawPath> paths) const;

private:
    using Listed = std::expected<std::vector<Candidate>, IndexQueryError>;

    /// The issues of one scan and how many of its gaps they leave out.
    struct Issues {
        std::vector<CoverageIssue> issues;
        std::int64_t dropped = 0;
    };
    std::expected<Issues, SQLiteError> issuesOf(const ScanSession& scan) const;
    /// The nodes that `keep` accepts with their paths, in order, leaving out those whose
    /// path cannot be rebuilt; a failing lookup fails the list when `strict`, else drops
    /// the node. Fails when cancelled.
    Listed withPaths(std::vector<FileNode> nodes, bool strict,
                     const std::function<bool(const FileNode&)>& keep,
                     const QueryCancellation& cancellation) const;
    /// Nodes of `kind` below `roots`, largest first, with their paths; any failure fails it.
    Listed scopedSearch(std::span<const RawPath> roots, NodeKind kind, std::int64_t limit,
                        const QueryCancellation& cancellation) const;
    /// The whole-scan lists; they fail only when cancelled.
    Listed wholeScanDirectories(std::int64_t limit, const QueryCancellation& cancellation) const;
    Listed wholeScanFiles(std::int64_t limit, const QueryCancellation& cancellation) const;
    Measurements measured(std::span<const RawPath> paths, bool keepUnreadable) const;

    StorageIndex* index_;
    ScanSession session_;
    HomeTwin homeTwin_;
};

} // namespace brevanto
