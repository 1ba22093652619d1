#pragma once
// The Monitor page's section of listening ports: "Listening ports", then a table of the
// TCP ports the user's own programs accept connections on (at least 200 high) or, without
// any, "Measuring…" until the first process sample and "None of your programs is
// listening for connections." after it, and a caption.

#include "Monitor/MonitorModel.h"

#include <QWidget>

class QTableView;

namespace brevanto {

class PortTableModel;
class WrappedText;

class PortList final : public QWidget {
    Q_OBJECT

public:
    static constexpr int tableMinimumHeight = 200;

    /// What stands in place of an empty table.
    static QString emptyText(const MonitorModel& monitor);

    explicit PortList(MonitorModel& monitor, QWidget* parent = nullptr);

    QTableView* table() const { return table_; }
    PortTableModel* rows() const { return rows_; }
    WrappedText* empty() const { return empty_; }

private:
    void refresh();

    MonitorModel& monitor_;
    QTableView* table_;
    PortTableModel* rows_;
    WrappedText* empty_;
};

} // namespace brevanto
