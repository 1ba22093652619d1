/*
 * Wraps the blocking folder retry in a job that runs on the given pool.
 */
#include "Coverage/FolderRetryJob.h"

namespace brevanto {

FolderRetryJob folderRetryOnPool(AsyncWork& work, Scanner::RetryReaderFactory makeReader) {
    return [&work, makeReader = std::move(makeReader)](CoverageIssue issue, std::vector<RawPath> exclusions,
                                                       std::shared_ptr<ScanCancellation> cancellation) {
        // The task owns its arguments because it runs after this call returns; makeReader is
        // copied, so the job can be started again.
        return work.run([issue = std::move(issue), exclusions = std::move(exclusions),
                         cancellation = std::move(cancellation), makeReader] {
            return Scanner::retryFolder(issue, exclusions, cancellation, makeReader);
        });
    };
}

} // namespace brevanto
