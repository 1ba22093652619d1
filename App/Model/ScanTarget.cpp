/*
 * Derives a target's text id and its identity comparison from whichever case the variant holds.
 */
#include "Model/ScanTarget.h"

namespace brevanto {

std::string ScanTarget::id() const {
    if (const auto* volume = volumeValue())
        return "volume:" + volume->id;
    return "folder:" + folderPath()->displayString();
}

bool ScanTarget::isSameTarget(const ScanTarget& other) const {
    if (const Volume* volume = volumeValue()) {
        const Volume* theirs = other.volumeValue();
        return theirs && theirs->id == volume->id;
    }
    // This target is a folder here; a volume on the other side gives null, hence no match.
    const RawPath* theirs = other.folderPath();
    return theirs && *theirs == *folderPath();
}

} // namespace brevanto
