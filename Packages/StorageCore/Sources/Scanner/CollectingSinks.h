#pragma once
// Scan sinks other than the index writer: one that keeps everything in memory, and
// one that throws everything away and only lets the summary come back.

#include "StorageDomain/Interfaces.h"
#include "StorageDomain/ScanModels.h"

#include <mutex>
#include <optional>
#include <vector>

namespace brevanto {

/// Keeps every node, issue and the summary it is given, in arrival order. Safe to call
/// from the scan's threads at the same time.
class CollectingSink final : public ScanSink {
public:
    void accept(const std::vector<NodeRecord>& nodes) override;
    void accept(const std::vector<CoverageIssue>& issues) override;
    /// Keeps the summary, replacing an earlier one; always true.
    bool finish(const ScanSummary& summary) override;

    std::vector<NodeRecord> nodes() const;
    std::vector<CoverageIssue> issues() const;
    std::optional<ScanSummary> summary() const;

private:
    mutable std::mutex mutex_; // guards the three stores
    std::vector<NodeRecord> nodes_;
    std::vector<CoverageIssue> issues_;
    std::optional<ScanSummary> summary_;
};

/// Keeps nothing; `finish` is always true. For scans whose summary is all that counts:
/// a folder measured again, an item measured.
class DiscardingSink final : public ScanSink {
public:
    void accept(const std::vector<NodeRecord>&) override {}
    void accept(const std::vector<CoverageIssue>&) override {}
    bool finish(const ScanSummary&) override { return true; }
};

} // namespace brevanto
