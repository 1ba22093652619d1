#pragma once
// A command runner that starts nothing: it records each call and answers from a table
// the test fills, keyed by the tool and its arguments joined by spaces.

#include "Scanner/SystemCommandRunner.h"

#include <map>
#include <mutex>
#include <string>
#include <vector>

namespace brevanto::test {

class FakeCommandRunner final : public SystemCommandRunning {
public:
    using Answer = std::expected<SystemCommandOutput, SystemCommandError>;

    /// "diskutil list -plist physical" → what `run` gives back.
    std::map<std::string, Answer> answers;
    /// What an unlisted command gives: by default the tool is missing.
    Answer otherwise = std::unexpected(SystemCommandError{ENOENT, "posix_spawn"});

    static std::string key(SystemTool tool, const std::vector<std::string>& arguments) {
        std::string text(toolName(tool));
        for (const std::string& argument : arguments)
            text += " " + argument;
        return text;
    }

    Answer run(SystemTool tool, const std::vector<std::string>& arguments) const override {
        std::string k = key(tool, arguments);
        std::lock_guard lock(mutex_);
        calls_.push_back(k);
        auto it = answers.find(k);
        return it == answers.end() ? otherwise : it->second;
    }

    std::vector<std::string> calls() const {
        std::lock_guard lock(mutex_);
        return calls_;
    }

private:
    mutable std::mutex mutex_;
    mutable std::vector<std::string> calls_; // guarded by mutex_
};

inline SystemCommandOutput outputOf(std::string bytes, std::int32_t status = 0) {
    SystemCommandOutput output;
    output.status = status;
    output.output = std::move(bytes);
    return output;
}

} // namespace brevanto::test
