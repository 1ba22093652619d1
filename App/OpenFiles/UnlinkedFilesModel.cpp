/*
 * Serves a flat list of deleted files to the view, turning each into its texts on request, so a
 * new unit style needs no change to the stored files.
 */
#include "OpenFiles/UnlinkedFilesModel.h"

#include "OpenFiles/UnlinkedFilesTexts.h"

namespace brevanto {

UnlinkedFilesModel::UnlinkedFilesModel(QObject* parent)
    : QAbstractListModel(parent) {}

void UnlinkedFilesModel::setFiles(std::vector<UnlinkedFile> files) {
    // A reset, not row changes: the view drops its selection and current row with each new report.
    beginResetModel();
    files_ = std::move(files);
    endResetModel();
}

void UnlinkedFilesModel::setUnitStyle(ByteUnitStyle style) {
    if (style == style_)
        return;
    style_ = style;
    // An empty list has no first or last row to name in the signal. Only the size text depends on
    // the unit style.
    if (!files_.empty())
        emit dataChanged(index(0), index(rowCount() - 1), {SizeRole});
}

int UnlinkedFilesModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(files_.size());
}

QVariant UnlinkedFilesModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= rowCount())
        return {};
    const UnlinkedFile& file = files_[static_cast<size_t>(index.row())];
    switch (role) {
    case Qt::DisplayRole:
    case TitleRole:
        return UnlinkedFilesTexts::rowTitle(file);
    case DetailRole:
        return UnlinkedFilesTexts::rowDetail(file);
    case SizeRole:
        return UnlinkedFilesTexts::rowSize(file, style_);
    case NameRole:
        // An invalid value, not an empty string, tells the row to leave out its path line and the
        // sheet that there is nothing to copy.
        return file.name ? QVariant(QString::fromStdString(*file.name)) : QVariant();
    case Qt::ToolTipRole:
        return file.name ? QVariant(QString::fromStdString(*file.name)) : QVariant();
    default:
        return {};
    }
}

} // namespace brevanto
