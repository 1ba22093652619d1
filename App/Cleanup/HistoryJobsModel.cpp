/*
 * Serves the cleanup model's receipts as list rows read straight from its vector, so row n is
 * always receipts()[n]; only the pick and the subtitles written so far are held here. A change of
 * the receipts resets the rows and empties the subtitles, while a change of the pick repaints two
 * rows at most. The subtitles are kept by row number, so they must have the length of the receipts
 * whenever data() runs.
 */
#include "Cleanup/HistoryJobsModel.h"

#include "Cleanup/CleanupModel.h"
#include "Cleanup/CleanupViewTexts.h"
#include "Model/ModelTexts.h"

namespace brevanto {

HistoryJobsModel::HistoryJobsModel(CleanupModel& cleanup, QObject* parent)
    : QAbstractListModel(parent)
    , cleanup_(cleanup)
    , picked_(cleanup.selectedReceipt())
    , subtitles_(cleanup.receipts().size()) {
    connect(&cleanup_, &CleanupModelInterface::receiptsChanged, this, &HistoryJobsModel::reload);
    connect(&cleanup_, &CleanupModel::selectedReceiptChanged, this, &HistoryJobsModel::pickChanged);
}

int HistoryJobsModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(cleanup_.receipts().size());
}

const CleanupReceipt* HistoryJobsModel::receipt(int row) const {
    const std::vector<CleanupReceipt>& receipts = cleanup_.receipts();
    return row >= 0 && static_cast<size_t>(row) < receipts.size() ? &receipts[static_cast<size_t>(row)]
                                                                  : nullptr;
}

std::optional<int> HistoryJobsModel::row(const Uuid& id) const {
    const std::vector<CleanupReceipt>& receipts = cleanup_.receipts();
    for (size_t i = 0; i < receipts.size(); ++i)
        if (receipts[i].id == id)
            return static_cast<int>(i);
    return std::nullopt;
}

std::optional<int> HistoryJobsModel::pickedRow() const {
    return picked_ ? row(*picked_) : std::nullopt;
}

QVariant HistoryJobsModel::data(const QModelIndex& index, int role) const {
    const CleanupReceipt* job = index.isValid() ? receipt(index.row()) : nullptr;
    if (!job)
        return {};
    switch (role) {
    case Qt::DisplayRole:
        return qtText(job->plan.title);
    case subtitleRole:
    case Qt::AccessibleDescriptionRole: {
        // Written on the first request and kept for the later ones, for the drawn text and the
        // accessible description alike.
        std::optional<QString>& subtitle = subtitles_[static_cast<size_t>(index.row())];
        if (!subtitle)
            subtitle = CleanupViewTexts::historySubtitle(*job);
        return *subtitle;
    }
    case pickedRole:
        return picked_ && *picked_ == job->id;
    default:
        return {};
    }
}

void HistoryJobsModel::reload() {
    beginResetModel();
    subtitles_.assign(cleanup_.receipts().size(), std::nullopt);
    endResetModel();
}

void HistoryJobsModel::pickChanged() {
    // The old row is looked up before the pick is replaced, as it could not be found afterwards
    // and would keep its mark. Going from row 2 to row 5 repaints both; a pick that is not listed
    // has no row and is passed over.
    const std::optional<int> before = pickedRow();
    picked_ = cleanup_.selectedReceipt();
    const std::optional<int> after = pickedRow();
    for (const std::optional<int>& changed : {before, after})
        if (changed)
            emit dataChanged(index(*changed), index(*changed), {pickedRole});
}

} // namespace brevanto
