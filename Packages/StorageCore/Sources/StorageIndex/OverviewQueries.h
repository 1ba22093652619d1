#pragma once
// The summary reads of one stored scan behind the overview and the explorer's age
// views: space per file type, the age histogram of a scan or a folder, the large files
// nobody touched for long, and the quick wins. Every operation only reads, on the
// index's connection, and is run by the index one call at a time.

#include "StorageDomain/Date.h"
#include "StorageDomain/FileNode.h"
#include "StorageDomain/RawPath.h"
#include "StorageIndex/OverviewLocations.h"
#include "StorageIndex/OverviewRecords.h"
#include "StorageIndex/QueryCancellation.h"
#include "StorageIndex/SQLiteConnection.h"
#include "StorageIndex/SQLiteError.h"

#include <cstdint>
#include <expected>
#include <optional>
#include <span>
#include <vector>

namespace brevanto {

class OverviewQueries {
public:
    /// Long aggregations look at the caller's token once per this many rows.
    static constexpr int64_t rowsBetweenCancellationChecks = 50'000;
    /// The large-files win judges this many of the largest files, no more.
    static constexpr int64_t largeFileCandidates = 500;
    /// Clocks ahead by up to this much still give a file an age (of 0).
    static constexpr double futureToleranceSeconds = 86'400;

    explicit OverviewQueries(const SQLiteConnection& connection)
        : connection_(connection) {}

    /// Allocated bytes and counts per file type, largest first (equal sizes in the
    /// groups' own order); types without bytes are left out.
    std::expected<std::vector<FileTypeTotal>, IndexQueryError>
    fileTypeTotals(int64_t scan, const QueryCancellation& cancellation = {}) const;

    /// The files of the whole scan, or of the subtree of `folder`, by age at `now`.
    std::expected<AgeHistogram, IndexQueryError>
    ageHistogram(int64_t scan, std::optional<int64_t> folder, Date now,
                 const AgeHistogram::Calendar& calendar, const QueryCancellation& cancellation = {}) const;

    /// Files of at least `minimumBytes` last modified before `olderThan`, largest first
    /// (ties by identifier), at most `limit`.
    std::expected<std::vector<FileNode>, SQLiteError>
    largeUntouchedFiles(int64_t scan, Date olderThan, int64_t minimumBytes, int64_t limit) const;

    /// The quick wins of the places below `home` on the running platform, and the files
    /// of at least `largeFileBytes`; largest first, equal sizes in the order of kinds. A
    /// file at or below a path of `leftOut` (Brevanto's own databases) is no large file.
    std::expected<std::vector<QuickWin>, SQLiteError> quickWins(int64_t scan, const RawPath& home,
                                                                int64_t largeFileBytes,
                                                                std::span<const RawPath> leftOut = {}) const;
    /// The same with the places of a given table.
    std::expected<std::vector<QuickWin>, SQLiteError> quickWins(int64_t scan,
                                                                const QuickWinLocations& locations,
                                                                int64_t largeFileBytes,
                                                                std::span<const RawPath> leftOut = {}) const;

private:
    const SQLiteConnection& connection_;
};

} // namespace brevanto
