// The applications the user runs, from the processes of /proc.

#include "AppInventory/ProcessListing.h"
#include "CleanupEngine/ProtectedPathPolicy.h"
#include "CleanupEngine/RunningApplications.h"

namespace brevanto {

std::optional<std::set<std::string>> runningExecutableNames(const RawPath& procRoot, uid_t uid) {
    std::optional<std::vector<ProcProcessListing::OwnedProcess>> listed =
        ProcProcessListing(procRoot).ownedProcesses();
    // A failed listing is passed on as absent; an empty set would claim that the user runs
    // nothing.
    if (!listed)
        return std::nullopt;
    std::set<std::string> names;
    for (const auto& [process, ownerID] : *listed) {
        std::string_view name = process.executablePath.lastComponent();
        // Processes of other users do not count, nor does a path without a usable last component.
        // Names are stored folded, so a lookup must fold its name too.
        if (ownerID == uid && !name.empty() && name != "/")
            names.insert(ProtectedPathPolicy::fold(name));
    }
    return names;
}

} // namespace brevanto
