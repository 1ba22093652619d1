#include "Scanner/PlatformIO.h"
#include "SystemDataInspector/ProviderProcessRunner.h"
#include "TestSupport/EnvironmentScope.h"
#include "TestSupport/Programs.h"
#include "TestSupport/TempTree.h"

#include <chrono>
#include <cmath>
#include <csignal>
#include <gtest/gtest.h>
#include <optional>
#include <pwd.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace brevanto {

namespace {

using Clock = std::chrono::steady_clock;

ProviderCommandOutput shell(const std::string& script, double timeout = 20) {
    return ProviderProcessRunner().run("/bin/sh", {"-c", script}, timeout);
}

std::string accountHome() {
    passwd entry{};
    passwd* found = nullptr;
    std::vector<char> buffer(16384);
    if (::getpwuid_r(::getuid(), &entry, buffer.data(), buffer.size(), &found) != 0 || !found)
        return {};
    return found->pw_dir;
}

// Whether `pgrep -g` finds no member of the group; members killed a moment ago may stay
// until whoever adopted them has reaped them, so this asks again for a while.
bool pgrepFindsNothing(pid_t group) {
    auto deadline = Clock::now() + std::chrono::seconds(30);
    while (Clock::now() < deadline) {
        auto found = test::runProgram({"/usr/bin/pgrep", "-g", std::to_string(group)});
        if (found && found->exitStatus == 1)
            return true;
        ::usleep(20'000);
    }
    return false;
}

} // namespace

TEST(ProviderProcessRunner, WhatIsNoExecutableFileStartsNothing) {
    test::TempTree tree;
    const std::string marker = tree.path("ran");
    const std::string script = "#!/bin/sh\n/usr/bin/touch " + marker + "\n";
    const std::string plain = tree.writeFile("plain", script);
    const std::string folder = tree.makeDirectory("folder", 0755);
    // Executable but no program the kernel can start: the spawn fails.
    const std::string garbage = tree.writeFile("garbage", std::string("\x7f"
                                                                      "ELF broken",
                                                                      11));
    ASSERT_EQ(::chmod(garbage.c_str(), 0755), 0);
    const std::string link = tree.makeSymlink("dangling", tree.path("nowhere"));
    for (const std::string& path : {tree.path("missing"), plain, folder, garbage, link, std::string()}) {
        ProviderCommandOutput output = ProviderProcessRunner().run(path, {}, 5);
        EXPECT_EQ(output, ProviderCommandOutput::notStarted()) << path;
        EXPECT_EQ(output.status, 127) << path;
    }
    EXPECT_NE(::access(marker.c_str(), F_OK), 0);
}

// Standard error is kept apart, never in what is parsed: a provider only recognises a
// tool's well-known complaints there.
TEST(ProviderProcessRunner, StandardOutputIsCappedAndStandardErrorKeptApart) {
    ProviderCommandOutput big = shell("/usr/bin/head -c 5242880 /dev/zero; echo warning >&2");
    EXPECT_EQ(big.output.size(), 4'194'304u);
    EXPECT_EQ(big.errorOutput, "warning\n");
    EXPECT_EQ(big.status, 0);
    EXPECT_FALSE(big.timedOut);

    ProviderCommandOutput mixed = shell("printf 'out'; printf 'err' >&2; exit 3");
    EXPECT_EQ(mixed, (ProviderCommandOutput{3, "out", false, "err"}));

    ProviderCommandOutput invalid = shell("printf 'a\\377b\\300'");
    EXPECT_EQ(invalid.output, "a\xFF"
                              "b\xC0");
    EXPECT_EQ(invalid.text(), "a\uFFFDb\uFFFD");
}

TEST(ProviderProcessRunner, ChildSeesLanguageAndHomeOnly) {
    struct Case {
        const char* label;
        std::optional<std::string> home;
        std::string expectedHome;
    };
    const std::string account = accountHome();
    const std::vector<Case> cases{
        {"HOME set", "/some/where", "/some/where"},
        {"HOME unset", std::nullopt, account},
        {"HOME empty", "", account},
    };
    for (const Case& c : cases) {
        test::EnvironmentScope home("HOME", c.home);
        test::EnvironmentScope path("PATH", "/usr/bin:/bin");
        ProviderCommandOutput output = ProviderProcessRunner().run("/usr/bin/env", {}, 20);
        ASSERT_EQ(output.status, 0) << c.label;
        std::string expected = "LANG=C\nLC_ALL=C\n";
        if (!c.expectedHome.empty())
            expected += "HOME=" + c.expectedHome + "\n";
        EXPECT_EQ(output.output, expected) << c.label;
    }
    // The arguments reach the child as words, never through a shell.
    ProviderCommandOutput words =
        ProviderProcessRunner().run("/usr/bin/printf", {"%s|", "a b", "$HOME", ";"}, 20);
    EXPECT_EQ(words.output, "a b|$HOME|;|");
}

TEST(ProviderProcessRunner, TimedOutChildIsStoppedWithItsGroup) {
    struct Case {
        const char* label;
        std::string script;
        double timeout;
        std::int32_t status;
    };
    const std::vector<Case> cases{
        {"ignores SIGTERM", "trap '' TERM; echo $$; while :; do /bin/sleep 1; done", 0.5, -1},
        {"ends on SIGTERM", "echo $$; exec /bin/sleep 60", 0.5, SIGTERM},
    };
    for (const Case& c : cases) {
        auto started = Clock::now();
        ProviderCommandOutput output = shell(c.script, c.timeout);
        auto elapsed = Clock::now() - started;
        EXPECT_TRUE(output.timedOut) << c.label;
        EXPECT_EQ(output.status, c.status) << c.label;
        ASSERT_FALSE(output.output.empty()) << c.label;
        pid_t group = std::stoi(output.output);
        EXPECT_TRUE(pgrepFindsNothing(group)) << c.label;
        if (c.status == -1) {
            // SIGKILL came only after the two seconds' grace, and the call did not wait on
            // the child after that.
            EXPECT_GE(elapsed, std::chrono::milliseconds(2500)) << c.label;
            EXPECT_LT(elapsed, std::chrono::seconds(3 + 20)) << c.label;
        }
    }
    // A time-out that is no positive number waits for nothing, and never hangs.
    for (double timeout : {std::nan(""), -3.0, 0.0}) {
        ProviderCommandOutput output = shell("exec /bin/sleep 60", timeout);
        EXPECT_TRUE(output.timedOut) << timeout;
        EXPECT_EQ(output.status, SIGTERM) << timeout;
    }
}

// A tool that ends on its own, on time, leaves nothing of its group running behind it:
// not a background child that still holds the output open, not one that let go of it.
TEST(ProviderProcessRunner, WhatAToolLeavesRunningEndsWithIt) {
    struct Case {
        const char* label;
        std::string script;
    };
    const std::vector<Case> cases{
        {"a child holding the output", "echo $$; /bin/sleep 60 & exit 0"},
        {"a child with its output closed", "echo $$; /bin/sleep 60 >/dev/null 2>&1 & exit 3"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        auto started = Clock::now();
        ProviderCommandOutput output = shell(c.script, 20);
        EXPECT_FALSE(output.timedOut);
        EXPECT_LT(Clock::now() - started, std::chrono::seconds(15)) << "the call waited for the child";
        ASSERT_FALSE(output.output.empty());
        EXPECT_TRUE(pgrepFindsNothing(std::stoi(output.output)));
    }
    EXPECT_EQ(shell("exit 3").status, 3);
}

} // namespace brevanto
