#pragma once
// Works on jobs the executor has journalled: puts items back from the Trash into the
// folder they came from, under their own name when it is free and a numbered
// " (restored)" variant otherwise, and settles what a crash, a quit or a journal failure
// left unfinished: moves into the Trash announced but never recorded, and moves back
// announced but never recorded. Files are changed only by exclusive renames; the only
// file ever removed is an information file this engine wrote, once it describes nothing.

#include "CleanupEngine/CleanupError.h"
#include "CleanupEngine/CleanupJournal.h"
#include "CleanupEngine/FileOperations.h"
#include "StorageDomain/CleanupRecords.h"
#include "StorageDomain/Date.h"
#include "StorageDomain/Uuid.h"

#include <cstdint>
#include <expected>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace brevanto {

/// What the journal recorded of a move into the Trash besides where it went, from the
/// move's intent: what tells the moved object, and its information file, from others
/// that took their names or inode since.
struct TrashEvidence {
    std::optional<std::string> trashInfo{};
    std::optional<double> birthTime{};

    bool operator==(const TrashEvidence&) const = default;
};

struct CleanupRecovery {
    CleanupJournal journal;
    /// The clock of every line; a test may fix it.
    std::function<Date()> clock = &Date::now;
    /// The kernel the items are looked at and moved through; a test may hand in a fake.
    FileOperations* operations = &FileOperations::real();

    explicit CleanupRecovery(CleanupJournal journal)
        : journal(std::move(journal)) {}

    /// Puts back the job's items that are in the Trash (those in `items` only, when
    /// given), journalling each attempt; the outcome of each item tried. Fails only for
    /// the journal: its lock, a job without records, a file that cannot be reopened, a
    /// line that cannot be written.
    std::expected<std::map<std::int64_t, RestoreOutcome>, CleanupError>
    restore(const Uuid& job, const std::optional<std::set<std::int64_t>>& items = std::nullopt) const;

    /// Settles every job that stopped during a move: each item with an intent and no
    /// result gets its `reconciled` line and the job its `interrupted` line (the jobs
    /// returned); each move back with an intent and no result whose object is at its
    /// place gets its `restoreResult`. Does nothing while another holds the journal.
    std::vector<Uuid> reconcileInterruptedJobs() const;

    /// Puts one item back from `trashName` in the Trash folder `trash`; writes no line.
    /// The object there must be the one moved (identity; for a file also size and
    /// modification time; its birth time where recorded). Where its information file was
    /// recorded, no other may stand in its place: the recorded one is removed once the
    /// item is back, and one removed meanwhile does not keep the item in the Trash. When
    /// nothing stands under the name any more, the recorded one is removed too.
    RestoreOutcome restore(const CleanupItem& item, const RawPath& trash, const FileIdentity& trashIdentity,
                           std::string_view trashName, const TrashEvidence& evidence = {}) const;

    /// The names tried in the item's folder: its own, then base + " (restored)" + ext,
    /// then base + " (restored N)" + ext for N = 2 … 20; those longer than 255 bytes are
    /// left out.
    static std::vector<std::string> restoreNames(std::string_view name);
};

} // namespace brevanto
