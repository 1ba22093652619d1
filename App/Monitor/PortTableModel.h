#pragma once
// The rows of the listening-port list: the monitor model's ports in its order (by port,
// then process), not sortable. Columns: port, address, the program as "<name> (PID <n>)"
// ("Unknown" when no listed process has the number) and the stop button of that process.

#include "Monitor/MonitorModel.h"
#include "Monitor/StopButton.h"

#include <QAbstractTableModel>
#include <vector>

namespace brevanto {

class PortTableModel final : public QAbstractTableModel, public StopRows {
    Q_OBJECT

public:
    enum Column { port, address, program, stop };
    static constexpr int columnTotal = stop + 1;

    static QString title(int column);
    /// "node (PID 812)", or "Unknown (PID 812)" without such a process.
    static QString programText(const MonitorModel& monitor, std::int32_t pid);

    explicit PortTableModel(MonitorModel& monitor, QObject* parent = nullptr);

    const std::vector<ListeningPort>& rows() const { return rows_; }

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

    MonitorModel& monitor_;
    std::vector<ListeningPort> rows_;
};

} // namespace brevanto
