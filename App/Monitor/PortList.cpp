/*
 * Builds the ports section as a column and keeps either the table or a replacement text on screen.
 * The rows reach the table through PortTableModel, which listens to the monitor by itself; refresh
 * only decides which of the two is visible and what the text says. Widget and table model hold the
 * same MonitorModel by reference, so it has to outlive both.
 */
#include "Monitor/PortList.h"

#include "Design/Typography.h"
#include "Design/WrappedText.h"
#include "Monitor/MonitorTable.h"
#include "Monitor/PortTableModel.h"

#include <QTableView>
#include <QVBoxLayout>

namespace brevanto {

QString PortList::emptyText(const MonitorModel& monitor) {
    // Until the first process sample is in, the list of ports is not known to be empty.
    if (!monitor.isSampling() || !monitor.hasSampledProcesses())
        return QStringLiteral("Measuring\u2026");
    return QStringLiteral("None of your programs is listening for connections.");
}

PortList::PortList(MonitorModel& monitor, QWidget* parent)
    : QWidget(parent)
    , monitor_(monitor)
    , table_(new QTableView)
    , rows_(new PortTableModel(monitor, this))
    , empty_(new WrappedText({}, Typography::font(TextStyle::body), TextColor::secondary())) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    column->addWidget(
        new WrappedText(QStringLiteral("Listening ports"), Typography::font(TextStyle::headline)));

    table_->setModel(rows_);
    table_->setMinimumHeight(tableMinimumHeight);
    MonitorTable::setUp(*table_, {{70, 70, 70}, {140, 140, 140}, {160, 300, 0}, {90, 90, 90}},
                        PortTableModel::program, PortTableModel::stop, std::nullopt);
    column->addWidget(table_);
    column->addWidget(empty_);
    column->addWidget(new WrappedText(
        QStringLiteral("TCP ports your own programs accept connections on, such as development servers."),
        Typography::font(TextStyle::caption), TextColor::secondary()));

    // The processes signal matters even when no port changed: the first process sample turns the
    // measuring text into the final one while the list stays empty.
    for (auto signal :
         {&MonitorModel::portsChanged, &MonitorModel::samplingChanged, &MonitorModel::processesChanged})
        connect(&monitor_, signal, this, &PortList::refresh);
    refresh();
}

void PortList::refresh() {
    bool any = !monitor_.ports().empty();
    table_->setVisible(any);
    empty_->setVisible(!any);
    // The text is renewed only while it is visible; when the last port goes away, this same call
    // sets it afresh.
    if (!any)
        empty_->setText(emptyText(monitor_));
}

} // namespace brevanto
