#pragma once
// Well-known, rebuildable developer and tool data found in one stored scan: build
// output of Cargo, Swift packages and Xcode, the code editor's caches, logs, cached
// installers and extension folders holding several versions of one extension, and
// the system's simulator runtimes. Only the index is read, never the file system, so
// the answer reflects the scan as stored. The records carry no text; the pages give
// each kind its title and advice.

#include "StorageDomain/RawPath.h"
#include "StorageDomain/ScanModels.h"
#include "StorageDomain/ValueHash.h"
#include "StorageIndex/OverviewLocations.h"
#include "StorageIndex/QueryCancellation.h"
#include "StorageIndex/SQLiteConnection.h"

#include <cstdint>
#include <expected>
#include <string>
#include <vector>

namespace brevanto {

class StorageIndex;

/// One recommended folder. Identified by its node `id`.
struct ScanRecommendation {
    enum class Kind {
        rustDebug,
        swiftBuild,
        testLogs,
        verificationBuild,
        releaseBuild,
        extensions,
        simulatorRuntime,
        installers,
        logs,
        codeCache,
    };

    /// One extension installed in more than one version.
    struct Versions {
        std::string identifier; // lower-cased
        int count = 0;
        std::int64_t bytes = 0; // all those versions together

        bool operator==(const Versions&) const = default;
    };

    std::int64_t scanID = 0;
    std::int64_t id = 0;
    RawPath path{};
    Kind kind = Kind::rustDebug;
    std::int64_t bytes = 0;
    /// The figure may be low: the folder was measured incompletely, or the scan did
    /// not complete.
    bool partial = false;
    std::vector<Versions> versions{}; // only for `extensions`

    bool operator==(const ScanRecommendation&) const = default;
};

class ScanRecommendations {
public:
    /// Extension folders are read this many at a time.
    static constexpr int64_t extensionPageSize = 200;

    explicit ScanRecommendations(const SQLiteConnection& connection)
        : connection_(connection) {}

    /// The recommendations of `scan` for the user whose home is `home`, with the
    /// locations of the running platform; largest first, each place once as its
    /// outermost folder.
    std::expected<std::vector<ScanRecommendation>, IndexQueryError>
    recommendations(const ScanSession& scan, const RawPath& home,
                    const QueryCancellation& cancellation = {}) const;
    /// The same with the locations of a given table.
    std::expected<std::vector<ScanRecommendation>, IndexQueryError>
    recommendations(const ScanSession& scan, const RawPath& home, const RecommendationLocations& locations,
                    const QueryCancellation& cancellation = {}) const;

private:
    const SQLiteConnection& connection_;
};

/// The recommendations of the stored scan `scanID`, read through the index one call at
/// a time; empty when the index holds no such scan.
std::expected<std::vector<ScanRecommendation>, IndexQueryError>
recommendations(StorageIndex& index, int64_t scanID, const RawPath& home,
                const QueryCancellation& cancellation = {});

} // namespace brevanto

template <>
struct std::hash<brevanto::ScanRecommendation::Versions> {
    size_t operator()(const brevanto::ScanRecommendation::Versions& v) const noexcept {
        return brevanto::hashValues(v.identifier, v.count, v.bytes);
    }
};
template <>
struct std::hash<brevanto::ScanRecommendation> {
    size_t operator()(const brevanto::ScanRecommendation& r) const noexcept {
        return brevanto::hashValues(r.scanID, r.id, r.path, r.kind, r.bytes, r.partial, r.versions);
    }
};
