#pragma once
// Runs the current test again in a child process with namespaces of its own (started by
// `unshare`), so that it may mount file systems or lower the kernel's per-user limits
// without changing anything outside: all of it goes with the child. The child's outcome
// becomes the test's; where no such namespace may be made, the test skips.
//
//     switch (test::namespaceRole(test::mountNamespace)) {
//     case test::NamespaceRole::caller:
//         test::runInOwnNamespaces({{"-r", "-m"}, {"-m"}});
//         return;
//     case test::NamespaceRole::refused:
//         GTEST_SKIP() << "no mount namespace of its own";
//     case test::NamespaceRole::child:
//         break;
//     }

#include <string>
#include <vector>

namespace brevanto::test {

/// Namespaces a test asks for; bits.
inline constexpr unsigned userNamespace = 1;
inline constexpr unsigned mountNamespace = 2;

enum class NamespaceRole {
    caller,  // started by the test runner: run again with runInOwnNamespaces
    child,   // the run again, in namespaces of its own
    refused, // a run again that shares a namespace it asked for with its caller
};

/// Which run of the test this is, for the namespaces in `kinds`.
NamespaceRole namespaceRole(unsigned kinds);

/// Runs the current test again under `/usr/bin/unshare` with the first of `ways` (its
/// options) that the system allows, and takes over the outcome: fails with the child's
/// output when it failed, skips when it skipped or when no way is allowed.
void runInOwnNamespaces(const std::vector<std::vector<std::string>>& ways);

/// Whether this run of the test goes on to mount: the test runs again in a private mount
/// namespace of its own (its outcome becomes this one's), and only that run mounts; a
/// run again that shares its caller's mount namespace fails.
///
///     if (!test::inOwnMountNamespace())
///         return;
bool inOwnMountNamespace();

/// For a test of a lowered limit of inotify watches. In the test runner's run it runs the
/// test again in a user namespace of its own and takes over its outcome; there it lowers
/// that namespace's limit (`/proc/sys/user/max_inotify_watches`) to `watches`, the
/// machine's staying as it is. Skips the test where either cannot be done. `goOn` is
/// true only in the run that goes on with the test:
///
///     bool goOn = false;
///     test::withOwnWatchLimit(50, goOn);
///     if (!goOn)
///         return;
void withOwnWatchLimit(int watches, bool& goOn);

} // namespace brevanto::test
