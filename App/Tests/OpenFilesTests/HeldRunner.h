#pragma once
// A stand-in for lsof: it answers what the test sets, and holds each run until the test
// lets it go when asked to, counting the runs it started; and it says an earlier run still
// waits in the kernel when the test says so.

#include "Scanner/SystemCommandRunner.h"

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace brevanto::test {

class HeldRunner final : public SystemCommandRunning {
public:
    using Answer = std::expected<SystemCommandOutput, SystemCommandError>;

    explicit HeldRunner(Answer answer)
        : answer_(std::move(answer)) {}

    Answer run(SystemTool, const std::vector<std::string>&) const override {
        ++runs;
        std::unique_lock lock(mutex_);
        released_.wait(lock, [this] { return !held_; });
        return answer_;
    }

    bool isStillWaiting(SystemTool) const override { return stillWaiting; }

    void hold() {
        std::lock_guard lock(mutex_);
        held_ = true;
    }
    void release() {
        {
            std::lock_guard lock(mutex_);
            held_ = false;
        }
        released_.notify_all();
    }

    mutable std::atomic<int> runs = 0;
    std::atomic<bool> stillWaiting = false;

private:
    Answer answer_;
    mutable std::mutex mutex_;
    mutable std::condition_variable released_;
    bool held_ = false; // guarded by mutex_
};

/// lsof's field output of `sets`, each a "|"-separated list of fields ("p812|cvim"):
/// every field ends in NUL, a set after the first starts with a line feed.
inline std::string lsofFields(std::initializer_list<std::string_view> sets) {
    std::string out;
    for (std::string_view set : sets) {
        if (!out.empty())
            out += '\n';
        while (!set.empty()) {
            size_t bar = set.find('|');
            out.append(set.substr(0, bar));
            out += '\0';
            set.remove_prefix(bar == std::string_view::npos ? set.size() : bar + 1);
        }
    }
    return out + '\n';
}

inline SystemCommandOutput lsofOutput(std::string bytes, std::int32_t status = 0) {
    SystemCommandOutput output;
    output.status = status;
    output.output = std::move(bytes);
    return output;
}

} // namespace brevanto::test
