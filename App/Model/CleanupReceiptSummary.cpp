/*
 * Splits a finished job's entries by outcome, walking the list anew on each call.
 */
#include "Model/CleanupReceiptSummary.h"

namespace brevanto {

std::vector<RawPath> CleanupReceiptSummary::movedPaths() const {
    std::vector<RawPath> paths;
    for (const Entry& entry : entries)
        if (entry.outcome == Outcome::movedToTrash)
            paths.push_back(entry.path);
    return paths;
}

std::int64_t CleanupReceiptSummary::notMovedCount() const {
    std::int64_t count = 0;
    // An entry without an outcome is skipped here and in movedPaths, so both tallies together can
    // fall short of the entries.
    for (const Entry& entry : entries)
        if (entry.outcome && *entry.outcome != Outcome::movedToTrash)
            ++count;
    return count;
}

} // namespace brevanto
