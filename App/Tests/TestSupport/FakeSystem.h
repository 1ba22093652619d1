#pragma once
// The system as the application model's blocking seams see it: a volume list, the
// access check, the free space of the index's file system and the object estimate.
// They are called on the pool; each answers what the test set, and any of them can be
// held, as a dead network mount would hold it, until the test lets it go.

#include "Model/AccessProbe.h"
#include "Scanner/ObjectCountEstimate.h"
#include "StorageDomain/Interfaces.h"
#include "StorageDomain/ScanModels.h"
#include "StorageDomain/Volume.h"

#include <condition_variable>
#include <expected>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

namespace brevanto::test {

/// Holds the threads that pass it while it is closed.
class ThreadGate {
public:
    void close() {
        std::lock_guard lock(mutex_);
        open_ = false;
    }
    void open() {
        {
            std::lock_guard lock(mutex_);
            open_ = true;
        }
        changed_.notify_all();
    }
    /// Waits while the gate is closed; counts the threads that arrived.
    void pass() {
        std::unique_lock lock(mutex_);
        ++arrived_;
        changed_.notify_all();
        changed_.wait(lock, [&] { return open_; });
    }
    int arrived() const {
        std::lock_guard lock(mutex_);
        return arrived_;
    }

private:
    mutable std::mutex mutex_;
    std::condition_variable changed_;
    bool open_ = true;
    int arrived_ = 0;
};

class FakeVolumeInventory final : public VolumeInventoryProviding {
public:
    /// Every listing passes it.
    ThreadGate gate;
    /// The listing numbered i (from 0) also passes `perCall[i]`, when there is one.
    std::vector<std::shared_ptr<ThreadGate>> perCall;

    void set(std::expected<std::vector<Volume>, InterfaceError> answer) {
        std::lock_guard lock(mutex_);
        answer_ = std::move(answer);
    }
    /// How many listings were asked for.
    size_t calls() const {
        std::lock_guard lock(mutex_);
        return calls_;
    }
    std::expected<std::vector<Volume>, InterfaceError> mountedVolumes() override {
        std::expected<std::vector<Volume>, InterfaceError> answer;
        std::shared_ptr<ThreadGate> own;
        {
            std::lock_guard lock(mutex_);
            answer = answer_;
            if (calls_ < perCall.size())
                own = perCall[calls_];
            ++calls_;
        }
        gate.pass();
        if (own)
            own->pass();
        return answer;
    }

private:
    mutable std::mutex mutex_; // guards `answer_` and `calls_`
    std::expected<std::vector<Volume>, InterfaceError> answer_ = std::vector<Volume>{};
    size_t calls_ = 0;
};

/// The access check, the free space and the object estimate.
class FakeProbes {
public:
    ThreadGate accessGate;
    ThreadGate estimateGate;

    void setAccess(FullDiskAccessStatus status) {
        std::lock_guard lock(mutex_);
        access_ = status;
    }
    void setAvailableBytes(std::optional<int64_t> bytes) {
        std::lock_guard lock(mutex_);
        available_ = bytes;
        later_.reset();
    }
    /// `first` for the next reading (the preflight's), `later` for every one after it.
    void setAvailableBytes(std::optional<int64_t> first, std::optional<int64_t> later) {
        std::lock_guard lock(mutex_);
        available_ = first;
        later_ = later;
    }
    void setEstimate(std::optional<ObjectCountEstimate> estimate) {
        std::lock_guard lock(mutex_);
        estimate_ = estimate;
    }

    FullDiskAccessStatus access() {
        accessGate.pass();
        std::lock_guard lock(mutex_);
        return access_;
    }
    std::optional<int64_t> availableBytes(const RawPath& location) {
        std::lock_guard lock(mutex_);
        spaceAskedFor_.push_back(location);
        std::optional<int64_t> answer = available_;
        if (later_)
            available_ = *later_;
        return answer;
    }
    std::optional<ObjectCountEstimate> estimate(const std::vector<ScanRoot>& roots) {
        estimateGate.pass();
        std::lock_guard lock(mutex_);
        estimatedRoots_.push_back(roots);
        return estimate_;
    }
    std::vector<std::vector<ScanRoot>> estimatedRoots() const {
        std::lock_guard lock(mutex_);
        return estimatedRoots_;
    }
    std::vector<RawPath> spaceAskedFor() const {
        std::lock_guard lock(mutex_);
        return spaceAskedFor_;
    }

private:
    mutable std::mutex mutex_; // guards everything below
    FullDiskAccessStatus access_ = FullDiskAccessStatus::unknown;
    std::optional<int64_t> available_ = 100'000'000'000;
    std::optional<std::optional<int64_t>> later_;
    std::optional<ObjectCountEstimate> estimate_;
    std::vector<std::vector<ScanRoot>> estimatedRoots_;
    std::vector<RawPath> spaceAskedFor_;
};

} // namespace brevanto::test
