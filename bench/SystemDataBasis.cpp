// What the System Data explanation reads of a stored scan, and how long that takes.
//
//   system-data-basis INDEX [HOME]
//
// Reads the newest scan of INDEX (bench/scan DIR INDEX makes one) and prints one JSON
// object: the seconds the basis took, its large folders and files (below the discovery
// roots of HOME, or of the whole scan without HOME) with their allocated bytes, and the
// discovery report built from them against the System Data catalogue of this system
// (without the locations that hold HOME itself). Compare the folder figures with
// `du -sB1`.

#include "StorageAccounting/SystemDataClassifier.h"
#include "StorageDomain/Json.h"
#include "StorageIndex/StorageIndex.h"
#include "SystemDataInspector/DynamicStorageDiscovery.h"
#include "SystemDataInspector/HomeTwin.h"
#include "SystemDataInspector/SystemDataIndexSource.h"

#include <chrono>
#include <cstdio>
#include <string>

namespace {

using namespace brevanto;
using Clock = std::chrono::steady_clock;

Json listed(const std::vector<DynamicStorageDiscovery::Candidate>& candidates) {
    Json out = Json::array();
    for (const auto& c : candidates)
        out.push_back(
            {{"path", c.path.displayString()}, {"allocated_bytes", c.node.measurement.allocatedBytes}});
    return out;
}

double secondsSince(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 2 || argc > 3) {
        std::fprintf(stderr, "usage: system-data-basis INDEX [HOME]\n");
        return 2;
    }
    auto opened = StorageIndex::open(RawPath(std::string(argv[1])));
    if (!opened) {
        std::fprintf(stderr, "system-data-basis: cannot open the index %s\n", argv[1]);
        return 1;
    }
    StorageIndex& index = **opened;
    auto scans = index.scans(1);
    if (!scans || scans->empty()) {
        std::fprintf(stderr, "system-data-basis: the index holds no scan\n");
        return 1;
    }
    std::optional<RawPath> home;
    if (argc == 3)
        home = RawPath(std::string(argv[2]));

    const SystemDataIndexSource source(index, scans->front());
    const auto started = Clock::now();
    auto basis = source.basis({}, home);
    const double basisSeconds = secondsSince(started);
    if (!basis) {
        std::fprintf(stderr, "system-data-basis: %s\n", basis.error().text().c_str());
        return 1;
    }
    if (!*basis) {
        std::fprintf(stderr, "system-data-basis: the scan recorded no volume usage\n");
        return 1;
    }

    Json result = Json::object();
    result["scan"] = (*basis)->scanID;
    result["basis_seconds"] = basisSeconds;
    result["directories"] = listed((*basis)->discoveredDirectories);
    result["files"] = listed((*basis)->discoveredFiles);
    if (home) {
        // Every location, as the pass gives them: one that holds the home itself ("/tmp"
        // for a home made there) covers nothing below the home.
        std::vector<RawPath> catalogue;
        for (const SystemDataLocation& row : SystemDataClassifier::catalog())
            catalogue.push_back(SystemDataClassifier::firmlinked(row.resolved(*home)));
        const auto built = Clock::now();
        const DynamicDiscoveryReport report =
            DynamicStorageDiscovery::build((*basis)->discoveredDirectories, (*basis)->discoveredFiles,
                                           catalogue, *home, {}, {}, 60, resolvedHomeTwin(*home));
        result["build_seconds"] = secondsSince(built);
        Json found = Json::array();
        for (const DiscoveredDirectory& d : report.directories)
            found.push_back({{"path", d.path.displayString()},
                             {"allocated_bytes", d.allocatedBytes},
                             {"parent", d.parentNodeID ? Json(*d.parentNodeID) : Json()},
                             {"partial", d.isPartial}});
        result["discovered"] = found;
        result["catalog_covered"] = report.catalogCoveredCount;
    }
    std::printf("%s\n", result.dump(-1, ' ', false, Json::error_handler_t::replace).c_str());
    return 0;
}
