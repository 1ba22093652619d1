#pragma once
// A scan sink that records every call in order, notes calls that come after `finish`,
// and can be told to refuse the summary or to dawdle, so that batches handed over by
// different threads would overtake each other if the engine let them.

#include "StorageDomain/Interfaces.h"
#include "StorageDomain/ScanModels.h"

#include <chrono>
#include <cstdint>
#include <gtest/gtest.h>
#include <mutex>
#include <optional>
#include <random>
#include <thread>
#include <unordered_map>
#include <vector>

namespace brevanto::test {

class RecordingSink final : public ScanSink {
public:
    enum class Call { nodes, issues, finish };

    explicit RecordingSink(bool finishResult = true, bool dawdle = false)
        : finishResult_(finishResult)
        , dawdle_(dawdle) {}

    void accept(const std::vector<NodeRecord>& nodes) override {
        pause();
        std::lock_guard lock(mutex_);
        noteCall(Call::nodes);
        nodeBatchSizes_.push_back(nodes.size());
        nodes_.insert(nodes_.end(), nodes.begin(), nodes.end());
    }
    void accept(const std::vector<CoverageIssue>& issues) override {
        pause();
        std::lock_guard lock(mutex_);
        noteCall(Call::issues);
        issues_.insert(issues_.end(), issues.begin(), issues.end());
    }
    bool finish(const ScanSummary& summary) override {
        std::lock_guard lock(mutex_);
        noteCall(Call::finish);
        ++finishCount_;
        summary_ = summary;
        return finishResult_;
    }

    std::vector<NodeRecord> nodes() const {
        std::lock_guard lock(mutex_);
        return nodes_;
    }
    std::vector<CoverageIssue> issues() const {
        std::lock_guard lock(mutex_);
        return issues_;
    }
    /// The number of nodes of each batch, in the order they came.
    std::vector<std::size_t> nodeBatchSizes() const {
        std::lock_guard lock(mutex_);
        return nodeBatchSizes_;
    }
    std::vector<Call> calls() const {
        std::lock_guard lock(mutex_);
        return calls_;
    }
    int finishCount() const {
        std::lock_guard lock(mutex_);
        return finishCount_;
    }
    int callsAfterFinish() const {
        std::lock_guard lock(mutex_);
        return callsAfterFinish_;
    }
    std::optional<ScanSummary> summary() const {
        std::lock_guard lock(mutex_);
        return summary_;
    }

    /// The node whose path (root path and names down from it) is `path`, if any.
    std::optional<NodeRecord> node(const RawPath& path) const {
        std::vector<NodeRecord> all = nodes();
        std::unordered_map<std::int64_t, const NodeRecord*> byID;
        for (const NodeRecord& n : all)
            byID[n.id] = &n;
        for (const NodeRecord& n : all) {
            std::vector<const NodeRecord*> chain{&n};
            while (chain.back()->parentID && byID.contains(*chain.back()->parentID))
                chain.push_back(byID[*chain.back()->parentID]);
            if (chain.back()->parentID)
                continue;
            RawPath full(chain.back()->name);
            for (auto it = chain.rbegin() + 1; it != chain.rend(); ++it)
                full = full.appending((*it)->name);
            if (full == path)
                return n;
        }
        return std::nullopt;
    }

private:
    void noteCall(Call call) {
        if (finishCount_ > 0)
            ++callsAfterFinish_;
        calls_.push_back(call);
    }
    void pause() {
        if (!dawdle_)
            return;
        thread_local std::minstd_rand random(std::hash<std::thread::id>{}(std::this_thread::get_id()));
        std::this_thread::sleep_for(std::chrono::microseconds(random() % 300));
    }

    const bool finishResult_;
    const bool dawdle_;
    mutable std::mutex mutex_;
    std::vector<NodeRecord> nodes_;
    std::vector<std::size_t> nodeBatchSizes_;
    std::vector<CoverageIssue> issues_;
    std::vector<Call> calls_;
    int finishCount_ = 0;
    int callsAfterFinish_ = 0;
    std::optional<ScanSummary> summary_;
};

} // namespace brevanto::test
