#pragma once
// One line of a cleanup job's journal: what a job, a restore or the settling of an
// interrupted job was about to do or did. Each line is the JSON object
// {"<kind>": {fields}}, time stamps as seconds since 1970.

#include "StorageDomain/CleanupRecords.h"
#include "StorageDomain/Date.h"
#include "StorageDomain/Json.h"
#include "StorageDomain/RawPath.h"

#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace brevanto {

// The first case is declared outside the record: a variant whose first case has member
// initialisers and is nested in a record still being declared cannot be
// default-constructed.

/// The job's first line: what was reviewed and approved, and the space before.
struct JournalStarted {
    CleanupPlan plan{};
    CleanupConfirmation confirmation{};
    Date at{};
    std::vector<SpaceObservation> space{};
    bool operator==(const JournalStarted&) const = default;
};

struct JournalRecord {
    using Started = JournalStarted;
    /// Written just before an item is renamed into the Trash under `trashName`.
    struct Intent {
        std::int64_t item = 0;
        RawPath trash{};
        FileIdentity trashIdentity{};
        std::string trashName{};
        Date at{};
        /// The whole text of the information file about to be written for it, by which a
        /// later run proves that file its own before removing it.
        std::optional<std::string> trashInfo{};
        /// When the item was made, where its file system tells: with its identity, what
        /// tells it from a later object that was given the same inode.
        std::optional<double> birthTime{};
        bool operator==(const Intent&) const = default;
    };
    /// What became of an item, once it was handled.
    struct Result {
        std::int64_t item = 0;
        ItemOutcome outcome{};
        Date at{};
        bool operator==(const Result&) const = default;
    };
    /// What an interrupted job's item was found to be afterwards.
    struct Reconciled {
        std::int64_t item = 0;
        ItemOutcome outcome{};
        Date at{};
        bool operator==(const Reconciled&) const = default;
    };
    struct Finished {
        Date at{};
        bool cancelled = false;
        std::vector<SpaceObservation> space{};
        bool operator==(const Finished&) const = default;
    };
    /// An unfinished job was settled.
    struct Interrupted {
        Date at{};
        bool operator==(const Interrupted&) const = default;
    };
    struct RestoreIntent {
        std::int64_t item = 0;
        Date at{};
        bool operator==(const RestoreIntent&) const = default;
    };
    struct RestoreResult {
        std::int64_t item = 0;
        RestoreOutcome outcome{};
        Date at{};
        bool operator==(const RestoreResult&) const = default;
    };
    /// Read into the receipt's problems; nothing here writes it.
    struct Problem {
        std::string text{};
        Date at{};
        bool operator==(const Problem&) const = default;
    };

    std::variant<Started, Intent, Result, Reconciled, Finished, Interrupted, RestoreIntent, RestoreResult,
                 Problem>
        value{};

    bool operator==(const JournalRecord&) const = default;
};

void to_json(Json& j, const JournalRecord& value);
/// Exactly one of the kind names must be present (others are ignored), and every field
/// of that kind.
void from_json(const Json& j, JournalRecord& value);

} // namespace brevanto
