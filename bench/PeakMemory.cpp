// Runs a command and reports its wall time and peak resident memory, for machines
// without GNU time:
//
//   peak-memory COMMAND [ARG...]
//
// The command's own output passes through; the figures go to standard error as one
// line "peak-memory: SECONDS s MAXRSS KB". Exits with the command's status.

#include <chrono>
#include <cstdio>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>

extern char** environ;

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: peak-memory COMMAND [ARG...]\n");
        return 2;
    }
    auto started = std::chrono::steady_clock::now();
    pid_t child = 0;
    if (int error = ::posix_spawnp(&child, argv[1], nullptr, nullptr, argv + 1, environ); error != 0) {
        std::fprintf(stderr, "peak-memory: cannot run %s\n", argv[1]);
        return 127;
    }
    int status = 0;
    rusage usage{};
    while (::wait4(child, &status, 0, &usage) < 0) {
    }
    double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    std::fprintf(stderr, "peak-memory: %.3f s %ld KB\n", seconds, usage.ru_maxrss);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}
