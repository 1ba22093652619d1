#pragma once
// The figures of the Overview page, reached as the application model's `overview`: the
// usage bar of the scan on screen, the places that scan could not measure, and the
// unexplained range of the scan measured before it in the same scope and on the same
// volume. A refresh gathers the inputs of the bar (the disk layout and the open deleted
// files off the GUI thread, the candidates, clone duplicates and gaps from the index)
// and publishes them together; a newer refresh, or `clear`, makes it publish nothing.
// Nothing here reaches the user as an error: a failed query counts as an empty answer.

#include "Model/AsyncWork.h"
#include "Model/Clock.h"
#include "Model/OverviewSources.h"
#include "Model/StorageIndexInterface.h"
#include "Model/Task.h"
#include "StorageAccounting/OverviewUsage.h"
#include "StorageDomain/Int64Range.h"

#include <QFuture>
#include <QObject>
#include <memory>
#include <optional>
#include <vector>

namespace brevanto {

class OverviewModel : public QObject {
    Q_OBJECT

public:
    /// The largest children of each root that the bar may show.
    static constexpr int64_t candidatesPerRoot = 12;
    /// The coverage issues read for the gaps.
    static constexpr int64_t issueLimit = 10'000;

    OverviewModel(AsyncWork& work, std::shared_ptr<Clock> clock, OverviewSources sources,
                  QObject* parent = nullptr);

    const std::optional<OverviewUsage>& usage() const { return usage_; }
    /// The scan the usage measured, whose node identifiers its segments name; absent
    /// without a usage.
    std::optional<int64_t> usageScanID() const;
    bool investigationExpanded() const { return investigationExpanded_; }
    /// Written by the Overview page.
    void setInvestigationExpanded(bool expanded);
    /// The measured scan's gap issues, in the order it recorded them.
    const std::vector<CoverageIssue>& gaps() const { return gaps_; }
    /// The unexplained range of the previous measurement of the same scope and volume.
    const std::optional<Int64Range>& previousGap() const { return previousGap_; }
    bool isLoading() const { return isLoading_; }
    /// The running refresh; finished when it published or was superseded.
    QFuture<void> task() const { return task_; }

    /// Returns at once; the figures arrive through the fields. `volume` is the selected
    /// volume target, `layout` the one the Space page read last (read again when absent
    /// or when `readLayout`), `fullDiskAccessGranted` absent when unknown.
    void refresh(std::optional<Volume> volume, std::optional<ScanSession> session,
                 std::vector<Volume> volumes, std::shared_ptr<StorageIndexInterface> index,
                 std::optional<StorageLayout> layout, bool readLayout,
                 std::optional<bool> fullDiskAccessGranted, bool includeUnlinked);
    /// Stops a running refresh and shows nothing.
    void clear();

signals:
    void usageChanged();
    void investigationExpandedChanged();
    void gapsChanged();
    void previousGapChanged();
    void isLoadingChanged();

private:
    struct Request {
        std::optional<Volume> volume;
        ScanSession session;
        std::vector<Volume> volumes;
        std::shared_ptr<StorageIndexInterface> index;
        std::optional<StorageLayout> layout;
        bool readLayout = false;
        std::optional<bool> fullDiskAccessGranted;
        bool includeUnlinked = true;
    };

    Task<void> gather(Request request, std::shared_ptr<ScanCancellation> cancelled);
    void setUsage(std::optional<OverviewUsage> usage);
    void setGaps(std::vector<CoverageIssue> gaps);
    void setPreviousGap(std::optional<Int64Range> gap);
    void setIsLoading(bool loading);

    AsyncWork& work_;
    std::shared_ptr<Clock> clock_;
    OverviewSources sources_;

    std::optional<OverviewUsage> usage_;
    bool investigationExpanded_ = false;
    std::vector<CoverageIssue> gaps_;
    std::optional<Int64Range> previousGap_;
    std::optional<ScanSession> measuredSession_;
    bool isLoading_ = false;
    QFuture<void> task_;
    std::shared_ptr<ScanCancellation> taskCancellation_;
};

} // namespace brevanto
