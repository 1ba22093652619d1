#pragma once
// The jobs of Cleanup History as rows, in the order the cleanup model holds them (the
// latest started first): each the plan's title and its one-line summary, and whether it
// is the job picked. It follows the model's jobs and its pick; the summaries, whose dates
// take a while to write, are written for the rows that are drawn and kept until the jobs
// next change.

#include "StorageDomain/CleanupRecords.h"
#include "StorageDomain/Uuid.h"

#include <QAbstractListModel>
#include <QString>
#include <optional>
#include <vector>

namespace brevanto {

class CleanupModel;

class HistoryJobsModel final : public QAbstractListModel {
    Q_OBJECT

public:
    static constexpr int subtitleRole = Qt::UserRole + 1;
    /// True for the picked job's row.
    static constexpr int pickedRole = Qt::UserRole + 2;

    explicit HistoryJobsModel(CleanupModel& cleanup, QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;

    /// The job of a row; null past the rows.
    const CleanupReceipt* receipt(int row) const;
    /// The row of the job `id`, when it is listed.
    std::optional<int> row(const Uuid& id) const;
    /// The row of the picked job, when it is listed.
    std::optional<int> pickedRow() const;

private:
    void reload();
    void pickChanged();

    CleanupModel& cleanup_;
    std::optional<Uuid> picked_;
    mutable std::vector<std::optional<QString>> subtitles_;
};

} // namespace brevanto
