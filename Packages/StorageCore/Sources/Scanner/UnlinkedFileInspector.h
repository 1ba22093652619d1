#pragma once
// Deleted files that the user's processes still hold open, as lsof lists them: asked for
// the open files with no link left, in its NUL-separated field output, and reported
// largest first with the process that holds each. It only reports; it never signals a
// process. A second source beside the /proc walk of the descriptor inspector.

#include "Scanner/MountTable.h"
#include "Scanner/SystemCommandRunner.h"
#include "StorageDomain/Date.h"
#include "StorageDomain/ValueHash.h"

#include <compare>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace brevanto {

struct UnlinkedFile {
    std::int32_t pid = 0; // always above 0
    std::string command{};
    /// The descriptor field as lsof gives it ("5", or "txt" for a running program).
    std::string descriptor{};
    std::optional<std::int64_t> logicalBytes{};
    /// The former path (lsof adds " (deleted)") or a description.
    std::optional<std::string> name{};

    auto operator<=>(const UnlinkedFile&) const = default;
};

struct UnlinkedFileReport {
    /// Largest first, files without a size last, lsof's order among equals.
    std::vector<UnlinkedFile> files{};
    std::optional<std::string> problem{};
    Date observedAt{};
    /// False when lsof did not run to its end (it could not be started, timed out or
    /// wrote more than the limit): the list then says nothing of what is held open.
    bool finished = true;

    bool operator==(const UnlinkedFileReport&) const = default;
};

class UnlinkedFileInspector {
public:
    /// lsof with the limits it is always run with: 12 seconds and 2 MiB.
    static std::shared_ptr<const SystemCommandRunning> standardRunner();

    explicit UnlinkedFileInspector(std::shared_ptr<const SystemCommandRunning> runner = standardRunner())
        : runner(std::move(runner)) {}

    /// Never fails: a failure becomes the report's problem. Blocks while lsof runs.
    UnlinkedFileReport inspect() const;
    /// The same against a given mount table, which tells the files on memory-only file
    /// systems, which hold no disk space, from the others, and names the mounts lsof must
    /// not ask for the status of files: those of network and FUSE file systems, whose
    /// server may never answer (lsof would then wait in the kernel, beyond any signal).
    UnlinkedFileReport inspect(const MountTable& mounts) const;
    /// lsof's arguments for that table.
    static std::vector<std::string> arguments(const MountTable& mounts);

    /// The report of one lsof output, before anything is left out.
    static UnlinkedFileReport parse(const SystemCommandOutput& output);
    /// Whether lsof's name of a file is one that no disk holds: a memfd, System V
    /// shared memory, or a path on a memory-only mount.
    static bool isMemoryOnly(std::string_view name, const MountTable& mounts);

    std::shared_ptr<const SystemCommandRunning> runner;
};

} // namespace brevanto

template <>
struct std::hash<brevanto::UnlinkedFile> {
    size_t operator()(const brevanto::UnlinkedFile& f) const noexcept {
        return brevanto::hashValues(f.pid, f.command, f.descriptor, f.logicalBytes, f.name);
    }
};
