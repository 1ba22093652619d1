#pragma once
// The rows of the Drives page: the listed volumes in the inventory's order, with the
// texts and figures of the seven columns and the key each sortable column sorts by. It
// follows the application model: a new volume list rebuilds the rows, a new set of
// latest scans or another unit style only redraws the cells they change.

#include "Drives/DriveRows.h"
#include "Model/AppModel.h"

#include <QAbstractTableModel>
#include <vector>

namespace brevanto {

class DrivesTableModel final : public QAbstractTableModel {
    Q_OBJECT

public:
    enum Column { name, kind, format, capacity, free, state, lastScan };
    static constexpr int columns = 7;

    enum Role {
        /// What the column sorts by: text, or a byte count; nothing for a column that
        /// does not sort.
        sortRole = Qt::UserRole + 1,
        /// The volume's symbol name.
        symbolRole,
        /// The mount path's display text.
        mountPathRole,
        /// The Free column's bar: bytes used (what the file system counts in use, never
        /// below 0), the total, and the blocks reserved for the system.
        usedRole,
        totalRole,
        /// The volume's `id`.
        idRole,
        reservedRole,
    };

    /// Whether clicking the column's title sorts by it.
    static bool sorts(int column);
    /// "Used 29.7 GB · Reserved for the system 168 GB · Free 73.1 GB", the reserve only
    /// where the file system keeps one: the tooltip of the Capacity and Free cells. For
    /// figures that could not be read, why they are unknown.
    static QString capacityText(const VolumeCapacity& capacity, ByteUnitStyle style);

    /// Dates in the user's locale unless `dateText` is given.
    explicit DrivesTableModel(const AppModel& model, DriveRows::DateText dateText = {},
                              QObject* parent = nullptr);

    void setShowSystemVolumes(bool show);
    bool showSystemVolumes() const { return showSystemVolumes_; }

    /// The listed volumes, in model order.
    const std::vector<Volume>& volumes() const { return rows_; }
    /// The listed volume with `id`; null when none is.
    const Volume* volume(const std::string& id) const;

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

signals:
    /// The listed volumes were replaced.
    void rowsRebuilt();

private:
    void rebuild();
    void redraw(std::initializer_list<Column> columns);

    const AppModel& model_;
    DriveRows::DateText dateText_;
    bool showSystemVolumes_ = false;
    std::vector<Volume> rows_;
};

} // namespace brevanto
