// The Duplicates page's comparison over a stored scan, as the page runs it: on a thread
// of its own, each batch's paths looked up in one call of the index on the pool, while a
// 1 ms timer on the GUI thread watches for stalls:
//
//   duplicates-benchmark INDEX ROOT [SCAN]
//
// SCAN defaults to the newest completed scan of INDEX; ROOT is the folder below which
// files are compared (the page's home folder). First the candidates are counted in
// batches of 2,048 (the cursor alone, over the whole scan and below ROOT); then the
// comparison runs, with the process's peak memory reset before it, the bytes this process
// read meanwhile taken from /proc/self/io and its progress reports timed; then it runs
// again and is cancelled after CANCEL_AFTER seconds (environment, default 3), and the time
// it takes to stop is taken. The last line is one JSON object of figures.

#include "Cleanup/DuplicatesModel.h"
#include "Model/AsyncWork.h"
#include "Model/StorageIndexAdapter.h"
#include "StallProbe.h"
#include "StorageDomain/Json.h"
#include "StorageIndex/DuplicateCandidateCursor.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <mutex>
#include <string>

namespace {

using namespace brevanto;

/// A field of /proc/self/status in bytes ("VmHWM", "VmRSS").
long long statusBytes(const std::string& field) {
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);)
        if (line.starts_with(field + ":"))
            return std::atoll(line.c_str() + field.size() + 1) * 1024;
    return -1;
}

/// Starts the peak resident memory again from the current one.
void resetPeak() {
    std::ofstream("/proc/self/clear_refs") << "5";
}

/// A field of /proc/self/io ("rchar": bytes read through any call, "read_bytes": from
/// the storage device).
long long ioBytes(const std::string& field) {
    std::ifstream io("/proc/self/io");
    for (std::string line; std::getline(io, line);)
        if (line.starts_with(field + ":"))
            return std::atoll(line.c_str() + field.size() + 1);
    return -1;
}

double secondsOf(const QElapsedTimer& timer) {
    return static_cast<double>(timer.nsecsElapsed()) / 1e9;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication application(argc, argv);
    if (argc < 3) {
        std::fprintf(stderr, "usage: duplicates-benchmark INDEX ROOT [SCAN]\n");
        return 2;
    }
    const RawPath indexFile(argv[1]);
    const RawPath root(argv[2]);
    auto opened = StorageIndex::open(indexFile);
    if (!opened) {
        std::fprintf(stderr, "cannot open the index\n");
        return 1;
    }
    std::shared_ptr<StorageIndex> index(std::move(*opened));
    std::int64_t scan = argc > 3 ? std::atoll(argv[3]) : 0;
    if (scan == 0) {
        auto scans = index->scans(20);
        if (scans)
            for (const ScanSession& session : *scans)
                if (session.state == ScanState::completed) {
                    scan = session.id;
                    break;
                }
    }
    if (scan == 0) {
        std::fprintf(stderr, "no completed scan\n");
        return 1;
    }

    // The candidates alone, of the whole scan, then below the root as the page reads them.
    QElapsedTimer whole;
    whole.start();
    std::int64_t scanCandidates = 0;
    {
        auto cursor = DuplicateCandidateCursor::open(indexFile, scan);
        if (cursor)
            if (auto first = (*cursor)->nextBatch(DuplicatesModel::batchTarget); first)
                if (auto totals = (*cursor)->totals())
                    scanCandidates = totals->files;
    }
    const double wholeSeconds = secondsOf(whole);
    QElapsedTimer counting;
    counting.start();
    std::int64_t candidates = 0;
    std::int64_t batches = 0;
    std::size_t largestBatch = 0;
    {
        auto cursor = DuplicateCandidateCursor::open(indexFile, scan, root);
        if (!cursor) {
            std::fprintf(stderr, "cannot open the candidates\n");
            return 1;
        }
        for (;;) {
            auto batch = (*cursor)->nextBatch(DuplicatesModel::batchTarget);
            if (!batch || batch->empty())
                break;
            candidates += static_cast<std::int64_t>(batch->size());
            largestBatch = std::max(largestBatch, batch->size());
            ++batches;
        }
    }
    const double countSeconds = secondsOf(counting);
    std::fprintf(stderr, "%lld candidates in %lld batches, %.2f s\n", static_cast<long long>(candidates),
                 static_cast<long long>(batches), countSeconds);

    AsyncWork work;
    auto adapter = std::make_shared<StorageIndexAdapter>(index, work);
    const long long rssBefore = statusBytes("VmRSS");
    resetPeak();
    const long long rcharBefore = ioBytes("rchar");
    const long long readBefore = ioBytes("read_bytes");
    bench::StallProbe probe;
    probe.phase = "compare";
    QElapsedTimer comparing;
    comparing.start();
    ScanCancellation cancellation;
    // The progress as the page hears of it: when the first report came, how long the
    // longest wait between two was, and whether the last reached the totals.
    struct Heard {
        std::mutex mutex;
        std::int64_t reports = 0;
        double first = -1;
        double last = 0;
        double longestGap = 0;
        DuplicatesModel::Progress latest;
    };
    auto heard = std::make_shared<Heard>();
    auto report = [heard, &comparing](const DuplicatesModel::Progress& progress) {
        std::lock_guard lock(heard->mutex);
        const double now = secondsOf(comparing);
        if (heard->first < 0)
            heard->first = now;
        else
            heard->longestGap = std::max(heard->longestGap, now - heard->last);
        heard->last = now;
        heard->latest = progress;
        ++heard->reports;
    };
    QFuture<DuplicatesModel::Compared> compared =
        work.runOnThread("brv-duplicates", [adapter, scan, root, &cancellation, report] {
            return DuplicatesModel::compare(*adapter, scan, root, cancellation, report);
        });
    while (!compared.isFinished())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
    const double compareSeconds = secondsOf(comparing);
    const long long peak = statusBytes("VmHWM");
    const long long rchar = ioBytes("rchar") - rcharBefore;
    const long long readBytes = ioBytes("read_bytes") - readBefore;
    const DuplicatesModel::Compared result = compared.result();
    if (!result) {
        std::fprintf(stderr, "the comparison failed\n");
        return 1;
    }
    std::int64_t copies = 0;
    std::int64_t extraBytes = 0;
    for (const DuplicatesModel::Group& group : result->groups) {
        copies += static_cast<std::int64_t>(group.copies.size());
        extraBytes += static_cast<std::int64_t>(group.copies.size() - 1) *
                      group.copies.front().node.measurement.logicalBytes;
    }

    // Again, stopped part-way as Cancel stops it.
    const char* after = std::getenv("CANCEL_AFTER");
    const double cancelAfter = after ? std::atof(after) : 3.0;
    ScanCancellation stopping;
    QElapsedTimer again;
    again.start();
    QFuture<DuplicatesModel::Compared> cancelled =
        work.runOnThread("brv-duplicates", [adapter, scan, root, &stopping] {
            return DuplicatesModel::compare(*adapter, scan, root, stopping);
        });
    while (!cancelled.isFinished() && secondsOf(again) < cancelAfter)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
    const bool stoppedEarly = !cancelled.isFinished();
    QElapsedTimer stop;
    stop.start();
    stopping.cancel();
    while (!cancelled.isFinished())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
    const double stopSeconds = secondsOf(stop);

    std::lock_guard heardLock(heard->mutex);
    Json figures = {
        {"scan", scan},
        {"scanCandidates", scanCandidates},
        {"scanCandidateSeconds", wholeSeconds},
        {"candidates", candidates},
        {"batches", batches},
        {"largestBatch", largestBatch},
        {"candidateSeconds", countSeconds},
        {"compareSeconds", compareSeconds},
        {"groups", result->groups.size()},
        {"copiesInGroups", copies},
        {"extraLogicalBytes", extraBytes},
        {"bytesReadThroughCalls", rchar},
        {"bytesReadFromDevice", readBytes},
        {"residentBeforeBytes", rssBefore},
        {"peakResidentDuringBytes", peak},
        {"longestGuiStallMs", probe.longest},
        {"progressReports", heard->reports},
        {"firstProgressSeconds", heard->first},
        {"longestProgressGapSeconds", heard->longestGap},
        {"lastProgressFiles", heard->latest.files},
        {"lastProgressTotalFiles", heard->latest.totalFiles.value_or(-1)},
        {"lastProgressBytes", heard->latest.bytes},
        {"lastProgressTotalBytes", heard->latest.totalBytes.value_or(-1)},
        {"cancelAfterSeconds", cancelAfter},
        {"cancelledWhileRunning", stoppedEarly},
        {"stopSeconds", stopSeconds},
    };
    std::printf("%s\n", figures.dump().c_str());
    return 0;
}
