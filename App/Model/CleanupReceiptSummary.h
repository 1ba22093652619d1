#pragma once
// What the application model reads of a finished cleanup job: the job, its plan's
// title, where each item was and whether it went to the Trash, and the two totals. The
// cleanup page model makes it from the receipt it rebuilt from the job's journal, so
// that the application model depends on these few facts and not on the whole record.

#include "StorageDomain/RawPath.h"
#include "StorageDomain/Uuid.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace brevanto {

struct CleanupReceiptSummary {
    /// What happened to one item; the cases of the receipt's item outcome.
    enum class Outcome { movedToTrash, skipped, failed, unknown };

    struct Entry {
        RawPath path{};                   // the item's full path (its scoped location's)
        bool isManualSelection = false;   // the user picked the item directly
        std::optional<Outcome> outcome{}; // absent: the journal holds no result for it

        bool operator==(const Entry&) const = default;
    };

    Uuid id{}; // the job's identifier, which restore takes
    std::string planTitle{};
    std::vector<Entry> entries{}; // in plan order
    bool isScheduled = false;     // an automatic cleanup, run without the user
    std::int64_t movedCount = 0;
    /// The measured bytes of the moved items, each moved object counted once.
    std::int64_t bytesMovedToTrash = 0;

    /// The paths of the entries moved to the Trash, in entry order.
    std::vector<RawPath> movedPaths() const;
    /// How many entries have an outcome other than a move to the Trash.
    std::int64_t notMovedCount() const;

    bool operator==(const CleanupReceiptSummary&) const = default;
};

} // namespace brevanto
