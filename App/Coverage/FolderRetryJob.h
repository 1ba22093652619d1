#pragma once
// How the investigation panel measures one unreadable folder again. The scanner's retry
// blocks until the folder is measured (on a thread of its own, "brv-retry"), so it is
// started as a job on the application's pool; its answer comes back on the GUI thread.
// Setting the cancellation stops the folder's scan. Tests give a job of their own.

#include "Model/AsyncWork.h"
#include "Scanner/ScanCancellation.h"
#include "Scanner/Scanner.h"
#include "StorageDomain/RawPath.h"
#include "StorageDomain/ScanModels.h"

#include <QFuture>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace brevanto {

/// Starts the retry of the issue's folder honouring the exclusions; the future is
/// finished on the GUI thread with what the retry found (none when it could not measure).
using FolderRetryJob = std::function<QFuture<std::optional<ScanSummary>>(
    CoverageIssue issue, std::vector<RawPath> exclusions, std::shared_ptr<ScanCancellation> cancellation)>;

/// `Scanner::retryFolder` on `work`'s pool; `makeReader` as that function takes it.
FolderRetryJob folderRetryOnPool(AsyncWork& work, Scanner::RetryReaderFactory makeReader = {});

} // namespace brevanto
