#pragma once
// The GUI-thread front of the history store, reached as the application model's
// `history`: it opens the store once during start-up, keeps the snapshot headers, the
// free-space samples of one volume and the comparison of two chosen snapshots ready for
// the Activity page, records free-space samples and recovery measurements, and erases
// the whole history on request. The cleanup and tracking models refer to it weakly.
//
// Its reads never surface a failure: a list that cannot be read is empty. Only opening
// and clearing say what went wrong, in `problem`, which no later success clears.

#include "Model/Clock.h"
#include "Model/HistoryStoreInterface.h"
#include "Model/Task.h"
#include "StorageDomain/HistoryModels.h"
#include "StorageDomain/RecoveryModels.h"
#include "StorageDomain/Volume.h"

#include <QFuture>
#include <QObject>
#include <QString>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

namespace brevanto {

class HistoryModel : public QObject {
    Q_OBJECT

public:
    /// The newest snapshot headers read at a reload.
    static constexpr int64_t snapshotLimit = 1000;
    /// A compared path must have changed by at least this many bytes.
    static constexpr int64_t comparisonMinimumChange = 1'000'000;
    static constexpr int64_t comparisonRowLimit = 200;

    HistoryModel(std::shared_ptr<HistoryStoreOpener> opener, std::shared_ptr<Clock> clock,
                 QObject* parent = nullptr);

    /// The open store; absent until `open` succeeds, and for good when it failed.
    const std::shared_ptr<HistoryStoreInterface>& store() const { return store_; }
    const std::optional<QString>& problem() const { return problem_; }
    void setProblem(std::optional<QString> problem);
    /// Headers without entries, newest first.
    const std::vector<StorageSnapshot>& snapshots() const { return snapshots_; }
    /// The samples of the volume `sampleVolumeID` names, oldest first.
    const std::vector<SpaceSample>& samples() const { return samples_; }
    const std::optional<SnapshotComparison>& comparison() const { return comparison_; }
    /// The volume last sampled through `recordSample`.
    const std::optional<std::string>& sampleVolumeID() const { return sampleVolumeID_; }
    std::optional<int64_t> compareOlder() const { return compareOlder_; }
    /// Stores the choice and, on every call, loads the comparison again.
    void setCompareOlder(std::optional<int64_t> id);
    std::optional<int64_t> compareNewer() const { return compareNewer_; }
    /// Stores the choice and, on every call, loads the comparison again.
    void setCompareNewer(std::optional<int64_t> id);
    const Retention& retention() const { return retention_; }

    /// Opens the store ("history.sqlite" beside the index file a launch key named, else
    /// at its default place), prunes it, publishes it and reloads.
    QFuture<void> open(std::optional<RawPath> indexURL);
    /// Reads the snapshot headers and the samples again, picks the default pair to
    /// compare unless the newer choice is still listed, and loads the comparison.
    QFuture<void> reload();
    /// Records one free-space sample of the volume; reloads when it was stored, or while
    /// no sample is shown.
    QFuture<void> recordSample(Volume volume);
    /// Stores a recovery measurement with the current time; failures are dropped.
    QFuture<void> record(RecoveryMeasurement measurement);
    /// Stores a changed recovery measurement in place of the one with its id.
    QFuture<void> update(RecoveryMeasurement measurement);
    /// Erases the whole history, resets both choices and reloads.
    QFuture<void> clear();
    /// The listed snapshots of the same scope as the one with `id`, itself included.
    std::vector<StorageSnapshot> comparable(std::optional<int64_t> id) const;

signals:
    void storeChanged();
    void problemChanged();
    void snapshotsChanged();
    void samplesChanged();
    void comparisonChanged();
    void sampleVolumeIDChanged();
    void compareOlderChanged();
    void compareNewerChanged();

private:
    Task<void> openStore(std::optional<RawPath> indexURL);
    Task<void> reloadLists();
    Task<void> loadComparison();
    Task<void> recordSampleOf(Volume volume);
    Task<void> storeMeasurement(RecoveryMeasurement measurement);
    Task<void> clearStore();

    std::shared_ptr<HistoryStoreOpener> opener_;
    std::shared_ptr<Clock> clock_;

    std::shared_ptr<HistoryStoreInterface> store_;
    std::optional<QString> problem_;
    std::vector<StorageSnapshot> snapshots_;
    std::vector<SpaceSample> samples_;
    std::optional<SnapshotComparison> comparison_;
    std::optional<std::string> sampleVolumeID_;
    std::optional<int64_t> compareOlder_;
    std::optional<int64_t> compareNewer_;
    const Retention retention_ = Retention::extended;

    // The store may answer overlapping calls in any order: only the newest reload and
    // the newest comparison load publish what they read.
    uint64_t reloadGeneration_ = 0;
    uint64_t comparisonGeneration_ = 0;
};

} // namespace brevanto
