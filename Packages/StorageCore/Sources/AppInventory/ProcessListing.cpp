/*
 * Filters a process snapshot by path, turns sandbox paths into host paths, and finds the newest
 * start among a bundle's processes. The last-used lookup goes through the snapshot filter and then
 * finds start times by pid. Without a given snapshot, it first takes one from the running system.
 */
#include "AppInventory/ProcessListing.h"

#include "AppInventory/DesktopEntry.h"

#include <algorithm>

namespace brevanto {

std::vector<RunningProcess> ProcessSnapshot::processes(const RawPath& inside) const {
    std::vector<RunningProcess> found;
    for (const RunningProcess& process : all)
        if (inside.isPrefix(process.executablePath))
            found.push_back(process);
    return found;
}

std::optional<RawPath> ProcProcessListing::hostExecutable(const RawPath& executable,
                                                          std::string_view flatpakInfo) {
    // The sandbox mounts the application's files at /app and its runtime's at /usr.
    const std::pair<std::string_view, std::string_view> mounts[] = {{"/app", "app-path"},
                                                                    {"/usr", "runtime-path"}};
    for (const auto& [mount, key] : mounts) {
        // Only a path strictly below a mount is mapped; "/app" itself is passed over. With
        // app-path=/srv/x, "/app/bin/tool" leaves "bin" and "tool" and becomes "/srv/x/bin/tool".
        std::optional<std::vector<std::string_view>> below = RawPath(mount).relativeComponents(executable);
        if (!below || below->empty())
            continue;
        std::optional<DesktopEntry> info = DesktopEntry::parse(flatpakInfo);
        std::optional<std::string> folder = info ? info->string(key, "Instance") : std::nullopt;
        if (!folder || !folder->starts_with('/') || folder->find('\0') != std::string::npos)
            return std::nullopt;
        RawPath host(*folder);
        // A "." or ".." component would make the result name another folder than its text shows,
        // and would defeat component-by-component comparison with bundle paths.
        const std::vector<std::string_view> parts = host.components();
        if (std::any_of(parts.begin(), parts.end(), [](std::string_view c) { return c == "." || c == ".."; }))
            return std::nullopt;
        for (std::string_view component : *below)
            host = host.appending(component);
        return host;
    }
    return std::nullopt;
}

namespace ApplicationUsage {

std::optional<Date> lastUsedDate(const RawPath& bundle, const ProcessSnapshot& snapshot) {
    std::optional<Date> newest;
    // A process without a recorded start is passed over, so a bundle whose running processes all
    // lack one yields no date.
    for (const RunningProcess& process : snapshot.processes(bundle))
        if (auto started = snapshot.startTimes.find(process.pid); started != snapshot.startTimes.end())
            if (!newest || started->second > *newest)
                newest = started->second;
    return newest;
}

std::optional<Date> lastUsedDate(const RawPath& bundle) {
    std::optional<ProcessSnapshot> snapshot = ProcProcessListing().runningProcesses();
    return snapshot ? lastUsedDate(bundle, *snapshot) : std::nullopt;
}

} // namespace ApplicationUsage

} // namespace brevanto
