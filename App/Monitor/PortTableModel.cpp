/*
 * Presents a private copy of the monitor's ports to a table view and looks up each owning process
 * by number when a cell is asked for. A change of ports goes through rebuild, which resets the
 * model; changes in processes or stops go through redraw, which only announces that cells are out
 * of date. The view then calls data again, which reads the current process and stop state from the
 * monitor.
 */
#include "Monitor/PortTableModel.h"

#include "Design/Theme.h"
#include "Overview/TableCells.h"

#include <QBrush>

namespace brevanto {

namespace {

QString text(const std::string& bytes) {
    return QString::fromUtf8(bytes.data(), static_cast<qsizetype>(bytes.size()));
}

} // namespace

QString PortTableModel::title(int column) {
    switch (column) {
    case port:
        return QStringLiteral("Port");
    case address:
        return QStringLiteral("Address");
    case program:
        return QStringLiteral("Program");
    default:
        return {};
    }
}

QString PortTableModel::programText(const MonitorModel& monitor, std::int32_t pid) {
    const ProcessRow* row = monitor.process(pid);
    return (row ? MonitorModel::shownName(*row) : QStringLiteral("Unknown")) + QStringLiteral(" (PID ") +
           QString::number(pid) + QLatin1Char(')');
}

PortTableModel::PortTableModel(MonitorModel& monitor, QObject* parent)
    : QAbstractTableModel(parent)
    , monitor_(monitor)
    , rows_(monitor.ports()) {
    connect(&monitor_, &MonitorModel::portsChanged, this, &PortTableModel::rebuild);
    // The program and the stop button follow the processes.
    connect(&monitor_, &MonitorModel::processesChanged, this, [this] { redraw(program, stop); });
    for (auto signal : {&MonitorModel::pendingStopsChanged, &MonitorModel::forceStopOffered})
        connect(&monitor_, signal, this, [this] { redraw(stop, stop); });
}

void PortTableModel::rebuild() {
    // A reset makes a view drop its selection and current cell, so a signal that brings the same
    // ports leaves the table alone.
    if (monitor_.ports() == rows_)
        return;
    beginResetModel();
    // The copy changes only between the begin and end calls, so that the view never works with a
    // row count that has already moved on.
    rows_ = monitor_.ports();
    endResetModel();
}

void PortTableModel::redraw(int first, int last) {
    // Without rows the last row would be -1, which is no valid index, so nothing is emitted. With
    // three rows, redraw(2, 3) covers row 0, column 2 to row 2, column 3.
    if (!rows_.empty())
        emit dataChanged(index(0, first), index(static_cast<int>(rows_.size()) - 1, last));
}

int PortTableModel::rowCount(const QModelIndex& parent) const {
    // A valid parent is a cell, and cells have no children; only the invalid root has rows.
    return parent.isValid() ? 0 : static_cast<int>(rows_.size());
}

int PortTableModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : columnTotal;
}

const ProcessRow* PortTableModel::stopRow(int row) const {
    if (row < 0 || static_cast<size_t>(row) >= rows_.size())
        return nullptr;
    // Null also comes back for a port whose process the monitor does not list, so a caller has to
    // check even when the row number is in range.
    return monitor_.process(rows_[static_cast<size_t>(row)].pid);
}

QVariant PortTableModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || static_cast<size_t>(index.row()) >= rows_.size())
        return {};
    const ListeningPort& entry = rows_[static_cast<size_t>(index.row())];
    int column = index.column();
    switch (role) {
    case Qt::DisplayRole:
        switch (column) {
        case port:
            return QString::number(entry.port);
        case address:
            return text(entry.address);
        case program:
            return programText(monitor_, entry.pid);
        default:
            return {};
        }
    case Qt::FontRole:
        return column == program ? TableCells::textFont() : TableCells::figureFont();
    case Qt::ForegroundRole:
        if (column == address)
            return QBrush(Foreground::secondary());
        return {};
    case Qt::TextAlignmentRole:
        return TableCells::titleAlignment(column == port);
    case StopRows::identifierRole:
        // The identifier is given only where the button's look is an actual stop; a port without a
        // listed process or with another kind of look gets an empty value.
        if (const ProcessRow* row = stopRow(index.row());
            row && column == stop && StopButton::look(monitor_, *row).kind == StopButton::Kind::stop)
            return StopButton::identifier(row->identity.pid);
        return {};
    default:
        return {};
    }
}

QVariant PortTableModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal)
        return {};
    if (role == Qt::DisplayRole)
        return title(section);
    if (role == Qt::TextAlignmentRole)
        return TableCells::titleAlignment(section == port);
    return {};
}

} // namespace brevanto
