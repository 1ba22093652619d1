#pragma once
// A command runner that answers from a script instead of starting anything, and records
// what it was asked; and the environment of a provider over it.

#include "SystemDataInspector/ProviderCommandRunning.h"
#include "SystemDataInspector/ProviderEnvironment.h"

#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace brevanto::test {

class ScriptedRunner final : public ProviderCommandRunning {
public:
    struct Call {
        std::string executable;
        std::vector<std::string> arguments;
        double timeout = 0;
    };

    /// What a command with exactly these arguments answers; unscripted ones answer 127.
    void answer(std::vector<std::string> arguments, ProviderCommandOutput output) {
        answers_[std::move(arguments)] = std::move(output);
    }

    ProviderCommandOutput run(const std::string& executable, const std::vector<std::string>& arguments,
                              double timeout) const override {
        std::lock_guard lock(mutex_);
        calls_.push_back(Call{executable, arguments, timeout});
        auto found = answers_.find(arguments);
        return found == answers_.end() ? ProviderCommandOutput::notStarted() : found->second;
    }

    std::vector<Call> calls() const {
        std::lock_guard lock(mutex_);
        return calls_;
    }
    /// Whether any command that ran held this argument.
    bool ran(const std::string& word) const {
        for (const Call& call : calls())
            for (const std::string& argument : call.arguments)
                if (argument == word)
                    return true;
        return false;
    }

private:
    std::map<std::vector<std::string>, ProviderCommandOutput> answers_;
    mutable std::mutex mutex_; // guards `calls_`
    mutable std::vector<Call> calls_;
};

inline ProviderCommandOutput succeeded(std::string output) {
    return ProviderCommandOutput{0, std::move(output), false};
}
inline ProviderCommandOutput exited(std::int32_t status, std::string output = {}) {
    return ProviderCommandOutput{status, std::move(output), false};
}
inline ProviderCommandOutput timedOut() {
    return ProviderCommandOutput{-1, {}, true};
}

/// An environment of `home` over `runner`, with no sizes known, nothing running and no
/// runtime folder, stamped at a fixed time.
inline ProviderEnvironment fakeEnvironment(const RawPath& home,
                                           std::shared_ptr<const ProviderCommandRunning> runner) {
    ProviderEnvironment environment;
    environment.home = home;
    environment.runner = std::move(runner);
    environment.now = Date::fromSecondsSince1970(1'700'000'000);
    environment.runtimeFolder = std::nullopt;
    return environment;
}

} // namespace brevanto::test
