/*
 * Drives the helper process that serves the stalling file system, over two pipes: commands go to
 * its standard input, and its reports come back on one pipe shared with its error messages. The
 * constructor returns once the helper has reported ready or has failed. After that readReport is
 * the one place that reads the pipe; it adds to report_ and counts the held requests for held and
 * waitForHeld. Closing the input pipe is what tells the helper to unmount.
 */
#include "TestSupport/StallingMount.h"

#include "TestSupport/OwnNamespaces.h"

#include <cerrno>
#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace brevanto::test {

namespace {

using Clock = std::chrono::steady_clock;

} // namespace

// The check runs at least once, even with a deadline of zero, and the time it takes itself is not
// cut short.
bool eventually(const std::function<bool()>& check, std::chrono::milliseconds deadline) {
    const auto until = Clock::now() + deadline;
    while (!check()) {
        if (Clock::now() > until)
            return false;
        ::usleep(10'000);
    }
    return true;
}

// The kernel shows in each thread's wchan the function it sleeps in. A thread whose file cannot be
// read yields an empty name and is not counted.
int threadsWaitingOnFuse() {
    int waiting = 0;
    std::error_code error;
    for (const auto& task : std::filesystem::directory_iterator("/proc/self/task", error)) {
        std::ifstream wchan(task.path() / "wchan");
        std::string where;
        std::getline(wchan, where);
        waiting += where == "request_wait_answer" ? 1 : 0;
    }
    return waiting;
}

StallingMount::StallingMount(const std::string& helper, const std::string& mountPoint,
                             const std::string& type, bool stalled, bool answersStatfs, Namespace where) {
    int in[2], out[2];
    // O_CLOEXEC matters most for the write end of `in`: a copy inherited by another child would
    // keep the helper's input open, and the helper would not notice that the destructor closed it.
    if (::pipe2(in, O_CLOEXEC) != 0 || ::pipe2(out, O_CLOEXEC) != 0) {
        failure_ = "no pipe";
        return;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, in[0], STDIN_FILENO);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    // Error messages share the pipe with the reports, so a refused mount ends up in report_ and
    // from there in failure_.
    posix_spawn_file_actions_adddup2(&actions, out[1], STDERR_FILENO);
    std::vector<std::string> arguments{helper, mountPoint, "--type", type};
    if (stalled)
        arguments.push_back("--stalled");
    if (answersStatfs)
        arguments.push_back("--answer-statfs");
    // unshare makes the namespace, then becomes the helper: `pid` is the helper's.
    if (where == Namespace::helpers)
        arguments.insert(arguments.begin(),
                         {"/usr/bin/unshare", "--mount", "--propagation", "private", "--"});
    std::vector<char*> argv;
    // The pointers are taken only after the last insertion, which may move the strings.
    for (std::string& argument : arguments)
        argv.push_back(argument.data());
    argv.push_back(nullptr);
    int spawned = ::posix_spawn(&pid_, arguments.front().c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(in[0]);
    ::close(out[1]);
    input_ = in[1];
    output_ = out[0];
    // Both pipe ends are already stored, so the destructor closes them even though there is no
    // process to wait for.
    if (spawned != 0) {
        pid_ = -1;
        failure_ = "the helper did not start";
        return;
    }
    const auto deadline = Clock::now() + std::chrono::seconds(30);
    // The helper answers the kernel's first request even when started stalled, so ready arrives in
    // that case too.
    while (report_.find("ready\n") == std::string::npos) {
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
        // False from readReport means that the helper closed its output, normally by exiting with
        // an error, so there is no point in waiting out the 30 seconds.
        if (left.count() <= 0 || !readReport(left)) {
            failure_ = report_.empty() ? std::string("the helper said nothing") : report_;
            return;
        }
    }
    mounted_ = true;
}

StallingMount::~StallingMount() {
    // At the end of its input the helper unmounts and ends, which fails what still waits.
    if (input_ >= 0)
        ::close(input_);
    if (pid_ > 0) {
        int status = 0;
        const auto deadline = Clock::now() + std::chrono::seconds(30);
        // The helper gets 30 seconds to unmount and exit by itself, polled every 10 ms, before
        // SIGKILL ends it.
        while (::waitpid(pid_, &status, WNOHANG) == 0) {
            if (Clock::now() > deadline) {
                ::kill(pid_, SIGKILL);
                ::waitpid(pid_, &status, 0);
                break;
            }
            ::usleep(10'000);
        }
    }
    // Closed only after the helper is gone, so that a late report does not hit a broken pipe and
    // end it before it unmounts.
    if (output_ >= 0)
        ::close(output_);
}

void StallingMount::command(const char* text) {
    std::string line = std::string(text) + "\n";
    if (input_ >= 0)
        (void)!::write(input_, line.data(), line.size());
    // The helper repeats a command once it has taken it.
    const auto deadline = Clock::now() + std::chrono::seconds(10);
    // readReport returns true when 100 ms pass in silence, so silence alone keeps the loop going
    // until its deadline, while an ended pipe leaves it early.
    while (report_.find(line) == std::string::npos && Clock::now() < deadline)
        if (!readReport(std::chrono::milliseconds(100)) && report_.find(line) == std::string::npos)
            break;
}

void StallingMount::stall() {
    command("stall");
}

void StallingMount::answer() {
    command("answer");
    // The helper empties its own list of held requests on this command, so the count starts again
    // from zero.
    held_ = 0;
}

// A timeout returns true, since the helper may still speak later. False stands for the end of the
// pipe or a failed poll or read.
bool StallingMount::readReport(std::chrono::milliseconds wait) {
    pollfd fd{output_, POLLIN, 0};
    int ready = ::poll(&fd, 1, static_cast<int>(wait.count()));
    if (ready <= 0)
        return ready == 0;
    char chunk[512];
    ssize_t got = ::read(output_, chunk, sizeof chunk);
    if (got <= 0)
        return false;
    report_.append(chunk, static_cast<std::size_t>(got));
    // Only complete lines are counted, as a read may stop in the middle of one. With "ready\nheld
    // 3\nhel" held_ grows by one and counted_ stops at 13; the "hel" is looked at again when its
    // newline has come.
    for (std::size_t end; (end = report_.find('\n', counted_)) != std::string::npos; counted_ = end + 1)
        if (report_.compare(counted_, 5, "held ") == 0)
            ++held_;
    return true;
}

// Takes in everything already waiting in the pipe without blocking, so the figure is as fresh as
// the helper's reports.
int StallingMount::held() {
    for (pollfd fd{output_, POLLIN, 0}; ::poll(&fd, 1, 0) > 0 && readReport(std::chrono::milliseconds(0));)
        fd.revents = 0;
    return held_;
}

// The count is the total since the mount was made or last told to answer, not the number of new
// requests. Requests counted earlier can satisfy it at once.
bool StallingMount::waitForHeld(int count, std::chrono::milliseconds deadline) {
    const auto until = Clock::now() + deadline;
    while (held_ < count) {
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - Clock::now());
        if (left.count() <= 0 || !readReport(left))
            return held_ >= count;
    }
    return true;
}

} // namespace brevanto::test
