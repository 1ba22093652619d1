// Scans one folder into an index the way the application does, and prints what it cost.
//
//   scan-benchmark [--scan-only] [--workers=N] DIR [INDEX]
//
// The road is the application's: resolve the folder into scan roots, estimate the
// objects and ask the index's space policy, open the index and begin a scan, scan with
// the real index writer as the sink (the writer's failure cancels the scan), finish,
// and prune old scans. Without INDEX the index is a fresh file in a temporary folder,
// removed afterwards; with INDEX that file is used (created when missing) and kept.
// The last line of output is one JSON object; progress goes to standard error.
// `--scan-only` hands the nodes to a sink that keeps nothing, for the scan's own cost;
// the index is still opened and the scan row begun and left, as the road goes.
// `--workers=N` replaces the application's worker count (the processors, within 2...8).

#include "Scanner/CollectingSinks.h"
#include "Scanner/MountTable.h"
#include "Scanner/ObjectCountEstimate.h"
#include "Scanner/ScanCancellation.h"
#include "Scanner/ScanScopeResolver.h"
#include "Scanner/Scanner.h"
#include "StorageDomain/Json.h"
#include "StorageIndex/IndexSpacePolicy.h"
#include "StorageIndex/IndexWriter.h"
#include "StorageIndex/StorageIndex.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using namespace brevanto;
using Clock = std::chrono::steady_clock;

int64_t fileBytes(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 ? static_cast<int64_t>(st.st_size) : 0;
}

double secondsSince(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

[[noreturn]] void fail(const std::string& text) {
    std::fprintf(stderr, "scan: %s\n", text.c_str());
    std::exit(1);
}

} // namespace

int main(int argc, char** argv) {
    bool scanOnly = false;
    bool checkSpace = true;
    std::optional<int64_t> workers;
    while (argc > 1 && std::string(argv[1]).starts_with("--")) {
        std::string flag = argv[1];
        if (flag == "--scan-only")
            scanOnly = true;
        else if (flag == "--no-space-check")
            checkSpace = false;
        else if (flag.starts_with("--workers="))
            workers = std::max<int64_t>(1, std::atoll(flag.c_str() + 10));
        else
            break;
        --argc;
        ++argv;
    }
    if (argc < 2 || argc > 3) {
        std::fprintf(stderr, "usage: scan [--scan-only] [--no-space-check] [--workers=N] DIR [INDEX]\n");
        return 2;
    }
    std::string scratch;
    RawPath indexPath;
    if (argc == 3) {
        indexPath = RawPath(std::string(argv[2]));
    } else {
        std::string pattern = (std::filesystem::temp_directory_path() / "brevanto-scan-XXXXXX").string();
        if (!::mkdtemp(pattern.data()))
            fail("cannot make a temporary folder");
        scratch = pattern;
        indexPath = RawPath(scratch + "/index.sqlite");
    }

    auto started = Clock::now();
    ScanScopeResolver resolver;
    auto roots = resolver.roots(RawPath(std::string(argv[1])));
    if (!roots)
        fail(roots.error().description());
    std::optional<ObjectCountEstimate> estimate = ObjectCountEstimate::forRoots(*roots);
    IndexSpacePolicy space = IndexSpacePolicy::standard();
    // Tests fill an index with a few files wherever their temporary folder is, however
    // full its disk is at that moment.
    if (!checkSpace)
        space.availableBytes = nullptr;
    SpacePreflight preflight =
        space.preflight(estimate ? std::optional<int64_t>(estimate->objects) : std::nullopt, indexPath);
    // The application asks the user before a tight scan; a benchmark has no one to ask
    // and goes on, but it never goes below the minimum.
    if (space.decision(preflight) == SpaceDecision::refuse)
        fail("not enough free space for the index");

    auto opened = StorageIndex::open(indexPath);
    if (!opened)
        fail("cannot open the index " + indexPath.bytes());
    std::unique_ptr<StorageIndex> index = std::move(*opened);
    (void)index->markInterruptedScans();
    ScanOptions options(*roots, DirectoryReaderKind::bulk, workers.value_or(Scanner::defaultWorkerCount()),
                        false, {});
    auto scanID = index->beginScan(options, std::nullopt);
    if (!scanID)
        fail(scanID.error().text());
    auto cancellation = std::make_shared<ScanCancellation>();
    auto writer =
        index->makeWriter(*scanID, space, [cancellation](const std::string&) { cancellation->cancel(); });
    if (!writer)
        fail(writer.error().text());

    auto scanStarted = Clock::now();
    MountTable mounts = MountTable::current(FirmlinkMap::empty());
    std::shared_ptr<ScanSink> sink = *writer;
    if (scanOnly)
        sink = std::make_shared<DiscardingSink>();
    ScanSummary summary = Scanner::scan(options, sink, mounts, FirmlinkMap::empty(), cancellation);
    sink.reset();
    double scanSeconds = secondsSince(scanStarted);
    std::optional<std::string> writeFailure = (*writer)->writeFailure();
    double blocked = std::chrono::duration<double>((*writer)->backpressureWait()).count();
    writer->reset();
    (void)index->pruneScans(2);
    double seconds = secondsSince(started);

    int64_t nodes = index->withConnection([&](const SQLiteConnection& c) {
        auto s = c.prepare("SELECT count(*) FROM nodes WHERE scan_id = ?");
        if (!s)
            return int64_t{-1};
        s->bindInt64(1, *scanID);
        return s->step().value_or(false) ? s->columnInt64(0) : int64_t{-1};
    });
    int64_t databaseBytes = fileBytes(indexPath.bytes());
    int64_t journalBytes = fileBytes(indexPath.bytes() + "-wal");
    index.reset();
    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    if (!scratch.empty())
        std::filesystem::remove_all(scratch);

    Json result = Json::object();
    result["nodes"] = nodes;
    result["files"] = summary.totals.files;
    result["directories"] = summary.totals.directories;
    result["symlinks"] = summary.totals.symlinks;
    result["logical_bytes"] = summary.totals.logicalBytes;
    result["allocated_bytes"] = summary.totals.allocatedBytes;
    result["seconds"] = seconds;
    result["scan_seconds"] = scanSeconds;
    result["peak_rss_bytes"] = static_cast<int64_t>(usage.ru_maxrss) * 1024;
    // On a shared machine the processor time of all threads says more than the wall time.
    result["cpu_seconds"] = static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
                            static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) * 1e-6;
    // The kernel's part of it: the status calls, and whatever reclaiming memory costs
    // on a crowded machine.
    result["system_seconds"] =
        static_cast<double>(usage.ru_stime.tv_sec) + static_cast<double>(usage.ru_stime.tv_usec) * 1e-6;
    result["index_bytes"] = databaseBytes + journalBytes;
    result["index_wal_bytes"] = journalBytes;
    result["index_bytes_per_node"] =
        nodes > 0 ? static_cast<double>(databaseBytes + journalBytes) / static_cast<double>(nodes) : 0.0;
    result["writer_blocked_seconds"] = blocked;
    result["workers"] = options.maxConcurrency;
    result["state"] = std::string(rawValue(summary.state));
    result["scan_only"] = scanOnly;
    result["issues"] = static_cast<int64_t>(summary.issues.size()) + summary.droppedIssueCount;
    if (estimate)
        result["estimated_objects"] = estimate->objects;
    if (writeFailure)
        result["write_failure"] = *writeFailure;
    std::printf("%s\n", result.dump().c_str());
    return summary.state == ScanState::completed ? 0 : 1;
}
