/*
 * Turns a failure into the sentence shown to the user, splicing in `text` for the two journal
 * kinds and ignoring it for the others.
 */
#include "CleanupEngine/CleanupError.h"

namespace brevanto {

std::string CleanupError::description() const {
    switch (kind) {
    case Kind::journalUnavailable:
        return "Nothing was moved because its records cannot be kept: " + text;
    case Kind::journalWriteFailed:
        return "The cleanup stopped because a record could not be written (" + text +
               "). Items already moved are listed in Cleanup History.";
    case Kind::safeMode:
        return "Safe mode is on, so nothing was moved. Turn it off in Settings to allow cleanup.";
    case Kind::confirmationMismatch:
        return "The plan changed after it was reviewed, so nothing was moved. Review it again.";
    case Kind::stalePolicy:
        return "The plan was made by another version of the protection rules. Review it again.";
    case Kind::anotherJobRunning:
        return "Another cleanup or restore is running. Try again when it has finished.";
    }
    // Reached only when `kind` holds no listed value; with no default case, a compiler can warn
    // when a new kind has no sentence.
    return {};
}

} // namespace brevanto
