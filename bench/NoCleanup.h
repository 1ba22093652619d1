/*
 * Answers the whole cleanup interface with a fixed idle state: requests drop their arguments and
 * return readyFuture() at once, setters keep nothing, and queries report no history, plan or
 * stage. No call changes what a later one returns, so the order of calls does not matter.
 */
#pragma once
// The cleanup model the Applications page's buttons would ask, for the benchmarks that
// draw the page: nothing is reviewed.

#include "Model/AsyncWork.h"
#include "Model/CleanupModelInterface.h"

namespace brevanto::bench {

class NoCleanup final : public CleanupModelInterface {
public:
    void dismiss() override {}
    std::optional<RawPath> fixtureRoot() const override { return std::nullopt; }
    // Stays null even after setHistory(), which discards its argument, so callers must test the
    // pointer before using it.
    QPointer<HistoryModel> history() const override { return {}; }
    void setHistory(QPointer<HistoryModel>) override {}
    QFuture<std::vector<RawPath>> ownRecords() override { return readyFuture(std::vector<RawPath>()); }
    std::optional<QString> historyMessage() const override { return std::nullopt; }
    bool isPlanning() const override { return false; }
    QFuture<void> loadHistory() override { return readyFuture(); }
    const std::vector<CleanupReceipt>& receipts() const override { return receipts_; }
    // The callback is dropped, here and in setOnFinished(), so code waiting for either would wait
    // forever; only the returned futures signal an end.
    void setOnCompleted(std::function<void(const CleanupReceiptSummary&)>) override {}
    void setOnFinished(std::function<void(const CleanupReceiptSummary&)>) override {}
    QFuture<void> restore(Uuid, std::optional<std::vector<int64_t>>) override { return readyFuture(); }
    QFuture<void> review(QString, CleanupRequestList, std::set<RawPath>, QStringList, bool) override {
        return readyFuture();
    }
    QFuture<void> reviewManualSelection(std::vector<RawPath>) override { return readyFuture(); }
    QFuture<void> reviewUninstall(const UninstallPlan&) override { return readyFuture(); }
    QFuture<void> reviewLeftover(const OrphanCandidate&) override { return readyFuture(); }
    QFuture<void> reviewCaches(const InstalledApplication&, const ApplicationFootprint&) override {
        return readyFuture();
    }
    std::optional<Stage> sessionStage() const override { return std::nullopt; }

private:
    // Never filled; it exists because receipts() returns a reference, which would dangle if bound
    // to a temporary.
    std::vector<CleanupReceipt> receipts_;
};

} // namespace brevanto::bench
