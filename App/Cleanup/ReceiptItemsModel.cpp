/*
 * Lays two sections out as one flat run of rows and turns a row number back into a problem or an
 * entry. Everything rests on problemRows(), the number of rows before the "Items" heading. With 2
 * problems and 3 entries it is 3: row 0 is the first heading, 1 and 2 are problems, 3 is the
 * second heading and 4 to 6 are entries, 7 rows in all. Without problems the "Items" heading is
 * row 0.
 */
#include "Cleanup/ReceiptItemsModel.h"

#include "Cleanup/CleanupListView.h"
#include "Cleanup/CleanupViewTexts.h"
#include "Model/ModelTexts.h"

namespace brevanto {

ReceiptItemsModel::ReceiptItemsModel(QObject* parent)
    : QAbstractListModel(parent) {}

void ReceiptItemsModel::setReceipt(const CleanupReceipt* receipt) {
    // This reads the receipt shown until now, which must therefore still be alive while its
    // successor is set. Equal counts matter because they alone decide what each row number means.
    const bool sameRows = receipt && receipt_ && receipt->id == receipt_->id &&
                          receipt->entries.size() == receipt_->entries.size() &&
                          receipt->problems.size() == receipt_->problems.size();
    if (!sameRows) {
        beginResetModel();
        receipt_ = receipt;
        endResetModel();
        return;
    }
    // A restore reloaded the job: its rows stay, their texts and heights change.
    emit layoutAboutToBeChanged();
    // No persistent index has to be moved between the two signals, since every row keeps its
    // number. A reset would lose the view's selection.
    receipt_ = receipt;
    emit layoutChanged();
    if (rowCount() > 0)
        emit dataChanged(index(0), index(rowCount() - 1));
}

std::int64_t ReceiptItemsModel::problemRows() const {
    if (!receipt_ || receipt_->problems.empty())
        return 0;
    return static_cast<std::int64_t>(receipt_->problems.size()) + 1;
}

int ReceiptItemsModel::rowCount(const QModelIndex& parent) const {
    if (parent.isValid() || !receipt_)
        return 0;
    return static_cast<int>(problemRows() + 1 + static_cast<std::int64_t>(receipt_->entries.size()));
}

ReceiptItemsModel::RowKind ReceiptItemsModel::kind(int row) const {
    const std::int64_t problems = problemRows();
    // The row is taken to be in range: one past the end would pass for an entry, so entry() and
    // problem() check the bounds before they index.
    if (row < problems)
        return row == 0 ? RowKind::problemsHeader : RowKind::problem;
    return row == problems ? RowKind::itemsHeader : RowKind::entry;
}

const CleanupReceipt::Entry* ReceiptItemsModel::entry(int row) const {
    if (row < 0 || row >= rowCount() || kind(row) != RowKind::entry)
        return nullptr;
    // Skips the problem rows and the "Items" heading: with problemRows() at 3, row 4 gives entry
    // 0.
    return &receipt_->entries[static_cast<size_t>(row - problemRows() - 1)];
}

QString ReceiptItemsModel::problem(int row) const {
    if (row < 0 || row >= rowCount() || kind(row) != RowKind::problem)
        return {};
    return qtText(receipt_->problems[static_cast<size_t>(row - 1)]);
}

ItemLabel ReceiptItemsModel::label(int row) const {
    const CleanupReceipt::Entry* shown = entry(row);
    if (!shown)
        return ItemLabel(RawPath(), std::nullopt, {});
    const CleanupViewTexts::Status status = CleanupViewTexts::status(*shown);
    std::vector<ItemLabel::Detail> details{{status.text, status.symbol}};
    for (QString& line : CleanupViewTexts::entryDetails(*shown))
        details.push_back({std::move(line)});
    return ItemLabel(shown->item.path(), shown->item.expected.kind, std::move(details));
}

Qt::ItemFlags ReceiptItemsModel::flags(const QModelIndex& index) const {
    if (!index.isValid())
        return Qt::NoItemFlags;
    const RowKind rowKind = kind(index.row());
    if (rowKind == RowKind::entry || rowKind == RowKind::problem)
        return Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    return Qt::ItemIsEnabled;
}

QVariant ReceiptItemsModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= rowCount())
        return {};
    const int row = index.row();
    const RowKind rowKind = kind(row);
    // Answered before the switch, as it holds for headings and texts alike.
    if (role == kindRole)
        return static_cast<int>(rowKind);
    switch (rowKind) {
    case RowKind::problemsHeader:
        return role == Qt::DisplayRole ? QStringLiteral("Problems") : QVariant();
    case RowKind::itemsHeader:
        return role == Qt::DisplayRole ? QStringLiteral("Items") : QVariant();
    case RowKind::problem:
        return role == Qt::DisplayRole ? problem(row) : QVariant();
    case RowKind::entry:
        break;
    }
    // Only entry rows get here. The label is built anew for each request, so it follows the
    // receipt without a cache to empty.
    return CleanupListView::isLabelRole(role) ? CleanupListView::labelData(label(row), role) : QVariant();
}

} // namespace brevanto
