#pragma once
// The rows of the process list: the monitor model's visible processes, in its order,
// rebuilt when the sample, the search, the Show choice or the sort order changes, and
// redrawn when pending stops, the force offer or the unit style change. Columns: name
// (with the running application's icon where one is known, the program path as its
// tooltip), PID, program, CPU, memory and the stop button.

#include "Monitor/MonitorModel.h"
#include "Monitor/StopButton.h"
#include "StorageDomain/ByteFormatting.h"

#include <QAbstractTableModel>
#include <optional>
#include <vector>

namespace brevanto {

class AppModel;

class ProcessTableModel final : public QAbstractTableModel, public StopRows {
    Q_OBJECT

public:
    enum Column { name, pid, program, cpu, memory, stop };
    static constexpr int columnTotal = stop + 1;

    /// The column's title; the stop column has none.
    static QString title(int column);
    /// The key a click on the column's title sorts by; none for the stop column.
    static std::optional<MonitorModel::SortKey> sortKey(int column);
    static int column(MonitorModel::SortKey key);
    /// A processor share with one fraction digit in the user's locale, "4.6%"; "–" when
    /// absent.
    static QString cpuText(std::optional<double> cpu);
    /// The footprint in `style`, "–" when absent.
    static QString memoryText(std::optional<std::int64_t> bytes, ByteUnitStyle style);
    /// The program path; without one "Unknown" for the user's own process, "Not readable"
    /// for another's.
    static QString programText(const ProcessRow& row);

    ProcessTableModel(AppModel& model, MonitorModel& monitor, QObject* parent = nullptr);

    const std::vector<ProcessRow>& rows() const { return rows_; }
    /// The table row of process `pid`; absent when it is not listed.
    std::optional<int> rowOf(std::int32_t pid) const;

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

    const ProcessRow* stopRow(int row) const override;
    const MonitorModel& monitor() const override { return monitor_; }
    MonitorModel& monitor() override { return monitor_; }

private:
    void rebuild();
    void redraw(int first, int last);

    AppModel& model_;
    MonitorModel& monitor_;
    std::vector<ProcessRow> rows_;
};

} // namespace brevanto
