#pragma once
// A FUSE file system of the tests' own (the `stalling-fuse` helper) mounted on a folder:
// it serves a folder holding one small file ("file") until told to stall, then takes every
// request of the kernel and answers none, as a network file system does whose server went
// away. A request it took can no longer be withdrawn: whatever made it waits in the
// kernel, SIGKILL or not, until the file system answers again or ends. Dropping it unmounts it and fails
// every request still waiting. Mounting needs a mount namespace of the test's own
// (`runInOwnNamespaces`).

#include "TestSupport/OwnNamespaces.h"

#include <chrono>
#include <cstddef>
#include <functional>
#include <string>

namespace brevanto::test {

/// The threads of this process that wait in the kernel for a FUSE daemon's answer.
int threadsWaitingOnFuse();

/// Asks `check` every 10 ms until it holds; false when it still does not at the deadline.
bool eventually(const std::function<bool()>& check, std::chrono::milliseconds deadline);

class StallingMount {
public:
    /// Where the mount is made: in the test's own mount namespace, or in one of the
    /// helper's own, which the test's processes do not see (a mount of a container, of
    /// another login session), where only a process that entered it (`pid`) reaches it.
    enum class Namespace { test, helpers };

    /// Mounts `helper`'s file system of `type` ("fuse.<name>") on the folder
    /// `mountPoint`, stalled from the start or answering until `stall`. With
    /// `answersStatfs` its figures (statfs) are answered even while it is stalled, every
    /// lookup, attribute read and listing held: a mount that seems to answer.
    StallingMount(const std::string& helper, const std::string& mountPoint, const std::string& type,
                  bool stalled = true, bool answersStatfs = false, Namespace where = Namespace::test);
    ~StallingMount();
    StallingMount(const StallingMount&) = delete;
    StallingMount& operator=(const StallingMount&) = delete;

    /// The helper's process, whose mount namespace holds the mount.
    int pid() const { return pid_; }
    /// Whether it is mounted; else why not.
    bool mounted() const { return mounted_; }
    const std::string& failure() const { return failure_; }

    /// From now on no request is answered.
    void stall();
    /// Answers again, the requests held meanwhile too.
    void answer();
    /// The requests it holds unanswered, of those it reported by now.
    int held();
    /// Waits until it holds `count` requests; false at the deadline.
    bool waitForHeld(int count, std::chrono::milliseconds deadline);

private:
    void command(const char* text);
    /// Reads what the helper reported, waiting at most `wait`; false at its end.
    bool readReport(std::chrono::milliseconds wait);

    int pid_ = -1;
    int input_ = -1;
    int output_ = -1;
    bool mounted_ = false;
    std::string failure_;
    std::string report_;
    std::size_t counted_ = 0; // where the lines not yet counted begin
    int held_ = 0;
};

} // namespace brevanto::test
