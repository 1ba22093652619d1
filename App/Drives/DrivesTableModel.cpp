/*
 * Serves the listed volumes to the view from a copy held in rows_, while unit style, latest scans
 * and the full volume list are read from the application model at each call of data. A changed
 * volume list therefore resets the whole model and then emits rowsRebuilt, whereas a changed scan
 * or unit only needs dataChanged for the columns concerned. data picks by role first and by column
 * second, and several roles call it again for the display text.
 */
#include "Drives/DrivesTableModel.h"

#include "Design/VolumeLabels.h"
#include "Overview/TableCells.h"
#include "StorageAccounting/SpaceReconciliation.h"
#include "StorageDomain/ByteFormatting.h"

#include <algorithm>
#include <array>

namespace brevanto {

namespace {

QString bytesText(std::int64_t bytes, ByteUnitStyle style) {
    return QString::fromStdString(ByteFormatting::string(bytes, style));
}

QString fromUtf8(const std::string& text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

} // namespace

QString DrivesTableModel::capacityText(const VolumeCapacity& capacity, ByteUnitStyle style) {
    // Tested first, so no figures are formatted for a capacity that could not be read.
    if (!capacity.isKnown)
        return VolumeLabels::unknownCapacityNote;
    QString text = QStringLiteral("Used ") + bytesText(capacity.usedBytes(), style);
    if (std::int64_t reserved = capacity.reservedBytes(); reserved > 0)
        text += QStringLiteral(" \u00B7 ") + fromUtf8(std::string(SpaceReconciliation::reservedTitle)) +
                QLatin1Char(' ') + bytesText(reserved, style);
    return text + QStringLiteral(" \u00B7 Free ") + bytesText(capacity.freeBytes, style);
}

// Must agree with sortRole in data, which gives these two columns no key.
bool DrivesTableModel::sorts(int column) {
    return column != Column::state && column != Column::lastScan;
}

// The model is held by reference and must outlive this object. An empty `dateText` is replaced
// here, so dateText_ can be called without a test.
DrivesTableModel::DrivesTableModel(const AppModel& model, DriveRows::DateText dateText, QObject* parent)
    : QAbstractTableModel(parent)
    , model_(model)
    , dateText_(dateText ? std::move(dateText)
                         : DriveRows::DateText([](Date date) { return DriveRows::startDate(date); })) {
    // Either list decides the rows (and a sealed system's state reads the whole one).
    connect(&model_, &AppModel::volumesChanged, this, &DrivesTableModel::rebuild);
    connect(&model_, &AppModel::allVolumesChanged, this, &DrivesTableModel::rebuild);
    connect(&model_, &AppModel::latestScanByVolumeChanged, this, [this] { redraw({Column::lastScan}); });
    connect(&model_, &AppModel::unitStyleChanged, this, [this] { redraw({Column::capacity, Column::free}); });
    // Filled without a reset or rowsRebuilt, as nothing can be connected yet; whoever creates the
    // model has to handle the first rows itself.
    rows_ = DriveRows::visible(model_.volumes(), model_.allVolumes(), showSystemVolumes_);
}

void DrivesTableModel::setShowSystemVolumes(bool show) {
    // An unchanged value must not reset the model, since a reset makes attached views drop their
    // selection.
    if (show == showSystemVolumes_)
        return;
    showSystemVolumes_ = show;
    rebuild();
}

// rows_ may change only between the begin and end calls. The signal comes after the end, when
// views and proxies already see the new rows. Pointers and references into the old rows are
// invalid from here on.
void DrivesTableModel::rebuild() {
    beginResetModel();
    rows_ = DriveRows::visible(model_.volumes(), model_.allVolumes(), showSystemVolumes_);
    endResetModel();
    emit rowsRebuilt();
}

void DrivesTableModel::redraw(std::initializer_list<Column> changed) {
    // Without rows the last row would be -1 and its index invalid; with five rows the range runs
    // from row 0 to row 4.
    if (rows_.empty())
        return;
    for (Column column : changed)
        emit dataChanged(index(0, column), index(rowCount() - 1, column));
}

// The pointer leads into rows_ and holds only until the next rebuild; keep the id or a copy for
// longer.
const Volume* DrivesTableModel::volume(const std::string& id) const {
    auto found = std::find_if(rows_.begin(), rows_.end(), [&](const Volume& row) { return row.id == id; });
    return found == rows_.end() ? nullptr : &*found;
}

// A valid parent is a cell, and cells of a flat table have no children.
int DrivesTableModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(rows_.size());
}

int DrivesTableModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : columns;
}

QVariant DrivesTableModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= rowCount())
        return {};
    const Volume& volume = rows_[static_cast<size_t>(index.row())];
    ByteUnitStyle style = model_.unitStyle();
    switch (role) {
    case Qt::DisplayRole:
        switch (index.column()) {
        case Column::name:
            return fromUtf8(volume.name);
        case Column::kind:
            return VolumeLabels::kindDescription(volume);
        case Column::format:
            return DriveRows::format(volume);
        case Column::capacity:
            return volume.capacity.isKnown ? bytesText(volume.capacity.totalBytes, style)
                                           : VolumeLabels::unknownFigure;
        case Column::free:
            return volume.capacity.isKnown ? bytesText(volume.capacity.freeBytes, style)
                                           : VolumeLabels::unknownFigure;
        case Column::state:
            // Takes the full list, because the data volume paired with a sealed system need not be
            // among the rows.
            return DriveRows::state(volume, model_.allVolumes());
        case Column::lastScan:
            // Takes the scannable volumes rather than rows_: with system volumes shown, a row
            // outside that list gets a dash instead of "Never".
            return DriveRows::lastScan(volume, model_.latestScanByVolume(), model_.volumes(), dateText_);
        default:
            return {};
        }
    case Qt::ToolTipRole:
        // The whole text of the cells that may be cut short.
        switch (index.column()) {
        case Column::name:
            return fromUtf8(volume.mountPath.displayString());
        case Column::format:
        case Column::state:
        case Column::lastScan:
            return data(index, Qt::DisplayRole);
        case Column::capacity:
        case Column::free:
            return capacityText(volume.capacity, style);
        default:
            return {};
        }
    case Qt::AccessibleTextRole:
        // Adds the mount path, which the delegate draws in this cell but the display text leaves
        // out.
        if (index.column() == Column::name)
            return fromUtf8(volume.name) + QStringLiteral(", ") + fromUtf8(volume.mountPath.displayString());
        // Spells out the figures that the bar shows only as a drawing.
        if (index.column() == Column::free)
            return capacityText(volume.capacity, style);
        return data(index, Qt::DisplayRole);
    case Role::sortRole:
        switch (index.column()) {
        case Column::name:
        case Column::kind:
            return data(index, Qt::DisplayRole);
        case Column::format:
            // The bare type without the case-sensitive suffix, so volumes that differ only in that
            // compare as equal.
            return fromUtf8(volume.filesystemType);
        // An unknown figure sorts below every known one, 0 included.
        case Column::capacity:
            // The cast gives the variant an integer type, which the sort model tells apart from a
            // text key and compares as a number.
            return static_cast<qlonglong>(volume.capacity.isKnown ? volume.capacity.totalBytes : -1);
        case Column::free:
            return static_cast<qlonglong>(volume.capacity.isKnown ? volume.capacity.freeBytes : -1);
        default:
            return {};
        }
    case Role::symbolRole: {
        // A string_view need not end in a NUL, so its length is passed explicitly.
        std::string_view symbol = VolumeLabels::symbolName(volume);
        return QString::fromLatin1(symbol.data(), static_cast<qsizetype>(symbol.size()));
    }
    case Role::mountPathRole:
        return fromUtf8(volume.mountPath.displayString());
    // The three bar figures are handed out without a look at isKnown; the delegate draws a bar
    // only for a total above 0.
    case Role::usedRole:
        return static_cast<qlonglong>(volume.capacity.usedBytes());
    case Role::reservedRole:
        return static_cast<qlonglong>(volume.capacity.reservedBytes());
    case Role::totalRole:
        return static_cast<qlonglong>(volume.capacity.totalBytes);
    // The page turns this text back into a std::string to find the selected volume again after a
    // rebuild or a new sort order.
    case Role::idRole:
        return fromUtf8(volume.id);
    default:
        return {};
    }
}

QVariant DrivesTableModel::headerData(int section, Qt::Orientation orientation, int role) const {
    // The range check also guards the array access at the end.
    if (orientation != Qt::Horizontal || section < 0 || section >= columns)
        return {};
    // True for the two columns whose figures the delegate aligns right, so that title and figures
    // line up.
    if (role == Qt::TextAlignmentRole)
        return TableCells::titleAlignment(section == Column::capacity || section == Column::free);
    if (role != Qt::DisplayRole)
        return {};
    // Indexed by section, so the titles must stay in the order of the Column values. Built once,
    // at the first request for a title.
    static const std::array<QString, columns> titles{QStringLiteral("Name"),     QStringLiteral("Kind"),
                                                     QStringLiteral("Format"),   QStringLiteral("Capacity"),
                                                     QStringLiteral("Free"),     QStringLiteral("State"),
                                                     QStringLiteral("Last Scan")};
    return titles[static_cast<size_t>(section)];
}

} // namespace brevanto
