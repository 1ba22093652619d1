#pragma once
// The Monitor page's process section: "Processes" with the Show picker ("My Processes",
// "All Processes"), a table of the monitor model's visible processes at least 380 high
// whose column titles sort it (the model keeps the order), and a caption saying whose
// figures are shown and which processes may be stopped. The main window's search field
// filters it through the model.

#include "Monitor/MonitorModel.h"
#include "StorageAccounting/PlatformText.h"

#include <QWidget>

class QComboBox;
class QTableView;

namespace brevanto {

class AppModel;
class ProcessTableModel;
class WrappedText;

class ProcessList final : public QWidget {
    Q_OBJECT

public:
    static constexpr int tableMinimumHeight = 380;
    /// Linux lets every user read other users' figures.
    static constexpr PlatformText caption{
        "Memory and CPU are shown for your own processes; other users' and macOS's processes list only their "
        "names. Stop is offered only for your own programs that are not part of macOS.",
        "Stop is offered only for your own programs that are not part of your desktop."};

    ProcessList(AppModel& model, MonitorModel& monitor, QWidget* parent = nullptr);

    QComboBox* showPicker() const { return show_; }
    QTableView* table() const { return table_; }
    ProcessTableModel* rows() const { return rows_; }
    WrappedText* captionText() const { return caption_; }

private:
    void showSortOrder();

    MonitorModel& monitor_;
    QComboBox* show_;
    QTableView* table_;
    ProcessTableModel* rows_;
    WrappedText* caption_;
};

} // namespace brevanto
