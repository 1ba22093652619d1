/*
 * Decides whether a process may be signalled, and signals it. Both `refusal` and `stop` judge the
 * number alone first and then the facts read afresh from the sources; `stop` opens a handle
 * between the two and signals through it. The first check that fails gives the answer, so the
 * order of the checks settles which sentence the user reads.
 */
#include "SystemMonitor/ProcessTerminator.h"

#include "SystemMonitor/ProcessHandles.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <csignal>
#include <system_error>
#include <unistd.h>

namespace brevanto {

namespace {

using Reason = ProcessTerminator::Refusal::Reason;

struct ReasonText {
    Reason reason;
    PlatformText sentence;
};

// `sentence` dereferences its search here without a test, so each `Reason` needs a row. The
// `failed` wordings end in an open bracket that `description` closes.
constexpr std::array<ReasonText, 7> sentences = {{
    {Reason::failed, {"macOS refused (", "The system refused ("}},
    {Reason::notOwnProcess,
     {"It belongs to another user or to macOS.", "It belongs to another user or to the system."}},
    {Reason::thisApp, {"Brevanto does not stop itself."}},
    {Reason::partOfSystem,
     {"It is part of macOS; stopping it could log you out or break the system.",
      "It is part of your desktop; stopping it could log you out or break the system."}},
    {Reason::unknownExecutable, {"Its program could not be identified, so it is not stopped."}},
    {Reason::gone, {"It has already quit."}},
    {Reason::changed, {"Another process now has that number; nothing was stopped."}},
}};

/// The locations of macOS's own programs, and the per-user folders inside them that
/// hold the user's.
constexpr std::array<std::string_view, 7> darwinSystemPrefixes = {"/System/",
                                                                  "/usr/",
                                                                  "/bin/",
                                                                  "/sbin/",
                                                                  "/Library/Apple/",
                                                                  "/private/",
                                                                  "/Library/Developer/CommandLineTools/"};
// Asked before the system prefixes, since both entries also lie under "/private/":
// /private/tmp/tool is the user's, /private/etc/tool the system's.
constexpr std::array<std::string_view, 2> darwinUserPrefixesInsideSystem = {"/private/var/folders/",
                                                                            "/private/tmp/"};

/// Where a desktop started by the user's service manager starts the programs the user
/// opens; everything else that manager runs is the desktop itself.
constexpr std::array<std::string_view, 2> userProgramSlices = {"app.slice", "background.slice"};

// A zombie (Z) or dead (X) process can still be listed under its number though it no longer runs.
bool hasEnded(const ProcessStat& stat) {
    return stat.state == 'Z' || stat.state == 'X';
}

bool sameStart(const ProcessIdentity& identity, ProcessSources::Start start) {
    return identity.startSeconds == start.seconds && identity.startMicroseconds == start.microseconds;
}

} // namespace

std::string ProcessTerminator::Refusal::description() const {
    std::string text(sentence().shown());
    // With EPERM on Linux this gives "The system refused (Operation not permitted)."
    if (reason == Reason::failed)
        text += std::system_category().message(code) + ").";
    return text;
}

PlatformText ProcessTerminator::Refusal::sentence() const {
    return std::ranges::find(sentences, reason, &ReasonText::reason)->sentence;
}

ProcessTerminator::ProcessTerminator(std::shared_ptr<const ProcessSources> sources)
    : send(ProcessHandles::signal)
    , userID(::getuid())
    , ownPID(::getpid())
    , sources(std::move(sources)) {}

std::optional<ProcessTerminator::Refusal> ProcessTerminator::refusal(const ProcessIdentity& identity) const {
    if (std::optional<Refusal> refused = refusalOfNumber(identity.pid))
        return refused;
    return refusalOfProcess(identity);
}

std::expected<void, ProcessTerminator::Refusal> ProcessTerminator::stop(const ProcessIdentity& identity,
                                                                        bool force) const {
    // Comes before the handle is opened, so this program's own number and those below 2 never
    // reach `open`.
    if (std::optional<Refusal> refused = refusalOfNumber(identity.pid))
        return std::unexpected(*refused);
    // Held first and checked after: whatever the handle names was alive before the check,
    // so a check that finds the process the user saw found the handle's process.
    std::expected<UniqueFd, int> handle = ProcessHandles::open(identity.pid);
    // ESRCH means the process was gone before it could be held, which is told as having quit
    // rather than as a failure.
    if (!handle)
        return std::unexpected(handle.error() == ESRCH ? Refusal{Reason::gone}
                                                       : Refusal::failed(handle.error()));
    if (std::optional<Refusal> refused = refusalOfProcess(identity))
        return std::unexpected(*refused);
    int error = send(handle->get(), force ? SIGKILL : SIGTERM);
    if (error == 0)
        return {};
    return std::unexpected(error == ESRCH ? Refusal{Reason::gone} : Refusal::failed(error));
}

std::optional<ProcessTerminator::Refusal> ProcessTerminator::refusalOfNumber(std::int32_t pid) const {
    if (pid == ownPID)
        return Refusal{Reason::thisApp};
    // Takes in 0 and negative numbers as well as process 1.
    if (pid < 2)
        return Refusal{Reason::notOwnProcess};
    return std::nullopt;
}

std::optional<ProcessTerminator::Refusal>
ProcessTerminator::refusalOfProcess(const ProcessIdentity& identity) const {
    std::optional<ProcessFacts> facts = sources->process(identity.pid);
    if (!facts)
        return Refusal{Reason::gone};
    // Must come before the state, user and program are judged: with another start, those facts
    // describe a stranger that took over the number.
    if (!sameStart(identity, sources->start(facts->stat.startTicks)))
        return Refusal{Reason::changed};
    // A zombie has lost its program link; it has quit, whatever program the row shows.
    if (hasEnded(facts->stat))
        return Refusal{Reason::gone};
    // Both must match: a set-user-ID program the user started has the user's real ID but another
    // effective one, and so is not the user's own.
    bool own = facts->status.realUserID == userID && facts->status.effectiveUserID == userID;
    const std::optional<RawPath>& current = facts->executable;
    if (current && identity.executable && *current == *identity.executable) {
        if (!own)
            return Refusal{Reason::notOwnProcess};
        std::optional<std::string> controlGroup = sources->controlGroup(identity.pid);
        if (isPartOfSystem(identity.pid, facts->stat.sessionID, controlGroup, userID))
            return Refusal{Reason::partOfSystem};
        return std::nullopt;
    }
    // With no program known on either side there is nothing to compare, so ownership alone picks
    // the reason; the process is refused either way.
    if (!current && !identity.executable)
        return Refusal{own ? Reason::unknownExecutable : Reason::notOwnProcess};
    // Reached when the programs differ or only one side knows its program. An exec keeps the
    // number and the start, so only this comparison notices it.
    return Refusal{Reason::changed};
}

bool ProcessTerminator::hasExited(const ProcessIdentity& identity, const ProcessSources& sources) {
    std::optional<ProcessFacts> facts = sources.process(identity.pid);
    // Another start means the number was reused, so the process asked about has ended. The test
    // for absent facts must stay first, as the others dereference them.
    return !facts || !sameStart(identity, sources.start(facts->stat.startTicks)) || hasEnded(facts->stat);
}

bool ProcessTerminator::isPartOfSystem(std::int32_t pid, std::int32_t sessionID,
                                       std::optional<std::string_view> controlGroup, std::uint32_t userID) {
    // A session's ID is the number of the process that leads it.
    if (sessionID == pid)
        return true;
    if (!controlGroup)
        return false;
    RawPath path(*controlGroup);
    std::vector<std::string_view> parts = path.components();
    std::string manager = "user@" + std::to_string(userID) + ".service";
    auto found = std::ranges::find(parts, manager);
    if (found == parts.end())
        return false;
    // The end test guards `found[1]`; a path that stops at the manager itself counts as part of
    // the system.
    return found + 1 == parts.end() ||
           std::ranges::find(userProgramSlices, found[1]) == userProgramSlices.end();
}

bool ProcessTerminator::isPartOfMacOS(const RawPath& executable) {
    // Each prefix ends in a slash, so "/usr/" does not match /usrdata/tool.
    auto startsWith = [&](std::string_view prefix) { return executable.bytes().starts_with(prefix); };
    if (std::ranges::any_of(darwinUserPrefixesInsideSystem, startsWith))
        return false;
    return std::ranges::any_of(darwinSystemPrefixes, startsWith);
}

} // namespace brevanto
