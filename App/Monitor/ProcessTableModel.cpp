/*
 * Keeps a snapshot of the monitor's visible processes and serves a table view from it. Signals
 * that may alter the rows go to rebuild, which picks the mildest update that fits: none, a redraw
 * of all cells or a full reset. Signals that concern a single column go straight to redraw. Names
 * and figures come from the snapshot, while data reads the stop state, the icons and the unit
 * style afresh at each call.
 */
#include "Monitor/ProcessTableModel.h"

#include "Design/Theme.h"
#include "Explorer/ExplorerFormatting.h"
#include "Model/AppModel.h"
#include "Overview/TableCells.h"

#include <QBrush>
#include <QPixmap>
#include <algorithm>

namespace brevanto {

namespace {

QString text(const std::string& bytes) {
    return QString::fromUtf8(bytes.data(), static_cast<qsizetype>(bytes.size()));
}

const QString dash = QStringLiteral("\u2013");

/// The same processes in the same order, whatever their figures.
bool sameRows(const std::vector<ProcessRow>& a, const std::vector<ProcessRow>& b) {
    // The projections reduce each row to its identity before the comparison; lists of different
    // length are unequal as well.
    return std::ranges::equal(
        a, b, {}, [](const ProcessRow& row) { return row.identity; },
        [](const ProcessRow& row) { return row.identity; });
}

} // namespace

QString ProcessTableModel::title(int column) {
    switch (column) {
    case name:
        return QStringLiteral("Process Name");
    case pid:
        return QStringLiteral("PID");
    case program:
        return QStringLiteral("Program");
    case cpu:
        return QStringLiteral("CPU");
    case memory:
        return QStringLiteral("Memory");
    default:
        return {};
    }
}

std::optional<MonitorModel::SortKey> ProcessTableModel::sortKey(int column) {
    using Key = MonitorModel::SortKey;
    // column() searches this mapping in reverse, so the two directions cannot drift apart.
    switch (column) {
    case name:
        return Key::name;
    case pid:
        return Key::pid;
    case program:
        return Key::program;
    case cpu:
        return Key::cpu;
    case memory:
        return Key::memory;
    default:
        return std::nullopt;
    }
}

int ProcessTableModel::column(MonitorModel::SortKey key) {
    // For the memory key the loop passes columns 0 to 3 and returns 4. The stop column yields no
    // key and so never matches; the name column is the answer for a key that no column has.
    for (int column = 0; column < columnTotal; ++column)
        if (sortKey(column) == key)
            return column;
    return name;
}

QString ProcessTableModel::cpuText(std::optional<double> share) {
    // The test is for presence, not for value: a measured share of 0 is formatted as a number, and
    // only a missing one becomes a dash. The same holds for memoryText.
    return share ? ExplorerFormatting::percent(*share, 1) : dash;
}

QString ProcessTableModel::memoryText(std::optional<std::int64_t> bytes, ByteUnitStyle style) {
    return bytes ? QString::fromStdString(ByteFormatting::string(*bytes, style)) : dash;
}

QString ProcessTableModel::programText(const ProcessRow& row) {
    if (row.identity.executable)
        return text(row.identity.executable->displayString());
    return row.isOwn ? QStringLiteral("Unknown") : QStringLiteral("Not readable");
}

ProcessTableModel::ProcessTableModel(AppModel& model, MonitorModel& monitor, QObject* parent)
    : QAbstractTableModel(parent)
    , model_(model)
    , monitor_(monitor) {
    for (auto signal : {&MonitorModel::processesChanged, &MonitorModel::showAllUsersChanged,
                        &MonitorModel::sortOrderChanged})
        connect(&monitor_, signal, this, &ProcessTableModel::rebuild);
    // This signal belongs to the interface class, so its pointer has another type and cannot stand
    // in the list above.
    connect(&monitor_, &MonitorModelInterface::searchChanged, this, &ProcessTableModel::rebuild);
    for (auto signal : {&MonitorModel::pendingStopsChanged, &MonitorModel::forceStopOffered})
        connect(&monitor_, signal, this, [this] { redraw(stop, stop); });
    connect(&model_, &AppModel::unitStyleChanged, this, [this] { redraw(memory, memory); });
    // The first fill needs no reset, as no view can be attached while the constructor runs.
    rows_ = monitor_.visibleProcesses();
}

void ProcessTableModel::rebuild() {
    std::vector<ProcessRow> rows = monitor_.visibleProcesses();
    if (rows == rows_)
        return;
    // New figures for the same processes need no reset, which would cost the view its selection
    // with every sample. If processes 10 and 20 are listed again in that order with another CPU
    // share, their cells are redrawn; if they come back as 20 and 10, the model is reset.
    if (sameRows(rows, rows_)) {
        // The rows are replaced before the signal goes out, because a view may call data as soon
        // as it arrives.
        rows_ = std::move(rows);
        redraw(0, columnTotal - 1);
        return;
    }
    beginResetModel();
    rows_ = std::move(rows);
    endResetModel();
}

void ProcessTableModel::redraw(int first, int last) {
    // Both corners of the range must exist, so an empty list announces nothing. With 40 rows,
    // redraw(5, 5) covers the stop column from row 0 to row 39.
    if (!rows_.empty())
        emit dataChanged(index(0, first), index(static_cast<int>(rows_.size()) - 1, last));
}

std::optional<int> ProcessTableModel::rowOf(std::int32_t number) const {
    // The rows are in display order, not by number, hence the linear search. The result holds only
    // until the next rebuild.
    auto found = std::ranges::find(rows_, number, [](const ProcessRow& row) { return row.identity.pid; });
    if (found == rows_.end())
        return std::nullopt;
    return static_cast<int>(found - rows_.begin());
}

int ProcessTableModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(rows_.size());
}

int ProcessTableModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : columnTotal;
}

const ProcessRow* ProcessTableModel::stopRow(int row) const {
    // The pointer leads into rows_, and a rebuild replaces that vector's content, so it is for
    // immediate use and not for keeping.
    return row >= 0 && static_cast<size_t>(row) < rows_.size() ? &rows_[static_cast<size_t>(row)] : nullptr;
}

QVariant ProcessTableModel::data(const QModelIndex& index, int role) const {
    // stopRow doubles as the range check here: an index beyond the current rows gives an empty
    // value instead of a read past the end.
    const ProcessRow* row = index.isValid() ? stopRow(index.row()) : nullptr;
    if (!row)
        return {};
    int column = index.column();
    switch (role) {
    case Qt::DisplayRole:
        switch (column) {
        case name:
            return MonitorModel::shownName(*row);
        case pid:
            return QString::number(row->identity.pid);
        case program:
            return programText(*row);
        case cpu:
            return cpuText(row->cpu);
        case memory:
            // The style is read at each call and not stored with the row, which is why a change of
            // units needs a redraw of this column and no rebuild.
            return memoryText(row->footprintBytes, model_.unitStyle());
        default:
            return {};
        }
    case Qt::ToolTipRole:
        if (column == name)
            return row->identity.executable ? text(row->identity.executable->displayString())
                                            : MonitorModel::shownName(*row);
        return {};
    case Qt::DecorationRole:
        // The icon is looked up by process number at each call. A process that is no known
        // application, or one with a null image, falls through to the empty value and shows no
        // icon.
        if (column == name)
            if (std::optional<RunningApplication> application =
                    monitor_.applications().application(row->identity.pid))
                if (!application->icon.isNull())
                    return QPixmap::fromImage(application->icon);
        return {};
    case Qt::FontRole:
        return column == name || column == program ? TableCells::textFont() : TableCells::figureFont();
    case Qt::ForegroundRole:
        if (column == pid || column == program)
            return QBrush(Foreground::secondary());
        return {};
    case Qt::TextAlignmentRole:
        return column == pid || column == cpu || column == memory ? TableCells::titleAlignment(true)
                                                                  : TableCells::titleAlignment(false);
    case StopRows::identifierRole:
        if (column == stop && StopButton::look(monitor_, *row).kind == StopButton::Kind::stop)
            return StopButton::identifier(row->identity.pid);
        return {};
    case Qt::AccessibleTextRole:
        // The stop cell has no display text, so assistive tools get the button's text here, or the
        // tooltip when the button is locked. For the other columns the empty value lets Qt fall
        // back to the display text.
        if (column == stop) {
            StopButton::Look look = StopButton::look(monitor_, *row);
            return look.kind == StopButton::Kind::locked ? look.tooltip : look.text;
        }
        return {};
    default:
        return {};
    }
}

QVariant ProcessTableModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal)
        return {};
    if (role == Qt::DisplayRole)
        return title(section);
    // These must be the same three columns as in data, or a title would be aligned differently
    // from the figures under it.
    if (role == Qt::TextAlignmentRole)
        return TableCells::titleAlignment(section == pid || section == cpu || section == memory);
    return {};
}

} // namespace brevanto
