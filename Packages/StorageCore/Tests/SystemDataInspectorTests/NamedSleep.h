#pragma once
// A copy of sleep under another name ("node", "chrome"), so that the process list shows
// an application of that name running until the value goes.

#include "CleanupEngine/CleanupDetector.h"
#include "TestSupport/TempTree.h"

#include <chrono>
#include <csignal>
#include <filesystem>
#include <set>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <thread>

namespace brevanto::test {

class NamedSleep {
public:
    NamedSleep(const TempTree& tree, const std::string& name)
        : name_(name) {
        tree.makeDirectory("bin");
        const std::string program = tree.path("bin/" + name);
        std::error_code error;
        std::filesystem::copy_file("/bin/sleep", program, error);
        if (error)
            return;
        std::filesystem::permissions(program, std::filesystem::perms::owner_all);
        std::string argument0 = name;
        char seconds[] = "600";
        char* argv[] = {argument0.data(), seconds, nullptr};
        char* envp[] = {nullptr};
        if (::posix_spawn(&pid_, program.c_str(), nullptr, nullptr, argv, envp) != 0)
            pid_ = -1;
    }
    ~NamedSleep() {
        if (pid_ > 0) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, nullptr, 0);
        }
    }
    NamedSleep(const NamedSleep&) = delete;
    NamedSleep& operator=(const NamedSleep&) = delete;

    /// Whether the process list shows it, waiting for it to have started.
    bool listed() const {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (pid_ > 0 && std::chrono::steady_clock::now() < deadline) {
            if (CleanupDetector::liveApps().value_or(std::set<std::string>{}).contains(name_))
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return false;
    }

private:
    std::string name_;
    pid_t pid_ = -1;
};

} // namespace brevanto::test
