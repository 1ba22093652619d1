/*
 * Scans one folder again after an earlier scan reported trouble with it. retryFolder has qualifies
 * judge the issue by its kind, path and exclusions, then does the work on a named thread. There it
 * opens the folder, checks for cancellation and runs a new ScanEngine with that folder as the only
 * root. The thread writes its summary into a local variable of retryFolder, which stays empty when
 * a step before the engine fails.
 */
#include "Scanner/FolderRetry.h"

#include "Scanner/BulkDirectoryReader.h"
#include "Scanner/CollectingSinks.h"
#include "Scanner/ListingProgress.h"
#include "Scanner/PlatformIO.h"
#include "Scanner/ScanEngine.h"
#include "Scanner/ScanThread.h"
#include "Scanner/Scanner.h"

#include <sys/stat.h>

namespace brevanto {

namespace FolderRetry {

namespace {
bool isNormalisedAbsolute(const RawPath& path) {
    const std::string& bytes = path.bytes();
    if (!path.isAbsolute() || path.containsNul())
        return false;
    // The root has an empty piece after its slash, which the loop would refuse.
    if (bytes == "/")
        return true;
    // Every piece between separators must be a real name: no "//", no trailing "/".
    std::size_t start = 1;
    // The bound includes the size so that a trailing slash is noticed: for "/a/" start reaches 3,
    // the size, and the empty piece there gives false.
    while (start <= bytes.size()) {
        std::size_t end = bytes.find('/', start);
        if (end == std::string::npos)
            end = bytes.size();
        std::string_view piece(bytes.data() + start, end - start);
        if (piece.empty() || piece == "." || piece == "..")
            return false;
        start = end + 1;
    }
    return true;
}
} // namespace

bool qualifies(const CoverageIssue& issue, const std::vector<RawPath>& exclusions) {
    // Only these kinds are retried. Entries left out on purpose, such as excluded ones or mount
    // points, and vanished ones end in the default case.
    switch (issue.kind) {
    case CoverageIssueKind::permissionDenied:
    case CoverageIssueKind::changedDuringScan:
    case CoverageIssueKind::ioError:
    case CoverageIssueKind::timedOut:
        break;
    default:
        return false;
    }
    if (!isNormalisedAbsolute(issue.path))
        return false;
    // Each exclusion is tested as a prefix because it also covers what lies beneath it: /a rules
    // out an issue at /a/b.
    for (const RawPath& exclusion : exclusions)
        if (exclusion.isPrefix(issue.path))
            return false;
    return true;
}

} // namespace FolderRetry

namespace Scanner {

std::optional<ScanSummary> retryFolder(const CoverageIssue& issue, const std::vector<RawPath>& exclusions,
                                       std::shared_ptr<ScanCancellation> cancellation,
                                       RetryReaderFactory makeReader) {
    if (!FolderRetry::qualifies(issue, exclusions))
        return std::nullopt;
    // The code below dereferences the token, so a null one is replaced by a fresh token that no
    // caller can cancel.
    if (!cancellation)
        cancellation = std::make_shared<ScanCancellation>();

    // Captured by reference, so the thread must have finished before this is returned. An early
    // return inside the lambda leaves it empty, and the caller gets no summary.
    std::optional<ScanSummary> result;
    ScanThread::runJoined("brv-retry", [&] {
        // Held open for the whole retry, so the folder stays the one that was checked.
        auto folder = PlatformIO::openDirectory(issue.path);
        if (!folder)
            return;
        struct stat status {};
        // Only the success of fstat counts; the fields are not read. A retry already cancelled
        // stops here, before the mount table is read.
        if (::fstat(folder->get(), &status) != 0 || cancellation->isCancelled())
            return;

        ScanOptions options;
        options.roots = {ScanRoot{issue.path, ScanRoot::Purpose::selected, {}}};
        options.reader = DirectoryReaderKind::bulk;
        options.maxConcurrency = 2;
        options.crossMountPoints = false;
        options.exclusions = exclusions;
        // Needed before the mount table, which is built from it; the engine then receives both.
        FirmlinkMap firmlinks = FirmlinkMap::startupDisk("/usr/share/firmlinks");
        MountTable mountTable = MountTable::current(firmlinks);

        std::shared_ptr<const DirectoryReading> reader =
            makeReader ? makeReader()
                       : std::make_shared<BulkDirectoryReader>(ListingProgress::reportingCalls());
        ScanEngine engine(std::move(options), std::move(reader), std::make_shared<DiscardingSink>(),
                          std::move(mountTable), firmlinks, ScanEngine::defaultLiveEntryLimit,
                          ScanEngine::defaultListingTimeout);
        result = engine.run(cancellation, std::chrono::milliseconds(150));
    });
    return result;
}

} // namespace Scanner
} // namespace brevanto
