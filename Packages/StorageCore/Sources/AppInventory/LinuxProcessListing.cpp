// The processes of /proc: the numeric folders, their "exe" links and "stat" files, and
// the ".flatpak-info" a Flatpak sandbox keeps at its root.

#include "AppInventory/ProcessListing.h"
#include "SystemMonitor/KernelFiles.h"
#include "SystemMonitor/LinuxProcessSources.h"
#include "SystemMonitor/ProcessTables.h"

#include <cerrno>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>

namespace brevanto {

struct ProcProcessListing::Listing {
    struct Listed {
        OwnedProcess owned;
        std::optional<Date> started;
    };
    std::vector<Listed> processes;
    std::int64_t unreadable = 0;
};

ProcProcessListing::ProcProcessListing(RawPath procRoot, std::shared_ptr<const ProcessSources> sources)
    : procRoot_(procRoot)
    , descriptors_(procRoot)
    , sources_(std::move(sources)) {
    if (!sources_)
        sources_ = procRoot_ == RawPath("/proc") ? ProcessSources::system()
                                                 : std::make_shared<LinuxProcessSources>(procRoot_);
}

std::optional<ProcProcessListing::Listing> ProcProcessListing::list() const {
    std::expected<std::vector<std::int32_t>, int> pids = descriptors_.processIDs();
    if (!pids)
        return std::nullopt;
    Listing listing;
    listing.processes.reserve(pids->size());
    for (std::int32_t pid : *pids) {
        if (pid <= 0)
            continue;
        std::expected<RawPath, int> executable = descriptors_.executableOrError(pid);
        if (!executable) {
            // Only a refusal hides a program; kernel threads and zombies run none, and a
            // process that ended meanwhile runs nothing.
            if (executable.error() == EACCES || executable.error() == EPERM)
                ++listing.unreadable;
            continue;
        }
        const RawPath folder = procRoot_.appending(std::to_string(pid));
        struct stat owner {};
        if (::fstatat(AT_FDCWD, folder.bytes().c_str(), &owner, AT_SYMLINK_NOFOLLOW) != 0)
            continue; // it ended between the two reads
        RawPath program = std::move(*executable);
        // A sandbox's programs have paths of its own mount namespace; only a sandbox has
        // the file at its root that tells where they lie on the host.
        if (RawPath("/app").isPrefix(program) || RawPath("/usr").isPrefix(program))
            if (std::optional<std::string> info =
                    KernelFiles::read(folder.appending("root").appending(".flatpak-info")))
                if (std::optional<RawPath> host = hostExecutable(program, *info))
                    program = std::move(*host);
        std::optional<Date> started;
        std::optional<std::string> statText = KernelFiles::read(folder.appending("stat"));
        if (std::optional<ProcessStat> stat = statText ? ProcessTables::stat(*statText) : std::nullopt) {
            const ProcessSources::Start start = sources_->start(stat->startTicks);
            started = Date::fromSecondsSince1970(static_cast<double>(start.seconds) +
                                                 static_cast<double>(start.microseconds) / 1e6);
        }
        listing.processes.push_back(
            Listing::Listed{OwnedProcess{RunningProcess{pid, std::move(program)}, owner.st_uid}, started});
    }
    return listing;
}

std::optional<ProcessSnapshot> ProcProcessListing::runningProcesses() const {
    std::optional<Listing> listing = list();
    if (!listing)
        return std::nullopt;
    ProcessSnapshot snapshot;
    snapshot.all.reserve(listing->processes.size());
    snapshot.unreadableCount = listing->unreadable;
    for (Listing::Listed& listed : listing->processes) {
        if (listed.started)
            snapshot.startTimes.emplace(listed.owned.process.pid, *listed.started);
        snapshot.all.push_back(std::move(listed.owned.process));
    }
    return snapshot;
}

std::optional<std::vector<ProcProcessListing::OwnedProcess>> ProcProcessListing::ownedProcesses() const {
    std::optional<Listing> listing = list();
    if (!listing)
        return std::nullopt;
    std::vector<OwnedProcess> owned;
    owned.reserve(listing->processes.size());
    for (Listing::Listed& listed : listing->processes)
        owned.push_back(std::move(listed.owned));
    return owned;
}

} // namespace brevanto
