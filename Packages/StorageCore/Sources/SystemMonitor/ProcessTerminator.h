#pragma once
// Decides whether the user may stop a process shown in the monitor and, when allowed,
// signals it. It only ever stops a process that belongs to the user, that is still the
// very process the user saw (same number, start and program), that is not this program
// and not part of the user's desktop. Every refusal is a value with a fixed sentence the
// views show.
//
// The record never changes once made: any thread may ask it.

#include "StorageAccounting/PlatformText.h"
#include "StorageDomain/RawPath.h"
#include "SystemMonitor/ProcessRecords.h"
#include "SystemMonitor/ProcessSources.h"

#include <cstdint>
#include <expected>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace brevanto {

struct ProcessTerminator {
    struct Refusal {
        enum class Reason {
            /// The system refused the signal with the error number `code`.
            failed,
            /// Process 0 or 1, or one whose user or real user is not this program's.
            notOwnProcess,
            thisApp,
            /// It leads a login or belongs to the desktop's own services.
            partOfSystem,
            /// Neither the row shown nor the system knows its program.
            unknownExecutable,
            gone,
            /// Its number now belongs to another process, or it runs another program.
            changed,
        };

        Reason reason = Reason::failed;
        /// The error number of `failed`; 0 for every other reason.
        int code = 0;

        static Refusal failed(int code) { return {Reason::failed, code}; }
        /// The sentence the views show, in the running platform's wording.
        std::string description() const;
        /// Both platforms' wordings of the sentence; of `failed`, the part before the
        /// system's text for the error.
        PlatformText sentence() const;

        bool operator==(const Refusal&) const = default;
    };

    /// Sends a signal through a process handle: 0, or the error number.
    std::function<int(int handle, int signal)> send;
    /// This program's real user and its own number, when the terminator was made.
    std::uint32_t userID = 0;
    std::int32_t ownPID = 0;
    std::shared_ptr<const ProcessSources> sources;

    /// Signals through pidfds, as this program's user and process.
    explicit ProcessTerminator(std::shared_ptr<const ProcessSources> sources = ProcessSources::system());

    /// Absent when the process may be stopped now.
    std::optional<Refusal> refusal(const ProcessIdentity& identity) const;
    /// SIGTERM, or SIGKILL when `force`. The process is held by a handle before it is
    /// checked, and the signal goes through that handle, so that a number passed to
    /// another process between the check and the signal can only make it fail with `gone`.
    std::expected<void, Refusal> stop(const ProcessIdentity& identity, bool force) const;

    /// Whether the process has ended: no process has its number and start any longer, or
    /// it is a zombie.
    static bool hasExited(const ProcessIdentity& identity,
                          const ProcessSources& sources = *ProcessSources::system());
    /// Whether stopping the process could end the login or break the desktop: it leads
    /// its login session, or the user's service manager runs it outside the slices where
    /// desktops start the user's programs (its shell, compositor and core services).
    static bool isPartOfSystem(std::int32_t pid, std::int32_t sessionID,
                               std::optional<std::string_view> controlGroup, std::uint32_t userID);
    /// macOS's rule, by the program's location: inside the system's folders and not in
    /// the per-user temporary ones. Linux installs every program under /usr, so there
    /// `isPartOfSystem` decides.
    static bool isPartOfMacOS(const RawPath& executable);

private:
    std::optional<Refusal> refusalOfNumber(std::int32_t pid) const;
    std::optional<Refusal> refusalOfProcess(const ProcessIdentity& identity) const;
};

} // namespace brevanto
