#pragma once
// The processes running now, by the program each one runs and when it started: what
// tells whether an application is in use (and so may not be moved), which of its
// processes run, and when it was last started.

#include "Scanner/ProcessDescriptors.h"
#include "StorageDomain/AppInventoryRecords.h"
#include "StorageDomain/Date.h"
#include "StorageDomain/RawPath.h"

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

namespace brevanto {

class ProcessSources;

struct ProcessSnapshot {
    /// The processes whose executable could be read, in the order the system listed them.
    std::vector<RunningProcess> all{};
    /// Listed processes whose executable this process may not read (another user's).
    /// Kernel threads and zombies have none to read and processes that ended meanwhile
    /// are gone: neither counts.
    std::int64_t unreadableCount = 0;
    /// When each process of `all` started, by its pid; none where its stat could not be
    /// read.
    std::map<std::int32_t, Date> startTimes{};

    /// The processes, in snapshot order, whose executable is `inside` itself or lies
    /// inside it, compared component by component ("Tool.app2" is not inside "Tool.app").
    /// The path itself counts because a bundle may be a file that runs: an AppImage.
    std::vector<RunningProcess> processes(const RawPath& inside) const;

    bool operator==(const ProcessSnapshot&) const = default;
};

class ProcessListing {
public:
    /// The problem an inventory notes when the processes cannot be listed.
    static constexpr std::string_view unavailableProblem = "Running processes could not be listed.";

    virtual ~ProcessListing() = default;
    /// The processes running now; absent when they cannot be listed, so that "cannot
    /// tell" is never taken for "nothing runs".
    virtual std::optional<ProcessSnapshot> runningProcesses() const = 0;
};

/// The processes of a proc file system: each numeric folder is one process, owned by the
/// owner of the folder, running the target of its "exe" link, started when field 22 of
/// its "stat" says. A Flatpak sandbox's programs ("/app/…", "/usr/…" in the sandbox) are
/// given by their paths on the host, from the instance's ".flatpak-info".
class ProcProcessListing final : public ProcessListing {
public:
    /// A listed process with the user it runs as, which the process record does not carry.
    struct OwnedProcess {
        RunningProcess process{};
        std::uint32_t ownerID = 0;

        bool operator==(const OwnedProcess&) const = default;
    };

    /// `sources` give the boot time and clock rate of the start times: by default the
    /// running system's for "/proc", else those of the tree at `procRoot`.
    explicit ProcProcessListing(RawPath procRoot = RawPath("/proc"),
                                std::shared_ptr<const ProcessSources> sources = nullptr);

    std::optional<ProcessSnapshot> runningProcesses() const override;
    /// The same processes, each with its owner.
    std::optional<std::vector<OwnedProcess>> ownedProcesses() const;

    /// Where a program that a Flatpak sandbox runs lies on the host: "/app/…" below the
    /// instance's "app-path", "/usr/…" below its "runtime-path", as the sandbox's
    /// ".flatpak-info" names them. Absent for any other path, and when the file names no
    /// absolute, plain folder for it.
    static std::optional<RawPath> hostExecutable(const RawPath& executable, std::string_view flatpakInfo);

private:
    struct Listing;
    std::optional<Listing> list() const;

    RawPath procRoot_;
    LinuxProcessDescriptors descriptors_;
    std::shared_ptr<const ProcessSources> sources_;
};

namespace ApplicationUsage {

/// When the application at `bundle` was last used: the newest start among its processes
/// in the snapshot (`processes(inside: bundle)`); absent when none of them runs.
std::optional<Date> lastUsedDate(const RawPath& bundle, const ProcessSnapshot& snapshot);
/// The same from a listing of the running system taken now; absent also when its
/// processes cannot be listed.
std::optional<Date> lastUsedDate(const RawPath& bundle);

} // namespace ApplicationUsage

} // namespace brevanto
