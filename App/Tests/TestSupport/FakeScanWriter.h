#pragma once
// Scan writers for tests: one that keeps nothing and answers what the test set, and one
// that passes everything on to a real writer; either can hold the scan's threads at its
// first node batch, as a database that falls behind would, until the test lets it go.

#include "Model/StorageIndexAdapter.h"
#include "TestSupport/FakeSystem.h"

#include <atomic>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

namespace brevanto::test {

class FakeScanWriter : public ScanWriter {
public:
    /// Closed by a test to hold the first node batch.
    ThreadGate firstBatch;
    std::atomic<int64_t> nodes{0};
    std::atomic<int64_t> issues{0};
    std::atomic<bool> finishAnswer{true};

    void setWriteFailure(std::optional<std::string> text) {
        std::lock_guard lock(mutex_);
        failure_ = std::move(text);
    }
    std::optional<ScanSummary> finished() const {
        std::lock_guard lock(mutex_);
        return finished_;
    }

    void accept(const std::vector<NodeRecord>& batch) override {
        if (!passedFirst_.exchange(true))
            firstBatch.pass();
        nodes += static_cast<int64_t>(batch.size());
    }
    void accept(const std::vector<CoverageIssue>& batch) override {
        issues += static_cast<int64_t>(batch.size());
    }
    bool finish(const ScanSummary& summary) override {
        std::lock_guard lock(mutex_);
        finished_ = summary;
        return finishAnswer;
    }
    std::optional<std::string> writeFailure() override {
        std::lock_guard lock(mutex_);
        return failure_;
    }

private:
    mutable std::mutex mutex_; // guards `failure_` and `finished_`
    std::optional<std::string> failure_;
    std::optional<ScanSummary> finished_;
    std::atomic<bool> passedFirst_{false};
};

/// The real index, whose writers can hold their first batch.
class HoldingIndex final : public StorageIndexAdapter {
public:
    using StorageIndexAdapter::StorageIndexAdapter;

    /// Closed by a test to hold the next writer's first node batch.
    std::shared_ptr<ThreadGate> firstBatch = std::make_shared<ThreadGate>();

    Result<std::shared_ptr<ScanWriter>>
    makeWriter(int64_t scanID, IndexSpacePolicy space,
               std::function<void(const std::string&)> onFailure) override {
        auto real = StorageIndexAdapter::makeWriter(scanID, std::move(space), std::move(onFailure));
        if (!real)
            return real;
        return std::make_shared<Holding>(std::move(*real), firstBatch);
    }

private:
    class Holding final : public ScanWriter {
    public:
        Holding(std::shared_ptr<ScanWriter> real, std::shared_ptr<ThreadGate> gate)
            : real_(std::move(real))
            , gate_(std::move(gate)) {}
        void accept(const std::vector<NodeRecord>& batch) override {
            if (!passedFirst_.exchange(true))
                gate_->pass();
            real_->accept(batch);
        }
        void accept(const std::vector<CoverageIssue>& batch) override { real_->accept(batch); }
        void acceptUnfinishedFolders(const std::vector<NodeRecord>& folders) override {
            real_->acceptUnfinishedFolders(folders);
        }
        bool finish(const ScanSummary& summary) override { return real_->finish(summary); }
        std::optional<std::string> writeFailure() override { return real_->writeFailure(); }

    private:
        std::shared_ptr<ScanWriter> real_;
        std::shared_ptr<ThreadGate> gate_;
        std::atomic<bool> passedFirst_{false};
    };
};

} // namespace brevanto::test
