/*
 * Filters a snapshot that was already taken, keeping its order, and lists nothing from the system
 * itself.
 */
#include "CleanupEngine/ProcessListing.h"

namespace brevanto {

std::vector<RunningProcess> ProcessSnapshot::processes(const RawPath& inside) const {
    std::vector<RunningProcess> found;
    for (const RunningProcess& process : all)
        if (inside.isPrefix(process.executablePath) && inside != process.executablePath)
            found.push_back(process);
    return found;
}

} // namespace brevanto
