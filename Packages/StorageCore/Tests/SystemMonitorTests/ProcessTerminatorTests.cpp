/*
 * These tests check how the terminator decides whether a process may be stopped, how each refusal
 * reads, and when a process counts as exited, all against fake process facts. A fixture supplies
 * one process that passes every check. Each refusal case copies that process's identity as a row
 * would hold it, then changes either the fake's facts or the copy, and compares the answer. The
 * last two tests call the static rules for Linux and macOS directly with plain values. No test
 * here calls stop, so nothing is signalled.
 */
#include "SystemMonitor/ProcessTerminator.h"
#include "SystemMonitorTests/FakeProcessSources.h"

#include <cerrno>
#include <cstring>
#include <gtest/gtest.h>

namespace brevanto {
namespace {

using Reason = ProcessTerminator::Refusal::Reason;
using Refusal = ProcessTerminator::Refusal;

constexpr std::uint32_t me = 1000;
constexpr std::int32_t ownPID = 4000;
// The user number is spelled out in this path and in the control group table further down, so
// changing `me` alone would make the paths belong to a different user.
const std::string myManager = "/user.slice/user-1000.slice/user@1000.service";

/// A terminator for user 1000 whose process is 4000, over a fake /proc holding, by
/// default, one stoppable process 700 running /home/u/bin/server.
struct Stopping {
    // Declared before the terminator, because members are initialised in declaration order and the
    // terminator is built from this pointer. Both share the one fake, so a case can change facts
    // after construction and the terminator sees them.
    std::shared_ptr<test::FakeProcessSources> sources = std::make_shared<test::FakeProcessSources>();
    ProcessTerminator terminator{sources};

    Stopping() {
        terminator.userID = me;
        terminator.ownPID = ownPID;
        // No number among the stat facts is 700, so the process does not lead its session. Both
        // user IDs are `me`, which lets a case spoil just one of them.
        sources->add(700, ProcessFacts{{"server", 'S', 650, 650, 10, 250},
                                       {me, me, 1 << 20},
                                       RawPath("/home/u/bin/server")});
        // The app.slice part is what keeps the process stoppable; the same manager's session.slice
        // makes it part of the system.
        sources->controlGroups[700] = myManager + "/app.slice/app-server.scope";
    }
    // Indexing would put an empty process 700 back after a removal, so use this only while the
    // process is still there.
    ProcessFacts& process() { return sources->processes[700]; }
    /// Process 700 as a row drew it.
    ProcessIdentity shown() const {
        // The start goes through the source's own tick conversion, so the identity matches a fresh
        // look until a case shifts one side.
        ProcessSources::Start start = sources->start(sources->processes.at(700).stat.startTicks);
        return {700, start.seconds, start.microseconds, sources->processes.at(700).executable};
    }
};

TEST(ProcessTerminator, EveryRefusalHasItsSentenceInBothWordings) {
    struct Case {
        Refusal refusal;
        std::string_view linuxText;
        std::string_view darwinText;
    };
    const Case cases[] = {
        {{Reason::notOwnProcess},
         "It belongs to another user or to the system.",
         "It belongs to another user or to macOS."},
        {{Reason::thisApp}, "Brevanto does not stop itself.", "Brevanto does not stop itself."},
        {{Reason::partOfSystem},
         "It is part of your desktop; stopping it could log you out or break the system.",
         "It is part of macOS; stopping it could log you out or break the system."},
        {{Reason::unknownExecutable},
         "Its program could not be identified, so it is not stopped.",
         "Its program could not be identified, so it is not stopped."},
        {{Reason::gone}, "It has already quit.", "It has already quit."},
        {{Reason::changed},
         "Another process now has that number; nothing was stopped.",
         "Another process now has that number; nothing was stopped."},
    };
    for (const Case& c : cases) {
        // The Linux wording is read through description() and the macOS wording through
        // sentence(), so one run checks both.
        EXPECT_EQ(c.refusal.description(), c.linuxText);
        EXPECT_EQ(c.refusal.sentence().darwinText, c.darwinText);
    }
    // The error text comes from strerror at run time because it depends on the C library and
    // locale.
    EXPECT_EQ(Refusal::failed(EPERM).description(),
              "The system refused (" + std::string(std::strerror(EPERM)) + ").");
    // For a failed signal, sentence() holds only the words up to the parenthesis; the error text
    // and the closing are not part of it.
    EXPECT_EQ(Refusal::failed(EPERM).sentence().darwinText, "macOS refused (");
    // The error number takes part in equality, so two failed signals with different errors are
    // different refusals.
    EXPECT_NE(Refusal::failed(EPERM), Refusal::failed(EINVAL));
}

TEST(ProcessTerminator, RefusesByTheFirstCheckThatApplies) {
    struct Case {
        const char* what;
        // Receives both sides of the comparison: the fixture is what the system says now, the
        // identity is what the row said earlier.
        std::function<void(Stopping&, ProcessIdentity&)> arrange;
        // Empty means that no check objects and the process may be stopped.
        std::optional<Refusal> expected;
    };
    const Case cases[] = {
        {"the user's own program in an application slice", [](Stopping&, ProcessIdentity&) {}, std::nullopt},
        {"this program, before anything is read",
         [](Stopping& s, ProcessIdentity& shown) {
             shown.pid = ownPID;
             // With the fake emptied, a lookup would find nothing and could not lead to thisApp,
             // so the comparison with the own number has to come first.
             s.sources->processes.clear();
         },
         Refusal{Reason::thisApp}},
        {"process 1", [](Stopping&, ProcessIdentity& shown) { shown.pid = 1; },
         Refusal{Reason::notOwnProcess}},
        {"process 0", [](Stopping&, ProcessIdentity& shown) { shown.pid = 0; },
         Refusal{Reason::notOwnProcess}},
        {"quit since the list was drawn", [](Stopping& s, ProcessIdentity&) { s.sources->remove(700); },
         Refusal{Reason::gone}},
        {"a zombie", [](Stopping& s, ProcessIdentity&) { s.process().stat.state = 'Z'; },
         Refusal{Reason::gone}},
        {"number reused a second later", [](Stopping&, ProcessIdentity& shown) { shown.startSeconds -= 1; },
         Refusal{Reason::changed}},
        {"number reused within the second",
         [](Stopping&, ProcessIdentity& shown) { shown.startMicroseconds += 1; }, Refusal{Reason::changed}},
        {"another program now",
         [](Stopping& s, ProcessIdentity&) { s.process().executable = RawPath("/home/u/bin/other"); },
         Refusal{Reason::changed}},
        {"a program now where the row had none",
         [](Stopping&, ProcessIdentity& shown) { shown.executable.reset(); }, Refusal{Reason::changed}},
        {"no program now where the row had one",
         [](Stopping& s, ProcessIdentity&) { s.process().executable.reset(); }, Refusal{Reason::changed}},
        {"another user's, same program and start",
         [](Stopping& s, ProcessIdentity&) {
             // Program and start still match the row, so the owner alone decides the answer.
             s.process().status = {me + 1, me + 1, std::nullopt};
         },
         Refusal{Reason::notOwnProcess}},
        {"another user's effective identity",
         [](Stopping& s, ProcessIdentity&) { s.process().status.effectiveUserID = 0; },
         Refusal{Reason::notOwnProcess}},
        {"started by another user", [](Stopping& s, ProcessIdentity&) { s.process().status.realUserID = 0; },
         Refusal{Reason::notOwnProcess}},
        {"the user's own, its program known to nobody",
         [](Stopping& s, ProcessIdentity& shown) {
             // Cleared on both sides, since a program missing from only one of them is answered
             // with changed, as in the two cases above.
             s.process().executable.reset();
             shown.executable.reset();
         },
         Refusal{Reason::unknownExecutable}},
        {"another user's, its program known to nobody",
         [](Stopping& s, ProcessIdentity& shown) {
             s.process().executable.reset();
             // Two checks apply here, and ownership must win over the unknown program.
             s.process().status.effectiveUserID = 0;
             shown.executable.reset();
         },
         Refusal{Reason::notOwnProcess}},
        {"the leader of its login", [](Stopping& s, ProcessIdentity&) { s.process().stat.sessionID = 700; },
         Refusal{Reason::partOfSystem}},
        {"a service of the user's service manager",
         [](Stopping& s, ProcessIdentity&) {
             s.sources->controlGroups[700] = myManager + "/session.slice/org.gnome.Shell@wayland.service";
         },
         Refusal{Reason::partOfSystem}},
        {"without a unified control group",
         [](Stopping& s, ProcessIdentity&) { s.sources->controlGroups.clear(); }, std::nullopt},
    };
    for (const Case& c : cases) {
        Stopping s;
        // Taken before arrange runs: shown() looks up process 700 with at(), which fails once a
        // case has removed it, and a later copy would carry the changed facts and hide the
        // mismatch.
        ProcessIdentity shown = s.shown();
        c.arrange(s, shown);
        EXPECT_EQ(s.terminator.refusal(shown), c.expected) << c.what;
    }
}

TEST(ProcessTerminator, HasExitedWhenNoProcessHasTheNumberAndStartOrItIsAZombie) {
    Stopping s;
    ProcessIdentity shown = s.shown();
    EXPECT_FALSE(ProcessTerminator::hasExited(shown, *s.sources));
    ProcessIdentity later = shown;
    // The seconds stay equal, so this passes only if the start is compared below the second.
    later.startMicroseconds += 10'000;
    EXPECT_TRUE(ProcessTerminator::hasExited(later, *s.sources));
    // Only the number and start count: the program a process runs may change by exec.
    s.process().executable = RawPath("/usr/bin/other");
    EXPECT_FALSE(ProcessTerminator::hasExited(shown, *s.sources));
    for (char state : {'Z', 'X'}) {
        s.process().stat.state = state;
        EXPECT_TRUE(ProcessTerminator::hasExited(shown, *s.sources)) << state;
    }
    // Last, because process() would recreate the entry.
    s.sources->remove(700);
    EXPECT_TRUE(ProcessTerminator::hasExited(shown, *s.sources));
}

TEST(ProcessTerminator, PartOfTheSystemLeadsALoginOrIsTheDesktopsOwnService) {
    struct Case {
        // Compared with the number 700 passed below: session 700 is a leader and is part of the
        // system even in app.slice or without a control group, while 650 leaves the answer to the
        // path.
        std::int32_t session;
        std::optional<std::string_view> controlGroup;
        bool expected;
    };
    const Case cases[] = {
        {700, std::nullopt, true},
        {700, "/user.slice/user-1000.slice/user@1000.service/app.slice/x.scope", true},
        {650, std::nullopt, false},
        {650, "/user.slice/user-1000.slice/user@1000.service/init.scope", true},
        {650, "/user.slice/user-1000.slice/user@1000.service/session.slice/org.gnome.Shell@wayland.service",
         true},
        {650, "/user.slice/user-1000.slice/user@1000.service/session.slice/pipewire.service", true},
        {650, "/user.slice/user-1000.slice/user@1000.service", true},
        {650,
         "/user.slice/user-1000.slice/user@1000.service/app.slice/app-org.gnome.Terminal.slice/vte-1.scope",
         false},
        {650, "/user.slice/user-1000.slice/user@1000.service/background.slice/tracker-miner-fs-3.service",
         false},
        // A login's own scope, another user's manager, a lookalike name, the system's.
        {650, "/user.slice/user-1000.slice/session-2.scope", false},
        {650, "/user.slice/user-1001.slice/user@1001.service/session.slice/x.service", false},
        {650, "/user.slice/user-1000.slice/user@1000.services/session.slice/x.service", false},
        {650, "/user.slice/user-1000.slice/user@1000.service.d/x", false},
        {650, "/system.slice/cron.service", false},
        {650, "/", false},
        // Inside a container, under its host's path.
        {650, "/system.slice/docker-1.scope/user.slice/user-1000.slice/user@1000.service/init.scope", true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ProcessTerminator::isPartOfSystem(700, c.session, c.controlGroup, me), c.expected)
            << c.session << " " << c.controlGroup.value_or("<none>");
}

TEST(ProcessTerminator, MacOSKnowsItsOwnProgramsByTheirLocation) {
    struct Case {
        std::string_view path;
        bool expected;
    };
    // Some places are split: /private/var counts but /private/var/folders does not, and of
    // /Library only parts such as Apple and the command line tools count.
    const Case cases[] = {
        {"/usr/libexec/x", true},
        {"/usr/local/bin/x", true},
        {"/private/var/db/x", true},
        {"/System/Applications/x", true},
        {"/bin/x", true},
        {"/sbin/x", true},
        {"/Library/Apple/x", true},
        {"/Library/Developer/CommandLineTools/usr/bin/git", true},
        {"/private/tmp/x", false},
        {"/private/var/folders/ab/x", false},
        {"/Library/Application Support/x", false},
        {"/Applications/Safari.app/Contents/MacOS/Safari", false},
        // Bytes, not components.
        {"/usr", false},
        {"/usrx/y", false},
        {"//usr/x", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ProcessTerminator::isPartOfMacOS(RawPath(c.path)), c.expected) << c.path;
}

} // namespace
} // namespace brevanto
