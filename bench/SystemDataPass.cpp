// What the System Data page does over the newest finished scan of an index, step by step
// with the time each took:
//
//   systemdata-pass [INDEX] [--home DIR] [--advanced] [--export DIR [--no-redact]]
//
// The scan's basis, a quick pass then a full pass of the inspector (each stored size
// looked up in the index, one path at a time), the managed-storage provider pass (sizes
// from the index first, then bounded walks of the rest) and the temporary folders at 200
// entries each. Without INDEX the passes rest on no scan. Prints one JSON object:
// seconds per step, the index lookups' p50 and p99, peak resident memory, the ledgers,
// the bytes of each group and the summary's disk figures. Compare the "/" ledger with
// `df -B1 --output=used,size /`. `--export DIR` also writes the report export and the
// recovery findings export into DIR, redacted unless `--no-redact`.

#include "CleanupEngine/RunningApplications.h"
#include "Scanner/VolumeInventory.h"
#include "StorageDomain/Json.h"
#include "StorageIndex/StorageIndex.h"
#include "SystemDataInspector/ExportFile.h"
#include "SystemDataInspector/ManagedStorageProviderRegistry.h"
#include "SystemDataInspector/ProviderBoundedMeasurement.h"
#include "SystemDataInspector/ProviderPaths.h"
#include "SystemDataInspector/ProviderProcessRunner.h"
#include "SystemDataInspector/RecoveryExport.h"
#include "SystemDataInspector/SystemDataExport.h"
#include "SystemDataInspector/SystemDataIndexSource.h"
#include "SystemDataInspector/SystemDataInspector.h"
#include "SystemDataInspector/SystemDataSummaryBuilder.h"
#include "SystemDataInspector/TemporaryStorageInspector.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <sys/resource.h>
#include <unistd.h>

using namespace brevanto;
using Clock = std::chrono::steady_clock;

namespace {

// Uses the steady clock, so a change of the system time during a step cannot distort its seconds.
double since(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// Nearest-rank percentile: the share is scaled to the last index and rounded, with no
// interpolation. For 200 values and a share of 0.99, 0.99 × 199 + 0.5 = 197.51 picks index 197;
// for 4 values and 0.5, 1.5 + 0.5 = 2 picks the upper of the two middle ones. The vector is taken
// by value, so sorting leaves the caller's order alone.
double percentile(std::vector<double> values, double share) {
    // Must come first: on an empty vector the unsigned `size() - 1` below would wrap around to a
    // huge number.
    if (values.empty())
        return 0;
    std::ranges::sort(values);
    const auto at = static_cast<std::size_t>(share * static_cast<double>(values.size() - 1) + 0.5);
    // A share of 1 already rounds to the last index; the bound keeps a larger share inside the
    // vector.
    return values[std::min(at, values.size() - 1)];
}

// An absent figure becomes JSON null, which keeps "not known" apart from a measured 0.
Json optionalNumber(const std::optional<std::int64_t>& value) {
    return value ? Json(*value) : Json();
}

// One object per ledger, in the report's order. The residual is a `[lower, upper]` pair, or null
// when the ledger has no range.
Json ledgers(const SystemDataReport& report) {
    Json out = Json::array();
    for (const PhysicalLedger& l : report.ledgers)
        out.push_back(
            {{"volume", l.deviceIdentifier},
             {"name", l.volumeName},
             {"startup", l.isStartupData},
             {"reported_bytes", l.reportedBytes},
             {"size_bytes", optionalNumber(l.volumeSizeBytes)},
             {"independent_reported_bytes", optionalNumber(l.independentReportedBytes)},
             {"measured_lower_bytes", optionalNumber(l.measuredLowerBytes)},
             {"measured_upper_bytes", optionalNumber(l.measuredUpperBytes)},
             {"residual",
              l.residualRange ? Json::array({l.residualRange->lower, l.residualRange->upper}) : Json()},
             {"notes", l.notes}});
    return out;
}

// Top-level groups only, keyed by id; children are not listed, and a repeated id would overwrite
// the earlier figure.
Json groups(const SystemDataReport& report) {
    Json out = Json::object();
    for (const SystemDataItem& group : report.groups)
        out[group.id] = optionalNumber(group.allocatedBytes);
    return out;
}

/// Writes both export documents into `folder`; their paths, or why one failed.
Json writeExports(const std::string& folder, const SystemDataReport& report,
                  const std::vector<ProviderStorageReport>& providers,
                  const TemporaryStorageInspector::Report& temporary, const RawPath& home, bool redact) {
    Json out = Json::object();
    // A folder that does not exist yet is made, the user's alone, as every folder the
    // application makes for itself.
    if (std::optional<ExportFile::WriteError> failure = ExportFile::makeFolder(RawPath(folder))) {
        // Nothing can be written without the folder, so the one reason is given under both
        // document names. The result then has the same keys as after a successful export, and
        // `written` being false makes the program exit with 1.
        const std::string why = "not written: " + failure->description(RawPath(folder));
        out["system-data-report.json"] = why;
        out["recovery-findings.json"] = why;
        out["written"] = false;
        out["redacted"] = redact;
        return out;
    }
    // Writes one document and records the outcome under its name: the path when it worked,
    // otherwise a text starting with "not written: ". The document may already hold an error from
    // being built, which is reported before any file is touched.
    auto put = [&](const char* name,
                   const std::expected<std::string, SystemDataExport::ExportError>& document) {
        const RawPath target{folder + "/" + name};
        if (!document) {
            out[name] = "not written: " + document.error().message;
            return false;
        }
        if (std::optional<ExportFile::WriteError> failure = ExportFile::write(target, *document)) {
            out[name] = "not written: " + failure->description(target);
            return false;
        }
        out[name] = target.displayString();
        return true;
    };
    // Both calls are made before their results are combined. Written as `put(...) && put(...)`, a
    // failure of the first document would skip the second and leave it without an entry.
    const bool first = put("system-data-report.json", SystemDataExport::json(report, home, redact));
    const bool second =
        put("recovery-findings.json",
            RecoveryExport::json(RecoveryExport::build(report, providers, temporary, home, redact)));
    out["written"] = first && second;
    out["redacted"] = redact;
    return out;
}

} // namespace

// Runs the steps in sequence, since later ones use what earlier ones produced: the basis feeds the
// inspector, the inspector's report feeds the exports and the summary. Exits with 2 for bad
// arguments, with 1 when the index, its scan or a requested export fails, and with 0 otherwise.
int main(int argc, char** argv) {
    std::optional<std::string> indexPath;
    const char* homeText = std::getenv("HOME");
    bool advanced = false;
    bool usage = false;
    std::optional<std::string> exportFolder;
    bool redact = true;
    // An option that takes a value matches only if another argument follows. A trailing `--home`
    // or `--export` therefore falls through to the usage error, as do an unknown option and a
    // second index path.
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--advanced")
            advanced = true;
        else if (arg == "--home" && i + 1 < argc)
            homeText = argv[++i];
        else if (arg == "--export" && i + 1 < argc)
            exportFolder = argv[++i];
        else if (arg == "--no-redact")
            redact = false;
        else if (!indexPath && !arg.starts_with("--"))
            indexPath = arg;
        else
            usage = true;
    }
    // The null test has to precede the look at the first character, because HOME may be unset. An
    // empty or relative home is refused, and so is `--no-redact` without an export for it to act
    // on.
    if (usage || !homeText || homeText[0] != '/' || (!exportFolder && !redact)) {
        std::fprintf(
            stderr,
            "usage: systemdata-pass [INDEX] [--home DIR] [--advanced] [--export DIR [--no-redact]]\n");
        return 2;
    }
    // A relative folder is joined to the working directory, so "out" started from /work becomes
    // "/work/out".
    if (exportFolder && !exportFolder->starts_with("/")) {
        // With a null buffer `getcwd` allocates the text itself, which is why it is freed once it
        // has been copied into the string.
        char* cwd = ::getcwd(nullptr, 0);
        if (!cwd) {
            std::perror("systemdata-pass: getcwd");
            return 1;
        }
        exportFolder = std::string(cwd) + "/" + *exportFolder;
        std::free(cwd);
    }
    const RawPath home{std::string(homeText)};
    // Declared before the source that is built over it, so that the source is destroyed first.
    std::unique_ptr<StorageIndex> index;
    std::optional<ScanSession> finished;
    if (indexPath) {
        auto opened = StorageIndex::open(RawPath(*indexPath));
        if (!opened) {
            std::fprintf(stderr, "systemdata-pass: cannot open the index %s\n", indexPath->c_str());
            return 1;
        }
        index = std::move(*opened);
        // The search covers only the sessions this call returns; a completed scan outside them
        // counts as no finished scan.
        auto scans = index->scans(50);
        if (!scans) {
            std::fprintf(stderr, "systemdata-pass: the index cannot be read\n");
            return 1;
        }
        // Takes the first completed session in the returned order, passing over scans in any other
        // state, such as cancelled ones.
        auto found = std::ranges::find_if(
            *scans, [](const ScanSession& s) { return s.state == ScanState::completed; });
        if (found == scans->end()) {
            std::fprintf(stderr, "systemdata-pass: the index holds no finished scan\n");
            return 1;
        }
        // Copied out, because the list of scans ends with this block while the session is needed
        // down to the final output.
        finished = *found;
    }
    std::optional<SystemDataIndexSource> source;
    // Dereferencing `finished` is valid here: each path through the block above that leaves it
    // with an index has also set the session, and the others return.
    if (index)
        source.emplace(*index, *finished);
    Json steps = Json::object();

    auto start = Clock::now();
    // Failing to list the volumes does not end the run; the passes then work with an empty list.
    // The listing counts towards the basis time, which is recorded even without an index.
    const std::vector<Volume> volumes = VolumeInventory().mountedVolumes().value_or(std::vector<Volume>{});
    std::optional<SystemDataInspector::ScanBasis> scanBasis;
    if (source) {
        auto basis = source->basis(volumes, home);
        if (!basis) {
            std::fprintf(stderr, "systemdata-pass: %s\n", basis.error().text().c_str());
            return 1;
        }
        // An error ends the run, but a basis that came back empty is carried on and shows up as
        // `has_basis` being false.
        scanBasis = std::move(*basis);
    }
    steps["basis"] = since(start);

    // Seconds of each index lookup. Every step that calls `measure` adds to this one list, so the
    // p50 and p99 cover both inspector passes, the provider sizes and the temporary folders
    // together.
    std::vector<double> lookups;
    // Looks a path up in the scan and times it, whether or not anything is found. Without a source
    // it returns before the clock starts, so `measure_calls` stays 0 and both percentiles are 0.
    // The list is appended to without a lock, so calls must not overlap on several threads.
    const SystemDataInspector::Measure measure =
        [&](const RawPath& path) -> std::optional<LocationMeasurement> {
        if (!source)
            return std::nullopt;
        const auto asked = Clock::now();
        std::optional<LocationMeasurement> found = source->measure(path);
        lookups.push_back(since(asked));
        return found;
    };
    SystemDataInspector::Options options;
    options.advanced = advanced;
    options.extentLimits = {100'000, std::chrono::seconds(2)};
    // Extent candidates come from the basis, so `--advanced` without a scan adds none.
    if (advanced && scanBasis)
        for (const auto& file : scanBasis->discoveredFiles)
            options.extentCandidates.push_back(file.path);
    // Read once and used again for the provider environment below, so all steps judge by the same
    // set of running programs.
    options.runningBundleIdentifiers = runningExecutableNames(RawPath("/proc"), ::getuid());
    const SystemDataInspector::Inspector inspector{home, SystemDataPlatform::current()};

    // The quick pass is run for its time alone and its report is dropped. Only `quick` differs
    // between the two passes; everything reported further down comes from the full one.
    options.quick = true;
    start = Clock::now();
    inspector.collect(scanBasis, options, nullptr, measure);
    steps["quick_pass"] = since(start);
    options.quick = false;
    start = Clock::now();
    const SystemDataReport report = inspector.collect(scanBasis, options, nullptr, measure);
    steps["full_pass"] = since(start);

    const std::vector<RawPath> candidates = ProviderPaths::candidatePaths(home);
    start = Clock::now();
    // Sizes are gathered for all candidates before any provider runs, which keeps the cost of
    // measuring in its own step, apart from that of building the reports.
    const std::map<RawPath, std::int64_t> sizes = providerSizes(
        candidates,
        [&](const RawPath& path) -> std::optional<std::int64_t> {
            // An unreadable or incomplete measurement may fall short of the real size, so it is
            // treated as no size, leaving the path to the bounded measurement.
            if (auto m = measure(path); m && !m->isUnreadable && !m->isIncomplete)
                return m->allocatedBytes;
            return std::nullopt;
        },
        ProviderBoundedMeasurement());
    steps["provider_sizes"] = since(start);
    ProviderEnvironment environment;
    environment.home = home;
    // Providers get their sizes from the finished map, so the map must be filled before the
    // reports are made.
    environment.measure = ProviderEnvironment::lookup(sizes);
    environment.runner = std::make_shared<ProviderProcessRunner>();
    environment.runningBundleIDs = options.runningBundleIdentifiers.value_or(std::set<std::string>{});
    environment.dockerExecutable = ProviderEnvironment::defaultDockerExecutable();
    environment.now = Date::now();
    start = Clock::now();
    const std::vector<ProviderStorageReport> providers =
        ManagedStorageProviderRegistry(environment).reports();
    steps["provider_reports"] = since(start);

    start = Clock::now();
    const TemporaryStorageInspector::Report temporary = TemporaryStorageInspector::inspect(
        TemporaryStorageInspector::deduplicate(TemporaryStorageInspector::currentUserTemporaryRoots()),
        Date::now(), 200, {}, [&](const RawPath& path) -> std::optional<std::int64_t> {
            // Whatever the scan holds for the path is used as it stands, with no look at the flags
            // that the provider sizes check.
            if (auto m = measure(path))
                return m->allocatedBytes;
            return std::nullopt;
        });
    steps["temporary"] = since(start);

    // Stays null unless an export was asked for; reads of it further down depend on `exportFolder`
    // being set.
    Json exports;
    if (exportFolder) {
        start = Clock::now();
        exports = writeExports(*exportFolder, report, providers, temporary, home, redact);
        steps["exports"] = since(start);
    }
    // A run without a scan and a scan without recorded volume usage look the same to the builder:
    // both pass an empty optional.
    const SystemDataSummary summary = SystemDataSummaryBuilder::build(
        report, finished ? finished->volumeUsage : std::optional<std::vector<VolumeUsage>>{});

    // Taken after all the steps, so the peak covers them together and not the costliest one by
    // name. Linux gives `ru_maxrss` in kilobytes, hence no conversion.
    rusage resources{};
    ::getrusage(RUSAGE_SELF, &resources);
    std::size_t temporaryEntries = 0;
    for (const auto& root : temporary.roots)
        temporaryEntries += root.entries.size();

    Json result = Json::object();
    result["scan"] = finished ? Json(finished->id) : Json();
    result["has_basis"] = scanBasis.has_value();
    result["seconds"] = steps;
    result["measure_calls"] = lookups.size();
    result["measure_p50_ms"] = percentile(lookups, 0.5) * 1000;
    result["measure_p99_ms"] = percentile(lookups, 0.99) * 1000;
    result["peak_rss_kb"] = resources.ru_maxrss;
    result["ledgers"] = ledgers(report);
    result["groups"] = groups(report);
    // This assignment replaces the whole value of `summary`, so the segments, bucket figures and
    // scan total have to be added after it.
    result["summary"] = {{"disk_used_bytes", optionalNumber(summary.diskUsedBytes)},
                         {"disk_size_bytes", optionalNumber(summary.diskSizeBytes)},
                         {"disk_reserved_bytes", optionalNumber(summary.diskReservedBytes)},
                         {"scan_excess_bytes", optionalNumber(summary.scanExcessBytes)},
                         {"derived_system_data_bytes", optionalNumber(summary.derivedSystemDataBytes)},
                         {"measured_system_data_bytes", optionalNumber(summary.measuredSystemDataBytes)},
                         {"explained_system_data_bytes", optionalNumber(summary.explainedSystemDataBytes)},
                         {"unexplained_bytes", optionalNumber(summary.unexplainedBytes())},
                         {"buckets", summary.buckets.size()}};
    // What the figures above add up from, to set beside df, du and lsof.
    Json segments = Json::object();
    // Keyed by title, so two segments with the same title would leave only the later one. The
    // buckets below go into an array, which keeps repeated titles.
    for (const SystemDataSummary::AppleSegment& segment : summary.appleSegments)
        segments[segment.title] = segment.bytes;
    result["summary"]["segments"] = segments;
    Json buckets = Json::array();
    for (const SystemDataSummary::Bucket& b : summary.buckets)
        buckets.push_back({{"title", b.title},
                           {"bytes", optionalNumber(b.lowerBytes)},
                           {"counts_as_system_data", b.countsAsSystemData}});
    result["summary"]["bucket_figures"] = buckets;
    // Sum over all volumes of the scan, not the startup disk alone; it stays 0 when there is no
    // scan or the scan has no volume usage.
    std::int64_t scanned = 0;
    if (finished && finished->volumeUsage)
        for (const VolumeUsage& usage : *finished->volumeUsage)
            scanned += usage.allocatedBytes;
    result["summary"]["scan_allocated_bytes"] = scanned;
    Json discovered = Json::array();
    for (const DiscoveredDirectory& d : report.discovery.directories)
        discovered.push_back({{"path", d.path.displayString()}, {"allocated_bytes", d.allocatedBytes}});
    result["discovered_directories"] = discovered;
    Json largest = Json::array();
    for (const DiscoveredFile& f : report.discovery.largestFiles)
        largest.push_back({{"path", f.path.displayString()},
                           {"allocated_bytes", f.allocatedBytes},
                           {"in_catalog", f.isInCatalog}});
    result["discovered_files"] = largest;
    result["catalog_covered"] = report.discovery.catalogCoveredCount;
    // The catalogued locations of the home, as measured from the scan.
    Json homeLocations = Json::object();
    // An explicit stack walks the item trees to any depth without recursion. It holds pointers
    // into `report`, which is const and outlives the loop, so they stay valid.
    std::vector<const SystemDataItem*> pending;
    for (const SystemDataItem& group : report.groups)
        pending.push_back(&group);
    while (!pending.empty()) {
        const SystemDataItem* item = pending.back();
        pending.pop_back();
        // Keeps catalogue locations that have a path within the home; one without a measured size
        // is still listed, with null.
        if (item->id.starts_with("loc:") && item->path && home.isPrefix(*item->path))
            homeLocations[item->path->displayString()] = optionalNumber(item->allocatedBytes);
        // Children are visited whether or not their parent was listed. A location and one nested
        // in it can both appear, so these figures should not be added up.
        for (const SystemDataItem& child : item->children)
            pending.push_back(&child);
    }
    result["home_locations"] = homeLocations;
    if (exportFolder)
        result["exports"] = exports;
    result["problems"] = report.problems;
    result["provider_candidates"] = candidates.size();
    result["provider_sized"] = sizes.size();
    result["provider_reports"] = providers.size();
    result["temporary_entries"] = temporaryEntries;
    // The `extents` key is present only when the full pass produced an analysis; a reader must
    // allow for its absence.
    if (report.extentAnalysis) {
        Json states = Json::array();
        for (const auto& file : report.extentAnalysis->files)
            states.push_back(file.state);
        result["extents"] = {{"files", report.extentAnalysis->files.size()},
                             {"states", states},
                             {"separate_bytes", report.extentAnalysis->separateBytes},
                             {"combined_bytes", report.extentAnalysis->combinedBytes},
                             {"incomplete", report.extentAnalysis->incompleteFiles}};
    }
    // Linux paths may hold bytes that are not valid UTF-8, on which a strict dump would throw. The
    // replace handler puts the replacement character there instead, so one odd file name does not
    // cost the whole result.
    std::printf("%s\n", result.dump(-1, ' ', false, Json::error_handler_t::replace).c_str());
    // The result is printed before a failed export turns the exit code to 1, so the timings are
    // not lost. The test of `exportFolder` must stay first: `value` throws on the null that
    // `exports` holds otherwise.
    return exportFolder && !exports.value("written", false) ? 1 : 0;
}
