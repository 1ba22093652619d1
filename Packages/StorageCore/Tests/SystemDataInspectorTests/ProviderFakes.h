#pragma once
// A command runner that answers from a script instead of starting anything, and records
// what it was asked; the environment of a provider over it; and a home folder whose
// folders exist only in the test.

#include "StorageDomain/ProviderStorageReport.h"
#include "SystemDataInspector/ProviderCommandRunning.h"
#include "SystemDataInspector/ProviderEnvironment.h"
#include "SystemDataInspector/ProviderPaths.h"

#include <map>
#include <memory>
#include <mutex>
#include <set>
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
    environment.configFolder = std::nullopt;
    environment.cacheFolder = std::nullopt;
    return environment;
}

/// Folders below a home folder that exist for the provider only: each folder given exists,
/// lists the names given, and so do the entries named.
struct FakeHome {
    RawPath home;
    std::set<RawPath> present{};
    std::map<RawPath, std::vector<std::string>> listings{};
    std::map<RawPath, std::int64_t> sizes{};
    std::set<std::string> running{};

    explicit FakeHome(RawPath home = RawPath("/home/ann"))
        : home(std::move(home)) {}

    /// The path of `relative` below the home folder, or `relative` itself when absolute.
    RawPath at(const std::string& relative) const { return ProviderPaths::resolved(home, relative); }
    /// A folder that exists and holds these entries, which exist too.
    RawPath folder(const std::string& relative, std::vector<std::string> names = {}) {
        RawPath path = at(relative);
        present.insert(path);
        for (const std::string& name : names)
            present.insert(path.appending(name));
        listings[path] = std::move(names);
        return path;
    }
    /// The size `measure` knows of `relative`.
    void size(const std::string& relative, std::int64_t bytes) { sizes[at(relative)] = bytes; }

    ProviderEnvironment environment() const {
        ProviderEnvironment environment = fakeEnvironment(home, nullptr);
        environment.exists = [present = present](const RawPath& path) { return present.contains(path); };
        environment.list = [listings =
                                listings](const RawPath& path) -> std::optional<std::vector<std::string>> {
            auto found = listings.find(path);
            if (found == listings.end())
                return std::nullopt;
            return found->second;
        };
        environment.measure = ProviderEnvironment::lookup(sizes);
        environment.runningBundleIDs = running;
        return environment;
    }
};

/// The titles of a report's resources, in order.
inline std::vector<std::string> titles(const ProviderStorageReport& report) {
    std::vector<std::string> out;
    for (const ManagedStorageResource& resource : report.resources)
        out.push_back(resource.title);
    return out;
}

} // namespace brevanto::test
