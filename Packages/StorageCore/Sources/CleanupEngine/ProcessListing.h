#pragma once
// The processes running now, by the executable each one runs: what tells whether an
// application that is about to be moved, or whose files are, is still in use.

#include "StorageDomain/AppInventoryRecords.h"
#include "StorageDomain/RawPath.h"

#include <cstdint>
#include <optional>
#include <vector>

namespace brevanto {

struct ProcessSnapshot {
    std::vector<RunningProcess> all{};

    /// The processes whose executable lies strictly inside `folder` (the folder a
    /// component-wise prefix of the executable's path, and not that path itself).
    std::vector<RunningProcess> processes(const RawPath& inside) const;

    bool operator==(const ProcessSnapshot&) const = default;
};

class ProcessListing {
public:
    virtual ~ProcessListing() = default;
    /// The processes running now; absent when they cannot be listed, so that "cannot
    /// tell" is never taken for "nothing runs".
    virtual std::optional<ProcessSnapshot> runningProcesses() const = 0;
};

/// The processes of a proc file system: each numeric folder is one process, owned by
/// the owner of the folder, running the target of its "exe" link. Processes whose
/// executable cannot be read (kernel threads, other users' processes, processes gone
/// meanwhile) are left out.
class ProcProcessListing final : public ProcessListing {
public:
    /// A listed process with the user it runs as, which the process record does not carry.
    struct OwnedProcess {
        RunningProcess process{};
        std::uint32_t ownerID = 0;

        bool operator==(const OwnedProcess&) const = default;
    };

    explicit ProcProcessListing(RawPath procRoot = RawPath("/proc"))
        : procRoot_(std::move(procRoot)) {}

    std::optional<ProcessSnapshot> runningProcesses() const override;
    /// The same processes, each with its owner.
    std::optional<std::vector<OwnedProcess>> ownedProcesses() const;

private:
    RawPath procRoot_;
};

} // namespace brevanto
