/*
 * Appends each batch to vectors in memory under one mutex and hands out copies, so a reader gets a
 * snapshot that later batches leave unchanged.
 */
#include "Scanner/CollectingSinks.h"

namespace brevanto {

void CollectingSink::accept(const std::vector<NodeRecord>& nodes) {
    std::lock_guard lock(mutex_);
    nodes_.insert(nodes_.end(), nodes.begin(), nodes.end());
}

void CollectingSink::accept(const std::vector<CoverageIssue>& issues) {
    std::lock_guard lock(mutex_);
    issues_.insert(issues_.end(), issues.begin(), issues.end());
}

bool CollectingSink::finish(const ScanSummary& summary) {
    std::lock_guard lock(mutex_);
    summary_ = summary;
    return true;
}

std::vector<NodeRecord> CollectingSink::nodes() const {
    std::lock_guard lock(mutex_);
    // The copy is made before the lock is released, so a concurrent accept cannot reallocate the
    // vector midway.
    return nodes_;
}

std::vector<CoverageIssue> CollectingSink::issues() const {
    std::lock_guard lock(mutex_);
    return issues_;
}

std::optional<ScanSummary> CollectingSink::summary() const {
    std::lock_guard lock(mutex_);
    return summary_;
}

} // namespace brevanto
