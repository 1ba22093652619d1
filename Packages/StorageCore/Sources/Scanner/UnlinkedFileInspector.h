#pragma once
// Deleted files that the user's processes still hold open, per descriptor, as lsof lists
// them: asked for the open files with no link left, in its NUL-separated field output,
// and reported largest first with the process that holds each. It only reports; it never
// signals a process.
//
// lsof may still be held up by a file system that stopped answering (a mount this
// process does not see, one mounted after the table was read), and on the mounts it is
// told to leave alone it cannot tell a deleted file from another. The /proc walk of the
// descriptor inspector, which never asks a file system, fills in what lsof did not list
// (files a process only maps into memory among them, which lsof leaves out), and stands
// in for it when lsof did not run to its end. An lsof left waiting in the kernel is never
// joined by another: until it has ended, the walk alone answers, and says so; and no two
// run at once in this process.

#include "Scanner/MountTable.h"
#include "Scanner/ProcessDescriptors.h"
#include "Scanner/SystemCommandRunner.h"
#include "StorageDomain/Date.h"
#include "StorageDomain/UnlinkedOpenFile.h"
#include "StorageDomain/ValueHash.h"

#include <compare>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace brevanto {

struct UnlinkedFile {
    /// How a process holds the file.
    enum class Hold { descriptor, mapping, program };

    std::int32_t pid = 0; // always above 0
    std::string command{};
    /// The descriptor field as lsof gives it: "5"; "txt" for the program the process runs;
    /// "DEL" (or "mem") for a file it maps into memory.
    std::string descriptor{};
    std::optional<std::int64_t> logicalBytes{};
    /// The former path (lsof adds " (deleted)") or a description.
    std::optional<std::string> name{};

    Hold hold() const {
        if (descriptor == "txt")
            return Hold::program;
        if (descriptor == "DEL" || descriptor == "mem")
            return Hold::mapping;
        return Hold::descriptor;
    }

    auto operator<=>(const UnlinkedFile&) const = default;
};

struct UnlinkedFileReport {
    /// Largest first, files without a size last, lsof's order among equals.
    std::vector<UnlinkedFile> files{};
    std::optional<std::string> problem{};
    Date observedAt{};
    /// False when neither lsof nor the /proc walk ran to its end (lsof could not be
    /// started, timed out or wrote more than the limit, and the process list could not be
    /// read): the list then says nothing of what is held open.
    bool finished = true;

    bool operator==(const UnlinkedFileReport&) const = default;
};

class UnlinkedFileInspector {
public:
    /// lsof with the limits it is always run with: 12 seconds and 2 MiB.
    static std::shared_ptr<const SystemCommandRunning> standardRunner();

    /// lsof's standard runner and this machine's /proc.
    UnlinkedFileInspector();
    /// lsof through `runner`, and the /proc walk of `processes` where given (lsof alone
    /// without).
    explicit UnlinkedFileInspector(std::shared_ptr<const SystemCommandRunning> runner,
                                   std::shared_ptr<const ProcessDescriptors> processes = nullptr)
        : runner(std::move(runner))
        , processes(std::move(processes)) {}

    /// Never fails: a failure becomes the report's problem. Blocks while lsof runs.
    UnlinkedFileReport inspect() const;
    /// The same against a given mount table, which tells the files on memory-only file
    /// systems, which hold no disk space, from the others, and names the mounts lsof must
    /// not ask for the status of files: those of network and FUSE file systems, whose
    /// server may never answer (lsof would then wait in the kernel, beyond any signal).
    UnlinkedFileReport inspect(const MountTable& mounts) const;

    /// The two halves of `inspect`, for a caller that shows the first at once: the /proc
    /// walk (absent without `processes`), which takes milliseconds and never waits on a
    /// file system, and lsof's listing, which may take its whole time-out.
    std::optional<UnlinkedOpenFileReport> walk() const;
    UnlinkedFileReport listed(const MountTable& mounts) const;
    /// The rows of the walk alone while lsof still runs, its problem saying so.
    static UnlinkedFileReport awaitingLsof(const UnlinkedOpenFileReport& walked);
    /// lsof's arguments for that table.
    static std::vector<std::string> arguments(const MountTable& mounts);

    /// The report of one lsof output, before anything is left out.
    static UnlinkedFileReport parse(const SystemCommandOutput& output);
    /// `listed` with the rows of `walked` (the /proc walk's) that it lacks, by process and
    /// descriptor: each descriptor, "txt" for the program a process runs and "DEL" for a
    /// file it maps, so that every holder the walk counts has a row. Where lsof did not
    /// finish, the walk's rows are the list, and the problem says that only lsof's own
    /// listing is missing.
    static UnlinkedFileReport merged(UnlinkedFileReport listed, const UnlinkedOpenFileReport& walked);
    static constexpr std::string_view timedOutText = "Open-file inspection timed out.";
    static constexpr std::string_view overLimitText = "Open-file output exceeded its limit.";
    static constexpr std::string_view failedPrefix = "Open-file inspection failed: ";
    /// While lsof still runs, beside the walk's rows.
    static constexpr std::string_view awaitingText =
        "Still waiting for lsof; the files listed so far were read from /proc.";
    /// After what lsof lacked, where the walk's rows stand in for its listing.
    static constexpr std::string_view walkStandsInText =
        "Only lsof's own listing is missing: the files listed were read from /proc.";
    /// What lsof lacked, said plainly, from the problem of its report.
    static std::string lsofShortfall(const std::optional<std::string>& problem);

    /// The problem of a report whose lsof did not start because an earlier one still waits.
    static constexpr std::string_view stillWaitingText =
        "lsof was not run again: an earlier lsof still waits for a file system that does not answer.";
    /// The problem of a report whose lsof could not have its turn: another inspection's
    /// ran all the while.
    static constexpr std::string_view busyText =
        "lsof was not run: another inspection's lsof did not finish in time.";

    /// Whether lsof's name of a file is one that no disk holds: a memfd, System V
    /// shared memory, or a path on a memory-only mount.
    static bool isMemoryOnly(std::string_view name, const MountTable& mounts);

    std::shared_ptr<const SystemCommandRunning> runner;
    std::shared_ptr<const ProcessDescriptors> processes;
};

} // namespace brevanto

template <>
struct std::hash<brevanto::UnlinkedFile> {
    size_t operator()(const brevanto::UnlinkedFile& f) const noexcept {
        return brevanto::hashValues(f.pid, f.command, f.descriptor, f.logicalBytes, f.name);
    }
};
