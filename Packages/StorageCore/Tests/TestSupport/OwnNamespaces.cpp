/*
 * Runs the current test again in a child copy of the test program, started by unshare in
 * namespaces of its own. The same test code runs in both processes, and an environment variable
 * set for the child tells them apart and carries the caller's namespaces for comparison. The
 * caller only starts the child and reports its outcome; the child goes on to the test's real work
 * once its namespaces prove to be different.
 */
#include "TestSupport/OwnNamespaces.h"

#include "TestSupport/Programs.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <string>
#include <unistd.h>

namespace brevanto::test {

namespace {

constexpr const char* callerVariable = "BREVANTO_TEST_CALLER_NAMESPACES";

std::string namespaceOf(const char* kind) {
    char target[256] = {};
    std::string link = std::string("/proc/self/ns/") + kind;
    ssize_t n = ::readlink(link.c_str(), target, sizeof(target) - 1);
    // readlink does not end its text with a null, so the length it returns is used; a link that
    // cannot be read gives an empty string.
    return n > 0 ? std::string(target, static_cast<std::size_t>(n)) : std::string();
}

// The namespaces of this process that `kinds` names, as one text.
std::string namespaces(unsigned kinds) {
    // Each name ends in a blank, which namespaceRole splits at. An unreadable link leaves just the
    // blank, and the empty piece it makes is refused there.
    std::string text;
    if (kinds & userNamespace)
        text += namespaceOf("user") + " ";
    if (kinds & mountNamespace)
        text += namespaceOf("mnt") + " ";
    return text;
}

} // namespace

NamespaceRole namespaceRole(unsigned kinds) {
    const char* caller = std::getenv(callerVariable);
    if (!caller)
        return NamespaceRole::caller;
    // Every namespace asked for must differ from the caller's, or what the test changes
    // would reach the machine.
    std::string mine = namespaces(kinds);
    std::string theirs = caller;
    for (std::size_t start = 0; start < mine.size();) {
        std::size_t end = mine.find(' ', start);
        std::string one = mine.substr(start, end - start);
        if (one.empty() || theirs.find(one) != std::string::npos)
            return NamespaceRole::refused;
        start = end + 1;
    }
    return NamespaceRole::child;
}

// The skips and assertions here return from this function only, so a caller must itself stop the
// test body afterwards.
void runInOwnNamespaces(const std::vector<std::vector<std::string>>& ways) {
    if (::access("/usr/bin/unshare", X_OK) != 0)
        GTEST_SKIP() << "unshare is missing";
    char self[PATH_MAX] = {};
    ssize_t length = ::readlink("/proc/self/exe", self, sizeof(self) - 1);
    ASSERT_GT(length, 0) << "this test program cannot find itself";
    const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string filter = std::string("--gtest_filter=") + test->test_suite_name() + "." + test->name();
    for (const std::vector<std::string>& way : ways) {
        std::vector<std::string> probe = {"/usr/bin/unshare"};
        probe.insert(probe.end(), way.begin(), way.end());
        probe.push_back("/bin/true");
        // Tries the options on a program that does nothing, so that a refusal to make namespaces
        // moves on to the next way and is not taken for a failing test.
        std::optional<ProgramRun> allowed = runProgram(probe);
        if (!allowed || allowed->exitStatus != 0)
            continue;
        std::vector<std::string> child = probe;
        child.back() = std::string(self, static_cast<std::size_t>(length));
        child.push_back(filter);
        std::optional<ProgramRun> run = runProgram(
            child, {std::string(callerVariable) + "=" + namespaces(userNamespace | mountNamespace)});
        ASSERT_TRUE(run.has_value()) << "the test did not run in namespaces of its own";
        // A skipped test still exits with 0, so without this search the caller would report it as
        // passed.
        if (run->output.find("[  SKIPPED ]") != std::string::npos)
            GTEST_SKIP() << "in namespaces of its own:\n" << run->output;
        EXPECT_EQ(run->exitStatus, 0) << run->output;
        return;
    }
    GTEST_SKIP() << "no namespace of its own may be made here";
}

void withOwnWatchLimit(int watches, bool& goOn) {
    // Stays false on every path but the last, as a skip in here does not end the calling test.
    goOn = false;
    switch (namespaceRole(userNamespace)) {
    case NamespaceRole::caller:
        // -r makes the user root inside the new user namespace, which writing its limit requires.
        runInOwnNamespaces({{"-U", "-r"}});
        return;
    case NamespaceRole::refused:
        GTEST_SKIP() << "no user namespace of its own";
    case NamespaceRole::child:
        break;
    }
    int fd = ::open("/proc/sys/user/max_inotify_watches", O_WRONLY | O_TRUNC | O_CLOEXEC);
    std::string text = std::to_string(watches);
    bool written = fd >= 0 && ::write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
    // Kept before close, which may overwrite errno.
    int error = errno;
    if (fd >= 0)
        ::close(fd);
    if (!written)
        GTEST_SKIP() << "the namespace's watch limit cannot be set: " << std::strerror(error);
    goOn = true;
}

bool inOwnMountNamespace() {
    switch (namespaceRole(mountNamespace)) {
    case NamespaceRole::caller:
        // The first way suits a caller that may already mount; the second adds a user namespace to
        // gain that right. Private propagation keeps the child's mounts from spreading back to the
        // caller.
        runInOwnNamespaces({{"-m", "--propagation", "private"}, {"-r", "-m", "--propagation", "private"}});
        return false;
    case NamespaceRole::refused:
        // A failure rather than a skip, since mounting here would change the caller's own view of
        // the file system.
        ADD_FAILURE() << "started to mount but shares the caller's mount namespace";
        return false;
    case NamespaceRole::child:
        return true;
    }
    return false;
}

} // namespace brevanto::test
